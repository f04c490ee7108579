/*
 * Builds a sphere mesh by splitting the 20 triangles of an icosahedron into four, level by level.
 * The tables are sized once for the final level; each later pass copies the mesh so far into the
 * m_prev tables and rebuilds triangles and edges from them, while vertices are only appended.
 * Triangles are split in turn, and one that meets an already split neighbour takes the shared
 * midpoint and half edges from it instead of making its own. The build runs in a separate object
 * that is swapped in at the end, so a failure leaves the current mesh as it was.
 */
#include "foundation/3dmath/icosahedron.h"

#include "foundation/feedback.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The squares of kX and kZ add up to 1, and every start vertex has one zero, one kX and one kZ
// coordinate up to sign, so the 12 vertices lie on the unit sphere without normalising.
constexpr float kX = 0.525731112119133606f;
constexpr float kZ = 0.850650808352039932f;

constexpr std::array<float, 36> kStartVertices = {
    -kX, 0, kZ,  kX, 0, kZ,  -kX, 0,   -kZ, kX,  0,   -kZ, 0,   kZ, kX,  0,   kZ,  -kX,
    0,   -kZ, kX, 0, -kZ, -kX, kZ,  kX, 0,   -kZ, kX, 0,   kZ, -kX, 0, -kZ, -kX, 0};

// Three vertex indices per triangle. A split keeps the winding of its parent, so the order here
// decides the orientation of the finished mesh.
constexpr std::array<int, 60> kStartTriangles = {
    0, 4, 1, 0, 9, 4,  9, 5, 4, 4, 5, 8, 4, 8, 1,  8, 10, 1, 8, 3, 10, 5, 3, 8, 5,  2, 3, 2, 7, 3,
    7, 10, 3, 7, 6, 10, 7, 11, 6, 11, 0, 6, 0, 1, 6, 6, 1, 10, 9, 0, 11, 9, 11, 2, 9, 2, 5, 7, 2, 11};

// First triangle, second triangle, first vertex, second vertex; sorted by vertex pair.
constexpr std::array<int, 120> kStartEdges = {
    0,  14, 0, 1,  0,  1,  0, 4,  13, 14, 0, 6,  1,  16, 0, 9,  13, 16, 0,  11, 0,  4,  1, 4,
    14, 15, 1, 6,  4,  5,  1, 8,  5,  15, 1, 10, 8,  9,  2, 3,  8,  18, 2,  5,  9,  19, 2, 7,
    17, 18, 2, 9,  17, 19, 2, 11, 7,  8,  3, 5,  9,  10, 3, 7,  6,  7,  3,  8,  6,  10, 3, 10,
    2,  3,  4, 5,  3,  4,  4, 8,  1,  2,  4, 9,  3,  7,  5, 8,  2,  18, 5,  9,  11, 12, 6, 7,
    11, 15, 6, 10, 12, 13, 6, 11, 10, 11, 7, 10, 12, 19, 7, 11, 5,  6,  8,  10, 16, 17, 9, 11};

// Three edge numbers per triangle, not in corner order: triangle 0 is (0, 4, 1) but lists edge 0
// (0-1) before edge 1 (0-4). The lookup compares vertices, so the order does not matter here.
constexpr std::array<int, 60> kStartTriangleEdges = {
    0,  1,  5,  1,  3,  20, 18, 20, 22, 18, 19, 21, 5,  7,  19, 7,  8,  28, 16, 17,
    28, 14, 16, 21, 9,  10, 14, 9,  11, 15, 15, 17, 26, 23, 24, 26, 23, 25, 27, 2,
    4,  25, 0,  2,  6,  6,  8,  24, 3,  4,  29, 12, 13, 29, 10, 12, 22, 11, 13, 27};

// A negative int would wrap to a huge index, so the -1 markers are tested for before they get
// here.
size_t idx(int i)
{
    return static_cast<size_t>(i);
}

// The triangle across edge (a, b) of triangle t: each edge record holds its two
// triangles, then its two vertices. -1 when no edge of t joins a and b.
int neighbourAcrossEdge(const std::vector<int>& edges, const std::vector<int>& triangleEdges, int t, int a, int b)
{
    for (int k = 0; k < 3; ++k) {
        const int* rec = &edges[4 * idx(triangleEdges[3 * idx(t) + idx(k)])];
        // Compared both ways round, because two neighbouring triangles run along their shared edge
        // in opposite directions.
        if ((rec[2] == a && rec[3] == b) || (rec[2] == b && rec[3] == a))
            return rec[0] != t ? rec[0] : rec[1];
    }
    return -1;
}

}  // namespace

