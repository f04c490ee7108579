#pragma once
// Cutting an inflated hemisphere open for flattening: the path cut between
// two vertices, the two flood fills, the automatic medial and relaxation cuts
// at standard positions (found on the linked folded mesh), the five painted
// unfolding regions, and the parameter set and plane projection of flattening.
//
//   CutSettings cut;  cut.deleteOnCut = true;
//   cutFromTo(mesh, scene.vertexTriangles(mesh), cut, a, b);

#include "surface/mesh/mesh_topology.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/scene/morphing_parameters.h"

#include <array>
#include <cstdint>
#include <vector>

class SurfaceScene;

// The drawing settings the cuts and fills follow.
struct CutSettings
{
    bool deleteOnCut = false;  // cuts and fills delete (-1000) instead of paint
    int paintIndex = -1;       // -1: the background colour (code 0)
    int nrOfPaintColors = 256;
    int fillMode = 2;          // 1: the seed's colour pair only; 2: through all but regions and patches
    bool allowDeleted = false; // the fill may cross deleted vertices (cut/fill mode with deleted regions shown)
    // Per-vertex patch index (255 none) of the mesh's patch store; fill mode 2 keeps to 255.
    const std::vector<std::uint8_t>* patchIndex = nullptr;
    // Calcarine vertices (-1 unused) and whether they replace the standard calcarine cut.
    std::array<int, 5> calcarine{-1, -1, -1, -1, -1};
    bool useCalcarine = false;

    int fillCode() const { return deleteOnCut ? -1000 : (paintIndex == -1 ? 0 : 10000 + 2 * paintIndex); }
};

inline constexpr int kMaxCutPathLength = 10000;

enum class CutResult { Reached, Stuck, TooLong, Refused };

// Marks a greedy path of triangle edges from `from` toward `to` with the fill
// code. Vertices outside -1 .. V-1 are refused; -1 cuts nothing; from == to
// marks that vertex alone; a path of 10000 vertices stops there (with a message).
// `path`, when given, receives the marked vertices in order.
CutResult cutFromTo(SurfaceMesh& mesh, const VertexTrianglesTable& table, const CutSettings& s, int from, int to,
                    std::vector<int>* path = nullptr);
// Stack flood fill from the seed with the fill code under the fill-mode rules.
void spreadFrom(SurfaceMesh& mesh, const VertexTrianglesTable& table, const CutSettings& s, int seed);
// The fill of the glass-brain construction: a packed colour code (unless
// deleting) or the fill code; never reaches a vertex already holding it.
void spreadToFillMesh(SurfaceMesh& mesh, const CutSettings& s, int seed, int code);

// Standard cut points, in voxels of one hemisphere (x mirrored about 128 for the other).
struct AutoCutTable
{
    std::array<std::array<float, 3>, 26> a;
    std::array<std::array<float, 3>, 24> b;
};
const AutoCutTable& standardCutTable();
// +1 when the mean z of the mesh (the left-right voxel axis) is above 128, else -1.
float hemisphereSide(const SurfaceMesh& mesh);

// Deletes (-1000) every kept vertex outside the largest piece of triangles
// whose corners are all kept (joined by their edges), and logs what went;
// the count deleted.
int keepLargestPiece(SurfaceMesh& mesh);
// The automatic cut of the scene's current (inflated, linked) mesh, which
// leaves one piece; false, the mesh as it was, when a loop point could not
// be found or the cuts would leave no vertex (said in a box).
bool autoCutInflatedCortexMesh(SurfaceScene& scene, CutSettings& s);
// Paints the five unfolding regions (paint indices 0 to 4); their borders
// pass over the vertices the cut deleted and leave them deleted.
bool autoDefineUnfoldingRegions(SurfaceScene& scene, CutSettings& s);

// The flattening parameter set; recomputes and twice smooths the curvature colours.
void prepareUnfoldingMode(MorphingParameters& p, CutSettings& s, SurfaceMesh* mesh);
// z = 128 for every vertex.
void projectMeshOnXYPlane(SurfaceMesh& mesh);
// Moves the mesh's centroid to (128, 128, 128), makes that the sphere centre
// and returns the mean radius (also both radius parameters); -1 for no mesh.
float centerMorphedHemisphere(SurfaceMesh* mesh, MorphingParameters& p);
