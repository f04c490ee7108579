#pragma once
// Sphere meshes: an icosahedron subdivided 3 to 7 times (1280 to 327680
// triangles), placed at a centre with a radius, wound so that the right-hand
// normal points to the centre, with every vertex's ring in that winding.

#include "surface/mesh/surface_mesh.h"

#include <QString>

// 3 for "1280" up to 7 for "327680"; -1 for any other text.
int sphereLevelForTriangles(const QString& nrOfTriangles);

// Builds the sphere into `mesh` (geometry, rings, normals, codes 0, type 2);
// false with the reason when the builder fails.
bool buildSphereMesh(int level, float radius, float centerX, float centerY, float centerZ, SurfaceMesh& mesh,
                     QString& why);
