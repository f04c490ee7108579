// Siemens IMA and GE headers and images, IMA mosaics and raw 32-bit images,
// written in both byte orders by a small Python writer of their fixed-offset
// headers (data/ima_ge_fixtures.py); references from numpy.

#include "document/cerebrix_zn_doc.h"
#include "import/headers/ima_ge_headers.h"
#include "import/loaders/scanner_image.h"
#include "tests/import/import_test_support.h"

#include <QJsonArray>

namespace {

// Loads generated Siemens IMA, GE and raw files through the header readers and CerebrixZnDoc, then
// compares header fields, pixels, statistics and scan positions with the script's references. One
// script run serves the whole suite; this tag gives the suite its own copy of the fixture
// template's static folder and JSON. Several loaders depend on state set beforehand: the global
// RawDataEndianType, the document's previous resolution and scanPosReadMode, which runs through 1
// and then 2 on the same document. Refused loads are checked by their recorded message and, for
// IMA files, by an untouched ImportBuffer.
struct ImaGeTag {};

// SetUp of the base resets the process-wide values before each test, so a RawDataEndianType set in
// one test does not reach the next.
class ImaGeRawTest : public PythonFixtureTest<ImaGeTag> {
protected:
    static void SetUpTestSuite() { runFixtureScript("ima_ge_fixtures.py", {QStringLiteral("100")}); }
};

// The cast turns a negative index into a huge one, so pass only scanpos constants.
double pos(const CerebrixZnDoc& doc, int index)
{
    return doc.ScanPositionParams[size_t(index)];
}

// The reader does not detect the byte order, it takes the one it is told. Both files hold the same
// values, so one set of expectations serves both.
TEST_F(ImaGeRawTest, ImaHeadersInTheCallersByteOrder)
{
    for (const char* name : {"ima_le_512.ima", "ima_be_512.ima"}) {
        const bool big = QByteArray(name).contains("_be_");
        imahdr h;
        readSiemensIMAHeader(fixture(name), big ? "BigEndian" : "LittleEndian", &h);
        EXPECT_EQ(h.ByteOrder, big ? 2 : 1);
        EXPECT_FLOAT_EQ(h.SliceThickness, 4.0f);
        EXPECT_FLOAT_EQ(h.GapThickness, 2.0f);   // factor 0.5 x 4
        EXPECT_FLOAT_EQ(h.FoVY, 230.0f);
        EXPECT_FLOAT_EQ(h.FoVX, 220.0f);
        EXPECT_EQ(h.Rows, 512);
        EXPECT_EQ(h.Columns, 512);
        EXPECT_FLOAT_EQ(h.PixelSizeY, 0.449f);
        EXPECT_FLOAT_EQ(h.CenterZ, 30.25f);
        EXPECT_DOUBLE_EQ(h.ColumnVectorY, 1.0);
        EXPECT_FLOAT_EQ(h.FieldStrength, 3.0f);
    }
    // Reading with the wrong order is no error: ByteOrder repeats the caller's claim, and 512
    // (0x200) with its bytes reversed becomes another number.
    imahdr wrong;
    readSiemensIMAHeader(fixture("ima_be_512.ima"), "LittleEndian", &wrong);   // the caller is trusted
    EXPECT_EQ(wrong.ByteOrder, 1);
    EXPECT_NE(wrong.Rows, 512);
}

TEST_F(ImaGeRawTest, ImaImagesAreSubsampledAboveTwoHundredFiftySixAndKeepFullStatistics)
{
    // Both sizes must end as 256 x 256: the larger one is reduced, the smaller one is taken as it
    // is.
    for (int n : {512, 256})
        for (const char* order : {"le", "be"}) {
            SCOPED_TRACE(std::to_string(n) + order);
            // loadIMA has no byte order argument, so the global must be set before the call.
            RawDataEndianType = QByteArray(order) == "be" ? 2 : 1;
            CerebrixZnDoc doc;
            ASSERT_TRUE(doc.loadIMA(fixture(QStringLiteral("ima_%1_%2.ima").arg(order).arg(n))));
            EXPECT_EQ(doc.ResolutionX, 256);
            EXPECT_EQ(doc.ResolutionY, 256);
            // The reference file is named by size alone, so both byte orders have to give
            // identical pixels.
            EXPECT_EQ(doc.ImportBuffer, rawU16(fixture(QStringLiteral("ima_%1.u16").arg(n))));
            // These values come from the script's JSON and not from ImportBuffer, which for 512
            // holds only part of the pixels.
            const QJsonObject s = reference[QStringLiteral("ima_%1").arg(n)].toObject();
            EXPECT_EQ(doc.intensityMin, s["min"].toInt());
            EXPECT_EQ(doc.intensityMax, s["max"].toInt());
            EXPECT_NEAR(doc.intensityMean, s["mean"].toDouble(), 1e-3);
            EXPECT_NEAR(doc.intensityStdDev, s["sd"].toDouble(), 1e-3);
        }
}

TEST_F(ImaGeRawTest, ImaStagesUseThePreviousSizeForPixelSizes)
{
    RawDataEndianType = 1;
    CerebrixZnDoc doc;
    // Deliberately not the image's size. The load divides the field of view by the resolution it
    // finds in the document and only then replaces that with 256.
    doc.ResolutionX = 110;
    doc.ResolutionY = 115;
    doc.scanPosReadMode = 1;
    ASSERT_TRUE(doc.loadIMA(fixture("ima_le_512.ima")));
    EXPECT_FLOAT_EQ(doc.InplaneResolutionY, 2.0f);   // 230 / 115
    EXPECT_FLOAT_EQ(doc.InplaneResolutionX, 2.0f);   // 220 / 110
    EXPECT_DOUBLE_EQ(pos(doc, scanpos::Slice1CenterX), 1.5);
    EXPECT_DOUBLE_EQ(pos(doc, scanpos::sliceNormalZ), 1.0);
    // Stage 1 fills the values of the first slice; the flag must wait for stage 2, which adds the
    // last slice and the gap.
    EXPECT_FALSE(doc.scanPosInfoRead);
    doc.scanPosReadMode = 2;
    ASSERT_TRUE(doc.loadIMA(fixture("ima_le_512.ima")));
    // The document now carries 256 from the first load, so the same field of view of 230 gives
    // about 0.898 instead of 2.
    EXPECT_FLOAT_EQ(doc.InplaneResolutionY, 230.0f / 256.0f);
    EXPECT_DOUBLE_EQ(pos(doc, scanpos::SliceNCenterZ), 30.25);
    EXPECT_DOUBLE_EQ(pos(doc, scanpos::headerGapThickness), 2.0);
    EXPECT_FLOAT_EQ(doc.SliceGap, 2.0f);
    EXPECT_TRUE(doc.scanPosInfoRead);
}

TEST_F(ImaGeRawTest, ImaFilesWithoutASquareImageAreRefused)
{
    for (const char* name : {"ima_bad.ima", "ge.u16", "missing.ima"}) {
        CerebrixZnDoc doc;
        // A recognisable content: a refused load must leave the earlier image in place.
        doc.ImportBuffer.assign(2, 1);
        // Without this, the message of the previous file could satisfy the check for the next one.
        rec.clear();
        EXPECT_FALSE(doc.loadIMA(fixture(name))) << name;
        EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String(".IMA file")) ||
                    rec.lastMessageText().contains(QLatin1String("no IMA image")))
            << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.ImportBuffer, std::vector<std::uint16_t>(2, 1));
    }
}

