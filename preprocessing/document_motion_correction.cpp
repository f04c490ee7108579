// Volume-wise preprocessing of the document: mean intensity adjustment and
// 3D motion correction with their plots and side files.
#include "document/cerebrix_zn_doc.h"
#include "foundation/regular_file.h"

#include "app/settings_globals.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "preprocessing/curve_sink.h"
#include "preprocessing/mean_intensity.h"
#include "preprocessing/motion_correction.h"
#include "preprocessing/motion_correction_files.h"
#include "preprocessing/motion_correction_run.h"
#include "preprocessing/step_frame.h"
#include "preprocessing/worker_pool.h"


#include <algorithm>
#include <new>

namespace {

// Puts the whole functional data set in memory volume by volume and either scales every later
// volume to the mean of the first or realigns the volumes to a target, then saves the result under
// the new prefix. The small helpers turn document settings into engine options, so the
// single-volume and whole-run paths share one set of rules. A motion run reads the data, allocates
// work memory, picks the target, fits on a worker pool, saves, optionally aligns a separate first
// volume, and writes parameters and logs. The work buffers, stored parameters and log texts live
// in the document, so they must be written out before the run's memory is released.
MotionGeometry motionGeometry(const CerebrixZnDoc& doc)
{
    return {doc.ResolutionX,        doc.ResolutionY,        doc.NrOfSlices,
            doc.InplaneResolutionX, doc.InplaneResolutionY, doc.SliceThickness + doc.SliceGap};
}

// Estimation uses sinc only when the sinc option is set and the trilinear/sinc option is not; with
// both set, the fit is trilinear and just the final reslice is sinc. Sampling steps are raised to
// at least 1 and iterations to at least 0, so a stored step of 0 samples like 1.
MotionFitOptions motionFitOptions(const CerebrixZnDoc& doc)
{
    MotionFitOptions o;
    o.estimation = !doc.mcTrilinearSincInterpolation && doc.mcSincInterpolation ? MotionInterpolation::Sinc
                                                                                : MotionInterpolation::Trilinear;
    o.intensityThreshold = doc.mcIntensityThreshold;
    o.stepX = std::max(1, doc.mcSamplingStepX);
    o.stepY = std::max(1, doc.mcSamplingStepY);
    o.stepZ = std::max(1, doc.mcSamplingStepZ);
    o.maxIterations = std::max(0, doc.mcMaxNrOfIterations);
    o.force2D = doc.mcForce2D;
    return o;
}

// The final reslice: windowed sinc when either sinc option is set.
MotionRunOptions motionRunOptions(const CerebrixZnDoc& doc)
{
    const bool sincFinal = doc.mcTrilinearSincInterpolation || doc.mcSincInterpolation;
    return {motionFitOptions(doc), sincFinal ? MotionInterpolation::Sinc : MotionInterpolation::Trilinear,
            doc.mcStartWithParamsFromLastVolume};
}

// Passes the settings as the document stores them, without the lower limits that motionFitOptions
// applies.
MotionLogOptions motionLogOptions(const CerebrixZnDoc& doc)
{
    return {doc.mcSincInterpolation, doc.mcTrilinearSincInterpolation, doc.mcSamplingStepX,
            doc.mcSamplingStepY,     doc.mcSamplingStepZ,              doc.mcMaxNrOfIterations};
}

// The stored results per volume, parameters 1 to 6.
std::array<std::vector<float>*, 6> storedMotion(CerebrixZnDoc& doc)
{
    // The order here is the parameter index k used for fit results, start values and plot curves:
    // 0 to 2 are translations X, Y, Z and 3 to 5 rotations X, Y, Z. The pointers lead into the
    // document, so writing through them changes its stored results.
    return {&doc.mcTranslationX, &doc.mcTranslationY, &doc.mcTranslationZ,
            &doc.mcRotationX,    &doc.mcRotationY,    &doc.mcRotationZ};
}

// Name of a side file beside the project.
QString sideFile(const CerebrixZnDoc& doc, const QString& suffix)
{
    // A project without a file name gets the suffix less its leading underscore, so "_3DMC.log"
    // becomes "3DMC.log" in the project folder. Nothing is inserted between folder and name, so
    // ProjectFolder has to end with its separator.
    if (doc.FileName.isEmpty())
        return doc.ProjectFolder + (suffix.startsWith(QLatin1Char('_')) ? suffix.mid(1) : suffix);
    return preprocessingSideFileName(doc.FileName, suffix);
}

QString verboseLogFile(const CerebrixZnDoc& doc)
{
    return doc.ProjectFolder + doc.DocumentName + QStringLiteral("_3DMC_verbose.log");
}

// Whether a file can be replaced (the folder takes a new file).
bool canWrite(const QString& name)
{
    // The safe writer opens its new file and stops: nothing is written.
    bool opened = false;
    QString why;
    (void)saveFileSafely(
        name,
        [&opened](QIODevice&, QString&) {
            // Being called at all shows that the new file could be opened; returning false then
            // makes the writer give up. The result is therefore taken from the flag and not from
            // the writer's return value, which is discarded.
            opened = true;
            return false;
        },
        why);
    return opened;
}

// One line for a run whose fits met a singular curvature matrix: those
// volumes keep the motion estimated before that step (no motion at the start).
void logSingularMotionFits(int count)
{
    if (count > 0)
        appendLogLine(QStringLiteral("// 3D motion correction: the fit of %1 volume(s) met a singular curvature matrix; "
                                     "each keeps the motion estimated before that step.")
                          .arg(count));
}

// The old data set is released before the new one is read, so two are not held at once. The read
// goes into a local object that is swapped in only on success; after a failure the document holds
// no volume data and the message has been shown.
bool readWholeDataSetAsVolumes(CerebrixZnDoc& doc)
{
    doc.freeVolumeTimeCourseMem();
    FunctionalDataSet data;
    QString why;
    if (!readStcDataSetAs(doc.stcLocation(), doc.stcGeometry(), kLayoutVolumeMajor, data, why)) {
        showCriticalErrorMessageBox(why);
        return false;
    }
    std::swap(doc.volumeTimeCourses, data);
    return true;
}

} // namespace

