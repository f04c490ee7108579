#pragma once

// The sampling kernels every resampler of volumes and maps shares: nearest
// neighbour, trilinear and the table-driven windowed sinc, each with an
// explicit policy for the small ways the resamplers differ (rounding of the
// centre, the trilinear base corner, rounding and clamping of the result,
// whether the last plane of an axis counts as inside). The geometry (where a
// target voxel comes from) is kept apart; the slab runner spreads target
// slices over worker threads with identical results for any thread count.
//
//   SincKernel sinc(3);
//   SamplerPolicy policy{SampleMethod::Sinc};
//   VolumeSampler<unsigned char> s({data, dx, dy, dz}, policy, &sinc);
//   const float v = s.sample(12.3f, 40.1f, 7.9f);

#include "foundation/numeric_helpers.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

struct SincOffset {
    int dx = 0, dy = 0, dz = 0;
};

// Every offset with |dx| + |dy| + |dz| <= radius, dz outermost, then dy, then
// dx, each ascending. Any radius of 0 or more (a per-call list, no capacity).
[[nodiscard]] std::vector<SincOffset> enumerateSincNeighborhood(int radius);

// One-dimensional windowed sinc weights from the shared sine and cosine
// tables: sin(d)/d * 0.5 (1 + cos(|d| / (R + 1))) with d = pi * distance.
class SincKernel
{
public:
    // Needs createSinCosTable() to have succeeded.
    explicit SincKernel(int radius);
    int radius() const { return m_radius; }
    const std::vector<SincOffset>& offsets() const { return m_offsets; }
    // Weight of a sample at `distance` voxels (position minus sample coordinate).
    float weight(float distance) const
    {
        constexpr float kPi = 3.14159265358979f;
        constexpr float kTwoPi = 6.28318530717959f;
        constexpr int kTable = kSinCosTableSize;
        const float d = kPi * distance;
        const float a = std::fabs(d);
        if (a < 0.00001f)
            return 1.0f;
        float t = a - kTwoPi * std::trunc(a / kTwoPi);
        if (d < 0.0f)
            t = kTwoPi - t;
        // An angle just below 2 pi rounds to one past the table: that is sin(0).
        int si = int(t * 100000.0f + 0.5f);
        si = si >= kTable ? si % kTable : (si < 0 ? 0 : si);
        int ci = int(a * 100000.0f / float(m_radius + 1) + 0.5f);
        ci = ci >= kTable ? kTable - 1 : (ci < 0 ? 0 : ci);
        return m_sin[si] / d * 0.5f * (1.0f + m_cos[ci]);
    }

private:
    int m_radius;
    std::vector<SincOffset> m_offsets;
    const float* m_sin;
    const float* m_cos;
};

enum class SampleMethod { Nearest, Trilinear, Sinc };

struct SamplerPolicy {
    SampleMethod method = SampleMethod::Nearest;
    bool truncatingCentre = false;   // nearest and sinc centre: trunc(v + 0.5) instead of floor(v + 0.5)
    bool halfAwayCentre = false;     // nearest and sinc centre: halves rounded away from zero
    bool truncatingBase = false;     // trilinear base corner: trunc(v) instead of floor(v)
    bool roundResult = false;        // integer results: rounded instead of truncated
    float maxValue = 255.0f;         // integer results are clamped to 0 .. maxValue
    bool lastPlaneOutside = false;   // nearest and sinc: the last plane of each axis is outside
    bool crossCorrelation = false;   // float maps of lag + correlation (lag kept, fraction blended)
};

// floor and trunc for sampling positions; a position far outside any volume
// (or not a number) becomes a coordinate that every inside test refuses.
inline int floorToInt(float v)
{
    if (!(v > -1.0e8f && v < 1.0e8f))
        return -1'000'000'000;
    const int i = int(v);
    return i - (float(i) > v ? 1 : 0);
}

inline int truncToInt(float v)
{
    return v > -1.0e8f && v < 1.0e8f ? int(v) : -1'000'000'000;
}

template <typename T>
struct VolumeView {
    const T* data = nullptr;
    int dimX = 0, dimY = 0, dimZ = 0;
    int originX = 0, originY = 0, originZ = 0;   // coordinate of the first voxel
};

