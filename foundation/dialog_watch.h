#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// The one way to run a modal dialog: runDialogOver(dialog, what it holds)
// and runDialogHoldingNothing(dialog). No other code calls QDialog::exec.
//
//   SomeDlg dlg(cxznMainWnd());
//   if (!runDialogOver(dlg, doc).accepted()) return;   // cancelled, or doc gone with its window
//
// A dialog that works on a 3D view's meshes ends (as cancelled) when the
// view goes or lets go of all its meshes, as the dipole properties dialog
// does, so that neither its buttons nor its opener read what the view held.
//
//   const QPointer<SomeDlg> dlg = new SomeDlg(cxznMainWnd());
//   const ViewDialogWatch watch(viewOfScene(service.scene()), dlg);
//   const int result = runDialogOver(*dlg, watch).result;
//   if (watch.viewLetGo()) { delete dlg; return; }   // nothing of the view is read
//
//   const ViewDialogWatch watch(this);   // in a view command whose dialog a helper makes
//   runSomeOptions(cxznMainWnd(), m_scene.view, [this, &watch] { if (!watch.viewLetGo()) refreshWindow(); });
//
//   const ViewDialogWatch watch(doc);   // a command on a 2D document: its dialogs end with the document
//   if (!runDialogOver(dlg, watch).accepted()) return;
//
// While a watch lives, every dialog run inside its scope (also by a helper
// that knows only a parent window) ends as gone once what it watches went.

#include "foundation/modal_dialog_run.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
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

    // For the run helper: the flag and the view or document watched.
    const std::shared_ptr<bool>& letGoFlag() const { return m_letGo; }
    QObject* holder() const { return m_holder.data(); }

private:
    friend void endWatchesOf(const QObject* holder);

    std::shared_ptr<bool> m_letGo;
    QMetaObject::Connection m_connection;
    QPointer<QObject> m_holder;   // the view or document watched
    std::function<void()> m_end;   // what the watched object's going does
};

// Ends, as if `holder` (a document or a 3D view) went, every live watch over
// it and the dialogs they end: for a window that closes while a command still
// holds it, so that its document and view are deleted only after the command.
void endWatchesOf(const QObject* holder);

// Runs `dialog` modally over what it holds: a 2D document (its window going
// ends the dialog), a 3D view (the view going or letting go of its meshes),
// or the outer watch of a command. The dialog and every modal dialog opened
// from it end, innermost first, when that goes or when the program closes
// (Quit), and the run says so: the caller then uses nothing it held.
[[nodiscard]] DialogRun runDialogOver(QDialog& dialog, CerebrixZnDoc* document);
[[nodiscard]] DialogRun runDialogOver(QDialog& dialog, CXZNOpenGLView* view);
[[nodiscard]] DialogRun runDialogOver(QDialog& dialog, const ViewDialogWatch& watch);
// (Over a window that holds what the dialog works on: runDialogOver in
// foundation/modal_dialog_run.h.)
// True once a watch has ended `dialog` with its view: code of the dialog that
// ran a chooser of its own meanwhile reads nothing of the view.
bool dialogLetGoOfView(const QDialog* dialog);

// The 3D view that shows `scene`, or none.
CXZNOpenGLView* viewOfScene(const SurfaceScene& scene);

// The 3D view that holds `mesh`, or none (none for no mesh).
CXZNOpenGLView* viewOfMesh(const SurfaceMesh* mesh);
