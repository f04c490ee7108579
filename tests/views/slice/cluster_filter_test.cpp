// Clusters of supra-threshold map voxels: the one-pass labelling and the
// seed fill against scipy.ndimage.label (6-connectivity, index-0 layers and
// anatomical 255 voxels kept out), the spread window, clusters kept out of
// stored ones, and the anatomy left byte for byte as it was.
#include "views/slice/cluster_filter.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// A volume of awkward size with a map over part of it.
struct Phantom {
    // Three different odd lengths, so a swapped axis or stride shows up as wrong voxels. The
    // volume has 23 * 19 * 17 = 7429 voxels.
    int dimX = 23, dimY = 19, dimZ = 17;
    std::vector<std::uint8_t> anatomy;
    MapStoreAR store;
    MapDisplay display;

    // Hands over the pointer to the storage of anatomy, so the reference goes stale once that
    // vector is resized or destroyed.
    VolumeRef volume() const { return VolumeRef{anatomy.data(), dimX, dimY, dimZ}; }
    // The store goes in by address and the display as a copy: a change to the store reaches an
    // input built earlier, a change to the display needs a new one. The tests therefore mostly
    // call this afresh per fill.
    ClusterFillInput input() const
    {
        ClusterFillInput in;
        in.store = &store;
        in.display = display;
        in.anatomy = volume();
        return in;
    }
    // v starts at 0, so a voxel for which nothing is written, such as one outside the map box,
    // reads as 0 and stays below the thresholds used here.
    float valueAt(int x, int y, int z) const
    {
        float v = 0.0f;
        mapValueAt(store, 0, x, y, z, v);
        return v;
    }
};

// The same seed gives the same phantom on one standard library. The distributions may differ
// between libraries, which is why the expected sizes are computed from the phantom and not written
// down as numbers.
Phantom randomPhantom(unsigned seed, float thresh)
{
    Phantom p;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::normal_distribution<float> normal(0.0f, 3.0f);
    p.anatomy.resize(size_t(p.dimX * p.dimY * p.dimZ));
    // The first draw picks 255 for 6 of 256 values, about 2 % of the voxels. Otherwise a second
    // draw modulo 255 gives 0 to 254, so a 255 comes from the first branch alone.
    for (auto& a : p.anatomy)
        a = std::uint8_t(byte(rng) < 6 ? 255 : byte(rng) % 255);
    MapStoreAR& s = p.store;
    s.vmpNrOfMaps = 1;
    // Start and end are both inside the box: 0 to 21 is 22 voxels, 0 to 18 is 19, 2 to 16 is 15.
    // The column x = 22 and the layers z = 0 and 1 lie in the volume but outside the map.
    s.vmpXStart = 0, s.vmpXEnd = 21;   // the box touches the index-0 layers of x and y
    s.vmpYStart = 0, s.vmpYEnd = 18;
    s.vmpZStart = 2, s.vmpZEnd = 16;
    VolumeMapAR m = newVolumeMapAR(0);
    m.vmpThreshMin = thresh;
    m.vmpClusterCheck = true;
    // The comparison with scipy repeats this minimum as "want >= 4"; change both together.
    m.vmpClusterSize = 4;
    // Must be the product of the inclusive box lengths, 22 * 19 * 15 = 6270, not of the volume's
    // dimensions.
    m.vmpData.resize(size_t(22 * 19 * 15));
    // With a threshold of 2 the shift lets roughly a third of the voxels pass on the positive side
    // and under a fifth on the negative one, so the two sides cannot be mistaken for each other.
    for (auto& v : m.vmpData)
        v = normal(rng) + 0.8f;   // more positive than negative voxels
    s.VMPs = {m};
    s.vmpShownMaps = {0};
    s.vmpNrOfShownMaps = 1;
    return p;
}

