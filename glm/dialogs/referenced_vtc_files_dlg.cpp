/*
 * Shows the study files of a GLM as a common base folder plus the names below it, and joins them
 * again under the folder shown when OK is clicked. fillDlg() does the splitting and needs doc set
 * first. Browsing changes only the folder text; the document's StudyNames are not written until
 * clickedOkBtn().
 */
#include "glm/dialogs/referenced_vtc_files_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/contrast_edits.h"

ReferencedVTCFilesDlgBase::ReferencedVTCFilesDlgBase(QWidget* parent, const char* name, bool modal,
                                                     Qt::WindowFlags flags)
    : FormDialog(parent, name, modal, flags)
{
    OkBtn->setFocus();
}

ReferencedVTCFilesDlg::ReferencedVTCFilesDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ReferencedVTCFilesDlgBase(parent, name, modal, flags)
{
    connect(BrowseFolderBtn, &QPushButton::clicked, this, &ReferencedVTCFilesDlg::clickedBrowseDirectoryBtn);
    connect(OkBtn, &QPushButton::clicked, this, &ReferencedVTCFilesDlg::clickedOkBtn);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

QStringList studyFilesOf(const CerebrixZnDoc& doc)
{
    // A negative length would make mid() return the whole list, so the count is raised to at least
    // 0; a count of -1 gives no files.
    return doc.StudyNames.mid(0, std::max(doc.NrOfStudies, 0));
}

}  // namespace

void ReferencedVTCFilesDlg::fillDlg()
{
    VTCFilesListBox->clear();
    if (!doc)
        return;
    const QStringList files = studyFilesOf(*doc);
    const QString base = commonBaseFolder(files);
    BaseDirectoryLE->setText(base);
    VTCFilesListBox->addItems(pathsBelowBase(files, base));
    // Starts with no row selected, so OK switches the VTC only if the user picked one.
    VTCFilesListBox->setCurrentRow(-1);
}

void ReferencedVTCFilesDlg::clickedBrowseDirectoryBtn()
{
    const QString start = BaseDirectoryLE->text().isEmpty() ? getCurrentDir() : BaseDirectoryLE->text();
    enteringModalDlg();
    const QString folder = chooseExistingDirectory(this, QStringLiteral("Select New Base Folder"), start);
    leavingModalDlg();
    if (!folder.isEmpty())
        BaseDirectoryLE->setText(folder);
}

void ReferencedVTCFilesDlg::clickedOkBtn()
{
    if (doc) {
        QStringList entries;
        for (int i = 0; i < VTCFilesListBox->count(); ++i)
            entries.append(VTCFilesListBox->item(i)->text());
        const QStringList paths = rebasedPaths(BaseDirectoryLE->text(), entries);
        // Studies past the listed ones keep their names.
        QStringList all = doc->StudyNames;
        // With five study names and three listed files, entries 0 to 2 are replaced and 3 and 4
        // stay. Paths beyond the end of the names are appended.
        for (int i = 0; i < paths.size(); ++i) {
            if (i < all.size())
                all[i] = paths[i];
            else
                all.append(paths[i]);
        }
        doc->StudyNames = all;
        // The row is -1 when nothing is selected. The switch comes after the names are stored, so
        // the document already holds the new paths by then.
        const int row = VTCFilesListBox->currentRow();
        if (row >= 0 && row < paths.size())
            (void)doc->switchToVTC(paths[row], false, 2);
    }
    accept();
}
