// The 3D view's option dialogs: lighting, projection, axes and mesh
// simplification. The dialogs exchange plain values; these openers hand the
// scene's fields to them and redraw.

#include "surface/view/cxzn_opengl_view.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/mesh/dialogs/mesh_drawing_dlg.h"
#include "surface/mesh/dialogs/view_option_dlgs.h"
#include "surface/mesh/dialogs/viewpoint_dlg.h"
#include "surface/mesh/mesh_decimation.h"
#include "surface/mesh/triangle_strips.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/scene/surface_globals.h"
#include "foundation/dialog_watch.h"

void CXZNOpenGLView::slotLightingOptionsDlg()
{
    const DialogWatch watch(this);   // the dialog ends when this view goes
    runLightingOptions(cxznMainWnd(), m_scene.view, m_scene.render.moveLightsWithViewpoint, [this, &watch] {
        if (!watch.viewLetGo())
            refreshWindow();
    });
}

void CXZNOpenGLView::slotProjectionDlg()
{
    const DialogWatch watch(this);   // the dialog ends when this view goes
    runProjectionOptions(
        cxznMainWnd(), m_scene.view,
        [this] {
            // Every frame builds the projection from the values.
            updateViewpointDlg();
            refreshFrustum();
        },
        [this, &watch] {
            if (!watch.viewLetGo())
                refreshWindow();
        });
}

void CXZNOpenGLView::slotAxesOptionsDlg()
{
    ViewingParams& v = m_scene.view;
    const DialogWatch watch(this);   // the dialog ends when this view goes
    const std::optional<AxesValues> chosen =
        runAxesOptions(cxznMainWnd(), v.axesMode, m_scene.render.axesLength, showTalairachGrid);
    if (!chosen || watch.viewLetGo())
        return;
    showTalairachGrid = chosen->showGrid;
    if (showTalairachGrid) {
        makeTalairachGrid();
        const float thickness = float(numberOfText(chosen->gridThickness));
        for (GridLineRecord& line : talairachGridLines) {
            line.radius = thickness;
            line.red = chosen->gridRed;
            line.green = chosen->gridGreen;
            line.blue = chosen->gridBlue;
        }
    } else {
        talairachGridLines.clear();
    }
    v.axesMode = axesModeOf(chosen->showTalAxes, chosen->showOpenGLAxes);
    surfaceGlobals().showAxesAsDefault = v.axesMode;
    m_scene.render.axesLength = axesLengthFrom(chosen->length);
    refreshWindow();
}

void CXZNOpenGLView::slotMeshSimplificationDlg()
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return;
    const int triangles = mesh->nrOfTriangles;
    const bool sphere = triangles == 5120 || triangles == 20480 || triangles == 81920 || triangles == 327680;
    if (mesh->surfaceType == 0 && !sphere) {
        showQtMessageBox(QStringLiteral(
                             "INFO - This function works only with new mesh type with more neighbors per vertex.\n\n"
                             "Please reconstruct the segmented volume with the \"Use extended set of neighbors\" "
                             "option and then simplify the mesh (after smoothing)."),
                         this);
        return;
    }
    // Under the main window: a view that goes while the dialog is open must
    // not take the dialog along while it still runs.
    const DialogWatch watch(this);
    const std::optional<SimplificationChoice> choice =
        runMeshSimplification(cxznMainWnd(), mesh->nrOfVertices, mesh->nrOfTriangles, mesh->fileName);
    if (!choice || watch.viewLetGo())
        return;
    const QString target = combinePathAndFileName(getPathFromFullFileName(mesh->fileName), choice->fileName);
    // The saved mesh may replace an existing file, the source mesh included,
    // but not a folded mesh another mesh links to: refused before the work.
    if (!m_scene.maySaveMeshAs(target, false))
        return;
    // The reduced mesh joins the scene as a new mesh; the original, which may
    // never have been saved, stays as it was (hidden) with everything attached.
    if (m_scene.meshCount >= SurfaceScene::kMeshCapacity) {
        m_scene.takeFreeSlot();  // says why
        return;
    }
    const int original = m_scene.currentMesh;
    SurfaceMesh reduced = copyOfGeometry(*mesh);
    reduced.convexColor = mesh->convexColor;
    reduced.concaveColor = mesh->concaveColor;
    reduced.centerX = mesh->centerX;
    reduced.centerY = mesh->centerY;
    reduced.centerZ = mesh->centerZ;
    showBusyCursor();
    const DecimationResult r = decimateMesh(reduced, choice->target, choice->byShapeChange);
    hideBusyCursor();
    if (!r.completed) {
        showWarningMessageBox(r.why, this);
        refreshWindow();
        return;
    }
    reduced.visible = true;
    if (!m_scene.placeBuiltMesh(std::move(reduced), true, true))
        return;
    m_scene.meshes[size_t(original)].visible = false;
    updateCurrentMesh();
    if (choice->byShapeChange)
        smoothMesh(m_scene, MorphingInputs{}, 1, 0.01f, 20);
    else
        smoothMesh(m_scene, MorphingInputs{}, 5, 0.02f, 20);
    m_scene.saveMesh(target, true);
    refreshWindow();
}

