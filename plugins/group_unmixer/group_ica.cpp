#include "plugins/group_unmixer/group_ica.h"

#include "plugins/common/plugin_numerics.h"
#include "plugins/common/plugin_simd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// The vector kernels are inlined; no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace sog {

using plugnum::format;

namespace {

// A count line: blanks around one non-negative decimal integer.
bool countLine(const std::string& line, int& value)
{
    const std::vector<std::string> t = plugnum::tokens(line);
    long long v = -1;
    if (t.size() != 1 || t[0][0] == '+' || t[0][0] == '-' || !plugnum::parseInt(t[0], v) || v < 0 || v > 100000)
        return false;
    value = int(v);
    return true;
}

} // namespace

bool parseGroupOptions(const std::string& text, GroupOptions& o, std::string& why)
{
    const std::vector<std::string> lines = plugnum::lines(text);
    if (lines.size() < 5) {
        why = format("The options file holds %zu lines; it needs the run name and four counts.", lines.size());
        return false;
    }
    GroupOptions read;
    read.runName = lines[0];
    const char* names[4] = {"number of sessions", "number of subjects", "number of groups",
                            "number of components per file"};
    int* counts[4] = {&read.sessions, &read.subjects, &read.groups, &read.M};
    for (int i = 0; i < 4; ++i)
        if (!countLine(lines[std::size_t(i) + 1], *counts[i])) {
            why = format("Line %i of the options file (the %s) is not a count: \"%s\"", i + 2, names[i],
                         lines[std::size_t(i) + 1].substr(0, 60).c_str());
            return false;
        }
    if (read.runName.empty() || plugnum::tokens(read.runName).empty()) {
        why = "Line 1 of the options file (the name of the run) is empty.";
        return false;
    }
    const long long files = 1LL * read.sessions * read.subjects * read.groups;
    if (files < 2 || files > 100000) {
        why = format("The options file names %lld component files; the group ICA needs at least 2.", files);
        return false;
    }
    if (read.M < 1) {
        why = "The number of components per file must be at least 1.";
        return false;
    }
    for (long long f = 0; f < files; ++f) {
        const std::size_t at = std::size_t(f) + 5;
        if (at >= lines.size() || lines[at].empty()) {
            why = format("Line %lld of the options file should hold the path of component file %lld.", f + 6, f + 1);
            return false;
        }
        read.paths.push_back(lines[at]);
    }
    o = std::move(read);
    return true;
}

bool readGroupOptions(const std::string& path, GroupOptions& o, std::string& why)
{
    std::string text;
    if (!plugnum::readWholeFile(path, text, 16u << 20)) {
        why = "The options file \"" + path + "\" can not be read.";
        return false;
    }
    return parseGroupOptions(text, o, why);
}

double componentDistance(double r)
{
    const double e = 1.0 - std::fabs(r);
    if (!(e > 0.0))
        return 0.0;
    const double x = e * std::log(2.0) / std::log(1.0 + e);
    double p = 1.0;
    for (int i = 0; i < 99; ++i)
        p *= x;
    return e * p;
}

namespace {

// Sums of products over the voxels, in one fixed order whatever the machine,
// the thread count or how the files are grouped: each sum is one chain of
// fused multiply-adds of double values in voxel order, from 0. A map's
// square sum and its product with itself are therefore the same number, and
// x . y is y . x.
//
// The deviations from the means are formed a chunk of kChunk voxels at a
// time, just before the products take that chunk, into one buffer that every
// chunk uses again: widened to double, four maps side by side (a group,
// voxel by voxel; the last group padded with zero maps, the last chunk with
// zero voxels), each group a cache line past a multiple of 4 KB from the
// next, so that the groups a tile reads do not fall in one cache set.
constexpr std::size_t kChunk = 256;
constexpr std::size_t kLanes = 4;
constexpr std::size_t kStride = kChunk * kLanes + 8;
// A task multiplies a block of 12 row groups by 12 column groups (48 maps
// each). A tile multiplies one row group (its four values a voxel, each
// broadcast) by six column groups: its 96 sums stay in registers over the
// chunk (as two tiles of three groups where vectors are four values wide)
// while the columns' chunk (48 KB) stays in the core's cache, and the task's
// 24 groups (192 KB) in the second-level cache.
constexpr std::size_t kBlockGroups = 12;
constexpr std::size_t kTileGroups = 6;
// column groups a tile of four-value vectors takes
constexpr std::size_t kNarrowTileGroups = 3;
// groups a centring task forms side by side
constexpr std::size_t kCentreGroups = 2;
// maps whose means one task sums side by side
constexpr std::size_t kMeanMaps = 16;
// how far ahead of the centring each map's values are asked for
constexpr std::size_t kAheadBytes = 512;

// s[i][j] (rows ld apart) += the chunk's products of row lane i of `a` and
// column j of the groups b, for the first `rows` lanes and `cols` groups.
void tilePlain(const double* a, const double* const (&b)[kTileGroups], double* s, std::size_t ld, std::size_t rows,
               std::size_t cols)
{
    const std::size_t width = cols * kLanes;
    double acc[kLanes][kTileGroups * kLanes];
    for (std::size_t i = 0; i < rows; ++i)
        std::copy(s + i * ld, s + i * ld + width, acc[i]);
    for (std::size_t k = 0; k < kChunk; ++k)
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < width; ++j)
                acc[i][j] = std::fma(a[k * kLanes + i], b[j / kLanes][k * kLanes + j % kLanes], acc[i][j]);
    for (std::size_t i = 0; i < rows; ++i)
        std::copy(acc[i], acc[i] + width, s + i * ld);
}

