/*
 * Makes three separate check boxes behave as one exclusive choice of colour mode and hands that
 * choice to the caller. A click runs a slot that resets the whole group, colors() reads the group
 * back, and askVrmlColors wraps construction, the run and the result.
 */
#include "surface/mesh/dialogs/export_vrml_dlg.h"
#include "foundation/dialog_watch.h"

ExportVRMLDlg::ExportVRMLDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ExportVRMLDlgBase(parent, name, modal, flags)
{
    adjustSize();
    setFixedSize(sizeHint().expandedTo(size()));
    m_VRML_V1->setChecked(true);
    m_ExportColorPerVertex->setChecked(true);
    connect(m_VRML_V1, &QCheckBox::clicked, this, &ExportVRMLDlg::slotVRMLVersion1);
    connect(m_ExportColorPerVertex, &QCheckBox::clicked, this, &ExportVRMLDlg::slotColorPerVertex);
    connect(m_ExportColorPerFace, &QCheckBox::clicked, this, &ExportVRMLDlg::slotColorPerFace);
    connect(m_ExportOneColor, &QCheckBox::clicked, this, &ExportVRMLDlg::slotOneColor);
}

// The only version offered stays checked.
void ExportVRMLDlg::slotVRMLVersion1()
{
    m_VRML_V1->setChecked(true);
}

// Writes all three boxes, so clicking the one already on turns it back on instead of leaving none
// chosen. setChecked does not emit clicked, so the slots are not entered again.
void ExportVRMLDlg::checkOnly(QCheckBox* box)
{
    for (QCheckBox* b : {m_ExportColorPerVertex, m_ExportColorPerFace, m_ExportOneColor})
        b->setChecked(b == box);
}

void ExportVRMLDlg::slotColorPerVertex() { checkOnly(m_ExportColorPerVertex); }
void ExportVRMLDlg::slotColorPerFace() { checkOnly(m_ExportColorPerFace); }
void ExportVRMLDlg::slotOneColor() { checkOnly(m_ExportOneColor); }

// Per vertex is the fallback when neither of the other boxes is on.
VrmlColors ExportVRMLDlg::colors() const
{
    if (m_ExportOneColor->isChecked())
        return VrmlColors::OneColor;
    if (m_ExportColorPerFace->isChecked())
        return VrmlColors::PerFace;
    return VrmlColors::PerVertex;
}

std::optional<VrmlColors> askVrmlColors(QWidget* parent)
{
    ExportVRMLDlg dlg(parent, "ExportVMRDlg", true);
    if (!runDialogOver(dlg, parent).accepted())
        return std::nullopt;
    return dlg.colors();
}
