// The document's start of a bridge removal and what follows it: the
// bridgeless volume becomes a document, its deleted voxels background and its
// border prepared for the surface reconstruction.

#include "anatomy/topology/bridge_removal.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QFile>

namespace {

// A file that does not exist is no problem: QFile::remove returns false for it and the result is
// ignored.
void removeOutputs(const BridgeRemovalFiles& files)
{
    for (const QString& name : {files.log, files.bridgeless, files.visualization})
        QFile::remove(name);
}

// Deleted voxels to background, then the border of the object.
void finishBridgeless(CerebrixZnDoc& doc)
{
    const int xTo = doc.dimX() - 1, yTo = doc.dimY() - 1, zTo = doc.DimZ - 1;
    doc.markVoxelsInIntensityRange(0, 236, 236, 0, xTo, 0, yTo, 0, zTo);
    doc.prepareBorderReconstruction(240, 100, 240, 0, xTo, 0, yTo, 0, zTo);
}

}   // namespace

// Runs the removal on the files, not on the voxels of doc, and then brings in the bridgeless file:
// into doc itself with reuseDocument, otherwise as a document opened through the hook. True means
// that the finished result has been saved.
bool launchBridgeRemoval(CerebrixZnDoc& doc, int greyMatter, int whiteMatter, int threshold,
                         const QString& presegmentedFile, const QString& unsegmentedFile, bool ownProgressDialog,
                         bool reuseDocument, ProgressDialogHandle* progressDialog, int percent)
{
    std::unique_ptr<ProgressDialogHandle> own;
    if (ownProgressDialog) {
        own = newProgressDialog(QStringLiteral("  Removing bridges..."), QStringLiteral("Abort"), 100, nullptr,
                                QStringLiteral("ProgressDlg"), true);
        own->setValue(1);
        processPendingEvents();
        // The own dialog takes the place of the caller's handle and percentage for the rest of the
        // run.
        progressDialog = own.get();
        percent = 95;
    }
    processPendingEvents();
    // The returns below go through close, so an own dialog is filled, the computation flags reset
    // and the dialog destroyed on failure as well. With the caller's dialog it only passes the
    // result on.
    auto close = [&own](bool result) {
        if (own) {
            own->setValue(own->maximum());
            resetComputationFlags();
            own.reset();
        }
        return result;
    };

    // These globals are set before the folder check, so they keep the new values even when the
    // launch stops there.
    BridgeRemovalUnsegFileName = unsegmentedFile;
    BridgeRemovalSegFileName = presegmentedFile;
    BridgeRemovalIntensityWM = float(whiteMatter);
    BridgeRemovalIntensityGM = float(greyMatter);
    BridgeRemovalIntensityThresh = float(threshold);
    BridgeRemovalHeuristic = 2;
    BridgeRemovalVisualization = true;

    if (selectPath(unsegmentedFile) != selectPath(presegmentedFile)) {
        showInfoMessageBox(
            QStringLiteral("ERROR: At present, the presegmented and original file must be in the same folder!"));
        return close(false);
    }
    if (own) {
        own->setValue(3);
        processPendingEvents();
    }
    if (!removeBridges(presegmentedFile, unsegmentedFile, BridgeRemovalIntensityWM, BridgeRemovalIntensityThresh,
                       BridgeRemovalIntensityGM, BridgeRemovalHeuristic, BridgeRemovalVisualization, doc.dimX(),
                       doc.dimY(), doc.DimZ, true, progressDialog, percent))
        return close(false);

    // Built from the same paths and heuristic as the call above, so that the names refer to that
    // run's files.
    const BridgeRemovalFiles files =
        bridgeRemovalFiles(presegmentedFile, unsegmentedFile, BridgeRemovalHeuristic);
    const QString name = files.bridgeless;
    if (reuseDocument) {
        VmrReadOptions options;
        options.scope = VmrReadScope::Voxels;
        // The voxels are swapped into doc, which keeps its own dimensions, so the file has to have
        // the same ones.
        options.expectDimX = doc.dimX();
        options.expectDimY = doc.dimY();
        options.expectDimZ = doc.DimZ;
        VmrFileRecord result;
        QString why;
        if (!readVmrFile(name, result, why, options)) {
            showWarningMessageBox(why);
            removeOutputs(files);
            return close(false);
        }
        // From here result holds the old voxels; it has to live until saveAs has succeeded,
        // because a failed save swaps them back.
        result.voxels.swap(doc.VMRData);
        finishBridgeless(doc);
        if (!doc.saveAs(name, true)) {
            doc.VMRData.swap(result.voxels);   // the document as it was
            removeOutputs(files);
            return close(false);
        }
        return close(true);
    }

    // An unset hook gives null and is handled like a file that could not be opened.
    CerebrixZnDoc* result = g_DocumentHooks.openDocumentFile ? g_DocumentHooks.openDocumentFile(name) : nullptr;
    if (!result) {
        showWarningMessageBox(QStringLiteral("Could not open bridgeless file \"%1\".").arg(name));
        removeOutputs(files);
        return close(false);
    }
    finishBridgeless(*result);
    emit result->documentChanged();
    // Unlike a failed open, a failed save leaves the opened document and the output files in
    // place.
    if (!result->save())
        return close(false);
    return close(true);
}
