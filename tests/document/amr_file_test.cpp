// AMR slice images: golden files written byte by byte by data/amr_golden.py,
// our written files split and opened with PIL by data/amr_split.py, and the
// document operations that read, link and write them.

#include "document/amr_document.h"
#include "document/amr_file.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "foundation/recording_feedback.h"
#include "tests/document/document_test_support.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pixel (x, y) of golden slice s has this index; its colour is (k, 255 - k, k / 2).
int goldenIndex(int x, int y, int s, int limit = 256) { return (10 + 3 * x + 7 * y + 11 * s) % limit; }
// Red alone gives the index back, so comparing a pixel with this colour also proves its index.
// Index 75 becomes (75, 180, 37); the halving of blue is an integer division, which the marker
// check below repeats.
QRgb goldenColour(int k) { return qRgb(k, 255 - k, k / 2); }

// A named array, since a string literal can't be a template argument; the fixture's base takes the
// script's name that way.
inline constexpr char kAmrGoldenScript[] = "amr_golden.py";

// Loading an AMR project replaces the current colour tables, which live outside any document. The
// fixture therefore keeps a copy during each test and puts it back afterwards, so that a palette
// read from one golden file can't colour the slices another test writes.
class AmrTest : public GoldenFilesTest<kAmrGoldenScript> {
protected:
    void SetUp() override
    {
        GoldenFilesTest::SetUp();
        // Copied before the document globals are reset, so TearDown restores the tables as they
        // were found, whatever the reset touches.
        savedTables = currentAmrColourTables();
        resetDocumentGlobals();
    }
    void TearDown() override { storeAmrColourTables(savedTables); }

