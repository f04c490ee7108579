// The main window's application-wide event filter: the process-wide input
// flags and the shortcuts that work whatever window has the focus. (The
// workspace's own filter handles the size-keeping resize of document windows
// and the window-state changes of the active one.)
#include "app/cerebrix_zn.h"

#include "app/input_shortcuts.h"
#include "app/shell_globals.h"
#include "app/workspace_windows.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// A press clears the release copies and adds the held modifiers (set only, never cleared here).
void notePressedModifiers(Qt::KeyboardModifiers mods)
{
    g_CtrlReleaseKey = false;
    g_ShiftReleaseKey = false;
    g_AltReleaseKey = false;
    g_ShiftKey = g_ShiftKey || mods.testFlag(Qt::ShiftModifier);
    g_CtrlKey = g_CtrlKey || mods.testFlag(Qt::ControlModifier);
    g_AltKey = g_AltKey || mods.testFlag(Qt::AltModifier);
}

// A release remembers which modifiers were held during the gesture and forgets them.
void noteReleasedModifiers()
{
    g_CtrlReleaseKey = g_CtrlKey;
    g_ShiftReleaseKey = g_ShiftKey;
    g_AltReleaseKey = g_AltKey;
    g_CtrlKey = false;
    g_ShiftKey = false;
    g_AltKey = false;
}

// The flag of one mouse button, or null for the others.
bool* mouseButtonFlag(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return &g_LeftMouseIsDown;
    case Qt::RightButton: return &g_RightMouseIsDown;
    case Qt::MiddleButton: return &g_MidMouseIsDown;
    default: return nullptr;
    }
}

// Real input passes the application-wide filter several times: first for the
// toolkit's window, then for the widget and each parent it propagates to. The
// copies keep the event's time stamp, so a repeat of the last event taken is
// skipped; otherwise a release would copy the already cleared modifier flags.
bool isRepeatedDelivery(const QInputEvent& event, int buttonOrKey)
{
    struct Seen
    {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        int buttonOrKey = 0;
        unsigned modifiers = 0;
    };
    static Seen last;
    const Seen now{event.type(), event.timestamp(), buttonOrKey, event.modifiers().toInt()};
    if (now.type == last.type && now.timestamp == last.timestamp && now.buttonOrKey == last.buttonOrKey &&
        now.modifiers == last.modifiers)
        return true;
    last = now;
    return false;
}

// Text entry has the focus: line edits and combo boxes (derived classes
// included), exactly a plain text edit or tree widget, or any widget whose
// object name contains "editor".
bool textEntryHasFocus()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QComboBox*>(focus))
        return true;
    const QLatin1String className(focus->metaObject()->className());
    if (className == QLatin1String("QTextEdit") || className == QLatin1String("QTreeWidget"))
        return true;
    return focus->objectName().contains(QLatin1String("editor"));
}

// Calls a main-window slot by name when the window has it (the region-of-interest
// command arrives with its own part).
bool invokeIfPresent(QObject* target, const char* signature, const char* name)
{
    if (target->metaObject()->indexOfMethod(signature) < 0)
        return false;
    return QMetaObject::invokeMethod(target, name);
}

}  // namespace

bool CerebrixZn::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (m_workspace && watched == m_workspace->viewport())
            updateWorkspaceBackground();
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (isRepeatedDelivery(*mouse, mouse->button()))
            break;
        if (bool* flag = mouseButtonFlag(mouse->button()))
            *flag = false;
        if (!g_LeftMouseIsDown && !g_RightMouseIsDown && !g_MidMouseIsDown)
            g_MouseIsDown = false;
        noteReleasedModifiers();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (isRepeatedDelivery(*mouse, mouse->button()))
            break;
        g_MouseIsDown = true;
        if (bool* flag = mouseButtonFlag(mouse->button()))
            *flag = true;
        notePressedModifiers(mouse->modifiers());
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isRepeatedDelivery(*key, key->key()))
            break;
        g_LastModifier = -1;
        g_LastKey = -1;
        noteReleasedModifiers();
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isRepeatedDelivery(*key, key->key()))
            notePressedModifiers(key->modifiers());
        // Each offer of the press is tried; the repeat guard lets only the first one act.
        const ShellShortcutChoice choice = chooseShellShortcut({g_ShiftKey, g_CtrlKey, g_AltKey}, key->key(),
                                                               textEntryHasFocus(), g_LastModifier, g_LastKey);
        if (choice.action == ShellShortcut::None)
            break;
        g_LastModifier = choice.modifier;
        g_LastKey = choice.key;
        performShellShortcut(static_cast<int>(choice.action));
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CerebrixZn::showSideBarTab(int tab)
{
    if (tab >= 0 && m_dockTabWidget)
        m_dockTabWidget->setCurrentIndex(tab);
    if (m_globalToolsDock && m_globalToolsDock->isHidden())
        m_globalToolsDock->setVisible(true);
}

