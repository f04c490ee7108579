#include "app/command_hold.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_closing.h"
#include "foundation/feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A live hold: what it works on (a document or a 3D view) and the window it is over.
struct LiveHold {
    const CommandHold* hold = nullptr;
    QPointer<QObject> content;
    QPointer<QWidget> window;
};

struct HoldState {
    int depth = 0;                            // live holds, nested ones included
    std::vector<LiveHold> live;               // innermost last; a hold leaves its own entry
    std::vector<QPointer<QWidget>> waiting;   // closed while a hold or a nested loop ran, deleted once neither does
    std::vector<QPointer<QObject>> replaced;  // replaced under a command, deleted after the outermost one
    bool releaseDue = false;                  // a later look at what waits is planned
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

// The deliveries the application's notify is inside now (DeliveryHold).
int& deliveryDepth()
{
    static int depth = 0;
    return depth;
}

// True while an event loop runs inside a handler: a question, a chooser, a
// dialog, a menu, a loop of its own or events it processes itself. The
// handler that started it still holds what it worked on. (A window's input
// reaches its widget through a delivery to its native window first: two.)
bool nestedLoopRuns()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget()
           || QThread::currentThread()->loopLevel() > 1 || deliveryDepth() > 2;
}

// What waits is deleted once no hold is live and no nested loop runs (from
// the event loop, once every handler on the stack returned); while a loop
// runs, it is looked at again shortly.
void releaseWaiting()
{
    HoldState& s = state();
    std::erase_if(s.waiting, [](const QPointer<QWidget>& p) { return p.isNull(); });
    if (s.depth > 0 || (s.waiting.empty() && s.replaced.empty()))
        return;
    if (nestedLoopRuns() || deliveryDepth() > 1) {
        if (!s.releaseDue && qApp) {
            s.releaseDue = true;
            QTimer::singleShot(100, qApp, [] {
                state().releaseDue = false;
                releaseWaiting();
            });
        }
        return;
    }
    for (const QPointer<QWidget>& w : std::exchange(s.waiting, {}))
        deleteWindowLater(w);
    for (const QPointer<QObject>& o : std::exchange(s.replaced, {}))
        if (o)
            o->deleteLater();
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

// The deliveries that run inside a hold when they reach a holding window:
// its input, its context menus, and a button's own timers (a mnemonic's
// click comes from one, and so does a held button's repeat).
bool isHeldDelivery(const QObject* receiver, QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
        return true;
    case QEvent::Timer:
        return qobject_cast<const QAbstractButton*>(receiver) != nullptr;
    default:
        return false;
    }
}

// The holding windows whose delivery or button press runs inside a hold now, innermost last.
std::vector<const QWidget*>& holdingNow()
{
    static std::vector<const QWidget*> windows;
    return windows;
}

bool holdsNow(const QWidget* window)
{
    const std::vector<const QWidget*>& now = holdingNow();
    return std::find(now.begin(), now.end(), window) != now.end();
}

void leaveHoldingNow(const QWidget* window)
{
    std::vector<const QWidget*>& now = holdingNow();
    const auto it = std::find(now.rbegin(), now.rend(), window);
    if (it != now.rend())
        now.erase(std::next(it).base());
}

// The document or 3D window a holding window's hold is over now (none: no hold).
QWidget* heldWindowOf(const HoldingWindow& entry)
{
    return entry.content ? childWindowShowing(entry.content()) : nullptr;
}

// A press of a button that no input delivery holds (QAbstractButton::click()
// from code, an accessibility press): a hold from the press to the end of
// the click, which ends the same call (or the button's going).
class ButtonPressHold : public QObject
{
public:
    ButtonPressHold(QAbstractButton& button, const QWidget* holdingWindow, QWidget* heldWindow)
        : m_holdingWindow(holdingWindow), m_hold(heldWindow)
    {
        holdingNow().push_back(holdingWindow);
        // Connected now, so after every handler of the click.
        QObject::connect(&button, &QAbstractButton::clicked, this, [this] { delete this; },
                         Qt::SingleShotConnection);
        QObject::connect(&button, &QObject::destroyed, this, [this] { delete this; });
    }
    ~ButtonPressHold() override { leaveHoldingNow(m_holdingWindow); }

private:
    const QWidget* m_holdingWindow;
    CommandHold m_hold;
};

void pressedOutsideInput(QAbstractButton* button)
{
    const HoldingWindow* entry = holdingEntryOf(button);
    if (!entry || holdsNow(entry->window))
        return;   // in no holding window, or its input's delivery holds already
    if (QWidget* held = heldWindowOf(*entry))
        new ButtonPressHold(*button, entry->window, held);
}

