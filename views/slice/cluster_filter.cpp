/*
 * Decides which supra-threshold map voxels hang together over voxel faces and whether such a
 * cluster is large enough. The work is done in two ways that must agree on joinsCluster: prepare
 * labels whole volumes at once for the maps with the cluster check on, so that later lookups only
 * read a label and a size, while the two free functions at the end grow one cluster from a seed
 * and can store its voxels. Lookups answer from the last prepare, so it has to run again after a
 * change of maps, thresholds or anatomy. The growing functions share the mark, stack and visited
 * lists of ClusterTables and rely on all marks being zero between calls.
 */
#include "views/slice/cluster_filter.h"

#include "foundation/feedback.h"
#include "maps/map_type.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

// Tests one value against the lower threshold for the signs that are shown. With a threshold of 2,
// the value -2.5 joins only when negative values are shown. Negatives need a threshold above zero,
// since otherwise -v >= 0 would let the value 0 in through the negative side too.
bool joinsCluster(float v, float threshMin, const MapDisplay& display)
{
    // Only the fraction of a cross-correlation value is compared; trunc keeps the sign, so 3.45 is
    // tested as 0.45 and -3.45 as -0.45.
    if (display.currentMapType == kMapTypeCrossCorrelation)
        v -= std::trunc(v);
    return (display.showPositive && v >= threshMin) || (display.showNegative && threshMin > 0.0f && -v >= threshMin);
}

namespace {

const QString kNoMemory = QStringLiteral("ERROR: Insufficient memory!");

}  // namespace

// Gives -1 both outside the labelled box and for a voxel inside it that belongs to no cluster, so
// callers need no range check. An empty box has an upper bound below its lower one and therefore
// also yields -1, without touching the label array.
int MapClusterMasks::Labels::labelAt(int x, int y, int z) const
{
    if (x < x0 || x > x1 || y < y0 || y > y1 || z < z0 || z > z1)
        return -1;
    const std::size_t nx = std::size_t(x1 - x0 + 1), ny = std::size_t(y1 - y0 + 1);
    // Labels lie x fastest, then y, then z. In a box starting at (1, 1, 1) with nx = 10 and ny =
    // 5, voxel (3, 2, 2) is entry (1 * 5 + 1) * 10 + 2 = 62.
    return label[(std::size_t(z - z0) * ny + std::size_t(y - y0)) * nx + std::size_t(x - x0)];
}

const MapClusterMasks::Labels* MapClusterMasks::labelsOf(int map) const
{
    for (const Labels& l : m_maps)
        if (l.map == map)
            return &l;
    return nullptr;
}

