/*
 * Lets the user choose a folder and shows its DICOM series in a table. The calls build on each
 * other: choosing sets the folder, the analysis fills the series map from it, and filling the
 * table reads both. The analysis and the guess of the project kind come from the functions of
 * projects_source_files.h; this class only adds the widgets.
 */
#include "import/dialogs/projects_source_files_dlg.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidgetItem>

ProjectsSourceFilesDlg::ProjectsSourceFilesDlg(QWidget* parent) : QDialog(parent)
{
    // Creates the widgets, so it has to come before any use of them.
    setupUi(this);
    analyzedFolder.clear();
    OkBtn->setFocus();
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void ProjectsSourceFilesDlg::prepareDlg()
{
    // The first two columns, file name and file count, follow their contents.
    SourceFilesTblWdg->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    SourceFilesTblWdg->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    SourceFilesTblWdg->verticalHeader()->hide();
    SourceFilesTblWdg->setShowGrid(false);
    SourceFilesTblWdg->setSelectionBehavior(QAbstractItemView::SelectRows);
    SourceFilesTblWdg->setSelectionMode(QAbstractItemView::SingleSelection);
}

void ProjectsSourceFilesDlg::selectFolderToAnalyzeDicomFiles()
{
    const QString folder = chooseExistingDirectory(
        this, QStringLiteral("Select directory containing your DICOM data"), QDir::currentPath());
    // Cancelling keeps the folder chosen before.
    if (folder.isEmpty())
        return;
    analyzedFolder = folder;
    AnalyzedFolderEd->setText(folder);
    // The chooser starts in the current directory, so the next one opens at this folder.
    QDir::setCurrent(folder);
}

bool ProjectsSourceFilesDlg::analyzeSelectedFolder()
{
    // The question about renaming gets the main window as its parent, not this dialog.
    return analyzeDicomFolder(analyzedFolder, seriesFound, cxznMainWnd()) == DicomFolderOutcome::Listed;
}

void ProjectsSourceFilesDlg::fillTableWithFirstProjectFiles()
{
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (const auto& [number, series] : seriesFound) {
        // A series without an image 1 has no first file to offer and gets no row.
        if (series.files < 1 || series.firstFile.isEmpty())
            continue;
        // The map holds bare names, so the folder is put in front to get the size.
        const qint64 bytes = QFileInfo(combinePathAndFileName(analyzedFolder, series.firstFile)).size();
        auto* name = new QTableWidgetItem(series.firstFile);
        auto* count = new QTableWidgetItem(QString::number(series.files));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* kind = new QTableWidgetItem(guessProjectTypeText(series.files, series.highestVolume, bytes));
        const int row = SourceFilesTblWdg->rowCount();
        // The row must exist before setItem can place anything in it; from then on the table owns
        // the items.
        SourceFilesTblWdg->insertRow(row);
        for (auto [column, item] : {std::pair{0, name}, std::pair{1, count}, std::pair{2, kind}}) {
            // Leaving out the editable flag makes the cells read-only while rows can still be
            // selected.
            item->setFlags(flags);
            SourceFilesTblWdg->setItem(row, column, item);
        }
    }
    SourceFilesTblWdg->resizeRowsToContents();
    SourceFilesTblWdg->resizeColumnsToContents();
}
