/*
 * Runs the two modeless tool windows of the AC-PC procedure, one writing the cross position and
 * one the rotation of the document. Each spin box change goes through applySettings into the
 * document and repaints its slice view at once. The openers register the dialog with the main
 * window, bind the document, hide the volume tools and place the dialog beside the document's
 * window. OK records the reached step and hands it to the volume tools through the spatial hooks,
 * while Quit just closes; both end in closeEvent, which brings the volume tools back.
 */
#include "spatial/dialogs/find_acpc_point_dlgs.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "spatial/spatial_hooks.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <type_traits>

namespace {

// Null without a main window or when no volume tools window is registered there, so callers test
// the result.
QWidget* volumeToolsWindow(CerebrixZn* mainWindow)
{
    return mainWindow ? mainWindow->followedDialog(FollowedDialog::VolumeTools) : nullptr;
}

// Needs a non-null document; a view that is not a slice view is left alone.
void redraw(CerebrixZnDoc* doc)
{
    if (auto* view = qobject_cast<CerebrixZnView*>(doc->getCerebrixView()))
        view->render3DVolumeAndRepaint();
}

// OK of either dialog: with a volume tools window the procedure moves on to
// `step` and the volume tools take over; then the dialog closes.
void acceptACPCStep(QDialog* dlg, QPushButton* okButton, CerebrixZnDoc* doc, int step)
{
    // A spin box that loses the focus takes over text still being typed, so the last entry reaches
    // the document before the step advances.
    okButton->setFocus();
    CerebrixZn* mainWindow = cxznMainWnd();
    if (QWidget* tools = volumeToolsWindow(mainWindow); tools && doc) {
        // Stored before the hook runs, so the refreshed volume tools already see the new step.
        doc->acpcStep = step;
        if (g_SpatialHooks.updateVolumeTools)
            g_SpatialHooks.updateVolumeTools(doc);
        tools->show();
        mainWindow->slotUpdateToolBoxState();
        if (g_SpatialHooks.volumeToolsTakeACPCStep)
            g_SpatialHooks.volumeToolsTakeACPCStep(doc, step);
    }
    // Also reached without volume tools or a document, in which case OK merely closes the dialog.
    // Deletion on close is deferred to the event loop, so the calling slot can still return
    // normally.
    dlg->close();
}

// Any close: the volume tools come back and the tool box follows.
void pointDialogClosed()
{
    // After OK the volume tools are already visible, and showing them again changes nothing.
    CerebrixZn* mainWindow = cxznMainWnd();
    if (!mainWindow)
        return;
    if (QWidget* tools = volumeToolsWindow(mainWindow))
        tools->show();
    mainWindow->slotUpdateToolBoxState();
}

// Tool window, deleted when closed.
void makeToolWindow(QDialog* dlg)
{
    // Changing the flags hides a visible window, so the constructors do this before anything is
    // shown.
    dlg->setWindowFlags(dlg->windowFlags() | Qt::Tool);
    // A pointer returned by an opener is therefore no longer valid once the dialog has been
    // closed.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
}

// Limits a value to the indices of an axis: with dim 256, 300 becomes 255 and -2 becomes 0. The
// inner maximum keeps the upper bound at 0 for an empty axis, since std::clamp needs ordered
// bounds.
float clampToAxis(double value, int dim)
{
    return float(std::clamp(value, 0.0, double(std::max(dim - 1, 0))));
}

// Shared second half of both openers. The dialog type selects the main window's entry:
// FindACPointDlg gets its own, and any other type is registered as the PC point dialog. The
// document must not be null.
template <class Dlg>
void showBesideDocument(Dlg* dlg, CerebrixZnDoc* doc, const PointDlgVolumeTools& tools)
{
    CerebrixZn* mainWindow = cxznMainWnd();
    if (mainWindow)
        mainWindow->setFollowedDialog(std::is_same_v<Dlg, FindACPointDlg> ? FollowedDialog::FindACPoint
                                                                          : FollowedDialog::FindPCPoint,
                                      dlg);
    dlg->setDocument(doc);
    if (tools.window)
        tools.window->hide();
    if (g_SpatialHooks.updateVolumeTools)
        g_SpatialHooks.updateVolumeTools(doc);
    if (mainWindow)
        mainWindow->slotUpdateToolBoxState();
    // The size must be settled before the frame size enters the position. Without a document
    // window or a primary screen, the dialog is not moved.
    dlg->adjustSize();
    const QWidget* docWindow = mainWindow ? mainWindow->windowOfDocument(doc) : nullptr;
    if (const QScreen* screen = QGuiApplication::primaryScreen(); docWindow && screen)
        dlg->move(pointDialogPosition(QRect(docWindow->mapToGlobal(QPoint(0, 0)), docWindow->size()),
                                      dlg->frameGeometry().size(), screen->availableGeometry()));
    dlg->show();
}

}   // namespace

// ---- AC point ----

