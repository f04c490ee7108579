/*
 * Collects a folder and a read limit for the renaming command and returns them as a request; no
 * file is touched here. GO becomes available once a folder is chosen, and accept checks the folder
 * text again.
 */
#include "import/dialogs/rename_dicom_files_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/modal_dialog_run.h"

RenameDicomFilesDlg::RenameDicomFilesDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : RenameDicomFilesDlgBase(parent, name, modal, flags)
{
    adjustSize();
    GoBtn->setEnabled(false);
    connect(GoBtn, &QPushButton::clicked, this, &RenameDicomFilesDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SelectFolderBtn, &QPushButton::clicked, this, &RenameDicomFilesDlg::slotBrowseFolder);
}

void RenameDicomFilesDlg::slotBrowseFolder()
{
    QString folder =
        chooseExistingDirectory(this, QStringLiteral("Select Folder with DICOM Images"), getCurrentDir());
    if (folder.isEmpty())
        return;
    // Slashes are unified first, then the closing one is added that callers of the request rely
    // on.
    convertWinDirSlashes2UnixSlashes(folder);
    m_SelectedFolder->setText(addPathSlash(folder));
    GoBtn->setEnabled(true);
}

void RenameDicomFilesDlg::accept()
{
    // Returning without the base call keeps the dialog open, whichever way accept was reached.
    if (m_SelectedFolder->text().trimmed().isEmpty())
        return;
    RenameDicomFilesDlgBase::accept();
}

std::optional<DicomRenameRequest> openRenameDicomFilesDlg(QWidget* parent)
{
    setStatusBarString(
        QStringLiteral(" Rename DICOM files based on header info to a \"series-volume-image\" naming scheme..."));
    RenameDicomFilesDlg dlg(parent, "RenameDicomFilesDlg", true);
    dlg.m_MaxBytesPerFile->setText(QStringLiteral("200000"));
    dlg.SelectFolderBtn->setFocus();
    if (runDialogHoldingNothing(dlg) != QDialog::Accepted || dlg.m_SelectedFolder->text().isEmpty())   // a folder by name
        return std::nullopt;
    // A limit text that is no number becomes 0.
    return DicomRenameRequest{dlg.m_SelectedFolder->text(), dlg.m_MaxBytesPerFile->text().toInt()};
}