// A group's four lanes: their maps (a lane past the group's k maps repeats
// its last map and is kept at zero) and means.
struct Group {
    const float* p[kLanes];
    double mean[kLanes];
    std::size_t k;
};

// The deviations of the voxels from .. from + len - 1 of ng groups, rounded
// to float and widened, into d[h] (the voxels past len zero); the square
// sums sq (four a group) go on in voxel order, unless sq is null.
void centreChunkPlain(const Group* g, std::size_t ng, std::size_t from, std::size_t len, double* const* d, double* sq)
{
    for (std::size_t h = 0; h < ng; ++h) {
        double* e = d[h];
        for (std::size_t v = 0; v < len; ++v)
            for (std::size_t j = 0; j < kLanes; ++j)
                e[v * kLanes + j] = j < g[h].k ? double(float(g[h].p[j][from + v] - g[h].mean[j])) : 0.0;
        std::fill(e + len * kLanes, e + kChunk * kLanes, 0.0);
        for (std::size_t v = 0; sq && v < len; ++v)
            for (std::size_t j = 0; j < kLanes; ++j)
                sq[h * kLanes + j] = std::fma(e[v * kLanes + j], e[v * kLanes + j], sq[h * kLanes + j]);
    }
}

// s[j] = the sum of the maps p[j] (j < kMeanMaps) over voxels 0 .. n - 1, each in voxel order, from 0.
void sumMapsPlain(const float* const* p, std::size_t n, double* s)
{
    for (std::size_t j0 = 0; j0 < kMeanMaps; j0 += 8) {
        double a[8] = {};
        for (std::size_t v = 0; v < n; ++v)
            for (std::size_t j = 0; j < 8; ++j)
                a[j] += p[j0 + j][v];
        std::copy(a, a + 8, s + j0);
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define CXZN_AVX2 __attribute__((target("avx2,fma")))

// The first NR rows (the last group may hold fewer than four maps) and NC
// column groups of a tile (fewer than three next to the diagonal).
template <int NR, int NC>
CXZN_AVX2 void tileAvx2(const double* a, const double* const* b, double* s, std::size_t ld)
{
    static_assert(NR >= 1 && NR <= 4 && NC >= 1 && NC <= int(kNarrowTileGroups));
    const double *b0 = b[0], *b1 = b[1], *b2 = b[2];
    double* r[4] = {s, s + ld, s + 2 * ld, s + 3 * ld};
    __m256d acc[4][3];
#pragma GCC unroll 4
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 3
        for (int j = 0; j < NC; ++j)
            acc[i][j] = _mm256_loadu_pd(r[i] + 4 * j);
    for (std::size_t k = 0; k < kChunk * kLanes; k += kLanes) {
        __m256d v[3];
        v[0] = _mm256_loadu_pd(b0 + k);
        if constexpr (NC > 1)
            v[1] = _mm256_loadu_pd(b1 + k);
        if constexpr (NC > 2)
            v[2] = _mm256_loadu_pd(b2 + k);
#pragma GCC unroll 4
        for (int i = 0; i < NR; ++i) {
            const __m256d x = _mm256_broadcast_sd(a + k + i);
#pragma GCC unroll 3
            for (int j = 0; j < NC; ++j)
                acc[i][j] = _mm256_fmadd_pd(x, v[j], acc[i][j]);
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 3
        for (int j = 0; j < NC; ++j)
            _mm256_storeu_pd(r[i] + 4 * j, acc[i][j]);
}

#define CXZN_AVX512 __attribute__((target("avx512f,avx2,fma")))

// tileAvx2's work on eight-value vectors: two column groups a vector (the
// upper half of the last one zero when NC is odd), each sum the same chain
// of fused multiply-adds in voxel order.
template <int NR, int NC>
CXZN_AVX512 void tileAvx512(const double* a, const double* const* b, double* s, std::size_t ld)
{
    static_assert(NR >= 1 && NR <= 4 && NC >= 1 && NC <= int(kTileGroups));
    constexpr int NZ = (NC + 1) / 2;
    constexpr __mmask8 kLast = NC % 2 ? 0x0F : 0xFF;
    double* r[4] = {s, s + ld, s + 2 * ld, s + 3 * ld};
    __m512d acc[4][3];
#pragma GCC unroll 4
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 3
        for (int z = 0; z < NZ; ++z)
            acc[i][z] = _mm512_maskz_loadu_pd(z == NZ - 1 ? kLast : 0xFF, r[i] + 8 * z);
    for (std::size_t k = 0; k < kChunk * kLanes; k += kLanes) {
        __m512d v[3];
#pragma GCC unroll 3
        for (int z = 0; z < NZ; ++z) {
            const __m512d low = _mm512_maskz_loadu_pd(0x0F, b[2 * z] + k);
            v[z] = 2 * z + 1 < NC ? _mm512_mask_broadcast_f64x4(low, 0xF0, _mm256_loadu_pd(b[2 * z + 1] + k)) : low;
        }
#pragma GCC unroll 4
        for (int i = 0; i < NR; ++i) {
            const __m512d x = _mm512_set1_pd(a[k + i]);
#pragma GCC unroll 3
            for (int z = 0; z < NZ; ++z)
                acc[i][z] = _mm512_fmadd_pd(x, v[z], acc[i][z]);
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < NR; ++i)
#pragma GCC unroll 3
        for (int z = 0; z < NZ; ++z)
            _mm512_mask_storeu_pd(r[i] + 8 * z, z == NZ - 1 ? kLast : 0xFF, acc[i][z]);
}

// Four values of the four lanes, voxel by voxel: r[i] becomes voxel i's lanes.
[[gnu::always_inline]] CXZN_AVX2 inline void voxelsOfLanes(const float* const* p, std::size_t v, __m128 (&r)[kLanes])
{
    r[0] = _mm_loadu_ps(p[0] + v), r[1] = _mm_loadu_ps(p[1] + v);
    r[2] = _mm_loadu_ps(p[2] + v), r[3] = _mm_loadu_ps(p[3] + v);
    _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
}

// One voxel's lanes x less their means m, rounded to float and widened,
// the lanes past the group's maps zero, to `to`; s += their squares when
// they are summed here.
template <bool Masked, bool Squares>
[[gnu::always_inline]] CXZN_AVX2 inline void deviation(__m128 x, __m256d m, __m256d keep, double* to, __m256d& s)
{
    __m256d y = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(x), m)));
    if constexpr (Masked)
        y = _mm256_and_pd(y, keep);
    _mm256_storeu_pd(to, y);
    if constexpr (Squares)
        s = _mm256_fmadd_pd(y, y, s);
}

template <std::size_t NG, bool Masked, bool Squares>
CXZN_AVX2 void centreChunkAvx2(const Group* g, std::size_t from, std::size_t len, double* const* to, double* sq)
{
    __m256d m[NG], s[NG], keep[NG];
    const float* p[NG][kLanes];
    double* d[NG];
#pragma GCC unroll 4
    for (std::size_t h = 0; h < NG; ++h) {
        d[h] = to[h];
        m[h] = _mm256_loadu_pd(g[h].mean);
        s[h] = Squares ? _mm256_loadu_pd(sq + h * kLanes) : _mm256_setzero_pd();
        keep[h] = _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(g[h].k)),
                                                         _mm256_setr_epi64x(0, 1, 2, 3)));
        for (std::size_t j = 0; j < kLanes; ++j)
            p[h][j] = g[h].p[j] + from;
    }
    std::size_t v = 0;
    for (; v + kLanes <= len; v += kLanes) {
        // the maps' values a few lines ahead
        if (v % 16 == 0)
#pragma GCC unroll 4
            for (std::size_t h = 0; h < NG; ++h)
#pragma GCC unroll 4
                for (std::size_t j = 0; j < kLanes; ++j)
                    __builtin_prefetch(
                        reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p[h][j] + v) + kAheadBytes), 0, 3);
