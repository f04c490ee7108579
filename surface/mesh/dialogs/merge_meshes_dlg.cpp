/*
 * Offers the scene's meshes in a table and passes the chosen rows and output names to the merge
 * service. runMergeMeshesDlg sets the scene pointer, lets initDlg fill the table, runs the dialog
 * and then reads the widgets directly. Table rows and scene mesh indices are the same numbers,
 * which is what lets the ticked rows go to mergeMeshes unchanged. The dialog can disappear while
 * it runs, so the runner checks for that before it reads anything.
 */
#include "surface/mesh/dialogs/merge_meshes_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/scene/surface_scene.h"
#include "surface/alignment/ssm_file.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidgetItem>

namespace {

enum Column { kMesh = 0, kMTC = 1, kSSM = 2, kMerge = 3 };

// Gives the part after the last slash: "a/b/head.srf" becomes "head.srf", and a name without a
// slash comes back whole.
QString namePart(const QString& name)
{
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : name.mid(slash + 1);
}

// With only the enabled flag the cell can be neither edited nor selected. The table takes
// ownership of the item once setItem is called.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

}  // namespace

MergeMeshesDlg::MergeMeshesDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : MergeMeshesDlgBase(parent, name, modal, flags)
{
    OutputFolderEd->setText(getCurrentDir());
    connect(MergeBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseFolderBtn, &QPushButton::clicked, this, &MergeMeshesDlg::browseOutputFolder);
}

void MergeMeshesDlg::initDlg()
{
    QTableWidget* t = MeshesAndSSMsTable;
    t->setShowGrid(false);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without a scene or meshes the table stays empty and the merge options are left as the form
    // made them.
    if (!view || view->meshCount <= 0)
        return;
    t->setRowCount(view->meshCount);
    bool allMTC = true, allSSM = true;
    // -1 means no usable time course has been met yet; the first one found sets the length the
    // others must match.
    int points = -1;
    for (int i = 0; i < view->meshCount; ++i) {
        const SurfaceMesh& m = view->meshes[size_t(i)];
        t->setItem(i, kMesh, readOnlyItem(namePart(m.fileName)));
        auto* tick = new QTableWidgetItem(QString());
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Checked);
        t->setItem(i, kMerge, tick);
        const MeshTimeCourse* tc = timeCourseOf(m);
        // Time courses merge only when every mesh has one of the same length.
        if (tc && tc->mtcNrOfTimePoints != 0 && !tc->mtcFileName.isEmpty() &&
            (points < 0 || points == tc->mtcNrOfTimePoints)) {
            // With lengths 200, 200 and 180 the third mesh gets an empty cell and allMTC becomes
            // false, which rules out the time course merge for all of them.
            points = tc->mtcNrOfTimePoints;
            t->setItem(i, kMTC, readOnlyItem(namePart(tc->mtcFileName)));
        } else {
            t->setItem(i, kMTC, readOnlyItem(QString()));
            allMTC = false;
        }
        const SphereMapping* ssm = sphereMappingOf(m);
        if (ssm && !ssm->entries.empty() && !ssm->fileName.isEmpty()) {
            t->setItem(i, kSSM, readOnlyItem(namePart(ssm->fileName)));
        } else {
            t->setItem(i, kSSM, readOnlyItem(QString()));
            allSSM = false;
        }
    }
    // Availability is decided over all meshes of the scene, not just the ticked ones, and is not
    // worked out again when a tick changes. A single mesh without a usable file disables the
    // option and hides its column.
    MergeMTCsOp->setChecked(allMTC);
    MergeMTCsOp->setEnabled(allMTC);
    MergedMTCFileLbl->setEnabled(allMTC);
    MergedMTCFileEd->setEnabled(allMTC);
    t->setColumnHidden(kMTC, !allMTC);
    MergeSSMsOp->setChecked(allSSM);
    MergeSSMsOp->setEnabled(allSSM);
    MergedSSMFileLbl->setEnabled(allSSM);
    MergedSSMFileEd->setEnabled(allSSM);
    t->setColumnHidden(kSSM, !allSSM);
    MergedMeshFileEd->setText(QStringLiteral("Merged.srf"));
    if (allMTC)
        MergedMTCFileEd->setText(QStringLiteral("Merged.mtc"));
    if (allSSM)
        MergedSSMFileEd->setText(QStringLiteral("Merged.ssm"));
    MergeBtn->setFocus();
}

void MergeMeshesDlg::browseOutputFolder()
{
    const QString folder = chooseExistingDirectory(this, QStringLiteral("Select Output Folder"), getCurrentDir());
    if (folder.isNull() || folder.isEmpty())
        return;
    OutputFolderEd->setText(folder);
    // This moves the working directory of the whole process, and cancelling the dialog afterwards
    // does not move it back.
    QDir::setCurrent(folder);
}

// Row r was filled from mesh r in initDlg, so the result can serve as mesh indices. Sorting or
// removing rows would break that.
std::vector<int> MergeMeshesDlg::tickedRows() const
{
    std::vector<int> rows;
    for (int r = 0; r < MeshesAndSSMsTable->rowCount(); ++r)
        if (const QTableWidgetItem* item = MeshesAndSSMsTable->item(r, kMerge); item && item->checkState() == Qt::Checked)
            rows.push_back(r);
    return rows;
}

bool runMergeMeshesDlg(MeshTimeCourseService& service, QWidget* parent)
{
    SurfaceScene& scene = service.scene();
    if (scene.meshCount < 2) {
        showInfoMessageBox(QStringLiteral("INFO - You need at least two meshes before you can use this function"));
        return false;
    }
    // The QPointer turns null if the dialog is destroyed during its event loop, for instance
    // together with its parent.
    const QPointer<MergeMeshesDlg> dlg = new MergeMeshesDlg(parent, "MergeMeshesDlg", true);
    const DialogWatch watch(viewOfScene(scene), dlg);
    dlg->view = &scene;
    dlg->initDlg();
    enteringModalDlg();
    const int result = runDialogOver(*dlg, watch).result;
    leavingModalDlg();
    // The dialog may already be gone here; deleting a null pointer does nothing, so one branch
    // serves all three cases.
    if (result != QDialog::Accepted || watch.viewLetGo() || !dlg) {
        delete dlg.data();
        return false;
    }
    const std::vector<int> rows = dlg->tickedRows();
    if (rows.size() < 2) {
        delete dlg;
        showInfoMessageBox(QStringLiteral("INFO - You need to select at least two meshes to use this function"));
        return false;
    }
    // Everything needed is copied out of the widgets before the dialog is deleted. A part that is
    // not merged gets an empty file name.
    const bool mergeMTC = dlg->MergeMTCsOp->isChecked();
    const bool mergeSSM = dlg->MergeSSMsOp->isChecked();
    const QString folder = dlg->OutputFolderEd->text();
    const QString meshFile = combinePathAndFileName(folder, dlg->MergedMeshFileEd->text());
    const QString mtcFile = mergeMTC ? combinePathAndFileName(folder, dlg->MergedMTCFileEd->text()) : QString();
    const QString ssmFile = mergeSSM ? combinePathAndFileName(folder, dlg->MergedSSMFileEd->text()) : QString();
    delete dlg;
    return service.mergeMeshes(rows, mergeMTC, mergeSSM, meshFile, mtcFile, ssmFile);
}
