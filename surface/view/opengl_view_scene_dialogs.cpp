// The slice planes and global mesh transformation dialogs of the 3D view: the
// openers hand the planes or the mesh's placement to the dialogs as values
// and write what comes back into the current mesh, or the view.

#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include "app/cerebrix_zn.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/feedback.h"
#include "surface/mesh/dialogs/mesh_transform_forms.h"
#include "surface/mesh/dialogs/slice_planes_dlg.h"
#include "surface/scene/mesh_dialog_values.h"

void CXZNOpenGLView::slotTextureSlicingDlg()
{
    SceneRenderState& render = m_scene.render;
    // The planes of the current mesh, or the view's when there is none.
    const int meshIndex = m_scene.currentMesh;
    auto mesh = [this, meshIndex]() -> SurfaceMesh* {
        return meshIndex >= 0 && m_scene.currentMesh == meshIndex ? m_scene.current() : nullptr;
    };
    const SurfaceMesh* start = mesh();
    const SlicePlaneValues values = start ? slicePlaneValuesOf(*start, render.sliceLighting, render.sliceBothSides)
                                          : slicePlaneValuesOf(render.slices, render.sliceLighting,
                                                               render.sliceBothSides);
    SlicePlaneTarget target;
    target.selectPlane = [this, mesh, meshIndex](int plane) {
        if (SurfaceMesh* m = mesh())
            m->activeSlicePlane = plane;
        else if (meshIndex < 0)
            m_scene.render.slices.activeSlicePlane = plane;
    };
    target.apply = [this, mesh, meshIndex](const SlicePlaneValues& v) {
        SceneRenderState& r = m_scene.render;
        r.sliceLighting = v.lighting;
        r.sliceBothSides = v.bothSides;
        fibers().tensorLinesValid = false;  // the glyphs near the slices follow
        if (SurfaceMesh* m = mesh()) {
            applySlicePlaneValues(v, *m);
            updateCurrentMesh();
        } else {
            if (meshIndex < 0)
                applySlicePlaneValues(v, r.slices);
            refreshWindow();
        }
        if (CerebrixZn* main = cxznMainWnd())
            main->slotUpdateMeshToolBoxState();
    };
    const DialogWatch watch(this);   // the dialog ends when this view goes
    target.redraw = [this, &watch] {
        if (!watch.viewLetGo())
            refreshWindow();
    };
    runSlicePlanesDlg(cxznMainWnd(), values, target);
}

void CXZNOpenGLView::slotSurfWndMeshTransformDlg()
{
    const SurfaceMesh* start = m_scene.current();
    if (!start)
        return;
    const int meshIndex = m_scene.currentMesh;
    const DialogWatch watch(this);   // the dialog ends when this view goes
    runSurfWindMeshTransformations(cxznMainWnd(), meshPlacementOf(*start),
                                   [this, meshIndex](const MeshPlacementValues& v) {
                                       if (m_scene.currentMesh != meshIndex || !m_scene.current())
                                           return;
                                       applyMeshPlacement(v, *m_scene.current());
                                       refreshWindow();
                                   });
    if (!watch.viewLetGo())
        refreshWindow();
}
