/*
 * Builds the coarser versions of a byte volume that a coarse-to-fine fit works on. pyramid turns
 * the interpolation degree into filter taps, fixes the sizes of every level, allocates all levels,
 * crops the input into level 0 and then derives each level from the one before it. A level is made
 * by one-dimensional passes along x, y and, for 3-D, z, which share one workspace; a pass must
 * finish before the next starts, because it reads what the previous one wrote.
 */
#include "registration/pyramid.h"

#include "foundation/feedback.h"
#include "preprocessing/worker_pool.h"
#include "registration/masks.h"
#include "registration/volumes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Each table holds half of a symmetric filter with the centre tap first; lineReduce applies the
// other taps to both sides. The taps of a whole reduce filter add up to about 1, here 0.7071 + 2 *
// 0.1463 = 0.9997, so flat regions keep their grey value.
const float kReduce1[9] = {0.707107f, 0.292893f, -0.12132f, -0.0502525f, 0.0208153f,
                           0.00862197f, -0.00357134f, -0.0014793f, 0.000612745f};
const float kExpand1[2] = {1.0f, 0.5f};
const float kReduce2[16] = {0.617317f,   0.310754f,    -0.0949641f,  -0.0858654f, 0.0529153f,  0.0362437f,
                            -0.0240408f, -0.0160987f,  0.0107498f,   0.00718418f, -0.00480004f, -0.00320734f,
                            0.00214306f, 0.00143195f, -0.0009568f, -0.000639312f};
const float kExpand2[10] = {1.0f, 0.585786f, 0.0f, -0.100505f, 0.0f, 0.0172439f, 0.0f, -0.00295859f, 0.0f,
                            0.000507614f};
const float kReduce3[20] = {0.596797f,   0.313287f,    -0.0827691f,  -0.0921993f,  0.0540288f,
                            0.0436996f,  -0.0302508f,  -0.0225552f,  0.0162251f,   0.0118738f,
                            -0.00861788f, -0.00627964f, 0.00456713f, 0.00332464f,  -0.00241916f,
                            -0.00176059f, 0.00128128f,  0.000932349f, -0.000678643f, -0.000493682f};
const float kExpand3[12] = {1.0f, 0.600481f, 0.0f, -0.127405f, 0.0f, 0.034138f, 0.0f, -0.00914725f, 0.0f,
                            0.002451f, 0.0f, -0.000656743f};

// Gathers a strided line, reduces it and scatters the result.
void reduceStrided(const unsigned char* src, long n, long srcStride, unsigned char* dst, long dstStride,
                   const float* g, short ng, std::vector<unsigned char>& line, std::vector<unsigned char>& reduced)
{
    // The whole line is copied out before anything is written, so dst may lie on the source column
    // itself, as it does in the 3-D y pass.
    for (long k = 0; k < n; ++k)
        line[size_t(k)] = src[k * srcStride];
    lineReduce(line.data(), n, reduced.data(), g, ng);
    // Same count as lineReduce produces: 5 samples have the centres 0, 2 and 4, hence 3 results.
    const long m = (n + 1) / 2;
    for (long k = 0; k < m; ++k)
        dst[k * dstStride] = reduced[size_t(k)];
}

} // namespace

int pyr_getsize(int nx, int ny, int nz, int levels, long* nxs, long* nys, long* nzs)
{
    // Sizes are cropped to a multiple of 2^(levels - 1), so every halving is exact. With 4 levels
    // f is 8, and 181 becomes 176, 88, 44, 22. A size below f drops to 1 and stays there. Entry 0
    // is written even when levels is 0.
    const long f = levels > 0 ? (1L << (levels - 1)) : 1;
    nxs[0] = std::max(1L, (long(nx) / f) * f);
    nys[0] = std::max(1L, (long(ny) / f) * f);
    nzs[0] = std::max(1L, (long(nz) / f) * f);
    for (int l = 1; l < levels; ++l) {
        nxs[l] = nxs[l - 1] >= 2 ? nxs[l - 1] / 2 : 1;
        nys[l] = nys[l - 1] >= 2 ? nys[l - 1] / 2 : 1;
        nzs[l] = nzs[l - 1] >= 2 ? nzs[l - 1] / 2 : 1;
    }
    return levels;
}

