#include "plugins/group_unmixer/group_ica.h"

#include "plugins/common/plugin_numerics.h"
#include "plugins/common/plugin_simd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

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
// the thread count or how the files are grouped: each sum is one chain of
// fused multiply-adds of double values in voxel order, from 0. A map's
// square sum and its product with itself are therefore the same number, and
// x . y is y . x.
//
// The maps are kept widened to double, four maps side by side (a group,
// voxel by voxel; a file's last group padded with zero maps), in chunks of
// kChunk voxels (the last one padded with zeros); each group's chunk a cache
// line past a multiple of 4 KB from the next, so the four groups a tile
// reads do not fall in one cache set.
constexpr std::size_t kChunk = 1024;
constexpr std::size_t kLanes = 4;
constexpr std::size_t kStride = kChunk * kLanes + 8;
// A task multiplies a block of 12 row groups by 12 column groups (48 maps
// each). A tile multiplies one row group (its four values a voxel, each
// broadcast) by three column groups: twelve sums stay in registers over the
// chunk while the columns' chunk (96 KB) stays in the core's cache.
constexpr std::size_t kBlockGroups = 12;
constexpr std::size_t kTileGroups = 3;

std::size_t groupsOf(std::size_t M)
{
    return (M + kLanes - 1) / kLanes;
}

// s[i][j] (rows ld apart) += the chunk's products of row lane i of `a` and
// column j of the three groups b, for the first `rows` lanes.
void tilePlain(const double* a, const double* const (&b)[kTileGroups], double* s, std::size_t ld, std::size_t rows)
{
    double acc[kLanes][kTileGroups * kLanes];
    for (std::size_t i = 0; i < rows; ++i)
        std::copy(s + i * ld, s + i * ld + kTileGroups * kLanes, acc[i]);
    for (std::size_t k = 0; k < kChunk; ++k)
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < kTileGroups * kLanes; ++j)
                acc[i][j] = std::fma(a[k * kLanes + i], b[j / kLanes][k * kLanes + j % kLanes], acc[i][j]);
    for (std::size_t i = 0; i < rows; ++i)
        std::copy(acc[i], acc[i] + kTileGroups * kLanes, s + i * ld);
}

// The centring of one chunk of ng groups side by side (at most kPair): the
// maps p (four a group, a short group's last map repeated) less their means,
// rounded to float and widened, into d; lanes past a group's k maps and the
// voxels past len are zero. The square sums sq go on in voxel order.
constexpr std::size_t kPair = 2;

