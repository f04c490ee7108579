// What the time-course window saves and reads: the RTC export (golden text,
// read back as a reference and by numpy), the TXT export in percent mode,
// the RTC reader's refusals, and region means of a VTC against numpy.
#include "foundation/recording_feedback.h"
#include "foundation/safe_write.h"
#include "glm/rtc_file.h"
#include "plots/time_course_export.h"
#include "plots/time_course_plot_data.h"
#include "plots/time_course_regions.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Supplies two curves of 100 points, which the export tests turn into RTC text, save and read back
// through the program's own reader and through numpy. Further tests feed the reader damaged and
// version 2 files and check the TXT export. The region tests then average voxels of a small VTC
// box, once from memory and once from a file, and compare the result with numpy. Positions are
// mapped to voxels by the grid, which also decides what lies outside.
TimeCoursePlotData twoFmrCurves()
{
    TimeCoursePlotData d;
    d.sourceKind = kTimeCourseSourceSlices;
    // The curves must be sized before values are stored.
    EXPECT_TRUE(d.sizeCurves(2, 100));
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 100; ++t)
            d.setTCValue(c, t, 1000.0f + c * 100 + t + 0.345678f);
    d.sourceFileNames = {"/data/s1/run1.fmr", "/data/s1/run2.fmr"};
    d.regionIndices[0] = 3;
    d.regionIndices[1] = 4;
    d.voxelCounts[0] = 12;
    d.voxelCounts[1] = 20;
    d.regionX1[0] = 5;
    d.regionX2[0] = 8;
    d.regionY1[0] = 10;
    d.regionY2[0] = 12;
    d.regionX1[1] = 40;
    d.regionX2[1] = 44;
    d.regionY1[1] = 100;
    d.regionY2[1] = 103;
    return d;
}

TEST(TimeCourseExport, RTCOfTwoFmrCurvesFromElevenToTwenty)
{
    const TimeCoursePlotData d = twoFmrCurves();
    // The range counts from 1 and includes both ends: 11 to 20 are indices 10 to 19, ten values.
    const QString text = QString::fromLatin1(timeCourseRTCText(d, 11, 20));
    QString expected = "\nNrOfRTCs:   2\nNrOfValues: 10\n\n";
    // Only the file name is written, without its folder.
    expected += "FromFile:   run1.fmr\nFromSlice:    3\nNrOfPixels:   12\nX1:   5   Y1:  10\nX2:   8   Y2:  12\n";
    // Six significant digits: the first value, 1010.345678, is written as 1010.35.
    for (int t = 10; t < 20; ++t)
        expected += QString::number(1000.345678 + t, 'g', 6) + "\n";
    expected += "\nFromFile:   run2.fmr\nFromSlice:    4\nNrOfPixels:   20\nX1:  40   Y1: 100\nX2:  44   Y2: 103\n";
    for (int t = 10; t < 20; ++t)
        expected += QString::number(1100.345678 + t, 'g', 6) + "\n";
    expected += "\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(timeCourseNumber(12.345678f), QStringLiteral("12.3457"));
}

TEST(TimeCourseExport, SavedRTCReadsBackAsReferenceAndWithNumpy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plot.rtc");
    const TimeCoursePlotData d = twoFmrCurves();
    QString why;
    ASSERT_TRUE(saveBytesSafely(path, timeCourseRTCText(d, 11, 20), why)) << why.toStdString();
    std::vector<float> ref;
    // The 10 is the number of values the caller expects, which must agree with the file.
    ASSERT_TRUE(readRTCFirstTimeCourse(path, 10, ref, why)) << why.toStdString();
    for (int t = 0; t < 10; ++t)
        EXPECT_NEAR(ref[t], d.getTCValue(0, t + 10), 1e-2);
    // The line numbers follow from the text layout: four lines of file header and five of curve
    // header put the first values at 9 to 18. A blank line and the second curve header put the
    // next ones at 25 to 34.
    const std::vector<std::vector<double>> rows = referenceLines(
        "import sys, numpy as np\n"
        "lines = open(sys.argv[1]).read().split('\\n')\n"
        "v = np.loadtxt(lines[9:19])\nprint(*v)\n"
        "v = np.loadtxt(lines[25:35])\nprint(*v)\n",
        {path});
    ASSERT_EQ(rows.size(), 2u);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 10; ++t)
            EXPECT_NEAR(rows[c][t], d.getTCValue(c, t + 10), 1e-2);
    // A reference of another length is refused with the reader's message.
    RecordingFeedback rec;
    // Filled beforehand, to show that a refused file leaves the caller's vector as it was.
    std::vector<float> other{1.0f};
    EXPECT_FALSE(readFileRTC(path, 3, other, 100));
    EXPECT_EQ(other.size(), 1u);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("ERROR: Different number of time course values expected!"));
}

