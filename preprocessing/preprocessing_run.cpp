/*
 * Runs the chosen preprocessing steps over an open project as one chain and ends with a new
 * project file, or with the project's own data changed when overwriting. The field texts are
 * checked first, then the options go into the document, then the list of steps is built and run in
 * a fixed order. The document is the shared state: each step finds its options there, and when a
 * new project is made its Prefix moves on after each step so that the next one reads the last
 * output. The first failing step ends the chain, files written under new names are removed and a
 * log line tells what is left. The steps are called through an object the caller passes in; the
 * implementation at the end forwards them to the document.
 */
#include "preprocessing/preprocessing_run.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/process_temporary_tag.h"
#include "preprocessing/mean_intensity.h"
#include "preprocessing/output_claim.h"
#include "preprocessing/preprocessing_entries.h"
#include "preprocessing/stc_files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Six significant digits hide the noise of widening a float: 0.1f shows as "0.1". Seven-digit
// numbers lose their end, 1234567 becoming "1.23457e+06".
QString numberText(float value)
{
    return QString::number(double(value), 'g', 6);
}

// Gives the document its own Prefix, FileName and LoadAMRFile back on every exit.
class SourceNames
{
public:
    // Copies the names when constructed, so it must be created before the chain moves Prefix on.
    // It keeps a reference, and the document has to outlive it.
    explicit SourceNames(CerebrixZnDoc& doc)
        : m_doc(doc), m_prefix(doc.Prefix), m_fileName(doc.FileName), m_loadAMR(doc.LoadAMRFile)
    {
    }
    ~SourceNames()
    {
        m_doc.Prefix = m_prefix;
        m_doc.FileName = m_fileName;
        m_doc.LoadAMRFile = m_loadAMR;
    }
    // A copy would write the old names back a second time, at its own end.
    SourceNames(const SourceNames&) = delete;
    SourceNames& operator=(const SourceNames&) = delete;

    // The source's names as they were at the start, still right after the document has been
    // pointed at the new project.
    const QString& fileName() const { return m_fileName; }
    const QString& prefix() const { return m_prefix; }

private:
    CerebrixZnDoc& m_doc;
    QString m_prefix;
    QString m_fileName;
    QString m_loadAMR;
};

}  // namespace

// Gives a caller without dialog fields texts that checkPreprocessingFields can read back; number()
// and toFloat() both use the C locale, whatever the user's is.
PreprocessingFieldTexts fieldTextsOf(const FMRPreprocessingValues& v)
{
    PreprocessingFieldTexts t;
    t.TR = numberText(v.TR);
    t.interSliceTime = numberText(v.interSliceTime);
    t.inplaneX = numberText(v.inplaneX);
    t.inplaneY = numberText(v.inplaneY);
    t.sliceThickness = numberText(v.sliceThickness);
    t.gapThickness = numberText(v.gapThickness);
    t.spatialFWHM = numberText(v.spatialFWHM);
    t.highPassValue = numberText(v.highPassValue);
    t.temporalFWHM = numberText(v.temporalFWHM);
    return t;
}

