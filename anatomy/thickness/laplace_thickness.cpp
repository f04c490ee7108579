/*
 * Measures grey matter thickness in one pass through five stages, each feeding the next. The grey
 * voxels become a sorted index list, and a neighbour table over that list lets the sweeps relax
 * the potential without touching the volume. The result is written into box-shaped maps, gradients
 * are derived from it, and PathTracer then follows those gradients from each grey voxel in both
 * directions. Threads share the maps but write separate cells, so the order of the stages is what
 * keeps the data consistent. The caller's result is emptied at the start and filled by the last
 * step alone.
 */
#include "anatomy/thickness/laplace_thickness.h"

#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <climits>
#include <cmath>
#include <new>

namespace {

constexpr int kSweeps = 200;
// Caps one pass. With the step of 0.1 / scale voxels, 1000 steps cover 100 / scale voxels, which
// is 100 in the units of the voxel size.
constexpr int kMaxPathSteps = 1000;
constexpr int kProgressEvery = 1000;
constexpr int kSweepChunk = 8192;  // grey voxels a worker takes at a time

struct Point {
    float x, y, z;
};

// One path measurement over the finished maps.
class PathTracer
{
public:
    // Keeps a reference to the box and raw pointers into the map vectors, so the maps must stay
    // alive, unmoved and at the same size while paths are traced.
    PathTracer(const LaplaceThicknessMaps& m, float step, bool trilinear)
        : m_box(m.box), m_gx(m.maps[kGradientX].data()), m_gy(m.maps[kGradientY].data()),
          m_gz(m.maps[kGradientZ].data()), m_f(m.maps[kLaplaceSmoothed].data()), m_step(step),
          m_trilinear(trilinear), m_sy(size_t(m.box.nx())), m_sz(size_t(m.box.nx()) * size_t(m.box.ny()))
    {
    }

    // Path length in voxels through (x, y, z); 0 when no complete path.
    float lengthAt(int x, int y, int z) const
    {
        // Both passes start from the gradient stored at the voxel itself. A zero gradient there
        // leaves the point standing still, so no boundary is met and the result is 0.
        const size_t at = m_box.index(x, y, z);
        const Point g0{m_gx[at], m_gy[at], m_gz[at]};
        float length = 0.0f;
        // Pass 1 heads for the white matter, pass 2 for the outside.
        for (int pass = 0; pass < 2; ++pass) {
            // The gradient points to higher potential, that is towards white matter at 150;
            // reversing it leads down to the outside at 50.
            const float sign = pass == 0 ? 1.0f : -1.0f;
            Point d{sign * g0.x, sign * g0.y, sign * g0.z};
            Point p{float(x), float(y), float(z)};
            bool reached = false;
            for (int s = 0; s < kMaxPathSteps && !reached; ++s) {
                p.x = p.x + m_step * d.x;
                p.y = p.y + m_step * d.y;
                p.z = p.z + m_step * d.z;
                // Outside the inner box nothing may be looked up and no length is added. The
                // direction stays as it was, and a straight line that left a box cannot enter it
                // again, so such a pass uses up its steps and the voxel gets 0.
                if (!insideInner(p))
                    continue;
                // Counted before the boundary test, so the step that lands on the boundary is part
                // of the length. Both passes add to the same sum.
                length = length + m_step;
                if (!m_trilinear) {
                    // Truncation picks the voxel at the lower corner, not the nearest one: 12.9
                    // reads voxel 12.
                    const size_t v = m_box.index(int(p.x), int(p.y), int(p.z));
                    const float f = m_f[v];
                    // White and outside voxels hold exactly 150 and 50 in the map, so these limits
                    // are met as soon as the point enters one of them.
                    if (pass == 0 ? f >= 150.0f : f <= 50.0f) {
                        reached = true;
                        break;
                    }
                    d = {sign * m_gx[v], sign * m_gy[v], sign * m_gz[v]};
                    continue;
                }
                const Corners c = cornersOf(p);
                const float f = c.sample(m_f);
                // Interpolated values blend gradually into the boundary voxels, so the limits lie
                // inside the range, 37.5 on either side of the grey start value 100.
                if (pass == 0 ? f >= 137.5f : f <= 62.5f) {
                    reached = true;
                    break;
                }
                const float gx = c.sample(m_gx), gy = c.sample(m_gy), gz = c.sample(m_gz);
                const float len2 = gx * gx + gy * gy + gz * gz;
                // An interpolated gradient shorter than 0.01 gives no usable direction. The whole
                // measurement is dropped, including what the first pass has already added.
                if (len2 < 0.0001f)
                    return 0.0f;
                const float len = std::sqrt(len2);
                // Mixing unit vectors shortens them, so the direction is brought back to length 1;
                // otherwise a step would cover less than the m_step added to the length.
                d = {sign * (gx / len), sign * (gy / len), sign * (gz / len)};
            }
            if (!reached)
                return 0.0f;
        }
        return length > 0.0f ? length : 0.0f;
    }

private:
    // The lower corner of a cell and the position within it as fractions from 0 up to 1. One set
    // serves the potential and the three gradients, because all maps share the same layout.
    struct Corners {
        size_t base;
        size_t sy, sz;
        float fx, fy, fz;
        float sample(const float* m) const
        {
            const float* q = m + base;
            // Interpolates along x on four edges, then along y, then z. With fx 0.25 between 100
            // and 150 an edge gives 112.5.
            const float x00 = q[0] + fx * (q[1] - q[0]);
            const float x10 = q[sy] + fx * (q[sy + 1] - q[sy]);
            const float x01 = q[sz] + fx * (q[sz + 1] - q[sz]);
            const float x11 = q[sz + sy] + fx * (q[sz + sy + 1] - q[sz + sy]);
            const float y0 = x00 + fy * (x10 - x00);
            const float y1 = x01 + fy * (x11 - x01);
            return y0 + fz * (y1 - y0);
        }
    };

