// Source volumes for FMR/DMR-VMR coregistration (a run's first volume or its
// linked AMR on the anatomical grid, held as the secondary volume), the
// intensity registration of two volumes through the registration engine, and
// the DMR-VMR coregistration that chains the steps. A failed build keeps the
// old secondary volume: the new one is made in its own buffer and swapped in.

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/fmr_dmr_probe.h"
#include "preprocessing/functional_images.h"
#include "spatial/coregistration_choices.h"
#include "spatial/source_coregistration.h"
#include "spatial/source_volume.h"
#include "spatial/spatial_hooks.h"

#include <QFileInfo>

#include <new>

namespace {

// Builds a secondary volume from a functional run or its linked AMR, sampled on the anatomical
// grid, and aligns it with the anatomical volume. A builder probes the run into headerProbe, reads
// the voxels, samples them through a matrix that turns grid positions into run voxels, and swaps
// the resulting bytes into the document. The steps talk through document fields: trfMatrix carries
// the transformation in use, and initialAlignmentMatrix seeds the next build.
// coregisterSourceWithVMR runs the chosen steps in order, saves a transformation after the initial
// and the fine stage, and returns the step at which it stopped.
const QString kNoResolution = QStringLiteral(
    "%1 FMR file \"%2\" does not contain voxel resolution information.<br><br>Load FMR file, specify resolution in "
    "<b>FMR Project Properties</b> dialog, save it and then try again.");

// Probes the run; false (probe as it was) when it could not be read.
bool probeRun(CerebrixZnDoc& d, const QString& name)
{
    const FmrDmrProbe old = d.headerProbe;
    const int oldVolumes = d.probeNrOfVolumes;
    // Cleared first, so that values left by an earlier run can't pass the test below when this one
    // isn't read. On failure both the probe and the volume count are put back; on success the new
    // probe stays for the builders.
    d.headerProbe = FmrDmrProbe{};
    d.getInfosFromFMRDMR(name);
    if (d.headerProbe.probeFileName.isEmpty() || d.headerProbe.probeResolutionX < 1 ||
        d.headerProbe.probeResolutionY < 1 || d.headerProbe.probeNrOfSlices < 1) {
        d.headerProbe = old;
        d.probeNrOfVolumes = oldVolumes;
        return false;
    }
    return true;
}

void setSecondary(CerebrixZnDoc& d, std::vector<unsigned char>& bytes, const char* name)
{
    // After the swap the caller's vector holds the old volume and frees it when it goes out of
    // scope. The slice count is the anatomical one because the bytes were sampled on that grid.
    d.SecondaryVMRData.swap(bytes);
    d.SecondaryDimZ = d.DimZ;
    d.SecondaryVMRName = QString::fromLatin1(name);
    // Only a path next to the VMR is set; nothing is written to disk here.
    d.SecondaryVMRFileName = combinePathAndFileName(getPathFromFullFileName(d.FileName), d.SecondaryVMRName);
}

std::array<int, 3> gridOf(const CerebrixZnDoc& d)
{
    return {d.ResolutionX, d.ResolutionY, d.DimZ};
}

bool hasGrid(const CerebrixZnDoc& d)
{
    return d.ResolutionX > 0 && d.ResolutionY > 0 && d.DimZ > 0;
}

// A byte volume centred in a 256-slice copy (or the volume itself when it has 256).
bool padTo256(const std::vector<unsigned char>& v, int dimZ, std::vector<unsigned char>& out)
{
    try {
        out.assign(size_t(256) * 256 * 256, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // dimZ must lie between 1 and 256, which the caller checks; a larger one would make the offset
    // negative. With 180 slices the offset is 38 and they fill 38 to 217; with 181 it is 37,
    // leaving 37 empty slices before and 38 after.
    const int offset = (256 - dimZ) / 2;
    const size_t plane = size_t(256) * 256;
    std::copy_n(v.begin(), std::min(v.size(), plane * size_t(dimZ)), out.begin() + qsizetype(plane * size_t(offset)));
    return true;
}

// A named run, probed, and a grid to sample it onto; false (with the message
// for a missing name) otherwise.
bool probeNamedRun(CerebrixZnDoc& d, const QString& fmrFileName)
{
    if (fmrFileName.isEmpty()) {
        showInfoMessageBox(QStringLiteral("ERROR: No FMR/AMR file specified!"));
        return false;
    }
    // The grid is tested first, so a document without a volume keeps its old probe.
    return hasGrid(d) && probeRun(d, fmrFileName);
}

// The bytes `make` fills become the secondary volume `name`; the busy cursor
// the caller showed ends either way.
template <typename Make>
bool makeSecondary(CerebrixZnDoc& d, const char* name, Make&& make)
{
    std::vector<unsigned char> bytes;
    try {
        // The new bytes are complete before the document is touched, so running out of memory in
        // here leaves the old secondary volume in place.
        make(bytes);
    } catch (const std::bad_alloc&) {
        hideBusyCursor();
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    setSecondary(d, bytes, name);
    hideBusyCursor();
    return true;
}

bool notifyVolumeTools(CerebrixZnDoc* d, SourceVolumeStep step)
{
    // False also when no hook is set. Callers refresh the view title only on true.
    return g_SpatialHooks.volumeToolsSourceVolume && g_SpatialHooks.volumeToolsSourceVolume(d, step);
}

}  // namespace

// Samples the run's first volume on the anatomical grid. The probe must succeed first, since the
// buffer size and the matrix both come from it.
bool CerebrixZnDoc::makeVMRfromSTCVol(const QString& fmrFileName, bool useCurrentMatrix)
{
    if (!probeNamedRun(*this, fmrFileName))
        return false;
    const FmrDmrProbe& p = headerProbe;
    // The matrix needs real voxel sizes to relate the run to the anatomical grid, so an unverified
    // resolution ends the build.
    if (!p.probeVoxelResolutionVerified) {
        showInfoMessageBox(kNoResolution.arg(QStringLiteral("ERROR:"), fmrFileName));
        return false;
    }
    std::vector<std::int16_t> run;
    std::vector<float> samples;
    try {
        run.assign(size_t(p.probeResolutionX) * size_t(p.probeResolutionY) * size_t(p.probeNrOfSlices), 0);
        // Reserved here, inside the try, because the sampling below runs outside any catch in this
        // method. A shortage thus shows as a message before the run is loaded.
        samples.reserve(size_t(ResolutionX) * size_t(ResolutionY) * size_t(DimZ));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating 3D memory block!"));
        return false;
    }
    if (!loadSTCVolumeFromSecondaryFMREx(0, run.data()))
        return false;
    showBusyCursor();
    // Slices per millimetre: a thickness of 3 with a gap of 1 gives 0.25.
    const float fz = 1.0f / (p.probeSliceThickness + p.probeSliceGap);
    const C3dMatrix m = sourceVolumeMatrix(*this, useCurrentMatrix, 1.0f / p.probeInplaneResolutionX,
                                           1.0f / p.probeInplaneResolutionY, fz);
    sampleSourceOnGrid(VolumeView<std::int16_t>{run.data(), p.probeResolutionX, p.probeResolutionY, p.probeNrOfSlices},
                       m, gridOf(*this), NrOfWorkerThreads, samples);
    return makeSecondary(*this, "FuncVol_from_FMR.vmr", [&](std::vector<unsigned char>& bytes) {
        functionalSourceBytes(samples, glmIntensityThreshold, g_BlackIntensityThreshold, StdDevScale,
                              invertSourceIntensities, bytes);
    });
}

// The same build from the linked AMR, which usually has a finer in-plane grid than the run. The
// run's probe still supplies the voxel size and slice spacing.
bool CerebrixZnDoc::makeVMRfromLinkedAMROfFMR(const QString& fmrFileName, bool useCurrentMatrix)
{
    if (!probeNamedRun(*this, fmrFileName))
        return false;
    const FmrDmrProbe& p = headerProbe;
    if (p.probeLoadAMRFile.isEmpty()) {
        showWarningMessageBox(
            QStringLiteral("ERROR - There is no AMR file attached to selected FMR file: \"%1\"").arg(fmrFileName));
        return false;
    }
    // The link is resolved against the folder of the FMR file, not the working directory.
    const QString amrPath = combinePathAndFileName(getPathFromFullFileName(p.probeFileName), p.probeLoadAMRFile);
    if (!tryOpen(amrPath)) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not find/read linked AMR file: \"%1\"").arg(amrPath));
        return false;
    }
    if (!p.probeVoxelResolutionVerified) {
        showInfoMessageBox(kNoResolution.arg(QStringLiteral("ERROR -"), fmrFileName));
        return false;
    }
    int width = 0, height = 0, slices = 0;
    if (!getAMRDims(amrPath, width, height, slices) || width < 1 || height < 1 || slices < 1)
        return false;
    std::vector<unsigned char> amr;
    std::vector<float> samples;
    try {
        amr.assign(size_t(width) * size_t(height) * size_t(slices), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating 3D memory block!"));
        return false;
    }
    if (loadAMRAsVolume(amrPath, amr.data(), width, height, slices) != 1)
        return false;
    showBusyCursor();
    // AMR pixels per millimetre: 256 pixels over a functional matrix of 64 with 3 mm voxels give
    // 256 / 64 / 3 = 1.33.
    const float fx = float(width) / float(p.probeResolutionX) / p.probeInplaneResolutionX;
    const float fy = float(height) / float(p.probeResolutionY) / p.probeInplaneResolutionY;
    const float fz = 1.0f / (p.probeSliceThickness + p.probeSliceGap);
    const C3dMatrix m = sourceVolumeMatrix(*this, useCurrentMatrix, fx, fy, fz);
    // Unlike in the other builder, sampling happens inside make, so its allocations are covered by
    // the catch in makeSecondary.
    return makeSecondary(*this, "FuncVol_from_AMR.vmr", [&](std::vector<unsigned char>& bytes) {
        // The functional slice count, as the run's slices are the AMR's.
        sampleSourceOnGrid(VolumeView<unsigned char>{amr.data(), width, height, std::min(slices, p.probeNrOfSlices)},
                           m, gridOf(*this), NrOfWorkerThreads, samples);
        amrSourceBytes(samples, invertSourceIntensities, bytes);
    });
}

// Hands both volumes, padded to 256 slices, to the registration engine, which leaves its result in
// trfMatrix. The sizes are checked first because padding and engine assume 256 x 256 planes.
bool CerebrixZnDoc::alignVMR2VMR()
{
    if (ResolutionX != 256 || ResolutionY != 256) {
        showInfoMessageBox(QStringLiteral("INFO - At present, the alignment routine only supports VMRs with 256 x 256 "
                                          "slices."));
        return false;
    }
    const qint64 plane = qint64(256) * 256;
    if (SecondaryVMRData.empty() || SecondaryDimZ < 1 || SecondaryDimZ > 256 || DimZ < 1 || DimZ > 256 ||
        qint64(SecondaryVMRData.size()) < plane * SecondaryDimZ || qint64(VMRData.size()) < plane * DimZ) {
        showInfoMessageBox(QStringLiteral("ERROR - No source volume to align: create or load one first."));
        return false;
    }
    if (!g_SpatialHooks.coregisterWithSplineInterpolation) {
        showWarningMessageBox(QStringLiteral(
            "ERROR: Intensity-based alignment needs the image registration engine, which is not available."));
        return false;
    }
    std::vector<unsigned char> anatomical, secondary;
    if (!padTo256(VMRData, DimZ, anatomical) || !padTo256(SecondaryVMRData, SecondaryDimZ, secondary)) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
        return false;
    }
    const auto& engine = g_SpatialHooks.coregisterWithSplineInterpolation;
    // The two modes pass the volumes in opposite order. In the FMR mode the secondary one comes
    // first and the result is kept as it is as the fine alignment; in the other mode it is
    // converted below.
    if (fmrVmrAlignmentMode) {
        if (!engine(this, secondary.data(), anatomical.data(), 256, 256, 256, true, 3, 2, 1, 1, true))
            return false;
        fineAlignmentMatrix = trfMatrix;
        return true;
    }
    if (!engine(this, anatomical.data(), secondary.data(), 256, 256, 256, true, 4, 2, 3, 0, false))
        return false;
    // The engine's convention: 3 x 3 part transposed, shift negated.
    C3dMatrix m = trfMatrix;
    // Reads from trfMatrix and writes to m, as transposing in place would overwrite entries still
    // to be read. Starting from a copy keeps the last row.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m(r, c) = trfMatrix(c, r);
        m(r, 3) = -trfMatrix(r, 3);
    }
    trfMatrix = m;
    return true;
}

