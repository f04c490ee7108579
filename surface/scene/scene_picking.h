#pragma once
// The GL-free half of picking in a surface scene: reading the selection
// buffer, turning an unprojected point back into a mesh's own frame, the
// flood fill and the cut line over the vertex colour codes, the slice cross of
// a picked vertex and the status text that reports it.
//
//   PickEditState edit;                  // the view's paint and fill settings
//   int f = edit.fillCode(deleting);
//   floodFillRegion(mesh, scene.vertexTriangles(mesh), v, f, edit.fillParams(...));

#include "surface/mesh/mesh_topology.h"
#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The first name of the nearest hit record (smallest minimum depth, the
// earlier one on equal depths); records without names are skipped. -1 when
// `hits` is below 1 (none, or an overflow) or no record has a name. Records
// that would run past `bufferSize` entries end the reading.
int nearestHitName(const std::uint32_t* buffer, int bufferSize, int hits);

// The point the depth read-back found, in the drawn (mesh-relative) frame,
// taken back to the mesh's own coordinates: mirror undone, the mesh's display
// rotation undone about its centre, the centre added.
std::array<float, 3> unprojectedToMesh(const SurfaceMesh& mesh, const std::array<double, 3>& drawn, bool mirrorZ);
// The same without a mesh: the scene centre added (z subtracted when mirrored).
std::array<float, 3> unprojectedToScene(const std::array<float, 3>& centre, const std::array<double, 3>& drawn,
                                        bool mirrorZ);
// A depth read back over the background (1 with the usual GL_LESS clear, 0
// with GL_GREATER) means no surface.
bool depthHitsSurface(float depth, bool depthLess);

// The paint settings of a view and what each edit remembers.
struct PickEditState
{
    std::array<int, 5> pickHistory{-1, -1, -1, -1, -1};  // oldest first
    int cutPathEnd = -1;
    int paintColorIndex = 0;   // -1: the background (curvature) colour
    int nrOfPaintColors = 256;
    int fillType = 2;

    void remember(int vertex);
    // The code a fill or a cut writes: -1000 when deleting, else the paint code
    // of paintColorIndex, or 0 for the background.
    int fillCode(bool deleting) const;
};

struct FillParams
{
    int fillType = 2;
    int nrOfPaintColors = 256;
    bool deletedPassable = false;
    bool deleting = false;
    const std::vector<int>* patchMarks = nullptr;  // used when one per vertex; -1 = unmarked
};

// Flood fill from v with code f over the neighbour rings; returns the number
// of vertices recoloured (0 when f equals the start colour).
int floodFillRegion(SurfaceMesh& mesh, const VertexTrianglesTable& table, int v, int f, const FillParams& params);

struct CutTraceResult
{
    std::vector<int> coloured;  // vertices coloured, in order
    bool reachedTarget = false;
    bool capped = false;        // stopped at the trace capacity
};
inline constexpr int kCutTraceCapacity = 10000;
// Traces a cut line from `from` to `to` along triangle edges, greedily by the
// distance sum |to - n| + |n - c| (the later neighbour wins ties), colouring
// each chosen vertex with f; stops at `to`, when no neighbour qualifies, or
// after `capacity` steps.
CutTraceResult traceCutLine(SurfaceMesh& mesh, const VertexTrianglesTable& table, int from, int to, int f,
                            bool deleting, int capacity = kCutTraceCapacity);

// What an edit at a picked vertex did.
struct EditOutcome
{
    enum Kind { None, Filled, CutPoint, CutLine } kind = None;
    int changed = 0;
    bool capped = false;
};
struct EditModes
{
    bool fillColorMode = false, cutMeshMode = false, deletionModeOn = false;
    bool showDeletedInDeletionMode = true, showDeletedInPaintingMode = false;
    bool ctrl = false, shift = false;
    bool editing() const { return fillColorMode || cutMeshMode; }
};
// The fill or cut at v (v valid, the mode editing); updates the edit state
// and the mesh's deleted-region flag.
EditOutcome editAtVertex(SurfaceMesh& mesh, const VertexTrianglesTable& table, int v, PickEditState& edit,
                         const EditModes& modes, const std::vector<int>* patchMarks = nullptr);

// The slice cross of the anatomical volume at a vertex: linked coordinates
// when the mesh is linked, divided by the voxel sizes (1 when the first is
// negative), less the offsets, rounded half up and kept in the volume.
std::array<int, 3> crossForVertex(const SurfaceMesh& mesh, int v, const std::array<float, 3>& voxelSize,
                                  const std::array<int, 3>& offset, const std::array<int, 3>& extent);

// " Vertex: ...   Coords_CX = [...]   Normal_Flipped_CX = [...]" and, with
// one shown map value, "  SMP: ...".
QString vertexReportText(const SurfaceMesh& mesh, int v, std::optional<float> mapValue);