    // n slices of w x h whose pixels are table colours (index 10 + (x + y + s) % 200).
    static std::vector<QImage> tableSlices(int n, int w, int h)
    {
        // The indices used here run from 10 to 209. They stay inside the intensity ramp (10 to
        // 225) and never reach the marker entries that start at 226.
        const QList<QRgb> table = amrColourTable(currentAmrColourTables());
        std::vector<QImage> slices;
        for (int s = 0; s < n; ++s) {
            QImage img(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    img.setPixel(x, y, table[10 + (x + y + s) % 200]);
            slices.push_back(img);
        }
        return slices;
    }
    // Reports failures with EXPECT because gtest's ASSERT macros need a function returning void.
    // After a failed write the path still comes back, and the caller's load then fails too. The
    // local QFile is closed on return, so the bytes are on disk before anyone reads the path.
    QString writeAmr(const QString& name, int n, int w, int h)
    {
        QByteArray bytes;
        QString why;
        EXPECT_TRUE(encodeAmrFile(tableSlices(n, w, h), amrColourTable(currentAmrColourTables()), bytes, why));
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The tables as they stood before the test; written in SetUp and read only by TearDown.
    AmrColourTables savedTables;
    // Holds the files a test writes; the folder is removed together with the fixture.
    QTemporaryDir tmp;
};

TEST_F(AmrTest, AnAmrProjectTakesItsSlicesSizeAndColourTables)
{
    CerebrixZnDoc doc;
    // The extension decides what a load may change: as ".amr" the document takes its size and
    // colour tables from the file, while as ".fmr" its own header stays as it is.
    doc.TypeExtension = ".amr";
    ASSERT_TRUE(doc.loadAMR(golden("three.amr"), true));
    EXPECT_EQ(doc.NrOfImages, 3);
    EXPECT_EQ(doc.ResolutionX, 6);
    EXPECT_EQ(doc.ResolutionY, 5);
    ASSERT_EQ(doc.SlicePixmaps.size(), 3u);
    // Three corners and an inner pixel, enough to show swapped axes or flipped rows: in slice 0,
    // (5, 0) has index 25 and (5, 4) has 53. The largest index probed is 75, at (5, 4) of slice 2.
    for (int s = 0; s < 3; ++s)
        for (const auto& [x, y] : {std::pair{0, 0}, {5, 0}, {2, 3}, {5, 4}})
            EXPECT_EQ(doc.SlicePixmaps[size_t(s)].pixel(x, y), goldenColour(goldenIndex(x, y, s))) << s << x << y;
    const AmrColourTables t = currentAmrColourTables();
    // Palette entry k lands in intensity slot k - 10, so the 216 slots cover entries 10 to 225.
    // The 20 marker slots follow directly, from entry 226 to 245.
    for (int k = 10; k < 226; ++k) {
        EXPECT_EQ(t.intensityR[size_t(k - 10)], k);
        EXPECT_EQ(t.intensityG[size_t(k - 10)], 255 - k);
    }
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(t.markerB[size_t(k)], (226 + k) / 2);
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(AmrTest, AShortColourTableLeavesWhiteAndKeepsTheMarkers)
{
    // Taken before the load, because the marker tables are expected to equal whatever was current
    // then, not fixed numbers.
    const AmrColourTables before = currentAmrColourTables();
    CerebrixZnDoc doc;
    doc.TypeExtension = ".amr";
    ASSERT_TRUE(doc.loadAMR(golden("short_palette.amr"), true));
    const AmrColourTables t = currentAmrColourTables();
    // The file supplies the first 90 intensity slots, palette entries 10 to 99. The other 126 turn
    // white instead of keeping their former colours, whereas the markers, which lie beyond the end
    // of the short table, do keep theirs.
    for (int i = 0; i < 90; ++i)
        EXPECT_EQ(t.intensityR[size_t(i)], i + 10);
    for (int i = 90; i < 216; ++i)
        EXPECT_EQ(t.intensityR[size_t(i)], 255);
    EXPECT_EQ(t.markerR, before.markerR);
    EXPECT_EQ(t.markerG, before.markerG);
}

struct BadAmrCase {
    const char* file;
    // Only a part of the expected message; the test searches for it inside the reported text.
    const char* message;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second gtest Test
// base beside the one AmrTest already has.
class BadAmrFiles : public AmrTest, public ::testing::WithParamInterface<BadAmrCase> {};

TEST_P(BadAmrFiles, AreRefusedWithoutChangingTheDocument)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".amr";
    // Two slices that no golden file supplies, so a load that cleared or replaced the images
    // before finding the damage would show in the counts below.
    doc.SlicePixmaps.assign(2, QImage(4, 4, QImage::Format_RGB32));
    doc.NrOfImages = 2;
    EXPECT_FALSE(doc.loadAMR(golden(GetParam().file), true));
    EXPECT_TRUE(rec.hasMessageContaining(QString::fromUtf8(GetParam().message))) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.SlicePixmaps.size(), 2u);
    EXPECT_EQ(doc.NrOfImages, 2);
}

// Slice numbers in the messages count from 1, so "slice 3 of 3" is the last one. Damage there
// refuses the whole file; the document doesn't get the slices before it.
INSTANTIATE_TEST_SUITE_P(Golden, BadAmrFiles,
                         ::testing::Values(BadAmrCase{"missing.amr", "for reading !"},
                                           BadAmrCase{"truncated.amr", "slice 3 of 3 is damaged"},
                                           BadAmrCase{"zero.amr", "not positive"},
                                           BadAmrCase{"rle_claims_huge.amr", "slice 1 of 1 is damaged"}));

TEST_F(AmrTest, MissingFileMessageHasNoBlankBeforeFor)
{
    CerebrixZnDoc doc;
    const QString name = golden("missing.amr");
    EXPECT_FALSE(doc.loadAMR(name, true));
    // The full text is compared, including the path just as it was passed in, where the table
    // above matches only a fragment.
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Can not open .AMR file \"%1\"for reading !").arg(name));
}

TEST_F(AmrTest, AFunctionalProjectRefusesTooFewSlicesAndWarnsAboutTooMany)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    // The functional project needs 25 slices: 24 are refused with an error, 30 are accepted with a
    // warning.
    doc.NrOfSlices = 25;
    doc.LoadAMRFile = "linked.amr";
    // The old images are 2 pixels wide and the new ones 8, so the width of the first slice tells
    // which set the document holds.
    doc.SlicePixmaps.assign(25, QImage(2, 2, QImage::Format_RGB32));

    EXPECT_FALSE(doc.loadAMR(writeAmr("a24.amr", 24, 8, 6), true));
    EXPECT_EQ(rec.lastMessageText(), "ERROR: Too few slices in .AMR file");
    // A refused load also drops the link to the AMR file, although the images stay.
    EXPECT_TRUE(doc.LoadAMRFile.isEmpty());
    EXPECT_EQ(doc.SlicePixmaps.front().width(), 2);   // images unchanged

    rec.clear();
    ASSERT_TRUE(doc.loadAMR(writeAmr("a30.amr", 30, 8, 6), true));
    EXPECT_EQ(rec.lastMessageText(), "WARNING: Greater number of .AMR slices than .FMR volume size !");
    // The five surplus slices are kept, not cut off at the project's 25.
    EXPECT_EQ(doc.SlicePixmaps.size(), 30u);
    EXPECT_EQ(doc.SlicePixmaps.front().width(), 8);
    EXPECT_EQ(doc.ResolutionX, 0);   // the functional header is not touched
}

