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

public slots:
    bool LoadMesh(QString MeshFileName)
    {
        CerebrixZn* main = cxznMainWnd();
        if (MeshFileName.isEmpty() || !main)
            return false;
        const bool ok = main->loadMesh(MeshFileName);
        processPendingEvents();
        return ok;
    }
    bool AddMesh(QString MeshFileName)
    {
        CerebrixZn* main = cxznMainWnd();
        if (MeshFileName.isEmpty() || !main)
            return false;
        const bool ok = main->addMesh(MeshFileName);
        processPendingEvents();
        return ok;
    }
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
    CXZNOpenGLView* surfaceView() const
    {
        CerebrixZnDoc* doc = document();
        return doc && doc->Has3DView ? openGLViewOf(doc->Linked3DView.data()) : nullptr;
    }
};

[[maybe_unused]] const bool kSurfaceCalls = registerDocumentScriptCalls<SurfaceScriptCalls>();

}  // namespace

#include "surface_script_calls.moc"
