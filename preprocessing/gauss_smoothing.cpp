#include "preprocessing/gauss_smoothing.h"

#include "foundation/numerics/fourier.h"
#include "foundation/numerics/nr_arrays.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// (truncation equals floor for the non-negative sum).
inline int storedValue(float v)
{
    v = v > 0.0f ? v : 0.0f;
    v = v < 32767.0f ? v : 32767.0f;
    return int(v + 0.5f);
}

// out[0 .. m) = storedValue(acc[0 .. m)) as samples (16 bits) or floats. The
// vector max, min and truncation give the same values for the finite sums.
template <typename Out>
void storeLine(const float* __restrict acc, Out* __restrict out, std::int64_t m)
{
    std::int64_t x = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(32767.0f), half = _mm_set1_ps(0.5f);
    const auto rounded = [&](const float* a) {
        __m128 v = _mm_max_ps(_mm_loadu_ps(a), zero);
        v = _mm_min_ps(v, top);
        return _mm_cvttps_epi32(_mm_add_ps(v, half));
    };
    for (; x + 8 <= m; x += 8) {
        const __m128i lo = rounded(acc + x), hi = rounded(acc + x + 4);
        if constexpr (std::is_same_v<Out, float>) {
            _mm_storeu_ps(out + x, _mm_cvtepi32_ps(lo));
            _mm_storeu_ps(out + x + 4, _mm_cvtepi32_ps(hi));
        } else {
            static_assert(sizeof(Out) == 2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(lo, hi)); // 0 .. 32767: no saturation
        }
    }
#endif
    for (; x < m; ++x)
        out[x] = Out(storedValue(acc[x]));
}

// acc[x] = the sum over taps t in order of w[t] * lines[t][x], from 0, for x
// in [0, m): the sums a tap after tap accumulation makes, each one kept in a
// register for its 2h + 1 taps rather than loaded and stored for every tap.
void sumTaps(const float* const* lines, const float* w, int taps, float* __restrict acc, std::int64_t m)
{
    std::int64_t x = 0;
#if defined(__SSE2__)
    for (; x + 32 <= m; x += 32) {
        __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
        for (int t = 0; t < taps; ++t) {
            const __m128 wt = _mm_set1_ps(w[t]);
            const float* l = lines[t] + x;
            a0 = _mm_add_ps(a0, _mm_mul_ps(wt, _mm_loadu_ps(l)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(wt, _mm_loadu_ps(l + 4)));
            a2 = _mm_add_ps(a2, _mm_mul_ps(wt, _mm_loadu_ps(l + 8)));
            a3 = _mm_add_ps(a3, _mm_mul_ps(wt, _mm_loadu_ps(l + 12)));
            a4 = _mm_add_ps(a4, _mm_mul_ps(wt, _mm_loadu_ps(l + 16)));
            a5 = _mm_add_ps(a5, _mm_mul_ps(wt, _mm_loadu_ps(l + 20)));
            a6 = _mm_add_ps(a6, _mm_mul_ps(wt, _mm_loadu_ps(l + 24)));
            a7 = _mm_add_ps(a7, _mm_mul_ps(wt, _mm_loadu_ps(l + 28)));
        }
        _mm_storeu_ps(acc + x, a0);
        _mm_storeu_ps(acc + x + 4, a1);
        _mm_storeu_ps(acc + x + 8, a2);
        _mm_storeu_ps(acc + x + 12, a3);
        _mm_storeu_ps(acc + x + 16, a4);
        _mm_storeu_ps(acc + x + 20, a5);
        _mm_storeu_ps(acc + x + 24, a6);
        _mm_storeu_ps(acc + x + 28, a7);
    }
    for (; x + 4 <= m; x += 4) {
        __m128 a = _mm_setzero_ps();
        for (int t = 0; t < taps; ++t)
            a = _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(lines[t] + x)));
        _mm_storeu_ps(acc + x, a);
    }
#endif
    for (; x < m; ++x) {
        float a = 0.0f;
        for (int t = 0; t < taps; ++t)
            a += w[t] * lines[t][x];
        acc[x] = a;
    }
}

