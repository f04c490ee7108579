/*
 * Brings coarse volume maps onto the anatomical grid and smooths a map with three one-dimensional
 * Gaussian passes. Both jobs share out z planes through forRange: a worker writes rows of its own
 * planes and reads neighbours from a buffer the running pass does not write. Cross-correlation
 * maps pack two numbers in one float, the lag as whole part and r as fraction under one sign, so
 * both jobs split a value, work on the parts and join them again.
 */
#include "maps/map_resampling.h"

#include "maps/map_type.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Runs f(first, end) over [0, n), on the pool when there is one.
void forRange(WorkerPool* pool, int n, const std::function<void(int, int)>& f)
{
    if (n <= 0)
        return;
    if (pool && pool->threads() > 1 && n > 1)
        pool->run(n, f);
    else
        f(0, n);
}

}  // namespace

void resampleMapToAnatomical(const float* source, const MapSourceGrid& g, bool trilinear, bool averageLags,
                             int mapType, float* target, WorkerPool* pool)
{
    const int tx = g.tx(), ty = g.ty(), tz = g.tz();
    if (tx <= 0 || ty <= 0 || tz <= 0)
        return;
    // Cleared before the source is checked, so a null source or an empty source grid still gives a
    // map of zeros. The loops below rely on it too, as they skip voxels that stay 0.
    std::fill(target, target + g.targetVoxels(), 0.0f);
    const int sx = g.sx(), sy = g.sy(), sz = g.sz();
    const int r = g.resolution;
    if (sx <= 0 || sy <= 0 || sz <= 0 || r < 1 || !source)
        return;
    const bool lags = mapType == kMapTypeCrossCorrelation;
    const float fr = float(r);
    // Outside the grid reads as 0, the same as no data, so the border needs no case of its own.
    // Trilinear, 58 source voxels, resolution 3: offset 172 lies at 57.33 and keeps voxel 57's
    // value, while 173 at 57.67 has two thirds of its weight outside and stays 0.
    auto at = [&](int i, int j, int k) -> float {
        if (i < 0 || j < 0 || k < 0 || i >= sx || j >= sy || k >= sz)
            return 0.0f;
        return source[(std::int64_t(k) * sy + j) * sx + i];
    };
    // The last plane of each axis stays 0.
    forRange(pool, tz - 1, [&](int z0, int z1) {
        for (int az = z0; az < z1; ++az) {
            // Offset over resolution is the source coordinate: at resolution 3, offset 4 is 1.333,
            // so iz is 1 and dz 0.333.
            const float fz = float(az) / fr;
            const int iz = int(fz);
            const float dz = fz - float(iz);
            for (int ay = 0; ay < ty - 1; ++ay) {
                const float fy = float(ay) / fr;
                const int iy = int(fy);
                const float dy = fy - float(iy);
                float* row = target + (std::int64_t(az) * ty + ay) * tx;
                for (int ax = 0; ax < tx - 1; ++ax) {
                    const float fx = float(ax) / fr;
                    if (!trilinear) {
                        const float v = at(int(fx + 0.5f), int(fy + 0.5f), int(fz + 0.5f));
                        row[ax] = lags ? v - std::trunc(v) : v;
                        continue;
                    }
                    const int ix = int(fx);
                    const float dx = fx - float(ix);
                    double sum = 0.0, lagSum = 0.0, zeroWeight = 0.0;
                    for (int c = 0; c < 2; ++c)
                        for (int b = 0; b < 2; ++b)
                            for (int a = 0; a < 2; ++a) {
                                const double w = double(a ? dx : 1.0f - dx) * double(b ? dy : 1.0f - dy) *
                                                 double(c ? dz : 1.0f - dz);
                                const float v = at(ix + a, iy + b, iz + c);
                                if (v == 0.0f) {
                                    zeroWeight += w;
                                } else if (lags) {
                                    // r is summed with its sign but the lag as a magnitude: -3.4
                                    // adds -0.4 to sum and 3 to lagSum, each times w.
                                    const float whole = std::trunc(v);
                                    sum += w * double(v - whole);
                                    lagSum += w * double(std::fabs(whole));
                                } else {
                                    sum += w * double(v);
                                }
                            }
                    // The eight weights add up to 1, so 1 - zeroWeight is the share that had data,
                    // and past this test it is above 0.5. Values 6 and 0 at weights 2/3 and 1/3
                    // sum to 4, and 4 / (2/3) gives 6 again: the rim of a map is not pulled
                    // towards 0.
                    if (zeroWeight >= 0.5)
                        continue;
                    const double value = sum / (1.0 - zeroWeight);
                    if (!lags) {
                        row[ax] = float(value);
                        continue;
                    }
                    int lag = 0;
                    if (averageLags) {
                        lag = int(lagSum / (1.0 - zeroWeight) + 0.5);
                    } else {
                        const float n = at(int(fx + 0.5f), int(fy + 0.5f), int(fz + 0.5f));
                        lag = int(std::fabs(std::trunc(n)));
                    }
                    // The lag goes on the side of r's sign so that truncation can split the value
                    // again: r = -0.4 with lag 3 becomes -3.4.
                    row[ax] = float(value >= 0.0 ? value + lag : value - lag);
                }
            }
        }
    });
}

