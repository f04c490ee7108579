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
//   const DialogWatch watch(viewOfScene(service.scene()), dlg);
//   const int result = runDialogOver(*dlg, watch).result;
//   if (watch.viewLetGo()) { delete dlg; return; }   // nothing of the view is read
//
//   const DialogWatch watch(this);   // in a view command whose dialog a helper makes
//   runSomeOptions(cxznMainWnd(), m_scene.view, [this, &watch] { if (!watch.viewLetGo()) refreshWindow(); });
//
//   const DialogWatch watch(doc);   // a timer's or a queued signal's dialogs on a 2D document
//   if (!runDialogOver(dlg, watch).accepted()) return;
//
// A command's hold (app/command_hold.h) watches its document and its view's
// end already: inside it, a dialog over the document needs runDialogOver(dlg,
// doc) alone. A watch of its own is for what the hold does not see
// (foundation/README.md), for a 3D view's meshes, and for a caller that tells
// the document's going (documentGone) apart from the program's close.
//
// While a watch lives, every dialog run inside its scope (also by a helper
// that knows only a parent window) ends as gone once what it watches went.
//
// The watch reads neither the document's nor the view's header: their types
// turn into the QObject watched where the call is made, and a 3D view says
// itself when it lets go of all its meshes (endMeshWatchesOf). viewOfScene
// and viewOfMesh are in surface/view/cxzn_opengl_view.h.

#include "foundation/modal_dialog_run.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>

class CerebrixZnDoc;
class CXZNOpenGLView;
class QDialog;

class DialogWatch
{
public:
    // Watches `view` (none: nothing to watch) for `dialog`.
    template <class View = CXZNOpenGLView>
    DialogWatch(std::type_identity_t<View>* view, QDialog* dialog)
        : DialogWatch(static_cast<QObject*>(view), Kind::ViewDialog, dialog)
    {
    }
    // For the modal dialogs a command of the view opens from now on, which
    // it does not hold itself: they end, innermost first. A command whose
    // dialogs load meshes themselves watches for the view's end alone.
    enum class Until { ViewOrMeshesGo, ViewGoes };
    template <class View = CXZNOpenGLView>
    explicit DialogWatch(std::type_identity_t<View>* view, Until until = Until::ViewOrMeshesGo)
        : DialogWatch(static_cast<QObject*>(view), until == Until::ViewGoes ? Kind::ViewGoes : Kind::ViewOrMeshesGo, nullptr)
    {
    }
    // The same for a command on a 2D document: its modal dialogs end when the
    // document goes with its window.
    template <class Document = CerebrixZnDoc>
    explicit DialogWatch(std::type_identity_t<Document>* document)
        : DialogWatch(static_cast<QObject*>(document), Kind::Document, nullptr)
    {
    }
    ~DialogWatch();
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;

    // True once the view went or let go of all its meshes.
    bool viewLetGo() const { return *m_letGo; }
    // True once the watched document went.
    bool documentGone() const { return *m_letGo; }

    // For the run helper: the flag and the view or document watched.
    const std::shared_ptr<bool>& letGoFlag() const { return m_letGo; }
    QObject* holder() const { return m_holder.data(); }

private:
    enum class Kind { ViewDialog, ViewOrMeshesGo, ViewGoes, Document };
    DialogWatch(QObject* holder, Kind kind, QDialog* dialog);

    friend void endWatchesOf(const QObject* holder);
    friend void endMeshWatchesOf(const QObject* view);

    std::shared_ptr<bool> m_letGo;
    QMetaObject::Connection m_connection;
    QPointer<QObject> m_holder;   // the view or document watched
    Kind m_kind;
    std::function<void()> m_end;   // what the watched object's going does
};

// Ends, as if `holder` (a document or a 3D view) went, every live watch over
// it and the dialogs they end: for a window that closes while a command still
// holds it, so that its document and view are deleted only after the command.
void endWatchesOf(const QObject* holder);

// A 3D view lets go of all its meshes (also first in its destructor): the
// watches over it that end with its meshes end, and their dialogs.
void endMeshWatchesOf(const QObject* view);

// Runs `dialog` modally over what it holds: a 2D document (its window going
// ends the dialog), a 3D view (the view going or letting go of its meshes),
// or the outer watch of a command. The dialog and every modal dialog opened
// from it end, innermost first, when that goes or when the program closes
// (Quit), and the run says so: the caller then uses nothing it held.
[[nodiscard]] DialogRun runDialogOver(QDialog& dialog, const DialogWatch& watch);
template <class Document = CerebrixZnDoc>
[[nodiscard]] DialogRun runDialogOver(QDialog& dialog, std::type_identity_t<Document>* document)
{
    const DialogWatch watch(document);
    return runModalDialog(dialog, ModalHold{"document", watch.holder(), watch.letGoFlag()});
}
template <class View = CXZNOpenGLView, class KeptApartFromTheDocumentRun = void>
[[nodiscard]] DialogRun runDialogOver(QDialog& dialog, std::type_identity_t<View>* view)
{
    const DialogWatch watch(view, DialogWatch::Until::ViewOrMeshesGo);
    return runModalDialog(dialog, ModalHold{"view", watch.holder(), watch.letGoFlag()});
}
// (Over a window that holds what the dialog works on: runDialogOver in
// foundation/modal_dialog_run.h.)
// True once a watch has ended `dialog` with its view: code of the dialog that
// ran a chooser of its own meanwhile reads nothing of the view.
bool dialogLetGoOfView(const QDialog* dialog);