void centreChunkPlain(const float* const* p, const int* at, std::size_t len, const double* mean, const std::size_t* k,
                      double* const* d, double* sq, std::size_t ng)
{
    for (std::size_t h = 0; h < ng; ++h) {
        double* e = d[h];
        for (std::size_t v = 0; v < len; ++v)
            for (std::size_t j = 0; j < kLanes; ++j) {
                const std::size_t l = h * kLanes + j;
                e[v * kLanes + j] = j < k[h] ? double(float(p[l][at[v]] - mean[l])) : 0.0;
            }
        std::fill(e + len * kLanes, e + kStride, 0.0);
        for (std::size_t v = 0; v < len; ++v)
            for (std::size_t j = 0; j < kLanes; ++j)
                sq[h * kLanes + j] = std::fma(e[v * kLanes + j], e[v * kLanes + j], sq[h * kLanes + j]);
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define CXZN_AVX2 __attribute__((target("avx2,fma")))

// The first NR rows of a tile (a file's last group may hold fewer than four maps).
template <int NR>
CXZN_AVX2 void tileAvx2(const double* a, const double* const (&b)[kTileGroups], double* s, std::size_t ld)
{
    static_assert(NR >= 1 && NR <= 4);
    const double *b0 = b[0], *b1 = b[1], *b2 = b[2];
    double *s0 = s, *s1 = s + ld, *s2 = s + 2 * ld, *s3 = s + 3 * ld;
    __m256d a00 = _mm256_loadu_pd(s0), a01 = _mm256_loadu_pd(s0 + 4), a02 = _mm256_loadu_pd(s0 + 8);
    __m256d a10{}, a11{}, a12{}, a20{}, a21{}, a22{}, a30{}, a31{}, a32{};
    if constexpr (NR > 1)
        a10 = _mm256_loadu_pd(s1), a11 = _mm256_loadu_pd(s1 + 4), a12 = _mm256_loadu_pd(s1 + 8);
    if constexpr (NR > 2)
        a20 = _mm256_loadu_pd(s2), a21 = _mm256_loadu_pd(s2 + 4), a22 = _mm256_loadu_pd(s2 + 8);
    if constexpr (NR > 3)
        a30 = _mm256_loadu_pd(s3), a31 = _mm256_loadu_pd(s3 + 4), a32 = _mm256_loadu_pd(s3 + 8);
    for (std::size_t k = 0; k < kChunk * kLanes; k += kLanes) {
        const __m256d v0 = _mm256_loadu_pd(b0 + k), v1 = _mm256_loadu_pd(b1 + k), v2 = _mm256_loadu_pd(b2 + k);
        __m256d x = _mm256_broadcast_sd(a + k);
        a00 = _mm256_fmadd_pd(x, v0, a00), a01 = _mm256_fmadd_pd(x, v1, a01), a02 = _mm256_fmadd_pd(x, v2, a02);
        if constexpr (NR > 1) {
            x = _mm256_broadcast_sd(a + k + 1);
            a10 = _mm256_fmadd_pd(x, v0, a10), a11 = _mm256_fmadd_pd(x, v1, a11), a12 = _mm256_fmadd_pd(x, v2, a12);
        }
        if constexpr (NR > 2) {
            x = _mm256_broadcast_sd(a + k + 2);
            a20 = _mm256_fmadd_pd(x, v0, a20), a21 = _mm256_fmadd_pd(x, v1, a21), a22 = _mm256_fmadd_pd(x, v2, a22);
        }
        if constexpr (NR > 3) {
            x = _mm256_broadcast_sd(a + k + 3);
            a30 = _mm256_fmadd_pd(x, v0, a30), a31 = _mm256_fmadd_pd(x, v1, a31), a32 = _mm256_fmadd_pd(x, v2, a32);
        }
    }
    _mm256_storeu_pd(s0, a00), _mm256_storeu_pd(s0 + 4, a01), _mm256_storeu_pd(s0 + 8, a02);
    if constexpr (NR > 1)
        _mm256_storeu_pd(s1, a10), _mm256_storeu_pd(s1 + 4, a11), _mm256_storeu_pd(s1 + 8, a12);
    if constexpr (NR > 2)
        _mm256_storeu_pd(s2, a20), _mm256_storeu_pd(s2 + 4, a21), _mm256_storeu_pd(s2 + 8, a22);
    if constexpr (NR > 3)
        _mm256_storeu_pd(s3, a30), _mm256_storeu_pd(s3 + 4, a31), _mm256_storeu_pd(s3 + 8, a32);
}

template <std::size_t NG>
CXZN_AVX2 void centreChunkAvx2(const float* const* p, const int* at, std::size_t len, const double* mean,
                               const std::size_t* k, double* const* d, double* sq)
{
    __m256d m[NG], s[NG], keep[NG];
    for (std::size_t h = 0; h < NG; ++h) {
        m[h] = _mm256_loadu_pd(mean + h * kLanes);
        s[h] = _mm256_loadu_pd(sq + h * kLanes);
        keep[h] = _mm256_castsi256_pd(
            _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(k[h])), _mm256_setr_epi64x(0, 1, 2, 3)));
    }
    for (std::size_t v = 0; v < len; ++v) {
        const int i = at[v];
        for (std::size_t h = 0; h < NG; ++h) {
            const float* const* q = p + h * kLanes;
            const __m256d x = _mm256_cvtps_pd(_mm_setr_ps(q[0][i], q[1][i], q[2][i], q[3][i]));
            const __m256d y = _mm256_and_pd(_mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sub_pd(x, m[h]))), keep[h]);
            _mm256_storeu_pd(d[h] + v * kLanes, y);
            s[h] = _mm256_fmadd_pd(y, y, s[h]);
        }
    }
    for (std::size_t h = 0; h < NG; ++h) {
        _mm256_storeu_pd(sq + h * kLanes, s[h]);
        std::fill(d[h] + len * kLanes, d[h] + kStride, 0.0);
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

// The first `rows` rows of a tile.
void tile(const double* a, const double* const (&b)[kTileGroups], double* s, std::size_t ld, std::size_t rows)
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2Fma()) {
        switch (rows) {
        case 1:
            return tileAvx2<1>(a, b, s, ld);
        case 2:
            return tileAvx2<2>(a, b, s, ld);
        case 3:
            return tileAvx2<3>(a, b, s, ld);
        default:
            return tileAvx2<4>(a, b, s, ld);
        }
    }
#endif
    tilePlain(a, b, s, ld, rows);
}

void centreChunk(const float* const* p, const int* at, std::size_t len, const double* mean, const std::size_t* k,
                 double* const* d, double* sq, std::size_t ng)
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2Fma())
        return ng == kPair ? centreChunkAvx2<kPair>(p, at, len, mean, k, d, sq)
                           : centreChunkAvx2<1>(p, at, len, mean, k, d, sq);
#endif
    centreChunkPlain(p, at, len, mean, k, d, sq, ng);
}

