#include "plugins/group_unmixer/group_ica.h"

#include "plugins/common/plugin_numerics.h"
#include "plugins/common/plugin_simd.h"

#include <algorithm>
#include <cmath>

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
constexpr std::size_t kChunk = 512;
// Each chunk of every map is widened to double once; a task multiplies a
// block of 48 rows by a block of 48 columns, whose 200 KB stay in the
// second-level cache while the rows pass over them.
constexpr std::size_t kBlock = 48;
// Rows of the widened chunk a cache line off 4 KB apart, so the six rows a
// tile reads do not fall in one cache set.
constexpr std::size_t kStride = kChunk + 8;

struct Lanes4 {
    double l[4] = {0.0, 0.0, 0.0, 0.0};
    double sum() const { return (l[0] + l[1]) + (l[2] + l[3]); }
};

// One chunk's sum of x . y over len values.
template <typename T> double chunkSumPlain(const T* x, const T* y, std::size_t len)
{
    Lanes4 acc;
    std::size_t k = 0;
    for (; k + 4 <= len; k += 4)
        for (std::size_t l = 0; l < 4; ++l)
            acc.l[l] = std::fma(double(x[k + l]), double(y[k + l]), acc.l[l]);
    for (; k < len; ++k)
        acc.l[0] = std::fma(double(x[k]), double(y[k]), acc.l[0]);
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

// The same sums as tile3x3Plain, all nine in registers.
CXZN_AVX2 void tile3x3Avx2(const double* const (&x)[3], const double* const (&y)[3], std::size_t len,
                           double* const (&s)[3])
{
    const std::size_t quads = len / 4 * 4;
    const double *x0 = x[0], *x1 = x[1], *x2 = x[2], *y0 = y[0], *y1 = y[1], *y2 = y[2];
    __m256d a00 = _mm256_setzero_pd(), a01 = a00, a02 = a00;
    __m256d a10 = a00, a11 = a00, a12 = a00;
    __m256d a20 = a00, a21 = a00, a22 = a00;
    for (std::size_t k = 0; k < quads; k += 4) {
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
    }
    s[0][0] += finishLanes(a00, x0, y0, quads, len);
    s[0][1] += finishLanes(a01, x0, y1, quads, len);
    s[0][2] += finishLanes(a02, x0, y2, quads, len);
    s[1][0] += finishLanes(a10, x1, y0, quads, len);
    s[1][1] += finishLanes(a11, x1, y1, quads, len);
    s[1][2] += finishLanes(a12, x1, y2, quads, len);
    s[2][0] += finishLanes(a20, x2, y0, quads, len);
    s[2][1] += finishLanes(a21, x2, y1, quads, len);
    s[2][2] += finishLanes(a22, x2, y2, quads, len);
}

// Three rows by four columns: twelve sums in registers, each row loaded once
// per step for four columns.
CXZN_AVX2 void tile3x4Avx2(const double* const (&x)[3], const double* const (&y)[4], std::size_t len,
                           double* const (&s)[3])
{
    const std::size_t quads = len / 4 * 4;
    const double *x0 = x[0], *x1 = x[1], *x2 = x[2], *y0 = y[0], *y1 = y[1], *y2 = y[2], *y3 = y[3];
    __m256d a00 = _mm256_setzero_pd(), a01 = a00, a02 = a00, a03 = a00;
    __m256d a10 = a00, a11 = a00, a12 = a00, a13 = a00;
    __m256d a20 = a00, a21 = a00, a22 = a00, a23 = a00;
    for (std::size_t k = 0; k < quads; k += 4) {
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
    s[0][0] += finishLanes(a00, x0, y0, quads, len);
    s[0][1] += finishLanes(a01, x0, y1, quads, len);
    s[0][2] += finishLanes(a02, x0, y2, quads, len);
    s[0][3] += finishLanes(a03, x0, y3, quads, len);
    s[1][0] += finishLanes(a10, x1, y0, quads, len);
    s[1][1] += finishLanes(a11, x1, y1, quads, len);
    s[1][2] += finishLanes(a12, x1, y2, quads, len);
    s[1][3] += finishLanes(a13, x1, y3, quads, len);
    s[2][0] += finishLanes(a20, x2, y0, quads, len);
    s[2][1] += finishLanes(a21, x2, y1, quads, len);
    s[2][2] += finishLanes(a22, x2, y2, quads, len);
    s[2][3] += finishLanes(a23, x2, y3, quads, len);
}

CXZN_AVX2 double chunkSumFloatAvx2(const float* x, const float* y, std::size_t len)
{
    const std::size_t quads = len / 4 * 4;
    __m256d v = _mm256_setzero_pd();
    for (std::size_t k = 0; k < quads; k += 4)
        v = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(x + k)), _mm256_cvtps_pd(_mm_loadu_ps(y + k)), v);
    Lanes4 acc;
    _mm256_storeu_pd(acc.l, v);
    for (std::size_t k = quads; k < len; ++k)
        acc.l[0] = std::fma(double(x[k]), double(y[k]), acc.l[0]);
    return acc.sum();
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

// One chunk's sum of x . y for a map with itself or another (float values).
double chunkSum(const float* x, const float* y, std::size_t len)
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2Fma())
        return chunkSumFloatAvx2(x, y, len);
