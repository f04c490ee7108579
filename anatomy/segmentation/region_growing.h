#pragma once
// Region growing over 6-connected voxels: in the byte volume from a seed
// within a value range and a box, in a 32-bit label array (component
// labelling), and the one-voxel widening of a labelled region.
// Each voxel gets the label when it is pushed, so the label marks it visited.

#include "anatomy/volume_view.h"

#include <cstdint>
#include <vector>

struct GrowSeed {
    int x = 0, y = 0, z = 0;
};

// Gives value to the seed (untested) and to every voxel reached through face
// neighbours whose value n != value lies in low..high, inside the box (margin
// 0). A popped voxel whose mask value exceeds maskThreshold keeps its label
// but spreads no further (mask may be null). Returns the number of voxels
// labelled, the seed included; -1 when the seed lies outside the volume.
// Throws std::bad_alloc when the stack cannot be had.
std::int64_t growRegionInVolume(const VolumeU8& volume, GrowSeed seed, int value, int low, int high,
                                const VoxelBox& box, const unsigned char* mask, int maskThreshold);

// The same in a label array of the given dimensions, over the whole array,
// without mask; `stack` is the caller's reusable work list.
std::int64_t growRegionInLabels(std::int32_t* labels, int dimX, int dimY, int dimZ, GrowSeed seed, int value,
                                int low, int high, std::vector<std::uint32_t>& stack);

// Widens the region of value by one voxel (26 neighbours) into box voxels with
// values in low..high; every decision reads the volume as it was before the
// call. Throws std::bad_alloc when the copy cannot be had (volume unchanged).
void expandRegion(const VolumeU8& volume, int value, int low, int high, const VoxelBox& box);