#pragma GCC unroll 4
        for (std::size_t h = 0; h < NG; ++h) {
            __m128 r[kLanes];
            voxelsOfLanes(p[h], v, r);
#pragma GCC unroll 4
            for (std::size_t i = 0; i < kLanes; ++i)
                deviation<Masked, Squares>(r[i], m[h], keep[h], d[h] + (v + i) * kLanes, s[h]);
        }
    }
    for (; v < len; ++v)
        for (std::size_t h = 0; h < NG; ++h) {
            const float* const* q = p[h];
            deviation<Masked, Squares>(_mm_setr_ps(q[0][v], q[1][v], q[2][v], q[3][v]), m[h], keep[h],
                                       d[h] + v * kLanes, s[h]);
        }
    for (std::size_t h = 0; h < NG; ++h) {
        if constexpr (Squares)
            _mm256_storeu_pd(sq + h * kLanes, s[h]);
        std::fill(d[h] + len * kLanes, d[h] + kChunk * kLanes, 0.0);
    }
}

CXZN_AVX2 void sumMapsAvx2(const float* const* p, std::size_t n, double* s)
{
    constexpr std::size_t NG = kMeanMaps / kLanes;
    __m256d a[NG];
    for (std::size_t h = 0; h < NG; ++h)
        a[h] = _mm256_setzero_pd();
    std::size_t v = 0;
    for (; v + kLanes <= n; v += kLanes)
        for (std::size_t h = 0; h < NG; ++h) {
            __m128 r[kLanes];
            voxelsOfLanes(p + h * kLanes, v, r);
            for (std::size_t i = 0; i < kLanes; ++i)
                a[h] = _mm256_add_pd(a[h], _mm256_cvtps_pd(r[i]));
        }
    for (; v < n; ++v)
        for (std::size_t h = 0; h < NG; ++h) {
            const float* const* q = p + h * kLanes;
            a[h] = _mm256_add_pd(a[h], _mm256_cvtps_pd(_mm_setr_ps(q[0][v], q[1][v], q[2][v], q[3][v])));
        }
    for (std::size_t h = 0; h < NG; ++h)
        _mm256_storeu_pd(s + h * kLanes, a[h]);
}

