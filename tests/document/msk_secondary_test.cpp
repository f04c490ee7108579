// The MSK mask file, a mask turned into the secondary volume, and loading and
// saving the secondary volume beside the primary.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "document/msk_file.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <numeric>
#include <tuple>

namespace {

// ASSERT_TRUE returns from this helper only, so after a failed open the calling test goes on
// without the file. The QFile destructor flushes and closes, so the bytes are on disk when the
// helper returns.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Packs each value as two bytes, low byte first, whatever the byte order of the host. A negative
// value keeps its two's complement form: -2 becomes FE FF. The VMR headers in
// RefusedSecondaryLeavesBothVolumes are built with it too.
QByteArray mskHeader(std::initializer_list<qint16> values)
{
    QByteArray b;
    for (qint16 v : values) {
        b.append(char(v & 0xff));
        b.append(char((v >> 8) & 0xff));
    }
    return b;
}

// Gives the document a primary whose voxels count up from 0 and wrap after 255, so neighbours
// differ and a shifted or overwritten volume shows up in a comparison. The resolution fields and
// the size of VMRData have to agree, and both are set here.
void makePrimary(CerebrixZnDoc& doc, int dx, int dy, int dz)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = dx;
    doc.ResolutionY = dy;
    doc.DimZ = dz;
    // The cast comes first so that the whole product is computed as size_t and not as int.
    doc.VMRData.resize(size_t(dx) * dy * dz);
    std::iota(doc.VMRData.begin(), doc.VMRData.end(), 0);
}