TEST_F(AmrTest, FunctionalSlicesShowNoMarkerColours)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    // The file must hold at least this many slices, or the load is refused.
    doc.NrOfSlices = 1;
    ASSERT_TRUE(doc.loadAMR(golden("markers.amr"), true));   // indices 200 to 243
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            // Marker indices are drawn as the top of the intensity ramp: (0, 3) has 221 and keeps
            // it, (2, 3) has 227 and shows 225, as does (5, 4) with 243.
            const int k = std::min(200 + 3 * x + 7 * y, 225);
            EXPECT_EQ(doc.SlicePixmaps[0].pixel(x, y), goldenColour(k)) << x << "," << y;
        }
}

TEST_F(AmrTest, DimensionsComeFromTheFirstSlice)
{
    CerebrixZnDoc doc;
    // Width, height and slice count differ in the golden file (6, 5, 3), so outputs returned in
    // the wrong order would be noticed.
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(doc.getAMRDims(golden("three.amr"), w, h, n));
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(n, 3);
}

TEST_F(AmrTest, AsAVolumeEveryIndexIsCopiedOrNothingIs)
{
    CerebrixZnDoc doc;
    // The filler 7 can't be a golden pixel, whose smallest index is 10, so a byte that was not
    // copied stands out.
    std::vector<unsigned char> volume(6 * 5 * 3, 7);
    ASSERT_EQ(doc.loadAMRAsVolume(golden("three.amr"), volume.data(), 6, 5, 3), 1);
    // Slices follow each other, each row by row: pixel (5, 4) of slice 2 is byte 60 + 24 + 5 = 89,
    // the last of 90. Its index is 75, so the cap at 225 changes nothing for this file.
    for (int s = 0; s < 3; ++s)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(volume[size_t(s * 30 + y * 6 + x)], std::min(goldenIndex(x, y, s), 225));

    // One row too few per slice, 72 bytes for a file of 90 pixels. The dimensions have to be
    // compared before the first byte is written, or the copy would run past the buffer.
    std::vector<unsigned char> untouched(6 * 4 * 3, 7);
    EXPECT_EQ(doc.loadAMRAsVolume(golden("three.amr"), untouched.data(), 6, 4, 3), 0);
    EXPECT_EQ(rec.lastMessageText(), "ERROR - Unexpected dimensions in AMR file");
    EXPECT_EQ(untouched, std::vector<unsigned char>(6 * 4 * 3, 7));
}