// ---- Mean intensity adjustment ----

void CerebrixZnDoc::adjustVolToVolMeanIntensity(std::int16_t* volume, const std::int16_t* reference, int columns,
                                                int rows, int slices)
{
    // Widening the first factor makes the whole product 64-bit; a plain int product could overflow
    // for large matrices.
    const std::int64_t n = std::int64_t(columns) * rows * slices;
    scaleSamplesToMean(volume, n, sampleMean(reference, n));
}

// Takes the mean m0 of volume 0 as the target and multiplies each later volume by m0 / mi, its own
// mean. With m0 = 500 and mi = 400 the factor is 1.25. The scaling is done in place on the loaded
// data, which are then saved and freed, and the means measured before scaling go to the side file.
bool CerebrixZnDoc::adjustVolumeMeanIntensity()
{
    QString why;
    if (!checkStcPrefix(newSTCPrefix, why) || !checkStcGeometry(stcGeometry(), why)) {
        showCriticalErrorMessageBox(why);
        return false;
    }
    StepProgress progress(QStringLiteral("  Mean Intensity Adjustment..."));
    const int V = NrOfVolumes;
    CurvePlotRequest request;
    request.title = QStringLiteral("Volume Mean Intensity Adjustment");
    request.points = V;
    request.curves = {{QStringLiteral("Measured volume intensity"), 255, 50, 50, 2},
                      {QStringLiteral("Corrected volume intensity"), 50, 255, 50, 2}};
    request.width = 800;
    request.height = 300;
    std::shared_ptr<CurvePlot> plot = newCurvePlot(request);
    if (!readWholeDataSetAsVolumes(*this))
        return false;
    const std::int64_t n = volumeTimeCourses.voxels;
    std::vector<float> measured(size_t(V), 0.0f);
    const double m0 = sampleMean(volumeTimeCourses.volume(0), n);
    // Both curves start as a flat line at m0, so the plot has a value for each volume before the
    // loop below replaces those from volume 1 on.
    for (int i = 0; i < V; ++i) {
        measured[size_t(i)] = float(m0);
        plot->setValue(0, i, float(m0));
        plot->setValue(1, i, float(m0));
    }
    plot->refresh();
    // Volume 0 defines the target mean and needs no scaling, so the walk starts at 1.
    for (int i = 1; i < V; ++i) {
        if (!progress.unit(i, V)) {
            freeVolumeTimeCourseMem(); // half-scaled data are not the project's data
            return false;
        }
        std::int16_t* volume = volumeTimeCourses.volume(i);
        const double mi = sampleMean(volume, n);
        // A volume with mean 0 has no usable factor: the division is skipped, its samples stay as
        // they are and 0 is plotted as the corrected value.
        const double corrected = mi == 0.0 ? 0.0 : scaleSamples(volume, n, m0 / mi);
        measured[size_t(i)] = float(mi);
        plot->setValue(0, i, float(mi));
        plot->setValue(1, i, float(corrected));
        plot->refresh();
    }
    // The data are freed whether or not the save worked, since the scaled copy in memory no longer
    // matches the files the project reads.
    const bool saved = saveDWISTCFromMemFormat3(-1, QString());
    freeVolumeTimeCourseMem();
    if (!saved)
        return false;
    progress.finish();
    const QByteArray text = meanIntensityRtcText(measured);
    for (int i = 0; i < V; ++i)
        plot->setValue(0, i, measured[size_t(i)]);
    plot->refresh();
    // The adjusted data are already saved at this point, so a side file that can't be written
    // costs a warning and the step still returns true.
    if (!saveBytesSafely(sideFile(*this, QStringLiteral("_MIA.rtc")), text, why))
        showWarningMessageBox(
            QStringLiteral("ERROR: Can not open .rtc file for saving mean intensity adjustment time course !"));
    return true;
}

