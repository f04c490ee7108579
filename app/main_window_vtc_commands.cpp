// Main-window commands that create a VTC or VDW for the active anatomical
// document and link a VTC to it.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "foundation/feedback.h"
#include "preprocessing/dialogs/vtc_preprocessing_dlg.h"
#include "preprocessing/dialogs/vtc_properties_dlg.h"
#include "preprocessing/vtc_preprocessing_run.h"
#include "spatial/dialogs/link_vtc_dlg.h"
#include "spatial/dialogs/vtc_creation_dlg.h"

namespace {

const char* const kActivateVMRForVTC =
    "INFO: Please activate a VMR window first: the 3D-aligned data are created in the space of the active VMR, "
    "and the FMR or DMR project is chosen in the next dialog.";

}  // namespace

// Analysis > VTC Data Preprocessing...: the chosen filters on the linked VTC
// in memory, then the result saved under the new name and linked.
void CerebrixZn::slotVTCPreprocessing()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        setStatusBarString(
            QStringLiteral(" Perform 3D motion correction, slice time correction and spatial/temporal filtering..."));
        return;
    }
    const std::optional<VTCPreprocessingRun> run = openVTCPreprocessingDlg(this, *doc);
    if (!run || !run->anyStep())
        return;
    DocumentVTCPreprocessingSteps steps(*doc);
    if (!runVTCPreprocessing(*doc, run->settings, run->outputFile, steps).stopped)
        updateDlgsAfterLoad();
}

void CerebrixZn::slotCreateVTCFile()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        showInfoMessageBox(QString::fromLatin1(kActivateVMRForVTC));
        return;
    }
    setStatusBarString(QStringLiteral(" Create a 3D-Aligned Time Cource (VTC) file from a slice-based FMR project..."));
    runVtcCreationCommand(this, *doc, false);
}

void CerebrixZn::slotCreateVDWFile()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        showInfoMessageBox(QString::fromLatin1(kActivateVMRForVTC));
        return;
    }
    setStatusBarString(
        QStringLiteral(" Create a 3D-aligned diffusion weighted (VDW) file from a slice-based DMR project..."));
    runVtcCreationCommand(this, *doc, true);
}

void CerebrixZn::slotLinkVTCFile()
{
    setStatusBarString(QStringLiteral(" Link a VTC file to the current VMR file..."));
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        showInfoMessageBox(QStringLiteral("INFO: Please activate a VMR window first: a VTC file is linked to the "
                                          "active VMR."));
        return;
    }
    if (!linkVTCFileUsingDlg(*doc, this))
        return;
    if (!doc->LinkedVTCFile.isEmpty() && !g_DocumentHooks.linkedVTCFile) {
        addToRecentlyOpenedFiles(doc->LinkedVTCFile);
        updateWorkspaceItemsDelayed();
    }
    emit doc->documentChanged();
}

void CerebrixZn::slotVTCProperties()
{
    // The command shows its status text and its messages itself.
    runVTCPropertiesCommand(this, checkDocIsVMR());
}
