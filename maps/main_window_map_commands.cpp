// The main window's map commands: one threshold step of the active map (the
// tool box's two threshold buttons), the mask from the shown map's clusters,
// the VOIs from its clusters, the glass brain and the merge of mask files.
#include "app/cerebrix_zn.h"

#include "app/shell_globals.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "maps/dialogs/native_resolution_volume_maps_dlg.h"
#include "maps/map_clusters.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/dialogs/cortex_based_vtc_mask_dlgs.h"
#include "maps/threshold_step.h"
#include "roi/voi_glass_brain.h"
#include "roi/voi_maps.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/map_colour.h"
#include "foundation/modal_dialog_run.h"

#include <algorithm>

#include <QDir>

namespace {

// Shift held during the click opens the anatomical-resolution maps dialog
// instead, Control the contrast overlay; the click steps nothing.
bool clickOpensDialog(CerebrixZn& main)
{
    // The flag is cleared as it is used, so the next plain click steps the threshold again. Shift
    // is tested first and wins when both flags are set.
    if (g_ShiftReleaseKey) {
        g_ShiftReleaseKey = false;
        main.slotOverlayMaps();
        return true;
    }
    if (g_CtrlReleaseKey) {
        g_CtrlReleaseKey = false;
        main.slotOverlayGLM();
        return true;
    }
    return false;
}

// The native-resolution maps window of the document's view follows a step
// of the first shown map; its list keeps the current row it had before.
class NativeMapsFollower
{
public:
    // Reads the highlighted row at construction, so the follower must be created before the step
    // is made. Without a slice view or an open maps window m_dlg stays null and follow does
    // nothing.
    explicit NativeMapsFollower(CerebrixZnDoc& doc) : m_doc(doc)
    {
        if (auto* view = qobject_cast<CerebrixZnView*>(doc.View.data()))
            m_dlg = view->nativeMapsDlg;
        if (m_dlg)
            m_row = m_dlg->getIndexOfHighlightedItem(true);
    }
    void follow()
    {
        // m_dlg is a QPointer, which turns null if the window is destroyed in the meantime, so it
        // is tested again after the step.
        if (!m_dlg || m_doc.cmpNrOfShownMaps <= 0 || m_doc.cmpShownMaps.empty())
            return;
        const int n = m_doc.cmpShownMaps.front();
        // The shown index must be valid for both the map count and the list, which are kept
        // separately; the smaller one bounds it.
        if (n < 0 || n >= std::min<int>(m_doc.cmpNrOfMaps, int(m_doc.CMPs.size())))
            return;
        if (m_row >= 0)
            m_dlg->setIndexAsCurrentCMPItem(m_row);
        m_dlg->checkStatValueThreshMinMax(n);
        m_dlg->showCMPValues(n);
    }

private:
    CerebrixZnDoc& m_doc;
    QPointer<NativeResolutionVolumeMapsDlg> m_dlg;
    int m_row = -1;
};

// One threshold step of the active surface map, else of the document's map.
void stepThreshold(CerebrixZn& main, bool up)
{
    CerebrixZnDoc* doc = main.checkDocWithMap();
    // The order matters: without a document that has a map, the key flags are not looked at and
    // stay set.
    if (!doc || clickOpensDialog(main))
        return;
    // An active surface window gets the step first. The document's volume map moves only when no
    // surface map took it, so one click never steps both.
    if (stepActiveSurfaceMapThreshold(main.workspaceZN()->activeChildWindow(), up))
        return;
    NativeMapsFollower follower(*doc);
    // The maps window is refreshed only when the step reports success.
    if (stepMapThreshold(*doc, up))
        follower.follow();
}

}  // namespace

void CerebrixZn::slotDecreaseThreshold()
{
    stepThreshold(*this, false);
}

void CerebrixZn::slotIncreaseThreshold()
{
    stepThreshold(*this, true);
}

// Checks and reports only; the document makes the mask. A missing VMR and a missing map get
// separate messages, so the user knows which one to supply.
void CerebrixZn::slotCreateMaskFromVMP()
{
    setStatusBarString(QStringLiteral(" Create a VTC mask (MSK) file from the current statistical map (VMP)..."));
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        showInfoMessageBox(QStringLiteral("INFO: Please activate a VMR window first: the mask is made from the "
                                          "statistical map shown on the active VMR."));
        return;
    }
    if (!mapStoreHasData(*doc)) {
        showInfoMessageBox(QStringLiteral("INFO: The active VMR shows no statistical map. Compute a GLM or load a map "
                                          "(Analysis > Overlay Volume Maps...) first, then create the mask from it."));
        return;
    }
    doc->createMaskFromMap(3);
}

