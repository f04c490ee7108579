/*
 * Builds the matrices that take centred anatomical grid positions to functional source voxels,
 * resamples one slice stack through them into a work grid and reduces that grid to cell means.
 * Sampling pairs a matrix with axis tables, adds the source centre back and spreads the target
 * slices over threads; on request it also gathers the extent of values above a threshold. That
 * extent becomes a box, which is completed to whole cells and then widened to the voxels those
 * cells read. The work grid must be filled over that region before the reduction runs.
 */
#include "spatial/functional_sampling.h"

#include "spatial/resampling_kernels.h"
#include "spatial/transformation_model.h"
#include "spatial/volume_resampling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace {

C3dMatrix mirrorZ()
{
    // Relies on a new C3dMatrix being the identity, as the other matrix builders here do.
    C3dMatrix f;
    f(2, 2) = -1.0f;
    return f;
}

// Rotations by one axis each, applied in the given order (leftmost first).
void rotateInOrder(C3dMatrix& m, const char* axes, float rx, float ry, float rz)
{
    // One axis per call, so the order of the letters alone decides the product. Any letter other
    // than X or Y turns about Z.
    for (const char* a = axes; *a; ++a) {
        if (*a == 'X')
            m.Rotate(rx, 0.0f, 0.0f);
        else if (*a == 'Y')
            m.Rotate(0.0f, ry, 0.0f);
        else
            m.Rotate(0.0f, 0.0f, rz);
    }
}

// Running corners of the voxels found by one worker; lo and hi mean nothing until found is set.
// Adding (5, 2, 7) and then (3, 9, 7) gives lo (3, 2, 7) and hi (5, 9, 7).
struct BoxAccumulator {
    bool found = false;
    std::array<int, 3> lo{0, 0, 0}, hi{0, 0, 0};
    void add(int i, int j, int k)
    {
        const int c[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) {
            lo[size_t(a)] = found ? std::min(lo[size_t(a)], c[a]) : c[a];
            hi[size_t(a)] = found ? std::max(hi[size_t(a)], c[a]) : c[a];
        }
        found = true;
    }
};

}  // namespace

C3dMatrix functionalMatrixFromAlignment(const C3dMatrix& ia, const C3dMatrix& faInverse,
                                        const C3dMatrix& extraVMRTransf, int cm,
                                        const FunctionalSourceGeometry& s)
{
    C3dMatrix iaInverse = ia;
    iaInverse.invertRotationTranslationMatrix();
    C3dMatrix l;
    // Turns millimetres into voxels: with slices of 3 mm and a gap of 1 mm, 12 mm along z become 3
    // slices. No divisor may be zero.
    l.Scale(1.0f / s.inplaneX, 1.0f / s.inplaneY, 1.0f / (s.sliceThickness + s.sliceGap));
    C3dMatrix m;
    if (cm == 3 || cm == 23)
        m = mirrorZ();
    m = m * l * iaInverse;
    if (cm == 13 || cm == 23)
        m = m * mirrorZ();
    // The rightmost factor acts on a position first: faInverse, then the extra transformation,
    // then the inverse of ia, and the voxel scaling near the end.
    return m * extraVMRTransf * faInverse;
}

