// VOI masks and probability maps: maps of three subjects against numpy counts
// (each subject once per voxel) and window means (resolutions 2 and 3 =
// scipy's 3 x 3 x 3 uniform filter at the cell positions, windows of
// resolution 2 overlapping); a golden log line; a missing subject VOI changes nothing; one
// subject gives overlap 0; mask cells, the box end and the refused VTC grid.
#include "roi/voi_maps.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/roi/voi_test_lists.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Expected maps of one pure name: counts per voxel (a subject once), then per
// cell the window mean / subjects * 100, written as float32 for res 1, 2, 3
// (the 3 x 3 x 3 window around the cell's first voxel for 2 and 3).
const char* kProb = R"PY(
import sys
import numpy as np
from scipy import ndimage
out, S = sys.argv[1], int(sys.argv[2])
counts = np.zeros((256, 256, 256), np.float64)   # [z, y, x]
for s in sys.argv[3:3 + S]:
    v = np.array([int(t) for t in s.split(',')]).reshape(-1, 3)
    for x, y, z in set(map(tuple, v)):
        if all(1 <= c <= 255 for c in (x, y, z)):
            counts[z, y, x] += 1
box = (57, 231, 52, 172, 59, 197)
mean3 = ndimage.uniform_filter(counts, size=3, mode='constant')
for r in (1, 2, 3):
    xs = np.arange(box[0], box[0] + (box[1] - box[0]) // r * r, r)
    ys = np.arange(box[2], box[2] + (box[3] - box[2]) // r * r, r)
    zs = np.arange(box[4], box[4] + (box[5] - box[4]) // r * r, r)
    Z, Y, X = np.meshgrid(zs, ys, xs, indexing='ij')
    m = counts[Z, Y, X] if r == 1 else mean3[Z, Y, X]
    (m / S * 100).astype('<f4').tofile(out + '.%d' % r)
print(int((counts > 0).sum()))
)PY";

TEST(VoiProbabilityMaps, MatchNumpyCountsAndWindowMeans)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback feedback;
    feedback.defaultSaveChoice = SaveChoice::Discard;   // each map made replaces the one before
    QTemporaryDir dir;
    VoiList list;
    list.voiNamingVOISubj = false;
    std::mt19937 rng(8);
    QStringList ffa;
    for (const char* s : {"S1", "S2", "S3"}) {
        std::vector<std::int32_t> t;
        for (int k = 0; k < 400; ++k)
            t.insert(t.end(), {int(100 + rng() % 12), int(90 + rng() % 10), int(120 + rng() % 9)});
        t.insert(t.end(), {t[0], t[1], t[2]});   // listed twice: still one subject
        addTestVoi(list, QStringLiteral("%1_FFA").arg(s), t);
        addTestVoi(list, QStringLiteral("%1_PPA").arg(s), {60, 60, 60});
        QStringList n;
        for (int v : t)
            n << QString::number(v);
        ffa << n.join(',');
    }
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    const QString base = dir.filePath("want");
    const std::vector<double> extent = referenceNumbers(kProb, QStringList{base, "3"} + ffa);
    ASSERT_EQ(extent.size(), 1u);
    CerebrixZnDoc doc;
    for (const int r : {1, 2, 3}) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(createProbabilityMapFromVOIs(list, {"FFA", "PPA"}, r, doc));
        ASSERT_EQ(doc.cmpNrOfMaps, 2);
        EXPECT_EQ(doc.cmpResolution, r);
        EXPECT_EQ(doc.cmpShownMaps, std::vector<int>{0});
        const VolumeMapNR& m = doc.CMPs[0];
        EXPECT_EQ(m.cmpMapName, "ProbMap for VOI: FFA");
        EXPECT_EQ(m.cmpMapType, 16);
        EXPECT_EQ(m.cmpDF1, 3);
        QFile f(base + QStringLiteral(".%1").arg(r));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray want = f.readAll();
        ASSERT_EQ(size_t(want.size()), m.cmpData.size() * 4);
        const float* w = reinterpret_cast<const float*>(want.constData());
        double worst = 0;
        for (size_t i = 0; i < m.cmpData.size(); ++i)
            worst = std::max(worst, double(std::fabs(m.cmpData[i] - w[i])));
        EXPECT_LT(worst, 1e-3);
    }
    // At resolution 1 the extent is the number of covered voxels.
    ASSERT_TRUE(createProbabilityMapFromVOIs(list, {"FFA"}, 1, doc));
    EXPECT_TRUE(feedback.logLines.back().startsWith(QStringLiteral("VOI \"FFA\":  extent: %1,").arg(extent[0])));
}

