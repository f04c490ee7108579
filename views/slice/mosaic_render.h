#pragma once
// The mosaic of a slice-based project: its slice images in rows and columns
// from a chosen first slice, with the statistical slice maps of a functional
// or diffusion project painted over them in overlay-table colours.
//
//   MosaicInput in; in.slices = &doc.SlicePixmaps; in.sliceCount = ...;
//   renderMosaic(in, sliceBuffer);   // keeps tiles past the last slice

#include "maps/map_type.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

// What decides the colour of a slice-map voxel.
struct SliceMapColouring {
    int mapType = kMapTypeT;         // 1 t, 2 correlation, 3 cross-correlation with lags
    float threshMin = 0.4f;
    float threshMax = 0.8f;
    int lagMin = 0, lagMax = 0;
    int nrOfLags = 1;
    bool colourByCorrelation = false;   // cross-correlation: by value (true) or by lag
    int clusterSize = 1;                // 1: no cluster test
    bool showPositive = true;
    bool showNegative = true;
};

// Overlay-table entry (0..19) of a voxel, or -1 for none. roleValues[i] is the
// value of role P(i+1) and roleMaps[i] its map number (1..4); n roles.
int sliceMapEntry(const SliceMapColouring& c, int n, const float* roleValues, const int* roleMaps,
                  int clusterSizeAtVoxel);
// Entry of a set of maps above threshold (bit k-1 for map k); -1 for none.
int combinationEntry(unsigned mapBits);
// Map numbers (1..4) taking the roles when `overlaid` maps are shown.
std::vector<int> sliceMapRoles(int overlaid, const std::array<bool, 4>& shown);

struct MosaicInput {
    const std::vector<QImage>* slices = nullptr;
    int sliceCount = 0;          // S
    int rows = 1, columns = 1;
    int firstDisplaySlice = 0;
    int resolutionX = 0, resolutionY = 0;
    // Slice maps (functional and diffusion projects only).
    bool paintMaps = false;
    int mapSliceCount = 0;       // NrOfSlices
    std::array<const std::vector<std::vector<float>>*, 4> maps{};
    std::array<bool, 4> shown{};
    int overlaid = 0;
    const std::vector<std::vector<std::int32_t>>* clusterSizes = nullptr;
    SliceMapColouring colouring;
    std::array<std::uint8_t, 20> overlayR{}, overlayG{}, overlayB{};
};

// Rebuilds `buffer`; an empty project leaves it as it was.
void renderMosaic(const MosaicInput& in, QImage& buffer);
