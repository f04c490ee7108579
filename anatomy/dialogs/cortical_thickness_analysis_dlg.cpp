/*
 * Measures cortical thickness for one subject and combines the thickness maps of many subjects
 * into a group mean or a group t map on a common mesh. The group list lives twice, as tree rows
 * and as three parallel string lists, and row i must mean the same subject in all of them. For a
 * group map, membersOf() picks the rows, loadMember() brings each subject's values onto the common
 * mesh through its sphere mapping, VertexGroupMoments gathers them and showAsFirstMap() puts the
 * result into the mesh's first map. Mesh, maps and document are reached through m_Host, which must
 * be set for this work.
 */
#include "anatomy/dialogs/cortical_thickness_analysis_dlg.h"

#include "anatomy/thickness/thickness_group_list.h"
#include "anatomy/thickness/thickness_names.h"
#include "anatomy/thickness/thickness_statistics.h"
#include "anatomy/thickness/thickness_surface_host.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/surface_map_block.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <new>

namespace {

const QString kNoMesh =
    QStringLiteral("INFO - There is no mesh in the 3D window: load or create the common group mesh first.");
const QString kNoDocument = QStringLiteral(
    "INFO - The 3D window is not linked to an anatomical document that could hold the thickness maps.");

void makeCurrentFolderOf(const QString& fileName)
{
    // QDir::setCurrent changes the working directory of the whole process, so relative file names
    // resolve against the new folder from here on. A name without a folder part leaves it as it
    // was.
    const QString folder = getPathFromFullFileName(fileName);
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
}

// A chosen file of the given extension with "/" separators; empty otherwise.
QString chooseFile(QWidget* parent, const QString& caption, const QString& filter, const QString& extension)
{
    enteringModalDlg();
    QString name = chooseOpenFileName(parent, caption, getCurrentDir(), filter);
    leavingModalDlg();
    convertWinDirSlashes2UnixSlashes(name);
    // Callers see the same empty string for a cancelled box and for a file of another type, so one
    // isEmpty() test covers both.
    if (name.isEmpty() || getExtension(name) != extension)
        return {};
    return name;
}

}  // namespace

CorticalThicknessAnalysisDlg::CorticalThicknessAnalysisDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    CortexThicknessTabWidget->setCurrentIndex(0);
    QTreeWidget* tree = GroupsListTrWdg;
    tree->setColumnCount(3);
    tree->setHeaderLabels({QStringLiteral("Group"), QStringLiteral("Thickness SMP files"),
                           QStringLiteral("Cortex alignment SSM files")});
    for (int c = 0; c < 3; ++c)
        tree->resizeColumnToContents(c);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setSortingEnabled(false);
    tree->setAlternatingRowColors(false);
    tree->setAllColumnsShowFocus(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Key presses on the tree pass through eventFilter(), which turns Delete and Backspace into
    // removing a row.
    tree->installEventFilter(this);
    for (QSpinBox* box : {SelectGroupSpBx, SelectGroup1SpBx, SelectGroup2SpBx, SelectGroup1POIsSpBx,
                          SelectGroup2POIsSpBx, SelectGroupComparePOIsSpBx})
        box->setRange(1, 100);
    // The two-group boxes start at 1 and 2, so a comparison begins with different groups. The
    // lower limit of 1 also matters to membersOf(), where an unreadable group ID counts as 0.
    SelectGroupSpBx->setValue(1);
    SelectGroup1SpBx->setValue(1);
    SelectGroup2SpBx->setValue(2);
    SelectGroup1POIsSpBx->setValue(1);
    SelectGroup2POIsSpBx->setValue(2);
    SelectGroupComparePOIsSpBx->setValue(1);

    using D = CorticalThicknessAnalysisDlg;
    connect(ComputeThicknessBtn, &QPushButton::clicked, this, &D::computeThicknessSMP);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseGradientsVMPFileBtn, &QPushButton::clicked, this, &D::clickedBrowseGradientsVMPBtn);
    connect(BrowseSRFFileBtn, &QPushButton::clicked, this, &D::clickedBrowseSRFBtn);
    connect(LoadGroupListBtn, &QPushButton::clicked, this, &D::loadGroupList);
    connect(SaveGroupListBtn, &QPushButton::clicked, this, &D::saveGroupList);
    connect(ClearGroupListBtn, &QPushButton::clicked, this, &D::clearThicknessGroupList);
    connect(AddThicknessSMPAndSSMBtn, &QPushButton::clicked, this, &D::addThicknessSMPAndSSMToGroupList);
    connect(tree, &QTreeWidget::itemClicked, this, &D::slotItemClicked);
    // A change in the ID column makes the tree the source for m_GroupIDs; the file columns show
    // shortened names and are never read back.
    connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (column == 0)
            updateGroupIDs();
    });
    connect(AverageGroupSMPsBtn, &QPushButton::clicked, this, &D::clickedAverageGroupSMPs);
    connect(CompareGroupsWitthTTestBtn, &QPushButton::clicked, this, &D::clickedGroupTTest);
    connect(NearestNeighborIntegrationOp, &QRadioButton::clicked, this, &D::clickedNearestNeighborInterpolation);
    connect(TrilinearIntegrationOp, &QRadioButton::clicked, this, &D::clickedTrilinearInterpolation);
    // Connected after the first page was selected above, so pageChanged() does not run while the
    // dialog is being built.
    connect(CortexThicknessTabWidget, &QTabWidget::currentChanged, this, &D::pageChanged);
    connect(LoadPOIFileBtn, &QPushButton::clicked, this, &D::loadPOIs);
    connect(SaveSubjPoiTableBtn, &QPushButton::clicked, this, &D::saveSubjectsPOIsTable);
    connect(FillPOIsThicknessTableBtn, &QPushButton::clicked, this, &D::fillSubjectsPOIsTable);
    connect(AveragePOIsThicknessBtn, &QPushButton::clicked, this, &D::averagePOIsThicknessForGroups);
    connect(ComparePOIsBetweenGroupsBtn, &QPushButton::clicked, this, &D::comparePOIMeansBetweenSelectedGroups);
    connect(ComparePOIsWithinGroupsBtn, &QPushButton::clicked, this, &D::comparePOIMeansWithinSelectedGroups);
}

