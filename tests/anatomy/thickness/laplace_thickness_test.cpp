// The Laplace thickness measurement: two concentric spheres give their shell
// thickness in both modes (halved at 0.5 mm), the relaxed potential and the
// gradient equal a numpy float32 Jacobi over the same grey-matter list, the
// class table's edges, any thread count the same floats, grey matter at the
// faces, and the document's command keeping its volume and old maps on
// cancel and refusal.

#include "anatomy/thickness/laplace_thickness.h"
#include "anatomy/thickness/thickness_names.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"
#include "preprocessing/worker_pool.h"
#include "tests/anatomy/thickness/sphere_phantom.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Median of the thickness values at grey-matter voxels, and the share of them that got one.
struct ShellThickness {
    // Stays 0 when no grey-matter voxel got a thickness.
    float median = 0;
    // A fraction from 0 to 1 of the grey-matter voxels inside the box, not of the whole volume.
    double measured = 0;
};

// Walks the box of the result, whose end coordinates are exclusive. Two indices are needed for the
// same voxel: v.at addresses the full volume, while m.box.index addresses the maps, which cover
// just the box.
ShellThickness shellThickness(const TestVolume& v, const LaplaceThicknessMaps& m)
{
    std::vector<float> values;
    int grey = 0;
    for (int z = m.box.zStart; z < m.box.zEnd; ++z)
        for (int y = m.box.yStart; y < m.box.yEnd; ++y)
            for (int x = m.box.xStart; x < m.box.xEnd; ++x) {
                // Grey matter is recognised by the exact value 100, so this helper suits phantoms
                // whose shell was left unedited.
                if (v.data[v.at(x, y, z)] != 100)
                    continue;
                ++grey;
                const float t = m.maps[kCorticalThickness][m.box.index(x, y, z)];
                // A thickness of 0 means that the voxel was not measured; taking it into the
                // median would pull the result down, so it lowers the measured share instead.
                if (t > 0)
                    values.push_back(t);
            }
    // Also guards the lines below: with no values there is no element to select, and grey may be 0
    // in the division.
    if (values.empty())
        return {};
    // For an even number of values this selects the upper of the two middle ones: with four values
    // it is index 2, the third smallest.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return {values[values.size() / 2], double(values.size()) / grey};
}

// Runs one measurement that is expected to finish, with no progress callback and, by default, no
// worker pool. The status is checked with EXPECT because the ASSERT macros can not be used in a
// function that returns a value.
LaplaceThicknessMaps measured(TestVolume& v, float voxelSize, bool trilinear, WorkerPool* pool = nullptr)
{
    LaplaceThicknessMaps m;
    EXPECT_EQ(measureLaplaceThickness(v.view(), voxelSize, trilinear, pool, nullptr, m), LaplaceStatus::Done);
    return m;
}