bool icosahedron::create_icosahedron(int passes)
{
    passes = std::clamp(passes, 1, 7);  // 7 passes: 327,680 triangles, the largest sphere in use
    icosahedron work;
    // Only the allocation is guarded: the passes fill tables that already have their full size.
    try {
        if (!work.allocate(passes))
            return false;
    } catch (const std::bad_alloc&) {
        showQtMessageBox(QStringLiteral("Insufficient memory!"));
        return false;
    }
    for (int pass = 0; pass < passes; ++pass)
        if (!work.runPass(pass))
            return false;
    // Drop the working tables of the last pass; the finished mesh needs none of them.
    work.m_subdivided = {};
    work.m_prevTriangles = {};
    work.m_prevEdges = {};
    work.m_prevTriangleEdges = {};
    work.m_midpoints = {};
    work.m_halfEdges = {};
    // After the swap work holds the previous mesh, which is freed with it on return.
    swapContents(work);
    return true;
}

// Swaps member by member because a QObject can be neither copied nor moved as a whole. A new data
// member has to be added here too, or its value is lost with the local object of
// create_icosahedron.
void icosahedron::swapContents(icosahedron& o)
{
    std::swap(m_vertexCoords, o.m_vertexCoords);
    std::swap(m_triangles, o.m_triangles);
    std::swap(m_edges, o.m_edges);
    std::swap(m_triangleEdges, o.m_triangleEdges);
    std::swap(m_triangleCount, o.m_triangleCount);
    std::swap(m_vertexCount, o.m_vertexCount);
    std::swap(m_edgeCount, o.m_edgeCount);
    std::swap(m_subdivided, o.m_subdivided);
    std::swap(m_prevTriangles, o.m_prevTriangles);
    std::swap(m_prevEdges, o.m_prevEdges);
    std::swap(m_prevTriangleEdges, o.m_prevTriangleEdges);
    std::swap(m_midpoints, o.m_midpoints);
    std::swap(m_halfEdges, o.m_halfEdges);
    std::swap(m_prevTriangleCount, o.m_prevTriangleCount);
    std::swap(m_prevVertexCount, o.m_prevVertexCount);
    std::swap(m_prevEdgeCount, o.m_prevEdgeCount);
}

// Every table is sized once for the final level; none grows during the passes.
bool icosahedron::allocate(int passes)
{
    const size_t t = size_t(20) << (2 * passes);  // 20 * 4^passes
    // Euler's formula V - E + T = 2 for a closed mesh, in which 2E = 3T: 80 triangles have 120
    // edges and 42 vertices.
    const size_t v = t / 2 + 2;
    const size_t e = 3 * t / 2;
    m_vertexCoords.assign(3 * v, 0.0f);
    m_triangles.assign(3 * t, 0);
    m_prevTriangles.assign(3 * t / 4, 0);
    m_subdivided.assign(t / 4, 0);
    m_edges.assign(4 * e, -1);
    // The previous level has a quarter of the triangles and edges: t = 80 leaves room for 3 * 80 /
    // 8 = 30 records of four ints.
    m_prevEdges.assign(4 * 3 * t / 8, -1);
    m_triangleEdges.assign(3 * t, -1);
    m_prevTriangleEdges.assign(3 * t / 4, -1);
    m_midpoints.assign(3 * t / 4, -1);
    m_halfEdges.assign(6 * t / 4, -1);
    // Counts of the start icosahedron. Pass 0 uses them without setting them, so allocate has to
    // run before runPass.
    m_prevTriangleCount = 20;
    m_prevVertexCount = 12;
    m_prevEdgeCount = 30;
    return true;
}