CorticalThicknessAnalysisDlg::~CorticalThicknessAnalysisDlg() = default;

// ---- Measurement ----

void CorticalThicknessAnalysisDlg::recommendSMPFileName()
{
    // Derives the output name from the surface: "lh.srf" gives "lh_Thickness.smp". An empty
    // surface field leaves the output name alone.
    if (!SRFFileEd->text().isEmpty())
        ThicknessSMPFileEd->setText(removeExtension(SRFFileEd->text()) + QStringLiteral("_Thickness.smp"));
}

void CorticalThicknessAnalysisDlg::clickedBrowseGradientsVMPBtn()
{
    const QString name = chooseFile(this, QStringLiteral("Open VMP File"), QStringLiteral("3D statistical maps (*.vmp)"),
                                    QStringLiteral("vmp"));
    if (name.isEmpty())
        return;
    // The full path is kept here because computeThicknessSMP() opens the file by this member; the
    // field shows only the bare name.
    m_GradientsVMPFileName = name;
    makeCurrentFolderOf(name);
    GradientsVMPFileEd->setText(getFileNameFromFullFileName(name));
}

void CorticalThicknessAnalysisDlg::clickedBrowseSRFBtn()
{
    const QString name =
        chooseFile(this, QStringLiteral("Open SRF File"), QStringLiteral("Surface meshes (*.srf)"), QStringLiteral("srf"));
    if (name.isEmpty())
        return;
    m_SRFFileName = name;
    makeCurrentFolderOf(name);
    SRFFileEd->setText(getFileNameFromFullFileName(name));
}

void CorticalThicknessAnalysisDlg::clickedNearestNeighborInterpolation()
{
    // Both buttons are set explicitly, so exactly one is on whatever their grouping in the form.
    // computeThicknessSMP() reads only the trilinear one.
    NearestNeighborIntegrationOp->setChecked(true);
    TrilinearIntegrationOp->setChecked(false);
}

void CorticalThicknessAnalysisDlg::clickedTrilinearInterpolation()
{
    TrilinearIntegrationOp->setChecked(true);
    NearestNeighborIntegrationOp->setChecked(false);
}