TEST(LaplaceThickness, ConcentricSpheresGiveTheShellThicknessInBothModes)
{
    // The centre is at 48 and the shell reaches 29 voxels out, from 19 to 77, so the faces of the
    // volume play no part here.
    TestVolume v = twoSpherePhantom(96, 24.0, 29.0);
    const std::vector<unsigned char> before = v.data;
    struct Case {
        bool trilinear;
        float voxelSize;
        // The shell is 29 - 24 = 5 voxels thick, times the voxel size: 0.5 gives 2.5. A size of -1
        // is expected to give the same as 1.
        float expected;
    } cases[] = {{false, 1.0f, 5.0f}, {true, 1.0f, 5.0f}, {false, -1.0f, 5.0f}, {true, 0.5f, 2.5f}, {false, 0.5f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trilinear " << c.trilinear << ", voxel size " << c.voxelSize);
        const LaplaceThicknessMaps m = measured(v, c.voxelSize, c.trilinear);
        const ShellThickness s = shellThickness(v, m);
        EXPECT_NEAR(s.median, c.expected, c.expected / 5.0f);   // within one voxel
        EXPECT_GT(s.measured, 0.9);
        // 0 outside the grey matter.
        for (int z = m.box.zStart; z < m.box.zEnd; ++z)
            for (int y = m.box.yStart; y < m.box.yEnd; ++y)
                for (int x = m.box.xStart; x < m.box.xEnd; ++x) {
                    // ASSERT ends the test at the first wrong voxel instead of reporting many
                    // thousands of them.
                    if (v.data[v.at(x, y, z)] != 100) {
                        ASSERT_EQ(m.maps[kCorticalThickness][m.box.index(x, y, z)], 0.0f);
                    }
                }
    }
    EXPECT_EQ(v.data, before);   // the volume itself is never classified
}

TEST(LaplaceThickness, PotentialAndGradientEqualANumpyJacobi)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // The white ball holds 240 here, while the potential is expected to be 150 there: the class of
    // a voxel counts, not its raw value.
    TestVolume v = twoSpherePhantom(40, 8.0, 13.0, 240);
    // The class edges: 74 outside, 75 and 125 grey, 126 white.
    v.data[v.at(20, 20, 34)] = 74;
    // The centre is (20, 20, 20) and the shell ends at radius 13. The voxel set to 74 lies at
    // distance 14, just outside; this one and the next two lie at 13, on the last grey layer, and
    // the one set to 126 leaves the grey matter.
    v.data[v.at(20, 20, 33)] = 75;
    v.data[v.at(20, 33, 20)] = 125;
    v.data[v.at(33, 20, 20)] = 126;
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.raw")), out = dir.filePath(QStringLiteral("out.raw"));
    ASSERT_TRUE(writeVolume(v, in));
    // The right side of each sweep is computed in full before f is assigned, so no voxel sees a
    // neighbour's value from the same sweep. The brackets fix the order of the float32 additions,
    // since the maps are compared for exact equality. The box takes the grey extent, widens it by
    // 2 and keeps it 2 voxels inside the volume: grey y from 7 to 33 gives 5 to 35, end exclusive.
    // Gradients on the rim of the box stay 0.
    const QString script = QStringLiteral(R"(
import sys
import numpy as np
n = 40
v = np.fromfile(sys.argv[1], np.uint8).reshape(n, n, n)
c = np.where(v < 75, 50, np.where(v < 126, 100, 150)).astype(np.float32)
for a in range(3):
    s = [slice(None)] * 3
    s[a] = slice(0, 2); c[tuple(s)] = 50
    s[a] = slice(n - 2, n); c[tuple(s)] = 50
f = c.ravel().copy()
idx = np.flatnonzero(f == 100)
sy, sz = n, n * n
for _ in range(200):
    f[idx] = (((((f[idx - 1] + f[idx + 1]) + f[idx - sy]) + f[idx + sy]) + f[idx - sz]) + f[idx + sz]) / np.float32(6.0)
z, y, x = idx // sz, (idx % sz) // sy, idx % sy
b = [max(int(q.min()) - 2, 2) for q in (x, y, z)] + [min(int(q.max()) + 2, n - 2) for q in (x, y, z)]
box = f.reshape(n, n, n)[b[2]:b[5], b[1]:b[4], b[0]:b[3]]
h = np.float32(0.5)
i = (slice(1, -1),) * 3
gx = h * (box[1:-1, 1:-1, 2:] - box[1:-1, 1:-1, :-2])
gy = h * (box[1:-1, 2:, 1:-1] - box[1:-1, :-2, 1:-1])
gz = h * (box[2:, 1:-1, 1:-1] - box[:-2, 1:-1, 1:-1])
l2 = gx * gx + gy * gy + gz * gz
small = l2 < np.float32(1e-6)
l = np.where(small, np.float32(1), np.sqrt(l2))
maps = np.zeros((4,) + box.shape, np.float32)
for k, g in enumerate((gx, gy, gz)):
    maps[k][i] = np.where(small, np.float32(0), g / l)
maps[3] = box
maps.tofile(sys.argv[2])
print(*b, len(idx))
)");
    const std::vector<double> ref = referenceNumbers(script, {in, out});
    // Six box bounds and the number of grey-matter voxels are printed; the maps themselves come
    // back through the file. A failed script must stop the test here, before ref is indexed.
    ASSERT_EQ(ref.size(), 7u);
    const LaplaceThicknessMaps m = measured(v, 1.0f, true);
    EXPECT_EQ(m.box.xStart, int(ref[0]));
    EXPECT_EQ(m.box.yStart, int(ref[1]));
    EXPECT_EQ(m.box.zStart, int(ref[2]));
    EXPECT_EQ(m.box.xEnd, int(ref[3]));
    EXPECT_EQ(m.box.yEnd, int(ref[4]));
    EXPECT_EQ(m.box.zEnd, int(ref[5]));
    EXPECT_EQ(m.greyMatterVoxels, int(ref[6]));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Four float maps of the box size, one after the other. The check keeps the copies below from
    // reading past the end of the bytes.
    ASSERT_EQ(size_t(bytes.size()), 4 * m.box.voxels() * sizeof(float));
    for (int k = 0; k < 4; ++k) {
        std::vector<float> expected(m.box.voxels());
        std::memcpy(expected.data(), bytes.constData() + size_t(k) * expected.size() * sizeof(float),
                    expected.size() * sizeof(float));
        // Exact comparison of floats, without a tolerance: a different summation order in the
        // sweep could already fail here. The thickness map is not part of this reference.
        EXPECT_EQ(m.maps[size_t(k)], expected) << "map " << k;
    }
    // The edge voxels: 74 stays at the outside potential, 126 at the white one, 75 and 125 relax.
    const float* potential = m.maps[kLaplaceSmoothed].data();
    EXPECT_EQ(potential[m.box.index(20, 20, 34)], 50.0f);
    EXPECT_EQ(potential[m.box.index(33, 20, 20)], 150.0f);
    EXPECT_GT(potential[m.box.index(20, 20, 33)], 50.0f);
    EXPECT_LT(potential[m.box.index(20, 33, 20)], 150.0f);
}

