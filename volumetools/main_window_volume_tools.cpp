// The main window's volume tools command and the hooks through which the
// document, the slice view and the coregistration dialogs reach the window
// while it exists.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "app/workspace_state.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "foundation/feedback.h"
#include "spatial/dialogs/fmr_vmr_pos_alignment_dlg.h"
#include "spatial/dialogs/volume_tools_access.h"
#include "spatial/spatial_hooks.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"
#include "volumetools/volume_tools_dlg.h"

#include <QPointer>
#include <QTimer>

namespace {

// Creates the volume tools window on demand and connects it to the rest of the program through
// global hook tables. The command slot toggles an existing window or builds one, registers it as a
// followed dialog, installs the hooks, and only then binds the document and initialises the
// window. Calls from the spatial dialogs, the slice view and the document arrive through those
// hooks and become button states and slot calls on the window. When the window is destroyed, the
// function below empties the hooks again.
void removeVolumeToolsHooks()
{
    g_SpatialHooks.volumeToolsTakeLoadedTransformation = nullptr;
    g_SpatialHooks.updateVolumeTools = nullptr;
    g_SpatialHooks.volumeToolsFMRSourceName = nullptr;
    g_SpatialHooks.volumeToolsSourceVolume = nullptr;
    g_SpatialHooks.volumeToolsTakeACPCStep = nullptr;
    g_SpatialHooks.usePositionInfoDlg = nullptr;
    g_SliceViewHooks.updateVolumeTools = nullptr;
    g_SliceViewHooks.fmrFileForAlignment = nullptr;
    g_SliceViewHooks.growRegion = nullptr;
    g_DocumentHooks.refreshVolumeTools = nullptr;
    g_DocumentHooks.segmentationColourValue = nullptr;
    resetVolumeToolsAccess();
}

// What the source-volume operations ask of the window.
void takeSourceVolumeStep(VolumeToolsDlg& t, SourceVolumeStep step)
{
    // setChecked() emits no clicked() signal, so a step that needs a mode's effect as well as its
    // button state calls the slot itself. Building only marks the mode, while DMRAlignmentView
    // checks each button and then runs its slot.
    switch (step) {
    case SourceVolumeStep::NoSource:
        t.m_FMRVMRAlignmentMode->setChecked(false);
        t.m_VMRVMRAlignmentMode->setChecked(false);
        t.m_SingleVMRTransformationMode->setChecked(false);
        break;
    case SourceVolumeStep::Building:
        t.m_FMRVMRAlignmentMode->setChecked(true);
        break;
    case SourceVolumeStep::EdgesOff:
        t.m_BlendEdgesDisplay->setEnabled(false);
        break;
    case SourceVolumeStep::Built:
        t.updateVolumeTools(false);
        t.slotVMRArrangement3();
        // The explicit apply is made only while Apply Immediately is off; the failure step below
        // applies regardless of that box.
        if (!t.m_ApplyImmediately->isChecked())
            t.applySettings(false);
        break;
    case SourceVolumeStep::BuildFailed:
        t.m_FMRVMRAlignmentMode->setChecked(false);
        t.applySettings(false);
        break;
    case SourceVolumeStep::DMRAlignmentView:
        t.m_FMRVMRAlignmentMode->setChecked(true);
        t.slotFMRVMRAlignmentMode();
        t.m_TransparentOverlay->setChecked(true);
        t.slotTransparentDisplay();
        t.m_TrilinearInterpolation->setChecked(true);
        t.slotTrilinearInterpolation();
        // Tab indexes count from zero, so this brings the second page forward.
        t.VolumeToolsTabs->setCurrentIndex(1);
        break;
    }
}

}  // namespace

