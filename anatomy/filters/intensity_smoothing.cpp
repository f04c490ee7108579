/*
 * Filters byte volumes in place: the Gaussian, the sigma filter and the median rule compute into a
 * second buffer and copy the result back, so that no voxel is computed from a neighbour already
 * changed in the same pass. The Gaussian swaps volume and buffer between its three passes. The
 * sigma filter fills in one Smooth3DThread task, then either walks its slices or copies it into
 * one slab per thread; the slabs read the same volume and write separate slices of one output
 * buffer. The closing subtraction works voxel by voxel and needs no buffer.
 */
#include "anatomy/filters/intensity_smoothing.h"

#include "anatomy/gradient_edges.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Index = std::int64_t;

void forRange(WorkerPool* pool, int n, const std::function<void(int, int)>& work)
{
    if (n <= 0)
        return;
    // Without a pool, or with one thread, the whole range runs as a single call on the calling
    // thread, so work must accept any split of 0..n.
    if (pool && pool->threads() > 1)
        pool->run(n, work);
    else
        work(0, n);
}

// One pass along axis (0 x, 1 y, 2 z) over the box, from src into dst. The
// lines of x are whole box rows; the y and z passes run the taps over whole
// rows so that the inner loop walks along x.
void gaussianPass(const unsigned char* src, unsigned char* dst, const VolumeU8& v, const VoxelBox& b, int axis,
                  const std::vector<float>& w, WorkerPool* pool)
{
    const int r = int(w.size() / 2);
    const int rowsY = b.yTo - b.yFrom + 1;
    const int rows = (b.zTo - b.zFrom + 1) * rowsY;
    const int width = b.xTo - b.xFrom + 1;
    const Index strideY = v.dimX, strideZ = Index(v.dimX) * v.dimY;
    forRange(pool, rows, [&](int first, int end) {
        std::vector<float> acc(static_cast<size_t>(width));
        for (int row = first; row < end; ++row) {
            // A row number counts through y first, then z: with rowsY = 3, row 7 is y = yFrom + 1,
            // z = zFrom + 2. Each row writes only its own output, so rows can be split freely.
            const int y = b.yFrom + row % rowsY, z = b.zFrom + row / rowsY;
            const Index base = z * strideZ + y * strideY;
            const unsigned char* in = src + base;
            unsigned char* out = dst + base;
            if (axis == 0) {
                for (int x = b.xFrom; x <= b.xTo; ++x) {
                    const unsigned char c = in[x];
                    float s = 0.0f;
                    for (int i = 0; i <= 2 * r; ++i) {
                        const int p = x - r + i;
                        // The centre value stands in for a neighbour beyond the box, so the
                        // weights in use still sum to 1 and a flat region keeps its level up to
                        // the border.
                        s += w[size_t(i)] * float(p >= b.xFrom && p <= b.xTo ? in[p] : c);
                    }
                    out[x] = clampedIntensity(s);
                }
                continue;
            }
            const int pos = axis == 1 ? y : z;
            const int lo = axis == 1 ? b.yFrom : b.zFrom, hi = axis == 1 ? b.yTo : b.zTo;
            const Index stride = axis == 1 ? strideY : strideZ;
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (int i = 0; i <= 2 * r; ++i) {
                const int p = pos - r + i;
                const float wi = w[size_t(i)];
                // The row beyond the box is replaced by the centre row itself. Since p is fixed
                // for a whole row, this is decided once per tap, not per voxel.
                const unsigned char* line = (p >= lo && p <= hi) ? in + (p - pos) * stride : in;
                for (int x = 0; x < width; ++x)
                    acc[size_t(x)] += wi * float(line[b.xFrom + x]);
            }
            for (int x = 0; x < width; ++x)
                out[b.xFrom + x] = clampedIntensity(acc[size_t(x)]);
        }
    });
}

} // namespace

void smoothBoxGaussian(const VolumeU8& volume, int fwhm, const VoxelBox& box, WorkerPool* pool)
{
    if (!volume.valid())
        return;
    const VoxelBox b = box.clamped(volume, 0);
    if (b.empty())
        return;
    // Starts as a copy of the whole volume, not just the box: the passes write box voxels only,
    // and the final copy puts back everything, including the voxels outside.
    std::vector<unsigned char> work(volume.data, volume.data + volume.voxels());
    const int r = gaussianKernelRadius(fwhm);
    const std::vector<float> w = gaussianSmoothingKernel(r, gaussianSigma(fwhm));
    // The data goes volume to work, back to volume, then to work again. Source and destination
    // must differ in each pass, and a pass must be complete before the next one reads its output.
    gaussianPass(volume.data, work.data(), volume, b, 0, w, pool);
    gaussianPass(work.data(), volume.data, volume, b, 1, w, pool);
    gaussianPass(volume.data, work.data(), volume, b, 2, w, pool);
    std::copy(work.begin(), work.end(), volume.data);
}