TEST(LaplaceThickness, AnyThreadCountGivesTheSameMaps)
{
    TestVolume v = twoSpherePhantom(64, 14.0, 19.0);
    for (bool trilinear : {false, true}) {
        // The run without a pool is the reference for both pool sizes.
        const LaplaceThicknessMaps one = measured(v, 0.7f, trilinear);
        for (int threads : {2, 7}) {
            WorkerPool pool(threads);
            const LaplaceThicknessMaps many = measured(v, 0.7f, trilinear, &pool);
            // All five maps are compared bit for bit in value, thickness included, so neither the
            // sweeps nor the path tracing may depend on how the voxels are divided among the
            // threads.
            for (size_t k = 0; k < 5; ++k)
                EXPECT_EQ(many.maps[k], one.maps[k]) << "map " << k << ", " << threads << " threads";
        }
    }
}

TEST(LaplaceThickness, GreyMatterAtTheFacesAndNoneAtAll)
{
    // Grey matter everywhere: the outer two layers count as outside, the box
    // stays 2 voxels inside, and nothing is read beyond the volume.
    TestVolume grey{12, 9, 7, std::vector<unsigned char>(12 * 9 * 7, 100)};
    LaplaceThicknessMaps m;
    ASSERT_EQ(measureLaplaceThickness(grey.view(), 1.0f, true, nullptr, nullptr, m), LaplaceStatus::Done);
    // Two layers drop out at both ends of each axis: 12 - 4, 9 - 4 and 7 - 4, so 120 voxels
    // remain.
    EXPECT_EQ(m.greyMatterVoxels, 8 * 5 * 3);
    EXPECT_EQ(m.box.xStart, 2);
    EXPECT_EQ(m.box.xEnd, 10);
    EXPECT_EQ(m.box.yEnd, 7);
    EXPECT_EQ(m.box.zStart, 2);
    EXPECT_EQ(m.box.zEnd, 5);
    EXPECT_EQ(m.maps[kLaplaceSmoothed].size(), m.box.voxels());

    // No grey matter, or only in the outer layers: nothing measured.
    TestVolume white{10, 10, 10, std::vector<unsigned char>(1000, 200)};
    // x = 1 lies in the outer two layers, so this voxel counts as outside although its value is
    // grey.
    white.data[white.at(1, 5, 5)] = 100;
    // m still holds the maps of the run above. A run that finds no grey matter has to empty them,
    // or a caller could take the old result for a new one.
    EXPECT_EQ(measureLaplaceThickness(white.view(), 1.0f, true, nullptr, nullptr, m), LaplaceStatus::NoGreyMatter);
    EXPECT_TRUE(m.maps[0].empty());
}