// The groups of a product of files: every file's whole groups in order, then
// the maps of the files' last groups, when these hold fewer than four,
// copied four to a group, so that only the very last group may hold fewer.
// Row 4 r + i of the product is lane i of group r.
class GroupList {
public:
    explicit GroupList(const std::vector<const CentredMaps*>& files)
    {
        if (files.empty())
            return;
        const std::size_t M = M_ = std::size_t(files[0]->M), G = groupsOf(M), whole = M / kLanes, rest = M % kLanes;
        const std::size_t chunks = plugnum::blockCount(files[0]->n, kChunk), F = files.size();
        at_.resize(F * M);
        for (std::size_t f = 0; f < F; ++f)
            for (std::size_t g = 0; g < whole; ++g) {
                for (std::size_t i = 0; i < kLanes; ++i)
                    at_[f * M + g * kLanes + i] = base_.size() * kLanes + i;
                base_.push_back(chunks ? &files[f]->deviations[g * kStride] : nullptr);
                step_.push_back(G * kStride);
                width_.push_back(kLanes);
            }
        if (rest == 0)
            return;
        const std::size_t tailMaps = F * rest, T = groupsOf(tailMaps), first = base_.size();
        for (std::size_t u = 0; u < tailMaps; ++u)
            at_[u / rest * M + whole * kLanes + u % rest] = (first + u / kLanes) * kLanes + u % kLanes;
        for (std::size_t t = 0; t < T; ++t) {
            base_.push_back(nullptr);
            step_.push_back(T * kStride);
            width_.push_back(std::min(kLanes, tailMaps - t * kLanes));
        }
        if (chunks == 0)
            return;
        tails_ = plugnum::largeUnset(chunks * T * kStride);
        for (std::size_t t = 0; t < T; ++t)
            base_[first + t] = &tails_[t * kStride];
        plugnum::runBlocks(chunks, [&](std::size_t q) {
            for (std::size_t t = 0; t < T; ++t) {
                double* d = &tails_[(q * T + t) * kStride];
                for (std::size_t i = 0; i < kLanes; ++i) {
                    const std::size_t u = t * kLanes + i;
                    if (u >= tailMaps) {
                        for (std::size_t k = 0; k < kChunk; ++k)
                            d[k * kLanes + i] = 0.0;
                        continue;
                    }
                    const double* from = &files[u / rest]->deviations[(q * G + whole) * kStride + u % rest];
                    for (std::size_t k = 0; k < kChunk; ++k)
                        d[k * kLanes + i] = from[k * kLanes];
                }
                std::fill(d + kChunk * kLanes, d + kStride, 0.0);
            }
        });
    }
    std::size_t size() const { return base_.size(); }
    // the maps of group r
    std::size_t width(std::size_t r) const { return width_[r]; }
    // where chunk q of group r starts
    const double* chunk(std::size_t r, std::size_t q) const { return base_[r] + q * step_[r]; }
    // the product's row for map m of file f
    std::size_t row(std::size_t f, std::size_t m) const { return at_[f * M_ + m]; }

private:
    std::size_t M_ = 0;
    std::vector<const double*> base_;
    std::vector<std::size_t> step_, width_, at_;
    plugnum::UnsetDoubles tails_;
};

} // namespace

CentredMaps centreMaps(const std::vector<const float*>& maps, const std::vector<int>& voxels)
{
    CentredMaps c;
    c.M = int(maps.size());
    c.n = voxels.size();
    const std::size_t M = maps.size(), n = c.n, G = groupsOf(M), chunks = plugnum::blockCount(n, kChunk);
    // each group's task writes its parts, padding included
    c.deviations = plugnum::largeUnset(chunks * G * kStride);
    c.squares.assign(M, 0.0);
    // two groups a task: the means of their eight maps are eight chains of
    // adds side by side (each in voxel order, as alone); then chunk by chunk
    // the deviations and their square sums
    plugnum::runBlocks(plugnum::blockCount(G, kPair), [&](std::size_t t) {
        const std::size_t g0 = t * kPair, ng = std::min(kPair, G - g0);
        const float* p[kPair * kLanes];
        std::size_t k[kPair];
        for (std::size_t h = 0; h < kPair; ++h) {
            const std::size_t m0 = kLanes * (g0 + std::min(h, ng - 1));
            k[h] = std::min(kLanes, M - m0);
            for (std::size_t j = 0; j < kLanes; ++j)
                p[h * kLanes + j] = maps[m0 + std::min(j, k[h] - 1)];
        }
        double mean[kPair * kLanes] = {};
        for (int v : voxels)
            for (std::size_t j = 0; j < kPair * kLanes; ++j)
                mean[j] += p[j][v];
        for (double& m : mean)
            m /= double(std::max<std::size_t>(n, 1));
        double sq[kPair * kLanes] = {};
        for (std::size_t q = 0; q < chunks; ++q) {
            const std::size_t from = q * kChunk, len = std::min(n, from + kChunk) - from;
            double* d[kPair];
            for (std::size_t h = 0; h < kPair; ++h)
                d[h] = &c.deviations[(q * G + g0 + std::min(h, ng - 1)) * kStride];
            centreChunk(p, &voxels[from], len, mean, k, d, sq, ng);
        }
        for (std::size_t h = 0; h < ng; ++h)
            for (std::size_t j = 0; j < k[h]; ++j)
                c.squares[kLanes * (g0 + h) + j] = sq[h * kLanes + j];
    });
    return c;
}

