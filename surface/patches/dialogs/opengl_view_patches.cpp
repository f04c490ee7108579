// The 3D view's patches of interest: the window's host, its opener, the
// window following the current mesh and the shown patches tinting the mesh.
#include "surface/patches/dialogs/opengl_view_patches.h"

#include "app/cerebrix_zn.h"
#include "app/followed_dialogs.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "document/cerebrix_zn_doc.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/color_codes.h"
#include "surface/patches/dialogs/poi_dialogs.h"
#include "surface/patches/patch_volume.h"
#include "surface/maps/surface_map_block.h"
#include "surface/patches/dialogs/patch_of_interest_dlg.h"
#include "surface/patches/dialogs/poi_probability_map_creation_dlg.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/patches/poi_details.h"
#include "surface/patches/patch_probability_maps.h"
#include "surface/patches/marked_regions.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"
#include "surface/patches/patch_vertex_table.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/mtc_file.h"
#include "plots/data_table_dlg.h"
#include "plots/time_course_plot_dlg.h"
#include "roi/roi_details_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/scene_renderer.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// The window lets go of its view and mesh at once; it is deleted once no
// modal dialog runs, since one of its own may still run on its stack.
void retirePatchWindow(PatchOfInterestDlg* dlg)
{
    // The pointers are cleared before hide(), so code that runs while the window disappears
    // already finds no view. A null m_View also tells slotPatchOfInterestAnalysisDlg that this
    // window is on its way out and that a new one has to be created.
    dlg->m_View = nullptr;
    dlg->m_Mesh = nullptr;
    dlg->hide();
    // Loop level 1 is the application's own event loop. A higher level means a nested loop is
    // running, which may still return into a method of this window, so deletion has to wait.
    if (!QApplication::activeModalWidget() && QThread::currentThread()->loopLevel() <= 1) {
        dlg->deleteLater();
        return;
    }
    // The window can be deleted by someone else during the wait; the guarded pointer then turns
    // null and the retry ends.
    const QPointer<PatchOfInterestDlg> guard(dlg);
    // Retries every 100 ms until no modal dialog or nested loop is left. The timer hangs on the
    // application object, not on the window, and a repeated call merely clears and hides again.
    QTimer::singleShot(100, qApp, [guard] {
        if (guard)
            retirePatchWindow(guard);
    });
}

// The per-vertex patch index of each mesh slot, as the renderer reads it.
class PatchMarksComponent : public SceneComponent
{
public:
    explicit PatchMarksComponent(CXZNOpenGLView& view) : m_view(view) {}
    // One vector per mesh slot, where an empty vector means the mesh gets no patch tint. The
    // entries are copies made by showSelectedPOIsAsSRFOverlay, so a change in a patch store
    // reaches the renderer only when that method runs again.
    std::array<std::vector<int>, SurfaceScene::kMeshCapacity> marks;

    // Keeps the shared patch window in step with the current mesh: a negative index means no mesh
    // is left and retires the window, while any other index has it set itself up again.
    void currentMeshChanged(int index) override
    {
        PatchOfInterestDlg* dlg = patchOfInterestWindow();
        if (!dlg)
            return;
        if (index < 0)
            retirePatchWindow(dlg);
        else
            dlg->initDlg();
    }
    // The vectors are emptied while the array keeps its slots, so the renderer's callback can
    // still index it and reads each slot as "no patches".
    void releaseWithMeshes() override
    {
        for (auto& m : marks)
            m.clear();
    }

private:
    CXZNOpenGLView& m_view;
};

// Gives the patch window its access to one 3D view. Patch files, overlays and curves are handled
// here, while the analyses and VOI creation are forwarded to the view. The host is a direct child
// of the view: hostOf finds it that way, and the window's boundView hook reads the view back as
// its parent.
class ViewPatchHost : public PatchWindowHost
{
public:
    explicit ViewPatchHost(CXZNOpenGLView& view) : PatchWindowHost(&view), m_view(view) {}