bool hasAvx2Fma()
{
    return plugnum::simd::isa() != plugnum::simd::Isa::Generic;
}
#else
bool hasAvx2Fma()
{
    return false;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
template <template <int, int> class Kernel, int NC>
void tileRows(const double* a, const double* const* b, double* s, std::size_t ld, std::size_t rows)
{
    switch (rows) {
    case 1:
        return Kernel<1, NC>::run(a, b, s, ld);
    case 2:
        return Kernel<2, NC>::run(a, b, s, ld);
    case 3:
        return Kernel<3, NC>::run(a, b, s, ld);
    default:
        return Kernel<4, NC>::run(a, b, s, ld);
    }
}

template <int NR, int NC> struct Avx2Tile {
    static void run(const double* a, const double* const* b, double* s, std::size_t ld) { tileAvx2<NR, NC>(a, b, s, ld); }
};
template <int NR, int NC> struct Avx512Tile {
    static void run(const double* a, const double* const* b, double* s, std::size_t ld)
    {
        tileAvx512<NR, NC>(a, b, s, ld);
    }
};

// The first `rows` rows and `cols` (1 .. 3) column groups on four-value vectors.
void narrowTile(const double* a, const double* const* b, double* s, std::size_t ld, std::size_t rows,
                std::size_t cols)
{
    switch (cols) {
    case 1:
        return tileRows<Avx2Tile, 1>(a, b, s, ld, rows);
    case 2:
        return tileRows<Avx2Tile, 2>(a, b, s, ld, rows);
    default:
        return tileRows<Avx2Tile, 3>(a, b, s, ld, rows);
    }
}
#endif

// The first `rows` rows and `cols` column groups of a tile.
void tile(const double* a, const double* const (&b)[kTileGroups], double* s, std::size_t ld, std::size_t rows,
          std::size_t cols)
{
#if defined(__x86_64__) || defined(__i386__)
    if (plugnum::simd::isa() == plugnum::simd::Isa::Avx512) {
        switch (cols) {
        case 1:
            return tileRows<Avx512Tile, 1>(a, b, s, ld, rows);
        case 2:
            return tileRows<Avx512Tile, 2>(a, b, s, ld, rows);
        case 3:
            return tileRows<Avx512Tile, 3>(a, b, s, ld, rows);
        case 4:
            return tileRows<Avx512Tile, 4>(a, b, s, ld, rows);
        case 5:
            return tileRows<Avx512Tile, 5>(a, b, s, ld, rows);
        default:
            return tileRows<Avx512Tile, 6>(a, b, s, ld, rows);
        }
    }
    if (hasAvx2Fma()) {
        // in tiles of at most three column groups, side by side
        const std::size_t first = std::min(cols, kNarrowTileGroups);
        narrowTile(a, b, s, ld, rows, first);
        if (cols > first)
            narrowTile(a, b + first, s + first * kLanes, ld, rows, cols - first);
        return;
    }
#endif
    tilePlain(a, b, s, ld, rows, cols);
}

#if defined(__x86_64__) || defined(__i386__)
template <bool Squares>
void centreChunkOf(const Group* g, std::size_t ng, std::size_t from, std::size_t len, double* const* d, double* sq)
{
    static_assert(kCentreGroups == 2);
    const bool masked = g[ng - 1].k < kLanes;
    if (ng == 1)
        return masked ? centreChunkAvx2<1, true, Squares>(g, from, len, d, sq)
                      : centreChunkAvx2<1, false, Squares>(g, from, len, d, sq);
    return masked ? centreChunkAvx2<2, true, Squares>(g, from, len, d, sq)
                  : centreChunkAvx2<2, false, Squares>(g, from, len, d, sq);
}
#endif

// centreChunkPlain's work; without square sums when sq is null.
void centreChunk(const Group* g, std::size_t ng, std::size_t from, std::size_t len, double* const* d, double* sq)
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2Fma())
        return sq ? centreChunkOf<true>(g, ng, from, len, d, sq) : centreChunkOf<false>(g, ng, from, len, d, sq);
#endif
    centreChunkPlain(g, ng, from, len, d, sq);
}

void sumMaps(const float* const* p, std::size_t n, double* s)
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2Fma())
        return sumMapsAvx2(p, n, s);
#endif
    sumMapsPlain(p, n, s);
}

// The groups of a list of files: map m of the list (map m % M of file m / M)
// is lane m % 4 of group m / 4.
std::vector<Group> groupsOf(const std::vector<const CentredMaps*>& files)
{
    const std::size_t M = files.empty() ? 0 : std::size_t(files[0]->M), R = files.size() * M;
    std::vector<Group> groups(plugnum::blockCount(R, kLanes));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        Group& to = groups[g];
        to.k = std::min(kLanes, R - g * kLanes);
        for (std::size_t j = 0; j < kLanes; ++j) {
            const std::size_t m = g * kLanes + std::min(j, to.k - 1);
            to.p[j] = files[m / M]->map(m % M);
            to.mean[j] = files[m / M]->means[m % M];
        }
    }
    return groups;
}

