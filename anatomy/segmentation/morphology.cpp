/*
 * Grows, shrinks and cleans labelled regions of a byte volume in place, finds its connected
 * components and combines it with a mask. The neighbourhood operations read from a copy taken at
 * entry and write to the volume, so the result depends neither on scan order nor on how slabs are
 * split among threads. Erosion can record the voxels it took away in a marks array, which the undo
 * step later uses to restore those touching the remaining segment. Component labelling and the
 * largest-component filter share one run-based analysis. Volumes failing the validity check are
 * left as they are.
 */
#include "anatomy/segmentation/morphology.h"

#include "anatomy/segmentation/voxel_labels.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Runs work(zFirst, zEnd) over the slabs z0 .. z1 (inclusive), on the pool when given.
template <typename Work>
void forSlabs(int z0, int z1, WorkerPool* pool, Work work)
{
    // An empty range is dropped here, so work sees at least one slab. Ranges handed to work are
    // half open, and work may write just to its own slabs, as several may run at once.
    if (z1 < z0)
        return;
    const int n = z1 - z0 + 1;
    if (pool && pool->threads() > 1 && n > 1)
        pool->run(n, [&](int first, int end) { work(z0 + first, z0 + end); });
    else
        work(z0, z0 + n);
}

// Turns each offset into an index step: with 256 x 256 slices, (1, -1, 0) becomes -255 and (0, 0,
// 1) becomes 65536. The steps are right only where the whole ball stays inside the volume, since a
// step past a row's end would land in the next row.
std::vector<std::ptrdiff_t> linearOffsets(const std::vector<VoxelOffset>& ball, const VolumeU8& v)
{
    std::vector<std::ptrdiff_t> out;
    out.reserve(ball.size());
    for (const VoxelOffset& o : ball)
        out.push_back((std::ptrdiff_t(o.dz) * v.dimY + o.dy) * v.dimX + o.dx);
    return out;
}

// The ball pass shared by dilation and erosion: a voxel whose ball holds a
// voxel on the hit side of the threshold gets value.
void ballPass(const VolumeU8& volume, int value, int threshold, int radius, bool dilate, unsigned char* marks,
              int mark, WorkerPool* pool)
{
    if (!volume.valid() || radius < 0)
        return;
    // The margin keeps the ball inside the volume without a test per neighbour. Radius 2 gives m =
    // 3: each dimension needs at least 7 voxels, and the outer 3 layers stay unchanged.
    const int m = radius + 1;
    if (volume.dimX < 2 * m + 1 || volume.dimY < 2 * m + 1 || volume.dimZ < 2 * m + 1)
        return;
    // Without this copy a voxel just changed would count for its neighbours, and the region would
    // spread or shrink further along the scan direction.
    const std::vector<unsigned char> before(volume.data, volume.data + volume.voxels());
    const std::vector<std::ptrdiff_t> offsets = linearOffsets(ballOffsets(radius), volume);
    const auto byte = static_cast<unsigned char>(value & 0xff);
    const auto markByte = static_cast<unsigned char>(mark & 0xff);
    forSlabs(m, volume.dimZ - 1 - m, pool, [&](int zFirst, int zEnd) {
        for (int z = zFirst; z < zEnd; ++z)
            for (int y = m; y <= volume.dimY - 1 - m; ++y) {
                const size_t row = volume.index(0, y, z);
                for (int x = m; x <= volume.dimX - 1 - m; ++x) {
                    const size_t i = row + size_t(x);
                    const unsigned char* p = before.data() + i;
                    // The centre counts as well: dilation also overwrites voxels already at or
                    // above the threshold, and erosion those already below it, so their former
                    // intensities are lost.
                    bool hit = dilate ? *p >= threshold : *p < threshold;
                    for (size_t k = 0; !hit && k < offsets.size(); ++k)
                        hit = dilate ? p[offsets[k]] >= threshold : p[offsets[k]] < threshold;
                    if (!hit)
                        continue;
                    volume.data[i] = byte;
                    // Marks just voxels that were at or above the threshold before, meaning those
                    // erosion really took away. Other entries are not cleared, so the caller
                    // should prepare marks.
                    if (marks && *p >= threshold)
                        marks[i] = markByte;
                }
            }
    });
}

} // namespace

