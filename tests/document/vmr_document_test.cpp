// Reading VMR files into a document and saving them; files come from the
// independent numpy writer data/vmr_golden.py, run at test time.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "foundation/recording_feedback.h"
#include "tests/document/document_test_support.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>
#include <tuple>

namespace {

// The fields a failed read must leave alone.
auto snapshot(const CerebrixZnDoc& d)
{
    // make_tuple stores copies and not references, so a tuple taken before a failed read still
    // holds the old values when it is compared afterwards. A field that is not listed here can
    // change without the refusal test noticing, so a new field that a read fills belongs in this
    // list.
    return std::make_tuple(d.ResolutionX, d.ResolutionY, d.DimZ, d.VMRData, d.OffsetX, d.OffsetY, d.OffsetZ,
                           d.FramingCubeDim, d.TypeExtension, d.CrossX, d.LayoutNRows, d.scaleX,
                           d.NameOfSpatialTransformation, d.TransformationValues, d.RadiologicalConvention,
                           d.V16MaxIntensity, d.AnatomicalPosition.NRows, d.MapResolution);
}

class VmrDocumentTest : public GoldenVmrTest {
protected:
    void SetUp() override
    {
        // The base goes first because it may skip the test. A skip ends just the function that
        // raised it, so this override has to ask IsSkipped() itself before it goes on.
        GoldenVmrTest::SetUp();
        if (!IsSkipped())
            resetDocumentGlobals();
    }
};

TEST_F(VmrDocumentTest, ReadFillsTheDocumentAndResetsTheDisplay)
{
    CerebrixZnDoc doc;
    // These three values differ from what a fresh read sets, so the comparison with 0, 0 and 256
    // further down proves that the read reset them.
    doc.translationX = 5.0f;
    doc.rotationZ = 7.0f;
    doc.scaleY = 100.0f;
    ASSERT_TRUE(doc.readVMR(golden("v3_full.vmr")));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(doc.TypeExtension, ".vmr");
    EXPECT_EQ(std::make_tuple(doc.ResolutionX, doc.ResolutionY, doc.DimZ), std::make_tuple(7, 5, 3));
    ASSERT_EQ(doc.VMRData.size(), 105u);
    // Voxels lie with x running fastest, then y, then z. Index 1 * 7 + 2 = 9 is x = 2, y = 1, z =
    // 0, where the test pattern gives 14 + 13 = 27.
    EXPECT_EQ(doc.VMRData[1 * 7 + 2], (7 * 2 + 13 * 1) % 256);
    EXPECT_EQ(std::make_tuple(doc.OffsetX, doc.OffsetY, doc.OffsetZ, doc.FramingCubeDim),
              std::make_tuple(4, -2, 6, 256));
    EXPECT_EQ(doc.AnatomicalPosition.NCols, 192);
    EXPECT_EQ(doc.NrOfPastSpatialTransformations, 2);
    // Each entry is the index of a transformation's first value in the shared list. The first one
    // has three values, from 0 on; the second has none and so starts at 3, the end of the list.
    EXPECT_EQ(doc.TransformationValuesStart, (std::vector<int>{0, 3}));
    EXPECT_EQ(doc.TransformationValues, (std::vector<float>{1.0f, -2.5f, 3.25f}));
    EXPECT_EQ(doc.AppliedToFileName.at(0), "C:/data/run1.vmr");
    EXPECT_FLOAT_EQ(doc.VoxelSizeY, 0.5f);
    EXPECT_TRUE(doc.VoxelResolutionVerified);
    EXPECT_EQ(doc.V16MedianIntensity, 345);
    // Display state of a new volume: halves truncated, 2 x 2 layout.
    EXPECT_EQ(std::make_tuple(doc.CrossX, doc.CrossY, doc.CrossZ), std::make_tuple(3.0f, 2.0f, 1.0f));
    EXPECT_EQ(std::make_tuple(doc.LayoutNRows, doc.LayoutNColumns), std::make_tuple(2, 2));
    EXPECT_EQ(std::make_tuple(doc.translationX, doc.rotationZ, doc.scaleY), std::make_tuple(0.0f, 0.0f, 256.0f));

    // This overload accepts a cross-correlation map as a document. The overload that fills a
    // caller's buffer refuses the same file, as BufferReaderChecksOnlyTheAxesAskedFor shows.
    CerebrixZnDoc map;
    ASSERT_TRUE(map.readVMR(golden("xcorr.vmr")));
    EXPECT_EQ(map.MapResolution, 3);
    EXPECT_EQ(map.ResolutionX, 11);
}

TEST_F(VmrDocumentTest, ShortVersion2KeepsTheFieldsItDoesNotHold)
{
    CerebrixZnDoc doc;
    ASSERT_TRUE(doc.readVMR(golden("v3_full.vmr")));
    // The three values set here differ from those v3_full.vmr left behind, so finding them again
    // after the second read shows that it neither reset nor overwrote them.
    doc.RadiologicalConvention = false;
    doc.VoxelSizeX = 3.0f;
    doc.V16MinIntensity = 77;
    ASSERT_TRUE(doc.readVMR(golden("v2_short.vmr")));
    // The transformations are cleared and not kept, otherwise the two from v3_full.vmr would be
    // attributed to a volume that never had them.
    EXPECT_EQ(doc.NrOfPastSpatialTransformations, 0);
    EXPECT_TRUE(doc.NameOfSpatialTransformation.isEmpty());
    EXPECT_TRUE(doc.TransformationValues.empty());
    EXPECT_FALSE(doc.RadiologicalConvention);
    EXPECT_FLOAT_EQ(doc.VoxelSizeX, 3.0f);
    EXPECT_EQ(doc.V16MinIntensity, 77);
    EXPECT_EQ(doc.FramingCubeDim, 256);
    // v3_full.vmr had set 4. Version 2 holds no offsets, and here the read goes back to 0 instead
    // of keeping the old value.
    EXPECT_EQ(doc.OffsetX, 0);

    ASSERT_TRUE(doc.readVMR(golden("v1_wide.vmr")));
    // A width of 300 does not fit a cube of 256, so 512 is expected; the cross then sits at 300 /
    // 2 = 150.
    EXPECT_EQ(doc.FramingCubeDim, 512);
    EXPECT_EQ(doc.CrossX, 150.0f);
}

TEST_F(VmrDocumentTest, RefusedFileLeavesTheDocumentAsItWas)
{
    struct Case {
        const char* file;
        bool reload;
        MessageKind kind;
        const char* message;
    };
    // The last row is a good file that is refused just because reload is set: it holds 6 x 4 x 3
    // voxels and the document 7 x 5 x 3.
    const Case cases[] = {
        {"bad_truncated_voxels.vmr", false, MessageKind::Warning, "shorter than its header promises"},
        {"bad_truncated_trailer.vmr", false, MessageKind::Warning, "shorter than its header promises"},
        {"bad_version5.vmr", false, MessageKind::Info,
         "ERROR: Can not read this VMR file, it appears to be saved by a more recent program version. Please upgrade "
         "Cerebrix ZN"},
        {"bad_negative_dim.vmr", false, MessageKind::Warning, "invalid dimensions -5 x 7 x 3"},
        {"bad_zero_dim.vmr", false, MessageKind::Warning, "invalid dimensions 7 x 0 x 3"},
        {"bad_huge_dims.vmr", false, MessageKind::Warning, "invalid dimensions 32767 x 32767 x 32767"},
        {"bad_transform_count.vmr", false, MessageKind::Warning, "invalid number of transformations"},
        {"missing.vmr", false, MessageKind::Warning, "ERROR: Can not open specified VMR file !"},
        {"v2_full.vmr", true, MessageKind::Warning, "ERROR: Dimensions of current data set do not match with reload file!"},
    };
    CerebrixZnDoc doc;
    ASSERT_TRUE(doc.readVMR(golden("v3_full.vmr")));
    // A fresh read would put the cross at 7 / 2 = 3, so the value 1 reveals a display reset, both
    // in the refused reads and in the reload at the end.
    doc.CrossX = 1.0f;
    const auto before = snapshot(doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this the count of one message below would include those of the cases before.
        rec.clear();
        EXPECT_FALSE(doc.readVMR(golden(c.file), c.reload));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, c.kind);
        EXPECT_TRUE(rec.messages[0].text.contains(QLatin1String(c.message))) << rec.messages[0].text.toStdString();
        EXPECT_TRUE(snapshot(doc) == before);
    }
    // A matching reload replaces the voxels and keeps the display state.
    ASSERT_TRUE(doc.readVMR(golden("v3_plain.vmr"), true));
    EXPECT_EQ(doc.CrossX, 1.0f);
    // The reload takes the offsets from the new file too: v3_full.vmr had left 4 here.
    EXPECT_EQ(doc.OffsetX, 0);
}

