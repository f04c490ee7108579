/*
 * Samples a moved, turned and scaled source volume on three planes of a cube of n points a side
 * and writes them as quadrants of one 2n x 2n picture. The entry function checks the input, builds
 * one sampler and asks it for three colours per row and column; the sampler maps each cube point
 * back to a source voxel, looks up its colour and mixes in the target volume. Matching points are
 * stamped last, so they lie on top of the planes. The offset enumeration at the end is independent
 * of the reslicing.
 */
#include "views/slice/anatomical_reslice.h"

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int clampChannel(float v)
{
    return std::clamp(int(v), 0, 255);
}

int nearest(float v)
{
    // Floor rounds halves upward for negative values too: -0.5 gives 0 and -1.6 gives -2, where a
    // plain int(v + 0.5f) would give -1.
    return int(std::floor(v + 0.5f));
}

// Display point to source point.
C3dMatrix samplingMatrix(const ResliceInput& in)
{
    C3dMatrix m;
    // Translation and rotation are negated because the map runs from the display back to the
    // source. Scales are stored in 256ths: 256 gives factor 1, 128 gives 0.5. The order of the
    // calls matters, since these operations do not commute.
    if (in.order == 2) {
        m.Scale(in.sx / 256.0f, in.sy / 256.0f, in.sz / 256.0f);
        m.Rotate(-in.rx, -in.ry, -in.rz);
        m.Translate(-in.tx, -in.ty, -in.tz);
    } else {
        m.Translate(-in.tx, -in.ty, -in.tz);
        m.Rotate(-in.rx, -in.ry, -in.rz);
        m.Scale(in.sx / 256.0f, in.sy / 256.0f, in.sz / 256.0f);
    }
    return m;
}

class Sampler
{
public:
    // Coordinates are taken about the volume centres: n = 256 has its centre at 127.5 and 128
    // slices have theirs at 63.5, so volumes of different depth share a middle. The input is held
    // by reference and must outlive the sampler.
    Sampler(const ResliceInput& in)
        : m_in(in), m_m(samplingMatrix(in)), m_c(float(in.n - 1) / 2.0f), m_cx(float(in.dimX - 1) / 2.0f),
          m_cy(float(in.dimY - 1) / 2.0f), m_czs(float(in.sourceSlices - 1) / 2.0f),
          m_czt(float(in.targetSlices - 1) / 2.0f), m_slice(qint64(in.dimX) * in.dimY)
    {
    }

    float centre() const { return m_c; }
    float targetCentre() const { return m_czt; }

