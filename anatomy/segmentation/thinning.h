#pragma once
// Topology-preserving thinning of a segment (skeletonisation and one skin
// layer) with its two local tests, and the filling of enclosed holes.

#include "anatomy/volume_view.h"

// Number of 6-connected background components, among the 19 positions of a
// 3x3x3 block without corners (y slowest; centre 9, faces 2, 6, 8, 10, 12, 16),
// that touch a face position. flags[i] is 1 for background.
int countBackgroundComponents(const int* flags);

// Plane test of deleting (x, y, z) in the unit direction (dx, dy, dz): both
// coordinate planes through the voxel that contain the direction must hold at
// least one other segment voxel, and no segment voxel of a plane may be
// isolated within it.
bool checkPlanesSimple(const VolumeU8& volume, int x, int y, int z, int dx, int dy, int dz, int value);

// Deletes (sets to newValue) segment voxels whose removal keeps the topology,
// in sub-passes -x, +x, -y, +y, -z, +z. Skeletonisation repeats up to 10
// iterations over the voxels without a lower face neighbour; skinning makes
// one iteration over those with one. Throws std::bad_alloc before any change.
void skeletonizeSegment(const VolumeU8& volume, int value, int newValue);
void erodeOneSkinLayer(const VolumeU8& volume, int value, int newValue);

// Every voxel not 6-connected to the largest background region (voxels of
// 0..225 and 245) becomes value; the background keeps its values.
// Throws std::bad_alloc with the volume unchanged.
void fillHoles(const VolumeU8& volume, int value);
