/*
 * Wires the controls of the preferences form so that paired options stay consistent while the user
 * edits them. Most handlers hang on clicked, which Qt emits for user clicks but not for
 * setChecked(), so code that fills the form does not set them off. The quality controls use
 * valueChanged and toggled instead and also follow values set by code. The handlers change only
 * the form and the browse flag, not the stored preferences.
 */
#include "app/settings_dlg.h"

#include "app/shell_globals.h"
#include "foundation/feedback.h"
#include "platform/platform.h"
#include "ui_settings_dlg.h"

#include <QSignalBlocker>

namespace {

// Two boxes that may not both be ticked: ticking one clears the other.
void uncheckOtherWhenChecked(const QAbstractButton* clicked, QAbstractButton* other)
{
    // Unticking a box leaves the other alone, so both may be off. Clearing the other box emits no
    // clicked signal, so the two handlers cannot trigger each other.
    if (clicked->isChecked())
        other->setChecked(false);
}

}  // namespace

SettingsDlg::SettingsDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SettingsDlg>())
{
    m_ui->setupUi(this);
    Ui::SettingsDlg& ui = *m_ui;
    connect(ui.OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.m_MeshAlwaysMirror, &QCheckBox::clicked, this, &SettingsDlg::slotAlwaysMirrorClicked);
    connect(ui.m_MeshMirrorDocBased, &QCheckBox::clicked, this, &SettingsDlg::slotMirrorDocBasedClicked);
    connect(ui.m_BackgroundImage, &QRadioButton::clicked, this, &SettingsDlg::clickedUseBackgroundImage);
    connect(ui.m_BackgroundColor, &QRadioButton::clicked, this, &SettingsDlg::clickedUseBackgroundColor);
    connect(ui.SnapshotSaveQualitySpBx, &QSpinBox::valueChanged, this, &SettingsDlg::valueChangedSaveQualitySpBx);
    connect(ui.SnapshotSaveQualitySlider, &QSlider::valueChanged, this, &SettingsDlg::valueChangedSaveQualitySlider);
    // Uses toggled so that the quality controls are also enabled or disabled when code changes the
    // box. It is not emitted if the state stays the same.
    connect(ui.m_DefaultSaveSnapshotQuality, &QCheckBox::toggled, this, &SettingsDlg::updateDefaultQualityState);
    connect(ui.m_NrOfThreadsEqualsNrOfProcessors, &QRadioButton::clicked, this,
            &SettingsDlg::useAsManyThreadsAsProcessorsMode);
    connect(ui.m_SetNrOfWorkerThreads, &QRadioButton::clicked, this, &SettingsDlg::setNrOfThreadsMode);
    connect(ui.BrowseStartScriptBtn, &QPushButton::clicked, this, &SettingsDlg::browseDefaultScript);
    connect(ui.ExcludeFirstCondOp, &QCheckBox::clicked, this, &SettingsDlg::clickedExcludeFirstCondition);
    connect(ui.ExcludeLastCondOp, &QCheckBox::clicked, this, &SettingsDlg::clickedExcludeLastCondition);
    connect(ui.DefaultValuesBtn, &QPushButton::clicked, this, &SettingsDlg::setDefaultValues);
    m_scriptBrowsed = false;
}

// Defined here because the header only forward-declares the form class, and the unique pointer
// needs the complete type to delete it.
SettingsDlg::~SettingsDlg() = default;

void SettingsDlg::slotAlwaysMirrorClicked()
{
    uncheckOtherWhenChecked(m_ui->m_MeshAlwaysMirror, m_ui->m_MeshMirrorDocBased);
}

void SettingsDlg::slotMirrorDocBasedClicked()
{
    uncheckOtherWhenChecked(m_ui->m_MeshMirrorDocBased, m_ui->m_MeshAlwaysMirror);
}

void SettingsDlg::clickedUseBackgroundImage()
{
    // Checks the chosen button before clearing the other: Qt ignores an attempt to uncheck the
    // checked button of an exclusive group.
    m_ui->m_BackgroundImage->setChecked(true);
    m_ui->m_BackgroundColor->setChecked(false);
}

void SettingsDlg::clickedUseBackgroundColor()
{
    m_ui->m_BackgroundColor->setChecked(true);
    m_ui->m_BackgroundImage->setChecked(false);
}

void SettingsDlg::valueChangedSaveQualitySpBx(int v)
{
    // The slider runs opposite to the spin box: 80 in the box puts the slider at 20, and 20 on the
    // slider gives 80 again. Blocking the slider's signals keeps its handler from writing back
    // into the box being edited.
    const QSignalBlocker block(m_ui->SnapshotSaveQualitySlider);
    m_ui->SnapshotSaveQualitySlider->setValue(100 - v);
}

void SettingsDlg::valueChangedSaveQualitySlider(int v)
{
    const QSignalBlocker block(m_ui->SnapshotSaveQualitySpBx);
    m_ui->SnapshotSaveQualitySpBx->setValue(100 - v);
}

void SettingsDlg::updateDefaultQualityState()
{
    const bool ownQuality = !m_ui->m_DefaultSaveSnapshotQuality->isChecked();
    m_ui->SnapshotSaveQualitySpBx->setEnabled(ownQuality);
    m_ui->SnapshotSaveQualitySlider->setEnabled(ownQuality);
}

void SettingsDlg::useAsManyThreadsAsProcessorsMode()
{
    m_ui->m_NrOfThreadsEqualsNrOfProcessors->setChecked(true);
    m_ui->m_SetNrOfWorkerThreads->setChecked(false);
    m_ui->NrOfThreadsSpBx->setEnabled(false);
    // Shows the processor count in the disabled box and overwrites any number typed there.
    // Switching back with setNrOfThreadsMode() enables the box but does not bring the old number
    // back.
    m_ui->NrOfThreadsSpBx->setValue(platform::processorCount());
}

void SettingsDlg::setNrOfThreadsMode()
{
    m_ui->m_SetNrOfWorkerThreads->setChecked(true);
    m_ui->m_NrOfThreadsEqualsNrOfProcessors->setChecked(false);
    m_ui->NrOfThreadsSpBx->setEnabled(true);
}

void SettingsDlg::browseDefaultScript()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select QSA File"), PathToScripts,
                                            QStringLiteral("Script Project Files (*.qsa)"));
    // Cancelling gives an empty name and leaves both the script text and the flag untouched.
    if (name.isEmpty())
        return;
    m_ui->m_StartupScript->setText(name);
    // Stays set for the rest of the dialog's life, even if the text is edited afterwards.
    m_scriptBrowsed = true;
}

void SettingsDlg::clickedExcludeFirstCondition()
{
    uncheckOtherWhenChecked(m_ui->ExcludeFirstCondOp, m_ui->ExcludeLastCondOp);
}

void SettingsDlg::clickedExcludeLastCondition()
{
    uncheckOtherWhenChecked(m_ui->ExcludeLastCondOp, m_ui->ExcludeFirstCondOp);
}

// Resets just these two spin boxes, to the same 50 that the brightness and contrast globals start
// with; other controls keep their values.
void SettingsDlg::setDefaultValues()
{
    m_ui->DefaultBrightnessSpinBox->setValue(50);
    m_ui->DefaultContrastSpinBox->setValue(50);
}
