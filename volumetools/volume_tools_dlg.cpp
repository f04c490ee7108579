// The window itself: construction, binding, the two synchronisation
// operations, the cross coordinates and display options, the layouts, the
// placement beside the document window, keys and closing.

#include "volumetools/volume_tools_dlg.h"
#include "app/command_hold.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/dialogs/find_acpc_point_dlgs.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"
#include "volumetools/volume_tools_rules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Limits an index to 0 up to dim - 1. For dim 256, 300 becomes 255 and -5 becomes 0. The inner max
// keeps the upper bound at 0 for an empty dimension, since std::clamp requires that the upper
// bound is not below the lower one.
int clampToDim(int v, int dim)
{
    return std::clamp(v, 0, std::max(dim - 1, 0));
}

// Changes the box without emitting valueChanged. Without the block, filling the window from the
// document would run the connected slots, and these would call applySettings while other controls
// still hold old values. The blocker restores the previous state when it goes out of scope.
void setBlocked(QSpinBox* box, int value)
{
    const QSignalBlocker block(box);
    box->setValue(value);
}

// The box rounds to its number of decimals, so a value read back later by applySettings can differ
// slightly from the one in the document.
void setBlocked(QDoubleSpinBox* box, double value)
{
    const QSignalBlocker block(box);
    box->setValue(value);
}

// setChecked emits toggled but not clicked; the block silences toggled for any listener as well.
void setBlocked(QAbstractButton* button, bool checked)
{
    const QSignalBlocker block(button);
    button->setChecked(checked);
}

}  // namespace

// Builds the controls first, because connectControls needs them. No document is bound yet, so
// slots have to cope with an empty m_pDoc until bindDocument is called.
VolumeToolsDlg::VolumeToolsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    connectControls();
    // Stays true until the user closes the window; closeEvent clears it.
    m_ShowWithVMR = true;
}

VolumeToolsDlg::~VolumeToolsDlg() = default;

// Stores the document and nothing else. The controls keep their old contents until init or
// updateVolumeTools is called.
void VolumeToolsDlg::bindDocument(CerebrixZnDoc* doc)
{
    m_pDoc = doc;
}

CerebrixZnDoc* VolumeToolsDlg::document() const
{
    return m_pDoc.data();
}

// Null without a document and also when the document's view is of another class, so callers have
// to test the result.
CerebrixZnView* VolumeToolsDlg::view() const
{
    return m_pDoc ? qobject_cast<CerebrixZnView*>(m_pDoc->getCerebrixView()) : nullptr;
}