// componentDistance of count correlations, sixteen side by side (the same
// operations in the same order for each).
template <int W> PLUGNUM_INLINE void distancesOf(const double* r, double* out, std::size_t count)
{
    using plugnum::simd::load;
    using plugnum::simd::store;
    using plugnum::simd::VD;
    constexpr std::size_t B = 16, V = B / W;
    for (std::size_t i0 = 0; i0 < count; i0 += B) {
        const std::size_t m = std::min(B, count - i0);
        double e[B], x[B], d[B];
        for (std::size_t j = 0; j < B; ++j) {
            const double ej = j < m ? 1.0 - std::fabs(r[i0 + j]) : 0.0;
            const bool positive = ej > 0.0;
            e[j] = positive ? ej : 0.0;
            x[j] = positive ? ej * std::log(2.0) / std::log(1.0 + ej) : 0.0;
        }
        VD<W> xv[V], p[V];
        for (std::size_t k = 0; k < V; ++k)
            xv[k] = load<W>(x + k * W), p[k] = VD<W>{} + 1.0;
        for (int i = 0; i < 99; ++i)
#pragma GCC unroll 16
            for (std::size_t k = 0; k < V; ++k)
                p[k] *= xv[k];
        for (std::size_t k = 0; k < V; ++k)
            store<W>(d + k * W, load<W>(e + k * W) * p[k]);
        for (std::size_t j = 0; j < m; ++j)
            out[i0 + j] = e[j] > 0.0 ? d[j] : 0.0;
    }
}

#if defined(__x86_64__) || defined(__i386__)
CXZN_AVX2 void distancesAvx2(const double* r, double* out, std::size_t count)
{
    distancesOf<4>(r, out, count);
}
#endif

void componentDistances(const double* r, double* out, std::size_t count)
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2Fma())
        return distancesAvx2(r, out, count);
#endif
    distancesOf<2>(r, out, count);
}

} // namespace

CentredMaps centreMaps(const std::vector<const float*>& maps, const std::vector<int>& voxels)
{
    CentredMaps c;
    c.M = int(maps.size());
    c.n = voxels.size();
    const std::size_t M = maps.size(), n = c.n;
    c.values.resize(M * n); // each task writes its maps
    c.means.assign(M, 0.0);
    // eight maps a task, copied voxel by voxel; their means are eight
    // chains of adds side by side, each in voxel order
    plugnum::runBlocks(plugnum::blockCount(M, 8), [&](std::size_t t) {
        const std::size_t m0 = t * 8, k = std::min<std::size_t>(8, M - m0);
        const float* p[8];
        float* o[8];
        for (std::size_t j = 0; j < 8; ++j) {
            p[j] = maps[m0 + std::min(j, k - 1)];
            o[j] = c.values.data() + (m0 + std::min(j, k - 1)) * n;
        }
        double mean[8] = {};
        for (std::size_t v = 0; v < n; ++v) {
            const int i = voxels[v];
            for (std::size_t j = 0; j < 8; ++j) {
                const float x = p[j][i];
                o[j][v] = x;
                mean[j] += x;
            }
        }
        for (std::size_t j = 0; j < k; ++j)
            c.means[m0 + j] = mean[j] / double(std::max<std::size_t>(n, 1));
    });
    return c;
}

CentredMaps centredView(const std::vector<const float*>& maps, std::size_t n)
{
    CentredMaps c;
    c.M = int(maps.size());
    c.n = n;
    c.maps = maps;
    const std::size_t M = maps.size();
    c.means.assign(M, 0.0);
    plugnum::runBlocks(plugnum::blockCount(M, kMeanMaps), [&](std::size_t t) {
        const std::size_t m0 = t * kMeanMaps, k = std::min(kMeanMaps, M - m0);
        const float* p[kMeanMaps];
        for (std::size_t j = 0; j < kMeanMaps; ++j)
            p[j] = maps[m0 + std::min(j, k - 1)];
        double s[kMeanMaps];
        sumMaps(p, n, s);
        for (std::size_t j = 0; j < k; ++j)
            c.means[m0 + j] = s[j] / double(std::max<std::size_t>(n, 1));
    });
    return c;
}