TEST_F(AmrTest, WrittenSlicesOpenWithPilWithTheColourConvention)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".amr";
    doc.SlicePixmaps = tableSlices(3, 7, 5);   // odd width: rows are padded
    doc.SlicePixmaps.push_back(QImage());      // a missing slice is left out
    doc.NrOfImages = 4;
    const QString path = tmp.filePath("out.amr");
    ASSERT_TRUE(doc.saveAMR(path));

    QFile script(testDataPath(QStringLiteral("amr_split.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const auto lines = referenceLines(QString::fromUtf8(script.readAll()), {path});
    ASSERT_EQ(lines.size(), 1u + 3u * 3u);
    EXPECT_EQ(lines[0], std::vector<double>{3});
    const AmrColourTables t = currentAmrColourTables();
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(lines[size_t(1 + 3 * s)], (std::vector<double>{7, 5, 256}));
        // Seven RGB triples: two fixed dark ones, the first and last intensity colour, the first
        // and last marker colour, and white.
        const std::vector<double> expectedPalette{1,   2,   3,   10,  11,  12,  double(t.intensityR[0]),
                                                  double(t.intensityG[0]), double(t.intensityB[0]),
                                                  double(t.intensityR[215]), double(t.intensityG[215]),
                                                  double(t.intensityB[215]), double(t.markerR[0]),
                                                  double(t.markerG[0]), double(t.markerB[0]),
                                                  double(t.markerR[19]), double(t.markerG[19]),
                                                  double(t.markerB[19]), 255, 255, 255};
        EXPECT_EQ(lines[size_t(2 + 3 * s)], expectedPalette);
        const std::vector<double>& pixels = lines[size_t(3 + 3 * s)];
        ASSERT_EQ(pixels.size(), 35u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                // Equal colours in the intensity ramp may share an index; compare colours.
                const QRgb want = amrColourTable(t)[10 + (x + y + s) % 200];
                EXPECT_EQ(amrColourTable(t)[int(pixels[size_t(y * 7 + x)])], want);
            }
    }

    // Read back: the same colours.
    CerebrixZnDoc back;
    back.TypeExtension = ".amr";
    ASSERT_TRUE(back.loadAMR(path, true));
    // Three, though the document said four: the null image was never written.
    ASSERT_EQ(back.SlicePixmaps.size(), 3u);
    EXPECT_EQ(back.SlicePixmaps[1].pixel(6, 4), doc.SlicePixmaps[1].pixel(6, 4));
}

TEST_F(AmrTest, NearBlackIndicesStayDistinctThroughAWriteAndRead)
{
    const QList<QRgb> table = amrColourTable(currentAmrColourTables());
    QImage img(10, 1, QImage::Format_RGB32);
    // The encoder gets RGB pixels and has to find each index by its colour. These ten entries
    // below the intensity ramp must therefore differ from one another; two equal ones would come
    // back as a single index.
    for (int k = 0; k < 10; ++k)
        img.setPixel(k, 0, table[k]);
    QByteArray bytes;
    QString why;
    ASSERT_TRUE(encodeAmrFile({img}, table, bytes, why));
    AmrFileContents back;
    ASSERT_TRUE(decodeAmrBytes(bytes, back, why));
    ASSERT_EQ(back.slices.size(), 1u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(back.slices[0].pixelIndex(k, 0), k);
}

TEST_F(AmrTest, LinkingAnUnreadableFileKeepsTheOldLink)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    // Equal to the slice count of three.amr, so the second link fits the project.
    doc.NrOfSlices = 3;
    doc.LoadAMRFile = "old.amr";
    doc.ShowAMRFile = false;
    // Unlike a load with too few slices, which empties the link, a refused link leaves both the
    // name and the show flag alone.
    EXPECT_FALSE(doc.linkAMRFile(golden("truncated.amr")));
    EXPECT_EQ(doc.LoadAMRFile, "old.amr");
    EXPECT_FALSE(doc.ShowAMRFile);

    EXPECT_TRUE(doc.linkAMRFile(golden("three.amr")));
    EXPECT_EQ(doc.LoadAMRFile, golden("three.amr"));
    EXPECT_TRUE(doc.ShowAMRFile);
}

TEST_F(AmrTest, TheLoadDispatchOpensAnAmrAndRefusesAnUnreadableOne)
{
    for (const bool readable : {true, false}) {
        CerebrixZnDoc doc;
        // Upper case on purpose: the dispatch still recognises it, and the extension ends up in
        // lower case even when the load fails.
        doc.TypeExtension = ".AMR";
        doc.FileName = golden(readable ? "three.amr" : "truncated.amr");
        // Starts as true so that both outcomes show: a successful load clears the flag and signals
        // one change, a failed one leaves it set and signals nothing.
        doc.ModifiedFlag = true;
        QSignalSpy changed(&doc, &CerebrixZnDoc::documentChanged);
        EXPECT_EQ(doc.load(doc.FileName), readable);
        EXPECT_EQ(changed.count(), readable ? 1 : 0);
        EXPECT_EQ(doc.ModifiedFlag, !readable);
        EXPECT_EQ(doc.SlicePixmaps.size(), readable ? 3u : 0u);
        EXPECT_EQ(doc.TypeExtension, ".amr");
    }
}

}   // namespace