C3dMatrix functionalMatrixFromParameters(const TrfTransformation& t, int cm, const FunctionalSourceGeometry& s)
{
    const float rz = cm == 0 && t.coordinateSystem == 1 ? -t.rotationZ : t.rotationZ;
    C3dMatrix m;
    m.Scale(t.scaleX / 256.0f, t.scaleY / 256.0f, t.scaleZ / 256.0f);
    const float slab = t.slThickFMRVMR + t.slGapFMRVMR;
    if (cm < 1) {
        // Together with the scale above, scaleX and scaleZ cancel out: 64 rows give 64 / 256 =
        // 0.25 rows per grid step, whatever scaleX is, as long as it is not zero. The axes come
        // out as row, slice, column, which needs columnsFirst = false.
        m.Scale(float(s.rows) / t.scaleX, 1.0f / slab, float(s.columns) / t.scaleZ);
    } else {
        m.Scale(1.0f / s.inplaneX, 1.0f / s.inplaneY, 1.0f / slab);
        // Placed left of the rotations, so the shift acts after them and along the source axes.
        // For cm == 0 it is appended after the rotations instead and moves the position first; the
        // two places are not interchangeable.
        m.Translate(t.translationX, t.translationY, t.translationZ);
    }
    // The last letter of the order names the leftmost factor.
    const QString& o = t.orderOfRotations;
    const char* factors = o == QLatin1String("XYZ")   ? "ZYX"
                          : o == QLatin1String("XZY") ? "YZX"
                          : o == QLatin1String("YXZ") ? "ZXY"
                          : o == QLatin1String("YZX") ? "XZY"
                          : o == QLatin1String("ZXY") ? "YXZ"
                                                      : "XYZ";
    rotateInOrder(m, factors, t.rotationX, t.rotationY, rz);
    if (cm == 0)
        m.Translate(t.translationX, t.translationY, t.translationZ);
    return m;
}

C3dMatrix acpcSamplingMatrix(const TrfTransformation& t)
{
    C3dMatrix a;
    a.Translate(-t.translationX, -t.translationY, -t.translationZ);
    const QString& o = t.orderOfRotations;
    // ZYX is not listed because it equals the fallback, which also takes an empty or unknown
    // order.
    const bool known = o == QLatin1String("XYZ") || o == QLatin1String("XZY") || o == QLatin1String("YXZ") ||
                       o == QLatin1String("YZX") || o == QLatin1String("ZXY");
    const QByteArray order = known ? o.toLatin1() : QByteArray("ZYX");
    rotateInOrder(a, order.constData(), negatedAngle(t.rotationX), negatedAngle(t.rotationY),
                  negatedAngle(t.rotationZ));
    a.Scale(t.scaleX / 256.0f, t.scaleY / 256.0f, t.scaleZ / 256.0f);
    return a;
}

std::array<std::vector<float>, 3> centredAxes(int n0, int n1, int n2, float c0, float c1, float c2)
{
    std::array<std::vector<float>, 3> axes;
    const int n[3] = {n0, n1, n2};
    const float c[3] = {c0, c1, c2};
    for (int a = 0; a < 3; ++a) {
        axes[size_t(a)].resize(size_t(std::max(n[a], 0)));
        for (int i = 0; i < n[a]; ++i)
            axes[size_t(a)][size_t(i)] = float(i) - c[a];
    }
    return axes;
}

std::array<std::vector<float>, 3> talairachAxes(const TalairachLandmarks& marks)
{
    std::array<std::vector<float>, 3> axes;
    for (int a = 0; a < 3; ++a) {
        // These tables hold 256 entries whatever the grid, and sampling indexes them by grid
        // position, so a region sampled with them must stay below 256 on each axis.
        axes[size_t(a)].resize(256);
        for (int i = 0; i < 256; ++i)
            axes[size_t(a)][size_t(i)] = talairachToAcpc(marks, a, i) - 127.5f;
    }
    return axes;
}

GridBox BoxSearch::box(const std::array<int, 3>& extent) const
{
    GridBox b;
    for (size_t a = 0; a < 3; ++a) {
        // Without a find the box runs from 4096 to 0 and is therefore empty. On an extent of 256,
        // finds from 0 to 255 give 1 to 253.
        b.start[a] = found ? std::max(lowest[a], 1) : 4096;
        b.end[a] = found && highest[a] > 0 ? std::min(highest[a] + 1, extent[a] - 3) : 0;
    }
    return b;
}