// Convolves one line of n whole-number floats (src) into out (n floats,
// rounded and limited); acc holds n floats.
void convolveLine(const float* __restrict src, float* __restrict out, int n, const GaussKernel& k,
                  float* __restrict acc)
{
    const int h = k.halfWidth;
    const float* w = k.weights.data() + h;
    const int first = std::min(h, n), end = std::max(first, n - h);
    // Inside: every tap lies in the line.
    if (end > first) {
        const float* lines[2 * kMaxGaussHalfWidth + 1];
        for (int j = -h; j <= h; ++j)
            lines[j + h] = src + first + j;
        sumTaps(lines, w - h, 2 * h + 1, acc + first, end - first);
    }
    // Near the ends the centre sample stands in for taps outside.
    const auto edge = [&](int i) {
        float a = 0.0f;
        for (int j = -h; j <= h; ++j) {
            const int p = i + j;
            a += w[j] * (p >= 0 && p < n ? src[p] : src[i]);
        }
        acc[i] = a;
    };
    for (int i = 0; i < first; ++i)
        edge(i);
    for (int i = end; i < n; ++i)
        edge(i);
    storeLine(acc, out, n);
}

// Floats from one ring line to the next for lines of m floats: one cache line
// more, so that lines a multiple of 4 KB long do not alias in the caches.
inline std::int64_t ringStride(std::int64_t m)
{
    return m + 16;
}

// Output line i of n lines held in a ring of `ringSize` lines of m floats (line
// p in slot p % ringSize, ringStride(m) apart), convolved across the lines
// into acc[0 .. m).
void convolveAcrossRing(const float* ring, int ringSize, int n, std::int64_t m, int i, const GaussKernel& k,
                        float* __restrict acc)
{
    const int h = k.halfWidth;
    const float* w = k.weights.data() + h;
    const std::int64_t stride = ringStride(m);
    const float* centre = ring + std::int64_t(i % ringSize) * stride;
    const float* lines[2 * kMaxGaussHalfWidth + 1];
    for (int j = -h; j <= h; ++j) {
        const int p = i + j;
        lines[j + h] = (p >= 0 && p < n) ? ring + std::int64_t(p % ringSize) * stride : centre;
    }
    sumTaps(lines, w - h, 2 * h + 1, acc, m);
}

// One thread's lines: the accumulator (acc), the ring and the input line (in)
// in one block, the accumulator at the start of a page and the others at
// fixed places after it, so that where the heap puts the block does not
// change the speed (an accumulator starting a few dozen bytes before the end
// of a page ran the passes up to a quarter slower).
class PassLines
{
public:
    PassLines(std::int64_t accFloats, size_t ringFloats, int inFloats)
        : m_block(kPageFloats + rounded(size_t(accFloats)) + rounded(ringFloats) + size_t(inFloats))
    {
        const auto start = reinterpret_cast<std::uintptr_t>(m_block.data());
        acc = m_block.data() + ((0 - start) & (kPageFloats * sizeof(float) - 1)) / sizeof(float);
        ring = acc + rounded(size_t(accFloats));
        in = ring + rounded(ringFloats);
    }

    float* acc;
    float* ring;
    float* in;

private:
    static constexpr size_t kPageFloats = 4096 / sizeof(float);
    // Whole cache lines.
    static size_t rounded(size_t floats) { return (floats + 15) & ~size_t(15); }

    std::vector<float> m_block;
};

// The x and y passes of one plane (ny rows of nx samples) in place: the x
// results of the 2h + 1 rows a y output needs in a ring. The y pass's results
// are whole numbers 0 .. 32767, kept exactly in T.
template <typename T>
void inPlanePasses(T* vz, int nx, int ny, const GaussKernel& kx, const GaussKernel& ky, float* in, float* acc,
                   float* ring)
{
    const int ringSize = std::min(2 * ky.halfWidth + 1, ny);
    int made = 0; // rows whose x pass is in the ring
    for (int y = 0; y < ny; ++y) {
        // Row y is written only after the x passes of rows up to y + h read it.
        for (const int need = std::min(ny - 1, y + ky.halfWidth); made <= need; ++made) {
            const T* src = vz + std::int64_t(made) * nx;
            for (int x = 0; x < nx; ++x)
                in[x] = float(std::uint16_t(src[x])); // read as unsigned 16 bits
            convolveLine(in, ring + std::int64_t(made % ringSize) * ringStride(nx), nx, kx, acc);
        }
        convolveAcrossRing(ring, ringSize, ny, nx, y, ky, acc);
        storeLine(acc, vz + std::int64_t(y) * nx, nx);
    }
}

