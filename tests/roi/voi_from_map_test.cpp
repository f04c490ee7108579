// VOIs from the clusters of a volume map against scipy.ndimage.label
// (6-connected, sizes by bincount, numbered in scan order): names, voxels,
// overlay colours; the question on small cluster sizes and the map's settings
// kept afterwards.
#include "roi/voi_maps.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/map_clusters.h"
#include "roi/voi_edit.h"
#include "tests/maps/map_test_document.h"
#include "tests/support/python_reference.h"
#include "views/slice/document_overlays.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// The reference script hard-codes the same box as reshape(13, 17, 21), z slowest and x fastest, so
// these numbers and the script must change together.
constexpr int kX = 21, kY = 17, kZ = 13;

// Per kept cluster one line: its mean value, then its voxels (x y z) in scan order.
const char* kClusters = R"PY(
import sys, numpy as np
from scipy.ndimage import label
v = np.fromfile(sys.argv[1], '<f4').reshape(13, 17, 21)
lab, n = label(v >= 4.0)
size = np.bincount(lab.ravel())
for k in range(1, n + 1):
    if size[k] < int(sys.argv[2]):
        continue
    z, y, x = np.nonzero(lab == k)
    print(float(np.float32(v[lab == k].astype(np.float64).mean())), ' '.join('%d %d %d' % t for t in zip(x, y, z)))
)PY";

// The thresholds go both into the document's current fields and into its first map, so the two
// cannot disagree. The lower one, 4, equals the v >= 4.0 of the reference script; changing one
// side alone would change which voxels form a cluster.
void makeDocument(CerebrixZnDoc& doc, const std::vector<float>& values)
{
    makeShownMapDocument(doc, kX, kY, kZ);
    doc.currentMapType = 1;
    doc.currentThreshMin = 4.0f;
    doc.currentThreshMax = 8.0f;
    doc.VMPs[0].vmpThreshMin = 4.0f;
    doc.VMPs[0].vmpThreshMax = 8.0f;
    doc.VMPs[0].vmpData = values;
}

}  // namespace

