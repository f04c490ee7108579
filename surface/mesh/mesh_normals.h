#pragma once
// Vertex normals from the ordered neighbour rings, and the two-class
// curvature colouring with its majority smoothing. Normals point into the
// body: the triangle (P0, P1, P2) has the unit normal of (P0 - P1) x (P1 - P2).
// The per-vertex work may run on several threads; the result does not depend
// on their number.

#include "surface/mesh/surface_mesh.h"

class WorkerPool;

// Divides by the length; a zero vector stays as it is.
void reduceToUnit(float v[3]);
void calcNormal(const float v[3][3], float out[3]);

// Recomputes every normal of the mesh; a vertex (with a non-negative code)
// without a usable neighbour pair gets (0, 0, 0) and the code -10000.
void computeVertexNormals(SurfaceMesh& mesh, int threads = 1);
// The same on a pool that outlives the call (runs of many passes).
void computeVertexNormals(SurfaceMesh& mesh, WorkerPool& pool);

// Marks every vertex convex (0) or concave (1); paint codes switch between
// their even (convex) and odd (concave) variants. Uses the linked mesh's
// positions and normals when a link is on.
void computeConvexConcaveColors(SurfaceMesh& mesh, int threads = 1);

// One pass of majority smoothing over the curvature classes (ties convex).
void smoothCurvatureColors(SurfaceMesh& mesh, int threads = 1);
