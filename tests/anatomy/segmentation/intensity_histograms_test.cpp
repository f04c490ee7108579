// Histogram smoothing and peaks against their golden values (bell 94/47,
// flat tops, ranking, fraction 0, a plateau at the end of one histogram not
// shifting the next), cube histograms against numpy.bincount, the grey-matter
// repair table, and the marked-voxel histogram with its plot.

#include "anatomy/segmentation/intensity_histograms.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/curve_sink.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Histogram = std::array<int, kHistogramBins>;

// Bins not listed stay at zero. Counts are assigned rather than added, so a bin listed twice keeps
// its last count. Each bin must be below kHistogramBins, as the index is not checked.
Histogram spikes(std::initializer_list<std::pair<int, int>> bins)
{
    Histogram h{};
    for (auto [b, c] : bins)
        h[size_t(b)] = c;
    return h;
}

TEST(HistogramSmoothing, GoldenValues)
{
    Histogram flat;
    // A constant histogram must come back unchanged in every bin, including the first and last
    // ones, where the kernel reaches past the array.
    flat.fill(37);
    Histogram h = flat;
    smoothHistogram(h.data(), kHistogramBins);
    EXPECT_EQ(h, flat);
    h = spikes({{100, 1000}});
    smoothHistogram(h.data(), kHistogramBins);
    // The spike of 1000 spreads by the kernel weights checked below: 1000 * 0.09394 = 93.94 rounds
    // to 94, and 1000 * 0.04697 = 46.97 rounds to 47 five bins away.
    EXPECT_EQ(h[100], 94);
    EXPECT_EQ(h[95], 47);
    EXPECT_EQ(h[105], 47);
    // Half-width 18 puts the centre at index 18 and the last weight at 36. The 10 is the full
    // width at half maximum: index 23, five bins out, holds half the centre weight.
    const std::vector<float> k = histogramKernel(10.0f, 18);
    EXPECT_NEAR(k[18], 0.09394f, 1e-5f);
    EXPECT_NEAR(k[23], 0.04697f, 1e-5f);
    EXPECT_NEAR(k[36], 0.0000118f, 1e-7f);
    // Truncated: a bell's shoulders come out lower or equal.
    Histogram t = spikes({{100, 1000}});
    smoothHistogramTruncated(t.data(), kHistogramBins);
    // The same 93.94 is cut to 93 here, where the rounding version above gives 94.
    EXPECT_EQ(t[100], 93);
}