TEST(VoisFromMapClusters, MatchScipyClustersInScanOrder)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // The fixed seed repeats the same map for a given library. The density matters: each case
    // below needs a non-empty reference, and the first one keeps only clusters of at least 60
    // voxels.
    std::mt19937 gen(5);
    std::bernoulli_distribution on(0.3);
    // Active voxels stay between the thresholds 4 and 8, and the rest remain 0, below the lower
    // one.
    std::uniform_real_distribution<float> value(4.0f, 7.9f);
    std::vector<float> values(std::size_t(kX) * kY * kZ, 0.0f);
    // Starting at 1 leaves the planes x = 0, y = 0 and z = 0 empty. The index runs x fastest:
    // voxel (1, 1, 1) is element (1 * 17 + 1) * 21 + 1 = 379.
    for (int z = 1; z < kZ; ++z)
        for (int y = 1; y < kY; ++y)
            for (int x = 1; x < kX; ++x)
                if (on(gen))
                    values[(std::size_t(z) * kY + y) * kX + x] = value(gen);
    QTemporaryDir dir;
    const QString raw = dir.filePath("map.raw");
    {
        // The inner block destroys the file object, and so flushes and closes the file, before
        // Python reads it.
        QFile f(raw);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes go out in host order while the script reads '<f4', so this relies on a
        // little-endian machine.
        f.write(reinterpret_cast<const char*>(values.data()), qint64(values.size() * sizeof(float)));
    }
    struct Case {
        bool check;
        int size;
        bool yes;          // answer to the question (asked for sizes off or under 50)
        int minimum;       // what the reference keeps
    };
    // Size 60 raises no question and applies as it is. For 5, the answer no keeps 5; with the
    // check off, no keeps single voxels too. Answering yes gives 50, whether the check was off or
    // the size was 30.
    const Case cases[] = {{true, 60, true, 60}, {true, 5, false, 5}, {false, 5, false, 1}, {false, 5, true, 50},
                          {true, 30, true, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.check << " " << c.size << " " << c.yes);
        RecordingFeedback feedback;
        feedback.defaultAnswer = c.yes;
        CerebrixZnDoc doc;
        makeDocument(doc, values);
        doc.VMPs[0].vmpClusterCheck = c.check;
        doc.VMPs[0].vmpClusterSize = c.size;
        VoiList list;
        appendVoi(list, "kept", {{1, 1, 1}}, doc.acPoint, false, false);   // VOIs already there stay first
        ASSERT_TRUE(convertVMPToVOIs(list, doc));
        // A minimum of 50 chosen through the question holds for this conversion only; the map
        // still has the check and size it came with.
        EXPECT_EQ(doc.VMPs[0].vmpClusterCheck, c.check);
        EXPECT_EQ(doc.VMPs[0].vmpClusterSize, c.size);
        const bool asked = !c.check || c.size < 50;
        ASSERT_EQ(feedback.messages.size(), asked ? 1u : 0u);
        if (asked) {
            const QString text = feedback.messages[0].text;
            EXPECT_TRUE(c.check ? text.contains(QStringLiteral("set to a small value (%1), which will\n").arg(c.size))
                                : text.startsWith("INFO: The cluster size for showing activated regions is turned off"));
        }
        const auto ref = referenceLines(kClusters, {raw, QString::number(c.minimum)});
        ASSERT_GT(ref.size(), 0u);
        // One more than the reference, because the VOI "kept" holds index 0.
        ASSERT_EQ(list.nrOfVOIs, int(ref.size()) + 1);
        EXPECT_TRUE(list.consistent());
        EXPECT_FALSE(list.voiCoordsTAL);
        const MapDisplay display = mapDisplayOf(doc);
        for (std::size_t k = 0; k < ref.size(); ++k) {
            // Line k of the reference belongs to VOI k + 1, but the names ignore the VOI already
            // there: the first cluster sits at index 1 and is called "Cluster 1".
            const int voi = int(k) + 1;
            EXPECT_EQ(list.voiNames[voi], QStringLiteral("Cluster %1").arg(k + 1));
            const std::vector<VoiVoxel> got = voiStoredVoxels(list, voi);
            // A reference line holds the mean and then three numbers per voxel, so 60 voxels make
            // 181 entries. The assertion also keeps the indexing below in range.
            ASSERT_EQ(got.size() * 3 + 1, ref[k].size());
            int wrong = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                wrong += got[i].x != int(ref[k][1 + 3 * i]) || got[i].y != int(ref[k][2 + 3 * i]) ||
                         got[i].z != int(ref[k][3 + 3 * i]);
            EXPECT_EQ(wrong, 0);
            // The expected colour follows from the cluster's mean value, taken from the reference
            // and not from the converted list.
            const int step = clusterColourStep(doc, display, float(ref[k][0]));
            EXPECT_EQ(list.overlayColorsR[std::size_t(voi)], doc.overlayColorR[std::size_t(step)]);
            EXPECT_EQ(list.overlayColorsG[std::size_t(voi)], doc.overlayColorG[std::size_t(step)]);
        }
    }
}

// Two refusals: a document of another type, and an anatomical one that has no map. Both return
// false without a message and leave the list empty.
TEST(VoisFromMapClusters, RefusedWithoutAnAnatomicalMap)
{
    RecordingFeedback feedback;
    VoiList list;
    CerebrixZnDoc fmr;
    fmr.TypeExtension = ".fmr";
    EXPECT_FALSE(convertVMPToVOIs(list, fmr));
    CerebrixZnDoc empty;
    empty.TypeExtension = ".vmr";
    EXPECT_FALSE(convertVMPToVOIs(list, empty));
    EXPECT_EQ(list.nrOfVOIs, 0);
    EXPECT_TRUE(feedback.messages.empty());
}
