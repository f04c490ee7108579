// Clusters of maps against scipy.ndimage.label: numbered 3D clusters (6-connected,
// size filter as numpy's bincount), in-slice clusters of slice maps (8-connected)
// with the thresholds they set, and the mask made from 3D clusters.
#include "document/cerebrix_zn_doc.h"
#include "document/msk_file.h"
#include "foundation/recording_feedback.h"
#include "maps/cortex_mask.h"
#include "maps/map_clusters.h"
#include "tests/maps/map_test_document.h"
#include "tests/support/python_reference.h"
#include "views/slice/document_overlays.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Writes the elements as bare bytes in memory order, which numpy's fromfile reads back with the
// matching type. The shape is not stored, so every script repeats it as (z, y, x) and must change
// together with the sizes in its test. T has to be trivially copyable. The file is closed when f
// goes out of scope, before a script opens it.
template <typename T>
bool writeRaw(const QString& path, const std::vector<T>& v)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const qint64 n = qint64(v.size() * sizeof(T));
    return f.write(reinterpret_cast<const char*>(v.data()), n) == n;
}

// An anatomical document of the given size with one shown map over the whole
// volume: value 5 where `on` (index 0 of every axis left out), 0 elsewhere.
void makeMapDocument(CerebrixZnDoc& doc, int nx, int ny, int nz, const std::vector<std::uint8_t>& on)
{
    // Has to come first: it makes the map VMPs[0] that the lines below fill.
    makeShownMapDocument(doc, nx, ny, nz);
    doc.currentMapType = 1;
    VolumeMapAR& m = doc.VMPs[0];
    // Lies between the two map values, so exactly the voxels of `on` pass the threshold.
    m.vmpThreshMin = 4.0f;
    // `on` must be ordered like the map, x fastest, then y, then z, and must not be longer than
    // the map data.
    for (std::size_t i = 0; i < on.size(); ++i)
        m.vmpData[i] = on[i] ? 5.0f : 0.0f;
}

// Sets each voxel with probability p, but leaves index 0 of every axis at 0, as makeMapDocument
// requires. The reference reads the same voxels from a file, so no expected number depends on
// which ones a seed gives.
std::vector<std::uint8_t> randomVoxels(int nx, int ny, int nz, double p, unsigned seed)
{
    std::mt19937 gen(seed);
    std::bernoulli_distribution b(p);
    std::vector<std::uint8_t> on(std::size_t(nx) * ny * nz, 0);
    for (int z = 1; z < nz; ++z)
        for (int y = 1; y < ny; ++y)
            for (int x = 1; x < nx; ++x)
                on[(std::size_t(z) * ny + y) * nx + x] = b(gen) ? 1 : 0;
    return on;
}

}  // namespace

// Compares the label numbers themselves, not only which voxels belong together: the clusters that
// pass the size filter must be numbered 1, 2, ... without gaps, in the order in which the scan
// meets them.
TEST(MapClusters, NumberedClustersMatchScipyLabelWithSizeFilter)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Three different sizes, so that mixed-up axes show as mismatches. The script has them
    // reversed, as (23, 29, 37).
    const int nx = 37, ny = 29, nz = 23;
    const std::vector<std::uint8_t> on = randomVoxels(nx, ny, nz, 0.3, 11);
    QTemporaryDir dir;
    const QString in = dir.filePath("on.raw");
    ASSERT_TRUE(writeRaw(in, on));
    struct Case {
        bool check;
        int size;
        int expectedMinimum;   // what the reference filters by
    };
    // In the second case the check is off, so the size of 50 must be ignored and clusters from one
    // voxel up are kept.
    const Case cases[] = {{true, 6, 6}, {false, 50, 1}, {true, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CerebrixZnDoc doc;
        makeMapDocument(doc, nx, ny, nz, on);
        doc.VMPs[0].vmpClusterCheck = c.check;
        doc.VMPs[0].vmpClusterSize = c.size;
        // Filled with 7 rather than 0, so that background voxels the method fails to write do not
        // pass as cleared.
        std::vector<std::uint16_t> labels(on.size(), 7);
        ASSERT_TRUE(doc.createMapOfAllSignificant3DClusters(0, labels.data()));
        EXPECT_EQ(doc.VMPs[0].vmpClusterCheck, c.check);   // settings restored
        EXPECT_EQ(doc.VMPs[0].vmpClusterSize, c.size);
        // label() joins face neighbours by default. Entry 0 of size counts the background, hence
        // keep[0] = False. num turns old labels into new ones: sizes 9, 3 and 7 with a minimum of
        // 6 give 1, 0 and 2.
        const QString script = QStringLiteral(
            "import sys, numpy as np\n"
            "from scipy.ndimage import label\n"
            "v = np.fromfile(sys.argv[1], np.uint8).reshape(23, 29, 37)\n"
            "lab, n = label(v)\n"
            "size = np.bincount(lab.ravel())\n"
            "keep = size >= int(sys.argv[2]); keep[0] = False\n"
            "num = np.zeros(n + 1, np.int64); num[keep] = np.arange(1, keep.sum() + 1)\n"
            "print(' '.join(str(x) for x in num[lab].ravel()))\n");
        const std::vector<double> ref = referenceNumbers(script, {in, QString::number(c.expectedMinimum)});
        // Must hold before the loop, which indexes ref by the positions of labels. Mismatches are
        // counted so that a wrong labelling gives one failure, not up to 24679.
        ASSERT_EQ(ref.size(), labels.size());
        int mismatches = 0;
        for (std::size_t i = 0; i < labels.size(); ++i)
            mismatches += labels[i] != std::uint16_t(ref[i]);
        EXPECT_EQ(mismatches, 0);
        // Keeps the comparison from passing on a nearly empty map: more than ten clusters must be
        // left in each case.
        EXPECT_GT(*std::max_element(labels.begin(), labels.end()), 10);
    }
    // Not anatomical, or no such map: false.
    CerebrixZnDoc fmr;
    fmr.TypeExtension = ".fmr";
    std::vector<std::uint16_t> labels(8);
    EXPECT_FALSE(fmr.createMapOfAllSignificant3DClusters(0, labels.data()));
    CerebrixZnDoc vmr;
    makeMapDocument(vmr, 4, 4, 4, std::vector<std::uint8_t>(64, 0));
    // The document has one map, so index 1 does not exist. It has 64 voxels but the buffer only 8
    // entries, so the call must refuse before it writes any label.
    EXPECT_FALSE(vmr.createMapOfAllSignificant3DClusters(1, labels.data()));
}

