#include "surface/alignment/sphere_mapping.h"

#include "preprocessing/worker_pool.h"
#include "surface/alignment/vertex_search.h"

namespace {

// The breadth-first order from vertex 0 over the source rings, each vertex
// once, with the vertex that reached it and where each level begins.
struct WalkOrder
{
    std::vector<int> order, parent, levelStart;
};

WalkOrder walkOrder(const SurfaceMesh& source)
{
    const int n = source.nrOfVertices;
    WalkOrder w;
    w.order.reserve(size_t(n));
    w.parent.assign(size_t(n), -1);
    std::vector<int> level(size_t(n), -1);
    w.order.push_back(0);
    level[0] = 0;
    w.levelStart.push_back(0);
    for (size_t head = 0; head < w.order.size(); ++head) {
        const int u = w.order[head];
        const QVector<int>& ring = source.neighbors->ring(u);
        const int count = std::min<int>(source.neighbors->count(u), int(ring.size()));
        for (int k = 0; k < count; ++k) {
            const int v = ring[k];
            if (v < 0 || v >= n || level[size_t(v)] >= 0)
                continue;
            level[size_t(v)] = level[size_t(u)] + 1;
            if (level[size_t(v)] >= int(w.levelStart.size()))
                w.levelStart.push_back(int(w.order.size()));
            w.parent[size_t(v)] = u;
            w.order.push_back(v);
        }
    }
    w.levelStart.push_back(int(w.order.size()));
    return w;
}

// With `complete`, a vertex the bounded search finds nothing for is searched
// in full; false when that finds nothing either (its index in `failed`).
bool walkFrom(const SurfaceMesh& source, const VertexSearch& target, int seed, std::vector<int>& entries,
              std::vector<unsigned char>& queued, VertexSearch::Marks& marks, int& failed)
{
    const int n = source.nrOfVertices;
    std::vector<int> queue{seed};
    queued[size_t(seed)] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int u = queue[head];
        const int start = entries[size_t(u)];
        const QVector<int>& ring = source.neighbors->ring(u);
        const int count = std::min<int>(source.neighbors->count(u), int(ring.size()));
        for (int k = 0; k < count; ++k) {
            const int w = ring[k];
            if (w < 0 || w >= n || queued[size_t(w)])
                continue;
            queued[size_t(w)] = 1;
            queue.push_back(w);
            const float x = source.vertexX[size_t(w)], y = source.vertexY[size_t(w)], z = source.vertexZ[size_t(w)];
            int e = target.nearestAround(start, kMappingSearchVertices, x, y, z, marks);
            if (e < 0)
                e = target.nearest(x, y, z);
            if (e < 0) {
                failed = w;
                return false;
            }
            entries[size_t(w)] = e;
        }
    }
    return true;
}

bool usable(const SurfaceMesh& m)
{
    const size_t n = size_t(std::max(m.nrOfVertices, 0));
    return m.holdsMesh() && m.nrOfVertices > 0 && m.vertexX.size() >= n && m.vertexY.size() >= n &&
           m.vertexZ.size() >= n && m.colorCodes.size() >= n && m.neighbors &&
           m.neighbors->neighborLists.size() >= qsizetype(n) && m.neighbors->neighborCounts.size() >= qsizetype(n);
}

}  // namespace

void mapSphereToSphere(const SurfaceMesh& source, const SurfaceMesh& target, std::vector<int>& entries,
                       WorkerPool* pool)
{
    entries.assign(size_t(std::max(source.nrOfVertices, 0)), -1);
    if (!usable(source) || !usable(target))
        return;
    const VertexSearch search(target);
    const WalkOrder w = walkOrder(source);
    entries[0] = search.nearest(source.vertexX[0], source.vertexY[0], source.vertexZ[0]);
    // Every vertex of a level starts from its parent's counterpart, found one
    // level earlier: the levels are searched in order, each in parallel.
    const int pieces = pool ? pool->threads() : 1;
    std::vector<VertexSearch::Marks> marks(static_cast<size_t>(pieces));
    for (size_t l = 1; l + 1 < w.levelStart.size(); ++l) {
        const int first = w.levelStart[l], count = w.levelStart[l + 1] - first;
        auto searchRange = [&](int piece, int b, int e) {
            for (int i = b; i < e; ++i) {
                const int v = w.order[size_t(first + i)];
                const int start = entries[size_t(w.parent[size_t(v)])];
                entries[size_t(v)] = start < 0 ? -1
                                               : search.nearestAround(start, kMappingSearchVertices,
                                                                      source.vertexX[size_t(v)],
                                                                      source.vertexY[size_t(v)],
                                                                      source.vertexZ[size_t(v)], marks[size_t(piece)]);
            }
        };
        if (!pool || count < 256) {
            searchRange(0, 0, count);
            continue;
        }
        pool->run(pieces, [&](int p0, int p1) {
            for (int p = p0; p < p1; ++p)
                searchRange(p, int(qint64(count) * p / pieces), int(qint64(count) * (p + 1) / pieces));
        });
    }
}

