#pragma once
// Intensities and segmentation labels of the 8-bit anatomical volume: 0 is
// empty, 1..225 intensities, 226..255 labels. Marking, counting and the
// rewriting of a volume from a component label array.

#include "anatomy/volume_view.h"

#include <cstdint>

// Voxels of the whole volume with low <= v <= high.
std::int64_t countVoxelsInRange(const VolumeU8& volume, int low, int high);
// Inside the box (margin 0) every voxel with low <= v <= high gets the low byte of value.
void markVoxelsInRange(const VolumeU8& volume, int value, int low, int high, const VoxelBox& box);
// Every voxel of the box (margin 0) gets the low byte of value.
void markVoxelsInBox(const VolumeU8& volume, int value, const VoxelBox& box);
// Rewrites every voxel from the labels: label == wanted gives value (with
// invert: a positive label other than wanted gives value), all else 0.
// Returns the number of voxels that got the value.
std::int64_t markComponent(const VolumeU8& volume, const std::int32_t* labels, int wanted, int value, bool invert);
// 11..225 become 235 - v, every other value becomes 10.
void invertIntensity(const VolumeU8& volume);
