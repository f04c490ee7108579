// The main window's fibre tracking commands and the slice view's tracking
// entry: each finds (or makes) the 3D view of the active document.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "diffusion/dialogs/dwi_volumes_specifications_dlg.h"
#include "diffusion/dialogs/fiber_tracking_dlg.h"
#include "diffusion/dialogs/voi_fiber_tracking_dlg.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "emeg/fibres/fiber_store.h"
#include "roi/voi_list.h"
#include "ui_fiber_tracking_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"
#include "preprocessing/dialogs/project_properties_common.h"
#include "views/slice/slice_view_globals.h"
#include "foundation/dialog_watch.h"

#include <QPointer>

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

// Fibres tracked at the cross point show at once, as after a picked point;
// the view may go while the dialog's self-closing box counts down.
void callTrackFibersDlgAndRedraw(CXZNOpenGLView& view)
{
    const QPointer<CXZNOpenGLView> guard(&view);
    view.callTrackFibersDlg();
    if (guard)
        guard->refreshWindow();
}

}  // namespace

void trackFibersFromVOIs(CXZNOpenGLView& view, CerebrixZnDoc& doc, const VoiList& list, VoiTrackingMode mode,
                         const std::vector<int>& seedVOIs, const std::vector<bool>* selectedPairs)
{
    const std::vector<VoiTrackingCall> plan = planVoiFiberTracking(list, mode, seedVOIs, selectedPairs);
    FiberStore& store = view.fibers();
    std::vector<std::uint8_t> mask;
    const int dx = doc.dimX(), dy = doc.dimY(), dz = doc.DimZ;
    if (mode != VoiTrackingMode::FromVOIs) {
        try {
            mask.resize(size_t(std::max(0, dx)) * size_t(std::max(0, dy)) * size_t(std::max(0, dz)));
        } catch (const std::bad_alloc&) {
            return;   // silent, as the run has nothing to show
        }
        if (mask.empty())
            return;
    }
    for (size_t k = 0; k < plan.size(); ++k) {
        const VoiTrackingCall& call = plan[k];
        if (!call.joinsPrevious) {
            store.newFiberGroupColor = call.color;
            store.newFiberGroupRequested = true;
            store.newFiberGroupName = call.groupName;
        }
        if (call.maskVoi < 0) {
            runFiberTracking(doc, store.tracking, call.seedVoi);
        } else {
            fillVoiTargetMask(mask, dx, dy, dz, list, call.maskVoi, doc.acPoint, doc.RadiologicalConvention);
            runFiberTracking(doc, store.tracking, call.seedVoi, mask.data(), dx, dy, dz);
        }
        // One redraw per VOI or pair, once both ways of a pair are tracked.
        if (k + 1 == plan.size() || !plan[k + 1].joinsPrevious)
            view.refreshWindow();
    }
}

void CerebrixZn::slotTrackFibers()
{
    setStatusBarString(QStringLiteral(" Track fibers..."));
    QWidget* active = workspaceZN() ? workspaceZN()->activeChildWindow() : nullptr;
    if (qobject_cast<MDIWindow*>(active))
        slotSwitchToSurfaceModule();   // brings an existing 3D window to the front
    if (CXZNOpenGLView* view = activeTrackingView(*this))
        callTrackFibersDlgAndRedraw(*view);
}

void CerebrixZn::slotTrackFibersFromVOIsDlg()
{
    setStatusBarString(QStringLiteral(" Track fibers from defined VOIs..."));
    QWidget* active = workspaceZN() ? workspaceZN()->activeChildWindow() : nullptr;
    CXZNOpenGLView* view = nullptr;
    CerebrixZnDoc* doc = nullptr;
    if (auto* window = qobject_cast<MDIWindowOpenGL*>(active)) {
        view = openGLViewOf(window->glView);
        doc = view ? view->associatedDoc() : nullptr;
    } else if (auto* window2D = qobject_cast<MDIWindow*>(active); window2D && window2D->doc) {
        doc = window2D->doc;
        slotSwitchToSurfaceModule();
        view = doc->Has3DView ? openGLViewOf(doc->Linked3DView.data()) : nullptr;
    }
    if (!view || !doc)
        return;
    if (!doc->tensorVolume) {
        if (auto* slice = qobject_cast<QWidget*>(doc->View.data()))
            slice->setFocus(Qt::OtherFocusReason);
        showInfoMessageBox(
            QStringLiteral("INFO - You need to load a diffusion tensor \".DDT\" file before using this dialog."));
        return;
    }
    VOIFiberTrackingDlg dlg(this);
    dlg.setObjectName(QStringLiteral("VOIFiberTrackingDlg"));
    dlg.setDocument(doc);
    dlg.prepareDlg();
    const QPointer<CXZNOpenGLView> viewDuringDialog(view);
    if (!runDialogOver(dlg, doc).accepted() || !viewDuringDialog)
        return;   // cancelled, or the document or its 3D view went meanwhile
    QPointer<CerebrixZnDoc> guardDoc(doc);
    QPointer<CXZNOpenGLView> guardView(view);
    FiberStore& store = view->fibers();
    store.fibersVisible = true;
    store.fiberColorMode = 1;
    store.invalidate();
    if (FiberTrackingDlg* tracking = fiberTrackingDlg.data()) {
        tracking->form().UseFiberGroupsColorOp->setChecked(true);
        tracking->form().UseElementsColorOp->setChecked(store.fiberColorMode == 2);
    }
    slotSwitchToSurfaceModule();
    const std::vector<int> seeds = dlg.seedVOIs();
    const std::optional<std::vector<bool>> selected = dlg.selectedPairs();
    const VoiTrackingMode mode = dlg.trackingMode();
    dlg.hide();
    processPendingEvents();
    if (!guardDoc || !guardView)
        return;
    showBusyCursor();
    trackFibersFromVOIs(*view, *doc, voiList, mode, seeds, selected ? &*selected : nullptr);
    hideBusyCursor();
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
        callTrackFibersDlgAndRedraw(*view);
    };
    // "Track Fibers From VOIs" of the slice view: the command on its window.
    g_SliceViewHooks.trackFibersFromVOIs = [this](QObject*) { slotTrackFibersFromVOIsDlg(); };
    // " DWI Data..." of the DMR properties dialog.
    installDWIVolumesSpecificationsHook();
}

void CerebrixZn::removeFiberTrackingHooks()
{
    g_SliceViewHooks.trackFibersFromCrossPosition = nullptr;
    g_SliceViewHooks.trackFibersFromVOIs = nullptr;
    g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg = nullptr;
}
