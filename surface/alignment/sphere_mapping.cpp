#include "surface/alignment/sphere_mapping.h"

#include "surface/mesh/nearest_vertex.h"

namespace {

int fullSearch(const SurfaceMesh& target, const SurfaceMesh& source, int v)
{
    float d = kNoVertexDistance;
    return getNearestVertex(target, source.vertexX[size_t(v)], source.vertexY[size_t(v)], source.vertexZ[size_t(v)],
                            d, false);
}

// The walk from `seed` (whose entry is set) over source vertices whose entry
// is `unset`; every vertex met is queued once, in ring order.
// With `complete`, a vertex the bounded search finds nothing for is searched
// in full; false when that finds nothing either (its index in `failed`).
bool walkFrom(const SurfaceMesh& source, const SurfaceMesh& target, int seed, std::vector<int>& entries,
              std::vector<unsigned char>& queued, NeighbourhoodMarks& marks, bool complete, int& failed)
{
    const int n = source.nrOfVertices;
    std::vector<int> queue;
    queue.reserve(1024);
    queue.push_back(seed);
    queued[size_t(seed)] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int u = queue[head];
        const int start = entries[size_t(u)];
        const QVector<int>& ring = source.neighbors->neighborLists[u];
        const int count = source.neighbors->neighborCounts[u];
        for (int k = 0; k < count; ++k) {
            const int w = ring[k];
            if (w < 0 || w >= n || queued[size_t(w)])
                continue;
            queued[size_t(w)] = 1;
            queue.push_back(w);
            entries[size_t(w)] =
                start < 0 ? -1
                          : getNearestVertexInNeighborhood(target, source.vertexX[size_t(w)], source.vertexY[size_t(w)],
                                                           source.vertexZ[size_t(w)], start, kMappingSearchVertices,
                                                           false, marks);
            if (complete && entries[size_t(w)] < 0) {
                entries[size_t(w)] = fullSearch(target, source, w);
                if (entries[size_t(w)] < 0) {
                    failed = w;
                    return false;
                }
            }
        }
    }
    return true;
}

bool usable(const SurfaceMesh& m)
{
    const size_t n = size_t(std::max(m.nrOfVertices, 0));
    return m.holdsMesh() && m.nrOfVertices > 0 && m.vertexX.size() >= n && m.vertexY.size() >= n &&
           m.vertexZ.size() >= n && m.colorCodes.size() >= n && m.neighbors &&
           m.neighbors->neighborLists.size() >= qsizetype(n);
}

}  // namespace

void mapSphereToSphere(const SurfaceMesh& source, const SurfaceMesh& target, std::vector<int>& entries)
{
    entries.assign(size_t(std::max(source.nrOfVertices, 0)), -1);
    if (!usable(source) || !usable(target))
        return;
    std::vector<unsigned char> queued(entries.size(), 0);
    NeighbourhoodMarks marks;
    entries[0] = fullSearch(target, source, 0);
    int failed = -1;
    walkFrom(source, target, 0, entries, queued, marks, false, failed);
}

bool completeSphereMapping(const SurfaceMesh& source, const SurfaceMesh& target, std::vector<int>& entries,
                           QString& why)
{
    if (!usable(source) || !usable(target) || entries.size() != size_t(source.nrOfVertices)) {
        why = QStringLiteral("ERROR: The two spheres can not be mapped onto each other.");
        return false;
    }
    std::vector<unsigned char> queued(entries.size(), 0);
    for (size_t v = 0; v < entries.size(); ++v)
        queued[v] = entries[v] >= 0 ? 1 : 0;
    NeighbourhoodMarks marks;
    for (int v = 0; v < source.nrOfVertices; ++v) {
        if (queued[size_t(v)])
            continue;
        int failed = v;
        entries[size_t(v)] = fullSearch(target, source, v);
        if (entries[size_t(v)] < 0 || !walkFrom(source, target, v, entries, queued, marks, true, failed)) {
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