// Each hook holds a QPointer and tests it, so a call after the window is gone does nothing or
// returns a neutral answer: false, an empty name, a null document, or -1 for the mark value. The
// hook tables are global and hold one window's hooks at a time; a second call overwrites the
// first.
void CerebrixZn::installVolumeToolsHooks(VolumeToolsDlg* tools)
{
    const QPointer<VolumeToolsDlg> t(tools);
    g_SpatialHooks.volumeToolsTakeLoadedTransformation = [t](CerebrixZnDoc* doc) {
        if (!t)
            return false;
        // Binding comes first so that the refresh and the apply work on the document whose
        // transformation was loaded.
        t->bindDocument(doc);
        t->updateVolumeTools(false);
        t->applySettings(false);
        return true;
    };
    // The document argument is ignored: the refresh goes to whatever document the window is bound
    // to. The slice view's hook of the same name compares documents first.
    g_SpatialHooks.updateVolumeTools = [t](CerebrixZnDoc*) {
        if (t)
            t->updateVolumeTools(false);
    };
    g_SpatialHooks.volumeToolsFMRSourceName = [t] { return t ? t->fmrFileName() : QString(); };
    g_SpatialHooks.volumeToolsSourceVolume = [t](CerebrixZnDoc*, SourceVolumeStep step) {
        if (!t)
            return false;
        takeSourceVolumeStep(*t, step);
        return true;
    };
    g_SpatialHooks.volumeToolsTakeACPCStep = [t](CerebrixZnDoc*, int acpcStep) {
        if (!t)
            return;
        // Step 1 takes the translation before the mode is switched. With the mode off, step 1 does
        // both; with the mode already on, any other step changes nothing.
        if (acpcStep == 1)
            t->slotSetTranslationFromPoint();
        if (!t->m_SingleVMRTransformationMode->isChecked()) {
            t->m_SingleVMRTransformationMode->setChecked(true);
            t->slotSingleVMRTransformationMode();
        }
    };
    // The position dialog of a header-based alignment, over the document that asks.
    g_SpatialHooks.usePositionInfoDlg = [t](CerebrixZnDoc* doc) {
        if (!t || !doc)
            return false;
        (void)runPositionInfoDlg(t, *doc);
        // True means the dialog was run, not that it was accepted; its result is dropped above.
        return true;
    };
    // The slice view refreshes the window after drawing the document it is bound to.
    g_SliceViewHooks.updateVolumeTools = [t](QObject* doc) {
        if (t && t->document() == doc)
            t->updateVolumeTools(false);
    };
    g_SliceViewHooks.fmrFileForAlignment = [t] { return t ? t->fmrFileName() : QString(); };
    // The slice view's G key grows a region when the window is bound to its document.
    g_SliceViewHooks.growRegion = [t](QObject* doc) {
        if (t && t->document() == doc)
            t->slotGrowRegion();
    };
    g_DocumentHooks.refreshVolumeTools = [t](CerebrixZnDoc* doc) {
        if (!t)
            return;
        // Unlike the slice view's hook, this one moves the window to the given document and asks
        // for the full refresh.
        t->bindDocument(doc);
        t->updateVolumeTools(true);
    };
    // The mark value of the Segmentation tab, which the histogram of marked voxels takes.
    g_DocumentHooks.segmentationColourValue = [t] { return t ? t->m_NewMarkValue->value() : -1; };

    g_VolumeToolsAccess.window = tools;
    g_VolumeToolsAccess.document = [t] { return t ? t->document() : nullptr; };
    g_VolumeToolsAccess.fmrSourceName = [t] { return t ? t->fmrFileName() : QString(); };
    g_VolumeToolsAccess.setFMRSourceName = [t](const QString& name) {
        if (t)
            t->setFMRFileName(name);
    };
    g_VolumeToolsAccess.usePositionInfoDlg = [t] {
        if (t)
            t->usePositionInfoDlg();
    };
    g_VolumeToolsAccess.showTargetVMR = [t] {
        if (!t)
            return;
        t->m_ShowTargetVMR->setChecked(true);
        t->slotShowTargetVMR();
    };
    g_VolumeToolsAccess.showTransformedVMR = [t] {
        if (!t)
            return;
        t->m_ShowTransformedVMR->setChecked(true);
        t->slotShowTransformedVMR();
    };
    // Only the button is set here; the mode's slot is not called, unlike in the two show hooks
    // above.
    g_VolumeToolsAccess.checkFMRVMRAlignmentMode = [t] {
        if (t)
            t->m_FMRVMRAlignmentMode->setChecked(true);
    };
    // destroyed() is emitted from the QObject destructor, when the dialog's own members are
    // already gone and the QPointer reads null. The handler therefore captures nothing and touches
    // only the globals.
    connect(tools, &QObject::destroyed, tools, [] { removeVolumeToolsHooks(); });
}

