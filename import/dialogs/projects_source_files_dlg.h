#pragma once
// Lists the series of a folder of DICOM files, one row per series with its
// first file, its file count and a guess of the project kind, so the user can
// pick the series a project is made from.
//
//   ProjectsSourceFilesDlg dlg(page);
//   dlg.prepareDlg();
//   dlg.selectFolderToAnalyzeDicomFiles();
//   if (dlg.analyzeSelectedFolder()) { dlg.fillTableWithFirstProjectFiles(); (void)runDialogOver(dlg, wizard); }

#include "import/dialogs/projects_source_files.h"
#include "ui_projects_source_files_dlg.h"

#include <QDialog>
#include <QString>

class ProjectsSourceFilesDlg : public QDialog, public Ui::ProjectsSourceFilesDlg
{
    Q_OBJECT

public:
    explicit ProjectsSourceFilesDlg(QWidget* parent = nullptr);

    void prepareDlg();
    void selectFolderToAnalyzeDicomFiles();
    // False when there is nothing to show (no folder, renaming declined, no files).
    bool analyzeSelectedFolder();
    void fillTableWithFirstProjectFiles();

    QString analyzedFolder;
    // Per series number: file count, highest volume number and file of image 1.
    DicomSeriesMap seriesFound;
};
