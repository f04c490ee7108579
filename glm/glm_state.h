#pragma once

// Design and result settings of the GLM kept by a document, the options of
// the GLM computations and of the contrast overlay, and the FDR state.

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
    int nrOfContrasts = 0;
    int currentContrastIndex = -1;   // -1: no contrast
    int glmFileVersion = 4;          // of the GLM file last read or written
    int glmType = -1;                // data type code minus 1; -1 none
    float glmMeanAR1Before = -2.0f;  // mean AR(1) coefficient; -2: not computed
    float glmMeanAR1After = -2.0f;
    bool GLMComputationFlag = true;  // read by the GLM computations
    bool InterpolationGLM = true;    // from g_InterpolationGLM
    bool AllContrastsFlag = true;    // read when maps are made for all contrasts
    float AllContrastsThreshold = 0.0001f;
    bool AutoAddConstantPredictor = true;
    bool CorrectForSerialCorrelations = false;
    VolumeBox GLMBox;
    float BaselineZThreshold = 0.1f;        // baseline-only z transformation
    bool UseVOIsInComputation = true;       // VOI functions, correlation and GLM
    bool OverlayDlgOption = true;           // GLM overlay dialog
    bool FDROption = true;                  // FDR option of correlation and GLM
    bool SerialCorrelationOption = true;    // single-study GLM

    // Options of a multi-study design (the MDM file's "zTransformation:" and
    // "SeparatePredictors:"; the script properties ZTransformStudies and
    // SeparationOfSubjectPredictors read them).
    int mdmZTransformation = 1;        // 0 none, 1 whole time course, 2 baseline only
    int mdmSeparatePredictors = 0;     // 0 none, 1 per study, 2 per subject
    bool glmRFX = false;               // "RFX-GLM:"
    bool glmPSCTransformation = false; // "PSCTransformation:"
    // Settings of the current GLM (read from or written to the GLM file).
    int glmZTransformation = 0;        // 0 none, 1 z, 2 z on the baseline
    int glmSeparatePredictors = 0;     // 0 common, 1 per study, 2 per subject
    QString glmFileName;               // GLM file last read or written

    // Options of the GLM computations.
    int glmIntensityThreshold = 100;   // a time course is fitted only above it
    bool glmAR1MapBefore = false;      // AR(1) maps before and after the correction
    bool glmAR1MapAfter = false;
    bool glmSaveResiduals = false;
    bool glmMaskUsed = false;          // restrict to a cortex-based mask
    QString glmMaskFile;
    QString MultiStudyOutputName;
    bool UseOtherVTCsAsPredictors = false;
    bool CrossCorrelation = false;

    // Reference time courses of the correlation.
    int NrOfReferenceTimeCourses = 0;
    std::vector<float> ReferenceTimeCourses;
    QStringList ReferenceTimeCourseNames;

    // Contrast overlay options.
    bool glmOverlayTwoSetRC = false;                   // two-set relative contribution
    bool glmOverlayShowPositiveContributions = true;
    bool glmOverlayShowNegativeContributions = true;   // from g_ShowNegativeBetaContribsGLM
    bool glmOverlayOnlyPlusAsContrast = true;          // positive weights only: t, else F
    int glmOverlayConjunction = 0;
    int rfxMaps = 0;                                   // random-effects maps
    int glmOverlayRFXOfConjunction = 0;
    float glmOverlayExtremeFraction = 0.0f;            // 0..1
    float glmOverlayTwoSetShowSignificance = 0.0f;     // 1.0 significance, 0.0 relative contribution
    float glmOverlayTwoSetPThreshold = 0.0001f;
    bool rfxTwoGroups = false;
    int rfxGLM = 0;                                    // 1 after a multi-subject random-effects GLM
    int glmNrOfSubjects = 0;                           // subjects of the multi-study design
    int glmNrOfSubjectPredictors = 0;                  // predictors per subject of a separate-predictor design
    std::vector<int> rfxSubjectGroup;                  // group 1 or 2 per subject
    bool glmOverlayPSC = false;                        // percent signal change maps

    // False-discovery-rate thresholds of the maps.
    bool fdrEnabled = true;        // the ANCOVA command clears it
    bool fdrIndependent = true;    // c(V) = 1
    float fdrQ = 0.05f;
    std::vector<float> fdrPValues;   // ascending; its size is the count

    QStringList PredictorNames;
    QStringList StudyNames;           // data file of each study
    QStringList StudySSMNames;        // SSM file of each study (mesh GLMs after cortical alignment)
    QStringList contrastNames;
    std::vector<int> contrastValues;   // weights, contrast after contrast
    std::vector<float> GLMDesignMatrix;
    std::vector<float> GLMBetas;
    // Result maps of the current GLM over the GLMBox's functional voxels (x
    // fastest), map after map: two maps before the betas of a common design,
    // one before each subject's betas of a random-effects design.
    std::vector<float> glmBetaMaps;
    // Colour of each predictor of the design (0 .. 255).
    std::vector<int> glmPredictorColorsR;
    std::vector<int> glmPredictorColorsG;
    std::vector<int> glmPredictorColorsB;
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