template <typename T>
class VolumeSampler
{
public:
    VolumeSampler(const VolumeView<T>& v, const SamplerPolicy& p, const SincKernel* sinc)
        : m_v(v), m_p(p), m_sinc(sinc)
    {
        const int last = p.lastPlaneOutside ? 1 : 0;
        m_nx = v.dimX - last;
        m_ny = v.dimY - last;
        m_nz = v.dimZ - last;
        if (sinc) {
            const size_t n = size_t(2 * sinc->radius() + 1);
            for (auto* w : {&m_wx, &m_wy, &m_wz})
                w->resize(n);
            for (auto* i : {&m_ix, &m_iy, &m_iz})
                i->resize(n);
            // Linear offsets and weight slots of the neighbourhood, for voxels away from the border.
            const int r = sinc->radius();
            for (const SincOffset& o : sinc->offsets()) {
                m_linear.push_back((std::int64_t(o.dz) * v.dimY + o.dy) * v.dimX + o.dx);
                m_slot.push_back({o.dx + r, o.dy + r, o.dz + r});
            }
        }
    }

    // The blended value at a position (before conversion to the target type).
    float sample(float x, float y, float z)
    {
        switch (m_p.method) {
        case SampleMethod::Nearest:
            return nearest(x, y, z);
        case SampleMethod::Trilinear:
            return trilinear(x, y, z);
        case SampleMethod::Sinc:
            return sinc(x, y, z);
        }
        return 0.0f;
    }

    // The target value of a blended value.
    T convert(float v) const
    {
        if constexpr (std::is_floating_point_v<T>) {
            return T(v);
        } else {
            if (m_p.method == SampleMethod::Nearest)
                return T(v);
            if (!(v > 0.0f))
                return T(0);
            if (v > m_p.maxValue)
                v = m_p.maxValue;
            return T(m_p.roundResult ? std::floor(v + 0.5f) : v);
        }
    }

private:
    int centre(float v) const
    {
        if (m_p.halfAwayCentre)
            return v < 0.0f ? -floorToInt(0.5f - v) : floorToInt(v + 0.5f);
        return m_p.truncatingCentre ? truncToInt(v + 0.5f) : floorToInt(v + 0.5f);
    }
    float value(int x, int y, int z) const
    {
        return float(m_v.data[(std::int64_t(z) * m_v.dimY + y) * m_v.dimX + x]);
    }
    // Fraction of a cross-correlation value (its lag removed).
    static float fraction(float v) { return v - std::trunc(v); }
    float withLag(float r, float lagSource) const
    {
        const float lag = std::fabs(std::trunc(lagSource));
        return r > 0.0f ? r + lag : r - lag;
    }

    float nearest(float x, float y, float z) const
    {
        const int xi = centre(x) - m_v.originX, yi = centre(y) - m_v.originY, zi = centre(z) - m_v.originZ;
        if (xi < 0 || yi < 0 || zi < 0 || xi >= m_nx || yi >= m_ny || zi >= m_nz)
            return 0.0f;
        return value(xi, yi, zi);
    }

    float trilinear(float x, float y, float z) const
    {
        const int ix = m_p.truncatingBase ? truncToInt(x) : floorToInt(x);
        const int iy = m_p.truncatingBase ? truncToInt(y) : floorToInt(y);
        const int iz = m_p.truncatingBase ? truncToInt(z) : floorToInt(z);
        const int x0 = ix - m_v.originX, y0 = iy - m_v.originY, z0 = iz - m_v.originZ;
        if (x0 < 0 || y0 < 0 || z0 < 0 || x0 + 1 >= m_v.dimX || y0 + 1 >= m_v.dimY || z0 + 1 >= m_v.dimZ)
            return 0.0f;
        const float bx = float(ix), by = float(iy), bz = float(iz);
        const float fx = x - bx, fy = y - by, fz = z - bz;
        const std::int64_t sx = 1, sy = m_v.dimX, sz = std::int64_t(m_v.dimX) * m_v.dimY;
        const T* p = m_v.data + z0 * sz + y0 * sy + x0;
        float c[8] = {float(p[0]),       float(p[sx]),           float(p[sy]),      float(p[sx + sy]),
                      float(p[sz]),      float(p[sz + sx]),      float(p[sz + sy]), float(p[sz + sy + sx])};
        if (m_p.crossCorrelation)
            for (float& v : c)
                v = fraction(v);
        const float gx = 1.0f - fx, gy = 1.0f - fy, gz = 1.0f - fz;
        const float r = gz * (gy * (gx * c[0] + fx * c[1]) + fy * (gx * c[2] + fx * c[3])) +
                        fz * (gy * (gx * c[4] + fx * c[5]) + fy * (gx * c[6] + fx * c[7]));
        return m_p.crossCorrelation ? withLag(r, float(p[0])) : r;
    }

