// The patch analysis window and its editing commands.
#include "surface/patches/dialogs/patch_of_interest_dlg.h"
#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/patches/dialogs/poi_dialogs.h"
#include "surface/patches/dialogs/pois_color_palette_dlg.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

namespace {

// Drives the patch analysis window, whose list rows mirror the patch store of the view's current
// mesh: row i stands for patch i and MTC row j for time-course file j. Button clicks arrive at
// slots that first run the window check, then change the store, then bring the lists and the shown
// file name back in step. The view draws from the row selection, so showing and hiding patches
// means changing that selection and asking for a new overlay. Modal dialogs run nested event loops
// in which this window, the view or the store can go, so guarded pointers are taken before them
// and tested after.
constexpr const char* kPOIFilter = "POI definition files (*.poi)";

// Walks the list from top to bottom, so the rows come back ascending whatever order they were
// clicked in. Callers rely on this when they take front() as the topmost selected row.
QList<int> selectedRowsOf(const QListWidget* list)
{
    QList<int> rows;
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->isSelected())
            rows.append(r);
    return rows;
}

}  // namespace

CXZNOpenGLView* viewOfHost(const PatchWindowHost* host)
{
    // The host has to be a direct child of the view. With another parent, or none, the cast gives
    // null.
    return host ? qobject_cast<CXZNOpenGLView*>(host->parent()) : nullptr;
}

PatchOfInterestDlg::PatchOfInterestDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    windowLayout->setContentsMargins(16, 10, 16, 12);
    windowLayout->setSpacing(9);
    for (QLayout* l : {static_cast<QLayout*>(poiGroupLayout), static_cast<QLayout*>(mtcGroupLayout)}) {
        l->setContentsMargins(6, 9, 6, 6);
        l->setSpacing(6);
    }
    ShowInNewWindowOp->setChecked(false);
    RestrictToSignificantVerticesOp->setChecked(false);
    // Several patches can be selected for plotting, deleting or combining, but only one MTC file,
    // which lets getSelectedMTCIndex() return a single row.
    POIsLsWdg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MTCsLsWdg->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(OptionsBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::slotOptionsDlg);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(NewBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::clearAll);
    connect(BrowsePOIFileBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::slotBrowsePOIDefinitionFile);
    connect(AddPOIsBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::slotAddPOIs);
    connect(SavePOIFileBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::slotSavePOIDefinitionFile);
    connect(ShowPOIsBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::slotShowSelectedPOIs);
    connect(HidePOIsBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::slotHidePOIs);
    connect(ShowTimeCourseBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::showPOITimeCourse);
    // Connected to clicked, which Qt emits for user clicks but not for setChecked(), so unticking
    // the box in code does not call the slot again.
    connect(RestrictToSignificantVerticesOp, &QCheckBox::clicked, this,
            &PatchOfInterestDlg::slotRestrictToSignificantVertices);
    connect(EditPOIBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::slotEditPOI);
    connect(DeletePOIBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::deletePOI);
    connect(AndBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::defineAndPOI);
    connect(OrBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::defineOrPOI);
    connect(MovePOIUpBtn, &QToolButton::clicked, this, &PatchOfInterestDlg::movePOIUp);
    connect(MovePOIDownBtn, &QToolButton::clicked, this, &PatchOfInterestDlg::movePOIDown);
    connect(AddVTCBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::addMTCFile);
    connect(RemoveVTCBtn, &QPushButton::clicked, this, &PatchOfInterestDlg::removeMTCFile);
}

// ---- The window check ----

bool PatchOfInterestDlg::viewAndMeshCurrent()
{
    // deleteLater() destroys the window only once control is back in the event loop, so the
    // calling method can still return through this object after a false result.
    if (!m_View || m_View->currentMeshIndex() < 0) {
        hide();
        deleteLater();
        return false;
    }
    // The command was given for rows of the previous mesh. The lists are filled anew and false is
    // returned, so it does not act on the new mesh's patches; the user has to give it again.
    if (m_View->currentMesh() != m_Mesh) {
        initDlg();
        return false;
    }
    return true;
}