std::vector<VoxelOffset> ballOffsets(int radius)
{
    std::vector<VoxelOffset> ball;
    const float r = float(radius);
    // Radius 0 gives the centre alone, radius 1 the centre and its 6 face neighbours (an edge
    // neighbour is 1.41 away), radius 2 gives 33 offsets.
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dz = -radius; dz <= radius; ++dz)
                if (std::sqrt(float(dx * dx + dy * dy + dz * dz)) <= r)
                    ball.push_back({dx, dy, dz});
    return ball;
}

void dilateVolume(const VolumeU8& volume, int value, int threshold, int radius, WorkerPool* pool)
{
    ballPass(volume, value, threshold, radius, true, nullptr, 0, pool);
}

void erodeVolume(const VolumeU8& volume, int value, int threshold, int radius, unsigned char* marks, int mark,
                 WorkerPool* pool)
{
    ballPass(volume, value, threshold, radius, false, marks, mark, pool);
}

void undoErosionForSegment(const VolumeU8& volume, int value, const unsigned char* marks, int mark)
{
    // All 26 neighbours are read, so each dimension needs at least 3 voxels and the outermost
    // layer is never restored.
    if (!volume.valid() || !marks || volume.dimX < 3 || volume.dimY < 3 || volume.dimZ < 3)
        return;
    // Testing against the state at entry restores one layer per call; voxels restored now can
    // support others just in a later call.
    const std::vector<unsigned char> before(volume.data, volume.data + volume.voxels());
    const auto byte = static_cast<unsigned char>(value & 0xff);
    const std::ptrdiff_t sy = volume.dimX, sz = std::ptrdiff_t(volume.dimX) * volume.dimY;
    for (int z = 1; z < volume.dimZ - 1; ++z)
        for (int y = 1; y < volume.dimY - 1; ++y)
            for (int x = 1; x < volume.dimX - 1; ++x) {
                const size_t i = volume.index(x, y, z);
                // The mark is compared in full, while erosion stores its low byte, so it should
                // lie in 0..255 to match.
                if (marks[i] != mark || before[i] == byte)
                    continue;
                bool touches = false;
                for (int dz = -1; dz <= 1 && !touches; ++dz)
                    for (int dy = -1; dy <= 1 && !touches; ++dy)
                        for (int dx = -1; dx <= 1 && !touches; ++dx)
                            touches = before[size_t(std::ptrdiff_t(i) + dz * sz + dy * sy + dx)] == byte;
                if (touches)
                    volume.data[i] = byte;
            }
}

std::int64_t removeDilationMaxima(const VolumeU8& volume, int threshold, const VoxelBox& box, WorkerPool* pool)
{
    if (!volume.valid())
        return 0;
    // Every neighbour read below needs one voxel of space around the box.
    const VoxelBox b = box.clamped(volume, 1);
    if (b.empty())
        return 0;
    const std::vector<unsigned char> before(volume.data, volume.data + volume.voxels());
    const std::ptrdiff_t sy = volume.dimX, sz = std::ptrdiff_t(volume.dimX) * volume.dimY;
    // One counter per slab lets threads count without sharing; they are added up after all slabs
    // are done.
    std::vector<std::int64_t> removed(size_t(b.zTo - b.zFrom + 1), 0);
    forSlabs(b.zFrom, b.zTo, pool, [&](int zFirst, int zEnd) {
        for (int z = zFirst; z < zEnd; ++z)
            for (int y = b.yFrom; y <= b.yTo; ++y)
                for (int x = b.xFrom; x <= b.xTo; ++x) {
                    const size_t i = volume.index(x, y, z);
                    const int v = before[i];
                    if (v < threshold)
                        continue;
                    int largest = 0, zeros = 0;
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                if (!dx && !dy && !dz)
                                    continue;
                                const int n = before[size_t(std::ptrdiff_t(i) + dz * sz + dy * sy + dx)];
                                largest = std::max(largest, n);
                                zeros += n == 0 ? 1 : 0;
                            }
                    // Ties count as maxima, so adjoining voxels of equal value can all go in one
                    // call. The zero count protects the rim: a voxel of 12 whose neighbours reach
                    // at most 12 is removed with 4 zero neighbours but stays with 5.
                    if (v >= largest && zeros <= 4) {
                        volume.data[i] = 0;
                        ++removed[size_t(z - b.zFrom)];
                    }
                }
    });
    std::int64_t total = 0;
    for (std::int64_t n : removed)
        total += n;
    return total;
}

