#include "surface/alignment/vertex_search.h"

#include <cmath>

namespace {
void offer(NearestThree& best, int v, float d)
{
    if (d < best.distance[0]) {
        best.vertex = {v, best.vertex[0], best.vertex[1]};
        best.distance = {d, best.distance[0], best.distance[1]};
    } else if (d < best.distance[1]) {
        best.vertex = {best.vertex[0], v, best.vertex[1]};
        best.distance = {best.distance[0], d, best.distance[1]};
    } else if (d < best.distance[2]) {
        best.vertex[2] = v;
        best.distance[2] = d;
    }
}
}  // namespace

VertexSearch::VertexSearch(const SurfaceMesh& m)
{
    const size_t n = size_t(std::max(m.nrOfVertices, 0));
    if (!m.holdsMesh() || m.vertexX.size() < n || m.vertexY.size() < n || m.vertexZ.size() < n ||
        m.colorCodes.size() < n)
        return;
    m_n = int(n);
    m_x = m.vertexX.data();
    m_y = m.vertexY.data();
    m_z = m.vertexZ.data();
    m_deleted.resize(n);
    for (size_t v = 0; v < n; ++v)
        m_deleted[v] = m.colorCodes[v] < 0 ? 1 : 0;
    m_offsets.assign(n + 1, 0);
    const VertexNeighbors* rings = m.neighbors.get();
    const bool hasRings = rings && rings->neighborLists.size() >= qsizetype(n) && rings->neighborCounts.size() >= qsizetype(n);
    for (int v = 0; v < m_n; ++v) {
        if (hasRings) {
            const QVector<int>& ring = rings->ring(v);
            const int count = std::min<int>(rings->count(v), int(ring.size()));
            for (int k = 0; k < count; ++k)
                if (ring[k] >= 0 && ring[k] < m_n)
                    m_neighbours.push_back(ring[k]);
        }
        m_offsets[size_t(v) + 1] = int(m_neighbours.size());
    }
}

float VertexSearch::distance(int v, float x, float y, float z) const
{
    const float dx = m_x[v] - x, dy = m_y[v] - y, dz = m_z[v] - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The full searches skip the square root for vertices whose squared distance
// lies clearly above the current limit; the loose margin keeps every vertex
// that the exact comparison could take, so the results are the exact ones.
constexpr float kLooseMargin = 1.0001f;

int VertexSearch::nearest(float x, float y, float z) const
{
    int best = -1;
    float bestD = kNoVertexDistance, limit = bestD * bestD * kLooseMargin;
    for (int v = 0; v < m_n; ++v) {
        const float dx = m_x[v] - x, dy = m_y[v] - y, dz = m_z[v] - z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > limit)
            continue;
        const float d = std::sqrt(d2);
        if (d < bestD) {
            bestD = d;
            best = v;
            limit = bestD * bestD * kLooseMargin;
        }
    }
    return best;
}

NearestThree VertexSearch::nearestThree(float x, float y, float z) const
{
    NearestThree best;
    float limit = best.distance[2] * best.distance[2] * kLooseMargin;
    for (int v = 0; v < m_n; ++v) {
        const float dx = m_x[v] - x, dy = m_y[v] - y, dz = m_z[v] - z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > limit)
            continue;
        offer(best, v, std::sqrt(d2));
        limit = best.distance[2] * best.distance[2] * kLooseMargin;
    }
    return best;
}

const std::vector<int>& VertexSearch::gather(int start, int maxVertices, Marks& marks) const
{
    std::vector<int>& members = marks.members;
    // Searches from the same start (a vertex's neighbours one after another) share one gathering.
    if (start == marks.lastStart && maxVertices == marks.lastMaxVertices)
        return members;
    members.clear();
    marks.lastStart = -1;
    if (start < 0 || start >= m_n || maxVertices < 1)
        return members;
    marks.lastStart = start;
    marks.lastMaxVertices = maxVertices;
    if (marks.stamp.size() < size_t(m_n))
        marks.stamp.assign(size_t(m_n), 0);
    if (++marks.generation == 0) {
        std::fill(marks.stamp.begin(), marks.stamp.end(), 0);
        marks.generation = 1;
    }
    const unsigned gen = marks.generation;
    members.push_back(start);
    marks.stamp[size_t(start)] = gen;
    for (size_t i = 0; i < members.size() && int(members.size()) < maxVertices; ++i) {
        const int u = members[i];
        for (int k = m_offsets[size_t(u)]; k < m_offsets[size_t(u) + 1] && int(members.size()) < maxVertices; ++k) {
            const int w = m_neighbours[size_t(k)];
            if (marks.stamp[size_t(w)] == gen || m_deleted[size_t(w)])
                continue;
            marks.stamp[size_t(w)] = gen;
            members.push_back(w);
        }
    }
    return members;
}

int VertexSearch::nearestAround(int start, int maxVertices, float x, float y, float z, Marks& marks) const
{
    int best = -1;
    float bestD = kNoVertexDistance;
    for (int v : gather(start, maxVertices, marks)) {
        const float d = distance(v, x, y, z);
        if (d < bestD) {
            bestD = d;
            best = v;
        }
    }
    return best;
}

NearestThree VertexSearch::nearestThreeAround(int start, int maxVertices, float x, float y, float z,
                                              Marks& marks) const
{
    NearestThree best;
    for (int v : gather(start, maxVertices, marks))
        offer(best, v, distance(v, x, y, z));
    return best;
}
