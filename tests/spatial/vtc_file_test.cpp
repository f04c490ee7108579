// VTC and VDW files: golden files of an independent Python writer read by our
// reader with every field checked; our writer's bytes against the same files;
// short or impossible files refused.

#include "spatial/vtc_file.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Each axis has its own decimal place, so swapped axes give a wrong value: t 1, y 2, z 1, x 0 is 1
// + 20 + 100 - 50 = 71. The -50 makes some samples negative, which checks that the 16-bit data is
// read as signed.
std::int16_t golden(int t, int y, int z, int x)
{
    return std::int16_t(1000 * x + 100 * z + 10 * y + t - 50);
}

class VtcFileTest : public ::testing::Test {
protected:
    // The folder must exist before the script runs, since its path is the script's argument. A
    // skip or a fatal failure here keeps the test body from running, so path() is not reached with
    // a null dir.
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy");
        dir = std::make_unique<QTemporaryDir>();
        QFile script(testDataPath(QStringLiteral("vtc_golden.py")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString out;
        ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {dir->path()})) << out.toStdString();
    }
    QString path(const char* name) const { return dir->filePath(QLatin1String(name)); }
    std::unique_ptr<QTemporaryDir> dir;
};

// Three golden files share this box and these samples. A failed ASSERT ends only this helper; the
// calling test goes on.
void expectBoxAndData(const VtcFileRecord& r)
{
    EXPECT_EQ(r.NrOfVolumes, 4);
    EXPECT_EQ(r.Resolution, 3);
    EXPECT_EQ((std::vector<int>{r.YStart, r.YEnd, r.ZStart, r.ZEnd, r.XStart, r.XEnd}),
              (std::vector<int>{10, 19, 20, 26, 30, 34}));
    // (19 - 10) / 3 = 3 and (26 - 20) / 3 = 2; the X extent of 4 is no multiple of 3 and rounds
    // down to 1.
    EXPECT_EQ((std::vector<int>{r.dimY(), r.dimZ(), r.dimX()}), (std::vector<int>{3, 2, 1}));
    // Guards the loops below, which index Data for 3 * 2 * 1 * 4 = 24 samples.
    ASSERT_EQ(qint64(r.Data.size()), r.nrOfSamples());
    for (int x = 0; x < r.dimX(); ++x)
        for (int z = 0; z < r.dimZ(); ++z)
            for (int y = 0; y < r.dimY(); ++y)
                for (int t = 0; t < r.NrOfVolumes; ++t)
                    ASSERT_EQ(std::int16_t(r.Data[size_t(r.indexOf(t, y, z, x))]), golden(t, y, z, x));
}

TEST_F(VtcFileTest, ReadsVersion2WithTimingAndProtocol)
{
    VtcFileRecord r;
    QString why;
    ASSERT_TRUE(readVtcFile(path("v2.vtc"), false, true, r, why)) << why.toStdString();
    EXPECT_EQ(r.Version, 2);
    EXPECT_EQ(r.SourceFile, QStringLiteral("run1.fmr"));
    EXPECT_EQ(r.ProtocolFile, QStringLiteral("run1.prt"));
    EXPECT_EQ(r.HemoDelay, 2);
    EXPECT_FLOAT_EQ(r.TR, 2000.0f);
    EXPECT_FLOAT_EQ(r.HemoDelta, 3.5f);
    EXPECT_FLOAT_EQ(r.HemoTau, 1.75f);
    EXPECT_EQ(r.SegmentSize, 12);
    EXPECT_EQ(r.SegmentOffset, 3);
    // The version, two names of 8 characters plus an end byte, eight 16-bit values for volumes,
    // resolution and box, then the timing fields.
    EXPECT_EQ(r.HeaderSize, 2 + 9 + 9 + 16 + 18);
    EXPECT_EQ(r.HeaderSize, vtcHeaderSize(r));
    expectBoxAndData(r);
}