std::vector<double> blockDistances(const std::vector<const CentredMaps*>& a, const std::vector<const CentredMaps*>& b,
                                   float w, const std::vector<const float*>& coursesA,
                                   const std::vector<const float*>& coursesB, int T)
{
    const bool same = a == b;
    const std::vector<Group> rows = groupsOf(a), others = same ? std::vector<Group>() : groupsOf(b);
    const std::vector<Group>& cols = same ? rows : others;
    const std::size_t n = a.empty() ? 0 : a[0]->n, M = a.empty() ? 0 : std::size_t(a[0]->M);
    const std::size_t R = a.size() * M, C = b.size() * M;
    // RG row groups by CG column groups, the columns padded to whole tiles
    // with zero groups.
    const std::size_t RG = rows.size(), CG = cols.size(), CGp = plugnum::blockCount(CG, kTileGroups) * kTileGroups;
    // Tasks of one row block by one column block (the upper half of a
    // product of the files with themselves). A round of tasks takes one
    // chunk, so every sum goes on in voxel order.
    struct Task {
        std::size_t r0, r1, c0, c1;
    };
    std::vector<Task> tasks;
    const std::size_t columnBlocks = plugnum::blockCount(CGp, kBlockGroups);
    std::vector<std::size_t> taskOf(plugnum::blockCount(RG, kBlockGroups) * columnBlocks, 0);
    for (std::size_t r0 = 0; r0 < RG; r0 += kBlockGroups)
        for (std::size_t c0 = same ? r0 : 0; c0 < CGp; c0 += kBlockGroups) {
            taskOf[r0 / kBlockGroups * columnBlocks + c0 / kBlockGroups] = tasks.size();
            tasks.push_back({r0, std::min(RG, r0 + kBlockGroups), c0, std::min(CGp, c0 + kBlockGroups)});
        }
    // The sums, tile by tile: a task's tiles (each four rows of twelve sums)
    // side by side, row group after row group, so that a tile's sums lie
    // together and a task's in a few kilobytes.
    constexpr std::size_t kTileSums = kLanes * kTileGroups * kLanes, ld = kTileGroups * kLanes;
    constexpr std::size_t kTilesPerRow = kBlockGroups / kTileGroups, kTaskSums = kBlockGroups * kTilesPerRow * kTileSums;
    const auto sumsOf = [&](std::size_t t, std::size_t r, std::size_t c) {
        // the tile of row group r and the column triple from group c of task t
        return (t * kTaskSums) + ((r - tasks[t].r0) * kTilesPerRow + (c - tasks[t].c0) / kTileGroups) * kTileSums;
    };
    const auto sumAt = [&](std::size_t i, std::size_t j) {
        const std::size_t r = i / kLanes, c = j / kLanes;
        const std::size_t t = taskOf[r / kBlockGroups * columnBlocks + c / kBlockGroups];
        const std::size_t c3 = c - (c - tasks[t].c0) % kTileGroups;
        return sumsOf(t, r, c3) + i % kLanes * ld + (c - c3) * kLanes + j % kLanes;
    };
    // the chunk's deviations: the rows' groups, then those of the columns
    // when they are other files, and zero groups up to whole tiles
    const std::size_t colFirst = same ? 0 : RG, slots = same ? std::max(RG, CGp) : RG + CGp;
    std::vector<double> chunk(slots * kStride, 0.0);
    std::vector<double> rowSquares(RG * kLanes, 0.0), colSquares(same ? 0 : CG * kLanes, 0.0);
    const std::size_t rowSets = plugnum::blockCount(RG, kCentreGroups);
    const std::size_t sets = rowSets + (same ? 0 : plugnum::blockCount(CG, kCentreGroups));
    std::vector<double> S(tasks.size() * kTaskSums, 0.0);
    const std::size_t chunks = plugnum::blockCount(n, kChunk);
    for (std::size_t q = 0; q < chunks; ++q) {
        const std::size_t from = q * kChunk, len = std::min(n, from + kChunk) - from;
        plugnum::runBlocks(sets, [&](std::size_t t) {
            const bool row = t < rowSets;
            const std::vector<Group>& list = row ? rows : cols;
            const std::size_t g0 = (row ? t : t - rowSets) * kCentreGroups;
            const std::size_t ng = std::min(kCentreGroups, list.size() - g0);
            double* d[kCentreGroups];
            for (std::size_t h = 0; h < ng; ++h)
                d[h] = &chunk[((row ? 0 : colFirst) + g0 + h) * kStride];
            // a product with itself has each map's square sum in its own sums
            centreChunk(&list[g0], ng, from, len, d, same ? nullptr : &(row ? rowSquares : colSquares)[g0 * kLanes]);
        });
        plugnum::runBlocks(tasks.size(), [&](std::size_t t) {
            const Task& k = tasks[t];
            const bool diagonal = same && k.r0 == k.c0;
            for (std::size_t c = k.c0; c < k.c1; c += kTileGroups) {
                const double* y = &chunk[(colFirst + c) * kStride];
                // on the diagonal the rows below the tile's last column are not needed, nor the
                // column groups left of a row's own
                const std::size_t end = diagonal ? std::min(k.r1, c + kTileGroups) : k.r1;
                for (std::size_t r = k.r0; r < end; ++r) {
                    const std::size_t skip = diagonal && r > c ? r - c : 0;
                    const std::size_t groups = kTileGroups - skip;
                    const double* first = y + skip * kStride;
                    const double* v[kTileGroups];
                    for (std::size_t g = 0; g < kTileGroups; ++g)
                        v[g] = g < groups ? first + g * kStride : first;
                    tile(&chunk[r * kStride], v, &S[sumsOf(t, r, c) + skip * kLanes], ld, rows[r].k, groups);
                }
            }
        });
    }
    if (same)
        for (std::size_t i = 0; i < R; ++i)
            rowSquares[i] = S[sumAt(i, i)];
    std::vector<double> d(R * C, 0.0);
    const double spatialWeight = double(1.0f - w);
    const std::vector<double>& squares = same ? rowSquares : colSquares;
    plugnum::runBlocks(R, [&](std::size_t r) {
        // of a product with itself only the upper half is formed (x . y is y . x)
        const std::size_t c0 = same ? r : 0;
        std::vector<double> combined(C - c0);
        for (std::size_t c = c0; c < C; ++c) {
            const double root = std::sqrt(rowSquares[r] * squares[c]);
            const double rs = root > 0.0 ? S[sumAt(r, c)] / root : 0.0;
            double rt = 0.0;
            if (w > 0.0f)
                rt = plugnum::pearsnd(coursesA[r / M] + r % M * std::size_t(T),
                                      coursesB[c / M] + c % M * std::size_t(T), std::size_t(T));
            combined[c - c0] = spatialWeight * rs + double(w) * rt;
        }
        componentDistances(combined.data(), &d[r * C + c0], C - c0);
    });
    // the lower half from the upper, in blocks that stay in the cache
    constexpr std::size_t kCopy = 32;
    if (same)
        for (std::size_t r0 = 0; r0 < R; r0 += kCopy)
            for (std::size_t c0 = 0; c0 <= r0; c0 += kCopy)
                for (std::size_t r = r0; r < std::min(R, r0 + kCopy); ++r)
                    for (std::size_t c = c0; c < std::min(r, c0 + kCopy); ++c)
                        d[r * C + c] = d[c * C + r];
    return d;
}