TEST(HistogramPeaks, RankingFlatTopsAndPlateaus)
{
    int peaks[5], count = 0;
    struct Ranking {
        int c60, c110, c150, first, second;
    };
    // Of the three spikes the lowest drops out: 60 in the first row, 110 in the second, each with
    // 500 counts.
    for (const Ranking r : {Ranking{500, 900, 700, 110, 150}, Ranking{900, 500, 700, 60, 150}}) {
        const Histogram h = spikes({{60, r.c60}, {110, r.c110}, {150, r.c150}});
        // Resetting the count before each call keeps a result of the previous row from passing as
        // this one's.
        count = 0;
        peaksOfHistogram(0, 225, 30, 5, h.data(), peaks, count);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(peaks[0], r.first);
        EXPECT_EQ(peaks[1], r.second);
    }
    // Flat tops of 2, 3 and 4 bins from a = 80.
    struct Top {
        int width;
        std::vector<int> single, set;
    };
    // The two functions differ on a top of four bins, 80 to 83: the single call reports 82, while
    // the set call reports both middle bins, 81 and 82. For widths 2 and 3 both report 81.
    const Top tops[] = {{2, {81}, {81}}, {3, {81}, {81}}, {4, {82}, {81, 82}}};
    for (const Top& t : tops) {
        Histogram h{};
        for (int i = 0; i < t.width; ++i)
            h[size_t(80 + i)] = 300;
        count = 0;
        peaksOfHistogram(0, 225, 30, 5, h.data(), peaks, count);
        EXPECT_EQ(std::vector<int>(peaks, peaks + count), t.single) << t.width;
        // The set version takes one pointer per histogram and one output list per histogram, with
        // the number of peaks found in a parallel count array.
        int* set[] = {h.data()};
        int list[5], n = 0;
        int* lists[] = {list};
        histogramPeaks(1, kHistogramBins, 5, 30, set, lists, &n);
        EXPECT_EQ(std::vector<int>(list, list + n), t.set) << t.width;
    }
    // A neighbour higher by one within five bins stops a peak; an equal one does not.
    Histogram h = spikes({{100, 300}, {104, 301}, {150, 300}, {153, 300}});
    count = 0;
    peaksOfHistogram(0, 225, 30, 5, h.data(), peaks, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(peaks[0], 104);
    // A histogram ending on a merged plateau does not shift the next one's peak.
    Histogram endsFlat{}, single = spikes({{100, 500}});
    // The plateau covers the last four bins, so it is still open when the scan of this histogram
    // ends.
    for (int b = 222; b <= 225; ++b)
        endsFlat[size_t(b)] = 400;
    int* set[] = {endsFlat.data(), single.data()};
    // The 7 is a marker: the expected count of 1 for the second histogram can then only come from
    // the call.
    int listA[5], listB[5], counts[2] = {0, 7};
    int* lists[] = {listA, listB};
    histogramPeaks(2, kHistogramBins, 5, 30, set, lists, counts);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(listB[0], 100);
    // The list was not initialised, so this checks that the call writes -1 after the last peak.
    EXPECT_EQ(listB[1], -1);
    // Without any peak bin the caller's count stands.
    Histogram empty{};
    int* emptySet[] = {empty.data()};
    counts[0] = 7;
    histogramPeaks(1, kHistogramBins, 5, 30, emptySet, lists, counts);
    EXPECT_EQ(counts[0], 7);
}

TEST(HistogramThresholds, FlanksAndFirstPeaks)
{
    Histogram flat;
    flat.fill(100);
    struct Case {
        int peak, left, right;
    };
    // On a level histogram with fraction 0 no bin lies below the peak, so the results show how far
    // the walks go. From 100 both cover 51 bins. From 30 the left one ends at 9, and the right one
    // covers the same 21 bins, ending at 51.
    for (const Case c : {Case{100, 49, 151}, Case{30, 9, 51}}) {
        EXPECT_EQ(thresholdLeftOfPeak(c.peak, flat.data(), 0.0f), c.left);
        EXPECT_EQ(thresholdRightOfPeak(flat.data(), c.peak, 0.0f), c.right);
    }
    // A bell: the walk stops where the flank falls below half the height above the valley.
    Histogram bell = spikes({{100, 1000}});
    smoothHistogram(bell.data(), kHistogramBins);
    // Half of the top of 94 is 47. Bin 95 holds exactly 47, which is not below it, so the walk
    // goes one bin further to 94.
    const int left = thresholdLeftOfPeak(100, bell.data(), 0.5f);
    EXPECT_LT(bell[size_t(left)], 47);
    EXPECT_GE(bell[size_t(left + 1)], 47);
    int peak = -5;
    // Start and end are equal, so there is no range to search: the call returns false and the
    // marker -5 must survive.
    EXPECT_FALSE(findPeakInHistogram(80, 80, bell.data(), kHistogramBins, peak));
    EXPECT_EQ(peak, -5);
    // The three-bin means fire one bin before the top on either flank of a bell
    // (91 exceeds the means 82.7 and 89.7 at bin 99).
    EXPECT_TRUE(findPeakInHistogram(40, 180, bell.data(), kHistogramBins, peak));
    EXPECT_EQ(peak, 99);
    // A start above the end searches downwards, and the result mirrors the upward one: one bin
    // before the top, now from the right.
    EXPECT_TRUE(findPeakInHistogram(200, 40, bell.data(), kHistogramBins, peak));
    EXPECT_EQ(peak, 101);
}

TEST(CubeHistograms, CountLikeBincountAndSkipLabels)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // Cubes of 5 give 4 along each axis. The three columns left over in x and the one row left
    // over in y belong to no cube and must not be counted.
    TestVolume v = blobVolume(23, 21, 20, 4u, 5, 150);
    // These values run from 226 to 255, above the last histogram bin, so they must be skipped and
    // not clamped into it.
    for (size_t i = 0; i < v.data.size(); i += 13)
        v.data[i] = (unsigned char)(226 + i % 30);
    v.data[0] = 5;   // counts in bin 10
    int nx = 0, ny = 0, nz = 0;
    std::vector<int> set = cubeHistograms(v.view(), 5, nx, ny, nz);
    EXPECT_EQ(nx * ny * nz, 4 * 4 * 4);
    const std::vector<double> raw = pythonNumbers(v, R"(
import sys, numpy as np
nx, ny, nz, s = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), 5
v = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(nz, ny, nx)
cx, cy, cz = nx // s, ny // s, nz // s
v = v[:cz * s, :cy * s, :cx * s].astype(np.int64)
z, y, x = np.meshgrid(np.arange(cz * s), np.arange(cy * s), np.arange(cx * s), indexing='ij')
cube = x // s + (y // s) * cx + (z // s) * cx * cy
keep = v < 226
b = np.maximum(v, 10)
h = np.bincount((cube * 226 + b)[keep], minlength=cx * cy * cz * 226)
print(' '.join(str(a) for a in h))
)");
    // The loops below index raw with the layout of set, so a size mismatch has to stop the test
    // here.
    ASSERT_EQ(raw.size(), set.size());
    for (int c = 0; c < nx * ny * nz; ++c) {
        int h[kHistogramBins];
        for (int b = 0; b < kHistogramBins; ++b)
            h[b] = int(raw[size_t(c) * kHistogramBins + size_t(b)]);
        // The reference holds plain counts while cubeHistograms returns smoothed ones, so the
        // truncating filter is applied before the exact comparison.
        smoothHistogramTruncated(h, kHistogramBins);
        for (int b = 0; b < kHistogramBins; ++b)
            ASSERT_EQ(set[size_t(c) * kHistogramBins + size_t(b)], h[b]) << c << " " << b;
    }
}

