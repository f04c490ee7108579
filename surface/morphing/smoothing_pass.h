#pragma once
// The morphing pass when smoothing alone moves the vertices (smoothing and
// inflation runs of a mesh without cut regions): the same positions as
// morphVertices, from neighbour rings laid out flat once per run, and no
// vertex normals read, so the engine computes those only where they are
// looked at (updates, step files, the end).
//
//   const FlatRings rings(mesh);
//   if (isPlainSmoothingPass(ctx, forces)) smoothVertices(rings, ctx, forces, b, e, nx, ny, nz, sums);
//
// On several threads the pass goes by a neighbourhood layout instead:
//
//   NeighbourhoodLayout layout(mesh, pool);
//   layout.take(mesh, 0, layout.size());
//   smoothSlots(layout, ctx, forces, s0, s1, nx, ny, nz, sums);  // nx null: the layout alone
//   layout.swapNext(); layout.give(mesh, 0, layout.size());

#include "surface/morphing/morphing_step.h"

#include <cstdint>
#include <memory>
#include <vector>

class WorkerPool;

struct FlatRings
{
    std::vector<int> offsets;     // vertex v's ring is neighbours[offsets[v] .. offsets[v + 1])
    std::vector<int> neighbours;
    FlatRings() = default;
    explicit FlatRings(const SurfaceMesh& mesh);
};

// The positions laid out by neighbourhood, for smoothing passes on several
// threads: slot i holds vertex order[i], the vertices taken slab by thin slab
// across the longest side of the mesh's box (in index order within a slab),
// and the rings name slots. An equal run of slots is a patch of the surface,
// so a thread that keeps its runs from pass to pass reads mostly positions it
// wrote itself; by vertex index every thread would read positions all over
// the mesh. The layout decides where positions are kept, never what they are.
struct NeighbourhoodLayout
{
    std::unique_ptr<int[]> order;                  // slot -> vertex
    std::unique_ptr<int[]> offsets;                // ring of slot i: neighbours[offsets[i] .. offsets[i + 1])
    std::unique_ptr<int[]> neighbours;
    std::unique_ptr<float[]> x, y, z;              // positions by slot
    std::unique_ptr<float[]> nextX, nextY, nextZ;  // a pass's new positions by slot
    std::unique_ptr<std::uint8_t[]> kept;          // 1: the slot's vertex is not deleted (code >= 0)

    // Empty (size 0) when a ring names no vertex of the mesh. Positions are
    // not set: take() them.
    NeighbourhoodLayout(const SurfaceMesh& mesh, WorkerPool& pool);
    int size() const { return m_size; }
    // Slots [first, end) take the mesh's positions and codes, or give their positions to it.
    void take(const SurfaceMesh& mesh, int first, int end);
    void give(SurfaceMesh& mesh, int first, int end) const;
    // After a pass: its new positions become the current ones.
    void swapNext();

private:
    int m_size = 0;
};

// smoothVertices for the vertices of slots [first, end): their new positions
// into the layout's next arrays and, when newX is given, at the vertices' own
// indices into newX/newY/newZ. Reads the layout's current positions and codes.
void smoothSlots(NeighbourhoodLayout& layout, const StepContext& c, const IterationForces& f, int first, int end,
                 float* newX, float* newY, float* newZ, StepSums& sums);

// True when morphVertices would move every vertex by its smoothing term
// alone for these forces (no other term, no cut border, no projection).
bool isPlainSmoothingPass(const StepContext& c, const IterationForces& f);

// morphVertices for such a pass over [first, end).
void smoothVertices(const FlatRings& rings, const StepContext& c, const IterationForces& f, int first, int end,
                    float* newX, float* newY, float* newZ, StepSums& sums);

// Whether the normals' recomputation could still change the mesh: a vertex
// without a usable neighbour pair is marked deleted there, or a stored normal
// is not finite (it would reach the positions). Runs then keep computing
// normals after every pass. Looks at the vertices on the pool when given one.
bool normalsMayChangeTheMesh(const SurfaceMesh& mesh, WorkerPool* pool = nullptr);