bool groupDistances(int N, float w, std::size_t heldBytes,
                    const std::function<bool(int, bool, HeldFile&)>& load, std::vector<double>& distances)
{
    std::size_t M = 0, NC = 0;
    int block = std::max(N, 1), T = 0;
    auto pointers = [](const std::vector<HeldFile>& held, std::vector<const CentredMaps*>& maps,
                       std::vector<const float*>& courses) {
        maps.clear();
        courses.clear();
        for (const HeldFile& h : held) {
            maps.push_back(&h.maps);
            courses.push_back(h.courses.data());
        }
    };
    auto store = [&](int i0, int j0, const std::vector<double>& d, std::size_t rows, std::size_t cols) {
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < cols; ++c) {
                const std::size_t a = std::size_t(i0) * M + r, b = std::size_t(j0) * M + c;
                distances[a * NC + b] = distances[b * NC + a] = d[r * cols + c];
            }
    };
    std::vector<const CentredMaps*> a, b;
    std::vector<const float*> ca, cb;
    for (int i0 = 0; i0 < N; i0 += block) {
        std::vector<HeldFile> rows;
        for (int i = i0; i < std::min(N, i0 + block); ++i) {
            rows.emplace_back();
            if (!load(i, true, rows.back()))
                return false;
            if (i == 0) {
                // the block size, from the first file's size
                M = std::size_t(rows[0].maps.M);
                NC = std::size_t(N) * M;
                T = M ? int(rows[0].courses.size() / M) : 0;
                distances.assign(NC * NC, 0.0);
                // a file's maps
                const std::size_t perFile = std::max<std::size_t>(1, rows[0].maps.bytes());
                block = std::size_t(N) * perFile <= heldBytes
                            ? N
                            : int(std::clamp<std::size_t>(heldBytes / 2 / perFile, 1, std::size_t(N)));
            }
        }
        pointers(rows, a, ca);
        store(i0, i0, blockDistances(a, a, w, ca, ca, T), a.size() * M, a.size() * M);
        for (int j0 = i0 + int(rows.size()); j0 < N; j0 += block) {
            std::vector<HeldFile> cols;
            for (int j = j0; j < std::min(N, j0 + block); ++j) {
                cols.emplace_back();
                if (!load(j, false, cols.back()))
                    return false;
            }
            pointers(cols, b, cb);
            store(i0, j0, blockDistances(a, b, w, ca, cb, T), a.size() * M, b.size() * M);
        }
    }
    return true;
}