// Connects each control to its slot once, from the constructor. The difference between the signals
// matters: clicked comes from the user or from click(), while valueChanged also follows setValue
// in code. That is why spin boxes are filled through setBlocked, and why code that checks a button
// has to call its slot itself.
void VolumeToolsDlg::connectControls()
{
    using D = VolumeToolsDlg;
    // These helpers take slots without parameters, so a slot reads the new state from its control
    // instead of receiving it.
    auto onClick = [this](QAbstractButton* b, void (D::*slot)()) { connectCommand(b, &QAbstractButton::clicked, this, slot); };
    auto onInt = [this](QSpinBox* s, void (D::*slot)()) { connect(s, &QSpinBox::valueChanged, this, slot); };
    auto onDouble = [this](QDoubleSpinBox* s, void (D::*slot)()) {
        connect(s, &QDoubleSpinBox::valueChanged, this, slot);
    };

    // Frame, mini page and "3D Coords".
    connect(VolumeToolsTabs, &QTabWidget::currentChanged, this, &D::pageChanged);
    onInt(m_ZCoordMiniTools, &D::slotChangeZCoordMiniTools);
    onInt(m_XCoordMiniTools, &D::slotChangeXCoordMiniTools);
    onInt(m_YCoordMiniTools, &D::slotChangeYCoordMiniTools);
    onClick(MiniToolsQuitBtn, &D::slotQuit);
    onClick(FullToolsBtn, &D::slotSwitchToFullDialog);
    onClick(MiniToolsSurfaceModuleBtn, &D::slotSurfaceModule);
    onClick(SurfaceModuleBtn, &D::slotSurfaceModule);
    onClick(LinkCrossAcrossVMRsOp, &D::slotUpdateCrossLinking);
    onInt(m_ZCoord, &D::slotChangeZCoord);
    onInt(m_XCoord, &D::slotChangeXCoord);
    onInt(m_YCoord, &D::slotChangeYCoord);
    onClick(m_ShowCross, &D::slotShowCross);
    onClick(m_ShowLabels, &D::slotShowLabels);
    onClick(ApplyBtn, &D::slotApplySettings);
    onClick(QuitBtn, &D::slotQuit);
    onClick(MiniToolBtn, &D::slotSwitchToMiniDialog);
    onClick(LinkCrossAcrossVMRs2Op, &D::slotUpdateCrossLinking2);
    onInt(m_TalXCoord, &D::slotChangeTalXCoord);
    onInt(m_TalYCoord, &D::slotChangeTalYCoord);
    onInt(m_TalZCoord, &D::slotChangeTalZCoord);
    onInt(m_CrossLength, &D::slotChangeCrossLength);
    onInt(m_CrossGapSize, &D::slotChangeCrossGapSize);
    onInt(m_CrossThickness, &D::slotChangeCrossThickness);
    onInt(m_LineThickness, &D::slotChangeLineThickness);
    onClick(VMRArrangement1Btn, &D::slotVMRArrangement1);
    onClick(VMRArrangement2Btn, &D::slotVMRArrangement2);
    onClick(VMRArrangement3Btn, &D::slotVMRArrangement3);

    // "Coregistration".
    onDouble(m_ZTransl, &D::slotChangeZTranslation);
    onDouble(m_XTransl, &D::slotChangeXTranslation);
    onDouble(m_YTransl, &D::slotChangeYTranslation);
    onDouble(m_ZRot, &D::slotChangeZRotation);
    onDouble(m_XRot, &D::slotChangeXRotation);
    onDouble(m_YRot, &D::slotChangeYRotation);
    onInt(m_ZFOV, &D::slotChangeZFOV);
    onInt(m_XFOV, &D::slotChangeXFOV);
    onInt(m_YFOV, &D::slotChangeYFOV);
    onClick(m_SingleVMRTransformationMode, &D::slotSingleVMRTransformationMode);
    onClick(m_FMRVMRAlignmentMode, &D::slotFMRVMRAlignmentMode);
    onClick(m_ShowTransformedVMR, &D::slotShowTransformedVMR);
    onClick(m_ShowTargetVMR, &D::slotShowTargetVMR);
    onClick(m_TransparentOverlay, &D::slotTransparentDisplay);
    onClick(m_MosaicDisplay, &D::slotMosaicDisplay);
    onClick(m_BlendEdgesDisplay, &D::slotBlendEdgesDisplay);
    onClick(CenterCrossesBtn, &D::slotCenterCrosses);
    onClick(SetTranslationBtn, &D::slotSetTranslationFromPoint);
    onClick(MiniToolInCoregTabBtn, &D::slotSwitchToMiniDialog);
    onClick(m_VMRVMRAlignmentMode, &D::slotVMRVMRAlignmentMode);
    onClick(SelectFMRorAMRFileBtn, &D::slotSelectFMRFileForFMR2VMRAlignment);
    onClick(StartFMRVMRCoregBtn, &D::slotStartFMRVMRCoregistration);
    onClick(LoadSecondaryVMRBtn, &D::slotSelectVMRFileForVMR2VMRAlignment);
    onClick(AlignVMR2VMRBtn, &D::slotStartVMRVMRCoregistration);
    onClick(SelectPointsBtn, &D::slotInvokeCorrespondingPointsDlg);
    onClick(AlignCorrespondingPointsBtn, &D::slotStartCorrespondingPointsAlignment);
    onClick(CoregistrationOptionsBtn, &D::slotCoregistrationOptions);

    // "Spatial Transf".
    onClick(ExportAMRBtn, &D::slotExportAMR);
    onClick(m_OverlayVMP, &D::slotOverlayVMP);
    onClick(m_ShowPrimaryVMR, &D::slotShowPrimaryVMR);
    onClick(m_ShowSecondaryVMR, &D::slotShowSecondaryVMR);
    onClick(m_BlendPrimarySecondaryVMR1, &D::slotShowBlendPrimarySecondaryVMR1);
    onClick(m_BlendPrimarySecondaryVMR2, &D::slotShowBlendPrimarySecondaryVMR2);
    onClick(m_ReplaceWhenLoadingTRF, &D::slotReplaceTRFMode);
    onClick(m_AppendWhenLoadingTRF, &D::slotAppendTRFMode);
    onClick(ShowVTCVolumeBtn, &D::slotShowVTC);
    onInt(m_ShowVTCVolSpinBox, &D::slotChangeShowVTCVolume);
    onClick(m_TrilinearInterpolation, &D::slotTrilinearInterpolation);
    onClick(m_NearestNeighborInterpolation, &D::slotNearestNeighborInterpolation);
    onClick(MiniToolInSpatialTransfTabBtn, &D::slotSwitchToMiniDialog);
    onClick(LoadTRFBtn, &D::slotLoadTransformation);
    onClick(SaveTRFBtn, &D::slotSaveTransformation);
    onClick(ExportVMRBtn, &D::slotApplyTRFAndExportVMR);
    onClick(ExportVMPBtn, &D::slotApplyTRFAndExportVMP);
    onClick(ExportDICOMBtn, &D::slotExportDicom);
    onClick(IsoVoxelBtn, &D::slotIsoVoxelTransformation);
    onClick(ToSAGBtn, &D::slotToStandardOrientation);

    // "Vol Rend".
    onClick(VolRendBtn, &D::renderVolume);

    // "Talairach".
    onClick(m_ShowFullTALGrid, &D::slotShowFullTALGrid);
    onClick(m_ShowPartialTALGrid, &D::slotShowPartialTALGrid);
    onClick(m_UseTALReferencePoints, &D::slotOriginalTALPoints);
    onClick(m_UseSubjectTALPoints, &D::slotSubjectTALPoints);
    // activated is emitted for a choice by the user, even of the same entry again, but not when
    // code changes the current index.
    connect(m_TALPoints, &QComboBox::activated, this, &D::slotNewTALPointSelected);
    onClick(SetTALPointBtn, &D::slotSetTALPoint);
    onClick(ShowTALPointBtn, &D::slotShowTALPoint);
    onInt(m_ClusterRange, &D::slotChangeClusterRange);
    onClick(SpreadClusterOptionsBtn, &D::slotClusterRangeOptions);
    onClick(CombineDataSetsBtn, &D::slotCombineDataSets);

    onClick(FindACBtn, &D::slotFindACPoint);
    onClick(FindPCBtn, &D::slotFindPCPoint);
    onClick(ACPCTransformBtn, &D::slotSaveAndApplyACPCTransformation);
    onClick(LoadTALPointsBtn, &D::slotLoadTALPoints);
    onClick(SaveTALPointsBtn, &D::slotSaveTALPoints);
    onClick(TALScalingBtn, &D::slotTALScalingOfVMRVMP);
    onClick(UnTALScalingBtn, &D::slotUnTALVMRVMP);

    // "Segmentation".
    onClick(MiniToolInSegTabBtn, &D::slotSwitchToMiniDialog);
    onInt(m_MinIntensityValue, &D::slotChangeMinIntensityValue);
    onInt(m_MaxIntensityValue, &D::slotChangeMaxIntensityValue);
    onInt(m_NewMarkValue, &D::slotChangeNewMarkValue);
    onClick(SegmentationOptionsBtn, &D::slotSegmentationOptionsDlg);
    onClick(AutoSegmentationBtn, &D::slotAutomaticSegmentationDlg);
    onClick(SetRangeBtn, &D::slotMarkVoxelsInIntensityRange);
    onClick(GrowRegionBtn, &D::slotGrowRegion);
    onClick(SetRegionBtn, &D::slotMarkVoxelsInBoundingBox);
    onClick(ExpandSegmentationBtn, &D::slotExpandSegmentation);
    onClick(SmoothGaussianBtn, &D::slotSmoothGaussian);
    onClick(SigmaFilterBtn, &D::slotSigmaFilter);
    onClick(DilateBorderBtn, &D::slotDilateBorder);
    onClick(SmoothBorderBtn, &D::slotSmoothBorder);
    onClick(ReloadMarkedBtn, &D::slotReloadMarkedSegment);
    onClick(ReloadNonMarkedBtn, &D::slotReloadNonMarkedSegment);
    onClick(ReloadAllBtn, &D::slotReloadVMR);
    // Four controls share this slot. It is not told which one changed, so their states have to be
    // read together.
    onClick(m_DrawWithMouse, &D::slotDrawWithMouse);
    onClick(DrawWithMouse2DOp, &D::slotDrawWithMouse);
    onClick(DrawWithMouse3DOp, &D::slotDrawWithMouse);
    onInt(m_MousePenWidth, &D::slotDrawWithMouse);
    onClick(PrepareReconstructionBtn, &D::slotPrepareForReconstruction);
}