    // Per-axis weights of the 2R + 1 samples around the centre; outside samples weigh 0.
    void axisWeights(float v, int c, int origin, int n, std::vector<float>& w, std::vector<int>& idx) const
    {
        const int r = m_sinc->radius();
        for (int d = -r; d <= r; ++d) {
            const int s = c + d - origin;
            const bool inside = s >= 0 && s < n;
            w[size_t(d + r)] = inside ? m_sinc->weight(v - float(c + d)) : 0.0f;
            idx[size_t(d + r)] = inside ? s : 0;
        }
    }

    float sinc(float x, float y, float z)
    {
        const int cx = centre(x), cy = centre(y), cz = centre(z);
        axisWeights(x, cx, m_v.originX, m_nx, m_wx, m_ix);
        axisWeights(y, cy, m_v.originY, m_ny, m_wy, m_iy);
        axisWeights(z, cz, m_v.originZ, m_nz, m_wz, m_iz);
        const int r = m_sinc->radius();
        const std::int64_t sy = m_v.dimX, sz = std::int64_t(m_v.dimX) * m_v.dimY;
        float sum = 0.0f;
        const int lx = cx - m_v.originX, ly = cy - m_v.originY, lz = cz - m_v.originZ;
        if (!m_p.crossCorrelation && lx >= r && ly >= r && lz >= r && lx + r < m_nx && ly + r < m_ny &&
            lz + r < m_nz) {
            // Every sample inside: the same sum in the same order, without the checks.
            const T* base = m_v.data + lz * sz + ly * sy + lx;
            const size_t n = m_linear.size();
            for (size_t i = 0; i < n; ++i) {
                const Slot& s = m_slot[i];
                const float w = m_wx[s.x] * m_wy[s.y] * m_wz[s.z];
                sum += w * float(base[m_linear[i]]);
            }
            return sum;
        }
        for (const SincOffset& o : m_sinc->offsets()) {
            const size_t ax = size_t(o.dx + r), ay = size_t(o.dy + r), az = size_t(o.dz + r);
            const float w = m_wx[ax] * m_wy[ay] * m_wz[az];
            if (w == 0.0f)
                continue;   // outside samples drop out of the sum
            float v = float(m_v.data[m_iz[az] * sz + m_iy[ay] * sy + m_ix[ax]]);
            if (m_p.crossCorrelation)
                v = fraction(v);
            sum += w * v;
        }
        if (m_p.crossCorrelation) {
            const int lx = cx - m_v.originX, ly = cy - m_v.originY, lz = cz - m_v.originZ;
            const bool inside = lx >= 0 && ly >= 0 && lz >= 0 && lx < m_nx && ly < m_ny && lz < m_nz;
            return withLag(sum, inside ? value(lx, ly, lz) : 0.0f);   // no lag when the centre is outside
        }
        return sum;
    }

    VolumeView<T> m_v;
    SamplerPolicy m_p;
    const SincKernel* m_sinc;
    int m_nx = 0, m_ny = 0, m_nz = 0;
    struct Slot {
        int x, y, z;
    };
    std::vector<float> m_wx, m_wy, m_wz;
    std::vector<int> m_ix, m_iy, m_iz;
    std::vector<std::int64_t> m_linear;
    std::vector<Slot> m_slot;
};

// Runs work(firstSlice, endSlice) over slices 0 .. nSlices - 1, spread over
// `threads` threads in rounds; between rounds `between(slicesDone)` may stop
// the run by returning false (then false is returned). Each slice is done by
// exactly one call, so results do not depend on the thread count.
[[nodiscard]] bool runSliceRanges(int nSlices, int threads, const std::function<void(int, int)>& work,
                                  const std::function<bool(int)>& between = {});
