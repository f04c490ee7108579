/*
 * Builds a compact table of the triangles at each vertex and answers edge questions by searching
 * the triangles at one end of the edge for the other end. The ring checks use it, or the rings
 * alone, to find and cut links that have no triangle edge or no link back. The table is tied to a
 * topology stamp, but lookups do not compare it, so buildFor has to run before them whenever the
 * mesh may have changed. The remaining functions turn ring sizes into log lines.
 */
#include "surface/mesh/mesh_topology.h"

#include "foundation/feedback.h"

#include <algorithm>

bool VertexTrianglesTable::buildFor(const SurfaceMesh& mesh)
{
    if (describes(mesh))
        return true;
    const int n = mesh.nrOfVertices, m = mesh.nrOfTriangles;
    const int* tri = mesh.triangles.data();
    // Counts first, stopping at the first triangle that would overfill a vertex.
    std::vector<std::uint32_t> counts(size_t(n) + 1, 0);
    int last = m;
    for (int t = 0; t < m; ++t) {
        const int a = tri[3 * t], b = tri[3 * t + 1], c = tri[3 * t + 2];
        if (counts[a] >= kMaxTrianglesPerVertex || counts[b] >= kMaxTrianglesPerVertex ||
            counts[c] >= kMaxTrianglesPerVertex) {
            // The test comes before any of the three increments, so a triangle is counted for all
            // its corners or for none. The fill loop stops at the same triangle and therefore
            // cannot run past the counted space.
            last = t;
            break;
        }
        ++counts[a];
        ++counts[b];
        ++counts[c];
    }
    // Running sums of the counts: 2, 0, 3 give the offsets 0, 2, 2, 5, so vertex 1 has an empty
    // range and vertex 2 owns entries 2 to 4.
    m_offsets.assign(size_t(n) + 1, 0);
    for (int v = 0; v < n; ++v)
        m_offsets[v + 1] = m_offsets[v] + counts[v];
    m_triangles.assign(m_offsets[n], 0);
    // Holds the next free place of each vertex, starting at its offset. As triangles are visited
    // in ascending order, each vertex's list ends up sorted.
    std::vector<std::uint32_t> fill(m_offsets.begin(), m_offsets.end() - 1);
    for (int t = 0; t < last; ++t)
        for (int k = 0; k < 3; ++k)
            m_triangles[fill[tri[3 * t + k]]++] = t;
    if (last < m) {
        // These values keep describes from matching a mesh, so the next buildFor starts over
        // instead of accepting the partial table.
        m_stamp = 0;
        m_nrOfVertices = -1;
        showWarningMessageBox(QStringLiteral("Internal Error - Too many triangles for vertex!"));
        return false;
    }
    m_stamp = mesh.topologyStamp;
    m_nrOfVertices = n;
    return true;
}

bool VertexTrianglesTable::describes(const SurfaceMesh& mesh) const
{
    return !m_offsets.empty() && m_stamp == mesh.topologyStamp && m_nrOfVertices == mesh.nrOfVertices;
}

std::span<const int> VertexTrianglesTable::trianglesOf(int vertex) const
{
    // A vertex out of range, or an empty table, gives an empty span, and the edge functions then
    // find nothing. The span points into the table and must not be kept across a build or clear.
    if (vertex < 0 || size_t(vertex) + 1 >= m_offsets.size())
        return {};
    return {m_triangles.data() + m_offsets[vertex], m_offsets[vertex + 1] - m_offsets[vertex]};
}

void VertexTrianglesTable::clear()
{
    m_offsets.clear();
    m_triangles.clear();
    m_stamp = 0;
    m_nrOfVertices = -1;
}

namespace {
// The two vertices must differ. With a equal to b, one shared corner would already count as an
// edge.
bool hasCorners(const SurfaceMesh& mesh, int t, int a, int b)
{
    const int* c = mesh.triangles.data() + 3 * t;
    const bool hasA = c[0] == a || c[1] == a || c[2] == a;
    const bool hasB = c[0] == b || c[1] == b || c[2] == b;
    return hasA && hasB;
}
}  // namespace

bool isEdgeFromTriangle(const SurfaceMesh& mesh, const VertexTrianglesTable& table, int a, int b)
{
    for (int t : table.trianglesOf(a))
        if (hasCorners(mesh, t, a, b))
            return true;
    return false;
}

