#include "plugins/unmixer/ica_kernels.h"

#include "plugins/common/plugin_numerics.h"
#include "plugins/common/plugin_simd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <mutex>

// The vector kernels are inlined into their per-instruction-set entries;
// no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace ica {

namespace {

constexpr std::size_t kVoxelBlock = 4096;
// Each value of a projection is one sum of its own: blocks small enough to
// share out evenly (whole strips of 3W voxels for W 4 and 8).
constexpr std::size_t kProjectBlock = 1152;

double norm(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s);
}

void normalise(std::vector<double>& v)
{
    const double n = norm(v);
    if (n > 0.0)
        for (double& x : v)
            x /= n;
}

} // namespace

void subtractMeans(std::vector<double>& X, std::size_t N, int T, const std::vector<double>& mean)
{
    if (!N || T < 1)
        return;
    const std::size_t t = std::size_t(T);
    plugnum::runBlocks(plugnum::blockCount(N, kProjectBlock), [&](std::size_t b) {
        for (std::size_t i = b * kProjectBlock, end = std::min(N, i + kProjectBlock); i < end; ++i) {
            double* x = &X[i * t];
            for (std::size_t k = 0; k < t; ++k)
                x[k] -= mean[k];
        }
    });
}

void removeSpatialMean(std::vector<double>& X, std::size_t N, int T)
{
    subtractMeans(X, N, T, spatialMeans(X, N, T));
}