std::vector<std::vector<int>> clusterComponents(const std::vector<double>& distances, int N, int M, int K,
                                                const std::vector<std::string>& paths,
                                                const std::function<void(const std::string&)>& line)
{
    const int NC = N * M;
    std::vector<std::vector<int>> clusters;
    if (K < 1 || NC < 1)
        return clusters;
    // every row sorted once; a row is looked at again only when the threshold admits more of it
    std::vector<std::vector<int>> order(static_cast<std::size_t>(NC));
    plugnum::runBlocks(std::size_t(NC), [&](std::size_t a) {
        order[a] = plugnum::bubbleSortIndD(&distances[a * std::size_t(NC)], NC);
    });
    std::vector<int> assigned(std::size_t(NC), 0);
    std::vector<std::size_t> reach(std::size_t(NC), 0);
    std::vector<int> pick(static_cast<std::size_t>(N));
    for (double t = 0.0001; t < 1.0; t += 0.0001) {
        for (int a = 0; a < NC; ++a) {
            if (assigned[std::size_t(a)])
                continue;
            const double* row = &distances[std::size_t(a) * std::size_t(NC)];
            const std::vector<int>& sorted = order[std::size_t(a)];
            std::size_t& r = reach[std::size_t(a)];
            const std::size_t before = r;
            while (r < sorted.size() && row[sorted[r]] <= t)
                ++r;
            // no newly admitted component: the candidates can only have shrunk
            if (r == before && before > 0)
                continue;
            std::fill(pick.begin(), pick.end(), -1);
            auto consider = [&](int c) {
                int& p = pick[std::size_t(c / M)];
                if (p < 0)
                    p = c;
            };
            for (std::size_t j = 0; j < r; ++j) {
                const int c = sorted[j];
                if (c == a || !assigned[std::size_t(c)])
                    consider(c);
            }
            // a itself is a candidate at any distance
            if (row[a] > t) {
                int& p = pick[std::size_t(a / M)];
                if (p < 0)
                    p = a;
            }
            if (std::find(pick.begin(), pick.end(), -1) != pick.end())
                continue;
            clusters.emplace_back(std::size_t(N));
            const int number = int(clusters.size());
            line(" ");
            line(format("// // Cluster n. %i // //", number));
            for (int f = 0; f < N; ++f) {
                const int c = pick[std::size_t(f)];
                assigned[std::size_t(c)] = number;
                clusters.back()[std::size_t(f)] = c % M + 1;
                line(format("%s : IC n. %i", paths[std::size_t(f)].c_str(), c % M + 1));
            }
            if (number >= K)
                return clusters;
        }
    }
    return clusters;
}

void medvar(float* a, std::size_t n, float& median, float& spread)
{
    median = spread = 0.0f;
    if (!n)
        return;
    plugnum::hpsort(a, n);
    median = n % 2 ? a[n / 2] : 0.5f * (a[n / 2 - 1] + a[n / 2]);
    float s = 0.0f, s2 = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float d = a[i] - median;
        s += d;
        s2 += d * d;
    }
    spread = n > 1 ? (s2 - s * s / float(n)) / float(n - 1) : 0.0f;
}

float nptest(const float* x, std::size_t n)
{
    if (!n)
        return 0.0f;
    std::vector<float> v(x, x + n);
    float median = 0.0f, spread = 0.0f;
    medvar(v.data(), n, median, spread);
    std::size_t count = 0;
    for (float value : v)
        count += median > 0.0f ? value >= 2.0f : median < 0.0f ? value <= -2.0f : 0;
    const float share = float(count) / float(n);
    return median > 0.0f ? share : median < 0.0f ? -share : 0.0f;
}

float grubbtest(const float* x, std::size_t n, float alpha)
{
    if (n < 3)
        return 0.0f;
    std::vector<float> s(x, x + n);
    plugnum::hpsort(s.data(), n);
    const float t = plugnum::p_to_t(alpha / (2.0f * float(n)), unsigned(n - 2));
    const float G = (float(n - 1) / std::sqrt(float(n))) * std::sqrt(t * t / (float(n - 2) + t * t));
    std::size_t first = 0, last = n; // kept: s[first .. last)
    while (first < n) {
        float mean = 0.0f, var = 0.0f;
        plugnum::avevar(&s[first], n - first, mean, var);
        if (var > 0.0f && (mean - s[first]) / std::sqrt(var) > G)
            ++first;
        else
            break;
    }
    while (last > 0) {
        float mean = 0.0f, var = 0.0f;
        plugnum::avevar(s.data(), last, mean, var);
        if (var > 0.0f && (s[last - 1] - mean) / std::sqrt(var) > G)
            --last;
        else
            break;
    }
    if (last <= first)
        return 0.0f;
    const std::size_t count = last - first;
    float m = 0.0f, var = 0.0f;
    plugnum::avevar(&s[first], count, m, var);
    float w = 0.0f;
    for (std::size_t k = first; k < last; ++k) {
        const float v = s[k];
        if (m > 0.0f)
            w += v > 0.0f ? std::log10(v) : 0.0f;
        else
            w += v < 0.0f ? std::log10(-v) : 0.0f;
    }
    const float g = std::pow(10.0f, w / float(count));
    float S = 0.0f;
    for (std::size_t k = 0; k < count; ++k)
        S += (s[k] - g) * (s[k] - g);
    return S > 0.0f ? g * std::sqrt(float(count)) / std::sqrt(S) : 0.0f;
}

float groupValue(std::vector<float>& values, int type, float z)
{
    const std::size_t n = values.size();
    if (!n)
        return 0.0f;
    switch (type) {
    case 1: {
        float mean = 0.0f, var = 0.0f;
        plugnum::avevar(values.data(), n, mean, var);
        return mean;
    }
    case 2: {
        float mean = 0.0f, var = 0.0f;
        plugnum::avevar(values.data(), n, mean, var);
        return var > 0.0f ? mean * std::sqrt(float(n)) / std::sqrt(var) : 0.0f;
    }
    case 3: {
        float median = 0.0f, spread = 0.0f;
        medvar(values.data(), n, median, spread);
        std::size_t count = 0;
        for (float v : values)
            count += median > 0.0f ? v >= z : median < 0.0f ? v <= -z : 0;
        return median > 0.0f ? float(count) / float(n) : median < 0.0f ? -float(count) / float(n) : 0.0f;
    }
    default:
        return 0.0f;
    }
}

} // namespace sog