namespace {

// Centre coordinate of the nearest sample, -1 when outside 0 .. n - 1 (halves away from zero).
inline int nearestIndex(float q, int n)
{
    // The cast cuts towards zero, so q + 0.5 must be positive before it. For n = 64, 63.4 gives 63
    // while 63.5 gives -1; a NaN fails both comparisons and also gives -1.
    return q > -0.5f && q < float(n) - 0.5f ? int(q + 0.5f) : -1;
}

// Bounded values (sampled int16): halves away from zero.
inline std::int16_t roundSample(float v)
{
    // Negative values are mirrored because the cast cuts towards zero: -2.5 becomes -3, where
    // int(v + 0.5) would give -2.
    return std::int16_t(v >= 0.0f ? int(v + 0.5f) : -int(0.5f - v));
}

// Everything sampleRow needs for one row. The matrix, sizes and limits are set once; each worker
// takes its own copy and changes base and out for every row.
struct RowJob {
    const std::int16_t* source;
    int columns, rows, slices;
    std::int64_t sy, sz;
    float a[3][3];
    float base[3];
    const float* u;   // centred coordinates along the first axis
    std::int16_t* out;
    int i0, i1;
    float threshold;
    VolumeSampler<std::int16_t>* sinc;
};

// One grid row; returns the first and last index above the threshold (or -1).
template <int Method>
void sampleRow(const RowJob& r, int& lowest, int& highest)
{
    lowest = highest = -1;
    // Upper limits for the trilinear case, which also reads the next sample on each axis. With 64
    // columns 62.9 is interpolated but 63.0 gives 0, and a source of one slice gives 0 throughout.
    const float cx = float(r.columns - 1), cy = float(r.rows - 1), cz = float(r.slices - 1);
    for (int i = r.i0; i < r.i1; ++i) {
        const float ui = r.u[i];
        const float qx = r.base[0] + r.a[0][0] * ui, qy = r.base[1] + r.a[1][0] * ui, qz = r.base[2] + r.a[2][0] * ui;
        float value = 0.0f;
        if constexpr (Method == 1) {
            // floor(q) >= 0 and floor(q) + 1 < size on every axis.
            if (qx >= 0.0f && qy >= 0.0f && qz >= 0.0f && qx < cx && qy < cy && qz < cz) {
                const int x = int(qx), y = int(qy), z = int(qz);
                const float fx = qx - float(x), fy = qy - float(y), fz = qz - float(z);
                const float gx = 1.0f - fx, gy = 1.0f - fy, gz = 1.0f - fz;
                const std::int16_t* p = r.source + z * r.sz + y * r.sy + x;
                const std::int64_t sy = r.sy, sz = r.sz;
                value = gz * (gy * (gx * p[0] + fx * p[1]) + fy * (gx * p[sy] + fx * p[sy + 1])) +
                        fz * (gy * (gx * p[sz] + fx * p[sz + 1]) + fy * (gx * p[sz + sy] + fx * p[sz + sy + 1]));
            }
            r.out[i] = roundSample(value);
        } else {
            const int x = nearestIndex(qx, r.columns), y = nearestIndex(qy, r.rows), z = nearestIndex(qz, r.slices);
            const bool inside = x >= 0 && y >= 0 && z >= 0;
            if constexpr (Method == 0) {
                if (inside)
                    value = float(r.source[z * r.sz + y * r.sy + x]);
                r.out[i] = std::int16_t(value);
            } else {
                // The skip also passes over the threshold test, so an old value left in the buffer
                // never widens the box.
                if (!inside)
                    continue;   // not written
                value = r.sinc->sample(qx, qy, qz);
                // The sinc can overshoot the range of its samples: results below 1 become 0 and
                // large ones stop at 32767 so that the cast cannot wrap.
                r.out[i] = value >= 1.0f ? roundSample(std::min(value, 32767.0f)) : std::int16_t(0);
            }
        }
        // Compares the value before rounding: with a threshold of 100, 100.4 counts although 100
        // is stored.
        if (value > r.threshold) {
            if (lowest < 0)
                lowest = i;
            highest = i;
        }
    }
}

}  // namespace

