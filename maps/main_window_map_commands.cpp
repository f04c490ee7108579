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
#include "maps/threshold_step.h"
#include "roi/voi_glass_brain.h"
#include "roi/voi_maps.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"

#include <algorithm>

#include <QDir>

namespace {

// Shift held during the click opens the anatomical-resolution maps dialog
// instead, Control the contrast overlay (which arrives with its command);
// the click steps nothing.
bool clickOpensDialog(CerebrixZn& main)
{
    if (g_ShiftReleaseKey) {
        g_ShiftReleaseKey = false;
        main.slotOverlayMaps();
        return true;
    }
    if (g_CtrlReleaseKey) {
        g_CtrlReleaseKey = false;
        return true;
    }
    return false;
}

// The native-resolution maps window of the document's view follows a step
// of the first shown map.
void refreshNativeMapsWindow(CerebrixZnDoc& doc)
{
    auto* view = qobject_cast<CerebrixZnView*>(doc.View.data());
    if (!view || !view->nativeMapsDlg || doc.cmpNrOfShownMaps <= 0 || doc.cmpShownMaps.empty())
        return;
    const int n = doc.cmpShownMaps.front();
    if (n < 0 || n >= std::min<int>(doc.cmpNrOfMaps, int(doc.CMPs.size())))
        return;
    view->nativeMapsDlg->checkStatValueThreshMinMax(n);
    view->nativeMapsDlg->showCMPValues(n);
}

}  // namespace

void CerebrixZn::slotDecreaseThreshold()
{
    CerebrixZnDoc* doc = checkDocWithMap();
    if (!doc || clickOpensDialog(*this))
        return;
    if (stepActiveSurfaceMapThreshold(workspaceZN()->activeChildWindow(), false))
        return;
    if (stepMapThreshold(*doc, false))
        refreshNativeMapsWindow(*doc);
}

void CerebrixZn::slotIncreaseThreshold()
{
    CerebrixZnDoc* doc = checkDocWithMap();
    if (!doc || clickOpensDialog(*this))
        return;
    if (stepActiveSurfaceMapThreshold(workspaceZN()->activeChildWindow(), true))
        return;
    if (stepMapThreshold(*doc, true))
        refreshNativeMapsWindow(*doc);
}

void CerebrixZn::slotCreateMaskFromVMP()
{
    if (CerebrixZnDoc* doc = checkDocIsVMR())
        doc->createMaskFromMap(3);
}

void CerebrixZn::slotCreateVOIsFromVMPClusters()
{
    setStatusBarString(QStringLiteral(" Create a set of Volumes-Of-Interets from the current statistical map (VMP)..."));
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    const int before = voiList.nrOfVOIs;
    if (convertVMPToVOIs(voiList, *doc) && voiList.nrOfVOIs > before && showVOIAnalysis)
        showVOIAnalysis(doc, voiList.nrOfVOIs - 1);
}

void CerebrixZn::slotGlassBrainOfVMPClusters()
{
    setStatusBarString(
        QStringLiteral(" Create a glass brain surface representation of the current statistical map (VMP)..."));
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    GlassBrainHost host;
    host.surfaceModule = [this] {
        slotSwitchToSurfaceModule();
        slotUpdateToolBoxState();
    };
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
    const QStringList files = chooseOpenFileNames(this, tr("Select Mask Files To Combine"), QDir::currentPath(),
                                                  QStringLiteral("3D mask files (*.msk)"));
    if (files.size() < 2)
        return;
    const QString out =
        chooseSaveFileName(this, tr("Save Combined MSK File"), QDir::current().filePath(QStringLiteral("subjects.msk")),
                           QStringLiteral("3D mask files (*.msk)"));
    if (!out.isEmpty())
        combineMaskFiles(files, out);
}
