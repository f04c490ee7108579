/*
 * Runs smoothing-only passes through one shared kernel, smoothEach, either by vertex index over
 * FlatRings or by slot over a NeighbourhoodLayout. On the slot path the constructor fixes the
 * order and the rings, take loads positions and codes, smoothSlots fills the next arrays, swapNext
 * makes them current and give writes them to the mesh. isPlainSmoothingPass tells whether the
 * kernel may stand in for morphVertices, and normalsMayChangeTheMesh whether normals must still be
 * computed after each pass. The arithmetic has to match the full rule, or results would depend on
 * the path taken.
 */
#include "surface/morphing/smoothing_pass.h"

#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Must keep the same limits as the test in morphing_step.cpp, otherwise a vertex at the edge of
// the box would move in one pass and stay in the other.
bool insideBox(float v) { return v > -1.0e8f && v < 1.0e8f && int(v) >= -1000 && int(v) < 1000; }

}  // namespace

// Offsets are running totals: rings of 3, 2 and 4 neighbours give 0, 3, 5, 9. Without neighbour
// data all offsets stay 0, so each ring is empty and smoothing moves nothing.
FlatRings::FlatRings(const SurfaceMesh& m)
{
    const int n = std::max(m.nrOfVertices, 0);
    offsets.assign(size_t(n) + 1, 0);
    if (!m.neighbors)
        return;
    size_t total = 0;
    for (int v = 0; v < n; ++v)
        total += size_t(std::max(m.neighbors->count(v), 0));
    neighbours.reserve(total);
    for (int v = 0; v < n; ++v) {
        const QVector<int>& ring = m.neighbors->ring(v);
        for (int j = 0; j < m.neighbors->count(v); ++j)
            neighbours.push_back(ring[j]);
        offsets[size_t(v) + 1] = int(neighbours.size());
    }
}

// Negates the term switches of morphVertices. The mesh must also have no deleted regions, because
// smoothEach averages a whole ring without looking at the neighbours' codes.
bool isPlainSmoothingPass(const StepContext& c, const IterationForces& f)
{
    const MorphingParameters& p = c.p;
    const bool findSurface = f.surfaceFinding != 0 && !p.inflationMode && !p.sphereMode && !p.smoothingMode &&
                             !p.unfoldingMode && !p.distortionCorrection;
    const bool lengthTerm = f.distortion != 0 && !p.smoothingMode;
    return c.mesh.noDeletedRegions && !findSurface && !lengthTerm && !p.unfoldingMode &&
           !(p.alignmentMode && f.alignment != 0) && !(p.sphereMode && f.sphere != 0) && !p.sphereProjection;
}