// Builds the secondary volume with the initial alignment or a default matrix and switches the
// document to the FMR-VMR alignment mode. The matrix is set first because both builders are told
// to use the current one.
bool CerebrixZnDoc::createFMROrDMRVolumeAndAlignWithVMR(bool useInitialAlignment, bool isDMR)
{
    trfMatrix = useInitialAlignment ? initialAlignmentMatrix : C3dMatrix();
    const QString name = isDMR ? dmrAlignFileName
                               : (g_SpatialHooks.volumeToolsFMRSourceName ? g_SpatialHooks.volumeToolsFMRSourceName()
                                                                          : QString());
    if (name.isEmpty()) {
        notifyVolumeTools(this, SourceVolumeStep::NoSource);
        showInfoMessageBox(QStringLiteral("INFO: You must first specify a FMR/AMR file."));
        return false;
    }
    notifyVolumeTools(this, SourceVolumeStep::Building);
    // Lets the tools window show the building state before the long work starts.
    processPendingEvents();
    showBusyCursor();
    const bool built = useLinkedAMR ? makeVMRfromLinkedAMROfFMR(name, true) : makeVMRfromSTCVol(name, true);
    hideBusyCursor();
    // Reset whether or not the build succeeded, so that later manual changes start from zero
    // rather than on top of old ones.
    rotationX = rotationY = rotationZ = 0.0f;
    translationX = translationY = translationZ = 0.0f;
    if (!built) {
        if (notifyVolumeTools(this, SourceVolumeStep::BuildFailed) && g_SpatialHooks.updateViewTitle)
            g_SpatialHooks.updateViewTitle(this);
        return false;   // the builders reported why; the old secondary volume stays
    }
    if (createEdgesForSource) {
        showBusyCursor();
        createCannyEdgesForAlignment();
        hideBusyCursor();
    } else {
        notifyVolumeTools(this, SourceVolumeStep::EdgesOff);
        // Edges of an earlier source must not stay over the new one. clear alone would keep the
        // capacity, so shrink_to_fit asks for the memory back.
        GradientVolume.clear();
        GradientVolume.shrink_to_fit();
    }
    const bool edges = !GradientVolume.empty();
    ShowSecondaryVMR = false;
    showTargetVolume = false;
    // Of the three modes just this one stays on; it also decides which branch alignVMR2VMR takes.
    fmrVmrAlignmentMode = true;
    vmrVmrAlignmentMode = false;
    singleVMRTransformationMode = false;
    blendFactor = 0.6f;
    nSlicesFMRVMR = headerProbe.probeNrOfSlices;
    slThickFMRVMR = headerProbe.probeSliceThickness;
    slGapFMRVMR = headerProbe.probeSliceGap;
    // The edge display is chosen only if there really are edges, since the edge step may leave the
    // gradient volume empty.
    if (createEdgesForSource && edges) {
        mosaicDisplay = false;
        transparentDisplay = false;
        blendEdgesDisplay = true;
    }
    if (notifyVolumeTools(this, SourceVolumeStep::Built) && g_SpatialHooks.updateViewTitle)
        g_SpatialHooks.updateViewTitle(this);
    return true;
}

