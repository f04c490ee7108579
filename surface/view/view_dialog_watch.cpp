/*
 * Ends modal dialogs when the view or document they work on goes, and lets their openers find that
 * out. Each watch shares a flag with its ending function, which a signal or endWatchesOf can call;
 * the flag is set and the dialogs are closed. Live watches are listed in order of construction,
 * and the runDialogOver overloads pass the flag on to the modal run.
 */
#include "foundation/dialog_watch.h"

#include "document/cerebrix_zn_doc.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

namespace {
const char* const kLetGoProperty = "cxznViewLetGo";

std::function<void()> dialogsEnder(const std::shared_ptr<bool>& letGo)
{
    return modalDialogsEnder(letGo, kLetGoProperty);
}

// The watches alive now, for endWatchesOf.
std::vector<ViewDialogWatch*>& liveWatches()
{
    static std::vector<ViewDialogWatch*> watches;
    return watches;
}
}  // namespace

// Without a view or dialog the watch is still listed and holds its flag, but it has no ending
// function and the flag stays false.
ViewDialogWatch::ViewDialogWatch(CXZNOpenGLView* view, QDialog* dialog)
    : m_letGo(std::make_shared<bool>(false)), m_holder(view)
{
    enterModalHold(m_letGo);
    liveWatches().push_back(this);
    if (!view || !dialog)
        return;
    const QPointer<QDialog> guarded(dialog);
    // Captures the flag by shared ownership and the dialog by guarded pointer, not the watch
    // itself, so it stays valid if either is destroyed first.
    m_end = [letGo = m_letGo, guarded] {
        *letGo = true;
        if (!guarded)
            return;
        // Set before reject, so code that runs on the rejection already sees it through
        // dialogLetGoOfView.
        guarded->setProperty(kLetGoProperty, true);
        guarded->reject();
    };
    m_connection = QObject::connect(view, &CXZNOpenGLView::meshGoingAway, dialog, [end = m_end](int meshIndex) {
        // A negative index stands for all meshes: 2 leaves the dialog open, -1 ends it.
        if (meshIndex < 0)
            end();
    });
}

ViewDialogWatch::ViewDialogWatch(CXZNOpenGLView* view, Until until)
    : m_letGo(std::make_shared<bool>(false)), m_holder(view)
{
    enterModalHold(m_letGo);
    liveWatches().push_back(this);
    if (!view)
        return;
    const auto endDialogs = dialogsEnder(m_letGo);
    m_end = endDialogs;
    // Here letting go of the meshes does not set the flag; the view's destruction does.
    if (until == Until::ViewGoes) {
        m_connection = QObject::connect(view, &QObject::destroyed, qApp, endDialogs);
        return;
    }
    // The view's destructor says first that all its meshes go.
    m_connection = QObject::connect(view, &CXZNOpenGLView::meshGoingAway, view, [endDialogs](int meshIndex) {
        if (meshIndex < 0)
            endDialogs();
    });
}

ViewDialogWatch::ViewDialogWatch(CerebrixZnDoc* document)
    : m_letGo(std::make_shared<bool>(false)), m_holder(document)
{
    enterModalHold(m_letGo);
    liveWatches().push_back(this);
    if (!document)
        return;
    m_end = dialogsEnder(m_letGo);
    m_connection = QObject::connect(document, &QObject::destroyed, qApp, m_end);
}

ViewDialogWatch::~ViewDialogWatch()
{
    // The signal's receiver can outlive the watch, so a connection left in place could still end
    // dialogs later.
    QObject::disconnect(m_connection);
    std::erase(liveWatches(), this);
    leaveModalHold(m_letGo);
}

void endWatchesOf(const QObject* holder)
{
    if (!holder)
        return;
    // Outermost first: each ender closes the dialogs opened after its watch.
    std::vector<std::function<void()>> ends;
    for (ViewDialogWatch* watch : liveWatches())
        if (watch->holder() == holder && watch->m_end && !watch->viewLetGo())
            ends.push_back(watch->m_end);
    // Run from a copy, because an ender may run code that creates or destroys watches and so
    // changes the list.
    for (const auto& end : ends)
        end();
}

DialogRun runDialogOver(QDialog& dialog, CerebrixZnDoc* document)
{
    const ViewDialogWatch watch(document);
    return runModalDialog(dialog, ModalHold{"document", document, watch.letGoFlag()});
}

DialogRun runDialogOver(QDialog& dialog, CXZNOpenGLView* view)
{
    const ViewDialogWatch watch(view, ViewDialogWatch::Until::ViewOrMeshesGo);
    return runModalDialog(dialog, ModalHold{"view", view, watch.letGoFlag()});
}

// Uses the caller's watch, which outlives the run, so the caller can still ask viewLetGo() before
// touching the view.
DialogRun runDialogOver(QDialog& dialog, const ViewDialogWatch& watch)
{
    return runModalDialog(dialog, ModalHold{"watch", watch.holder(), watch.letGoFlag()});
}

bool dialogLetGoOfView(const QDialog* dialog)
{
    return dialog && dialog->property(kLetGoProperty).toBool();
}

CXZNOpenGLView* viewOfScene(const SurfaceScene& scene)
{
    // Compares addresses, so a copy of a view's scene finds no view.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<CXZNOpenGLView*>(w); view && &view->scene() == &scene)
            return view;
    return nullptr;
}

CXZNOpenGLView* viewOfMesh(const SurfaceMesh* mesh)
{
    if (!mesh)
        return nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<CXZNOpenGLView*>(w)) {
            const auto& meshes = view->scene().meshes;
            // Tests whether the address lies in the view's mesh array, end excluded: with three
            // meshes, the third matches and the position after it does not.
            if (mesh >= meshes.data() && mesh < meshes.data() + meshes.size())
                return view;
        }
    return nullptr;
}
