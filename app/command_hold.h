#pragma once
// Every command of the main window (its menus, tool bars, the workspace
// buttons' menus, the plug-in and script entries, the volume tools' buttons,
// the context menus of the slice and 3D views, and the close questions of a
// window) runs inside a CommandHold over the window it works on: the front
// document window, or the front 3D window with the window of its document. Every modal dialog the command opens, the
// feedback questions included, ends as gone when that window closes (a
// script, a plug-in or a timer closes it). The window then hides at once and
// leaves the workspace's lists, but it, its view and its document are deleted
// only once the outermost command has returned (from the event loop, so that
// no handler still on the stack meets them freed): a command that goes on
// after such a question touches no freed memory.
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
#include <type_traits>

class CerebrixZn;
class QWidget;
class ViewDialogWatch;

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
    std::unique_ptr<ViewDialogWatch> m_documentWatch;
    std::unique_ptr<ViewDialogWatch> m_viewWatch;
};

// For the main window's destroyChildWindow: when a live command holds
// `window`, it is hidden, taken out of the workspace (with a 3D window of its
// document) and deleted once the outermost command returned; closed under a
// dialog, the dialogs over it end and the command's later runs end as gone.
// True then (also for a window already waiting so).
bool closeWhileCommandHolds(CerebrixZn& mainWindow, QWidget* window);

// True while `window` waits, closed, for its command to return.
bool isClosedUnderCommand(const QWidget* window);

// Deletes `object` (a button, menu or entry a rebuild replaced) from the
// event loop once no command runs: at once outside a command, else after the
// outermost one has returned. A rebuild in a command's dialog may replace the
// very menu whose entry's command is still on the stack.
void deleteAfterCommands(QObject* object);
// True while a command (or a modeless window's input) runs inside a hold.
bool commandHoldsLive();
// True while a live hold keeps `childWindow` (a document or 3D window).
bool isHeldByCommand(const QWidget* childWindow);
// The window the innermost live hold that holds one is over; none outside a hold.
QWidget* innermostHeldWindow();

// A modeless window that works on a document or a 3D view: every click,
// wheel turn, key and shortcut delivered inside it (its buttons, actions,
// keys, lists and fields alike, so that a new button needs nothing of its
// own) runs inside a CommandHold over the window that shows what `content`
// gives at that moment (a document or a 3D view; none: no hold). A later
// call for the same window replaces its content.
//
//   holdInputOver(dlg, [dlg]() -> QObject* { return dlg->doc; });
void holdInputOver(QWidget* window, std::function<QObject*()> content);
// What the front document or 3D window works on: its document, or its 3D view.
QObject* frontWindowContent();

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
