#pragma once
// Colours of anatomical voxel values and the three-plane picture of an
// anatomical volume: sagittal, coronal and transversal planes through a point,
// each in its quadrant of a 2N x 2N image, placed by the slice geometry.
//
//   ThreePlaneInput in;
//   in.primary = doc.VMRData.data(); in.dimX = ...; in.cross = {x, y, z};
//   in.colours = anatomicalColoursOf(greyR, greyG, greyB, overlayR, overlayG, overlayB);
//   QImage picture = renderThreePlanes(in);

#include "maps/cluster_tables.h"
#include "views/slice/map_colour.h"
#include "views/slice/slice_geometry.h"

#include <QImage>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

// Colour tables of voxel values: grey[0..215] colour values 10..225,
// overlay[0..19] colour values 226..245.
struct AnatomicalColours {
    std::array<std::uint8_t, 216> greyR{}, greyG{}, greyB{};
    std::array<std::uint8_t, 20> overlayR{}, overlayG{}, overlayB{};
};

// The colour of one voxel value: 0..9 black, 10..225 the grey table
// (inverted above 10 when `invert`), 226..245 the overlay table, above white.
void vmrColor(const AnatomicalColours& c, int value, bool invert, int& r, int& g, int& b);
// The same for all 256 values, as opaque pixels.
std::array<QRgb, 256> vmrColorTable(const AnatomicalColours& c, bool invert);

struct MatchingPoint {
    float x = -1.0f;   // -1: no point
    float y = 0.0f;
    float z = 0.0f;
};

struct ThreePlaneInput {
    const std::uint8_t* primary = nullptr;     // dimX x dimY x dimZ, x fastest
    int dimX = 0, dimY = 0, dimZ = 0;
    const std::uint8_t* secondary = nullptr;   // dimX x dimY x secondaryDimZ, or null
    int secondaryDimZ = 0;
    int volume = 0;                            // 0 primary, 1 secondary
    VoxelPoint cross;                          // fixed coordinates of the planes
    int blendMode = 0;                         // secondary: 0 alone, 1 primary foreground, 2 primary outline
    bool arrangement2 = false;                 // transversal plane lower right
    AnatomicalColours colours;

    // Map colours laid over the voxels of the map box, weighted by mapOpacity
    // against the anatomical colour (null: no maps).
    const MapColourRule* maps = nullptr;
    float mapOpacity = 1.0f;

    // VOI marks (one VOI index per primary voxel, 255 none) laid over the
    // picture in the colours of the tables, weighted by markOpacity; unused
    // while `marks` is invalid or a table is missing.
    VolumeRef marks;
    const std::array<std::uint8_t, 256>* markRed = nullptr;
    const std::array<std::uint8_t, 256>* markGreen = nullptr;
    const std::array<std::uint8_t, 256>* markBlue = nullptr;
    float markOpacity = 0.6f;

    // Region outlines: regions in primary coordinates, shown on the plane
    // through `outlineCross`, one colour per region (white when missing).
    const std::vector<std::vector<ClusterVoxel>>* regions = nullptr;
    std::vector<QRgb> regionColours;
    VoxelPoint outlineCross;

    // Matching points (drawn when `markPoints`), in the volume's voxels.
    bool markPoints = false;
    std::vector<MatchingPoint> points;
    std::vector<QRgb> pointColours;
    bool targetPoints = false;                 // points of the target volume (z centred by the secondary)
    VoxelPoint markCross;
};

// The 2N x 2N picture, N the largest of dimX, dimY, dimZ; a null image when
// the chosen volume is missing or too small for its dimensions.
QImage renderThreePlanes(const ThreePlaneInput& in);
