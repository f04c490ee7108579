#pragma once
// Work on the border of a segment: marking, the repair of edge and corner
// contacts before surface reconstruction, dilation that never joins separate
// parts, smoothing, side labelling along gradients and neighbour means.
// Inside means value >= threshold; a border voxel is an inside voxel with an
// outside face neighbour. Operations with a working copy or list throw
// std::bad_alloc before changing anything.

#include "anatomy/volume_view.h"

#include <cstdint>

// Border voxels of the box (margin 1), found before any is marked, get value.
void highlightBorder(const VolumeU8& volume, int value, int threshold, const VoxelBox& box);

struct BorderRepair {
    int passes = 0;        // passes that made corrections
    int corrections = 0;   // voxels removed
};
// Inside voxels of the box (margin 1) get value; border voxels touching
// another inside voxel only along an edge or at a corner are removed (0),
// pass after pass (at most 100); then every border voxel becomes 235.
BorderRepair prepareBorder(const VolumeU8& volume, int value, int threshold, const VoxelBox& box);

// One layer of outside face neighbours of border voxels (box margin 2) gets
// value, unless adding one would join the segment to an inside voxel it does
// not yet touch.
void dilateBorderSafely(const VolumeU8& volume, int value, int threshold, const VoxelBox& box);

struct CheckedDilation {
    int threshold = 240, low = 0, value = 240;
    const unsigned char* intensity = nullptr;   // border voxels dilate only when their intensity is in range
    int intensityLow = 0, intensityHigh = 255;
    unsigned char* marks = nullptr;             // refused candidates get 226 here
    bool exact = false;                         // border voxels hold exactly the threshold
    bool labelsInside = false;                  // every label (226..255) counts as inside
};
void dilateBorderChecked(const VolumeU8& volume, const CheckedDilation& d);

// Labels 226..239 and 241..255 of the box 0..xTo, 0..yTo, 0..zTo become 240;
// then passes layers of checked dilation, the layers from the third on only
// from border voxels whose gradient magnitude is at most maxGradient.
void dilateTowardsCSF(const VolumeU8& volume, int threshold, int value, int low, const unsigned char* gradientMagnitude,
                      int maxGradient, int passes, int xTo, int yTo, int zTo);

// Inside voxels get insideValue, border voxels move by the sign of the mean
// offset of the border voxels around them beyond distance (the old position
// takes its inner neighbour's value, the new one movedValue), lone border
// voxels become 0. Returns the number of border voxels moved or removed.
std::int64_t smoothBorder(const VolumeU8& volume, int borderValue, int threshold, int insideValue, float distance,
                          const VoxelBox& box, int movedValue);

// Seeds insideValue and outsideValue on both sides of every edge voxel along
// its gradient, grows them for passes steps with the edges as walls, then
// inside voxels with more than 10 outside voxels around become outside.
void labelSidesFromGradients(const VolumeU8& volume, int edgeValue, int insideValue, int outsideValue, int passes,
                             const float* gx, const float* gy, const float* gz);

// Mean intensity, rounded half up, of the voxels of the cube of the radius
// around (x, y, z) whose label lies in low..high; 0 when there is none.
int meanIntensityOfLabelledNeighbours(const VolumeU8& labels, const unsigned char* intensity, int x, int y, int z,
                                      int radius, int low, int high);