// Labels the shown maps that have the cluster check on. It returns true with no labels when there
// is no anatomy or map data, and false only when memory runs out.
bool MapClusterMasks::prepare(const MapStoreAR& store, const MapDisplay& display, const VolumeRef& anatomy)
{
    // The old label sets move to the spare list so that their buffers can be used again; a rebuild
    // with unchanged sizes then allocates no new label arrays.
    for (Labels& l : m_maps)
        m_spare.push_back(std::move(l));
    m_maps.clear();
    if (!anatomy.isValid() || !mapStoreHasData(store))
        return true;
    // The stored count may exceed the list of shown maps, so the smaller of the two limits the
    // loop.
    const int shown = std::min<int>(store.vmpNrOfShownMaps, int(store.vmpShownMaps.size()));
    try {
        for (int j = 0; j < shown; ++j) {
            const int m = store.vmpShownMaps[size_t(j)];
            // The labelsOf test skips a map listed twice, which would otherwise be labelled again
            // for nothing.
            if (m < 0 || size_t(m) >= store.VMPs.size() || !store.VMPs[size_t(m)].vmpClusterCheck || labelsOf(m))
                continue;
            const VolumeMapAR& map = store.VMPs[size_t(m)];
            Labels l;
            if (!m_spare.empty()) {
                l = std::move(m_spare.back());
                m_spare.pop_back();
                // The sizes of the previous use must go, because new cluster numbers are taken
                // from the length of this list.
                l.size.clear();
            }
            l.map = m;
            l.minimumSize = map.vmpClusterSize;
            // Index 0 of an axis is never entered; outside the box a voxel
            // (value 0) joins only when 0 passes the threshold.
            l.x0 = 1, l.y0 = 1, l.z0 = 1;
            l.x1 = anatomy.dimX - 1, l.y1 = anatomy.dimY - 1, l.z1 = anatomy.dimZ - 1;
            // When 0 itself passes, for instance with threshold 0 and positives shown, voxels
            // outside the map's box join as well and the whole anatomy has to be labelled.
            // Otherwise the box is cut down to the part both volumes share, which may be empty.
            if (!joinsCluster(0.0f, map.vmpThreshMin, display)) {
                l.x0 = std::max(l.x0, store.vmpXStart), l.x1 = std::min(l.x1, store.vmpXEnd);
                l.y0 = std::max(l.y0, store.vmpYStart), l.y1 = std::min(l.y1, store.vmpYEnd);
                l.z0 = std::max(l.z0, store.vmpZStart), l.z1 = std::min(l.z1, store.vmpZEnd);
            }
            if (l.x1 >= l.x0 && l.y1 >= l.y0 && l.z1 >= l.z0) {
                const std::int64_t nx = l.x1 - l.x0 + 1, ny = l.y1 - l.y0 + 1, nz = l.z1 - l.z0 + 1;
                // Labels, run indices and sizes are 32-bit, so a region with more voxels than they
                // can count is handled like a failed allocation. The product is formed in 64 bits
                // to keep this test itself from overflowing.
                if (nx * ny * nz >= std::int64_t(INT32_MAX))
                    throw std::bad_alloc();
                // Every entry is written by the pass below.
                if (l.capacity < size_t(nx * ny * nz)) {
                    // The old buffer is released before the larger one is requested, so the two
                    // never occupy memory together.
                    l.label.reset();
                    l.label = std::make_unique_for_overwrite<std::int32_t[]>(size_t(nx * ny * nz));
                    l.capacity = size_t(nx * ny * nz);
                }
                // Runs of joinable voxels row by row, each run united with the
                // runs it overlaps in the row above and the plane behind; then
                // every run takes the number of its set's first run. A set's
                // root is its first run (the smaller index always wins), so
                // clusters are numbered in the order of their first voxel.
                const std::vector<float>& data = map.vmpData;
                const std::int64_t bx = store.vmpXEnd - store.vmpXStart + 1, by = store.vmpYEnd - store.vmpYStart + 1;
                // Values may be read straight from the array only if it holds the full box and the
                // region's columns all lie within it. Rows are checked separately below, since the
                // region can still reach beyond the box in y or z.
                const bool direct = std::int64_t(data.size()) >= bx * by * (store.vmpZEnd - store.vmpZStart + 1) &&
                                    l.x0 >= store.vmpXStart && l.x1 <= store.vmpXEnd;
                const float thr = map.vmpThreshMin;
                const bool crossCorrelation = display.currentMapType == kMapTypeCrossCorrelation;
                const bool pos = display.showPositive, neg = display.showNegative && thr > 0.0f;
                // This is joinsCluster with its settings read once, ahead of the voxel loops. The
                // two must stay equal, or the labels would differ from the clusters grown from a
                // seed.
                auto joins = [=](float v) {
                    if (crossCorrelation)
                        v -= std::trunc(v);
                    return (pos && v >= thr) || (neg && -v >= thr);
                };
                struct Run {
                    std::int32_t x0, x1;   // region columns, end exclusive
                    std::int32_t parent;   // a run of the same set, never a later one
                };
                std::vector<Run> runs;
                // Entry r is the first run of row r and entry r + 1 its end, so the extra last
                // entry closes the final row. Rows without runs have both equal.
                std::vector<std::int32_t> firstRun(static_cast<size_t>(ny * nz + 1), 0);   // per row of the region
                std::vector<std::uint8_t> on(static_cast<size_t>(nx));
                const auto root = [&runs](std::int32_t r) {
                    while (runs[size_t(r)].parent != r) {
                        runs[size_t(r)].parent = runs[size_t(runs[size_t(r)].parent)].parent;   // path halving
                        r = runs[size_t(r)].parent;
                    }
                    return r;
                };
                // Unites the overlapping runs of two rows (run ranges a0..a1, b0..b1).
                const auto meet = [&](std::int32_t a0, std::int32_t a1, std::int32_t b0, std::int32_t b1) {
                    // Both run lists are sorted by column, so one sweep finds every overlap. Ends
                    // are exclusive: [1, 3) and [2, 5) share column 2 and are united, while [1, 3)
                    // and [3, 5) touch only diagonally and stay apart.
                    while (a0 < a1 && b0 < b1) {
                        const Run &ra = runs[size_t(a0)], &rb = runs[size_t(b0)];
                        if (ra.x0 < rb.x1 && rb.x0 < ra.x1) {
                            const std::int32_t p = root(a0), q = root(b0);
                            if (p < q)
                                runs[size_t(q)].parent = p;
                            else if (q < p)
                                runs[size_t(p)].parent = q;
                        }
                        // The run that ends first cannot meet anything further in the other row;
                        // the longer one stays, as it may overlap the next run too.
                        if (ra.x1 <= rb.x1)
                            ++a0;
                        else
                            ++b0;
                    }
                };
                std::int32_t row = 0;
                for (int z = l.z0; z <= l.z1; ++z)
                    for (int y = l.y0; y <= l.y1; ++y, ++row) {
                        // A voxel whose anatomical byte is 255 joins no cluster, whatever its map
                        // value; the row pointer lets all three loops below test this.
                        const std::uint8_t* a = anatomy.voxels + anatomy.index(l.x0, y, z);
                        const bool rowInBox = direct && y >= store.vmpYStart && y <= store.vmpYEnd &&
                                              z >= store.vmpZStart && z <= store.vmpZEnd;
                        if (rowInBox) {
                            const float* values = data.data() + ((z - store.vmpZStart) * by + (y - store.vmpYStart)) * bx +
                                                  (l.x0 - store.vmpXStart);
                            if (crossCorrelation) {
                                for (std::int64_t x = 0; x < nx; ++x)
                                    on[size_t(x)] = a[x] != 255 && joins(values[x]);
                            } else {
                                // joins without branches: the flags of a noisy map are not predictable
                                for (std::int64_t x = 0; x < nx; ++x) {
                                    const float v = values[x];
                                    // The flags must be exactly 0 or 1, because the run search
                                    // below looks for these two byte values.
                                    on[size_t(x)] = std::uint8_t((a[x] != 255) & ((pos & (v >= thr)) | (neg & (-v >= thr))));
                                }
                            }
                        } else {
                            // Rows outside the box, or maps whose array cannot be indexed
                            // directly, go voxel by voxel through mapValueAt.
                            for (std::int64_t x = 0; x < nx; ++x) {
                                float v = 0.0f;
                                mapValueAt(store, m, l.x0 + int(x), y, z, v);
                                on[size_t(x)] = a[x] != 255 && joins(v);
                            }
                        }
                        const std::int32_t first = std::int32_t(runs.size());
                        const std::uint8_t* const flags = on.data();
                        // Each pass finds the next 1 and then the 0 that ends it. The flags 0 1 1
                        // 0 1 give the runs [1, 3) and [4, 5), the second closed by the end of the
                        // row. A new run starts as its own parent.
                        for (const std::uint8_t* p = flags; p < flags + nx;) {
                            const void* s = std::memchr(p, 1, size_t(flags + nx - p));
                            if (!s)
                                break;
                            const std::uint8_t* start = static_cast<const std::uint8_t*>(s);
                            const void* e = std::memchr(start, 0, size_t(flags + nx - start));
                            p = e ? static_cast<const std::uint8_t*>(e) : flags + nx;
                            const std::int32_t self = std::int32_t(runs.size());
                            runs.push_back(Run{std::int32_t(start - flags), std::int32_t(p - flags), self});
                        }
                        const std::int32_t end = std::int32_t(runs.size());
                        firstRun[size_t(row) + 1] = end;
                        // The first row of a plane has no row above it in the same plane; without
                        // this test it would be joined to the last row of the plane before.
                        if (y > l.y0)
                            meet(first, end, firstRun[size_t(row) - 1], first);
                        // Rows count on through the planes, so the row at the same y one plane
                        // back is ny rows earlier. Its runs are already complete.
                        if (z > l.z0)
                            meet(first, end, firstRun[size_t(row - ny)], firstRun[size_t(row - ny) + 1]);
                    }
                // Numbers in run order (a root comes before the runs of its set),
                // and the labels row by row.
                std::vector<std::int32_t> number(runs.size());
                std::int32_t* lab = l.label.get();
                for (std::int32_t r = 0; r < row; ++r) {
                    std::int32_t* out = lab + std::int64_t(r) * nx;
                    std::fill(out, out + nx, -1);
                    for (std::int32_t k = firstRun[size_t(r)]; k < firstRun[size_t(r) + 1]; ++k) {
                        // A run that is its own root opens a new cluster number. Any other run has
                        // a root with a smaller index, whose number was set earlier in this loop.
                        const std::int32_t p = root(k);
                        std::int32_t c;
                        if (p == k) {
                            c = std::int32_t(l.size.size());
                            l.size.push_back(0);
                        } else {
                            c = number[size_t(p)];
                        }
                        number[size_t(k)] = c;
                        const Run& run = runs[size_t(k)];
                        // Run lengths add up to the voxel count of the cluster: runs [1, 3) and
                        // [4, 5) of one cluster contribute 2 + 1 = 3.
                        l.size[size_t(c)] += run.x1 - run.x0;
                        std::fill(out + run.x0, out + run.x1, c);
                    }
                }
            }
            // A map with an empty region is kept too, with no clusters, so that passes still
            // applies its minimum size instead of treating it as unchecked.
            m_maps.push_back(std::move(l));
        }
    } catch (const std::bad_alloc&) {
        // Labels already finished for other maps are dropped as well, so passes lets every voxel
        // through until a later prepare succeeds.
        m_maps.clear();
        m_spare.clear();
        return false;
    }
    return true;
}

