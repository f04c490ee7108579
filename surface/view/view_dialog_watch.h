#pragma once
// A dialog that works on a 3D view's meshes ends (as cancelled) when the
// view goes or lets go of all its meshes, as the dipole properties dialog
// does, so that neither its buttons nor its opener read what the view held.
//
//   const QPointer<SomeDlg> dlg = new SomeDlg(cxznMainWnd());
//   const ViewDialogWatch watch(viewOfScene(service.scene()), dlg);
//   const int result = dlg->exec();
//   if (watch.viewLetGo()) { delete dlg; return; }   // nothing of the view is read
//
//   const ViewDialogWatch watch(this);   // in a view command whose dialog a helper makes
//   runSomeOptions(cxznMainWnd(), m_scene.view, [this, &watch] { if (!watch.viewLetGo()) refreshWindow(); });
//
//   const ViewDialogWatch watch(doc);   // a command on a 2D document: its dialogs end with the document
//   if (dlg.exec() != QDialog::Accepted || watch.documentGone()) return;

#include <QMetaObject>

#include <memory>

class CerebrixZnDoc;
class CXZNOpenGLView;
class QDialog;
class SurfaceScene;
struct SurfaceMesh;

class ViewDialogWatch
{
public:
    // Watches `view` (none: nothing to watch) for `dialog`.
    ViewDialogWatch(CXZNOpenGLView* view, QDialog* dialog);
    // For the modal dialogs a command of the view opens from now on, which
    // it does not hold itself: they end, innermost first. A command whose
    // dialogs load meshes themselves watches for the view's end alone.
    enum class Until { ViewOrMeshesGo, ViewGoes };
    explicit ViewDialogWatch(CXZNOpenGLView* view, Until until = Until::ViewOrMeshesGo);
    // The same for a command on a 2D document: its modal dialogs end when the
    // document goes with its window.
    explicit ViewDialogWatch(CerebrixZnDoc* document);
    ~ViewDialogWatch();
    ViewDialogWatch(const ViewDialogWatch&) = delete;
    ViewDialogWatch& operator=(const ViewDialogWatch&) = delete;

    // True once the view went or let go of all its meshes.
    bool viewLetGo() const { return *m_letGo; }
    // True once the watched document went.
    bool documentGone() const { return *m_letGo; }

private:
    std::shared_ptr<bool> m_letGo;
    QMetaObject::Connection m_connection;
};

// True once a watch has ended `dialog` with its view: code of the dialog that
// ran a chooser of its own meanwhile reads nothing of the view.
bool dialogLetGoOfView(const QDialog* dialog);

// The 3D view that shows `scene`, or none.
CXZNOpenGLView* viewOfScene(const SurfaceScene& scene);

// The 3D view that holds `mesh`, or none (none for no mesh).
CXZNOpenGLView* viewOfMesh(const SurfaceMesh* mesh);
