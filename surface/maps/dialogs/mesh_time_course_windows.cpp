/*
 * Connects the mesh time course service of a 3D view to its plot windows and to other parts of the
 * program that need mesh data. The plot windows of a 3D view are tracked by one
 * ViewPatchPlotWindows, which lives in a component of the view's scene and is created on first
 * use; the service holds a plain pointer to it. A picked vertex goes from the service to
 * showCurve, or through the volume callbacks to the document's slice view.
 * installMeshTimeCourseHooks fills the callback tables used by the plots, the GLMs, the ANCOVA,
 * the cortex mask, the protocol editor and event-related averaging. These callbacks look up the
 * view, scene or mesh when they are called, so a missing one gives an empty or failed result.
 */
#include "surface/maps/dialogs/mesh_time_course_windows.h"

#include "ancova/ancova_surface.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "glm/glm_surface.h"
#include "protocols/averaging_surface.h"
#include "protocols/protocol_editor.h"
#include "protocols/protocol_mesh_access.h"
#include "plots/time_course_plot_dlg.h"
#include "plots/time_course_plot_hooks.h"
#include "roi/region_glm_outputs.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/patches/mesh_patches.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/region_time_course.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

namespace {

// Ties the window list to the scene's lifetime. Releasing the meshes only clears the patch ids and
// keeps the ViewPatchPlotWindows object, because the service still holds the pointer passed to
// setPlotWindows.
class PatchWindowsComponent : public SceneComponent
{
public:
    std::unique_ptr<ViewPatchPlotWindows> windows;
    void releaseWithMeshes() override
    {
        if (windows)
            windows->forgetAllPatches();
    }
};

// Null means there is no 3D view behind the object; the hooks below test for it before they touch
// a service.
MeshTimeCourseService* serviceOfView(QObject* view)
{
    CXZNOpenGLView* v = openGLViewOf(view);
    return v ? &MeshTimeCourseService::of(v->scene()) : nullptr;
}

// The scene of the 3D view that holds the mesh, or null.
SurfaceScene* sceneOfMesh(const SurfaceMesh* mesh)
{
    if (!mesh)
        return nullptr;
    // The mesh is identified by its address among the first meshCount slots of each scene. A
    // pointer to a slot past that count is not found, even though the slot itself exists.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* v = qobject_cast<CXZNOpenGLView*>(w)) {
            SurfaceScene& s = v->scene();
            for (int i = 0; i < s.meshCount; ++i)
                if (&s.meshes[size_t(i)] == mesh)
                    return &s;
        }
    return nullptr;
}

void refreshWindow(TimeCoursePlotDlg& w)
{
    {
        // The spin box would otherwise announce the new value and run its slots before the label
        // and the averaging box match the new number of curves.
        const QSignalBlocker block(w.m_CurrentTC);
        // The box counts from 1, so the number of curves selects the newest one: with 3 curves it
        // shows 3, which is curve index 2.
        w.m_CurrentTC->setValue(w.nrOfCurves);
    }
    w.m_NRTCsLbl->setText(QString::asprintf("/%i", w.nrOfCurves));
    // Averaging is only ever switched on here. With a single curve the box keeps the state it had.
    if (w.nrOfCurves > 1)
        w.m_AverageTCs->setChecked(true);
    w.rescaleRequested = true;
    w.updateRenderArea(false);
    w.updateAVGPlot();
}

// Puts a window to the right of the previous one or, for the first, at the lower left of the main
// window. With neither, the start point is 0,0.
void placeBeside(QWidget* w, QWidget* previous)
{
    QPoint at;
    if (previous) {
        // QRect::right() is the last column inside the frame, hence the + 1. A frame at x 100 that
        // is 400 wide has right() 499, and the next window starts at 500.
        at = QPoint(previous->frameGeometry().right() + 1, previous->frameGeometry().top());
    } else if (QWidget* main = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        at = QPoint(main->geometry().left(), main->geometry().bottom() - w->frameGeometry().height());
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        // Keeps the window's top left corner at least 50 pixels inside the right and bottom edges,
        // so a long row of windows cannot run off the primary screen. If right() is 1919, x is
        // held at 1869 and later windows overlap there.
        at.setX(std::min(at.x(), s.right() - 50));
        at.setY(std::min(at.y(), s.bottom() - 50));
    }
    w->move(at);
}

