/*
 * Runs the form on which a user picks the preprocessing steps of an FMR project, and hands the
 * choices back as one plain FMRPreprocessingValues. fillFromDocument() loads the form from the
 * project; init() then connects the slots and brings the form in line with the boxes and the
 * document pointer it finds. Slots that change a named option go through checkNewSTCPrefix(),
 * which reads the form with values() and shows the output names that follow from it. A few choices
 * have no reliable widget of their own and live in members: the units of the width fields, the
 * interleaving variant and the motion correction options. No filtering happens here, but ticking a
 * verified box writes to the document and saves it at once.
 */
#include "preprocessing/dialogs/fmr_preprocessing_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/dialogs/filter_units.h"
#include "preprocessing/dialogs/highpass_filter_options_dlg.h"
#include "preprocessing/dialogs/motion_correction_options_dlg.h"
#include "preprocessing/dialogs/pixel_resolution_from_fov_dlg.h"
#include "preprocessing/dialogs/slice_scan_order_dlg.h"
#include "preprocessing/preprocessed_names.h"
#include "foundation/dialog_watch.h"

#include <QFileInfo>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Two boxes that behave as one choice.
void choose(QAbstractButton* on, QAbstractButton* off)
{
    // Setting the chosen box again matters when the user clicks one that is already on: a
    // checkable box would turn off with that click, and the pair would be left with no choice.
    on->setChecked(true);
    off->setChecked(false);
}

}  // namespace

FMRPreprocessingDlg::FMRPreprocessingDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
}

// Without a document the answer is 1, which updateHighpassFilterSettings() treats as FFT. Types 2
// and 3 can therefore only come from a document, and that is why their branches may use m_Doc
// without testing it.
int FMRPreprocessingDlg::hpfType() const
{
    return m_Doc ? m_Doc->hpfType : 1;
}

// The cursor goes to the front so that a long number shows its leading digits in a narrow field.
// setText() also emits textChanged, so for a connected field its change slot runs before this
// returns.
void FMRPreprocessingDlg::setValueText(QLineEdit* field, float value)
{
    field->setText(headerValueText(value));
    field->setCursorPosition(0);
}

void FMRPreprocessingDlg::fillFromDocument(CerebrixZnDoc& doc)
{
    // The dialog keeps only a pointer and does not own the document. It must outlive the dialog,
    // since later slots read it and write to it.
    m_Doc = &doc;
    m_NrOfSlices->setText(QString::number(doc.NrOfSlices));
    m_NrOfVolumes->setText(QString::number(doc.NrOfVolumes));
    m_SliceTimeCorrectionTR->setText(headerValueText(doc.TR));
    m_InterSliceTime->setText(headerValueText(doc.InterSliceTime));
    // The verified boxes are set after their fields. Once init() has connected the fields, any
    // change of their text clears the box, so the reverse order would lose the tick.
    m_TimeResolutionVerified->setChecked(doc.TimeResolutionVerified);
    m_SliceScanningOrderVerified->setChecked(doc.SliceAcquisitionOrderVerified);
    if (doc.SliceAcquisitionOrderVerified) {
        const int order = doc.SliceAcquisitionOrder;
        // Orders 1 to 5 break down into three settings: 1 is ascending, 2 descending, 3 ascending
        // interleaved, 4 descending interleaved and 5 ascending with the second interleaving. For
        // 4, descending is true and 4 >= 3 ticks the interleaved box, while m_Interleaved2 stays
        // false. Any other number leaves the form's own settings in place.
        if (order >= 1 && order <= 5) {
            const bool descending = order == 2 || order == 4;
            m_AscendingSliceSampling->setChecked(!descending);
            m_DescendingSliceSampling->setChecked(descending);
            m_InterleavedSliceSampling->setChecked(order >= 3);
            m_Interleaved2 = order == 5;
        }
    }
    // The first flag that is set wins, so a document with both flags set shows sinc. values()
    // tests the buttons in the same order.
    if (doc.sscSincInterpolation)
        m_SincInterpolationForSCOp->setChecked(true);
    else if (doc.sscCubicSplineInterpolation)
        m_CubicSplineInterpolationForSCOp->setChecked(true);
    else
        m_LinearInterpolationForSCOp->setChecked(true);
    if (doc.mcSincInterpolation)
        MCFullSincInterpolationOp->setChecked(true);
    else if (doc.mcTrilinearSincInterpolation)
        MCTrilinAndSincInterpolationOp->setChecked(true);
    else
        MCTrilinearInterpolationOp->setChecked(true);
    m_PerformSpatialFiltering->setChecked(false);
    m_PerformTemporalFiltering->setChecked(true);
    // The trend box is ticked before updateHighpassFilterSettings() runs, because that call clears
    // it again for the two GLM types. Ticking it afterwards would undo this.
    m_LinearTrendRemoval->setChecked(true);
    m_TemporalHighPassFilter->setChecked(true);
    m_LinearTrendRemoval->setEnabled(false);
    m_TemporalHighPassFilterValue->setText(QStringLiteral("3"));
    // The cut-off member must hold 3 before the call below: for the FFT filter the call writes the
    // member into the field, and for the GLM types it replaces the field's text with the
    // document's counts.
    m_HighPassCutoff = 3.0f;
    updateHighpassFilterSettings();
    m_TemporalGaussianSmoothing->setChecked(false);
    m_PerformMeanIntensityAdjustment->setChecked(false);
    m_MCCreateExtendedLogFile->setChecked(false);
    m_MCReducedData->setChecked(true);
    m_MCIntensityThreshold = doc.mcIntensityThreshold;
    m_MCStartWithParamsFromLastVolume = doc.mcStartWithParamsFromLastVolume;
    m_MCReferenceVolume = 0;
    m_MCUseOtherFMRAsTarget = false;
    m_MCForce2D = false;
    m_InplaneVoxelSizeX->setText(headerValueText(doc.InplaneResolutionX));
    m_InplaneVoxelSizeY->setText(headerValueText(doc.InplaneResolutionY));
    m_SliceThickness->setText(headerValueText(doc.SliceThickness));
    m_GapThickness->setText(headerValueText(doc.SliceGap));
    m_VoxelResolutionVerified->setChecked(doc.VoxelResolutionVerified);
}