bool VolumeToolsDlg::applyImmediately() const
{
    return m_ApplyImmediately->isChecked();
}

// The common end of the simple option slots: with immediate mode off the change stays in the
// control until the Apply button is used.
void VolumeToolsDlg::applyByRule()
{
    if (m_pDoc && applyImmediately())
        applySettings(false);
}

// ---- Binding and synchronisation ----

void VolumeToolsDlg::init()
{
    if (!m_pDoc)
        return;
    // The render target starts in the middle of the volume; for a dimension of 256 this is 128.
    VolRendToPointX->setText(QString::number(m_pDoc->ResolutionX / 2));
    VolRendToPointY->setText(QString::number(m_pDoc->ResolutionY / 2));
    VolRendToPointZ->setText(QString::number(m_pDoc->DimZ / 2));
    // Fills the controls and resets the bounding box. The next call then brings the window back to
    // system coordinates, even if the document was showing Talairach values, unless its voxels are
    // already in Talairach millimetres.
    updateVolumeTools(true);
    disableTalCoordValues();
    // Has to be set before the switch to the small page, which reads the flag to skip its size
    // adjustment this once and then clears it.
    m_JustInitialized = true;
    slotSwitchToMiniDialog();
}

// Copies the document's state into the controls; applySettings goes the other way. Call it after
// changing the document directly, because the next applySettings writes all these controls back
// and would restore the old values. With resetBoundingBox false the user's box is kept as far as
// it fits the volume.
void VolumeToolsDlg::updateVolumeTools(bool resetBoundingBox)
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    const int dims[3] = {d->ResolutionX, d->ResolutionY, d->DimZ};
    QSpinBox* const mins[3] = {m_MinXValue, m_MinYValue, m_MinZValue};
    QSpinBox* const maxs[3] = {m_MaxXValue, m_MaxYValue, m_MaxZValue};
    for (int a = 0; a < 3; ++a) {
        // The highest valid index, 255 for a dimension of 256; an empty dimension gives 0 instead
        // of -1.
        const int top = std::max(dims[a] - 1, 0);
        // Setting the range also clamps the current value, so after a change from 256 to 128
        // slices an old limit of 255 becomes 127 even without a reset. The range must precede the
        // values, which would otherwise be cut to the old one.
        mins[a]->setRange(0, top);
        maxs[a]->setRange(0, top);
        if (resetBoundingBox) {
            mins[a]->setValue(0);
            maxs[a]->setValue(top);
        }
    }
    setBlocked(m_XCoord, int(d->CrossX));
    setBlocked(m_YCoord, int(d->CrossY));
    setBlocked(m_ZCoord, int(d->CrossZ));
    setBlocked(DrawWithMouse2DOp, d->drawIn2D);
    setBlocked(DrawWithMouse3DOp, !d->drawIn2D);
    if (d->talairachCoordsShown)
        enableTalCoordValues();
    else
        disableTalCoordValues();
    // The flag is tested again because disableTalCoordValues may have switched Talairach display
    // on. In that case the small page already holds Talairach values, which system coordinates
    // must not overwrite.
    if (!d->talairachCoordsShown) {
        setBlocked(m_XCoordMiniTools, int(d->CrossX));
        setBlocked(m_YCoordMiniTools, int(d->CrossY));
        setBlocked(m_ZCoordMiniTools, int(d->CrossZ));
    }
    // Each synchronisation switches immediate mode on again, so a user's choice to turn it off
    // lasts until the next one.
    setBlocked(m_ApplyImmediately, true);
    setBlocked(m_ShowCross, d->showCross);
    setBlocked(m_ShowLabels, d->showLabels);
    setBlocked(m_CrossLength, int(d->crossLength));
    setBlocked(m_CrossGapSize, d->crossGapSize);
    setBlocked(m_CrossThickness, d->crossThickness);
    setBlocked(m_LineThickness, d->lineThickness);

    const CerebrixZnView* v = view();
    // The layout is not stored as a number. It is worked out from a global flag and a flag of the
    // view; without a view the two-row flag counts as false.
    const int layout = vmrLayoutOf({g_3DToolsQuadrantArrangement2, v && v->twoRowLayout});
    setBlocked(VMRArrangement1Btn, layout == 1);
    setBlocked(VMRArrangement2Btn, layout == 2);
    setBlocked(VMRArrangement3Btn, layout == 3);

    setBlocked(m_SingleVMRTransformationMode, d->singleVMRTransformationMode);
    setBlocked(m_FMRVMRAlignmentMode, d->fmrVmrAlignmentMode);
    setBlocked(m_VMRVMRAlignmentMode, d->vmrVmrAlignmentMode);
    setBlocked(m_TransparentOverlay, d->transparentDisplay);
    setBlocked(m_MosaicDisplay, d->mosaicDisplay);
    setBlocked(m_BlendEdgesDisplay, d->blendEdgesDisplay);
    // Blending edges needs the gradient volume, so the button is disabled while the document has
    // none.
    m_BlendEdgesDisplay->setEnabled(!d->GradientVolume.empty());

    setBlocked(m_XTransl, d->translationX);
    setBlocked(m_YTransl, d->translationY);
    setBlocked(m_ZTransl, d->translationZ);
    setBlocked(m_XRot, d->rotationX);
    setBlocked(m_YRot, d->rotationY);
    setBlocked(m_ZRot, d->rotationZ);
    setBlocked(m_XFOV, int(d->scaleX));
    setBlocked(m_YFOV, int(d->scaleY));
    setBlocked(m_ZFOV, int(d->scaleZ));
    // Any mode other than 1 or 2 leaves both buttons as they are.
    if (d->trfMode == 1)
        setBlocked(m_ReplaceWhenLoadingTRF, true);
    else if (d->trfMode == 2)
        setBlocked(m_AppendWhenLoadingTRF, true);
    setBlocked(m_TrilinearInterpolation, d->trilinearDisplay);
    setBlocked(m_NearestNeighborInterpolation, !d->trilinearDisplay);
    setBlocked(m_OverlayVMP, d->mapOverlayShown);
    // A volume number beyond the loaded data falls back to the first: with 240 volumes, 300
    // becomes 1, while 200 stays.
    if (m_ShowVTCVolSpinBox->value() > d->VTCNrOfVolumes)
        setBlocked(m_ShowVTCVolSpinBox, 1);

    setBlocked(m_ShowFullTALGrid, d->showFullTALGrid);
    setBlocked(m_ShowPartialTALGrid, d->showPartialTALGrid);
    setBlocked(m_UseTALReferencePoints, !d->useSubjectTALPoints);
    setBlocked(m_UseSubjectTALPoints, d->useSubjectTALPoints);
    if (d->talairachFileName.isEmpty()) {
        m_TalairachFileName->setToolTip(QString());
        m_TalairachFileName->clear();
    } else {
        // The label shows the short name; the tool tip carries the full path.
        m_TalairachFileName->setToolTip(d->talairachFileName);
        m_TalairachFileName->setText(getFileNameFromFullFileName(d->talairachFileName));
    }
    setBlocked(m_ClusterRange, d->SpreadAllDims);
    m_ClusterRange->setEnabled(d->funcSpreadSameForAllDims);

    // The point dialogs of the AC-PC procedure follow the cross and the angles.
    if (CerebrixZn* main = cxznMainWnd()) {
        // The cast gives null when the dialog is not there, and the step is skipped. The values
        // are set with signals blocked, so the dialog does not report them back as user input.
        if (auto* ac = qobject_cast<FindACPointDlg*>(main->followedDialog(FollowedDialog::FindACPoint))) {
            setBlocked(ac->TranslXDSpBx, d->CrossX);
            setBlocked(ac->TranslYDSpBx, d->CrossY);
            setBlocked(ac->TranslZDSpBx, d->CrossZ);
        }
        if (auto* pc = qobject_cast<FindPCPointDlg*>(main->followedDialog(FollowedDialog::FindPCPoint))) {
            setBlocked(pc->RotXDSpBx, d->rotationX);
            setBlocked(pc->RotYDSpBx, d->rotationY);
            setBlocked(pc->RotZDSpBx, d->rotationZ);
        }
    }
    // The AC-PC buttons follow the procedure's step.
    FindACBtn->setEnabled(d->acpcStep == 0);
    FindPCBtn->setEnabled(d->acpcStep == 1);
    ACPCTransformBtn->setEnabled(d->acpcStep == 2);
    m_VolRendSmoothGradients->setChecked(d->renderSmoothGradients);
    updatePrimarySecondaryVMROptions();
    updateTwoRowsDisplayOptions();
}