// What event-related averaging asks of a 3D view.
class ServiceAveragingView : public AveragingSurfaceView, public SceneComponent
{
public:
    // Only a reference is kept, so the service must live as long as this object. The lookup at the
    // end of installMeshTimeCourseHooks pairs each instance with the service of the scene that
    // owns it.
    explicit ServiceAveragingView(MeshTimeCourseService& service) : m_service(service) {}
    CerebrixZnDoc* document() override { return m_service.document(); }
    bool hasCurrentMesh() override { return m_service.currentMesh() != nullptr; }
    int currentMeshVertexCount() override
    {
        const SurfaceMesh* m = m_service.currentMesh();
        return m ? m->nrOfVertices : 0;
    }
    QString currentMeshMTCFile() override
    {
        const SurfaceMesh* m = m_service.currentMesh();
        const MeshTimeCourse* tc = m ? timeCourseOf(*m) : nullptr;
        return tc ? tc->mtcFileName : QString();
    }
    int currentMeshMTCTimePoints() override
    {
        const SurfaceMesh* m = m_service.currentMesh();
        return m ? mtcTimePointsOf(*m) : 0;
    }
    QString currentMeshSSMFile() override
    {
        const SurfaceMesh* m = m_service.currentMesh();
        const SphereMapping* ssm = m ? sphereMappingOf(*m) : nullptr;
        return ssm ? ssm->fileName : QString();
    }
    bool getInfosFromMTC(const QString& mtcFile, QString& protocolFile, float& TR) override
    {
        // The service leaves what it read in its mtcInfo members, so they are picked up right
        // after the call. On failure the caller's protocolFile and TR stay unchanged.
        if (!m_service.getInfosFromMTC(mtcFile))
            return false;
        protocolFile = m_service.mtcInfoProtocolFileName.isEmpty() ? QStringLiteral("<none>")
                                                                  : m_service.mtcInfoProtocolFileName;
        TR = m_service.mtcInfoTR;
        return true;
    }
    bool getROITimeCourseOfMTC(const QString& ssmFile, const QString& mtcFile, const std::vector<int>& regionVertices,
                               const std::vector<std::vector<int>>& mappingTable, int runIndex,
                               std::vector<float>& values, float& TR) override
    {
        // Works on a copy because the vertex numbers are replaced by those of the run's own mesh
        // below, while the caller needs the region unchanged for the next run.
        std::vector<int> vertices = regionVertices;
        if (!ssmFile.isEmpty()) {
            for (int& v : vertices) {
                // The table is indexed by vertex, then by run, and both are checked before the
                // lookup. If mappingTable[7][2] is 1500, region vertex 7 is read from vertex 1500
                // in run 2. One vertex without an entry fails the whole run, and values is not
                // touched.
                if (v < 0 || size_t(v) >= mappingTable.size() || runIndex < 0 ||
                    size_t(runIndex) >= mappingTable[size_t(v)].size()) {
                    showWarningMessageBox(
                        QStringLiteral("ERROR: Vertex %1 has no entry in the sphere-to-sphere mapping.").arg(v));
                    return false;
                }
                v = mappingTable[size_t(v)][size_t(runIndex)];
            }
        }
        if (!m_service.meanTimeCourseOfMTC(mtcFile, vertices, true, values))
            return false;
        TR = m_service.mtcInfoTR;
        return true;
    }
    bool readSphereToSphereMappingForMultiStudy(const QString& ssmFile, int column,
                                                std::vector<std::vector<int>>& table) override
    {
        // The leading :: picks the free function. Without it the name would resolve to this
        // member, which would call itself without end.
        return ::readSphereToSphereMappingForMultiStudy(ssmFile, column, table);
    }

private:
    MeshTimeCourseService& m_service;
};

// Column `column` of a mapping table with one row per vertex of the current
// mesh, read from the SSM file (columns before it stay 0).
bool mappingColumnOf(MeshTimeCourseService& s, const QString& ssmFile, int column,
                     std::vector<std::vector<int>>& table)
{
    // The row count comes from the service's current mesh, so the caller must make sure that this
    // is the mesh the mapping file belongs to.
    const SurfaceMesh* mesh = s.currentMesh();
    if (!mesh || column < 0) {
        showWarningMessageBox(QStringLiteral("ERROR: No mesh to map through \"%1\".").arg(ssmFile));
        return false;
    }
    try {
        // Column + 1 entries per row let callers index the table with the run number itself. For
        // run 2 each row gets three ints and only the last is read from the file, so memory grows
        // with the run number as well as with the vertex count.
        table.assign(size_t(mesh->nrOfVertices), std::vector<int>(size_t(column) + 1, 0));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    return readSphereToSphereMappingForMultiStudy(ssmFile, column, table);
}

// The VTC path of a picked vertex: the document's windows choose the patch
// id, the curve goes to the document's slice view.
void installVolumePatchPlots(MeshTimeCourseService& service)
{
    // These callbacks receive the document on each call and capture nothing, so they hold no
    // pointer that could go stale.
    service.volumePlotWindowCount = [](CerebrixZnDoc& d) { return int(openTimeCourseWindows(d).size()); };
    service.volumeLastCurve = [](CerebrixZnDoc& d) {
        const QList<TimeCoursePlotDlg*> windows = openTimeCourseWindows(d);
        const TimeCoursePlotDlg* last = windows.isEmpty() ? nullptr : windows.last();
        // The count is checked against the curve limit before it is used as an index into the
        // per-curve arrays. The pair (-1, -1) says that there is no last curve; otherwise it holds
        // the patch id and the region index.
        if (!last || last->nrOfCurves < 1 || last->nrOfCurves > kMaxTimeCourseCurves)
            return std::pair<int, int>(-1, -1);
        const size_t k = size_t(last->nrOfCurves - 1);
        return std::pair<int, int>(last->funcPatchIndices[k], last->regionIndices[k]);
    };
    service.plotVolumePatch = [](CerebrixZnDoc& d, const std::vector<float>& mean, int voxels, int x, int y, int z,
                                 int patchId, bool newWindow, bool addCurve) {
        auto* view = qobject_cast<CerebrixZnView*>(d.View.data());
        if (!view || voxels < 1)
            return;
        // Turns the means back into sums, which are handed over together with the voxel count: a
        // mean of 102.5 over 4 voxels is passed as 410.
        std::vector<float> sums(mean.size());
        for (size_t t = 0; t < mean.size(); ++t)
            sums[t] = mean[t] * float(voxels);
        // The two flags carry the request to the document for the length of the showRTCWindow
        // call. They are cleared right after it, or the next time course plotted from the slice
        // view would inherit them.
        d.tcNewWindow = newWindow;
        d.tcAddCurve = addCurve;
        view->showRTCWindow(sums.data(), voxels, x, y, z, -1, -1, -1, -1, QStringLiteral("FromSurface"), false,
                            patchId);
        d.tcNewWindow = d.tcAddCurve = false;
        view->render3DVolumeAndRepaint();
    };
}

}  // namespace