void sampleFunctionalVolume(const std::int16_t* source, const FunctionalSourceGeometry& g,
                            const FunctionalSampling& s, const GridBox& region, FunctionalWorkVolume& work,
                            int threads, BoxSearch* search)
{
    // q = A u + b in source voxels (x column, y row, z slice).
    const int rowOf[3] = {s.columnsFirst ? 0 : 2, s.columnsFirst ? 1 : 0, s.columnsFirst ? 2 : 1};
    // Matrix positions are relative to the middle of the stack; 64 columns have their centre at
    // 31.5.
    const float centre[3] = {float(g.columns - 1) / 2.0f, float(g.rows - 1) / 2.0f, float(g.slices - 1) / 2.0f};
    RowJob job{};
    job.source = source;
    job.columns = g.columns;
    job.rows = g.rows;
    job.slices = g.slices;
    job.sy = g.columns;
    job.sz = std::int64_t(g.columns) * g.rows;
    float b[3];
    // Reorders the matrix rows to column, row, slice. With columnsFirst off they arrive as row,
    // slice, column, so the column is taken from matrix row 2.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            job.a[r][c] = s.matrix(rowOf[r], c);
        b[r] = s.matrix(rowOf[r], 3) + centre[r];
    }
    // No value exceeds infinity, so without a search the rows report no finds.
    job.threshold = search ? search->threshold : std::numeric_limits<float>::infinity();
    const int method = s.method == 1 || s.method == 2 ? s.method : 0;
    std::unique_ptr<SincKernel> kernel;
    if (method == 2)
        kernel = std::make_unique<SincKernel>(limitSincRadius(s.sincRadius, 1, 8));
    SamplerPolicy policy;
    policy.method = SampleMethod::Sinc;
    policy.halfAwayCentre = true;
    const VolumeView<std::int16_t> view{source, g.columns, g.rows, g.slices};
    const auto& u = s.axes;
    std::mutex boxMutex;

    // The region is cut to the work grid; if nothing remains, neither the grid nor the search is
    // changed.
    const int k0 = std::max(region.start[2], 0), k1 = std::min(region.end[2], work.dims[2]);
    const int j0 = std::max(region.start[1], 0), j1 = std::min(region.end[1], work.dims[1]);
    job.i0 = std::max(region.start[0], 0);
    job.i1 = std::min(region.end[0], work.dims[0]);
    job.u = u[0].data();
    if (k1 <= k0 || j1 <= j0 || job.i1 <= job.i0)
        return;
    auto slices = [&](int first, int last) {
        // A copy for each worker, since base, out and the sampler differ between threads. The sinc
        // kernel is built once and shared.
        RowJob r = job;
        std::unique_ptr<VolumeSampler<std::int16_t>> sinc;
        if (kernel)
            sinc = std::make_unique<VolumeSampler<std::int16_t>>(view, policy, kernel.get());
        r.sinc = sinc.get();
        BoxAccumulator acc;
        for (int k = k0 + first; k < k0 + last; ++k) {
            for (int j = j0; j < j1; ++j) {
                // The part of the position that is constant along a row is computed once, leaving
                // one product per source axis for each voxel.
                for (int c = 0; c < 3; ++c)
                    r.base[c] = job.a[c][1] * u[1][size_t(j)] + job.a[c][2] * u[2][size_t(k)] + b[c];
                // Points at grid index 0 and not at i0, because sampleRow indexes it with the full
                // i.
                r.out = work.data + work.index(0, j, k);
                int lo = -1, hi = -1;
                if (method == 1)
                    sampleRow<1>(r, lo, hi);
                else if (method == 2)
                    sampleRow<2>(r, lo, hi);
                else
                    sampleRow<0>(r, lo, hi);
                if (search && lo >= 0) {
                    // The first and last find suffice, as j and k are the same for the whole row.
                    acc.add(lo, j, k);
                    acc.add(hi, j, k);
                }
            }
        }
        if (search && acc.found) {
            const std::lock_guard<std::mutex> lock(boxMutex);
            // Minimum and maximum do not depend on the order in which workers arrive. A search
            // that already has finds is widened, not restarted.
            for (size_t x = 0; x < 3; ++x) {
                search->lowest[x] = search->found ? std::min(search->lowest[x], acc.lo[x]) : acc.lo[x];
                search->highest[x] = search->found ? std::max(search->highest[x], acc.hi[x]) : acc.hi[x];
            }
            search->found = true;
        }
    };
    (void)runSliceRanges(k1 - k0, threads, slices);
}

