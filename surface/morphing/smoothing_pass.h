#pragma once
// The morphing pass when smoothing alone moves the vertices (smoothing and
// inflation runs of a mesh without cut regions): the same positions as
// morphVertices, from neighbour rings laid out flat once per run, and no
// vertex normals read, so the engine computes those only where they are
// looked at (updates, step files, the end).
//
//   const FlatRings rings(mesh);
//   if (isPlainSmoothingPass(ctx, forces)) smoothVertices(rings, ctx, forces, b, e, nx, ny, nz, sums);

#include "surface/morphing/morphing_step.h"

#include <vector>

struct FlatRings
{
    std::vector<int> offsets;     // vertex v's ring is neighbours[offsets[v] .. offsets[v + 1])
    std::vector<int> neighbours;
    FlatRings() = default;
    explicit FlatRings(const SurfaceMesh& mesh);
};

// True when morphVertices would move every vertex by its smoothing term
// alone for these forces (no other term, no cut border, no projection).
bool isPlainSmoothingPass(const StepContext& c, const IterationForces& f);

// morphVertices for such a pass over [first, end).
void smoothVertices(const FlatRings& rings, const StepContext& c, const IterationForces& f, int first, int end,
                    float* newX, float* newY, float* newZ, StepSums& sums);

// Whether the normals' recomputation could still change the mesh: a vertex
// without a usable neighbour pair is marked deleted there, or a stored normal
// is not finite (it would reach the positions). Runs then keep computing
// normals after every pass.
bool normalsMayChangeTheMesh(const SurfaceMesh& mesh);
