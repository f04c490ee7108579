#pragma once
// Pixels of a 3D view's frame in GL tests: where the view's own camera puts a
// point of the scene, and whether a pixel near it passes a colour test.
//
//   const QPoint p = projectedPixel(view->scene(), 30, 20, 0);
//   EXPECT_TRUE(pixelNear(view->snapshotImage(), p, 1, [](QRgb c) { return qRed(c) > 120; }));

#include "surface/scene/scene_planner.h"
#include "surface/scene/surface_scene.h"

#include <QImage>
#include <QPoint>

#include <cmath>
#include <functional>

// The widget pixel of a mesh-centred point through the scene's camera.
inline QPoint projectedPixel(const SurfaceScene& s, float x, float y, float z)
{
    const Mat4d m = multiply(projectionMatrix(s.view, s.render.aspectRatio), modelViewMatrix(s.view));
    const auto c = transform(m, {x, y, z, 1.0});
    const double w = s.render.viewportWidth, h = s.render.viewportHeight;
    return QPoint(int(std::lround((c[0] / c[3] + 1) / 2 * w - 0.5)), int(std::lround((1 - c[1] / c[3]) / 2 * h - 0.5)));
}

// Whether a pixel within r of p (a square) passes `is`.
inline bool pixelNear(const QImage& img, QPoint p, int r, const std::function<bool(QRgb)>& is)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (img.valid(p.x() + dx, p.y() + dy) && is(img.pixel(p.x() + dx, p.y() + dy)))
                return true;
    return false;
}
