// Script calls of a document's surface window: load, add and save meshes,
// redraw, and snapshots.
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "scripting/script_calls.h"
#include "surface/view/cxzn_opengl_view.h"

namespace {

class SurfaceScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT
    // The surface window's viewpoint; 0.0 without a surface window, where a
    // write does nothing. A write refreshes the viewpoint dialog but not the
    // view (UpdateSurfaceWindow redraws it).
    Q_PROPERTY(double ViewpointTranslationX READ translationX WRITE setTranslationX)
    Q_PROPERTY(double ViewpointTranslationY READ translationY WRITE setTranslationY)
    Q_PROPERTY(double ViewpointTranslationZ READ translationZ WRITE setTranslationZ)
    Q_PROPERTY(double ViewpointRotationX READ rotationX WRITE setRotationX)
    Q_PROPERTY(double ViewpointRotationY READ rotationY WRITE setRotationY)
    Q_PROPERTY(double ViewpointRotationZ READ rotationZ WRITE setRotationZ)

public:
    double translationX() const { return viewpoint(&ViewingParams::translationX); }
    double translationY() const { return viewpoint(&ViewingParams::translationY); }
    double translationZ() const { return viewpoint(&ViewingParams::translationZ); }
    double rotationX() const { return viewpoint(&ViewingParams::rotationX); }
    double rotationY() const { return viewpoint(&ViewingParams::rotationY); }
    double rotationZ() const { return viewpoint(&ViewingParams::rotationZ); }
    void setTranslationX(double v) { setViewpoint(&ViewingParams::translationX, v); }
    void setTranslationY(double v) { setViewpoint(&ViewingParams::translationY, v); }
    void setTranslationZ(double v) { setViewpoint(&ViewingParams::translationZ, v); }
    void setRotationX(double v) { setViewpoint(&ViewingParams::rotationX, v); }
    void setRotationY(double v) { setViewpoint(&ViewingParams::rotationY, v); }
    void setRotationZ(double v) { setViewpoint(&ViewingParams::rotationZ, v); }

public slots:
    bool LoadMesh(QString MeshFileName) { return viaMainWindow(MeshFileName, &CerebrixZn::loadMesh); }
    bool AddMesh(QString MeshFileName) { return viaMainWindow(MeshFileName, &CerebrixZn::addMesh); }
    // The view's save command asks for the file, as from its menu entry.
    bool SaveMesh(QString MeshFileName)
    {
        CXZNOpenGLView* view = surfaceView();
        if (MeshFileName.isEmpty() || !view)
            return false;
        view->slotSaveMesh();
        return true;
    }
    void UpdateSurfaceWindow()
    {
        if (CXZNOpenGLView* view = surfaceView())
            view->refreshWindow();
    }
    // False also when the image could not be written.
    bool SaveSnapshotOfSurfaceWindow(QString SnapshotFileName)
    {
        CXZNOpenGLView* view = surfaceView();
        return !SnapshotFileName.isEmpty() && view && view->saveSnapshot(SnapshotFileName);
    }

private:
    // The main window's load or add into the active window's 3D view; false for an empty name.
    static bool viaMainWindow(const QString& fileName, bool (CerebrixZn::*operation)(QString))
    {
        CerebrixZn* main = cxznMainWnd();
        if (fileName.isEmpty() || !main)
            return false;
        const bool ok = (main->*operation)(fileName);
        processPendingEvents();
        return ok;
    }

    double viewpoint(double ViewingParams::*field) const
    {
        const CXZNOpenGLView* view = surfaceView();
        return view ? view->scene().view.*field : 0.0;
    }
    void setViewpoint(double ViewingParams::*field, double value)
    {
        if (CXZNOpenGLView* view = surfaceView()) {
            view->scene().view.*field = value;
            view->updateViewpointDlg();
        }
    }

    CXZNOpenGLView* surfaceView() const
    {
        CerebrixZnDoc* doc = document();
        return doc && doc->Has3DView ? openGLViewOf(doc->Linked3DView.data()) : nullptr;
    }
};

[[maybe_unused]] const bool kSurfaceCalls = registerDocumentScriptCalls<SurfaceScriptCalls>();

}  // namespace

#include "surface_script_calls.moc"
