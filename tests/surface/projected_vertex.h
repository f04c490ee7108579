#pragma once
// Where the 3D view draws a vertex: its window pixel (y down) and depth, from
// the scene's own viewing and projection matrices; and the vertex that faces
// the viewer nearest to a point of the picture.

#include "foundation/3dmath/c3d_matrix.h"
#include "surface/scene/scene_planner.h"
#include "surface/scene/surface_scene.h"

#include <array>
#include <cmath>

inline std::array<double, 3> projectedVertex(const SurfaceScene& s, const SurfaceMesh& m, int v)
{
    C3dMatrix r;
    r.Rotate(m.meshRotationX, m.meshRotationY, m.meshRotationZ);
    const C3dVector q = r * C3dVector(m.vertexX[size_t(v)] - m.centerX, m.vertexY[size_t(v)] - m.centerY,
                                      m.vertexZ[size_t(v)] - m.centerZ);
    const Mat4d mvp = multiply(projectionMatrix(s.view, s.render.aspectRatio), modelViewMatrix(s.view));
    const auto c = transform(mvp, {q.x, q.y, q.z, 1});
    const double w = s.render.viewportWidth, h = s.render.viewportHeight;
    return {(c[0] / c[3] + 1) / 2 * w, h - (c[1] / c[3] + 1) / 2 * h, c[2] / c[3]};
}

// The front vertex drawn nearest to pixel (x, y).
inline int frontVertexNear(const SurfaceScene& s, const SurfaceMesh& m, double x, double y)
{
    int best = -1;
    double bestScore = 1e9;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const auto p = projectedVertex(s, m, v);
        const double score = p[2] * 1000 + std::abs(p[0] - x) + std::abs(p[1] - y);
        if (score < bestScore)
            bestScore = score, best = v;
    }
    return best;
}
