/*
 * Renders a shaded view of a volume by casting one ray per pixel from a plane through the cross.
 * renderVolume derives the viewing direction from two points and hands each ray to RayCaster,
 * which finds the surface by counting voxels inside an intensity window, optionally looks deeper
 * for map colours, and lights the hit by the local gradient. The voxel behind a pixel goes into
 * VolumeRenderTables, where voxelAt can look it up later. The tables must be reset to the image
 * size before casting, since the caster writes them by index without a check.
 */
#include "views/slice/volume_render.h"

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

int nearest(float v)
{
    // Rounds halves upwards on both sides of zero, where a plain cast would cut towards zero: -0.6
    // gives -1, not 0.
    return int(std::floor(v + 0.5f));
}

QRgb grey(int v)
{
    v = std::clamp(v, 0, 255);
    return qRgb(v, v, v);
}

}  // namespace

bool VolumeRenderTables::voxelAt(int u, int v, int& x, int& y, int& z) const
{
    if (u < 0 || v < 0 || u >= n || v >= n)
        return false;
    const std::size_t i = std::size_t(v) * std::size_t(n) + std::size_t(u);
    // The size test covers tables that do not hold n x n entries. On false the outputs x, y and z
    // are left untouched.
    if (i >= renderX.size() || renderX[i] == kNone)
        return false;
    x = renderX[i];
    y = renderY[i];
    z = renderZ[i];
    return true;
}

void VolumeRenderTables::reset(int size)
{
    // A negative size counts as 0 and gives empty tables.
    const std::size_t count = std::size_t(std::max(0, size)) * std::size_t(std::max(0, size));
    // A new size gets new tables: a rendering never writes past them.
    if (size != n || renderX.size() != count) {
        renderX.assign(count, kNone);
        renderY.assign(count, kNone);
        renderZ.assign(count, kNone);
        n = size;
        return;
    }
    std::fill(renderX.begin(), renderX.end(), kNone);
    std::fill(renderY.begin(), renderY.end(), kNone);
    std::fill(renderZ.begin(), renderZ.end(), kNone);
}

// The centre must lie at least one voxel inside the volume on each side, as the 27 reads are
// unchecked.
int getSmoothedVolumeIntensity(int z, int y, int x, const std::uint8_t* volume, int sliceSize, int rowSize)
{
    int sum = 0;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += volume[std::ptrdiff_t(z + dz) * sliceSize + std::ptrdiff_t(y + dy) * rowSize + (x + dx)];
    // The mean is rounded: a sum of 283 gives 10, a sum of 284 gives 11.
    return int(float(sum) / 27.0f + 0.5f);
}

// Azimuth is the direction in the x-z plane, elevation the rise along y, both in degrees. A step
// of (1, 0, 1) gives azimuth 45, a step of (-1, 0, 1) gives 180 - 45 = 135.
void volumeRenderAngles(const VoxelPoint& cross, const VoxelPoint& toPoint, float& azimuth, float& elevation)
{
    const float dx = toPoint.x - cross.x, dy = toPoint.y - cross.y, dz = toPoint.z - cross.z;
    float a = 0.0f;
    if (dx > 0.0f)
        a = std::atan(dz / dx);
    else if (dx < 0.0f)
        a = kPi - std::atan(dz / std::fabs(dx));   // |dx|: a fraction of a voxel keeps its angle
    else if (dz != 0.0f)
        a = kPi / 2.0f;
    // The length of the step in the x-z plane: dx = 3 and dz = 4 give 3 / cos(atan(4 / 3)) = 3 /
    // 0.6 = 5.
    const float r = dx != 0.0f ? std::fabs(dx) / std::cos(std::atan(std::fabs(dz) / std::fabs(dx))) : 0.0f;
    const float e = r > 0.0f ? std::atan(dy / r) : 0.0f;
    azimuth = a * 180.0f / kPi;
    elevation = e * 180.0f / kPi;
}

namespace {

class RayCaster
{
public:
    RayCaster(const VolumeRenderInput& in, const VolumeRenderParams& p) : m_in(in), m_p(p), m_v(in.volume)
    {
        m_slice = std::ptrdiff_t(m_v.dimX) * m_v.dimY;
        // The weight balances lighting (m_w1) against the brightness of the voxel itself (m_w2).
        // At 0.5 both are 1; at 0.25 they are 0.5 and 1, at 0.75 they are 1 and 0.5.
        m_w1 = std::min(2.0f * p.weight, 1.0f);
        m_w2 = std::min(2.0f * (1.0f - p.weight), 1.0f);
        m_light = C3dVector(p.lightX, p.lightY, p.lightZ);
        m_lightLength = m_light.Mag();
        m_maps = p.functionalData && in.maps && in.maps->isActive();
    }