// Shapes the row-run labelling must get right, against scipy.ndimage.label:
// clusters on the far faces and corner of the volume, voxels that touch only
// along an edge or at a corner (apart in 6-connectivity), a U whose arms meet
// only in a later plane, a comb whose teeth join in its last row and full rows.
TEST(MapClusters, EdgesDiagonalsAndLateJoinsMatchScipyLabel)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int nx = 16, ny = 12, nz = 9;
    std::vector<std::uint8_t> on(std::size_t(nx) * ny * nz, 0);
    // Returns a reference so that several voxels can be set in one chained assignment. It checks
    // no bounds: x must stay below 16, y below 12 and z below 9.
    const auto at = [&](int x, int y, int z) -> std::uint8_t& { return on[(std::size_t(z) * ny + y) * nx + x]; };
    at(nx - 1, ny - 1, nz - 1) = at(nx - 2, ny - 1, nz - 1) = 1;   // far corner
    for (int y = 1; y < ny; ++y)
        at(nx - 1, y, 4) = 1;   // along the far x face
    at(2, 2, 2) = at(3, 3, 2) = 1;   // edge diagonal in a plane
    at(6, 2, 2) = at(7, 3, 3) = 1;   // corner diagonal
    at(9, 2, 2) = at(9, 3, 3) = 1;   // edge diagonal across planes
    // In plane 1 the arms are four columns apart and look like two clusters. Only the bar at y = 8
    // of plane 2 touches both, so labels already given in plane 1 have to be merged afterwards.
    for (int y = 5; y <= 8; ++y)
        at(2, y, 1) = at(6, y, 1) = 1;   // the U's arms ...
    for (int x = 2; x <= 6; ++x)
        at(x, 8, 2) = 1;   // ... meet one plane later
    // Seven teeth, at x = 1, 3, ... 13, stay apart for three rows and are joined by row 4 of the
    // same plane, which needs several merges within one row.
    for (int x = 1; x <= 13; x += 2)
        for (int y = 1; y <= 3; ++y)
            at(x, y, 6) = 1;   // comb teeth ...
    for (int x = 1; x <= 13; ++x)
        at(x, 4, 6) = 1;   // ... joined by the last row
    // The row in plane 8 lies next to the far corner pair at y = 11, so these form one cluster of
    // 2 * 15 + 2 = 32 voxels.
    for (int x = 1; x < nx; ++x)
        at(x, 10, 7) = at(x, 10, 8) = 1;   // full rows
    CerebrixZnDoc doc;
    makeMapDocument(doc, nx, ny, nz, on);
    doc.VMPs[0].vmpClusterCheck = false;   // every cluster, size 1 up
    std::vector<std::uint16_t> labels(on.size(), 7);
    ASSERT_TRUE(doc.createMapOfAllSignificant3DClusters(0, labels.data()));
    // Checks the hardest shapes directly, before the full comparison: voxels that share only an
    // edge or a corner must have different labels.
    EXPECT_NE(labels[(2u * ny + 2) * nx + 2], labels[(2u * ny + 3) * nx + 3]);
    EXPECT_NE(labels[(2u * ny + 2) * nx + 6], labels[(3u * ny + 3) * nx + 7]);
    EXPECT_EQ(labels[(1u * ny + 5) * nx + 2], labels[(1u * ny + 5) * nx + 6]);   // the U is one cluster
    QTemporaryDir dir;
    const QString in = dir.filePath("on.raw");
    ASSERT_TRUE(writeRaw(in, on));
    const QString script = QStringLiteral("import sys, numpy as np\n"
                                          "from scipy.ndimage import label\n"
                                          "lab, n = label(np.fromfile(sys.argv[1], np.uint8).reshape(9, 12, 16))\n"
                                          "print(n)\n"
                                          "print(' '.join(str(x) for x in lab.ravel()))\n");
    // The first line holds the number of clusters and the second the labels, so both sizes are
    // checked before either line is indexed.
    const std::vector<std::vector<double>> ref = referenceLines(script, {in});
    ASSERT_EQ(ref.size(), 2u);
    ASSERT_EQ(ref[1].size(), labels.size());
    // The highest label equals the cluster count only if the numbers have no gaps. Here it is 10:
    // two for each of the three diagonal pairs, plus the line on the x face, the U, the comb and
    // the full rows with the corner.
    EXPECT_EQ(ref[0][0], double(*std::max_element(labels.begin(), labels.end())));
    int mismatches = 0;
    for (std::size_t i = 0; i < labels.size(); ++i)
        mismatches += labels[i] != std::uint16_t(ref[1][i]);
    EXPECT_EQ(mismatches, 0);
}

