// Volumes > Cortical Thickness Measurement...: the measurement dialog for the
// active VMR, then the Laplace maps, the smoothed thickness, the map file
// beside the VMR and the thickness map shown.
#include "anatomy/dialogs/cortical_thickness_measurement_dlg.h"
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/dialog_watch.h"

#include <QPointer>

#include <memory>

void CerebrixZn::slotCortexThicknessMeasurement()
{
    QPointer<CerebrixZnDoc> doc = checkDocIsVMR();
    if (!doc)
        return;
    setStatusBarString(QStringLiteral(" Measure cortical thickness of segmented WM-GM and GM-CSF volume..."));
    auto dlg = std::make_unique<CorticalThicknessMeasurementDlg>(this);
    dlg->setObjectName(QStringLiteral("CorticalThicknessMeasurementDlg"));
    dlg->setDocument(doc);
    dlg->initDlg();
    if (!runDialogOver(*dlg, doc.data()).accepted() || !doc)
        return;
    const bool trilinear = dlg->TrilinearIntegrationOp->isChecked();
    const QString mapFile =
        combinePathAndFileName(getPathFromFullFileName(doc->FileName), dlg->ThicknessAndGradientsVMPFileEd->text());
    dlg.reset();
    // A cancel, a refusal or a memory failure keeps the old maps, unsaved.
    if (!doc->createCortexThicknessVMPUsingLaplaceApproach(trilinear) || !doc)
        return;
    doc->smoothGaussianNrVMP(4, 4.0f, 0, false, false, true);
    showBusyCursor();
    doc->saveCMPs(mapFile);
    hideBusyCursor();
    doc->cmpShownMaps.assign(size_t(doc->cmpNrOfMaps), 0);
    doc->cmpShownMaps[0] = 4;
    doc->cmpNrOfShownMaps = 1;
    doc->showSelectedComponents(false);
    doc->emitVolumeMapsChangedSignal();
}
