// Script calls of document objects that run one preprocessing step on a
// functional project: each names its output after the input and the step,
// writes the new project beside the source and records its name in
// FileNameOfPreprocessdFMR, so a script opens it and chains the next step.
// The document itself stays on its own data.
#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "document/document_kind.h"
#include "foundation/path_helpers.h"
#include "scripting/script_calls.h"

#include <algorithm>

namespace {

// The slots share one path: get the document, set the options the step reads from it, then run the
// step through record(), which notes the output name on success. The short motion and slice timing
// slots only fill in defaults and call a longer one. As the class is defined in a .cpp file, the
// .moc include at the end brings in its Qt meta-object code.
class PreprocessingScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT
    Q_PROPERTY(QString FileNameOfPreprocessdFMR READ fileNameOfPreprocessedFMR WRITE setFileNameOfPreprocessedFMR)

public:
    QString fileNameOfPreprocessedFMR() const
    {
        // Without a document the property reads as empty, and the setter below drops the name.
        const CerebrixZnDoc* doc = document();
        return doc ? doc->FileNameOfPreprocessdFMR : QString();
    }
    void setFileNameOfPreprocessedFMR(const QString& name)
    {
        if (CerebrixZnDoc* doc = document())
            doc->FileNameOfPreprocessdFMR = name;
    }

public slots:
    bool MotionCorrection3D() { return CorrectMotion(1); }

    bool CorrectMotion(int TargetVolume) { return CorrectMotionEx(TargetVolume, 2, 1, 100, 1, 0); }

    bool CorrectMotionEx(int TargetVolume, int InterpolationMethod, int FullDataSet, int MaxIterations,
                         int CreateMovies, int ExtendedLogFile)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::FMR});
        if (!doc)
            return false;
        // correctMotion() takes the target choice from the document, so one left from an earlier
        // call is cleared first.
        doc->mcUseOtherFMRAsTarget = false;
        doc->mcTargetFMRFile.clear();
        // Scripts count volumes from 1, the document from 0: with 200 volumes, 1 gives 0 and 500
        // gives 199. The inner max keeps the upper bound from falling below 0, as std::clamp needs
        // an ordered range.
        doc->mcReferenceVolume = std::clamp(TargetVolume - 1, 0, std::max(0, doc->NrOfVolumes - 1));
        return correctMotion(*doc, InterpolationMethod, FullDataSet, MaxIterations, CreateMovies, ExtendedLogFile);
    }

    bool CorrectMotionTargetVolumeInOtherRun(QString TargetFMRFileName, int TargetVolume)
    {
        // Reduced data set, trilinear interpolation.
        return CorrectMotionTargetVolumeInOtherRunEx(TargetFMRFileName, TargetVolume, 1, 0, 100, 1, 0);
    }

    bool CorrectMotionTargetVolumeInOtherRunEx(QString TargetFMRFileName, int TargetVolume, int InterpolationMethod,
                                               int FullDataSet, int MaxIterations, int CreateMovies,
                                               int ExtendedLogFile)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::FMR});
        if (!doc)
            return false;
        convertWinDirSlashes2UnixSlashes(TargetFMRFileName);
        doc->mcUseOtherFMRAsTarget = true;
        doc->mcTargetFMRFile = TargetFMRFileName;
        doc->mcReferenceVolume = std::max(0, TargetVolume - 1);   // checked against the other run by the step
        const bool ok =
            correctMotion(*doc, InterpolationMethod, FullDataSet, MaxIterations, CreateMovies, ExtendedLogFile);
        // Taken back after success and failure alike, hence the result held in ok: the other run
        // is the target for this call only.
        doc->mcUseOtherFMRAsTarget = false;
        return ok;
    }

    bool SliceTimeCorrection(int SliceSamplingType) { return CorrectSliceTiming(SliceSamplingType, 1); }

    bool CorrectSliceTiming(int SliceSamplingType, int InterpolationMethod)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::FMR});
        return doc && record(*doc, [&] {
                   // Both times come from the project; the conversion to int drops any fraction,
                   // so 66.7 is passed as 66.
                   return doc->correctSliceTiming(int(doc->TR), int(doc->InterSliceTime), SliceSamplingType,
                                                  InterpolationMethod, QString(), QString());
               });
    }

    bool SpatialGaussianSmoothing(double FWHM, QString UnitOfFWHMValue)
    {
        // Takes the document without asking for an FMR project, unlike the motion and slice timing
        // slots; the unit goes to the step as the script wrote it.
        CerebrixZnDoc* doc = document();
        return doc && record(*doc, [&] {
                   return doc->smoothGaussianSpatial(float(FWHM), UnitOfFWHMValue, 1, 1, QString(), QString());
               });
    }

    bool TemporalGaussianSmoothing(double FWHM, QString UnitOfFWHMValue)
    {
        CerebrixZnDoc* doc = document();
        return doc && record(*doc, [&] {
                   return doc->smoothGaussianTemporal(float(FWHM), UnitOfFWHMValue, 1, QString(), QString());
               });
    }

    bool TemporalHighPassFilter(double HighPassValue, QString UnitOfHighPassValue)
    {
        CerebrixZnDoc* doc = document();
        return doc && record(*doc, [&] {
                   return doc->filterTemporalHighPass(float(HighPassValue), UnitOfHighPassValue, QString(),
                                                      QString());
               });
    }

    bool LinearTrendRemoval()
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::FMR});
        return doc && record(*doc, [&] { return doc->removeLinearTrend(QString(), QString()); });
    }

private:
    // Interpolation index from the script's method (1 trilinear, 2 trilinear / sinc, 3 sinc).
    static bool correctMotion(CerebrixZnDoc& doc, int interpolationMethod, int fullDataSet, int maxIterations,
                              int createMovies, int extendedLogFile)
    {
        // The data set flag turns round here: FullDataSet 1 passes 0, and 0 passes 1 for the
        // reduced set. Method 2 becomes index 1, and a method below 1 ends at index 0.
        return record(doc, [&] {
            return doc.correctMotion3DFMR(QString(), QString(), std::max(0, interpolationMethod - 1),
                                          fullDataSet <= 0 ? 1 : 0, maxIterations, createMovies, extendedLogFile,
                                          doc.mcUseOtherFMRAsTarget);
        });
    }

    // Runs the step with the document kept open, and on success notes the
    // project it wrote.
    template <class Step>
    static bool record(CerebrixZnDoc& doc, Step step)
    {
        DocumentBusyScope busy(&doc);
        // After a failed step the property keeps its earlier name, so a script has to test the
        // returned value before opening that file.
        if (!step())
            return false;
        doc.FileNameOfPreprocessdFMR = combinePathAndFileName(doc.ProjectFolder, doc.newFMRFileName);
        return true;
    }
};

// The constant exists for its initialiser, which registers the class during static initialisation.
[[maybe_unused]] const bool kPreprocessingScriptCalls = registerDocumentScriptCalls<PreprocessingScriptCalls>();

}  // namespace

#include "preprocessing_script_calls.moc"