// Each test gets its own temporary folder, removed with the fixture, and starts from reset
// document globals. The tests never hand rec to a document, yet read from it what the document
// reported.
class SecondaryVolumeTest : public ::testing::Test {
protected:
    void SetUp() override { resetDocumentGlobals(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    RecordingFeedback rec;
};

TEST_F(SecondaryVolumeTest, MaskCellsMapToTheNearestCell)
{
    // Resolution 3 over 30 voxels: 10 cells; voxel XStart + 29 maps to cell 10 and stays unmarked.
    MskFileRecord m;
    m.resolution = 3;
    m.xStart = 5, m.xEnd = 35;
    m.yStart = 0, m.yEnd = 3;
    m.zStart = 0, m.zEnd = 3;
    ASSERT_EQ(std::make_tuple(m.cellsX(), m.cellsY(), m.cellsZ()), std::make_tuple(10, 1, 1));
    // All cells are set, so a voxel that stays 0 can only be the result of the coordinate mapping,
    // not of the cell content.
    m.cells.assign(10, 1);
    std::vector<unsigned char> vol(40 * 2 * 1, 0);
    markMaskVoxels(m, 40, 2, 1, vol.data(), 235);
    struct Case {
        int x, y;
        unsigned char value;
    };
    // The cell index is the distance from the start divided by the resolution, plus 0.5, cut to an
    // integer. The last cell is therefore reached by fewer voxels than the box suggests: of x 5 to
    // 34, only 5 to 33 are marked.
    const Case cases[] = {
        {4, 0, 0},     // before XStart
        {5, 0, 235},   // first covered voxel
        {6, 0, 235},   // 1/3 + 0.5 rounds to cell 0
        {33, 0, 235},  // 28/3 + 0.5 -> cell 9
        {34, 0, 0},    // 29/3 + 0.5 -> cell 10, beyond the last cell
        {5, 1, 235},   // y 1 -> cell 0 (0.83)
        {36, 0, 0},    // beyond XEnd
    };
    for (const Case& c : cases)
        EXPECT_EQ(vol[c.y * 40 + c.x], c.value) << c.x << "," << c.y;

    // A box that reaches beyond the volume writes nothing outside it.
    MskFileRecord wide;
    // The box runs from x -4 to 60, which gives 64 x 5 x 2 cells against a volume of 40 x 2 x 1.
    // With resolution 1, voxel x 0 falls on cell 4, so the negative start has to be taken into
    // account when indexing.
    wide.resolution = 1;
    wide.xStart = -4, wide.xEnd = 60;
    wide.yStart = 0, wide.yEnd = 5;
    wide.zStart = 0, wide.zEnd = 2;
    wide.cells.assign(64 * 5 * 2, 1);
    // The last 16 bytes lie behind the 80 voxels and act as a guard: a write past the end of the
    // volume would change some of the 7s.
    std::vector<unsigned char> guarded(40 * 2 * 1 + 16, 7);
    markMaskVoxels(wide, 40, 2, 1, guarded.data(), 235);
    EXPECT_EQ(std::count(guarded.begin(), guarded.begin() + 80, 235), 80);
    EXPECT_EQ(std::count(guarded.begin() + 80, guarded.end(), 7), 16);
}

TEST_F(SecondaryVolumeTest, MaskBecomesTheSecondaryVolume)
{
    MskFileRecord m;
    m.resolution = 2;
    m.xStart = 2, m.xEnd = 6;
    m.yStart = 0, m.yEnd = 4;
    m.zStart = 1, m.zEnd = 3;
    ASSERT_EQ(std::make_tuple(m.cellsX(), m.cellsY(), m.cellsZ()), std::make_tuple(2, 2, 1));
    // Cells run x fastest, so the one set cell is (0, 0, 0). Going up by one voxel on any axis
    // gives 1/2 + 0.5 = 1, the next cell, which is why a cell of resolution 2 marks a single voxel
    // here.
    m.cells = {1, 0, 0, 0};
    const QString file = path("brain.msk");
    QString why;
    ASSERT_TRUE(writeMskFile(file, m, why)) << why.toStdString();
    MskFileRecord back;
    ASSERT_TRUE(readMskFile(file, back, why));
    EXPECT_EQ(back.cells, m.cells);

    CerebrixZnDoc doc;
    makePrimary(doc, 8, 4, 4);
    // The spy must be connected before the load, as it records only signals sent after its
    // construction.
    QSignalSpy changed(&doc, &CerebrixZnDoc::documentChanged);
    doc.loadMaskAsSecondaryVMR(file);
    ASSERT_EQ(doc.SecondaryVMRData.size(), 128u);
    // Only voxel (2, 0, 1) is nearest to cell (0, 0, 0).
    EXPECT_EQ(std::count(doc.SecondaryVMRData.begin(), doc.SecondaryVMRData.end(), 235), 1);
    // Voxels are stored x fastest, then y, then z: (1 * 4 + 0) * 8 + 2 = 34.
    EXPECT_EQ(doc.SecondaryVMRData[(1 * 4 + 0) * 8 + 2], 235);
    EXPECT_EQ(doc.SecondaryVMRData[(1 * 4 + 0) * 8 + 4], 0);   // (4-2)/2 + 0.5 -> cell 1, which is 0
    EXPECT_TRUE(doc.ShowSecondaryVMR);
    EXPECT_EQ(doc.SecondaryBlendMode, 0);
    EXPECT_EQ(doc.SecondaryDimZ, 4);
    // The name comes from the mask file: same folder, "_MSK" added to the base name and the
    // extension changed to .vmr.
    EXPECT_EQ(doc.SecondaryVMRFileName, path("brain_MSK.vmr"));
    EXPECT_EQ(doc.SecondaryVMRName, "brain_MSK.vmr");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rec.infoPage, "<html><head></head><body><br><h3>Mask \"brain.msk\" converted to VMR</h3><p>1 voxels im "
                            "loaded mask.</p><p>Original mask resolution: 2</p><br><br>");
}

TEST_F(SecondaryVolumeTest, BadMaskIsRefusedAndTheDocumentKept)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // The first three files carry the 64 bytes that a 4 x 4 x 4 box needs, so only the header can
    // be the cause of the refusal. The fourth lacks one byte of data, and the last stops after
    // three of the seven header values.
    const Case cases[] = {
        {"res0.msk", mskHeader({0, 0, 4, 0, 4, 0, 4}) + QByteArray(64, 1), "invalid header (resolution 0"},
        {"negres.msk", mskHeader({-2, 0, 4, 0, 4, 0, 4}) + QByteArray(64, 1), "invalid header (resolution -2"},
        {"reversed.msk", mskHeader({1, 4, 0, 0, 4, 0, 4}) + QByteArray(64, 1), "box 4-0"},
        {"short.msk", mskHeader({1, 0, 4, 0, 4, 0, 4}) + QByteArray(63, 1), "shorter than its header promises"},
        {"header.msk", mskHeader({1, 0, 4}), "shorter than its header promises"},
    };
    CerebrixZnDoc doc;
    makePrimary(doc, 4, 4, 4);
    // A recognisable older secondary of the right size. Each refused load has to leave its voxels,
    // its name and the display flag as they were.
    doc.SecondaryVMRData.assign(64, 9);
    doc.SecondaryVMRName = QStringLiteral("old.vmr");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(c.name), c.bytes);
        rec.clear();
        doc.loadMaskAsSecondaryVMR(path(c.name));
        EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String(c.message))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.SecondaryVMRData, std::vector<unsigned char>(64, 9));
        EXPECT_EQ(doc.SecondaryVMRName, "old.vmr");
        EXPECT_FALSE(doc.ShowSecondaryVMR);
    }
    rec.clear();
    doc.loadMaskAsSecondaryVMR(path("missing.msk"));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Can not open specified mask file \"%1\" !").arg(path("missing.msk")));
    // An empty name stands for a cancelled file dialog: it ends with a status text, not with a
    // message. The index 0 below relies on the clear() before the missing file.
    doc.loadMaskAsSecondaryVMR(QString());
    EXPECT_EQ(rec.statusTexts.value(0), " Loading of mask file aborted");

    // All cells 0: an empty secondary volume and 0 voxels reported.
    writeBytes(path("empty.msk"), mskHeader({1, 0, 4, 0, 4, 0, 4}) + QByteArray(64, 0));
    doc.loadMaskAsSecondaryVMR(path("empty.msk"));
    EXPECT_EQ(doc.SecondaryVMRData, std::vector<unsigned char>(64, 0));
    EXPECT_TRUE(rec.infoPage.contains("<p>0 voxels im loaded mask.</p>"));
}