// A 384 pixel wide mosaic of 64 pixel tiles has 6 x 6 tiles with indexes 0 to 35. Tile 7 lies in
// the second row and second column, tile 35 in the last corner.
TEST_F(ImaGeRawTest, ImaMosaicTilesInBothByteOrders)
{
    for (int order : {1, 2}) {
        RawDataEndianType = order;
        CerebrixZnDoc doc;
        doc.ResolutionX = doc.ResolutionY = 64;
        const QString file = fixture(order == 1 ? "mosaic_le.ima" : "mosaic_be.ima");
        ASSERT_TRUE(doc.loadMosaicIMA(file, 64, 64, 384, 7));
        EXPECT_EQ(doc.ImportBuffer, rawU16(fixture("mosaic_tile7.u16")));
        ASSERT_TRUE(doc.loadMosaicIMA(file, 64, 64, 384, 35));
        EXPECT_EQ(doc.ImportBuffer, rawU16(fixture("mosaic_tile35.u16")));
        EXPECT_FALSE(doc.loadMosaicIMA(file, 64, 64, 384, 36));   // past the last tile
        // The message counts from 1 where the arguments count from 0, so index 36 is reported as
        // tile 37.
        EXPECT_EQ(rec.lastMessageText(),
                  QStringLiteral("ERROR: Unable to position file pointer in procedure \"loadMosaicIMA\": the mosaic "
                                 "file \"%1\" is too short or holds no tile 37 of 64 x 64 pixels (volume 1 of the "
                                 "image)!")
                      .arg(file));
    }
}

