#pragma once
// Region growing over 6-connected voxels in the byte volume from a seed
// within a value range and a box, and the one-voxel widening of a labelled
// region.
// Each voxel gets the label when it is pushed, so the label marks it visited.

#include "anatomy/volume_view.h"

#include <cstdint>
#include <vector>

// One entry of the growing's work stack: the coordinates of a labelled voxel
// whose neighbours are still to be visited (axes of at most 65536 voxels).
struct StackEntry {
    std::uint16_t x, y, z;
};

struct GrowSeed {
    int x = 0, y = 0, z = 0;
};

// Gives value to the seed (untested) and to every voxel reached through face
// neighbours whose value n != value lies in low..high, inside the box (margin
// 0). A popped voxel whose mask value exceeds maskThreshold keeps its label
// but spreads no further (mask may be null). Returns the number of voxels
// labelled, the seed included; -1 when the seed lies outside the volume
// (or an axis is longer than 65536).
// Throws std::bad_alloc when the stack cannot be had.
std::int64_t growRegionInVolume(const VolumeU8& volume, GrowSeed seed, int value, int low, int high,
                                const VoxelBox& box, const unsigned char* mask, int maskThreshold);

// Widens the region of value by one voxel (26 neighbours) into box voxels with
// values in low..high; every decision reads the volume as it was before the
// call. Throws std::bad_alloc when the copy cannot be had (volume unchanged).
void expandRegion(const VolumeU8& volume, int value, int low, int high, const VoxelBox& box);
