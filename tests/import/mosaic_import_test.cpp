// Mosaic loaders (file walk, memory, IMA) and the mosaic position values,
// against nibabel's Siemens mosaic siemens_dwi_0.dcm.gz refilled with a
// pattern (data/mosaic_fixtures.py): tiles from MosaicWrapper.get_data(),
// protocol values from nibabel.nicom.ascconv.

#include "document/cerebrix_zn_doc.h"
#include "import/loaders/loader_internals.h"
#include "import/loaders/scanner_loaders.h"
#include "tests/import/import_test_support.h"

#include <QJsonArray>

#include <cstring>

namespace {

// Cuts single tiles out of Siemens mosaics with the file loader and the memory loader and holds
// them against nibabel's tiles, positions and timing. `prepare` puts a document into the state
// both loaders expect; the memory loader also needs the header fields in the document, which the
// position call or the test fills first. Later tests feed damaged bytes straight to the functions
// beneath the document, and the two MosaicLayout tests check tile origins and sample unpacking by
// plain arithmetic, without Python.
struct MosaicTag {};

// The script runs once, so the tests share its files and must not change them; damaged variants
// are made in memory.
class MosaicImportTest : public PythonFixtureTest<MosaicTag> {
protected:
    static void SetUpTestSuite() { runFixtureScript("mosaic_fixtures.py"); }