TEST_F(ImaGeRawTest, GeHeadersAndSlicesPlaceTheSeriesInScannerSpace)
{
    gehdr h;
    ASSERT_TRUE(readGEHeader(fixture("ge_be.MR"), "BigEndian", &h));
    EXPECT_EQ(h.ImageHeaderOffset, 2184);
    EXPECT_EQ(h.Columns, 256);
    EXPECT_FLOAT_EQ(h.PixelSizeY, 0.859375f);
    EXPECT_EQ(h.RAS[0], 'S');
    EXPECT_FLOAT_EQ(h.BottomRightHandCornerA, -120.0f);
    gehdr far;
    // An offset of 100000 still counts as a successful read: the offset is kept and Columns stays
    // 0.
    ASSERT_TRUE(readGEHeader(fixture("ge_far.MR"), "BigEndian", &far));
    EXPECT_EQ(far.ImageHeaderOffset, 100000);
    EXPECT_EQ(far.Columns, 0);
    // An image header offset of 0 or below: the same bytes as the whole file gives.
    struct Row
    {
        const char* name;
        qint32 offset, columns;
    };
    // Offset 0 still finds 256 columns, the negative one leaves 0, and neither makes the read
    // fail.
    for (const Row& row : {Row{"ge_zero.MR", 0, 256}, Row{"ge_neg.MR", -60, 0}}) {
        SCOPED_TRACE(row.name);
        gehdr g, whole;
        ASSERT_TRUE(readGEHeader(fixture(row.name), "BigEndian", &g));
        QFile f(fixture(row.name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The second argument selects big endian. Reading from the complete bytes must give the
        // same corners as the file reader.
        readGEHeaderBytes(f.readAll(), true, whole);
        EXPECT_EQ(g.ImageHeaderOffset, row.offset);
        EXPECT_EQ(g.Columns, row.columns);
        // Top left, top right and bottom right corner, each as R, A, S. All nine numbers are exact
        // as float, which is why they can be compared with EXPECT_EQ.
        const float corners[9] = {-120, 120, 12.5, 120, 120, 12.5, 120, -120, 12.5};
        for (const gehdr* r : {&g, &whole}) {
            const float read[9] = {r->TopLeftHandCornerR,     r->TopLeftHandCornerA,     r->TopLeftHandCornerS,
                                   r->TopRightHandCornerR,    r->TopRightHandCornerA,    r->TopRightHandCornerS,
                                   r->BottomRightHandCornerR, r->BottomRightHandCornerA, r->BottomRightHandCornerS};
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(read[k], corners[k]) << (r == &g ? "file" : "whole file") << ", value " << k;
        }
    }
    EXPECT_FALSE(readGEHeader(fixture("missing.MR"), "BigEndian", &far));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Can not open GE file \"%1\" !").arg(fixture("missing.MR")));

    for (const char* name : {"ge_be.MR", "ge_le.MR"}) {
        SCOPED_TRACE(name);
        const bool big = QByteArray(name).contains("_be");
        CerebrixZnDoc doc;
        doc.createSourceFormat = QStringLiteral("GE_MR");
        doc.scanPosReadMode = 1;
        // The arguments are rows, columns, header bytes, a value that is 0 throughout these tests,
        // data type, big endian, image index and interleave.
        ASSERT_TRUE(doc.loadForeignFormat(fixture(name), 256, 256, 7904, 0, 2, big, 0, 0));
        EXPECT_EQ(doc.ImportBuffer, rawU16(fixture("ge.u16")));
        // LPS of the centre (10, 20, 30); row along -x, column along +y.
        EXPECT_DOUBLE_EQ(pos(doc, scanpos::Slice1CenterX), -10.0);
        EXPECT_DOUBLE_EQ(pos(doc, scanpos::Slice1CenterY), -20.0);
        EXPECT_DOUBLE_EQ(pos(doc, scanpos::RowDirX), -1.0);
        EXPECT_DOUBLE_EQ(pos(doc, scanpos::ColDirY), 1.0);
        // The second pass goes over the same document, as for the last slice of a series.
        doc.scanPosReadMode = 2;
        ASSERT_TRUE(doc.loadForeignFormat(fixture(name), 256, 256, 7904, 0, 2, big, 0, 0));
        EXPECT_TRUE(doc.scanPosInfoRead);
        EXPECT_FLOAT_EQ(doc.FoVRows, 240.0f);
        EXPECT_FLOAT_EQ(doc.FoVCols, 220.0f);
        // Equal to 220 / 256, the field of view over the columns.
        EXPECT_FLOAT_EQ(doc.InplaneResolutionY, 0.859375f);
        EXPECT_FLOAT_EQ(doc.SliceGap, 1.0f);
        // The two fixtures carry different letters, so a fixed letter could not pass for both.
        EXPECT_EQ(doc.geFirstSliceRASLetter, big ? 'S' : 'L');
        EXPECT_EQ(doc.geHeader.Columns, 256);
    }
}

