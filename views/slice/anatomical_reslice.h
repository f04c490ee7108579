#pragma once
// Reslicing of a transformed anatomical volume for the alignment display:
// the source volume moved, turned and scaled by the current transformation,
// sampled on the three planes through the cross point of a display cube of
// N^3 points and mixed with the untransformed target volume (plain,
// checkerboard, transparent or edge blend). Also the offset tables of the
// windowed-sinc interpolation.
//
//   ResliceInput in; in.source = ...; in.n = largestDimension(layout);
//   QImage second = resliceTransformedVolume(in);   // 2N x 2N, lower left black

#include "views/slice/three_plane_render.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

struct ResliceInput {
    const std::uint8_t* source = nullptr;   // dimX x dimY x sourceSlices
    int sourceSlices = 0;
    const std::uint8_t* target = nullptr;   // dimX x dimY x targetSlices, or null (no mixing)
    int targetSlices = 0;
    int dimX = 0, dimY = 0;
    int n = 0;                              // side of the display cube (largest dimension)
    VoxelPoint cross;
    float tx = 0, ty = 0, tz = 0;           // voxels
    float rx = 0, ry = 0, rz = 0;           // degrees
    float sx = 256, sy = 256, sz = 256;     // 256: no scaling
    int order = 1;                          // 2: scale first
    bool trilinear = true;
    bool invert = false;
    bool mosaic = false;
    int mosaicSize = 48;
    bool transparent = false;
    bool blendEdges = false;                // source values in the edge range become 225, others 0
    int lowEdgeThreshold = 25;
    int highEdgeThreshold = 225;
    float transparency = 0.4f;
    AnatomicalColours colours;

    // Matching points, marked with 3 x 3 squares when `markPoints`: target
    // points in target voxels, source points (carried by the transformation,
    // only when `transformSourcePoints`) in source voxels; x -1: no point.
    bool markPoints = false;
    bool transformSourcePoints = false;
    std::vector<MatchingPoint> targetPoints;
    std::vector<MatchingPoint> sourcePoints;
    std::vector<QRgb> pointColours;
    int primarySlices = 0;     // dimZ of the primary volume
    int secondarySlices = 0;   // 0 without a secondary volume
};

// 2N x 2N picture: sagittal upper left, coronal upper right, transversal
// (z across, x down) lower right. Null when the input is unusable.
QImage resliceTransformedVolume(const ResliceInput& in);

// Offsets with |dx| + |dy| + |dz| <= radius (radius 0..5), dz outermost; the count.
inline constexpr int kSincNeighborhoodCapacity = 231;
struct SincNeighborhood {
    std::array<int, kSincNeighborhoodCapacity> x{}, y{}, z{};
};
int enumerateSincNeighborhood(int radius, SincNeighborhood& out);