// ---- Motion correction: memory, reslicing, one volume ----

bool CerebrixZnDoc::create3DTempMem()
{
    // Starting from empty makes repeated calls possible and keeps old and new buffers from being
    // held together.
    free3DTempMem();
    const std::int64_t nvox = std::int64_t(ResolutionX) * ResolutionY * NrOfSlices;
    if (nvox <= 0 || NrOfVolumes <= 0) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating VTC volume!"));
        return false;
    }
    try {
        mcSourceVolume.assign(size_t(nvox), 0);
        mcReslicedVolume.assign(size_t(nvox), 0);
    } catch (const std::bad_alloc&) {
        free3DTempMem();
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating VTC volume!"));
        return false;
    }
    try {
        // The zeros matter beyond setup: a reference volume taken from this run is not fitted, so
        // it keeps these values and is reported with no motion.
        for (std::vector<float>* p :
             {&mcTranslationX, &mcTranslationY, &mcTranslationZ, &mcRotationX, &mcRotationY, &mcRotationZ})
            p->assign(size_t(NrOfVolumes), 0.0f);
        // These are the largest buffers here, one float per voxel in each. For a 64 x 64 x 30
        // volume that is 122880 values, or 491520 bytes apiece. If one allocation fails,
        // everything obtained so far is released.
        for (std::vector<float>& d : mcDerivativeVolumes)
            d.assign(size_t(nvox), 0.0f);
    } catch (const std::bad_alloc&) {
        free3DTempMem();
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating volume for motion correction!"));
        return false;
    }
    return true;
}

// Swapping with an empty temporary gives the memory back, where clear() would keep the capacity.
// The stored motion parameters go too, so whatever still needs them has to be written first.
void CerebrixZnDoc::free3DTempMem()
{
    std::vector<std::int16_t>().swap(mcSourceVolume);
    std::vector<std::int16_t>().swap(mcReslicedVolume);
    for (std::vector<float>* p :
         {&mcTranslationX, &mcTranslationY, &mcTranslationZ, &mcRotationX, &mcRotationY, &mcRotationZ})
        std::vector<float>().swap(*p);
    for (std::vector<float>& d : mcDerivativeVolumes)
        std::vector<float>().swap(d);
}