void CorticalThicknessAnalysisDlg::computeThicknessSMP()
{
    // The thickness map goes into the folder of the gradient maps, not that of the surface:
    // "/data/s1/grad.vmp" with "lh_Thickness.smp" gives "/data/s1/lh_Thickness.smp".
    const QString smpFile =
        combinePathAndFileName(getPathFromFullFileName(m_GradientsVMPFileName), ThicknessSMPFileEd->text());
    // Both inputs are tried before anything loaded is replaced, so a missing file leaves the
    // current mesh and maps as they are.
    if (!m_Host || !tryOpen(m_GradientsVMPFileName) || !tryOpen(m_SRFFileName))
        return;
    CerebrixZnDoc* doc = m_Host->linkedDocument();
    if (!doc) {
        showInfoMessageBox(kNoDocument, this);
        return;
    }
    // Maps or a mesh already loaded under the same name are used again instead of being read from
    // disk.
    const bool newMaps = m_GradientsVMPFileName != doc->cmpFileName;
    const bool newMesh = m_SRFFileName != m_Host->currentMeshFileName();
    // Asked before the first load, while refusing still costs nothing.
    if (!m_Host->mayReplace(newMesh, newMaps))
        return;
    // From here on each way out has to hide the busy cursor again, and does so before a message
    // box is shown.
    showBusyCursor();
    if (newMaps && doc->loadCMPs(m_GradientsVMPFileName, false) != 1) {
        hideBusyCursor();
        return;
    }
    if (newMesh && !m_Host->loadMesh(m_SRFFileName)) {
        hideBusyCursor();
        return;
    }
    // Fetched only after loading, since loadMesh() may have put another mesh in place of the
    // earlier one.
    SurfaceMesh* mesh = m_Host->currentMesh();
    if (!mesh) {
        hideBusyCursor();
        showInfoMessageBox(kNoMesh, this);
        return;
    }
    // Saved only when the thickness map was made.
    if (m_Host->createCortexThicknessSMPUsingLaplaceGradients(true, TrilinearIntegrationOp->isChecked())) {
        // Mesh and map set are looked up afresh, so no pointer from before the computation is
        // relied on.
        mesh = m_Host->currentMesh();
        SurfaceMapSet* set = mesh ? surfaceMapsOf(*mesh) : nullptr;
        if (set && set->smpNrOfMaps() > 0) {
            m_Host->saveSMPs(smpFile);
            // The new map is taken to be the last of the set. Its index is appended to the shown
            // maps, so those already visible stay visible.
            const int last = set->smpNrOfMaps() - 1;
            set->maps[size_t(last)].smpLUTName = thicknessColorTableFile();
            set->smpShownMaps.push_back(last);
            m_Host->showSMP(last);
        }
    }
    hideBusyCursor();
}

// ---- The group list ----

void CorticalThicknessAnalysisDlg::appendGroupRow(const QString& smp, const QString& ssm, const QString& id,
                                                  bool centred)
{
    // The row shows bare file names. The full paths exist only in the string lists, which is why
    // loading and saving work from the lists and not from the tree.
    auto* item = new QTreeWidgetItem(
        QStringList{id, getFileNameFromFullFileName(smp), getFileNameFromFullFileName(ssm)});
    if (centred)
        item->setTextAlignment(0, Qt::AlignHCenter | Qt::AlignVCenter);
    // The three lists grow together with the tree; leaving one out would pair later subjects with
    // the wrong files.
    m_SMPFileNames << smp;
    m_SSMFileNames << ssm;
    m_GroupIDs << id;
    GroupsListTrWdg->addTopLevelItem(item);
}

void CorticalThicknessAnalysisDlg::addThicknessSMPAndSSMToGroupList()
{
    const QString smp = chooseFile(this, QStringLiteral("Open SMP File"),
                                   QStringLiteral("Curvature surface map files (*.smp)"), QStringLiteral("smp"));
    if (smp.isEmpty())
        return;
    const QString ssm = chooseFile(this, QStringLiteral("Open SSM File"),
                                   QStringLiteral("Aligned sphere mapping files (*.ssm)"), QStringLiteral("ssm"));
    // The row is added only once both files are known, so cancelling the second box leaves no
    // half-filled subject.
    if (ssm.isEmpty())
        return;
    makeCurrentFolderOf(smp);
    // New subjects start in group 1; a click on the ID column lets the user change that.
    appendGroupRow(smp, ssm, QStringLiteral("1"), true);
    for (int c = 0; c < 3; ++c)
        GroupsListTrWdg->resizeColumnToContents(c);
}