TEST(TimeCourseExport, RTCReaderRefusesUnknownAndShortFiles)
{
    QTemporaryDir dir;
    // The first text has an unknown opening key; the second promises three values and holds two.
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"Hello 3\n", "ERROR: Can not read file - Unknown file format!"},
        {"NrOfRTCs: 1\nNrOfValues: 3\nFromFile: a\nFromSlice: 1 NrOfPixels: 2 X1: 1 Y1: 1 X2: 1 Y2: 1\n1\n2\n",
         "ERROR: The RTC file ends before its last value."},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("bad.rtc");
        QString why;
        ASSERT_TRUE(saveBytesSafely(path, c.text, why));
        std::vector<float> out;
        EXPECT_FALSE(readRTCFirstTimeCourse(path, 3, out, why));
        EXPECT_EQ(why, QString::fromLatin1(c.why));
        // A partly read curve is not handed out: even the two values that were present are
        // missing.
        EXPECT_TRUE(out.empty());
    }
    // The version 2 form stores one row per data point and one column per predictor. The first
    // time course is therefore the first column: 1, 0.5, -1.
    const QString v2 = dir.filePath("v2.rtc");
    QString why;
    ASSERT_TRUE(saveBytesSafely(v2,
                                "FileVersion:     2\nType:            DesignMatrix\nNrOfPredictors:  2\n"
                                "NrOfDataPoints:  3\n\n\"Task\" \"Rest\"\n1.0 0.0\n0.5 1.0\n-1 2\n",
                                why));
    std::vector<float> out;
    ASSERT_TRUE(readRTCFirstTimeCourse(v2, 3, out, why));
    EXPECT_EQ(out, (std::vector<float>{1.0f, 0.5f, -1.0f}));
}

TEST(TimeCourseExport, TXTInPercentModeMapsTheValueRange)
{
    TimeCoursePlotData d;
    // The middle value lies halfway through 1000 .. 1020, so it maps to half of 0 .. 2 percent,
    // which is 1.
    d.plottedValues = {1000.0f, 1010.0f, 1020.0f};
    d.nrOfPlottedValues = 3;
    d.pscLowerPercent = 0.0f;
    d.pscUpperPercent = 2.0f;
    EXPECT_EQ(QString::fromLatin1(timeCourseTXTText(d, true, 1000, 1020)), QStringLiteral("0\n1\n2\n"));
    EXPECT_EQ(QString::fromLatin1(timeCourseTXTText(d, false, 1000, 1020)), QStringLiteral("1000\n1010\n1020\n"));
    // An extension that matches in any letter case is kept; a different one is not replaced but
    // added to.
    EXPECT_EQ(withExtension("a.RTC", "rtc"), QStringLiteral("a.RTC"));
    EXPECT_EQ(withExtension("a.txt", "rtc"), QStringLiteral("a.txt.rtc"));
}

// A VTC box of 5 x 4 x 3 voxels at resolution 3 starting at (30, 60, 90),
// n = 7 time points, values depending on voxel and time (some negative).
struct SmallVtc {
    VtcGrid grid;
    std::vector<std::uint16_t> data;
    SmallVtc()
    {
        // The ends are exclusive: (45 - 30) / 3 = 5, (72 - 60) / 3 = 4 and (99 - 90) / 3 = 3
        // voxels.
        grid.nrOfVolumes = 7;
        grid.resolution = 3;
        grid.xStart = 30;
        grid.xEnd = 45;
        grid.yStart = 60;
        grid.yEnd = 72;
        grid.zStart = 90;
        grid.zEnd = 99;
        // Matches the 16 header bytes that the numpy script writes before the samples.
        grid.dataOffset = 16;
        const int voxels = 5 * 4 * 3;
        data.resize(static_cast<size_t>(voxels) * 7);
        // All time points of a voxel lie together, so the sample index is v * 7 + t. Negative
        // values keep their 16-bit signed pattern inside the unsigned storage.
        for (int v = 0; v < voxels; ++v)
            for (int t = 0; t < 7; ++t)
                data[v * 7 + t] = static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 11 - 50 + t * 3));
    }
};