#endif
    return chunkSumPlain(x, y, len);
}

// The rows and columns of a product of files: every file's maps in order.
struct MapList {
    std::vector<const float*> maps;
    std::vector<double> squares;
    explicit MapList(const std::vector<const CentredMaps*>& files)
    {
        for (const CentredMaps* f : files)
            for (std::size_t m = 0; m < std::size_t(f->M); ++m) {
                maps.push_back(&f->deviations[m * f->n]);
                squares.push_back(f->squares[m]);
            }
    }
};

// Rows [r0, r1) by columns [c0, c1) of one chunk's products added to S (C
// columns); row r of the chunk at x + r * kStride, column c at y + c * kStride.
// With `upper` the tiles wholly below the diagonal are left out.
void addChunkProducts(const double* x, const double* y, std::size_t r0, std::size_t r1, std::size_t c0,
                      std::size_t c1, std::size_t len, bool upper, double* S, std::size_t C)
{
    const bool avx = hasAvx2Fma();
    auto one = [&](std::size_t r, std::size_t c) {
        const double *u = x + r * kStride, *v = y + c * kStride;
#if defined(__x86_64__) || defined(__i386__)
        S[r * C + c] += avx ? chunkSumAvx2(u, v, len) : chunkSumPlain(u, v, len);
#else
        S[r * C + c] += chunkSumPlain(u, v, len);
#endif
    };
#if defined(__x86_64__) || defined(__i386__)
    if (avx) {
        // four columns stay in the first-level cache while the rows pass
        const std::size_t rowEnd = r0 + (r1 - r0) / 3 * 3;
        std::size_t c = c0;
        for (; c + 4 <= c1; c += 4) {
            const double* const v[4] = {y + c * kStride, y + (c + 1) * kStride, y + (c + 2) * kStride,
                                        y + (c + 3) * kStride};
            for (std::size_t r = r0; r < rowEnd; r += 3) {
                if (upper && c + 3 < r)
                    break; // this tile and those after it lie below the diagonal
                const double* const u[3] = {x + r * kStride, x + (r + 1) * kStride, x + (r + 2) * kStride};
                double* const s[3] = {&S[r * C + c], &S[(r + 1) * C + c], &S[(r + 2) * C + c]};
                tile3x4Avx2(u, v, len, s);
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
    std::size_t r = r0;
    for (; r + 3 <= r1; r += 3) {
        const double* const u[3] = {x + r * kStride, x + (r + 1) * kStride, x + (r + 2) * kStride};
        // on the diagonal (r0 = c0) the tiles left of column r lie below it
        std::size_t c = upper ? r : c0;
        for (; c + 3 <= c1; c += 3) {
            const double* const v[3] = {y + c * kStride, y + (c + 1) * kStride, y + (c + 2) * kStride};
            double* const s[3] = {&S[r * C + c], &S[(r + 1) * C + c], &S[(r + 2) * C + c]};
#if defined(__x86_64__) || defined(__i386__)
            if (avx) {
                tile3x3Avx2(u, v, len, s);
                continue;
            }
#endif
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

// One chunk of every map of the list, widened to double, kStride apart.
void widenChunk(const MapList& maps, std::size_t from, std::size_t len, std::vector<double>& to)
{
    to.resize(maps.maps.size() * kStride);
    plugnum::runBlocks(plugnum::blockCount(maps.maps.size(), kBlock), [&](std::size_t b) {
        for (std::size_t m = b * kBlock; m < std::min(maps.maps.size(), (b + 1) * kBlock); ++m) {
            const float* p = maps.maps[m] + from;
            double* q = &to[m * kStride];
            for (std::size_t k = 0; k < len; ++k)
                q[k] = double(p[k]);
        }
    });
}

} // namespace

CentredMaps centreMaps(const std::vector<const float*>& maps, const std::vector<int>& voxels)
{
    CentredMaps c;
    c.M = int(maps.size());
    c.n = voxels.size();
    c.deviations.resize(maps.size() * c.n);
    c.squares.assign(maps.size(), 0.0);
    plugnum::runBlocks(maps.size(), [&](std::size_t m) {
        const float* map = maps[m];
        double mean = 0.0;
        for (int v : voxels)
            mean += map[v];
        mean /= double(std::max<std::size_t>(c.n, 1));
        float* d = &c.deviations[m * c.n];
        for (std::size_t k = 0; k < c.n; ++k)
            d[k] = float(map[voxels[k]] - mean);
        double s = 0.0;
        for (std::size_t from = 0; from < c.n; from += kChunk)
            s += chunkSum(d + from, d + from, std::min(c.n, from + kChunk) - from);
        c.squares[m] = s;
    });
    return c;
}

std::vector<double> blockDistances(const std::vector<const CentredMaps*>& a, const std::vector<const CentredMaps*>& b,
                                   float w, const std::vector<const float*>& coursesA,
                                   const std::vector<const float*>& coursesB, int T)
{
    const bool same = a == b;
    const MapList rows(a), cols(b);
    const std::size_t R = rows.maps.size(), C = cols.maps.size();
    const std::size_t n = a.empty() ? 0 : a[0]->n, M = a.empty() ? 0 : std::size_t(a[0]->M);
    // Tasks of one row block by one column block (the upper half of a
    // product of the files with themselves); each chunk is one round of
    // tasks, so its sums reach S in chunk order, and the chunk's maps are
    // read from memory once for all tasks.
    struct Task {
        std::size_t r0, r1, c0, c1;
    };
    std::vector<Task> tasks;
    for (std::size_t r0 = 0; r0 < R; r0 += kBlock)
        for (std::size_t c0 = same ? r0 : 0; c0 < C; c0 += kBlock)
            tasks.push_back({r0, std::min(R, r0 + kBlock), c0, std::min(C, c0 + kBlock)});
    std::vector<double> S(R * C, 0.0), x, y;
    for (std::size_t from = 0; from < n; from += kChunk) {
        const std::size_t len = std::min(n, from + kChunk) - from;
        widenChunk(rows, from, len, x);
        if (!same)
            widenChunk(cols, from, len, y);
        const double* columns = same ? x.data() : y.data();
        plugnum::runBlocks(tasks.size(), [&](std::size_t t) {
            const Task& k = tasks[t];
            addChunkProducts(x.data(), columns, k.r0, k.r1, k.c0, k.c1, len, same && k.r0 == k.c0, S.data(), C);
        });
    }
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
                const std::size_t perFile = std::max<std::size_t>(1, M * rows[0].maps.n * sizeof(float));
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