    int currentMeshIndex() const override { return m_view.currentMeshIndex(); }
    SurfaceMesh* currentMesh() override { return m_view.scene().current(); }
    // Loads a patch file into the current mesh. Appending keeps the present patches and so skips
    // the question whether they may be replaced.
    bool loadPOIFile(const QString& fileName, bool append) override
    {
        SurfaceMesh* mesh = currentMesh();
        const QPointer<ViewPatchHost> self(this);   // the question may outlast the view
        // The order of the tests matters: the question runs first, then `self` is checked, and
        // only then is a member called, because the host may be gone by that time. A mesh that is
        // no longer the current one also cancels the load.
        if (!mesh || (!append && !mayReplace(m_view.scene(), ReplacedContent::Patches)) || !self ||
            currentMesh() != mesh)
            return false;
        const ReplaceGranted asked(*mesh, ReplacedContent::Patches);
        // The leading :: selects the free function; inside the class the member of the same name
        // would hide it.
        return ::loadPOIFile(*mesh, fileName, append);
    }
    bool savePOIFile(const QString& fileName) override
    {
        SurfaceMesh* mesh = currentMesh();
        return mesh && ::savePOIFile(*mesh, fileName);
    }
    // Recomputes the tint for the rows selected in the patch window, hands the renderer a fresh
    // copy of the vertex marks and redraws. Call it after each change of selection or patches,
    // since nothing else here fills the marks.
    void showSelectedPOIsAsSRFOverlay(SurfaceMesh* mesh) override
    {
        if (!mesh)
            return;
        MeshPatchesOfInterest* store = patchesOf(*mesh);
        auto* marks = m_view.scene().component<PatchMarksComponent>();
        // The slot is the distance from the start of the scene's mesh array, so `mesh` has to be
        // an element of that array: a pointer to meshes[2] gives slot 2.
        const int slot = int(mesh - m_view.scene().meshes.data());
        if (!store || !marks || slot < 0 || slot >= SurfaceScene::kMeshCapacity)
            return;
        // Without an open patch window there are no selected rows, and an empty selection is
        // passed on.
        PatchOfInterestDlg* dlg = patchOfInterestWindow();
        showSelectedPOIs(*store, *mesh, dlg ? dlg->selectedPOIRows() : std::vector<bool>());
        // The copy is taken after showSelectedPOIs has worked on the store, so it includes
        // whatever that call wrote to the vertex index.
        std::vector<int>& m = marks->marks[size_t(slot)];
        m.assign(store->m_VertexPOIIndex.begin(), store->m_VertexPOIIndex.end());
        updateCurrentMesh();
    }
    // Puts a patch's vertices into a time course slot, outlines the patch on the mesh and plots
    // its mean course. The outline is drawn even if the mesh has no time course; only the curve is
    // then left out.
    void showPOITimeCourse(SurfaceMesh* mesh, int patch, bool newWindow, bool addToPlot) override
    {
        if (!mesh)
            return;
        const MeshPatchesOfInterest* store = patchesOf(*mesh);
        const int V = mesh->nrOfVertices;
        // The border test below looks up neighbours in the store's vertex index, so an index whose
        // size differs from the mesh's vertex count is refused here.
        if (!store || patch < 0 || patch >= store->m_NrOfPOIs || int(store->m_VertexPOIIndex.size()) != V)
            return;
        std::vector<int> members;
        // Vertex numbers outside the mesh are dropped now because the remaining ones index
        // colorCodes and vertexMask without another check.
        for (const std::int32_t v : store->verticesOf(patch))
            if (v >= 0 && v < V)
                members.push_back(v);
        // The mask is requested only for the current mesh, and its size is tested after that
        // request. If no usable mask results, the whole patch is kept instead of an empty one.
        if (store->m_SignificantVerticesOnly && mesh == m_view.scene().current() &&
            m_view.getMaskFromThresholdedSMPs(true) && mesh->vertexMask.size() >= size_t(V)) {
            // Keeps the vertices with a nonzero mask value: members 4, 9 and 12 with mask values
            // 1, 0 and 1 become 4 and 12.
            std::erase_if(members, [mesh](int v) { return mesh->vertexMask[size_t(v)] == 0; });
            if (members.empty()) {
                showInfoMessageBox(QStringLiteral("INFO - no significant vertex in POI"));
                return;
            }
        }
        MeshTimeCourseService& tc = m_view.timeCourses();
        // The two flags decide which slot is used. Its number also identifies the curve when it is
        // handed to the plot windows further down.
        const int id = tc.choosePatchSlot(newWindow, addToPlot);
        FuncPatch* p = tc.funcPatch(id);
        if (!p)
            return;
        // Border vertices (a neighbour outside this patch) take the patch's border colour.
        const VertexNeighbors* rings = mesh->neighbors.get();
        // vertices, borderFlags and savedCodes run in parallel: position i in each of them
        // describes the same vertex.
        p->vertices = members;
        p->borderFlags.assign(members.size(), 0);
        p->savedCodes.resize(members.size());
        for (size_t i = 0; i < members.size(); ++i) {
            const int v = members[i];
            // The old colour code is stored before the border colour can overwrite it, and for
            // inner vertices too, so the mesh's former look stays on record.
            p->savedCodes[i] = mesh->colorCodes[size_t(v)];
            bool border = false;
            // A vertex is on the border as soon as one neighbour carries another patch index. For
            // patch 3, neighbours marked 3, 3 and 5 make it a border vertex. The comparison uses
            // the store's index, not the masked member list, so the outline follows the full patch
            // and not the edge of its significant part. Without neighbour lists no vertex is
            // flagged.
            if (rings && v < rings->neighborLists.size())
                for (const int n : rings->ring(v))
                    if (n >= 0 && n < V && store->m_VertexPOIIndex[size_t(n)] != patch)
                        border = true;
            if (border) {
                p->borderFlags[i] = 1;
                mesh->colorCodes[size_t(v)] = p->colorCode;
            }
        }
        std::vector<float> mean;
        // At least one time point and a computable mean are needed for a curve. The slot filled
        // above keeps its vertices either way.
        if (mtcTimePointsOf(*mesh) < 1 || !tc.patchMeanOfMesh(*mesh, members, mean))
            return;
        if (PatchPlotWindows* windows = tc.plotWindows())
            windows->showCurve(*mesh, id, int(members.size()), mean, tc.openNewPlotWindow, tc.addPlotCurve);
    }
    bool switchToMTC(const QString& fileName, bool loadIntoMemory) override
    {
        return m_view.timeCourses().switchToMTC(fileName, loadIntoMemory);
    }
    bool hasSurfaceMaps(SurfaceMesh* mesh) override
    {
        const SurfaceMapSet* maps = mesh ? surfaceMapsOf(*mesh) : nullptr;
        return maps && maps->smpNrOfMaps() > 0;
    }
    void showPOIDetails(int patch, const QString& name) override { m_view.showPOIDetails(patch, name); }
    void setShowTextLabels(bool on) override { m_view.scene().render.showTextLabels = on; }
    void showPOIVerticesTCsInTable(int patch, int layout, SurfaceMesh* mesh) override
    {
        m_view.showPOIVerticesTCsInTable(patch, layout, mesh);
    }
    void updateCurrentMesh() override { m_view.updateCurrentMesh(); }
    void refreshWindow() override { m_view.refreshWindow(); }