bool icosahedron::runPass(int pass)
{
    if (pass == 0) {
        std::copy(kStartVertices.begin(), kStartVertices.end(), m_vertexCoords.begin());
        std::copy(kStartTriangles.begin(), kStartTriangles.end(), m_prevTriangles.begin());
        std::copy(kStartEdges.begin(), kStartEdges.end(), m_prevEdges.begin());
        std::copy(kStartTriangleEdges.begin(), kStartTriangleEdges.end(), m_prevTriangleEdges.begin());
        m_vertexCount = 12;
    } else {
        // The last result is copied aside because this pass writes its triangles and edges from
        // index 0 of the same tables. Coordinates need no copy: old vertices keep their index and
        // new ones follow them.
        m_prevTriangleCount = m_triangleCount;
        std::copy_n(m_triangles.begin(), 3 * idx(m_triangleCount), m_prevTriangles.begin());
        m_prevEdgeCount = m_edgeCount;
        std::copy_n(m_edges.begin(), 4 * idx(m_edgeCount), m_prevEdges.begin());
        std::copy_n(m_triangleEdges.begin(), 3 * idx(m_triangleCount), m_prevTriangleEdges.begin());
        m_prevVertexCount = m_vertexCount;
    }
    const size_t prevT = idx(m_prevTriangleCount);
    // The tables are sized for the last pass, so only the part in use now is reset.
    std::fill_n(m_subdivided.begin(), prevT, std::uint8_t(0));
    std::fill_n(m_midpoints.begin(), 3 * prevT, -1);
    std::fill_n(m_halfEdges.begin(), 6 * prevT, -1);
    // Four ints per record and four times as many edges: each old edge becomes two halves and each
    // triangle adds three inner edges, 2 * 30 + 3 * 20 = 120 from 30. The reset matters because
    // addTriangle takes a negative first entry as an unused record.
    std::fill_n(m_edges.begin(), 4 * 4 * idx(m_prevEdgeCount), -1);

    m_triangleCount = 0;
    m_edgeCount = 0;
    m_vertexCount = m_prevVertexCount;
    for (int t = 0; t < m_prevTriangleCount; ++t) {
        const int* tri = &m_prevTriangles[3 * idx(t)];
        if (!MySubdivide(t, tri[0], tri[1], tri[2]))
            return false;
    }
    return true;
}

// Splits triangle t into three corner triangles and a middle one. For each side it either makes
// the midpoint and two half edges and records them under t, or fetches them from a neighbour split
// earlier. False means that a lookup failed.
bool icosahedron::MySubdivide(int t, int a, int b, int c)
{
    const std::array<int, 3> corner = {a, b, c};
    int mid[3];
    int half[3][2];  // per edge: the half touching its first vertex, then its second
    for (int k = 0; k < 3; ++k) {
        const int first = corner[idx(k)];
        const int second = corner[idx((k + 1) % 3)];
        const int n = GetEdgeNeighborTriangle(t, first, second);
        if (n < 0)
            return false;
        // The neighbour has already made the midpoint of this side; a second one would put two
        // vertices in one place and leave the mesh open along the edge.
        if (m_subdivided[idx(n)]) {
            mid[k] = GetNewVertexFromNeighbor(n, first, second);
            if (mid[k] < 0 || !GetNewEdgesFromNeighbor(n, first, second, mid[k], half[k][0], half[k][1]))
                return false;
            continue;
        }
        float p[3];
        // The sum is not halved, as normalize rescales it to length 1 anyway.
        for (int i = 0; i < 3; ++i)
            p[i] = m_vertexCoords[3 * idx(first) + idx(i)] + m_vertexCoords[3 * idx(second) + idx(i)];
        normalize(p);
        mid[k] = m_vertexCount++;
        std::copy(p, p + 3, m_vertexCoords.begin() + 3 * std::ptrdiff_t(mid[k]));
        half[k][0] = m_edgeCount++;
        half[k][1] = m_edgeCount++;
        // Slot k belongs to the side from corner k to the next corner; sides taken from a
        // neighbour keep -1. The triangle across this side reads the entries when its turn comes.
        m_midpoints[3 * idx(t) + idx(k)] = mid[k];
        m_halfEdges[6 * idx(t) + 2 * idx(k)] = half[k][0];
        m_halfEdges[6 * idx(t) + 2 * idx(k) + 1] = half[k][1];
    }
    // The midpoints lie on a-b, b-c and c-a; the inner edges i1, i2 and i3 cut off the corners a,
    // b and c.
    const int m1 = mid[0], m2 = mid[1], m3 = mid[2];
    const int i1 = m_edgeCount++;
    const int i2 = m_edgeCount++;
    const int i3 = m_edgeCount++;
    // Side 2 runs from c to a, so its half at a is half[2][1].
    addTriangle({a, m1, m3}, {half[0][0], i1, half[2][1]}, false);
    addTriangle({b, m2, m1}, {half[1][0], i2, half[0][1]}, false);
    addTriangle({c, m3, m2}, {half[2][0], i3, half[1][1]}, false);
    addTriangle({m1, m2, m3}, {i2, i3, i1}, true);
    // Set last: neighbours that see the flag read the half-edge records that addTriangle has just
    // filled.
    m_subdivided[idx(t)] = 1;
    return true;
}

