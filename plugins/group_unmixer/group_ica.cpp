#include "plugins/group_unmixer/group_ica.h"

#include "plugins/common/plugin_numerics.h"
#include "plugins/common/plugin_simd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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
// the thread count or how the files are grouped: chunks of kChunk voxels,
// whose sums are added in chunk order starting from 0; within a chunk four
// lanes (voxel k goes to lane k % 4, a last partial quad to lane 0), each a
// fused multiply-add of double values, then (l0 + l1) + (l2 + l3). A map's
// square sum and its product with itself are therefore the same number, and
// x . y is y . x.
constexpr std::size_t kChunk = 512; // as the maps are stored
// A task multiplies a block of 48 rows by a block of 48 columns: one chunk
// of the 48 columns (200 KB) stays in the second-level cache while the rows
// pass over it.
constexpr std::size_t kBlock = 48;
// The maps are kept widened to double, each chunk of a map a cache line past
// 4 KB from the next, so the seven rows a tile reads do not fall in one
// cache set.
constexpr std::size_t kStride = kChunk + 8;

struct Lanes4 {
    double l[4] = {0.0, 0.0, 0.0, 0.0};
    double sum() const { return (l[0] + l[1]) + (l[2] + l[3]); }
};

// One chunk's sum of x . y over len values.
double chunkSumPlain(const double* x, const double* y, std::size_t len)
{
    Lanes4 acc;
    std::size_t k = 0;
    for (; k + 4 <= len; k += 4)
        for (std::size_t l = 0; l < 4; ++l)
            acc.l[l] = std::fma(x[k + l], y[k + l], acc.l[l]);
    for (; k < len; ++k)
        acc.l[0] = std::fma(x[k], y[k], acc.l[0]);
    return acc.sum();
}

// s[i][j] += the chunk sum of x[i] . y[j], three rows by three columns.
void tile3x3Plain(const double* const (&x)[3], const double* const (&y)[3], std::size_t len,
                  double* const (&s)[3])
{
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            s[i][j] += chunkSumPlain(x[i], y[j], len);
}

#if defined(__x86_64__) || defined(__i386__)
#define CXZN_AVX2 __attribute__((target("avx2,fma")))

// The lanes of v with the tail (a last partial quad) added to lane 0.
CXZN_AVX2 double finishLanes(__m256d v, const double* x, const double* y, std::size_t quads, std::size_t len)
{
    Lanes4 acc;
    _mm256_storeu_pd(acc.l, v);
    for (std::size_t k = quads; k < len; ++k)
        acc.l[0] = std::fma(x[k], y[k], acc.l[0]);
    return acc.sum();
}

CXZN_AVX2 double chunkSumAvx2(const double* x, const double* y, std::size_t len)
{
    const std::size_t quads = len / 4 * 4;
    __m256d v = _mm256_setzero_pd();
    for (std::size_t k = 0; k < quads; k += 4)
        v = _mm256_fmadd_pd(_mm256_loadu_pd(x + k), _mm256_loadu_pd(y + k), v);
    return finishLanes(v, x, y, quads, len);
}

