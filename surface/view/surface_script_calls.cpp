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

    CXZNOpenGLView* surfaceView() const
    {
        CerebrixZnDoc* doc = document();
        return doc && doc->Has3DView ? openGLViewOf(doc->Linked3DView.data()) : nullptr;
    }
};

[[maybe_unused]] const bool kSurfaceCalls = registerDocumentScriptCalls<SurfaceScriptCalls>();

}  // namespace

#include "surface_script_calls.moc"
