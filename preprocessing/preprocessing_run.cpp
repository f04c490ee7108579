#include "preprocessing/preprocessing_run.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/stc_files.h"

#include "preprocessing/stc_files.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString numberText(float value)
{
    return QString::number(double(value), 'g', 6);
}

// Gives the document its own Prefix, FileName and LoadAMRFile back on every exit.
class SourceNames
{
public:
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
    SourceNames(const SourceNames&) = delete;
    SourceNames& operator=(const SourceNames&) = delete;

    const QString& fileName() const { return m_fileName; }

private:
    CerebrixZnDoc& m_doc;
    QString m_prefix;
    QString m_fileName;
    QString m_loadAMR;
};

}  // namespace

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
    const float value = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool checkPreprocessingFields(const FMRPreprocessingValues& v, const PreprocessingFieldTexts& t, QString& why)
{
    auto refuse = [&](const QString& label, const QString& text, bool positive) {
        why = positive ? QStringLiteral("ERROR: \"%1\" is not a valid %2: a number above 0 is needed.")
                       : QStringLiteral("ERROR: \"%1\" is not a valid %2: a number is needed.");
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
    if (!(*numberOfField(t.TR) > 0.0f))
        return refuse(QStringLiteral("TR"), t.TR, true);
    if (*numberOfField(t.interSliceTime) < 0.0f)
        return refuse(QStringLiteral("inter slice time"), t.interSliceTime, false);

    if (v.spatial) {
        const auto width = numberOfField(t.spatialFWHM);
        if (!width || !(*width > 0.0f))
            return refuse(QStringLiteral("spatial smoothing width"), t.spatialFWHM, true);
        if (v.spatialInMm) {
            if (!(*numberOfField(t.inplaneX) > 0.0f))
                return refuse(QStringLiteral("voxel size X"), t.inplaneX, true);
            if (!(*numberOfField(t.inplaneY) > 0.0f))
                return refuse(QStringLiteral("voxel size Y"), t.inplaneY, true);
            if (v.spaceDomain && !(*numberOfField(t.sliceThickness) + *numberOfField(t.gapThickness) > 0.0f))
                return refuse(QStringLiteral("slice thickness"), t.sliceThickness, true);
        }
    }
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
    const int step = n / 16;
    return step < 2 ? 1 : step;
}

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
    if (v.mcAlignT1FirstVolume)
        d.mcT1FirstVolumeFMRFile = v.mcT1FirstVolumeFMRFile;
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
    d.SliceDistance = d.SliceThickness + d.SliceGap;
    d.TR = v.TR;
    d.InterSliceTime = v.interSliceTime;
    d.TimeResolutionVerified = v.timeResolutionVerified;
    d.newSTCPrefix = v.newSTCPrefix;
    d.newFMRFileName = v.overwrite ? QString() : v.newFMRFileName;
}

