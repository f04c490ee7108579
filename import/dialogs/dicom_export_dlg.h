#pragma once
// The dialog of the DICOM export of a VMR into copies of its source files:
// the user picks the first original DICOM file of the series and the suffix
// the output names get (preset "_export.dcm").
//
//   if (auto request = openDicomExportDlg(volumeTools))
//       doc->createDicomOutputFromVMRAndOriginalFiles(request->firstDicomFile, request->outputSuffix);

#include "foundation/form_dialog_base.h"
#include "ui_dicom_export_dlg_base.h"

#include <QString>

#include <optional>

class CerebrixZnDoc;

class DicomExportDlgBase : public FormDialog<Ui::DicomExportDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class DicomExportDlg : public DicomExportDlgBase
{
    Q_OBJECT

public:
    explicit DicomExportDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void clickedBrowseFirstDicomFileBtn();
};

struct DicomExportRequest
{
    QString firstDicomFile;
    QString outputSuffix;
};

// Runs the dialog ("DicomExportDlg", suffix "_export.dcm"); after Export with
// a first file, what the export is to use; over the document `over` (none:
// over nothing), which going ends it as cancelled.
std::optional<DicomExportRequest> openDicomExportDlg(QWidget* parent, CerebrixZnDoc* over = nullptr);

// The export command of the volume tools: with a current document, the
// dialog, then the export under the busy cursor. True when every file was written.
bool runDicomExportCommand(QWidget* parent, CerebrixZnDoc* doc);
