#pragma once
// The multi-document workspace of the main window: the frame of every
// document and 3D window.
//
//   auto* ws = new WorkspaceZN(mainWindow);
//   ws->tileWorkspace();   // tiles, then gives every 2D window its content's proportions

#include <QMdiArea>
#include <QPointer>

class CerebrixZn;

class WorkspaceZN : public QMdiArea
{
    Q_OBJECT

public:
    explicit WorkspaceZN(CerebrixZn* mainWindow);

    // With windows: whether the active one is maximized; without: the
    // preference for maximized documents.
    bool checkWSChildsMaximized() const;
    // The child widgets (MDIWindow, MDIWindowOpenGL) in creation order.
    QList<QWidget*> childWindows() const;
    QWidget* activeChildWindow() const;
    // Maximizes the active window (else the one active last): after a
    // maximized window has closed, the workspace stays in the maximized mode.
    void keepMaximizedMode();

public slots:
    void tileWorkspace();
    void cascadeWorkspace();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<CerebrixZn> m_mainWindow;
};

// Deletes a child window and then its frame, now or from the event loop. The
// window goes first: whatever its going sets off (its 3D window going with
// it, a walk over the workspace's windows) meets whole frames only, never one
// half destroyed.
enum class WindowDeletion { Now, Later };
void deleteChildWindow(QWidget* window, WindowDeletion when);
