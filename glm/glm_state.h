#pragma once

// Design and result settings of the GLM kept by a document.

#include "spatial/vtc_creation_box.h"

#include <QString>
#include <QStringList>

#include <vector>

struct GLMState {
    int NrOfPredictors = 0;
    int NrOfSingleStudyConfounds = 0;
    int NrOfStudies = 0;
    int NrOfConfoundsSet = 0;        // explicitly set confound count (used when at least 1)
    bool MultiStudyGLM = false;
    int NrOfContrasts = 0;
    int GLMFileFormat = 4;           // read and written by the GLM file functions
    float GLMFileValue1 = -2.0f;
    float GLMFileValue2 = -2.0f;
    bool GLMComputationFlag = true;
    bool ShowNegativeBetaContribs = true;   // from g_ShowNegativeBetaContribsGLM
    bool InterpolationGLM = true;           // from g_InterpolationGLM
    bool AllContrastsFlag = true;           // read when maps are made for all contrasts
    int SeparationOfSubjectPredictors = 0;
    int ZTransformStudies = 1;
    float AllContrastsThreshold = 0.0001f;
    int CurrentContrast = -1;
    bool AutoAddConstantPredictor = true;
    bool CorrectForSerialCorrelations = false;
    VolumeBox GLMBox;
    int GLMFileInt = -1;             // read and written by the GLM file functions
    float FDRq = 0.05f;                     // q of the maps' false-discovery-rate threshold
    bool FDRFlag1 = true;                   // threshold maps by FDR (the ANCOVA command clears it)
    bool FDRFlag2 = true;                   // c(V) = 1
    std::vector<float> FDRThresholdTable;   // its size is its length
    float BaselineZThreshold = 0.1f;        // baseline-only z transformation
    bool UseVOIsInComputation = true;     // VOI functions, correlation and GLM
    bool OverlayDlgOption = true;         // GLM overlay dialog
    bool FDROption = true;                // FDR option of correlation and GLM
    bool SerialCorrelationOption = true;  // single-study GLM
    // Design options of the GLM dialogs.
    bool SerialCorrelationARMap1 = false;   // the two AR(1) map options
    bool SerialCorrelationARMap2 = false;
    bool zTransformation = false;           // "zTransformation:"
    bool PSCTransformation = false;         // "PSCTransformation:"
    bool RFXGLM = false;                    // "RFX-GLM:"
    bool SeparatePredictors = false;        // "SeparatePredictors:"
    QString MultiStudyOutputName;
    float ExclusionIntensityThreshold = 0.0f;
    bool UseCortexBasedMask = false;
    QString CortexBasedMaskFile;
    bool SaveResiduals = false;
    bool UseOtherVTCsAsPredictors = false;
    bool CrossCorrelation = false;
    int NrOfLags = 0;

    // Reference time courses of the correlation.
    int NrOfReferenceTimeCourses = 0;
    std::vector<float> ReferenceTimeCourses;
    QStringList ReferenceTimeCourseNames;

    QString GLMFileName;                    // the GLM file last read
    bool GLMFileSeparatePredictors = false; // settings of the loaded GLM
    bool GLMFilezTransformation = false;

    // Overlay options.
    bool ShowPositiveBetaContribs = false;
    bool OnlyPositiveAsContrast = false;
    float ExtremeValuesThreshold = 0.0f;
    int ShowSignificanceSetting = 0;
    float TwoSetPValue = 0.0f;
    bool ConjunctionAnalysis = false;
    bool RandomEffectsAnalysis = false;
    bool TwoSetRelativeContribution = false;
    bool PercentSignalChangeMaps = false;

    QStringList PredictorNames;
    QStringList StudyNames;
    QStringList ContrastNames;
    std::vector<float> ContrastWeights;
    std::vector<float> GLMDesignMatrix;
    std::vector<float> GLMBetas;
};

// Number of confounds of a design: the explicitly set count when it is at
// least 1 and lies between the design's minimum and NrOfPredictors, else
// the minimum (number of studies of a multi-study design, the single-study
// confound count otherwise).
inline int glmNrOfConfounds(const GLMState& g)
{
    const int minimum = g.MultiStudyGLM ? g.NrOfStudies : g.NrOfSingleStudyConfounds;
    if (g.NrOfConfoundsSet >= 1 && g.NrOfConfoundsSet >= minimum && g.NrOfConfoundsSet <= g.NrOfPredictors)
        return g.NrOfConfoundsSet;
    return minimum;
}