// A width of 2 gives 1.8 and radius 2; a width of 0.5 gives 0.45 and radius 0, a kernel of one
// weight.
int mapSmoothingRadius(float fwhm)
{
    const float product = fwhm * 0.5f * 1.8f;
    return int(std::lround(product));
}

namespace {

struct Kernel {
    int radius = 0;
    std::vector<float> w;   // 2R + 1 weights, index j + R
};

// Samples the Gaussian at whole voxels and scales it to a sum of 1, so that a flat region keeps
// its value. For a FWHM of 2, sigma is 0.849, the raw weights 0.0625, 0.5, 1, 0.5, 0.0625 sum to
// 2.125, and the centre ends at 0.471. The width must be above 0, which smoothMapGaussian tests
// first.
Kernel makeKernel(float fwhm, int radius)
{
    Kernel k;
    k.radius = radius;
    k.w.assign(size_t(2 * radius + 1), 0.0f);
    const float sigma = float(double(fwhm) / std::sqrt(8.0 * std::log(2.0)));
    const float denom = -2.0f * sigma * sigma;
    double sum = 0.0;
    for (int j = -radius; j <= radius; ++j) {
        const float jj = float(j * j);
        k.w[size_t(j + radius)] = float(std::exp(double(jj) / double(denom)));
        sum += k.w[size_t(j + radius)];
    }
    for (float& w : k.w)
        w = sum > 0.0 ? float(w / sum) : 0.0f;
    return k;
}

// Geometry of one pass: the line through voxel i runs along the axis with
// `stride`, and p is the voxel's position on it (0 .. n - 1).
struct Axis {
    int n = 0;
    std::int64_t stride = 1;
};

// One pass over plain values; lines of voxels along y or z are handled a row
// of x at a time so the inner loop runs over contiguous memory.
void plainPass(const float* in, float* out, int nx, int ny, int nz, int axis, const Kernel& k,
               const MapSmoothing& o, float T, WorkerPool* pool)
{
    const int R = k.radius;
    const bool keep = o.keepBorders, above = o.onlyAboveThreshold;
    const bool plain = !keep && !above;
    const std::int64_t plane = std::int64_t(nx) * ny;
    forRange(pool, nz, [&](int z0, int z1) {
        std::vector<float> acc(static_cast<size_t>(nx));
        for (int z = z0; z < z1; ++z)
            for (int y = 0; y < ny; ++y) {
                const std::int64_t base = z * plane + std::int64_t(y) * nx;
                const float* c = in + base;
                float* dst = out + base;
                if (axis == 0) {
                    for (int x = 0; x < nx; ++x) {
                        const float cv = c[x];
                        // A centre under T is copied unchanged; with T = 0 this is never true. A
                        // centre exactly at T is smoothed, though a neighbour exactly at T is
                        // replaced below.
                        if (std::fabs(cv) < T) {
                            dst[x] = cv;
                            continue;
                        }
                        float s = 0.0f;
                        if (plain && x >= R && x + R < nx) {
                            const float* p = c + x - R;
                            for (int j = 0; j <= 2 * R; ++j)
                                s += p[j] * k.w[size_t(j)];
                        } else {
                            for (int j = -R; j <= R; ++j) {
                                const int q = x + j;
                                // The centre's value stands in for a neighbour off the grid or one
                                // a rule turns down, so the weights in use still sum to 1 and
                                // edges do not fade.
                                float u = cv;
                                if (q >= 0 && q < nx) {
                                    u = c[q];
                                    if ((keep && u == 0.0f) || (above && std::fabs(u) <= T))
                                        u = cv;
                                }
                                s += u * k.w[size_t(j + R)];
                            }
                        }
                        dst[x] = s;
                    }
                    continue;
                }
                const int n = axis == 1 ? ny : nz;
                const int pos = axis == 1 ? y : z;
                const std::int64_t stride = axis == 1 ? nx : plane;
                std::fill(acc.begin(), acc.end(), 0.0f);
                for (int j = -R; j <= R; ++j) {
                    const float w = k.w[size_t(j + R)];
                    const int q = pos + j;
                    // Along y and z the position is the same for the whole row, so one test
                    // settles this offset for all x.
                    if (q < 0 || q >= n) {
                        for (int x = 0; x < nx; ++x)
                            acc[size_t(x)] += c[x] * w;
                        continue;
                    }
                    const float* u = c + std::int64_t(j) * stride;
                    if (plain) {
                        for (int x = 0; x < nx; ++x)
                            acc[size_t(x)] += u[x] * w;
                    } else {
                        for (int x = 0; x < nx; ++x) {
                            const float uv = u[x];
                            const bool lend = (keep && uv == 0.0f) || (above && std::fabs(uv) <= T);
                            acc[size_t(x)] += (lend ? c[x] : uv) * w;
                        }
                    }
                }
                for (int x = 0; x < nx; ++x)
                    dst[x] = std::fabs(c[x]) < T ? c[x] : acc[size_t(x)];
            }
    });
}

// One pass over cross-correlation values (lag + r), voxel by voxel.
void lagPass(const float* in, float* out, int nx, int ny, int nz, int axis, const Kernel& k, const MapSmoothing& o,
             float T, WorkerPool* pool)
{
    const int R = k.radius;
    const std::int64_t plane = std::int64_t(nx) * ny;
    const int n = axis == 0 ? nx : axis == 1 ? ny : nz;
    const std::int64_t stride = axis == 0 ? 1 : axis == 1 ? nx : plane;
    const int lags = std::max(1, o.nrOfLags);
    const double twoPi = 2.0 * std::numbers::pi;
    forRange(pool, nz, [&](int z0, int z1) {
        for (int z = z0; z < z1; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x) {
                    const std::int64_t i = z * plane + std::int64_t(y) * nx + x;
                    const int pos = axis == 0 ? x : axis == 1 ? y : z;
                    const float raw = in[i];
                    const float whole = std::trunc(raw);
                    const int lagC = int(std::fabs(whole));
                    const float c = raw - whole;
                    if (std::fabs(c) < T) {
                        // Below the threshold the voxel keeps its r and its lag.
                        out[i] = c >= 0.0f ? c + float(lagC) : c - float(lagC);
                        continue;
                    }
                    const double angC = twoPi * lagC / lags;
                    const double sinC = std::sin(angC), cosC = std::cos(angC);
                    double sum = 0.0, lagSum = 0.0, sinSum = 0.0, cosSum = 0.0;
                    for (int j = -R; j <= R; ++j) {
                        const double w = k.w[size_t(j + R)];
                        const int q = pos + j;
                        if (q < 0 || q >= n) {
                            sum += c * w;
                            lagSum += lagC * w;
                            sinSum += sinC * w;
                            cosSum += cosC * w;
                            continue;
                        }
                        const float uRaw = in[i + std::int64_t(j) * stride];
                        const float uWhole = std::trunc(uRaw);
                        const int lagN = int(std::fabs(uWhole));
                        // With smoothLagsOnly a neighbour adds the centre's r, so r comes out as
                        // it was up to rounding and just the lag is mixed.
                        float u = o.smoothLagsOnly ? c : uRaw - uWhole;
                        if ((o.keepBorders && u == 0.0f) || (o.onlyAboveThreshold && std::fabs(u) <= T))
                            u = c;
                        sum += u * w;
                        lagSum += lagN * w;
                        if (o.lagMode == 2) {
                            const double a = twoPi * lagN / lags;
                            sinSum += std::sin(a) * w;
                            cosSum += std::cos(a) * w;
                        }
                    }
                    int lag = lagC;
                    if (o.lagMode == 1) {
                        lag = int(lagSum + 0.5);
                    } else if (o.lagMode == 2) {
                        // The circular mean treats the last lag and lag 0 as neighbours: with 8
                        // lags, 7 and 1 in equal parts have sines that cancel and a positive
                        // cosine, which gives lag 0, where the linear mean gives 4.
                        double a = std::atan2(sinSum, cosSum);
                        // atan2 returns -pi to pi; a negative angle moves up a full turn so that
                        // the lag is not negative.
                        if (a < 0.0)
                            a += twoPi;
                        lag = int(a / twoPi * lags + 0.5);
                        // Rounding can reach the full circle: 7.6 of 8 lags rounds to 8, which is
                        // lag 0.
                        if (lag >= lags)
                            lag = 0;
                    }
                    const float s = float(sum);
                    out[i] = s >= 0.0f ? s + float(lag) : s - float(lag);
                }
    });
}

}  // namespace

