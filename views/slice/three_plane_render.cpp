/*
 * Paints an anatomical volume as three orthogonal slices in the quadrants of one black square
 * image. renderThreePlanes checks the input, fixes the slices through the cross and turns voxel
 * bytes into pixels through a 256-entry colour table; VoxelSource supplies the voxels that the
 * fast primary run does not cover. Map colours, VOI marks, region outlines and matching points
 * follow in that order, so a later layer mixes with or covers an earlier one. The base picture and
 * the overlays share the same centring offsets and slice count, without which they would drift
 * apart.
 */
#include "views/slice/three_plane_render.h"

#include <algorithm>
#include <cmath>

void vmrColor(const AnatomicalColours& c, int value, bool invert, int& r, int& g, int& b)
{
    if (value <= 9) {
        r = g = b = 0;
    } else if (value <= 225) {
        // Value 10 is entry 0 and value 225 is entry 215, the last one.
        const auto i = size_t(value - 10);
        r = c.greyR[i];
        g = c.greyG[i];
        b = c.greyB[i];
        // Value 10 itself keeps its table colour, so with a black entry 0 the background stays
        // black in an inverted picture.
        if (invert && value > 10) {
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
        }
    } else if (value <= 245) {
        const auto i = size_t(value - 226);
        r = c.overlayR[i];
        g = c.overlayG[i];
        b = c.overlayB[i];
    } else {
        r = g = b = 255;
    }
}

std::array<QRgb, 256> vmrColorTable(const AnatomicalColours& c, bool invert)
{
    // One entry per possible byte lets the renderer index with a voxel value and no range check.
    std::array<QRgb, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int r = 0, g = 0, b = 0;
        vmrColor(c, v, invert, r, g, b);
        t[size_t(v)] = qRgb(r, g, b);
    }
    return t;
}

namespace {

struct Plane {
    PlaneKind kind;
    QPoint origin;      // quadrant corner in the picture
    VoxelPoint fixed;   // fixed coordinate of the plane (truncated by the geometry)
    bool drawn;
};

// Voxel values of the shown volume, with the blend rules of the secondary.
class VoxelSource
{
public:
    // Keeps a reference to the input, which has to outlive this object.
    explicit VoxelSource(const ThreePlaneInput& in)
        : m_in(in),
          m_slice(qint64(in.dimX) * in.dimY),
          m_secondarySlices(in.secondary ? in.secondaryDimZ : in.dimZ)
    {
    }

    // The caller guarantees x and y inside the slice and z not negative; only the upper end of z
    // is handled here, because the two volumes may differ in their number of slices.
    int value(int x, int y, int z) const
    {
        const qint64 inSlice = qint64(y) * m_in.dimX + x;
        if (m_in.volume == 0) {
            if (z < m_in.dimZ)
                return m_in.primary[qint64(z) * m_slice + inSlice];
            // Past the last primary slice a blend mode lets the secondary show through; without
            // one the voxel is background.
            return m_in.blendMode == 0 ? 0 : secondary(z, inSlice);
        }
        switch (m_in.blendMode) {
        case 1:
            if (z < m_in.dimZ) {
                const int p = m_in.primary[qint64(z) * m_slice + inSlice];
                // Primary values from 11 up count as foreground and hide the secondary; 10 and
                // below let it through.
                if (p >= 11)
                    return p;
            }
            return secondary(z, inSlice);
        case 2:
            // The edge test also rejects a z outside the primary, so the read below needs no check
            // of its own.
            if (isPrimaryEdge(x, y, z))
                return m_in.primary[qint64(z) * m_slice + inSlice];
            return secondary(z, inSlice);
        default:
            return secondary(z, inSlice);
        }
    }

private:
    int secondary(int z, qint64 inSlice) const
    {
        // Background stands in for a missing volume or a slice beyond its end, so the blend modes
        // can ask for any z from 0 up.
        if (!m_in.secondary || z >= m_secondarySlices)
            return 0;
        return m_in.secondary[qint64(z) * m_slice + inSlice];
    }

    // The primary's foreground voxel with a background neighbour.
    bool isPrimaryEdge(int x, int y, int z) const
    {
        // Stays off the border so that the six neighbour reads below remain in the volume. With
        // dimX = 256, x runs from 2 to 254 and the neighbours from 1 to 255.
        if (x <= 1 || x >= m_in.dimX - 1 || y <= 1 || y >= m_in.dimY - 1 || z <= 1 || z >= m_in.dimZ - 1)
            return false;
        const std::uint8_t* p = m_in.primary + qint64(z) * m_slice + qint64(y) * m_in.dimX + x;
        if (*p <= 10)
            return false;
        // Only the six face neighbours count: one step in x, one row in y, one slice in z. A voxel
        // touching background just at a corner is no edge.
        return p[-1] < 11 || p[1] < 11 || p[-m_in.dimX] < 11 || p[m_in.dimX] < 11 || p[-m_slice] < 11 ||
               p[m_slice] < 11;
    }

