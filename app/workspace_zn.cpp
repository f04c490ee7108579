/*
 * Hands out the widgets inside the MDI area's frames and passes tiling and resizing on to the main
 * window. Window lists and the active window are asked of QMdiArea on each call, so no copy kept
 * here can go stale. The free function at the end removes a widget and its frame as a pair.
 */
#include "app/workspace_zn.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"

#include <QMdiSubWindow>

WorkspaceZN::WorkspaceZN(CerebrixZn* mainWindow) : QMdiArea(mainWindow), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("WorkspaceZN"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool WorkspaceZN::checkWSChildsMaximized() const
{
    if (subWindowList().isEmpty())
        return m_mainWindow && m_mainWindow->preferSingleMaximizedDocumentMode;
    const QMdiSubWindow* active = activeSubWindow();
    return active && active->isMaximized();
}

QList<QWidget*> WorkspaceZN::childWindows() const
{
    QList<QWidget*> windows;
    // A frame can be without its widget, for instance between the two deletions in
    // deleteChildWindow; such a frame is left out.
    for (QMdiSubWindow* frame : subWindowList(QMdiArea::CreationOrder))
        if (frame->widget())
            windows << frame->widget();
    return windows;
}

QWidget* WorkspaceZN::activeChildWindow() const
{
    // While another window is active (a tool window, another program) the
    // area has no active window; the one in front is still its current one.
    const QMdiSubWindow* active = activeSubWindow() ? activeSubWindow() : currentSubWindow();
    return active ? active->widget() : nullptr;
}

void WorkspaceZN::keepMaximizedMode()
{
    QMdiSubWindow* next = activeSubWindow();
    if (!next) {
        // This order ends with the window activated most recently, hence last().
        const QList<QMdiSubWindow*> windows = subWindowList(QMdiArea::ActivationHistoryOrder);
        next = windows.isEmpty() ? nullptr : windows.last();
    }
    if (!next || next->isMaximized())
        return;
    setActiveSubWindow(next);
    next->showMaximized();
}

void WorkspaceZN::tileWorkspace()
{
    tileSubWindows();
    if (m_mainWindow)
        m_mainWindow->makeAllChildWindowsSquare();
}

void WorkspaceZN::cascadeWorkspace()
{
    cascadeSubWindows();
}

void WorkspaceZN::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    const QMdiSubWindow* active = activeSubWindow();
    // A maximized active window covers the area, so the background is renewed just when some of it
    // can show.
    if (m_mainWindow && (subWindowList().isEmpty() || !active || !active->isMaximized()))
        m_mainWindow->setCXBackgroundImage();
}

void deleteChildWindow(QWidget* window, WindowDeletion when)
{
    if (!window)
        return;
    // The frame is looked up first because a deleted window can no longer be asked for its parent.
    // The QPointer turns null if the frame goes along with the window, and deleting null does
    // nothing.
    const QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (when == WindowDeletion::Later) {
        // Deferred deletions run in the order they were posted.
        window->deleteLater();
        if (frame)
            frame->deleteLater();
        return;
    }
    delete window;
    delete frame.data();
}
