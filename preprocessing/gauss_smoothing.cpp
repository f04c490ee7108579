#include "preprocessing/gauss_smoothing.h"

#include "foundation/numerics/fourier.h"
#include "foundation/numerics/nr_arrays.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <memory>

bool makeGaussKernel(float fwhm, GaussKernel& kernel, QString& why)
{
    if (!std::isfinite(fwhm) || fwhm <= 0.0f) {
        why = QStringLiteral("ERROR: The FWHM of the Gaussian kernel must be above 0.");
        return false;
    }
    const float halfWidth = std::floor(fwhm * 1.8f * 0.5f + 0.5f);
    if (halfWidth > float(kMaxGaussHalfWidth)) {
        why = QStringLiteral("ERROR: The Gaussian kernel is too wide (more than 101 weights).");
        return false;
    }
    const int h = int(halfWidth);
    const float sigma = float(double(fwhm) / std::sqrt(8.0 * std::log(2.0)));
    GaussKernel k;
    k.halfWidth = h;
    k.weights.resize(size_t(2 * h + 1));
    float sum = 0.0f;
    for (int i = -h; i <= h; ++i) {
        const float k2 = float(i) * float(i);
        const float w = float(std::exp(double(k2) / double(sigma * -2.0f * sigma)));
        k.weights[size_t(i + h)] = w;
        sum += w;
    }
    for (float& w : k.weights)
        w = sum > 0.0f ? w / sum : 0.0f;
    kernel = std::move(k);
    return true;
}

