#pragma once

// The averaging passes over an AVG definition: each curve's data points are
// cut around its events in the runs' region time courses, optionally turned
// into percent signal change against a baseline, and averaged into a mean
// and a standard deviation or standard error per data point.
//
//   std::vector<AveragingRun> runs = ...;          // per run index: values and TR
//   AveragingResult r; QString why;
//   if (!averageEventCurves(def, runs, r, why)) report(why);
//   plot(r.values[0], r.errors[0], r.labels[0]);

#include "protocols/avg_definition.h"

#include <QString>
#include <QStringList>

#include <vector>

// The region time course of one run: one value per volume, and its TR in ms
// (0 when unknown, e.g. a version-1 VTC).
struct AveragingRun {
    std::vector<float> values;
    float TR = 0.0f;
};

struct AveragingResult {
    std::vector<std::vector<float>> values;   // per curve, nrOfTimePoints means
    std::vector<std::vector<float>> errors;   // per curve, SD or SE
    QStringList labels;                       // "Curve %i: " + name
    int totalPoints = 0;
    int maxPoints = 0;
    // Set when an event's baseline had no sample (its points were left out).
    bool emptyBaselines = false;
};

// Checks the definition against the runs before anything is computed:
// curve and event counts, run indices, baseline mode and tables, events
// before the first run of the first curve, TRs where time sampling needs
// them. `runs` is indexed by eventGroupFileIndex.
[[nodiscard]] bool validateAveraging(const AVGDefinition& def, const std::vector<AveragingRun>& runs, QString& why);

// Runs the baseline and averaging passes. Versions 3 and up use the
// sampling rule of relative positions (volumes or time); versions 1 and 2
// take value o + k - 1 for data point k. Moves each curve's third display
// interval by its event duration in data points. False (result untouched)
// with the reason when validation fails.
[[nodiscard]] bool averageEventCurves(AVGDefinition& def, const std::vector<AveragingRun>& runs,
                                      AveragingResult& result, QString& why);

// Message shown once when emptyBaselines is set.
inline const QString kEmptyBaselineWarning = QStringLiteral(
    "WARNING: Some events have no data in their baseline window; their data points were left out of the average.");