    const ThreePlaneInput& m_in;
    qint64 m_slice;
    int m_secondarySlices;
};

// The primary is required even when the secondary is shown, since the blend modes read it and its
// x and y sizes apply to both. A volume number other than 0 or 1 is refused.
bool volumeUsable(const ThreePlaneInput& in)
{
    if (in.dimX <= 0 || in.dimY <= 0 || in.dimZ <= 0 || !in.primary)
        return false;
    if (in.volume == 1)
        return in.secondary && in.secondaryDimZ > 0;
    return in.volume == 0;
}

// Outlines of the regions on one plane: a voxel with all four in-plane
// neighbours inside some region is inside and not drawn; the others take the
// region's colour at every third list position and white elsewhere.
void drawRegionOutlines(const ThreePlaneInput& in, const Plane& plane, int n, int oX, int oY, int oZ, int slices,
                        std::vector<std::uint8_t>& grid, QImage& image)
{
    if (!in.regions || in.regions->empty())
        return;
    // The grid is reused for the three planes, so marks of the previous plane have to go first.
    std::fill(grid.begin(), grid.end(), std::uint8_t(0));
    // Exact comparison with a float: a cross at 40.0 selects the voxels of slice 40, one at 40.5
    // selects none.
    auto inPlane = [&](const ClusterVoxel& v) {
        switch (plane.kind) {
        case PlaneKind::Sagittal:
            return float(v.z) == in.outlineCross.z;
        case PlaneKind::Coronal:
            return float(v.x) == in.outlineCross.x;
        default:
            return float(v.y) == in.outlineCross.y;
        }
    };
    // Gives the quadrant cell of a voxel and returns false when it falls outside the n x n
    // quadrant; u and w are then unusable as grid indices.
    auto cellOf = [&](const ClusterVoxel& v, int& u, int& w) {
        const QPointF q = quadrantPointOfVoxel(plane.kind, n, oX, oY, oZ, slices,
                                               VoxelPoint{float(v.x), float(v.y), float(v.z)});
        u = int(q.x());
        w = int(q.y());
        return u >= 0 && u < n && w >= 0 && w < n;
    };
    // A cell beyond the quadrant counts as unmarked, so a region reaching the border still gets
    // its outline there.
    auto marked = [&](int u, int w) {
        return u >= 0 && u < n && w >= 0 && w < n && grid[size_t(w) * size_t(n) + size_t(u)] != 0;
    };
    // All regions are marked before any is drawn. The neighbour test therefore sees their union,
    // and two touching regions get no line along their common border.
    for (const auto& region : *in.regions)
        for (const ClusterVoxel& v : region) {
            int u = 0, w = 0;
            if (inPlane(v) && cellOf(v, u, w))
                grid[size_t(w) * size_t(n) + size_t(u)] = 1;
        }
    for (size_t r = 0; r < in.regions->size(); ++r) {
        // The colour list may be shorter than the region list; the regions left over are drawn in
        // white.
        const QRgb colour = r < in.regionColours.size() ? in.regionColours[r] : qRgb(255, 255, 255);
        const auto& region = (*in.regions)[r];
        for (size_t i = 0; i < region.size(); ++i) {
            int u = 0, w = 0;
            if (!inPlane(region[i]) || !cellOf(region[i], u, w))
                continue;
            if (marked(u - 1, w) && marked(u + 1, w) && marked(u, w - 1) && marked(u, w + 1))
                continue;
            // i is the position in the region's voxel list, not along the outline: positions 0, 3,
            // 6 take the colour, so the pattern depends on the order of the list.
            image.setPixel(plane.origin.x() + u, plane.origin.y() + w, i % 3 == 0 ? colour : qRgb(255, 255, 255));
        }
    }
}

// Squares of 3 x 3 pixels at the matching points near the plane.
void drawMatchingPoints(const ThreePlaneInput& in, const Plane& plane, int n, int oX, int oY, int oZ, int slices,
                        QImage& image)
{
    if (!in.markPoints)
        return;
    const VoxelPoint& c = in.markCross;
    for (size_t k = 0; k < in.points.size(); ++k) {
        const MatchingPoint& mp = in.points[k];
        // The default x of a point marks an empty entry; k still advances, so colours stay matched
        // to their points.
        if (mp.x == -1.0f)
            continue;
        const int px = int(mp.x), py = int(mp.y), pz = int(mp.z);
        bool near = false;
        switch (plane.kind) {
        case PlaneKind::Sagittal: {
            int zc = int(c.z);
            // Target points count slices in the secondary stack, so the cross slice is moved from
            // the primary's centring to the secondary's before comparing.
            if (in.targetPoints)
                zc = centringOffset(n, in.dimZ) + int(c.z) - centringOffset(n, in.secondaryDimZ);
            // One voxel of tolerance on either side: a point in slice 50 shows while the plane is
            // at 49, 50 or 51.
            near = std::abs(pz - zc) <= 1;
            break;
        }
        case PlaneKind::Coronal:
            near = std::abs(px - int(c.x)) <= 1;
            break;
        default:
            near = std::abs(py - int(c.y)) <= 1;
            break;
        }
        if (!near)
            continue;
        const QPointF q = quadrantPointOfVoxel(plane.kind, n, oX, oY, oZ, slices,
                                               VoxelPoint{float(px), float(py), float(pz)});
        const QRgb colour = k < in.pointColours.size() ? in.pointColours[k] : qRgb(255, 255, 255);
        for (int dv = -1; dv <= 1; ++dv)
            for (int du = -1; du <= 1; ++du) {
                const int u = int(q.x()) + du, w = int(q.y()) + dv;
                // Clipping to the quadrant keeps a square at its edge from spilling into the
                // neighbouring plane or off the image.
                if (u >= 0 && u < n && w >= 0 && w < n)
                    image.setPixel(plane.origin.x() + u, plane.origin.y() + w, colour);
            }
    }
}

// Lays colourOf(x, y, z, base) over every pixel of one drawn plane whose
// voxel lies in the volume, weighted by a; pixels without a colour stay.
template <typename ColourOf>
void blendOverPlane(const ThreePlaneInput& in, const Plane& plane, int n, int oX, int oY, int oZ, int slices,
                    QImage& image, float opacity, ColourOf colourOf)
{
    const float a = std::clamp(opacity, 0.0f, 1.0f);
    // Mixes one channel and rounds: overlay 200 on base 100 with a = 0.6 gives 120 + 40 + 0.5, cut
    // to 160.
    auto ch = [a](int m, int b) { return std::clamp(int(float(m) * a + float(b) * (1.0f - a) + 0.5f), 0, 255); };
    for (int v = 0; v < n; ++v) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(plane.origin.y() + v)) + plane.origin.x();
        for (int u = 0; u < n; ++u) {
            int x = 0, y = 0, z = 0;
            voxelOfQuadrantPixel(plane.kind, oX, oY, oZ, slices, u, v, plane.fixed, x, y, z);
            // The limits are those of the primary, so slices that only a longer secondary has
            // receive no map or mark colour.
            if (x < 0 || y < 0 || z < 0 || x >= in.dimX || y >= in.dimY || z >= in.dimZ)
                continue;
            // Reads the pixel as painted so far, so a mark laid over a map mixes with the map
            // colour, not with the bare anatomy.
            const QRgb base = line[u];
            const MapColour c = colourOf(x, y, z, base);
            if (c.isColour())
                line[u] = qRgb(ch(c.r, qRed(base)), ch(c.g, qGreen(base)), ch(c.b, qBlue(base)));
        }
    }
}