TEST(GreyMatterRepair, OutliersFollowTheirNeighbours)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> entries;   // (index, value) over a list of 100s
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"upward outlier", {{45, 120}}, {{45, 100}}},
        {"upward small step stays", {{45, 105}}, {{45, 105}}},
        {"anchor", {{40, 90}}, {{40, 100}}},
        {"downward trend", {{38, 80}, {36, 130}}, {{38, 100}, {36, 100}}},
    };
    for (const Case& c : cases) {
        std::vector<int> grey(117, 100);
        for (auto [i, value] : c.entries)
            grey[size_t(i)] = value;
        // Zero means no gaps: every entry that needed a repair found a valid neighbour to follow.
        EXPECT_EQ(repairGreyMatterPeaks(grey.data(), 117), 0) << c.name;
        for (auto [i, value] : c.expected)
            EXPECT_EQ(grey[size_t(i)], value) << c.name << " " << i;
    }
    // Without any valid entry above the anchor the entry stays and a gap is counted.
    std::vector<int> gaps(117, -1);
    gaps[40] = 77;
    EXPECT_GT(repairGreyMatterPeaks(gaps.data(), 117), 0);
    EXPECT_EQ(gaps[40], 77);
}

TEST(MarkedVoxelHistogram, CountsFileIntensitiesAndLeavesTheVolume)
{
    QTemporaryDir dir;
    TestVolume file = blobVolume(20, 10, 10, 6u, 0);
    for (size_t i = 0; i < file.data.size(); ++i)
        file.data[i] = (unsigned char)(60 + i % 100);
    file.data[3] = 230;   // a label in the file is not counted
    const QString name = dir.filePath("head.vmr");
    ASSERT_TRUE(gSaveVMR(name, 20, 10, 10, file.data.data()));
    // The counts straddle the limit: 99 and 100 marked voxels are refused with a message, 101 are
    // accepted.
    for (const int marked : {99, 100, 101}) {
        SCOPED_TRACE(marked);
        TestVolume marks{20, 10, 10, std::vector<unsigned char>(2000, 7)};
        for (int i = 0; i < marked; ++i)
            marks.data[size_t(3 + 11 * i)] = 240;   // the first sits on the label
        RecordingFeedback feedback;
        RecordingCurveSink plots;
        CerebrixZnDoc doc;
        setAnatomicalVolume(doc, marks);
        std::array<int, kHistogramBins> raw, smooth;
        // The marker -3 shows whether the call wrote to the output; after a refusal it must still
        // be there.
        raw.fill(-3);
        doc.computeIntensityHistogramm(240, name, raw.data(), smooth.data(), true);
        // The intensities come from the file on disk, yet the document must keep its own marked
        // volume.
        EXPECT_EQ(doc.VMRData, marks.data);
        if (marked <= 100) {
            EXPECT_TRUE(feedback.hasMessageContaining("Current segmentation color value = 240."));
            EXPECT_EQ(raw[0], -3);
            EXPECT_TRUE(plots.plots.empty());
            continue;
        }
        std::array<int, kHistogramBins> expected{};
        // Starts at 1 because the first mark lies on the file's label of 230. With 101 marks 100
        // voxels are counted, so the limit applies to the marks and not to the counted voxels.
        for (int i = 1; i < marked; ++i)
            ++expected[file.data[size_t(3 + 11 * i)]];
        EXPECT_EQ(raw, expected);
        ASSERT_EQ(plots.plots.size(), 1u);
        const CurvePlotRequest& r = plots.plots[0]->request;
        EXPECT_EQ(r.title, QStringLiteral("Intensity histogramm for marked voxels (value = 240)"));
        ASSERT_EQ(r.curves.size(), 2u);
        EXPECT_EQ(r.curves[1].name, QStringLiteral("Curve 2: Smoothed"));
        EXPECT_EQ(plots.plots[0]->values[1][size_t(100)], float(smooth[100]));
    }
    // A file of other dimensions: the reader's message, nothing counted.
    std::vector<unsigned char> other(20 * 10 * 9, 100);
    const QString otherName = dir.filePath("other.vmr");
    ASSERT_TRUE(gSaveVMR(otherName, 20, 10, 9, other.data()));
    // All 2000 voxels are marked, so the limit on marks cannot be what stops this call; the
    // differing z dimension, 9 against 10, is.
    TestVolume marks{20, 10, 10, std::vector<unsigned char>(2000, 240)};
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    setAnatomicalVolume(doc, marks);
    std::array<int, kHistogramBins> raw;
    raw.fill(-3);
    doc.computeIntensityHistogramm(240, otherName, raw.data(), nullptr, false);
    EXPECT_EQ(doc.VMRData, marks.data);
    EXPECT_EQ(raw[0], -3);
    EXPECT_FALSE(feedback.messages.empty());
}

} // namespace

