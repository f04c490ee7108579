// Analysis > FMR Data Preprocessing: the preprocessing dialog over the active
// functional project, the chosen steps, and the new project opened.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/dialogs/fmr_preprocessing_dlg.h"
#include "preprocessing/dialogs/fmr_properties_dlg.h"
#include "preprocessing/dialogs/transform_amr_images_dlg.h"
#include "app/followed_dialogs.h"
#include "preprocessing/preprocessing_run.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <QFileInfo>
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
    // The proposed prefix goes into the field before init() runs and before the user sees the
    // dialog.
    dlg->m_NewSTCPrefix->setText(proposedPreprocessingPrefix(doc->Prefix));
    dlg->init();
    // Keeps the project marked busy through the dialog, the run and the opening of the result,
    // until the function returns.
    const DocumentBusyScope busy(doc);
    if (!runDialogOver(*dlg, doc).accepted() || !guard) {
        delete dlg;
        return;
    }
    // Everything the run needs is copied out here, because the dialog is deleted before the
    // processing starts. The texts keep the fields as they were typed, next to the values the
    // dialog worked out.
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
    // The project may have gone during the run, so the guard is tested before it is used again.
    // The new file is opened only if the run named one.
    if (!guard)
        return;
    if (!out.newProjectFile.isEmpty()) {
        openFile(out.newProjectFile, false);
        // Opening a file can also end the old project, hence another test. When the run reports an
        // alignment, the linked AMR is loaded again so that its view shows the current images.
        if (guard && out.t1Aligned && !doc->LoadAMRFile.isEmpty()) {
            (void)doc->loadAMR(doc->LoadAMRFile, true);
            if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
                view->slotDocumentChangedUpdate();
        }
    }
}

namespace {

// The resize dialog, the file name and the conversion shared by the two
// commands; `convert` writes the AMR of the chosen size.
void convertToAMR(CerebrixZn& wnd, CerebrixZnDoc& doc, bool averaged)
{
    QPointer<CerebrixZnDoc> guard(&doc);
    TransformAMRImagesValues v;
    {
        // The inner block destroys the resize dialog before the file dialog opens; only the values
        // in v outlive it.
        TransformAMRImagesDlg dlg(&wnd, "TransformAMRImagesDlg", true);
        fillTransformAMRImagesDlg(dlg, doc.ResolutionX, doc.ResolutionY);
        if (!runDialogOver(dlg, &doc).accepted() || !guard)
            return;
        v = transformAMRImagesValues(dlg);
    }
    if (averaged)
        enteringModalDlg();
    QString name = chooseSaveFileName(&wnd, QStringLiteral("Save AMR File"), getCurrentDir(),
                                      QStringLiteral("Anatomical MRI Files (*.amr)"));
    // Has to run before the test for an empty name, so that a cancelled file dialog still balances
    // enteringModalDlg.
    if (averaged)
        leavingModalDlg();
    if (name.isEmpty() || !guard)
        return;
    // The comparison ignores case and looks only at the last suffix: "scan.AMR" stays as it is,
    // "scan" becomes "scan.amr" and "scan.v2" becomes "scan.v2.amr".
    if (QFileInfo(name).suffix().toLower() != QLatin1String("amr"))
        name += QStringLiteral(".amr");
    // Rows are the new height, columns the new width.
    if (averaged)
        (void)doc.convertAveragedVolumeToAMR(name, v.newHeight, v.newWidth, v.bilinear, v.invertIntensities,
                                             v.invertBackground, v.backgroundThreshold);
    else
        (void)doc.convertFuncToAMR(name, v.newHeight, v.newWidth, v.bilinear, v.invertIntensities,
                                   v.invertBackground, v.backgroundThreshold, 0);
    (void)doc.linkAMRFile(name);   // the conversion has reported a failed write
    // Refreshes the properties dialog only if it is open, and does so after the link is set, so
    // that it shows the new file.
    if (auto* properties = qobject_cast<FMRPropertiesDlg*>(wnd.followedDialog(FollowedDialog::FMRProperties)))
        properties->updateProperties();
    if (auto* view = qobject_cast<CerebrixZnView*>(doc.View.data()))
        view->slotDocumentChangedUpdate();
}

}  // namespace

void CerebrixZn::slotConvertFMRtoAMR()
{
    setStatusBarString(
        QStringLiteral(" Convert first volume of FMR project to a pseudo-anatomical inplane AMR project..."));
    if (CerebrixZnDoc* doc = checkDocIsFMR())
        convertToAMR(*this, *doc, false);
}

void CerebrixZn::slotAverageOverTimeAndConvertToAMR()
{
    setStatusBarString(QStringLiteral(" Average all data points (volumes) and convert the resulting volume to a "
                                      "pseudo-anatomical inplane AMR project..."));
    CerebrixZnDoc* doc = checkDocIsFMR();
    // The averaging comes first, and the size dialog appears only if it succeeds. The
    // short-circuit also covers the case without an active FMR project.
    if (doc && doc->averageVolumesFMR())
        convertToAMR(*this, *doc, true);
}