// Writes the state of the controls into the document and the view, then redraws. It copies
// everything, not just the control that changed, so a control that is out of step with the
// document overwrites the newer value. With focusView true the keyboard focus goes to the slice
// view afterwards.
void VolumeToolsDlg::applySettings(bool focusView)
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    // The box holds whole numbers, so a cross position of 127.5 shown as 127 is written back as
    // 127. The clamp keeps the index inside the volume even if the range of the box is wider.
    d->CrossX = float(clampToDim(m_XCoord->value(), d->ResolutionX));
    d->CrossY = float(clampToDim(m_YCoord->value(), d->ResolutionY));
    d->CrossZ = float(clampToDim(m_ZCoord->value(), d->DimZ));
    d->showCross = m_ShowCross->isChecked();
    d->showLabels = m_ShowLabels->isChecked();
    d->crossLength = unsigned(m_CrossLength->value());
    d->crossGapSize = m_CrossGapSize->value();
    d->crossThickness = m_CrossThickness->value();
    d->lineThickness = m_LineThickness->value();

    CerebrixZnView* v = view();
    const VMRLayoutFlags layout = vmrLayoutFlagsFor(VMRArrangement1Btn->isChecked(), VMRArrangement3Btn->isChecked());
    // This flag is global, whereas the two-row flag belongs to the view, so the quadrant
    // arrangement is shared between documents.
    g_3DToolsQuadrantArrangement2 = layout.quadrantArrangement2;
    // Remembered before the assignment, so that a change of rows can be detected further down.
    const bool twoRowsBefore = v && v->twoRowLayout;
    if (v)
        v->twoRowLayout = layout.twoRows;

    d->trilinearDisplay = m_TrilinearInterpolation->isChecked();
    d->singleVMRTransformationMode = m_SingleVMRTransformationMode->isChecked();
    d->fmrVmrAlignmentMode = m_FMRVMRAlignmentMode->isChecked();
    d->vmrVmrAlignmentMode = m_VMRVMRAlignmentMode->isChecked();
    d->showTargetVolume = m_ShowTargetVMR->isChecked();
    d->transparentDisplay = m_TransparentOverlay->isChecked();
    d->mosaicDisplay = m_MosaicDisplay->isChecked();
    d->blendEdgesDisplay = m_BlendEdgesDisplay->isChecked();
    d->translationX = float(m_XTransl->value());
    d->translationY = float(m_YTransl->value());
    d->translationZ = float(m_ZTransl->value());
    d->rotationX = float(m_XRot->value());
    d->rotationY = float(m_YRot->value());
    d->rotationZ = float(m_ZRot->value());
    d->scaleX = float(m_XFOV->value());
    d->scaleY = float(m_YFOV->value());
    d->scaleZ = float(m_ZFOV->value());
    // Same coding as in updateVolumeTools: 1 replaces, 2 appends. An unchecked replace button
    // counts as append.
    d->trfMode = m_ReplaceWhenLoadingTRF->isChecked() ? 1 : 2;
    d->showFullTALGrid = m_ShowFullTALGrid->isChecked();
    d->showPartialTALGrid = m_ShowPartialTALGrid->isChecked();
    d->useSubjectTALPoints = m_UseSubjectTALPoints->isChecked();
    d->drawWithMouse = m_DrawWithMouse->isChecked();
    d->drawBrushSize = m_MousePenWidth->value();
    d->drawValue = static_cast<unsigned char>(m_NewMarkValue->value());
    d->drawIn2D = DrawWithMouse2DOp->isChecked();
    d->mapOverlayShown = m_OverlayVMP->isChecked();
    d->SpreadAllDims = m_ClusterRange->value();

    // The redraw must not refresh this window (the view does while the flag is set).
    d->volumeToolsFollowView = false;
    if (v) {
        // A change of the row layout asks for an additional repaint of the view.
        if (twoRowsBefore != v->twoRowLayout)
            v->update();
        v->render3DVolumeAndRepaint();
        if (focusView) {
            // The control that has the focus gives it up before the view takes it.
            if (QWidget* focus = QApplication::focusWidget())
                focus->clearFocus();
            v->setFocus(Qt::OtherFocusReason);
        }
    }
    if (CerebrixZn* main = cxznMainWnd())
        main->makeChildWindowSquare(nullptr, 0);
    // Tests the binding again instead of writing through d, since the redraw and the main window
    // were called in between. The flag must be set again, or the window would no longer follow the
    // view.
    if (m_pDoc)
        m_pDoc->volumeToolsFollowView = true;
}

