// Main-window commands of the region dialog of functional projects and the
// conversion of its regions into VOIs.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "roi/region_of_interest_dlg.h"
#include "roi/region_of_interest_fmr_dlg.h"
#include "roi/roi_to_voi.h"
#include "spatial/dialogs/vtc_creation_dlg.h"
#include "foundation/dialog_watch.h"

#include <QFileInfo>

// The active window decides: a functional project gets its own modal ROI dialog, anything else the
// VOI analysis window.
void CerebrixZn::slotRegionOfInterestAnalysis()
{
    auto* window = qobject_cast<MDIWindow*>(workspaceZN()->activeChildWindow());
    if (!window || !window->doc || !isDocumentKind(window->doc->TypeExtension, DocumentKind::FMR)) {
        setStatusBarString(QStringLiteral(" Visualize ROIs, analyze time courses from selected ROIs ..."));
        (void)showRegionOfInterestDlg(*this, checkDoc());
        return;
    }
    // Declared outside the block so that the ROI dialog is destroyed before the conversion opens
    // its own.
    int result = 0;
    {
        RegionOfInterestFMRDlg dlg(this, "RegionOfInterestFMRDlg", true);
        dlg.doc = window->doc;
        dlg.ROIFileNameEd->setText(window->doc->roiFileName);
        const DialogRun run = runDialogOver(dlg, window->doc);
        if (run.holderGone)
            return;
        result = run.result;
    }
    // Besides the usual 0 for reject and 1 for accept, the dialog can end with 2, which leads on
    // to the conversion.
    if (result == 2)
        slotConvertROIsToVOIs();
}

// Borrows the VTC creation dialog in VOI mode. The regions are taken from the project's ROI file,
// so that file must open first.
void CerebrixZn::slotConvertROIsToVOIs()
{
    CerebrixZnDoc* doc = checkDocIsFMR();
    if (!doc)
        return;
    if (!tryOpen(doc->roiFileName)) {
        showWarningMessageBox(QStringLiteral("WARNING - Can not open ROI file: \"%1\"").arg(doc->roiFileName));
        return;
    }
    auto* dlg = new CreateVTCDlg(this, "CreateVOIsFromROIsDlg", true);
    dlg->setWindowTitle(QStringLiteral(" Create VMR-VOIs From FMR-ROIs"));
    dlg->voiMode = true;
    dlg->SourceFMRFileGrpBx->setTitle(QStringLiteral("FMR Regions-Of-Interest File (ROI)"));
    dlg->ResultingVTCFileGrpBx->setTitle(QStringLiteral("Resulting VOI file"));
    dlg->BrowseSourceFMRFileBtn->hide();
    dlg->OptionsBtn->hide();
    // The full path is kept here, while the field below shows the bare file name.
    dlg->roiFileName = doc->roiFileName;
    dlg->m_SourceFMRFile->setText(QFileInfo(doc->roiFileName).fileName());
    dlg->document = doc;
    // Both calls come after the mode, the ROI file and the document have been set.
    dlg->resetEntries();
    dlg->checkForAutoFill();
    // GO converts while the dialog is open: a declined overwrite keeps the choices.
    dlg->setAcceptAction([this, dlg] {
        // Returning false keeps the dialog open.
        if (!dlg->document)
            return false;
        CerebrixZnDoc* doc = dlg->document;
        // Stored before the target is checked, so these names stay with the document even if the
        // target is then refused.
        doc->vtcIATRFFileName = dlg->iaTRFFileName;
        doc->vtcFATRFFileName = dlg->faTRFFileName;
        doc->vtcACPCTRFFileName = dlg->acpcTRFFileName;
        doc->vtcTALFileName = dlg->talFileName;
        QString target = dlg->targetFileName();   // ".voi" added unless there
        if (target.isEmpty()) {
            showWarningMessageBox(QStringLiteral("ERROR - No resulting VOI file specified !"));
            return false;
        }
        // A relative target goes beside the ROI file: "faces.voi" with an ROI file in "/data/s1/"
        // ends up in that folder. An absolute target is kept, as is a relative one when the ROI
        // file name has no path.
        if (QFileInfo(target).isRelative() && !selectPath(doc->roiFileName).isEmpty())
            target = combinePathAndFileName(selectPath(doc->roiFileName), target);
        if (!checkOverwrite(target))
            return false;
        (void)convertROIsToVOIs(voiList, *doc, target);   // a failure has said so
        // The dialog closes even after a failed conversion; only a missing document, an empty
        // target or a declined overwrite keeps it open.
        return true;
    });
    (void)runDialogOver(*dlg, doc);
    delete dlg;
}