    // A document set up as mosaic project creation sets it before a tile.
    static void prepare(CerebrixZnDoc& doc)
    {
        // The resolution is the size of one tile, not of the mosaic. 48 slices lie in a mosaic of
        // 7 x 7 = 49 places, so the last place is unused.
        doc.ResolutionX = doc.ResolutionY = 128;
        doc.mosaicSliceRows = doc.mosaicSliceColumns = 128;
        doc.createNrOfSlices = 48;
    }
    // Reads `reference`, so it gives the full list only after the suite's script has run. The
    // big-endian file is listed only when the script reports dcmtk.
    static QStringList mosaicFiles()
    {
        QStringList files{"mosaic.dcm"};
        if (reference["dcmtk"].toBool())
            files << "mosaic_big.dcm";
        return files;
    }
};

// The tests add 0 to 2 to an X constant to reach X, Y and Z, which relies on the three constants
// being consecutive.
double pos(const CerebrixZnDoc& doc, int index)
{
    return doc.ScanPositionParams[size_t(index)];
}

TEST_F(MosaicImportTest, FileAndMemoryLoadersCutTheTilesNibabelCuts)
{
    for (const QString& name : mosaicFiles()) {
        SCOPED_TRACE(name.toStdString());
        const bool big = name.contains("big");
        CerebrixZnDoc fromFile;
        prepare(fromFile);
        CerebrixZnDoc fromMemory;
        prepare(fromMemory);
        // Must come before the memory loads: it fills doc.dicomHeader, from which they take the
        // mosaic's width and bit depth.
        ASSERT_TRUE(fromMemory.setScanPositionParamsFromMosaicDicomHeader(fixture(name), 128, 128));
        EXPECT_EQ(fromMemory.dicomHeader.Columns, 896);
        const std::vector<QByteArray> buffers{fileBytes(fixture(name))};
        // The keys are the tile numbers as text, and each has its own reference file.
        for (const QString& k : reference["tiles"].toObject().keys()) {
            const int tile = k.toInt();
            const auto expected = rawU16(fixture(QStringLiteral("tile_%1.u16").arg(tile)));
            ASSERT_TRUE(fromFile.loadMosaicDicomFormat(fixture(name), false, 128, 128, 1, 0, tile))
                << rec.lastMessageText().toStdString();
            EXPECT_EQ(fromFile.ImportBuffer, expected) << tile;
            // The memory loader is told the byte order through `big`; the second argument picks
            // the buffer, the third gives its length.
            ASSERT_TRUE(fromMemory.loadMosaicDicomFormatFromMem(buffers, 0, int(buffers[0].size()), big, 128, 128, 1,
                                                                0, tile));
            EXPECT_EQ(fromMemory.ImportBuffer, expected) << tile;
            // Exact comparison is right here, because both loaders should run the same sums over
            // the same pixels.
            EXPECT_EQ(fromMemory.intensityMean, fromFile.intensityMean);
            EXPECT_EQ(fromMemory.intensityStdDev, fromFile.intensityStdDev);
            EXPECT_EQ(fromMemory.intensityMax, fromFile.intensityMax);
        }
        // The loads leave the file's byte order in the global value: 2 for big endian, otherwise
        // 1.
        EXPECT_EQ(RawDataEndianType, big ? 2 : 1);
        EXPECT_EQ(fromFile.ResolutionX, 128);   // the caller's tile size stays
    }
}

TEST_F(MosaicImportTest, StageTwoTakesCentresTimingAndOrderFromTheProtocol)
{
    CerebrixZnDoc doc;
    prepare(doc);
    // Stage 1 goes with the first tile and stage 2 with tile 47, the last of 48, on the same
    // document.
    doc.scanPosReadMode = 1;
    ASSERT_TRUE(doc.loadMosaicDicomFormat(fixture("mosaic.dcm"), false, 128, 128, 1, 0, 0));
    doc.scanPosReadMode = 2;
    ASSERT_TRUE(doc.loadMosaicDicomFormat(fixture("mosaic.dcm"), false, 128, 128, 1, 0, 47));
    const QJsonArray first = reference["first"].toArray();
    const QJsonArray last = reference["last"].toArray();
    for (int i = 0; i < 3; ++i) {
        // Where nibabel puts the tiles' middle pixels (the protocol's centres
        // lie half a pixel further along the row and the column).
        EXPECT_NEAR(pos(doc, scanpos::Slice1CenterX + i), first[i].toDouble(), 1e-3);
        EXPECT_NEAR(pos(doc, scanpos::SliceNCenterX + i), last[i].toDouble(), 1e-3);
    }
    EXPECT_FLOAT_EQ(doc.TR, float(reference["TR"].toDouble()));
    EXPECT_FLOAT_EQ(doc.TE, float(reference["TE"].toDouble()));
    // 6600 / 48 is 137.5; the fraction is dropped, not rounded up to 138.
    EXPECT_FLOAT_EQ(doc.InterSliceTime, 137.0f);   // 6600 / 48 truncated
    EXPECT_EQ(reference["ucMode"].toInt(), 2);
    EXPECT_EQ(doc.SliceAcquisitionOrder, 2);       // descending
    EXPECT_TRUE(doc.SliceAcquisitionOrderVerified);
    EXPECT_TRUE(doc.scanPosInfoRead);
    // Six numbers: the row direction first, then the column direction from index 3.
    const QJsonArray iop = reference["orientation"].toArray();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pos(doc, scanpos::RowDirX + i), iop[i].toDouble(), 1e-6);
        EXPECT_NEAR(pos(doc, scanpos::ColDirX + i), iop[3 + i].toDouble(), 1e-6);
    }
    EXPECT_FLOAT_EQ(doc.InplaneResolutionY, 1.796875f);
    EXPECT_FLOAT_EQ(doc.FoVRows, 230.0f);   // rounded(128 x 1.796875)
}