namespace {

TEST(TalairachPlaneHistograms, PeaksAcrossPlanesOrARefusal)
{
    // Planes of grey (90) and white (150) matter inside the landmark box.
    TestVolume v{64, 180, 64, std::vector<unsigned char>(size_t(64) * 180 * 64, 0)};
    // The pattern depends on x and z but not on y, so each plane along y holds the same mix of
    // both values.
    for (int z = 0; z < 64; ++z)
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 64; ++x)
                v.data[v.at(x, y, z)] = (unsigned char)((x + z) % 2 ? 90 : 150);
    RecordingFeedback feedback;
    RecordingCurveSink plots;
    CerebrixZnDoc doc;
    // Too few planes, or a landmark box without voxels: refused, nothing set.
    TestVolume low{64, 170, 64, std::vector<unsigned char>(size_t(64) * 170 * 64, 90)};
    setAnatomicalVolume(doc, low);
    // This marker must survive both refusals below, the first for 170 planes and the second for
    // the empty landmark box.
    doc.meanGreyMatterPeak = -7;
    EXPECT_FALSE(doc.computeIntensityHistogrammInAxialTALSlices());
    setAnatomicalVolume(doc, v);
    doc.landmarks().talAP.x = 63;
    EXPECT_FALSE(doc.computeIntensityHistogrammInAxialTALSlices());
    EXPECT_EQ(doc.meanGreyMatterPeak, -7);
    EXPECT_TRUE(plots.plots.empty());
    EXPECT_EQ(feedback.messages.size(), 2u);

    // These four landmarks span a box from 2 to 60 in x and z, which replaces the empty one set
    // above.
    doc.landmarks().talAP.x = 2;
    doc.landmarks().talPP.x = 60;
    doc.landmarks().talRP.z = 2;
    doc.landmarks().talLP.z = 60;
    ASSERT_TRUE(doc.computeIntensityHistogrammInAxialTALSlices());
    // The tolerance accepts 87 to 91 for the painted 90, and 147 to 151 for the painted 150 below.
    EXPECT_NEAR(doc.meanGreyMatterPeak, 89, 2);
    EXPECT_NEAR(doc.meanWhiteMatterPeak, 149, 2);
    EXPECT_EQ(doc.greyWhiteDifference, doc.meanWhiteMatterPeak - doc.meanGreyMatterPeak);
    EXPECT_LT(doc.whiteMatterCut, doc.meanWhiteMatterPeak);
    EXPECT_GT(doc.whiteMatterCut, doc.meanGreyMatterPeak);
    ASSERT_EQ(plots.plots.size(), 2u);
    const CurvePlotRequest& planes = plots.plots[0]->request;
    EXPECT_TRUE(planes.smoothedHistogramPlot);
    ASSERT_EQ(planes.curves.size(), 10u);
    EXPECT_EQ(planes.curves[0].name, QStringLiteral("Curve 1: Axial slice at Z = 59"));
    // The curve colours run from blue on the first plane to red on the tenth.
    EXPECT_EQ(planes.curves[0].b, 255);
    EXPECT_EQ(planes.curves[9].r, 255);
    EXPECT_EQ(plots.plots[1]->request.points, 117);
    EXPECT_EQ(plots.plots[1]->request.placement, CurvePlotRequest::Placement::BesideBottomLeft);
}

} // namespace
