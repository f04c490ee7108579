// Analysis > FMR Data Preprocessing: the preprocessing dialog over the active
// functional project, the chosen steps, and the new project opened.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "foundation/feedback.h"
#include "preprocessing/dialogs/fmr_preprocessing_dlg.h"
#include "preprocessing/preprocessing_run.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QPointer>

void CerebrixZn::slotFMRPreprocessing()
{
    setStatusBarString(
        QStringLiteral(" Perform 3D motion correction, slice time correction and spatial/temporal filtering..."));
    CerebrixZnDoc* doc = checkDocIsFMR();
    if (!doc)
        return;
    QPointer<CerebrixZnDoc> guard(doc);
    auto* dlg = new FMRPreprocessingDlg(this);
    dlg->setObjectName(QStringLiteral("FMRPreprocessingDlg"));
    dlg->fillFromDocument(*doc);
    dlg->m_NewSTCPrefix->setText(proposedPreprocessingPrefix(doc->Prefix));
    dlg->init();
    const DocumentBusyScope busy(doc);
    if (dlg->exec() != QDialog::Accepted || !guard) {
        delete dlg;
        return;
    }
    const FMRPreprocessingValues values = dlg->values();
    PreprocessingFieldTexts texts;
    texts.TR = dlg->m_SliceTimeCorrectionTR->text();
    texts.interSliceTime = dlg->m_InterSliceTime->text();
    texts.inplaneX = dlg->m_InplaneVoxelSizeX->text();
    texts.inplaneY = dlg->m_InplaneVoxelSizeY->text();
    texts.sliceThickness = dlg->m_SliceThickness->text();
    texts.gapThickness = dlg->m_GapThickness->text();
    texts.spatialFWHM = dlg->m_SpatialSmoothingFWHMValue->text();
    texts.highPassValue = dlg->m_TemporalHighPassFilterValue->text();
    texts.temporalFWHM = dlg->m_TemporalSmoothingFWHMValue->text();
    delete dlg;

    DocumentPreprocessingSteps steps(*doc);
    const PreprocessingOutcome out = runFMRPreprocessing(*doc, values, texts, steps);
    if (!guard)
        return;
    if (!out.newProjectFile.isEmpty()) {
        openFile(out.newProjectFile, false);
        if (guard && out.t1Aligned && !doc->LoadAMRFile.isEmpty()) {
            (void)doc->loadAMR(doc->LoadAMRFile, true);
            if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
                view->slotDocumentChangedUpdate();
        }
    }
}
