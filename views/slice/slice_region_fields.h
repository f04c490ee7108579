#pragma once
// Document fields of the slice view's regions: the AC point that region
// centres are shown relative to and that converts Talairach VOIs, the VOI
// overlay of the anatomical volume, and whether a clicked voxel's time
// course covers its whole map cluster.

#include <cstdint>
#include <vector>

struct AcPoint {
    int x = 128, y = 128, z = 128;
};

struct SliceRegionFields {
    AcPoint acPoint;
    // Per anatomical voxel the list index of the VOI holding it, 255 none;
    // empty until first used.
    std::vector<std::uint8_t> voiOverlay;
    bool showVOIOverlay = false;
    // The volume maps are overlaid; a clicked voxel's time course then takes
    // its whole map cluster.
    bool volumeMapsOverlaid = true;
};