// The cluster that is too small comes first in scan order. If numbers were given before the size
// filter, the one that stays would be 2; the test wants 1.
TEST(MapClusters, TwoClustersBelowAndAboveTheMinimum)
{
    const int nx = 20, ny = 20, nz = 20;
    std::vector<std::uint8_t> on(std::size_t(nx) * ny * nz, 0);
    auto set = [&](int x, int y, int z) { on[(std::size_t(z) * ny + y) * nx + x] = 1; };
    // Three rows of ten voxels, 20 short of the minimum of 50; the second block has six rows and
    // passes.
    for (int i = 0; i < 30; ++i)
        set(1 + i % 10, 2 + i / 10, 2);   // 30 voxels first
    for (int i = 0; i < 60; ++i)
        set(1 + i % 10, 10 + i / 10, 12);   // 60 voxels later
    CerebrixZnDoc doc;
    makeMapDocument(doc, nx, ny, nz, on);
    doc.VMPs[0].vmpClusterCheck = true;
    doc.VMPs[0].vmpClusterSize = 50;
    std::vector<std::uint16_t> labels(on.size());
    ASSERT_TRUE(doc.createMapOfAllSignificant3DClusters(0, labels.data()));
    EXPECT_EQ(labels[(2u * ny + 2) * nx + 1], 0);
    EXPECT_EQ(labels[(12u * ny + 10) * nx + 1], 1);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), std::uint16_t(1)), 60);
}

// sliceClusterSizes gives each pixel the size of its cluster, not a label, so the result does not
// depend on the order in which clusters are numbered.
TEST(SliceClusters, SizesMatchScipyEightConnected)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int rows = 61, cols = 47;
    std::mt19937 gen(5);
    std::bernoulli_distribution b(0.4);
    std::vector<std::uint8_t> sig(std::size_t(rows) * cols);
    for (auto& s : sig)
        s = b(gen) ? 1 : 0;
    // The caller provides the output, one entry per pixel.
    std::vector<std::int32_t> sizes(sig.size());
    sliceClusterSizes(sig.data(), rows, cols, sizes.data());
    QTemporaryDir dir;
    const QString in = dir.filePath("sig.raw");
    ASSERT_TRUE(writeRaw(in, sig));
    // The 3 x 3 block of ones makes label() join diagonal neighbours as well. With size[0] = 0,
    // pixels outside any cluster get 0 instead of the size of the background.
    const std::vector<double> ref = referenceNumbers(QStringLiteral("import sys, numpy as np\n"
                                                                    "from scipy.ndimage import label\n"
                                                                    "v = np.fromfile(sys.argv[1], np.uint8).reshape(61, 47)\n"
                                                                    "lab, n = label(v, np.ones((3, 3)))\n"
                                                                    "size = np.bincount(lab.ravel()); size[0] = 0\n"
                                                                    "print(' '.join(str(x) for x in size[lab].ravel()))\n"),
                                                     {in});
    ASSERT_EQ(ref.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i)
        ASSERT_EQ(sizes[i], int(ref[i])) << i;
}