int getSecondEdgeTriangle(const SurfaceMesh& mesh, const VertexTrianglesTable& table, int firstTriangle, int a, int b)
{
    // Picks the first match in triangle order: for an edge in triangles 4, 7 and 9, first triangle
    // 7 gives 4. An edge at a border gives -1.
    for (int t : table.trianglesOf(a))
        if (t != firstTriangle && hasCorners(mesh, t, a, b))
            return t;
    return -1;
}

void getTrianglesOfEdge(const SurfaceMesh& mesh, const VertexTrianglesTable& table, int a, int b, int& first,
                        int& second)
{
    for (int t : table.trianglesOf(a)) {
        if (!hasCorners(mesh, t, a, b))
            continue;
        // The outputs are not reset here, so the caller has to set both to -1 beforehand. The
        // search ends at the second match, and further triangles on the edge are ignored.
        if (first == -1) {
            first = t;
        } else {
            second = t;
            return;
        }
    }
}

int removeVertexNeighborsWithoutTriangleEdge(SurfaceMesh& mesh, VertexTrianglesTable& table)
{
    if (!mesh.holdsMesh() || !mesh.neighbors)
        return 0;
    table.buildFor(mesh);
    int removed = 0;
    VertexNeighbors& nb = *mesh.neighbors;
    // Read through a const view: a ring shared with another mesh's copy is copied only when it changes.
    const VertexNeighbors& seen = nb;
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        int k = 0;
        while (k < seen.neighborCounts[v]) {
            int first = -1, second = -1;
            getTrianglesOfEdge(mesh, table, v, seen.neighborLists[v][k], first, second);
            if (first == -1 && second == -1) {
                // k stays where it is, since the next link moves into this place. The count is
                // read again on each round for the same reason.
                nb.removeAt(v, k);
                ++removed;
            } else {
                ++k;
            }
        }
    }
    // A link without an edge normally stands in both rings and is counted twice. The integer
    // division drops an odd one: 5 removals give 2.
    return removed / 2;
}

int checkNeighborReciprocity(SurfaceMesh& mesh, bool repair)
{
    if (!mesh.holdsMesh() || !mesh.neighbors)
        return 0;
    VertexNeighbors& nb = *mesh.neighbors;
    // Read through a const view: a ring shared with another mesh's copy is copied only when it changes.
    const VertexNeighbors& seen = nb;
    int oneWay = 0;
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        int k = 0;
        while (k < seen.neighborCounts[v]) {
            const int w = seen.neighborLists[v][k];
            const QVector<int>& back = seen.neighborLists[w];
            const int backCount = seen.neighborCounts[w];
            // Only the first backCount entries are searched, as these are the valid part of the
            // ring.
            if (std::find(back.begin(), back.begin() + backCount, v) != back.begin() + backCount) {
                ++k;
                continue;
            }
            ++oneWay;
            // Cutting a one-way link cannot make another link one-way, because its counterpart is
            // already absent, so one pass is enough.
            if (repair)
                nb.removeAt(v, k);
            else
                ++k;
        }
    }
    return oneWay;
}

QStringList neighborStatisticsLines(const SurfaceMesh& mesh, bool histogram)
{
    QStringList lines;
    // Leaving here also keeps the average below from dividing by zero.
    if (!mesh.neighbors || mesh.nrOfVertices <= 0)
        return lines;
    std::vector<int> counts(100, 0);
    int largest = 0;
    double sum = 0;
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        const int c = mesh.neighbors->neighborCounts[v];
        // Vertices with 100 or more neighbours have no histogram row but still count in the
        // average and the maximum.
        if (c < 100)
            ++counts[c];
        largest = std::max(largest, c);
        sum += c;
    }
    lines << QStringLiteral("// average # of neighbors: %1").arg(sum / mesh.nrOfVertices, 0, 'g', 6);
    if (histogram) {
        lines << QStringLiteral("// # of neighbors histogram:");
        for (int i = 0; i <= std::min(largest, 99); ++i)
            lines << QStringLiteral("//  %1: %2").arg(i, 2).arg(counts[i]);
    }
    return lines;
}

void analyzeNrOfNeighbors(const SurfaceMesh& mesh, bool histogram)
{
    for (const QString& line : neighborStatisticsLines(mesh, histogram))
        appendLogLine(line);
}