// The z pass of m adjacent columns (plane z of nz at src + (z % held) *
// srcPlane: src holds `held` planes, nz or fewer taken in turn) giving planes
// [z0, z1) at dst + (z - z0) * dstPlane, walking down the planes with the
// 2h + 1 lines an output needs in a ring. dst may be src (in place, z0 = 0,
// z1 = nz = held): a plane is written only after the lines after it that need
// it are read. `ready` (when given) marks the planes of src whose x and y
// passes are done; the walk waits for each plane as it reaches it.
template <typename T>
void acrossPlanePass(const T* src, T* dst, std::int64_t srcPlane, int held, std::int64_t dstPlane, int nz,
                     std::int64_t m, int z0, int z1, const GaussKernel& kz, float* acc, float* ring,
                     const std::atomic<bool>* ready)
{
    const int ringSize = std::min(2 * kz.halfWidth + 1, nz);
    int made = std::max(0, z0 - kz.halfWidth); // planes whose lines of the block are in the ring
    for (int z = z0; z < z1; ++z) {
        for (const int need = std::min(nz - 1, z + kz.halfWidth); made <= need; ++made) {
            // The planes still in work are the last ones taken: a short wait.
            if (ready)
                while (!ready[made].load(std::memory_order_acquire))
                    std::this_thread::yield();
            const T* from = src + std::int64_t(made % held) * srcPlane;
            float* line = ring + std::int64_t(made % ringSize) * ringStride(m);
            for (std::int64_t x = 0; x < m; ++x)
                line[x] = float(std::uint16_t(from[x]));
        }
        convolveAcrossRing(ring, ringSize, nz, m, z, kz, acc);
        storeLine(acc, dst + std::int64_t(z - z0) * dstPlane, m);
    }
}

// Columns of one z pass piece at most: the ring of its lines stays in the
// first-level cache.
constexpr std::int64_t kMaxAcrossColumns = 1024;
constexpr std::int64_t kMinAcrossColumns = 128;
// Voxels a thread must have of one volume before it is woken for them.
constexpr std::int64_t kMinVoxelsPerThread = 12288;

// Both steps work in place with rings of lines: the x and y passes plane by
// plane (the x results of the 2h + 1 rows a y output needs), then the z pass
// on blocks of adjacent columns walking down the planes (the 2h + 1 planes' lines
// of the block). Each output sample is the same sum in the same order
// whatever the pieces, so every thread count gives the same result.
//
// One pool run for both steps (and for every volume of a batch): each thread
// takes planes one at a time, then column blocks one at a time, a block
// taking each plane as soon as it is done. A thread that starts late finds
// the planes gone and joins the blocks (or finds nothing); the workers wake once.
template <typename T>
void smooth3D(T* volumes, int count, std::int64_t stride, int nx, int ny, int nz, const GaussKernel& kx,
              const GaussKernel& ky, const GaussKernel& kz, WorkerPool* pool)
{
    if (count <= 0 || nx <= 0 || ny <= 0 || nz <= 0)
        return;
    const std::int64_t plane = std::int64_t(nx) * ny;
    const auto inPlane = [&](T* volume, int z, float* in, float* acc, float* ring) {
        inPlanePasses(volume + std::int64_t(z) * plane, nx, ny, kx, ky, in, acc, ring);
    };
    // Blocks as wide as the first-level cache allows, two for every thread at
    // least: a block's lines come from the caches of the threads that made
    // its planes, and long runs of them stream where short ones wait.
    const int threads = pool ? pool->threads() : 1;
    const std::int64_t width =
        std::clamp((plane + 2 * threads - 1) / (2 * threads), std::min(plane, kMinAcrossColumns), kMaxAcrossColumns);
    const std::int64_t blocks = (plane + width - 1) / width;
    const size_t ringFloats = size_t(std::max(std::min(2 * ky.halfWidth + 1, ny) * ringStride(nx),
                                              std::min(2 * kz.halfWidth + 1, nz) * ringStride(width)));
    // `ready` (when given) marks the volume's planes whose x and y passes are
    // done; a block waits for each plane as it reaches it.
    const auto acrossPlanes = [&](T* volume, std::int64_t b, float* acc, float* ring, const std::atomic<bool>* ready) {
        const std::int64_t x0 = b * width, m = std::min(plane, x0 + width) - x0;
        acrossPlanePass(volume + x0, volume + x0, plane, nz, plane, nz, m, 0, nz, kz, acc, ring, ready);
    };
    // Planes and blocks of the volumes in order; a block takes each plane of
    // its volume once that plane is done, so blocks start while the last
    // planes are still in work.
    const int planes = count * nz;
    const std::int64_t allBlocks = std::int64_t(count) * blocks;
    std::atomic<int> nextPlane{0};
    std::atomic<std::int64_t> nextBlock{0};
    const std::unique_ptr<std::atomic<bool>[]> planeDone(new std::atomic<bool>[size_t(planes)]());
    const auto work = [&](int, int) {
        // Allocated before any plane is taken, so that a failed allocation
        // leaves the work to the other threads.
        PassLines lines(std::max<std::int64_t>(nx, width), ringFloats, nx);
        for (int p = nextPlane++; p < planes; p = nextPlane++) {
            inPlane(volumes + (p / nz) * stride, p % nz, lines.in, lines.acc, lines.ring);
            planeDone[size_t(p)].store(true, std::memory_order_release);
        }
        for (std::int64_t q = nextBlock++; q < allBlocks; q = nextBlock++) {
            const std::int64_t v = q / blocks;
            acrossPlanes(volumes + v * stride, q % blocks, lines.acc, lines.ring, &planeDone[size_t(v * nz)]);
        }
    };
    if (!pool || threads == 1) {
        work(0, 1);
    } else if (count >= 2 * threads) {
        // Enough volumes: each one whole on one thread, where its planes stay
        // in that processor's cache between the steps.
        pool->run(count, [&](int v0, int v1) {
            PassLines lines(std::max<std::int64_t>(nx, width), ringFloats, nx);
            for (int v = v0; v < v1; ++v) {
                T* const volume = volumes + v * stride;
                for (int z = 0; z < nz; ++z)
                    inPlane(volume, z, lines.in, lines.acc, lines.ring);
                for (std::int64_t b = 0; b < blocks; ++b)
                    acrossPlanes(volume, b, lines.acc, lines.ring, nullptr);
            }
        });
    } else {
        // A small volume is shared by as many threads as have enough of it
        // to outweigh their waking.
        const std::int64_t enough = std::int64_t(count) * plane * nz / kMinVoxelsPerThread;
        pool->run(enough < threads ? int(std::max<std::int64_t>(enough, 1)) : threads, work);
    }
}

} // namespace