TEST_F(VmrDocumentTest, SaveWritesTheFileItReadByteForByte)
{
    CerebrixZnDoc doc;
    ASSERT_TRUE(doc.readVMR(golden("v3_plain.vmr")));
    // saveVMRFile() takes its target from FileName, so it has to point into the temporary folder
    // before the first save.
    doc.FileName = dir->filePath(QStringLiteral("saved.vmr"));
    ASSERT_EQ(doc.saveVMRFile(), 1);
    EXPECT_EQ(fileBytes(doc.FileName), fileBytes(golden("v3_plain.vmr")));

    // Back slashes of an applied-to name come back as "/".
    ASSERT_TRUE(doc.readVMR(golden("v3_full.vmr")));
    ASSERT_EQ(doc.saveVMRFile(), 1);
    CerebrixZnDoc again;
    ASSERT_TRUE(again.readVMR(doc.FileName));
    EXPECT_EQ(again.AppliedToFileName, doc.AppliedToFileName);
    EXPECT_EQ(again.TransformationValues, doc.TransformationValues);
    EXPECT_EQ(again.VMRData, doc.VMRData);

    // A save that can not be done keeps the old file and reports it.
    const QByteArray old = fileBytes(doc.FileName);
    // The dimensions still promise 7 * 5 * 3 = 105 voxels while 10 are left, and the save has to
    // notice this before it touches the existing file.
    doc.VMRData.resize(10);
    EXPECT_EQ(doc.saveVMRFile(), 0);
    EXPECT_EQ(rec.lastMessageText(),
              "ERROR: Can not open .VMR file for saving !\n\nthe document holds fewer voxels than its dimensions");
    EXPECT_EQ(fileBytes(doc.FileName), old);
    // The disk filling up during the write: the box and the log say the system's reason.
    ASSERT_TRUE(doc.readVMR(golden("v3_full.vmr")));
    rec.clear();
    {
        // Half the size of the finished file lets the save begin and then fail midway. The block
        // destroys the limit before the checks that follow it.
        const FileSizeLimit limit(rlim_t(old.size() / 2));
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(doc.saveVMRFile(), 0);
    }
    // EFBIG is the system's error for a file growing past its permitted size. Its wording depends
    // on the platform and locale, so the expected text is asked for at run time.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_TRUE(rec.lastMessageText().startsWith("ERROR: Can not open .VMR file for saving !\n\n"));
    EXPECT_TRUE(rec.lastMessageText().contains(reason)) << rec.lastMessageText().toStdString();
    // The stored reason is the part of the message behind the blank line; the + 2 skips the two
    // line breaks.
    EXPECT_EQ(doc.SaveFailureReason, rec.lastMessageText().mid(rec.lastMessageText().indexOf("\n\n") + 2));
    ASSERT_FALSE(rec.logLines.isEmpty());
    EXPECT_TRUE(rec.logLines.last().contains(reason)) << rec.logLines.last().toStdString();
    EXPECT_EQ(fileBytes(doc.FileName), old);
    // The name is set before the read and the save still has to fail on the absent folder, so
    // readVMR() must leave FileName alone.
    doc.FileName = dir->filePath(QStringLiteral("no/such/folder/x.vmr"));
    ASSERT_TRUE(doc.readVMR(golden("v3_full.vmr")));
    EXPECT_EQ(doc.saveVMRFile(), 0);
}