namespace {

// The 6-connected components of value as runs along x, joined by union-find
// with the earlier run as root, so components come in scan order of their
// first voxel.
struct ComponentRuns {
    struct Run {
        size_t start;   // index of the first voxel
        int x0, x1;     // inclusive
    };
    std::vector<Run> runs;
    std::vector<std::uint32_t> rowStart;   // first run of each row (y, z), one more at the end
    std::vector<std::uint32_t> parent;
    std::vector<int> number;               // component number of each root run (1, 2, ...)
    std::vector<std::int64_t> size;        // voxels of each component, by number
    int largest = -1;                      // first of the largest, or -1 when value does not occur

    // Shortens the path while walking it by pointing runs at their grandparent, so later lookups
    // are quicker. It therefore changes parent even on a plain query.
    std::uint32_t find(std::uint32_t r)
    {
        while (parent[r] != r) {
            parent[r] = parent[parent[r]];
            r = parent[r];
        }
        return r;
    }
    void join(std::uint32_t a, std::uint32_t b)
    {
        a = find(a);
        b = find(b);
        // The smaller index always becomes the root, so a component's root is its first run in
        // scan order. The numbering pass relies on this.
        if (a < b)
            parent[b] = a;
        else if (b < a)
            parent[a] = b;
    }
    // Joins the runs of two rows that share an x.
    void joinRows(size_t rowA, size_t rowB)
    {
        // Sweeps both rows once, which works because the runs of a row are sorted and do not
        // overlap. For runs 0..4 and 8..9 against 3..8, both pairs share an x and all three end up
        // in one component.
        std::uint32_t i = rowStart[rowA], j = rowStart[rowB];
        const std::uint32_t iEnd = rowStart[rowA + 1], jEnd = rowStart[rowB + 1];
        while (i < iEnd && j < jEnd) {
            if (runs[i].x1 >= runs[j].x0 && runs[j].x1 >= runs[i].x0)
                join(i, j);
            // The run that ends first cannot meet anything further in the other row, so it is the
            // one to leave behind.
            if (runs[i].x1 < runs[j].x1)
                ++i;
            else
                ++j;
        }
    }

    ComponentRuns(const VolumeU8& v, int value)
    {
        const size_t rows = size_t(v.dimY) * size_t(v.dimZ);
        rowStart.resize(rows + 1);
        // Compared as an int, so a value outside 0..255 matches no voxel.
        const int target = value;
        for (size_t r = 0; r < rows; ++r) {
            rowStart[r] = std::uint32_t(runs.size());
            const size_t base = r * size_t(v.dimX);
            const unsigned char* row = v.data + base;
            for (int x = 0; x < v.dimX;) {
                if (row[x] != target) {
                    ++x;
                    continue;
                }
                const int x0 = x;
                while (x < v.dimX && row[x] == target)
                    ++x;
                // Runs end at the row's end even if the next row starts with the value, because
                // those voxels are not neighbours in space.
                runs.push_back({base + size_t(x0), x0, x - 1});
            }
        }
        // The closing entry lets the last row be read as rowStart[r] to rowStart[r + 1] like any
        // other.
        rowStart[rows] = std::uint32_t(runs.size());
        parent.resize(runs.size());
        for (std::uint32_t i = 0; i < parent.size(); ++i)
            parent[i] = i;
        for (int z = 0; z < v.dimZ; ++z)
            for (int y = 0; y < v.dimY; ++y) {
                // Looking back one row in y and one slice in z is enough, as each pair of adjacent
                // rows is met once; neighbours along x already share a run.
                const size_t r = size_t(z) * size_t(v.dimY) + size_t(y);
                if (y > 0)
                    joinRows(r - 1, r);
                if (z > 0)
                    joinRows(r - size_t(v.dimY), r);
            }
        number.assign(runs.size(), 0);
        // Entry 0 is a placeholder, so component numbers index size directly and 0 stays free for
        // background.
        size.assign(1, 0);
        std::int64_t best = 0;
        for (std::uint32_t i = 0; i < runs.size(); ++i) {
            const std::uint32_t root = find(i);
            // A root comes before all other runs of its component, so its number exists by the
            // time they look it up.
            if (root == i) {
                number[i] = int(size.size());
                size.push_back(0);
            }
            const int n = number[root];
            size[size_t(n)] += runs[i].x1 - runs[i].x0 + 1;
        }
        // The strict comparison keeps the earliest component when sizes are equal.
        for (size_t n = 1; n < size.size(); ++n)
            if (size[n] > best) {
                best = size[n];
                largest = int(n);
            }
    }
    int numberOf(std::uint32_t run) { return number[find(run)]; }
};

} // namespace

