#pragma once
// The smoothing and edge-length terms of a morphing step, the reference edge
// lengths they compare against, area matching with the folded mesh and the
// distortion colours. The per-vertex terms read positions from a snapshot and
// write only their outputs, so workers call them for disjoint vertices at once.
//
//   LengthTermContext c{mesh, snapshotOf(mesh), &table, refs, average, 0.0, true};
//   double s[3]; if (computeDiffLength(c, v, s)) ...

#include "surface/mesh/mesh_topology.h"
#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <cstdint>
#include <vector>

// Reference lengths of the edges of the folded mesh: row v holds the lengths
// from v to its neighbours in ring order (one row per vertex, any length).
class ReferenceLengths : public MeshAttachment
{
public:
    int rowSize(int v) const { return int(m_offsets[size_t(v) + 1] - m_offsets[size_t(v)]); }
    float at(int v, int j) const { return m_lengths[m_offsets[size_t(v)] + size_t(j)]; }
    int nrOfVertices() const { return m_offsets.empty() ? 0 : int(m_offsets.size()) - 1; }
    // Builds the rows from rings and the folded coordinates (both of n vertices).
    void build(const VertexNeighbors& rings, int n, const float* x, const float* y, const float* z);

private:
    std::vector<std::uint64_t> m_offsets;
    std::vector<float> m_lengths;
};

// The mesh's table when it has one that fits it, else null.
const ReferenceLengths* referenceLengthsOf(const SurfaceMesh& mesh);

struct Positions
{
    const float* x = nullptr;
    const float* y = nullptr;
    const float* z = nullptr;
};
inline Positions positionsOf(const SurfaceMesh& m) { return {m.vertexX.data(), m.vertexY.data(), m.vertexZ.data()}; }

struct LengthTermContext
{
    const SurfaceMesh& mesh;
    Positions p;                                  // the snapshot
    const VertexTrianglesTable* triangles = nullptr;  // needed when the mesh has deleted vertices
    const ReferenceLengths* reference = nullptr;  // needed when not in average-length mode
    double averageLength = 0;
    double borderControl = 0;
    bool useAverageLength = true;
};

// Smoothing displacement: the mean neighbour offset; at a cut border only
// valid triangle edges count, blended with a spring to the average length.
// False when no neighbour counted.
bool computeDiffLength(const LengthTermContext& c, int v, double out[3]);
// Edge-length displacement toward the average or the reference length; adds
// each reference-mode edge once (v < neighbour) to the distortion sum and count.
void computeLengthForce(const LengthTermContext& c, int v, double& meanLength, double out[3], double& distortionSum,
                        int& distortionCount);
// What computeLengthForce adds in reference mode to the distortion sum and
// count for vertex v, without the force: its edges to higher neighbours.
void addLengthDistortion(const LengthTermContext& c, int v, double& distortionSum, int& distortionCount);
// True when moving v by scale * move shortens its mean edge below meanLength.
bool isLengthReduced(const LengthTermContext& c, int v, double meanLength, const double move[3], double scale);

// Area of the triangles whose corners are all valid, from the given positions.
double meshArea(const SurfaceMesh& mesh, Positions p);
// Scales the mesh about its centre in 10 passes toward the linked mesh's area
// and shows the areas in the status line; says so when there is no link.
void adjustAreaToRef(SurfaceMesh& mesh);

// Reference lengths from the linked (folded) mesh file's rings and the mesh's
// linked coordinates. The file is read whole and checked; on any failure the
// old table stays and false is returned (messages unless `quiet` where allowed).
bool loadAndComputeMeshDistances(const QString& fileName, SurfaceMesh& mesh, bool quiet);

// Codes 1010..1019 by the mean relative length deviation of each valid vertex.
// False (with a message) without the reference-mesh switch or a table.
bool colorCodeLengthDistortion(SurfaceMesh& mesh, bool referenceMeshSwitch);
