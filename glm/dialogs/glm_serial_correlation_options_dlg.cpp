/*
 * Lets the user choose AR(1) correction with its outputs and gather VTC files as further
 * predictors. The list box itself is the store of the file names: setVTCFiles fills it before the
 * dialog runs and vtcFiles reads it afterwards.
 */
#include "glm/dialogs/glm_serial_correlation_options_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

GLMSerialCorrelationOptionsDlg::GLMSerialCorrelationOptionsDlg(QWidget* parent, const char* name, bool modal,
                                                               Qt::WindowFlags flags)
    : GLMSerialCorrelationOptionsDlgBase(parent, name, modal, flags)
{
    // Sets the dependent boxes to match before the first click.
    clickedRemoveAR1();
    m_VTCForCrossGLMList->clear();
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_RemoveAR1, &QCheckBox::clicked, this, &GLMSerialCorrelationOptionsDlg::clickedRemoveAR1);
    connect(AddVTCsBtn, &QPushButton::clicked, this, &GLMSerialCorrelationOptionsDlg::addVTCs);
    connect(ClearVTCListBtn, &QPushButton::clicked, this, &GLMSerialCorrelationOptionsDlg::clearVTCList);
}

QStringList GLMSerialCorrelationOptionsDlg::vtcFiles() const
{
    QStringList files;
    // The item texts are the paths, so changing how entries are displayed would change the result.
    for (int i = 0; i < m_VTCForCrossGLMList->count(); ++i)
        files.append(m_VTCForCrossGLMList->item(i)->text());
    return files;
}

void GLMSerialCorrelationOptionsDlg::setVTCFiles(const QStringList& files)
{
    // Replaces the list, while addVTCs appends to it.
    m_VTCForCrossGLMList->clear();
    m_VTCForCrossGLMList->addItems(files);
}

void GLMSerialCorrelationOptionsDlg::clickedRemoveAR1()
{
    const bool on = m_RemoveAR1->isChecked();
    // These outputs depend on the correction. They are only disabled, so their ticks survive
    // switching it off and on.
    m_CreateAR1MapAfter->setEnabled(on);
    m_SaveAR1CorrectedResiduals->setEnabled(on);
    m_SaveAR1CorrectedTCs->setEnabled(on);
}

void GLMSerialCorrelationOptionsDlg::addVTCs()
{
    const QStringList files = chooseOpenFileNames(this, QStringLiteral("Open VTC Files"), getCurrentDir(),
                                                  QStringLiteral("Volume time course files (*.vtc)"));
    // Files already listed are added again, without a test for duplicates.
    m_VTCForCrossGLMList->addItems(files);
    m_EnableOtherVTCsAsPredictors->setChecked(true);   // also after a cancelled chooser
}

void GLMSerialCorrelationOptionsDlg::clearVTCList()
{
    m_VTCForCrossGLMList->clear();
    // An empty list leaves nothing to use as predictors, so the option goes off with it.
    m_EnableOtherVTCsAsPredictors->setChecked(false);
}