// In each pattern all clusters have the same size, so one expected number serves for every set
// pixel.
TEST(SliceClusters, BarsJoinedAtTheBottomAndManyIsolatedPixels)
{
    struct Case {
        const char* name;
        int rows, cols;
        std::vector<std::pair<int, int>> pixels;
        int expectedSize;   // of every set pixel
    };
    // Columns 1 and 4 have two empty columns between them, too far even for diagonal contact. Rows
    // 0 to 5 thus give two clusters of 6, and the 4 pixels of row 6 make them one of 16.
    std::vector<std::pair<int, int>> bars;
    for (int r = 0; r < 6; ++r)
        bars.push_back({r, 1}), bars.push_back({r, 4});   // two bars, two columns apart
    for (int c = 1; c <= 4; ++c)
        bars.push_back({6, c});   // the full bottom row joins them
    // Steps of two leave an empty pixel on every side, diagonals included, so all 128 * 128 pixels
    // stay clusters of size 1 and nothing is merged.
    std::vector<std::pair<int, int>> isolated;
    for (int r = 0; r < 256; r += 2)
        for (int c = 0; c < 256; c += 2)
            isolated.push_back({r, c});   // 16384 provisional labels
    // Each of these pixels has neighbours beyond two borders of the image, which must not be read
    // as set pixels.
    std::vector<std::pair<int, int>> corners{{0, 0}, {0, 9}, {9, 0}, {9, 9}};
    const Case cases[] = {{"bars", 8, 6, bars, 12 + 4}, {"isolated", 256, 256, isolated, 1},
                          {"corners", 10, 10, corners, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> sig(std::size_t(c.rows) * c.cols, 0);
        for (auto [r, col] : c.pixels)
            sig[std::size_t(r) * c.cols + col] = 1;
        // -5 is neither 0 nor a possible size, so a pixel that is left unwritten fails.
        std::vector<std::int32_t> sizes(sig.size(), -5);
        sliceClusterSizes(sig.data(), c.rows, c.cols, sizes.data());
        for (std::size_t i = 0; i < sig.size(); ++i)
            ASSERT_EQ(sizes[i], sig[i] ? c.expectedSize : 0) << i;
    }
}

// overlayPMap first brings the thresholds into a valid order and range, then computes the cluster
// sizes of the slice maps with the result. One document serves all cases, so each call must
// replace what the previous one left.
TEST(OverlayThresholds, ClampsAndSliceClusterSizes)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    doc.NrOfSlices = 2;
    doc.ResolutionX = 6, doc.ResolutionY = 4;
    doc.sliceMaps.assign(2, std::vector<float>(24, 0.0f));
    // Such a slice keeps its place in sliceMapClusterSizes, with an empty entry.
    doc.sliceMaps[1].clear();   // a slice without a map
    doc.sliceMapShown[0] = true;
    // Slice 0: a positive pair and a negative pixel touching it diagonally.
    doc.sliceMaps[0][0] = 6.0f, doc.sliceMaps[0][1] = 7.0f, doc.sliceMaps[0][8] = -9.0f, doc.sliceMaps[0][23] = 3.0f;
    struct Case {
        int type;
        float min, max;
        bool pos, neg;
        float endMin, endMax;
        // Expected sizes at pixels 0, 1, 8 and 23, compared for type 1 only.
        std::vector<int> sizeAt0_1_8_23;
    };
    // In the first case 6, 7 and -9 reach the minimum of 5 and form one cluster of 3: both signs
    // join, and the maximum of 6 cuts nothing off. With positive values only, -9 drops out and
    // leaves 2, while the 3 at index 23 passes the minimum of 2 as a cluster of its own.
    const Case cases[] = {
        {1, 5.0f, 3.0f, true, true, 5.0f, 6.0f, {3, 3, 3, 0}},     // min >= max: max = min + 1
        {1, 2.0f, 8.0f, true, false, 2.0f, 8.0f, {2, 2, 0, 1}},
        {1, 2.0f, 8.0f, false, true, 2.0f, 8.0f, {0, 0, 1, 0}},
        {1, -1.0f, 0.001f, true, true, 0.0f, 0.01f, {24, 24, 24, 24}},   // everything passes 0 <= |v|
        {2, 0.7f, 0.7f, true, true, 0.69f, 0.7f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.min << " " << c.max << " " << c.pos << c.neg);
        doc.currentMapType = c.type;
        doc.sliceMapShowPositive = c.pos;
        doc.sliceMapShowNegative = c.neg;
        doc.overlayPMap(c.min, c.max);
        // Compared with a tolerance, as a clamped value such as 0.7 - 0.01 is not exact in float.
        EXPECT_NEAR(doc.currentThreshMin, c.endMin, 1e-6);
        EXPECT_NEAR(doc.currentThreshMax, c.endMax, 1e-6);
        ASSERT_EQ(doc.sliceMapClusterSizes.size(), 2u);
        ASSERT_EQ(doc.sliceMapClusterSizes[0].size(), 24u);
        EXPECT_TRUE(doc.sliceMapClusterSizes[1].empty());
        if (c.type == 1) {
            const std::vector<int> at{doc.sliceMapClusterSizes[0][0], doc.sliceMapClusterSizes[0][1],
                                      doc.sliceMapClusterSizes[0][8], doc.sliceMapClusterSizes[0][23]};
            EXPECT_EQ(at, c.sizeAt0_1_8_23);
        }
    }
    // A plain anatomical document: thresholds only, copied to the one shown map.
    CerebrixZnDoc vmr;
    vmr.TypeExtension = ".vmr";
    vmr.vmpXStart = vmr.vmpYStart = vmr.vmpZStart = 0;
    vmr.vmpXEnd = vmr.vmpYEnd = vmr.vmpZEnd = 1;
    vmr.vmpNrOfMaps = 1;
    EXPECT_TRUE(vmr.allocateVMPMemory1(1));
    // The list of shown maps and its count are separate fields and have to agree before
    // overlayPMap is called.
    vmr.vmpShownMaps = {0};
    vmr.vmpNrOfShownMaps = 1;
    vmr.overlayPMap(3.0f, 9.0f);
    EXPECT_EQ(vmr.VMPs[0].vmpThreshMin, 3.0f);
    EXPECT_EQ(vmr.VMPs[0].vmpThreshMax, 9.0f);
    EXPECT_TRUE(vmr.sliceMapClusterSizes.empty());
}