    // Colour of display-cube point (u, v, w); target voxel (tx, ty, tz) for mixing.
    QRgb sample(int u, int v, int w, int tx, int ty, int tz, int col, int row) const
    {
        const C3dVector p = m_m * C3dVector(float(u) - m_c, float(v) - m_c, float(w) - m_c);
        const float x = p.x + m_cx, y = p.y + m_cy, z = p.z + m_czs;
        int r = 0, g = 0, b = 0;
        // The nearest-voxel path returns by itself, so the target is mixed in with trilinear
        // sampling only. Points outside the source stay black.
        if (!m_in.trilinear) {
            const int ix = int(x + 0.5f), iy = int(y + 0.5f), iz = int(z + 0.5f);
            // Truncation toward zero: -0.9 still reads voxel 0.
            if (x + 0.5f > -1.0f && y + 0.5f > -1.0f && z + 0.5f > -1.0f && ix >= 0 && iy >= 0 && iz >= 0 &&
                ix < m_in.dimX && iy < m_in.dimY && iz < m_in.sourceSlices)
                vmrColor(m_in.colours, m_in.source[iz * m_slice + qint64(iy) * m_in.dimX + ix], m_in.invert, r, g, b);
            return qRgb(r, g, b);
        }
        const int ix = int(x), iy = int(y), iz = int(z);
        // Eight voxels are read, so the neighbour at + 1 on each axis must lie in the volume too.
        // A point in the last voxel layer fails this and stays black, though the target is still
        // mixed in.
        if (x > -1.0f && y > -1.0f && z > -1.0f && ix + 1 < m_in.dimX && iy + 1 < m_in.dimY &&
            iz + 1 < m_in.sourceSlices) {
            const float fx = x - float(ix), fy = y - float(iy), fz = z - float(iz);
            const std::uint8_t* c = m_in.source + iz * m_slice + qint64(iy) * m_in.dimX + ix;
            auto val = [&](qint64 offset) {
                const int v0 = c[offset];
                // The edge display thresholds each corner before interpolating, so a point between
                // an edge voxel and another gets a value between 0 and 225 instead of a hard step.
                if (!m_in.blendEdges)
                    return float(v0);
                return v0 >= m_in.lowEdgeThreshold && v0 <= m_in.highEdgeThreshold ? 225.0f : 0.0f;
            };
            const qint64 dx = 1, dy = m_in.dimX, dz = m_slice;
            const float value =
                (1 - fz) * ((1 - fx) * (1 - fy) * val(0) + fx * (1 - fy) * val(dx) + fx * fy * val(dx + dy) +
                            (1 - fx) * fy * val(dy)) +
                fz * ((1 - fx) * (1 - fy) * val(dz) + fx * (1 - fy) * val(dx + dz) + fx * fy * val(dx + dy + dz) +
                      (1 - fx) * fy * val(dy + dz));
            vmrColor(m_in.colours, int(value + 0.5f), m_in.invert, r, g, b);
        }
        if (m_in.target)
            mix(r, g, b, tx, ty, tz, col, row);
        return qRgb(r, g, b);
    }

private:
    void mix(int& r, int& g, int& b, int tx, int ty, int tz, int col, int row) const
    {
        const bool readable = tz >= 0 && tz < m_in.targetSlices && tx >= 0 && tx < m_in.dimX && ty >= 0 &&
                              ty < m_in.dimY;
        int tr = 0, tg = 0, tb = 0;
        if (readable)
            vmrColor(m_in.colours, m_in.target[tz * m_slice + qint64(ty) * m_in.dimX + tx], false, tr, tg, tb);
        const float a = m_in.transparency;
        // When several modes are set, transparent wins over the checkerboard and the checkerboard
        // over the edge blend. Without a readable target both blends leave the source colour
        // alone.
        if (m_in.transparent) {
            if (readable) {
                // Red and green are damped by 0.6 and blue is not, which tints the source blue.
                // With a = 0.4, source 100 and target 50, red is 60 * 1.6 * 0.4 + 30 + 0.5, cut to
                // 68, and blue is 64 + 30 + 0.5, cut to 94.
                r = clampChannel(float(int(float(r) * 0.6f + 0.5f)) * 1.6f * a + float(tr) * (1 - a) + 0.5f);
                g = clampChannel(float(int(float(g) * 0.6f + 0.5f)) * 1.6f * a + float(tg) * (1 - a) + 0.5f);
                b = clampChannel(float(b) * 1.6f * a + float(tb) * (1 - a) + 0.5f);
            }
        } else if (m_in.mosaic) {
            const int s = std::max(m_in.mosaicSize, 1), h = s / 2;
            // With s = 48 and h = 24, column 0 of row 0 shows the source and column 24 of row 0
            // the target. A target tile outside the target volume comes out black.
            if ((col % s < h) != (row % s < h)) {
                r = tr;
                g = tg;
                b = tb;
            } else {
                r = clampChannel(float(r) * 0.96f + 0.5f);
                g = clampChannel(float(g) * 0.96f + 0.5f);
                b = clampChannel(float(b) * 1.6f + 0.5f);
            }
        } else if (m_in.blendEdges && readable) {
            r = clampChannel(float(int(float(r) * 0.1f + 0.5f)) * 1.6f * a + float(tr) * (1 - a) + 0.5f);
            g = clampChannel(float(g) * 1.6f * a + float(tg) * (1 - a) + 0.5f);
            b = clampChannel(float(int(float(b) * 0.1f + 0.5f)) * 1.6f * a + float(tb) * (1 - a) + 0.5f);
        }
    }

    const ResliceInput& m_in;
    C3dMatrix m_m;
    float m_c, m_cx, m_cy, m_czs, m_czt;
    qint64 m_slice;
};

struct PointPixel {
    int x, y, z;
    QRgb colour;
};

// The points to mark: target points as stored (truncated), then source
// points carried into the display cube by the forward transformation.
std::vector<PointPixel> markedPoints(const ResliceInput& in)
{
    std::vector<PointPixel> out;
    for (size_t k = 0; k < in.targetPoints.size(); ++k) {
        const MatchingPoint& p = in.targetPoints[k];
        // An x of -1 marks an unset entry. A point without a colour of its own becomes opaque
        // white.
        if (p.x != -1.0f)
            out.push_back({int(p.x), int(p.y), int(p.z), k < in.pointColours.size() ? in.pointColours[k] : 0xffffffff});
    }
    if (!in.transformSourcePoints)
        return out;
    C3dMatrix f;
    f.Translate(in.tx, in.ty, in.tz);
    f.Scale(in.sx / 256.0f, in.sy / 256.0f, in.sz / 256.0f);
    f.Rotate(0, 0, in.rz);
    f.Rotate(0, in.ry, 0);
    f.Rotate(in.rx, 0, 0);
    const float c = float(in.n - 1) / 2.0f, cx = float(in.dimX - 1) / 2.0f, cy = float(in.dimY - 1) / 2.0f,
                czs = float(in.sourceSlices - 1) / 2.0f;
    for (size_t k = 0; k < in.sourcePoints.size(); ++k) {
        const MatchingPoint& p = in.sourcePoints[k];
        if (p.x == -1.0f)
            continue;
        const C3dVector q = f * C3dVector(float(int(p.x)) - cx, float(int(p.y)) - cy, float(int(p.z)) - czs);
        out.push_back({nearest(q.x + c), nearest(q.y + c), nearest(q.z + c),
                       k < in.pointColours.size() ? in.pointColours[k] : 0xffffffff});
    }
    return out;
}