TEST_F(MosaicImportTest, HeaderGeometryUsesTheToleranceAndTheTileSize)
{
    CerebrixZnDoc doc;
    prepare(doc);
    doc.scanPosReadMode = 1;
    // Rows and columns differ on purpose, so an exchange of the two would show up in the field of
    // view.
    ASSERT_TRUE(doc.setScanPositionParamsFromMosaicDicomHeader(fixture("mosaic.dcm"), 128, 64));
    EXPECT_FLOAT_EQ(doc.SliceThickness, 2.5f);
    EXPECT_FLOAT_EQ(doc.SliceGap, 0.5f);
    EXPECT_FLOAT_EQ(doc.FoVCols, 115.0f);   // rounded(64 x 1.796875)
    EXPECT_NEAR(pos(doc, scanpos::ColDirY), 0.999986, 1e-6);

    ScanGeometry geo;
    dcmhdr hdr;
    hdr.SliceThickness = 3.0f;
    // The trailing blank is the DICOM padding to an even length, as it stands in real headers.
    std::strcpy(hdr.Manufacturer.data(), "SIEMENS ");
    // Spacing is either a centre distance or a gap. At 2.5 against a thickness of 3 it is clearly
    // smaller, so it counts as the gap itself: 2.5. At 2.9995 it is short by only 0.0005, within
    // the tolerance, so it counts as a distance and the gap is 2.9995 - 3 = -0.0005.
    const struct {
        float spacing, thickness, gap;
    } cases[] = {{2.5f, 3.0f, 2.5f}, {2.9995f, 3.0f, -0.0005f}};
    for (const auto& c : cases) {
        hdr.SpacingBetweenSlices = c.spacing;
        // Set along with the value, so that the spacing counts as present in the header.
        hdr.HasSpacingBetweenSlices = true;
        mosaicGeometryFromHeader(hdr, 64, 64, 0, geo);
        EXPECT_FLOAT_EQ(geo.SliceThickness, c.thickness);
        EXPECT_NEAR(geo.SliceGap, c.gap, 1e-6);
    }
}

TEST_F(MosaicImportTest, BadMosaicsAreRefusedWithAMessage)
{
    // Indexes count from 0: tile 49 is the first beyond 7 x 7, and volume 4 the first beyond 2 x
    // 2.
    const struct {
        const char* file;
        int volumesPerSide, volume, tile;
        const char* message;
    } cases[] = {
        {"mosaic.dcm", 1, 0, 49, "Unable to position file pointer"},   // past the 7 x 7 tiles
        {"mosaic.dcm", 2, 4, 0, "Unable to position file pointer"},    // volume 4 of 2 x 2
        {"cut.dcm", 1, 0, 47, "Unable to position file pointer"},
        {"big_private.dcm", 1, 0, 0, "Element size too large"},
        {"missing.dcm", 1, 0, 0, "not found"},
        {"tile_0.u16", 1, 0, 0, "holds no DICOM pixel data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CerebrixZnDoc doc;
        prepare(doc);
        // Three pixels of 9 are no possible tile, so any write by a refused load would be noticed.
        doc.ImportBuffer.assign(3, 9);
        rec.clear();
        EXPECT_FALSE(doc.loadMosaicDicomFormat(fixture(c.file), false, 128, 128, c.volumesPerSide, c.volume, c.tile));
        EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String(c.message))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.ImportBuffer, std::vector<std::uint16_t>(3, 9));
    }
    CerebrixZnDoc doc;
    prepare(doc);
    // Filled by hand, so that the refusal comes from the bytes and not from an empty header.
    doc.dicomHeader.Columns = 896;
    doc.dicomHeader.BitsAllocated = 16;
    const std::vector<QByteArray> notDicom{QByteArray(5000, 'x')};
    EXPECT_FALSE(doc.loadMosaicDicomFormatFromMem(notDicom, 0, 5000, false, 128, 128, 1, 0, 0));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO: The file (volume 1) appears not to be a Dicom file!"));
    // The stated length of 6000 exceeds the buffer's 5000 bytes and must be refused before
    // anything is read there.
    EXPECT_FALSE(doc.loadMosaicDicomFormatFromMem(notDicom, 0, 6000, false, 128, 128, 1, 0, 0));   // past the buffer
    // Now the file is good and only the bit depth in the document is one the loader cannot unpack.
    doc.dicomHeader.BitsAllocated = 10;
    const std::vector<QByteArray> real{fileBytes(fixture("mosaic.dcm"))};
    EXPECT_FALSE(doc.loadMosaicDicomFormatFromMem(real, 0, int(real[0].size()), false, 128, 128, 1, 0, 0));
    EXPECT_TRUE(rec.lastMessageText().startsWith(QLatin1String("ERROR: Unable to decode the used packing scheme:\n bit depth 10")));
}

