/*
 * Answers nearest-vertex queries by distance, over a whole mesh or a patch grown from a start
 * vertex, and relates mesh coordinates to hemisphere, bounding box and voxels. Functions first
 * pick a coordinate set, linked or own, as bare pointers. Whole-mesh queries pass these to the
 * scan functions of vertex_index.h, while the patch searches walk the rings breadth first and
 * measure each member they reach. The patch searches share a caller's NeighbourhoodMarks, whose
 * contents are overwritten by each valid search.
 */
#include "surface/mesh/nearest_vertex.h"

#include "surface/mesh/vertex_index.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Borrowed pointers into a mesh's coordinate vectors; they hold only while those vectors are
// neither resized nor destroyed.
struct Coords
{
    const float* x = nullptr;
    const float* y = nullptr;
    const float* z = nullptr;
};

Coords ownCoords(const SurfaceMesh& m)
{
    return {m.vertexX.data(), m.vertexY.data(), m.vertexZ.data()};
}

// Falls back to the mesh's own coordinates when no linked ones are loaded, and does not look at
// linkedMeshOn; getNearestVertex tests that flag itself and gives -1 instead of falling back.
Coords chosenCoords(const SurfaceMesh& m, bool useLinked)
{
    if (useLinked && !m.linkedX.empty())
        return {m.linkedX.data(), m.linkedY.data(), m.linkedZ.data()};
    return ownCoords(m);
}