    // Starts from the stored settings and replaces the sampling range and the label switch with
    // the view's live values, because those belong to the map service and the scene and can change
    // without passing through this host.
    PatchDisplaySettings patchDisplaySettings() const override
    {
        PatchDisplaySettings s = m_settings;
        s.samplingFrom = m_view.maps().samplingDepthStart;
        s.samplingTo = m_view.maps().samplingDepthEnd;
        s.showLabels = m_view.scene().render.showTextLabels;
        return s;
    }
    // Counterpart of patchDisplaySettings: the sampling range and label switch are written through
    // to the view, so that the next read returns them.
    void setPatchDisplaySettings(const PatchDisplaySettings& s) override
    {
        m_settings = s;
        m_view.maps().samplingDepthStart = s.samplingFrom;
        m_view.maps().samplingDepthEnd = s.samplingTo;
        m_view.scene().render.showTextLabels = s.showLabels;
    }
    // Asked by the vertexPicked handler in installPatchWindow each time a vertex is picked, so a
    // changed option takes effect at the next pick.
    bool ctrlClickReferenceVertex() const { return m_settings.ctrlClickReferenceVertex; }
    // The document itself serves as the design state; a view without a document has none.
    GLMState* designState() override
    {
        CerebrixZnDoc* doc = m_view.associatedDoc();
        return doc ? static_cast<GLMState*>(doc) : nullptr;
    }
    // Loads a multi-study design for mesh time courses into the view's document and reports
    // whether its studies pass the check. The design stays loaded in the document even when that
    // check fails.
    bool loadPatchDesign(const QString& mdmFile) override
    {
        CerebrixZnDoc* doc = m_view.associatedDoc();
        if (!doc || !doc->loadMDM(mdmFile, FunctionalDataType::MTC))
            return false;
        const QString folder = selectPath(mdmFile);
        // The working directory moves to the design's folder before the studies are checked, so a
        // relative file name opened during the check resolves from there. It is not set back
        // afterwards.
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
        return doc->checkMSGLMStudies(FunctionalDataType::MTC, true);
    }
    void computeSinglePOIGLM(SurfaceMesh* mesh, const QString& design, const QString& mtc, int patch,
                             const RegionGlmCallerOptions& options) override
    {
        m_view.computeSinglePOIGLM(mesh, design, mtc, patch, options);
    }
    void POIRFXGLMForANCOVATableAnalysis(SurfaceMesh* mesh, const QString& mdm, const QVector<int>& patches,
                                         bool separateSubjects, const RegionGlmCallerOptions& options) override
    {
        m_view.POIRFXGLMForANCOVATableAnalysis(mesh, mdm, patches, separateSubjects, options);
    }
    void POISMPANCOVATableExtraction(SurfaceMesh* mesh, const QString& smp, const QVector<int>& patches) override
    {
        m_view.POISMPANCOVATableExtraction(mesh, smp, patches);
    }
    QString surfaceMapFileName(SurfaceMesh* mesh) override
    {
        const SurfaceMapSet* maps = mesh ? surfaceMapsOf(*mesh) : nullptr;
        return maps ? maps->smpFileName : QString();
    }
    void defineVOIFromPOI(int patch, const QString& name) override { m_view.defineVOIFromPOI(patch, name); }
    // Paints the patch's vertices on the current mesh as a marked region, and redraws only if the
    // painting reported success.
    void defineMarkedRegionFromPOI(int patch) override
    {
        SurfaceMesh* mesh = currentMesh();
        const MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
        if (store && paintPOIAsMarkedRegion(*store, *mesh, patch))
            m_view.updateCurrentMesh();
    }
    void openVolumeTools() override
    {
        if (CerebrixZn* main = cxznMainWnd()) {
            main->activateWindow();
            main->slotVolumeTools();
        }
    }
    void runPOIProbabilityMapDlg(QWidget* parent) override
    {
        // On the heap: its parent (the patch window) may go while it runs.
        const QPointer<POIProbabilityMapCreationDlg> dlg = new POIProbabilityMapCreationDlg(parent);
        const DialogWatch watch(&m_view, dlg);   // it closes with the view
        dlg->setObjectName(QStringLiteral("POIProbabilityMapCreationDlg"));
        dlg->m_View = &m_view;
        dlg->m_MeshIndex = m_view.currentMeshIndex();
        dlg->FirstSubjThenAreaOp->setChecked(true);
        // The table is filled once the dialog has its view and mesh index, just before it runs.
        dlg->fillPOITable();
        (void)runDialogOver(*dlg, watch);
        // If the parent already deleted the dialog, the guarded pointer is null and this delete
        // does nothing.
        delete dlg.data();
    }

private:
    CXZNOpenGLView& m_view;
    PatchDisplaySettings m_settings;
};

// Finds the host that installPatchWindow created under this view. Only direct children are
// searched, and the result is null before that installation.
ViewPatchHost* hostOf(CXZNOpenGLView& view)
{
    return view.findChild<ViewPatchHost*>(QString(), Qt::FindDirectChildrenOnly);
}

// The lower right corner of the main window's workspace, on the screen.
QPoint workspaceLowerRight(const CerebrixZn& main)
{
    // Width and height give the point just past the area's last pixel, which is what the caller
    // needs to subtract a window size from. Without a workspace the main window's own corner is
    // used.
    const QWidget* area = main.workspaceZN();
    return area ? area->mapToGlobal(QPoint(area->width(), area->height()))
                : main.mapToGlobal(QPoint(main.width(), main.height()));
}

// The file a marked region (paint color `entry`) is saved to, with its
// extension; empty when no paint color is chosen or the user cancels.
QString chooseMarkedRegionFile(QWidget& parent, int entry, const QString& title, const QString& baseName,
                               const QString& extension, const QString& filter)
{
    // Callers index the paint tables with `entry` as soon as they get a name back, so an entry
    // outside 0 to kNrOfPaintColors - 1 has to end here with an empty name.
    if (entry < 0 || entry >= kNrOfPaintColors) {
        showInfoMessageBox(QStringLiteral("INFO - Choose a paint color index first: the mesh's own color is no marked "
                                          "region."));
        return QString();
    }
    QString name = chooseSaveFileName(&parent, title,
                                      combinePathAndFileName(getCurrentDir(), baseName + u'.' + extension), filter);
    // A different extension is kept and the right one added after it: "area.txt" becomes
    // "area.txt.srg". An empty name, meaning cancelled, stays empty.
    if (!name.isEmpty() && getExtension(name) != extension)
        name += u'.' + extension;
    return name;
}

}  // namespace

PatchOfInterestDlg* patchOfInterestWindow()
{
    // The main window holds the one patch window that all views share. It is looked up anew on
    // each call because it can be retired at any time; without a main window or an open patch
    // window the result is null.
    CerebrixZn* main = cxznMainWnd();
    return main ? qobject_cast<PatchOfInterestDlg*>(main->followedDialog(FollowedDialog::PatchOfInterest)) : nullptr;
}

