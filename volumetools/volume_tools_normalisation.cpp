// The "Talairach" tab's normalisation: the AC point and AC-PC plane dialogs,
// the AC-PC transformation, TAL files, and the scaling of the volume or its
// maps into Talairach space and back into AC-PC space.

#include "volumetools/volume_tools_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/dialogs/find_acpc_point_dlgs.h"
#include "spatial/dialogs/talairach_transformation_dlg.h"
#include "spatial/talairach_command.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <QPointer>

#include <memory>
#include <utility>

void VolumeToolsDlg::slotFindACPoint()
{
    if (!m_pDoc)
        return;
    (void)openFindACPointDlg(m_pDoc, PointDlgVolumeTools{this, {}, {}});
}

// Unlike the AC dialog, which gets empty callbacks, this one can centre the crosses and apply the
// settings through the window. Both lambdas capture this, so they must not be called after the
// window is gone.
void VolumeToolsDlg::slotFindPCPoint()
{
    if (!m_pDoc)
        return;
    (void)openFindPCPointDlg(m_pDoc, PointDlgVolumeTools{this, [this] { slotCenterCrosses(); },
                                                         [this] { applySettings(false); }});
}

// For brain.vmr this writes brain_ACPC.trf and names brain_ACPC.vmr as the target. The resampled
// export runs only if the TRF file was saved, but the step reset and the refresh of the controls
// happen either way.
void VolumeToolsDlg::slotSaveAndApplyACPCTransformation()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    const QString base = removeExtension(d->FileName) + QStringLiteral("_ACPC");
    d->setTRFMatrixFromTranslRotScaleParams(false, 2, QStringLiteral("ZYX"));
    d->trfSourceFile = d->FileName;
    d->trfTargetFile = base + QStringLiteral(".vmr");
    // The document may be closed while the save or export runs, so from here it is reached through
    // this guard and not through d.
    const QPointer<CerebrixZnDoc> doc(d);
    if (d->saveTransformationCheckFilename(base + QStringLiteral(".trf"), true))
        (void)applyTRFAndExportVMRFileName(base, QStringLiteral("ACPCTransformation"));
    if (doc)
        doc->acpcStep = 0;
    updateVolumeTools(false);
}

void VolumeToolsDlg::showTALFile(const QString& fileName)
{
    m_TALFileName = fileName;
    m_TalairachFileName->setToolTip(fileName);
    m_TalairachFileName->setText(getFileNameFromFullFileName(fileName));
    enableTalCoordValues();
    if (m_pDoc) {
        m_pDoc->talairachCoordsShown = true;
        m_pDoc->talairachFileName = fileName;
    }
}

void VolumeToolsDlg::slotLoadTALPoints()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Select TAL File"), getCurrentDir(),
                                            QStringLiteral("Talairach landmark files (*.tal)"));
    // A cancelled file dialog returns an empty name. The extension is compared in lower case, so a
    // file ending in .TAL passes.
    if (name.isEmpty() || getExtension(name).toLower() != QLatin1String("tal"))
        return;
    // A file that did not load keeps the landmarks, the file and the display as they were.
    if (!d->loadTalairachLandmarks(name))
        return;
    showTALFile(name);
    // A grid the user already chose stays; the partial grid is only the default when neither is
    // on.
    if (!m_ShowFullTALGrid->isChecked() && !m_ShowPartialTALGrid->isChecked())
        m_ShowPartialTALGrid->setChecked(true);
    // The point set must be switched before applySettings, which copies these controls into the
    // document.
    m_UseTALReferencePoints->setChecked(false);
    m_UseSubjectTALPoints->setChecked(true);
    applySettings(false);
}

void VolumeToolsDlg::slotSaveTALPoints()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    QString name = chooseSaveFileName(this, QStringLiteral("Save TAL File"), removeExtension(d->FileName),
                                      QStringLiteral("Talairach landmark files (*.tal)"));
    if (name.isEmpty())
        return;
    // Completing the name first makes the overwrite question concern the file that is really
    // written: s01 becomes s01.tal.
    if (getExtension(name).toLower() != QLatin1String("tal"))
        name += QStringLiteral(".tal");
    if (!checkOverwrite(name))
        return;
    if (!d->saveTalairachLandmarks(name))
        return;
    showTALFile(name);
}

void VolumeToolsDlg::slotTALScalingOfVMRVMP()
{
    talairachScaling(false);
}