float distanceTo(const Coords& c, int v, float x, float y, float z)
{
    const float dx = c.x[v] - x, dy = c.y[v] - y, dz = c.z[v] - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Keeps the distances ascending. With 2, 5, 9 held, offering 4 gives 2, 4, 5 and drops 9; offering
// 5 fails the second test as a tie and lands third, giving 2, 5, 5.
void offerNearest(NearestThree& best, int v, float d)
{
    if (d < best.distance[0]) {
        // The right-hand array is complete before it is assigned, so the old entries shift down
        // without overwriting one another.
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

namespace {

// Breadth-first members from the start over non-deleted vertices.
const std::vector<int>& neighbourhood(const SurfaceMesh& m, int start, int maxVertices, NeighbourhoodMarks& marks)
{
    std::vector<int>& members = marks.members;
    // Invalid arguments or a mesh without rings leave the list empty, so the callers return -1 or
    // an untouched NearestThree.
    members.clear();
    if (start < 0 || start >= m.nrOfVertices || maxVertices < 1 || !m.neighbors)
        return members;
    if (marks.stamp.size() < size_t(m.nrOfVertices))
        marks.stamp.assign(size_t(m.nrOfVertices), 0);
    // A vertex counts as visited when its stamp equals the current generation, so raising the
    // number forgets earlier visits without clearing the array. After a wrap to 0, old stamps
    // could match again, hence the refill.
    if (++marks.generation == 0) {  // wrapped: start the marks afresh
        std::fill(marks.stamp.begin(), marks.stamp.end(), 0);
        marks.generation = 1;
    }
    const unsigned gen = marks.generation;
    members.push_back(start);
    marks.stamp[start] = gen;
    // The member list doubles as the queue: i reads from the front while new vertices join the
    // end. Both loops test the size, so a limit of 1 yields the start alone.
    for (size_t i = 0; i < members.size() && int(members.size()) < maxVertices; ++i) {
        const int u = members[i];
        const QVector<int>& ring = m.neighbors->neighborLists[u];
        for (int k = 0; k < m.neighbors->neighborCounts[u] && int(members.size()) < maxVertices; ++k) {
            const int w = ring[k];
            if (marks.stamp[w] == gen || m.colorCodes[w] < 0)
                continue;
            marks.stamp[w] = gen;
            members.push_back(w);
        }
    }
    return members;
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(float v)
{
    return int(std::floor(v + 0.5f));
}

}  // namespace

int getNearestVertex(const SurfaceMesh& m, float x, float y, float z, float& distance, bool useLinked)
{
    if (useLinked && (!m.linkedMeshOn || m.linkedX.empty()))
        return -1;
    const Coords c = useLinked ? Coords{m.linkedX.data(), m.linkedY.data(), m.linkedZ.data()} : ownCoords(m);
    return scanNearestVertex(c.x, c.y, c.z, m.nrOfVertices, x, y, z, distance);
}

NearestThree getNearestThreeVertices(const SurfaceMesh& m, float x, float y, float z, bool useLinked)
{
    const Coords c = chosenCoords(m, useLinked);
    return scanNearestThreeVertices(c.x, c.y, c.z, m.nrOfVertices, x, y, z);
}

int getNearestVertexInNeighborhood(const SurfaceMesh& m, float x, float y, float z, int startVertex, int maxVertices,
                                   bool useLinked, NeighbourhoodMarks& marks)
{
    const Coords c = chosenCoords(m, useLinked);
    int best = -1;
    float bestD = kNoVertexDistance;
    for (int v : neighbourhood(m, startVertex, maxVertices, marks)) {
        const float d = distanceTo(c, v, x, y, z);
        if (d < bestD) {
            bestD = d;
            best = v;
        }
    }
    return best;
}

NearestThree getNearestThreeVerticesInNeighborhood(const SurfaceMesh& m, float x, float y, float z, int startVertex,
                                                   int maxVertices, bool useLinked, NeighbourhoodMarks& marks)
{
    const Coords c = chosenCoords(m, useLinked);
    NearestThree best;
    for (int v : neighbourhood(m, startVertex, maxVertices, marks))
        offerNearest(best, v, distanceTo(c, v, x, y, z));
    return best;
}

// Deleted vertices count in the mean as well. A mean of exactly 128 is left; a mesh without
// vertices gives false.
bool isLeftHemisphere(const SurfaceMesh& m)
{
    if (!m.holdsMesh() || m.nrOfVertices <= 0)
        return false;
    double sum = 0;
    for (int v = 0; v < m.nrOfVertices; ++v)
        sum += m.vertexZ[v];
    return sum / m.nrOfVertices <= 128.0;
}

void IntBox::add(float x, float y, float z)
{
    const int ix = roundHalfUp(x), iy = roundHalfUp(y), iz = roundHalfUp(z);
    minX = std::min(minX, ix);
    maxX = std::max(maxX, ix);
    minY = std::min(minY, iy);
    maxY = std::max(maxY, iy);
    minZ = std::min(minZ, iz);
    maxZ = std::max(maxZ, iz);
}

void addMeshToBox(const SurfaceMesh& m, IntBox& box)
{
    if (!m.holdsMesh())
        return;
    const Coords c = m.linkedMeshOn && !m.linkedX.empty() ? chosenCoords(m, true) : ownCoords(m);
    for (int v = 0; v < m.nrOfVertices; ++v)
        if (m.colorCodes[v] >= 0)
            box.add(c.x[v], c.y[v], c.z[v]);
}

void projectMeshIntoVolume(const SurfaceMesh& m, VolumeGrid& vol, std::uint8_t value)
{
    if (!m.holdsMesh() || !vol.voxels)
        return;
    const Coords c = m.linkedMeshOn && !m.linkedX.empty() ? chosenCoords(m, true) : ownCoords(m);
    float sx = vol.voxelX, sy = vol.voxelY, sz = vol.voxelZ;
    if (sx < 0)
        sx = sy = sz = 1;
    // Inverts the mesh coordinate formula: coordinate 130 with voxel size 2 and offset 10 gives
    // index 55.
    auto toIndex = [&](int v, float p[3]) {
        p[0] = c.x[v] / sx - vol.offsetX;
        p[1] = c.y[v] / sy - vol.offsetY;
        p[2] = c.z[v] / sz - vol.offsetZ;
    };
    auto mark = [&](const float p[3]) {
        const float fx = p[0] + 0.5f, fy = p[1] + 0.5f, fz = p[2] + 0.5f;
        // Written as a negation so that NaN, which fails every comparison, is rejected before the
        // conversion to int, where it would be undefined.
        if (!(fx > -1.0f && fy > -1.0f && fz > -1.0f) || fx >= float(vol.dimX) || fy >= float(vol.dimY) ||
            fz >= float(vol.dimZ))
            return;
        const int x = int(fx), y = int(fy), z = int(fz);  // toward zero
        if (x < 0 || y < 0 || z < 0 || x >= vol.dimX || y >= vol.dimY || z >= vol.dimZ)
            return;
        // Columns run fastest, then rows, then slices: in a 256-cubed grid (1, 2, 3) is element
        // 197121. The size_t cast keeps the product out of int arithmetic.
        vol.voxels[(size_t(z) * vol.dimY + y) * vol.dimX + x] = value;
    };
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* k = m.triangles.data() + 3 * t;
        if (m.colorCodes[k[0]] < 0 || m.colorCodes[k[1]] < 0 || m.colorCodes[k[2]] < 0)
            continue;
        float a[3], b[3], cc[3], g[3], p1[3], p2[3], p3[3];
        toIndex(k[0], a);
        toIndex(k[1], b);
        toIndex(k[2], cc);
        for (int i = 0; i < 3; ++i) {
            // Along one axis, corners at 0, 3 and 6 give g = 3, p1 = 2, p2 = 4 and p3 = 3, so a
            // triangle marks seven points, which may share voxels.
            g[i] = (a[i] + b[i] + cc[i]) / 3.0f;
            p1[i] = (a[i] + g[i] + b[i]) / 3.0f;
            p2[i] = (b[i] + g[i] + cc[i]) / 3.0f;
            p3[i] = (cc[i] + a[i] + g[i]) / 3.0f;
        }
        for (const float* p : {a, b, cc, g, p1, p2, p3})
            mark(p);
    }
}