// Three rows by four columns over the quads k0 .. k1 - 1 of a chunk: twelve
// lane sums in registers, carried in `lanes` (12 x 4) from the quads before;
// each row is loaded once per step for four columns.
CXZN_AVX2 void tile3x4Avx2(const double* const (&x)[3], const double* const (&y)[4], std::size_t k0,
                           std::size_t k1, double* lanes)
{
    const double *x0 = x[0], *x1 = x[1], *x2 = x[2], *y0 = y[0], *y1 = y[1], *y2 = y[2], *y3 = y[3];
    __m256d a00 = _mm256_loadu_pd(lanes), a01 = _mm256_loadu_pd(lanes + 4), a02 = _mm256_loadu_pd(lanes + 8),
            a03 = _mm256_loadu_pd(lanes + 12);
    __m256d a10 = _mm256_loadu_pd(lanes + 16), a11 = _mm256_loadu_pd(lanes + 20), a12 = _mm256_loadu_pd(lanes + 24),
            a13 = _mm256_loadu_pd(lanes + 28);
    __m256d a20 = _mm256_loadu_pd(lanes + 32), a21 = _mm256_loadu_pd(lanes + 36), a22 = _mm256_loadu_pd(lanes + 40),
            a23 = _mm256_loadu_pd(lanes + 44);
    for (std::size_t k = k0; k < k1; k += 4) {
        const __m256d u0 = _mm256_loadu_pd(x0 + k), u1 = _mm256_loadu_pd(x1 + k), u2 = _mm256_loadu_pd(x2 + k);
        __m256d v = _mm256_loadu_pd(y0 + k);
        a00 = _mm256_fmadd_pd(u0, v, a00);
        a10 = _mm256_fmadd_pd(u1, v, a10);
        a20 = _mm256_fmadd_pd(u2, v, a20);
        v = _mm256_loadu_pd(y1 + k);
        a01 = _mm256_fmadd_pd(u0, v, a01);
        a11 = _mm256_fmadd_pd(u1, v, a11);
        a21 = _mm256_fmadd_pd(u2, v, a21);
        v = _mm256_loadu_pd(y2 + k);
        a02 = _mm256_fmadd_pd(u0, v, a02);
        a12 = _mm256_fmadd_pd(u1, v, a12);
        a22 = _mm256_fmadd_pd(u2, v, a22);
        v = _mm256_loadu_pd(y3 + k);
        a03 = _mm256_fmadd_pd(u0, v, a03);
        a13 = _mm256_fmadd_pd(u1, v, a13);
        a23 = _mm256_fmadd_pd(u2, v, a23);
    }
    _mm256_storeu_pd(lanes, a00), _mm256_storeu_pd(lanes + 4, a01), _mm256_storeu_pd(lanes + 8, a02);
    _mm256_storeu_pd(lanes + 12, a03), _mm256_storeu_pd(lanes + 16, a10), _mm256_storeu_pd(lanes + 20, a11);
    _mm256_storeu_pd(lanes + 24, a12), _mm256_storeu_pd(lanes + 28, a13), _mm256_storeu_pd(lanes + 32, a20);
    _mm256_storeu_pd(lanes + 36, a21), _mm256_storeu_pd(lanes + 40, a22), _mm256_storeu_pd(lanes + 44, a23);
}

// The twelve lane sums of a finished 3 x 4 tile, with the chunk's tail,
// added to s. Without a tail, four sums (l0 + l1) + (l2 + l3) at once.
CXZN_AVX2 void finish3x4(const double* lanes, const double* const (&x)[3], const double* const (&y)[4],
                         std::size_t quads, std::size_t len, double* const (&s)[3])
{
    for (std::size_t i = 0; i < 3; ++i) {
        const double* l = lanes + i * 16;
        if (quads == len) {
            const __m256d h1 = _mm256_hadd_pd(_mm256_loadu_pd(l), _mm256_loadu_pd(l + 4));
            const __m256d h2 = _mm256_hadd_pd(_mm256_loadu_pd(l + 8), _mm256_loadu_pd(l + 12));
            const __m256d sums =
                _mm256_add_pd(_mm256_permute2f128_pd(h1, h2, 0x20), _mm256_permute2f128_pd(h1, h2, 0x31));
            _mm256_storeu_pd(s[i], _mm256_add_pd(_mm256_loadu_pd(s[i]), sums));
            continue;
        }
        for (std::size_t j = 0; j < 4; ++j)
            s[i][j] += finishLanes(_mm256_loadu_pd(l + j * 4), x[i], y[j], quads, len);
    }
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

// One chunk's sum of x . y.
double chunkSum(const double* x, const double* y, std::size_t len)
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2Fma())
        return chunkSumAvx2(x, y, len);
#endif
    return chunkSumPlain(x, y, len);
}

// The rows and columns of a product of files: every file's maps in order.
struct MapList {
    std::vector<std::pair<const CentredMaps*, std::size_t>> maps; // file, map
    std::vector<double> squares;
    std::size_t size() const { return maps.size(); }
    // where chunk q of every map starts
    void chunk(std::size_t q, const double** at) const
    {
        for (std::size_t r = 0; r < maps.size(); ++r)
            at[r] = &maps[r].first->deviations[(q * std::size_t(maps[r].first->M) + maps[r].second) * kStride];
    }
    explicit MapList(const std::vector<const CentredMaps*>& files)
    {
        for (const CentredMaps* f : files)
            for (std::size_t m = 0; m < std::size_t(f->M); ++m) {
                maps.emplace_back(f, m);
                squares.push_back(f->squares[m]);
            }
    }
};

