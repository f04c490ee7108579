#pragma once

// Design and result settings of the GLM kept by a document, the options of
// the GLM computations and of the contrast overlay; the maps' FDR state
// (maps/fdr_state.h) rides along.

#include "foundation/unset_allocator.h"
#include "maps/fdr_state.h"
#include "spatial/vtc_creation_box.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <utility>
#include <vector>

// Float blocks of result maps: sized without zero-filling (every value is
// written or read right after), so a large GLM file reads at disk speed.
using MapValues = UnsetVector<float>;

// A referenced VTC as a fit read it: where it was and what it held, so that
// each voxel's design can be had again from it later.
struct ReferencedVtcStamp {
    QString file;              // absolute path at the fit
    int headerSize = 0;        // bytes before the samples
    int nrOfVolumes = 0;
    long long dataBytes = 0;   // the samples read: voxels x volumes x 2 bytes
    unsigned crc = 0;          // CRC-32 of those bytes in file order
};

struct GLMState : FdrState {
    // ---- Single-study design: value of predictor p at time point t at
    // p x designNrOfTimePoints + t (predictor after predictor).
    int designNrOfPredictors = 0;
    int designNrOfTimePoints = 0;          // "NrOfDataPoints:"
    int designFirstConfoundPredictor = 0;  // 0-based; the number of predictors of interest
    bool designIncludesConstant = false;   // "IncludesConstant:"
    std::vector<float> designPredictorValues;
    QStringList designPredictorNames;
    std::vector<std::array<int, 3>> designPredictorColors;   // red, green, blue 0..255
    QString rtcFileName;                   // reference time course file read or written last

    // Events of a protocol timed in milliseconds, one entry per filled interval.
    int msEventCount = 0;
    QStringList msEventConditionNames;
    std::vector<int> msEventOnsets;        // ms
    std::vector<int> msEventOffsets;       // ms
    std::vector<int> msEventPredictors;    // 0-based design predictor
    std::vector<int> msEventWeights;       // value x 1000, rounded

    // Predictors the last removeZeroPredictors dropped; each position counts
    // in the matrix as it was after the earlier removals.
    int removedPredictorCount = 0;
    int nrOfPredictorsBeforeRemoval = 0;
    std::vector<int> removedPredictorIndices;

    // ---- The current GLM.
    int NrOfPredictors = 0;          // columns of the GLM design, confounds included
    int NrOfStudies = 0;             // studies (runs) of the GLM
    int NrOfConfoundsSet = 0;        // stored confound count (used when it fits, see glmNrOfConfounds)
    int glmNrOfTimePoints = 0;       // rows of the GLM design (all studies stacked)
    int glmFirstConfoundPredictor = 0;
    std::vector<int> glmNrOfConfoundsPerStudy;
    int glmNrOfMaskVoxels = -1;
    QStringList glmPredictorLabels;
    std::vector<float> glmXtXInverse;      // NrOfPredictors x NrOfPredictors, row after row
    // Each element's own inverse (element after element, P x P each) when the
    // design differed per element (the GLM across referenced VTCs); else empty.
    std::vector<float> glmVoxelXtXInverse;
    // The referenced VTCs each element's design came from (empty: one design
    // for every element); when the inverses above could not be had again
    // from them after a read, why.
    std::vector<ReferencedVtcStamp> glmElementDesignSources;
    QString glmElementInversesMissing;
    int nrOfContrasts = 0;
    int nrOfContrastValues = 0;      // weights per contrast
    int currentContrastIndex = -1;   // -1: no contrast
    int glmFileVersion = 4;          // of the GLM file last read or written
    int glmType = -1;                // data type code minus 1; -1 none
    float glmMeanAR1Before = -2.0f;  // mean AR(1) coefficient; -2: not computed
    float glmMeanAR1After = -2.0f;
    bool InterpolationGLM = true;    // from g_InterpolationGLM
    float AllContrastsThreshold = 0.0001f;
    bool AutoAddConstantPredictor = true;
    bool CorrectForSerialCorrelations = false;   // AR(1) correction applied: one more map
    VolumeBox GLMBox;
    float BaselineZThreshold = 0.1f;        // baseline-only z transformation
    bool UseVOIsInComputation = true;       // VOI functions, correlation and GLM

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
    bool glmResidualsAddConstant = false;   // the constant's estimate added to stored residuals
    bool glmUseSSM = false;            // mesh GLMs read through the mesh's sphere-to-sphere mapping
    bool glmMaskUsed = false;          // restrict to a cortex-based mask
    QString glmMaskFile;
    QString MultiStudyOutputName;
    bool UseOtherVTCsAsPredictors = false;   // GLM across referenced VTCs
    bool CrossCorrelation = false;
    bool spearmanCorrelationOn = false;      // rank correlation instead of Pearson
    // The VTCs a GLM across referenced VTCs regresses on (one predictor each)
    // and their header sizes, found when the GLM runs.
    QStringList referencedVTCFiles;
    std::vector<int> referencedVTCHeaderSizes;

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