void smoothVolumeGauss3D(std::int16_t* volume, int nx, int ny, int nz, const GaussKernel& kx, const GaussKernel& ky,
                         const GaussKernel& kz, WorkerPool* pool)
{
    smooth3D(volume, 1, 0, nx, ny, nz, kx, ky, kz, pool);
}

void smoothVolumeGauss3D(std::uint16_t* volume, int nx, int ny, int nz, const GaussKernel& k, WorkerPool* pool)
{
    smooth3D(volume, 1, 0, nx, ny, nz, k, k, k, pool);
}

void smoothVolumesGauss3D(std::int16_t* volumes, int count, std::int64_t stride, int nx, int ny, int nz,
                          const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz, WorkerPool* pool)
{
    smooth3D(volumes, count, stride, nx, ny, nz, kx, ky, kz, pool);
}

void smoothVolumesGauss3D(std::uint16_t* volumes, int count, std::int64_t stride, int nx, int ny, int nz,
                          const GaussKernel& k, WorkerPool* pool)
{
    smooth3D(volumes, count, stride, nx, ny, nz, k, k, k, pool);
}

struct GaussPlaneSmoother::Lines
{
    Lines(std::int64_t accFloats, size_t ringFloats, int inFloats) : lines(accFloats, ringFloats, inFloats) {}
    PassLines lines;
};

GaussPlaneSmoother::GaussPlaneSmoother(int nx, int ny, int nz, int held, const GaussKernel& kx, const GaussKernel& ky,
                                       const GaussKernel& kz)
    : m_nx(nx), m_ny(ny), m_nz(nz), m_held(held), m_kx(kx), m_ky(ky), m_kz(kz)
{
    const std::int64_t plane = std::int64_t(nx) * ny;
    m_width = std::max<std::int64_t>(1, std::min(plane, kMaxAcrossColumns));
    const size_t ringFloats = size_t(std::max(std::min(2 * ky.halfWidth + 1, ny) * ringStride(nx),
                                              std::min(2 * kz.halfWidth + 1, nz) * ringStride(m_width)));
    m_lines = std::make_unique<Lines>(std::max<std::int64_t>(nx, m_width), ringFloats, nx);
}

GaussPlaneSmoother::~GaussPlaneSmoother() = default;