ViewPatchPlotWindows::ViewPatchPlotWindows(MeshTimeCourseService& service, QWidget* parent)
    : m_service(service), m_parent(parent)
{
    // The view is the context object, so the connection ends with the view. The handle is kept as
    // well, because the lambda captures this object and the view may outlive it.
    if (CXZNOpenGLView* view = openGLViewOf(parent))
        m_meshNotice = QObject::connect(view, &CXZNOpenGLView::meshGoingAway, view, [this](int index) { forgetMesh(index); });
}

ViewPatchPlotWindows::~ViewPatchPlotWindows()
{
    QObject::disconnect(m_meshNotice);
}

// A negative index stands for the whole scene and closes each listed window. Otherwise only
// windows whose mesh pointer equals the address of that slot are closed, so this must run while
// the slot still belongs to the leaving mesh.
void ViewPatchPlotWindows::forgetMesh(int index)
{
    const SurfaceMesh* going = index >= 0 && index < SurfaceScene::kMeshCapacity
                                   ? &m_service.scene().meshes[size_t(index)]
                                   : nullptr;
    // The curves were the leaving mesh's: their windows go with it.
    for (TimeCoursePlotDlg* w : windows())
        if (w && (index < 0 || w->mesh == going)) {
            // The pointer is cleared at once because the window itself lives on until the event
            // loop handles deleteLater.
            w->mesh = nullptr;
            w->hide();
            w->deleteLater();
        }
}

// A QPointer turns null when its window is destroyed elsewhere, for instance when the user closes
// it. The queries and showCurve call this first, which is what allows them to dereference
// m_windows.last() after a mere isEmpty test.
void ViewPatchPlotWindows::prune()
{
    m_windows.removeIf([](const QPointer<TimeCoursePlotDlg>& w) { return w.isNull(); });
}

int ViewPatchPlotWindows::windowCount()
{
    prune();
    return int(m_windows.size());
}

// Looks at the last curve of the most recently opened window. The result is -1 without a window or
// without a curve, and also when that curve's patch has been forgotten.
int ViewPatchPlotWindows::lastCurvePatchId()
{
    prune();
    if (m_windows.isEmpty())
        return -1;
    const TimeCoursePlotDlg* w = m_windows.last();
    return w->nrOfCurves > 0 ? w->funcPatchIndices[size_t(w->nrOfCurves - 1)] : -1;
}

QList<TimeCoursePlotDlg*> ViewPatchPlotWindows::windows()
{
    prune();
    QList<TimeCoursePlotDlg*> out;
    for (const auto& w : m_windows)
        out.append(w.data());
    return out;
}

// Takes the window off the list without closing or deleting it; that stays with the caller or the
// Qt parent.
void ViewPatchPlotWindows::forget(TimeCoursePlotDlg* window)
{
    m_windows.removeIf([window](const QPointer<TimeCoursePlotDlg>& w) { return w.data() == window; });
}

// Patch ids lose their meaning once the meshes are released. The document's own windows are
// included because plotVolumePatch hands patch ids to them too. The curves stay visible; only
// their link to a patch is cut.
void ViewPatchPlotWindows::forgetAllPatches()
{
    QList<TimeCoursePlotDlg*> all = windows();
    if (const CerebrixZnDoc* doc = m_service.document())
        all += openTimeCourseWindows(*doc);
    for (TimeCoursePlotDlg* w : all)
        if (w)
            w->funcPatchIndices.fill(-1);
}

