/*
 * Computes unit vertex normals from the neighbour rings, derives a two-class colouring from
 * positions and normals, and smooths that colouring by vote. The normals have to be current before
 * the colouring reads them, and the colouring has to be done before smoothing has anything to even
 * out. Parallel passes split the vertices into ranges, and a range writes only the entries of its
 * own vertices. New colour codes are collected in a copy that replaces the old ones when all
 * ranges are done, so no vertex sees a half-updated neighbourhood. A mesh without neighbour rings
 * is left as it is.
 */
#include "surface/mesh/mesh_normals.h"

#include "preprocessing/worker_pool.h"
#include "surface/mesh/color_codes.h"

#include <cmath>
#include <functional>

namespace {

// The bodies of reduceToUnit and calcNormal, inlined into the loops below.
inline void unitLength(float v[3])
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Dividing by 1 instead of 0 keeps NaN out of the sums that a triangle without area takes part
    // in.
    if (length == 0.0f)
        length = 1.0f;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

inline void unitNormal(const float v[3][3], float out[3])
{
    // Rows are corners, columns are axes. The corner order decides the sign: (0,0,0), (1,0,0),
    // (0,1,0) gives (0,0,1), and swapping two corners gives (0,0,-1).
    const float a[3] = {v[0][0] - v[1][0], v[0][1] - v[1][1], v[0][2] - v[1][2]};
    const float b[3] = {v[1][0] - v[2][0], v[1][1] - v[2][1], v[1][2] - v[2][2]};
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    unitLength(out);
}

}  // namespace

void reduceToUnit(float v[3])
{
    unitLength(v);
}

void calcNormal(const float v[3][3], float out[3])
{
    unitNormal(v, out);
}