// A counting sort by slab: count per chunk and slab, turn the counts into start slots, place the
// vertices, then translate the rings. An early return leaves m_size at 0, by which callers
// recognise an unusable layout.
NeighbourhoodLayout::NeighbourhoodLayout(const SurfaceMesh& m, WorkerPool& pool)
{
    const int n = std::max(m.nrOfVertices, 0);
    if (n == 0 || !m.neighbors || m.neighbors->neighborCounts.size() < n || m.neighbors->neighborLists.size() < n ||
        m.vertexX.size() < size_t(n) || m.vertexY.size() < size_t(n) || m.vertexZ.size() < size_t(n))
        return;
    const VertexNeighbors& rings = *m.neighbors;
    // Fixed chunks of the vertices, one per thread, so that the order does
    // not depend on which thread takes which.
    const int chunks = std::clamp(pool.threads(), 1, n);
    // 10 vertices in 3 chunks start at 0, 3 and 6 and end at 10. The product is 64-bit because n *
    // c can exceed an int.
    auto chunkStart = [&](int c) { return int(std::int64_t(n) * c / chunks); };
    auto byChunk = [&](const std::function<void(int)>& work) {
        pool.run(chunks, [&](int first, int end) {
            for (int c = first; c < end; ++c)
                work(c);
        });
    };
    // The box of the finite positions.
    std::vector<std::array<float, 6>> boxes(static_cast<size_t>(chunks));
    byChunk([&](int c) {
        std::array<float, 6> box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (int v = chunkStart(c); v < chunkStart(c + 1); ++v) {
            const float p[3] = {m.vertexX[size_t(v)], m.vertexY[size_t(v)], m.vertexZ[size_t(v)]};
            for (int k = 0; k < 3; ++k)
                if (std::isfinite(p[k])) {
                    box[size_t(k)] = std::min(box[size_t(k)], p[k]);
                    box[size_t(k) + 3] = std::max(box[size_t(k) + 3], p[k]);
                }
        }
        boxes[size_t(c)] = box;
    });
    std::array<float, 6> box = boxes[0];
    for (const auto& b : boxes)
        for (int k = 0; k < 3; ++k) {
            box[size_t(k)] = std::min(box[size_t(k)], b[size_t(k)]);
            box[size_t(k) + 3] = std::max(box[size_t(k) + 3], b[size_t(k) + 3]);
        }
    // Thin slabs across the box's longest side, a few dozen vertices each.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (box[size_t(k) + 3] - box[size_t(k)] > box[size_t(axis) + 3] - box[size_t(axis)])
            axis = k;
    const std::vector<float>& along = axis == 0 ? m.vertexX : axis == 1 ? m.vertexY : m.vertexZ;
    // 100,000 vertices give 3,125 slabs. The upper limit, reached at about 2.1 million vertices,
    // bounds the count table, which holds one row of slabs per chunk.
    const int slabs = std::clamp(n / 32, 1, 1 << 16);
    const double lo = box[size_t(axis)], extent = double(box[size_t(axis) + 3]) - lo;
    // A box without extent, or without a finite position, gets scale 0, which sends the vertices
    // to slab 0 instead of dividing by zero.
    const double scale = extent > 0 ? slabs / extent : 0;
    const std::unique_ptr<int[]> slabOf = std::make_unique_for_overwrite<int[]>(size_t(n));
    // Per chunk: how many vertices fall in each slab, then where its first one goes.
    std::vector<int> at(size_t(chunks) * size_t(slabs), 0);
    byChunk([&](int c) {
        int* count = at.data() + size_t(c) * size_t(slabs);
        for (int v = chunkStart(c); v < chunkStart(c + 1); ++v) {
            const double t = (double(along[size_t(v)]) - lo) * scale;
            // The vertex at the far end yields t == slabs and belongs in the last slab. With lo
            // -50, extent 100 and 200 slabs, position 0 goes to slab 100 and position 50 to slab
            // 199.
            const int s = t >= 0 && t < slabs ? int(t) : t >= slabs ? slabs - 1 : 0;  // NaN: slab 0
            slabOf[size_t(v)] = s;
            ++count[s];
        }
    });
    int next = 0;
    // Slabs outside, chunks inside: within a slab the lower chunk, which has the lower vertex
    // indices, comes first, so the order is the same for any thread count. Counts {3, 1} and {2,
    // 4} of two chunks give starts {0, 5} and {3, 6}.
    for (int s = 0; s < slabs; ++s)
        for (int c = 0; c < chunks; ++c) {
            int& a = at[size_t(c) * size_t(slabs) + size_t(s)];
            const int count = a;
            a = next;
            next += count;
        }
    // Each vertex to its slot; the ring sizes by slot (a size the ring does
    // not hold, or an entry that names no vertex, leaves the layout empty).
    order = std::make_unique_for_overwrite<int[]>(size_t(n));
    const std::unique_ptr<int[]> slotOf = std::make_unique_for_overwrite<int[]>(size_t(n));
    offsets = std::make_unique_for_overwrite<int[]>(size_t(n) + 1);
    std::atomic<bool> bad{false};
    byChunk([&](int c) {
        int* place = at.data() + size_t(c) * size_t(slabs);
        for (int v = chunkStart(c); v < chunkStart(c + 1); ++v) {
            // Each chunk advances its own counters through slot ranges that do not overlap, so the
            // writes need no lock.
            const int i = place[slabOf[size_t(v)]]++;
            order[size_t(i)] = v;
            slotOf[size_t(v)] = i;
            const int count = rings.count(v);
            if (count < 0 || count > rings.ring(v).size())
                bad = true;
            // Holds the ring's size for now, one place up; the running sum below turns the sizes
            // into offsets.
            offsets[size_t(i) + 1] = count;
        }
    });
    if (bad) {
        order.reset();
        return;
    }
    offsets[0] = 0;
    for (int i = 0; i < n; ++i)
        offsets[size_t(i) + 1] += offsets[size_t(i)];
    neighbours = std::make_unique_for_overwrite<int[]>(size_t(offsets[size_t(n)]));
    // A separate pass, since a ring may name a vertex of any chunk and slotOf must be complete
    // before it is read.
    runOnPool(&pool, n, [&](int first, int end) {
        for (int v = first; v < end; ++v) {
            const int i = slotOf[size_t(v)];
            const int* ring = rings.ring(v).constData();
            int* out = neighbours.get() + offsets[size_t(i)];
            for (int k = 0, count = offsets[size_t(i) + 1] - offsets[size_t(i)]; k < count; ++k) {
                const int u = ring[k];
                if (u < 0 || u >= n) {
                    bad = true;
                    // Ends only this range; the others may go on, and the test after the run
                    // discards the layout.
                    return;
                }
                out[k] = slotOf[size_t(u)];
            }
        }
    });
    if (bad) {
        order.reset();
        return;
    }
    for (std::unique_ptr<float[]>* a : {&x, &y, &z, &nextX, &nextY, &nextZ})
        *a = std::make_unique_for_overwrite<float[]>(size_t(n));
    kept = std::make_unique_for_overwrite<std::uint8_t[]>(size_t(n));
    // Set last, so that a size above 0 means all arrays exist.
    m_size = n;
}