std::optional<float> numberOfField(const QString& text)
{
    bool ok = false;
    // "2.5" is read on any system, "2,5" on none. "inf" and "nan" do parse, hence the separate
    // test for a finite value.
    const float value = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Stops at the first bad field and sets `why` only then. Widths and cut-offs of steps not chosen
// are not looked at. The steps later read `v`, not the texts, so both must describe the same
// input.
bool checkPreprocessingFields(const FMRPreprocessingValues& v, const PreprocessingFieldTexts& t, QString& why)
{
    auto refuse = [&](const QString& label, const QString& text, bool positive) {
        why = positive ? QStringLiteral("ERROR: \"%1\" is not a valid %2: a number above 0 is needed.")
                       : QStringLiteral("ERROR: \"%1\" is not a valid %2: a number is needed.");
        // Both places are filled in one call, so a "%2" typed into the field is not taken for a
        // placeholder.
        why = why.arg(text, label);
        return false;
    };
    // Written into the project whatever runs.
    const struct {
        const QString* text;
        const char* label;
    } numbers[] = {{&t.TR, "TR"},
                   {&t.interSliceTime, "inter slice time"},
                   {&t.inplaneX, "voxel size X"},
                   {&t.inplaneY, "voxel size Y"},
                   {&t.sliceThickness, "slice thickness"},
                   {&t.gapThickness, "gap thickness"}};
    for (const auto& n : numbers)
        if (!numberOfField(*n.text))
            return refuse(QString::fromLatin1(n.label), *n.text, false);
    // Dereferencing without a test is allowed from here on for these six fields, since the loop
    // above has returned if one of them did not parse.
    if (!(*numberOfField(t.TR) > 0.0f))
        return refuse(QStringLiteral("TR"), t.TR, true);
    if (*numberOfField(t.interSliceTime) < 0.0f)
        return refuse(QStringLiteral("inter slice time"), t.interSliceTime, false);

    if (v.spatial) {
        const auto width = numberOfField(t.spatialFWHM);
        if (!width || !(*width > 0.0f))
            return refuse(QStringLiteral("spatial smoothing width"), t.spatialFWHM, true);
        // Only a width in mm is divided by the voxel size; one in pixels may go with a voxel size
        // of 0.
        if (v.spatialInMm) {
            if (!(*numberOfField(t.inplaneX) > 0.0f))
                return refuse(QStringLiteral("voxel size X"), t.inplaneX, true);
            if (!(*numberOfField(t.inplaneY) > 0.0f))
                return refuse(QStringLiteral("voxel size Y"), t.inplaneY, true);
            // The distance between slices is the sum, so a gap of 0 is fine with a thickness of 3.
            // The frequency domain uses the X size alone and skips this.
            if (v.spaceDomain && !(*numberOfField(t.sliceThickness) + *numberOfField(t.gapThickness) > 0.0f))
                return refuse(QStringLiteral("slice thickness"), t.sliceThickness, true);
        }
    }
    // The high-pass and smoothing choices count only with the temporal group switched on, the same
    // condition chosenSteps uses.
    if (v.temporal && v.highPass) {
        const auto value = numberOfField(t.highPassValue);
        if (!value || !(*value > 0.0f))
            return refuse(QStringLiteral("high-pass value"), t.highPassValue, true);
    }
    if (v.temporal && v.gaussTemporal) {
        const auto width = numberOfField(t.temporalFWHM);
        if (!width || !(*width > 0.0f))
            return refuse(QStringLiteral("temporal smoothing width"), t.temporalFWHM, true);
    }
    return true;
}

// The marker goes in front of a closing "-": "run1-" becomes "run1_pp-", while "run1" becomes
// "run1_pp".
QString proposedPreprocessingPrefix(const QString& prefix)
{
    if (prefix.endsWith(QLatin1Char('-')))
        return prefix.left(prefix.size() - 1) + QStringLiteral("_pp-");
    return prefix + QStringLiteral("_pp");
}

int motionSamplingStep(int n, bool reducedData)
{
    if (!reducedData)
        return 1;
    // 64 gives 4; 31 gives 1 and 10 gives 0, which both end as 1, so the step never falls to 0.
    const int step = n / 16;
    return step < 2 ? 1 : step;
}

// Copies the options into the document before the chain starts. Those of slice timing, smoothing
// and high-pass filtering are missing here: chosenSteps sets them.
void applyPreprocessingOptions(CerebrixZnDoc& d, const FMRPreprocessingValues& v)
{
    d.mcSamplingStepX = motionSamplingStep(d.ResolutionX, v.mcReducedData);
    d.mcSamplingStepY = motionSamplingStep(d.ResolutionY, v.mcReducedData);
    d.mcSamplingStepZ = motionSamplingStep(d.NrOfSlices, v.mcReducedData);
    d.mcMaxNrOfIterations = v.mcMaxNrOfIterations <= 2 ? 2 : v.mcMaxNrOfIterations;
    d.mcIntensityThreshold = v.mcIntensityThreshold;
    d.mcStartWithParamsFromLastVolume = v.mcStartWithParamsFromLastVolume;
    d.mcAlignT1FirstVolume = v.mcAlignT1FirstVolume;
    d.mcCreateReferenceAMR = v.mcCreateReferenceAMR;
    // Without the alignment the file name already in the document stays.
    if (v.mcAlignT1FirstVolume)
        d.mcT1FirstVolumeFMRFile = v.mcT1FirstVolumeFMRFile;
    // The user counts volumes from 1, the document from 0: volume 1 becomes 0, and 0 stays 0. The
    // upper limit applies only to the project's own volumes, since another target has a count not
    // known here. A project with no volumes ends at 0 through the outer max.
    int reference = std::max(0, v.mcReferenceVolume - 1);
    if (!v.mcUseOtherFMRAsTarget)
        reference = std::max(0, std::min(reference, d.NrOfVolumes - 1));
    d.mcReferenceVolume = reference;
    d.mcUseOtherFMRAsTarget = v.mcUseOtherFMRAsTarget;
    d.mcTargetFMRFile = v.mcTargetFMRFile;
    d.mcForce2D = v.mcForce2D;
    d.mcTrilinearInterpolation = v.mcInterpolation == 0;
    d.mcTrilinearSincInterpolation = v.mcInterpolation == 1;
    d.mcSincInterpolation = v.mcInterpolation == 2;
    d.mcCreateExtendedLogFile = v.mcCreateExtendedLogFile;

    d.InplaneResolutionX = v.inplaneX;
    d.InplaneResolutionY = v.inplaneY;
    d.SliceThickness = v.sliceThickness;
    d.SliceGap = v.gapThickness;
    d.VoxelResolutionVerified = v.voxelResolutionVerified;
    // Must follow the two assignments it sums: 3 and 0.5 give 3.5.
    d.SliceDistance = d.SliceThickness + d.SliceGap;
    d.TR = v.TR;
    d.InterSliceTime = v.interSliceTime;
    d.TimeResolutionVerified = v.timeResolutionVerified;
    d.newSTCPrefix = v.newSTCPrefix;
    // An empty name marks a run that makes no new project; runChosenSteps tests for it.
    d.newFMRFileName = v.overwrite ? QString() : v.newFMRFileName;
}

namespace {

// One chosen step: its options go into the document just before it runs.
struct ChainStep {
    QString name;                  // for the log
    // Holds references to the document, values and steps of the run, so the chain must not outlive
    // them.
    std::function<bool()> run;     // sets the options, runs the step
    bool afterMotion = false;      // the smoothing widths are cleared before it
};

// Side files a finished step may leave beside the source project, with their
// state before the run, so that a stopped run can say which it left.
struct SideFile {
    QString name;
    QDateTime before;   // invalid: the file was not there
    bool existed = false;
};

// Has to be called before the first step; sideFilesWritten compares against this state.
std::vector<SideFile> sideFilesBefore(const CerebrixZnDoc& d, const QString& sourceFile)
{
    QStringList names;
    for (const char* suffix : {"_MIA.rtc", "_3DMC.sdm", "_3DMC.log", "_CoregFirstVol.amr"})
        names << preprocessingSideFileName(sourceFile, QString::fromLatin1(suffix));
    // Named after the document in its project folder, unlike the others, which follow the source
    // file.
    names << d.ProjectFolder + d.DocumentName + QStringLiteral("_3DMC_verbose.log");
    std::vector<SideFile> files;
    for (const QString& name : std::as_const(names)) {
        const QFileInfo info(name);
        files.push_back({name, info.exists() ? info.lastModified() : QDateTime(), info.exists()});
    }
    return files;
}

QStringList sideFilesWritten(const std::vector<SideFile>& before)
{
    QStringList written;
    for (const SideFile& f : before) {
        // A fresh object, because QFileInfo caches what it has read and an older one could report
        // the state before the run.
        const QFileInfo info(f.name);
        if (info.exists() && (!f.existed || info.lastModified() != f.before))
            written << QFileInfo(f.name).fileName();
    }
    return written;
}

// The log line of a run that stopped before its project: what is left of it.
void logStoppedChain(const FMRPreprocessingValues& v, const QString& stoppedIn, const QStringList& finished,
                     const QStringList& sideFiles, const QString& fmrFileName, const QString& prefix)
{
    // Each piece gets its own arg() call before it is appended, so a "%1" inside a file name is
    // never replaced by a later one.
    QString line = QStringLiteral("// FMR preprocessing stopped in %1").arg(stoppedIn);
    // When overwriting, each finished step has already changed the project's data, and these
    // results stay. Otherwise the finished steps' output is dropped. `finished` does not hold the
    // step that failed.
    if (v.overwrite) {
        line += finished.isEmpty() ? QStringLiteral("; the project's data are as they were.")
                                   : QStringLiteral("; the project's data \"%1\" hold the results of %2.")
                                         .arg(prefix, finished.join(QStringLiteral(", ")));
    } else {
        line += QStringLiteral(": nothing was saved as \"%1\" (a file of that name is as it was)").arg(fmrFileName);
        line += finished.isEmpty() ? QStringLiteral(".")
                                   : QStringLiteral("; the data of %1 were not kept.")
                                         .arg(finished.join(QStringLiteral(", ")));
    }
    line += sideFiles.isEmpty() ? QStringLiteral(" Kept: no file.")
                                : QStringLiteral(" Kept: %1.").arg(sideFiles.join(QStringLiteral(", ")));
    appendLogLine(line);
}

// The chosen steps in their fixed order, each with the options it reads.
std::vector<ChainStep> chosenSteps(CerebrixZnDoc& d, const FMRPreprocessingValues& v, PreprocessingSteps& steps)
{
    // Building the list runs no step. The conditions are decided now, while the options inside the
    // callables are set when their turn comes.
    std::vector<ChainStep> chain;
    auto add = [&chain](const char* name, bool afterMotion, std::function<bool()> run) {
        chain.push_back({QString::fromLatin1(name), std::move(run), afterMotion});
    };
    if (v.meanIntensity)
        add("mean intensity adjustment", false, [&steps] { return steps.adjustMeanIntensity(); });
    if (v.sliceTiming) {
        add("slice scan time correction", false, [&d, &v, &steps] {
            // Tested inside the step, so a refusal counts as a stop of the chain, with its log
            // line and clean-up, and not as a refused run.
            if (double(d.NrOfSlices) * double(d.InterSliceTime) > double(d.TR)) {
                showWarningMessageBox(QStringLiteral("ERROR: NrOfSlices * InterSliceTime > TR !"));
                return false;
            }
            d.sscAscending = v.ascending;
            d.sscDescending = v.descending;
            // interleaved2 wins when both are set, so the two orders are never on together.
            d.sscInterleaved = v.interleaved && !v.interleaved2;
            d.sscInterleaved2 = v.interleaved2;
            d.sscSincInterpolation = v.sliceInterpolation == 2;
            d.sscCubicSplineInterpolation = v.sliceInterpolation == 1;
            return steps.correctSliceScanTiming();
        });
    }
    // Sets nothing itself: applyPreprocessingOptions has already put the motion options into the
    // document.
    if (v.motionCorrection)
        add("3D motion correction", false, [&steps] { return steps.correctMotion3D(); });

    if (v.spatial) {
        add("spatial smoothing", true, [&d, &v, &steps] {
            const float width = v.spatialFWHM;
            if (v.spaceDomain) {
                if (v.spatialInMm) {
                    // 6 mm over 3 mm voxels gives 2 pixels, and over slices 4 mm apart 1.5 slices.
                    // The field check has refused sizes of 0 that would be divided by here.
                    d.spatialSmoothingFWHMX = width / d.InplaneResolutionX;
                    d.spatialSmoothingFWHMY = width / d.InplaneResolutionY;
                    d.spatialSmoothingFWHMZ = width / (d.SliceThickness + d.SliceGap);
                } else {
                    d.spatialSmoothingFWHMX = d.spatialSmoothingFWHMY = d.spatialSmoothingFWHMZ = width;
                }
                d.spatialSmoothing3D = v.threeD;
                return steps.smoothSpatiallyWithGaussKernel();
            }
            d.fftSmoothingOrigin = 1.0f;
            d.spatialSmoothingFWHM = v.spatialInMm ? width / d.InplaneResolutionX : width;
            // Half the matrix minus three widths: 64 pixels and a width of 2 give 26.
            d.fftSmoothingCutoff = float(d.ResolutionX) * 0.5f - 3.0f * d.spatialSmoothingFWHM;
            return steps.smoothSpatiallyWithFFT();
        });
    }
    if (!v.temporal)
        return chain;
    // With high-pass filtering chosen, no separate trend step enters the chain.
    if (v.linearTrend && !v.highPass)
        add("linear trend removal", true, [&steps] { return steps.removeLinearTrend(); });
    if (v.highPass) {
        const int n = d.NrOfVolumes;
        // Copied into each step below, since this local is gone by the time the chain runs. What
        // it refers to, the document and the values, lives in the caller.
        auto prepare = [&d, &v, n] {
            d.hpfType = v.hpfType;
            d.hpfUpperLimitCycles = float(n);
            d.hpfCutoffCycles = highPassCutoffInCycles(v.highPassValue, v.highPassUnit, n, d.TR);
        };
        const char* name = "temporal high-pass filtering";
        // The FFT filter has nothing to do when the cut-off is half the run or more.
        const bool fftRuns = float(n) * 0.5f > highPassCutoffInCycles(v.highPassValue, v.highPassUnit, n, d.TR);
        if (v.hpfType == 1 && fftRuns) {
            add(name, true, [prepare, &steps] {
                prepare();
                return steps.filterTimeCoursesWithFFT();
            });
        } else if (v.hpfType == 2) {
            add(name, true, [prepare, &d, &v, &steps] {
                prepare();
                // The number of cycles is the entered value itself, rounded; the unit conversion
                // in prepare() does not enter into it.
                d.hpfNrOfFourierCycles = roundedHalfUpInt(double(v.highPassValue));
                return steps.filterTimeCoursesWithGLMFourier();
            });
        } else if (v.hpfType == 3) {
            add(name, true, [prepare, &d, &v, &steps] {
                prepare();
                d.hpfNrOfDCTBasisFunctions = roundedHalfUpInt(double(v.highPassValue));
                return steps.filterTimeCoursesWithGLMDCT();
            });
        } else {
            // Done while the list is being built, as no step will do it later. Reached by an FFT
            // cut-off that is too high and by kinds other than 1 to 3.
            prepare();   // the options as when the filter runs
        }
    }
    if (v.gaussTemporal) {
        add("temporal smoothing", true, [&d, &v, &steps] {
            // Seconds to data points over a TR in milliseconds: 4 s at a TR of 2000 give 2 points.
            d.temporalSmoothingFWHM = v.temporalInSecs ? v.temporalFWHM * 1000.0f / d.TR : v.temporalFWHM;
            return steps.smoothTemporallyWithGaussKernel();
        });
    }
    return chain;
}

// The steps and the new project, once the options are in the document.
PreprocessingOutcome runChosenSteps(CerebrixZnDoc& d, const FMRPreprocessingValues& v, PreprocessingSteps& steps)
{
    PreprocessingOutcome out;
    // Puts the names back after the return value is made. newProjectFile is a copy of its own and
    // keeps the new name.
    const SourceNames source(d);
    const bool newProject = !v.overwrite && !d.newFMRFileName.isEmpty();
    // The new names are this run's until it ends; files of those names (an
    // earlier run's, or another project's) are replaced only when the user
    // says so.
    OutputClaim claim;
    if (newProject && !claimNewProjectOutput(d.ProjectFolder, d.newFMRFileName, d.newSTCPrefix, d.DataFileExtension,
                                             d.DataStorageFormat, d.NrOfSlices, d.DocumentName, claim)) {
        // Refused, not stopped: the caller removes output only after a stop, so existing files the
        // user wants to keep stay.
        out.refused = true;
        return out;
    }

    const std::vector<ChainStep> chain = chosenSteps(d, v, steps);
    // Of several steps only the last writes under the final prefix; the
    // others write under a prefix of this run's own, so that a stop leaves a
    // file of the final name as it was.
    const QString finalPrefix = d.newSTCPrefix;
    // A single step has no intermediate data and writes straight to the final prefix.
    const bool staged = newProject && chain.size() > 1;
    // The name is tagged with its folder, which is then cut off again because prefixes are held
    // without one.
    const QString workPrefix = taggedTemporaryName(d.ProjectFolder + finalPrefix).mid(d.ProjectFolder.size());
    const NewStcFiles work = staged ? NewStcFiles(d.ProjectFolder, workPrefix, d.DataFileExtension, d.NrOfSlices)
                                    : NewStcFiles();
    const std::vector<SideFile> sideFiles = sideFilesBefore(d, source.fileName());

    QStringList finished;
    // The widths are cleared once, before the first step after motion correction. Clearing before
    // each step would wipe the spatial width as soon as a temporal step follows.
    bool widthsCleared = false;
    auto clearWidths = [&] {
        if (widthsCleared)
            return;
        widthsCleared = true;
        d.spatialSmoothingFWHM = 0.0f;
        d.temporalSmoothingFWHM = 0.0f;
    };
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].afterMotion)
            clearWidths();
        // Of three steps the first two write under the work prefix and the third under the final
        // one; the second therefore reads and writes the same names.
        d.newSTCPrefix = staged && i + 1 < chain.size() ? workPrefix : finalPrefix;
        const bool ok = chain[i].run();
        // Set back at once, so that the failure path and the project file below see the final
        // prefix.
        d.newSTCPrefix = finalPrefix;
        if (!ok) {
            out.stopped = true;
            // Removes the intermediate data only; what lies under the final prefix is removed by
            // runFMRPreprocessing once it sees `stopped`.
            work.removeWritten();
            logStoppedChain(v, chain[i].name, finished, sideFilesWritten(sideFiles), d.newFMRFileName,
                            source.prefix());
            return out;
        }
        out.productive = true;
        finished << chain[i].name;
        // The next step reads this one's output.
        if (!v.overwrite)
            d.Prefix = staged && i + 1 < chain.size() ? workPrefix : finalPrefix;
    }
    // The last step has read the intermediate data, so nothing needs them any more.
    work.removeWritten();
    // Takes effect only if no step after motion correction has run; otherwise the widths are left
    // as those steps set them.
    clearWidths();

    // An overwriting run ends here without writing a project file, and so does one in which no
    // step ran.
    if (!newProject || !out.productive)
        return out;
    if (d.mcAlignT1FirstVolume && v.motionCorrection) {
        out.t1Aligned = true;
        QString base = source.fileName();
        const QFileInfo info(base);
        // path() gives "." both for a bare "run1.fmr" and for "./run1.fmr"; only the bare one is
        // placed in the current folder. completeBaseName() cuts just the last extension, so
        // "run1.v2.fmr" keeps "run1.v2".
        base = info.path() == QLatin1String(".") && !base.contains(QLatin1Char('/'))
                   ? combinePathAndFileName(getCurrentDir(), info.completeBaseName())
                   : combinePathAndFileName(info.path(), info.completeBaseName());
        d.LoadAMRFile = base + QStringLiteral("_CoregFirstVol.amr");
    }
    // writeProjectFile() takes no names and works from the document, so both must be set before
    // the call; `source` undoes them on return.
    d.Prefix = d.newSTCPrefix;
    d.FileName = combinePathAndFileName(d.ProjectFolder, d.newFMRFileName);
    if (!steps.writeProjectFile()) {
        out.stopped = true;
        return out;
    }
    out.newProjectFile = d.FileName;
    return out;
}

}  // namespace

