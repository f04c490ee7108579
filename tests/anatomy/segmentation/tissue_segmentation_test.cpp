// Brain peeling and adaptive white-matter segmentation on a head phantom in
// a temporary VMR: a scalp shell joined by a thin bridge to a brain of grey
// shell and white core with a smooth intensity drift. Peeling removes the
// scalp and keeps the brain; the adaptive segmentation recovers the white
// matter; heads without two-peak cubes or without a peak change nothing.

#include "anatomy/segmentation/adaptive_growing.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/curve_sink.h"
#include "tests/anatomy/segmentation/head_phantom.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

namespace {

// The document with the volume, read back from a VMR file of it.
void loadInto(CerebrixZnDoc& doc, const TestVolume& v, const QString& name)
{
    ASSERT_TRUE(gSaveVMR(name, v.dimX, v.dimY, v.dimZ, v.data.data()));
    setAnatomicalVolume(doc, v);
    doc.FileName = name;
}

TEST(BrainPeeling, RemovesTheScalpAndKeepsTheBrain)
{
    QTemporaryDir dir;
    const Head head = headPhantom();
    RecordingFeedback feedback;
    RecordingCurveSink plots;
    CerebrixZnDoc doc;
    loadInto(doc, head.volume, dir.filePath("head.vmr"));
    doc.peelBrain(3, 0.25f, -1, 1);
    ASSERT_TRUE(feedback.messages.empty()) << feedback.messages[0].text.toStdString();
    std::vector<unsigned char> kept(doc.VMRData.size());
    size_t scalpLeft = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        kept[i] = doc.VMRData[i] != 0;
        if (kept[i] && head.brain[i]) {
            ASSERT_EQ(doc.VMRData[i], head.volume.data[i]) << i;   // the file's intensities
        }
        scalpLeft += kept[i] && head.scalp[i];
    }
    EXPECT_EQ(scalpLeft, 0u);
    EXPECT_GT(dice(kept, head.brain), 0.97);
    EXPECT_TRUE(feedback.logLines.join('\n').contains(QStringLiteral("// Nr of GM-WM regions: ")));
    // The averaged histogram was shown for the run only, the median one stays.
    ASSERT_EQ(plots.plots.size(), 2u);
    EXPECT_EQ(plots.plots[0]->request.title, QStringLiteral("Averaged histogram"));
    EXPECT_TRUE(plots.plots[0]->closed);
    EXPECT_EQ(plots.plots[1]->request.title, QStringLiteral("Median GM histogram"));
    EXPECT_FALSE(plots.plots[1]->closed);
}

TEST(AdaptiveSegmentation, RecoversTheWhiteMatterOfAPeeledBrain)
{
    QTemporaryDir dir;
    Head head = headPhantom();
    for (size_t i = 0; i < head.volume.data.size(); ++i)
        if (!head.brain[i])
            head.volume.data[i] = 0;   // peeled
    RecordingFeedback feedback;
    RecordingCurveSink plots;
    CerebrixZnDoc doc;
    loadInto(doc, head.volume, dir.filePath("brain.vmr"));
    doc.segmentAdaptiveUsingHistos(0.6f, 0.5f);
    ASSERT_TRUE(feedback.messages.empty()) << feedback.messages[0].text.toStdString();
    std::vector<unsigned char> white(doc.VMRData.size());
    for (size_t i = 0; i < white.size(); ++i)
        white[i] = doc.VMRData[i] == 240 || doc.VMRData[i] == 245;
    EXPECT_GT(dice(white, head.white), 0.95);
    EXPECT_TRUE(doc.GradientVolume.empty());   // no third volume afterwards
    ASSERT_FALSE(plots.plots.empty());
    EXPECT_TRUE(plots.plots[0]->closed);
    EXPECT_TRUE(feedback.logLines.join('\n').contains(QStringLiteral("// Average of two-peaks histograms, GM peak: ")));
}

