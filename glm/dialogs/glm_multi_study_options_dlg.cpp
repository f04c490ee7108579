/*
 * Holds the controls of the options window and keeps those that depend on each other consistent.
 * The slots answer user clicks only; whoever fills the form by code must set dependent states
 * itself. Nothing is stored outside the form.
 */
#include "glm/dialogs/glm_multi_study_options_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "ui_glm_multi_study_options_dlg.h"

GLMMultiStudyOptionsDlg::GLMMultiStudyOptionsDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::GLMMultiStudyOptionsDlg>())
{
    ui->setupUi(this);
    // Brings the dependent control in line with the box before the first click.
    clickedRemoveAR1();
    connect(ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->m_RemoveAR1, &QCheckBox::clicked, this, &GLMMultiStudyOptionsDlg::clickedRemoveAR1);
    connect(ui->m_EnableCbMask, &QCheckBox::clicked, this, &GLMMultiStudyOptionsDlg::slotEnableCortexBasedStatistics);
    connect(ui->BrowseMaskFileBtn, &QPushButton::clicked, this, &GLMMultiStudyOptionsDlg::slotBrowseCortexBasedMaskFile);
    connect(ui->m_UseFullTimeCourse, &QCheckBox::clicked, this, &GLMMultiStudyOptionsDlg::clickedZTransformFullTimeCourse);
    connect(ui->m_UseBaselineOnly, &QCheckBox::clicked, this, &GLMMultiStudyOptionsDlg::clickedZTransformBaselineOnly);
}

GLMMultiStudyOptionsDlg::~GLMMultiStudyOptionsDlg() = default;

void GLMMultiStudyOptionsDlg::clickedRemoveAR1()
{
    ui->m_CreateAR1MapAfter->setEnabled(ui->m_RemoveAR1->isChecked());
}

void GLMMultiStudyOptionsDlg::clickedZTransformFullTimeCourse()
{
    // The two mode boxes exclude each other but, unlike radio buttons, can both be off, which the
    // caller reads as no transformation.
    if (ui->m_UseFullTimeCourse->isChecked())
        ui->m_UseBaselineOnly->setChecked(false);
}

void GLMMultiStudyOptionsDlg::clickedZTransformBaselineOnly()
{
    if (ui->m_UseBaselineOnly->isChecked())
        ui->m_UseFullTimeCourse->setChecked(false);
}

void GLMMultiStudyOptionsDlg::slotEnableCortexBasedStatistics()
{
    // Switching the mask off also forgets its file name.
    if (!ui->m_EnableCbMask->isChecked()) {
        ui->m_CortexMaskFile->clear();
        return;
    }
    const QString file = chooseOpenFileName(this, QStringLiteral("Select MSK File"), getCurrentDir(),
                                            QStringLiteral("Cortex-based VTC mask files (*.msk)"));
    // A mask without a file is not kept: cancelling clears the name and unticks the box.
    if (file.isEmpty()) {
        ui->m_CortexMaskFile->clear();
        ui->m_EnableCbMask->setChecked(false);
        return;
    }
    ui->m_CortexMaskFile->setText(file);
}

void GLMMultiStudyOptionsDlg::slotBrowseCortexBasedMaskFile()
{
    // Ticked first, as the slot would otherwise clear the name instead of opening the chooser.
    ui->m_EnableCbMask->setChecked(true);
    slotEnableCortexBasedStatistics();
}
