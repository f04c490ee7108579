#pragma once
// The staircase surface of a segmented volume: every face of a border voxel
// (value 235) that touches the outside (below 100) becomes a square of two
// triangles wound into the object; corners are shared between faces; every
// vertex gets its ring of edge neighbours (or, extended, edge neighbours and
// opposite square corners in turn). Mesh = (voxel index + offset) x voxel size.

#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <cstdint>

struct ReconstructionVolume
{
    const std::uint8_t* voxels = nullptr;  // columns fastest, then rows, then slices
    int columns = 0, rows = 0, slices = 0;
    float voxelX = 1, voxelY = 1, voxelZ = 1;  // a negative x size means unknown: 1, 1, 1
    int offsetX = 0, offsetY = 0, offsetZ = 0;
    int framingCube = 256;
    bool talairachMillimetres = false;
};

inline constexpr std::uint8_t kBorderValue = 235;

// Builds the mesh into `mesh` (type 1 with extended rings, else 0; centre by
// the volume's rule; codes 0; normals computed). False with the reason when
// the working data can not be had.
bool reconstructSurfaceMesh(const ReconstructionVolume& volume, bool extendedNeighbors, SurfaceMesh& mesh,
                            QString& why);

struct EdgeStatistics
{
    int count = 0;
    double mean = 0;
    float maxEdgeLength = 0, minEdgeLength = 1000;
    int maxFrom = -1, maxTo = -1, minFrom = -1, minTo = -1;
};
// Every ring edge once (j >= i) between vertices that are not deleted; the
// mean is 0 when there is no edge.
EdgeStatistics computeAverageSegmentLength(const SurfaceMesh& mesh);
// "// # edges: %1, mean length: %2, range: %3 - %4"
QString edgeStatisticsLine(const EdgeStatistics& stats);