// Reslices one volume with the given motion, using the same interpolation rule as the fit and run
// options: with the trilinear/sinc option, sinc is used only when final is true; without it, the
// sinc option decides for both kinds of call.
void CerebrixZnDoc::resliceSTCVolume(const std::int16_t* source, std::int16_t* destination, float tx, float ty,
                                     float tz, float rx, float ry, float rz, bool final)
{
    const bool sinc = (mcTrilinearSincInterpolation && final) || (!mcTrilinearSincInterpolation && mcSincInterpolation);
    WorkerPool pool(NrOfWorkerThreads);
    resliceVolume(source, destination, motionGeometry(*this), {tx, ty, tz, rx, ry, rz},
                  sinc ? MotionInterpolation::Sinc : MotionInterpolation::Trilinear, &pool);
}

// Runs the engine's combined reslice and gradient step once and keeps its by-products in the
// document. The derivative volumes are swapped, not copied, so the engine takes the document's old
// buffers with it when it is destroyed.
void CerebrixZnDoc::resliceSTCVolAndGradientsLevMrq(std::int16_t* target, std::int16_t* source,
                                                    std::int16_t* destination, float tx, float ty, float tz, float rx,
                                                    float ry, float rz)
{
    WorkerPool pool(NrOfWorkerThreads);
    MotionFitEngine engine(motionGeometry(*this), motionFitOptions(*this), &pool);
    engine.resliceSTCVolAndGradientsLevMrq(target, source, destination, tx, ty, tz, rx, ry, rz);
    for (size_t k = 0; k < 6; ++k)
        mcDerivativeVolumes[k].swap(engine.derivatives()[k]);
    mcMeanGradients = engine.meanGradients();
    mcNrOfFitVoxels = engine.fitVoxelCount();
}

// Fits one volume to target and reslices it. An index of 0 or more works on the loaded data set,
// writes the result back over that volume and stores its parameters. A negative index takes
// mcSourceVolume as input and leaves the result in mcReslicedVolume. first starts the log texts
// anew; otherwise lines are appended. The target must hold one sample per voxel, which is not
// checked. The function-level try turns a failed allocation anywhere in the body into a message
// and false.
bool CerebrixZnDoc::correctMotion3DVolumeSTC(int volume, bool first, std::int16_t* target)
try {
    const MotionGeometry g = motionGeometry(*this);
    const std::int64_t nvox = g.voxels();
    // The work buffers must have been sized for the current geometry by create3DTempMem. An
    // indexed volume also needs volume-major layout, because its samples are handled as one
    // contiguous run. Testing the size of one parameter vector is enough, as all six are assigned
    // the same length.
    if (nvox <= 0 || std::int64_t(mcSourceVolume.size()) != nvox || std::int64_t(mcReslicedVolume.size()) != nvox ||
        (volume >= 0 && (volume >= volumeTimeCourses.volumes || volumeTimeCourses.layout != kLayoutVolumeMajor ||
                         std::int64_t(mcTranslationX.size()) <= volume)))
        return false;
    if (first) {
        mcLogText = motionLogHeader(motionLogOptions(*this));
        mcVerboseLogText = mcCreateExtendedLogFile ? mcLogText : QByteArray();
    }
    MotionVolumeJob job{volume >= 0 ? volumeTimeCourses.volume(volume) : mcSourceVolume.data(),
                        mcReslicedVolume.data(), target, volume >= 0, {}};
    // The fit starts from 90 % of an earlier volume's motion, so a translation of 0.5 gives a
    // start of 0.45. Usually that is the volume just before. If that one is the run's own
    // reference, its stored motion is only the initial zero, so the one before it is used: with
    // reference 4, volume 5 starts from volume 3. The test volume > 1 keeps j from going below 0.
    // Earlier volumes must already be corrected for their values to mean anything.
    if (mcStartWithParamsFromLastVolume && volume > 0) {
        const int j =
            (volume > 1 && volume == mcReferenceVolume + 1 && !mcUseOtherFMRAsTarget) ? volume - 2 : volume - 1;
        for (size_t k = 0; k < 6; ++k)
            job.start[k] = 0.9f * (*storedMotion(*this)[k])[size_t(j)];
    }
    WorkerPool pool(NrOfWorkerThreads);
    std::vector<std::int16_t> scratch;
    MotionFitResult result;
    // The callback runs for each reported fit step: it publishes the latest gradients and voxel
    // count in the document and lets pending events through, so the application stays responsive
    // during a long fit.
    const bool fitted = correctVolumeMotion(
        job, g, motionRunOptions(*this), scratch, result,
        [&](const MotionFitStep& step) {
            mcMeanGradients = step.meanGradients;
            mcNrOfFitVoxels = step.fitVoxels;
            if (mcCreateExtendedLogFile)
                mcVerboseLogText += motionVerboseStepBlock(volume, step);
            processPendingEvents();
        },
        &pool);
    if (!fitted)
        return false;
    logSingularMotionFits(result.singular ? 1 : 0);
    const MotionParameters& p = result.parameters;
    if (volume >= 0 && mcParametersPlot)
        for (int k = 0; k < 6; ++k)
            mcParametersPlot->setValue(k, volume, p[size_t(k)]);
    if (mcParametersPlot)
        mcParametersPlot->refresh();
    if (mcCreateExtendedLogFile)
        mcVerboseLogText += "\n\n";
    mcLogText += motionLogResultLine(volume, result.steps, p);
    if (volume >= 0) {
        for (size_t k = 0; k < 6; ++k)
            (*storedMotion(*this)[k])[size_t(volume)] = p[k];
        // The corrected samples replace the originals in memory, so a second call for the same
        // volume would fit data that were already resliced.
        std::copy_n(mcReslicedVolume.data(), nvox, volumeTimeCourses.volume(volume));
    }
    return true;
} catch (const std::bad_alloc&) {
    showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    return false;
}