void CorticalThicknessAnalysisDlg::loadGroupList()
{
    const QString name = chooseFile(this, QStringLiteral("Open CTL File"),
                                    QStringLiteral("Cortical thickness group list files (*.ctl)"), QStringLiteral("ctl"));
    if (name.isEmpty())
        return;
    ThicknessGroupListRead r = readThicknessGroupList(name);
    if (!r.opened) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not open cortical thickness group file !"), this);
        return;
    }
    // A damaged file is refused whole; the list stays.
    if (!r.ok) {
        showWarningMessageBox(
            QStringLiteral("ERROR - Can not read cortical thickness group file \"%1\":\n%2.").arg(name, r.why), this);
        return;
    }
    // The loaded entries replace the present list and are not appended to it. Clearing waits until
    // the file has been read completely.
    clearThicknessGroupList();
    for (const ThicknessGroupEntry& e : r.entries)
        appendGroupRow(e.smpFile, e.ssmFile, e.groupID, false);
    for (int c = 0; c < 3; ++c)
        GroupsListTrWdg->resizeColumnToContents(c);
    makeCurrentFolderOf(name);
}

QString CorticalThicknessAnalysisDlg::chooseSaveName(const QString& caption, const QString& filter,
                                                     const QString& extension)
{
    enteringModalDlg();
    QString name = chooseSaveFileName(this, caption, getCurrentDir(), filter);
    leavingModalDlg();
    // The extension is appended, never exchanged: "groups" becomes "groups.ctl" and "groups.txt"
    // becomes "groups.txt.ctl". The empty test keeps a cancelled box from turning into the name
    // ".ctl".
    if (!name.isEmpty() && getExtension(name) != extension)
        name += QLatin1Char('.') + extension;
    return name;
}

void CorticalThicknessAnalysisDlg::saveGroupList()
{
    if (GroupsListTrWdg->topLevelItemCount() == 0)
        return;
    const QString name = chooseSaveName(QStringLiteral("Save CTL File"),
                                        QStringLiteral("Cortical thickness group list files (*.ctl)"), QStringLiteral("ctl"));
    if (name.isEmpty())
        return;
    std::vector<ThicknessGroupEntry> entries;
    // Bounded by the shortest of the three lists, so no index can run past the end of any of them.
    for (int i = 0; i < m_SMPFileNames.size() && i < m_SSMFileNames.size() && i < m_GroupIDs.size(); ++i)
        entries.push_back({m_SMPFileNames[i], m_SSMFileNames[i], m_GroupIDs[i]});
    QString why;
    if (!writeThicknessGroupList(name, entries, why)) {
        showWarningMessageBox(
            QStringLiteral("ERROR - Can not write cortical thickness group file \"%1\":\n%2.").arg(name, why), this);
        return;
    }
    // The working folder moves only after a successful write.
    makeCurrentFolderOf(name);
}

void CorticalThicknessAnalysisDlg::clearThicknessGroupList()
{
    // Tree and lists are emptied together, so the next row added has index 0 in all four.
    GroupsListTrWdg->clear();
    m_SMPFileNames.clear();
    m_SSMFileNames.clear();
    m_GroupIDs.clear();
}

void CorticalThicknessAnalysisDlg::slotItemClicked(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0)
        return;
    // Only the group ID is edited, and only after a click on it.
    const Qt::ItemFlags flags = item->flags();
    item->setFlags(flags | Qt::ItemIsEditable);
    // editItem() opens an editor only on an editable item, so the flag is set just for this call.
    // The open editor stays usable after the flag is gone, and other ways of starting an edit stay
    // blocked.
    GroupsListTrWdg->editItem(item, 0);
    item->setFlags(flags & ~Qt::ItemIsEditable);
}

void CorticalThicknessAnalysisDlg::updateGroupIDs()
{
    // The whole list is rebuilt in row order, which keeps index i equal to tree row i without
    // having to know which row changed.
    m_GroupIDs.clear();
    for (int i = 0; i < GroupsListTrWdg->topLevelItemCount(); ++i)
        m_GroupIDs << GroupsListTrWdg->topLevelItem(i)->text(0);
}