    // The cells whose gradients are defined: start + 1 <= p < end - 1.
    bool insideInner(const Point& p) const
    {
        // The upper limit also protects the interpolation: p.x below xEnd - 1 means that the
        // corner at floor(p.x) + 1 is still a voxel of the box.
        return p.x >= float(m_box.xStart + 1) && p.x < float(m_box.xEnd - 1) && p.y >= float(m_box.yStart + 1) &&
               p.y < float(m_box.yEnd - 1) && p.z >= float(m_box.zStart + 1) && p.z < float(m_box.zEnd - 1);
    }
    Corners cornersOf(const Point& p) const
    {
        const float cx = std::floor(p.x), cy = std::floor(p.y), cz = std::floor(p.z);
        return {m_box.index(int(cx), int(cy), int(cz)), m_sy, m_sz, p.x - cx, p.y - cy, p.z - cz};
    }

    const LaplaceBox& m_box;
    const float* m_gx;
    const float* m_gy;
    const float* m_gz;
    const float* m_f;
    float m_step;
    bool m_trilinear;
    size_t m_sy, m_sz;
};

bool stopped(const LaplaceProgress& progress, int value)
{
    // An empty progress function counts as "go on".
    return progress && progress(value);
}

}  // namespace

LaplaceStatus measureLaplaceThickness(const VolumeU8& volume, float voxelSizeX, bool trilinear, WorkerPool* pool,
                                      const LaplaceProgress& progress, LaplaceThicknessMaps& out)
{
    out = LaplaceThicknessMaps{};
    // With two outer layers on each side, 5 is the smallest extent that leaves a voxel to measure,
    // the one at index 2.
    if (!volume.valid() || volume.dimX < 5 || volume.dimY < 5 || volume.dimZ < 5)
        return LaplaceStatus::NoGreyMatter;
    const int dx = volume.dimX, dy = volume.dimY, dz = volume.dimZ;
    const size_t sy = size_t(dx), sz = size_t(dx) * size_t(dy);

    // Grey matter inside the two outer layers, in volume order.
    std::vector<size_t> grey;
    // Starts inverted, so the first grey voxel sets both ends of each axis. Until the widening
    // below, the ends are the last grey indices themselves.
    LaplaceBox box{INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN};
    try {
        grey.reserve(100000);
        for (int z = 2; z < dz - 2; ++z)
            for (int y = 2; y < dy - 2; ++y) {
                const size_t row = size_t(z) * sz + size_t(y) * sy;
                for (int x = 2; x < dx - 2; ++x) {
                    if (thicknessClassOf(volume.data[row + size_t(x)]) != 100)
                        continue;
                    grey.push_back(row + size_t(x));
                    box.xStart = std::min(box.xStart, x), box.xEnd = std::max(box.xEnd, x);
                    box.yStart = std::min(box.yStart, y), box.yEnd = std::max(box.yEnd, y);
                    box.zStart = std::min(box.zStart, z), box.zEnd = std::max(box.zEnd, z);
                }
            }
    } catch (const std::bad_alloc&) {
        return LaplaceStatus::NoMemoryForList;
    }
    if (grey.empty())
        return LaplaceStatus::NoGreyMatter;
    // Slots are stored as int and two fixed ones follow the list, so n + 2 has to fit into an int.
    if (grey.size() > size_t(INT_MAX) - 2)
        return LaplaceStatus::NoMemoryForList;
    const int n = int(grey.size());
    // The box: widened by 2, kept 2 voxels from the faces.
    box.xStart = std::max(box.xStart - 2, 2), box.xEnd = std::min(box.xEnd + 2, dx - 2);
    // Grey from 10 to 20 along an axis of 100 gives 8 and 22, so the box holds voxels 8 to 21.
    // Grey at index 2 keeps the start at 2.
    box.yStart = std::max(box.yStart - 2, 2), box.yEnd = std::min(box.yEnd + 2, dy - 2);
    box.zStart = std::max(box.zStart - 2, 2), box.zEnd = std::min(box.zEnd + 2, dz - 2);

    // The relaxation works on the grey voxels alone: their values in list
    // order, two fixed slots (50 and 150) behind them, and for every voxel
    // the slots of its six face neighbours. A sweep gathers from one such
    // array into the other, so it stays in cache and splits over the pool.
    std::vector<float> current, next;
    std::vector<std::array<int, 6>> neighbours;
    LaplaceThicknessMaps maps;
    try {
        current.assign(size_t(n) + 2, 100.0f);
        next.assign(size_t(n) + 2, 100.0f);
        neighbours.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return LaplaceStatus::NoMemoryForLaplace;
    }
    const int outsideSlot = n, whiteSlot = n + 1;
    // Sweeps write slots 0 to n - 1 alone and the two arrays change roles after each sweep, so
    // both need the boundary values.
    current[size_t(outsideSlot)] = next[size_t(outsideSlot)] = 50.0f;
    current[size_t(whiteSlot)] = next[size_t(whiteSlot)] = 150.0f;
    // The fixed slot of a voxel outside the list: the outer two layers are outside.
    auto fixedSlot = [&](size_t c) {
        const int z = int(c / sz), y = int((c % sz) / sy), x = int(c % sy);
        // Tested before the class, because a grey or white voxel in these layers still counts as
        // outside. Further in, a voxel that is not in the list can only be white or outside.
        if (x < 2 || y < 2 || z < 2 || x >= dx - 2 || y >= dy - 2 || z >= dz - 2)
            return outsideSlot;
        return thicknessClassOf(volume.data[c]) == 150 ? whiteSlot : outsideSlot;
    };
    // The list is in volume order, so the neighbours along one offset come in
    // increasing order too: one merge walk per offset finds them.
    const std::ptrdiff_t offsets[6] = {-1, 1, -std::ptrdiff_t(sy), std::ptrdiff_t(sy), -std::ptrdiff_t(sz),
                                       std::ptrdiff_t(sz)};
    runOnPool(pool, n, [&](int first, int end) {
        // An empty range must leave here, since grey[first] is read to find the start of the walk.
        if (first >= end)
            return;
        for (int k = 0; k < 6; ++k) {
            const std::ptrdiff_t o = offsets[k];
            // Each range finds its own starting place, so ranges do not depend on each other. With
            // sy 10 and grey {244, 245, 254}, offset +10 sends 244 to slot 2, while 245 looks for
            // 255, finds nothing and gets a fixed slot.
            size_t j = size_t(std::lower_bound(grey.begin(), grey.end(), size_t(std::ptrdiff_t(grey[size_t(first)]) + o)) -
                              grey.begin());
            for (int i = first; i < end; ++i) {
                const size_t target = size_t(std::ptrdiff_t(grey[size_t(i)]) + o);
                while (j < grey.size() && grey[j] < target)
                    ++j;
                neighbours[size_t(i)][size_t(k)] = j < grey.size() && grey[j] == target ? int(j) : fixedSlot(target);
            }
        }
    });

    // Jacobi sweeps: all new values from the previous sweep.
    const int threads = pool ? std::max(1, pool->threads()) : 1;
    // Rounds up: 20000 voxels make 3 chunks, the last one covering 16384 to 19999.
    const int chunks = (n + kSweepChunk - 1) / kSweepChunk;
    for (int s = 0; s < kSweeps; ++s) {
        // Runs from 10 at the first sweep to 79 at the last (199 / 200 * 70 + 10 = 79.65, cut to
        // 79).
        if (stopped(progress, int(double(s) / double(kSweeps) * 70.0 + 10.0)))
            return LaplaceStatus::Stopped;
        // Chunks are taken one at a time, so a thread that waits for a
        // processor holds up one chunk, not a fixed share of the sweep.
        std::atomic<int> nextChunk{0};
        // Ignores its two arguments: a thread's share is whatever it draws from the counter. Each
        // chunk number is handed out once, so no two threads write the same slot.
        const auto sweep = [&](int, int) {
            const float* f = current.data();
            float* to = next.data();
            for (int c = nextChunk++; c < chunks; c = nextChunk++)
                for (int i = c * kSweepChunk, end = std::min(n, i + kSweepChunk); i < end; ++i) {
                    const std::array<int, 6>& nb = neighbours[size_t(i)];
                    to[i] = (f[nb[0]] + f[nb[1]] + f[nb[2]] + f[nb[3]] + f[nb[4]] + f[nb[5]]) / 6.0f;
                }
        };
        // A list this short fits into a single chunk, so there is nothing to share out. On the
        // other branch, the swap below relies on run returning only after the threads have
        // finished.
        if (pool && n > 4096)
            pool->run(threads, sweep);
        else
            sweep(0, 1);
        // Makes the new values the input of the next sweep; after the last sweep the result is in
        // current.
        current.swap(next);
    }
    next = {};
    neighbours = {};

    const int nx = box.nx(), ny = box.ny(), nz = box.nz();
    try {
        // The zeros matter later: border gradients and voxels without a measured path are never
        // written and keep them.
        for (std::vector<float>& m : maps.maps)
            m.assign(box.voxels(), 0.0f);
    } catch (const std::bad_alloc&) {
        return LaplaceStatus::NoMemoryForLaplace;
    }
    maps.box = box;
    maps.greyMatterVoxels = n;
    // The potential over the box: the class values (the box lies inside the
    // outer layers), then the relaxed grey voxels.
    float* f = maps.maps[kLaplaceSmoothed].data();
    runOnPool(pool, nz, [&](int first, int end) {
        for (int k = first; k < end; ++k)
            for (int j = 0; j < ny; ++j) {
                const unsigned char* from = volume.data + size_t(box.zStart + k) * sz + size_t(box.yStart + j) * sy +
                                            size_t(box.xStart);
                float* row = f + (size_t(k) * size_t(ny) + size_t(j)) * size_t(nx);
                for (int i = 0; i < nx; ++i)
                    row[i] = float(thicknessClassOf(from[i]));
            }
    }, 0);
    // Must follow the class fill, which puts a flat 100 into the grey cells that are replaced
    // here. List entries are distinct voxels, so ranges write different cells.
    runOnPool(pool, n, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const size_t c = grey[size_t(i)];
            f[box.index(int(c % sy), int((c % sz) / sy), int(c / sz))] = current[size_t(i)];
        }
    });
    current = {};

    // Normalised central differences; the outer layer of the box keeps 0.
    const size_t my = size_t(nx), mz = size_t(nx) * size_t(ny);
    runOnPool(pool, nz, [&](int first, int end) {
        // Clips each thread's slices to the interior, because c - mz and c + mz would leave the
        // box on its first and last slice.
        for (int k = std::max(first, 1); k < std::min(end, nz - 1); ++k)
            for (int j = 1; j < ny - 1; ++j)
                for (int i = 1; i < nx - 1; ++i) {
                    const size_t c = size_t(k) * mz + size_t(j) * my + size_t(i);
                    float gx = 0.5f * (f[c + 1] - f[c - 1]);
                    float gy = 0.5f * (f[c + my] - f[c - my]);
                    float gz = 0.5f * (f[c + mz] - f[c - mz]);
                    const float len2 = gx * gx + gy * gy + gz * gz;
                    // Flat regions, such as the inside of white matter, have no direction and
                    // would divide by zero. The limit corresponds to a gradient length of 0.001.
                    if (len2 < 0.000001f) {
                        gx = gy = gz = 0.0f;
                    } else {
                        const float len = std::sqrt(len2);
                        gx = gx / len, gy = gy / len, gz = gz / len;
                    }
                    maps.maps[kGradientX][c] = gx;
                    maps.maps[kGradientY][c] = gy;
                    maps.maps[kGradientZ][c] = gz;
                }
    }, 0);

    // Paths, a block of 1000 voxels per thread between two progress calls.
    const float scale = voxelSizeX > 0.0f ? voxelSizeX : 1.0f;
    const float step = 0.1f / scale;
    const PathTracer tracer(maps, step, trilinear);
    float* thickness = maps.maps[kCorticalThickness].data();
    const int block = kProgressEvery * threads;
    for (int from = 0; from < n; from += block) {
        if (stopped(progress, int(double(from) / double(n) * 20.0 + 79.0)))
            return LaplaceStatus::Stopped;
        const int count = std::min(block, n - from);
        // Ranges count from 0 within the block, hence the added from. With 4 threads a block has
        // 4000 voxels, and a stop request is noticed between blocks only.
        runOnPool(pool, count, [&](int first, int end) {
            for (int i = from + first; i < from + end; ++i) {
                const size_t c = grey[size_t(i)];
                const int z = int(c / sz), y = int((c % sz) / sy), x = int(c % sy);
                const float length = tracer.lengthAt(x, y, z);
                if (length > 0.0f)
                    thickness[box.index(x, y, z)] = scale * length;
            }
        }, 0);
    }
    // Comes last, since tracer and thickness point into maps, and since a stopped run must not
    // hand out partial maps.
    out = std::move(maps);
    return LaplaceStatus::Done;
}
