#include "surface/alignment/vertex_search.h"

#include <cmath>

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
    m_whole = std::make_unique<NearestVertexFinder>(m_x, m_y, m_z, m_n);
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

int VertexSearch::nearest(float x, float y, float z) const
{
    float d = kNoVertexDistance;
    return m_whole ? m_whole->nearest(x, y, z, d) : -1;
}

NearestThree VertexSearch::nearestThree(float x, float y, float z) const
{
    return m_whole ? m_whole->nearestThree(x, y, z) : NearestThree{};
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
        offerNearest(best, v, distance(v, x, y, z));
    return best;
}
