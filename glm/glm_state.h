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
    float FDRq = 0.05f;
    bool FDRFlag1 = true;
    bool FDRFlag2 = true;
    std::vector<float> FDRThresholdTable;   // its size is its length
    float BaselineZThreshold = 0.1f;        // baseline-only z transformation
    bool UseVOIsInComputation = true;     // VOI functions, correlation and GLM
    bool OverlayDlgOption = true;         // GLM overlay dialog
    bool FDROption = true;                // FDR option of correlation and GLM
    bool SerialCorrelationOption = true;  // single-study GLM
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