// order names each vertex once, so separate slot ranges can be taken or given at the same time.
// Codes are copied here as well: a vertex deleted later still moves until the next take.
void NeighbourhoodLayout::take(const SurfaceMesh& m, int first, int end)
{
    for (int i = first; i < end; ++i) {
        const size_t v = size_t(order[size_t(i)]);
        x[size_t(i)] = m.vertexX[v];
        y[size_t(i)] = m.vertexY[v];
        z[size_t(i)] = m.vertexZ[v];
        kept[size_t(i)] = m.colorCodes[v] >= 0;
    }
}

// Writes positions only; the codes and normals of the mesh are left alone.
void NeighbourhoodLayout::give(SurfaceMesh& m, int first, int end) const
{
    for (int i = first; i < end; ++i) {
        const size_t v = size_t(order[size_t(i)]);
        m.vertexX[v] = x[size_t(i)];
        m.vertexY[v] = y[size_t(i)];
        m.vertexZ[v] = z[size_t(i)];
    }
}

// Exchanges pointers without copying. All slots must have gone through smoothSlots first, or
// leftovers of an earlier pass would become current positions.
void NeighbourhoodLayout::swapNext()
{
    x.swap(nextX);
    y.swap(nextY);
    z.swap(nextZ);
}

namespace {

// Where a pass reads: the mesh's arrays by vertex (slot = vertex), or a
// layout's by slot.
struct ByVertex
{
    const float *x, *y, *z;
    const int *offsets, *ring, *codes;
    int vertex(int i) const { return i; }
    bool kept(int i) const { return codes[i] >= 0; }
};

// Has the same member names as ByVertex, so that the template serves both. Ring entries are slots
// here, and only vertex() leads back to a mesh index.
struct BySlot
{
    const float *x, *y, *z;
    const int *offsets, *ring, *order;
    const std::uint8_t* kept_;
    int vertex(int i) const { return order[i]; }
    bool kept(int i) const { return kept_[i] != 0; }
};

// The smoothing move of slots [first, end) of `in`: each new position, when
// the arrays are given, at its vertex into newX/newY/newZ and at its slot
// into slotX/slotY/slotZ.
template <typename In>
void smoothEach(const In& in, double ws, int first, int end, float* newX, float* newY,
                float* newZ, float* slotX, float* slotY, float* slotZ, StepSums& sums)
{
    const float* x = in.x;
    const float* y = in.y;
    const float* z = in.z;
    const int* offsets = in.offsets;
    const int* ring = in.ring;
    // Starts from the caller's value, so several ranges can share one StepSums one after the
    // other.
    double maxMove = sums.maxMove;
    for (int i = first; i < end; ++i) {
        const int v = in.vertex(i);
        const float fx = x[i], fy = y[i], fz = z[i];
        // Deleted vertices and those outside the box keep this old position but are still written
        // out.
        float ox = fx, oy = fy, oz = fz;
        if (in.kept(i) && insideBox(fx) && insideBox(fy) && insideBox(fz)) {
            const double px = fx, py = fy, pz = fz;
            const int b = offsets[i], e = offsets[i + 1];
            double dx = 0, dy = 0, dz = 0;
            // An empty ring would divide 0 by 0; its vertex stays in place instead.
            if (ws != 0 && e > b) {
                double sx = 0, sy = 0, sz = 0;
                for (int k = b; k < e; ++k) {
                    const int nb = ring[k];
                    // Neighbours are read from the old positions, never from this pass's results.
                    // For a vertex at 0 with neighbours at 1, 2 and 6 the mean difference is 3,
                    // and weight 0.5 moves it by 1.5.
                    sx += x[nb] - px;
                    sy += y[nb] - py;
                    sz += z[nb] - pz;
                }
                const double n = e - b;
                // Divide first, then scale: the other order can round differently.
                dx = ws * (sx / n);
                dy = ws * (sy / n);
                dz = ws * (sz / n);
            }
            // As in the full rule, where the zero terms are added after the
            // smoothing term: a negative zero becomes a positive one.
            dx = dx + 0.0;
            dy = dy + 0.0;
            dz = dz + 0.0;
            ox = float(px + dx);
            oy = float(py + dy);
            oz = float(pz + dz);
            maxMove = std::max(maxMove, std::fabs(dx) + std::fabs(dy) + std::fabs(dz));
        }
        // These arrays go by mesh vertex, the slot arrays by slot. A null first pointer skips its
        // whole set of three.
        if (newX) {
            newX[v] = ox;
            newY[v] = oy;
            newZ[v] = oz;
        }
        if (slotX) {
            slotX[i] = ox;
            slotY[i] = oy;
            slotZ[i] = oz;
        }
    }
    sums.maxMove = maxMove;
}

}  // namespace