namespace {

// The work gets half-open ranges [first, end) and must cope with several of them running at once.
// Small meshes and single threads run as one range in the calling thread, where starting workers
// would not pay. Without a shared pool, one is built for this call alone.
void forVertices(int n, int threads, const std::function<void(int, int)>& work, WorkerPool* shared = nullptr)
{
    if (shared && shared->threads() > 1 && n >= 4096) {
        shared->run(n, work);
        return;
    }
    if (threads < 2 || n < 4096) {
        work(0, n);
        return;
    }
    WorkerPool pool(threads);
    pool.run(n, work);
}

// Vertex v's normal from its ring, stored in the mesh; false (the normal left
// as it was) when no pair of the ring counts.
bool storeRingNormal(SurfaceMesh& m, int v)
{
    const int* codes = m.colorCodes.data();
    const QVector<int>& ring = m.neighbors->ring(v);
    const int n = m.neighbors->count(v);
    float sum[3] = {0, 0, 0};
    int used = 0;
    float tri[3][3];
    tri[0][0] = m.vertexX[v];
    tri[0][1] = m.vertexY[v];
    tri[0][2] = m.vertexZ[v];
    for (int k = 0; k < n; ++k) {
        // The ring is closed by the modulo: three neighbours give the pairs 0-1, 1-2 and 2-0. A
        // deleted neighbour removes both pairs it belongs to.
        const int a = ring[k], b = ring[(k + 1) % n];
        if (codes[a] < 0 || codes[b] < 0)
            continue;
        tri[1][0] = m.vertexX[a];
        tri[1][1] = m.vertexY[a];
        tri[1][2] = m.vertexZ[a];
        tri[2][0] = m.vertexX[b];
        tri[2][1] = m.vertexY[b];
        tri[2][2] = m.vertexZ[b];
        float normal[3];
        // Each triangle normal has unit length before it is added, so large and small triangles
        // weigh the same.
        unitNormal(tri, normal);
        sum[0] += normal[0];
        sum[1] += normal[1];
        sum[2] += normal[2];
        ++used;
    }
    if (n == 0 || used == 0)
        return false;
    for (float& s : sum)
        s /= float(used);
    // A mean of unit vectors is shorter than 1 unless they agree: (1,0,0) and (0,1,0) average to
    // (0.5,0.5,0) with length 0.707, so it is scaled up again.
    unitLength(sum);
    m.normalX[v] = sum[0];
    m.normalY[v] = sum[1];
    m.normalZ[v] = sum[2];
    return true;
}

// First ring, then the rings of its members, without repeats (v itself comes
// in through the second ring); members must pass `take`. At most `limit` entries.
template <typename Take>
void collectNeighbourhood(const SurfaceMesh& m, int v, Take take, size_t limit, std::vector<int>& out)
{
    out.clear();
    auto add = [&](int u) {
        // The limit is tested first, so a full list costs no further predicate calls or duplicate
        // searches.
        if (out.size() >= limit || !take(u))
            return;
        for (int w : out)
            if (w == u)
                return;
        out.push_back(u);
    };
    const QVector<int>& ring = m.neighbors->ring(v);
    const int n = m.neighbors->count(v);
    for (int k = 0; k < n; ++k)
        add(ring[k]);
    // The count is frozen before the second ring is appended. Only accepted members of the first
    // ring are expanded, and the search never goes a third ring out.
    const size_t first = out.size();
    for (size_t i = 0; i < first && out.size() < limit; ++i) {
        const int u = out[i];
        const QVector<int>& second = m.neighbors->ring(u);
        for (int k = 0; k < m.neighbors->count(u) && out.size() < limit; ++k)
            add(second[k]);
    }
}

void computeVertexNormalsOn(SurfaceMesh& m, int threads, WorkerPool* pool)
{
    if (!m.holdsMesh() || !m.neighbors)
        return;
    const int nV = m.nrOfVertices;
    // Vertices that lose every pair become deleted, which changes the pairs of
    // later vertices: the first pass tells whether that happens at all.
    std::vector<unsigned char> lost(size_t(nV), 0);
    // No codes are written during this pass, so all threads judge the pairs by the same set of
    // deleted vertices. Losses are only noted in separate bytes.
    forVertices(
        nV, threads,
        [&](int first, int end) {
        for (int v = first; v < end; ++v)
            if (m.colorCodes[v] >= 0 && !storeRingNormal(m, v))
                lost[v] = 1;
        },
        pool);
    bool anyLost = false;
    for (unsigned char l : lost)
        anyLost = anyLost || l;
    if (!anyLost)
        return;
    // Rare: deletions take effect in vertex order, as for one pass.
    for (int v = 0; v < nV; ++v) {
        // Each vertex is judged with the deletions made before it in this loop. If vertex 5 is
        // lost here, vertex 9 no longer counts it, while vertex 3 was computed with it still
        // present.
        if (m.colorCodes[v] >= 0 && !storeRingNormal(m, v)) {
            m.normalX[v] = m.normalY[v] = m.normalZ[v] = 0.0f;
            m.colorCodes[v] = colorcode::kNoNormal;
        }
    }
}
}  // namespace

void computeVertexNormals(SurfaceMesh& m, int threads)
{
    computeVertexNormalsOn(m, threads, nullptr);
}

void computeVertexNormals(SurfaceMesh& m, WorkerPool& pool)
{
    computeVertexNormalsOn(m, pool.threads(), &pool);
}

