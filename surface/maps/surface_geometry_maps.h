#pragma once
// Descriptive surface maps from the geometry of a mesh: curvature (how much
// the two-ring neighbourhood spreads when every vertex moves one unit along
// its normal) and cortical thickness, traced through a gradient field from
// the vertex outward and inward until the intensity crosses its levels.
//
//   SurfaceMap c = curvatureMap(mesh, true, true, set.smpNrOfMaps(), pool);

#include "surface/maps/surface_map_block.h"

#include <array>
#include <cstdint>
#include <vector>

class WorkerPool;

// The curvature map (positions and normals of the linked mesh when asked
// and present); deleted vertices get 0.
SurfaceMap curvatureMap(const SurfaceMesh& mesh, bool useFolded, bool greyColors, int index,
                        WorkerPool* pool = nullptr);

// A gradient field on a grid: three component maps, an intensity map, the
// first grid point and the extents per axis (x fastest).
struct GradientGrid {
    const float* g[3] = {nullptr, nullptr, nullptr};
    const float* intensity = nullptr;
    std::array<int, 3> start{0, 0, 0};
    std::array<int, 3> extent{0, 0, 0};
};

struct ThicknessSetup {
    std::array<float, 3> voxelSize{1, 1, 1};   // negative x: 1, 1, 1
    std::array<int, 3> offset{0, 0, 0};
    bool trilinear = true;
};

// Length of the two traces from grid point p0 (0 when either fails or
// leaves the grid, or runs 1000 steps), in millimetres.
float corticalThicknessAt(const GradientGrid& grid, const ThicknessSetup& setup, const std::array<float, 3>& p0);

// Thickness along the inward normal through a byte volume (x fastest): the
// depth d = 0.1, 0.3, ... up to 6.0 at which the trilinear sample first
// rounds below minIntensity, 6.1 when none does. With `marks` (one byte per
// voxel) the voxel nearest to each stopping point gets 225.
SurfaceMap corticalThicknessAlongNormals(const SurfaceMesh& mesh, const std::uint8_t* volume, int dimX, int dimY,
                                         int dimZ, int minIntensity, bool useFolded, int index,
                                         std::vector<std::uint8_t>* marks);

// The thickness map of every vertex (deleted ones too).
SurfaceMap corticalThicknessMap(const SurfaceMesh& mesh, const GradientGrid& grid, const ThicknessSetup& setup,
                                bool useFolded, int index, WorkerPool* pool = nullptr);

// One streamline from `start` (grid coordinates) down the gradient field:
// steps of 0.2 / voxelSizeX (0.2 when that is not positive) along -G until
// the intensity falls to its lower level (62.5 trilinear, 50 nearest), at
// most 1000 steps. Trilinear: normalised steps, the points from the start
// up to the last one above the level; it ends where the gradient vanishes
// or its cell leaves the grid. Nearest: raw steps, the points after the
// start up to and including the one at the level; it ends where a sample
// leaves the grid.
std::vector<std::array<float, 3>> streamlineFromGradients(const GradientGrid& grid, const std::array<float, 3>& start,
                                                          float voxelSizeX, bool trilinear);