// ---- Viewpoint window ----

namespace {

// The viewing values of the active workspace window when it is a 3D window.
ViewpointTarget activeViewpointTarget()
{
    CerebrixZn* main = cxznMainWnd();
    auto* window = main ? qobject_cast<MDIWindowOpenGL*>(main->workspaceZN()->activeChildWindow()) : nullptr;
    auto* view = window ? qobject_cast<CXZNOpenGLView*>(window->glView.data()) : nullptr;
    if (!view)
        return {};
    return {&view->scene().view, [view] { view->updateViewpointSettings(); }};
}

void placeAtWorkspaceCorner(ViewpointDlg* dlg, CerebrixZn* main)
{
    QWidget* ws = main->workspace();
    if (!ws)
        return;
    const QPoint corner = ws->mapToGlobal(QPoint(ws->width(), ws->height()));
    const QSize size = dlg->frameGeometry().size();
    dlg->move(corner.x() - size.width(), corner.y() - size.height());
}

}  // namespace

void CXZNOpenGLView::slotStandardViewpointsDlg()
{
    CerebrixZn* main = cxznMainWnd();
    if (!main)
        return;
    const ViewpointTarget self{&m_scene.view, [this] { updateViewpointSettings(); }};
    ViewpointDlg* dlg = main->viewpointDlg;
    if (!dlg) {
        dlg = new ViewpointDlg(main);
        dlg->setObjectName(QStringLiteral("ViewpointDlg"));
        main->viewpointDlg = dlg;
        dlg->activeTarget = activeViewpointTarget;
        dlg->bindTo(self);
        dlg->setSliders(viewpointSlidersFor(m_scene.view));
        dlg->initDlg();
        dlg->PerspectiveProjectionOp->setChecked(m_scene.view.perspectiveProjection);
        placeAtWorkspaceCorner(dlg, main);
        dlg->show();
        return;
    }
    if (dlg->isVisible()) {
        dlg->hide();
        return;
    }
    dlg->bindTo(self);
    placeAtWorkspaceCorner(dlg, main);
    dlg->show();
    dlg->updateDlgVars(true);
}

void CXZNOpenGLView::updateViewpointDlg()
{
    CerebrixZn* main = cxznMainWnd();
    ViewpointDlg* dlg = main ? main->viewpointDlg.data() : nullptr;
    if (!dlg || !dlg->isVisible())
        return;
    bool& flag = surfaceGlobals().updateViewpointDlgCalledFromExtern;
    const bool before = flag;
    flag = true;
    dlg->updateDlgVars(true);
    flag = before;
}

// ---- Painting and deletion ----

void CXZNOpenGLView::slotFloodfillOptionsDlg()
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return;
    PaintingValues values = paintingValuesOf(m_scene.render, m_edit, m_scene.paint, *mesh);
    const DialogWatch watch(this);   // the dialog ends when this view goes
    if (!runMeshDrawingDlg(cxznMainWnd(), values, [this] {
            computeUnfoldingVectors();
            refreshWindow();
        }) || watch.viewLetGo())
        return;
    applyPaintingValues(values, m_scene.render, m_edit, m_scene.paint, *mesh);
    updateCurrentMesh();
    refreshWindow();
}

// ---- Triangle strips ----

void CXZNOpenGLView::slotTriangleStripDlg()
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return;
    const DialogWatch watch(this);   // the dialog ends when this view goes
    const std::optional<bool> use = runTriangleStripDlg(
        cxznMainWnd(), !mesh->stripElements.empty(), mesh->stripsValid,
        [this, mesh] {
            createTriangleStrip(*mesh);
            updateCurrentMesh();
        },
        [this, mesh] {
            deleteTriangleStrip(*mesh);
            updateCurrentMesh();
        });
    if (!use || watch.viewLetGo())
        return;
    mesh->stripsValid = *use && !mesh->stripElements.empty();
    updateCurrentMesh();
    refreshWindow();
}