    // Unchecked read; cast and gradientSample keep the coordinates inside.
    int voxel(int x, int y, int z) const { return m_v.voxels[std::ptrdiff_t(z) * m_slice + std::ptrdiff_t(y) * m_v.dimX + x]; }

    // f of the gradient: the voxel or its 3 x 3 x 3 mean (plain voxel where
    // the block would leave the volume); above 225 it counts as `value`.
    int gradientSample(int x, int y, int z, int value) const
    {
        int f = 0;
        if (m_in.smoothGradients && x >= 1 && y >= 1 && z >= 1 && x < m_v.dimX - 1 && y < m_v.dimY - 1 &&
            z < m_v.dimZ - 1)
            f = getSmoothedVolumeIntensity(z, y, x, m_v.voxels, int(m_slice), m_v.dimX);
        else
            f = voxel(x, y, z);
        // Overlay values are colour codes, not intensities, and would fake a steep gradient.
        return f > 225 ? value : f;
    }

    // One ray from s along d; writes the pixel and the table entry.
    void cast(const C3dVector& s, const C3dVector& d, QRgb& pixel, VolumeRenderTables& t, std::size_t entry) const
    {
        const int g = m_p.gradientSize;
        // The increment per sample: a scale of 256 moves by the full direction vector, 128 by half
        // of it.
        const float fx = d.x * m_in.scaleX / 256.0f, fy = d.y * m_in.scaleY / 256.0f, fz = d.z * m_in.scaleZ / 256.0f;
        int count = 0, sum = 0, value = 0;
        bool mapHit = false;
        int X = 0, Y = 0, Z = 0, sx = 0, sy = 0, sz = 0;
        for (int k = 0; k < m_p.samplingDepth; ++k) {
            // Computed from the start point each time, so rounding errors do not add up along the
            // ray.
            X = nearest(s.x + fx * float(k));
            Y = nearest(s.y + fy * float(k));
            Z = nearest(s.z + fz * float(k));
            // Keeps a margin of the gradient size so the differences taken later stay in the
            // volume. A sample outside is skipped rather than ending the ray, which may still
            // enter the volume.
            if (!(g < X && X < m_v.dimX - g - 1 && g < Y && Y < m_v.dimY - g - 1 && g < Z && Z < m_v.dimZ - g - 1))
                continue;
            const int v = voxel(X, Y, Z);
            if (v < m_p.intensityMin || v > m_p.intensityMax) {
                // An overlay colour voxel ends the ray when functional data is shown, though it
                // lies outside the window.
                if (m_p.functionalData && v >= 226 && v <= 245) {
                    pixel = grey(v);
                    value = v;
                    mapHit = true;
                    break;
                }
                continue;
            }
            // Counts the samples within the window along the whole ray; a gap between them does
            // not reset it.
            ++count;
            // With hitCount 5 and averageCount 3, mode 1 sums samples 3 to 5, just before the hit,
            // and the other modes samples 1 to 3.
            if (m_p.averageMode == 1 ? count > m_p.hitCount - m_p.averageCount : count <= m_p.averageCount)
                sum += v;
            if (count == m_p.hitCount) {
                // Fixed once at the surface, even if the ray goes on. The mean needs an
                // averageCount between 1 and hitCount.
                value = nearest(float(sum) / float(m_p.averageCount));
                pixel = grey(value);
                if (!m_p.functionalData)
                    break;
                // Remembers the surface point, because the search for map colours moves X, Y and Z
                // deeper.
                sx = X, sy = Y, sz = Z;
            }
            if (m_p.functionalData) {
                // The depth is counted in window samples behind the surface: with hitCount 5 and
                // depth 3 the ray ends at the eighth.
                if (count - m_p.hitCount >= m_p.functionalDepth)
                    break;
                if (m_maps) {
                    int br = 0, bg = 0, bb = 0;
                    vmrColor(m_in.colours, value, false, br, bg, bb);
                    const MapColour c = m_in.maps->colourOf(X, Y, Z, br, bg, bb);
                    if (c.isColour()) {
                        pixel = qRgb(c.r, c.g, c.b);
                        mapHit = true;
                        break;
                    }
                }
            }
        }
        // An overlay voxel has a value above 225 and keeps its flat colour. The position is tested
        // again because the loop can end on a sample outside the margin.
        const bool shade = value <= 225 && count >= m_p.hitCount && g <= X && X < m_v.dimX - g && g <= Y &&
                           Y < m_v.dimY - g && g <= Z && Z < m_v.dimZ - g;
        if (!shade) {
            if (mapHit)
                record(t, entry, X, Y, Z);
            return;
        }
        // No map colour was found below, so shading returns to the surface point.
        if (m_p.functionalData && !mapHit)
            X = sx, Y = sy, Z = sz;
        record(t, entry, X, Y, Z);
        int gx = 0, gy = 0, gz = 0;
        // Sums differences at distances 1 to g, which steadies the direction against noise. For g
        // = 2, x adds f(X+1) - f(X-1) and f(X+2) - f(X-2).
        for (int i = 1; i <= g; ++i) {
            gx += gradientSample(X + i, Y, Z, value) - gradientSample(X - i, Y, Z, value);
            gy += gradientSample(X, Y + i, Z, value) - gradientSample(X, Y - i, Z, value);
            gz += gradientSample(X, Y, Z + i, value) - gradientSample(X, Y, Z - i, value);
        }
        const C3dVector grad{float(gx), float(gy), float(gz)};
        const float gradLength = grad.Mag();
        // Without a gradient there is no surface direction, and the division below would be by
        // zero.
        if (gradLength == 0.0f) {
            pixel = qRgb(0, 0, 0);
            return;
        }
        // The cosine of the angle between light and gradient, which points towards brighter
        // voxels. A zero light vector gives 0 and leaves the ambient level.
        const float c = m_lightLength > 0.0f ? m_light.Dot(grad) / (gradLength * m_lightLength) : 0.0f;
        // Darker voxels dim the result: value 90 with m_w2 = 0.5 gives 1 - 0.6 * 0.5 = 0.7, value
        // 225 gives 1.
        const float depthShade = 1.0f - (1.0f - float(value) / 225.0f) * m_w2;
        if (c >= 0.0f) {
            const float intensity = float(m_p.ambient) + (225.0f - float(m_p.ambient)) * c;
            if (mapHit) {
                // Light changes a map colour by a quarter at most, so it stays recognisable: f
                // runs from 191.25 to 255 for intensities 0 to 225.
                const float f = (1.0f - (1.0f - intensity / 225.0f) * 0.25f) * 255.0f;
                auto ch = [&](int v) { return std::clamp(int((1.0f - (1.0f - float(v) / 255.0f) * 0.75f) * f), 0, 255); };
                pixel = qRgb(ch(qRed(pixel)), ch(qGreen(pixel)), ch(qBlue(pixel)));
            } else {
                pixel = grey(int((1.0f - (1.0f - intensity / 225.0f) * m_w1) * 225.0f * depthShade));
            }
        } else if (!mapHit) {
            // The ambient level replaces the intensity. At c = 0 both formulas agree, so no seam
            // appears where the light fades out.
            pixel = grey(int((1.0f - (1.0f - float(m_p.ambient) / 225.0f) * m_w1) * 225.0f * depthShade));
        }
    }

private:
    static void record(VolumeRenderTables& t, std::size_t entry, int x, int y, int z)
    {
        t.renderX[entry] = std::uint16_t(x);
        t.renderY[entry] = std::uint16_t(y);
        t.renderZ[entry] = std::uint16_t(z);
    }

