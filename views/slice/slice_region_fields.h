#pragma once
// Document fields of the slice view's regions: the AC point that region
// centres are shown relative to and that converts Talairach VOIs, the VOI
// overlay of the anatomical volume, and whether a clicked voxel's time
// course covers its whole map cluster.

#include <array>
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
    // Colours of labels in the overlay that are no VOIs (the dipoles' balls),
    // label i in entry i; empty: the overlay holds VOI indices, shown in the
    // VOI list's colours, which stay the VOIs' own.
    std::vector<std::array<std::uint8_t, 3>> overlayLabelColors;
    bool showVOIOverlay = false;
    // The volume maps are overlaid; a clicked voxel's time course then takes
    // its whole map cluster.
    bool volumeMapsOverlaid = true;

    // The overlay, to be written with VOI indices: labels of their own colours are gone.
    std::vector<std::uint8_t>& overlayForVOIs()
    {
        overlayLabelColors.clear();
        return voiOverlay;
    }
};
