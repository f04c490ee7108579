// Opening a 16-bit volume: the voxels as numpy wrote them, and the minimum,
// median (the (n / 2)-th smallest counting from 1) and maximum numpy finds in
// the central box: the middle half along x and y, and along z from 16 slices
// on. The VMR's own reference values stay as they were.

#include "document/cerebrix_zn_doc.h"
#include "tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace {

// Writes the V16 file of one case with numpy and prints min, median, max,
// then every voxel.
constexpr char kWriter[] = R"(
import sys
import numpy as np
path, case = sys.argv[1], sys.argv[2]
rng = np.random.default_rng(7)
if case == "uniform":
    shape = (3, 5, 7)
    v = rng.integers(0, 65536, size=shape)
elif case == "background":
    shape = (4, 6, 8)
    v = np.zeros(shape, dtype=np.int64)
    v[1:3, 2:5, 3:7] = rng.integers(30000, 65536, size=(2, 3, 4))
    v[0, 0, 0] = 65535
elif case == "top":
    shape = (1, 1, 1)
    v = np.full(shape, 65535)
elif case == "slab":                          # 16 slices: the box is cut along z too
    shape = (16, 9, 10)
    v = rng.integers(0, 3000, size=shape)
    v[3, :, :] = 65535                        # the slice just before the box
    v[4:12, 2:6, 2:7] = rng.integers(40000, 50000, size=(8, 4, 5))
    v[4:12, 2:6, 7] = 1                       # the column just past the box's end
    v[11, 5, 6] = 65000                       # the box's last voxel
else:
    shape = (2, 2, 2)
    v = np.full(shape, 1234)
v = v.astype("<u2")
with open(path, "wb") as f:
    np.array([shape[2], shape[1], shape[0]], dtype="<i2").tofile(f)
    v.tofile(f)
dz, dy, dx = shape
box = v[int(0.25 * dz):int(0.75 * dz), int(0.25 * dy):int(0.75 * dy), int(0.25 * dx):int(0.75 * dx)] \
    if dz > 15 else v[:, int(0.25 * dy):int(0.75 * dy), int(0.25 * dx):int(0.75 * dx)]
b = box.ravel().astype(np.int64)
if b.size:
    k = b.size // 2 - 1 if b.size // 2 > 0 else 0
    print(b.min(), np.partition(b, k)[k], b.max(), dx, dy, dz)
else:
    print(0, 0, 0, dx, dy, dz)   # no central box: nothing to count
print(" ".join(str(x) for x in v.ravel()))
)";

// Expects the central statistics numpy printed, from the open and from a
// recount, and the VMR's reference values untouched.
void expectCentralStatistics(CerebrixZnDoc& doc, const std::vector<double>& ref)
{
    EXPECT_EQ(doc.v16Min, int(ref[0]));
    EXPECT_EQ(doc.v16Median, int(ref[1]));
    EXPECT_EQ(doc.v16Max, int(ref[2]));
    EXPECT_EQ(doc.V16MinIntensity, 11);
    EXPECT_EQ(doc.V16MedianIntensity, 345);
    EXPECT_EQ(doc.V16MaxIntensity, 4000);
    doc.v16Min = doc.v16Median = doc.v16Max = -7;
    doc.computeV16MinMaxMedian();
    EXPECT_EQ(doc.v16Min, int(ref[0]));
    EXPECT_EQ(doc.v16Median, int(ref[1]));
    EXPECT_EQ(doc.v16Max, int(ref[2]));
}

// A document of the given grid whose VMR file held reference values.
void setGrid(CerebrixZnDoc& doc, int dx, int dy, int dz)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = dx;
    doc.ResolutionY = dy;
    doc.DimZ = dz;
    doc.V16MinIntensity = 11;
    doc.V16MedianIntensity = 345;
    doc.V16MaxIntensity = 4000;
}

class V16OpenTest : public DocumentStateTest {
protected:
    QTemporaryDir dir;
    RecordingFeedback rec;
};

}  // namespace