// Rows [r0, r1) by columns [c0, c1) of one chunk's products added to S (C
// columns); row r of the chunk at x[r], column c at y[c]. With `upper` the
// tiles wholly below the diagonal are left out.
void addChunkProducts(const double* const* x, const double* const* y, std::size_t r0, std::size_t r1,
                      std::size_t c0, std::size_t c1, std::size_t len, bool upper, double* S, std::size_t C)
{
    auto one = [&](std::size_t r, std::size_t c) { S[r * C + c] += chunkSum(x[r], y[c], len); };
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2Fma()) {
        // Four columns stay in the first-level cache while the rows pass
        // over them a quarter chunk at a time, the lane sums carried between
        // the quarters (the same sums in the same order).
        constexpr std::size_t kQuads = 128;
        const std::size_t rowEnd = r0 + (r1 - r0) / 3 * 3, quads = len / 4 * 4;
        alignas(32) double lanes[kBlock / 3][48];
        std::size_t c = c0;
        for (; c + 4 <= c1; c += 4) {
            const double* const v[4] = {y[c], y[c + 1], y[c + 2], y[c + 3]};
            // below the diagonal from the row past c + 3 on
            const std::size_t last = upper ? std::min(rowEnd, r0 + (c + 3 - r0) / 3 * 3 + 3) : rowEnd;
            const std::size_t triples = last > r0 ? (last - r0) / 3 : 0;
            std::memset(lanes, 0, sizeof lanes);
            for (std::size_t k0 = 0; k0 < quads; k0 += kQuads)
                for (std::size_t t = 0; t < triples; ++t) {
                    const std::size_t r = r0 + 3 * t;
                    const double* const u[3] = {x[r], x[r + 1], x[r + 2]};
                    tile3x4Avx2(u, v, k0, std::min(quads, k0 + kQuads), lanes[t]);
                }
            for (std::size_t t = 0; t < triples; ++t) {
                const std::size_t r = r0 + 3 * t;
                const double* const u[3] = {x[r], x[r + 1], x[r + 2]};
                double* const s[3] = {&S[r * C + c], &S[(r + 1) * C + c], &S[(r + 2) * C + c]};
                finish3x4(lanes[t], u, v, quads, len, s);
            }
        }
        for (std::size_t r = r0; r < rowEnd; ++r)
            for (std::size_t k = upper ? std::max(c, r) : c; k < c1; ++k)
                one(r, k);
        for (std::size_t r = rowEnd; r < r1; ++r)
            for (std::size_t k = upper ? std::max(c0, r) : c0; k < c1; ++k)
                one(r, k);
        return;
    }
#endif
    // the generic build: three by three
    std::size_t r = r0;
    for (; r + 3 <= r1; r += 3) {
        const double* const u[3] = {x[r], x[r + 1], x[r + 2]};
        // on the diagonal (r0 = c0) the tiles left of column r lie below it
        std::size_t c = upper ? r : c0;
        for (; c + 3 <= c1; c += 3) {
            const double* const v[3] = {y[c], y[c + 1], y[c + 2]};
            double* const s[3] = {&S[r * C + c], &S[(r + 1) * C + c], &S[(r + 2) * C + c]};
            tile3x3Plain(u, v, len, s);
        }
        for (; c < c1; ++c)
            for (std::size_t i = 0; i < 3; ++i)
                one(r + i, c);
    }
    for (; r < r1; ++r)
        for (std::size_t c = upper ? std::max(c0, r) : c0; c < c1; ++c)
            one(r, c);
}

} // namespace