int CorticalThicknessAnalysisDlg::getSelectedGroupListItemIndex() const
{
    // The tree allows a single selection, so the first hit is the only one; -1 means that nothing
    // is selected.
    for (int i = 0; i < GroupsListTrWdg->topLevelItemCount(); ++i)
        if (GroupsListTrWdg->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

bool CorticalThicknessAnalysisDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GroupsListTrWdg && event->type() == QEvent::KeyPress) {
        // The cast holds because the event type was checked just before.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = getSelectedGroupListItemIndex();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && GroupsListTrWdg->currentItem() && row >= 0) {
            // takeTopLevelItem() hands the item over to the caller, so it has to be deleted here.
            // The same index then leaves each list: with rows 0, 1 and 2, deleting row 1 makes the
            // former row 2 the new row 1 everywhere.
            delete GroupsListTrWdg->takeTopLevelItem(row);
            if (row < m_SMPFileNames.size())
                m_SMPFileNames.removeAt(row);
            if (row < m_SSMFileNames.size())
                m_SSMFileNames.removeAt(row);
            if (row < m_GroupIDs.size())
                m_GroupIDs.removeAt(row);
            // Returning true keeps the key from the tree's own handling. Other events and keys go
            // on to the base class.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Group maps ----

SurfaceMesh* CorticalThicknessAnalysisDlg::commonMesh()
{
    // Covers a missing host as well as a missing mesh. The user has been told when null comes
    // back, so callers simply return.
    SurfaceMesh* mesh = m_Host ? m_Host->currentMesh() : nullptr;
    if (!mesh)
        showInfoMessageBox(kNoMesh, this);
    return mesh;
}

std::vector<int> CorticalThicknessAnalysisDlg::membersOf(int g) const
{
    // Collects list indices, not subjects, and these stay valid only while the list is unchanged.
    // toInt() yields 0 for text that is no number, so an ID such as "abc" falls into no selectable
    // group, while " 2 " counts as group 2.
    std::vector<int> rows;
    for (int i = 0; i < m_GroupIDs.size() && i < m_SMPFileNames.size() && i < m_SSMFileNames.size(); ++i)
        if (m_GroupIDs[i].trimmed().toInt() == g)
            rows.push_back(i);
    return rows;
}

bool CorticalThicknessAnalysisDlg::loadMember(int row, std::vector<float>* values, std::vector<float>* ownValues,
                                              std::vector<int>* mapping)
{
    // Loads one subject's maps and sphere mapping onto the current mesh and fills whichever of the
    // three outputs is not null. m_Host is used unchecked, so callers go through commonMesh()
    // first. On false the outputs are untouched and the caller should give up its whole
    // computation.
    if (!m_Host->loadSMPs(m_SMPFileNames[row]))
        return false;
    SurfaceMesh* mesh = m_Host->currentMesh();
    if (!mesh)
        return false;
    const QString& ssm = m_SSMFileNames[row];
    if (!m_Host->readSphereToSphereMappingForSingleStudy(ssm, *mesh)) {
        // The mapping reader is silent about a file it can not open.
        if (!tryOpen(ssm))
            showWarningMessageBox(QStringLiteral("ERROR - Can not open sphere-to-sphere mapping file \"%1\" !").arg(ssm),
                                  this);
        return false;
    }
    // Having both files loaded is not enough: there must be at least one map to read and a mapping
    // to carry it over.
    const SurfaceMapSet* set = surfaceMapsOf(*mesh);
    const SphereMapping* map = sphereMappingOf(*mesh);
    if (!set || set->maps.empty() || !map)
        return false;
    // Only the first map of the subject's file is used. The mapping turns it into values for the
    // vertices of the common mesh, so that subjects with different meshes can be combined vertex
    // by vertex; ownValues below stays in the subject's own vertex order.
    if (values)
        *values = memberValues(set->maps[0].smpData, map->entries, mesh->nrOfVertices);
    if (ownValues)
        *ownValues = set->maps[0].smpData;
    if (mapping)
        *mapping = map->entries;
    return true;
}

namespace {

// The first map of the common mesh shows the result alone.
void showAsFirstMap(ThicknessSurfaceHost& host, std::vector<float>&& values, const std::function<void(SurfaceMap&)>& set)
{
    // After a group computation the mesh still carries the maps of the subject loaded last. The
    // result takes over the first of them, so without a loaded map there is no place for it and
    // nothing is shown.
    SurfaceMesh* mesh = host.currentMesh();
    SurfaceMapSet* maps = mesh ? surfaceMapsOf(*mesh) : nullptr;
    if (!maps || maps->maps.empty())
        return;
    SurfaceMap& m = maps->maps[0];
    // Brings the data to exactly one value per vertex, with 0 for those missing. The max() keeps a
    // negative count from becoming a huge size_t.
    values.resize(size_t(std::max(0, mesh->nrOfVertices)), 0.0f);
    m.smpData = std::move(values);
    // These defaults come before the set(m) callback, so a caller can still override them along
    // with the name and thresholds.
    m.smpIncludeGreaterMax = 1;
    m.smpUseOwnColors = 0;
    m.smpLUTName = kSmpDefaultLut;
    set(m);
    // The list is replaced, not extended, which hides the other maps of the set.
    maps->smpShownMaps = {0};
    host.overlaySMP();
    host.updateCurrentMesh();
}

}  // namespace

void CorticalThicknessAnalysisDlg::clickedAverageGroupSMPs()
{
    SurfaceMesh* mesh = commonMesh();
    if (!mesh)
        return;
    const std::vector<int> members = membersOf(SelectGroupSpBx->value());
    // Counts list rows of the group, before a file is opened.
    if (members.size() < 2) {
        showInfoMessageBox(QStringLiteral("INFO - At least two SMPs needed for averaging!"), this);
        return;
    }
    try {
        VertexGroupMoments group(mesh->nrOfVertices);
        std::vector<float> x;
        // Subjects are read one after another into the same buffer, so this loop never holds more
        // than one subject's values itself. If one can not be loaded the averaging ends, and no
        // mean over a partial group is shown.
        for (int row : members) {
            if (!loadMember(row, &x))
                return;
            group.add(x);
        }
        showAsFirstMap(*m_Host, group.means(), [](SurfaceMap& m) {
            m.smpThreshMin = 0.0f;
            m.smpThreshMax = 5.0f;
            m.smpMapName = QStringLiteral("<Averaged SMP>");
        });
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("WARNING - Not enough memory for SMP averaging available!"), this);
    }
}

void CorticalThicknessAnalysisDlg::clickedGroupTTest()
{
    SurfaceMesh* mesh = commonMesh();
    if (!mesh)
        return;
    const std::vector<int> members1 = membersOf(SelectGroup1SpBx->value());
    const std::vector<int> members2 = membersOf(SelectGroup2SpBx->value());
    // Each group needs two subjects of its own, since a single value has no variance within its
    // group.
    if (members1.size() < 2 || members2.size() < 2) {
        showInfoMessageBox(QStringLiteral("INFO - At least two SMPs needed per group for t-Test!"), this);
        return;
    }
    try {
        // Both accumulators are sized to the common mesh, so vertex v means the same place in
        // either group when the t map is formed.
        VertexGroupMoments g1(mesh->nrOfVertices), g2(mesh->nrOfVertices);
        std::vector<float> x;
        for (int row : members1) {
            if (!loadMember(row, &x))
                return;
            g1.add(x);
        }
        for (int row : members2) {
            if (!loadMember(row, &x))
                return;
            g2.add(x);
        }
        // The degrees of freedom of a two-sample t-test with pooled variance: 8 and 10 subjects
        // give 16. The value is stored with the map below, beside the type that marks it as a t
        // map.
        const int df = g1.n() + g2.n() - 2;
        showAsFirstMap(*m_Host, groupTMap(g1, g2), [df](SurfaceMap& m) {
            m.smpType = kSmpTypeT;
            // The display starts at a t value of 2 and reaches the end of its range at 4.
            m.smpThreshMin = 2.0f;
            m.smpThreshMax = 4.0f;
            m.smpDF1 = df;
            m.smpMapName = QStringLiteral("<Group T-Test>");
        });
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("WARNING - Not enough memory for group t-test SMP data structures!"),
                              this);
    }
}

void CorticalThicknessAnalysisDlg::pageChanged(int index)
{
    // The page is recognised by its widget and not by its number, so moving the tabs around in the
    // form does not break this.
    if (CortexThicknessTabWidget->widget(index) != POIAnalysisTab)
        return;
    // Runs on each switch to the POI page and not just the first, because the group list may have
    // been edited on another page in between.
    createSubjectsPOIsTable();
    fillPOIComboBoxes();
}