PreprocessingOutcome runFMRPreprocessing(CerebrixZnDoc& d, const FMRPreprocessingValues& v,
                                         const PreprocessingFieldTexts& texts, PreprocessingSteps& steps)
{
    QString why;
    // Comes before any change, so a refused run leaves the document as it was.
    if (!checkPreprocessingFields(v, texts, why)) {
        showWarningMessageBox(why);
        PreprocessingOutcome out;
        out.refused = true;
        return out;
    }
    // Must come before the output list, which reads the new prefix from the document. The options
    // stay in the document after the run.
    applyPreprocessingOptions(d, v);
    // Nothing the run writes under a new prefix outlives a stop before its project.
    const NewStcFiles output = v.overwrite || d.newSTCPrefix == d.Prefix
                                   ? NewStcFiles()
                                   : NewStcFiles(d.ProjectFolder, d.newSTCPrefix, d.DataFileExtension, d.NrOfSlices);
    PreprocessingOutcome out = runChosenSteps(d, v, steps);
    // Not done for a refused run, whose names may belong to files of an earlier one. When the new
    // prefix equals the source's the list is empty, and the project's own data stay.
    if (out.stopped && out.newProjectFile.isEmpty())
        output.removeWritten();
    return out;
}

// Like the forwarders below, passes the document's result on unchanged; false ends the chain in
// runChosenSteps.
bool DocumentPreprocessingSteps::adjustMeanIntensity()
{
    return m_doc.adjustVolumeMeanIntensity();
}

