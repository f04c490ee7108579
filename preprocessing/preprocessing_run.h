#pragma once
// The preprocessing run of the FMR preprocessing dialog: the chosen steps in
// a fixed order over one functional project, each reading the slice data the
// previous one wrote, then a new FMR project that refers to the last output.
// The steps are a seam (the document's own, or a recording fake in tests);
// the run copies the dialog's options into the document before each step and
// gives the document its own Prefix and file name back on every exit.
//
//   DocumentPreprocessingSteps steps(doc);
//   const PreprocessingOutcome out = runFMRPreprocessing(doc, dlg.values(), texts, steps);
//   if (!out.newProjectFile.isEmpty()) openFile(out.newProjectFile, false);

#include "preprocessing/preprocessing_values.h"

#include <QString>

#include <optional>

class CerebrixZnDoc;

// The texts of the dialog's number fields, checked before any step runs
// (the values themselves read a non-number as 0).
struct PreprocessingFieldTexts {
    QString TR;
    QString interSliceTime;
    QString inplaneX;
    QString inplaneY;
    QString sliceThickness;
    QString gapThickness;
    QString spatialFWHM;
    QString highPassValue;
    QString temporalFWHM;
};

// The field texts of a values record (for callers without a dialog).
PreprocessingFieldTexts fieldTextsOf(const FMRPreprocessingValues& v);

// A finite number, else empty.
std::optional<float> numberOfField(const QString& text);

// False with the message when a field that the run writes into the project is
// no number, or a value the chosen steps divide by is not above 0.
[[nodiscard]] bool checkPreprocessingFields(const FMRPreprocessingValues& v, const PreprocessingFieldTexts& t,
                                            QString& why);

// Output prefix the dialog proposes: Prefix + "_pp", or for a prefix ending
// in "-" that minus replaced by "_pp-".
QString proposedPreprocessingPrefix(const QString& prefix);

// Motion-correction sampling step of one axis: n / 16 with reduced data, at least 1.
int motionSamplingStep(int n, bool reducedData);

// The steps a run calls; each reads the document's option fields, reports its
// own errors and returns true on success.
class PreprocessingSteps
{
public:
    virtual ~PreprocessingSteps() = default;
    virtual bool adjustMeanIntensity() = 0;
    virtual bool correctSliceScanTiming() = 0;
    virtual bool correctMotion3D() = 0;   // prepares the parameter plot first
    virtual bool smoothSpatiallyWithGaussKernel() = 0;
    virtual bool smoothSpatiallyWithFFT() = 0;
    virtual bool removeLinearTrend() = 0;
    virtual bool filterTimeCoursesWithFFT() = 0;
    virtual bool filterTimeCoursesWithGLMFourier() = 0;
    virtual bool filterTimeCoursesWithGLMDCT() = 0;
    virtual bool smoothTemporallyWithGaussKernel() = 0;
    // Writes the project file under the document's FileName.
    virtual bool writeProjectFile() = 0;
};

// The document's own steps.
class DocumentPreprocessingSteps final : public PreprocessingSteps
{
public:
    explicit DocumentPreprocessingSteps(CerebrixZnDoc& doc) : m_doc(doc) {}
    bool adjustMeanIntensity() override;
    bool correctSliceScanTiming() override;
    bool correctMotion3D() override;
    bool smoothSpatiallyWithGaussKernel() override;
    bool smoothSpatiallyWithFFT() override;
    bool removeLinearTrend() override;
    bool filterTimeCoursesWithFFT() override;
    bool filterTimeCoursesWithGLMFourier() override;
    bool filterTimeCoursesWithGLMDCT() override;
    bool smoothTemporallyWithGaussKernel() override;
    bool writeProjectFile() override;

private:
    CerebrixZnDoc& m_doc;
};

struct PreprocessingOutcome {
    bool refused = false;        // a field was refused; nothing ran
    bool stopped = false;        // a step failed or the timing check stopped the run
    bool productive = false;     // at least one step succeeded
    QString newProjectFile;      // the FMR project written; empty when none
    bool t1Aligned = false;      // motion correction aligned a T1 first volume: reload the source's AMR
};

// Runs the chosen steps (the options copied into doc first) and writes the new
// project; doc keeps its Prefix, FileName and LoadAMRFile whatever happens.
PreprocessingOutcome runFMRPreprocessing(CerebrixZnDoc& doc, const FMRPreprocessingValues& v,
                                         const PreprocessingFieldTexts& texts, PreprocessingSteps& steps);

// Copies the dialog's options into the document (the run's first action).
void applyPreprocessingOptions(CerebrixZnDoc& doc, const FMRPreprocessingValues& v);