std::vector<double> blockDistances(const std::vector<const CentredMaps*>& a, const std::vector<const CentredMaps*>& b,
                                   float w, const std::vector<const float*>& coursesA,
                                   const std::vector<const float*>& coursesB, int T)
{
    const bool same = a == b;
    const GroupList rows(a);
    std::optional<GroupList> others;
    if (!same)
        others.emplace(b);
    const GroupList& cols = same ? rows : *others;
    const std::size_t n = a.empty() ? 0 : a[0]->n, M = a.empty() ? 0 : std::size_t(a[0]->M);
    const std::size_t R = a.size() * M, C = b.size() * M;
    // The sums of the groups' rows and columns: RG x CG groups, the columns
    // padded to whole tiles with zero groups.
    const std::size_t RG = rows.size(), CG = cols.size(), CGp = plugnum::blockCount(CG, kTileGroups) * kTileGroups;
    const std::size_t ld = CGp * kLanes;
    // Tasks of one row block by one column block (the upper half of a
    // product of the files with themselves). A round of tasks takes one
    // chunk, so every sum goes on in voxel order; the chunk's maps (5 MB for
    // 600) are read from memory once for all tasks and stay in the
    // last-level cache.
    struct Task {
        std::size_t r0, r1, c0, c1;
    };
    std::vector<Task> tasks;
    for (std::size_t r0 = 0; r0 < RG; r0 += kBlockGroups)
        for (std::size_t c0 = same ? r0 : 0; c0 < CGp; c0 += kBlockGroups)
            tasks.push_back({r0, std::min(RG, r0 + kBlockGroups), c0, std::min(CGp, c0 + kBlockGroups)});
    const std::size_t chunks = plugnum::blockCount(n, kChunk);
    const std::vector<double> zeros(kStride, 0.0);
    std::vector<const double*> x(chunks * RG), y(chunks * CGp, zeros.data());
    for (std::size_t q = 0; q < chunks; ++q) {
        for (std::size_t r = 0; r < RG; ++r)
            x[q * RG + r] = rows.chunk(r, q);
        for (std::size_t c = 0; c < CG; ++c)
            y[q * CGp + c] = cols.chunk(c, q);
    }
    std::vector<double> S(RG * kLanes * ld, 0.0);
    for (std::size_t q = 0; q < chunks; ++q)
        plugnum::runBlocks(tasks.size(), [&](std::size_t t) {
            const Task& k = tasks[t];
            const bool diagonal = same && k.r0 == k.c0;
            const double* const* xq = &x[q * RG];
            const double* const* yq = &y[q * CGp];
            for (std::size_t c = k.c0; c < k.c1; c += kTileGroups) {
                const double* const v[kTileGroups] = {yq[c], yq[c + 1], yq[c + 2]};
                // on the diagonal the rows below the tile's last column are not needed
                const std::size_t end = diagonal ? std::min(k.r1, c + kTileGroups) : k.r1;
                for (std::size_t r = k.r0; r < end; ++r)
                    tile(xq[r], v, &S[r * kLanes * ld + c * kLanes], ld, rows.width(r));
            }
        });
    std::vector<double> d(R * C, 0.0);
    const double spatialWeight = double(1.0f - w);
    plugnum::runBlocks(R, [&](std::size_t r) {
        const std::size_t i = rows.row(r / M, r % M);
        const double qr = a[r / M]->squares[r % M];
        for (std::size_t c = same ? r : 0; c < C; ++c) {
            // of a product with itself only the upper half is formed (x . y is y . x)
            const std::size_t j = cols.row(c / M, c % M);
            const double s = same && j < i ? S[j * ld + i] : S[i * ld + j];
            const double root = std::sqrt(qr * b[c / M]->squares[c % M]);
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
                // a file's maps, and the copy of its last group's maps while the distances run
                const std::size_t bytes = rows[0].maps.deviations.size() * sizeof(double);
                const std::size_t lane = bytes / std::max<std::size_t>(groupsOf(M), 1) / kLanes;
                const std::size_t perFile = std::max<std::size_t>(1, bytes + lane * (M % kLanes));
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