TEST(LaplaceThickness, AStopDuringSweepsOrPathsLeavesNothing)
{
    TestVolume v = twoSpherePhantom(40, 8.0, 13.0);
    for (int stopAt : {10, 79}) {
        std::vector<int> values;
        LaplaceThicknessMaps m;
        // Returning true asks the measurement to stop.
        const LaplaceProgress progress = [&](int value) {
            values.push_back(value);
            return value >= stopAt;
        };
        EXPECT_EQ(measureLaplaceThickness(v.view(), 1.0f, true, nullptr, progress, m), LaplaceStatus::Stopped);
        EXPECT_TRUE(m.maps[kCorticalThickness].empty());
        // The last value reported is the one that asked for the stop, so the callback is not
        // called again afterwards. This also needs the progress to pass through exactly 10 and 79,
        // as a jump over them would leave a larger value here.
        EXPECT_EQ(values.back(), stopAt);
    }
}

// Gives each test a document with a phantom volume, an unsaved edit in it and two older maps, so
// that a test can tell whether the command replaced or preserved them.
class DocumentThickness : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A global path: the test of the five maps expects the lookup table name to begin with
        // this folder.
        PathToCerebrix = dir.path();
        phantom = twoSpherePhantom(40, 8.0, 13.0);
        setAnatomicalVolume(doc, phantom);
        doc.FileName = dir.filePath(QStringLiteral("CG_WMGM.vmr"));   // never written: the volume is not reread
        doc.VoxelSizeX = 1.0f;
        EXPECT_TRUE(doc.allocateCMPsMemory1(2, 0, 0));
        doc.allocateCMPsMemory2();
        // A recognisable value in the second map; expectOldMaps looks for it to tell the old maps
        // from newly allocated ones.
        doc.CMPs[1].cmpData[3] = 7.0f;
        // Taken after the 7 is written, so the stamp describes the maps as they stand when the
        // command starts.
        doc.cmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreNR&>(doc));   // maps a file holds
        oldBox = doc.cmpXEnd;
        // An unsaved edit of the volume.
        doc.VMRData[phantom.at(1, 1, 1)] = 33;
        // Copied after the edit, so a command that puts back the unedited phantom fails the
        // comparison.
        edited = doc.VMRData;
    }
    // The number of maps is checked with ASSERT because the access to CMPs[1] below relies on it.
    // It leaves just this helper; the calling test goes on.
    void expectOldMaps()
    {
        EXPECT_EQ(doc.VMRData, edited);
        ASSERT_EQ(doc.cmpNrOfMaps, 2);
        EXPECT_EQ(doc.cmpXEnd, oldBox);
        EXPECT_EQ(doc.CMPs[1].cmpData[3], 7.0f);
    }
    // Declared first and therefore destroyed last: the folder outlives the document that refers to
    // it.
    QTemporaryDir dir;
    TestVolume phantom;
    CerebrixZnDoc doc;
    std::vector<unsigned char> edited;
    int oldBox = 0;
};

