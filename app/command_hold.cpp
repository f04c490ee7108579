#include "app/command_hold.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_closing.h"
#include "foundation/feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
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
    std::vector<QPointer<QObject>> contents;  // what each live hold works on (a document or a 3D view), innermost last
    std::vector<QPointer<QWidget>> windows;   // the window each live hold is over, innermost last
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

// The document or 3D window that shows `content` (a document or a 3D view).
QWidget* childWindowShowing(const QObject* content)
{
    CerebrixZn* main = cxznMainWnd();
    if (!main || !content)
        return nullptr;
    QWidget* scene = nullptr;
    for (QWidget* w : main->workspaceZN()->childWindows()) {
        if (auto* window = qobject_cast<MDIWindow*>(w); window && window->doc == content)
            return window;
        if (auto* s = qobject_cast<MDIWindowOpenGL*>(w)) {
            if (s->glView && static_cast<const QObject*>(s->glView.data()) == content)
                return s;
            if (!scene && s->associatedDoc == content)
                scene = s;   // a document shown only in its 3D window
        }
    }
    return scene;
}

struct HoldingWindow {
    QPointer<QWidget> window;
    std::function<QObject*()> content;
    QPointer<QObject> shownOver;   // a window a command showed: what that command worked on
    bool taken = false;            // taken when a command showed it (not by holdInputOver)
};

std::vector<HoldingWindow>& holdingWindows()
{
    static std::vector<HoldingWindow> windows;
    return windows;
}

const HoldingWindow* holdingEntryOf(const QWidget* widget)
{
    std::vector<HoldingWindow>& windows = holdingWindows();
    std::erase_if(windows, [](const HoldingWindow& h) { return h.window.isNull(); });
    for (const QWidget* w = widget; w; w = w->parentWidget())
        for (const HoldingWindow& h : windows)
            if (h.window.data() == w)
                return &h;
    return nullptr;
}

// The widget an input event goes to: the widget itself, the widget of an
// action or a shortcut, or the nearest widget above the object.
const QWidget* widgetOfInput(const QObject* receiver)
{
    if (auto* action = qobject_cast<const QAction*>(receiver))
        for (QObject* o : action->associatedObjects())
            if (auto* w = qobject_cast<QWidget*>(o))
                return w;
    for (const QObject* o = receiver; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o);
    return nullptr;
}

bool isCommandInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

// Delivers the input of a holding window once more, inside a hold over the
// window of what it works on; the first delivery then ends.
class InputHoldFilter : public QObject
{
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            takeShownWindow(receiver);
        if (!isCommandInput(event->type()))
            return false;
        const HoldingWindow* entry = holdingEntryOf(widgetOfInput(receiver));
        if (!entry || std::find(m_delivering.begin(), m_delivering.end(), entry->window) != m_delivering.end())
            return false;   // in no holding window, or this is the delivery inside the hold
        QWidget* childWindow = entry->content ? childWindowShowing(entry->content()) : nullptr;
        if (!childWindow)
            return false;
        const CommandHold hold(childWindow);
        m_delivering.push_back(entry->window);
        QCoreApplication::sendEvent(receiver, event);
        m_delivering.pop_back();
        event->accept();   // delivered, propagation included
        return true;
    }

private:
    // A window a command shows over what it works on (not modal, not one of
    // the main window's own) holds its input over that from now on.
    static void takeShownWindow(QObject* receiver)
    {
        auto* window = qobject_cast<QWidget*>(receiver);
        const std::vector<QPointer<QObject>>& contents = state().contents;
        if (!window || !window->isWindow() || window->isModal() || contents.empty() || !contents.back()
            || window == cxznMainWnd())
            return;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
            return;
        std::vector<HoldingWindow>& windows = holdingWindows();
        auto it = std::find_if(windows.begin(), windows.end(), [window](const HoldingWindow& h) { return h.window == window; });
        if (it != windows.end() && !it->taken)
            return;   // it says itself what it works on
        if (it == windows.end())
            it = windows.insert(windows.end(), HoldingWindow{window, {}, {}, true});
        // Shown again by a command, over what that one works on; once that
        // went or closed, the front window's.
        it->shownOver = contents.back();
        const QPointer<QWidget> guard(window);
        it->content = [guard]() -> QObject* {
            for (const HoldingWindow& h : holdingWindows())
                if (h.window == guard && h.shownOver && !isDocumentClosedUnderCommand(h.shownOver.data()))
                    return h.shownOver.data();
            return frontWindowContent();
        };
    }

    std::vector<QPointer<QWidget>> m_delivering;   // windows whose input is being delivered inside a hold
};

}  // namespace

QObject* frontWindowContent()
{
    CerebrixZn* main = cxznMainWnd();
    QWidget* front = main ? main->workspaceZN()->activeChildWindow() : nullptr;
    if (auto* scene = qobject_cast<MDIWindowOpenGL*>(front))
        return scene->glView.data();
    if (auto* window = qobject_cast<MDIWindow*>(front))
        return window->document();
    return nullptr;
}

namespace {

void installInputHoldFilter()
{
    static QPointer<InputHoldFilter> filter;
    if (!filter && qApp) {
        filter = new InputHoldFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

}  // namespace

void holdInputOver(QWidget* window, std::function<QObject*()> content)
{
    if (!window)
        return;
    installInputHoldFilter();
    std::vector<HoldingWindow>& windows = holdingWindows();
    std::erase_if(windows, [window](const HoldingWindow& h) { return h.window.isNull() || h.window == window; });
    windows.push_back({window, std::move(content)});
}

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
    installInputHoldFilter();
    state().contents.push_back(view ? static_cast<QObject*>(view) : document);
    state().windows.push_back(m_windows.isEmpty() ? nullptr : m_windows.first());
}

CommandHold::~CommandHold()
{
    m_documentWatch.reset();
    m_viewWatch.reset();
    HoldState& s = state();
    s.contents.pop_back();
    s.windows.pop_back();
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

bool commandHoldsLive()
{
    return state().depth > 0;
}

bool isHeldByCommand(const QWidget* childWindow)
{
    return contains(state().held, childWindow);
}

QWidget* innermostHeldWindow()
{
    const std::vector<QPointer<QWidget>>& windows = state().windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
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
