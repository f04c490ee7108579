// The 3D view's mesh time-course commands: merging meshes, the mesh time
// courses dialog and the selection options.
#include "surface/view/cxzn_opengl_view.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "surface/alignment/dialogs/cortex_based_vtc_mask_dlgs.h"
#include "surface/maps/dialogs/mesh_time_course_windows.h"
#include "surface/maps/dialogs/mesh_time_courses_dlg.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/mesh/dialogs/merge_meshes_dlg.h"
#include "foundation/dialog_watch.h"

#include <QPointer>

// Fetching the service also makes sure that the scene's plot windows exist with this view as their
// parent. They are created on the first call, so repeated calls are cheap to make from the
// commands below.
MeshTimeCourseService& CXZNOpenGLView::timeCourses()
{
    MeshTimeCourseService& s = MeshTimeCourseService::of(m_scene);
    patchPlotWindowsOf(s, this);
    return s;
}

void CXZNOpenGLView::connectTimeCourses()
{
    // The mask is built by the document from this view's meshes, after the
    // mask dialog.
    MeshTimeCourseService& tc = MeshTimeCourseService::of(m_scene);
    // Copies the choice into the dialog's own value type and writes it back on OK only. On cancel,
    // or when the view has gone, c keeps its old values and the caller gets false.
    tc.runCortexMaskDlg = [this](MeshTimeCourseService::CortexMaskChoice& c) {
        CortexBasedVTCMaskValues v{c.depthFrom, c.depthTo, c.resolution, c.restrictToVTC, c.vtcFile};
        const DialogWatch watch(this);   // the dialog ends when this view goes
        if (!runCortexBasedVTCMaskDlg(v, cxznMainWnd()) || watch.viewLetGo())
            return false;
        c = {v.samplingFrom, v.samplingTo, v.resolution, v.restrictToVTC, v.vtcFile};
        return true;
    };
    tc.createCortexBasedMask = [this](CerebrixZnDoc& doc, int resolution, bool restrictToVTC) {
        doc.createCortexBasedMask(this, resolution, restrictToVTC);
        return true;
    };
    timeCourseAvailable = [this] { return timeCourses().isTimeCourseAvailable(); };
    // A negative vertex means that none was picked, and then no patch is grown.
    showTimeCourseAtMouse = [this] {
        const int vertex = getSelectedVertexUsingUnprojection();
        if (vertex >= 0)
            showTimeCourseOfPickedVertex(m_scene, this, vertex);
    };
}

void CXZNOpenGLView::slotMergeMeshes()
{
    if (runMergeMeshesDlg(timeCourses(), cxznMainWnd()))
        refreshWindow();
}

void CXZNOpenGLView::slotMeshTimeCoursesDlg()
{
    if (!m_scene.current())
        return;
    // The view can be destroyed while the dialog runs. Without this guard, refreshWindow() would
    // be called on a dead object.
    const QPointer<CXZNOpenGLView> self(this);   // the dialog closes with this view
    runMeshTimeCoursesDlg(timeCourses(), cxznMainWnd());
    if (self)
        refreshWindow();
}

void CXZNOpenGLView::slotROIAndTimeCourseSelectionDlg()
{
    runTimeCourseSelectionOptionsDlg(timeCourses(), cxznMainWnd());
}

void CXZNOpenGLView::slotCreateCortexBasedVTCMask()
{
    // Redraws just when the service reports that a mask was made.
    if (timeCourses().createCortexBasedVTCMask())
        refreshWindow();
}