GridBox completeVtcBox(const GridBox& box, int r, const std::array<int, 3>& extent)
{
    GridBox c;
    for (size_t a = 0; a < 3; ++a) {
        // The standard grid of 256 keeps its margin (255 - R); a smaller grid
        // keeps every whole cell inside it, a larger one the same margin.
        const int limit = std::min(extent[a], std::max(extent[a], 256) - 1 - r);
        // Adding r - 1 and trimming the remainder rounds up to whole cells. For r = 3 and extent
        // 256 the limit is 252: a box 10 to 51 gets end 53, the remainder of 43 is 1, and end 52
        // leaves 14 cells.
        int end = std::max(0, std::min(box.end[a] + r - 1, limit));
        const int start = std::max(0, std::min(box.start[a], end));
        end -= (end - start) % r;
        c.start[a] = start;
        c.end[a] = end;
    }
    return c;
}

GridBox cellRegion(const GridBox& box, int r, const std::array<int, 3>& extent)
{
    GridBox c;
    for (size_t a = 0; a < 3; ++a) {
        // At resolution 3 the first cell is centred on the box start and reads one voxel below it.
        // The last centre is end - 3 and reads up to end - 2, so the end needs no extension.
        c.start[a] = std::max(0, box.start[a] - (r == 3 ? 1 : 0));
        c.end[a] = std::min(extent[a], box.end[a]);
    }
    return c;
}

void reduceToCells(const FunctionalWorkVolume& work, const GridBox& box, int r, int threads,
                   std::vector<std::int16_t>& out)
{
    // The division is exact for a completed box; otherwise the voxels of an unfinished cell are
    // dropped.
    const int n0 = (box.end[0] - box.start[0]) / r, n1 = (box.end[1] - box.start[1]) / r,
              n2 = (box.end[2] - box.start[2]) / r;
    out.assign(size_t(std::max(n0, 0)) * size_t(std::max(n1, 0)) * size_t(std::max(n2, 0)), 0);
    if (n0 <= 0 || n1 <= 0 || n2 <= 0)
        return;
    // With a box start of 10 and resolution 3 the first cell covers 9 to 11 and the next 12 to 14.
    const int reach = r == 3 ? 1 : 0;
    const auto& d = work.dims;
    // Each worker fills its own range of x in out, so no lock is needed.
    auto cells = [&](int first, int last) {
        for (int x = first; x < last; ++x) {
            const int ck = box.start[2] + x * r;
            for (int z = 0; z < n1; ++z) {
                const int cj = box.start[1] + z * r;
                for (int y = 0; y < n0; ++y) {
                    const int ci = box.start[0] + y * r;
                    std::int64_t sum = 0, count = 0;
                    for (int k = std::max(ck - reach, 0); k <= std::min(ck + reach, d[2] - 1); ++k)
                        for (int j = std::max(cj - reach, 0); j <= std::min(cj + reach, d[1] - 1); ++j) {
                            const std::int16_t* row = work.data + work.index(0, j, k);
                            for (int i = std::max(ci - reach, 0); i <= std::min(ci + reach, d[0] - 1); ++i)
                                if (row[i] > 0) {
                                    // Just positive values enter the sum and the count, so empty
                                    // voxels do not lower the mean: 10 and 11 among zeros give (2
                                    // * 21 + 2) / 4 = 11.
                                    sum += row[i];
                                    ++count;
                                }
                        }
                    // Mean rounded half up, in integers.
                    out[(size_t(x) * size_t(n1) + size_t(z)) * size_t(n0) + size_t(y)] =
                        count > 0 ? std::int16_t((2 * sum + count) / (2 * count)) : std::int16_t(0);
                }
            }
        }
    };
    (void)runSliceRanges(n2, threads, cells);
}