void FMRPreprocessingDlg::init()
{
    using D = FMRPreprocessingDlg;
    // The table holds plain QAbstractButton pointers, so push buttons, radio buttons and check
    // boxes can share one loop. The clicked signal comes from a click and not from setChecked(),
    // so slots may set boxes without calling each other in circles. It also means that code which
    // sets a box must call the matching slot itself when it wants the slot's effect, as the end of
    // init() does.
    const struct {
        QAbstractButton* button;
        void (D::*slot)();
    } clicks[] = {
        {AdvancedBtn, &D::slotToggleAdvancedOptions},
        {m_PerformMeanIntensityAdjustment, &D::slotPerformMeanIntensityAdjustment},
        {m_PerformSliceScanTimeCorrection, &D::slotPerformSliceScanTimeCorrection},
        {m_PerformMotionCorrection3D, &D::slotPerformMotionCorrection3D},
        {m_PerformSpatialFiltering, &D::slotPerformSpatialFiltering},
        {m_PerformTemporalFiltering, &D::slotPerformTemporalFiltering},
        {m_VoxelResolutionVerified, &D::slotVoxelResolutionStatus},
        {VoxelResolutionOptionsBtn, &D::slotPixelResolutionFromFOVDlg},
        {m_TimeResolutionVerified, &D::slotTimeResolutionStatus},
        {MCTrilinearInterpolationOp, &D::slotEnableLinearInterpolationForMC},
        {MCTrilinAndSincInterpolationOp, &D::slotEnableMixedLinearSincInterpolationForMC},
        {MCFullSincInterpolationOp, &D::slotEnableSincInterpolationForMC},
        {MCOptionsBtn, &D::slotMotionCorrectionOptionsDlg},
        {m_LinearInterpolationForSCOp, &D::slotEnableLinearInterpolationForSSC},
        {m_CubicSplineInterpolationForSCOp, &D::slotEnableCubicSplineInterpolationForSSC},
        {m_SincInterpolationForSCOp, &D::slotEnableSincInterpolationForSSC},
        {m_AscendingSliceSampling, &D::slotAscendingSliceSampling},
        {m_DescendingSliceSampling, &D::slotDescendingSliceSampling},
        {m_InterleavedSliceSampling, &D::slotInterleavedSliceSampling},
        {SSTCOptionsBtn, &D::slotSliceScanTimeCorrectionOptionsDlg},
        {m_SpatialGaussInMm, &D::slotSpatialGaussInMm},
        {m_SpatialGaussInPixel, &D::slotSpatialGaussInPixel},
        {m_SpatialSmoothingIn2D, &D::slotSmoothSpatiallyIn2D},
        {m_SpatialSmoothingIn3D, &D::slotSmoothSpatiallyIn3D},
        {m_SpatialSmoothingInSpaceDomain, &D::slotSmoothSpatiallyInSpaceDomain},
        {m_SpatialSmoothingInFrequencyDomain, &D::slotSmoothSpatiallyInFrequencyDomain},
        {m_LinearTrendRemoval, &D::slotEnableLinearTrendRemoval},
        {m_TemporalGaussianSmoothing, &D::slotEnableTemporalLowPassFilter},
        {m_TemporalHighPassFilter, &D::slotEnableTemporalHighPassFilter},
        {m_TemporalSmoothingFWHMInSeconds, &D::slotTemporalSmoothingFWHminSeconds},
        {m_TemporalSmoothingFWHMInDataPoints, &D::slotTemporalSmoothingFWHminDataPoints},
        {HighPassFilterOptionsBtn, &D::slotHighpassFilterOptionsDlg},
        {m_OverwriteSTC, &D::slotOverwriteSTC},
        {GoBtn, &D::slotGo},
    };
    for (const auto& c : clicks)
        connect(c.button, &QAbstractButton::clicked, this, c.slot);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    const struct {
        QLineEdit* field;
        void (D::*slot)();
    } edits[] = {
        {m_InplaneVoxelSizeX, &D::slotChangeVoxelSizeX},
        {m_InplaneVoxelSizeY, &D::slotChangeVoxelSizeY},
        {m_SliceThickness, &D::slotChangeSliceThickness},
        {m_GapThickness, &D::slotChangeGapThickness},
        {m_SliceTimeCorrectionTR, &D::slotChangeTR},
        {m_InterSliceTime, &D::slotChangeInterSliceTime},
        {m_SpatialSmoothingFWHMValue, &D::slotChangeSpatialSmoothingFWHMValue},
        {m_TemporalSmoothingFWHMValue, &D::slotChangeTemporalSmoothingFWHMValue},
        {m_TemporalHighPassFilterValue, &D::slotChangeTemporalHighPassFilterValue},
    };
    // Unlike clicked, textChanged is also emitted when code calls setText() with a different text.
    // The conversions and the field of view dialog rely on this, and it makes the order of some
    // steps below matter.
    for (const auto& e : edits)
        connect(e.field, &QLineEdit::textChanged, this, e.slot);

    // These flags say which unit the numbers now in the width fields have. They must be set before
    // the filter slots are called further down, because those slots decide from them whether to
    // convert.
    m_SpatialFWHMInMm = true;
    m_TemporalFWHMInSecs = true;
    m_AdvancedShown = true;
    m_HighPassUnit = 1;
    m_HighPassInHz = m_HighPassInCyclesPerPoint = false;
    m_MCMaxNrOfIterations = 100;
    // The flag was set to true just above, so this toggle turns it to false: the dialog opens with
    // the advanced groups hidden and the button reading Advanced >>.
    slotToggleAdvancedOptions();
    // The slot is needed here for its label: a document with order 5 has ticked the box and set
    // m_Interleaved2, but the text changes to Interleaved 2 only in the slot.
    if (m_InterleavedSliceSampling->isChecked())
        slotInterleavedSliceSampling();
    slotPerformSpatialFiltering();
    slotPerformTemporalFiltering();
    lookForFirstVolumeProject();
    checkNewSTCPrefix();
}