void CerebrixZn::scrollSideBarTab(int dy)
{
    if (!m_dockTabWidget)
        return;
    switch (m_dockTabWidget->currentIndex()) {
    case 0:
        if (m_fileTree)
            m_fileTree->scroll(0, dy);
        break;
    case 1:
        if (m_infoPage)
            m_infoPage->verticalScrollBar()->setValue(m_infoPage->verticalScrollBar()->value() + dy);
        break;
    case 3:
        if (m_helpBrowser)
            m_helpBrowser->verticalScrollBar()->setValue(m_helpBrowser->verticalScrollBar()->value() + dy);
        break;
    default:
        break;  // the log does not scroll
    }
    showSideBarTab(-1);
}

void CerebrixZn::applyShellWindowOpacity(int direction)
{
    m_windowOpacity = steppedWindowOpacity(m_windowOpacity, direction);
    setWindowOpacity(m_windowOpacity);
    if (auto* volumeTools = findChild<QWidget*>(QStringLiteral("VolumeToolsDlg")))
        volumeTools->setWindowOpacity(m_windowOpacity);
}

void CerebrixZn::regionOfInterestShortcut()
{
    if (!m_workspace)
        return;
    QMdiSubWindow* active = m_workspace->activeSubWindow();
    if (!active)
        return;
    const WorkspaceWindowInfo info = inspectWorkspaceWindow(active->widget());
    if (info.kind != WorkspaceWindowKind::Document2D)
        return;
    if (!isDocumentKind(info.fileType, DocumentKind::FMR)) {
        if (auto* dlg = findChild<QWidget*>(QStringLiteral("RegionOfInterestDlg"))) {
            dlg->setVisible(!dlg->isVisible());
            return;
        }
    }
    invokeIfPresent(this, "slotRegionOfInterestAnalysis()", "slotRegionOfInterestAnalysis");
}

void CerebrixZn::performShellShortcut(int shortcut)
{
    switch (static_cast<ShellShortcut>(shortcut)) {
    case ShellShortcut::FullScreen:
        switchFullScreen();
        break;
    case ShellShortcut::ToggleSideBar:
        slotToggleFileOverview();
        break;
    case ShellShortcut::FilesTab: showSideBarTab(0); break;
    case ShellShortcut::InfoTab: showSideBarTab(1); break;
    case ShellShortcut::LogTab: showSideBarTab(2); break;
    case ShellShortcut::HelpTab: showSideBarTab(3); break;
    case ShellShortcut::OpacityUp: applyShellWindowOpacity(+1); break;
    case ShellShortcut::OpacityDown: applyShellWindowOpacity(-1); break;
    case ShellShortcut::ScrollUp: scrollSideBarTab(-10); break;
    case ShellShortcut::ScrollDown: scrollSideBarTab(10); break;
    case ShellShortcut::AboutToolkit:
        QMessageBox::aboutQt(nullptr, kCerebrixTitle);
        break;
    case ShellShortcut::LibraryPaths: {
        QString text;
        for (const QString& path : QCoreApplication::libraryPaths())
            text += path + QLatin1Char('\n');
        showInfoMessageBox(text);
        break;
    }
    case ShellShortcut::RegionOfInterest:
        regionOfInterestShortcut();
        break;
    case ShellShortcut::None:
        break;
    }
}