TEST_F(VmrDocumentTest, BufferReaderChecksOnlyTheAxesAskedFor)
{
    CerebrixZnDoc doc;
    ASSERT_TRUE(doc.readVMR(golden("v3_full.vmr")));
    std::vector<unsigned char> buffer;
    // The dimensions go in as a request and come back as the file's own. The offsets start at 99,
    // a value the file does not hold, to prove that they were written.
    int dx = -1, dy = 0, dz = -1, ox = 99, oy = 99, oz = 99;
    // A newer version is accepted here; its offsets are read.
    ASSERT_TRUE(doc.readVMR(golden("v4.vmr"), buffer, dx, dy, dz, ox, oy, oz));
    EXPECT_EQ(buffer.size(), 105u);
    EXPECT_EQ(std::make_tuple(dx, dy, dz, ox, oy, oz), std::make_tuple(7, 5, 3, 4, -2, 6));

    struct Case {
        const char* file;
        const char* message;
    };
    // xcorr.vmr, with 11 x 4 x 2 voxels, does not fit the document either, yet the map message is
    // expected, so that check has to come before the one of the dimensions.
    const Case cases[] = {
        {"v2_full.vmr", "ERROR: File dimensions of read VMR file \"%1\" do not fit to primary VMR data set!"},
        {"xcorr.vmr", "ERROR: This is a cross-correlation VMR map, not a structural data set!"},
        {"missing.vmr", "ERROR: Can not open specified VMR file \"%1\" !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<unsigned char> none;
        // With -1 for all three axes, the 6 x 4 x 3 of v2_full.vmr is held against the document's
        // 7 x 5 x 3 and refused.
        int x = -1, y = -1, z = -1, a = 5, b = 5, e = 5;
        EXPECT_FALSE(doc.readVMR(golden(c.file), none, x, y, z, a, b, e));
        EXPECT_EQ(rec.lastMessageText(), QString::fromLatin1(c.message).arg(golden(c.file)));
        EXPECT_TRUE(none.empty());
        // A refused read must hand back the caller's own values, not the dimensions or offsets of
        // the rejected file.
        EXPECT_EQ(std::make_tuple(x, a), std::make_tuple(-1, 5));
    }
    rec.clear();
    EXPECT_FALSE(doc.readVMR(QString(), buffer, dx, dy, dz, ox, oy, oz));
    // value(0) yields an empty string when no status text was recorded, so the test then fails
    // instead of reading past the list.
    EXPECT_EQ(rec.statusTexts.value(0), " Loading of VMR aborted");
}

}  // namespace