// A mask cell is set as soon as one voxel of a kept cluster rounds to it. The script repeats this
// rule independently; the second half uses a single voxel whose cell can be worked out by hand.
TEST(MapMask, MaskFromClustersMatchesNumpyRoundingAndFileSize)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int nx = 40, ny = 36, nz = 30;
    const std::vector<std::uint8_t> on = randomVoxels(nx, ny, nz, 0.3, 23);
    QTemporaryDir dir;
    const QString in = dir.filePath("on.raw");
    ASSERT_TRUE(writeRaw(in, on));
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    makeMapDocument(doc, nx, ny, nz, on);
    doc.VMPs[0].vmpClusterCheck = true;
    doc.VMPs[0].vmpClusterSize = 8;
    // The map box limited to the volume size - 2; resolution 3.
    MskFileRecord mask;
    int count = 0;
    ASSERT_TRUE(doc.createMaskFromVMP(3, count, true, mask));
    EXPECT_EQ(mask.xEnd, nx - 2);
    EXPECT_EQ(mask.zEnd, nz - 2);
    // The grid has 38 / 3 = 12, 34 / 3 = 11 and 28 / 3 = 9 cells on x, y and z, rounded down.
    // Voxels round to the nearest cell, so x = 34 falls into cell 11, the last one, and x = 35
    // into cell 12, which does not exist and is dropped.
    const QString script = QStringLiteral(
        "import sys, numpy as np\n"
        "from scipy.ndimage import label\n"
        "v = np.fromfile(sys.argv[1], np.uint8).reshape(30, 36, 40)\n"
        "lab, n = label(v); size = np.bincount(lab.ravel()); keep = size >= 8; keep[0] = False\n"
        "cl = keep[lab]\n"
        "ends = (30 - 2, 36 - 2, 40 - 2); r = 3\n"
        "g = [e // r for e in ends]\n"
        "m = np.zeros(g, np.uint8)\n"
        "z, y, x = np.nonzero(cl)\n"
        "c = [np.floor(a / r + 0.5).astype(int) for a in (z, y, x)]\n"
        "ok = np.all([(c[i] >= 0) & (c[i] < g[i]) for i in range(3)], axis=0)\n"
        "m[c[0][ok], c[1][ok], c[2][ok]] = 1\n"
        "print(int(m.sum()))\n"
        "print(' '.join(str(x) for x in m.ravel()))\n");
    const auto lines = referenceLines(script, {in});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(count, int(lines[0][0]));
    ASSERT_EQ(mask.cells.size(), lines[1].size());
    for (std::size_t i = 0; i < mask.cells.size(); ++i)
        ASSERT_EQ(int(mask.cells[i]), int(lines[1][i])) << i;

    // The functional box at resolution 3: 58 x 40 x 46 cells, a file of 14 + 106720 bytes.
    std::vector<std::uint16_t> labels(std::size_t(256) * 256 * 256, 0);
    labels[(std::size_t(100) * 256 + 100) * 256 + 100] = 1;
    MskFileRecord big;
    // The box gives x, y and z as start and end: 174 / 3 = 58, 120 / 3 = 40 and 138 / 3 = 46
    // cells.
    maskFromClusterLabels(labels.data(), 256, 256, 256, 3, MaskGridBox{57, 231, 52, 172, 59, 197}, big);
    EXPECT_EQ(big.cells.size(), 106720u);
    EXPECT_EQ(countMaskCells(big), 1);
    // Positions count from the box start: (100 - 57) / 3 = 14.33 gives 14, (100 - 52) / 3 = 16,
    // and (100 - 59) / 3 = 13.67 gives 14.
    EXPECT_EQ(big.cells[(std::size_t(14) * 40 + 16) * 58 + 14], 1);   // cell (14, 16, 14)
    QString why;
    const QString file = dir.filePath("m.msk");
    ASSERT_TRUE(writeMskFile(file, big, why)) << why.toStdString();
    // One byte per cell follows the first 14 bytes.
    EXPECT_EQ(QFileInfo(file).size(), 14 + 106720);
    // Rounding of cell positions: 9.5 -> 10, -0.5 -> 0, -0.6 -> -1.
    EXPECT_EQ(nearestMaskCell(9.5f, 1), 10);
    // Halves go up on both sides of zero. Rounding them away from zero, as std::lround does, would
    // give -1 here.
    EXPECT_EQ(nearestMaskCell(-0.5f, 1), 0);
    EXPECT_EQ(nearestMaskCell(-0.6f, 1), -1);
    EXPECT_EQ(nearestMaskCell(-2.0f, 3), -1);   // -2 / 3 rounds to -1
}