std::vector<float> gaussianKernel3D(int radius, float sigma)
{
    const int r = std::max(radius, 0), n = 2 * r + 1;
    std::vector<float> k(size_t(n) * n * n);
    double sum = 0.0;
    size_t i = 0;
    for (int dz = -r; dz <= r; ++dz)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx, ++i) {
                k[i] = float(std::exp(-double(dx * dx + dy * dy + dz * dz) / (2.0 * double(sigma) * sigma)));
                sum += k[i];
            }
    // The comparison also fails for a NaN sum, in which case the weights all become 0.
    for (float& x : k)
        x = sum > 0.0 ? float(x / sum) : 0.0f;
    return k;
}

std::vector<float> Smooth3DThread::neighbourValues() const
{
    std::vector<float> table(256 * 256);
    for (int c = 0; c < 256; ++c)
        for (int u = 0; u < 256; ++u)
            table[size_t(c) * 256 + size_t(u)] = float(std::abs(u - c)) < threshold ? float(u) : float(c);
    return table;
}

void Smooth3DThread::runSlice(int z, const std::vector<float>& table) const
{
    const int r = radius;
    const Index sy = dimX, sz = Index(dimX) * dimY;
    std::vector<Index> offsets;
    offsets.reserve(kernel.size());
    // Must follow the dz, dy, dx order of gaussianKernel3D, because offsets[k] is paired with
    // kernel[k]. The kernel must therefore hold exactly (2 * radius + 1)^3 weights.
    for (int dz = -r; dz <= r; ++dz)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                offsets.push_back(dz * sz + dy * sy + dx);
    const size_t taps = kernel.size();
    for (int y = y0; y < y1; ++y) {
        unsigned char* out = output + Index(z - bufferZ0) * sz + Index(y - y0) * sy - x0;
        const bool rowInside = z - r >= 0 && z + r < dimZ && y - r >= 0 && y + r < dimY;
        for (int x = x0; x < x1; ++x) {
            const Index centre = z * sz + y * sy + x;
            const unsigned char c = volume[centre];
            const float* t = table.data() + size_t(c) * 256;
            float s = 0.0f;
            // Away from the volume border every tap is readable, so the loop can skip the bounds
            // checks of the other branch. Both branches add the taps in the same order.
            if (rowInside && x - r >= 0 && x + r < dimX) {
                const unsigned char* p = volume + centre;
                for (size_t k = 0; k < taps; ++k)
                    s += kernel[k] * t[p[offsets[k]]];
            } else {
                size_t k = 0;
                for (int dz = -r; dz <= r; ++dz)
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx, ++k) {
                            const int xx = x + dx, yy = y + dy, zz = z + dz;
                            const bool inside =
                                xx >= 0 && xx < dimX && yy >= 0 && yy < dimY && zz >= 0 && zz < dimZ;
                            s += kernel[k] * (inside ? t[volume[centre + offsets[k]]] : float(c));
                        }
            }
            out[x] = clampedIntensity(s);
        }
    }
}

void Smooth3DThread::run() const
{
    const std::vector<float> table = neighbourValues();
    for (int z = zStart; z < zEnd; ++z)
        runSlice(z, table);
}

int sigmaSlabStart(int k, int n, int z0, int z1)
{
    // Slab k ends where slab k + 1 starts because both come from this formula, and k = n gives the
    // factor 1 and hence z1. Ten slices over 4 slabs start at 0, 2, 5 and 7. With more slabs than
    // slices some are empty.
    return z0 + int(float(k) / float(n) * float(z1 - z0));
}

