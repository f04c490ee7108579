#pragma once
// Parallel slices cut out of an anatomical volume and painted as the slice
// view shows them (anatomy, then marks, then map colours), for saving as an
// AMR slice-image project. The colour functions come in from the caller, so
// the painting is tested without a view.
//
//   ResliceColours colours;
//   colours.base = vmrColorTable(shownColours, false);
//   std::vector<QImage> slices = reslicedSliceImages({vmr, 256, 256, 256}, 25, 5.0f, 1, colours);

#include "views/slice/map_colour.h"

#include <QImage>
#include <QRgb>

#include <array>
#include <functional>
#include <vector>

// Orientation codes: 1 axial (fixed Y; image x = Z, image y = X), 2 coronal
// (fixed X; Z by Y), 3 sagittal (fixed Z; X by Y).
enum ResliceOrientation { kResliceAxial = 1, kResliceCoronal = 2, kResliceSagittal = 3 };

struct ResliceVolume {
    const unsigned char* voxels = nullptr;   // dimZ slices of dimY rows of dimX bytes
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
};

struct ResliceColours {
    std::array<QRgb, 256> base{};   // colour of each voxel value (getVMRColor, not inverted)
    // Mark colour at a voxel (r < 0: none); empty: marks are not painted.
    std::function<MapColour(int x, int y, int z)> mark;
    float markOpacity = 0.6f;
    // Map colour at a voxel over the colour below it (r < 0: none); empty: maps are not painted.
    std::function<MapColour(int x, int y, int z, int r, int g, int b)> map;
    float mapOpacity = 1.0f;
    bool mapsOnlyOnNonZeroVoxels = false;
};

// Length of the fixed axis of an orientation (DimY, DimX or DimZ); 0 for another code.
int resliceAxisLength(const ResliceVolume& volume, int orientation);

// Positions of nrOfSlices slices along an axis of `length` voxels: the step is
// sliceDistance truncated, the first lies at length/2 - (nrOfSlices/2) * step,
// each is limited to 0..length-1. Empty for a count below 1.
std::vector<int> reslicedSlicePositions(int length, int nrOfSlices, float sliceDistance);

// top * a + below * (1 - a) + 0.5, truncated and limited to 0..255.
int blendColourChannel(int top, int below, float a);

// The painted slice at `position` along the fixed axis, opaque RGB32; null for
// an unknown orientation, a position outside the axis or a missing volume.
QImage reslicedSliceImage(const ResliceVolume& volume, int orientation, int position, const ResliceColours& colours);

// All slices; every entry is null for an unknown orientation.
std::vector<QImage> reslicedSliceImages(const ResliceVolume& volume, int nrOfSlices, float sliceDistance,
                                        int orientation, const ResliceColours& colours);