int MapClusterMasks::clusterAt(int map, int x, int y, int z) const
{
    const Labels* l = labelsOf(map);
    return l ? l->labelAt(x, y, z) : -1;
}

// Sizes are indexed by the number clusterAt returns. The pointer refers to the stored list and
// must not be kept across another prepare; null means the map has no labels.
const std::vector<std::int32_t>* MapClusterMasks::clusterSizes(int map) const
{
    const Labels* l = labelsOf(map);
    return l ? &l->size : nullptr;
}

// Gives a whole row of labels at once: the label of voxel x is at position x - x0 of the result,
// for x up to and including x1. On null, x0 and x1 are left unchanged.
const std::int32_t* MapClusterMasks::clusterRow(int map, int y, int z, int& x0, int& x1) const
{
    const Labels* l = labelsOf(map);
    if (!l || y < l->y0 || y > l->y1 || z < l->z0 || z > l->z1 || l->x1 < l->x0)
        return nullptr;
    x0 = l->x0, x1 = l->x1;
    const std::size_t nx = std::size_t(l->x1 - l->x0 + 1), ny = std::size_t(l->y1 - l->y0 + 1);
    return l->label.get() + (std::size_t(z - l->z0) * ny + std::size_t(y - l->y0)) * nx;
}

// Yields the size that an unrestricted fill from this voxel would reach, without growing it. A map
// without labels gives 0.
int MapClusterMasks::clusterSizeAt(int map, int x, int y, int z) const
{
    const Labels* l = labelsOf(map);
    if (!l)
        return 0;
    const int own = l->labelAt(x, y, z);
    if (own >= 0)
        return l->size[size_t(own)];
    // A seed that does not join itself gathers the clusters next to it.
    int total = 1;
    int seen[6];
    int nSeen = 0;
    const int nb[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (const auto& d : nb) {
        const int k = l->labelAt(x + d[0], y + d[1], z + d[2]);
        if (k < 0 || std::find(seen, seen + nSeen, k) != seen + nSeen)
            continue;
        seen[nSeen++] = k;
        total += l->size[size_t(k)];
    }
    return total;
}

// A map without labels passes everywhere. The minimum size is the one copied at prepare, so a
// changed setting takes effect only after the next rebuild.
bool MapClusterMasks::passes(int map, int x, int y, int z) const
{
    const Labels* l = labelsOf(map);
    return !l || clusterSizeAt(map, x, y, z) >= l->minimumSize;
}

// ---- Growing one cluster from a seed ----

namespace {

struct SearchBounds {
    int lo[3] = {1, 1, 1};
    int hi[3] = {0, 0, 0};
};

// Gives inclusive limits for a fill, from index 1 to the last index of each axis. With restrict
// they shrink to a window around the seed and are cut off at the volume's edges.
SearchBounds searchBounds(const ClusterFillInput& in, int x, int y, int z, bool restrict)
{
    SearchBounds b;
    const int dims[3] = {in.anatomy.dimX, in.anatomy.dimY, in.anatomy.dimZ};
    const int seed[3] = {x, y, z};
    const int spread[3] = {in.spreadSameForAllDims ? in.spreadAllDims : in.spreadX,
                           in.spreadSameForAllDims ? in.spreadAllDims : in.spreadY,
                           in.spreadSameForAllDims ? in.spreadAllDims : in.spreadZ};
    for (int a = 0; a < 3; ++a) {
        b.lo[a] = 1;
        b.hi[a] = dims[a] - 1;
        if (!restrict)
            continue;
        const int n = spread[a];
        // An even width cannot be centred, so the additional voxel goes to the upper side. Width 5
        // around seed 20 spans 18 to 22; width 4 spans 19 to 22.
        const bool even = n % 2 == 0;
        const int half = std::max(0, n / 2 - (even ? 1 : 0));
        const int extra = even ? 1 : 0;
        b.lo[a] = std::max(1, seed[a] - half);
        b.hi[a] = std::min(dims[a] - 1, seed[a] + half + extra);
    }
    return b;
}

// The flood fill over the scratch marks. Marks every voxel it records in
// tables.clusterVisited (after the entries already there); stops once the
// visited list holds stopAt entries (0: never).
class ClusterFill
{
public:
    ClusterFill(const ClusterFillInput& in, ClusterTables& t, int map) : m_in(in), m_t(t), m_map(map) {}

    bool prepareScratch()
    {
        const std::size_t n = m_in.anatomy.size();
        // Marks are zeroed here only when the volume size changes; otherwise the previous call
        // must have cleared its own. This saves sweeping the whole volume for each small cluster.
        if (m_t.clusterMarks.size() != n)
            m_t.clusterMarks.assign(n, 0);
        if (m_t.clusterStack.capacity() == 0)
            m_t.clusterStack.reserve(size_t(std::max(0, m_t.clusterStackCapacity)));
        if (m_t.clusterVisited.capacity() == 0)
            m_t.clusterVisited.reserve(size_t(std::max(0, m_t.clusterVisitedCapacity)));
        m_t.clusterStack.clear();
        m_t.clusterVisited.clear();
        return true;
    }

    bool isMarked(int x, int y, int z) const { return m_t.clusterMarks[m_in.anatomy.index(x, y, z)] != 0; }

    // A mark and its entry in the visited list belong together, since unmarkAll finds the marks to
    // clear through that list.
    void mark(int x, int y, int z)
    {
        const std::size_t i = m_in.anatomy.index(x, y, z);
        m_t.clusterMarks[i] = 1;
        m_t.clusterVisited.push_back(ClusterVoxel{x, y, z, m_in.anatomy.voxels[i]});
    }

    // The seed is taken without any test, even below the threshold or with an anatomical byte of
    // 255, so a fill holds at least one voxel. Neighbours have to pass the tests.
    void grow(int x, int y, int z, const SearchBounds& b, std::size_t stopAt)
    {
        const float threshMin = m_in.store->VMPs[size_t(m_map)].vmpThreshMin;
        m_t.clusterStack.push_back(ClusterStackEntry{x, y, z});
        mark(x, y, z);
        static constexpr int kNb[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
        while (!m_t.clusterStack.empty()) {
            // Checked once per voxel taken from the stack, so the list can end a few entries above
            // stopAt. Entries left on the stack are removed by the next prepareScratch.
            if (stopAt > 0 && m_t.clusterVisited.size() >= stopAt)
                return;
            const ClusterStackEntry c = m_t.clusterStack.back();
            m_t.clusterStack.pop_back();
            for (const auto& d : kNb) {
                const int nx = c.x + d[0], ny = c.y + d[1], nz = c.z + d[2];
                // The limits come first because they also keep the index below inside the volume.
                if (nx < b.lo[0] || nx > b.hi[0] || ny < b.lo[1] || ny > b.hi[1] || nz < b.lo[2] || nz > b.hi[2])
                    continue;
                const std::size_t i = m_in.anatomy.index(nx, ny, nz);
                if (m_t.clusterMarks[i] != 0 || m_in.anatomy.voxels[i] == 255)
                    continue;
                float v = 0.0f;
                mapValueAt(*m_in.store, m_map, nx, ny, nz, v);
                if (!joinsCluster(v, threshMin, m_in.display))
                    continue;
                m_t.clusterStack.push_back(ClusterStackEntry{nx, ny, nz});
                // Marking on pushing, not on popping, keeps a voxel reached from several
                // neighbours from entering the lists twice.
                mark(nx, ny, nz);
            }
        }
    }

    // Clears every mark set by this fill.
    void unmarkAll()
    {
        for (const ClusterVoxel& v : m_t.clusterVisited)
            m_t.clusterMarks[m_in.anatomy.index(v.x, v.y, v.z)] = 0;
    }

    // After a failed allocation: marks cleared, lists dropped.
    void dropAfterFailure()
    {
        unmarkAll();
        std::vector<ClusterStackEntry>().swap(m_t.clusterStack);
        std::vector<ClusterVoxel>().swap(m_t.clusterVisited);
    }

private:
    const ClusterFillInput& m_in;
    ClusterTables& m_t;
    int m_map;
};

// The store pointer is tested first, as the conditions after it read through it; the callers then
// index VMPs with m without another check.
bool storeHasShownData(const ClusterFillInput& in, int m)
{
    return in.store && in.store->vmpNrOfMaps > 0 && in.store->vmpNrOfShownMaps > 0 && mapStoreHasData(*in.store) &&
           m >= 0 && size_t(m) < in.store->VMPs.size() && in.anatomy.isValid();
}

// The visited entries from `first` on become the current cluster, appended as
// a new cluster or replacing the current one (the first when none exists).
void storeCluster(const ClusterFillInput& in, ClusterTables& t, std::size_t first)
{
    const bool append = in.tcNewWindow || in.tcAddCurve;
    // The copy is made before the stored clusters are touched, so running out of memory here
    // leaves them as they were.
    std::vector<ClusterVoxel> voxels(t.clusterVisited.begin() + std::ptrdiff_t(first), t.clusterVisited.end());
    const int count = int(voxels.size());
    if (t.clusterVoxels.empty() || append) {
        t.clusterVoxels.push_back(std::move(voxels));
        t.clusterSizes.push_back(count);
        t.clusterIndex = int(t.clusterVoxels.size()) - 1;
    } else {
        // An index that points at no stored cluster falls back to the first one.
        if (t.clusterIndex < 0 || size_t(t.clusterIndex) >= t.clusterVoxels.size())
            t.clusterIndex = 0;
        t.clusterVoxels[size_t(t.clusterIndex)] = std::move(voxels);
        if (t.clusterSizes.size() < t.clusterVoxels.size())
            t.clusterSizes.resize(t.clusterVoxels.size(), 0);
        t.clusterSizes[size_t(t.clusterIndex)] = count;
    }
    t.clusterCount = int(t.clusterVoxels.size());
}

}  // namespace

bool check3DMapClusterSize(const ClusterFillInput& in, ClusterTables& tables, int m, int x, int y, int z,
                           bool collect, bool restrict)
{
    if (!storeHasShownData(in, m))
        return false;
    const VolumeMapAR& map = in.store->VMPs[size_t(m)];
    // With the check off, every voxel passes, even one outside the anatomy, and nothing is
    // collected.
    if (!map.vmpClusterCheck)
        return true;
    if (!in.anatomy.contains(x, y, z))
        return false;
    ClusterFill fill(in, tables, m);
    try {
        fill.prepareScratch();
        // If only the answer matters, the fill may end once the minimum is reached: with a minimum
        // of 50, voxels beyond the fiftieth change nothing. The lower limit of 1 is needed because
        // 0 means no stop. Collecting needs the complete cluster.
        const std::size_t stopAt = !collect && !restrict ? size_t(std::max(1, map.vmpClusterSize)) : 0;
        fill.grow(x, y, z, searchBounds(in, x, y, z, restrict), stopAt);
        if (collect)
            storeCluster(in, tables, 0);
    } catch (const std::bad_alloc&) {
        fill.dropAfterFailure();
        showWarningMessageBox(kNoMemory);
        return false;
    }
    const std::size_t visited = tables.clusterVisited.size();
    fill.unmarkAll();
    return collect || int(visited) >= map.vmpClusterSize;
}

// Grows a cluster that stays out of those already stored, and fails if the seed lies in one of
// them. It does not look at the map's cluster check, and currentClusterSize receives the map's
// minimum size, not the size grown.
bool check3DMapClusterSizeExcludeMarked(const ClusterFillInput& in, ClusterTables& tables, int m, int x, int y,
                                        int z, bool collect, bool restrict, int& currentClusterSize)
{
    if (!storeHasShownData(in, m))
        return false;
    const VolumeMapAR& map = in.store->VMPs[size_t(m)];
    currentClusterSize = map.vmpClusterSize;
    if (!in.anatomy.contains(x, y, z))
        return false;
    const bool append = in.tcNewWindow || in.tcAddCurve;
    // The current cluster is emptied first when it will be replaced; its voxels would otherwise
    // block the new fill, and a seed inside it would be refused.
    if (!append && !tables.clusterVoxels.empty() && tables.clusterIndex >= 0 &&
        size_t(tables.clusterIndex) < tables.clusterVoxels.size()) {
        tables.clusterVoxels[size_t(tables.clusterIndex)].clear();   // about to be replaced
        if (size_t(tables.clusterIndex) < tables.clusterSizes.size())
            tables.clusterSizes[size_t(tables.clusterIndex)] = 0;
    }
    ClusterFill fill(in, tables, m);
    try {
        fill.prepareScratch();
        // Stored clusters keep the fill out; a voxel held by two of them is
        // marked once and its anatomical byte stays what it is.
        for (size_t c = 0; c < tables.clusterVoxels.size(); ++c) {
            const auto& voxels = tables.clusterVoxels[c];
            const size_t count = c < tables.clusterSizes.size()
                                     ? std::min(voxels.size(), size_t(std::max(0, tables.clusterSizes[c])))
                                     : voxels.size();
            for (size_t i = 0; i < count; ++i) {
                const ClusterVoxel& v = voxels[i];
                if (v.x == x && v.y == y && v.z == z) {
                    // Marks set so far for stored clusters have to be cleared before leaving, or
                    // later fills would stop at them.
                    fill.unmarkAll();
                    return false;
                }
                if (in.anatomy.contains(v.x, v.y, v.z) && !fill.isMarked(v.x, v.y, v.z))
                    fill.mark(v.x, v.y, v.z);
            }
        }
        // Entries before this position belong to stored clusters. If they number 30 and the list
        // ends at 42, the new cluster has 12 voxels. The fill below runs without a stop, as a stop
        // would count those 30 too.
        const std::size_t first = tables.clusterVisited.size();
        fill.grow(x, y, z, searchBounds(in, x, y, z, restrict), 0);
        const std::size_t grown = tables.clusterVisited.size() - first;
        if (collect)
            storeCluster(in, tables, first);
        // Clears the marks of the stored clusters along with those of the new one, since both are
        // in the visited list.
        fill.unmarkAll();
        return collect || int(grown) >= map.vmpClusterSize;
    } catch (const std::bad_alloc&) {
        fill.dropAfterFailure();
        showWarningMessageBox(kNoMemory);
        return false;
    }
}