TEST(MapMask, MergeKeepsTheLaterValueAndRefusesOtherBoxes)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    // Writes a mask with one cell on y and z, so cells must hold xEnd / 2 values: three for xEnd =
    // 6, four for xEnd = 8.
    auto write = [&](const QString& name, int xEnd, std::vector<unsigned char> cells) {
        MskFileRecord m;
        m.resolution = 2;
        m.xStart = 0, m.xEnd = xEnd, m.yStart = 0, m.yEnd = 2, m.zStart = 0, m.zEnd = 2;
        m.cells = std::move(cells);
        QString why;
        EXPECT_TRUE(writeMskFile(dir.filePath(name), m, why)) << why.toStdString();
        return dir.filePath(name);
    };
    const QString a = write("a.msk", 6, {1, 1, 0});
    const QString b = write("b.msk", 6, {2, 0, 0});
    const QString c = write("c.msk", 8, {0, 0, 0, 3});
    // In the first cell the 2 of b replaces the 1 of a; in the second the 0 of b leaves the 1
    // standing. So only values other than 0 overwrite. The name is given without an extension and
    // gets ".msk".
    ASSERT_TRUE(combineMaskFiles({a, b}, dir.filePath("ab")));
    MskFileRecord merged;
    QString why;
    ASSERT_TRUE(readMskFile(dir.filePath("ab.msk"), merged, why));
    EXPECT_EQ(merged.cells, (std::vector<unsigned char>{2, 1, 0}));
    struct Case {
        QStringList files;
        const char* message;
    };
    // A single file is refused too, though no message is checked for it. The last two cases differ
    // only in order: a first file that can't be opened is reported differently from a later one.
    const Case cases[] = {{{a}, nullptr},
                          {{a, c}, "do not have the same resolution or dimensions"},
                          {{a, dir.filePath("missing.msk")}, "Can not open VTC mask file"},
                          {{dir.filePath("missing.msk"), a}, "Can not open cortex-based mask file"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.files.join(' ').toStdString());
        const QString out = dir.filePath("refused.msk");
        EXPECT_FALSE(combineMaskFiles(k.files, out));
        EXPECT_FALSE(QFileInfo::exists(out));
        if (k.message) {
            EXPECT_TRUE(rec.hasMessageContaining(k.message));
        }
    }
}

TEST(MapMask, CreateMaskFromMapWritesPreviewsAndLogs)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const int nx = 20, ny = 20, nz = 20;
    std::vector<std::uint8_t> on(std::size_t(nx) * ny * nz, 0);
    for (int z = 5; z < 9; ++z)
        for (int y = 5; y < 9; ++y)
            for (int x = 5; x < 9; ++x)
                on[(std::size_t(z) * ny + y) * nx + x] = 1;
    CerebrixZnDoc doc;
    makeMapDocument(doc, nx, ny, nz, on);
    // Both fields are set so that the document counts as having a linked VTC.
    doc.VTCNrOfVolumes = 10;
    doc.VTCResolution = 2;   // the linked VTC's resolution wins over the argument
    // The only answer queued. The second call at the end finds none, which counts as a cancelled
    // chooser.
    rec.fileAnswers.push_back(dir.filePath("clusters"));
    ASSERT_TRUE(doc.createMaskFromMap(3));
    MskFileRecord mask;
    QString why;
    ASSERT_TRUE(readMskFile(dir.filePath("clusters.msk"), mask, why)) << why.toStdString();
    EXPECT_EQ(mask.resolution, 2);
    EXPECT_EQ(mask.xEnd, nx - 2);
    // Cells 3..4 on each axis: x 5..8 round to 3 (5/2 = 2.5 -> 3), 4, 4 (7/2 = 3.5 -> 4), 4.
    EXPECT_EQ(countMaskCells(mask), 8);
    EXPECT_EQ(doc.SecondaryVMRName, QStringLiteral("MaskFromVMP.vmr"));
    // 64 voxels carry the value 235, as many as 8 cells of 2 x 2 x 2 voxels cover.
    EXPECT_EQ(std::count(doc.SecondaryVMRData.begin(), doc.SecondaryVMRData.end(), 235), 4 * 4 * 4);
    EXPECT_TRUE(rec.infoPageHtml().contains(QStringLiteral("8 voxels im mask, mask resolution: 2.")));
    // No file chosen: nothing written.
    EXPECT_FALSE(doc.createMaskFromMap(3));
}

