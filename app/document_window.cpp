/*
 * Ties the life, size and closing of a document to the widget that shows it. A slice window
 * creates its document and view together and deletes both, taking a linked 3D window along; a 3D
 * window only points at a document and clears the link when it goes. While the mouse drags a
 * window's size, resize events start a short timer whose tick corrects the shape or the cursor,
 * steered by flags in the main window's WorkspaceState. Close events ask first, then let the
 * window go or leave it hidden until running commands have ended.
 */
#include "app/document_window.h"

#include "app/cerebrix_zn.h"
#include "app/command_hold.h"
#include "app/shell_globals.h"
#include "app/window_sizing.h"
#include "app/workspace_state.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "surface/alignment/sphere_maps.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCursor>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Climbs from the window to its frame, then the frame's parent, then that widget's parent, which
// must be the WorkspaceZN. Gives null when a level is absent or the type differs, so callers check
// the result.
WorkspaceZN* workspaceOf(const QWidget* window)
{
    const QWidget* frame = window->parentWidget();
    return frame ? qobject_cast<WorkspaceZN*>(frame->parentWidget() ? frame->parentWidget()->parentWidget()
                                                                     : nullptr)
                 : nullptr;
}

}  // namespace

MDIWindow::MDIWindow(QWidget* parent) : QWidget(parent)
{
    // The document gets no parent here, so the destructor has to delete it; the view is a child of
    // this window.
    doc = new CerebrixZnDoc;
    doc->setObjectName(QStringLiteral("CerebrixZnDoc"));
    view = new CerebrixZnView(this, doc, {});
    view->setObjectName(QStringLiteral("CerebrixZnView"));
    doc->View = view.data();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    setFocusProxy(view);
    m_resizeTimer = new QTimer(this);
    connect(m_resizeTimer, &QTimer::timeout, this, &MDIWindow::reTimerTick);
}

MDIWindow::~MDIWindow()
{
    delete m_resizeTimer;
    m_resizeTimer = nullptr;
    CerebrixZn* main = cxznMainWnd();
    // The 3D window is found by its view, not by its associatedDoc, and must go while the document
    // still holds the link. Skipped while closingCX is set.
    if (doc && doc->Has3DView && doc->Linked3DView && !closingCX && main) {
        // The 3D window of this document goes with it.
        for (QWidget* w : main->workspaceZN()->childWindows()) {
            auto* scene = qobject_cast<MDIWindowOpenGL*>(w);
            if (scene && scene->glView && scene->glView.data() == doc->Linked3DView.data())
                main->destroyChildWindow(scene);
        }
    }
    // The view was built on the document, so it goes first. Left to QWidget's destructor, it would
    // outlive the document. Both are QPointers, so one that is already gone is null and its delete
    // does nothing.
    delete view.data();
    delete doc.data();
    if (!closingCX && main)
        main->updateWorkspaceItemsDelayed();
}

CerebrixZnDoc* MDIWindow::document() const
{
    return doc;
}

CerebrixZnView* MDIWindow::sliceView() const
{
    return view;
}

QSize MDIWindow::sizeHint() const
{
    return QSize(preferredWidth, preferredHeight);
}

bool MDIWindow::load(const QString& fileName)
{
    return doc && doc->load(fileName);
}

void MDIWindow::adjustMDIWindowSize()
{
    if (!doc)
        return;
    // A view that is already gone counts as not having three columns.
    const std::optional<QSize> content =
        contentSize(sizingDocumentOf(*doc, view && view->threeColumnFlag()));
    if (!content)
        return;   // other types keep their size
    preferredWidth = content->width();
    preferredHeight = content->height();
    resize(*content);
    if (QWidget* frame = parentWidget()) {
        // The frame follows its content.
        frame->resize(frame->size() - size() + *content);
    }
}

void MDIWindow::updateDirtyRegionInMaximizedMode()
{
    WorkspaceZN* ws = workspaceOf(this);
    if (ws && ws->checkWSChildsMaximized() && view)
        view->updateDirtyRegion();
}

void MDIWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CerebrixZn* main = cxznMainWnd();
    if (!main || !m_resizeTimer)
        return;
    WorkspaceState& st = main->workspaceState();
    // stopPolling is a request that the next resize event consumes: it ends the current round, and
    // the same event may start a new one below.
    if (st.stopPolling) {
        st.stopPolling = false;
        st.pollingActive = false;
        m_resizeTimer->stop();
    }
    WorkspaceZN* ws = workspaceOf(this);
    // Starts a round only during a mouse drag of a window that is not maximized. Further resize
    // events leave the running timer alone, so a steady stream of them cannot put off the tick.
    if (!st.pollingActive && g_MouseIsDown && ws && !ws->checkWSChildsMaximized()) {
        st.pollingActive = true;
        if (!m_resizeTimer->isActive())
            m_resizeTimer->start(10);
    }
    // Deferred to the event loop, so the view is updated after this resize has been handled; with
    // this window as context, the call is dropped if the window is deleted first.
    if (!st.stopPolling && !st.pollingActive)
        QTimer::singleShot(0, this, &MDIWindow::updateDirtyRegionInMaximizedMode);
}