// Works whether immediate mode is on or off, since it does not go through applyByRule.
void VolumeToolsDlg::slotApplySettings()
{
    applySettings(false);
}

// ---- Cross coordinates ----

VolumeToolsDlg::AxisBoxes VolumeToolsDlg::axisBoxes(int axis) const
{
    // The axes of the two systems are permuted: system X pairs with Talairach Y, system Y with
    // Talairach Z and system Z with Talairach X. The axis number here and in the conversions is
    // that of the system axis, 0 to 2 for X to Z.
    if (axis == 0)
        return {m_XCoord, m_TalYCoord, m_XCoordMiniTools};
    if (axis == 1)
        return {m_YCoord, m_TalZCoord, m_YCoordMiniTools};
    return {m_ZCoord, m_TalXCoord, m_ZCoordMiniTools};
}

// Handles a change in a system coordinate box: converts the value for the matching Talairach box,
// then applies. With immediate mode off neither happens. In system display the Talairach box is
// left alone, since it is disabled then.
void VolumeToolsDlg::showTalairachEcho(int axis, int value)
{
    if (!m_pDoc || !applyImmediately())
        return;
    if (m_pDoc->talairachCoordsShown)
        setBlocked(axisBoxes(axis).tal, talairachFromSystem(talairachFrameOf(*m_pDoc), axis, float(value)));
    applySettings(false);
}