// Looks for the project of the first volume by the name of the loaded AMR file and, if it can be
// opened, preselects it for the alignment. For example run1_firstvol_as_anat.amr loses its
// extension, then _as_anat, and becomes run1_firstvol.fmr. A relative name is looked up in the
// project folder. If the file cannot be opened, the alignment members stay as they were.
void FMRPreprocessingDlg::lookForFirstVolumeProject()
{
    if (!m_Doc || !m_Doc->LoadAMRFile.endsWith(QLatin1String("firstvol_as_anat.amr")))
        return;
    QString candidate = m_Doc->LoadAMRFile;
    candidate = candidate.left(candidate.lastIndexOf(QLatin1Char('.')));
    candidate.remove(QStringLiteral("_as_anat"));
    candidate += QStringLiteral(".fmr");
    if (QFileInfo(candidate).isRelative())
        candidate = combinePathAndFileName(m_Doc->ProjectFolder, candidate);
    if (!tryOpen(candidate))
        return;
    m_MCT1FirstVolumeFMRFile = candidate;
    m_MCAlignT1FirstVolume = true;
    m_MCCreateReferenceAMR = true;
}

// Takes a snapshot of the form and changes nothing, so it serves both the name preview and the
// caller after the dialog has closed. Numbers go through fieldFloat(), so an empty or unreadable
// field arrives as 0 and not as an error.
FMRPreprocessingValues FMRPreprocessingDlg::values() const
{
    FMRPreprocessingValues v;
    v.meanIntensity = m_PerformMeanIntensityAdjustment->isChecked();
    v.sliceTiming = m_PerformSliceScanTimeCorrection->isChecked();
    v.motionCorrection = m_PerformMotionCorrection3D->isChecked();
    v.spatial = m_PerformSpatialFiltering->isChecked();
    v.temporal = m_PerformTemporalFiltering->isChecked();

    v.inplaneX = fieldFloat(m_InplaneVoxelSizeX->text());
    v.inplaneY = fieldFloat(m_InplaneVoxelSizeY->text());
    v.sliceThickness = fieldFloat(m_SliceThickness->text());
    v.gapThickness = fieldFloat(m_GapThickness->text());
    v.voxelResolutionVerified = m_VoxelResolutionVerified->isChecked();
    v.TR = fieldFloat(m_SliceTimeCorrectionTR->text());
    v.interSliceTime = fieldFloat(m_InterSliceTime->text());
    v.timeResolutionVerified = m_TimeResolutionVerified->isChecked();

    v.overwrite = m_OverwriteSTC->isChecked();
    v.newSTCPrefix = m_NewSTCPrefix->text();
    // An empty FMR name goes with overwriting; otherwise the name is the one in the field,
    // including what the user typed there.
    v.newFMRFileName = v.overwrite ? QString() : m_NewFMRFileName->text();

    v.sliceInterpolation = m_SincInterpolationForSCOp->isChecked()           ? 2
                         : m_CubicSplineInterpolationForSCOp->isChecked() ? 1
                                                                          : 0;
    v.ascending = m_AscendingSliceSampling->isChecked();
    v.descending = m_DescendingSliceSampling->isChecked();
    // One box and one flag become two values that are never both true: with the box ticked,
    // m_Interleaved2 picks which of them is set, and with the box clear both are false.
    v.interleaved2 = m_InterleavedSliceSampling->isChecked() && m_Interleaved2;
    v.interleaved = m_InterleavedSliceSampling->isChecked() && !m_Interleaved2;

    v.mcInterpolation = MCFullSincInterpolationOp->isChecked()        ? 2
                      : MCTrilinAndSincInterpolationOp->isChecked() ? 1
                                                                    : 0;
    v.mcReducedData = m_MCReducedData->isChecked();
    v.mcCreateExtendedLogFile = m_MCCreateExtendedLogFile->isChecked();
    v.mcMaxNrOfIterations = m_MCMaxNrOfIterations;
    v.mcIntensityThreshold = m_MCIntensityThreshold;
    v.mcStartWithParamsFromLastVolume = m_MCStartWithParamsFromLastVolume;
    v.mcReferenceVolume = m_MCReferenceVolume;
    v.mcUseOtherFMRAsTarget = m_MCUseOtherFMRAsTarget;
    v.mcTargetFMRFile = m_MCTargetFMRFile;
    v.mcForce2D = m_MCForce2D;
    v.mcAlignT1FirstVolume = m_MCAlignT1FirstVolume;
    v.mcCreateReferenceAMR = m_MCCreateReferenceAMR;
    v.mcT1FirstVolumeFMRFile = m_MCAlignT1FirstVolume ? m_MCT1FirstVolumeFMRFile : QString();

    v.spatialFWHM = fieldFloat(m_SpatialSmoothingFWHMValue->text());
    // The unit comes from the flag and not from the button, since the flag follows the number in
    // the field through each conversion.
    v.spatialInMm = m_SpatialFWHMInMm;
    v.spaceDomain = m_SpatialSmoothingInSpaceDomain->isChecked();
    v.threeD = m_SpatialSmoothingIn3D->isChecked();

    v.linearTrend = m_LinearTrendRemoval->isChecked();
    v.highPass = m_TemporalHighPassFilter->isChecked();
    v.hpfType = hpfType();
    // Without a document the two GLM counts keep the defaults of the values struct.
    if (m_Doc) {
        v.hpfNrOfFourierCycles = m_Doc->hpfNrOfFourierCycles;
        v.hpfNrOfDCTBasisFunctions = m_Doc->hpfNrOfDCTBasisFunctions;
    }
    v.highPassValue = fieldFloat(m_TemporalHighPassFilterValue->text());
    v.highPassUnit = m_HighPassUnit;
    v.gaussTemporal = m_TemporalGaussianSmoothing->isChecked();
    v.temporalFWHM = fieldFloat(m_TemporalSmoothingFWHMValue->text());
    v.temporalInSecs = m_TemporalFWHMInSecs;
    return v;
}

