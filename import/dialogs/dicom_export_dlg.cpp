/*
 * Collects the first source file and the output suffix in a modal dialog and hands them to the
 * document, which writes the files. The command calls the open function, which copies the two
 * texts into a request before the dialog is destroyed. An empty result ends the command before the
 * document is touched.
 */
#include "import/dialogs/dicom_export_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/modal_dialog_run.h"
#include "foundation/dialog_watch.h"

DicomExportDlg::DicomExportDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : DicomExportDlgBase(parent, name, modal, flags)
{
    connect(ExportBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseFirstFileBtn, &QPushButton::clicked, this, &DicomExportDlg::clickedBrowseFirstDicomFileBtn);
}

void DicomExportDlg::clickedBrowseFirstDicomFileBtn()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select First Source File"), getCurrentDir(),
                                            QStringLiteral("DICOM files (*.dcm)"));
    if (file.isEmpty())
        return;
    m_FirstDicomFile->setText(file);
    // Shown to the user only: the request is built from the first file and the suffix, not from
    // this field.
    m_FirstDicomOutputFile->setText(removeExtension(file));
}

std::optional<DicomExportRequest> openDicomExportDlg(QWidget* parent, CerebrixZnDoc* over)
{
    DicomExportDlg dlg(parent, "DicomExportDlg", true);
    dlg.m_DicomOutputExtension->setText(QStringLiteral("_export.dcm"));
    if (over ? !runDialogOver(dlg, over).accepted() : runDialogHoldingNothing(dlg) != QDialog::Accepted)
        return std::nullopt;
    DicomExportRequest request{dlg.m_FirstDicomFile->text(), dlg.m_DicomOutputExtension->text()};
    // Export pressed with no file chosen counts as a cancel.
    if (request.firstDicomFile.isEmpty())
        return std::nullopt;
    return request;
}

bool runDicomExportCommand(QWidget* parent, CerebrixZnDoc* doc)
{
    if (!doc)
        return false;
    const auto request = openDicomExportDlg(parent, doc);   // cancelled, or doc went with its window
    // Leave without using doc here, since it may no longer exist.
    if (!request)
        return false;
    // Set only after the dialog has closed, so the user never faces a busy cursor while choosing.
    showBusyCursor();
    const bool written = doc->createDicomOutputFromVMRAndOriginalFiles(request->firstDicomFile, request->outputSuffix);
    hideBusyCursor();
    return written;
}