void markSquare(QImage& image, int cx, int cy, QRgb colour)
{
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
                image.setPixel(x, y, colour);
}

void markMatchingPoints(const ResliceInput& in, QImage& image)
{
    const int n = in.n;
    auto half = [n](int slices) { return slices < n ? (n - slices) / 2 : 0; };
    const int zd = int(float(half(in.primarySlices)) + in.cross.z - float(half(in.secondarySlices)));
    const int dimZ = in.primarySlices;
    for (const PointPixel& p : markedPoints(in)) {
        // The strict bounds leave a rim of one voxel, the reach of the 3 x 3 square around its
        // centre.
        const bool inX = p.x > 0 && p.x < in.dimX - 1, inY = p.y > 0 && p.y < in.dimY - 1, inZ = p.z > 0 && p.z < dimZ - 1;
        if (std::abs(p.z - zd) <= 1 && inX && inY)
            markSquare(image, p.x, p.y, p.colour);
        if (std::abs(float(p.y) - in.cross.y) <= 1.0f && inX && inZ)
            markSquare(image, n + p.z, n + p.x, p.colour);
        if (std::abs(float(p.x) - in.cross.x) <= 1.0f && inY && inZ)
            markSquare(image, n + p.z, p.y, p.colour);
    }
}

}  // namespace

QImage resliceTransformedVolume(const ResliceInput& in)
{
    if (!in.source || in.n <= 0 || in.dimX <= 0 || in.dimY <= 0 || in.sourceSlices <= 0)
        return QImage();
    const int n = in.n;
    const Sampler s(in);
    const float c = s.centre();
    const float czt = s.targetCentre();
    // The cross is carried from source voxels into the cube: n = 256, 128 slices and cross.z = 64
    // give 127.5 + 64 - 63.5 = 128.
    const int zc = nearest(c + in.cross.z - float(in.sourceSlices - 1) / 2.0f);
    const int yc = nearest(c + in.cross.y - float(in.dimY - 1) / 2.0f);
    const int xc = nearest(c + in.cross.x - float(in.dimX - 1) / 2.0f);
    auto targetZ = [&](int w) { return int(float(w) - c + czt + 0.5f); };

    QImage image(2 * n, 2 * n, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the loop never writes the lower left quadrant.
    image.fill(qRgb(0, 0, 0));
    for (int row = 0; row < n; ++row) {
        auto* sag = reinterpret_cast<QRgb*>(image.scanLine(row));
        auto* tra = reinterpret_cast<QRgb*>(image.scanLine(n + row)) + n;
        for (int col = 0; col < n; ++col) {
            // Each call fixes one cube axis at the cross: z for the upper left, y for the lower
            // right, x for the upper right.
            sag[col] = s.sample(col, row, zc, col, row, targetZ(zc), col, row);
            tra[col] = s.sample(row, yc, col, row, yc, targetZ(col), col, row);
            sag[n + col] = s.sample(xc, row, col, xc, row, targetZ(col), col, row);
        }
    }
    if (in.markPoints)
        markMatchingPoints(in, image);
    return image;
}

int enumerateSincNeighborhood(int radius, SincNeighborhood& out)
{
    // Radius 5 yields 231 offsets, exactly the table capacity, so a larger radius would write past
    // the arrays. Radius 1 yields 7, from (0, 0, -1) to (0, 0, 1).
    radius = std::clamp(radius, 0, 5);
    int count = 0;
    for (int dz = -radius; dz <= radius; ++dz)
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                if (std::abs(dx) + std::abs(dy) + std::abs(dz) > radius)
                    continue;
                out.x[size_t(count)] = dx;
                out.y[size_t(count)] = dy;
                out.z[size_t(count)] = dz;
                ++count;
            }
    return count;
}