// Reuses the last window unless a new one is asked for or none is open; addCurve matters only in
// the reuse case, where it chooses between adding and replacing. False means that no curve was
// placed.
bool ViewPatchPlotWindows::showCurve(SurfaceMesh& mesh, int patchId, int vertexCount, const std::vector<float>& mean,
                                     bool newWindow, bool addCurve)
{
    prune();
    const MeshTimeCourse* tc = timeCourseOf(mesh);
    TimeCourseRegionCurve curve;
    curve.values = mean;
    curve.voxelCount = vertexCount;
    curve.regionIndex = -1;
    curve.funcPatchIndex = patchId;
    curve.sourceFile = tc && !tc->mtcFileName.isEmpty() ? tc->mtcFileName : QStringLiteral("unknown");
    if (!newWindow && !m_windows.isEmpty()) {
        TimeCoursePlotDlg& last = *m_windows.last();
        QString why;
        // The mesh and the protocol are changed only after the curve is accepted, so a refused
        // curve leaves the window showing what it did before.
        if (!placeCurve(last, curve, addCurve ? CurveRequest::Add : CurveRequest::Replace, why)) {
            showWarningMessageBox(why);
            return false;
        }
        last.mesh = &mesh;
        last.setProtocolFromMesh(&mesh);
        refreshWindow(last);
        return true;
    }
    auto* w = new TimeCoursePlotDlg(m_parent);
    w->setObjectName(QStringLiteral("TimeCoursePlotDlg"));
    w->sourceKind = kTimeCourseSourceMTC;
    w->mesh = &mesh;
    w->document = m_service.document();
    // The window may outlive its document (it goes with the 3D view).
    if (w->document)
        QObject::connect(w->document, &QObject::destroyed, w, [w] { w->document = nullptr; });
    w->dataFileName = curve.sourceFile;
    w->averaging.meshVertexCount = mesh.nrOfVertices;   // rows of the averaging's mapping table
    // The window is not yet in m_windows or on screen, so it can be deleted directly if it does
    // not take its first curve.
    if (!w->addCurve(curve)) {
        delete w;
        return false;
    }
    if (const SphereMapping* ssm = sphereMappingOf(mesh))
        w->ssmFileName = ssm->fileName;
    w->setProtocolFromMesh(&mesh);
    w->updateDlgCaption();
    // Must come before the append; afterwards the last entry would be the new window, and it would
    // be placed beside itself.
    placeBeside(w, m_windows.isEmpty() ? nullptr : m_windows.last().data());
    m_windows.append(w);
    w->show();
    w->updateAVGPlot();
    return true;
}

// Creates the window list once per scene. Later calls return the existing object and ignore
// parent, so the first view passed in stays the parent of the plot windows.
ViewPatchPlotWindows& patchPlotWindowsOf(MeshTimeCourseService& service, QWidget* parent)
{
    SurfaceScene& scene = service.scene();
    PatchWindowsComponent* c = scene.component<PatchWindowsComponent>();
    if (!c) {
        auto fresh = std::make_unique<PatchWindowsComponent>();
        // The plain pointer is taken before the move, since fresh is empty afterwards. The scene
        // owns the component from then on.
        c = fresh.get();
        scene.addComponent(std::move(fresh));
    }
    if (!c->windows) {
        c->windows = std::make_unique<ViewPatchPlotWindows>(service, parent);
        service.setPlotWindows(c->windows.get());
        installVolumePatchPlots(service);
    }
    return *c->windows;
}

int showTimeCourseOfPickedVertex(SurfaceScene& scene, QWidget* view, int vertex)
{
    MeshTimeCourseService& service = MeshTimeCourseService::of(scene);
    // Called for its effect: on first use it gives the service its window list and the volume
    // callbacks, which have to be in place before the service plots the vertex.
    patchPlotWindowsOf(service, view);
    return service.showTimeCourseOfSurfacePatch(vertex, g_CtrlKey, g_ShiftKey);
}