namespace {

// The steps and the new project, once the options are in the document.
PreprocessingOutcome runChosenSteps(CerebrixZnDoc& d, const FMRPreprocessingValues& v, PreprocessingSteps& steps)
{
    PreprocessingOutcome out;
    const SourceNames source(d);
    // New names whose files exist (an earlier run's, or another project's):
    // the user says whether they are replaced.
    if (!v.overwrite && !d.newFMRFileName.isEmpty()) {
        const QString ext = d.DataFileExtension.isEmpty() ? QStringLiteral("stc") : d.DataFileExtension;
        QStringList outputs{combinePathAndFileName(d.ProjectFolder, d.newFMRFileName)};
        outputs << stcFileNames({d.ProjectFolder, d.newSTCPrefix, ext, d.DataStorageFormat}, d.NrOfSlices);
        for (const QString& file : std::as_const(outputs)) {
            if (!QFileInfo::exists(file))
                continue;
            if (!checkOverwrite(file)) {
                out.refused = true;
                return out;
            }
            break;   // one answer for the whole output
        }
    }

    // Runs one step; on success the next step reads its output.
    auto step = [&](bool ok) {
        if (!ok) {
            out.stopped = true;
            return false;
        }
        out.productive = true;
        if (!v.overwrite)
            d.Prefix = d.newSTCPrefix;
        return true;
    };

    if (v.meanIntensity && !step(steps.adjustMeanIntensity()))
        return out;
    if (v.sliceTiming) {
        if (double(d.NrOfSlices) * double(d.InterSliceTime) > double(d.TR)) {
            showWarningMessageBox(QStringLiteral("ERROR: NrOfSlices * InterSliceTime > TR !"));
            out.stopped = true;
            return out;
        }
        d.sscAscending = v.ascending;
        d.sscDescending = v.descending;
        d.sscInterleaved = v.interleaved && !v.interleaved2;
        d.sscInterleaved2 = v.interleaved2;
        d.sscSincInterpolation = v.sliceInterpolation == 2;
        d.sscCubicSplineInterpolation = v.sliceInterpolation == 1;
        if (!step(steps.correctSliceScanTiming()))
            return out;
    }
    if (v.motionCorrection && !step(steps.correctMotion3D()))
        return out;

    d.spatialSmoothingFWHM = 0.0f;
    d.temporalSmoothingFWHM = 0.0f;
    if (v.spatial) {
        const float width = v.spatialFWHM;
        if (v.spaceDomain) {
            if (v.spatialInMm) {
                d.spatialSmoothingFWHMX = width / d.InplaneResolutionX;
                d.spatialSmoothingFWHMY = width / d.InplaneResolutionY;
                d.spatialSmoothingFWHMZ = width / (d.SliceThickness + d.SliceGap);
            } else {
                d.spatialSmoothingFWHMX = d.spatialSmoothingFWHMY = d.spatialSmoothingFWHMZ = width;
            }
            d.spatialSmoothing3D = v.threeD;
            if (!step(steps.smoothSpatiallyWithGaussKernel()))
                return out;
        } else {
            d.fftSmoothingOrigin = 1.0f;
            d.spatialSmoothingFWHM = v.spatialInMm ? width / d.InplaneResolutionX : width;
            d.fftSmoothingCutoff = float(d.ResolutionX) * 0.5f - 3.0f * d.spatialSmoothingFWHM;
            if (!step(steps.smoothSpatiallyWithFFT()))
                return out;
        }
    }

    if (v.temporal) {
        if (v.linearTrend && !v.highPass && !step(steps.removeLinearTrend()))
            return out;
        if (v.highPass) {
            const int n = d.NrOfVolumes;
            d.hpfType = v.hpfType;
            d.hpfUpperLimitCycles = float(n);
            d.hpfCutoffCycles = highPassCutoffInCycles(v.highPassValue, v.highPassUnit, n, d.TR);
            switch (v.hpfType) {
            case 1:
                if (float(n) * 0.5f > d.hpfCutoffCycles && !step(steps.filterTimeCoursesWithFFT()))
                    return out;
                break;
            case 2:
                d.hpfNrOfFourierCycles = roundedHalfUpInt(double(v.highPassValue));
                if (!step(steps.filterTimeCoursesWithGLMFourier()))
                    return out;
                break;
            case 3:
                d.hpfNrOfDCTBasisFunctions = roundedHalfUpInt(double(v.highPassValue));
                if (!step(steps.filterTimeCoursesWithGLMDCT()))
                    return out;
                break;
            default:
                break;
            }
        }
        if (v.gaussTemporal) {
            d.temporalSmoothingFWHM = v.temporalInSecs ? v.temporalFWHM * 1000.0f / d.TR : v.temporalFWHM;
            if (!step(steps.smoothTemporallyWithGaussKernel()))
                return out;
        }
    }

    if (v.overwrite || !out.productive || d.newFMRFileName.isEmpty())
        return out;
    if (d.mcAlignT1FirstVolume && v.motionCorrection) {
        out.t1Aligned = true;
        QString base = source.fileName();
        const QFileInfo info(base);
        base = info.path() == QLatin1String(".") && !base.contains(QLatin1Char('/'))
                   ? combinePathAndFileName(getCurrentDir(), info.completeBaseName())
                   : combinePathAndFileName(info.path(), info.completeBaseName());
        d.LoadAMRFile = base + QStringLiteral("_CoregFirstVol.amr");
    }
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
    if (!checkPreprocessingFields(v, texts, why)) {
        showWarningMessageBox(why);
        PreprocessingOutcome out;
        out.refused = true;
        return out;
    }
    applyPreprocessingOptions(d, v);
    // Nothing the run writes under a new prefix outlives a stop before its project.
    const NewStcFiles output = v.overwrite || d.newSTCPrefix == d.Prefix
                                   ? NewStcFiles()
                                   : NewStcFiles(d.ProjectFolder, d.newSTCPrefix, d.DataFileExtension, d.NrOfSlices);
    PreprocessingOutcome out = runChosenSteps(d, v, steps);
    if (out.stopped && out.newProjectFile.isEmpty())
        output.removeWritten();
    return out;
}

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
    return m_doc.saveFMRFile() == 1;
}
