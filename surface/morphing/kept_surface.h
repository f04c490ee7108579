#pragma once
// The surface a mesh's kept vertices make: the triangles whose three corners
// are kept (colour code 0 or above), its pieces (joined by the triangles'
// edges) and its Euler characteristic V - E + F. A closed surface without
// handles, the only one a morph can take to a sphere, has one piece and 2.
//
//   KeptSurface s = keptSurfaceOf(mesh);
//   if (s.pieces != 1 || s.euler != 2) ...

#include <QString>

#include <vector>

struct SurfaceMesh;

struct KeptSurface
{
    // Per vertex: the lowest vertex of its piece; -1 for a vertex in no kept
    // triangle (deleted, or kept but loose).
    std::vector<int> piece;
    std::vector<int> pieceSize;  // per vertex: vertices of the piece it heads, else 0
    int pieces = 0;
    int loose = 0;  // kept vertices in no kept triangle
    int euler = 0;  // over the vertices, edges and triangles of the kept triangles
};

KeptSurface keptSurfaceOf(const SurfaceMesh& mesh);

// Why the mesh can not become a sphere (its pieces or its Euler
// characteristic), or "" when it can.
QString whyNoSphere(const SurfaceMesh& mesh);
