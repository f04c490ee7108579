#pragma once

// The content of one AVG file (event-related averaging definition): runs,
// curves with their event onsets per run, averaging and display options.
// Held by each time-course plot window and each EventRelatedAveraging object;
// readers fill a fresh record that the holder swaps in on success.
//
//   AVGDefinition def;
//   if (!readAvgFileV4(path, AvgReadOptions{}, def, why)) report(why);
//   for (const AVGCurve& c : def.curves) use(c.curveName, c.eventPoints);

#include "document/functional_data_type.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// Limits of the tables every reader and the averaging keep.
inline constexpr int kMaxAvgDefinitionCurves = 101;
inline constexpr int kMaxAvgDefinitionEvents = 3000;
inline constexpr int kMaxAvgDefinitionIntervals = 10;
// Largest PreInterval, PostInterval or EventDuration (data points) a file may give.
inline constexpr int kMaxAvgIntervalPoints = 1000000;
// Baseline tables of the averaging: distinct runs, and curves with a per-curve baseline.
inline constexpr int kMaxAvgBaselineFiles = 200;
inline constexpr int kMaxAvgBaselineCurves = 50;

using AvgColor = std::array<int, 3>;

// Kind of the runs: the "FuncDataType:" word and the time-course plot's data kind.
enum class AvgDataKind { FMR = FunctionalDataType::FMR, VTC = FunctionalDataType::VTC, MTC = FunctionalDataType::MTC };

struct AVGCurve {
    QString curveName;
    int nrOfTimePoints = 0;
    int nrOfConditionEvents = 0;
    std::vector<int> eventPoints;              // nrOfConditionEvents onsets
    int nrOfEventGroups = 0;
    std::vector<int> eventGroupFileIndex;      // run index per group; -1 in legacy files
    QStringList eventGroupFileName;
    std::vector<int> eventGroupFirstEvent;     // position in eventPoints of the group's first onset
    AvgColor timeCourseColor1{255, 255, 255};
    AvgColor timeCourseColor2{255, 255, 255};
    AvgColor stdErrColor{255, 255, 255};
    int timeCourseThick = 3;
    int stdErrThick = 2;
    int nrOfIntervals = 0;                     // display intervals; 3 from version 3 on
    std::array<int, kMaxAvgDefinitionIntervals> intervalStart{};
    std::array<int, kMaxAvgDefinitionIntervals> intervalLength{};
    std::array<AvgColor, kMaxAvgDefinitionIntervals> intervalColor{};
};

struct AVGDefinition {
    int fileVersion = -1;
    AvgDataKind dataKind = AvgDataKind::VTC;   // "FuncDataType:" (version 4 on)
    bool includeSSM = false;
    int protocolTimeResolution = -1;           // 1 volumes, 2 milliseconds
    int resolutionOfDataPoints = -1;           // -1 volumes, -2 seconds, else ms per data point
    int nrOfTimePoints = 0;                    // the file's NrOfTimePoints, PreInterval, PostInterval
    int preInterval = 0;
    int postInterval = 0;
    int nrOfCurves = 0;
    QString baseDirectory;
    QStringList funcFiles;                     // full paths, one per run
    QStringList ssmFiles;                      // parallel to funcFiles when includeSSM
    std::vector<AVGCurve> curves;              // nrOfCurves entries
    AvgColor backgroundColor{0, 0, 0};
    AvgColor textColor{255, 255, 255};
    int baselineMode = 0;                      // 0 none, 1 file, 2 condition per file, 3 epoch
    int averageBaselineFrom = 0;
    int averageBaselineTo = 0;
    bool variationBarsStdErr = false;

    QStringList curveNames() const;
};

// "FMR", "VTC", "MTC" and back; any other word is FMR, as the readers take it.
QString avgDataKindWord(AvgDataKind kind);
AvgDataKind avgDataKindFromWord(const QString& word);
// Name of a kind of data in messages: "FMR-STC", "VMR-VTC", "SRF-MTC".
QString avgDataKindDataName(AvgDataKind kind);
// The same name from a run's extension ("fmr", "vtc", "mtc"); empty for others.
QString avgDataNameOfExtension(const QString& extension);

// The three display intervals of a version-3/4 curve: before the event, the
// event, after it.
void setAvgDisplayIntervals(AVGCurve& curve, int preInterval, int eventDuration, int postInterval,
                            const AvgColor& preColor, const AvgColor& postColor);