    QStringList PredictorNames;
    // The study list: of the multi-study design and of the current GLM.
    int nrOfListedStudies = 0;
    QStringList StudyNames;           // data file of each study
    QStringList StudySSMNames;        // SSM file of each study (mesh GLMs after cortical alignment)
    QStringList studyDesignFiles;     // SDM or RTC of each study
    std::vector<int> studyNrOfTimePoints;
    std::vector<int> listedStudyNrOfTimePoints;
    // Probed with the stacked design of the study list: each study's data
    // offset (VTC, MTC), STC prefix (FMR), the VTCs' resolution, the
    // predictors of interest per study and the stacked design's column names.
    std::vector<int> listedStudyHeaderSizes;
    QStringList listedStudySTCPrefixes;
    int listedStudyResolution = 0;
    int msPredictorsPerStudy = 0;
    QStringList msDesignPredictorNames;
    QStringList msStudyPredictorNames;
    bool vtcBoxesIdentical = true;
    bool vtcResolutionsDiffer = false;
    std::vector<int> studyBoxXStart, studyBoxXEnd, studyBoxYStart, studyBoxYEnd, studyBoxZStart, studyBoxZEnd;
    // Subjects of the study list (file name up to its first underscore).
    QStringList subjectIDs;
    std::vector<int> studySubjectIndex;
    std::vector<int> subjectNrOfStudies;
    std::vector<int> subjectFirstStudy;
    std::vector<int> subjectStudyIndices;

    QStringList contrastNames;
    std::vector<int> contrastValues;   // weights, contrast after contrast
    // GLM design X: glmNrOfTimePoints rows of NrOfPredictors values.
    std::vector<float> GLMDesignMatrix;
    // Result maps of the current GLM (empty: no GLM), map after map over the
    // elements (x fastest): R, total sum of squares, the estimates, X'y, the
    // mean, with AR(1) correction the AR(1) map. A random-effects GLM holds
    // the validity map first, then per subject its predictors' maps and its
    // constant (glm/glm_rfx_maps.h, rfxMapIndex).
    MapValues glmBetaMaps;
    // Colour of each predictor of the design (0 .. 255).
    std::vector<int> glmPredictorColorsR;
    std::vector<int> glmPredictorColorsG;
    std::vector<int> glmPredictorColorsB;
};

// The GLM's maps share one design again: no element keeps its own.
inline void dropElementDesigns(GLMState& g)
{
    g.glmVoxelXtXInverse.clear();
    g.glmElementDesignSources.clear();
    g.glmElementInversesMissing.clear();
}

// Number of confounds of the GLM: the stored count when it is at least 1 and
// lies between the minimum and NrOfPredictors, else the minimum (one constant
// per study, per subject in a random-effects GLM).
inline int glmNrOfConfounds(const GLMState& g)
{
    const int minimum = g.glmRFX ? g.glmNrOfSubjects : g.NrOfStudies;
    if (g.NrOfConfoundsSet >= 1 && g.NrOfConfoundsSet >= minimum && g.NrOfConfoundsSet <= g.NrOfPredictors)
        return g.NrOfConfoundsSet;
    return minimum;
}