// Returns a store pointer that holds only until the next modal dialog or call that may replace the
// patches; callers fetch it again after those.
MeshPatchesOfInterest* PatchOfInterestDlg::windowCheck(Check check)
{
    if (!viewAndMeshCurrent())
        return nullptr;
    MeshPatchesOfInterest* store = m_Mesh ? patchesOf(*m_Mesh) : nullptr;
    // With ViewAndMesh a missing store is created, while with Full the null is passed on and the
    // command stops.
    if (!store && check == Check::ViewAndMesh)
        return &ensurePatches(*m_Mesh);
    return store;
}

void PatchOfInterestDlg::showFileName(const MeshPatchesOfInterest& store)
{
    // The asterisk is only in the displayed text, never in the stored file name. Call this after
    // each change of m_Modified, or the mark goes stale.
    QString shown = getFileNameFromFullFileName(store.m_POIFileName);
    if (store.m_Modified)
        shown += QLatin1Char('*');
    m_POIFileName->setText(shown);
}

// ---- State ----

void PatchOfInterestDlg::initDlg()
{
    if (!m_View) {
        hide();
        deleteLater();
        return;
    }
    POIsLsWdg->clear();
    MTCsLsWdg->clear();
    m_POIFileName->clear();
    if (m_View->currentMeshIndex() < 0)
        return;
    // Set before anything below runs a window check. With the old mesh still in place, that check
    // would see a mismatch and call initDlg() again.
    m_Mesh = m_View->currentMesh();
    if (!m_Mesh)
        return;
    MeshPatchesOfInterest& store = ensurePatches(*m_Mesh);
    // A store that is modified but empty, as after deleting its last patch, is shown as it is.
    // Reading its file again would bring the deleted patches back.
    if (store.m_Modified || store.m_NrOfPOIs >= 1) {
        fillPOIAndMTCListBox();
    } else {
        // Leftover names, info files and MTC entries are dropped before the store's own file is
        // read; with an empty file name, setNewPOIFile() returns at once and the window stays
        // empty.
        store.m_POINames.clear();
        store.m_InfoTextFiles.clear();
        store.m_POIMTCFiles.clear();
        store.m_NrOfPOIMTCs = 0;
        setNewPOIFile(store.m_POIFileName);
    }
    POIsLsWdg->setFocus(Qt::OtherFocusReason);
}

void PatchOfInterestDlg::fillPOIAndMTCListBox()
{
    // Refilling drops the selection of both lists. Callers that want to keep the chosen MTC file
    // read its index first and select it again afterwards.
    POIsLsWdg->clear();
    MTCsLsWdg->clear();
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    // Bounded by both the patch count and the number of names, so the shorter one wins: 5 patches
    // with 4 names give 4 rows.
    for (int i = 0; i < store->m_NrOfPOIs && i < store->m_POINames.size(); ++i)
        POIsLsWdg->addItem(store->m_POINames[i]);
    for (int j = 0; j < store->m_NrOfPOIMTCs && j < store->m_POIMTCFiles.size(); ++j)
        MTCsLsWdg->addItem(store->m_POIMTCFiles[j]);
    showFileName(*store);
}

void PatchOfInterestDlg::setNewPOIFile(const QString& name)
{
    if (name.isEmpty() || !m_View)
        return;
    showBusyCursor();
    // Tried before anything is hidden or replaced, so a file that cannot be opened leaves the
    // present patches and their selection alone.
    if (!tryOpen(name)) {
        hideBusyCursor();
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .POI file !"), this);
        return;
    }
    // The selection belongs to the old set, so it is cleared and the overlay redrawn before the
    // load replaces the patches. That call can also find the view gone, hence the second test of
    // m_View.
    slotHidePOIs();
    // The false asks for replacement; slotAddPOIs() passes true to append to the present set.
    if (m_View && m_View->loadPOIFile(name, false)) {
        fillPOIAndMTCListBox();
        hideBusyCursor();
    } else {
        hideBusyCursor();
        m_POIFileName->clear();
    }
}

