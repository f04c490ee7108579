// The main window's fibre tracking commands and the slice view's tracking
// entry: each finds (or makes) the 3D view of the active document.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "emeg/fibres/fiber_store.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"

namespace {

// The 3D view of the active window: its own, or the linked one of a 2D
// window's document, whose 3D window is made first.
CXZNOpenGLView* activeTrackingView(CerebrixZn& main)
{
    QWidget* active = main.workspaceZN() ? main.workspaceZN()->activeChildWindow() : nullptr;
    if (auto* window = qobject_cast<MDIWindowOpenGL*>(active))
        return openGLViewOf(window->glView);
    auto* window2D = qobject_cast<MDIWindow*>(active);
    if (!window2D || !window2D->doc)
        return nullptr;
    if (!window2D->doc->Has3DView || !window2D->doc->Linked3DView)
        main.slotSwitchToSurfaceModule();
    return window2D->doc->Has3DView ? openGLViewOf(window2D->doc->Linked3DView.data()) : nullptr;
}

}  // namespace

void CerebrixZn::slotTrackFibers()
{
    if (CXZNOpenGLView* view = activeTrackingView(*this))
        view->callTrackFibersDlg();
}

void CerebrixZn::slotVisualizeTensors()
{
    setStatusBarString(QStringLiteral(" Visualize tensors in surface window..."));
    if (CXZNOpenGLView* view = activeTrackingView(*this))
        view->callVisualizeTensorsDlg();
}

void CerebrixZn::installFiberTrackingHooks()
{
    // "Track Fibers From Cross Position": the cross point of the slice view's
    // document, tracked at once in its 3D window.
    g_SliceViewHooks.trackFibersFromCrossPosition = [this](QObject* sliceView) {
        auto* slice = qobject_cast<CerebrixZnView*>(sliceView);
        CerebrixZnDoc* doc = slice ? slice->document() : nullptr;
        if (!doc)
            return;
        if (!doc->Has3DView || !doc->Linked3DView)
            slotSwitchToSurfaceModule();
        CXZNOpenGLView* view = doc->Has3DView ? openGLViewOf(doc->Linked3DView.data()) : nullptr;
        if (!view)
            return;
        view->fibers().interactiveTrackingActive = true;
        view->callTrackFibersDlg();
    };
}

void CerebrixZn::removeFiberTrackingHooks()
{
    g_SliceViewHooks.trackFibersFromCrossPosition = nullptr;
}