int labelComponents(const VolumeU8& volume, std::int32_t* labels, int value)
{
    if (!volume.valid() || !labels)
        return -1;
    ComponentRuns c(volume, value);
    // labels needs one entry per voxel. If the value does not occur, they all end up 0 and -1 is
    // returned.
    std::fill(labels, labels + volume.voxels(), 0);
    for (std::uint32_t i = 0; i < c.runs.size(); ++i) {
        const int n = c.numberOf(i);
        std::fill(labels + c.runs[i].start, labels + c.runs[i].start + size_t(c.runs[i].x1 - c.runs[i].x0 + 1), n);
    }
    return c.largest;
}

std::int64_t keepLargestComponent(const VolumeU8& volume, int value)
{
    if (!volume.valid())
        return -1;
    ComponentRuns c(volume, value);
    // Tested before anything is cleared, so a volume without the value keeps its contents.
    if (c.largest < 0)
        return -1;
    const auto byte = static_cast<unsigned char>(value & 0xff);
    // The runs hold all positions needed, so the whole volume can be wiped and the winner painted
    // back. Voxels of other values are cleared too.
    std::fill(volume.data, volume.data + volume.voxels(), 0);
    for (std::uint32_t i = 0; i < c.runs.size(); ++i)
        if (c.numberOf(i) == c.largest)
            std::fill(volume.data + c.runs[i].start,
                      volume.data + c.runs[i].start + size_t(c.runs[i].x1 - c.runs[i].x0 + 1), byte);
    return c.size[size_t(c.largest)];
}

void combineWithMask(const PlacedVolume& anatomy, const PlacedVolume& mask, int low, int high, bool intersect)
{
    const VolumeU8& a = anatomy.volume;
    const VolumeU8& m = mask.volume;
    if (!a.valid() || !m.valid())
        return;
    // Both offsets refer to one common space, so the shift maps anatomy to mask coordinates:
    // offsets 10 and 30 give -20, and anatomy x = 25 reads mask x = 5.
    const int sx = anatomy.offset[0] - mask.offset[0];
    const int sy = anatomy.offset[1] - mask.offset[1];
    const int sz = anatomy.offset[2] - mask.offset[2];
    for (int z = 0; z < a.dimZ; ++z)
        for (int y = 0; y < a.dimY; ++y)
            for (int x = 0; x < a.dimX; ++x) {
                const int mx = x + sx, my = y + sy, mz = z + sz;
                // Outside the mask the value is taken as 0. If low..high includes 0, intersecting
                // keeps those voxels, and the other mode writes 0 into them.
                const int mv = m.contains(mx, my, mz) ? m.at(mx, my, mz) : 0;
                const bool inRange = mv >= low && mv <= high;
                // Intersecting keeps the anatomy's own intensity where the mask is in range and
                // clears the rest; otherwise the mask's values are copied over the anatomy, which
                // stays unchanged elsewhere.
                if (intersect && !inRange)
                    a.at(x, y, z) = 0;
                else if (!intersect && inRange)
                    a.at(x, y, z) = static_cast<unsigned char>(mv);
            }
}