const char* const kPressHeldProperty = "cxznPressHeld";

// Each button of a holding window holds its press however it comes.
void holdPressesOf(QAbstractButton* button)
{
    if (!button || button->property(kPressHeldProperty).toBool())
        return;
    button->setProperty(kPressHeldProperty, true);
    QObject::connect(button, &QAbstractButton::pressed, button, [button] { pressedOutsideInput(button); });
}

void holdPressesWithin(QWidget* window)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        holdPressesOf(b);
}

// A window a command shows over what it works on (not modal, not one of
// the main window's own) holds its input over that from now on.
void takeShownWindow(QObject* receiver)
{
    auto* window = qobject_cast<QWidget*>(receiver);
    const std::vector<LiveHold>& live = state().live;
    if (!window || !window->isWindow() || window->isModal() || live.empty() || !live.back().content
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
    it->shownOver = live.back().content;
    const QPointer<QWidget> guard(window);
    it->content = [guard]() -> QObject* {
        for (const HoldingWindow& h : holdingWindows())
            if (h.window == guard && h.shownOver && !isDocumentClosedUnderCommand(h.shownOver.data()))
                return h.shownOver.data();
        return frontWindowContent();
    };
    holdPressesWithin(window);
}

}  // namespace

DeliveryHold::DeliveryHold(QObject* receiver, QEvent* event)
{
    ++deliveryDepth();
    const QEvent::Type type = event->type();
    if (type == QEvent::Show)
        takeShownWindow(receiver);
    if (holdingWindows().empty())
        return;
    if (type == QEvent::Polish) {
        // A button made after its window was registered holds its presses too.
        if (auto* button = qobject_cast<QAbstractButton*>(receiver); button && holdingEntryOf(button))
            holdPressesOf(button);
        return;
    }
    if (!isHeldDelivery(receiver, type))
        return;
    const HoldingWindow* entry = holdingEntryOf(widgetOfInput(receiver));
    if (!entry || holdsNow(entry->window))
        return;   // in no holding window, or inside a delivery that holds already
    QWidget* held = heldWindowOf(*entry);
    if (!held)
        return;
    m_holdingWindow = entry->window;
    holdingNow().push_back(m_holdingWindow);
    m_hold.emplace(held);
}

DeliveryHold::~DeliveryHold()
{
    if (m_hold) {
        m_hold.reset();
        leaveHoldingNow(m_holdingWindow);
    }
    // Back in the event loop: what closed under the delivery may go.
    if (--deliveryDepth() == 0 && !state().waiting.empty())
        releaseWaiting();
}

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


void holdInputOver(QWidget* window, std::function<QObject*()> content)
{
    if (!window)
        return;
    std::vector<HoldingWindow>& windows = holdingWindows();
    std::erase_if(windows, [window](const HoldingWindow& h) { return h.window.isNull() || h.window == window; });
    windows.push_back({window, std::move(content)});
    holdPressesWithin(window);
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
    // A view's own commands may let go of all its meshes; only its window's going ends them.
    if (view)
        m_viewWatch = std::make_unique<DialogWatch>(view, DialogWatch::Until::ViewGoes);
    if (document)
        m_documentWatch = std::make_unique<DialogWatch>(document);
    state().live.push_back({this, view ? static_cast<QObject*>(view) : document,
                            m_windows.isEmpty() ? nullptr : m_windows.first()});
}

CommandHold::~CommandHold()
{
    m_documentWatch.reset();
    m_viewWatch.reset();
    HoldState& s = state();
    const auto own = std::find_if(s.live.rbegin(), s.live.rend(), [this](const LiveHold& h) { return h.hold == this; });
    if (own != s.live.rend())
        s.live.erase(std::next(own).base());
    --s.depth;
    // The outermost hold ended: what closed or was replaced under it goes.
    releaseWaiting();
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

QWidget* innermostHeldWindow()
{
    const std::vector<LiveHold>& live = state().live;
    for (auto it = live.rbegin(); it != live.rend(); ++it)
        if (it->window)
            return it->window.data();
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

bool closeWhenNothingRuns(CerebrixZn& main, QWidget* window)
{
    HoldState& s = state();
    if (contains(s.waiting, window))
        return true;
    if (s.depth == 0 && !nestedLoopRuns())
        return false;
    // A document's 3D window closes with it.
    QList<QWidget*> going{window};
    auto* documentWindow = qobject_cast<MDIWindow*>(window);
    if (documentWindow)
        if (MDIWindowOpenGL* scene = linkedSceneWindow(*documentWindow))
            going << scene;
    for (QWidget* w : going) {
        if (contains(s.waiting, w))
            continue;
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
    releaseWaiting();
    return true;
}