void VolumeToolsDlg::slotChangeXCoord()
{
    showTalairachEcho(0, m_XCoord->value());
}

void VolumeToolsDlg::slotChangeYCoord()
{
    showTalairachEcho(1, m_YCoord->value());
}

void VolumeToolsDlg::slotChangeZCoord()
{
    showTalairachEcho(2, m_ZCoord->value());
}

// The small page has one box per axis for both kinds of coordinates, so the value means whatever
// the document currently shows. The large page's boxes are brought up to date first because
// applySettings takes the cross position from m_XCoord, m_YCoord and m_ZCoord, not from the small
// ones.
void VolumeToolsDlg::miniCoordChanged(int axis)
{
    if (!m_pDoc || !applyImmediately())
        return;
    const AxisBoxes b = axisBoxes(axis);
    const int v = b.mini->value();
    if (m_pDoc->talairachCoordsShown) {
        setBlocked(b.tal, v);
        // The conversion yields the system coordinate that applySettings will read; passing v on
        // unchanged would put the cross in the wrong place.
        setBlocked(b.coord, systemFromTalairach(talairachFrameOf(*m_pDoc), axis, v));
    } else {
        setBlocked(b.coord, v);
    }
    applySettings(false);
}

void VolumeToolsDlg::slotChangeXCoordMiniTools()
{
    miniCoordChanged(0);
}

void VolumeToolsDlg::slotChangeYCoordMiniTools()
{
    miniCoordChanged(1);
}

void VolumeToolsDlg::slotChangeZCoordMiniTools()
{
    miniCoordChanged(2);
}

// The opposite of showTalairachEcho: the Talairach box is the source and the system box receives
// the converted value, with signals blocked so that the two do not answer each other.
void VolumeToolsDlg::changeTalCoord(int axis)
{
    if (!m_pDoc || !applyImmediately())
        return;
    const AxisBoxes b = axisBoxes(axis);
    if (m_pDoc->talairachCoordsShown)
        setBlocked(b.coord, systemFromTalairach(talairachFrameOf(*m_pDoc), axis, b.tal->value()));
    applySettings(false);
}

void VolumeToolsDlg::slotChangeTalXCoord()
{
    // Talairach X runs along system Z, hence axis 2. The two slots below follow the same pairing
    // with 0 and 1.
    changeTalCoord(2);
}

void VolumeToolsDlg::slotChangeTalYCoord()
{
    changeTalCoord(0);
}

void VolumeToolsDlg::slotChangeTalZCoord()
{
    changeTalCoord(1);
}

// Switches the document and both pages to Talairach values computed from the current cross. The
// cross itself does not move.
void VolumeToolsDlg::enableTalCoordValues()
{
    if (!m_pDoc)
        return;
    m_pDoc->talairachCoordsShown = true;
    const TalairachFrame f = talairachFrameOf(*m_pDoc);
    const float cross[3] = {m_pDoc->CrossX, m_pDoc->CrossY, m_pDoc->CrossZ};
    MiniVolumeToolsSystemCoordsGrp->setTitle(QStringLiteral("Talairach coords"));
    for (int a = 0; a < 3; ++a) {
        const AxisBoxes b = axisBoxes(a);
        const int t = talairachFromSystem(f, a, cross[a]);
        b.tal->setEnabled(true);
        setBlocked(b.tal, t);
        // Talairach coordinates can be negative, so the range has to reach below 0 before the
        // value is set; a lower limit of 0 would turn -30 into 0.
        b.mini->setRange(-1024, 1024);
        setBlocked(b.mini, t);
    }
}