// The rings must come from the same mesh as the context, since offsets and entries are used
// unchecked.
void smoothVertices(const FlatRings& rings, const StepContext& c, const IterationForces& f, int first, int end,
                    float* newX, float* newY, float* newZ, StepSums& sums)
{
    const ByVertex in{c.terms.p.x, c.terms.p.y, c.terms.p.z, rings.offsets.data(), rings.neighbours.data(),
                      c.mesh.colorCodes.data()};
    smoothEach(in, f.smoothing, first, end, newX, newY, newZ, nullptr, nullptr, nullptr,
               sums);
}

// Ignores the context: positions and codes come from the layout, so the mesh itself may lag behind
// until give is called.
void smoothSlots(NeighbourhoodLayout& l, const StepContext&, const IterationForces& f, int first, int end,
                 float* newX, float* newY, float* newZ, StepSums& sums)
{
    const BySlot in{l.x.get(), l.y.get(), l.z.get(), l.offsets.get(), l.neighbours.get(), l.order.get(), l.kept.get()};
    smoothEach(in, f.smoothing, first, end, newX, newY, newZ, l.nextX.get(),
               l.nextY.get(), l.nextZ.get(), sums);
}

bool normalsMayChangeTheMesh(const SurfaceMesh& m, WorkerPool* pool)
{
    const int n = m.nrOfVertices;
    // Without neighbours or complete normals nothing can be ruled out, so the answer is the
    // cautious one.
    if (!m.neighbors || m.normalX.size() < size_t(n) || m.normalY.size() < size_t(n) || m.normalZ.size() < size_t(n))
        return true;
    std::atomic<bool> may{false};
    runOnPool(pool, n, [&](int first, int end) {
        // The relaxed load only serves to stop early; missing another thread's find costs time,
        // not correctness.
        for (int v = first; v < end && !may.load(std::memory_order_relaxed); ++v) {
            if (!std::isfinite(m.normalX[size_t(v)]) || !std::isfinite(m.normalY[size_t(v)]) ||
                !std::isfinite(m.normalZ[size_t(v)])) {
                may = true;
                return;
            }
            // Comes after the finiteness test, so a deleted vertex with a bad normal still counts.
            if (m.colorCodes[size_t(v)] < 0)
                continue;
            const QVector<int>& ring = m.neighbors->ring(v);
            const int count = m.neighbors->count(v);
            bool usable = false;
            // Pairs wrap around: a ring of 4 tries (0,1), (1,2), (2,3) and (3,0). An empty ring
            // leaves usable false and makes the answer true.
            for (int k = 0; k < count && !usable; ++k)
                usable = m.colorCodes[size_t(ring[k])] >= 0 && m.colorCodes[size_t(ring[(k + 1) % count])] >= 0;
            if (!usable) {
                may = true;
                return;
            }
        }
    });
    return may;
}