TEST(TimeCourseRegions, VtcRegionMeansMatchNumpyFromMemoryAndFile)
{
    const SmallVtc vtc;
    QTemporaryDir dir;
    const QString path = dir.filePath("small.vtc");
    // numpy writes the file (16 header bytes, then (z, y, x, t) signed samples)
    // and prints the region mean by fancy indexing.
    const std::vector<double> ref = referenceNumbers(
        "import sys, numpy as np\n"
        "rng = np.random.default_rng(3)\n"
        "d = rng.integers(-2000, 30000, size=(3, 4, 5, 7)).astype('<i2')\n"
        "open(sys.argv[1], 'wb').write(bytes(16) + d.tobytes())\n"
        "x = np.array([0, 1, 2, 4, 0]); y = np.array([0, 0, 1, 3, 0]); z = np.array([0, 0, 1, 2, 0])\n"
        "print(*d[z, y, x].astype(np.float64).mean(axis=0))\n",
        {path});
    // One mean per time point; the loops below index up to 6.
    ASSERT_EQ(ref.size(), 7u);
    // Positions round to the nearest VTC voxel (35 -> 1.67 -> 2, 29 -> -0.33 -> 0);
    // (20, 60, 90) lies outside the box and is skipped, the mean divides by 5.
    const std::vector<ClusterVoxel> region = {
        {30, 60, 90, 0}, {34, 60, 90, 0}, {35, 63, 93, 0}, {42, 69, 96, 0}, {20, 60, 90, 0}, {29, 60, 90, 0}};
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Skips the header, because the in-memory variant expects samples only.
    const QByteArray bytes = f.readAll().mid(16);
    std::vector<std::uint16_t> data(size_t(bytes.size() / 2));
    // Samples are little-endian in the file, and converting them explicitly keeps the test
    // independent of the machine's byte order.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
    std::vector<float> mean;
    int used = 0;
    vtcRegionMean(vtc.grid, region, data.data(), data.size(), mean, used);
    // Five of six positions count. 30 and 29 both fall on voxel 0, which is used twice, just as
    // the numpy index lists repeat it.
    EXPECT_EQ(used, 5);
    for (int t = 0; t < 7; ++t)
        EXPECT_NEAR(mean[t], ref[t], 1e-2) << t;
    std::vector<float> fromFile;
    QString why;
    // The earlier readAll left the file position at the end, so the function has to seek for
    // itself.
    ASSERT_TRUE(vtcRegionMeanFromFile(vtc.grid, region, f, fromFile, used, why));
    // Exact equality: both variants must add and divide in the same way.
    EXPECT_EQ(fromFile, mean);
    // A file cut short is an error, not zeros.
    f.close();
    // Shortening needs write access, hence the reopening.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Keeps ten complete voxels of 60. The region also needs voxels 27 and 59, which are now gone.
    f.resize(16 + 7 * 2 * 10);
    EXPECT_FALSE(vtcRegionMeanFromFile(vtc.grid, region, f, fromFile, used, why));
    EXPECT_TRUE(why.startsWith("ERROR: The VTC file ends"));
}

TEST(TimeCourseRegions, HalfVoxelOffsetsRoundUpAlsoBelowZero)
{
    // Halves go towards positive infinity, so -1.5 gives -1, where std::round would give -2.
    EXPECT_EQ(roundHalfUpToInt(1.5), 2);
    EXPECT_EQ(roundHalfUpToInt(-1.5), -1);
    EXPECT_EQ(roundHalfUpToInt(-0.5), 0);
    VtcGrid g;
    g.nrOfVolumes = 1;
    g.resolution = 2;
    g.xStart = 10;
    g.xEnd = 20;   // 5 voxels
    g.yStart = 0;
    g.yEnd = 2;
    g.zStart = 0;
    g.zEnd = 2;
    struct Case {
        int x;
        qint64 index;
    } cases[] = {{13, 2}, {12, 1}, {9, 0}, {7, -1}, {18, 4}, {19, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(g.voxelIndexOf(c.x, 0, 0), c.index) << c.x;
}

}  // namespace