void VolumeToolsDlg::disableTalCoordValues()
{
    if (!m_pDoc)
        return;
    // Voxels already in Talairach millimetres keep the Talairach display, so a call to disable
    // ends up enabling it. Callers should read talairachCoordsShown afterwards instead of assuming
    // false.
    if (m_pDoc->VoxelResolutionInTALmm) {
        enableTalCoordValues();
        return;
    }
    m_pDoc->talairachCoordsShown = false;
    const float cross[3] = {m_pDoc->CrossX, m_pDoc->CrossY, m_pDoc->CrossZ};
    MiniVolumeToolsSystemCoordsGrp->setTitle(QStringLiteral("System coords"));
    for (int a = 0; a < 3; ++a) {
        const AxisBoxes b = axisBoxes(a);
        // The disabled box shows 0 so that no outdated coordinate remains visible.
        setBlocked(b.tal, 0);
        b.tal->setEnabled(false);
        b.mini->setRange(-1024, 1024);
        setBlocked(b.mini, int(cross[a]));
    }
}

// ---- Cross display and layouts ----

void VolumeToolsDlg::slotShowCross()
{
    applyByRule();
}

void VolumeToolsDlg::slotShowLabels()
{
    applyByRule();
}

void VolumeToolsDlg::slotChangeCrossLength()
{
    applyByRule();
}

void VolumeToolsDlg::slotChangeCrossGapSize()
{
    applyByRule();
}

void VolumeToolsDlg::slotChangeCrossThickness()
{
    applyByRule();
}

void VolumeToolsDlg::slotChangeLineThickness()
{
    applyByRule();
}

void VolumeToolsDlg::slotOstrelArrangement()
{
    applyByRule();
}

// Sets all three buttons, so exactly one is meant to be on for layouts 1 to 3. As setChecked emits
// no clicked signal, the arrangement slots do not run again.
void VolumeToolsDlg::checkLayoutButton(int layout)
{
    VMRArrangement1Btn->setChecked(layout == 1);
    VMRArrangement2Btn->setChecked(layout == 2);
    VMRArrangement3Btn->setChecked(layout == 3);
}

// Marks the button without applying it: the view changes at the next applySettings.
// slotVMRArrangement1 does both steps, subject to immediate mode.
void VolumeToolsDlg::arrangeVMRinMode1()
{
    checkLayoutButton(1);
}

void VolumeToolsDlg::arrangeVMRinMode2()
{
    checkLayoutButton(2);
}

void VolumeToolsDlg::arrangeVMRinMode3()
{
    checkLayoutButton(3);
}

// Layouts 1 and 2 leave every coregistration mode; layout 3 keeps them.
void VolumeToolsDlg::arrangeVMR(int layout)
{
    if (!m_pDoc)
        return;
    // The buttons are changed first because applySettings, reached through applyByRule below,
    // takes the layout and the modes from them.
    checkLayoutButton(layout);
    if (layout != 3) {
        m_SingleVMRTransformationMode->setChecked(false);
        m_FMRVMRAlignmentMode->setChecked(false);
        m_VMRVMRAlignmentMode->setChecked(false);
    }
    updateTwoRowsDisplayOptions();
    applyByRule();
}

void VolumeToolsDlg::slotVMRArrangement1()
{
    arrangeVMR(1);
}

void VolumeToolsDlg::slotVMRArrangement2()
{
    arrangeVMR(2);
}

void VolumeToolsDlg::slotVMRArrangement3()
{
    arrangeVMR(3);
}

// Shows the small page. The tabs are hidden and the size constraint of the full page is lifted
// first, so that the larger page no longer dictates the size of the window.
void VolumeToolsDlg::slotSwitchToMiniDialog()
{
    VolumeToolsTabs->hide();
    if (QLayout* l = FullVolumeToolsPage->layout())
        l->setSizeConstraint(QLayout::SetNoConstraint);
    VolumeToolsStackedWidgets->setCurrentWidget(MiniVolumeToolsPage);
    // Right after init the layout is just activated; on later switches the window shrinks to the
    // small page.
    if (m_JustInitialized) {
        if (layout())
            layout()->activate();
    } else {
        adjustSize();
    }
    m_JustInitialized = false;
    // Placed after resizing, because the position depends on the width of the window.
    moveDialogToRightUpperSideOfVMR();
    if (CerebrixZn* main = cxznMainWnd())
        main->repositionAdvancedSegmentationDlg();
}

void VolumeToolsDlg::slotSurfaceModule()
{
    if (!m_pDoc)
        return;
    // A field being edited loses the focus before the main window switches modules.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    if (CerebrixZn* main = cxznMainWnd())
        main->slotSwitchToSurfaceModule();
}

// Reverses slotSwitchToMiniDialog: the tabs and the default constraint return before the size is
// computed, so the window grows to fit the full page, and it is then placed anew for its new
// width.
void VolumeToolsDlg::slotSwitchToFullDialog()
{
    VolumeToolsTabs->show();
    if (QLayout* l = FullVolumeToolsPage->layout())
        l->setSizeConstraint(QLayout::SetDefaultConstraint);
    VolumeToolsStackedWidgets->setCurrentWidget(FullVolumeToolsPage);
    if (layout())
        layout()->activate();
    adjustSize();
    moveDialogToRightUpperSideOfVMR();
    if (CerebrixZn* main = cxznMainWnd())
        main->repositionAdvancedSegmentationDlg();
}

void VolumeToolsDlg::pageChanged(int)
{
}

