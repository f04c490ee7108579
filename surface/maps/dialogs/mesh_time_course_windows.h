#pragma once
// The GUI side of mesh time courses: the 3D view's time-course plot windows
// that patch curves go to, the entry a picked vertex takes, and the hooks
// through which plot windows, the GLM, averaging and the protocol editor
// reach mesh time courses.
//
//   // after picking vertex v of the current mesh in a 3D view:
//   showTimeCourseOfPickedVertex(view->scene(), view, v);

#include "surface/maps/mesh_time_course_service.h"

#include <QList>
#include <QPointer>

class QWidget;
class TimeCoursePlotDlg;

// The plot windows of one scene (kept by the scene's service).
class ViewPatchPlotWindows : public PatchPlotWindows
{
public:
    ViewPatchPlotWindows(MeshTimeCourseService& service, QWidget* parent);
    ~ViewPatchPlotWindows() override;
    int windowCount() override;
    int lastCurvePatchId() override;
    bool showCurve(SurfaceMesh& mesh, int patchId, int vertexCount, const std::vector<float>& mean, bool newWindow,
                   bool addCurve) override;
    QList<TimeCoursePlotDlg*> windows();
    void forget(TimeCoursePlotDlg* window);
    // With the meshes go their patches: every plot window of the scene and
    // of the service's document stops naming one (-1).
    void forgetAllPatches();
    // A mesh leaves the scene (-1: all): the windows plotting it let it go.
    void forgetMesh(int index);

private:
    void prune();
    MeshTimeCourseService& m_service;
    QPointer<QWidget> m_parent;
    QList<QPointer<TimeCoursePlotDlg>> m_windows;
    QMetaObject::Connection m_meshNotice;
};

// The scene's plot windows, created on first use with `parent` (the 3D view).
ViewPatchPlotWindows& patchPlotWindowsOf(MeshTimeCourseService& service, QWidget* parent);

// Grows a patch around the picked vertex of the scene's current mesh and
// plots its mean time course (Ctrl and Shift as the modifier flags hold them).
int showTimeCourseOfPickedVertex(SurfaceScene& scene, QWidget* view, int vertex);

// Installs the hooks of plot windows, GLM, averaging and protocol editor.
void installMeshTimeCourseHooks();