void GaussPlaneSmoother::inPlane(std::int16_t* volume, int z0, int z1)
{
    const std::int64_t plane = std::int64_t(m_nx) * m_ny;
    PassLines& l = m_lines->lines;
    for (int z = z0; z < z1; ++z)
        inPlanePasses(volume + (z % m_held) * plane, m_nx, m_ny, m_kx, m_ky, l.in, l.acc, l.ring);
}

void GaussPlaneSmoother::across(const std::int16_t* volume, int z0, int z1, std::int16_t* out)
{
    const std::int64_t plane = std::int64_t(m_nx) * m_ny;
    PassLines& l = m_lines->lines;
    for (std::int64_t x0 = 0; x0 < plane; x0 += m_width)
        acrossPlanePass(volume + x0, out + x0, plane, m_held, plane, m_nz, std::min(m_width, plane - x0), z0, z1, m_kz,
                        l.acc, l.ring, nullptr);
}

struct GaussCourseSmoother::Lines
{
    Lines(std::int64_t accFloats, size_t ringFloats) : lines(accFloats, ringFloats, 0) {}
    PassLines lines;
};

GaussCourseSmoother::GaussCourseSmoother(int nx, int ny, int nz, int count, int held, const GaussKernel& kx,
                                         const GaussKernel& ky, const GaussKernel& kz)
    : m_nx(nx), m_ny(ny), m_nz(nz), m_count(count), m_held(held), m_kx(kx), m_ky(ky), m_kz(kz),
      m_plane(std::int64_t(nx) * ny * count)
{
    // Every pass goes across lines of samples, a block of at most
    // kMaxAcrossColumns of them at a time: the x pass across the voxels of a
    // row, the y pass across the rows of a plane, the z pass across planes.
    const std::int64_t width = std::max<std::int64_t>(1, std::min(m_plane, kMaxAcrossColumns));
    const size_t ringFloats = size_t(std::max({std::min(2 * kx.halfWidth + 1, nx), std::min(2 * ky.halfWidth + 1, ny),
                                               std::min(2 * kz.halfWidth + 1, nz)}) *
                                     ringStride(width));
    m_lines = std::make_unique<Lines>(width, ringFloats);
}

GaussCourseSmoother::~GaussCourseSmoother() = default;

void GaussCourseSmoother::rows(std::int16_t* planes, int z, int y0, int y1)
{
    PassLines& l = m_lines->lines;
    const std::int64_t voxel = m_count, row = std::int64_t(m_nx) * voxel;
    std::int16_t* const plane = planes + std::int64_t(z % m_held) * m_plane;
    for (int y = y0; y < y1; ++y)
        for (std::int64_t t0 = 0; t0 < voxel; t0 += kMaxAcrossColumns) {
            std::int16_t* const at = plane + y * row + t0;
            acrossPlanePass(at, at, voxel, m_nx, voxel, m_nx, std::min(kMaxAcrossColumns, voxel - t0), 0, m_nx, m_kx,
                            l.acc, l.ring, nullptr);
        }
}

void GaussCourseSmoother::columns(std::int16_t* planes, int z, std::int64_t c0, std::int64_t c1)
{
    PassLines& l = m_lines->lines;
    const std::int64_t row = std::int64_t(m_nx) * m_count;
    std::int16_t* const plane = planes + std::int64_t(z % m_held) * m_plane;
    for (std::int64_t b = c0; b < c1; b += kMaxAcrossColumns)
        acrossPlanePass(plane + b, plane + b, row, m_ny, row, m_ny, std::min(kMaxAcrossColumns, c1 - b), 0, m_ny, m_ky,
                        l.acc, l.ring, nullptr);
}

void GaussCourseSmoother::across(const std::int16_t* planes, int z0, int z1, std::int64_t c0, std::int64_t c1,
                                 std::int16_t* out)
{
    PassLines& l = m_lines->lines;
    for (std::int64_t b = c0; b < c1; b += kMaxAcrossColumns)
        acrossPlanePass(planes + b, out + b, m_plane, m_held, m_plane, m_nz, std::min(kMaxAcrossColumns, c1 - b), z0,
                        z1, m_kz, l.acc, l.ring, nullptr);
}

int gaussVolumesPerRun(std::int64_t voxels, int threads)
{
    // Eight volumes a thread: a run ends with its threads at most one small
    // volume apart, and few runs wake them.
    constexpr std::int64_t kRunSamples = std::int64_t(1) << 22;
    return int(std::clamp<std::int64_t>(kRunSamples / std::max<std::int64_t>(voxels, 1), 1,
                                        8 * std::int64_t(std::max(threads, 1))));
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