void computeConvexConcaveColors(SurfaceMesh& m, int threads)
{
    if (!m.holdsMesh() || !m.neighbors)
        return;
    const size_t n = size_t(m.nrOfVertices);
    // The linked positions only with their normals: both are read below.
    const bool linked = m.linkedMeshOn && m.linkedX.size() >= n && m.linkedY.size() >= n && m.linkedZ.size() >= n &&
                        m.linkedNormalX.size() >= n && m.linkedNormalY.size() >= n && m.linkedNormalZ.size() >= n;
    // Codes and rings still come from this mesh, so the linked arrays must number their vertices
    // in the same way.
    const float* px = linked ? m.linkedX.data() : m.vertexX.data();
    const float* py = linked ? m.linkedY.data() : m.vertexY.data();
    const float* pz = linked ? m.linkedZ.data() : m.vertexZ.data();
    const float* nx = linked ? m.linkedNormalX.data() : m.normalX.data();
    const float* ny = linked ? m.linkedNormalY.data() : m.normalY.data();
    const float* nz = linked ? m.linkedNormalZ.data() : m.normalZ.data();
    const int nV = m.nrOfVertices;
    // Starting from a copy lets skipped vertices keep their codes.
    std::vector<int> result(m.colorCodes.begin(), m.colorCodes.begin() + nV);
    const int* codes = m.colorCodes.data();
    forVertices(nV, threads, [&](int first, int end) {
        std::vector<int> hood;
        hood.reserve(100);
        for (int v = first; v < end; ++v) {
            const int code = codes[v];
            if (code < 0)
                continue;
            collectNeighbourhood(m, v, [&](int u) { return codes[u] >= 0; }, 100, hood);
            if (hood.empty()) {
                result[v] = colorcode::kConvex;
                continue;
            }
            float d1 = 0, d2 = 0;
            for (int u : hood) {
                // Compares the mean distance to the neighbours (d1) with the mean distance between
                // the tips of the normals (d2). Inward normals converge under a bulge, so d1 = 2.0
                // and d2 = 1.8 means convex. In a hollow they spread apart. Parallel normals on a
                // flat patch give equal means and count as concave.
                const double dx = double(px[u]) - px[v], dy = double(py[u]) - py[v], dz = double(pz[u]) - pz[v];
                d1 += float(std::sqrt(dx * dx + dy * dy + dz * dz));
                const double ex = (double(px[u]) + nx[u]) - (double(px[v]) + nx[v]);
                const double ey = (double(py[u]) + ny[u]) - (double(py[v]) + ny[v]);
                const double ez = (double(pz[u]) + nz[u]) - (double(pz[v]) + nz[v]);
                d2 += float(std::sqrt(ex * ex + ey * ey + ez * ez));
            }
            d1 /= float(hood.size());
            d2 /= float(hood.size());
            const bool paint = isPaintCode(code);
            if (d2 >= d1)
                result[v] = paint ? (code % 2 == 0 ? code + 1 : code) : colorcode::kConcave;
            else
                result[v] = paint ? (code % 2 == 1 ? code - 1 : code) : colorcode::kConvex;
        }
    });
    std::copy(result.begin(), result.end(), m.colorCodes.begin());
}

void smoothCurvatureColors(SurfaceMesh& m, int threads)
{
    if (!m.holdsMesh() || !m.neighbors)
        return;
    const int nV = m.nrOfVertices;
    // This points at the live codes, which stay unchanged until the final copy, so all votes refer
    // to the state before the pass.
    const int* old = m.colorCodes.data();
    // Vertices with other codes neither vote nor change.
    auto votes = [](int c) { return c == colorcode::kConvex || c == colorcode::kConcave || isPaintCode(c); };
    std::vector<int> result(old, old + nV);
    forVertices(nV, threads, [&](int first, int end) {
        std::vector<int> hood;
        hood.reserve(64);
        for (int v = first; v < end; ++v) {
            const int code = old[v];
            if (!votes(code))
                continue;
            collectNeighbourhood(m, v, [&](int u) { return votes(old[u]); }, 9999, hood);
            if (hood.empty())
                continue;
            int concave = code == colorcode::kConvex ? 0 : 1;
            int convex = 1 - concave;
            for (int u : hood) {
                // Parity serves plain and paint codes alike, because convex is 0, concave is 1,
                // and paint codes follow the same even and odd rule.
                if (old[u] % 2 == 0)
                    ++convex;
                else
                    ++concave;
            }
            const bool paint = isPaintCode(code);
            if (concave > convex)
                result[v] = paint ? (code | 1) : colorcode::kConcave;
            else
                result[v] = paint ? (code & ~1) : colorcode::kConvex;
        }
    });
    std::copy(result.begin(), result.end(), m.colorCodes.begin());
}
