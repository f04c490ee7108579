// The dipole seed export of the slice view: the clicked voxel, or the centre
// of the map clusters gathered around clicked voxels, written as seed files.

#include "views/slice/cerebrix_zn_view.h"

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/send_cluster_to_besa_dlg.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "views/slice/besa_seed.h"
#include "views/slice/slice_view_globals.h"
#include "foundation/dialog_watch.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

// The document holds anatomical-resolution maps with data.
bool hasVolumeMaps(const CerebrixZnDoc& d)
{
    return d.vmpNrOfMaps > 0 && !d.VMPs.empty() && !d.VMPs.front().vmpData.empty();
}

}  // namespace

void CerebrixZnView::sendSeedFromPressedVoxel(bool withDialog)
{
    int x = 0, y = 0, z = 0, column = 0, row = 0;
    // The mapping can succeed for a point outside the volume, so the coordinates are checked
    // against its dimensions too. The null test comes first because the later operands use m_doc.
    if (!m_doc || !getXYZCoordsFromMousePosVMR(x, y, z, column, row) || x < 0 || y < 0 || z < 0 ||
        x >= m_doc->ResolutionX || y >= m_doc->ResolutionY || z >= m_doc->DimZ) {
        showWarningMessageBox(QStringLiteral("INFO - Selected coordinates invalid.\nSeed point specification cancelled."),
                              this);
        return;
    }
    sendSeedPointToBESA(x, y, z, withDialog);
}

void CerebrixZnView::slotSendSeedPointToBESA()
{
    sendSeedFromPressedVoxel(false);
}

// The seed is the clicked voxel or, on overlaid maps, the centre of the clusters gathered so far.
// With the dialog, files are written only if it is accepted; without it they are written at once.
void CerebrixZnView::sendSeedPointToBESA(int x, int y, int z, bool withDialog)
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    // A missing setting counts as false. The seed is then still written, but the surface checks
    // and the conversion to head coordinates are skipped.
    const bool besa = QSettings().value(QStringLiteral("UserHasBESA"), false).toBool();
    BesaSurfaceLink link;
    if (besa) {
        if (g_besaSurfaceLink)
            link = g_besaSurfaceLink(&d);
        // The three conditions are tested before the windows are closed and the clusters changed,
        // so a refusal leaves the document as it was.
        if (!link.windowAvailable) {
            showInfoMessageBox(
                QStringLiteral("INFO - Can not send seeded dipole position to BESA since surface window not available."),
                this);
            return;
        }
        if (!link.hasMesh) {
            showInfoMessageBox(QStringLiteral("INFO - Can not send seeded dipole position to BESA since no mesh in "
                                              "surface window available."),
                               this);
            return;
        }
        if (!link.transformationDefined) {
            showInfoMessageBox(QStringLiteral("INFO - Surface available but EEG/MEG - fMRI transformation not "
                                              "defined!\n\nLoad SFH file and fit fiducials/surface points if "
                                              "necessary, then try again."),
                               this);
            return;
        }
    }
    // The region table is about to hold clusters.
    d.closeAllTimeCourseWindows(true);

    // Holds the clicked voxel until a cluster replaces it, so a voxel without a significant
    // cluster is still exported.
    SeedPoint seed{float(x), float(y), float(z), 0};
    if (!hasVolumeMaps(d))
        d.volumeMapsOverlaid = false;
    int map = -1;
    if (d.volumeMapsOverlaid && isVoxelSignificant(x, y, z, nullptr, &map) && map >= 0) {
        // Borrows the curve flag to make the cluster search append a region instead of refilling
        // the current one. It is cleared right after the search, so it cannot affect the next
        // time-course request.
        if (d.seedAddToCluster)
            d.tcAddCurve = true;
        const bool filled = check3DMapClusterSizeExcludeMarked(map, x, y, z, true, true);
        d.tcAddCurve = false;
        if (filled)
            clusterSeedCentre(d, withDialog, seed);
    }
    slotDocumentChangedUpdate();

    // Copies are converted, so seed keeps the volume coordinates; both sets are shown in the
    // dialog and written to the files. Without a conversion they are equal.
    float bx = seed.x, by = seed.y, bz = seed.z;
    if (besa && link.toHeadCoordinates)
        link.toHeadCoordinates(bx, by, bz);
    if (withDialog) {
        SendClusterToBESADlg dlg(cxznMainWnd(), "SendClusterToBESADlg", true);
        dlg.setSeedText(seedDialogText(besa, seed, bx, by, bz));
        if (!besa)
            dlg.setSendButtonText(QStringLiteral("Save seed point"));
        const DialogRun run = runDialogOver(dlg, &d);
        // The document may be closed while the dialog runs. d would then refer to a destroyed
        // object, so this test must come before any further use of it.
        if (run.holderGone)
            return;   // the view's document went with its window
        const int result = run.result;
        // Result 2 postpones the export: nothing is written, and seedAddToCluster makes the next
        // seed's cluster join those already there. Result 1 goes on to the files, and other
        // results discard the clusters.
        if (result == 2) {
            // The clusters stay shown; the next seed adds its own.
            d.seedAddToCluster = true;
            return;
        }
        if (result != 1) {
            d.removeAllClusters();
            slotDocumentChangedUpdate();
            return;
        }
        d.seedAddToCluster = false;
    }
    // The clusters are no longer needed, as their centre is already in seed.
    d.removeAllClusters();

    SeedFileFolders folders;
    folders.besaFolder = PathToBESA;
    // The program's folder is not writable on every system: the copy goes to the data folder.
    folders.copyFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    folders.dipoleFolder = getCurrentDir();
    QString why;
    // A failed write is only reported; the clusters are gone by then, so another attempt starts
    // from a new click.
    if (!writeSeedFiles(folders, besa, seed, bx, by, bz, d.ResolutionX, d.ResolutionY, d.DimZ, why))
        showWarningMessageBox(QStringLiteral("ERROR - Can not write the seed point files.\n\n%1").arg(why), this);
    slotDocumentChangedUpdate();
}