TEST_F(ImaGeRawTest, ThirtyTwoBitRawDataScaleToTwelveBits)
{
    CerebrixZnDoc doc;
    // Data type 3 is 32-bit integer and 4 is 32-bit float. 3 x 4 pixels make 12 values.
    ASSERT_TRUE(doc.loadForeignFormat(fixture("raw_int32.raw"), 3, 4, 0, 0, 3, false, 0, 0));
    std::vector<std::uint16_t> expected;
    for (const QJsonValue v : reference["int32"].toArray())
        expected.push_back(std::uint16_t(v.toInt()));
    EXPECT_EQ(doc.ImportBuffer, expected);
    EXPECT_EQ(doc.foreignIntMax, 8192u);

    ASSERT_TRUE(doc.loadForeignFormat(fixture("raw_float_be.raw"), 3, 4, 0, 0, 4, true, 0, 0));
    expected.clear();
    for (const QJsonValue v : reference["float"].toArray())
        expected.push_back(std::uint16_t(v.toInt()));
    EXPECT_EQ(doc.ImportBuffer, expected);
    // Without a fixed range the load writes the range it found back into the document, so the next
    // step has to set its own maximum.
    EXPECT_FLOAT_EQ(doc.foreignFloatMax, 2.0f);
    EXPECT_FLOAT_EQ(doc.foreignFloatMin, -1.0f);

    // A fixed range from the document instead of the data: 1.0 of 4.0 gives 1024.
    doc.foreignRangeFromData = false;
    doc.foreignFloatMax = 4.0f;
    ASSERT_TRUE(doc.loadForeignFormat(fixture("raw_float_be.raw"), 3, 4, 0, 0, 4, true, 0, 0));
    EXPECT_EQ(doc.ImportBuffer[4], 1024);
}