TEST(AdaptiveExpansion, StopsAfterThirtyFrontsAndDecidesByTheFixedThresholdWithoutPeaks)
{
    // A long bar of 100 beside a seed of 240: no local peak reaches 25 counts
    // (radius 1 cubes), so every candidate meets the fixed threshold.
    TestVolume v{64, 5, 5, std::vector<unsigned char>(64 * 25, 0)};
    for (int x = 1; x < 63; ++x)
        v.data[v.at(x, 2, 2)] = 100;
    v.data[v.at(1, 2, 2)] = 240;
    std::vector<unsigned char> intensities = v.data, markers(v.data.size(), 0);
    for (const int threshold : {100, 101}) {
        TestVolume w = v;
        std::fill(markers.begin(), markers.end(), 0);
        AdaptiveExpansion e;
        e.refs = {90, 140, threshold};
        e.radius = 1;
        e.intensities = intensities.data();
        e.box = {1, 62, 1, 3, 1, 3};
        const AdaptiveResult r = expandRegionAdaptively(w.view(), e, markers.data());
        if (threshold == 100) {
            EXPECT_EQ(r.fronts, 30);
            EXPECT_EQ(r.added, 30);
            EXPECT_EQ(w.data[w.at(31, 2, 2)], 245);
            EXPECT_EQ(w.data[w.at(32, 2, 2)], 100);
        } else {
            EXPECT_EQ(r.added, 0);
            EXPECT_EQ(markers[w.at(2, 2, 2)], 230);
        }
    }
}

TEST(AdaptiveGrowth, PlainRangeGrowthUpTo256VoxelsAndReferenceFilesOfZeros)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TestVolume v{20, 10, 10, std::vector<unsigned char>(2000, 80)};
    for (int z = 2; z < 8; ++z)
        for (int y = 2; y < 8; ++y)
            for (int x = 2; x < 12; ++x)
                v.data[v.at(x, y, z)] = (unsigned char)(x == 7 ? 119 : 150);   // a wall splits the block
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    setAnatomicalVolume(doc, v);
    doc.CrossX = 3;
    doc.CrossY = 3;
    doc.CrossZ = 3;
    EXPECT_EQ(doc.growRegionHistoAdaptive(240, 90, 150, 120, 225, 0, 0, 19, 0, 9, 0, 9), 5 * 6 * 6);
    EXPECT_EQ(doc.VMRData[v.at(8, 3, 3)], 150);
    for (const char* name : {"GMVol.vmr", "WMVol.vmr", "ThreshVol.vmr"}) {
        CerebrixZnDoc file;
        std::vector<unsigned char> data;
        int dx = 0, dy = 0, dz = 0, ox = 0, oy = 0, oz = 0;
        ASSERT_TRUE(file.readVMR(dir.filePath(name), data, dx, dy, dz, ox, oy, oz)) << name;
        EXPECT_EQ(data, std::vector<unsigned char>(2000, 0)) << name;
    }
    QDir::setCurrent(previous);
}

TEST(TissueSegmentation, HeadsWithoutTwoPeakCubesOrPeaksChangeNothing)
{
    QTemporaryDir dir;
    // Uniform tissue: no cube has two peaks.
    TestVolume uniform{60, 60, 60, std::vector<unsigned char>(216000, 100)};
    // Label background with two small two-peak cubes at different intensities:
    // each cube's peaks count, their average stays below every peak height.
    TestVolume sparse{60, 60, 60, std::vector<unsigned char>(216000, 250)};
    const auto fill = [&](int cx, int cy, int cz, int low, int high) {
        for (int i = 0; i < 800; ++i) {
            const int x = cx + i % 10, y = cy + i / 10 % 10, z = cz + i / 100;
            sparse.data[sparse.at(x, y, z)] = (unsigned char)(i % 2 ? high : low);
        }
    };
    fill(1, 1, 1, 60, 120);
    fill(46, 46, 46, 100, 190);
    struct Case {
        const char* name;
        const TestVolume* volume;
        bool peel;
    };
    const Case cases[] = {{"uniform peel", &uniform, true},
                          {"uniform adaptive", &uniform, false},
                          {"no averaged peak peel", &sparse, true},
                          {"no averaged peak adaptive", &sparse, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFeedback feedback;
        RecordingCurveSink plots;
        CerebrixZnDoc doc;
        loadInto(doc, *c.volume, dir.filePath("flat.vmr"));
        doc.CrossX = doc.CrossY = doc.CrossZ = 7;
        if (c.peel)
            doc.peelBrain(2, 0.25f, 0, 0);
        else
            doc.segmentAdaptiveUsingHistos(0.6f, 0.5f);
        EXPECT_EQ(doc.VMRData, c.volume->data);
        EXPECT_TRUE(feedback.hasMessageContaining("Can not calculate histograms for brain segmentation"));
        EXPECT_EQ(doc.CrossX, 7.0f);
        EXPECT_TRUE(doc.GradientVolume.empty());
    }
}

} // namespace