// Per voxel the size of its scipy cluster (0 where it does not join).
std::vector<int> scipyClusterSizes(const Phantom& p, bool negative)
{
    // The directory is deleted when the function returns, so the script has to be finished with
    // both files by then.
    QTemporaryDir dir;
    std::vector<float> values(p.anatomy.size());
    // Flattened with x fastest, then y, then z, which is what reshape(Z, Y, X) expects. Voxel (1,
    // 2, 3) goes to (3 * 19 + 2) * 23 + 1 = 1358.
    for (int z = 0; z < p.dimZ; ++z)
        for (int y = 0; y < p.dimY; ++y)
            for (int x = 0; x < p.dimX; ++x)
                values[size_t((z * p.dimY + y) * p.dimX + x)] = p.valueAt(x, y, z);
    QFile a(dir.filePath("anat.raw")), v(dir.filePath("vals.raw"));
    EXPECT_TRUE(a.open(QIODevice::WriteOnly) && v.open(QIODevice::WriteOnly));
    a.write(reinterpret_cast<const char*>(p.anatomy.data()), qint64(p.anatomy.size()));
    v.write(reinterpret_cast<const char*>(values.data()), qint64(values.size() * sizeof(float)));
    // Closing flushes the buffered bytes; without it the script could read short files and fail in
    // reshape.
    a.close(), v.close();
    // The mask is built before labelling, so excluded voxels cannot bridge two clusters. The
    // threshold is inclusive. bincount also counts the background under label 0, hence the final
    // where that puts 0 there instead of the background's size.
    const QString script = QStringLiteral(R"(
import sys, numpy as np, scipy.ndimage as nd
d, X, Y, Z, thr, neg = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), sys.argv[6] == '1'
anat = np.fromfile(d + '/anat.raw', np.uint8).reshape(Z, Y, X)
vals = np.fromfile(d + '/vals.raw', np.float32).reshape(Z, Y, X)
m = (vals >= thr) | ((-vals >= thr) if neg else False)
m &= anat != 255
m[0, :, :] = False; m[:, 0, :] = False; m[:, :, 0] = False
lab, n = nd.label(m, nd.generate_binary_structure(3, 1))
sizes = np.bincount(lab.ravel())
print(' '.join(str(int(s)) for s in np.where(lab > 0, sizes[lab], 0).ravel()))
)");
    // The arguments follow the order of the sys.argv line in the script. The threshold travels as
    // text, and 2.0 survives that exactly. The sizes come back in the flat voxel order of the
    // files.
    const std::vector<double> numbers =
        referenceNumbers(script, {dir.path(), QString::number(p.dimX), QString::number(p.dimY),
                                  QString::number(p.dimZ), QString::number(double(p.store.VMPs[0].vmpThreshMin)),
                                  negative ? "1" : "0"});
    return std::vector<int>(numbers.begin(), numbers.end());
}

}  // namespace

TEST(ClusterFilter, LabelsAndSeedFillsMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback feedback;
    for (const bool negative : {false, true}) {
        SCOPED_TRACE(negative ? "both sides" : "positive side");
        // Each pass has its own seed, so the two-sided run is not just the one-sided phantom with
        // more voxels joining.
        Phantom p = randomPhantom(negative ? 7u : 3u, 2.0f);
        p.display.showNegative = negative;
        const std::vector<int> expected = scipyClusterSizes(p, negative);
        ASSERT_EQ(expected.size(), p.anatomy.size());
        const std::vector<std::uint8_t> before = p.anatomy;

        MapClusterMasks masks;
        ASSERT_TRUE(masks.prepare(p.store, p.display, p.volume()));
        // Shared by the fills of the whole pass, so that the count checked after the loop shows
        // that later seeds replaced earlier ones.
        ClusterTables tables;
        int joinable = 0, mismatches = 0;
        for (int z = 0; z < p.dimZ; ++z)
            for (int y = 0; y < p.dimY; ++y)
                for (int x = 0; x < p.dimX; ++x) {
                    const int want = expected[size_t((z * p.dimY + y) * p.dimX + x)];
                    if (want == 0)
                        continue;
                    ++joinable;
                    // Counted instead of expected per voxel, so a labelling error gives one
                    // failure with a total and not thousands of lines.
                    mismatches += masks.clusterSizeAt(0, x, y, z) != want;
                    // The minimum is inclusive: a cluster of 4 passes, one of 3 does not.
                    EXPECT_EQ(masks.passes(0, x, y, z), want >= 4);
                    if ((x + y + z) % 7 == 0) {   // a sample of seeds, collected whole
                        // The collecting call succeeds for a cluster of any size, even a single
                        // voxel. The second call, with collecting off, gives the verdict of the
                        // size filter.
                        ASSERT_TRUE(check3DMapClusterSize(p.input(), tables, 0, x, y, z, true, false));
                        EXPECT_EQ(tables.clusterSizes[size_t(tables.clusterIndex)], want);
                        EXPECT_EQ(check3DMapClusterSize(p.input(), tables, 0, x, y, z, false, false), want >= 4);
                    }
                }
        // Keeps the test from passing emptily: with hardly a joinable voxel the loop above would
        // have compared next to nothing.
        EXPECT_GT(joinable, 200);
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(tables.clusterCount, 1);   // replace mode keeps one cluster
        EXPECT_EQ(p.anatomy, before);
    }
}

