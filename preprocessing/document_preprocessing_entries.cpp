// The single-step preprocessing entries of the script objects: each sets its
// step's options from the arguments, runs the step over the project's own data
// and saves the result as a new FMR project named after the step.
#include "document/cerebrix_zn_doc.h"

#include "foundation/feedback.h"
#include "preprocessing/preprocessing_entries.h"
#include "scripting/script_state.h"

// The checks run in a fixed order here and in the other entries: project kind, then names, and
// only then the option members. A refused call therefore returns false before any mc member has
// changed. The last bool parameter has no name and is ignored.
bool CerebrixZnDoc::correctMotion3DFMR(QString newFMRFileName, QString newSTCPrefix, int interpolation,
                                       int reducedData, int maxNrOfIterations, int createMovies, int extendedLogFile,
                                       bool)
{
    if (!isFunctionalProject(*this))
        return false;
    PreprocessedNames names;
    OutputClaim claim;   // until the new project is saved
    const PreprocessedNames computed =
        singleStepNames(Prefix, DocumentName, motionCorrectionPart(interpolation), true);
    if (!prepareEntryNames(*this, newFMRFileName, newSTCPrefix, computed, names, claim))
        return false;
    const MotionCorrectionEntryOptions o = motionCorrectionEntryOptions(
        interpolation, reducedData, maxNrOfIterations, createMovies, extendedLogFile, ResolutionX, ResolutionY,
        NrOfSlices);
    // From here on the document itself carries the options, since correctMotion3D is handed none
    // of them. They have to be in place before runEntryStep calls the lambda.
    mcTrilinearInterpolation = o.trilinear;
    mcTrilinearSincInterpolation = o.trilinearSinc;
    mcSincInterpolation = o.sinc;
    mcCreateExtendedLogFile = o.createExtendedLogFile;
    mcCreateMovies = o.createMovies;
    mcMaxNrOfIterations = o.maxNrOfIterations;
    mcSamplingStepX = o.samplingStepX;
    mcSamplingStepY = o.samplingStepY;
    mcSamplingStepZ = o.samplingStepZ;
    mcIntensityThreshold = o.intensityThreshold;
    mcStartWithParamsFromLastVolume = o.startWithParamsFromLastVolume;
    mcForce2D = o.force2D;
    // The parameters plot is created inside the step, right before the correction, so it exists
    // while correctMotion3D runs. Only the result of correctMotion3D counts as the result of the
    // step.
    const bool ok = runEntryStep(*this, names, [this] {
        createMotionCorrectionParametersPlot();
        return correctMotion3D(true);
    });
    // Outside a script, or after a failed step, the plot stays open for the user.
    if (ok && isScriptRunning() && mcParametersPlot) {
        // Scripts chain steps: the plot's window closes (and deletes itself), not only our handle.
        mcParametersPlot->close();
        mcParametersPlot.reset();
    }
    return ok;
}

// Smooths either in the space domain with one width per axis or through the FFT with a single
// width in pixels. Both ways share the argument checks and the naming, and differ only in the
// members they fill and the step they run.
bool CerebrixZnDoc::smoothGaussianSpatial(float fwhm, QString unit, int spaceDomain, int threeD,
                                          QString newFMRFileName, QString newSTCPrefix)
{
    if (!isFunctionalProject(*this))
        return false;
    SpatialEntryOptions o;
    QString why;
    // The conversion of the width comes before the names are prepared, so unusable arguments end
    // the call with a message before an output name is claimed.
    if (!spatialEntryOptions(fwhm, unit, spaceDomain, threeD, InplaneResolutionX, InplaneResolutionY, SliceDistance,
                             ResolutionX, o, why)) {
        showWarningMessageBox(why);
        return false;
    }
    PreprocessedNames names;
    OutputClaim claim;   // until the new project is saved
    // The name is built from the width and unit as the caller gave them, not from the converted
    // values in o.
    const QString part = spatialSmoothingPart(spaceDomain != 0, threeD != 0, fwhm, unit);
    if (!prepareEntryNames(*this, newFMRFileName, newSTCPrefix, singleStepNames(Prefix, DocumentName, part), names, claim))
        return false;
    // This branch returns by itself, so the FFT members below keep their earlier values when
    // smoothing runs in the space domain.
    if (o.spaceDomain) {
        spatialSmoothingFWHMX = o.fwhmX;
        spatialSmoothingFWHMY = o.fwhmY;
        spatialSmoothingFWHMZ = o.fwhmZ;
        spatialSmoothing3D = o.threeD;
        return runEntryStep(*this, names, [this] { return smoothSpatiallyWithGaussKernel(); });
    }
    fftSmoothingOrigin = o.fftOrigin;
    spatialSmoothingFWHM = o.fwhmPixels;
    fftSmoothingCutoff = o.fftCutoff;
    return runEntryStep(*this, names, [this] { return smoothSpatiallyWithFFT(); });
}

