/*
 * Gathers the triangles whose corners are all kept, joins those corners by union-find and counts
 * distinct edges by sorting packed keys. The piece labels, piece sizes and Euler characteristic
 * all follow from that one pass. The sphere check reads only the piece count and the
 * characteristic, so loose vertices do not make it refuse a mesh.
 */
#include "surface/morphing/kept_surface.h"

#include "surface/mesh/surface_mesh.h"

#include <algorithm>
#include <cstdint>

KeptSurface keptSurfaceOf(const SurfaceMesh& m)
{
    KeptSurface s;
    const int n = m.holdsMesh() ? m.nrOfVertices : 0;
    auto kept = [&](int v) { return v >= 0 && v < n && m.colorCodes[size_t(v)] >= 0; };
    // Union-find over the edges of the kept triangles; a root is the lowest vertex of its piece.
    std::vector<int> parent(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v)
        parent[size_t(v)] = v;
    auto root = [&](int v) {
        while (parent[size_t(v)] != v) {
            // Path halving shortens later lookups and changes no root.
            parent[size_t(v)] = parent[size_t(parent[size_t(v)])];
            v = parent[size_t(v)];
        }
        return v;
    };
    std::vector<char> inTriangle(static_cast<size_t>(n), 0);
    std::vector<std::uint64_t> edges;
    edges.reserve(3 * size_t(std::max(m.nrOfTriangles, 0)));
    int faces = 0;
    for (int t = 0; t < m.nrOfTriangles && n > 0; ++t) {
        const int* c = &m.triangles[size_t(3 * t)];
        if (!kept(c[0]) || !kept(c[1]) || !kept(c[2]))
            continue;
        ++faces;
        for (int k = 0; k < 3; ++k) {
            const int a = c[k], b = c[(k + 1) % 3];
            // Marking a alone is enough, as each corner takes its turn as a.
            inTriangle[size_t(a)] = 1;
            // The smaller index goes in the high half, so 3-7 and 7-3 from neighbouring triangles
            // give one key and count once.
            edges.push_back(std::uint64_t(std::min(a, b)) << 32 | std::uint32_t(std::max(a, b)));
            const int ra = root(a), rb = root(b);
            if (ra != rb)
                parent[size_t(std::max(ra, rb))] = std::min(ra, rb);
        }
    }
    std::sort(edges.begin(), edges.end());
    const int edgeCount = int(std::unique(edges.begin(), edges.end()) - edges.begin());
    s.piece.assign(size_t(n), -1);
    s.pieceSize.assign(size_t(n), 0);
    int vertices = 0;
    for (int v = 0; v < n; ++v) {
        if (!kept(v))
            continue;
        if (!inTriangle[size_t(v)]) {
            ++s.loose;
            continue;
        }
        ++vertices;
        const int r = root(v);
        s.piece[size_t(v)] = r;
        if (s.pieceSize[size_t(r)]++ == 0)
            ++s.pieces;
    }
    // A closed tetrahedron gives 4 - 6 + 4 = 2; with one face gone, 4 - 6 + 3 = 1.
    s.euler = vertices - edgeCount + faces;
    return s;
}

QString whyNoSphere(const SurfaceMesh& mesh)
{
    const KeptSurface s = keptSurfaceOf(mesh);
    // Tested before the characteristic, which adds up over pieces: a sphere (2) beside a torus (0)
    // also totals 2. No kept triangle means 0 pieces, refused here too.
    if (s.pieces != 1)
        return QStringLiteral("ERROR: The mesh can not be morphed to a sphere: it consists of %1 pieces "
                              "(one closed surface is needed).")
            .arg(s.pieces);
    if (s.euler != 2)
        return QStringLiteral("ERROR: The mesh can not be morphed to a sphere: its Euler characteristic is %1, not 2 "
                              "(it has holes or handles; a closed surface without handles is needed).")
            .arg(s.euler);
    return {};
}