TEST(ClusterFilter, SeedThatDoesNotJoinGathersItsNeighbours)
{
    Phantom p = randomPhantom(1u, 2.0f);
    // Clears the random map, so that the voxels placed by set are the ones above the threshold.
    std::fill(p.store.VMPs[0].vmpData.begin(), p.store.VMPs[0].vmpData.end(), 0.0f);
    // The map index counts z from the box start at 2, the anatomy index from 0: (1, 5, 5) is 1365
    // in the map and 2301 in the anatomy. The grey value 100 overwrites a possible random 255,
    // which would keep the voxel out.
    auto set = [&](int x, int y, int z, float v) {
        p.store.VMPs[0].vmpData[size_t(((z - 2) * 19 + y) * 22 + x)] = v;
        p.anatomy[size_t((z * p.dimY + y) * p.dimX + x)] = 100;
    };
    // A seed on the x = 0 layer with two neighbours; an edge-only touch stays apart.
    set(0, 5, 5, 9.0f), set(1, 5, 5, 9.0f), set(0, 6, 5, 9.0f), set(2, 6, 5, 9.0f);
    MapClusterMasks masks;
    ASSERT_TRUE(masks.prepare(p.store, p.display, p.volume()));
    EXPECT_EQ(masks.clusterSizeAt(0, 0, 5, 5), 2);   // (0, 6, 5) lies on layer 0: never entered
    // (2, 6, 5) meets (1, 5, 5) along an edge, and the voxels that would link them by faces are 0,
    // so it counts itself alone.
    EXPECT_EQ(masks.clusterSizeAt(0, 2, 6, 5), 1);
    ClusterTables tables;
    // Lowered from 4 so that the two sizes fall on either side of it: 2 passes, 1 fails.
    p.store.VMPs[0].vmpClusterSize = 2;
    EXPECT_TRUE(check3DMapClusterSize(p.input(), tables, 0, 0, 5, 5, false, false));
    EXPECT_FALSE(check3DMapClusterSize(p.input(), tables, 0, 2, 6, 5, false, false));

    // In the colour rule a lone voxel of a filtered map gets no colour.
    p.store.VMPs[0].vmpClusterSize = 2;
    // The first prepare ran while the minimum was still 4, so the masks are prepared again with 2.
    ASSERT_TRUE(masks.prepare(p.store, p.display, p.volume()));
    MapDisplayFields fields;
    ensureMapColourTables(p.store, fields, {}, {}, {});
    const MapColourRule rule(p.store, fields, p.display, &masks);
    // The answer depends on the seed: asked from (0, 5, 5) the count is 2, the seed plus (1, 5,
    // 5), and the minimum is met. Asked from (1, 5, 5) it is 1, though the two voxels touch.
    EXPECT_TRUE(rule.colourOf(0, 5, 5, 0, 0, 0).isColour());
    EXPECT_FALSE(rule.colourOf(1, 5, 5, 0, 0, 0).isColour());   // alone: layer 0 is never entered
    EXPECT_FALSE(rule.colourOf(2, 6, 5, 0, 0, 0).isColour());
}