void pyr_filters(float* g, short* ng, float* h, short* nh, short degree)
{
    const float* gs = nullptr;
    const float* hs = nullptr;
    short gn = 1, hn = 1;
    switch (degree) {
    case 1: gs = kReduce1, gn = 9, hs = kExpand1, hn = 2; break;
    case 2: gs = kReduce2, gn = 16, hs = kExpand2, hn = 10; break;
    case 3: gs = kReduce3, gn = 20, hs = kExpand3, hn = 12; break;
    default: break;
    }
    *ng = gn;
    *nh = hn;
    if (gs) {
        std::copy(gs, gs + gn, g);
        std::copy(hs, hs + hn, h);
    }
}

void lineReduce(const unsigned char* in, long n, unsigned char* out, const float* g, short ng)
{
    // A single sample is passed on unfiltered, only capped: 240 becomes 225.
    if (n == 1) {
        out[0] = in[0] > 225 ? 225 : in[0];
        return;
    }
    // One tap means pair averaging. g is not read here, which matters because pyr_filters leaves
    // it unset in that case.
    if (ng == 1) {
        for (long m = 0; 2 * m < n; ++m)
            out[m] = greyByte(double((float(in[2 * m]) + float(in[fold(2 * m + 1, n)])) * 0.5f));
        return;
    }
    for (long m = 0; 2 * m < n; ++m) {
        const long c = 2 * m;
        float s = g[0] * float(in[c]);
        // Centres whose taps all lie inside the line skip the fold calls; with 20 taps these are
        // the centres from 19 to n - 20.
        if (c - (ng - 1) >= 0 && c + (ng - 1) < n) {
            for (long j = 1; j < ng; ++j)
                s += g[j] * (float(in[c - j]) + float(in[c + j]));
        } else {
            for (long j = 1; j < ng; ++j)
                s += g[j] * (float(in[fold(c - j, n)]) + float(in[fold(c + j, n)]));
        }
        out[m] = greyByte(double(s));
    }
}