// Connects a view to the patch code: a scene component for the marks, a host for the window, two
// signal handlers and the renderer's colour callback. The other functions rely on it, since hostOf
// and the component lookup return null until it has run.
void installPatchWindow(CXZNOpenGLView& view)
{
    auto component = std::make_unique<PatchMarksComponent>(view);
    // The raw pointer is taken before ownership moves to the scene. The renderer callback keeps
    // using it, so the component has to stay in the scene for as long as that callback is
    // installed.
    PatchMarksComponent* marks = component.get();
    view.scene().addComponent(std::move(component));
    auto* host = new ViewPatchHost(view);
    // A leaving mesh stops being the patch window's mesh; with the view's last
    // mesh (or the view) the window goes.
    QObject::connect(&view, &CXZNOpenGLView::meshGoingAway, &view, [&view, host](int index) {
        PatchOfInterestDlg* dlg = patchOfInterestWindow();
        // The window may be working for another view; only a window bound to this view's host is
        // touched.
        if (!dlg || dlg->m_View != host)
            return;
        if (index < 0) {
            // A negative index stands for the last mesh or the view itself going. If another mesh
            // leaves, the window stays open and only a pointer to exactly that mesh is cleared.
            retirePatchWindow(dlg);
        } else if (index < SurfaceScene::kMeshCapacity && dlg->m_Mesh == &view.scene().meshes[size_t(index)]) {
            dlg->m_Mesh = nullptr;
        }
    });
    // A Ctrl-picked vertex becomes the selected patch's reference vertex
    // (while the patch options allow it).
    QObject::connect(&view, &CXZNOpenGLView::vertexPicked, &view, [&view, host](int, int vertex) {
        if (g_CtrlKey && host->ctrlClickReferenceVertex())
            view.setPOIReferenceVertex(vertex);
    });
    SurfaceScene* scene = &view.scene();
    // Called by the renderer with a mesh slot. An empty PatchMarks means the mesh is drawn without
    // patch colours, which happens for a slot out of range, a mesh without patches or marks not
    // yet filled.
    view.renderer().setPatchMarks([marks, scene](int meshIndex) {
        PatchMarks out;
        if (meshIndex < 0 || meshIndex >= SurfaceScene::kMeshCapacity)
            return out;
        const MeshPatchesOfInterest* store = patchesOf(scene->meshes[size_t(meshIndex)]);
        if (!store || marks->marks[size_t(meshIndex)].empty())
            return out;
        // Points into the component's vector instead of copying it, so the result is meant for
        // immediate use: the next overlay update changes the vector underneath.
        out.marks = &marks->marks[size_t(meshIndex)];
        // Turns a mark into a colour. The channels are widened to int so that -1 can mean "no
        // patch colour" and stay distinct from black, which is 0, 0, 0.
        out.colorOf = [store](int mark) -> std::array<int, 3> {
            std::uint8_t r = 0, g = 0, b = 0;
            if (mark < 0 || mark > 255 || !store->markColorForVertex(mark, r, g, b))
                return {-1, -1, -1};
            return {r, g, b};
        };
        return out;
    });
}

void CXZNOpenGLView::slotPatchOfInterestAnalysisDlg()
{
    // Needs a main window to own the dialog and a current mesh to show patches of.
    CerebrixZn* main = cxznMainWnd();
    if (!main || currentMeshIndex() < 0)
        return;
    // A window that let go of its view goes by itself.
    if (PatchOfInterestDlg* dlg = patchOfInterestWindow(); dlg && dlg->m_View) {
        // An existing window is only brought back into sight and keeps the host it has; definePOI
        // sets the host itself after calling this slot.
        if (dlg->isHidden())
            dlg->show();
        return;
    }
    auto* dlg = new PatchOfInterestDlg(main);
    CerebrixZn::FollowedDialogHooks hooks;
    QPointer<PatchOfInterestDlg> guard(dlg);
    // Tells the main window which view the patch window belongs to: the host's parent. It yields
    // null once the window has been deleted or has let go of its host.
    hooks.boundView = [guard]() -> QObject* {
        return guard && guard->m_View ? guard->m_View->parent() : nullptr;
    };
    // Registered before initDlg runs, so that patchOfInterestWindow() already finds the new window
    // if setting it up leads back into the host.
    main->setFollowedDialog(FollowedDialog::PatchOfInterest, dlg, std::move(hooks));
    dlg->m_View = hostOf(*this);
    dlg->initDlg();
    // Setting up the window may have ended with its deletion; nothing below may touch it then.
    if (!guard)
        return;
    // The size is settled first because the position is derived from it. With the corner at 1600,
    // 900 and a frame of 400 by 500 the window goes to 1200, 400; std::max keeps it from starting
    // left of or above the screen origin.
    dlg->adjustSize();
    const QPoint corner = workspaceLowerRight(*main);
    const QSize frame = dlg->frameGeometry().size();
    dlg->move(std::max(0, corner.x() - frame.width()), std::max(0, corner.y() - frame.height()));
    dlg->show();
}

void CXZNOpenGLView::setPOIReferenceVertex(int vertex)
{
    if (PatchOfInterestDlg* dlg = patchOfInterestWindow())
        dlg->setReferenceVertexForCurrentPOI(vertex);
}

void CXZNOpenGLView::slotDefinePOI()
{
    // A null mesh stands for the view's current mesh, and the vertices come from the current paint
    // colour.
    definePOI(nullptr, QString(), false, nullptr);
}

