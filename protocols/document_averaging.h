#pragma once

// The document's side of a time-course plot window's event-related average:
// reading an AVG file against the window's data, and averaging the window's
// region over the file's runs (FMR slice data, VTC files or MTC files through
// the surface view). The window's glue fills the region and the record.
//
//   PlotAveragingRecord rec; rec.dataKind = AvgDataKind::VTC;
//   if (readEventRelatedAveragingFile(doc, file, rec, plot))
//       averageEventsOfDocument(doc, rec, {region, {}, nullptr}, plot, maxPoints);

#include "protocols/averaging_front_ends.h"
#include "protocols/time_course_region.h"

class AveragingSurfaceView;

// The plot window's region: pixels or clusters, or mesh vertices (MTC).
struct PlotRegion {
    TimeCourseRegionRecord region;
    std::vector<int> vertices;
    AveragingSurfaceView* surfaceView = nullptr;   // the document's 3D view; null when none
};

[[nodiscard]] bool readEventRelatedAveragingFile(CerebrixZnDoc& doc, const QString& fileName,
                                                 PlotAveragingRecord& rec, Plot2DData& plot);

// The region time course of one run of the record, with the run's TR.
[[nodiscard]] bool extractRunOfPlot(CerebrixZnDoc& doc, const PlotAveragingRecord& rec, const PlotRegion& region,
                                    int runIndex, const QString& file, AveragingRun& out);

[[nodiscard]] bool averageEventsOfDocument(CerebrixZnDoc& doc, PlotAveragingRecord& rec, const PlotRegion& region,
                                           Plot2DData& plot, int& maxPoints);