// The first argument is the room wanted, the second the mode: 3 enlarges the current cluster, 1
// starts a new one and makes it current.
TEST(MapClusters, ClusterMemoryGrowsByMode)
{
    CerebrixZnDoc doc;
    doc.getClusterMemory(10, 2);   // first use makes one cluster whatever the mode
    EXPECT_EQ(doc.clusterCount, 1);
    EXPECT_EQ(doc.clusterIndex, 0);
    EXPECT_GE(doc.clusterVoxels[0].capacity(), 10u);
    // The voxel list and clusterSizes both tell how much a cluster holds, so they are set
    // together.
    doc.clusterVoxels[0].resize(4);
    doc.clusterSizes[0] = 4;
    doc.getClusterMemory(20, 3);
    // The room asked for comes on top of what is in use: 4 + 20 = 24.
    EXPECT_GE(doc.clusterVoxels[0].capacity(), 24u);
    EXPECT_EQ(doc.clusterVoxels[0].size(), 4u);   // what it holds stays
    doc.getClusterMemory(5, 1);
    EXPECT_EQ(doc.clusterCount, 2);
    EXPECT_EQ(doc.clusterIndex, 1);
    EXPECT_EQ(doc.clusterSizes.size(), 2u);
    // Mode 7 adds no cluster.
    doc.getClusterMemory(5, 7);
    EXPECT_EQ(doc.clusterCount, 2);
}

TEST(MapMask, DocumentLoadsAMaskThatFitsItsCheck)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    MskFileRecord m;
    m.resolution = 3;
    // With resolution 3 this box has 2 x 1 x 1 cells, hence two values, one of them set.
    m.xStart = 0, m.xEnd = 6, m.yStart = 0, m.yEnd = 3, m.zStart = 0, m.zEnd = 3;
    m.cells = {1, 0};
    QString why;
    const QString file = dir.filePath("m.msk");
    ASSERT_TRUE(writeMskFile(file, m, why));
    QFile truncated(dir.filePath("short.msk"));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    // Nine bytes end before the 14 that come ahead of the cells, so there is no complete mask to
    // read.
    truncated.write(QByteArray(9, '\1'));
    truncated.close();
    struct Case {
        QString file;
        int check;
        int vtcXEnd;
        bool loads;
        const char* message;
    };
    // The number after the file selects the comparison: 1 and 2 require the mask to match the
    // document's box and differ in their message, 0 takes any box. The mask ends at x = 6, so a
    // VTC that ends at 9 is refused by the first two.
    const Case cases[] = {
        {file, 1, 6, true, nullptr},
        {file, 1, 9, false, "do not fit VTC file"},
        {file, 2, 9, false, "do not match VDW data"},
        {file, 0, 9, true, nullptr},   // the multi-study GLM takes the file's grid
        {dir.filePath("missing.msk"), 0, 6, false, "Can not open VTC mask file"},
        {dir.filePath("short.msk"), 0, 6, false, "Can not open VTC mask file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " " + std::to_string(c.check));
        CerebrixZnDoc doc;
        doc.VTCResolution = 3;
        doc.VTCXStart = 0, doc.VTCXEnd = c.vtcXEnd, doc.VTCYStart = 0, doc.VTCYEnd = 3, doc.VTCZStart = 0,
        doc.VTCZEnd = 3;
        // Set before the call, so that a refusal has something to clear.
        doc.glmMaskUsed = true;
        doc.glmMaskFile = c.file;
        EXPECT_EQ(doc.loadCortexBasedMaskFile(c.check), c.loads);
        if (c.loads) {
            EXPECT_EQ(doc.vtcMaskNrOfVoxels, 1);
            EXPECT_EQ(doc.vtcMaskXEnd, 6);
            EXPECT_EQ(doc.vtcMask.size(), 2u);
        } else {
            // A refused mask is also switched off and its name removed, so the document no longer
            // claims a mask that was not loaded.
            EXPECT_FALSE(doc.glmMaskUsed);
            EXPECT_TRUE(doc.glmMaskFile.isEmpty());
            EXPECT_TRUE(rec.hasMessageContaining(c.message));
        }
    }
}