// ---- Motion correction: the run ----

void CerebrixZnDoc::createMotionCorrectionParametersPlot()
{
    CurvePlotRequest request;
    request.title = QStringLiteral("3D Motion Correction Parameters");
    request.points = std::max(0, NrOfVolumes);
    // Curve order must match the parameter index, because the fit code passes k straight to
    // setValue as the curve number.
    request.curves = {
        {QStringLiteral("Translation X"), 255, 50, 50, 2}, {QStringLiteral("Translation Y"), 50, 255, 50, 2},
        {QStringLiteral("Translation Z"), 50, 50, 255, 2}, {QStringLiteral("Rotation X"), 255, 255, 0, 2},
        {QStringLiteral("Rotation Y"), 255, 0, 255, 2},    {QStringLiteral("Rotation Z"), 0, 255, 255, 2}};
    request.width = 800;
    request.height = 600;
    mcParametersPlot = newCurvePlot(request);
}

// True only when the option is on, the file opens, its header can be read and its matrix and slice
// count equal the project's. With the option off it returns false silently; the other failures
// show a warning.
bool CerebrixZnDoc::checkForT1SaturatedFMRCoreg()
{
    if (!mcAlignT1FirstVolume)
        return false;
    if (!tryOpen(mcT1FirstVolumeFMRFile)) {
        showWarningMessageBox(
            QStringLiteral("ERROR - Can not find T1 saturated first-volume FMR \"%1\"!").arg(mcT1FirstVolumeFMRFile));
        return false;
    }
    FmrDmrProbe probe;
    QString why;
    if (!probeFmrDmrHeader(mcT1FirstVolumeFMRFile, ProjectFolder, false, probe, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // The probe is stored before the comparison, so the document's probe fields describe that file
    // even when the sizes turn out not to match.
    headerProbe = probe;
    probeNrOfVolumes = probe.probeNrOfVolumes;
    if (probe.probeResolutionX != ResolutionX || probe.probeResolutionY != ResolutionY ||
        probe.probeNrOfSlices != NrOfSlices) {
        showWarningMessageBox(QStringLiteral("The provided T1 saturated first-volume FMR file does not match target "
                                             "FMR volume!"));
        return false;
    }
    return true;
}

// Writes the six stored parameter series as an .sdm text beside the project. It reads them from
// the document, so it has to run before free3DTempMem empties them.
bool CerebrixZnDoc::save3DMCParamsAsRTC()
{
    const std::array<std::vector<float>, 6> params{mcTranslationX, mcTranslationY, mcTranslationZ,
                                                   mcRotationX,    mcRotationY,    mcRotationZ};
    QString why;
    const QString sdmName = sideFile(*this, QStringLiteral("_3DMC.sdm"));
    if (!saveBytesSafely(sdmName, motionSdmText(params), why)) {
        showWarningMessageBox(withOpenReason(
            QStringLiteral("ERROR: Can not open file for saving motion correction parameters !"), sdmName, why));
        return false;
    }
    return true;
}

namespace {

// Frees what a motion-correction run holds; the data set is not the project's
// data any more once volumes were resliced.
void endMotionRun(CerebrixZnDoc& doc, bool otherTarget)
{
    doc.free3DTempMem();
    doc.freeVolumeTimeCourseMem();
    // The volume buffer is filled only when the target comes from another project, so it is
    // released only then.
    if (otherTarget)
        doc.freeSTCVolumeMemory();
}

// The target volume of the run into target; false after a warning.
bool motionTarget(CerebrixZnDoc& doc, std::vector<std::int16_t>& target)
{
    const std::int64_t nvox = doc.volumeTimeCourses.voxels;
    if (!doc.mcUseOtherFMRAsTarget) {
        if (doc.mcReferenceVolume < 0 || doc.mcReferenceVolume >= doc.NrOfVolumes) {
            showWarningMessageBox(
                QStringLiteral("The specified reference volume (%1) is not available (NVolumes = %2)!")
                    .arg(doc.mcReferenceVolume + 1)
                    .arg(doc.NrOfVolumes));
            return false;
        }
        const std::int16_t* v = doc.volumeTimeCourses.volume(doc.mcReferenceVolume);
        // The target is a separate copy, because the later first-volume alignment rescales it and
        // that must not change the data set. Messages count volumes from 1: a stored index of 0 is
        // shown as 1.
        target.assign(v, v + nvox);
        return true;
    }
    if (!tryOpen(doc.mcTargetFMRFile)) {
        showWarningMessageBox(
            QStringLiteral("Can not find target FMR \"%1\" for across-run, same-session motion correction")
                .arg(doc.mcTargetFMRFile));
        return false;
    }
    FmrDmrProbe probe;
    QString why;
    if (!probeFmrDmrHeader(doc.mcTargetFMRFile, doc.ProjectFolder, false, probe, why)) {
        showWarningMessageBox(why);
        return false;
    }
    doc.headerProbe = probe;
    doc.probeNrOfVolumes = probe.probeNrOfVolumes;
    if (probe.probeResolutionX != doc.ResolutionX || probe.probeResolutionY != doc.ResolutionY ||
        probe.probeNrOfSlices != doc.NrOfSlices) {
        showWarningMessageBox(QStringLiteral(
            "The provided across-run, same-session target FMR file does not match current (source) FMR file!"));
        return false;
    }
    // The reference index is tested against the other file's volume count, not this project's.
    // Index 150 is valid for a target file with 200 volumes even if this run has 100.
    if (doc.mcReferenceVolume < 0 || doc.mcReferenceVolume >= probe.probeNrOfVolumes) {
        showWarningMessageBox(QStringLiteral("The specified reference volume (%1) is not available in across-run, "
                                             "same-session target FMR file (NVolumes = %2)!")
                                  .arg(doc.mcReferenceVolume + 1)
                                  .arg(probe.probeNrOfVolumes));
        return false;
    }
    if (!doc.createMemForSTCVolume(doc.NrOfSlices, doc.ResolutionY, doc.ResolutionX) ||
        !doc.loadSTCVolumeFromSecondaryFMR(doc.mcReferenceVolume))
        return false;
    target = doc.stcVolume;
    return true;
}

// Fits and corrects every volume but the run's own reference on the worker
// pool; the calling thread keeps the progress dialog, the stop flag and the
// plot live and counts finished volumes. Then the stored results and the log
// texts, in volume order. False when stopped or failed (after its message).
bool fitMotionRun(CerebrixZnDoc& doc, const std::int16_t* target, bool showProgress, StepProgress& progress)
{
    const int V = doc.NrOfVolumes;
    std::vector<int> order;
    // order maps a position p in the run to its volume number. With 100 volumes and own reference
    // 9, position 9 stands for volume 10 and 99 volumes are fitted. Results and verbose texts are
    // indexed by p, while plot, log and stored parameters need order[p].
    for (int v = 0; v < V; ++v)
        if (v != doc.mcReferenceVolume || doc.mcUseOtherFMRAsTarget)
            order.push_back(v);
    const int skipped = V - int(order.size());
    // One text per position, sized before the run starts, so the steps of different volumes append
    // to different strings and the outer vector isn't resized under them. Joining them later by
    // position gives volume order, whatever order the fits finish in.
    std::vector<QByteArray> verbose(order.size());
    std::vector<MotionFitResult> results;
    int finished = 0;
    MotionRunHooks hooks;
    if (doc.mcCreateExtendedLogFile)
        hooks.onStep = [&](int p, const MotionFitStep& step) {
            verbose[size_t(p)] += motionVerboseStepBlock(order[size_t(p)], step);
        };
    // Returning false asks the run to stop. Results are read just for the positions reported as
    // done.
    hooks.onCaller = [&](const std::vector<int>& done) {
        for (const int p : done)
            if (doc.mcParametersPlot)
                for (int k = 0; k < 6; ++k)
                    doc.mcParametersPlot->setValue(k, order[size_t(p)], results[size_t(p)].parameters[size_t(k)]);
        if (!done.empty() && doc.mcParametersPlot)
            doc.mcParametersPlot->refresh();
        finished += int(done.size());
        // The skipped reference counts as finished and the + 1 names the volume being worked on.
        // With 100 volumes and one skipped, the count begins at 2 and would end at 101, which the
        // min holds at 100. Without a dialog, events are processed here instead, so that the stop
        // flag can change.
        if (showProgress)
            return progress.unit(std::min(V, skipped + finished + 1), V);
        processPendingEvents();
        return !g_StopComputations;
    };
    WorkerPool pool(NrOfWorkerThreads);
    const MotionRunOutcome outcome = correctMotionVolumes(
        [&](int v) { return doc.volumeTimeCourses.volume(v); }, order, target, motionGeometry(doc),
        motionRunOptions(doc), hooks, results, pool);
    if (outcome == MotionRunOutcome::OutOfMemory)
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    // Tested before the outcome, so the warning also appears for a run that was stopped or failed.
    if (nr::g_Terminate)
        nr::showZeroCurvatureWarning();
    if (outcome != MotionRunOutcome::Done)
        return false;
    // The logs are built only after a complete run. They start from a fresh header, so text from
    // an earlier run is dropped.
    doc.mcLogText = motionLogHeader(motionLogOptions(doc));
    doc.mcVerboseLogText = doc.mcCreateExtendedLogFile ? doc.mcLogText : QByteArray();
    const auto stored = storedMotion(doc);
    logSingularMotionFits(int(std::count_if(results.begin(), results.end(),
                                            [](const MotionFitResult& r) { return r.singular; })));
    for (size_t p = 0; p < order.size(); ++p) {
        const MotionFitResult& r = results[p];
        // A reference left out of order isn't touched here: its parameters stay at the zeros set
        // by create3DTempMem, and it gets no result line.
        for (size_t k = 0; k < 6; ++k)
            (*stored[k])[size_t(order[p])] = r.parameters[k];
        doc.mcLogText += motionLogResultLine(order[p], r.steps, r.parameters);
        if (doc.mcCreateExtendedLogFile)
            doc.mcVerboseLogText += verbose[p] + "\n\n";
    }
    return true;
}

} // namespace

// Runs the whole correction. Settings, voxel sizes and log files are checked before data are read,
// and each failure after the read releases the run's memory. Once the corrected data are saved the
// method returns true, even if the first-volume alignment or a side file fails.
bool CerebrixZnDoc::correctMotion3D(bool showProgress)
{
    // Cleared so that a flag left by an earlier run does not bring up the curvature warning after
    // this one.
    nr::g_Terminate = 0;
    QString why;
    if (!checkStcPrefix(newSTCPrefix, why) || !checkStcGeometry(stcGeometry(), why)) {
        showCriticalErrorMessageBox(why);
        return false;
    }
    const MotionGeometry g = motionGeometry(*this);
    // Written as !(x > 0) so that a NaN is refused as well as zero and negative sizes. The size
    // along Z is thickness plus gap: 3 mm slices with a 1 mm gap count as 4 mm.
    if (!(g.voxelX > 0.0f) || !(g.voxelY > 0.0f) || !(g.voxelZ > 0.0f)) {
        showWarningMessageBox(QStringLiteral("ERROR: The voxel size of the project must be above 0."));
        return false;
    }
    // The logs must be writable before any volume is corrected.
    const QString logName = sideFile(*this, QStringLiteral("_3DMC.log"));
    if (!canWrite(logName) || (mcCreateExtendedLogFile && !canWrite(verboseLogFile(*this)))) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open motion correction log file."));
        return false;
    }
    StepProgress progress(QStringLiteral("  3D Motion Correction..."), showProgress);
    if (!readWholeDataSetAsVolumes(*this))
        return false;
    const bool other = mcUseOtherFMRAsTarget;
    if (!create3DTempMem()) {
        // No other target has been loaded yet, so false is passed and the volume buffer is left
        // alone.
        endMotionRun(*this, false);
        return false;
    }
    std::vector<std::int16_t> target;
    if (!motionTarget(*this, target)) {
        endMotionRun(*this, other);
        return false;
    }
    if (!mcParametersPlot)
        createMotionCorrectionParametersPlot();
    if (!fitMotionRun(*this, target.data(), showProgress, progress)) {
        endMotionRun(*this, other);
        return false;
    }
    if (!saveDWISTCFromMemFormat3(-1, QString())) {
        endMotionRun(*this, other);
        return false;
    }
    if (checkForT1SaturatedFMRCoreg()) {
        // Loads the separate first volume into mcSourceVolume and fits it to the target with index
        // -1. The target is scaled to the mean of that volume, not the reverse, so the loaded
        // volume keeps its own intensities. That is possible here because the run's other volumes
        // have already been fitted. Passing false for first appends the result line to the run's
        // log.
        if (loadSTCVolumeFromSecondaryFMREx(0, mcSourceVolume.data())) {
            adjustVolToVolMeanIntensity(target.data(), mcSourceVolume.data(), g.nx, g.ny, g.nz);
            if (correctMotion3DVolumeSTC(-1, false, target.data())) {
                (void)convertFuncVolumeToAMR(removeExtension(FileName) + QStringLiteral("_CoregFirstVol.amr"),
                                             mcReslicedVolume.data(), 256, 256, true, false, false, 40.0f);
                emit documentChanged();
            }
        }
    } else {
        // Reached with the option already off or after a failed check; a failed check therefore
        // switches the option off in the document.
        mcAlignT1FirstVolume = false;
    }
    (void)save3DMCParamsAsRTC();
    // Written after the optional alignment so that its result line is included.
    if (!saveBytesSafely(logName, mcLogText, why) ||
        (mcCreateExtendedLogFile && !saveBytesSafely(verboseLogFile(*this), mcVerboseLogText, why)))
        showWarningMessageBox(QStringLiteral("ERROR: Can not open motion correction log file."));
    // Has to come last: the parameter file is written from vectors that this call empties.
    endMotionRun(*this, other);
    return true;
}