void CerebrixZnDoc::alignDMRVMR()
{
    if (dmrAlignFileName.isEmpty())
        selectDMRAlignFile();
    // Still empty after the selection means no file was chosen: all alignment modes go off and the
    // tools are brought up to date.
    if (dmrAlignFileName.isEmpty()) {
        singleVMRTransformationMode = vmrVmrAlignmentMode = fmrVmrAlignmentMode = false;
        if (g_SpatialHooks.updateVolumeTools)
            g_SpatialHooks.updateVolumeTools(this);
        return;
    }
    (void)coregisterSourceWithVMR(*this, dmrAlignFileName, true);
}

SourceCoregistrationStep coregisterSourceWithVMR(CerebrixZnDoc& d, const QString& sourceFile, bool isDMR)
{
    using Step = SourceCoregistrationStep;
    d.getInfosFromFMRDMR(sourceFile);
    if (d.headerProbe.hasPosition)
        d.coordinateSystem = d.headerProbe.position.CoordinateSystem;
    // Kept from before the header step so that the sagittal step below starts from this matrix,
    // whatever the steps between do to it.
    const C3dMatrix s0 = d.sourceToSAGMatrix;
    if (d.iaHeaderBased) {
        const bool verified = d.AnatomicalPosition.PosInfosVerified != 0 && d.FunctionalPosition.PosInfosVerified != 0;
        if (!d.alignFMROrDMRToVMRHeaderPosBased(!verified, isDMR))
            return Step::HeaderBased;
    }
    // A header-based start always needs a new build from its matrix; otherwise an existing
    // secondary volume is used again.
    if ((d.iaHeaderBased || d.SecondaryVMRData.empty()) && !d.createFMROrDMRVolumeAndAlignWithVMR(true, isDMR))
        return Step::SourceVolume;
    notifyVolumeTools(&d, SourceVolumeStep::DMRAlignmentView);
    if (d.iaMatchPoints) {
        // The fit takes a moved copy: the points stay as picked, so a second run fits the same pairs.
        const C3dVector c((float(d.ResolutionX) - 1.0f) * 0.5f, (float(d.ResolutionY) - 1.0f) * 0.5f,
                          (float(d.SecondaryDimZ) - 1.0f) * 0.5f);
        const CorrespondingPointsTable picked = d.CorrespondingPoints;
        d.CorrespondingPoints = sourcePointsForFit(picked, d.sourceToSAGMatrix, c);
        const bool fitted = fitCorrespondingPoints(d);
        // Put back before the result is looked at, so a failed fit restores the picked points too.
        d.CorrespondingPoints = picked;
        if (!fitted)
            return Step::PointFit;
        // The build below loads trfMatrix from the initial alignment, so the fitted matrix has to
        // be stored there first or it would be overwritten.
        d.initialAlignmentMatrix = d.trfMatrix;
        if (!d.createFMROrDMRVolumeAndAlignWithVMR(true, isDMR))
            return Step::PointFit;
    }
    if (d.iaToSAGMatrix) {
        d.sourceToSAGMatrix = s0;
        d.initialAlignmentMatrix = s0;
        // For a pure rotation the transpose is the inverse, so this turns the source-to-sagittal
        // matrix round.
        d.initialAlignmentMatrix.Transpose();
        (void)d.createFMROrDMRVolumeAndAlignWithVMR(true, isDMR);
    }
    if (d.iaHeaderBased || d.iaMatchPoints || d.iaToSAGMatrix) {
        // The step number is set before saving, 1 for the initial alignment and 2 for the fine
        // one.
        d.alignmentStep = 1;
        if (!d.saveTransformationCheckFilename(d.iaTRFFileName, true))
            return Step::InitialSave;   // reported; no fine alignment on an unsaved initial one
        // Cleared once its result is saved, so the next call doesn't repeat the header step and
        // can keep the volume built here.
        d.iaHeaderBased = false;
    }
    d.iaToSAGMatrix = false;
    // Uses the secondary volume and the alignment mode left by the steps above, so it must come
    // after them.
    if (d.faMinimizeIntensityDifferences) {
        if (!d.alignVMR2VMR())
            return Step::IntensityFit;
        d.alignmentStep = 2;
        if (!d.saveTransformationCheckFilename(d.faTRFFileName, true))
            return Step::FineSave;
    }
    // Runs after the intensity fit if both are chosen; it then replaces the fine matrix and saves
    // under the same file name.
    if (d.faManual) {
        d.alignmentStep = 2;
        d.setTRFMatrixFromTranslRotScaleParams(true, 1, QStringLiteral("ZYX"));
        d.fineAlignmentMatrix = d.trfMatrix;
        if (!d.saveTransformationCheckFilename(d.faTRFFileName, true))
            return Step::FineSave;
    }
    if (g_SpatialHooks.redrawView)
        g_SpatialHooks.redrawView(&d);
    return Step::Done;
}
