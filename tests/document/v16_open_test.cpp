// Opening a 16-bit volume: the voxels as numpy wrote them, and the minimum,
// median (the value at sorted index n / 2) and maximum numpy finds.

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
else:
    shape = (2, 2, 2)
    v = np.full(shape, 1234)
v = v.astype("<u2")
with open(path, "wb") as f:
    np.array([shape[2], shape[1], shape[0]], dtype="<i2").tofile(f)
    v.tofile(f)
flat = v.ravel().astype(np.int64)
n = flat.size
print(flat.min(), np.partition(flat, n // 2)[n // 2], flat.max(), shape[2], shape[1], shape[0])
print(" ".join(str(x) for x in flat))
)";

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
    for (const char* name : {"uniform", "background", "top", "flat"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QStringLiteral("%1.v16").arg(QLatin1String(name)));
        const auto ref = referenceLines(kWriter, {path, QLatin1String(name)});
        ASSERT_EQ(ref.size(), 2u);
        ASSERT_EQ(ref[0].size(), 6u);
        CerebrixZnDoc doc;
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = int(ref[0][3]);
        doc.ResolutionY = int(ref[0][4]);
        doc.DimZ = int(ref[0][5]);
        ASSERT_TRUE(doc.readV16(path));
        EXPECT_EQ(doc.V16MinIntensity, int(ref[0][0]));
        EXPECT_EQ(doc.V16MedianIntensity, int(ref[0][1]));
        EXPECT_EQ(doc.V16MaxIntensity, int(ref[0][2]));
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
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = 7;
    doc.ResolutionY = 5;
    doc.DimZ = 4;
    doc.V16Data.assign(140, 9);
    EXPECT_FALSE(doc.readV16(path));
    EXPECT_EQ(doc.V16Data, std::vector<std::uint16_t>(140, 9));
    EXPECT_EQ(doc.V16MinIntensity, -1);
    EXPECT_EQ(doc.V16MedianIntensity, -1);
    EXPECT_EQ(doc.V16MaxIntensity, -1);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("do not match")));
}

// A volume of several million voxels (counted beside its read where a
// processor is free): numpy's minimum, median, maximum and a weighted sum of
// the voxels; the same file cut short is refused with its reason and leaves
// the document's volume as it was.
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
v[40:120, 30:140, 20:150] += rng.integers(20000, 45000, size=(80, 110, 130))
v[0, 0, 0] = 65535
v = v.astype("<u2")
head = np.array([shape[2], shape[1], shape[0]], dtype="<i2").tobytes()
open(path, "wb").write(head + v.tobytes())
open(cut, "wb").write(head + v.tobytes()[:-2])
flat = v.ravel().astype(np.int64)
n = flat.size
print(flat.min(), np.partition(flat, n // 2)[n // 2], flat.max(), (flat * (np.arange(n) % 251)).sum())
)",
                                     {path, cut});
    ASSERT_EQ(ref.size(), 4u);
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = 163;
    doc.ResolutionY = 161;
    doc.DimZ = 160;
    ASSERT_TRUE(doc.readV16(path)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.V16MinIntensity, int(ref[0]));
    EXPECT_EQ(doc.V16MedianIntensity, int(ref[1]));
    EXPECT_EQ(doc.V16MaxIntensity, int(ref[2]));
    ASSERT_EQ(doc.V16Data.size(), size_t(163) * 161 * 160);
    std::int64_t weighted = 0;
    for (size_t i = 0; i < doc.V16Data.size(); ++i)
        weighted += std::int64_t(doc.V16Data[i]) * std::int64_t(i % 251);
    EXPECT_EQ(double(weighted), ref[3]);

    const std::vector<std::uint16_t> kept = doc.V16Data;
    EXPECT_FALSE(doc.readV16(cut));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("is shorter than its dimensions promise")))
        << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.V16Data, kept);
    EXPECT_EQ(doc.V16MedianIntensity, int(ref[1]));
}
