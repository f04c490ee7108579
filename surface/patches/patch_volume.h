#pragma once
// Carries a patch of interest or a marked region of a mesh into the marks of
// the anatomical volume along the vertex normals (at the folded mesh's
// places when the mesh is linked to one): every sampled point q = p - n d
// for d = from, from + 1, ... <= to writes its value into the voxel
// (x + 0.5, y + 0.5, z + 0.5) truncated, inside the volume; 255 is unmarked.
//
//   std::vector<std::uint8_t> marks;
//   if (markPatchInVolume(mesh, k, {-1, 3}, {256, 256, 256}, marks)) defineVOI(...);

#include <array>
#include <cstdint>
#include <vector>

struct SurfaceMesh;

struct SamplingDepths {
    float from = -1.0f, to = 3.0f;
};

// Patch k (values k) of the mesh's store: triangles whose three corners are in
// the patch, seven points each. False when the mesh has no store, k is out
// of range or above 254, or memory runs out; marks are then as they were.
bool markPatchInVolume(const SurfaceMesh& mesh, int k, SamplingDepths depths, std::array<int, 3> dims,
                       std::vector<std::uint8_t>& marks);

// Paint entry entry's marked region (value entry): triangles whose first
// corner carries the entry's code, four points each. False for an entry
// outside 0..254 or no memory.
bool markRegionInVolume(const SurfaceMesh& mesh, int entry, SamplingDepths depths, std::array<int, 3> dims,
                        std::vector<std::uint8_t>& marks);