// Map colours over one drawn plane: the mixed map colour, weighted by the map opacity.
void drawMapColours(const ThreePlaneInput& in, const Plane& plane, int n, int oX, int oY, int oZ, int slices,
                    QImage& image)
{
    if (!in.maps || !in.maps->isActive())
        return;
    blendOverPlane(in, plane, n, oX, oY, oZ, slices, image, in.mapOpacity, [&in](int x, int y, int z, QRgb base) {
        return in.maps->colourOf(x, y, z, qRed(base), qGreen(base), qBlue(base));
    });
}

// VOI mark colours over one drawn plane, weighted by the mark opacity.
void drawMarkColours(const ThreePlaneInput& in, const Plane& plane, int n, int oX, int oY, int oZ, int slices,
                     QImage& image)
{
    // The marks are indexed by primary voxels and do not fit the slices of the secondary. The
    // three table pointers are tested here because the lambda below dereferences them.
    if (!in.marks.isValid() || !in.markRed || !in.markGreen || !in.markBlue || in.volume != 0)
        return;
    blendOverPlane(in, plane, n, oX, oY, oZ, slices, image, in.markOpacity, [&in](int x, int y, int z, QRgb) {
        return getMarkColorForVoxel(in.marks, x, y, z, *in.markRed, *in.markGreen, *in.markBlue);
    });
}

}  // namespace