namespace {

using plugnum::simd::Isa;
using plugnum::simd::VD;

// Entries for each instruction set of a kernel template `name<W>`, and
// `name##Run`, which calls the one for this processor.
#define ICA_KERNEL_ENTRIES(name, params, args)                                                                \
    __attribute__((target("avx512f,fma"))) void name##512 params { name<8> args; }                           \
    __attribute__((target("avx2,fma"))) void name##256 params { name<4> args; }                              \
    void name##Generic params { name<4> args; }                                                               \
    void name##Run params                                                                                     \
    {                                                                                                         \
        switch (plugnum::simd::isa()) {                                                                       \
        case Isa::Avx512:                                                                                     \
            name##512 args;                                                                                   \
            break;                                                                                            \
        case Isa::Avx2:                                                                                       \
            name##256 args;                                                                                   \
            break;                                                                                            \
        default:                                                                                              \
            name##Generic args;                                                                               \
        }                                                                                                     \
    }

// s[k] += x[k] over the rows first .. end - 1 of X (rows of t values), row
// after row: each column's sum in voxel order.
template <int W>
PLUGNUM_INLINE void columnSums(const double* X, std::size_t first, std::size_t end, std::size_t t, double* s)
{
    using namespace plugnum::simd;
    for (std::size_t i = first; i < end; ++i) {
        const double* x = X + i * t;
        std::size_t k = 0;
        for (; k + W <= t; k += W)
            store<W>(s + k, load<W>(s + k) + load<W>(x + k));
        for (; k < t; ++k)
            s[k] += x[k];
    }
}
ICA_KERNEL_ENTRIES(columnSums,
                   (const double* X, std::size_t first, std::size_t end, std::size_t t, double* s),
                   (X, first, end, t, s))

// A tile of 4 rows by V (1 or 2) slivers of W columns of R (rows tp apart)
// plus the products of `nb` voxels: the four row values at a (W apart from
// one voxel to the next), the column values in V slivers at b (`step`
// apart, W values a voxel). Named accumulators, so that they stay in
// registers.
template <int W, int V>
PLUGNUM_INLINE void narrowTile(const double* a, const double* b, std::size_t step, std::size_t nb, double* r,
                               std::size_t tp)
{
    static_assert(V == 1 || V == 2);
    using namespace plugnum::simd;
    double *r1 = r + tp, *r2 = r1 + tp, *r3 = r2 + tp;
    VD<W> a00 = load<W>(r), a10 = load<W>(r1), a20 = load<W>(r2), a30 = load<W>(r3);
    VD<W> a01{}, a11{}, a21{}, a31{};
    if constexpr (V == 2)
        a01 = load<W>(r + W), a11 = load<W>(r1 + W), a21 = load<W>(r2 + W), a31 = load<W>(r3 + W);
    for (std::size_t i = 0; i < nb; ++i) {
        const double* q = a + i * W;
        const double x0 = q[0], x1 = q[1], x2 = q[2], x3 = q[3];
        const VD<W> v0 = load<W>(b + i * W);
        a00 += x0 * v0, a10 += x1 * v0, a20 += x2 * v0, a30 += x3 * v0;
        if constexpr (V == 2) {
            const VD<W> v1 = load<W>(b + step + i * W);
            a01 += x0 * v1, a11 += x1 * v1, a21 += x2 * v1, a31 += x3 * v1;
        }
    }
    store<W>(r, a00), store<W>(r1, a10), store<W>(r2, a20), store<W>(r3, a30);
    if constexpr (V == 2)
        store<W>(r + W, a01), store<W>(r1 + W, a11), store<W>(r2 + W, a21), store<W>(r3 + W, a31);
}

// The doubles of a chunk panel of covarianceChunk for tp columns, for W 4
// and 8: tp / W slivers of 256 W + 8.
constexpr std::size_t panelRoom(std::size_t tp)
{
    return tp / 4 * (256 * 4 + 8);
}

// R (tp x tp, upper part) += Y^T Y over `rows` voxels of X (rows of t
// values; tp a multiple of W), Y = X, or X minus `mean` when that is given,
// and then Y is also written to `centred` (which may be X itself). Panels of
// kPanel voxels are packed voxel by voxel (the reads of X run on) into
// slivers of W columns (kPanel x W values each, `step` apart, zero-padded
// beyond t) in `panel` (room for panelRoom(tp), kept for the next chunk). For
// three slivers of columns (fewer at the right edge), in the first-level
// cache, the tiles of 4 rows by those columns go down the rows, each tile in
// registers while its row sliver streams from the second-level cache. Part
// `part` of `parts` (without a mean) forms only its share of the tiles, in
// the order they are formed whole, shared by their slivers: each element's
// sum is the same whatever the part that forms it.
template <int W>
PLUGNUM_INLINE void covarianceChunk(const double* X, std::size_t rows, std::size_t t, std::size_t tp, double* R,
                                    const double* mean, double* centred, std::size_t part, std::size_t parts,
                                    double* panel)
{
    using namespace plugnum::simd;
    // slivers a cache line past a multiple of 4 KB apart: one voxel's values fall in different cache sets
    constexpr std::size_t kPanel = 256, step = kPanel * W + 8;
    const std::size_t slivers = tp / W;
    // the tiles (first sliver, row) of this part
    struct Tile {
        std::uint32_t cs, j;
    };
    std::vector<Tile> tiles;
    {
        const auto each = [&](auto&& f) {
            for (std::size_t cs = 0; cs < slivers; cs += 3)
                for (std::size_t j = 0, end = std::min(t, (cs + 3) * W); j < end; j += 4)
                    f(cs, j, std::min(cs + 3, slivers) - std::max(cs, j / W));
        };
        std::size_t total = 0, done = 0;
        each([&](std::size_t, std::size_t, std::size_t cost) { total += cost; });
        // tiles whose work starts in [part, part + 1) x total / parts
        each([&](std::size_t cs, std::size_t j, std::size_t cost) {
            if (done * parts >= part * total && done * parts < (part + 1) * total)
                tiles.push_back({std::uint32_t(cs), std::uint32_t(j)});
            done += cost;
        });
    }
    if (tiles.empty())
        return;
    // the columns this part reads: its slivers' and those left of them
    const std::size_t packed = std::min(t, (std::size_t(tiles.back().cs) + 3) * W), whole = packed / W;
    for (std::size_t i0 = 0; i0 < rows; i0 += kPanel) {
        const std::size_t nb = std::min(kPanel, rows - i0);
        for (std::size_t i = 0; i < nb; ++i) {
            const double* x = X + (i0 + i) * t;
            double* to = &panel[i * W];
            if (mean) {
                double* y = centred + (i0 + i) * t;
                for (std::size_t q = 0; q < whole; ++q) {
                    const VD<W> v = load<W>(x + q * W) - load<W>(mean + q * W);
                    store<W>(to + q * step, v);
                    store<W>(y + q * W, v);
                }
                for (std::size_t c = whole * W; c < packed; ++c)
                    y[c] = to[whole * step + c - whole * W] = x[c] - mean[c];
            } else {
                for (std::size_t q = 0; q < whole; ++q)
                    store<W>(to + q * step, load<W>(x + q * W));
                for (std::size_t c = whole * W; c < packed; ++c)
                    to[whole * step + c - whole * W] = x[c];
            }
        }
        for (const Tile& tile : tiles) {
            const std::size_t cs = tile.cs, j = tile.j;
            // slivers wholly left of row j are not needed
            const std::size_t fs = std::max(cs, j / W);
            const double* a = &panel[(j / W) * step + j % W];
            const double* b = &panel[fs * step];
            double* r0 = R + j * tp + fs * W;
            const std::size_t left = std::min(cs + 3, slivers) - fs; // slivers of the tile
            if (left == 1) {
                narrowTile<W, 1>(a, b, step, nb, r0, tp);
                continue;
            }
            if (left == 2) {
                narrowTile<W, 2>(a, b, step, nb, r0, tp);
                continue;
            }
            plugnum::simd::tile4x3<W>({a, a + 1, a + 2, a + 3}, W, {b, b + step, b + 2 * step}, W, nb,
                                      {r0, r0 + tp, r0 + 2 * tp, r0 + 3 * tp}, true);
        }
    }
}
ICA_KERNEL_ENTRIES(covarianceChunk,
                   (const double* X, std::size_t rows, std::size_t t, std::size_t tp, double* R, const double* mean,
                    double* centred, std::size_t part, std::size_t parts, double* panel),
                   (X, rows, t, tp, R, mean, centred, part, parts, panel))

// sums (NR rows of 3W, 3W apart) += the sums along j0 .. j1 - 1 of NR (1, 2
// or 4) rows of B (t values each, from b) times a t x 3W panel, in
// registers. The bytes pf .. end are brought towards the cache meanwhile, a
// line a step.
template <int W, int NR>
PLUGNUM_INLINE void panelTile(const double* panel, std::size_t t, std::size_t j0, std::size_t j1, const double* b,
                              double* sums, const char* pf, const char* end)
{
    using namespace plugnum::simd;
    static_assert(NR == 1 || NR == 2 || NR == 4);
    constexpr std::size_t S = 3 * W;
    // rows past NR are never read (and point at row 0)
    const double *b0 = b, *b1 = NR > 1 ? b + t : b, *b2 = NR > 2 ? b + 2 * t : b, *b3 = NR > 2 ? b + 3 * t : b;
    double *r0 = sums, *r1 = sums + S, *r2 = sums + 2 * S, *r3 = sums + 3 * S;
    VD<W> a00 = load<W>(r0), a01 = load<W>(r0 + W), a02 = load<W>(r0 + 2 * W);
    VD<W> a10{}, a11{}, a12{}, a20{}, a21{}, a22{}, a30{}, a31{}, a32{};
    if constexpr (NR > 1)
        a10 = load<W>(r1), a11 = load<W>(r1 + W), a12 = load<W>(r1 + 2 * W);
    if constexpr (NR > 2) {
        a20 = load<W>(r2), a21 = load<W>(r2 + W), a22 = load<W>(r2 + 2 * W);
        a30 = load<W>(r3), a31 = load<W>(r3 + W), a32 = load<W>(r3 + 2 * W);
    }
    const double* p = panel + j0 * S;
    for (std::size_t j = j0; j < j1; ++j, p += S) {
        if (pf < end) {
            __builtin_prefetch(pf, 0, 2);
            pf += 64;
        }
        const VD<W> x0 = load<W>(p), x1 = load<W>(p + W), x2 = load<W>(p + 2 * W);
        const double y0 = b0[j];
        a00 += y0 * x0, a01 += y0 * x1, a02 += y0 * x2;
        if constexpr (NR > 1) {
            const double y1 = b1[j];
            a10 += y1 * x0, a11 += y1 * x1, a12 += y1 * x2;
        }
        if constexpr (NR > 2) {
            const double y2 = b2[j], y3 = b3[j];
            a20 += y2 * x0, a21 += y2 * x1, a22 += y2 * x2;
            a30 += y3 * x0, a31 += y3 * x1, a32 += y3 * x2;
        }
    }
    store<W>(r0, a00), store<W>(r0 + W, a01), store<W>(r0 + 2 * W, a02);
    if constexpr (NR > 1)
        store<W>(r1, a10), store<W>(r1 + W, a11), store<W>(r1 + 2 * W, a12);
    if constexpr (NR > 2) {
        store<W>(r2, a20), store<W>(r2 + W, a21), store<W>(r2 + 2 * W, a22);
        store<W>(r3, a30), store<W>(r3 + W, a31), store<W>(r3 + 2 * W, a32);
    }
}

// out(i, c, x_i . b_c) for the voxels i0 .. i1 - 1 of X (rows of t values)
// and the nc rows of B (t values each): strips of 3W voxels are transposed
// into t x 3W panels, and tiles of 4 rows of B by 3W voxels are summed in
// registers along t, while the next strip is read ahead.
template <int W, typename Out>
PLUGNUM_INLINE void panelDots(const double* X, std::size_t i0, std::size_t i1, std::size_t t, const double* B,
                              std::size_t nc, Out&& out)
{
    using namespace plugnum::simd;
    constexpr std::size_t S = 3 * W, kDepth = 256;
    std::vector<double> panel(t * S), sums((nc + 3) / 4 * 4 * S);
    for (std::size_t s = i0; s < i1; s += S) {
        const std::size_t nv = std::min(S, i1 - s);
        if (nv == S) {
            // 4 x 4 blocks transposed in registers
            using V4 = VD<4>;
            std::size_t j = 0;
            for (; j + 4 <= t; j += 4)
                for (std::size_t v = 0; v < S; v += 4) {
                    const double* x = X + (s + v) * t + j;
                    const V4 r0 = load<4>(x), r1 = load<4>(x + t), r2 = load<4>(x + 2 * t), r3 = load<4>(x + 3 * t);
                    const V4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
                    const V4 t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
                    const V4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
                    const V4 t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
                    double* to = &panel[j * S + v];
                    store<4>(to, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
                    store<4>(to + S, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
                    store<4>(to + 2 * S, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
                    store<4>(to + 3 * S, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
                }
            for (; j < t; ++j)
                for (std::size_t v = 0; v < S; ++v)
                    panel[j * S + v] = X[(s + v) * t + j];
        } else {
            for (std::size_t v = 0; v < S; ++v) {
                const double* x = X + (s + v) * t;
                for (std::size_t j = 0; j < t; ++j)
                    panel[j * S + v] = v < nv ? x[j] : 0.0;
            }
        }
        // Down t in steps of kDepth, so that the panel's part and B's stay in
        // the first-level cache for all tiles (each sum still in the order
        // of t); the next strip's bytes are shared out over the tiles.
        std::fill(sums.begin(), sums.end(), 0.0);
        const std::size_t tiles = (nc / 4 + nc % 4 / 2 + nc % 2) * plugnum::blockCount(t, kDepth);
        const char* ahead = reinterpret_cast<const char*>(X + std::min(i1, s + S) * t);
        const char* aheadEnd = reinterpret_cast<const char*>(X + std::min(i1, s + 2 * S) * t);
        const std::size_t share = tiles ? (std::size_t(aheadEnd - ahead) / tiles + 63) / 64 * 64 : 0;
        const auto part = [&](std::size_t k) { return std::min(aheadEnd, ahead + k * share); };
        std::size_t k = 0;
        for (std::size_t j0 = 0; j0 < t; j0 += kDepth) {
            const std::size_t j1 = std::min(t, j0 + kDepth);
            std::size_t c = 0;
            for (; c + 4 <= nc; c += 4, ++k)
                panelTile<W, 4>(panel.data(), t, j0, j1, B + c * t, &sums[c * S], part(k), part(k + 1));
            if (c + 2 <= nc) {
                panelTile<W, 2>(panel.data(), t, j0, j1, B + c * t, &sums[c * S], part(k), part(k + 1));
                c += 2, ++k;
            }
            if (c < nc)
                panelTile<W, 1>(panel.data(), t, j0, j1, B + c * t, &sums[c * S], part(k), part(k + 1)), ++k;
        }
        for (std::size_t c = 0; c < nc; ++c)
            for (std::size_t v = 0; v < nv; ++v)
                out(s + v, c, sums[c * S + v]);
    }
}

// Z[c][i] (rows of N values) = x_i . b_c.
template <int W>
PLUGNUM_INLINE void projectDouble(const double* X, std::size_t i0, std::size_t i1, std::size_t t, const double* B,
                                  std::size_t nc, double* Z, std::size_t N)
{
    panelDots<W>(X, i0, i1, t, B, nc, [&](std::size_t i, std::size_t c, double v) { Z[c * N + i] = v; });
}
ICA_KERNEL_ENTRIES(projectDouble,
                   (const double* X, std::size_t i0, std::size_t i1, std::size_t t, const double* B, std::size_t nc,
                    double* Z, std::size_t N),
                   (X, i0, i1, t, B, nc, Z, N))

// The same narrowed to single precision.
template <int W>
PLUGNUM_INLINE void projectFloat(const double* X, std::size_t i0, std::size_t i1, std::size_t t, const double* B,
                                 std::size_t nc, float* S, std::size_t N)
{
    panelDots<W>(X, i0, i1, t, B, nc, [&](std::size_t i, std::size_t c, double v) { S[c * N + i] = float(v); });
}
ICA_KERNEL_ENTRIES(projectFloat,
                   (const double* X, std::size_t i0, std::size_t i1, std::size_t t, const double* B, std::size_t nc,
                    float* S, std::size_t N),
                   (X, i0, i1, t, B, nc, S, N))

} // namespace

namespace {

// Doubles in a huge page.
constexpr std::size_t kHugeDoubles = (std::size_t(2) << 20) / sizeof(double);

// n zeros (none for n 0) for buffers that are used at once, from a 2 MB
// boundary of a buffer the kernel is asked to back with huge pages, zeroed
// on the pool: a few faults side by side instead of a fault a page.
class RoomOfDoubles
{
public:
    explicit RoomOfDoubles(std::size_t n)
    {
        if (!n)
            return;
        m_room = plugnum::largeUnset((n + kHugeDoubles - 1) / kHugeDoubles * kHugeDoubles + kHugeDoubles);
        constexpr std::uintptr_t kBytes = kHugeDoubles * sizeof(double);
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(m_room.data());
        m_data = m_room.data() + ((at + kBytes - 1) / kBytes * kBytes - at) / sizeof(double);
        plugnum::runBlocks(plugnum::blockCount(n, kHugeDoubles), [&](std::size_t b) {
            std::fill(m_data + b * kHugeDoubles, m_data + std::min(n, (b + 1) * kHugeDoubles), 0.0);
        });
    }
    double* data() { return m_data; }

private:
    plugnum::UnsetDoubles m_room;
    double* m_data = nullptr;
};

// R of X, or of X minus `mean` (then written to `centred`, which may be X).
std::vector<double> covarianceOf(const double* X, std::size_t N, int T, const double* mean, double* centred)
{
    const std::size_t t = std::size_t(std::max(T, 0));
    std::vector<double> R(t * t, 0.0);
    if (!N || !t)
        return R;
    // at most 16 fixed chunks, each with its own padded product, summed in
    // chunk order: the same sums for every thread count
    const std::size_t tp = (t + 7) / 8 * 8; // whole slivers of W columns for W 4 and 8
    const std::size_t chunk = std::max<std::size_t>(kVoxelBlock, (N + 15) / 16);
    const std::size_t chunks = plugnum::blockCount(N, chunk);
    // A chunk's product is added to R as soon as the chunks before it are
    // in (so the sums go in chunk order), and its buffer is used again: a
    // few buffers, however many chunks. With many volumes (where the
    // products outweigh the reads) the chunks past the last whole round of
    // the threads are centred first and then formed in parts, one a thread:
    // the same sums, and no thread idle at the end. One batch: the whole
    // chunks, then the centring of the others, then their parts (a part
    // starts once its chunk is centred).
    const std::size_t threads = std::max(1u, plugnum::threadCount());
    const std::size_t split = threads > 1 && t >= 256 ? chunks % threads : 0, whole = chunks - split;
    std::mutex lock;
    // The products and panels the threads need at once in one room, zeroed
    // up front on the pool (huge pages where the kernel gives them), where
    // it fills a huge page a thread (so that the zeroing keeps all busy):
    // their pages would otherwise fault in one by one in the threads' first
    // chunks. More buffers (all of them for a smaller room), when chunks
    // complete out of order, come one at a time.
    const std::size_t product = tp * tp, room = panelRoom(tp);
    const std::size_t buffers = std::min(threads, whole) + split + 1;
    const std::size_t atOnce = std::min(threads, whole + split * threads); // tasks at once
    const std::size_t total = buffers * product + atOnce * room;
    const bool roomy = total >= threads * kHugeDoubles;
    RoomOfDoubles one(roomy ? total : 0);
    // products never used (zero) and used ones (cleared when taken again)
    std::vector<double*> partial(chunks, nullptr), clean, spare, shared(split, nullptr), panels;
    for (std::size_t i = roomy ? buffers : 0; i-- > 0;)
        clean.push_back(one.data() + i * product);
    for (std::size_t i = roomy ? atOnce : 0; i-- > 0;)
        panels.push_back(one.data() + buffers * product + i * room);
    std::vector<std::vector<double>> more; // made when the room has none (under the lock)
    std::vector<unsigned char> ready(chunks, 0);
    std::vector<std::atomic<std::size_t>> left(split);
    std::vector<std::atomic<bool>> centredChunk(split);
    std::size_t added = 0; // chunks in R
    // the last of `kept` (under the lock), else null
    const auto take = [&](std::vector<double*>& kept) -> double* {
        if (kept.empty())
            return nullptr;
        double* own = kept.back();
        kept.pop_back();
        return own;
    };
    // a buffer made outside the lock, kept to the end
    const auto keep = [&](std::vector<double>&& made) {
        const std::lock_guard<std::mutex> hold(lock);
        more.push_back(std::move(made));
        return more.back().data();
    };
    // a zeroed product
    const auto buffer = [&] {
        std::unique_lock<std::mutex> hold(lock);
        if (double* own = take(spare)) {
            hold.unlock();
            std::fill(own, own + product, 0.0);
            return own;
        }
        if (double* own = take(clean))
            return own;
        hold.unlock();
        return keep(plugnum::largeZeros(product));
    };
    // a panel for the chunk kernel, given back when the task is done
    const auto panel = [&] {
        std::unique_lock<std::mutex> hold(lock);
        if (double* own = take(panels))
            return own;
        hold.unlock();
        return keep(plugnum::largeZeros(room)); // the padding is never written
    };
    const auto givePanel = [&](double* own) {
        const std::lock_guard<std::mutex> hold(lock);
        panels.push_back(own);
    };
    // (under the lock) chunk b's product is complete; the chunks in order into R
    const auto complete = [&](std::size_t b, double* own) {
        partial[b] = own;
        ready[b] = 1;
        for (; added < chunks && ready[added]; ++added) {
            const double* from = partial[added];
            for (std::size_t j = 0; j < t; ++j) {
                double* row = &R[j * t];
                for (std::size_t k = j; k < t; ++k)
                    row[k] += from[j * tp + k];
            }
            spare.push_back(partial[added]);
        }
    };
    const double* Y = mean ? centred : X;
    plugnum::runBlocks(chunks + split * threads, [&](std::size_t task) {
        const std::size_t b = task < chunks ? task : whole + (task - chunks) / threads;
        const std::size_t first = b * chunk, rows = std::min(N, first + chunk) - first;
        if (task >= chunks) {
            const std::size_t s = b - whole;
            while (!centredChunk[s].load(std::memory_order_acquire)) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
            double* own = panel();
            covarianceChunkRun(Y + first * t, rows, t, tp, shared[s], nullptr, nullptr, (task - chunks) % threads,
                               threads, own);
            givePanel(own);
            if (left[s].fetch_sub(1) == 1) {
                const std::lock_guard<std::mutex> hold(lock);
                complete(b, shared[s]);
            }
            return;
        }
        if (b >= whole) {
            // centred now, formed in parts after
            if (mean)
                for (std::size_t i = first; i < first + rows; ++i)
                    for (std::size_t k = 0; k < t; ++k)
                        centred[i * t + k] = X[i * t + k] - mean[k];
            shared[b - whole] = buffer();
            left[b - whole].store(threads);
            centredChunk[b - whole].store(true, std::memory_order_release);
            return;
        }
        double *own = buffer(), *scratch = panel();
        covarianceChunkRun(X + first * t, rows, t, tp, own, mean, mean ? centred + first * t : nullptr, 0, 1,
                           scratch);
        givePanel(scratch);
        const std::lock_guard<std::mutex> hold(lock);
        complete(b, own);
    });
    for (std::size_t j = 0; j < t; ++j)
        for (std::size_t k = j; k < t; ++k)
            R[j * t + k] /= double(N);
    for (std::size_t j = 0; j < t; ++j)
        for (std::size_t k = j + 1; k < t; ++k)
            R[k * t + j] = R[j * t + k];
    return R;
}

} // namespace

std::vector<double> spatialMeans(const std::vector<double>& X, std::size_t N, int T)
{
    const std::size_t t = std::size_t(std::max(T, 0));
    std::vector<double> mean(t, 0.0);
    if (!N || !t)
        return mean;
    const std::size_t blocks = plugnum::blockCount(N, kVoxelBlock);
    std::vector<double> partial(blocks * t, 0.0);
    plugnum::runBlocks(blocks, [&](std::size_t b) {
        columnSumsRun(X.data(), b * kVoxelBlock, std::min(N, (b + 1) * kVoxelBlock), t, &partial[b * t]);
    });
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t k = 0; k < t; ++k)
            mean[k] += partial[b * t + k];
    for (double& m : mean)
        m /= double(N);
    return mean;
}

std::vector<double> covariance(const std::vector<double>& X, std::size_t N, int T)
{
    return covarianceOf(X.data(), N, T, nullptr, nullptr);
}

std::vector<double> centredCovariance(std::vector<double>& X, std::size_t N, int T, const std::vector<double>& mean)
{
    return covarianceOf(X.data(), N, T, mean.data(), X.data());
}

bool eigenDecomposition(std::vector<double> R, int T, Eigen& out)
{
    Eigen e;
    e.T = T;
    if (!plugnum::symmetricEigen(R, T, e.values, e.vectors))
        return false;
    plugnum::eigsrt_d(e.values, e.vectors, T);
    out = std::move(e);
    return true;
}

float retainedVariance(const Eigen& e, int u)
{
    double total = 0.0, kept = 0.0;
    for (int j = 0; j < e.T; ++j) {
        total += e.values[std::size_t(j)];
        if (j < u)
            kept += e.values[std::size_t(j)];
    }
    return float(100.0 * kept / total);
}

int positiveComponents(const Eigen& e, int u)
{
    int k = 0;
    while (k < std::min(u, e.T) && std::isfinite(e.values[std::size_t(k)]) && e.values[std::size_t(k)] > 0.0)
        ++k;
    return k;
}

Whitening whiten(const Eigen& e, int u, const std::vector<double>& X, std::size_t N)
{
    Whitening w;
    w.u = u;
    w.T = e.T;
    const std::size_t t = std::size_t(e.T), U = std::size_t(u);
    w.V.assign(U * t, 0.0);
    w.D.assign(t * U, 0.0);
    for (std::size_t k = 0; k < U; ++k) {
        const double inv = std::pow(e.values[k], -0.5), root = std::pow(e.values[k], 0.5);
        for (std::size_t s = 0; s < t; ++s) {
            w.V[k * t + s] = inv * e.vectors[s * t + k];
            w.D[s * U + k] = root * e.vectors[s * t + k];
        }
    }
    w.Z = plugnum::largeUnset(U * N);
    plugnum::runBlocks(plugnum::blockCount(N, kProjectBlock), [&](std::size_t b) {
        const std::size_t first = b * kProjectBlock, end = std::min(N, first + kProjectBlock);
        projectDoubleRun(X.data(), first, end, t, w.V.data(), U, w.Z.data(), N);
    });
    return w;
}

namespace {

// g(y) and g'(y) for every lane: 0 cubic (no derivative), 1 tanh, 2 Gaussian.
template <int W> PLUGNUM_INLINE void nonlinearity(int g, VD<W> v, VD<W>& gv, VD<W>& dv)
{
    switch (g) {
    case 0:
        gv = v * v * v;
        dv = VD<W>{};
        break;
    case 1:
        gv = plugnum::simd::tanh<W>(v);
        dv = 1.0 - gv * gv;
        break;
    default: {
        const VD<W> e = plugnum::simd::exp<W>(-0.5 * v * v);
        gv = v * e;
        dv = (1.0 - v * v) * e;
    }
    }
}

// The sums of one fixed-point step over the voxels i0 .. i1 - 1 of Z (U rows
// of N values): acc[k] = sum of z_k g(y), acc[U] = sum of g'(y), y = z . w.
// Sub-blocks of 256 voxels: their projections first, then g for all lanes,
// then the products, while the sub-block is still in the cache.
template <int W>
PLUGNUM_INLINE void fixedPointSums(const double* Z, std::size_t N, std::size_t U, std::size_t i0, std::size_t i1,
                                   const double* w, int g, double* acc)
{
    using namespace plugnum::simd;
    constexpr std::size_t kSub = 256;
    double y[kSub], gy[kSub];
    std::vector<double> lanes(U * W, 0.0); // W partial sums per component
    std::vector<double> tail(U, 0.0);
    VD<W> derivative{};
    double tailDerivative = 0.0;
    for (std::size_t s = i0; s < i1; s += kSub) {
        const std::size_t nb = std::min(kSub, i1 - s), nv = nb / W * W;
        std::fill(y, y + nb, 0.0);
        std::size_t k = 0;
        for (; k + 4 <= U; k += 4) {
            const double *z0 = Z + k * N + s, *z1 = z0 + N, *z2 = z1 + N, *z3 = z2 + N;
            const double w0 = w[k], w1 = w[k + 1], w2 = w[k + 2], w3 = w[k + 3];
            std::size_t i = 0;
            for (; i < nv; i += W)
                store<W>(y + i, load<W>(y + i) + load<W>(z0 + i) * w0 + load<W>(z1 + i) * w1 + load<W>(z2 + i) * w2 +
                                    load<W>(z3 + i) * w3);
            for (; i < nb; ++i)
                y[i] += z0[i] * w0 + z1[i] * w1 + z2[i] * w2 + z3[i] * w3;
        }
        for (; k < U; ++k)
            axpy<W>(y, w[k], Z + k * N + s, nb);
        for (std::size_t i = 0; i < nv; i += W) {
            VD<W> gv, dv;
            nonlinearity<W>(g, load<W>(y + i), gv, dv);
            store<W>(gy + i, gv);
            derivative += dv;
        }
        if (nv < nb) {
            double pad[W] = {};
            std::copy(y + nv, y + nb, pad);
            VD<W> gv, dv;
            nonlinearity<W>(g, load<W>(pad), gv, dv);
            for (std::size_t l = 0; l < nb - nv; ++l) {
                gy[nv + l] = gv[l];
                tailDerivative += dv[l];
            }
        }
        for (k = 0; k < U; ++k) {
            const double* z = Z + k * N + s;
            VD<W> a = load<W>(&lanes[k * W]);
            for (std::size_t i = 0; i < nv; i += W)
                a += load<W>(z + i) * load<W>(gy + i);
            store<W>(&lanes[k * W], a);
            for (std::size_t i = nv; i < nb; ++i)
                tail[k] += z[i] * gy[i];
        }
    }
    for (std::size_t k = 0; k < U; ++k)
        acc[k] = sum<W>(load<W>(&lanes[k * W])) + tail[k];
    acc[U] = sum<W>(derivative) + tailDerivative;
}
ICA_KERNEL_ENTRIES(fixedPointSums,
                   (const double* Z, std::size_t N, std::size_t U, std::size_t i0, std::size_t i1, const double* w,
                    int g, double* acc),
                   (Z, N, U, i0, i1, w, g, acc))

// One fixed-point step: w <- E{z g(z.w)} - E{g'(z.w)} w over the N voxels.
void fixedPointStep(const Whitening& wh, std::size_t N, Nonlinearity g, std::vector<double>& w)
{
    const std::size_t U = std::size_t(wh.u);
    const std::size_t blocks = plugnum::blockCount(N, kVoxelBlock);
    std::vector<double> partial(blocks * (U + 1), 0.0);
    const int which = g == Nonlinearity::Cubic ? 0 : g == Nonlinearity::Tanh ? 1 : 2;
    plugnum::runBlocks(blocks, [&](std::size_t b) {
        const std::size_t first = b * kVoxelBlock, end = std::min(N, first + kVoxelBlock);
        fixedPointSumsRun(wh.Z.data(), N, U, first, end, w.data(), which, &partial[b * (U + 1)]);
    });
    std::vector<double> sum(U + 1, 0.0);
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t k = 0; k <= U; ++k)
            sum[k] += partial[b * (U + 1) + k];
    const double n = double(N);
    for (std::size_t k = 0; k < U; ++k)
        w[k] = g == Nonlinearity::Cubic ? sum[k] / n - 3.0 * w[k] : (sum[k] - sum[U] * w[k]) / n;
}

} // namespace

FastIcaResult fastIcaDeflation(const Whitening& wh, std::size_t N, const FastIcaOptions& options,
                               const std::function<int()>& random, const Log& log)
{
    const std::size_t U = std::size_t(std::max(wh.u, 0)), t = std::size_t(wh.T);
    FastIcaResult r;
    r.A.assign(t * U, 0.0);
    r.W.assign(U * t, 0.0);
    log("// Plugin>  Running FastICA computation (deflation approach)...");
    std::vector<std::vector<double>> found; // the columns of B
    std::vector<double> w(U), old(U), d(U);
    auto deflate = [&] {
        // w - B B^T w
        std::vector<double> projection(U, 0.0);
        for (const std::vector<double>& b : found)
            plugnum::simd::axpy<4>(projection.data(), plugnum::simd::dot<4>(b.data(), w.data(), U), b.data(), U);
        for (std::size_t k = 0; k < U; ++k)
            w[k] -= projection[k];
        normalise(w);
    };
    int failures = 0;
    int p = 1;
    while (std::size_t(p) <= U) {
        for (double& x : w)
            x = double(random()) / 2147483647.0 - 0.5;
        std::fill(old.begin(), old.end(), 0.0);
        deflate();
        bool converged = false;
        for (int c = 0; c < options.maxIterations; ++c) {
            deflate();
            double minus = 0.0, plus = 0.0;
            for (std::size_t k = 0; k < U; ++k) {
                minus += (w[k] - old[k]) * (w[k] - old[k]);
                plus += (w[k] + old[k]) * (w[k] + old[k]);
            }
            if (options.epsilon > std::sqrt(minus) || options.epsilon > std::sqrt(plus)) {
                const std::size_t col = std::size_t(p - 1);
                found.push_back(w);
                for (std::size_t s = 0; s < t; ++s) {
                    double a = 0.0, v = 0.0;
                    for (std::size_t k = 0; k < U; ++k) {
                        a += wh.D[s * U + k] * w[k];
                        v += w[k] * wh.V[k * t + s];
                    }
                    r.A[s * U + col] += a;
                    r.W[col * t + s] += v;
                }
                failures = 0;
                log(plugnum::format("// Plugin>  IC #: %i  Number of Iterations: %i", p, c + 1));
                converged = true;
                break;
            }
            old = w;
            fixedPointStep(wh, N, options.g, w);
            normalise(w);
        }
        if (converged) {
            ++p;
            continue;
        }
        if (++failures <= 5) {
            log(plugnum::format("// Plugin>  IC #: %i  Number of Iterations: %i (restarting)", p,
                                options.maxIterations));
            continue;
        }
        log("// Plugin>  Too many failures to converge....giving up!");
        break;
    }
    r.K = p - 1;
    return r;
}

std::vector<float> componentMaps(const FastIcaResult& r, int T, const std::vector<double>& X, std::size_t N)
{
    const std::size_t K = std::size_t(std::max(r.K, 0)), t = std::size_t(T);
    std::vector<float> S = plugnum::largeFloatZeros(K * N);
    plugnum::runBlocks(plugnum::blockCount(N, kProjectBlock), [&](std::size_t b) {
        const std::size_t first = b * kProjectBlock, end = std::min(N, first + kProjectBlock);
        projectFloatRun(X.data(), first, end, t, r.W.data(), K, S.data(), N);
    });
    return S;
}

std::vector<float> timeCourses(const FastIcaResult& r, int T, int u)
{
    const std::size_t K = std::size_t(std::max(r.K, 0)), U = std::size_t(u);
    std::vector<float> C(std::size_t(T) * K);
    for (std::size_t s = 0; s < std::size_t(T); ++s)
        for (std::size_t k = 0; k < K; ++k)
            C[s * K + k] = float(r.A[s * U + k]);
    return C;
}

bool voiGridVoxel(int a, int b, int c, bool talairach, const GridBox& box, int& gx, int& gy, int& gz)
{
    if (talairach) {
        const int x = 128 - b, y = 128 - c, z = 128 - a;
        a = x, b = y, c = z;
    }
    auto axis = [&](int coordinate, int start) {
        return int(std::floor(double(float(coordinate - start) / float(box.resolution)) + 0.5));
    };
    gx = axis(a, box.xStart);
    gy = axis(b, box.yStart);
    gz = axis(c, box.zStart);
    return gx >= 0 && gy >= 0 && gz >= 0 && gx < box.dimX && gy < box.dimY && gz < box.dimZ;
}

void ICA_tscale(std::vector<float>& M, int n, int m)
{
    const std::size_t rows = std::size_t(n), cols = std::size_t(m);
    for (std::size_t k = 0; k < cols; ++k) {
        float lo = M[k];
        for (std::size_t i = 0; i < rows; ++i)
            lo = std::min(lo, M[i * cols + k]);
        float hi = 0.0f;
        for (std::size_t i = 0; i < rows; ++i) {
            M[i * cols + k] -= lo;
            hi = std::max(hi, M[i * cols + k]);
        }
        for (std::size_t i = 0; i < rows; ++i)
            M[i * cols + k] = hi > 0.0f ? M[i * cols + k] / hi : 0.0f;
    }
}

} // namespace ica