TEST_F(MosaicImportTest, DamagedMosaicsNeverCrashEitherLoader)
{
    const QByteArray good = fileBytes(fixture("mosaic.dcm"));
    // The memory loader gets its header from the caller, so these two values stay right even when
    // the bytes are damaged.
    dcmhdr hdr;
    hdr.Columns = 896;
    hdr.BitsAllocated = 16;
    LoaderSettings settings;
    settings.scanPosReadMode = 2;
    settings.createNrOfSlices = 48;
    const MosaicTileRequest rq{128, 128, 1, 0, 47};
    // The pixel data element (8 bytes before its values) ends the file; the
    // last tile asked for, in 7 x 7 tiles of 128 x 128, ends before the
    // mosaic's unused last tile.
    const qsizetype tag = good.lastIndexOf(QByteArray("\xE0\x7F\x10\x00", 4));
    // Behind the 128 byte preamble and the four letters DICM; a tag that was not found gives -1
    // and fails here too.
    ASSERT_GT(tag, 132);
    // Tile 47 is 6 x 7 + 5, so its last row is 6 x 128 + 127 = 895 and it ends at column 768. That
    // is 802688 pixels or 1605376 bytes, 256 bytes before the end of the mosaic.
    const qsizetype tileEnd = tag + 8 + ((6 * 128 + 127) * qsizetype(896) + 5 * 128 + 128) * 2;
    ASSERT_LT(tileEnd, good.size());
    // What each loader refuses a file cut before the end of the tile with.
    const auto refusalOfCut = [&](qsizetype cut, bool fromMemory) {
        if (cut >= tag + 8)
            return "Unable to position file pointer";
        if (fromMemory)
            return "appears not to be a Dicom file";
        // With fewer than four bytes of the tag it cannot be found; with the tag whole, the rest
        // of the element's header is what is cut off.
        return cut < tag + 4 ? "holds no DICOM pixel data" : "Read past the end of file";
    };
    // Each call starts with a fresh geometry and image, so nothing carries over between trials. A
    // load that succeeds must deliver a complete tile, even from damaged bytes.
    const auto loadBoth = [&](const QByteArray& bytes, ImportReport& fromFile, ImportReport& fromMemory) {
        ScanGeometry geo;
        LoadedImage image;
        const bool fileLoaded = loadMosaicDicomTile(bytes, "fuzz", rq, settings, geo, image, fromFile);
        if (fileLoaded) {
            EXPECT_EQ(image.pixels.size(), size_t(128 * 128));
        }
        const bool memoryLoaded = loadMosaicDicomTileFromMemory(bytes, 0, hdr, false, rq, settings, image, fromMemory);
        if (memoryLoaded) {
            EXPECT_EQ(image.pixels.size(), size_t(128 * 128));
        }
        return std::pair{fileLoaded, memoryLoaded};
    };
    const auto expectRefused = [&](qsizetype cut) {
        ImportReport fromFile, fromMemory;
        EXPECT_EQ(loadBoth(good.left(cut), fromFile, fromMemory), std::pair(false, false)) << cut;
        EXPECT_TRUE(fromFile.text.contains(QLatin1String(refusalOfCut(cut, false))))
            << cut << ": " << fromFile.text.toStdString();
        EXPECT_TRUE(fromMemory.text.contains(QLatin1String(refusalOfCut(cut, true))))
            << cut << ": " << fromMemory.text.toStdString();
    };
    // Even trials cut the file, odd ones overwrite bytes. Positions come from a fixed formula, so
    // a failing trial number reproduces the same damage.
    for (int trial = 0; trial < 400; ++trial) {
        if (trial % 2 == 0) {
            // Cut anywhere before the end of the tile: always refused, and said why.
            expectRefused(qsizetype((quint64(trial) * 2654435761u) % quint64(tileEnd)));
            continue;
        }
        // Changed bytes may leave a readable file; a refusal always says why.
        QByteArray bytes = good;
        // The formula gets trial x 8 + k, so the eight positions of one trial start from different
        // numbers than those of the others.
        for (int k = 0; k < 8; ++k)
            bytes[qsizetype((quint64(trial * 8 + k) * 2654435761u) % quint64(bytes.size()))] = char(trial + k);
        ImportReport fromFile, fromMemory;
        const auto [fileLoaded, memoryLoaded] = loadBoth(bytes, fromFile, fromMemory);
        EXPECT_TRUE(fileLoaded || !fromFile.text.isEmpty()) << trial;
        EXPECT_TRUE(memoryLoaded || !fromMemory.text.isEmpty()) << trial;
    }
    // The edges of each refusal.
    for (const qsizetype cut : {qsizetype(0), tag + 3, tag + 4, tag + 7, tag + 8, tileEnd - 1})
        expectRefused(cut);
    ImportReport fromFile, fromMemory;
    // Exactly up to the tile's end is enough: the unused last tile may be missing.
    EXPECT_EQ(loadBoth(good.left(tileEnd), fromFile, fromMemory), std::pair(true, true)) << fromFile.text.toStdString();
}