TEST_F(VtcFileTest, ReadsVersion1WithoutProtocolAndTiming)
{
    VtcFileRecord r;
    r.HemoDelay = 7;
    QString why;
    ASSERT_TRUE(readVtcFile(path("v1.vtc"), false, true, r, why)) << why.toStdString();
    EXPECT_EQ(r.Version, 1);
    EXPECT_EQ(r.SourceFile, QStringLiteral("old.fmr"));
    EXPECT_EQ(r.ProtocolFile, QStringLiteral("<none>"));
    EXPECT_EQ(r.HeaderSize, 2 + 8 + 16);
    expectBoxAndData(r);
}

TEST_F(VtcFileTest, ReadsVdwWithGradientTableAndTransformations)
{
    VtcFileRecord r;
    QString why;
    ASSERT_TRUE(readVtcFile(path("grad.vdw"), true, true, r, why)) << why.toStdString();
    EXPECT_TRUE(r.IsVDW);
    EXPECT_EQ(r.SourceFile, QStringLiteral("dti.dmr"));
    EXPECT_FLOAT_EQ(r.TR, 8000.0f);
    EXPECT_EQ(r.TE, 90);
    EXPECT_TRUE(r.GradientDirectionsVerified);
    EXPECT_EQ((std::vector<int>{r.GradientXDirInterpretation, r.GradientYDirInterpretation, r.GradientZDirInterpretation}),
              (std::vector<int>{2, 4, 6}));
    ASSERT_TRUE(r.GradientInformationAvailable);
    ASSERT_EQ(r.GradientDirections.size(), 4u);
    EXPECT_FLOAT_EQ(r.GradientDirections[3].x, 0.6f);
    EXPECT_FLOAT_EQ(r.GradientDirections[3].y, 0.8f);
    EXPECT_FLOAT_EQ(r.BValues[3], 2000.5f);
    ASSERT_EQ(r.Transformations.size(), 2u);
    EXPECT_EQ(r.Transformations[1].Name, QStringLiteral("From Scanned 3D Space to AC-PC Space"));
    EXPECT_EQ(r.Transformations[1].FirstValueIndex, 9);
    EXPECT_FLOAT_EQ(r.Transformations[1].Matrix[7], -0.25f);
    EXPECT_FLOAT_EQ(r.Transformations[0].Matrix[5], -1.0f);
    EXPECT_EQ(r.HeaderSize, vtcHeaderSize(r));
    expectBoxAndData(r);

    VtcFileRecord plain;
    ASSERT_TRUE(readVtcFile(path("plain.vdw"), true, false, plain, why)) << why.toStdString();
    EXPECT_FALSE(plain.GradientInformationAvailable);
    EXPECT_TRUE(plain.GradientDirections.empty());
    EXPECT_TRUE(plain.Transformations.empty());
    EXPECT_TRUE(plain.Data.empty());   // header only
    // The samples fill the rest of the file at 2 bytes each; their number comes from the header,
    // so it is known although Data was not read.
    EXPECT_EQ(plain.HeaderSize, qint64(fileBytes(path("plain.vdw")).size()) - 2 * plain.nrOfSamples());
}

TEST_F(VtcFileTest, WrittenFilesEqualTheIndependentWriter)
{
    for (const auto& [name, vdw] : {std::pair{"v2.vtc", false}, {"grad.vdw", true}, {"plain.vdw", true}}) {
        VtcFileRecord r;
        QString why;
        ASSERT_TRUE(readVtcFile(path(name), vdw, true, r, why)) << why.toStdString();
        const QString copy = dir->filePath(QStringLiteral("copy"));
        // The writer gets only the record, so a field that the reader drops or alters shows up as
        // differing bytes.
        ASSERT_TRUE(writeVtcFile(copy, r, why)) << why.toStdString();
        EXPECT_EQ(fileBytes(copy), fileBytes(path(name))) << name;
    }
}