TEST_F(SecondaryVolumeTest, SecondaryOfTheSameGridSavesAndLoadsByteForByte)
{
    CerebrixZnDoc doc;
    makePrimary(doc, 12, 3, 2);
    const auto primary = doc.VMRData;
    std::vector<unsigned char> other(72);
    // The values run from 100 to 171 while the primary holds 0 to 71, so a mix-up of the two
    // volumes can't go unnoticed.
    std::iota(other.begin(), other.end(), 100);
    const QString file = path("second.vmr");
    ASSERT_TRUE(gSaveVMR(file, 12, 3, 2, other.data()));
    // With equal dimensions neither fitting flag is needed. The later load with the first flag set
    // gives the same voxels, as there is nothing to pad.
    doc.loadSecondaryVMR(file, false, false);
    EXPECT_EQ(doc.SecondaryVMRData, other);
    EXPECT_EQ(doc.SecondaryDimZ, 2);
    EXPECT_EQ(doc.VMRData, primary);
    EXPECT_EQ(doc.SecondaryVMRName, "second.vmr");

    doc.saveSecondaryVMR(path("copy.vmr"));
    EXPECT_EQ(fileBytes(path("copy.vmr")), fileBytes(file));
    // Emptied first, so that the comparison after the load can't succeed on the old content.
    doc.SecondaryVMRData.clear();
    doc.loadSecondaryVMR(path("copy.vmr"), true, false);
    EXPECT_EQ(doc.SecondaryVMRData, other);
    EXPECT_TRUE(rec.messages.empty());

    doc.saveSecondaryVMR(QString());
    doc.loadSecondaryVMR(QString(), true, false);
    // The whole list is compared, which also shows that the successful saves and loads above left
    // no status text.
    EXPECT_EQ(rec.statusTexts, (QStringList{" Saving of secondary VMR aborted", " Loading of secondary VMR aborted"}));
}