bool DocumentPreprocessingSteps::correctSliceScanTiming()
{
    return m_doc.correctSliceScanTiming();
}

bool DocumentPreprocessingSteps::correctMotion3D()
{
    // Created ahead of the correction, so that the plot is there when the correction starts.
    m_doc.createMotionCorrectionParametersPlot();
    return m_doc.correctMotion3D(true);
}

bool DocumentPreprocessingSteps::smoothSpatiallyWithGaussKernel()
{
    return m_doc.smoothSpatiallyWithGaussKernel();
}

bool DocumentPreprocessingSteps::smoothSpatiallyWithFFT()
{
    return m_doc.smoothSpatiallyWithFFT();
}

bool DocumentPreprocessingSteps::removeLinearTrend()
{
    return m_doc.removeLinearTrend();
}

bool DocumentPreprocessingSteps::filterTimeCoursesWithFFT()
{
    return m_doc.filterTimeCoursesWithFFT();
}

bool DocumentPreprocessingSteps::filterTimeCoursesWithGLMFourier()
{
    return m_doc.filterTimeCoursesWithGLMFourier();
}

bool DocumentPreprocessingSteps::filterTimeCoursesWithGLMDCT()
{
    return m_doc.filterTimeCoursesWithGLMDCT();
}

bool DocumentPreprocessingSteps::smoothTemporallyWithGaussKernel()
{
    return m_doc.smoothTemporallyWithGaussKernel();
}

bool DocumentPreprocessingSteps::writeProjectFile()
{
    // The save reports a number, and only 1 counts as written; any other value makes the run a
    // stopped one.
    return m_doc.saveFMRFile() == 1;
}