// Rebuilds both output names from the document's names and the current choices. The result
// replaces the text of the two fields, so a name typed by hand lasts until the next call. When
// overwriting is ticked nothing happens, because slotOverwriteSTC() then shows the document's own
// names there.
void FMRPreprocessingDlg::checkNewSTCPrefix()
{
    if (!m_Doc || m_OverwriteSTC->isChecked())
        return;
    const PreprocessedNames n =
        chainedPreprocessedNames(m_Doc->Prefix, m_Doc->DocumentName, m_Doc->DataStorageFormat, hpfType(), values());
    m_NewSTCPrefix->setText(n.prefix);
    m_NewFMRFileName->setText(n.fmrFileName);
}

// Matches the label, unit and value of the high-pass row to the filter type. The GLM types show
// counts kept in the document and clear the trend box; any other type shows m_HighPassCutoff in
// the unit of m_HighPassUnit, where 2 is Hz, 3 cycles per point and everything else cycles.
void FMRPreprocessingDlg::updateHighpassFilterSettings()
{
    const int type = hpfType();
    if (type == 2) {
        m_TemporalHighPassFilter->setText(QStringLiteral("High-pass (GLM-Fourier):"));
        HighPassFilterUnitLbl->setText(QStringLiteral("sines/cosines"));
        m_TemporalHighPassFilterValue->setText(QString::number(m_Doc->hpfNrOfFourierCycles));
        m_LinearTrendRemoval->setChecked(false);
    } else if (type == 3) {
        m_TemporalHighPassFilter->setText(QStringLiteral("High-pass (GLM-DCT):"));
        HighPassFilterUnitLbl->setText(QStringLiteral("basis functions"));
        m_TemporalHighPassFilterValue->setText(QString::number(m_Doc->hpfNrOfDCTBasisFunctions));
        m_LinearTrendRemoval->setChecked(false);
    } else {
        m_TemporalHighPassFilter->setText(QStringLiteral("High-pass (FFT):"));
        HighPassFilterUnitLbl->setText(m_HighPassUnit == 2   ? QStringLiteral("Hz")
                                       : m_HighPassUnit == 3 ? QStringLiteral("cycles/point")
                                                             : QStringLiteral("cycles"));
        m_TemporalHighPassFilterValue->setText(headerValueText(m_HighPassCutoff));
    }
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotToggleAdvancedOptions()
{
    m_AdvancedShown = !m_AdvancedShown;
    // The list needs its type spelled out: the widgets are of different classes, so the compiler
    // could not deduce a common element type from the braces.
    for (QWidget* w : std::initializer_list<QWidget*>{
             GeneralInformationGrpBx, VoxelResolutionGrpBx, TimeResolutionGrpBx, OutputFileOptionsGrpBx,
             SliceScanTimeCorrectionGrpBx, MotionCorrectionGrpBx, SpatialSmoothingParamsGrpBx,
             TemporalSmoothingParamsGrpBx, DistLbl})
        w->setVisible(m_AdvancedShown);
    AdvancedBtn->setText(m_AdvancedShown ? QStringLiteral(" Advanced << ") : QStringLiteral(" Advanced >> "));
    // The size limits are opened up before adjustSize(), which has to stay within them. With a
    // tighter minimum or maximum the window could not shrink or grow to fit the groups now shown.
    setMinimumSize(0, 0);
    setMaximumSize(1000, 1000);
    adjustSize();
}

void FMRPreprocessingDlg::slotPerformMeanIntensityAdjustment()
{
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotPerformSliceScanTimeCorrection()
{
    SliceScanTimeCorrectionGrpBx->setEnabled(m_PerformSliceScanTimeCorrection->isChecked());
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotPerformMotionCorrection3D()
{
    MotionCorrectionGrpBx->setEnabled(m_PerformMotionCorrection3D->isChecked());
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotPerformSpatialFiltering()
{
    const bool on = m_PerformSpatialFiltering->isChecked();
    SpatialSmoothingParamsGrpBx->setEnabled(on);
    // Switching the step on also picks the unit again: mm when the voxel sizes are verified, else
    // pixels. The slot called converts the width if the field holds the other unit, so a unit the
    // user chose earlier can change here together with its number.
    if (on) {
        if (m_VoxelResolutionVerified->isChecked())
            slotSpatialGaussInMm();
        else
            slotSpatialGaussInPixel();
    }
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotPerformTemporalFiltering()
{
    const bool on = m_PerformTemporalFiltering->isChecked();
    TemporalSmoothingParamsGrpBx->setEnabled(on);
    // Works like the spatial step, with the verified TR deciding between seconds and data points.
    // As the step is on after fillFromDocument(), this already runs when init() opens the form,
    // and an unverified TR then turns the width into data points.
    if (on) {
        if (m_TimeResolutionVerified->isChecked())
            slotTemporalSmoothingFWHminSeconds();
        else
            slotTemporalSmoothingFWHminDataPoints();
    }
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotVoxelResolutionStatus()
{
    // Only ticking the box goes further; clearing it writes nothing to the document.
    if (!m_VoxelResolutionVerified->isChecked() || !m_Doc)
        return;
    // The sizes divide the smoothing widths and the motion fit: refuse what is no size.
    const auto x = positiveFieldValue(m_InplaneVoxelSizeX->text());
    const auto y = positiveFieldValue(m_InplaneVoxelSizeY->text());
    const auto thickness = positiveFieldValue(m_SliceThickness->text());
    bool gapOk = false;
    const float gap = m_GapThickness->text().trimmed().toFloat(&gapOk);
    // The test is written as !(gap >= 0) so that it also refuses nan, which toFloat() accepts as a
    // number and which would pass a test for gap < 0. A gap of 0 is allowed, for slices that
    // touch.
    if (!x || !y || !thickness || !gapOk || !(gap >= 0.0f)) {
        m_VoxelResolutionVerified->setChecked(false);
        showWarningMessageBox(QStringLiteral("ERROR: The voxel sizes must be numbers above 0 (the gap at least 0)."),
                              this);
        return;
    }
    // The document is touched only after all four values have passed, so a refused entry leaves it
    // as it was. The slice distance is derived here: a thickness of 3 with a gap of 0.5 gives 3.5.
    // Saving happens at once, so cancelling the dialog later does not take these values back.
    m_Doc->InplaneResolutionX = *x;
    m_Doc->InplaneResolutionY = *y;
    m_Doc->SliceThickness = *thickness;
    m_Doc->SliceGap = gap;
    m_Doc->SliceDistance = *thickness + gap;
    m_Doc->VoxelResolutionVerified = true;
    m_Doc->saveFMRFile();
}

// Any edit withdraws the tick, so a ticked box stands for the very numbers now in the fields. The
// document keeps its earlier sizes until the user ticks the box again. The same holds for the
// other size and time fields.
void FMRPreprocessingDlg::slotChangeVoxelSizeX()
{
    m_VoxelResolutionVerified->setChecked(false);
}

void FMRPreprocessingDlg::slotChangeVoxelSizeY()
{
    m_VoxelResolutionVerified->setChecked(false);
}

void FMRPreprocessingDlg::slotChangeSliceThickness()
{
    m_VoxelResolutionVerified->setChecked(false);
}

void FMRPreprocessingDlg::slotChangeGapThickness()
{
    m_VoxelResolutionVerified->setChecked(false);
}

void FMRPreprocessingDlg::slotPixelResolutionFromFOVDlg()
{
    if (!m_Doc)
        return;
    auto* dlg = new PixelResolutionFromFOVDlg(this, "PixelResolutionFromFOVDlg", true);
    fillPixelResolutionFromFOVDlg(*dlg, m_Doc->ResolutionX, m_Doc->ResolutionY,
                                  fieldFloat(m_InplaneVoxelSizeX->text()), fieldFloat(m_InplaneVoxelSizeY->text()),
                                  m_VoxelResolutionVerified->isChecked());
    if (runDialogOver(*dlg, this).accepted()) {
        m_InplaneVoxelSizeX->setText(dlg->m_PixelSizeX->text());
        m_InplaneVoxelSizeY->setText(dlg->m_PixelSizeY->text());
        // The box is cleared explicitly because setText() emits no textChanged when the text is
        // the same as before, and then the change slots would not run.
        m_VoxelResolutionVerified->setChecked(false);
        checkNewSTCPrefix();
    }
    delete dlg;
}

void FMRPreprocessingDlg::slotTimeResolutionStatus()
{
    if (!m_TimeResolutionVerified->isChecked() || !m_Doc)
        return;
    // TR divides the time shifts and unit conversions: refuse what is no time.
    const auto tr = positiveFieldValue(m_SliceTimeCorrectionTR->text());
    bool interOk = false;
    const float inter = m_InterSliceTime->text().trimmed().toFloat(&interOk);
    // A TR of 0 is refused, while an inter slice time of 0 is accepted. As with the voxel sizes,
    // the negated comparison catches nan, and the document is changed and saved only once both
    // values have passed.
    if (!tr || !interOk || !(inter >= 0.0f)) {
        m_TimeResolutionVerified->setChecked(false);
        showWarningMessageBox(
            QStringLiteral("ERROR: TR must be a number above 0 and the inter slice time a number of at least 0."), this);
        return;
    }
    m_Doc->TR = *tr;
    m_Doc->InterSliceTime = inter;
    m_Doc->TimeResolutionVerified = true;
    m_Doc->saveFMRFile();
}

void FMRPreprocessingDlg::slotChangeTR()
{
    m_TimeResolutionVerified->setChecked(false);
}

void FMRPreprocessingDlg::slotChangeInterSliceTime()
{
    m_TimeResolutionVerified->setChecked(false);
}

void FMRPreprocessingDlg::slotEnableLinearInterpolationForMC()
{
    MCTrilinearInterpolationOp->setChecked(true);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotEnableMixedLinearSincInterpolationForMC()
{
    MCTrilinAndSincInterpolationOp->setChecked(true);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotEnableSincInterpolationForMC()
{
    MCFullSincInterpolationOp->setChecked(true);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotMotionCorrectionOptionsDlg()
{
    if (!m_Doc)
        return;
    auto* dlg = new MotionCorrectionOptionsDlg(this, "MotionCorrectionOptionsDlg", true);
    dlg->doc = m_Doc;
    dlg->m_MaxNrOfIterations->setText(QString::number(m_MCMaxNrOfIterations));
    dlg->m_SkipVoxelsThreshold->setText(QString::number(m_MCIntensityThreshold));
    dlg->m_StartWithParamsFromLastVolumeFit->setChecked(m_MCStartWithParamsFromLastVolume);
    // The upper end is raised to at least 1 so that a document with 0 volumes still gives a valid
    // range.
    dlg->m_ReferenceVolume->setRange(1, std::max(1, m_Doc->NrOfVolumes));
    dlg->m_ReferenceVolume->setValue(std::min(m_MCReferenceVolume, m_Doc->NrOfVolumes));
    dlg->T1SourceFMR->setText(m_MCT1FirstVolumeFMRFile);
    dlg->AlignT1SaturatedFMROp->setChecked(m_MCAlignT1FirstVolume);
    if (runDialogOver(*dlg, this).accepted()) {
        // The members change only when the options dialog is accepted, so cancelling it keeps the
        // earlier options. They are their only store in this dialog, and values() reads them from
        // here. toInt() turns text that is no whole number into 0.
        m_MCMaxNrOfIterations = dlg->m_MaxNrOfIterations->text().toInt();
        m_MCIntensityThreshold = dlg->m_SkipVoxelsThreshold->text().toInt();
        m_MCStartWithParamsFromLastVolume = dlg->m_StartWithParamsFromLastVolumeFit->isChecked();
        m_MCReferenceVolume = dlg->m_ReferenceVolume->value();
        m_MCUseOtherFMRAsTarget = dlg->m_TargetFMRForIntraSessionAlignment->isChecked();
        m_MCTargetFMRFile = dlg->m_IntraSessionTargetFMR->text();
        m_MCForce2D = dlg->m_Force2DMotionCorrection->isChecked();
        m_MCAlignT1FirstVolume = dlg->AlignT1SaturatedFMROp->isChecked();
        m_MCCreateReferenceAMR = dlg->MakeRefAMRFromAlignedT1FMROp->isChecked();
        m_MCT1FirstVolumeFMRFile = dlg->T1SourceFMR->text();
    }
    delete dlg;
}

void FMRPreprocessingDlg::slotEnableLinearInterpolationForSSC()
{
    m_LinearInterpolationForSCOp->setChecked(true);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotEnableCubicSplineInterpolationForSSC()
{
    m_CubicSplineInterpolationForSCOp->setChecked(true);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotEnableSincInterpolationForSSC()
{
    m_SincInterpolationForSCOp->setChecked(true);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotAscendingSliceSampling()
{
    choose(m_AscendingSliceSampling, m_DescendingSliceSampling);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotDescendingSliceSampling()
{
    choose(m_DescendingSliceSampling, m_AscendingSliceSampling);
    checkNewSTCPrefix();
}

// One box and m_Interleaved2 stand for three states. Clearing the box also clears the flag, so the
// next click gives the plain interleaving. Starting from order 5: the label reads Interleaved 2, a
// click turns the box off and resets the label, and another click selects Interleaved. The second
// variant is set only from the document or from the slice order dialog.
void FMRPreprocessingDlg::slotInterleavedSliceSampling()
{
    if (!m_InterleavedSliceSampling->isChecked())
        m_Interleaved2 = false;
    if (m_Interleaved2) {
        m_InterleavedSliceSampling->setText(QStringLiteral("Interleaved 2"));
        m_InterleavedSliceSampling->setChecked(true);
    } else {
        m_InterleavedSliceSampling->setText(QStringLiteral("Interleaved"));
    }
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotSliceScanTimeCorrectionOptionsDlg()
{
    if (!m_Doc)
        return;
    auto* dlg = new SliceScanOrderDlg(this, "SliceScanOrderDlg", true);
    dlg->doc = m_Doc;
    dlg->m_AscendingSliceSampling->setChecked(m_AscendingSliceSampling->isChecked());
    dlg->m_DescendingSliceSampling->setChecked(m_DescendingSliceSampling->isChecked());
    if (m_InterleavedSliceSampling->isChecked()) {
        if (m_Interleaved2)
            dlg->m_InterleavedSliceSampling2->setChecked(true);
        else
            dlg->m_InterleavedSliceSampling->setChecked(true);
    }
    dlg->initDlg();
    if (runDialogOver(*dlg, this).accepted()) {
        m_AscendingSliceSampling->setChecked(dlg->m_AscendingSliceSampling->isChecked());
        m_DescendingSliceSampling->setChecked(dlg->m_DescendingSliceSampling->isChecked());
        if (dlg->m_InterleavedSliceSampling->isChecked() || dlg->m_InterleavedSliceSampling2->isChecked())
            m_InterleavedSliceSampling->setChecked(true);
        m_Interleaved2 = dlg->m_InterleavedSliceSampling2->isChecked();
        // The box and the flag must both be set before this call. The slot drops m_Interleaved2
        // when it finds the box clear, so calling it earlier would lose the second variant.
        slotInterleavedSliceSampling();
    }
    delete dlg;
}

void FMRPreprocessingDlg::slotSpatialGaussInMm()
{
    choose(m_SpatialGaussInMm, m_SpatialGaussInPixel);
    // Converts only if the field holds pixels now, so clicking mm twice does not scale the number
    // twice. If no conversion is possible, the number stays and is read as mm from here on.
    if (!m_SpatialFWHMInMm) {
        const auto mm = spatialFWHMToMm(fieldFloat(m_SpatialSmoothingFWHMValue->text()),
                                        fieldFloat(m_InplaneVoxelSizeX->text()));
        if (mm)
            setValueText(m_SpatialSmoothingFWHMValue, *mm);
    }
    // The flag changes after the text. setValueText() has already triggered a name update through
    // textChanged, and that one still used the old unit; the call below builds the names again
    // with number and unit in agreement.
    m_SpatialFWHMInMm = true;
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotSpatialGaussInPixel()
{
    choose(m_SpatialGaussInPixel, m_SpatialGaussInMm);
    if (m_SpatialFWHMInMm) {
        const auto px = spatialFWHMToPixels(fieldFloat(m_SpatialSmoothingFWHMValue->text()),
                                            fieldFloat(m_InplaneVoxelSizeX->text()));
        if (px)
            setValueText(m_SpatialSmoothingFWHMValue, *px);
    }
    m_SpatialFWHMInMm = false;
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotSmoothSpatiallyIn2D()
{
    choose(m_SpatialSmoothingIn2D, m_SpatialSmoothingIn3D);
    checkNewSTCPrefix();
}

// A click on 3D while the frequency domain is chosen falls back to 2D. To get 3D the user has to
// choose the space domain first.
void FMRPreprocessingDlg::slotSmoothSpatiallyIn3D()
{
    if (m_SpatialSmoothingInFrequencyDomain->isChecked())
        choose(m_SpatialSmoothingIn2D, m_SpatialSmoothingIn3D);   // the frequency domain smooths in 2D only
    else
        choose(m_SpatialSmoothingIn3D, m_SpatialSmoothingIn2D);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotSmoothSpatiallyInSpaceDomain()
{
    choose(m_SpatialSmoothingInSpaceDomain, m_SpatialSmoothingInFrequencyDomain);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotSmoothSpatiallyInFrequencyDomain()
{
    choose(m_SpatialSmoothingInFrequencyDomain, m_SpatialSmoothingInSpaceDomain);
    // The frequency domain brings 2D with it. Going back to the space domain does not restore an
    // earlier choice of 3D.
    choose(m_SpatialSmoothingIn2D, m_SpatialSmoothingIn3D);
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotChangeSpatialSmoothingFWHMValue()
{
    // An empty field is skipped because it usually means the user is about to type a new number.
    // fieldFloat() would read it as 0 and the names would briefly record a width of 0; this way
    // they keep the last value.
    if (!m_SpatialSmoothingFWHMValue->text().isEmpty())
        checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotChangeTemporalSmoothingFWHMValue()
{
    if (!m_TemporalSmoothingFWHMValue->text().isEmpty())
        checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotChangeTemporalHighPassFilterValue()
{
    if (!m_TemporalHighPassFilterValue->text().isEmpty())
        checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotEnableLinearTrendRemoval()
{
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotEnableTemporalLowPassFilter()
{
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotEnableTemporalHighPassFilter()
{
    if (m_TemporalHighPassFilter->isChecked()) {
        // With the high-pass filter on, trend removal is ticked and locked. Turning the filter off
        // only unlocks the box and leaves the tick, so the user can then remove it or keep trend
        // removal alone.
        m_LinearTrendRemoval->setChecked(true);
        m_LinearTrendRemoval->setEnabled(false);
    } else {
        m_LinearTrendRemoval->setEnabled(true);
    }
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotTemporalSmoothingFWHminSeconds()
{
    m_TemporalSmoothingFWHMInSeconds->setChecked(true);
    // The flag guards against converting twice. With a TR of 2000 ms, 1.4 data points become 2.8
    // seconds; a second click finds the flag set and leaves 2.8 alone. If no conversion is
    // possible, the number stays and only its unit changes.
    if (!m_TemporalFWHMInSecs) {
        const auto s = temporalFWHMToSeconds(fieldFloat(m_TemporalSmoothingFWHMValue->text()),
                                             fieldFloat(m_SliceTimeCorrectionTR->text()));
        if (s)
            setValueText(m_TemporalSmoothingFWHMValue, *s);
    }
    m_TemporalFWHMInSecs = true;
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotTemporalSmoothingFWHminDataPoints()
{
    m_TemporalSmoothingFWHMInDataPoints->setChecked(true);
    if (m_TemporalFWHMInSecs) {
        const auto dp = temporalFWHMToDataPoints(fieldFloat(m_TemporalSmoothingFWHMValue->text()),
                                                 fieldFloat(m_SliceTimeCorrectionTR->text()));
        if (dp)
            setValueText(m_TemporalSmoothingFWHMValue, *dp);
    }
    // As in the other unit slots, the flag follows the new text, and the last call is needed to
    // rebuild the names with the new unit.
    m_TemporalFWHMInSecs = false;
    checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotHighpassFilterOptionsDlg()
{
    if (!m_Doc)
        return;
    float cutOff = fieldFloat(m_TemporalHighPassFilterValue->text());
    const bool accepted = runHighpassFilterOptionsDlg(this, *m_Doc, cutOff, m_HighPassUnit);
    // Both flags are derived again from m_HighPassUnit, whether or not the dialog was accepted, so
    // the three members always name the same unit after this slot.
    m_HighPassInHz = m_HighPassUnit == 2;
    m_HighPassInCyclesPerPoint = m_HighPassUnit == 3;
    if (accepted) {
        // The cut-off is stored first because for the FFT filter updateHighpassFilterSettings()
        // writes the member, and not the local value, into the field.
        m_HighPassCutoff = cutOff;
        updateHighpassFilterSettings();
    }
}

void FMRPreprocessingDlg::slotOverwriteSTC()
{
    const bool overwrite = m_OverwriteSTC->isChecked();
    if (overwrite && m_Doc) {
        // While overwriting is on, the locked fields show the names the document already has. When
        // it is turned off, the box is already clear at this point, so checkNewSTCPrefix() passes
        // its own test and puts the derived names back.
        m_NewSTCPrefix->setText(m_Doc->Prefix);
        m_NewFMRFileName->setText(m_Doc->DocumentName);
    }
    m_NewSTCPrefix->setEnabled(!overwrite);
    m_NewFMRFileName->setEnabled(!overwrite);
    if (!overwrite)
        checkNewSTCPrefix();
}

void FMRPreprocessingDlg::slotGo()
{
    // Output names are tested only when new files are to be written. The second name is looked at
    // only if the first one passes, so the message gives the reason for the first name refused.
    // After a refusal the dialog stays open with all its choices.
    if (!m_OverwriteSTC->isChecked()) {
        QString why;
        if (!checkOutputName(m_NewSTCPrefix->text(), why) || !checkOutputName(m_NewFMRFileName->text(), why)) {
            showWarningMessageBox(why, this);
            return;
        }
    }
    accept();
}
