#pragma once
// The dialog of the DICOM renaming command: the user picks the folder whose
// DICOM files are renamed to the "series-volume-image" scheme. GO stays
// disabled until a folder is chosen, so the current folder is never renamed
// by accident.
//
//   if (auto request = openRenameDicomFilesDlg(mainWindow))
//       mainWindow->renameDicomFiles(request->folder, request->maxBytesPerFile);

#include "foundation/form_dialog_base.h"
#include "ui_rename_dicom_files_dlg_base.h"

#include <QString>

#include <optional>

class RenameDicomFilesDlgBase : public FormDialog<Ui::RenameDicomFilesDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class RenameDicomFilesDlg : public RenameDicomFilesDlgBase
{
    Q_OBJECT

public:
    explicit RenameDicomFilesDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                 Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void slotBrowseFolder();
    void accept() override;   // refuses an empty folder
};

struct DicomRenameRequest
{
    QString folder;   // ends with "/"
    int maxBytesPerFile = 0;
};

// Shows the status text and runs the dialog ("RenameDicomFilesDlg", read
// limit preset to 200000); after GO, the folder and the limit.
std::optional<DicomRenameRequest> openRenameDicomFilesDlg(QWidget* parent);
