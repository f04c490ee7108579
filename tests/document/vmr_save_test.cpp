// Saving an anatomical volume under its own name or a new one: names, the
// modified mark, the position file of an untitled volume, and failed writes.

#include "document/cerebrix_zn_doc.h"
#include "document/document_core_ops.h"
#include "document/vmr_file.h"
#include "tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class VmrSaveTest : public DocumentStateTest {
protected:
    void SetUp() override
    {
        DocumentStateTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.FileName = dir.filePath(QStringLiteral("untitled.vmr"));
        doc.DocumentName = QStringLiteral("untitled.vmr");
        doc.ProjectFolder = dir.path() + QLatin1Char('/');
        doc.ResolutionX = doc.ResolutionY = 4;
        doc.DimZ = 2;
        doc.VMRData.assign(32, 9);
        doc.setModifiedFlag(true);
    }
    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
};

}  // namespace

TEST_F(VmrSaveTest, SaveAsNamesTheFileAndClearsTheMark)
{
    struct Case {
        const char* given;
        const char* written;
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const Case cases[] = {{"scan", "scan.vmr"}, {"scan.VMR", "scan.VMR"}, {"sub\\brain", "sub/brain.vmr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        doc.setModifiedFlag(true);
        ASSERT_TRUE(doc.saveAs(dir.path() + "/" + QString::fromLatin1(c.given), false));
        EXPECT_EQ(doc.DocumentName, QFileInfo(QString::fromLatin1(c.written)).fileName());
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.written))));
        EXPECT_FALSE(doc.isModified());
        EXPECT_EQ(doc.ProjectFolder, QFileInfo(doc.FileName).path() + "/");
    }
}

TEST_F(VmrSaveTest, UntitledVolumeTakesItsPositionFileAlong)
{
    QFile pos(vmrPositionFileName(doc.FileName));
    ASSERT_TRUE(pos.open(QIODevice::WriteOnly));
    pos.close();
    ASSERT_TRUE(doc.saveAs(dir.filePath(QStringLiteral("run1.vmr")), false));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("untitled_VMR.pos"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("run1_VMR.pos"))));
}

TEST_F(VmrSaveTest, CopyKeepsTheNamesAndTheMark)
{
    const QString before = doc.FileName;
    ASSERT_TRUE(doc.saveAs(dir.filePath(QStringLiteral("copy.vmr")), true));
    EXPECT_EQ(doc.FileName, before);
    EXPECT_EQ(doc.DocumentName, "untitled.vmr");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("copy.vmr"))));
}

TEST_F(VmrSaveTest, FailedWriteKeepsNamesMarkAndOldFile)
{
    // A folder in place of the target file: the safe save cannot replace it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.vmr")));
    const QString before = doc.FileName;
    EXPECT_FALSE(doc.saveAs(dir.filePath(QStringLiteral("taken.vmr")), false));
    EXPECT_EQ(doc.FileName, before);
    EXPECT_EQ(doc.DocumentName, "untitled.vmr");
    EXPECT_TRUE(doc.isModified());
    EXPECT_FALSE(rec.messages.empty());
    EXPECT_FALSE(doc.saveAs(QStringLiteral("/nonexistent-folder/a/b.vmr"), false));
    EXPECT_TRUE(doc.isModified());
}

TEST_F(VmrSaveTest, ModifiedSixteenBitVolumeIsNamedAndSavedBesideTheVolume)
{
    doc.FileName = dir.filePath(QStringLiteral("scan.vmr"));
    doc.DocumentName = QStringLiteral("scan.vmr");
    doc.V16Data.assign(32, 700);
    EXPECT_TRUE(doc.modifiedDataText().isEmpty());   // a volume read from its file loses nothing
    doc.setV16Modified();
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(doc.modifiedDataText(), QStringLiteral("16-bit volume \"scan.v16\""));

    // Written elsewhere (an export), the volume's own file still lacks the edit.
    ASSERT_TRUE(doc.writeV16(dir.filePath(QStringLiteral("copy.v16"))));
    EXPECT_FALSE(doc.modifiedDataText().isEmpty());

    // Save writes both files; the 16-bit one holds the edit.
    doc.V16Data[5] = 1234;
    ASSERT_TRUE(doc.save());
    EXPECT_TRUE(doc.modifiedDataText().isEmpty());
    CerebrixZnDoc reread;
    reread.TypeExtension = QStringLiteral(".vmr");
    reread.ResolutionX = reread.ResolutionY = 4;
    reread.DimZ = 2;
    ASSERT_TRUE(reread.readV16(dir.filePath(QStringLiteral("scan.v16"))));
    EXPECT_EQ(reread.V16Data, doc.V16Data);

    // A write that fails keeps the mark, so a later Save can still keep the edit.
    doc.setV16Modified();
    doc.FileName = dir.filePath(QStringLiteral("missing/scan.vmr"));
    EXPECT_FALSE(doc.save());
    EXPECT_FALSE(doc.modifiedDataText().isEmpty());
}