TEST_F(V16OpenTest, VoxelsAndStatisticsMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"uniform", "background", "top", "flat", "slab"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QStringLiteral("%1.v16").arg(QLatin1String(name)));
        const auto ref = referenceLines(kWriter, {path, QLatin1String(name)});
        ASSERT_EQ(ref.size(), 2u);
        ASSERT_EQ(ref[0].size(), 6u);
        CerebrixZnDoc doc;
        setGrid(doc, int(ref[0][3]), int(ref[0][4]), int(ref[0][5]));
        ASSERT_TRUE(doc.readV16(path));
        expectCentralStatistics(doc, ref[0]);
        ASSERT_EQ(doc.V16Data.size(), ref[1].size());
        int wrong = 0;
        for (size_t i = 0; i < ref[1].size(); ++i)
            wrong += doc.V16Data[i] != int(ref[1][i]);
        EXPECT_EQ(wrong, 0);
        EXPECT_FALSE(doc.V16Modified);
    }
}

TEST_F(V16OpenTest, AFileOfOtherDimensionsKeepsTheVolumeAndItsStatistics)
{
    SKIP_WITHOUT_PYTHON("numpy");
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("uniform.v16"));
    ASSERT_EQ(referenceLines(kWriter, {path, QStringLiteral("uniform")}).size(), 2u);
    CerebrixZnDoc doc;
    setGrid(doc, 7, 5, 4);
    doc.V16Data.assign(140, 9);
    doc.v16Min = 9;
    doc.v16Median = 9;
    doc.v16Max = 9;
    EXPECT_FALSE(doc.readV16(path));
    EXPECT_EQ(doc.V16Data, std::vector<std::uint16_t>(140, 9));
    EXPECT_EQ(doc.v16Min, 9);
    EXPECT_EQ(doc.v16Median, 9);
    EXPECT_EQ(doc.v16Max, 9);
    EXPECT_EQ(doc.V16MedianIntensity, 345);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("do not match")));
}

// A volume of several million voxels (its central box counted beside the
// read where a processor is free): numpy's central minimum, median, maximum
// and a weighted sum of the voxels; the same file cut short is refused with
// its reason and leaves the document's volume as it was.
TEST_F(V16OpenTest, AVolumeOfMillionsOfVoxelsMatchesNumpyAndACutOneIsRefused)
{
    SKIP_WITHOUT_PYTHON("numpy");
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.v16"));
    const QString cut = dir.filePath(QStringLiteral("cut.v16"));
    const auto ref = referenceNumbers(R"(
import sys
import numpy as np
path, cut = sys.argv[1], sys.argv[2]
shape = (160, 161, 163)                       # z, y, x: 4,198,880 voxels
rng = np.random.default_rng(11)
v = rng.integers(0, 90, size=shape)
v[40:120, 30:100, 20:150] += rng.integers(20000, 45000, size=(80, 70, 130))   # part of the box
v[0, 0, 0] = 65535
v[39, 60, 60] = 65534                         # just before the box
v[119, 119, 121] = 65533                      # the box's last voxel
v[119, 119, 122] = 65532                      # just after it
v = v.astype("<u2")
head = np.array([shape[2], shape[1], shape[0]], dtype="<i2").tobytes()
open(path, "wb").write(head + v.tobytes())
open(cut, "wb").write(head + v.tobytes()[:-2])
box = v[40:120, 40:120, 40:122].ravel().astype(np.int64)
k = box.size // 2 - 1
flat = v.ravel().astype(np.int64)
print(box.min(), np.partition(box, k)[k], box.max(), (flat * (np.arange(flat.size) % 251)).sum())
)",
                                     {path, cut});
    ASSERT_EQ(ref.size(), 4u);
    CerebrixZnDoc doc;
    setGrid(doc, 163, 161, 160);
    ASSERT_TRUE(doc.readV16(path)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.v16Max, 65533);
    expectCentralStatistics(doc, ref);
    ASSERT_EQ(doc.V16Data.size(), size_t(163) * 161 * 160);
    std::int64_t weighted = 0;
    for (size_t i = 0; i < doc.V16Data.size(); ++i)
        weighted += std::int64_t(doc.V16Data[i]) * std::int64_t(i % 251);
    EXPECT_EQ(double(weighted), ref[3]);

    const GrowingVolume<std::uint16_t> kept = doc.V16Data;
    EXPECT_FALSE(doc.readV16(cut));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("is shorter than its dimensions promise")))
        << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.V16Data, kept);
    EXPECT_EQ(doc.v16Median, int(ref[1]));
}