// Creates a patch from the painted vertices or, with fromTimeCourse, from the patches behind the
// curves of `plot`. It asks for name and colour, appends the patch, and then updates the window,
// the overlay and, on request, a VOI.
void CXZNOpenGLView::definePOI(SurfaceMesh* mesh, QString name, bool fromTimeCourse, TimeCoursePlotDlg* plot)
{
    if (currentMeshIndex() < 0 || (fromTimeCourse && !plot))
        return;
    SurfaceMesh& target = mesh ? *mesh : *scene().current();
    // Creates the patch store if the mesh has none, so the first patch needs no special path. The
    // reference is checked again after the dialog.
    MeshPatchesOfInterest& store = ensurePatches(target);
    if (store.m_NrOfPOIs >= store.m_MaxNrOfPOIs) {
        showInfoMessageBox(QStringLiteral("INFO: Maximum number of POIs (%1) reached").arg(store.m_MaxNrOfPOIs));
        return;
    }
    // The paint index can be -1 for the mesh's own colour; clamping turns that into entry 0, so
    // the colour lookup stays within the table.
    const int entry = std::clamp(editState().paintColorIndex, 0, kNrOfPaintColors - 1);
    const Rgb basic = scene().paint.basic[size_t(entry)];
    QPointer<DefinePOIDlg> dlg = new DefinePOIDlg(this);
    dlg->setObjectName(QStringLiteral("DefinePOIDlg"));
    dlg->host.setCurrentPaintEntry = [this](int e) { editState().paintColorIndex = e; };
    dlg->host.paintBasicColor = [this](int e) {
        // Maps a 0 to 1 channel to 0 to 255 with rounding: 0.5 gives 127.5, plus 0.5 is 128.
        const Rgb c = scene().paint.basic[size_t(std::clamp(e, 0, kNrOfPaintColors - 1))];
        return QColor(int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f));
    };
    if (fromTimeCourse) {
        // No paint entry: the view's current one stays as it is.
        const QSignalBlocker quiet(dlg->m_PaintIndexSpinBox);
        // The minimum has to be lowered first, or the spin box would clamp -1 to its old lower
        // limit.
        dlg->m_PaintIndexSpinBox->setMinimum(-1);
        dlg->m_PaintIndexSpinBox->setValue(-1);
        dlg->m_PaintIndexSpinBox->setEnabled(false);
        dlg->m_ResetMeshColorMarkedRegion->setEnabled(false);
    } else {
        // The spin box counts from 1 and the paint index from 0: index 4 shows as 5, and -1 is
        // raised to 1.
        dlg->m_PaintIndexSpinBox->setValue(std::max(1, editState().paintColorIndex + 1));
        dlg->m_ResetMeshColorMarkedRegion->setChecked(true);
    }
    dlg->setColour(QColor(int(basic.r * 255 + 0.5f), int(basic.g * 255 + 0.5f), int(basic.b * 255 + 0.5f)));
    dlg->m_ShowAllPOIs->setChecked(true);
    dlg->m_NameOfPOI->setText(name);
    dlg->m_NameOfPOI->setFocus(Qt::OtherFocusReason);
    const int result = runDialogOver(*dlg, this).result;
    // The dialog is a child of the view, so a null pointer here can mean that the view has gone
    // with it. No member may be used before this test.
    if (!dlg)
        return;
    // While the dialog was open the mesh's patches may have been replaced or removed, which would
    // leave `store` dangling. Comparing the addresses finds that out without reading through the
    // old reference.
    if (result != QDialog::Accepted || patchesOf(target) != &store) {
        delete dlg;
        return;
    }
    // The new patch is appended at the end, so the old count is its index. The colour slot, the
    // selection and the VOI below all use it.
    const int n = store.m_NrOfPOIs;
    std::vector<std::int32_t> vertices;
    if (fromTimeCourse) {
        // The shown curve's patch, or every curve's with "Average" (duplicates kept).
        QPointer<TimeCoursePlotDlg> guard(plot);
        // Stops at the shorter of the curve count and the list of slot numbers, and ends if the
        // plot window disappears.
        for (int i = 0; guard && i < plot->nrOfCurves && i < int(plot->funcPatchIndices.size()); ++i) {
            // The curve box counts from 1: a value of 3 picks i = 2. With averaging on, no curve
            // is skipped.
            if (i != plot->m_CurrentTC->value() - 1 && !plot->m_AverageTCs->isChecked())
                continue;
            if (const FuncPatch* p = timeCourses().funcPatch(plot->funcPatchIndices[size_t(i)]))
                vertices.insert(vertices.end(), p->vertices.begin(), p->vertices.end());
        }
    } else {
        // Back from the box's count to the index: 5 becomes 4. The chosen entry also stays the
        // view's paint colour.
        editState().paintColorIndex = dlg->m_PaintIndexSpinBox->value() - 1;
        vertices = markedVertices(target, editState().paintColorIndex);
    }
    if (vertices.empty()) {
        delete dlg;
        showInfoMessageBox(QStringLiteral("ERROR: No vertices marked with current paint color index \"%1\"!")
                               .arg(editState().paintColorIndex));
        return;
    }
    // All answers are copied out of the dialog before it is deleted; the code after that works on
    // the copies only.
    QString poiName = dlg->m_NameOfPOI->text();
    // An empty name is replaced by a number counted from 1, so with four patches present the new
    // one becomes "POI 5".
    if (poiName.isEmpty())
        poiName = QStringLiteral("POI %1").arg(n + 1);
    const QColor colour = dlg->colour();
    const bool createVOI = dlg->m_CreateVOIOption->isChecked();
    const int display = dlg->displayChoice();
    const bool clearPaint = !fromTimeCourse && dlg->m_ResetMeshColorMarkedRegion->isChecked();
    delete dlg;
    // The first patch of an empty store starts a new set. Clearing the file name, names, info
    // texts and linked MTC files keeps it from inheriting those of an earlier set.
    if (n == 0) {
        store.m_POIFileName.clear();
        store.m_POINames.clear();
        store.m_InfoTextFiles.clear();
        store.m_POIMTCFiles.clear();
        store.m_NrOfPOIMTCs = 0;
    }
    // If the patch can not be added, the method ends before any colour is set or the paint is
    // taken off the mesh.
    if (!store.appendPOI(poiName, vertices))
        return;
    // The colour tables are addressed up to slot 255, so later patches share the last one: index
    // 300 writes to slot 255 and changes the colour of the others there.
    const size_t slot = size_t(std::min(n, 255));
    store.m_ColorR[slot] = std::uint8_t(colour.red());
    store.m_ColorG[slot] = std::uint8_t(colour.green());
    store.m_ColorB[slot] = std::uint8_t(colour.blue());
    store.m_Modified = true;
    if (clearPaint)
        undoMeshColors(false);

    slotPatchOfInterestAnalysisDlg();
    if (PatchOfInterestDlg* window = patchOfInterestWindow()) {
        // The window may have been opened for another view, so it is bound to this view's host
        // before its lists are filled.
        window->m_View = hostOf(*this);
        // The selected time course is read before the lists are refilled and selected again
        // afterwards; a negative index means that none was chosen.
        const int mtc = window->getSelectedMTCIndex();
        window->fillPOIAndMTCListBox();
        if (mtc >= 0)
            window->selectMTCFromIndex(mtc);
        // Choice 1 selects the new patch and 2 selects all; any other value leaves the selection
        // as refilling the lists left it.
        if (display == 1)
            window->selectPOIFromIndex(n);
        else if (display == 2)
            window->selectAllPOIs();
    }
    // Comes after the selection because the overlay is built from the rows selected in the window.
    if (ViewPatchHost* host = hostOf(*this))
        host->showSelectedPOIsAsSRFOverlay(&target);
    if (createVOI) {
        defineVOIFromPOI(n, poiName);
        if (CerebrixZn* main = cxznMainWnd()) {
            main->activateWindow();
            main->slotVolumeTools();
        }
    }
    // Moves on to the next paint entry so that the next region does not merge with this one; 254
    // is the highest entry reached this way.
    if (!fromTimeCourse)
        editState().paintColorIndex = std::min(editState().paintColorIndex + 1, 254);
    if (scene().render.isDrawingMode()) {
        SceneRenderState& r = scene().render;
        // Leaves the drawing modes once the patch is defined, then has the tool box follow the new
        // state.
        r.cutMeshMode = r.fillColorMode = r.polygonSelectionMode = r.meshSelectionMode = false;
        updateCurrentMesh();
        if (CerebrixZn* main = cxznMainWnd())
            main->slotUpdateMeshToolBoxState();
    }
}