FindACPointDlg::FindACPointDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FindACPointDlgBase(parent, name, modal, flags)
{
    makeToolWindow(this);
    // A change before setDocument has no effect, because applySettings returns without a document.
    connect(TranslXDSpBx, &QDoubleSpinBox::valueChanged, this, &FindACPointDlg::slotChangeXCoord);
    connect(TranslYDSpBx, &QDoubleSpinBox::valueChanged, this, &FindACPointDlg::slotChangeYCoord);
    connect(TranslZDSpBx, &QDoubleSpinBox::valueChanged, this, &FindACPointDlg::slotChangeZCoord);
    connect(OkBtn, &QPushButton::clicked, this, &FindACPointDlg::slotOk);
    connect(QuitBtn, &QPushButton::clicked, this, &FindACPointDlg::slotQuit);
}

// Does not copy the present cross into the spin boxes; the cross first moves when one of them
// changes.
void FindACPointDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

CerebrixZnDoc* FindACPointDlg::document() const
{
    return m_doc.data();
}

void FindACPointDlg::slotChangeXCoord() { applySettings(); }
void FindACPointDlg::slotChangeYCoord() { applySettings(); }
void FindACPointDlg::slotChangeZCoord() { applySettings(); }

// A change on one axis writes all three, so the values of the two untouched boxes are stored too.
void FindACPointDlg::applySettings()
{
    if (!m_doc)
        return;
    m_doc->CrossX = clampToAxis(TranslXDSpBx->value(), m_doc->ResolutionX);
    m_doc->CrossY = clampToAxis(TranslYDSpBx->value(), m_doc->ResolutionY);
    m_doc->CrossZ = clampToAxis(TranslZDSpBx->value(), m_doc->DimZ);
    redraw(m_doc);
}

void FindACPointDlg::slotOk()
{
    // Step 1 means the AC point is done; the plane dialog reports 2.
    acceptACPCStep(this, OkBtn, m_doc, 1);
}

void FindACPointDlg::slotQuit()
{
    close();
}

void FindACPointDlg::closeEvent(QCloseEvent* event)
{
    pointDialogClosed();
    event->accept();
}

// ---- AC-PC plane ----

FindPCPointDlg::FindPCPointDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FindPCPointDlgBase(parent, name, modal, flags)
{
    makeToolWindow(this);
    connect(RotXDSpBx, &QDoubleSpinBox::valueChanged, this, &FindPCPointDlg::slotChangeXRot);
    connect(RotYDSpBx, &QDoubleSpinBox::valueChanged, this, &FindPCPointDlg::slotChangeYRot);
    connect(RotZDSpBx, &QDoubleSpinBox::valueChanged, this, &FindPCPointDlg::slotChangeZRot);
    connect(OkBtn, &QPushButton::clicked, this, &FindPCPointDlg::slotOk);
    connect(QuitBtn, &QPushButton::clicked, this, &FindPCPointDlg::slotQuit);
}

void FindPCPointDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

CerebrixZnDoc* FindPCPointDlg::document() const
{
    return m_doc.data();
}

void FindPCPointDlg::slotChangeXRot() { applySettings(); }
void FindPCPointDlg::slotChangeYRot() { applySettings(); }
void FindPCPointDlg::slotChangeZRot() { applySettings(); }

void FindPCPointDlg::applySettings()
{
    if (!m_doc)
        return;
    // The values replace the rotation instead of adding to it, so they count from the zero set by
    // openFindPCPointDlg.
    m_doc->rotationX = float(RotXDSpBx->value());
    m_doc->rotationY = float(RotYDSpBx->value());
    m_doc->rotationZ = float(RotZDSpBx->value());
    redraw(m_doc);
}

void FindPCPointDlg::slotOk()
{
    acceptACPCStep(this, OkBtn, m_doc, 2);
}

void FindPCPointDlg::slotQuit()
{
    close();
}

void FindPCPointDlg::closeEvent(QCloseEvent* event)
{
    pointDialogClosed();
    event->accept();
}

// ---- Openers ----

FindACPointDlg* openFindACPointDlg(CerebrixZnDoc* doc, const PointDlgVolumeTools& tools)
{
    if (!doc)
        return nullptr;
    auto* dlg = new FindACPointDlg(cxznMainWnd(), "FindACPointDlg", false);
    showBesideDocument(dlg, doc, tools);
    return dlg;
}

FindPCPointDlg* openFindPCPointDlg(CerebrixZnDoc* doc, const PointDlgVolumeTools& tools)
{
    if (!doc)
        return nullptr;
    if (tools.centreCrosses)
        tools.centreCrosses();
    // Zeroed before the callback, so applySettings works with an unrotated state, and before the
    // dialog exists, so its first change starts from there.
    doc->rotationX = doc->rotationY = doc->rotationZ = 0.0f;
    if (tools.applySettings)
        tools.applySettings();
    auto* dlg = new FindPCPointDlg(cxznMainWnd(), "FindPCPointDlg", false);
    showBesideDocument(dlg, doc, tools);
    return dlg;
}

QPoint pointDialogPosition(const QRect& anchor, const QSize& frame, const QRect& screen)
{
    int x = anchor.right() + 1;
    int y = anchor.top();
    // The minimum pulls the window back from the right edge, and the maximum lets the left edge
    // win if it does not fit. On a 1920-wide screen at 0, a 300-wide frame wanted at 1900 goes to
    // 1620; a 2000-wide one would get -80 and goes to 0.
    x = std::max(std::min(x, screen.right() + 1 - frame.width()), screen.left());
    y = std::max(std::min(y, screen.bottom() + 1 - frame.height()), screen.top());
    return {x, y};
}
