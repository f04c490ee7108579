/*
 * Cuts the outline of each project slice with the anatomical planes through the cross point and
 * turns the cuts into widget lines. sliceLines carries the four corners of a slice through
 * sliceLinesMatrix, intersects the edges between them with each drawn plane, and lets
 * picturePointOfVoxel place the two ends. paintSliceLines then needs no geometry, just the list
 * and a pen width.
 */
#include "views/slice/slice_lines.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

C3dMatrix sliceLinesMatrix(const SliceLinesInput& in)
{
    C3dMatrix s;
    s.Scale(in.inplaneResolutionX, in.inplaneResolutionY, in.sliceThickness + in.gapThickness);
    C3dMatrix m = in.initialAlignment * s;
    C3dMatrix t;
    t.Translate(in.tx, in.ty, in.tz);
    t.Rotate(in.rx, in.ry, in.rz);
    // 256 means unscaled and larger values shrink: sx = 512 gives a factor of 0.5. The values are
    // divisors, so sliceLines returns early when one is 0.
    t.Scale(256.0f / in.sx, 256.0f / in.sy, 256.0f / in.sz);
    return t * m;
}

namespace {

float roundHalfUp(float v)
{
    return float(int(v + 0.5f));
}

float component(const C3dVector& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

}  // namespace

// A plane shown alone is enlarged twofold, so its pen doubles: scale 1.5 gives 3. A small scale
// such as 0.3 rounds to 0 and is raised to 1.
int sliceLinePenWidth(const SliceLinesInput& in)
{
    const float s = in.layout.single == SinglePlane::None ? in.scale : 2.0f * in.scale;
    return std::max(1, roundPixel(s));
}

std::vector<SliceLine> sliceLines(const SliceLinesInput& in)
{
    std::vector<SliceLine> out;
    const SliceLayout& l = in.layout;
    if (in.nrOfSlices <= 0 || largestDimension(l) <= 0 || in.sx == 0.0f || in.sy == 0.0f || in.sz == 0.0f)
        return out;
    const C3dMatrix m = sliceLinesMatrix(in);
    // Voxel indices start at 0, so the centre of 256 voxels lies at 127.5. cF is taken off before
    // the matrix and cA added after it, because the matrix works between centred coordinates.
    const C3dVector cA((float(l.dimX) - 1) / 2, (float(l.dimY) - 1) / 2, (float(l.dimZ) - 1) / 2);
    const C3dVector cF((float(in.resolutionX) - 1) / 2, (float(in.resolutionY) - 1) / 2,
                       (float(in.nrOfSlices) - 1) / 2);
    const float u1 = float(in.resolutionX - 1), v1 = float(in.resolutionY - 1);

    // Planes: normal axis (z sagittal, x coronal, y transversal) and the tile that shows them.
    struct Plane {
        int axis;
        int column, row;
        bool drawn;
    };
    const bool none = l.single == SinglePlane::None;
    QPoint transversalTile = l.twoRowLayout ? QPoint(2, 0) : l.arrangement2 ? QPoint(1, 1) : QPoint(0, 1);
    const Plane planes[3] = {
        {2, 0, 0, none || l.single == SinglePlane::Sagittal},
        {0, 1, 0, none || l.single == SinglePlane::Coronal},
        {1, transversalTile.x(), transversalTile.y(), none || l.single == SinglePlane::Transversal},
    };
    const float crossAt[3] = {in.cross.x, in.cross.y, in.cross.z};
    for (int k = 0; k < in.nrOfSlices; ++k) {
        auto corner = [&](float u, float v) { return (m * (C3dVector(u, v, float(k)) - cF)) + cA; };
        C3dVector c[4] = {corner(0, 0), corner(0, v1), corner(u1, 0), corner(u1, v1)};
        c[3] = C3dVector(roundHalfUp(c[3].x), roundHalfUp(c[3].y), roundHalfUp(c[3].z));
        const int edges[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
        for (const Plane& plane : planes) {
            if (!plane.drawn)
                continue;
            int hits = 0;
            C3dVector p1(0, 0, 0), p2(0, 0, 0);
            for (const auto& e : edges) {
                const C3dVector& a = c[e[0]];
                const C3dVector& b = c[e[1]];
                const float d = component(b, plane.axis) - component(a, plane.axis);
                // An edge parallel to the plane has no single crossing, and d is the divisor
                // below.
                if (d == 0.0f)
                    continue;
                // Fraction of the way from a to b: with a at 100, b at 200 and the cross at 125, t
                // is 0.25. Outside 0 to 1 the crossing lies beyond the edge.
                const float t = (crossAt[plane.axis] - component(a, plane.axis)) / d;
                if (t < 0.0f || t > 1.0f)
                    continue;
                const C3dVector p = a + (b - a) * t;
                (hits == 0 ? p1 : p2) = p;
                ++hits;
            }
            if (hits < 2)
                continue;
            auto screen = [&](const C3dVector& p) {
                const QPointF q = picturePointOfVoxel(l, plane.column, plane.row, VoxelPoint{p.x, p.y, p.z}) *
                                  double(in.scale);
                return QPoint(roundPixel(float(q.x())), roundPixel(float(q.y())));
            };
            out.push_back(SliceLine{QLine(screen(p1), screen(p2)), k});
        }
    }
    return out;
}

void paintSliceLines(QImage& target, const std::vector<SliceLine>& lines, int penWidth)
{
    if (target.isNull() || lines.empty())
        return;
    QPainter p(&target);
    QPen even(QColor(255, 255, 200), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    QPen odd(QColor(255, 255, 150), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    for (const SliceLine& l : lines) {
        // The slice number picks the pen, not the place in the list, because one slice can add up
        // to three lines.
        p.setPen(l.slice % 2 == 0 ? even : odd);
        p.drawLine(l.line);
    }
}
