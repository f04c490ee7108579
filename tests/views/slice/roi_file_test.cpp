// The ".roi" region file: our writer against files of an independent Python
// writer (data/roi_golden.py), the reader's checks of every value it indexes
// with, and the pixel sums of a slice's time course against numpy.

#include "views/slice/roi_file.h"

#include "tests/support/golden_files_test.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A string literal can not be a template argument, so the script name sits in an array with static
// storage that can be passed to the fixture.
inline constexpr char kScript[] = "roi_golden.py";
using RoiFileTest = GoldenFilesTest<kScript>;

// Three slices of 24 columns and 20 rows. The golden regions use slice 3 and pixel (23, 19), the
// last valid ones, so the cases below that go one step further test the exact limits.
const RoiSliceGrid kGrid{3, 24, 20};

// Returns a marker text for a file that can not be opened. An empty result would look like an
// empty file and hide that the golden file was not there.
QByteArray bytesOrMissing(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The record that the golden file regions.roi describes; a change here needs the same change in
// the Python script.
RoiFileRecord goldenRegions()
{
    RoiFileRecord r;
    RoiPlotEntry a;
    a.fromSlice = 2;
    // The rectangle counts from 1 with both ends included, the pixel lists count from 0: columns 2
    // to 5 are pixels 1 to 4, rows 3 to 4 are pixels 2 and 3.
    a.left = 2, a.right = 5, a.top = 3, a.bottom = 4;
    a.pixelsX = {1, 2, 3, 4, 1, 2, 3, 4};
    a.pixelsY = {2, 2, 2, 2, 3, 3, 3, 3};
    RoiPlotEntry b;
    b.fromSlice = 3;
    b.left = 6, b.right = 6, b.top = 18, b.bottom = 18;
    // The pixels are not bound to the rectangle: (5, 17) is its one cell, while (23, 19) and (0,
    // 0) are the opposite corners of the slice.
    b.pixelsX = {5, 23, 0};
    b.pixelsY = {17, 19, 0};
    r.plots = {a, b};
    return r;
}

void expectSameRegions(const RoiFileRecord& got, const RoiFileRecord& want)
{
    // A failed assertion leaves this helper before the loop, which would otherwise index past the
    // shorter list. The caller goes on.
    ASSERT_EQ(got.plots.size(), want.plots.size());
    for (size_t i = 0; i < want.plots.size(); ++i) {
        const RoiPlotEntry &g = got.plots[i], &w = want.plots[i];
        EXPECT_EQ(std::make_tuple(g.nrOfTCs, g.fromSlice, g.left, g.right, g.top, g.bottom),
                  std::make_tuple(w.nrOfTCs, w.fromSlice, w.left, w.right, w.top, w.bottom))
            << "region " << i;
        EXPECT_EQ(g.pixelsX, w.pixelsX) << "region " << i;
        EXPECT_EQ(g.pixelsY, w.pixelsY) << "region " << i;
    }
}

TEST_F(RoiFileTest, WriterMatchesTheIndependentWriterByteForByte)
{
    EXPECT_EQ(roiFileText(goldenRegions()), bytesOrMissing(dir->filePath("regions.roi")));
    // No regions: the four header lines, each followed by an empty line.
    EXPECT_EQ(roiFileText(RoiFileRecord{}), bytesOrMissing(dir->filePath("empty.roi")));
    // A pixel at column 5, row 17 is "  5  17".
    EXPECT_TRUE(roiFileText(goldenRegions()).contains("\n  5  17\n"));
}

TEST_F(RoiFileTest, ReaderTakesValuesByPositionAndRoundTrips)
{
    RoiFileRecord read;
    QString why;
    ASSERT_TRUE(readRoiFile(dir->filePath("regions.roi"), kGrid, read, why)) << why.toStdString();
    expectSameRegions(read, goldenRegions());

    // Misspelled keywords and peak values after the pixels read the same way.
    RoiFileRecord peaks;
    ASSERT_TRUE(readRoiFile(dir->filePath("peaks.roi"), kGrid, peaks, why)) << why.toStdString();
    ASSERT_EQ(peaks.plots.size(), 1u);
    EXPECT_TRUE(peaks.saveMaxPSC);
    EXPECT_EQ(peaks.plots[0].pixelsX, (std::vector<int>{0, 1}));
    // The right border counts from 1, so it is 2 for the last pixel column 1.
    EXPECT_EQ(peaks.plots[0].right, 2);

    // Written by us and read back.
    const QString path = dir->filePath("ours.roi");
    ASSERT_TRUE(writeRoiFile(path, goldenRegions(), why)) << why.toStdString();
    RoiFileRecord again;
    ASSERT_TRUE(readRoiFile(path, kGrid, again, why)) << why.toStdString();
    expectSameRegions(again, goldenRegions());
}

TEST_F(RoiFileTest, MalformedFilesAreRefusedWithAReasonAndTheRecordKept)
{
    const QByteArray good = bytesOrMissing(dir->filePath("regions.roi"));
    // Returns a copy of the good file with the first occurrence of a text changed. The text has to
    // match the file including its run of spaces; if it is not found, the check names it, so a
    // case can not go through with an unchanged file unnoticed.
    const auto replaced = [&](const char* from, const char* to) {
        QByteArray b = good;
        const qsizetype at = b.indexOf(from);
        EXPECT_GE(at, 0) << from;
        return b.replace(at, qsizetype(strlen(from)), to);
    };
    // Each case spoils one thing, either a value or the length of the file, and names a part of
    // the message expected for it. Cutting before pixel (3, 3), for example, leaves six of the
    // first region's eight pixels, and the message has to name the eight that were promised.
    struct Case {
        const char* what;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"empty file", "", "ends before FileVersion"},
        {"ends in the header", good.left(good.indexOf("NrOfTCPlots")), "ends before NrOfTCPlots"},
        {"ends in the last region", good.left(good.lastIndexOf("Bottom")), "region 2: the file ends before Bottom"},
        {"ends in the pixels", good.left(good.indexOf("  3   3")), "ends before its 8 pixels"},
        {"more regions than the file holds", replaced("NrOfTCPlots:      2", "NrOfTCPlots:      2000000000"),
         "ends before its 2000000000 regions"},
        {"negative region count", replaced("NrOfTCPlots:      2", "NrOfTCPlots:      -1"), "number of regions is -1"},
        {"two time courses", replaced("NrOfTCs:          1", "NrOfTCs:          2"), "holds 2 time courses"},
        {"slice 0", replaced("FromSlice:        2", "FromSlice:        0"), "slice 0 is outside"},
        {"slice past the project", replaced("FromSlice:        3", "FromSlice:        4"), "slice 4 is outside"},
        {"no pixels", replaced("NrOfPixels:       3", "NrOfPixels:       0"), "holds 0 pixels"},
        {"pixel count past the file", replaced("NrOfPixels:       3", "NrOfPixels:       99999999"),
         "ends before its 99999999 pixels"},
        {"column past the slice", replaced(" 23  19", " 24  19"), "pixel (24, 19) lies outside"},
        {"negative row", replaced(" 23  19", " 23  -1"), "pixel (23, -1) lies outside"},
        {"value no number", replaced("Left:             6", "Left:             six"), "Left is not a whole number"},
        {"no pixel lists", replaced("SavePixelsInROIs: 1", "SavePixelsInROIs: 0"), "no pixel lists"},
    };
    for (const Case& c : cases) {
        // The record is filled beforehand, so a reader that stored values before finding the error
        // would be noticed by the comparison after the call.
        RoiFileRecord out = goldenRegions();
        QString why;
        EXPECT_FALSE(parseRoiText(c.text, kGrid, out, why)) << c.what;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.what << ": " << why.toStdString();
        expectSameRegions(out, goldenRegions());
    }
    RoiFileRecord out;
    QString why;
    EXPECT_FALSE(readRoiFile(dir->filePath("missing.roi"), kGrid, out, why));
    EXPECT_TRUE(why.contains(QLatin1String("can not open"))) << why.toStdString();
}

