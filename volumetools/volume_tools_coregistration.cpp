// The "Coregistration" tab: choosing and aligning a functional project with
// the bound volume (FMR-VMR), the second anatomical volume (VMR-VMR), the
// scanner-position and corresponding-points windows and the blend options.
// The work is done by the document; the window sets it up and follows it.

#include "volumetools/volume_tools_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/coregistration_choices.h"
#include "spatial/dialogs/coregistration_options_dlgs.h"
#include "spatial/dialogs/corresponding_points_dlg.h"
#include "spatial/dialogs/fmr_vmr_coregistration_dlg.h"
#include "spatial/dialogs/fmr_vmr_pos_alignment_dlg.h"
#include "spatial/source_coregistration.h"
#include "views/slice/cerebrix_zn_view.h"
#include "volumetools/volume_tools_transform_rules.h"

// Does nothing when no document is bound or its view is not a slice view, so callers need no test
// of their own.
void VolumeToolsDlg::redrawView()
{
    if (CerebrixZnView* v = view())
        v->slotDocumentChangedUpdate();
}

// Returns true once a file with the fmr extension was chosen. On cancel or another extension it
// returns false before anything is stored, so an earlier file name and the document's options stay
// as they were.
bool VolumeToolsDlg::slotSelectFMRAlignFile()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return false;
    const QString name = chooseOpenFileName(this, QStringLiteral("Select FMR File"), getCurrentDir(),
                                            QStringLiteral("Slice-based functional data (*.fmr)"));
    if (name.isEmpty() || getExtension(name) != QLatin1String("fmr"))
        return false;
    m_FMRFileName = name;
    // The header has to be read before the next lines, which derive the two source options from
    // headerProbe.
    d->getInfosFromFMRDMR(m_FMRFileName);
    const SourceOptions o = sourceOptionsForLinkedAMR(d->headerProbe.probeLoadAMRFile);
    d->useLinkedAMR = o.useLinkedAMR;
    d->invertSourceIntensities = o.invertIntensities;
    return true;
}

// Starts an alignment from scratch: choose the file, drop the old matrices, build the source
// volume in the document, then switch the window to layout 3 with transparent, trilinear display.
// A cancelled file choice leaves the document's alignment untouched.
void VolumeToolsDlg::slotSelectFMRFileForFMR2VMRAlignment()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d || !slotSelectFMRAlignFile())
        return;
    d->getInfosFromFMRDMR(m_FMRFileName);
    // All three matrices are replaced so that no part of an earlier alignment carries over. The
    // translation, rotation and scale numbers are then derived from the fresh initial matrix,
    // which keeps them in step with it.
    d->initialAlignmentMatrix = C3dMatrix();
    d->fineAlignmentMatrix = C3dMatrix();
    d->trfMatrix = C3dMatrix();
    d->setTranslRotScaleParamsFromMatrix(d->initialAlignmentMatrix, false, QStringLiteral("ZYX"));
    // Without position data in the header the document keeps the coordinate system it had.
    if (d->headerProbe.hasPosition)
        d->coordinateSystem = d->headerProbe.position.CoordinateSystem;
    d->createFMR3DMethod = 2;
    d->createEdgesForSource = false;
    (void)d->createFMROrDMRVolumeAndAlignWithVMR(true, false);
    slotVMRArrangement3();
    // setChecked does not emit clicked, the signal these buttons are connected to, so the slot has
    // to be called by hand after it. The same holds for the interpolation button below.
    m_TransparentOverlay->setChecked(true);
    slotTransparentDisplay();
    m_TrilinearInterpolation->setChecked(true);
    slotTrilinearInterpolation();
    VolumeToolsTabs->setCurrentWidget(Page2);
    redrawView();
}

void VolumeToolsDlg::slotStartFMRVMRCoregistration()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    if (!runFMRVMRCoregistrationDlg(this, *d, CoregistrationSource::FMR))
        return;
    m_FMRVMRAlignmentMode->setChecked(true);
    alignFMRVMR();
}

// Asks for a file just when none has been chosen yet; a name left from an earlier choice is used
// again without a question.
void VolumeToolsDlg::alignFMRVMR()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    if (m_FMRFileName.isEmpty())
        (void)slotSelectFMRAlignFile();
    // Still no file means the user cancelled. The mode buttons are released and the window is
    // synchronised with the document again; false keeps the bounding box the user entered.
    if (m_FMRFileName.isEmpty()) {
        m_FMRVMRAlignmentMode->setChecked(false);
        m_VMRVMRAlignmentMode->setChecked(false);
        m_SingleVMRTransformationMode->setChecked(false);
        updateVolumeTools(false);
        return;
    }
    // Results other than Done skip the redraw.
    if (coregisterSourceWithVMR(*d, m_FMRFileName, false) == SourceCoregistrationStep::Done)
        redrawView();
}

void VolumeToolsDlg::usePositionInfoDlg()
{
    if (CerebrixZnDoc* d = m_pDoc)
        (void)runPositionInfoDlg(this, *d);
}

