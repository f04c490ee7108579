#pragma once
// The region details report of a time-course plot window: the kind of map,
// the region size, summary statistics of the map over the region and one
// row per pixel or voxel with its statistic and p value.
//
//   RoiDetailsInput in{plot, /*anatomical*/ true, mapInfo, &doc.clusterVoxels};
//   in.vmp = [&](int x, int y, int z, int m, float& s, float& p) { return lookup(x, y, z, m, s, p); };
//   QString text = roiDetailsReport(in);

#include "maps/cluster_tables.h"
#include "plots/time_course_plot_hooks.h"

#include <QString>

#include <functional>
#include <vector>

struct TimeCoursePlotData;

struct RoiDetailsInput {
    const TimeCoursePlotData* plot = nullptr;
    bool anatomical = false;                                        // a ".vmr" document
    RoiReportMapInfo map;
    const std::vector<std::vector<ClusterVoxel>>* regions = nullptr;   // the plotted regions
    // Map lookups (0: location rejected); unset lookups read 0.
    std::function<int(int x, int y, int slice, float& stat, float& p)> fmr;
    std::function<int(int x, int y, int z, int map, float& stat, float& p)> vmp;
};

// The report text; empty for mesh windows (kind 3).
QString roiDetailsReport(const RoiDetailsInput& in);
// The statistic-type line for a map ("" when the combination has none).
QString statisticTypeLine(const RoiReportMapInfo& map);
// "%6.4e" at or below 0.000001, else "%8.6f".
QString pValueText(float p);