void VolumeToolsDlg::slotUnTALVMRVMP()
{
    talairachScaling(true);
}

// Shared path of both directions: preset and run the dialog, load the chosen landmarks, transform,
// then open the written result. With inverse set, the marks can be whitened before the run and the
// result cleaned up after it.
void VolumeToolsDlg::talairachScaling(bool inverse)
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    // Checked only for the inverse direction; an empty volume is passed as null and counts as no
    // segmentation.
    const bool segmentation =
        inverse && looksLikeSegmentation(d->VMRData.empty() ? nullptr : d->VMRData.data(), d->dimX(), d->dimY(), d->DimZ);
    bool switched = false;
    const TalairachDlgValues preset = presetTalairachDlgValues(*d, m_TALFileName, inverse, segmentation, switched);
    auto dlg = std::make_unique<TalairachTransformationDlg>(cxznMainWnd(), "TalairachTransformationDlg", true);
    dlg->setValues(preset);
    dlg->adjustSize();
    const DialogRun run = runDialogOver(*dlg, d);
    if (run.holderGone)
        return;
    const int result = run.result;
    // The values are copied out before the dialog is destroyed, because everything below depends
    // on them.
    const TalairachDlgValues v = dlg->values();
    dlg.reset();
    const QPointer<CerebrixZnDoc> doc(d);
    if (!doc)
        return;
    if (result != QDialog::Accepted || (!v.applyToVMR && !v.applyToVMP))
        return;   // cancelled: the switch from cubic spline to trilinear stays
    // The order matters: landmarks are loaded into the document only once the result name is not
    // blank and the file can be opened.
    if (v.resultingFileName.trimmed().isEmpty() || !tryOpen(v.talFileName) ||
        !d->loadTalairachLandmarks(v.talFileName)) {
        finishTalairachCommand(*d, switched);
        return;
    }
    showTALFile(v.talFileName);
    // No return may come between here and hideBusyCursor, or the busy cursor would stay.
    showBusyCursor();
    // The whitened marks go into the exported copy only: the document keeps
    // its own bytes, unsaved edits included.
    const bool whiten = inverse && v.applyToVMR && v.setSegmentationColorsToWhite;
    std::vector<unsigned char> own;
    if (whiten) {
        own = d->VMRData;
        // Values 226 to 255 become 225, so a mark of 240 enters the resampling as 225.
        d->markVoxelsInIntensityRange(225, 226, 255, 0, d->dimX() - 1, 0, d->dimY() - 1, 0, d->DimZ - 1);
    }
    QString written;
    const bool ok = runTalairachTransformations(*d, v, written);
    // Swapped back whether or not the run succeeded, and before the view is refreshed, so the
    // whitened bytes are not what gets drawn.
    if (whiten && doc)
        doc->VMRData.swap(own);
    if (doc)
        if (CerebrixZnView* view = this->view())
            view->slotDocumentChangedUpdate();
    if (ok && !written.isEmpty())
        if (CerebrixZn* main = cxznMainWnd())
            if (CerebrixZnDoc* r = main->openFile(written, false)) {
                // These steps change the newly opened result r, not the source document, and the
                // save at the end brings them into its file.
                if (inverse && (v.growRegion || v.prepareForReconstruction)) {
                    const int x1 = r->dimX() - 1, y1 = r->dimY() - 1, z1 = r->DimZ - 1;
                    if (v.growRegion) {
                        // The two passes leave only 0 and 240, cutting at half of the whitened
                        // 225: an interpolated 100 becomes 0 and a 130 becomes 240.
                        r->markVoxelsInIntensityRange(0, 1, 112, 0, x1, 0, y1, 0, z1);
                        r->markVoxelsInIntensityRange(240, 113, 255, 0, x1, 0, y1, 0, z1);
                    }
                    // Runs after the two passes, so with both options set it works on a volume of
                    // just 0 and 240.
                    if (v.prepareForReconstruction)
                        r->prepareBorderReconstruction(240, 100, 255, 0, x1, 0, y1, 0, z1);
                    if (auto* rv = qobject_cast<CerebrixZnView*>(r->getCerebrixView()))
                        rv->slotDocumentChangedUpdate();
                    (void)r->save();
                }
            }
    hideBusyCursor();
    if (doc)
        finishTalairachCommand(*doc, switched);
}
