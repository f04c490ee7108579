/*
 * Turns a subdivided icosahedron into a mesh: unit vertices are scaled and shifted into place,
 * triangles are copied, and each ring is found by walking from triangle to triangle around its
 * vertex. The walk uses the builder's edge records and the cyclic corner order of the triangles,
 * so the rings follow the same winding. Normals are computed last, once geometry and rings are in
 * place.
 */
#include "surface/mesh/sphere_mesh.h"

#include "foundation/3dmath/icosahedron.h"
#include "surface/mesh/mesh_normals.h"

// Each subdivision quadruples the 20 faces, so level n has 20 x 4^n triangles; "20480" is entry 2
// and gives level 5.
int sphereLevelForTriangles(const QString& text)
{
    const QString t = text.trimmed();
    const char* counts[] = {"1280", "5120", "20480", "81920", "327680"};
    for (int i = 0; i < 5; ++i)
        if (t == QLatin1String(counts[i]))
            return 3 + i;
    return -1;
}

namespace {

// The vertex after v in triangle t's cyclic order, when it is `next`: the third corner; else -1.
int thirdAfter(const std::vector<int>& tri, int t, int v, int next)
{
    if (t < 0)
        return -1;
    const int* c = &tri[size_t(3) * size_t(t)];
    for (int k = 0; k < 3; ++k)
        if (c[k] == v && c[(k + 1) % 3] == next)
            return c[(k + 2) % 3];
    return -1;
}

}  // namespace

bool buildSphereMesh(int level, float radius, float cx, float cy, float cz, SurfaceMesh& m, QString& why)
{
    if (level < 3 || level > 7) {
        why = QStringLiteral("A sphere mesh has 1280, 5120, 20480, 81920 or 327680 triangles.");
        return false;
    }
    icosahedron builder;
    if (!builder.create_icosahedron(level)) {
        why = QStringLiteral("Insufficient memory!");
        return false;
    }
    const int nV = builder.vertexCount(), nT = builder.triangleCount();
    const std::vector<float>& unit = builder.vertexCoords();
    const std::vector<int>& tri = builder.triangles();
    const std::vector<int>& edges = builder.edges();
    try {
        m.surfaceType = 2;
        m.nrOfVertices = nV;
        m.nrOfTriangles = nT;
        m.centerX = cx;
        m.centerY = cy;
        m.centerZ = cz;
        m.vertexX.resize(size_t(nV));
        m.vertexY.resize(size_t(nV));
        m.vertexZ.resize(size_t(nV));
        m.normalX.resize(size_t(nV));
        m.normalY.resize(size_t(nV));
        m.normalZ.resize(size_t(nV));
        m.colorCodes.assign(size_t(nV), 0);
        for (int i = 0; i < nV; ++i) {
            const float* u = &unit[size_t(3) * size_t(i)];
            // With radius 100 and centre 128, a unit coordinate of 0.5 lands at 178.
            m.vertexX[i] = radius * u[0] + cx;
            m.vertexY[i] = radius * u[1] + cy;
            m.vertexZ[i] = radius * u[2] + cz;
            m.normalX[i] = u[0];
            m.normalY[i] = u[1];
            m.normalZ[i] = u[2];
        }
        m.triangles.assign(tri.begin(), tri.begin() + size_t(3) * size_t(nT));
        m.neighbors = std::make_unique<VertexNeighbors>();
        m.neighbors->resize(nV);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("Insufficient memory!");
        return false;
    }
    const QString broken = QStringLiteral("Error transforming sphere mesh representation!");
    for (int e = 0; e < builder.edgeCount(); ++e) {
        const int* rec = &edges[size_t(4) * size_t(e)];
        const int v = rec[2], s = rec[3];
        // A count of 0 means the ring is still to be built; the first edge record with v in its
        // third field seeds it, and later ones are skipped.
        if (m.neighbors->neighborCounts[v] != 0)
            continue;
        int used = rec[0];
        // Of the edge's two triangles only the one that runs from v to s in its winding fits; the
        // other is tried when the first does not.
        int third = thirdAfter(tri, used, v, s);
        if (third < 0) {
            used = rec[1];
            third = thirdAfter(tri, used, v, s);
        }
        if (third < 0) {
            why = broken;
            return false;
        }
        QVector<int> ring{s, third};
        // Each step crosses the edge from v to the last ring member. A five-neighbour vertex meets
        // the first member again at pos 5 and stops; a six-neighbour vertex gets its sixth entry
        // there and the loop ends.
        for (int pos = 2; pos <= 5; ++pos) {
            const int across = builder.GetEdgeNeighborTriangle2(used, v, ring.back());
            const int next = thirdAfter(tri, across, v, ring.back());
            if (next < 0) {
                why = broken;
                return false;
            }
            used = across;
            if (next == ring.front())
                break;
            ring.push_back(next);
        }
        m.neighbors->neighborLists[v] = ring;
        m.neighbors->neighborCounts[v] = int(ring.size());
    }
    m.topologyChanged();
    m.visible = true;
    m.stripsValid = false;
    m.noDeletedRegions = true;
    computeVertexNormals(m);
    return true;
}
