#pragma once
// Ball dilation and erosion, the partial undo of an erosion, the removal of
// dilation maxima, 6-connected components with the largest one, and the
// combination with a mask volume placed by offsets.
// Operations that read an unchanged copy throw std::bad_alloc when the copy
// cannot be had; the volume is then unchanged.

#include "anatomy/volume_view.h"

#include <array>
#include <cstdint>
#include <vector>

class WorkerPool;

struct VoxelOffset {
    int dx = 0, dy = 0, dz = 0;
};

// Offsets with each component in -r..r and length <= r (single precision),
// dx outermost, dz innermost.
std::vector<VoxelOffset> ballOffsets(int radius);

// Voxels with x, y, z in r + 1 .. dim - r - 2 get value when a ball voxel of
// the unchanged volume is >= threshold (dilation) or < threshold (erosion);
// the outer layers stay. The erosion writes mark into marks (may be null)
// wherever it changes a voxel that was >= threshold. pool may be null.
void dilateVolume(const VolumeU8& volume, int value, int threshold, int radius, WorkerPool* pool);
void erodeVolume(const VolumeU8& volume, int value, int threshold, int radius, unsigned char* marks, int mark,
                 WorkerPool* pool);

// One layer: voxels (1 .. dim - 2) marked with mark and not holding value get
// value when one of their 26 neighbours held value before the call.
void undoErosionForSegment(const VolumeU8& volume, int value, const unsigned char* marks, int mark);

// Box voxels (margin 1) >= threshold that are at least the largest of their 26
// neighbours and have at most 4 zero neighbours become 0; returns how many.
std::int64_t removeDilationMaxima(const VolumeU8& volume, int threshold, const VoxelBox& box, WorkerPool* pool);

// Labels the 6-connected components of value: labels[i] is 0 where the volume
// does not hold value, else the component number 1, 2, ... in scan order.
// Returns the number of the largest component (the first of equal ones), or -1
// when value does not occur.
int labelComponents(const VolumeU8& volume, std::int32_t* labels, int value);
// Keeps the largest component of value as value, every other voxel 0; returns
// its size, or -1 (volume unchanged) when value does not occur.
std::int64_t keepLargestComponent(const VolumeU8& volume, int value);

// A byte volume placed in the frame of the document by its offsets.
struct PlacedVolume {
    VolumeU8 volume;
    std::array<int, 3> offset{};
};
// For every anatomical voxel the mask value m at (x + offset - mask offset) (0
// outside the mask): merge writes m where low <= m <= high; intersect writes 0
// where m < low or m > high.
void combineWithMask(const PlacedVolume& anatomy, const PlacedVolume& mask, int low, int high, bool intersect);
