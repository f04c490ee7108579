#pragma once
// Reduces a mesh to a target vertex count by collapsing edges, cheapest first:
// by the area-weighted quadric error of the collapse target ("Smallest shape
// change") or by edge length ("Smallest edge length"). Rings and triangles
// stay consistent through every collapse; at the end the kept vertices and
// triangles are renumbered in place.
//
// Works on a copy: the mesh is replaced only when the run completes, so a run
// that stops on its triangle-list limit leaves the mesh as it was.

#include "foundation/3dmath/quadric.h"
#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <vector>

struct DecimationResult
{
    bool completed = false;   // false: the mesh is unchanged (why says why)
    int collapses = 0;
    int nonReciprocalLinks = 0;
    int removedNonTriangleEdges = 0;
    QString why;
};

// Area-weighted plane quadrics of every triangle, summed at its corners.
void initializeQuadrics(const SurfaceMesh& mesh, std::vector<Quadric>& quadrics);

// `target` must be below the vertex count. A completed run releases what is
// attached to the old vertices (releaseVertexAttachments: maps, time course,
// strips, link, ...); a run that does not complete leaves them.
DecimationResult decimateMesh(SurfaceMesh& mesh, int target, bool byShapeChange);

// The proposed name of a decimated mesh: "<base>_D20k.srf", "<base>_D12345.srf".
QString decimatedMeshName(const QString& meshFileName, int target);
// The suffix alone: "_D80k.srf" for 80000, "_D1500.srf" for 1500.
QString decimatedNameSuffix(int target);
// A name with everything from its last "_D" on replaced by the suffix (all of
// it when it holds no "_D"), as the name field follows the target count.
QString suggestedDecimatedName(const QString& name, int target);
// The fewest vertices a decimated mesh keeps; a mesh needs more than this.
inline constexpr int kMinDecimatedVertices = 100;
// The dialog's proposed target: a third of the vertices, or 80000 above 100000.
int proposedDecimationTarget(int nrOfVertices);