TEST(MosaicLayout, TileOriginsFollowTheBlockLayout)
{
    // With two volumes per side a 384 wide mosaic splits into blocks of 192, each with 3 x 3
    // tiles. Volume 3 starts at (192, 192) and its tile 4 lies (64, 64) further on, which gives
    // (256, 256).
    const struct {
        int tileSize, mosaicWidth, volumesPerSide, volume, tile, row, column;
    } cases[] = {
        {64, 384, 1, 0, 7, 64, 64},
        {64, 384, 1, 0, 35, 320, 320},
        {64, 384, 2, 3, 4, 256, 256},
        {64, 384, 2, 1, 0, 0, 192},
        {128, 896, 1, 0, 47, 768, 640},
    };
    for (const auto& c : cases) {
        const MosaicTileRequest rq{c.tileSize, c.tileSize, c.volumesPerSide, c.volume, c.tile};
        // The origin is counted in pixels, not bytes, from the start of the mosaic: row x width +
        // column.
        EXPECT_EQ(mosaicTileOrigin(rq, c.mosaicWidth), qint64(c.row) * c.mosaicWidth + c.column) << c.tile;
    }
}

TEST(MosaicLayout, TwelveBitSamplesUnpackFourValuesFromSixBytes)
{
    // For example 0x43 is shared: its low half leads the first value, 0x321, and its high half
    // ends the second, 0x654.
    const unsigned char little[6] = {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB};
    // (b1 & 0F) x 256 + b0, b2 x 16 + b1 / 16, (b4 & 0F) x 256 + b3, b5 x 16 + b4 / 16
    const std::uint16_t expected[4] = {0x321, 0x654, 0x987, 0xCBA};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mosaicSample(little, i, 12, false), expected[i]) << i;
    const unsigned char big[6] = {0x43, 0x21, 0x87, 0x65, 0xCB, 0xA9};   // each pair exchanged
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mosaicSample(big, i, 12, true), expected[i]) << i;
    // Five samples need 7.5 bytes, but the result covers whole groups of six bytes for four
    // samples, so two groups or 12 bytes.
    EXPECT_EQ(mosaicStreamBytes(5, 12), 12);
    EXPECT_EQ(mosaicSample(little, 3, 8, false), 0x87);
    // Sample 1 is the byte pair 0x65, 0x87, read with the high byte first.
    EXPECT_EQ(mosaicSample(little, 1, 16, true), 0x6587);
}

}  // namespace
