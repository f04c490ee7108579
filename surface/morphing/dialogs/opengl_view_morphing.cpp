// The 3D view's morphing commands: the morphing dialog and Morph Mesh.
#include "surface/morphing/dialogs/opengl_view_morphing.h"

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "surface/alignment/sphere_maps.h"
#include "surface/maps/surface_map_block.h"
#include "surface/morphing/dialogs/mesh_morphing_dlg.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <QApplication>

// Walks the application's widgets for the view that holds this very scene, compared by address,
// and stops at the first match. A scene that belongs to no view gets default inputs.
MorphingInputs morphingInputsOfView(SurfaceScene& scene)
{
    MorphingInputs in;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* view = qobject_cast<CXZNOpenGLView*>(w);
        if (!view || &view->scene() != &scene)
            continue;
        if (const CerebrixZnDoc* doc = view->associatedDoc())
            in.volume = morphingVolumeOf(*doc);
        in.nrOfPaintColors = view->editState().nrOfPaintColors;
        // Keeps one entry per map so that indices match the map list. A map with fewer values than
        // the mesh has vertices becomes null, and readers must test for that.
        if (const SurfaceMesh* m = scene.current())
            if (const SurfaceMapSet* maps = surfaceMapsOf(*m))
                for (const SurfaceMap& map : maps->maps)
                    in.meshMaps.push_back(map.smpData.size() >= size_t(m->nrOfVertices) ? map.smpData.data()
                                                                                          : nullptr);
        addAlignmentInputs(scene, in);
        break;
    }
    return in;
}

void installViewMorphingEngine()
{
    installMorphingEngine(morphingInputsOfView);
}

void CXZNOpenGLView::slotMeshMorphingDlg()
{
    MorphingDialogView v{&m_scene, &m_edit, [] {
                             if (CerebrixZn* main = cxznMainWnd())
                                 main->slotUpdateMeshToolBoxState();
                         }};
    const DialogWatch watch(this);   // the dialogs end when this view goes
    runMeshMorphingDlg(v, cxznMainWnd());
    // The dialog can outlast this view, so members may be touched again only after the watch
    // confirms that the view is still there.
    if (!watch.viewLetGo())
        refreshWindow();
}

void CXZNOpenGLView::slotStartMorphing()
{
    // The flag is cleared before the dialog opens, so one set flag opens it once and the next call
    // starts a run.
    if (g_ShiftReleaseKey) {
        g_ShiftReleaseKey = false;
        slotMeshMorphingDlg();
        return;
    }
    startMorphing(m_scene, true);
}