TEST_F(ImaGeRawTest, InfiniteFloatValuesScaleToZero)
{
    // The largest value is infinite: every pixel scales to 0, the infinite
    // ones (infinity over infinity) too.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const float inf = std::numeric_limits<float>::infinity();
    const float floats[4] = {inf, 1.0f, 2.0f, inf};
    // Writes exactly 16 bytes, the four floats in the machine's own order, which the load below
    // reads as little endian. The file is closed when the lambda returns, so the bytes are on disk
    // before the loader opens it.
    const auto write = [&dir](const char* name, const void* data) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(static_cast<const char*>(data), 16);
        return f.fileName();
    };
    CerebrixZnDoc doc;
    ASSERT_TRUE(doc.loadForeignFormat(write("inf.raw", floats), 2, 2, 0, 0, 4, false, 0, 0));
    // A finite value over infinity is 0, but infinity over infinity is not a number and has no
    // defined conversion to an integer pixel.
    EXPECT_EQ(doc.ImportBuffer, (std::vector<std::uint16_t>{0, 0, 0, 0}));
}

TEST_F(ImaGeRawTest, InterleavedImagesAreTransposedAndBadRequestsRefused)
{
    // Two 3 x 3 images stored pixel by pixel: value 100 x image + pixel index.
    QByteArray bytes(16, 0);   // a file header of 16 bytes
    // The pixel loop is the outer one, so the two images alternate sample by sample. With the 16
    // header bytes the file is 16 + 2 x 9 x 2 = 52 bytes long.
    for (int p = 0; p < 9; ++p)
        for (int image = 0; image < 2; ++image) {
            const qint16 v = qint16(100 * image + p);
            // Low byte first, matching the false passed for big endian below.
            bytes.append(char(v & 0xFF)).append(char(v >> 8));
        }
    QFile f(fixture("interleaved.raw"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the data; the loader opens the file by itself.
    f.close();
    CerebrixZnDoc doc;
    ASSERT_TRUE(doc.loadForeignFormat(fixture("interleaved.raw"), 3, 3, 16, 0, 2, false, 1, 2));
    // Rows and columns change places: the stored pixel 1 (row 0, column 1) of image 1 has the
    // value 101 and must arrive at buffer index 3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(doc.ImportBuffer[size_t(c * 3 + r)], 100 + r * 3 + c);

    // Messages count images from 1 and name columns before rows, so {0, 3} reads "3 x 0". Without
    // interleave, index 2 starts at 16 + 2 x 18 = 52, exactly the file's end. A 4 x 4 pair of
    // images would need 64 bytes of the 36 behind the header.
    const struct {
        int rows, columns, header, type, index, interleave;
        const char* message;
    } bad[] = {
        {3, 3, 16, 2, 2, 2, "as 3 x 3 image 3 of data type 2"},         // image index beyond the interleave
        {3, 3, 16, 5, 0, 0, "data type 5"},
        {3, 3, 16, 2, 2, 0, "ends before image 3"},
        {3, 3, 100, 2, 0, 0, "Unable to position file pointer"},
        {0, 3, 0, 2, 0, 0, "as 3 x 0 image"},
        {4, 4, 16, 2, 0, 2, "Unable to position file pointer"},          // the interleave leaves the file
    };
    for (const auto& b : bad) {
        rec.clear();
        EXPECT_FALSE(doc.loadForeignFormat(fixture("interleaved.raw"), b.rows, b.columns, b.header, 0, b.type, false,
                                           b.index, b.interleave))
            << b.message;
        EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String(b.message))) << rec.lastMessageText().toStdString();
    }
    EXPECT_FALSE(doc.loadForeignFormat(fixture("none.raw"), 3, 3, 0, 0, 2, false, 0, 0));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: File > ") + fixture("none.raw") + "  < not found !");
}

}  // namespace