bool completeSphereMapping(const SurfaceMesh& source, const SurfaceMesh& target, std::vector<int>& entries,
                           QString& why)
{
    if (!usable(source) || !usable(target) || entries.size() != size_t(source.nrOfVertices)) {
        why = QStringLiteral("ERROR: The two spheres can not be mapped onto each other.");
        return false;
    }
    const VertexSearch search(target);
    std::vector<unsigned char> queued(entries.size(), 0);
    for (size_t v = 0; v < entries.size(); ++v)
        queued[v] = entries[v] >= 0 ? 1 : 0;
    VertexSearch::Marks marks;
    for (int v = 0; v < source.nrOfVertices; ++v) {
        if (queued[size_t(v)])
            continue;
        int failed = v;
        entries[size_t(v)] = search.nearest(source.vertexX[size_t(v)], source.vertexY[size_t(v)], source.vertexZ[size_t(v)]);
        if (entries[size_t(v)] < 0 || !walkFrom(source, search, v, entries, queued, marks, failed)) {
            why = QStringLiteral("ERROR: The spheres do not overlap: vertex %1 has no vertex of the other sphere "
                                 "nearer than 1000.")
                      .arg(failed);
            return false;
        }
    }
    return true;
}

QString checkMappingForResampling(const SceneSphereMapping& m, const SurfaceMesh& mesh0, const SurfaceMesh& mesh1)
{
    if (m.isEmpty())
        return QStringLiteral("INFO: No mapping established. Load a mapping (.SMM) file and then apply this function.");
    if (m.firstMesh != 0 || m.firstCount != mesh0.nrOfVertices || m.secondCount != mesh1.nrOfVertices ||
        m.entries.size() != size_t(mesh0.nrOfVertices))
        return QStringLiteral("ERROR: The sphere-to-sphere mapping does not lead from mesh 1 to mesh 2.");
    for (int t : m.entries)
        if (t < 0 || t >= mesh1.nrOfVertices)
            return QStringLiteral("ERROR: Referenced vertex \"%1\" does not exist in mesh 2 !").arg(t);
    return {};
}

void resampleMeshOntoMapping(SurfaceMesh& mesh0, const SurfaceMesh& mesh1, const std::vector<int>& entries,
                             bool longEdgeRule, float maxEdge)
{
    for (int i = 0; i < mesh0.nrOfVertices; ++i) {
        const size_t t = size_t(entries[size_t(i)]), k = size_t(i);
        mesh0.vertexX[k] = mesh1.vertexX[t];
        mesh0.vertexY[k] = mesh1.vertexY[t];
        mesh0.vertexZ[k] = mesh1.vertexZ[t];
        mesh0.colorCodes[k] = mesh1.colorCodes[t];
    }
    if (!longEdgeRule)
        return;
    const float limit = maxEdge * maxEdge;
    auto tooLong = [&](int a, int b) {
        const float dx = mesh0.vertexX[size_t(a)] - mesh0.vertexX[size_t(b)];
        const float dy = mesh0.vertexY[size_t(a)] - mesh0.vertexY[size_t(b)];
        const float dz = mesh0.vertexZ[size_t(a)] - mesh0.vertexZ[size_t(b)];
        return dx * dx + dy * dy + dz * dz > limit;
    };
    std::vector<int>& code = mesh0.colorCodes;
    for (int t = 0; t < mesh0.nrOfTriangles; ++t) {
        const int a = mesh0.triangles[size_t(3 * t)], b = mesh0.triangles[size_t(3 * t + 1)],
                  c = mesh0.triangles[size_t(3 * t + 2)];
        if (code[size_t(a)] >= 0 && code[size_t(b)] >= 0 && tooLong(a, b))
            code[size_t(a)] = -1;
        if (code[size_t(a)] >= 0 && code[size_t(c)] >= 0 && tooLong(c, a))
            code[size_t(c)] = -1;
        if (code[size_t(b)] >= 0 && code[size_t(c)] >= 0 && tooLong(b, c))
            code[size_t(b)] = -1000;
    }
}