TEST_F(RoiFileTest, FailedWriteReportsWhy)
{
    QString why;
    // The folders in between do not exist and are not created by the writer, so the file can not
    // be opened.
    EXPECT_FALSE(writeRoiFile(dir->filePath("no/such/folder/x.roi"), goldenRegions(), why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(dir->filePath("no/such/folder/x.roi")));
}

TEST(SlicePixelTimeCourses, SumsSignedSamplesLikeNumpy)
{
    // 3 volumes of a 7 x 4 slice; samples span the whole signed range.
    const int w = 7, h = 4, volumes = 3;
    // One sample per pixel and volume, 7 * 4 * 3 = 84. The multiplier 7919 scatters the values, so
    // reading a neighbouring sample changes the sum; the script below builds the same values from
    // the same formula.
    std::vector<std::int16_t> data(size_t(w * h * volumes));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = std::int16_t(int((i * 7919) % 65536) - 32768);
    // Pixel (3, 1) is listed twice and counts twice, as it does with numpy's index arrays. The
    // outside pixels need their own check: (9, 0) would compute to offset 9, which is pixel (2,
    // 1), and (-1, 2) to offset 13, which is pixel (6, 1).
    const std::vector<int> xs{0, 6, 3, 3, 9, -1};   // the last two lie outside and are skipped
    const std::vector<int> ys{0, 3, 1, 1, 0, 2};
    // The script adds the same 1 to each of its sums, so a function that cleared the vector first
    // would be off by one.
    std::vector<float> sums(volumes, 1.0f);         // added to what is there
    addSlicePixelTimeCourses(data, w, h, volumes, xs, ys, sums);
    const std::vector<double> ref = referenceNumbers(QStringLiteral(
        "import numpy as np\n"
        "d = ((np.arange(7 * 4 * 3) * 7919) % 65536 - 32768).astype(np.int16).reshape(3, 4, 7)\n"
        "ys, xs = np.array([0, 3, 1, 1]), np.array([0, 6, 3, 3])\n"
        "print(' '.join(str(1 + int(d[t, ys, xs].astype(np.int64).sum())) for t in range(3)))\n"));
    ASSERT_EQ(ref.size(), sums.size());
    for (size_t t = 0; t < sums.size(); ++t)
        EXPECT_EQ(double(sums[t]), ref[t]) << "volume " << t;
}

}  // namespace