std::vector<bool> PatchOfInterestDlg::selectedPOIRows() const
{
    // One entry per row in list order: with rows 0 and 2 of three selected the result is true,
    // false, true.
    std::vector<bool> rows(size_t(POIsLsWdg->count()), false);
    for (int r = 0; r < POIsLsWdg->count(); ++r)
        rows[size_t(r)] = POIsLsWdg->item(r)->isSelected();
    return rows;
}

void PatchOfInterestDlg::showPOIDetails()
{
    if (!windowCheck())
        return;
    for (int r = 0; r < POIsLsWdg->count(); ++r)
        if (POIsLsWdg->item(r)->isSelected() && m_View)
            m_View->showPOIDetails(r, POIsLsWdg->item(r)->text());
}

void PatchOfInterestDlg::createPOIVertexTimeCoursesTable(int patch, int layoutCode)
{
    if (!windowCheck())
        return;
    if (patch < 0) {
        showInfoMessageBox(QStringLiteral("INFO - You must select a POI before running this function!"));
        return;
    }
    if (m_View)
        m_View->showPOIVerticesTCsInTable(patch, layoutCode, m_Mesh);
}

void PatchOfInterestDlg::showPOIsPaletteFunctionsDlg()
{
    if (!windowCheck())
        return;
    // Taken before the dialog is built and handed to runDialogOver(), which needs it to end the
    // dialog when the view goes.
    const DialogWatch watch(viewOfHost(m_View));   // it closes with the view
    POIsColorPaletteDlg dlg(parentWidget());
    dlg.setObjectName(QStringLiteral("POIsColorPaletteDlg"));
    dlg.m_View = m_View;
    dlg.fillPOIsColorsTable();
    (void)runDialogOver(dlg, watch);
}

// ---- Files ----

void PatchOfInterestDlg::slotBrowsePOIDefinitionFile()
{
    // Loading does not need an existing store, so only the view and the mesh are checked here, not
    // windowCheck().
    if (!viewAndMeshCurrent())
        return;
    // The file chooser runs its own event loop, in which this window may be destroyed. The pointer
    // must be tested before any member is used, so !self stands ahead of the renewed check.
    const QPointer<PatchOfInterestDlg> self(this);
    const QString name = chooseOpenFileName(this, QStringLiteral("Open POI File"), getCurrentDir(),
                                            QString::fromLatin1(kPOIFilter));
    if (name.isEmpty() || !self || !viewAndMeshCurrent())   // the view may have gone meanwhile
        return;
    setNewPOIFile(name);
    QDir::setCurrent(selectPath(name));
}

void PatchOfInterestDlg::slotAddPOIs()
{
    if (!viewAndMeshCurrent())
        return;
    const QPointer<PatchOfInterestDlg> self(this);
    const QString name = chooseOpenFileName(this, QStringLiteral("Select POI File"), getCurrentDir(),
                                            QString::fromLatin1(kPOIFilter));
    if (name.isEmpty() || !self || !viewAndMeshCurrent())
        return;
    showBusyCursor();
    // self is looked at again after the load, before the lists are touched.
    if (m_View->loadPOIFile(name, true) && self)
        fillPOIAndMTCListBox();
    hideBusyCursor();
}