// Samples patch k of the current mesh into a volume with the document's dimensions and has the
// main window make a VOI of it. Nothing in the document changes if the marking fails.
void CXZNOpenGLView::defineVOIFromPOI(int k, QString name)
{
    SurfaceMesh* mesh = scene().current();
    CerebrixZnDoc* doc = associatedDoc();
    if (!mesh || !patchesOf(*mesh) || !doc)
        return;
    const std::array<int, 3> dims{doc->ResolutionX, doc->ResolutionY, doc->DimZ};
    std::vector<std::uint8_t> marks;
    const SamplingDepths depths{maps().samplingDepthStart, maps().samplingDepthEnd};
    if (!markPatchInVolume(*mesh, k, depths, dims, marks))
        return;
    // Swapping hands the finished volume over without a copy; the previous overlay ends up in
    // `marks` and is released on return.
    doc->overlayForVOIs().swap(marks);
    doc->showVOIOverlay = true;
    if (CerebrixZn* main = cxznMainWnd())
        main->defineVOI(doc, name, true, k, false, nullptr, false, 0);
}

// Like defineVOIFromPOI, but for the vertices painted with the current colour, and without a name
// since a marked region has none.
void CXZNOpenGLView::slotDefineVOIFromMarkedRegion()
{
    SurfaceMesh* mesh = scene().current();
    if (!mesh)
        return;
    CerebrixZnDoc* doc = associatedDoc();
    if (!doc) {
        showInfoMessageBox(QStringLiteral("INFO: This 3D window belongs to no anatomical project. Open the mesh from "
                                          "a VMR window to make a VOI of its marked region."));
        return;
    }
    const std::array<int, 3> dims{doc->ResolutionX, doc->ResolutionY, doc->DimZ};
    const int entry = editState().paintColorIndex;
    std::vector<std::uint8_t> marks;
    bool prepared = false;
    // The value 255 marks an empty voxel in this volume, which leaves 0 to 254 for paint entries.
    if (entry < 0 || entry > 254) {
        // No entry can be carried into the volume: it stays unmarked, and the
        // main window says that no voxels were found.
        try {
            // Each dimension is raised to at least 0 and widened before multiplying. At 2048 per
            // side the product is 8589934592, far beyond a 32-bit int.
            marks.assign(std::size_t(std::max(dims[0], 0)) * std::size_t(std::max(dims[1], 0)) *
                             std::size_t(std::max(dims[2], 0)),
                         255);
            // A dimension of 0 gives an empty volume, which counts as not prepared.
            prepared = !marks.empty();
        } catch (const std::bad_alloc&) {
            prepared = false;
        }
    } else {
        const SamplingDepths depths{maps().samplingDepthStart, maps().samplingDepthEnd};
        prepared = markRegionInVolume(*mesh, entry, depths, dims, marks);
    }
    if (!prepared) {
        showCriticalErrorMessageBox(QStringLiteral("Insufficient memory for displaying marked regions in slice view!"));
        return;
    }
    doc->overlayForVOIs().swap(marks);
    doc->showVOIOverlay = true;
    if (CerebrixZn* main = cxznMainWnd())
        main->defineVOI(doc, QString(), true, entry, false, nullptr, false, 0);
}