void CerebrixZn::slotCreateVOIsFromVMPClusters()
{
    setStatusBarString(QStringLiteral(" Create a set of Volumes-Of-Interets from the current statistical map (VMP)..."));
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        // An active FMR gets its own explanation, since it may well show maps, but slice maps give
        // no VOIs.
        showInfoMessageBox(
            checkDocIsFMR()
                ? QStringLiteral("INFO: VOIs are made from the clusters of a volume map (VMP) shown on a VMR; the maps of "
                                 "an FMR's slices give none. Compute the GLM on a VTC linked to the VMR (or load a VMP "
                                 "on it) and choose this command in the VMR's window.")
                : QStringLiteral("INFO: Please activate a VMR window first: the VOIs are made from the clusters of the "
                                 "volume map shown on the active VMR."));
        return;
    }
    // Stricter than the mask command: data in the map store is not enough, there must also be maps
    // at anatomical resolution.
    if (doc->vmpNrOfMaps <= 0 || !mapStoreHasData(*doc)) {
        showInfoMessageBox(QStringLiteral("INFO: The active VMR shows no volume map at anatomical resolution (VMP). "
                                          "Compute a GLM or load a map (Analysis > Overlay Volume Maps...) first."));
        return;
    }
    // The conversion can succeed without finding a cluster. Comparing the count before and after
    // tells that case apart, so that it can be reported.
    const int before = voiList.nrOfVOIs;
    if (!convertVMPToVOIs(voiList, *doc))
        return;
    if (voiList.nrOfVOIs == before) {
        showInfoMessageBox(QStringLiteral("INFO: No cluster of the map passes its threshold and minimum cluster size: "
                                          "no VOI was made."));
        return;
    }
    // Tested before the call because it may be unset. It receives the index of the last VOI: with
    // 5 in the list, 4.
    if (showVOIAnalysis)
        showVOIAnalysis(doc, voiList.nrOfVOIs - 1);
}

void CerebrixZn::slotGlassBrainOfVMPClusters()
{
    setStatusBarString(
        QStringLiteral(" Create a glass brain surface representation of the current statistical map (VMP)..."));
    CerebrixZnDoc* doc = checkDocIsVMR();
    // Without an active VMR the command ends silently, unlike the mask and VOI commands.
    if (!doc)
        return;
    // The conversion reaches the window only through these callbacks. They capture this and doc as
    // plain pointers, which holds because host lives no longer than this call.
    GlassBrainHost host;
    host.surfaceModule = [this] {
        slotSwitchToSurfaceModule();
        slotUpdateToolBoxState();
    };
    // The 3D view is looked up when the callback runs, not when it is set, so a view opened in
    // between is found. If there is none, nothing is done.
    host.prepareView = [doc](bool) {
        if (CXZNOpenGLView* view = openGLViewOf(doc->Linked3DView.data())) {
            view->showTalairachGrid = true;
            view->makeTalairachGrid();
        }
    };
    host.redraw = [doc] {
        if (CXZNOpenGLView* view = openGLViewOf(doc->Linked3DView.data()))
            view->update();
    };
    convertVMPToSRFGlassBrain(voiList, *doc, host, PathToCerebrix);
    slotUpdateToolBoxState();
    slotUpdateMeshToolBoxState();
}

void CerebrixZn::slotCombineCortexBasedVTCMasks()
{
    CombineCortexBasedVTCMasksDlg dlg(this, "CombineCortexBasedVTCMasksDlg", true);
    // The dialog is given the address of the member list. That list, not dlg.values(), is what
    // gets combined afterwards; the values supply only the folder and name of the output.
    dlg.setMaskFileList(&maskFilesToCombine);
    dlg.setValues({{}, getCurrentDir(), QStringLiteral("subjects.msk")});
    if (runDialogHoldingNothing(dlg) != QDialog::Accepted)   // mask files by name only
        return;
    // The separate count is brought in line with the list once the dialog is accepted; a cancelled
    // dialog leaves it as it was.
    nrOfMaskFilesToCombine = int(maskFilesToCombine.size());
    const CombineCortexBasedVTCMasksValues v = dlg.values();
    combineCortexBasedVTCMaskFiles(combinePathAndFileName(v.folder, v.fileName));
}

void CerebrixZn::combineCortexBasedVTCMaskFiles(QString outputFile)
{
    // Combining needs at least two masks; with fewer, no file is written and no message appears.
    if (maskFilesToCombine.size() < 2)
        return;
    combineMaskFiles(maskFilesToCombine, outputFile);
}