MapSmoothResult smoothMapGaussian(std::vector<float>& map, int nx, int ny, int nz, const MapSmoothing& o,
                                  WorkerPool* pool)
{
    // Written as a negation so that a NaN width is turned away too.
    if (!(o.fwhm > 0.0f))
        return MapSmoothResult::BadWidth;
    const int R = mapSmoothingRadius(o.fwhm);
    // A FWHM of 28 gives radius 25 and 51 weights and passes; 29 gives radius 26 and 53 weights.
    if (2 * R + 1 > 51)
        return MapSmoothResult::TooWide;
    if (nx <= 0 || ny <= 0 || nz <= 0 || map.size() < size_t(nx) * size_t(ny) * size_t(nz))
        return MapSmoothResult::Smoothed;
    std::vector<float> work(map.size());   // may throw: the map is untouched then
    const Kernel k = makeKernel(o.fwhm, R);
    const float T = o.onlyAboveThreshold ? o.threshold : 0.0f;
    auto pass = o.crossCorrelation ? lagPass : plainPass;
    // A pass reads neighbours while it writes, so in and out must be different buffers. The
    // threshold is tested anew on what the previous pass left.
    pass(map.data(), work.data(), nx, ny, nz, 0, k, o, T, pool);
    pass(work.data(), map.data(), nx, ny, nz, 1, k, o, T, pool);
    pass(map.data(), work.data(), nx, ny, nz, 2, k, o, T, pool);
    // The third pass ends in work, and the swap hands it over without a copy. Pointers taken from
    // map.data() before the call dangle afterwards, as the old block is freed with work.
    map.swap(work);
    return MapSmoothResult::Smoothed;
}