TEST_F(DocumentThickness, ReplacesTheMapsWithTheFiveLaplaceMaps)
{
    RecordingFeedback feedback;
    // The old maps carry a current stamp, and the command is expected to replace them without
    // raising a question that the test would have to answer.
    ASSERT_TRUE(doc.createCortexThicknessVMPUsingLaplaceApproach(true));
    EXPECT_EQ(doc.VMRData, edited);
    ASSERT_EQ(doc.cmpNrOfMaps, 5);
    ASSERT_EQ(doc.CMPs.size(), 5u);
    EXPECT_EQ(doc.cmpResolution, 1);
    const char* names[] = {"Gradient X", "Gradient Y", "Gradient Z", "Laplace Smoothed", "Cortical Thickness"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(doc.CMPs[size_t(k)].cmpMapName, QLatin1String(names[k]));
    const VolumeMapNR& gy = doc.CMPs[1];
    EXPECT_EQ(gy.cmpThreshMin, 0.01f);
    EXPECT_EQ(gy.cmpColorPosMax, (MapColor{0, 0, 255}));
    EXPECT_TRUE(gy.cmpUseMapColors);
    EXPECT_EQ(gy.cmpOpacity, -1.0f);
    // Just above 50, the potential of the outside voxels, so these stay below the display
    // threshold.
    EXPECT_EQ(doc.CMPs[3].cmpThreshMin, 50.1f);
    EXPECT_EQ(doc.CMPs[3].cmpColorPosMin, (MapColor{1, 1, 11}));
    const VolumeMapNR& t = doc.CMPs[4];
    EXPECT_EQ(t.cmpMapType, 13);
    EXPECT_EQ(t.cmpThreshMax, 5.0f);
    EXPECT_EQ(t.cmpColorPosMax, (MapColor{255, 255, 128}));
    EXPECT_FALSE(t.cmpUseMapColors);
    EXPECT_EQ(t.cmpShowPosNeg, 1);
    EXPECT_EQ(t.cmpLUTFileName, dir.path() + QStringLiteral("/MapLUTs/Thickness.olt"));
    // The box ends are exclusive, so the plain differences give its size; all five maps must cover
    // this same box.
    const size_t voxels = size_t(doc.cmpXEnd - doc.cmpXStart) * size_t(doc.cmpYEnd - doc.cmpYStart) *
                          size_t(doc.cmpZEnd - doc.cmpZStart);
    for (const VolumeMapNR& m : doc.CMPs)
        EXPECT_EQ(m.cmpData.size(), voxels);
    ASSERT_EQ(feedback.progressDialogs.size(), 1u);
    EXPECT_EQ(feedback.progressDialogs[0]->request.labelText, QStringLiteral(" Measuring Cortical Thickness..."));
    EXPECT_EQ(feedback.progressDialogs[0]->request.objectName, QStringLiteral("progress"));
}

TEST_F(DocumentThickness, CancelAndRefusalKeepTheVolumeAndTheOldMaps)
{
    {
        // Each block has its own RecordingFeedback. The first is destroyed before the second is
        // created, so the cancel setting and the recorded messages do not carry over.
        RecordingFeedback feedback;
        feedback.cancelProgressAfter = 30;
        EXPECT_FALSE(doc.createCortexThicknessVMPUsingLaplaceApproach(true));
        expectOldMaps();
        // Cancelling is the user's own choice and is not answered with a message, unlike the
        // refusal below.
        EXPECT_TRUE(feedback.messages.empty());
    }
    {
        RecordingFeedback feedback;
        // With each 100 replaced by 0 the grey-matter class is empty. The snapshot is renewed
        // afterwards because expectOldMaps compares the volume with it.
        std::replace(doc.VMRData.begin(), doc.VMRData.end(), (unsigned char)100, (unsigned char)0);
        edited = doc.VMRData;
        EXPECT_FALSE(doc.createCortexThicknessVMPUsingLaplaceApproach(false));
        expectOldMaps();
        EXPECT_EQ(feedback.lastMessageText(), kNoGreyMatterMessage);
    }
}

}  // namespace
