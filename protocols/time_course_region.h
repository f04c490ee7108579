#pragma once

// The region of a time-course plot window as the region extractions read it:
// its regions (a slice or a cluster each, with a rectangle), the current
// region, the all-regions switch and the free-form pixel region. The window
// fills one; the extractions never see the window.
//
//   TimeCourseRegionRecord plot;
//   plot.regions.push_back({3, 10, 14, 20, 22});   // slice 3, columns 10..14, rows 20..22
//   doc.getROIPixelsFromMap(plot);
//   if (doc.getROITimeCourseOfFMR("/data/run2.fmr")) use(doc.RegionTimeCourse);

#include <vector>

struct TimeCourseRegion {
    // Slice number from 1 in plots of slice projects; index into the
    // document's cluster list in plots of volume data; -1 for none.
    int sliceOrCluster = -1;
    // Rectangle of a slice project, pixel positions from 1 (either order).
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

struct TimeCourseRegionRecord {
    std::vector<TimeCourseRegion> regions;
    int currentRegion = 1;          // m_CurrentTC, from 1
    bool averageRegions = false;    // m_AverageTCs: all regions together
    // Free-form pixel region on the first region's slice, positions from 0;
    // the two lists have one entry per pixel.
    std::vector<int> pixelColumns;
    std::vector<int> pixelRows;
};