    // Both references must outlive the caster, which renderVolume ensures by keeping it local.
    const VolumeRenderInput& m_in;
    const VolumeRenderParams& m_p;
    VolumeRef m_v;
    std::ptrdiff_t m_slice = 0;
    float m_w1 = 1.0f, m_w2 = 0.0f;
    C3dVector m_light;
    float m_lightLength = 0.0f;
    bool m_maps = false;
};

}  // namespace

QImage renderVolume(const VolumeRenderInput& in, const VolumeRenderParams& params, VolumeRenderTables& tables)
{
    const VolumeRef& v = in.volume;
    if (!v.isValid())
        return QImage();
    const int n = std::max({v.dimX, v.dimY, v.dimZ});
    QImage image(n, n, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    tables.reset(n);

    float azimuth = 0.0f, elevation = 0.0f;
    volumeRenderAngles(in.cross, in.toPoint, azimuth, elevation);
    C3dMatrix m;
    m.Rotate(180.0f, azimuth, -90.0f - elevation);
    const C3dVector u = m * C3dVector(1.0f, 0.0f, 0.0f);
    const C3dVector w = m * C3dVector(0.0f, 0.0f, 1.0f);
    C3dVector d = w * u;
    // With a zero direction the samples of a ray all stay at its start point.
    if (!d.Normalize())
        d = C3dVector(0.0f, 0.0f, 0.0f);

    const RayCaster caster(in, params);
    const C3dVector cross(in.cross.x, in.cross.y, in.cross.z);
    // An odd n leaves the last row and column black and without table entries: n = 181 draws 180
    // of each.
    const int half = n / 2;
    for (int y = 0; y < 2 * half; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int i = y - half;
        for (int x = 0; x < 2 * half; ++x) {
            const int j = x - half;
            // The picture centre falls on the cross, rows run along the turned x axis and columns
            // along the turned z axis. As sampling starts on this plane, tissue behind the start
            // is left out and the view is cut open at the cross.
            const C3dVector s = cross + m * C3dVector(float(i), 0.0f, float(j));
            caster.cast(s, d, line[x], tables, std::size_t(y) * std::size_t(n) + std::size_t(x));
        }
    }
    return image;
}