void PatchOfInterestDlg::slotSavePOIDefinitionFile()
{
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    const QPointer<PatchOfInterestDlg> self(this);
    enteringModalDlg();
    QString name = chooseSaveFileName(this, QStringLiteral("Save POI File"), store->m_POIFileName,
                                      QString::fromLatin1(kPOIFilter));
    // Comes before the early return, so a cancelled chooser also balances enteringModalDlg().
    leavingModalDlg();
    if (name.isEmpty() || !self || !windowCheck())
        return;
    // The comparison ignores case: "a.POI" stays as it is, "a" becomes "a.poi" and "a.v2" becomes
    // "a.v2.poi".
    if (QFileInfo(name).suffix().toLower() != QLatin1String("poi"))
        name += QStringLiteral(".poi");
    // The modified mark goes only once the file is written.
    if (m_View->savePOIFile(name)) {
        // Looked up afresh, because the pointer taken before the chooser may no longer be the
        // mesh's store.
        if (MeshPatchesOfInterest* now = patchesOf(*m_Mesh)) {
            now->m_Modified = false;
            showFileName(*now);
        }
    }
}

void PatchOfInterestDlg::clearAll()
{
    if (!m_View) {
        hide();
        deleteLater();
        return;
    }
    if (m_View->currentMeshIndex() < 0 || !m_Mesh || !patchesOf(*m_Mesh))
        return;
    // Hiding goes through the view and redraws, so view, mesh and store are all tested again below
    // before they are used.
    slotHidePOIs();
    if (!m_View || !m_Mesh || m_View->currentMesh() != m_Mesh) {
        if (m_View)
            initDlg();
        return;
    }
    MeshPatchesOfInterest* store = patchesOf(*m_Mesh);
    if (!store)
        return;
    // Taken before the question, looked at after it whatever the answer: the
    // 3D window may have closed under it.
    const QPointer<PatchOfInterestDlg> self(this);
    const DialogWatch watch(viewOfHost(m_View));
    // False both when nothing was modified and when the user declines to save; in either case the
    // set is then cleared without saving.
    const bool saveFirst =
        store->m_Modified &&
        showYesNoMessageBox(QStringLiteral("The POI definitions have been modified. Do you want to save before "
                                           "creating a new empty document?"),
                            this);
    // self comes first, since the other tests read members of this window.
    if (!self || watch.viewLetGo() || !m_View || !m_Mesh || m_View->currentMesh() != m_Mesh || !patchesOf(*m_Mesh))
        return;
    if (saveFirst) {
        slotSavePOIDefinitionFile();
        // A cancelled or failed save keeps the set.
        if (!self || !m_View || !m_Mesh)
            return;
        store = patchesOf(*m_Mesh);
        // slotSavePOIDefinitionFile() returns no result. It resets m_Modified only after a
        // successful write, so a flag that is still set means nothing was saved.
        if (!store || store->m_Modified)
            return;
    }
    {   // answered above
        // The grant lasts only to the closing brace, so it covers this one replacement and no
        // later one.
        const ReplaceGranted asked(*m_Mesh, ReplacedContent::Patches);
        (void)replacePatches(*m_Mesh, nullptr);
    }
    m_POIFileName->clear();
    POIsLsWdg->clear();
    MTCsLsWdg->clear();
    m_View->refreshWindow();
}

// ---- Showing ----

void PatchOfInterestDlg::slotShowSelectedPOIs()
{
    if (windowCheck())
        m_View->showSelectedPOIsAsSRFOverlay(m_Mesh);
}

void PatchOfInterestDlg::slotHidePOIs()
{
    if (!windowCheck())
        return;
    // The view shows the selected rows, so an empty selection followed by the overlay call takes
    // every patch off the mesh.
    POIsLsWdg->clearSelection();
    m_View->showSelectedPOIsAsSRFOverlay(m_Mesh);
}

void PatchOfInterestDlg::slotRestrictToSignificantVertices()
{
    // Without surface maps there is no significance to restrict to, so the tick is taken back.
    // Otherwise the box keeps its state, which is read when a time course is plotted.
    if (m_Mesh && m_View && !m_View->hasSurfaceMaps(m_Mesh)) {
        const QSignalBlocker block(RestrictToSignificantVerticesOp);
        RestrictToSignificantVerticesOp->setChecked(false);
    }
}

