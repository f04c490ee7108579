// Loading a document: dispatch on the type extension and the announcement
// after a successful read.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "document/document_hooks.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs CerebrixZnDoc::load() on real files in a temporary folder and watches what it announces.
// Two hooks are replaced by recorders, so a test can tell a completed load, with a retitled view,
// one dialog update and one documentChanged signal, from a refused one that must leave all three
// untouched. The tests set TypeExtension before calling load(), because that, not the file's
// content, selects the reader.
class DocumentLoad : public testing::Test {
protected:
    void SetUp() override
    {
        resetDocumentGlobals();
        resetDocumentHooks();
        // Both recorders capture the fixture, so TearDown has to reset the hooks before the
        // fixture is destroyed.
        g_DocumentHooks.updateViewTitle = [this](QObject* view) { retitled.push_back(view); };
        g_DocumentHooks.updateDlgsAfterLoad = [this] { ++dialogUpdates; };
    }
    void TearDown() override
    {
        resetDocumentHooks();
        resetDocumentGlobals();
    }

    // A small non-cubic volume with distinct voxels, written as version 3.
    QString writeSmallVmr(const QString& name)
    {
        // Three different sizes make swapped axes visible, and 5 * 4 * 3 gives the 60 voxels. The
        // values run from 1 to 3 * 59 + 1 = 178, so they fit in a byte and none repeats.
        VmrFileRecord rec;
        rec.dimX = 5;
        rec.dimY = 4;
        rec.dimZ = 3;
        rec.voxels.resize(60);
        for (size_t i = 0; i < rec.voxels.size(); ++i)
            rec.voxels[i] = static_cast<unsigned char>(3 * i + 1);
        rec.offsetX = 7;
        rec.voxelSizeX = 1.5f;
        const QString path = dir.path() + "/" + name;
        QString why;
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a QString.
        EXPECT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        return path;
    }

    QTemporaryDir dir;
    std::vector<QObject*> retitled;
    int dialogUpdates = 0;
};

TEST_F(DocumentLoad, ReadsAVmrAndAnnouncesIt)
{
    RecordingFeedback rec;
    const QString path = writeSmallVmr("brain.vmr");
    CerebrixZnDoc doc;
    QObject view;
    doc.View = &view;
    doc.FileName = path;
    doc.TypeExtension = ".VMR";   // compared in lower case
    // Set beforehand so that the cleared flag below is the work of load().
    doc.ModifiedFlag = true;
    QSignalSpy changed(&doc, &CerebrixZnDoc::documentChanged);

    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(doc.ModifiedFlag);
    EXPECT_EQ(doc.TypeExtension, ".vmr");
    EXPECT_EQ(doc.dimX(), 5);
    EXPECT_EQ(doc.dimY(), 4);
    EXPECT_EQ(doc.DimZ, 3);
    EXPECT_EQ(doc.OffsetX, 7);
    EXPECT_FLOAT_EQ(doc.VoxelSizeX, 1.5f);
    // The size must be right before voxel 59 is read.
    ASSERT_EQ(doc.VMRData.size(), 60u);
    EXPECT_EQ(doc.VMRData[59], 3 * 59 + 1);
    EXPECT_EQ(retitled, std::vector<QObject*>{&view});
    EXPECT_EQ(dialogUpdates, 1);
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(DocumentLoad, FailedReadIsNotAnnounced)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    // A failed load must leave this mark, or unsaved changes would pass for saved ones.
    doc.ModifiedFlag = true;
    QSignalSpy changed(&doc, &CerebrixZnDoc::documentChanged);
    EXPECT_FALSE(doc.load(dir.path() + "/missing.vmr"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(doc.ModifiedFlag);
    EXPECT_TRUE(doc.VMRData.empty());
    EXPECT_EQ(dialogUpdates, 0);
    EXPECT_FALSE(rec.messages.empty());   // the reader reports
}

// A VMR's bytes under another project type are refused by that type's
// reader with one message; any other extension is refused silently.
// Nothing is read or announced.
TEST_F(DocumentLoad, RefusesTypesItCanNotRead)
{
    struct Case {
        const char* ext;
        bool message;
    };
    const QString path = writeSmallVmr("data.vmr");   // content must not be read
    for (const Case c : {Case{".fmr", true}, Case{".DMR", true}, Case{".amr", true}, Case{".txt", false},
                         Case{"", false}}) {
        RecordingFeedback rec;
        CerebrixZnDoc doc;
        doc.TypeExtension = c.ext;
        doc.FileName = path;
        doc.ModifiedFlag = true;
        QSignalSpy changed(&doc, &CerebrixZnDoc::documentChanged);
        EXPECT_FALSE(doc.load(path)) << c.ext;
        EXPECT_EQ(changed.count(), 0) << c.ext;
        // The extension keeps its case when the load is refused: ".DMR" stays as given, while a
        // successful load stores it in lower case.
        EXPECT_EQ(doc.TypeExtension, c.ext);
        EXPECT_TRUE(doc.ModifiedFlag);
        EXPECT_TRUE(doc.VMRData.empty());
        EXPECT_EQ(doc.dimX(), 0);
        EXPECT_EQ(rec.messages.size(), c.message ? 1u : 0u) << c.ext;
        if (c.message) {
            EXPECT_TRUE(rec.hasMessageContaining("ERROR")) << c.ext;
        }
    }
    // The counter runs over all five rows, so one check covers every refusal.
    EXPECT_EQ(dialogUpdates, 0);
}

}   // namespace