// Appends triangle v whose edges run v0-v1, v1-v2, v2-v0. In a corner
// triangle (corner, midpoint, midpoint) both half edges are stored as
// (corner, midpoint), so that the neighbour can match them by their midpoint.
void icosahedron::addTriangle(const std::array<int, 3>& v, const std::array<int, 3>& edgeIds, bool middle)
{
    const int t = m_triangleCount++;
    std::copy(v.begin(), v.end(), m_triangles.begin() + 3 * std::ptrdiff_t(t));
    for (int k = 0; k < 3; ++k) {
        const int e = edgeIds[idx(k)];
        m_triangleEdges[3 * idx(t) + idx(k)] = e;
        int* rec = &m_edges[4 * idx(e)];
        // The first triangle to use an edge takes slot 0 and the second slot 1.
        if (rec[0] < 0)
            rec[0] = t;
        else
            rec[1] = t;
        int p = v[idx(k)], q = v[idx((k + 1) % 3)];
        if (!middle && k == 2)
            std::swap(p, q);
        rec[2] = p;
        rec[3] = q;
    }
}

// Searches the level being split, not the one being made.
int icosahedron::GetEdgeNeighborTriangle(int t, int a, int b) const
{
    return neighbourAcrossEdge(m_prevEdges, m_prevTriangleEdges, t, a, b);
}

int icosahedron::GetEdgeNeighborTriangle2(int t, int a, int b) const
{
    // Before a mesh is built the count is 0, so any t gives -1.
    if (t < 0 || t >= m_triangleCount)
        return -1;
    return neighbourAcrossEdge(m_edges, m_triangleEdges, t, a, b);
}

// The position of side a-b in n's own corner order selects the slot of the midpoint that n made
// there.
int icosahedron::GetNewVertexFromNeighbor(int n, int a, int b) const
{
    const int* tri = &m_prevTriangles[3 * idx(n)];
    for (int k = 0; k < 3; ++k) {
        const int x = tri[k], y = tri[(k + 1) % 3];
        if ((x == a && y == b) || (x == b && y == a))
            return m_midpoints[3 * idx(n) + idx(k)];
    }
    showQtMessageBox(QStringLiteral("Error in > GetNewVertexFromNeighbor <"));
    return -1;
}

// Finds the two halves that n made on side a-b by their common midpoint m. e1 receives the half at
// a and e2 the half at b, whichever way round n stored them.
bool icosahedron::GetNewEdgesFromNeighbor(int n, int a, int b, int m, int& e1, int& e2) const
{
    for (int k = 0; k < 3; ++k) {
        const int p0 = m_halfEdges[6 * idx(n) + 2 * idx(k)];
        const int p1 = m_halfEdges[6 * idx(n) + 2 * idx(k) + 1];
        // n took this side from another triangle and holds no halves for it.
        if (p0 < 0 || p1 < 0)
            continue;
        const int* r0 = &m_edges[4 * idx(p0)];
        const int* r1 = &m_edges[4 * idx(p1)];
        // Both halves of a side end at the same midpoint; if they differ, the tables contradict
        // each other and the search ends in the error below.
        if (r0[3] != r1[3])
            break;
        if (r0[3] != m)
            continue;
        if (r0[2] == a && r1[2] == b) {
            e1 = p0;
            e2 = p1;
            return true;
        }
        if (r0[2] == b && r1[2] == a) {
            e1 = p1;
            e2 = p0;
            return true;
        }
    }
    showQtMessageBox(QStringLiteral("Error in > GetNewEdgesFromNeighbor <"));
    return false;
}

void icosahedron::normalize(float* v)
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) {
        showQtMessageBox(QStringLiteral("Warning: normalization - zero length vector"));
        v[0] = 1.0f;
        v[1] = 0.0f;
        v[2] = 0.0f;
        return;
    }
    const float inv = 1.0f / len;
    v[0] *= inv;
    v[1] *= inv;
    v[2] *= inv;
}

// out must not overlap a or b: out[0] is written before a[0] and b[0] are read for the other
// components.
void icosahedron::crossprod(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