void PatchOfInterestDlg::showPOITimeCourse()
{
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    // Done before the MTC file is checked, so the selected patches appear on the mesh even when no
    // file is chosen and nothing can be plotted.
    m_View->showSelectedPOIsAsSRFOverlay(m_Mesh);
    const int mtc = getSelectedMTCIndex();
    if (mtc < 0) {
        showInfoMessageBox(
            QStringLiteral("INFO: No MTC file selected!<br><br>Select a MTC file in the \"<b>Time course (MTC) "
                           "Files</b>\" list box and then click the \"<b>Show time course</b>\" button again."),
            this);
        return;
    }
    const QPointer<PatchOfInterestDlg> self(this);
    if (!m_View->switchToMTC(MTCsLsWdg->item(mtc)->text(), false) || !self || !m_View || !m_Mesh)
        return;
    // Switching the MTC file runs view code, so the store is fetched again instead of using the
    // earlier pointer.
    store = patchesOf(*m_Mesh);
    if (!store)
        return;
    store->m_SignificantVerticesOnly = RestrictToSignificantVerticesOp->isChecked();
    showBusyCursor();
    // Copied before plotting, so a change of selection while the plots are made does not alter the
    // loop.
    const QList<int> rows = selectedRowsOf(POIsLsWdg);
    const bool newWindow = ShowInNewWindowOp->isChecked();
    for (int i : rows) {
        // Each plot call can let the view go, so the guarded pointer is tested on every round.
        if (!m_View)
            break;
        // In new-window mode each patch is plotted with newWindow true and nothing is added.
        // Otherwise rows 0 and 2 are both plotted with addToPlot true, while a single row gets
        // false.
        if (newWindow)
            m_View->showPOITimeCourse(m_Mesh, i, true, false);
        else
            m_View->showPOITimeCourse(m_Mesh, i, false, rows.size() > 1);
    }
    if (m_View)
        m_View->updateCurrentMesh();
    hideBusyCursor();
}

// ---- Time-course files ----

void PatchOfInterestDlg::addMTCFile()
{
    // No window check is needed before the chooser, since addMTCUnique() makes one before it
    // touches the store.
    const QPointer<PatchOfInterestDlg> self(this);
    const QString name = chooseOpenFileName(this, QStringLiteral("Select MTC File"), getCurrentDir(),
                                            QStringLiteral("Mesh Time Course files (*.mtc)"));
    if (!name.isEmpty() && self)
        addMTCUnique(name);
}

void PatchOfInterestDlg::addMTCUnique(const QString& name)
{
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    // Compares the full text exactly. A file already listed is only selected; the store is not
    // changed and not marked as modified.
    for (int r = 0; r < MTCsLsWdg->count(); ++r)
        if (MTCsLsWdg->item(r)->text() == name) {
            selectMTCFromIndex(r);
            return;
        }
    MTCsLsWdg->addItem(name);
    selectMTCFromIndex(MTCsLsWdg->count() - 1);
    // The list row and the store entry are appended together, which keeps row j on file j. The
    // count is then taken from the list of files instead of being incremented.
    store->m_POIMTCFiles.append(name);
    store->m_NrOfPOIMTCs = int(store->m_POIMTCFiles.size());
    store->m_Modified = true;
    showFileName(*store);
}

void PatchOfInterestDlg::removeMTCFile()
{
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    const int j = getSelectedMTCIndex();
    if (j < 0)
        return;
    if (j < store->m_POIMTCFiles.size())
        store->m_POIMTCFiles.removeAt(j);
    store->m_NrOfPOIMTCs = int(store->m_POIMTCFiles.size());
    // takeItem() hands ownership of the row to the caller, so it has to be deleted here.
    delete MTCsLsWdg->takeItem(j);
    store->m_Modified = true;
    showFileName(*store);
}