TEST(ClusterFilter, SpreadWindowBoundsTheCollectedCluster)
{
    Phantom p = randomPhantom(2u, 2.0f);
    std::fill(p.anatomy.begin(), p.anatomy.end(), std::uint8_t(100));
    // With the whole box above the threshold and no 255 in the anatomy, the cluster could fill the
    // box, so its extent shows the window limits.
    std::fill(p.store.VMPs[0].vmpData.begin(), p.store.VMPs[0].vmpData.end(), 5.0f);
    // The map box starts at z = 2, so a window reaching below stops there.
    const struct {
        // An odd spread lies evenly about the seed: 5 at 10 gives 8 to 12. An even one reaches one
        // voxel further up: 4 gives 9 to 12, 10 gives 6 to 15. Spread 5 at seed 2 would start at
        // 0, but layer 0 is kept out, so x and y start at 1 and z at 2.
        int spread, seed, lo, hi, zlo;
    } cases[] = {{5, 10, 8, 12, 8}, {4, 10, 9, 12, 9}, {10, 10, 6, 15, 6}, {5, 2, 1, 4, 2}};
    for (const auto& c : cases) {
        // Packs both numbers into one trace value: 510 is spread 5 at seed 10.
        SCOPED_TRACE(c.spread * 100 + c.seed);
        ClusterFillInput in = p.input();
        in.spreadAllDims = c.spread;
        ClusterTables tables;
        ASSERT_TRUE(check3DMapClusterSize(in, tables, 0, c.seed, c.seed, c.seed, true, true));
        const auto& voxels = tables.clusterVoxels[size_t(tables.clusterIndex)];
        // Start values outside the volume on either side, so the first voxel replaces them; an
        // empty cluster would leave 99 and -1 and fail.
        int lo[3] = {99, 99, 99}, hi[3] = {-1, -1, -1};
        for (const ClusterVoxel& v : voxels) {
            const int xyz[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; ++a)
                lo[a] = std::min(lo[a], xyz[a]), hi[a] = std::max(hi[a], xyz[a]);
            EXPECT_EQ(v.savedValue, 100);
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(lo[a], a == 2 ? c.zlo : c.lo);
            EXPECT_EQ(hi[a], c.hi);
        }
        const int side = c.hi - c.lo + 1;
        // The extents alone would also fit a hollow cluster; the count checks the filling. The
        // first case expects 5 * 5 * 5 = 125 voxels, the last 4 * 4 * 3 = 48.
        EXPECT_EQ(int(voxels.size()), side * side * (c.hi - c.zlo + 1));
    }
    // Separate spreads per axis.
    ClusterFillInput in = p.input();
    // With the switch off the three separate spreads count. A spread of 1 leaves just the seed's
    // own layer, so 3 * 1 * 2 gives 6 voxels.
    in.spreadSameForAllDims = false;
    in.spreadX = 3, in.spreadY = 1, in.spreadZ = 2;
    ClusterTables tables;
    ASSERT_TRUE(check3DMapClusterSize(in, tables, 0, 10, 10, 10, true, true));
    EXPECT_EQ(tables.clusterSizes[0], 3 * 1 * 2);
}