namespace {

inline float roundClamp(float v)
{
    if (v > 32767.0f)
        return 32767.0f;
    if (!(v > 0.0f))
        return 0.0f;
    return std::floor(v + 0.5f);
}

// The stored result of a pass: limited to 0 .. 32767, rounded half up
// (truncation equals floor for the non-negative sum, and vectorises).
inline float storedValue(float v)
{
    v = std::min(std::max(v, 0.0f), 32767.0f);
    return float(int(v + 0.5f));
}

// Convolves `rows` rows of length n (contiguous) of `in` into `out`; acc
// holds n floats. The passes work on whole-number floats so that the inner
// loops run over contiguous lines.
void convolveRows(const float* in, float* out, int n, std::int64_t rows, const GaussKernel& k, float* acc)
{
    const int h = k.halfWidth;
    const float* w = k.weights.data() + h;
    for (std::int64_t r = 0; r < rows; ++r) {
        const float* src = in + r * n;
        float* dst = out + r * n;
        std::fill(acc, acc + n, 0.0f);
        const int first = std::min(h, n), end = std::max(first, n - h);
        // Inside: every tap lies in the row.
        for (int j = -h; j <= h; ++j) {
            const float wj = w[j];
            for (int i = first; i < end; ++i)
                acc[i] += wj * src[i + j];
        }
        // Near the ends the centre sample stands in for taps outside.
        for (int i = 0; i < n; ++i) {
            if (i == first && end > first)
                i = end;
            if (i >= n)
                break;
            float a = 0.0f;
            for (int j = -h; j <= h; ++j) {
                const int p = i + j;
                a += w[j] * (p >= 0 && p < n ? src[p] : src[i]);
            }
            acc[i] = a;
        }
        for (int i = 0; i < n; ++i)
            dst[i] = storedValue(acc[i]);
    }
}

// Output line i of n lines `width` samples apart (of which columns x0 .. x1
// are wanted), convolved across the lines of `base` into acc[0 .. x1 - x0).
template <typename Sample>
void convolveAcross(const Sample* base, int n, std::int64_t width, int i, std::int64_t x0, std::int64_t x1,
                    const GaussKernel& k, float* acc)
{
    const int h = k.halfWidth;
    const float* w = k.weights.data() + h;
    const std::int64_t m = x1 - x0;
    const Sample* centre = base + std::int64_t(i) * width + x0;
    std::fill(acc, acc + m, 0.0f);
    for (int j = -h; j <= h; ++j) {
        const int p = i + j;
        const Sample* line = (p >= 0 && p < n) ? base + std::int64_t(p) * width + x0 : centre;
        const float wj = w[j];
        for (std::int64_t x = 0; x < m; ++x)
            acc[x] += wj * float(line[x]);
    }
}

// Columns of one z pass piece: small enough that the taps' lines stay in the cache.
constexpr std::int64_t kAcrossColumns = 2048;

template <typename T>
void smooth3D(T* volume, int nx, int ny, int nz, const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz,
              WorkerPool* pool)
{
    const std::int64_t n = std::int64_t(nx) * ny * nz;
    if (n <= 0)
        return;
    const std::int64_t plane = std::int64_t(nx) * ny;
    // The x and y passes plane by plane, so each plane stays in the cache
    // between its passes: one run over the planes, one over the z lines. The
    // y pass's results are whole numbers 0 .. 32767, kept exactly in 16 bits.
    // not zeroed: the first pass writes every sample, and its threads touch
    // the pages (a zero fill here was a serial pass over the whole volume)
    const std::unique_ptr<std::uint16_t[]> buffer(new std::uint16_t[static_cast<size_t>(n)]);
    std::uint16_t* const a = buffer.get();
    const auto inPlane = [&](int z0, int z1) {
        std::vector<float> in(static_cast<size_t>(plane)), rows(static_cast<size_t>(plane)),
            acc(static_cast<size_t>(nx));
        for (int z = z0; z < z1; ++z) {
            const T* src = volume + std::int64_t(z) * plane;
            for (std::int64_t i = 0; i < plane; ++i)
                in[size_t(i)] = float(std::uint16_t(src[i])); // read as unsigned 16 bits
            convolveRows(in.data(), rows.data(), nx, ny, kx, acc.data());
            std::uint16_t* dst = a + std::int64_t(z) * plane;
            for (int y = 0; y < ny; ++y) {
                convolveAcross(rows.data(), ny, nx, y, 0, nx, ky, acc.data());
                std::uint16_t* out = dst + std::int64_t(y) * nx;
                for (int x = 0; x < nx; ++x)
                    out[x] = std::uint16_t(storedValue(acc[size_t(x)]));
            }
        }
    };
    if (pool)
        pool->run(nz, inPlane);
    else
        inPlane(0, nz);
    // The z pass column piece after column piece, each down all planes, so
    // that consecutive planes share the lines of their taps in the cache.
    const std::int64_t pieces = (plane + kAcrossColumns - 1) / kAcrossColumns;
    const auto acrossPlanes = [&](int u0, int u1) {
        std::vector<float> acc(static_cast<size_t>(std::min(plane, kAcrossColumns)));
        for (int u = u0; u < u1; ++u) {
            const int z = int(u % nz);
            const std::int64_t x0 = (u / nz) * kAcrossColumns, x1 = std::min(plane, x0 + kAcrossColumns);
            convolveAcross(a, nz, plane, z, x0, x1, kz, acc.data());
            T* out = volume + std::int64_t(z) * plane + x0;
            for (std::int64_t x = 0; x < x1 - x0; ++x)
                out[x] = T(storedValue(acc[size_t(x)]));
        }
    };
    const std::int64_t units = std::int64_t(nz) * pieces;
    if (pool)
        pool->run(int(units), acrossPlanes);
    else
        acrossPlanes(0, int(units));
}

} // namespace

void smoothVolumeGauss3D(std::int16_t* volume, int nx, int ny, int nz, const GaussKernel& kx, const GaussKernel& ky,
                         const GaussKernel& kz, WorkerPool* pool)
{
    smooth3D(volume, nx, ny, nz, kx, ky, kz, pool);
}

void smoothVolumeGauss3D(std::uint16_t* volume, int nx, int ny, int nz, const GaussKernel& k, WorkerPool* pool)
{
    smooth3D(volume, nx, ny, nz, k, k, k, pool);
}

namespace {

bool isPowerOfTwo(int v)
{
    return v >= 2 && (v & (v - 1)) == 0;
}

} // namespace

bool checkFftSmoothing(int rows, int columns, const FftSmoothingParams& params, QString& why)
{
    if (!isPowerOfTwo(rows) || !isPowerOfTwo(columns)) {
        why = QStringLiteral("ERROR: Smoothing in the frequency domain needs slice images whose rows and columns "
                             "are powers of two (these are %1 x %2).")
                  .arg(columns)
                  .arg(rows);
        return false;
    }
    if (!std::isfinite(params.cutoff) || !std::isfinite(params.origin) ||
        int(params.cutoff + 0.5f) - int(params.origin + 0.5f) <= 0) {
        why = QStringLiteral("ERROR: The cut-off of the frequency-domain smoothing must lie above its origin.");
        return false;
    }
    return true;
}