TEST_F(VtcFileTest, DamagedFilesAreRefusedAndTheRecordKept)
{
    const QByteArray v2 = fileBytes(path("v2.vtc"));
    const QByteArray vdw = fileBytes(path("grad.vdw"));
    // Overwrites bytes in a copy and keeps its length, so the other offsets stay valid. The
    // patches pass their length because a plain C string would end at its zero byte.
    auto patched = [](QByteArray b, int at, QByteArray with) { return b.replace(at, with.size(), with); };
    const int box = 2 + 9 + 9;   // version and the two names of v2.vtc
    // The reason is a piece of the expected message, so a refusal on other grounds still fails.
    // From box on come volumes at +0, resolution at +2 and the first axis's start and end at +4
    // and +6; an end of 5 lies below all three starts. 65535 volumes promise 65535 * 6 * 2 =
    // 786420 bytes where 48 follow. With the ends at 65535 too, the product is about 1.8e19
    // samples, more than qint64 holds, and a wrapped product must not pass for a small one.
    struct Case {
        const char* label;
        QByteArray bytes;
        bool isVdw;
        const char* reason;
    } cases[] = {
        {"data cut short", v2.left(v2.size() - 1), false, "promises"},
        {"header cut short", v2.left(box + 10), false, "ends inside"},
        {"cut inside a name", v2.left(6), false, "ends inside"},
        {"version 3", patched(v2, 0, QByteArray("\x03\x00", 2)), false, "unsupported high file version"},
        {"resolution 0", patched(v2, box + 2, QByteArray("\x00\x00", 2)), false, "can not be"},
        {"end before start", patched(v2, box + 6, QByteArray("\x05\x00", 2)), false, "can not be"},
        {"huge volume count", patched(v2, box, QByteArray("\xff\xff", 2)), false, "promises"},
        {"box past any file size",
         patched(v2, box, QByteArray("\xff\xff\x01\x00\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00\xff\xff", 16)), false,
         "promises"},
        {"gradient table cut", vdw.left(2 + 8 + 7 + 16 + 13 + 20), true, "gradient table"},
        {"vdw version 2", patched(vdw, 0, QByteArray("\x02\x00", 2)), true, "Unsupported VDW file version"},
    };
    for (const Case& c : cases) {
        const QString file = dir->filePath(QStringLiteral("bad"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the buffer; otherwise the reader could find fewer bytes than the case
        // holds.
        f.close();
        VtcFileRecord r;
        // A marker that has to survive the refused read.
        r.SourceFile = QStringLiteral("kept");
        QString why;
        EXPECT_FALSE(readVtcFile(file, c.isVdw, true, r, why)) << c.label;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.label << ": " << why.toStdString();
        EXPECT_EQ(r.SourceFile, QStringLiteral("kept")) << c.label;
    }
}

TEST(VtcBox, InsideTheGridOnlyWhenEveryStartAndEndIsBelowTheSize)
{
    VtcFileRecord r;
    r.YStart = 57, r.YEnd = 231, r.ZStart = 52, r.ZEnd = 172, r.XStart = 59, r.XEnd = 197;
    EXPECT_TRUE(vtcBoxInsideGrid(r, 256, 256, 256));
    EXPECT_FALSE(vtcBoxInsideGrid(r, 231, 256, 256));   // an end equal to the size fails
    // The sizes come in the order Y, Z, X, each one above its end: the smallest grid that holds
    // this box.
    EXPECT_TRUE(vtcBoxInsideGrid(r, 232, 173, 198));
    EXPECT_FALSE(vtcBoxInsideGrid(r, 256, 256, 197));
}

TEST(VtcDims, TalairachBoxAtResolution3)
{
    VtcFileRecord r;
    r.Resolution = 3, r.NrOfVolumes = 10;
    r.YStart = 57, r.YEnd = 231, r.ZStart = 52, r.ZEnd = 172, r.XStart = 59, r.XEnd = 197;
    // 174 / 3, 120 / 3 and 138 / 3.
    EXPECT_EQ((std::vector<int>{r.dimY(), r.dimZ(), r.dimX()}), (std::vector<int>{58, 40, 46}));
    EXPECT_EQ(r.nrOfSamples(), 58 * 40 * 46 * 10);
}

}   // namespace
