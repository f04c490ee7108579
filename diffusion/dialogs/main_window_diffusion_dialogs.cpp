// The main window's diffusion dialogs of an anatomical document: the VDW
// analysis and the VDW properties.
#include "app/cerebrix_zn.h"

#include "diffusion/dialogs/vdw_analysis_dlg.h"
#include "diffusion/dialogs/vdw_properties_dlg.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "ui_vdw_properties_dlg.h"
#include "foundation/dialog_watch.h"

#include <QDir>

// Runs the analysis dialog for the active VMR. Without one, the DMR check only chooses which
// message explains the refusal, and the status text stays as it was.
void CerebrixZn::slotAnalyzeDiffusionData()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        // The analysis works on a VMR's 3D-aligned data; a diffusion project has its own tensor commands.
        const QString what =
            checkDocIsDMR()
                ? QStringLiteral("INFO: Diffusion Weighted Data Analysis works on the 3D-aligned diffusion data (VDW) "
                                 "of a VMR. For the active DMR project, use \"Estimate Tensors...\" in its menu of the "
                                 "Workspace tool bar, or create VDW data with DTI > Create 3D-Aligned Diffusion "
                                 "Weighted (VDW) Data... and activate the VMR window.")
                : QStringLiteral("INFO: Please activate a VMR window first: Diffusion Weighted Data Analysis works on "
                                 "the 3D-aligned diffusion data (VDW) linked to the active VMR.");
        showInfoMessageBox(what);
        return;
    }
    setStatusBarString(QStringLiteral(" Analyze 3D-aligned diffusion weighted (VDW/DDT) data..."));
    VDWAnalysisDlg dlg(this);
    dlg.setObjectName(QStringLiteral("VDWAnalysisDlg"));
    // The document goes in before prepareDlg, which is given none itself. The dialog lives on the
    // stack and its result is dropped, as nothing follows here once it closes.
    dlg.setDocument(doc);
    dlg.prepareDlg();
    (void)runDialogOver(dlg, doc);
}

// Opens only for a VMR with at least one linked volume, and each refusal has its own message. The
// status text is set before these checks, so it also appears when the command is refused.
void CerebrixZn::slotVDWProperties()
{
    setStatusBarString(QStringLiteral(" Inspect and modify properties of linked VDW file..."));
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        showInfoMessageBox(QStringLiteral("INFO: No VMR/VDW project selected."));
        return;
    }
    if (doc->VTCNrOfVolumes <= 0) {
        showInfoMessageBox(QStringLiteral("INFO: No VDW file linked to VMR project."));
        return;
    }
    VDWPropertiesDlg dlg(this);
    dlg.setObjectName(QStringLiteral("VDWPropertiesDlg"));
    dlg.setDocument(doc);
    dlg.form().SaveVDWBtn->setFocus();
    // File dialogs that start in the current directory then open beside the linked VDW file; an
    // empty folder leaves the directory alone.
    if (const QString folder = getPathFromFullFileName(doc->LinkedVDWFile); !folder.isEmpty())
        QDir::setCurrent(folder);
    // Both tabs are filled after setDocument and before the dialog runs, so it opens with its
    // values in place.
    dlg.fillGeneralTab();
    dlg.fillGradientsTable();
    (void)runDialogOver(dlg, doc);
}