TEST(ClusterFilter, ExcludeMarkedKeepsOutOfStoredClusters)
{
    RecordingFeedback feedback;
    Phantom p = randomPhantom(4u, 2.0f);
    std::fill(p.anatomy.begin(), p.anatomy.end(), std::uint8_t(100));
    std::fill(p.store.VMPs[0].vmpData.begin(), p.store.VMPs[0].vmpData.end(), 0.0f);
    // A bar of supra-threshold voxels along x at y = z = 5.
    for (int x = 1; x <= 12; ++x) {
        p.store.VMPs[0].vmpData[size_t(((5 - 2) * 19 + 5) * 22 + x)] = 6.0f;
        // Each voxel of the bar gets its own grey value, 51 to 62, so a saved value tells which
        // voxel it was taken from.
        p.anatomy[size_t((5 * p.dimY + 5) * p.dimX + x)] = std::uint8_t(50 + x);
    }
    p.store.VMPs[0].vmpClusterSize = 3;
    const std::vector<std::uint8_t> before = p.anatomy;
    ClusterTables tables;
    // Stored: cluster 0 holds x = 4 twice (a voxel clicked twice), cluster 1 holds x = 9.
    tables.clusterVoxels = {{{4, 5, 5, 54}, {4, 5, 5, 54}}, {{9, 5, 5, 59}}};
    // The sizes count entries, not distinct voxels, so the voxel stored twice counts as 2.
    tables.clusterSizes = {2, 1};
    tables.clusterCount = 2;
    tables.clusterIndex = 1;

    ClusterFillInput in = p.input();
    in.tcAddCurve = true;   // append
    int currentSize = 0;
    // The seed x = 4 belongs to cluster 0, so the call refuses it and appends no cluster, even
    // though the bar around it is above the threshold.
    EXPECT_FALSE(check3DMapClusterSizeExcludeMarked(in, tables, 0, 4, 5, 5, true, true, currentSize));
    EXPECT_EQ(currentSize, 3);
    EXPECT_EQ(tables.clusterCount, 2);
    EXPECT_EQ(p.anatomy, before);

    ASSERT_TRUE(check3DMapClusterSizeExcludeMarked(in, tables, 0, 6, 5, 5, true, true, currentSize));
    // An ASSERT, since the next lines index the third cluster and would read past the end without
    // it.
    ASSERT_EQ(tables.clusterCount, 3);
    EXPECT_EQ(tables.clusterIndex, 2);
    const auto& grown = tables.clusterVoxels[2];
    ASSERT_EQ(grown.size(), 4u);   // x = 5 .. 8: the stored voxels at 4 and 9 keep it in
    for (const ClusterVoxel& v : grown) {
        EXPECT_GE(v.x, 5);
        EXPECT_LE(v.x, 8);
        EXPECT_EQ(v.savedValue, 50 + v.x);
    }
    EXPECT_EQ(p.anatomy, before);

    // Replace mode: the current cluster (2) is emptied first, so its seed is collected anew.
    in.tcAddCurve = false;
    // x = 7 was collected into cluster 2 just before. Emptying that cluster first frees its
    // voxels, so the seed is accepted and the same four, x = 5 to 8, are found again.
    ASSERT_TRUE(check3DMapClusterSizeExcludeMarked(in, tables, 0, 7, 5, 5, true, true, currentSize));
    EXPECT_EQ(tables.clusterCount, 3);
    EXPECT_EQ(tables.clusterSizes[2], 4);
    // A seed in another stored cluster: nothing collected, the current one left empty.
    EXPECT_FALSE(check3DMapClusterSizeExcludeMarked(in, tables, 0, 9, 5, 5, true, true, currentSize));
    EXPECT_EQ(tables.clusterSizes[2], 0);
    EXPECT_TRUE(tables.clusterVoxels[2].empty());
    EXPECT_EQ(tables.clusterSizes[0], 2);
    EXPECT_EQ(p.anatomy, before);
    // The marks must be back at 0 after refused calls as well as successful ones; a leftover mark
    // would show here.
    EXPECT_TRUE(std::all_of(tables.clusterMarks.begin(), tables.clusterMarks.end(), [](auto m) { return m == 0; }));
    EXPECT_TRUE(feedback.messages.empty());
}

TEST(ClusterFilter, NoMapsOrFilterOffAnswersAtOnce)
{
    Phantom p = randomPhantom(5u, 2.0f);
    ClusterTables tables;
    p.store.VMPs[0].vmpClusterCheck = false;
    // With the size filter off the voxel is accepted without a fill: collecting is requested, yet
    // the tables stay empty.
    EXPECT_TRUE(check3DMapClusterSize(p.input(), tables, 0, 5, 5, 5, true, false));
    EXPECT_TRUE(tables.clusterVoxels.empty());
    p.store.vmpNrOfShownMaps = 0;
    // The filter is still off from above, so the false shows that having no shown map outweighs
    // it.
    EXPECT_FALSE(check3DMapClusterSize(p.input(), tables, 0, 5, 5, 5, false, false));
    int size = 0;
    EXPECT_FALSE(check3DMapClusterSizeExcludeMarked(p.input(), tables, 0, 5, 5, 5, true, true, size));
}