void MDIWindow::reTimerTick()
{
    CerebrixZn* main = cxznMainWnd();
    if (!main)
        return;
    WorkspaceState& st = main->workspaceState();
    if (!st.pollingActive)
        return;
    // Stopped and cleared before acting, so each start gives one tick and a later resize event can
    // begin the next round.
    m_resizeTimer->stop();
    st.pollingActive = false;
    // The cursor shape tells which edge or corner is dragged. The SizeFDiag corner enforces a
    // square unless returnCursor is set; side edges get their own handling whatever returnCursor
    // says; the SizeBDiag corner always puts the cursor back at the drag's start.
    switch (st.dragCursorShape) {
    case Qt::SizeFDiagCursor:
        if (!st.returnCursor) {
            main->moveCursorToEnforceSquareChildWindow();
            return;
        }
        QCursor::setPos(st.dragStart);
        return;
    case Qt::SizeHorCursor:
    case Qt::SizeVerCursor:
        main->handleVerticalAndHorizontalResize();
        return;
    case Qt::SizeBDiagCursor:
        QCursor::setPos(st.dragStart);
        return;
    default:
        if (st.returnCursor)
            QCursor::setPos(st.dragStart);
        return;
    }
}

void MDIWindow::closeEvent(QCloseEvent* event)
{
    CerebrixZn* main = cxznMainWnd();
    // No question is asked while closingCX is set or without a main window.
    if (closingCX || !main) {
        event->accept();
    } else if (main->askToCloseChildWindow(this)) {
        // While a hold or a nested loop runs it waits hidden (and the frame's
        // close stops here); else the frame deletes it.
        if (closeWhenNothingRuns(*main, this))
            event->ignore();
        else
            event->accept();
        // Runs on both outcomes, whether the window waits hidden or goes at once.
        main->checkDialogsDelayed();
    } else {
        event->ignore();
    }
}

MDIWindowOpenGL::MDIWindowOpenGL(QWidget* parent) : QWidget(parent)
{
    auto* view = new CXZNOpenGLView(this);   // names itself "OpenGLView"
    glView = view;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    setFocusProxy(view);
}

MDIWindowOpenGL::~MDIWindowOpenGL()
{
    // Runs before the child view is deleted, so the comparison still works. A document since
    // linked to another 3D view keeps that link.
    if (associatedDoc && associatedDoc->Linked3DView.data() == glView.data()) {
        associatedDoc->Has3DView = false;
        associatedDoc->Linked3DView = nullptr;
    }
}

CerebrixZnDoc* MDIWindowOpenGL::document() const
{
    return associatedDoc;
}

void MDIWindowOpenGL::closeEvent(QCloseEvent* event)
{
    auto* view = qobject_cast<CXZNOpenGLView*>(glView.data());
    CerebrixZn* main = cxznMainWnd();
    // Tested before closingCX, so a running morph refuses the close even then, and no question is
    // asked.
    if (view && isMorphing(view->scene())) {
        event->ignore();
    } else if (closingCX || !main) {
        QWidget::closeEvent(event);
    } else if (main->askToCloseChildWindow(this)) {   // unsaved meshes were asked about
        if (closeWhenNothingRuns(*main, this))
            event->ignore();   // it waits hidden, as a document window does
        else
            QWidget::closeEvent(event);
    } else {
        event->ignore();
    }
}

MorphingInputs morphingInputsOfScene(SurfaceScene& scene)
{
    MorphingInputs inputs;
    // Searches the child windows under each top-level widget for the one whose view shows this
    // very scene, compared by address. A match without a document is passed over; if none is left,
    // the inputs are returned as default-constructed, without the alignment inputs either.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (MDIWindowOpenGL* window : top->findChildren<MDIWindowOpenGL*>()) {
            auto* view = qobject_cast<CXZNOpenGLView*>(window->glView.data());
            if (view && &view->scene() == &scene && window->document()) {
                inputs.volume = morphingVolumeOf(*window->document());
                addAlignmentInputs(scene, inputs);
                return inputs;
            }
        }
    return inputs;
}

QSize MDIWindowOpenGL::sizeHint() const
{
    return QSize(preferredWidth, preferredHeight);
}
