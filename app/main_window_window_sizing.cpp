// Document windows sized from their content: zoom, mosaic rows and columns,
// fitting the active window, keeping windows square while they are dragged,
// and full screen. The arithmetic is in app/window_sizing.h.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/window_sizing.h"
#include "app/workspace_state.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Sizes document windows from what they show: the content or squared size comes from the sizing
// helpers, and the frame is resized by the difference between that and the present inner size, so
// its borders stay as they are. Zoom and mosaic commands first change the layout values in the
// document and then run adjustWindowSize, which works on the active window. A drag on a frame's
// edge is recorded in WorkspaceState by prepareCursorResize, which has to run before the functions
// that read the drag's cursor shape or grab offset. Maximized frames are not resized. Full screen
// switching keeps its state in the same WorkspaceState.
QMdiSubWindow* frameOf(QWidget* window)
{
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

SizingDocument sizingOf(const MDIWindow& window)
{
    return sizingDocumentOf(*window.doc, window.view && window.view->threeColumnFlag());
}

// Lays out a frame and its window now, so that measurements see the sizes
// of the last resize rather than of the one before.
void settleLayout(QWidget* frame, QWidget* window)
{
    for (QWidget* w : {frame, window})
        if (w && w->layout())
            w->layout()->activate();
}

// The inner size the measurements use: the view's, or the window's without one.
QSize innerSizeOf(const MDIWindow& window)
{
    // Resizing takes the difference between frame and inner size as the fixed border, so the same
    // measure has to be used before and after.
    return window.view ? window.view->size() : window.size();
}

// Zoom, row and column commands open the layout options instead when Shift
// was held at the last release.
bool shiftReleasedFirst()
{
    if (!g_ShiftReleaseKey)
        return false;
    // The flag is used up by the first command that sees it; left set, it would block every later
    // zoom or mosaic command.
    g_ShiftReleaseKey = false;
    return true;
}

}  // namespace

// A maximized frame keeps its size: with keepMaximized false its slice view is repainted, with
// true nothing happens at all.
void CerebrixZn::adjustWindowSize(bool keepMaximized)
{
    QWidget* active = workspaceZN()->activeChildWindow();
    QMdiSubWindow* frame = frameOf(active);
    if (!active || !frame)
        return;
    if (frame->isMaximized()) {
        if (!keepMaximized)
            if (auto* window = qobject_cast<MDIWindow*>(active); window && window->view)
                window->view->update();
        return;
    }
    // Repainting stays off until the frame has its final size. No return may be added between here
    // and the matching call at the end, or the window would stay frozen.
    active->setUpdatesEnabled(false);
    settleLayout(frame, active);
    CerebrixZnDoc* doc = nullptr;
    QSize inner = active->size();
    bool threeColumns = false;
    if (auto* window = qobject_cast<MDIWindow*>(active)) {
        doc = window->doc;
        inner = innerSizeOf(*window);
        threeColumns = window->view && window->view->threeColumnFlag();
    } else if (auto* scene = qobject_cast<MDIWindowOpenGL*>(active)) {
        doc = scene->document();
    }
    if (doc) {
        const std::optional<QSize> content = contentSize(sizingDocumentOf(*doc, threeColumns));
        // Only the inner part changes. A frame of 540x560 around a view of 500x500 has 40x60 of
        // border, so content of 600x400 gives a frame of 640x460. Without a content size the frame
        // keeps its size.
        if (content)
            frame->resize(frame->size() - inner + *content);
    }
    frame->raise();
    active->setUpdatesEnabled(true);
}

void CerebrixZn::slotAdjustWindowSize()
{
    adjustWindowSize(false);
}

namespace {

// Zoom of the current document, unless its window is maximized.
void changeZoom(CerebrixZn& main, int (*step)(int))
{
    if (shiftReleasedFirst())
        return;   // the layout options arrive with the slice view
    CerebrixZnDoc* doc = main.checkDoc();
    QMdiSubWindow* frame = frameOf(main.workspaceZN()->activeChildWindow());
    if (!doc || !frame || frame->isMaximized())
        return;
    // The new level is stored first, because adjustWindowSize computes the size from the document.
    doc->LayoutZoomLevel = step(doc->LayoutZoomLevel);
    main.adjustWindowSize(false);
}

}  // namespace

void CerebrixZn::slotZoomIn()
{
    changeZoom(*this, zoomedIn);
}

void CerebrixZn::slotZoomOut()
{
    changeZoom(*this, zoomedOut);
}

namespace {

// Only the sign of delta counts: a positive one adds a single row or column, anything else leaves
// the next lower number to fewerTiles.
void changeMosaic(CerebrixZn& main, int CerebrixZnDoc::*field, int delta)
{
    if (shiftReleasedFirst())
        return;
    CerebrixZnDoc* doc = main.checkDocIsFMRorDMRorAMR();
    if (!doc)
        return;
    doc->*field = delta > 0 ? doc->*field + 1 : fewerTiles(doc->*field);
    emit doc->documentChanged();   // the view rebuilds its images
    main.adjustWindowSize(false);
}

}  // namespace

void CerebrixZn::slotIncreaseRows()
{
    changeMosaic(*this, &CerebrixZnDoc::LayoutNRows, 1);
}

void CerebrixZn::slotDecreaseRows()
{
    changeMosaic(*this, &CerebrixZnDoc::LayoutNRows, -1);
}

void CerebrixZn::slotIncreaseColumns()
{
    changeMosaic(*this, &CerebrixZnDoc::LayoutNColumns, 1);
}

