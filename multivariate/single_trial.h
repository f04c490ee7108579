#pragma once
// Single-trial maps: at every voxel a two-column model (constant, the
// response of one trial) fitted to a window of pre + post + 1 volumes around
// each trial onset. Time courses come from one checked reader over a VTC held
// in memory or read from its file; voxels run on the worker threads.
//
//   SingleTrialDesign d;
//   if (!prepareSingleTrialDesign(trialPredictor, pre, post, d)) return;
//   SingleTrialRun run{d, SingleTrialKind::TValues, 100.0f, onsets};
//   computeSingleTrialMaps(run, source, threads, maps, estimated, why);

#include "protocols/protocol_state.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

enum class SingleTrialKind { Betas, PercentBetas, TValues };

// The window design: X (n x 2, constant then trial column) and the inverse of X'X.
struct SingleTrialDesign {
    int pre = 5;
    int post = 15;
    int n = 21;
    std::vector<float> X;       // n x 2, row-major
    double V[2][2] = {{0, 0}, {0, 0}};
};

// Trial predictor over `volumes`: 1 from volume pre + 1 to pre + d + 1
// (volumes from 1, clamped), convolved with the response kernel.
std::vector<float> singleTrialPredictor(int volumes, int pre, int duration, const std::vector<float>& hrf);
// Builds the design from the first n values of the predictor; false when the
// predictor is shorter than the window.
bool prepareSingleTrialDesign(const std::vector<float>& predictor, int pre, int post, SingleTrialDesign& design);

struct SingleTrialRun {
    SingleTrialDesign design;
    SingleTrialKind kind = SingleTrialKind::TValues;
    float excludeBelow = 100.0f;     // voxels whose first value is below are skipped
    std::vector<int> onsets;         // trial starts in volumes, counted from 1
};

// Where the time courses are: 16-bit samples in memory (voxel after voxel,
// each `volumes` long) or the same layout in a file from `dataOffset` on.
struct TimeCourseSource {
    const std::int16_t* memory = nullptr;
    QString path;
    std::int64_t dataOffset = 0;
    int volumes = 0;
    std::int64_t voxels = 0;
};

// Fills maps (one per onset, `voxels` values each, 0 where skipped) and the
// count of estimated voxels. False with the reason when the file cannot be
// read (missing, too short) or the window does not fit the run.
bool computeSingleTrialMaps(const SingleTrialRun& run, const TimeCourseSource& source, int threads,
                            std::vector<std::vector<float>>& maps, int& estimatedVoxels, QString& why);

// Fits one window y (n values); returns the value of the chosen kind.
float fitSingleTrialWindow(const SingleTrialDesign& design, SingleTrialKind kind, const float* y);

// Trials of every condition from the second on, in protocol order.
std::vector<int> singleTrialOnsets(const std::vector<ProtocolCondition>& conditions);
// "<condition>_Trial-<k>" per trial, cut to 99 characters when longer than 100.
QStringList singleTrialMapNames(const std::vector<ProtocolCondition>& conditions);
// The condition of a trial map: its name up to the last "_" (whole name when none).
QString conditionOfMapName(const QString& mapName);

// Conditions of the maps in first-seen order with their map counts.
struct MapConditions {
    QStringList names;
    std::vector<int> counts;
};
MapConditions conditionNamesOfMaps(const QStringList& mapNames);

// The protocol's conditions in volumes (a converted copy when it is in ms).
// False with the message when the TR is 0 for a ms protocol, or when there
// are fewer than 2 conditions or the first trial condition has no interval.
bool singleTrialConditionsInVolumes(const ProtocolState& protocol, float tr, std::vector<ProtocolCondition>& out,
                                    QString& why);