// Acts as a toggle: a second call hides the visible window, so code that wants it shown must check
// its state first.
void CerebrixZn::slotVolumeTools()
{
    QWidget* active = workspaceZN()->activeChildWindow();
    if (auto* scene = qobject_cast<MDIWindowOpenGL*>(active)) {
        // The 3D window of a VMR hands the keys to that volume's slice view.
        if (CerebrixZnDoc* doc = scene->document())
            if (auto* view = qobject_cast<QWidget*>(doc->getCerebrixView()))
                view->setFocus(Qt::OtherFocusReason);
        return;
    }
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        slotUpdateToolBoxState();
        return;
    }
    // Hiding keeps the dialog alive, so its hooks stay installed and keep answering while it is
    // invisible.
    if (QWidget* existing = followedDialog(FollowedDialog::VolumeTools)) {
        existing->setVisible(!existing->isVisible());
        slotUpdateToolBoxState();
        return;
    }
    setStatusBarString(QStringLiteral(" Volume tools for manipulating VMR projects..."));
    auto* tools = new VolumeToolsDlg(this);
    FollowedDialogHooks hooks;
    const QPointer<VolumeToolsDlg> t(tools);
    hooks.bind = [t](CerebrixZnDoc* d) {
        if (t)
            t->bindDocument(d);
    };
    hooks.refresh = [t](bool full) {
        if (t)
            t->updateVolumeTools(full);
    };
    hooks.reopenFlag = [t] { return t && t->m_ShowWithVMR; };
    setFollowedDialog(FollowedDialog::VolumeTools, tools, std::move(hooks));
    // The bound document is recorded and the hooks are installed before bindDocument() and init(),
    // so whatever these two trigger already finds the window registered.
    workspaceState().dialogs[size_t(FollowedDialog::VolumeTools)].boundDoc = doc;
    installVolumeToolsHooks(tools);
    tools->bindDocument(doc);
    tools->init();
    // Size and position are settled before show(), so the window does not appear elsewhere first
    // and then jump.
    tools->adjustSize();
    tools->moveDialogToRightUpperSideOfVMR();
    tools->show();
    slotUpdateToolBoxState();
}

// Uses the window even when it is hidden, and calls the command slot only when none exists, since
// the slot would otherwise toggle its visibility. Returns false without a document or a window.
bool changeVoxelResolutionThroughVolumeTools(CerebrixZn& main, CerebrixZnDoc* doc, const QString& proposedName)
{
    if (!doc)
        return false;
    auto* tools = qobject_cast<VolumeToolsDlg*>(main.followedDialog(FollowedDialog::VolumeTools));
    if (!tools) {
        main.slotVolumeTools();
        // Looked up again because the slot may return without creating a window, for example when
        // a 3D window is active.
        tools = qobject_cast<VolumeToolsDlg*>(main.followedDialog(FollowedDialog::VolumeTools));
    }
    if (!tools)
        return false;
    // The slot binds the document it finds itself, which need not be the one passed in.
    tools->bindDocument(doc);
    return tools->changeVoxelResolution(proposedName, true);
}

void CerebrixZn::slotShowVolumeToolsDelayed()
{
    const QWidget* tools = followedDialog(FollowedDialog::VolumeTools);
    // A visible window ends the call here, because the toggling slot would hide it. A hidden one
    // is shown again after 100 ms and a missing one is created.
    if (tools && tools->isVisible())
        return;
    QTimer::singleShot(100, this, &CerebrixZn::slotVolumeTools);
}
