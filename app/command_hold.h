#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// Every command of the main window (its menus, tool bars, the workspace
// buttons' menus, the plug-in and script entries, the volume tools' buttons,
// the context menus of the slice and 3D views, and the close questions of a
// window) runs inside a CommandHold over the window it works on: the front
// document window, or the front 3D window with the window of its document.
// Every modal dialog the command opens, the feedback questions included, ends
// as gone when that window closes (a script, a plug-in or a timer closes it).
//
// Where windows die: a document or 3D window closed by any route (its frame,
// File > Close, a script's Close(), a plug-in) while a hold is live or a
// nested event loop runs (a question, a chooser, a dialog, a menu) hides at
// once and leaves the workspace's lists, but it, its view and its document
// are deleted only once no hold is live and that loop has returned (from the
// event loop, so that no handler still on the stack meets them freed). A
// handler that goes on after a question takes guarded pointers before it and
// checks them after it (`hold.windowClosed()`, isDocumentClosedUnderCommand).
//
//   connectCommand(action, &QAction::triggered, this, &CerebrixZn::slotSingleStudyGLM);
//
//   const CommandHold hold(window);   // a close that asks first keeps its window meanwhile
//   if (!askToCloseChildWindow(window) || hold.windowClosed()) return;

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class CerebrixZn;
class QEvent;
class QWidget;
class DialogWatch;

class CommandHold
{
public:
    // Over the main window's front child window (none: holds nothing).
    CommandHold();
    // Over `childWindow` (an MDIWindow or MDIWindowOpenGL; none: nothing).
    explicit CommandHold(QWidget* childWindow);
    ~CommandHold();
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

    // True once a window this hold keeps was closed meanwhile.
    bool windowClosed() const;

private:
    QList<QPointer<QWidget>> m_windows;   // the window and its 2D or 3D partner
    std::unique_ptr<DialogWatch> m_documentWatch;
    std::unique_ptr<DialogWatch> m_viewWatch;
};

// For the main window's destroyChildWindow and a window's own close: while
// a hold is live or a nested event loop runs, `window` is hidden, taken out
// of the workspace (with a 3D window of its document) and deleted once
// neither is so; closed under a dialog, the dialogs over it end and the
// commands' later runs end as gone. True then (also for a window already
// waiting so); false when nothing runs and it may go at once.
bool closeWhenNothingRuns(CerebrixZn& mainWindow, QWidget* window);

// True while `window` waits, closed, for the holds and loops to end.
bool isClosedUnderCommand(const QWidget* window);

// Deletes `object` (a button, menu or entry a rebuild replaced) from the
// event loop once no command runs: at once outside a command, else after the
// outermost one has returned. A rebuild in a command's dialog may replace the
// very menu whose entry's command is still on the stack.
void deleteAfterCommands(QObject* object);
// True while a command (or a modeless window's input) runs inside a hold.
bool commandHoldsLive();
// The window the innermost live hold that holds one is over; none outside a hold.
QWidget* innermostHeldWindow();

// A modeless window that works on a document or a 3D view: what is done in
// it runs inside a CommandHold over the window that shows what `content`
// gives (a document or a 3D view it was opened over; none: no hold). Each
// click, wheel turn, key, shortcut and context menu delivered inside it, and
// each press of one of its buttons however it comes (QAbstractButton::click()
// from code, a mnemonic, accessibility): its buttons, actions, keys, lists
// and fields alike, so that a new button needs nothing of its own. A later
// call for the same window replaces its content. A window a command shows
// over what it works on gets this by itself.
//
//   holdInputOver(dlg, [doc = QPointer(doc)]() -> QObject* { return doc.data(); });
void holdInputOver(QWidget* window, std::function<QObject*()> content);
// What the front document or 3D window works on: its document, or its 3D view.
QObject* frontWindowContent();

// The application's notify wraps each delivery in one of these: an event
// for a holding window (above) is delivered once, as the toolkit delivers
// it, inside a hold over what that window works on.
class DeliveryHold
{
public:
    DeliveryHold(QObject* receiver, QEvent* event);
    ~DeliveryHold();
    DeliveryHold(const DeliveryHold&) = delete;
    DeliveryHold& operator=(const DeliveryHold&) = delete;

private:
    std::optional<CommandHold> m_hold;
    const QWidget* m_holdingWindow = nullptr;
};

namespace command_hold_detail {
inline const char* const kCommandsProperty = "cxznCommandSlots";
template <typename Slot>
QByteArray slotKey(Slot slot)
{
    return QByteArray(reinterpret_cast<const char*>(&slot), int(sizeof slot));
}
}  // namespace command_hold_detail

// The one way a command of the main window is connected to what triggers
// it: `command` (a member of `receiver`, or a callable) runs inside a
// CommandHold over the front window. `receiver` stays the sender's receiver,
// so a command that reads sender() still sees its entry.
template <typename Sender, typename Signal, typename Receiver, typename Command>
QMetaObject::Connection connectCommand(Sender* sender, Signal signal, Receiver* receiver, Command command)
{
    if constexpr (std::is_member_function_pointer_v<Command>) {
        // Which member runs, for the checks of a form's wiring.
        QList<QByteArray> keys = sender->property(command_hold_detail::kCommandsProperty).template value<QList<QByteArray>>();
        keys << command_hold_detail::slotKey(command);
        sender->setProperty(command_hold_detail::kCommandsProperty, QVariant::fromValue(keys));
    }
    return QObject::connect(sender, signal, receiver, [receiver, command] {
        const CommandHold hold;
        if constexpr (std::is_invocable_v<Command>)
            command();
        else
            std::invoke(command, receiver);
    });
}

// True when `sender` runs the member `slot` as a command (connectCommand).
template <typename Slot>
bool runsCommand(const QObject* sender, Slot slot)
{
    return sender
           && sender->property(command_hold_detail::kCommandsProperty)
                  .template value<QList<QByteArray>>()
                  .contains(command_hold_detail::slotKey(slot));
}
