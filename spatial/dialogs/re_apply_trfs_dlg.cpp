#include "spatial/dialogs/re_apply_trfs_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/dialogs/option_buttons.h"

ReApplyTRFsDlg::ReApplyTRFsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ReApplyTRFsDlgBase(parent, name, modal, flags)
{
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connectInterpolationButtons(this);
    connect(BrowseSourceFileBtn, &QPushButton::clicked, this, &ReApplyTRFsDlg::browseSourceFile);
    connect(BrowseOutputFolderBtn, &QPushButton::clicked, this, &ReApplyTRFsDlg::browseOutputFolder);
}

void ReApplyTRFsDlg::clickedSincInterpolation()
{
    checkOnlyInGroup({m_TrilinearInterpolation, m_CubicSplineInterpolation, m_SincInterpolation}, m_SincInterpolation);
}

void ReApplyTRFsDlg::clickedCubicSplineInterpolation()
{
    checkOnlyInGroup({m_TrilinearInterpolation, m_CubicSplineInterpolation, m_SincInterpolation},
                     m_CubicSplineInterpolation);
}

void ReApplyTRFsDlg::clickedTrilinearInterpolation()
{
    checkOnlyInGroup({m_TrilinearInterpolation, m_CubicSplineInterpolation, m_SincInterpolation},
                     m_TrilinearInterpolation);
}

void ReApplyTRFsDlg::browseSourceFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select VMR File"), getCurrentDir(),
                                            QStringLiteral("Anatomical 3D MRI Files (*.vmr)"));
    if (!file.isEmpty())
        m_SourceFile->setText(file);
}

void ReApplyTRFsDlg::browseOutputFolder()
{
    const QString folder = chooseExistingDirectory(this, QStringLiteral("Select Output Folder"), m_OutputFolder->text());
    if (!folder.isEmpty())
        m_OutputFolder->setText(folder);
}