// ---- Selection ----

void PatchOfInterestDlg::selectPOIFromIndex(int index)
{
    // Cleared before the range test, so an index out of range, such as -1, leaves no patch
    // selected.
    POIsLsWdg->clearSelection();
    if (index >= 0 && index < POIsLsWdg->count()) {
        POIsLsWdg->item(index)->setSelected(true);
        POIsLsWdg->setCurrentRow(index, QItemSelectionModel::Current);
    }
}

void PatchOfInterestDlg::selectAllPOIs()
{
    POIsLsWdg->clearSelection();
    for (int r = 0; r < POIsLsWdg->count(); ++r)
        POIsLsWdg->item(r)->setSelected(true);
    // The Current flag carries no Clear, so moving the current row to the last one keeps all rows
    // selected. The default command of this selection mode would leave only that row.
    if (POIsLsWdg->count() > 0)
        POIsLsWdg->setCurrentRow(POIsLsWdg->count() - 1, QItemSelectionModel::Current);
}

void PatchOfInterestDlg::selectMTCFromIndex(int index)
{
    // An index of -1 is ignored, so callers can hand back what getSelectedMTCIndex() gave them
    // even when nothing was selected.
    if (index >= 0 && index < MTCsLsWdg->count())
        MTCsLsWdg->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

int PatchOfInterestDlg::getSelectedMTCIndex() const
{
    const QList<int> rows = selectedRowsOf(MTCsLsWdg);
    return rows.isEmpty() ? -1 : rows.front();
}

// ---- Editing ----

void PatchOfInterestDlg::slotEditPOI()
{
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    const QList<int> rows = selectedRowsOf(POIsLsWdg);
    // With several rows selected the topmost one is edited. Row 254 is the last that can be
    // edited.
    if (rows.isEmpty() || rows.front() > 254 || rows.front() >= store->m_NrOfPOIs)
        return;
    const int i = rows.front();
    const QPointer<PatchOfInterestDlg> self(this);
    const DialogWatch watch(viewOfHost(m_View));   // it closes with the view
    // Guarded because the dialog may be destroyed along with its parent while it runs.
    QPointer<EditPOIDlg> dlg = new EditPOIDlg(parentWidget() ? parentWidget() : this);
    dlg->setObjectName(QStringLiteral("EditPOIDlg"));
    dlg->poiIndex = i;
    dlg->setColour(QColor(store->m_ColorR[size_t(i)], store->m_ColorG[size_t(i)], store->m_ColorB[size_t(i)]));
    dlg->m_NameOfPOI->setText(store->m_POINames.value(i));
    dlg->setLabelVertex(store->m_LabelVertices[size_t(i)], m_Mesh->nrOfVertices);
    const QString info = store->m_InfoTextFiles.value(i);
    dlg->ReferencedFileEd->setText(info);
    QString text;
    // An info file that is missing or cannot be read leaves the text empty, and the dialog opens
    // all the same.
    if (!info.isEmpty() && tryOpen(info)) {
        QByteArray bytes;
        QString why;
        if (readRegularFile(info, bytes, why, qint64(16) << 20))
            text = QString::fromUtf8(bytes);
    }
    dlg->InfoTextTxEd->setAcceptRichText(false);
    dlg->InfoTextTxEd->setPlainText(text);
    // Reset after the text is filled in, so the dialog starts out as unedited.
    dlg->infoTextChanged = false;
    dlg->infoTextFolder = selectPath(store->m_POIFileName);
    const int result = runDialogOver(*dlg, watch).result;
    // The order of these tests matters: first the dialog, then this window and the view, and only
    // then members and the store.
    if (!dlg)
        return;
    if (!self || watch.viewLetGo()) {   // the patches went with the view
        delete dlg;
        return;
    }
    // The store is compared by address before it is used, as it may have been replaced during the
    // dialog. The patch count is tested too, since i may no longer exist.
    if (result != QDialog::Accepted || !m_Mesh || patchesOf(*m_Mesh) != store || i >= store->m_NrOfPOIs) {
        delete dlg;
        return;
    }
    QString name = dlg->m_NameOfPOI->text();
    store->m_ColorR[size_t(i)] = std::uint8_t(dlg->red);
    store->m_ColorG[size_t(i)] = std::uint8_t(dlg->green);
    store->m_ColorB[size_t(i)] = std::uint8_t(dlg->blue);
    // The default name counts from one, so row 0 becomes "POI: 1".
    if (name.isEmpty())
        name = QStringLiteral("POI: %1").arg(i + 1);
    store->m_POINames[i] = name;
    store->deleteStringTextureLabel(i);
    // Pads with empty entries until index i exists: with 1 entry and i = 3, three are added.
    while (store->m_InfoTextFiles.size() <= i)
        store->m_InfoTextFiles.append(QString());
    store->m_InfoTextFiles[i] = dlg->ReferencedFileEd->text();
    store->m_LabelVertices[size_t(i)] = dlg->labelVertex();
    delete dlg;
    if (QListWidgetItem* row = POIsLsWdg->item(i))
        row->setText(name);
    store->m_Modified = true;
    showFileName(*store);
}

void PatchOfInterestDlg::deletePOI()
{
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    showBusyCursor();
    const int mtc = getSelectedMTCIndex();
    int k = 0;
    for (int r = 0; r < POIsLsWdg->count(); ++r)
        if (POIsLsWdg->item(r)->isSelected()) {
            // The store shrinks with each removal while the list keeps its rows, so k makes up for
            // those already gone. With rows 1 and 3 selected, patch 1 is removed first, then 3 - 1
            // = 2, which is the former patch 3.
            store->removePOI(r - k);
            ++k;
        }
    hideBusyCursor();
    if (k > 0) {
        store->deleteStringTextureLabels();
        store->m_Modified = true;
        fillPOIAndMTCListBox();
        // The refilled list has no selection, so this clears the overlay of the deleted patches.
        if (m_View)
            m_View->showSelectedPOIsAsSRFOverlay(m_Mesh);
    }
    selectMTCFromIndex(mtc);
}

void PatchOfInterestDlg::movePOI(int step)
{
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    const QList<int> rows = selectedRowsOf(POIsLsWdg);
    if (rows.size() > 1) {
        showInfoMessageBox(QStringLiteral("INFO - More than one POI selected.\n\nSelect a single POI and try again."),
                           this);
        return;
    }
    if (rows.size() != 1)
        return;
    const int i = rows.back();
    // The first patch cannot go up and the last cannot go down; there is no wrapping round.
    if ((step < 0 && i == 0) || (step > 0 && i == POIsLsWdg->count() - 1))
        return;
    if (!moveSelectedPOI(*store, i, step))
        return;
    const int count = POIsLsWdg->count();
    // The names are read back from the reordered store, and the selection follows the patch:
    // moving row 2 with step -1 selects row 1.
    POIsLsWdg->clear();
    for (int r = 0; r < count; ++r)
        POIsLsWdg->addItem(store->m_POINames.value(r));
    selectPOIFromIndex(i + step);
    POIsLsWdg->setFocus(Qt::OtherFocusReason);
    store->deleteStringTextureLabels();
}

void PatchOfInterestDlg::setReferenceVertexForCurrentPOI(int vertex)
{
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    const QList<int> rows = selectedRowsOf(POIsLsWdg);
    // Exactly one patch must be selected, otherwise it would be unclear which one the vertex
    // belongs to.
    if (rows.size() != 1 || rows.front() > 254 || rows.front() >= store->m_NrOfPOIs)
        return;
    // Valid vertices run from 0 to nrOfVertices - 1; others are ignored without a message.
    if (vertex < 0 || vertex >= m_Mesh->nrOfVertices)
        return;
    store->m_LabelVertices[size_t(rows.front())] = vertex;
    store->deleteStringTextureLabel(rows.front());
    m_View->showSelectedPOIsAsSRFOverlay(m_Mesh);
}

void PatchOfInterestDlg::addCombinedPOI(bool intersection)
{
    MeshPatchesOfInterest* store = windowCheck();
    if (!store)
        return;
    const QList<int> rows = selectedRowsOf(POIsLsWdg);
    if (rows.size() < 2) {
        showInfoMessageBox(
            QStringLiteral("INFO: You must select at least two POIs to compute intersection or union of POIs!"),
            this);
        return;
    }
    if (rows.size() > 254) {
        showInfoMessageBox(QStringLiteral("INFO: Too many POIs, maximum number is 254 !"), this);
        return;
    }
    const int mtc = getSelectedMTCIndex();
    // defineCombinationPOI() takes its input from this member, so it must be filled before the
    // call. True asks for the intersection, false for the union.
    store->m_CombinationPOIs.assign(rows.begin(), rows.end());
    showBusyCursor();
    const bool added = store->defineCombinationPOI(intersection);
    hideBusyCursor();
    if (!added)
        return;
    const int c = store->m_NrOfPOIs;
    // The new patch is the last one, and its colour index stops at 254: with c = 3, s is 2, and
    // with c = 300 it is 254.
    const int s = std::min(c - 1, 254);
    const QPointer<PatchOfInterestDlg> self(this);
    const DialogWatch watch(viewOfHost(m_View));   // it closes with the view
    QPointer<DefinePOIDlg> dlg = new DefinePOIDlg(this);
    dlg->setObjectName(QStringLiteral("DefinePOIDlg"));
    dlg->OptionsGrpBx->hide();
    dlg->PaintIndexLbl->hide();
    dlg->m_PaintIndexSpinBox->hide();
    dlg->adjustSize();
    dlg->setColour(QColor(store->m_ColorR[size_t(s)], store->m_ColorG[size_t(s)], store->m_ColorB[size_t(s)]));
    // Asks for the colour before the dialog itself is run, so the guards are needed here as well
    // as after it.
    dlg->changedPOIColor();
    if (!self || !dlg || watch.viewLetGo()) {   // the view went while the colour was chosen
        delete dlg.data();
        return;
    }
    dlg->m_NameOfPOI->setFocus(Qt::OtherFocusReason);
    (void)runDialogOver(*dlg, watch);
    if (!self || watch.viewLetGo()) {   // the patches went with the view
        delete dlg;
        return;
    }
    if (!dlg || !m_Mesh || patchesOf(*m_Mesh) != store) {
        delete dlg;
        return;
    }
    // The dialog's result is not looked at. The patch is in the store already, so closing the
    // dialog any way keeps it, with the name and colour the dialog then holds.
    QString name = dlg->m_NameOfPOI->text();
    store->m_ColorR[size_t(s)] = std::uint8_t(dlg->red);
    store->m_ColorG[size_t(s)] = std::uint8_t(dlg->green);
    store->m_ColorB[size_t(s)] = std::uint8_t(dlg->blue);
    delete dlg;
    if (name.isEmpty())
        name = QStringLiteral("POI: %1").arg(c);
    // The store holds the new patch's name and info entries already (empty).
    while (store->m_POINames.size() < c)
        store->m_POINames.append(QString());
    store->m_POINames[c - 1] = name;
    while (store->m_InfoTextFiles.size() < c)
        store->m_InfoTextFiles.append(QString());
    store->m_InfoTextFiles[c - 1].clear();
    store->m_Modified = true;
    fillPOIAndMTCListBox();
    // The refill above cleared the MTC list's selection, so the file chosen before the command is
    // selected again.
    selectMTCFromIndex(mtc);
}
