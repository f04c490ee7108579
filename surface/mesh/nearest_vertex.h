#pragma once
// Nearest-vertex searches and the relations between a mesh and the
// anatomical volume. Distances are Euclidean in single precision; every
// search starts at 1000, so a vertex farther away is never found. Among equal
// distances the vertex met first wins (lowest index for whole-mesh searches).
// Mesh coordinates = (voxel index + offset) x voxel size, x along columns,
// y along rows, z along slices.

#include "surface/mesh/surface_mesh.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr float kNoVertexDistance = 1000.0f;

struct NearestThree
{
    std::array<int, 3> vertex{-1, -1, -1};
    std::array<float, 3> distance{kNoVertexDistance, kNoVertexDistance, kNoVertexDistance};
};

// Takes vertex v at distance d into the three nearest when strictly nearer
// than one of them (the earlier vertex keeps a tie).
void offerNearest(NearestThree& best, int v, float d);

// One query each, by a linear scan; many queries over coordinates that stay
// unchanged go through NearestVertexFinder (vertex_index.h), same answers.
// With `useLinked` and no linked coordinates: -1 and `distance` untouched.
int getNearestVertex(const SurfaceMesh& mesh, float x, float y, float z, float& distance, bool useLinked);
// With `useLinked` the linked coordinates when present, else the mesh's own.
NearestThree getNearestThreeVertices(const SurfaceMesh& mesh, float x, float y, float z, bool useLinked);

// Visited marks of the neighbourhood searches, kept by a caller that
// searches many times so that no call allocates or clears a whole-mesh array.
struct NeighbourhoodMarks
{
    std::vector<unsigned> stamp;
    unsigned generation = 0;
    std::vector<int> members;
};

// The same among at most `maxVertices` vertices reached breadth first from
// `startVertex` over the rings, skipping deleted vertices (the start always
// counts). The colour codes are not touched.
int getNearestVertexInNeighborhood(const SurfaceMesh& mesh, float x, float y, float z, int startVertex,
                                   int maxVertices, bool useLinked, NeighbourhoodMarks& marks);
NearestThree getNearestThreeVerticesInNeighborhood(const SurfaceMesh& mesh, float x, float y, float z,
                                                   int startVertex, int maxVertices, bool useLinked,
                                                   NeighbourhoodMarks& marks);

// True when the mean z of the vertices is not above 128.
bool isLeftHemisphere(const SurfaceMesh& mesh);

struct IntBox
{
    int minX = 10000, maxX = -10000, minY = 10000, maxY = -10000, minZ = 10000, maxZ = -10000;
    // Widens the box by a point rounded to the nearest integer (halves up).
    void add(float x, float y, float z);
};
// Widens the box by every non-deleted vertex (linked coordinates when linked).
void addMeshToBox(const SurfaceMesh& mesh, IntBox& box);

struct VolumeGrid
{
    std::uint8_t* voxels = nullptr;
    int dimX = 0, dimY = 0, dimZ = 0;  // columns, rows, slices
    float voxelX = 1, voxelY = 1, voxelZ = 1;  // a negative x size means unknown: 1, 1, 1
    float offsetX = 0, offsetY = 0, offsetZ = 0;
};
// Marks the corners, centroid and three sub-centroids of every intact
// triangle in the volume with `value` (235, the border value).
void projectMeshIntoVolume(const SurfaceMesh& mesh, VolumeGrid& volume, std::uint8_t value = 235);
