#pragma once
// The ANALYZE export dialog of the files menu: the user picks a VMR, FMR,
// VTC or VMP file and the name of the ANALYZE pair to write; for a map file
// in anatomical resolution the export may fill the whole VMR space.
//
//   if (auto request = openExportToAnalyzeDlg(mainWindow))
//       exportToAnalyze(request->sourceFile, request->analyzeName, request->fullVMRSpace);

#include "foundation/form_dialog_base.h"
#include "ui_export_to_analyze_dlg_base.h"

#include <QString>

#include <optional>

class ExportToAnalyzeDlgBase : public FormDialog<Ui::ExportToAnalyzeDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class ExportToAnalyzeDlg : public ExportToAnalyzeDlgBase
{
    Q_OBJECT

public:
    explicit ExportToAnalyzeDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                Qt::WindowFlags flags = Qt::WindowFlags());

    QString sourceFilePath;   // full path of the chosen file

public slots:
    void browseCerebrixFile();
};

struct AnalyzeExportRequest
{
    QString sourceFile;
    QString analyzeName;
    bool fullVMRSpace = false;
};

// Runs the dialog modally ("ExportToAnalyzeDlg"); after Export with a chosen
// file and a non-empty ANALYZE name, what the export is to write.
std::optional<AnalyzeExportRequest> openExportToAnalyzeDlg(QWidget* parent);

// The ANALYZE export command: the dialog, then the export of the chosen file.
void runExportToAnalyzeCommand(QWidget* parent);
