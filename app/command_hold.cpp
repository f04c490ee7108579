#include "app/command_hold.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_closing.h"
#include "foundation/feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QMdiSubWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct HoldState {
    int depth = 0;                            // live holds, nested ones included
    std::vector<QPointer<QWidget>> held;      // one entry per hold and window
    std::vector<QPointer<QWidget>> waiting;   // closed under a command, deleted after the outermost one
    std::vector<QPointer<QObject>> replaced;  // replaced under a command, deleted after the outermost one
};

HoldState& state()
{
    static HoldState s;
    return s;
}

bool contains(const std::vector<QPointer<QWidget>>& list, const QWidget* w)
{
    return w && std::any_of(list.begin(), list.end(), [w](const QPointer<QWidget>& p) { return p.data() == w; });
}

// The 3D window whose view is the linked view of a 2D window's document.
MDIWindowOpenGL* linkedSceneWindow(const MDIWindow& window)
{
    CerebrixZn* main = cxznMainWnd();
    if (!main || !window.doc || !window.doc->Has3DView || !window.doc->Linked3DView)
        return nullptr;
    for (QWidget* w : main->workspaceZN()->childWindows()) {
        auto* scene = qobject_cast<MDIWindowOpenGL*>(w);
        if (scene && scene->glView && scene->glView.data() == window.doc->Linked3DView.data())
            return scene;
    }
    return nullptr;
}

// The 2D window of a 3D window's document.
MDIWindow* ownerWindow(const MDIWindowOpenGL& scene)
{
    CerebrixZn* main = cxznMainWnd();
    if (!main || !scene.associatedDoc)
        return nullptr;
    for (QWidget* w : main->workspaceZN()->childWindows()) {
        auto* window = qobject_cast<MDIWindow*>(w);
        if (window && window->doc == scene.associatedDoc)
            return window;
    }
    return nullptr;
}

// Deleted from the event loop, once every handler on the stack (a close
// event, a context menu, the command's own caller) has returned.
void deleteWindowLater(QWidget* window)
{
    deleteChildWindow(window, WindowDeletion::Later);
}

// Takes a closed window out of the workspace: hidden, in no list, still alive.
void setAside(CerebrixZn& main, QWidget* window)
{
    QWidget* frame = window->parentWidget();
    auto* mdiFrame = qobject_cast<QMdiSubWindow*>(frame);
    if (!mdiFrame) {
        window->hide();
        return;
    }
    mdiFrame->hide();
    main.workspaceZN()->removeSubWindow(mdiFrame);
    mdiFrame->setParent(&main);   // the main window's end takes it along
    mdiFrame->hide();
}

}  // namespace

CommandHold::CommandHold() : CommandHold(cxznMainWnd() ? cxznMainWnd()->workspaceZN()->activeChildWindow() : nullptr)
{
}

CommandHold::CommandHold(QWidget* childWindow)
{
    ++state().depth;
    CerebrixZnDoc* document = nullptr;
    CXZNOpenGLView* view = nullptr;
    if (auto* window = qobject_cast<MDIWindow*>(childWindow)) {
        m_windows << window;
        if (MDIWindowOpenGL* scene = linkedSceneWindow(*window))
            m_windows << scene;
        document = window->doc;
    } else if (auto* scene = qobject_cast<MDIWindowOpenGL*>(childWindow)) {
        m_windows << scene;
        if (MDIWindow* owner = ownerWindow(*scene))
            m_windows << owner;
        document = scene->associatedDoc;
        view = openGLViewOf(scene->glView);
    }
    for (const QPointer<QWidget>& w : std::as_const(m_windows))
        state().held.push_back(w);
    // A view's own commands may let go of all its meshes; only its window's going ends them.
    if (view)
        m_viewWatch = std::make_unique<ViewDialogWatch>(view, ViewDialogWatch::Until::ViewGoes);
    if (document)
        m_documentWatch = std::make_unique<ViewDialogWatch>(document);
}

CommandHold::~CommandHold()
{
    m_documentWatch.reset();
    m_viewWatch.reset();
    HoldState& s = state();
    for (const QPointer<QWidget>& w : std::as_const(m_windows)) {
        auto it = std::find_if(s.held.begin(), s.held.end(), [&w](const QPointer<QWidget>& p) { return p == w; });
        if (it != s.held.end())
            s.held.erase(it);
    }
    std::erase_if(s.held, [](const QPointer<QWidget>& p) { return p.isNull(); });
    std::erase_if(s.waiting, [](const QPointer<QWidget>& p) { return p.isNull(); });
    if (--s.depth > 0)
        return;
    // The outermost command returned: the windows closed under it go now,
    // and what was replaced under it.
    for (const QPointer<QWidget>& w : s.waiting)
        deleteWindowLater(w);
    for (const QPointer<QObject>& o : std::exchange(s.replaced, {}))
        if (o)
            o->deleteLater();
}

bool CommandHold::windowClosed() const
{
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [](const QPointer<QWidget>& w) { return w.isNull() || isClosedUnderCommand(w); });
}

bool isClosedUnderCommand(const QWidget* window)
{
    return contains(state().waiting, window);
}

void deleteAfterCommands(QObject* object)
{
    if (!object)
        return;
    HoldState& s = state();
    if (s.depth > 0)
        s.replaced.emplace_back(object);
    else
        object->deleteLater();
}

bool closeWhileCommandHolds(CerebrixZn& main, QWidget* window)
{
    HoldState& s = state();
    if (contains(s.waiting, window))
        return true;
    if (!contains(s.held, window))
        return false;
    // A document's 3D window closes with it.
    QList<QWidget*> going{window};
    auto* documentWindow = qobject_cast<MDIWindow*>(window);
    if (documentWindow)
        if (MDIWindowOpenGL* scene = linkedSceneWindow(*documentWindow))
            going << scene;
    for (QWidget* w : going) {
        s.waiting.push_back(w);
        setAside(main, w);
    }
    // Closed under a dialog (by a script, a plug-in, a timer), the dialogs
    // over what closed end now, as they would with its deletion, and the
    // command's later runs end as gone. A command that closes its own window
    // from its code goes on as it would have.
    const bool underDialog = QApplication::activeModalWidget() != nullptr;
    for (QWidget* w : going) {
        const QPointer<QWidget> alive(w);
        if (auto* scene = qobject_cast<MDIWindowOpenGL*>(w); scene && underDialog)
            endWatchesOf(openGLViewOf(scene->glView));
        if (auto* docWindow = qobject_cast<MDIWindow*>(alive.data())) {
            markDocumentClosedUnderCommand(docWindow->doc);
            if (underDialog)
                endWatchesOf(docWindow->doc);
        }
    }
    main.checkDialogsDelayed();
    main.updateWorkspaceItemsDelayed();
    return true;
}