bool sigmaFilterBox(const SigmaFilterRun& run)
{
    const VolumeU8& v = run.volume;
    if (!v.valid())
        return true;
    const VoxelBox b = run.box.clamped(v, 0);
    const int r = gaussianKernelRadius(run.fwhm);
    Smooth3DThread task{.volume = v.data, .dimX = v.dimX, .dimY = v.dimY, .dimZ = v.dimZ,
                        .x0 = b.xFrom, .x1 = b.xTo, .y0 = b.yFrom, .y1 = b.yTo, .zStart = 0, .zEnd = 0,
                        .radius = r, .bufferZ0 = b.zFrom, .threshold = run.threshold, .output = nullptr,
                        .kernel = gaussianKernel3D(r, gaussianSigma(run.fwhm))};
    if (b.xFrom >= b.xTo || b.yFrom >= b.yTo || b.zFrom >= b.zTo)
        return true;
    const Index sz = Index(v.dimX) * v.dimY;
    // Every voxel of the box is written before the copy reads it: no need to clear.
    const size_t outputSize =
        size_t(Index(b.zTo - b.zFrom + 1) * sz + Index(b.yTo - b.yFrom + 1) * v.dimX + (b.xTo - b.xFrom) + 1);
    const std::unique_ptr<unsigned char[]> output = std::make_unique_for_overwrite<unsigned char[]>(outputSize);
    task.output = output.get();
    // May run only after the last slice is filtered, since runSlice still reads the original
    // values from the same volume.
    auto copyBack = [&](int first, int end) {
        for (int z = b.zFrom + first; z < b.zFrom + end; ++z)
            for (int y = b.yFrom; y < b.yTo; ++y)
                std::copy_n(output.get() + Index(z - b.zFrom) * sz + Index(y - b.yFrom) * v.dimX, b.xTo - b.xFrom,
                            v.data + v.index(b.xFrom, y, z));
    };
    if (run.threads <= 1) {
        const std::vector<float> table = task.neighbourValues();
        for (int z = b.zFrom; z < b.zTo; ++z) {
            if (run.stopRequested && run.stopRequested())
                return false;
            task.runSlice(z, table);
        }
        copyBack(0, b.zTo - b.zFrom);
        return true;
    }
    const int n = run.threads;
    WorkerPool pool(n);
    pool.run(n, [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            Smooth3DThread slab = task;   // its own kernel copy
            slab.zStart = sigmaSlabStart(k, n, b.zFrom, b.zTo);
            slab.zEnd = sigmaSlabStart(k + 1, n, b.zFrom, b.zTo);
            slab.run();
        }
    });
    // With several threads the stop request is asked for once here, after the slabs are done and
    // before the volume is touched.
    if (run.stopRequested && run.stopRequested())
        return false;
    pool.run(b.zTo - b.zFrom, copyBack);
    return true;
}

void medianOutlierFilter(const VolumeU8& v, int k, const VoxelBox& box)
{
    // An odd negative k passes the remainder test, so k < 1 is needed as well.
    if (!v.valid() || k % 2 == 0 || k < 1)
        return;
    const VoxelBox b = box.clamped(v, 0);
    if (b.xFrom >= b.xTo || b.yFrom >= b.yTo || b.zFrom >= b.zTo)
        return;
    const int h = (k - 1) / 2;
    const int width = b.xTo - b.xFrom, height = b.yTo - b.yFrom;
    std::vector<unsigned char> out(size_t(width) * height * size_t(b.zTo - b.zFrom));
    std::vector<unsigned char> cube(size_t(k) * k * k);
    const size_t mid = (cube.size() - 1) / 2;
    size_t o = 0;
    for (int z = b.zFrom; z < b.zTo; ++z)
        for (int y = b.yFrom; y < b.yTo; ++y)
            for (int x = b.xFrom; x < b.xTo; ++x, ++o) {
                const unsigned char c = v.at(x, y, z);
                size_t i = 0;
                for (int dz = -h; dz <= h; ++dz)
                    for (int dy = -h; dy <= h; ++dy)
                        for (int dx = -h; dx <= h; ++dx)
                            cube[i++] = v.contains(x + dx, y + dy, z + dz) ? v.at(x + dx, y + dy, z + dz) : c;
                // Only position mid (13 of 0..26 for k = 3) needs its sorted value; the rest may
                // stay shuffled because the cube is refilled for the next voxel.
                std::nth_element(cube.begin(), cube.begin() + std::ptrdiff_t(mid), cube.end());
                const int m = cube[mid];
                out[o] = std::abs(int(c) - m) > 100 ? (unsigned char)m : c;
            }
    o = 0;
    for (int z = b.zFrom; z < b.zTo; ++z)
        for (int y = b.yFrom; y < b.yTo; ++y, o += size_t(width))
            std::copy_n(out.data() + o, width, v.data + v.index(b.xFrom, y, z));
}

void subtractVolumes(const unsigned char* a, const unsigned char* b, unsigned char* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // This is a plus the difference a - b, formed in int because it spans -255..510. For
        // example, 200 and 150 give 250, stored as 225, while 10 and 30 give -10, stored as 0.
        const int d = 2 * int(a[i]) - int(b[i]);
        out[i] = d < 1 ? 0 : d > 225 ? 225 : (unsigned char)d;
    }
}