TEST(MapMask, CortexMaskOfAOneTriangleMesh)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 30;
    doc.VMRData.assign(27000, 100);
    doc.FileName = dir.filePath("anat.vmr");
    CortexMaskMeshes triangle;
    // Each vertex is a position followed by its normal; all normals point along +z, so sampling
    // along them changes z only.
    triangle.vertices = {{10, 10, 10, 0, 0, 1}, {12, 10, 10, 0, 0, 1}, {10, 12, 10, 0, 0, 1}};
    struct Case {
        const char* name;
        bool sourceSet;
        bool vertices;
        bool restrict;
        const char* message;   // null: the mask is written
    };
    // The first three cases each lack one thing the method needs: a mesh source, vertices, or a
    // VTC when the mask is to be restricted to it. The document has no VTC, so only the last case
    // can write a file.
    const Case cases[] = {
        {"no source", false, true, false, "No 3D view with meshes"},
        {"no vertices", true, false, false, "No mesh vertices"},
        {"no VTC", true, true, true, "No VTC file available"},
        {"written", true, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A global hook, reset in each round so that the source of the previous case does not
        // answer for this one.
        g_CortexMaskSource = nullptr;
        if (c.sourceSet)
            g_CortexMaskSource = [&, c](QObject*, CortexMaskMeshes& out) {
                if (c.vertices)
                    out = triangle;
                // True even without vertices, so that the method gets as far as the message about
                // missing vertices rather than the one about a missing 3D view.
                return true;
            };
        const QString file = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
        // Assigned, not appended: a refused case may leave its answer unused, and it must not be
        // taken by the next.
        rec.fileAnswers = {file};
        doc.createCortexBasedMask(nullptr, 2, c.restrict);
        if (c.message) {
            EXPECT_TRUE(rec.hasMessageContaining(c.message));
            EXPECT_FALSE(QFileInfo::exists(file + ".msk"));
            continue;
        }
        MskFileRecord mask;
        QString why;
        ASSERT_TRUE(readMskFile(file + ".msk", mask, why)) << why.toStdString();
        // Box: vertices 10..12 with 2 voxels of margin; samples z 11 .. 7 along the normal.
        EXPECT_EQ(mask.xStart, 8);
        EXPECT_EQ(mask.xEnd, 14);
        EXPECT_EQ(mask.zStart, 8);
        EXPECT_EQ(mask.zEnd, 12);
        // (14 - 8) / 2 = 3 cells on x and y, (12 - 8) / 2 = 2 on z.
        ASSERT_EQ(mask.cells.size(), 3u * 3u * 2u);
        EXPECT_EQ(countMaskCells(mask), 6);
        // Vertex coordinate 10 lies in cell (10 - 8) / 2 = 1 and 12 in cell 2. The three vertices
        // thus set three cells, in both z planes, which makes the 6 counted above.
        for (int mz = 0; mz < 2; ++mz)
            for (auto [mx, my] : {std::pair{1, 1}, {2, 1}, {1, 2}})
                EXPECT_EQ(mask.cells[(std::size_t(mz) * 3 + my) * 3 + mx], 1);
        EXPECT_EQ(doc.SecondaryVMRName, QStringLiteral("CortexBasedVTCMaskAsVMR.vmr"));
        EXPECT_TRUE(rec.infoPageHtml().contains(QStringLiteral("voxel size: 2mm x 2mm x 2mm")));
        EXPECT_TRUE(rec.infoPageHtml().contains(QStringLiteral("<p>6 surface voxels</p><p>18 voxels")));
    }
    // The stored lambda refers to triangle, a local of this test, so it must not stay in the
    // global.
    g_CortexMaskSource = nullptr;
}

TEST(MapClusters, RegionsForVoisInDiscoveryOrderWithTheirColourSteps)
{
    const int nx = 16, ny = 16, nz = 16;
    CerebrixZnDoc doc;
    makeMapDocument(doc, nx, ny, nz, std::vector<std::uint8_t>(std::size_t(nx) * ny * nz, 0));
    // The colour steps are scaled between these two values, so the numbers expected below depend
    // on them.
    doc.currentThreshMin = 4.0f;
    doc.currentThreshMax = 8.0f;
    std::vector<float>& v = doc.VMPs[0].vmpData;
    auto at = [&](int x, int y, int z) -> float& { return v[(std::size_t(z) * ny + y) * nx + x]; };
    // The three regions lie in planes 2, 9 and 12, so a scan by rising z finds them in this order.
    at(2, 2, 2) = at(3, 2, 2) = 8.0f;               // first: positive, top step
    at(5, 5, 9) = -6.0f;                            // second: negative, middle of the scale
    at(9, 9, 12) = 5.0f, at(10, 9, 12) = -6.0f;     // third: both signs, mean below the threshold
    std::vector<MapClusterRegion> regions;
    ASSERT_TRUE(significant3DClusterRegions(doc, mapDisplayOf(doc), anatomyOf(doc), 0, regions));
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].voxels.size(), 2u);
    EXPECT_EQ(regions[0].voxels[0].x, 2);
    // Not the map's value, which is 8 at this voxel.
    EXPECT_EQ(regions[0].voxels[0].savedValue, 100);
    // 9 * (8 - 4) / 4 = 9, the last positive step; negative steps start at 10.
    EXPECT_EQ(regions[0].colourStep, 9);
    EXPECT_EQ(regions[1].colourStep, 10 + 4);   // 9 * (6 - 4) / 4 = 4.5 -> 4
    // Both voxels pass the threshold by their absolute values and form one region despite their
    // signs. The colour follows their mean, (5 - 6) / 2 = -0.5, whose size is below 4 and so gets
    // the lowest step.
    EXPECT_EQ(regions[2].colourStep, 10);       // mean -0.5: first negative step
}