void CerebrixZn::slotDecreaseColumns()
{
    changeMosaic(*this, &CerebrixZnDoc::LayoutNColumns, -1);
}

// A null window stands for the active one. 3D windows, maximized frames and windows without a
// document are left alone, and mode is passed on to squaredViewSize.
void CerebrixZn::makeChildWindowSquare(QWidget* w, int mode)
{
    if (!w)
        w = workspaceZN()->activeChildWindow();
    auto* window = qobject_cast<MDIWindow*>(w);
    QMdiSubWindow* frame = frameOf(w);
    if (!window || !frame || frame->isMaximized() || !window->doc)
        return;
    window->setUpdatesEnabled(false);
    settleLayout(frame, window);
    const QSize inner = innerSizeOf(*window);
    if (const std::optional<QSize> square = squaredViewSize(sizingOf(*window), inner, mode))
        frame->resize(frame->size() - inner + *square);
    frame->raise();
    window->setUpdatesEnabled(true);
}

void CerebrixZn::makeAllChildWindowsSquare()
{
    for (QWidget* w : workspaceZN()->childWindows())
        if (qobject_cast<MDIWindow*>(w))
            makeChildWindowSquare(w, 0);
}

// False also covers the cases where there is nothing to measure: no slice window, no frame, a
// maximized frame or no document.
bool CerebrixZn::isChildWindowSquare(QWidget* w)
{
    if (!w)
        w = workspaceZN()->activeChildWindow();
    auto* window = qobject_cast<MDIWindow*>(w);
    QMdiSubWindow* frame = frameOf(w);
    if (!window || !frame || frame->isMaximized() || !window->doc)
        return false;
    settleLayout(frame, window);
    return isSquareView(sizingOf(*window), innerSizeOf(*window));
}

void CerebrixZn::prepareCursorResize()
{
    QWidget* active = workspaceZN()->activeChildWindow();
    QMdiSubWindow* frame = frameOf(active);
    if (!frame)
        return;
    WorkspaceState& st = *m_ws;
    st.returnCursor = false;
    st.dragCursorShape = frame->cursor().shape();
    st.dragStart = QCursor::pos();
    if (st.dragCursorShape == Qt::SizeFDiagCursor) {
        const QPoint corner = frame->mapToGlobal(QPoint(0, 0)) + QPoint(frame->width(), frame->height());
        // The offset from the frame's bottom right corner to the pointer is kept for the whole
        // drag, so that moveCursorToEnforceSquareChildWindow can turn pointer positions into sizes
        // and back.
        st.grabOffset = st.dragStart - corner;
        st.returnCursor = std::abs(st.grabOffset.y()) >= 11;
    }
}

void CerebrixZn::handleVerticalAndHorizontalResize()
{
    // Mode 1 goes with the horizontal resize cursor; every other recorded shape gives mode 2.
    makeChildWindowSquare(nullptr, m_ws->dragCursorShape == Qt::SizeHorCursor ? 1 : 2);
}

void CerebrixZn::moveCursorToEnforceSquareChildWindow()
{
    auto* window = qobject_cast<MDIWindow*>(workspaceZN()->activeChildWindow());
    QMdiSubWindow* frame = frameOf(window);
    if (!window || !frame || !window->doc)
        return;
    const QSize extras = frame->size() - window->size();
    const QPoint origin = frame->mapToGlobal(QPoint(0, 0));
    const QPoint pointer = QCursor::pos();
    // The pointer without its grab offset is the frame's corner; taking away origin and borders
    // leaves the window size. With origin (100,100), offset (-3,-4), borders 20x40 and the pointer
    // at (597,696), the corner is (600,700) and the wanted size 480x560.
    const QPoint wanted = pointer - m_ws->grabOffset - origin - QPoint(extras.width(), extras.height());
    // A size already handled is skipped, so repeated calls with a resting pointer do no work.
    if (wanted.x() == window->lastResizeWidth && wanted.y() == window->lastResizeHeight)
        return;
    window->lastResizeWidth = wanted.x();
    window->lastResizeHeight = wanted.y();
    const std::optional<QSize> allowed = allowedDragSize(sizingOf(*window), QSize(wanted.x(), wanted.y()));
    if (!allowed)
        return;
    // This is the calculation of the wanted size in reverse. In the same example an allowed size
    // of 480x480 puts the pointer at (597,616).
    const QPoint target = origin + QPoint(extras.width(), extras.height()) +
                          QPoint(allowed->width(), allowed->height()) + m_ws->grabOffset;
    // Moving the pointer works where the platform allows it (X11); elsewhere
    // the release squares the window instead.
    if (pointerNeedsMove(pointer, target) && QGuiApplication::platformName() == QLatin1String("xcb"))
        QCursor::setPos(target);
}

void CerebrixZn::switchFullScreen()
{
    WorkspaceState& st = *m_ws;
    st.fullScreen = !st.fullScreen;
    if (st.fullScreen) {
        m_standardToolBar->hide();
        m_toolBox->hide();
        m_meshToolBox->hide();
        statusBar()->hide();
        if (g_ShiftKey)
            menuBar()->hide();
        // The flags are taken before showFullScreen, and the way back restores exactly these.
        st.savedWindowFlags = windowFlags();
        showFullScreen();
    } else {
        menuBar()->show();
        m_standardToolBar->show();
        m_toolBox->show();
        m_meshToolBox->show();
        statusBar()->show();
        showNormal();
        setWindowFlags(st.savedWindowFlags);
        // setWindowFlags hides a window, so it has to be shown again.
        show();
    }
}