TEST(VoiProbabilityMaps, LogLineMissingVoiAndOneSubject)
{
    RecordingFeedback feedback;
    feedback.defaultSaveChoice = SaveChoice::Discard;   // each map made replaces the one before
    VoiList list;
    list.voiNamingVOISubj = false;
    addTestVoi(list, "S1_A", {100, 100, 100, 101, 100, 100});
    addTestVoi(list, "S2_A", {100, 100, 100});
    addTestVoi(list, "S1_B", {1, 1, 1});
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    CerebrixZnDoc doc;
    ASSERT_TRUE(createProbabilityMapFromVOIs(list, {"A"}, 1, doc));
    EXPECT_EQ(feedback.logLines.back(), "VOI \"A\":  extent: 2,  mean overlap: 0.5,  mean subjects: 0.75  histogram: "
                                        "       0.5        0.5");
    // S2 has no B: the warning (index + 1 = 0) and the maps stay.
    EXPECT_FALSE(createProbabilityMapFromVOIs(list, {"A", "B"}, 1, doc));
    EXPECT_EQ(feedback.messages.back().text, "ERROR - Unable to retrieve information for referenced VOI #0.");
    EXPECT_EQ(doc.cmpNrOfMaps, 1);

    VoiList one;
    one.voiNamingVOISubj = false;
    addTestVoi(one, "S1_A", {100, 100, 100});
    addTestVoi(one, "S1_B", {100, 100, 100});
    ASSERT_TRUE(createVOIsSubjectsRepresentation(one));
    ASSERT_TRUE(createProbabilityMapFromVOIs(one, {"A"}, 1, doc));
    EXPECT_TRUE(feedback.logLines.back().contains("mean overlap: 0,  mean subjects: 1"));
}

TEST(VoiMask, CellsBoxEndAndVtcGrid)
{
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    doc.SecondaryVMRData.assign(size_t(256) * 256 * 256, 0);
    VoiList list;
    // Two voxels of one cell, one at x 232 beyond the box end 231, one at x 60.
    addTestVoi(list, "a", {60, 60, 61, 61, 61, 61, 232, 100, 100});
    addTestVoi(list, "b", {90, 100, 110});
    MskFileRecord mask;
    int cells = -1;
    ASSERT_TRUE(createMaskFromVOIs(list, 3, false, doc, mask, cells));
    EXPECT_EQ(cells, 2);
    EXPECT_EQ(mask.resolution, 3);
    EXPECT_EQ(std::make_tuple(mask.xStart, mask.xEnd, mask.yStart, mask.yEnd, mask.zStart, mask.zEnd),
              std::make_tuple(57, 231, 52, 172, 59, 197));
    EXPECT_EQ(countMaskCells(mask), 2);
    auto at = [&](int x, int y, int z) { return doc.SecondaryVMRData[size_t(x) + 256 * size_t(y) + 65536 * size_t(z)]; };
    EXPECT_EQ(at(60, 60, 61), 235);
    EXPECT_EQ(at(90, 100, 110), 235);
    EXPECT_EQ(at(232, 100, 100), 0);

    // The linked VTC's grid: refused without a VTC, used with one.
    doc.VTCResolution = 0;
    EXPECT_FALSE(createMaskFromVOIs(list, 3, true, doc, mask, cells));
    EXPECT_EQ(mask.resolution, 3);
    doc.VTCResolution = 2;
    doc.VTCNrOfVolumes = 5;
    doc.VTCXStart = 50, doc.VTCXEnd = 70, doc.VTCYStart = 50, doc.VTCYEnd = 70, doc.VTCZStart = 50, doc.VTCZEnd = 70;
    ASSERT_TRUE(createMaskFromVOIs(list, 3, true, doc, mask, cells));
    EXPECT_EQ(mask.resolution, 2);
    EXPECT_EQ(cells, 2);   // (60, 60, 61) and (61, 61, 61) round to different cells of 2
}

}  // namespace
