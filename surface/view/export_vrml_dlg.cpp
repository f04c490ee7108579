/*
 * Builds the dialog that asks how a VRML export is coloured, and wraps it in one call that returns
 * the answer. The constructor creates the widgets and keeps the three colour boxes exclusive
 * through a click handler. askVrmlColors runs the dialog and reads the mode through colors() once
 * it was accepted.
 */
#include "surface/view/export_vrml_dlg.h"


#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ExportVRMLDlg::ExportVRMLDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags f) : QDialog(parent, f)
{
    setObjectName(QLatin1String(name));
    setModal(modal);
    setWindowTitle(QStringLiteral(" Export VRML"));
    auto* colours = new QGroupBox(QStringLiteral("Colors"), this);
    m_ExportColorPerVertex = new QCheckBox(QStringLiteral("Per vertex"), colours);
    m_ExportColorPerFace = new QCheckBox(QStringLiteral("Per face"), colours);
    m_ExportOneColor = new QCheckBox(QStringLiteral("One color"), colours);
    m_ExportColorPerVertex->setChecked(true);
    auto* colourLayout = new QVBoxLayout(colours);
    for (QCheckBox* box : {m_ExportColorPerVertex, m_ExportColorPerFace, m_ExportOneColor}) {
        colourLayout->addWidget(box);
        // Clicking one box checks it and clears the other two.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            // The clicked box is set again as well, so a click on the box already checked cannot
            // leave all three empty. setChecked does not emit clicked, so the handler does not
            // call itself.
            for (QCheckBox* other : {m_ExportColorPerVertex, m_ExportColorPerFace, m_ExportOneColor})
                other->setChecked(other == box);
        });
    }
    auto* version = new QGroupBox(QStringLiteral("VRML version"), this);
    // Radio buttons with the same parent exclude each other, so this pair needs no handler.
    m_VRML_V1 = new QRadioButton(QStringLiteral("1.0"), version);
    m_VRML_V2 = new QRadioButton(QStringLiteral("2.0 / 97"), version);
    m_VRML_V1->setChecked(true);
    auto* versionLayout = new QVBoxLayout(version);
    versionLayout->addWidget(m_VRML_V1);
    versionLayout->addWidget(m_VRML_V2);
    SaveBtn = new QPushButton(QStringLiteral("Save"), this);
    SaveBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    connect(SaveBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(colours);
    layout->addWidget(version);
    layout->addLayout(buttons);
}

// Per vertex is the fallback as well as the initial choice, so its box is not queried.
VrmlColors ExportVRMLDlg::colors() const
{
    if (m_ExportColorPerFace->isChecked())
        return VrmlColors::PerFace;
    if (m_ExportOneColor->isChecked())
        return VrmlColors::OneColor;
    return VrmlColors::PerVertex;
}

std::optional<VrmlColors> askVrmlColors(QWidget* parent)
{
    // The mode is read while the dialog still exists on the stack. Closing it with Escape counts
    // as a rejection, as Cancel does.
    ExportVRMLDlg dlg(parent, "ExportVMRDlg", true);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.colors();
}