int pyramid(const unsigned char* in, int levels, unsigned char** levelVolumes, long* nxs, long* nys, long* nzs,
            int nx, int ny, int nz, int zSqueeze, iDegree interpolation, WorkerPool* pool)
{
    short degree = 0;
    switch (interpolation) {
    case 0: degree = 0; break;
    case 1: degree = 1; break;
    // Degree 2 takes the spline taps of degree 3, so the second-degree tables are not used from
    // here.
    case 2: degree = 3; break;
    default:
        showWarningMessageBox(QStringLiteral("ERROR - Invalid interpolation degree for pyramid computation"));
        return 1;
    }
    float g[20], h[12];
    short ng = 1, nh = 1;
    pyr_filters(g, &ng, h, &nh, degree);
    pyr_getsize(nx, ny, nz, levels, nxs, nys, nzs);
    // In 2-D mode z is neither cropped nor halved. This has to follow pyr_getsize, which has just
    // written halved z sizes.
    if (zSqueeze == 0)
        std::fill(nzs, nzs + levels, long(nz));
    for (int l = 0; l < levels; ++l) {
        // A failure returns with the earlier levels still allocated and the later entries
        // untouched, so the caller must null the array beforehand for freePyramidLevels to work on
        // it.
        levelVolumes[l] = static_cast<unsigned char*>(std::malloc(size_t(nxs[l]) * size_t(nys[l]) * size_t(nzs[l])));
        if (!levelVolumes[l]) {
            showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for holding pyramid"));
            return 1;
        }
    }
    copyClip(const_cast<unsigned char*>(in), nx, ny, nz, levelVolumes[0], int(nxs[0]), int(nys[0]), int(nzs[0]));
    for (int l = 1; l < levels; ++l) {
        const long sx = nxs[l - 1], sy = nys[l - 1], sz = nzs[l - 1];
        const long tx = nxs[l], ty = nys[l], tz = nzs[l];
        const unsigned char* src = levelVolumes[l - 1];
        unsigned char* dst = levelVolumes[l];
        std::vector<unsigned char> work;
        try {
            // Room for the x-reduced volume with all sy rows per slab. The y pass later fills only
            // the first ty rows, yet the slab stride stays sy * tx. A 256-cube needs 128 * 256 *
            // 256 bytes.
            work.resize(size_t(sy) * size_t(tx) * size_t(sz));
        } catch (const std::bad_alloc&) {
            showWarningMessageBox(zSqueeze ? QStringLiteral("ERROR - Not enough memory for 3-D pyramid workspace")
                                           : QStringLiteral("ERROR - Not enough memory for 2-D pyramid workspace"));
            return 1;
        }
        unsigned char* w = work.data();
        // Along x: every row of the source into a workspace row of tx bytes.
        bool ok = registrationParallelFor(pool, sz * sy, [&](long first, long end) {
            std::vector<unsigned char> reduced(static_cast<size_t>(sx + 1) / 2 + 1);
            // Row r writes only its own tx bytes, so the ranges handed to different threads never
            // overlap.
            for (long r = first; r < end; ++r) {
                lineReduce(src + r * sx, sx, reduced.data(), g, ng);
                std::memcpy(w + r * tx, reduced.data(), size_t(tx));
            }
        });
        // Along y: every column of each workspace slab, into its first ty rows
        // (3-D) or straight into the level's slice (2-D).
        ok = ok && registrationParallelFor(pool, sz * tx, [&](long first, long end) {
            std::vector<unsigned char> line(static_cast<size_t>(sy)), reduced(static_cast<size_t>(sy + 1) / 2 + 1);
            for (long c = first; c < end; ++c) {
                // c counts columns across all slabs: with tx = 128, column 300 is x = 44 in slab
                // 2.
                const long z = c / tx, x = c % tx;
                // The 3-D target is the very column being read. Rows from ty on keep stale x-pass
                // data, which the z pass skips. The 2-D target is the level itself, packed with ty
                // rows per slice.
                unsigned char* target = zSqueeze ? w + z * sy * tx + x : dst + z * ty * tx + x;
                reduceStrided(w + z * sy * tx + x, sy, tx, target, tx, g, ng, line, reduced);
            }
        });
        // Covers both passes above: the y pass is skipped when the x pass has failed.
        if (!ok) {
            showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for extracting column"));
            return 1;
        }
        // The strides differ on purpose: source slabs are still sy rows apart, while the slices of
        // the level are ty rows apart.
        if (zSqueeze) {
            // Along z: towers of the workspace into the level.
            ok = registrationParallelFor(pool, ty * tx, [&](long first, long end) {
                std::vector<unsigned char> line(static_cast<size_t>(sz)), reduced(static_cast<size_t>(sz + 1) / 2 + 1);
                for (long t = first; t < end; ++t) {
                    const long y = t / tx, x = t % tx;
                    reduceStrided(w + y * tx + x, sz, sy * tx, dst + y * tx + x, tx * ty, g, ng, line, reduced);
                }
            });
            if (!ok) {
                showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for extracting tower"));
                return 1;
            }
            (void)tz;
        }
    }
    return 0;
}

void freePyramidLevels(unsigned char** levelVolumes, int levels)
{
    // free ignores null, so a partly allocated pyramid can be released too, and nulling the
    // entries makes a second call harmless.
    for (int l = 0; l < levels; ++l) {
        std::free(levelVolumes[l]);
        levelVolumes[l] = nullptr;
    }
}