CentredMaps centreMaps(const std::vector<const float*>& maps, const std::vector<int>& voxels)
{
    CentredMaps c;
    c.M = int(maps.size());
    c.n = voxels.size();
    const std::size_t M = maps.size(), n = c.n;
    // each map's task writes its parts, padding included
    c.deviations = plugnum::largeUnset(plugnum::blockCount(n, kChunk) * M * kStride);
    c.squares.assign(M, 0.0);
    // four maps a task: their means are four chains of adds side by side
    // (each in voxel order, as alone)
    plugnum::runBlocks(plugnum::blockCount(M, 4), [&](std::size_t b) {
        const std::size_t m0 = 4 * b, g = std::min<std::size_t>(4, M - m0);
        const float* p[4];
        for (std::size_t j = 0; j < 4; ++j)
            p[j] = maps[m0 + std::min(j, g - 1)];
        double mean[4] = {0.0, 0.0, 0.0, 0.0};
        for (int v : voxels) {
            mean[0] += p[0][v];
            mean[1] += p[1][v];
            mean[2] += p[2][v];
            mean[3] += p[3][v];
        }
        for (std::size_t j = 0; j < g; ++j) {
            const float* map = p[j];
            const double mj = mean[j] / double(std::max<std::size_t>(n, 1));
            double s = 0.0;
            for (std::size_t from = 0; from < n; from += kChunk) {
                const std::size_t len = std::min(n, from + kChunk) - from;
                double* d = &c.deviations[(from / kChunk * M + m0 + j) * kStride];
                for (std::size_t k = 0; k < len; ++k)
                    d[k] = double(float(map[voxels[from + k]] - mj));
                std::fill(d + len, d + kStride, 0.0);
                s += chunkSum(d, d, len);
            }
            c.squares[m0 + j] = s;
        }
    });
    return c;
}

std::vector<double> blockDistances(const std::vector<const CentredMaps*>& a, const std::vector<const CentredMaps*>& b,
                                   float w, const std::vector<const float*>& coursesA,
                                   const std::vector<const float*>& coursesB, int T)
{
    const bool same = a == b;
    const MapList rows(a), cols(b);
    const std::size_t R = rows.size(), C = cols.size();
    const std::size_t n = a.empty() ? 0 : a[0]->n, M = a.empty() ? 0 : std::size_t(a[0]->M);
    // Tasks of one row block by one column block (the upper half of a
    // product of the files with themselves). A round of tasks takes four
    // chunks, each task its chunks in order, so the sums reach S in chunk
    // order; the round's maps (10 MB for 600) are read from memory once for
    // all tasks and stay in the last-level cache, and a task's part of S
    // stays in its core's cache for the round.
    constexpr std::size_t kRound = 4;
    struct Task {
        std::size_t r0, r1, c0, c1;
    };
    std::vector<Task> tasks;
    for (std::size_t r0 = 0; r0 < R; r0 += kBlock)
        for (std::size_t c0 = same ? r0 : 0; c0 < C; c0 += kBlock)
            tasks.push_back({r0, std::min(R, r0 + kBlock), c0, std::min(C, c0 + kBlock)});
    const std::size_t chunks = plugnum::blockCount(n, kChunk);
    std::vector<const double*> x(chunks * R), y(chunks * C);
    for (std::size_t q = 0; q < chunks; ++q) {
        rows.chunk(q, &x[q * R]);
        cols.chunk(q, &y[q * C]);
    }
    std::vector<double> S(R * C, 0.0);
    for (std::size_t q0 = 0; q0 < chunks; q0 += kRound)
        plugnum::runBlocks(tasks.size(), [&](std::size_t t) {
            const Task& k = tasks[t];
            for (std::size_t q = q0; q < std::min(chunks, q0 + kRound); ++q)
                addChunkProducts(&x[q * R], &y[q * C], k.r0, k.r1, k.c0, k.c1,
                                 std::min(n, (q + 1) * kChunk) - q * kChunk, same && k.r0 == k.c0, S.data(), C);
        });
    std::vector<double> d(R * C, 0.0);
    const double spatialWeight = double(1.0f - w);
    plugnum::runBlocks(R, [&](std::size_t r) {
        for (std::size_t c = same ? r : 0; c < C; ++c) {
            const double s = S[r * C + c];
            const double root = std::sqrt(rows.squares[r] * cols.squares[c]);
            const double rs = root > 0.0 ? s / root : 0.0;
            double rt = 0.0;
            if (w > 0.0f)
                rt = plugnum::pearsnd(coursesA[r / M] + r % M * std::size_t(T),
                                      coursesB[c / M] + c % M * std::size_t(T), std::size_t(T));
            d[r * C + c] = componentDistance(spatialWeight * rs + double(w) * rt);
        }
    });
    if (same)
        for (std::size_t r = 1; r < R; ++r)
            for (std::size_t c = 0; c < r; ++c)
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
                const std::size_t perFile = std::max<std::size_t>(1, rows[0].maps.deviations.size() * sizeof(double));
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
