#pragma once
// The frame of the script entries that run one preprocessing step on an open
// functional project and save the result as a new FMR project beside it, and
// the option values each entry sets from its arguments. Pure planning
// functions plus one frame over the document; the step itself is a callable.
//
//   PreprocessedNames names;
//   OutputClaim claim;   // held until the step has saved its project
//   if (!isFunctionalProject(doc) || !prepareEntryNames(doc, fmrArg, prefixArg, computed, names, claim)) return false;
//   doc.hpfCutoffCycles = plan.cutoffCycles;                 // the step's options
//   return runEntryStep(doc, names, [&] { return doc.removeLinearTrend(); });

#include "preprocessing/output_claim.h"
#include "preprocessing/preprocessed_names.h"

#include <QString>

#include <functional>

class CerebrixZnDoc;

// The document is a functional project (".fmr"); nothing else is run on.
bool isFunctionalProject(const CerebrixZnDoc& doc);

// Output names: both arguments when both are given, else the computed single-step
// names. Refuses (with a message) names that cannot name files in the project
// folder, and names another run has claimed or whose files exist (a running
// script is refused, the user is asked); on success `claim` holds them and the
// document's newFMRFileName and newSTCPrefix take them.
[[nodiscard]] bool prepareEntryNames(CerebrixZnDoc& doc, const QString& newFMRFileName, const QString& newSTCPrefix,
                                     const PreprocessedNames& computed, PreprocessedNames& names, OutputClaim& claim);

// Claims a new project's output (its FMR file and its data prefix) and looks
// whether any of its files exist: a running script is refused with a log line
// naming `documentName`, the user is asked. False when refused.
[[nodiscard]] bool claimNewProjectOutput(const QString& folder, const QString& fmrFileName, const QString& prefix,
                                         const QString& extension, int format, int slices,
                                         const QString& documentName, OutputClaim& claim);

// Runs the step over the document's own data; on success saves a copy of the
// project under the new names (the data prefix being the new one) and returns
// whether that save succeeded. Prefix is the document's own again either way.
[[nodiscard]] bool runEntryStep(CerebrixZnDoc& doc, const PreprocessedNames& names, const std::function<bool()>& step);

// ---- Options of each entry ----

struct MotionCorrectionEntryOptions {
    bool trilinear = true;
    bool trilinearSinc = false;
    bool sinc = false;
    bool createExtendedLogFile = false;
    bool createMovies = false;
    int maxNrOfIterations = 100;
    int samplingStepX = 1;
    int samplingStepY = 1;
    int samplingStepZ = 1;
    int intensityThreshold = 100;
    bool startWithParamsFromLastVolume = true;
    bool force2D = false;
};
// interpolation 2 sinc, 1 trilinear / sinc, else trilinear; reduced data samples every 16th voxel.
MotionCorrectionEntryOptions motionCorrectionEntryOptions(int interpolation, int reducedData, int maxNrOfIterations,
                                                          int createMovies, int extendedLogFile, int resolutionX,
                                                          int resolutionY, int nrOfSlices);

struct SpatialEntryOptions {
    bool spaceDomain = true;
    float fwhmX = 0.0f;   // pixels
    float fwhmY = 0.0f;
    float fwhmZ = 0.0f;   // slices
    bool threeD = true;
    float fwhmPixels = 0.0f;   // frequency domain
    float fftOrigin = 1.0f;
    float fftCutoff = 0.0f;
};
// Widths in pixels (and slices) of a FWHM in "mm"/"MM" or pixels; false with the
// reason when a width in mm meets a voxel size that is not above 0.
[[nodiscard]] bool spatialEntryOptions(float fwhm, const QString& unit, int spaceDomain, int threeD, float inplaneX,
                                       float inplaneY, float sliceDistance, int resolutionX, SpatialEntryOptions& out,
                                       QString& why);

struct HighPassEntryPlan {
    float upperLimitCycles = 0.0f;
    float cutoffCycles = 0.0f;
    bool fftRuns = true;   // false: the cut-off leaves nothing to filter, only the trend is removed
    QString part;          // name part after what runs
    QString warning;       // shown when only the trend is removed
};
HighPassEntryPlan highPassEntryPlan(float value, const QString& unit, int nrOfVolumes, float tr);

// Slice timing needs NrOfSlices x InterSliceTime <= TR and TR above 0; false with the message.
[[nodiscard]] bool checkSliceTimingEntry(int tr, int interSliceTime, int nrOfSlices, QString& why);

// Temporal smoothing width in data points; false with the reason for the frequency
// domain (no such filter) or seconds over a TR that is not above 0.
[[nodiscard]] bool temporalEntryFWHM(float fwhm, const QString& unit, int timeDomain, float tr, float& dataPoints,
                                     QString& why);