TEST_F(SecondaryVolumeTest, FittingOneVolumeToTheOther)
{
    // A 256^3 secondary beside a 240 x 256 x 200 primary, primary fitted to it.
    CerebrixZnDoc doc;
    // The differences to the 256 cube are 16, 0 and 56, so the primary moves by 8, 0 and 28
    // voxels.
    makePrimary(doc, 240, 256, 200);
    doc.VMRData.assign(doc.VMRData.size(), 1);
    // The one voxel with value 50 is a marker: its new place shows the shift, while the rest of
    // the primary is 1 and the padding is 0.
    doc.VMRData[0] = 50;
    doc.OffsetX = 3;
    std::vector<unsigned char> cube(256 * 256 * 256, 4);
    ASSERT_TRUE(gSaveVMR(path("cube.vmr"), 256, 256, 256, cube.data()));
    // The second flag fits the primary to the secondary and the first one the secondary to the
    // primary.
    doc.loadSecondaryVMR(path("cube.vmr"), false, true);
    EXPECT_EQ(std::make_tuple(doc.ResolutionX, doc.ResolutionY, doc.DimZ, doc.SecondaryDimZ, doc.FramingCubeDim),
              std::make_tuple(256, 256, 256, 256, 256));
    // The offsets shrink by the padding put in front, so X goes from 3 to -5.
    EXPECT_EQ(std::make_tuple(doc.OffsetX, doc.OffsetY, doc.OffsetZ), std::make_tuple(3 - 8, 0, -28));
    ASSERT_EQ(doc.VMRData.size(), cube.size());
    EXPECT_EQ(doc.VMRData[(28 * 256 + 0) * 256 + 8], 50);   // old (0,0,0) moved by the half difference
    EXPECT_EQ(doc.VMRData[(28 * 256 + 0) * 256 + 7], 0);    // padding
    EXPECT_EQ(doc.SecondaryVMRData, cube);

    // A small secondary fitted into the primary: centred, padded with 0.
    CerebrixZnDoc small;
    makePrimary(small, 16, 4, 4);
    std::vector<unsigned char> part(12 * 2 * 2, 9);
    ASSERT_TRUE(gSaveVMR(path("part.vmr"), 12, 2, 2, part.data()));
    small.loadSecondaryVMR(path("part.vmr"), true, false);
    ASSERT_EQ(small.SecondaryVMRData.size(), 256u);
    EXPECT_EQ(std::count(small.SecondaryVMRData.begin(), small.SecondaryVMRData.end(), 9), 48);
    // The margins are (16 - 12) / 2 = 2 in x and (4 - 2) / 2 = 1 in y and z. The first copied
    // voxel is thus (2, 1, 1), and its left neighbour is padding.
    EXPECT_EQ(small.SecondaryVMRData[(1 * 4 + 1) * 16 + 2], 9);
    EXPECT_EQ(small.SecondaryVMRData[(1 * 4 + 1) * 16 + 1], 0);

    // Neither flag: refused, the secondary held so far stays.
    rec.clear();
    small.loadSecondaryVMR(path("cube.vmr"), false, false);
    EXPECT_EQ(rec.lastMessageText(),
              "INFO - VMRs do not match, use adjustment function in \"VMR Properties Options\" dialog.");
    EXPECT_EQ(std::count(small.SecondaryVMRData.begin(), small.SecondaryVMRData.end(), 9), 48);
    EXPECT_EQ(small.SecondaryVMRName, "part.vmr");
}

TEST_F(SecondaryVolumeTest, RefusedSecondaryLeavesBothVolumes)
{
    CerebrixZnDoc doc;
    makePrimary(doc, 4, 3, 2);
    const auto primary = doc.VMRData;
    doc.SecondaryVMRData.assign(24, 9);
    doc.SecondaryVMRName = QStringLiteral("old.vmr");
    // Head 0: a cross-correlation map (resolution 3, 4 x 3 x 2).
    writeBytes(path("xcorr.vmr"), mskHeader({0, 3, 4, 3, 2}) + QByteArray(24, 1));
    // The header promises 4 x 3 x 2 = 24 voxels, one more than the file has.
    writeBytes(path("short.vmr"), mskHeader({4, 3, 2}) + QByteArray(23, 1));
    struct Case {
        QString file;
        QString message;
    };
    const Case cases[] = {
        {path("missing.vmr"), QStringLiteral("ERROR: Can not open specified VMR file \"%1\" !").arg(path("missing.vmr"))},
        {path("xcorr.vmr"), QStringLiteral("ERROR: This is a cross-correlation VMR map, not a structural data set!")},
        {path("short.vmr"), QStringLiteral("shorter than its header promises")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        rec.clear();
        // Both flags are set and the headers that can be read name the primary's own size, so a
        // refusal comes from the file itself and not from a mismatch of dimensions.
        doc.loadSecondaryVMR(c.file, true, true);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, MessageKind::Warning);
        EXPECT_TRUE(rec.messages[0].text.contains(c.message)) << rec.messages[0].text.toStdString();
        EXPECT_EQ(doc.SecondaryVMRData, std::vector<unsigned char>(24, 9));
        EXPECT_EQ(doc.SecondaryVMRName, "old.vmr");
        EXPECT_EQ(doc.VMRData, primary);
    }

    // A save that can not be done reports it and writes nothing.
    rec.clear();
    // The secondary was filled by hand, so its depth has to be set to match its 24 voxels. That
    // leaves the missing folder as the reason for the failed save.
    doc.SecondaryDimZ = 2;
    doc.saveSecondaryVMR(path("no/such/folder/s.vmr"));
    EXPECT_TRUE(rec.lastMessageText().startsWith("ERROR: Can not open .VMR file for saving !\n\n"))
        << rec.lastMessageText().toStdString();
    EXPECT_FALSE(QFile::exists(path("no/such/folder/s.vmr")));
}

}  // namespace