// Only the names need preparing, because this step takes no options. The lambda calls the overload
// without arguments, which works on the data, not this entry again.
bool CerebrixZnDoc::removeLinearTrend(QString newFMRFileName, QString newSTCPrefix)
{
    if (!isFunctionalProject(*this))
        return false;
    PreprocessedNames names;
    OutputClaim claim;   // until the new project is saved
    if (!prepareEntryNames(*this, newFMRFileName, newSTCPrefix,
                           singleStepNames(Prefix, DocumentName, linearTrendPart()), names, claim))
        return false;
    return runEntryStep(*this, names, [this] { return removeLinearTrend(); });
}

// The plan is worked out first from the cutoff, its unit, the number of volumes and TR. It
// supplies the name part, the cycle limits and the decision whether the FFT filter can run at all.
bool CerebrixZnDoc::filterTemporalHighPass(float value, QString unit, QString newFMRFileName, QString newSTCPrefix)
{
    if (!isFunctionalProject(*this))
        return false;
    const HighPassEntryPlan plan = highPassEntryPlan(value, unit, NrOfVolumes, TR);
    PreprocessedNames names;
    OutputClaim claim;   // until the new project is saved
    if (!prepareEntryNames(*this, newFMRFileName, newSTCPrefix, singleStepNames(Prefix, DocumentName, plan.part),
                           names, claim))
        return false;
    hpfUpperLimitCycles = plan.upperLimitCycles;
    hpfCutoffCycles = plan.cutoffCycles;
    // When the plan rules out the FFT, the user is warned and linear trend removal runs in its
    // place. The entry then returns the result of that step, so true does not prove that the FFT
    // filter ran. The new project still takes its name from plan.part.
    if (!plan.fftRuns) {
        showWarningMessageBox(plan.warning);
        return runEntryStep(*this, names, [this] { return removeLinearTrend(); });
    }
    return runEntryStep(*this, names, [this] { return filterTimeCoursesWithFFT(); });
}

// Times come in as whole numbers and are checked against the number of slices before anything is
// named or stored.
bool CerebrixZnDoc::correctSliceTiming(int tr, int interSliceTime, int sliceOrder, int interpolation,
                                       QString newFMRFileName, QString newSTCPrefix)
{
    if (!isFunctionalProject(*this))
        return false;
    QString why;
    if (!checkSliceTimingEntry(tr, interSliceTime, NrOfSlices, why)) {
        showWarningMessageBox(why);   // as the preprocessing dialog's run refuses it
        return false;
    }
    PreprocessedNames names;
    OutputClaim claim;   // until the new project is saved
    if (!prepareEntryNames(*this, newFMRFileName, newSTCPrefix,
                           singleStepNames(Prefix, DocumentName, sliceTimingPart(sliceOrder, interpolation)), names, claim))
        return false;
    // These two are general members of the document, not options of this step alone.
    // filterTemporalHighPass and smoothGaussianTemporal read the same TR to convert their widths,
    // so it is overwritten only after every check has passed.
    TR = float(tr);
    InterSliceTime = float(interSliceTime);
    const SliceOrderFlags f = sliceOrderFlagsOfCode(sliceOrder);
    sscAscending = f.ascending;
    sscDescending = f.descending;
    sscInterleaved = f.interleaved;
    sscInterleaved2 = f.interleaved2;
    // At most one of the two flags ends up set: 1 gives cubic spline, 2 gives sinc, and any other
    // value, such as 0, leaves both false.
    sscCubicSplineInterpolation = interpolation == 1;
    sscSincInterpolation = interpolation == 2;
    return runEntryStep(*this, names, [this] { return correctSliceScanTiming(); });
}

bool CerebrixZnDoc::smoothGaussianTemporal(float fwhm, QString unit, int timeDomain, QString newFMRFileName,
                                           QString newSTCPrefix)
{
    if (!isFunctionalProject(*this))
        return false;
    float points = 0.0f;
    QString why;
    // TR is needed to turn the given width into points, the form the smoothing step reads. The
    // name part further down still uses the width and unit as given.
    if (!temporalEntryFWHM(fwhm, unit, timeDomain, TR, points, why)) {
        showWarningMessageBox(why);
        return false;
    }
    PreprocessedNames names;
    OutputClaim claim;   // until the new project is saved
    if (!prepareEntryNames(*this, newFMRFileName, newSTCPrefix,
                           singleStepNames(Prefix, DocumentName, temporalSmoothingPart(true, fwhm, unit)), names, claim))
        return false;
    temporalSmoothingFWHM = points;
    return runEntryStep(*this, names, [this] { return smoothTemporallyWithGaussKernel(); });
}