void installMeshTimeCourseHooks()
{
    TimeCoursePlotHooks& h = g_TimeCoursePlotHooks;
    // Asking for the windows also creates the scene's window list if there is none yet.
    h.meshWindows = [](QObject* view) {
        MeshTimeCourseService* s = serviceOfView(view);
        return s ? patchPlotWindowsOf(*s, qobject_cast<QWidget*>(view)).windows() : QList<TimeCoursePlotDlg*>();
    };
    h.forgetMeshWindow = [](QObject* view, TimeCoursePlotDlg* plot) {
        if (MeshTimeCourseService* s = serviceOfView(view))
            patchPlotWindowsOf(*s, qobject_cast<QWidget*>(view)).forget(plot);
    };
    h.deleteFuncPatch = [](QObject* view, int patch) {
        if (MeshTimeCourseService* s = serviceOfView(view)) {
            // The marks are removed while the patch still has its data; only then is the slot
            // reset to an empty patch. The slot is emptied in place, not removed.
            s->unmarkFuncPatch(patch);
            if (FuncPatch* p = s->funcPatch(patch))
                *p = FuncPatch{};
        }
    };
    // Without a protocol on the mesh the plot keeps the conditions and colours it has. The TR
    // comes from the linked MTC, not from the protocol, and is taken over only when positive.
    h.protocolFromMesh = [](TimeCoursePlotDlg* plot, SurfaceMesh* mesh) {
        const MeshProtocol* p = mesh ? protocolOf(*mesh) : nullptr;
        if (!plot || !p)
            return;
        plot->conditions = p->prt.conditions;
        plot->nrOfConditions = int(p->prt.conditions.size());
        plot->protocolFileName = p->protocolFileName;
        plot->ResolutionOfTime = p->prt.resolutionOfTime;
        plot->TimeCourseThick = p->prt.timeCourseThick;
        plot->TimeCourseColor = p->prt.timeCourseColor;
        plot->ReferenceFuncThick = p->prt.referenceFuncThick;
        plot->ReferenceFuncColor = p->prt.referenceFuncColor;
        plot->BackgroundColor = p->prt.backgroundColor;
        plot->TextColor = p->prt.textColor;
        if (const MeshTimeCourse* tc = timeCourseOf(*mesh); tc && tc->mtcTR > 0)
            plot->protocolTR = int(tc->mtcTR);
    };
    h.timeCourseFromMTC = [](TimeCoursePlotDlg* plot) {
        MeshTimeCourseService* s = plot ? serviceOfView(plot->parent()) : nullptr;
        if (!s || !plot->mesh)
            return false;
        const int T = mtcTimePointsOf(*plot->mesh);
        if (T <= 0)
            return false;
        // The curves lie one after the other with T values each: with T = 200, curve 2 starts at
        // 400. They are collected in a local buffer and swapped in only after the last one is
        // read, so a failure midway leaves the plot's data and time point count as they were.
        std::vector<float> store(size_t(plot->nrOfCurves) * size_t(T));
        for (int c = 0; c < plot->nrOfCurves; ++c) {
            std::vector<float> mean;
            if (!s->patchMeanOfMesh(*plot->mesh, s->patchVertices({plot->funcPatchIndices[size_t(c)]}), mean))
                return false;
            // The mean must not hold more than T values, as that is the room between one curve and
            // the next.
            std::copy(mean.begin(), mean.end(), store.begin() + std::ptrdiff_t(size_t(c) * size_t(T)));
        }
        plot->timeCourses.swap(store);
        plot->nrOfTimePoints = T;
        return true;
    };
    // A run's mean over the window's selected curves (their marked patches).
    h.regionTimeCourseOfMTCRun = [](CerebrixZnDoc*, const QString& mtcFile, const QString& ssmFile,
                                    TimeCoursePlotDlg* plot, int run, std::vector<float>& out) {
        MeshTimeCourseService* s = plot ? serviceOfView(plot->parent()) : nullptr;
        if (!s)
            return false;
        // With averaging on, the ids of the plot's curves are all collected; otherwise just the
        // one in the spin box. For 5 curves and box value 3, that is either five ids or only the
        // one at index 2.
        std::vector<int> ids;
        const int shown = plot->m_CurrentTC->value() - 1;
        for (int c = 0; c < plot->nrOfCurves; ++c)
            if (c == shown || plot->m_AverageTCs->isChecked())
                ids.push_back(plot->funcPatchIndices[size_t(c)]);
        if (ssmFile.isEmpty())
            return s->getROITimeCourseOfMTC(ssmFile, mtcFile, ids, nullptr, run, out);
        // The run's column of the averaging's table, else read from the mapping file.
        const auto hasColumn = [run](const std::vector<std::vector<int>>& table) {
            // Looking at the first row is enough as long as the rows have equal length, as in the
            // tables mappingColumnOf builds. Run 2 needs at least three columns.
            return !table.empty() && run >= 0 && size_t(run) < table.front().size();
        };
        if (hasColumn(plot->averaging.mappingTable))
            return s->getROITimeCourseOfMTC(ssmFile, mtcFile, ids, &plot->averaging.mappingTable, run, out);
        // This table lives only for the one call and is not stored in the plot, so a further run
        // without a column reads the file again.
        std::vector<std::vector<int>> table;
        if (!mappingColumnOf(*s, ssmFile, run, table))
            return false;
        return s->getROITimeCourseOfMTC(ssmFile, mtcFile, ids, &table, run, out);
    };
    h.switchToMTC = [](TimeCoursePlotDlg* plot, const QString& mtcFile, const QString& ssmFile) {
        MeshTimeCourseService* s = plot ? serviceOfView(plot->parent()) : nullptr;
        if (!s || !s->switchToMTC(mtcFile, false))
            return false;
        // The mapping is read only after the switch to the new MTC has succeeded. Without a
        // mapping file or a mesh on the plot, the switch alone decides the result.
        if (!ssmFile.isEmpty() && plot->mesh)
            return readSphereToSphereMappingForSingleStudy(ssmFile, *plot->mesh);
        return true;
    };

    // The GLM reads mesh time courses and writes surface maps through the
    // document's 3D view.
    GLMSurfaceAccess a;
    // The callbacks below capture this helper by value, because they are called long after this
    // function has returned.
    auto serviceOfDoc = [](CerebrixZnDoc& doc) -> MeshTimeCourseService* {
        return doc.Has3DView ? serviceOfView(doc.Linked3DView.data()) : nullptr;
    };
    a.vertexCount = [](SurfaceMesh* mesh) { return mesh ? mesh->nrOfVertices : 0; };
    a.hasSurfaceView = [serviceOfDoc](CerebrixZnDoc& doc) { return serviceOfDoc(doc) != nullptr; };
    a.switchToMTC = [serviceOfDoc](CerebrixZnDoc& doc, const QString& file) {
        if (MeshTimeCourseService* s = serviceOfDoc(doc))
            s->switchToMTC(file, false);
    };
    a.readSSMForSingleStudy = [](CerebrixZnDoc&, const QString& file, SurfaceMesh* mesh) {
        return mesh && readSphereToSphereMappingForSingleStudy(file, *mesh);
    };
    a.mtcTimePoints = [](SurfaceMesh* mesh) { return mesh ? mtcTimePointsOf(*mesh) : 0; };
    a.mtcFileName = [](SurfaceMesh* mesh) {
        const MeshTimeCourse* tc = mesh ? timeCourseOf(*mesh) : nullptr;
        return tc ? tc->mtcFileName : QString();
    };
    a.mtcTimeCourses = [](SurfaceMesh* mesh, int first, int count, float* out, QString& why) {
        return mesh && readMeshTimeCourses(*mesh, first, count, out, why);
    };
    // An empty vector means that the mesh has no mapping. Otherwise the caller gets a copy, which
    // does not follow later changes to the mapping.
    a.ssmMapping = [](SurfaceMesh* mesh) {
        const SphereMapping* m = mesh ? sphereMappingOf(*mesh) : nullptr;
        return m ? m->entries : std::vector<int>();
    };
    a.ssmFileName = [](SurfaceMesh* mesh) {
        const SphereMapping* m = mesh ? sphereMappingOf(*mesh) : nullptr;
        return m ? m->fileName : QString();
    };
    // The maps a GLM leaves on a mesh.
    a.createSMPFromData = [](SurfaceMesh* mesh, const std::vector<float>& values, int type, const QString& name,
                             float df1, float df2, int nrOfLags, bool twoSetColouring, int nrOfVoxels) {
        // Only a bare pointer is passed on, so the length has to be checked here: one value per
        // vertex at least. The std::max keeps a negative vertex count from turning into a huge
        // size_t.
        if (!mesh || values.size() < size_t(std::max(mesh->nrOfVertices, 0)))
            return -1;
        SurfaceScene* scene = sceneOfMesh(mesh);
        // The call works on a copy of the scene's file name, which is written back only on
        // success. Running out of memory therefore leaves the scene's name alone.
        QString sceneFile = scene ? scene->currentFileName : QString();
        try {
            createSMPFromData(values.data(), *mesh, type, name, df1, df2, nrOfLags, twoSetColouring, nrOfVoxels,
                              sceneFile);
        } catch (const std::bad_alloc&) {
            showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
            return -1;
        }
        if (scene)
            scene->currentFileName = sceneFile;
        // The new map is taken to be the last on the mesh: with four maps after the call the
        // result is 3, which can be passed to setSMPThreshold. Failure gives -1.
        return nrOfSurfaceMaps(*mesh) - 1;
    };
    a.setSMPThreshold = [](SurfaceMesh* mesh, int map, float threshold) {
        SurfaceMapSet* set = mesh ? surfaceMapsOf(*mesh) : nullptr;
        if (set && map >= 0 && map < set->smpNrOfMaps())
            set->maps[size_t(map)].smpThreshMin = threshold;
    };
    a.currentMesh = [serviceOfDoc](CerebrixZnDoc& doc) -> SurfaceMesh* {
        MeshTimeCourseService* s = serviceOfDoc(doc);
        return s ? s->currentMesh() : nullptr;
    };
    a.showSMP = [serviceOfDoc](CerebrixZnDoc& doc, int map) {
        if (MeshTimeCourseService* s = serviceOfDoc(doc)) {
            SurfaceMapService::of(s->scene()).showSMP(map);
            if (CXZNOpenGLView* v = openGLViewOf(doc.Linked3DView.data()))
                v->refreshWindow();
        }
    };
    // No mesh counts as success, since there is nothing to free.
    a.freeSMPMemory = [](CerebrixZnDoc&, SurfaceMesh* mesh) { return !mesh || freeSMPMemory(*mesh); };
    a.smpMapNames = [](SurfaceMesh* mesh) {
        QStringList names;
        if (const SurfaceMapSet* set = mesh ? surfaceMapsOf(*mesh) : nullptr)
            for (const SurfaceMap& m : set->maps)
                names << m.smpMapName;
        return names;
    };
    a.smpFileName = [](SurfaceMesh* mesh) {
        const SurfaceMapSet* set = mesh ? surfaceMapsOf(*mesh) : nullptr;
        return set ? set->smpFileName : QString();
    };
    // The cortex-alignment record of a mesh whose maps were replaced.
    a.discardAlignment = [](SurfaceMesh* mesh) {
        if (mesh)
            mesh->alignmentInfo.reset();
    };
    // A positive number of lags in the service takes precedence; zero, a negative number or a
    // document without a 3D view falls back to the document's own value.
    a.surfaceNrOfLags = [serviceOfDoc](CerebrixZnDoc& doc) {
        MeshTimeCourseService* s = serviceOfDoc(doc);
        return s && s->surfaceNrOfLags > 0 ? s->surfaceNrOfLags : doc.currentNrOfLags;
    };
    a.loadSMPs = [serviceOfDoc](CerebrixZnDoc& doc, const QString& file) {
        MeshTimeCourseService* s = serviceOfDoc(doc);
        return s && SurfaceMapService::of(s->scene()).loadSMPs(file);
    };
    setGLMSurfaceAccess(a);

    // The ANCOVA reads a mesh's surface maps and shows its result map on it.
    AncovaSurfaceAccess ancova;
    // Unlike the GLM's counterpart, which gives 0, this gives -1 without a mesh, so a missing mesh
    // differs from one with no vertices.
    ancova.vertexCount = [](SurfaceMesh* mesh) { return mesh ? mesh->nrOfVertices : -1; };
    ancova.mapCount = [](SurfaceMesh* mesh) { return mesh ? nrOfSurfaceMaps(*mesh) : 0; };
    ancova.mapValues = [](SurfaceMesh* mesh, int i) -> const float* {
        const SurfaceMapSet* set = mesh ? surfaceMapsOf(*mesh) : nullptr;
        if (!set || i < 0 || i >= set->smpNrOfMaps())
            return nullptr;
        const std::vector<float>& values = set->maps[size_t(i)].smpData;
        // The pointer leads into the map's own storage, so it is good only until that map is
        // changed or removed or the list of maps grows. Maps with fewer values than the mesh has
        // vertices are reported as null.
        return values.size() >= size_t(std::max(mesh->nrOfVertices, 0)) ? values.data() : nullptr;
    };
    ancova.addMap = [](SurfaceMesh* mesh, const std::vector<float>& values, int type, const QString& name, int df1,
                       int df2, float lower, float upper) {
        if (!mesh || values.size() < size_t(std::max(mesh->nrOfVertices, 0)))
            return;
        SurfaceScene* scene = sceneOfMesh(mesh);
        QString sceneFile = scene ? scene->currentFileName : QString();
        try {
            createSMPFromData(values.data(), *mesh, type, name, float(df1), float(df2), 0, false, 0, sceneFile);
        } catch (const std::bad_alloc&) {
            showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
            return;
        }
        // Fetched only after the map was created, because a mesh without maps may have had no set
        // before.
        SurfaceMapSet* set = surfaceMapsOf(*mesh);
        const int index = nrOfSurfaceMaps(*mesh) - 1;
        if (!set || index < 0)
            return;
        // The thresholds are set before the map is shown, so that the display starts with them.
        // They are kept even when the mesh is in no open view.
        set->maps[size_t(index)].smpThreshMin = lower;
        set->maps[size_t(index)].smpThreshMax = upper;
        if (!scene)
            return;
        scene->currentFileName = sceneFile;
        // showSMP takes only a map index and goes through the scene, so it is used for the current
        // mesh alone. For another mesh the new map is just entered as the single one shown.
        if (scene->current() == mesh)
            SurfaceMapService::of(*scene).showSMP(index);
        else
            set->smpShownMaps.assign(1, index);
        scene->updateCurrentMesh();
    };
    setAncovaSurfaceAccess(ancova);

    // The region GLM's mesh time courses: a patch of interest's mean in each
    // study's MTC, through the study's mapping file when it names one.
    RegionGlmMeshHooks r;
    r.linkedMTCFile = [](SurfaceMesh* mesh) {
        const MeshTimeCourse* tc = mesh ? timeCourseOf(*mesh) : nullptr;
        return tc ? tc->mtcFileName : QString();
    };
    r.ssmFile = [](SurfaceMesh* mesh) {
        const SphereMapping* m = mesh ? sphereMappingOf(*mesh) : nullptr;
        return m ? m->fileName : QString();
    };
    r.poiName = [](SurfaceMesh* mesh, int poi) {
        const MeshPatchesOfInterest* p = mesh ? patchesOf(*mesh) : nullptr;
        // value() gives an empty name for an index that is not in the list, so poi needs no check
        // here.
        return p ? p->m_POINames.value(poi) : QString();
    };
    r.poiTimeCourse = [](SurfaceMesh* mesh, int poi, const QString& mtcFile, const QString& ssmFile, int study,
                         std::vector<float>& out) {
        SurfaceScene* scene = sceneOfMesh(mesh);
        // The service is given a patch number but no mesh, so the patch is looked up without
        // naming its mesh. Refusing a mesh that is not current avoids reading a patch of the same
        // number from a different one. A null mesh ends up here as well.
        if (!scene || scene->current() != mesh) {
            showWarningMessageBox(QStringLiteral("ERROR: The mesh of the patch of interest is not the current mesh "
                                                 "of a 3D view."));
            return false;
        }
        MeshTimeCourseService& s = MeshTimeCourseService::of(*scene);
        if (ssmFile.isEmpty())
            return s.getPOITimeCourseOfMTC(poi, ssmFile, mtcFile, nullptr, study, out);
        std::vector<std::vector<int>> table;
        // The order matters: the table must be filled for this study before the time course is
        // read, and a failed read skips the second call.
        return mappingColumnOf(s, ssmFile, study, table) &&
               s.getPOITimeCourseOfMTC(poi, ssmFile, mtcFile, &table, study, out);
    };
    g_RegionGlmMeshHooks = r;

    // The cortex-based VTC mask reads the meshes of the view it was asked from.
    g_CortexMaskSource = [](QObject* view, CortexMaskMeshes& out) {
        CXZNOpenGLView* v = openGLViewOf(view);
        return v && MeshTimeCourseService::of(v->scene()).cortexMaskMeshes(out);
    };

    // The protocol editor's mesh target.
    g_ProtocolMeshAccess.nrOfTimePoints = [](const void* mesh) {
        // The editor handles the mesh as an untyped pointer. The casts here are valid only if that
        // pointer was made from a SurfaceMesh.
        return mesh ? mtcTimePointsOf(*static_cast<const SurfaceMesh*>(mesh)) : 0;
    };
    g_ProtocolMeshAccess.takeProtocol = [](const void* mesh, ProtocolEditor& editor) {
        const auto* m = static_cast<const SurfaceMesh*>(mesh);
        const MeshProtocol* p = m ? protocolOf(*m) : nullptr;
        ProtocolWorkingCopy& c = editor.copy;
        // Starts from an empty working copy, so nothing of a previously edited protocol shows
        // through. The TR is filled in before the protocol test, so a mesh with an MTC but no
        // protocol still gives the editor its timing.
        c = ProtocolWorkingCopy{};
        if (const MeshTimeCourse* tc = m ? timeCourseOf(*m) : nullptr; tc && tc->mtcTR > 0)
            c.tr = int(tc->mtcTR);
        if (!p)
            return;
        c.protocolFileName = p->protocolFileName.isEmpty() ? QStringLiteral("<none>") : p->protocolFileName;
        c.experimentName = p->prt.experimentName;
        c.conditions = p->prt.conditions;
        c.timeCourseThick = p->prt.timeCourseThick;
        c.timeCourseColor = p->prt.timeCourseColor;
        c.referenceFuncThick = p->prt.referenceFuncThick;
        c.referenceFuncColor = p->prt.referenceFuncColor;
        c.backgroundColor = p->prt.backgroundColor;
        c.textColor = p->prt.textColor;
        c.resolutionOfTime = p->prt.resolutionOfTime;
    };
    g_ProtocolMeshAccess.applyProtocol = [](QWidget*, const void* mesh, const ProtocolEditor& editor) {
        // The interface passes the mesh as const although applying a protocol changes it, so the
        // object behind the pointer must not itself be const.
        auto* m = const_cast<SurfaceMesh*>(static_cast<const SurfaceMesh*>(mesh));
        if (!m)
            return;
        const ProtocolWorkingCopy& c = editor.copy;
        MeshProtocol& p = ensureProtocol(*m);
        // Longer names are cut: of a name with 120 characters the first 99 are kept. The TR is not
        // written back, as it belongs to the MTC.
        p.prt.experimentName = c.experimentName.left(99);
        p.prt.conditions = c.conditions;
        p.prt.timeCourseThick = c.timeCourseThick;
        p.prt.timeCourseColor = c.timeCourseColor;
        p.prt.referenceFuncThick = c.referenceFuncThick;
        p.prt.referenceFuncColor = c.referenceFuncColor;
        p.prt.backgroundColor = c.backgroundColor;
        p.prt.textColor = c.textColor;
        p.prt.resolutionOfTime = c.resolutionOfTime;
        p.protocolFileName = c.protocolFileName == QLatin1String("<none>") ? QString() : c.protocolFileName;
    };

    // Keeps one adapter per scene, created at the first request and returned again afterwards. The
    // scene owns it, so the caller must not delete it or use it after the scene is gone.
    setAveragingSurfaceViewLookup([](QObject* glView) -> AveragingSurfaceView* {
        CXZNOpenGLView* v = openGLViewOf(glView);
        if (!v)
            return nullptr;
        SurfaceScene& scene = v->scene();
        if (auto* existing = scene.component<ServiceAveragingView>())
            return existing;
        auto fresh = std::make_unique<ServiceAveragingView>(MeshTimeCourseService::of(scene));
        ServiceAveragingView* ref = fresh.get();
        scene.addComponent(std::move(fresh));
        return ref;
    });
}
