/*
 * Lets the user choose one Cerebrix file and an output name, then passes both to the ANALYZE
 * export. The browse slot fills the dialog's fields and the stored full path, the open function
 * turns them into a request once Export is pressed, and the command exports only if it receives
 * one.
 */
#include "import/dialogs/export_to_analyze_dlg.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/headers/analyze_export.h"
#include "foundation/modal_dialog_run.h"

ExportToAnalyzeDlg::ExportToAnalyzeDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ExportToAnalyzeDlgBase(parent, name, modal, flags)
{
    // Stays hidden until a vmp file of type 2 is chosen; adjustSize then fits the dialog to the
    // remaining rows.
    SaveVMPInFullVMRSpace->hide();
    adjustSize();
    connect(ExportBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseFileBtn, &QPushButton::clicked, this, &ExportToAnalyzeDlg::browseCerebrixFile);
}

void ExportToAnalyzeDlg::browseCerebrixFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select Cerebrix File"), getCurrentDir(),
                                            QStringLiteral("Cerebrix Files (*.vmr *.fmr *.vtc *.vmp)"));
    if (file.isEmpty())
        return;
    const QString extension = getExtension(file).toLower();
    static const QStringList kSupported{"vmr", "fmr", "vtc", "vmp"};
    // Tested before any field is set, so a refused file leaves the earlier choice in place. The
    // extension was lowercased, so "RUN.VMR" passes.
    if (!kSupported.contains(extension)) {
        showInfoMessageBox(QStringLiteral("INFO: Only \"VMR\", \"FMR\", \"VTC\" and \"VMP\" files supported."));
        return;
    }
    const QString fileName = getFileNameFromFullFileName(file);
    m_CXFile->setToolTip(file);
    // The field shows the bare name; the request takes the full path from sourceFilePath, so both
    // must be set together.
    m_CXFile->setText(fileName);
    sourceFilePath = file;
    m_AnalyzeFileName->setText(removeExtension(fileName));
    // The type is queried only for vmp files, because the extension test comes first.
    if (extension == QLatin1String("vmp") && CerebrixZn::getVMPType(file) == 2) {
        SaveVMPInFullVMRSpace->show();
        adjustSize();
        SaveVMPInFullVMRSpace->setChecked(true);
    }
}

std::optional<AnalyzeExportRequest> openExportToAnalyzeDlg(QWidget* parent)
{
    ExportToAnalyzeDlg dlg(parent, "ExportToAnalyzeDlg", true);
    if (runDialogHoldingNothing(dlg) != QDialog::Accepted)   // files by name only
        return std::nullopt;
    AnalyzeExportRequest request{dlg.sourceFilePath, dlg.m_AnalyzeFileName->text(),
                                 dlg.SaveVMPInFullVMRSpace->isChecked()};
    // Without a chosen file or a name there is nothing to export.
    if (request.sourceFile.isEmpty() || request.analyzeName.isEmpty())
        return std::nullopt;
    return request;
}

void runExportToAnalyzeCommand(QWidget* parent)
{
    if (const auto request = openExportToAnalyzeDlg(parent))
        exportToAnalyze(request->sourceFile, request->analyzeName, request->fullVMRSpace);
}