void VolumeToolsDlg::moveDialogToRightUpperSideOfVMR()
{
    CerebrixZn* main = cxznMainWnd();
    if (!m_pDoc || !main)
        return;
    MDIWindow* window = main->windowOfDocument(m_pDoc);
    // The document window sits in a frame, and the frame in the workspace area. Both parents are
    // needed, because the frame's geometry is given in coordinates of the area; without them the
    // window stays where it is.
    QWidget* frame = window ? window->parentWidget() : nullptr;
    QWidget* area = frame ? frame->parentWidget() : nullptr;
    if (!frame || !area)
        return;
    const QRect f = frame->frameGeometry();
    // For a frame at x 10 with a width of 600 the point is x 610 in the area, which is then
    // converted to screen coordinates.
    const QPoint topRight = area->mapToGlobal(QPoint(f.x() + f.width(), f.y()));
    const QScreen* screen = window->screen();
    // The fixed size serves as a fallback when the window reports no screen.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    move(volumeToolsPosition(topRight, geometry().width(), available));
}

// ---- Keys and closing ----

void VolumeToolsDlg::keyPressEvent(QKeyEvent* event)
{
    // Keys are routed to the slice view or swallowed. The handler of QDialog is not called, so its
    // own reactions, such as closing on Escape, do not take place here.
    CerebrixZnView* v = view();
    if (!m_pDoc || !v)
        return;
    const QWidget* focus = QApplication::focusWidget();
    // The routing rule decides by the key and the class name of the widget with the focus; the
    // name is empty when no widget has it.
    const QString focusClass = focus ? QString::fromLatin1(focus->metaObject()->className()) : QString();
    const VolumeToolsKeyRoute route = routeVolumeToolsKey(event->key(), focusClass);
    if (route == VolumeToolsKeyRoute::Swallow)
        return;
    // A new event is sent because the received one belongs to the delivery in progress. sendEvent
    // returns after the view has handled it, so a local object is enough.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    QCoreApplication::sendEvent(v, &copy);
    if (route == VolumeToolsKeyRoute::ToViewAndFocus) {
        v->activateWindow();
        v->setFocus(Qt::OtherFocusReason);
    }
}

// Closing hides the window. The flag records that the user closed it, and it is cleared before the
// main window refreshes its tool box state.
void VolumeToolsDlg::closeEvent(QCloseEvent* event)
{
    m_ShowWithVMR = false;
    event->accept();
    hide();
    if (CerebrixZn* main = cxznMainWnd())
        main->slotUpdateToolBoxState();
}

void VolumeToolsDlg::slotQuit()
{
    // Goes through close, so the button and the title bar both end in closeEvent.
    close();
}

// ---- Cross linking ----

void VolumeToolsDlg::updateCrossLinking(bool on)
{
    if (!m_pDoc)
        return;
    // The setting is global, so it holds for all documents. Both check boxes show it, one on each
    // page, and are kept equal here.
    g_linkCrossAcrossVMRs = on;
    setBlocked(LinkCrossAcrossVMRsOp, on);
    setBlocked(LinkCrossAcrossVMRs2Op, on);
    if (!on)
        return;
    // The cross is passed as an offset from the centre of the volume, so volumes of different
    // sizes can be matched: 140 in a dimension of 256 gives 12. The cast drops fractions towards
    // zero. Switching linking off sends nothing.
    if (CerebrixZn* main = cxznMainWnd())
        main->updateCrossInAllVMRs(int(m_pDoc->CrossX - float(m_pDoc->ResolutionX / 2)),
                                   int(m_pDoc->CrossY - float(m_pDoc->ResolutionY / 2)),
                                   int(m_pDoc->CrossZ - float(m_pDoc->DimZ / 2)));
}

void VolumeToolsDlg::slotUpdateCrossLinking()
{
    updateCrossLinking(LinkCrossAcrossVMRsOp->isChecked());
}

void VolumeToolsDlg::slotUpdateCrossLinking2()
{
    updateCrossLinking(LinkCrossAcrossVMRs2Op->isChecked());
}

// ---- Segmentation box presets ----

void VolumeToolsDlg::setBox(int minX, int maxX, int minY, int maxY, int minZ, int maxZ)
{
    // These boxes clamp to the ranges set by updateVolumeTools, so a preset that reaches beyond
    // the volume is cut at its border.
    m_MinXValue->setValue(minX);
    m_MaxXValue->setValue(maxX);
    m_MinYValue->setValue(minY);
    m_MaxYValue->setValue(maxY);
    m_MinZValue->setValue(minZ);
    m_MaxZValue->setValue(maxZ);
}

void VolumeToolsDlg::setBoxToFullSpace()
{
    if (!m_pDoc)
        return;
    const SegmentationBox b = fullSpaceBox(m_pDoc->ResolutionX, m_pDoc->ResolutionY, m_pDoc->DimZ);
    setBox(b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ);
}

void VolumeToolsDlg::setBoxToTALSpace()
{
    if (!m_pDoc)
        return;
    // The box follows from the document's landmarks, so it has to be set again after these change.
    const SegmentationBox b = talSpaceBox(m_pDoc->landmarks());
    setBox(b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ);
}

void VolumeToolsDlg::setBoxToHemiSeparationWall()
{
    if (!m_pDoc)
        return;
    // This preset takes no input from the document; the test above merely requires that one is
    // bound.
    const SegmentationBox b = hemiSeparationWallBox();
    setBox(b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ);
}