void VolumeToolsDlg::slotInvokeCorrespondingPointsDlg()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    d->showSliceLines = false;
    // Points need two volumes to pair, so both a loaded secondary volume and one of the two
    // alignment modes are required.
    if (d->SecondaryVMRData.empty() || (!d->fmrVmrAlignmentMode && !d->vmrVmrAlignmentMode)) {
        showInfoMessageBox(
            QStringLiteral("INFO - To use this feature, you must first enter FMR-VMR or VMR-VMR alignment mode"));
        return;
    }
    CerebrixZn* main = cxznMainWnd();
    if (!main)
        return;
    slotSwitchToMiniDialog();
    CorrespondingPointsDlg* points = main->showCorrespondingPointsDlg(d);
    if (points) {
        // The rows change roles with the mode: in FMR-VMR mode the upper row holds the target, in
        // VMR-VMR mode it holds the source. Code that reads the points has to keep this in mind.
        const bool fmr = d->fmrVmrAlignmentMode;
        points->SourcePointsGrpBx->setTitle(fmr ? QStringLiteral("Upper row - Target VMR points")
                                                : QStringLiteral("Upper row - Source VMR points"));
        points->TargetPointsGrpBx->setTitle(fmr ? QStringLiteral("Lower row - Source FMR points")
                                                : QStringLiteral("Lower row - Target VMR points"));
        points->CloseBtn->setFocus();
    }
    redrawView();
}

// The settings are applied when the options dialog reports success; otherwise the document is not
// written.
void VolumeToolsDlg::slotCoregistrationOptions()
{
    CerebrixZnDoc* d = m_pDoc;
    if (d && runCoregistrationTabOptions(this, *d))
        applySettings(false);
}

void VolumeToolsDlg::slotSelectVMRFileForVMR2VMRAlignment()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Select AC-PC Target VMR"), getCurrentDir(),
                                            QStringLiteral("Anatomical 3D MRI Files (*.vmr)"));
    d->loadSecondaryVMR(name, false, true);
    m_VMRVMRAlignmentMode->setChecked(true);
    // The loader's result is judged by whether the document now holds a secondary volume. The slot
    // is called by hand because setChecked emits no clicked signal.
    if (!d->SecondaryVMRData.empty())
        slotVMRVMRAlignmentMode();
}

// Serves both directions of the button. Switched on, it needs a secondary volume and sets up the
// mode; switched off, it goes straight to applySettings, which copies the cleared button into the
// document.
void VolumeToolsDlg::slotVMRVMRAlignmentMode()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    if (m_VMRVMRAlignmentMode->isChecked()) {
        // Returns before applySettings, so the refused mode does not reach the document from here.
        if (d->SecondaryVMRData.empty()) {
            m_FMRVMRAlignmentMode->setChecked(false);
            m_VMRVMRAlignmentMode->setChecked(false);
            m_SingleVMRTransformationMode->setChecked(false);
            showInfoMessageBox(QStringLiteral("INFO: You must create or load a secondary VMR file first, i.e. using "
                                              "the \"File - Load secondary VMR..\" menu item."));
            return;
        }
        // Must come before the flags are set: the layout slot may itself call applySettings, which
        // overwrites them from the buttons.
        slotVMRArrangement3();
        d->singleVMRTransformationMode = false;
        d->fmrVmrAlignmentMode = false;
        d->vmrVmrAlignmentMode = true;
        d->showTargetVolume = true;
        d->blendFactor = 0.4f;
        // Copies the new mode flags into the buttons before applySettings reads those buttons
        // back. Without this step a button still checked for another mode could undo the
        // assignments above.
        updateVolumeTools(false);
    }
    applySettings(false);
    if (CerebrixZnView* v = view())
        v->updateTitle();
}

// VMR-VMR mode with the transparent blend, trilinear display and the coregistration page.
void VolumeToolsDlg::enterVMRVMRDisplay()
{
    m_VMRVMRAlignmentMode->setChecked(true);
    slotVMRVMRAlignmentMode();
    m_TransparentOverlay->setChecked(true);
    slotTransparentDisplay();
    m_TrilinearInterpolation->setChecked(true);
    slotTrilinearInterpolation();
    VolumeToolsTabs->setCurrentWidget(Page2);
}

void VolumeToolsDlg::slotStartVMRVMRCoregistration()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    if (d->SecondaryVMRData.empty()) {
        showInfoMessageBox(QStringLiteral("INFO: You must first load a secondary VMR."));
        return;
    }
    (void)runVMRVMRCoregistration(this, *d, [this] { enterVMRVMRDisplay(); });
    // Runs whatever the result was, as the callback may have changed the display already.
    redrawView();
}

// Picks the coregistration by the document's mode, testing FMR-VMR first. With neither mode set it
// just informs the user.
void VolumeToolsDlg::slotStartCorrespondingPointsAlignment()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    if (d->fmrVmrAlignmentMode)
        slotStartFMRVMRCoregistration();
    else if (d->vmrVmrAlignmentMode)
        slotStartVMRVMRCoregistration();
    else
        showInfoMessageBox(QStringLiteral(
            "INFO - To use this function, you must first switch to VMR-VMR or FMR-VMR alignment mode."));
}

// Aligns without a dialog. Corresponding points take precedence: with 6 points set they are
// fitted, with 0 the document's own registration runs. The display is switched first and redrawn
// at the end even when nothing was saved.
void VolumeToolsDlg::slotAlignVMR2VMR()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d || d->SecondaryVMRData.empty())
        return;
    enterVMRVMRDisplay();
    // A refused point fit or a failed registration leaves nothing to save.
    const bool fitted =
        d->CorrespondingPoints.nrOfCorrespondingPoints > 0 ? fitCorrespondingPoints(*d) : d->alignVMR2VMR();
    if (fitted)
        (void)d->saveTransformationCheckFilename(QString(), false);
    redrawView();
}
