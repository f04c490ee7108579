#pragma once

// The two front ends of the event averaging.
//
// A time-course plot window keeps a PlotAveragingRecord (its data kind,
// definition, loaded runs, mapping table) that its glue fills; reading an
// AVG file and averaging go through the functions below, which write the
// curves into the window's averaging plot (a Plot2DData).
//
//   PlotAveragingRecord rec; rec.dataKind = AvgDataKind::VTC;
//   if (readAvgFileForPlot(file, context, rec, plot)) averageEventsForPlot(rec, hooks, plot, maxPoints);
//
// EventRelatedAveraging is the multi-region front end: one object per VOI
// reads the AVG file and averages the VOI's time course over its VTC runs.

#include "protocols/avg_file.h"
#include "protocols/event_averaging.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CerebrixZnDoc;
struct Plot2DData;

struct PlotAveragingRecord {
    AvgDataKind dataKind = AvgDataKind::VTC;   // of the plot window's data
    AVGDefinition definition;
    std::vector<AveragingRun> runs;            // per entry of funcFiles; empty until loaded
    std::vector<std::vector<int>> mappingTable;   // [vertex][SSM column]; empty until made
    bool averageShown = false;                 // set after the first averaging
    int meshVertexCount = 0;                   // MTC windows
};

// Where the plot window's glue reads from.
struct PlotReadContext {
    QString documentType;                      // ".vmr", ".fmr", ...
    SubFolderLookup subFolderLookup;           // CerebrixZnDoc::checkReadingFromSubFolder
    bool changeCurrentFolder = true;           // the AVG file's folder becomes the current one
};

// Reads an AVG file of any version into the record (swapped in on success;
// loaded runs are dropped) and its display values into the plot. Reports
// every failure through the feedback helpers and returns false then.
[[nodiscard]] bool readAvgFileForPlot(const QString& fileName, const PlotReadContext& context,
                                      PlotAveragingRecord& rec, Plot2DData& plot);

// Colours, thicknesses and display intervals of the curves, and the plot colours.
void copyAvgDisplayToPlot(const AVGDefinition& def, Plot2DData& plot);

struct PlotAveragingHooks {
    // The window's region time course of one run (index into funcFiles, or the
    // legacy group file) with its TR; false after its own message.
    std::function<bool(int runIndex, const QString& file, AveragingRun& out)> extractRun;
    // MTC windows: the 3D view's SSM reader; unset: MTC averaging returns false.
    std::function<bool(const QString& ssmFile, int column, std::vector<std::vector<int>>& table)> readSSMColumn;
};

// Averages the record's definition into the plot: curve values, errors and
// labels, point counts, moved display intervals; the first averaging sets
// the plot to overlaid curves with segment intervals. False after a message
// (or silently for MTC without a 3D view); the plot is left as it was.
[[nodiscard]] bool averageEventsForPlot(PlotAveragingRecord& rec, const PlotAveragingHooks& hooks, Plot2DData& plot,
                                        int& maxPoints);

class EventRelatedAveraging
{
public:
    CerebrixZnDoc* document = nullptr;          // not owned
    QString avgFileName;
    bool loadVOITimeCourses = true;
    int voiIndex = -1;
    AVGDefinition definition;
    std::vector<std::vector<float>> curveValues;
    std::vector<std::vector<float>> curveErrors;
    QStringList curveLabels;
    std::vector<AveragingRun> runs;             // loaded by the first averageEvents
    int totalPoints = 0;
    int maxPoints = 0;

    // Reads avgFileName (version 4 and up, VTC runs); reports and returns false otherwise.
    [[nodiscard]] bool readAVGFile();
    [[nodiscard]] bool loadTimeCoursesOfRuns();
    void freeTimeCoursesOfRunsData();
    [[nodiscard]] bool averageEvents();
};