void CXZNOpenGLView::showPOIDetails(int index, QString name)
{
    const SurfaceMesh* mesh = scene().current();
    const MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    if (!store || index < 0 || index >= store->m_NrOfPOIs)
        return;
    // The window deletes itself when closed. Its text is composed once below, so it does not
    // follow later changes to the patch.
    auto* dlg = new ROIDetailsDlg(this, "POIDetailsDlg", false,
                                  Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(QStringLiteral(" POI Details"));
    QFont font(QStringLiteral("Courier New"), 10, QFont::Normal);
    // If the named font is not installed, the hint makes Qt look for another typewriter-like font.
    font.setStyleHint(QFont::TypeWriter);
    dlg->ROIDetailsTxEd->setFont(font);
    dlg->ROIDetailsTxEd->setPlainText(poiDetailsText(*mesh, *store, index, name, surfaceMapsOf(*mesh)));
    dlg->show();
}

// Shows the time course of each vertex of a patch in a table of its own. `layout` is passed
// through to patchVertexTable, which builds the labels and cells.
void CXZNOpenGLView::showPOIVerticesTCsInTable(int patch, int layout, SurfaceMesh* mesh)
{
    const MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    if (!store)
        return;
    const MeshTimeCourse* tc = timeCourseOf(*mesh);
    // T is 0 without a linked time course, so one test covers both a missing and an empty one.
    const int T = tc ? tc->mtcNrOfTimePoints : 0;
    if (T < 1) {
        showInfoMessageBox(QStringLiteral("INFO - No time course availble. Please link a mesh time course (MTC) "
                                          "before calling this function."));
        return;
    }
    if (patch < 0 || patch >= store->m_NrOfPOIs || store->verticesOf(patch).empty())
        return;
    // Vertex by vertex from memory, or one read per vertex from the file.
    MtcReader reader;
    // Hides the source from patchVertexTable: a call fills `out` with the T values of vertex v or
    // returns false. The file variant holds a reference to `reader`, which therefore has to live
    // until the table is built.
    VertexCourseReader read;
    if (tc->hasData()) {
        read = [tc, T](int v, float* out) {
            if (v < 0 || v >= tc->mtcNrOfVertices)
                return false;
            std::copy_n(tc->vertex(v), T, out);
            return true;
        };
    } else {
        // The layout comes from the time course already linked to the mesh and is handed to the
        // reader along with the file name.
        MtcHeader h;
        h.NrOfVertices = tc->mtcNrOfVertices;
        h.NrOfTimePoints = T;
        h.HeaderSize = tc->mtcHeaderSize;
        QString why;
        if (!reader.open(tc->mtcFileName, h, why)) {
            showWarningMessageBox(
                QStringLiteral("ERROR - Unable to open file \"%1\" for reading!").arg(tc->mtcFileName));
            return;
        }
        // A failed read is reported here, where the reason is known; the false result only passes
        // the failure on.
        read = [&reader](int v, float* out) {
            QString why;
            if (reader.readVertex(v, out, why))
                return true;
            showWarningMessageBox(why);
            return false;
        };
    }
    PatchVertexTable table;
    showBusyCursor();
    const bool ok = patchVertexTable(*mesh, patch, layout, T, read, table);
    // The cursor is restored before the result is examined, so a failure does not leave it busy.
    hideBusyCursor();
    if (!ok)
        return;
    // The parent is the main window and the cells are copied below, so the table does not depend
    // on this view staying open.
    auto* dlg = new DataTableDlg(cxznMainWnd());
    dlg->setObjectName(QStringLiteral("DataTableDlg"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->hasRowLabels = true;
    dlg->setWindowTitle(QStringLiteral(" Vertex-Level POI Time Course Data Table [POI: %1, MTC: %2]")
                            .arg(store->m_POINames.value(patch), QFileInfo(tc->mtcFileName).fileName()));
    QTableWidget* w = dlg->TableWdg;
    // Row and column counts come first, since a QTableWidget ignores items placed outside its
    // current size.
    w->setRowCount(int(table.rowLabels.size()));
    w->setColumnCount(int(table.columnLabels.size()));
    w->setVerticalHeaderLabels(table.rowLabels);
    dlg->setDlgsTableHeaderLabels(table.columnLabels);
    for (int r = 0; r < int(table.cells.size()); ++r)
        for (int c = 0; c < int(table.cells[size_t(r)].size()); ++c)
            if (!table.cells[size_t(r)][size_t(c)].isEmpty())
                w->setItem(r, c, new QTableWidgetItem(table.cells[size_t(r)][size_t(c)]));
    // Runs after filling because the widths are taken from the contents.
    w->resizeColumnsToContents();
    dlg->show();
}

// Adds one probability map per area found in the mesh's patches. A failure halfway keeps the maps
// that were made, and warns about the rest.
void CXZNOpenGLView::createProbabilityMapFromPOIs(SurfaceMesh* mesh, QStringList areas)
{
    MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    if (!store)
        return;
    std::vector<PoiProbabilityMap> made;
    QString why;
    const bool ok = poiProbabilityMaps(*store, mesh->nrOfVertices, areas, made, why);
    // Only a failure without any result ends here; a partial result goes on and is reported after
    // its maps are added.
    if (made.empty() && !ok) {
        if (!why.isEmpty())
            showWarningMessageBox(why);
        return;
    }
    // A reference, so the placeholder name is also stored in the view's map service and not just
    // used for these maps.
    QString& sceneName = maps().sceneFileName();
    if (sceneName.isEmpty())
        sceneName = QStringLiteral("<noname>");
    // The map count before the addition is the index of the first new map: with three maps
    // present, two new ones become 3 and 4.
    const int first = nrOfSurfaceMaps(*mesh);
    try {
        // The maps are completed in a separate list and appended in one step, so running out of
        // memory while filling them leaves the mesh's own maps as they were.
        std::vector<SurfaceMap> added = newSurfaceMaps(first, int(made.size()), false, mesh->nrOfVertices);
        for (size_t i = 0; i < made.size(); ++i) {
            SurfaceMap& m = added[i];
            // The values are moved, not copied; the area, subject count and log line of made[i]
            // are still intact for the lines below.
            m.smpData = std::move(made[i].values);
            m.smpType = kSmpTypeProbability;
            m.smpNrOfLags = 0;
            m.smpClusterSize = 0;
            m.smpThreshMin = 0.1f;
            m.smpThreshMax = 100.0f;
            m.smpDF1 = made[i].nrOfSubjects;
            m.smpDF2 = 0;
            m.smpBonferroniValue = 0;
            m.smpMapName = QStringLiteral("ProbMap for POI: %1").arg(made[i].area).left(100);
            m.smpUseOwnColors = 1;
            m.smpLUTName = kSmpDefaultLut;
            appendLogLine(made[i].logLine);
        }
        appendSurfaceMaps(*mesh, std::move(added));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("Insufficient memory!"));
        return;
    }
    // Fetched only now, because the mesh may have had no map set before the maps were appended.
    SurfaceMapSet* set = surfaceMapsOf(*mesh);
    set->smpSRFName = sceneName.left(kSmpPathLength);
    maps().smpShowPositive = true;
    maps().smpShowNegative = false;
    // After a partial result the maps stay on the mesh, but the choice of shown maps is left
    // alone.
    if (!ok) {
        showWarningMessageBox(why);
        return;
    }
    // The new maps are shown (also on a mesh that had maps before).
    set->smpShownMaps.clear();
    for (int k = first; k < set->smpNrOfMaps(); ++k)
        set->smpShownMaps.push_back(k);
    updateDisplayOfSMPsAndSHMs();
}

// ---- Marked regions ----

void CXZNOpenGLView::slotSaveMarkedRegion()
{
    SurfaceMesh* mesh = scene().current();
    if (!mesh)
        return;
    const int entry = editState().paintColorIndex;
    const QString name = chooseMarkedRegionFile(*this, entry, QStringLiteral("Save SRG File"), QStringLiteral("region"),
                                                QStringLiteral("srg"), QStringLiteral("Surface region files (*.srg)"));
    if (name.isEmpty())
        return;
    SrgRegion region;
    region.entry = entry;
    // `entry` is within the paint tables here, since chooseMarkedRegionFile returns a name only
    // for a valid one.
    const Rgb basic = scene().paint.basic[size_t(entry)], concave = scene().paint.concave[size_t(entry)];
    region.convex = {paintChannel(basic.r), paintChannel(basic.g), paintChannel(basic.b)};
    region.concave = {paintChannel(concave.r), paintChannel(concave.g), paintChannel(concave.b)};
    region.vertices = markedVertices(*mesh, entry);
    QString why;
    if (!saveBytesSafely(name, srgText(region), why))
        showWarningMessageBox(QStringLiteral("ERROR: The region file \"%1\" could not be saved: %2").arg(name, why));
}

// Paints the regions of one or more files onto the current mesh. A file that can not be used is
// skipped and the others are still loaded.
void CXZNOpenGLView::slotLoadMarkedRegion()
{
    SurfaceMesh* mesh = scene().current();
    if (!mesh)
        return;
    const QStringList files = chooseOpenFileNames(this, QStringLiteral("Open SRG Files"), getCurrentDir(),
                                                  QStringLiteral("Surface region files (*.srg)"));
    bool painted = false;
    for (const QString& file : files) {
        QByteArray bytes;
        QString why;
        if (!readRegularFile(file, bytes, why, qint64(1) << 28))
            continue;   // unreadable files are passed over
        SrgRegion region;
        if (!parseSrgText(bytes, region, why)) {
            showWarningMessageBox(QStringLiteral("ERROR: The region file \"%1\" can not be read: %2.").arg(file, why));
            continue;
        }
        // Each file sets the current paint entry, so the entry of the last one read remains
        // selected.
        editState().paintColorIndex = region.entry;
        if (region.hasColors) {
            // Paint colours belong to the scene and not to the mesh, so a file that brings its own
            // colours redefines this entry for the whole view.
            scene().paint.setBasic(region.entry, region.convex[0], region.convex[1], region.convex[2]);
            scene().paint.setConcave(region.entry, region.concave[0], region.concave[1], region.concave[2]);
        }
        // Each paint entry takes up two colour codes: entry 3 starts at kPaintBase + 6. Vertex
        // numbers beyond the mesh are skipped, so a region made on a larger mesh is painted only
        // as far as it fits.
        for (const std::int32_t v : region.vertices)
            if (v >= 0 && v < mesh->nrOfVertices)
                mesh->colorCodes[size_t(v)] = colorcode::kPaintBase + 2 * region.entry;
        painted = true;
    }
    // One redraw serves all files, and none happens if no file could be used.
    if (painted) {
        updateCurrentMesh();
        refreshWindow();
    }
}

void CXZNOpenGLView::slotSaveSMPInfosOfMarkedRegion()
{
    SurfaceMesh* mesh = scene().current();
    if (!mesh)
        return;
    const int entry = editState().paintColorIndex;
    const QString name =
        chooseMarkedRegionFile(*this, entry, QStringLiteral("Save SMR File"), QStringLiteral("SMPRegionInfo"),
                               QStringLiteral("smr"), QStringLiteral("SMP info region files (*.smr)"));
    if (name.isEmpty())
        return;
    const std::optional<QString> typed =
        askTextInput(QStringLiteral("Cerebrix ZN"), QStringLiteral("Enter Name for Marked Region"), QString(), this);
    // Cancelling the name question does not cancel the saving: a cancelled and an empty answer
    // both give the placeholder name.
    const QString region = typed && !typed->isEmpty() ? *typed : QStringLiteral("<nonname>");
    QString why;
    if (!saveBytesSafely(name, smrText(*mesh, entry, region, surfaceMapsOf(*mesh)), why))
        showWarningMessageBox(QStringLiteral("ERROR: The file \"%1\" could not be saved: %2").arg(name, why));
}

// Redefines patch p as the vertices painted with paint entry p, so patch and paint numbers have to
// agree: patch 2 takes what is painted with entry 2.
void CXZNOpenGLView::setPOIVertices(int p)
{
    SurfaceMesh* mesh = scene().current();
    MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    if (!store || p < 0 || p >= store->m_NrOfPOIs)
        return;
    // The replacement needs the patches' vertex lists to lie in ascending order in the store,
    // which reordering the patches breaks.
    if (!store->hasAscendingOffsets()) {
        showInfoMessageBox(QStringLiteral("INFO - The vertices defining the current POI can not be updated since POIs "
                                          "have been reordered. Saving and reopening the POI file will allow using "
                                          "this function."));
        return;
    }
    editState().paintColorIndex = p;
    const std::vector<std::int32_t> vertices = markedVertices(*mesh, p);
    // With nothing painted the patch keeps its old vertices instead of becoming empty.
    if (vertices.empty()) {
        showInfoMessageBox(QStringLiteral("ERROR: No vertices marked with POIs current paint color index \"%1\"!").arg(p));
        return;
    }
    // Changes only the store. The tint on the mesh is a copy and shows the new vertices after the
    // next showSelectedPOIsAsSRFOverlay.
    replacePOIVertices(*store, p, vertices);
}

void CXZNOpenGLView::projectMarkedRegionsIntoVMR()
{
    CerebrixZnDoc* doc = associatedDoc();
    if (!doc)
        return;
    // All slots of the scene are passed on, not only the current mesh, so marks of several meshes
    // can meet in one volume.
    std::vector<const SurfaceMesh*> meshes;
    for (const SurfaceMesh& m : scene().meshes)
        meshes.push_back(&m);
    try {
        // Writes straight into the document's overlay, unlike the VOI methods, which fill a
        // separate volume and swap it in. When memory runs out, the overlay's visibility is left
        // as it was.
        projectMarkedRegions(meshes, {doc->ResolutionX, doc->ResolutionY, doc->DimZ}, doc->overlayForVOIs());
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("Insufficient memory for displaying marked regions in slice view!"));
        return;
    }
    doc->showVOIOverlay = true;
}