QImage renderThreePlanes(const ThreePlaneInput& in)
{
    if (!volumeUsable(in))
        return QImage();
    const SliceLayout layout{in.dimX, in.dimY, in.dimZ, false, in.arrangement2, SinglePlane::None};
    const int n = largestDimension(layout);
    // The slice count of the shown volume drives the centring along z; the geometry calls below
    // take this one and not dimZ.
    const int slices = in.volume == 1 ? in.secondaryDimZ : in.dimZ;
    const int oX = centringOffset(n, in.dimX);
    const int oY = centringOffset(n, in.dimY);
    const int oZ = centringOffset(n, slices);

    QImage image(2 * n, 2 * n, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    const std::array<QRgb, 256> colours = vmrColorTable(in.colours, false);
    const VoxelSource source(in);

    VoxelPoint c = in.cross;
    int z0 = int(c.z);
    // With 100 primary and 120 secondary slices, slice 40 becomes 40 - 49.5 + 59.5 + 0.5 = 50.5,
    // cut to 50: ten slices further, half the difference in length.
    if (in.volume == 1)   // centres of both slice stacks coincide
        z0 = int(float(z0) - float(in.dimZ - 1) * 0.5f + float(in.secondaryDimZ - 1) * 0.5f + 0.5f);
    c.z = float(z0);
    const int x0 = int(in.cross.x);
    const int y0 = int(in.cross.y);

    // A plane whose fixed coordinate is off the volume keeps its black quadrant and gets no
    // overlays. For z only the lower end is tested, as VoxelSource copes with slices past the end.
    const Plane planes[3] = {
        {PlaneKind::Sagittal, QPoint(0, 0), c, z0 >= 0},
        {PlaneKind::Coronal, QPoint(n, 0), c, x0 >= 0 && x0 < in.dimX},
        {transversalKind(layout), transversalQuadrantOrigin(layout), c, y0 >= 0 && y0 < in.dimY},
    };
    // Allocated once for the three planes and left empty without regions; the emptiness is what
    // later skips the outlines.
    std::vector<std::uint8_t> grid(in.regions && !in.regions->empty() ? size_t(n) * size_t(n) : 0);
    for (const Plane& plane : planes) {
        if (!plane.drawn)
            continue;
        // The voxel of a quadrant pixel is linear in (u, v): step along both.
        int bx = 0, by = 0, bz = 0, ux = 0, uy = 0, uz = 0, vx = 0, vy = 0, vz = 0;
        // Three probes are enough: the corner pixel and its neighbours along u and v.
        voxelOfQuadrantPixel(plane.kind, oX, oY, oZ, slices, 0, 0, plane.fixed, bx, by, bz);
        voxelOfQuadrantPixel(plane.kind, oX, oY, oZ, slices, 1, 0, plane.fixed, ux, uy, uz);
        voxelOfQuadrantPixel(plane.kind, oX, oY, oZ, slices, 0, 1, plane.fixed, vx, vy, vz);
        // Turns the two neighbour voxels into steps relative to the corner voxel.
        ux -= bx, uy -= by, uz -= bz, vx -= bx, vy -= by, vz -= bz;
        const qint64 slice = qint64(in.dimX) * in.dimY;
        // The same step along u as a distance in the primary array: one voxel in y is dimX bytes,
        // one in z a whole slice.
        const qint64 uStep = ux + qint64(uy) * in.dimX + qint64(uz) * slice;
        for (int v = 0; v < n; ++v) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(plane.origin.y() + v)) + plane.origin.x();
            int x = bx + v * vx, y = by + v * vy, z = bz + v * vz;
            for (int u = 0; u < n; ++u, x += ux, y += uy, z += uz) {
                // z has no upper test here because a blend may still find a secondary voxel beyond
                // the primary's last slice.
                if (x < 0 || x >= in.dimX || y < 0 || y >= in.dimY || z < 0)
                    continue;
                if (in.volume == 0 && z < in.dimZ) {
                    // A run of primary voxels: step the pointer instead of
                    // computing each index; the run ends where the volume does.
                    const std::uint8_t* p = in.primary + qint64(z) * slice + qint64(y) * in.dimX + x;
                    for (;;) {
                        line[u] = colours[*p];
                        const int nx = x + ux, ny = y + uy, nz = z + uz;
                        // Tests the next pixel and voxel before moving, so the pointer is not
                        // advanced out of the volume. On leaving, u and x, y, z still belong to
                        // the pixel just painted, and the outer loop's increment carries on from
                        // there.
                        if (u + 1 >= n || nx < 0 || nx >= in.dimX || ny < 0 || ny >= in.dimY || nz < 0 ||
                            nz >= in.dimZ)
                            break;
                        p += uStep;
                        ++u, x = nx, y = ny, z = nz;
                    }
                    continue;
                }
                line[u] = colours[size_t(source.value(x, y, z))];
            }
        }
        // The overlays need the finished base picture of this plane, since the blends read the
        // pixels back.
        drawMapColours(in, plane, n, oX, oY, oZ, slices, image);
        drawMarkColours(in, plane, n, oX, oY, oZ, slices, image);
        if (!grid.empty())
            drawRegionOutlines(in, plane, n, oX, oY, oZ, slices, grid, image);
        drawMatchingPoints(in, plane, n, oX, oY, oZ, slices, image);
    }
    return image;
}