void smoothImageFFT(std::int16_t* image, int rows, int columns, const FftSmoothingParams& params)
{
    float*** data = nr::f3tensor(1, 1, 1, rows, 1, columns);
    float** speq = nr::matrix(1, 1, 1, 2 * rows);
    if (!data || !speq) {
        if (data)
            nr::free_f3tensor(data, 1, 1, 1, rows, 1, columns);
        if (speq)
            nr::free_matrix(speq, 1, 1, 1, 2 * rows);
        return;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            data[1][r + 1][c + 1] = float(image[std::int64_t(r) * columns + c]);
    if (nr::rlft3(data, speq, 1, unsigned(rows), unsigned(columns), 1)) {
        for (int j = 1; j <= 2 * rows; ++j)
            speq[1][j] = 0.0f;
        const int c = int(params.cutoff + 0.5f);
        const int k0 = int(params.origin + 0.5f);
        const float s = float(c - k0);
        if (c < std::min(rows, columns) / 2) {
            const float kept = data[1][1][1];
            for (int i = 1; i <= rows; ++i) {
                const float di = i < rows / 2 ? float(i - k0) : float(rows - k0 - i);
                for (int j = 1; j <= columns; ++j) {
                    const float dj = float(j) * 0.5f - float(k0);
                    const float d2 = di * di + dj * dj;
                    data[1][i][j] = float(data[1][i][j] * std::exp(double(d2) / double(s * -2.0f * s)));
                }
            }
            data[1][1][1] = kept;
        }
        if (nr::rlft3(data, speq, 1, unsigned(rows), unsigned(columns), -1)) {
            const float scale = float(rows) * float(columns) * 0.5f;
            for (int r = 0; r < rows; ++r)
                for (int cc = 0; cc < columns; ++cc) {
                    const float v = data[1][r + 1][cc + 1] / scale;
                    image[std::int64_t(r) * columns + cc] =
                        v <= 0.0f ? std::int16_t(0) : (v >= 32767.0f ? std::int16_t(32767) : std::int16_t(v));
                }
        }
    }
    nr::free_matrix(speq, 1, 1, 1, 2 * rows);
    nr::free_f3tensor(data, 1, 1, 1, rows, 1, columns);
}

namespace {

// Time courses are read as signed samples (a VTC holds them in unsigned storage).
inline float signedValue(std::int16_t v)
{
    return float(v);
}
inline float signedValue(std::uint16_t v)
{
    return float(std::int16_t(v));
}

} // namespace

template <typename Sample>
void smoothTimeCoursesGauss(Sample* data, std::int64_t count, std::int64_t courseStride, std::int64_t timeStride, int n,
                            const GaussKernel& kernel, bool clampToRange, WorkerPool* pool)
{
    const int h = kernel.halfWidth;
    const float* w = kernel.weights.data() + h;
    auto work = [&](int c0, int c1) {
        std::vector<float> y(size_t(std::max(n, 1)));
        for (std::int64_t c = c0; c < c1; ++c) {
            Sample* course = data + c * courseStride;
            for (int t = 0; t < n; ++t)
                y[size_t(t)] = signedValue(course[std::int64_t(t) * timeStride]);
            for (int t = 0; t < n; ++t) {
                float acc = 0.0f;
                for (int j = -h; j <= h; ++j) {
                    const int p = t + j;
                    acc += w[j] * (p >= 0 && p < n ? y[size_t(p)] : y[size_t(t)]);
                }
                course[std::int64_t(t) * timeStride] = Sample(clampToRange ? roundClamp(acc) : std::floor(acc + 0.5f));
            }
        }
    };
    if (pool)
        pool->run(int(count), work);
    else
        work(0, int(count));
}

template void smoothTimeCoursesGauss<std::int16_t>(std::int16_t*, std::int64_t, std::int64_t, std::int64_t, int,
                                                   const GaussKernel&, bool, WorkerPool*);
template void smoothTimeCoursesGauss<std::uint16_t>(std::uint16_t*, std::int64_t, std::int64_t, std::int64_t, int,
                                                    const GaussKernel&, bool, WorkerPool*);
