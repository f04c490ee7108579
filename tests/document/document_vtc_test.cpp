// The VTC or VDW linked to an anatomical document: linking (the old link
// stays on every failure, and over a changed protocol it asks first), finding a moved file, data held by reference,
// writing, and the mirrors of the VTC and the volume in memory.

#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "protocols/protocol_model.h"
#include "spatial/vtc_file.h"
#include "tests/document/document_test_support.h"

#include <QDir>

#include <functional>

namespace {

// Writes small VTC and VDW files into a temporary folder, links them to one document and compares
// its fields, data and messages with the record that was written. The record and the document name
// the axes differently: Y, Z and X of the record are X, Y and Z of the document, so a YStart of 2
// arrives as VTCXStart 2. The volume of 20 x 16 x 18 set up here is what a linked box has to fit
// into. The hook and the current folder belong to the whole process, so the fixture puts both back
// after each test.
class LinkedVtc : public DocumentStateTest {
protected:
    void SetUp() override
    {
        // The base class resets the hooks, so it has to run before the hook below is installed;
        // the other order would wipe it.
        DocumentStateTest::SetUp();
        oldCurrent = QDir::currentPath();
        doc.TypeExtension = ".vmr";
        doc.DocumentName = "anat.vmr";
        doc.ResolutionX = 20;   // DimX
        doc.ResolutionY = 16;   // DimY
        doc.DimZ = 18;
        // Records each name the document reports as linked, which lets a test see that a refused
        // link reports nothing. The lambda holds this, so it must not outlive the fixture; the
        // reset in TearDown drops it.
        g_DocumentHooks.linkedVTCFile = [this](const QString& name) { recent << name; };
    }
    void TearDown() override
    {
        // Leaves the temporary folder before the member dir is destroyed and deletes it.
        QDir::setCurrent(oldCurrent);
        DocumentStateTest::TearDown();
    }
    // Box along DimX 2-11, DimY 3-9, DimZ 4-13 at resolution 3: 3 x 2 x 3 voxels, 2 volumes.
    static VtcFileRecord smallVtc(bool vdw = false)
    {
        VtcFileRecord r;
        r.IsVDW = vdw;
        r.Version = vdw ? 1 : 2;
        r.SourceFile = "run1.fmr";
        r.NrOfVolumes = 2;
        r.Resolution = 3;
        r.YStart = 2;
        r.YEnd = 11;
        r.ZStart = 3;
        r.ZEnd = 9;
        r.XStart = 4;
        r.XEnd = 13;
        r.HemoDelay = 4;
        r.TR = 1500.0f;
        r.HemoDelta = 2.0f;
        r.HemoTau = 1.5f;
        r.SegmentSize = 22;
        r.SegmentOffset = 2;
        // The sample count follows from the box, the resolution and the volumes, so those are set
        // first: 3 x 2 x 3 voxels times 2 volumes give 36 samples.
        r.Data.resize(size_t(r.nrOfSamples()));
        // Each sample differs from its neighbours, from 100 up to 100 + 7 * 35 = 345, so a swapped
        // or shifted voxel shows in a comparison.
        for (size_t i = 0; i < r.Data.size(); ++i)
            r.Data[i] = std::uint16_t(100 + 7 * i);
        // One gradient direction and one b value for each of the 2 volumes.
        if (vdw) {
            r.TE = 85;
            r.GradientInformationAvailable = true;
            r.GradientDirections = {{0, 0, 0}, {0, 1, 0}};
            r.BValues = {0, 1000};
        }
        return r;
    }
    // Uses EXPECT because the ASSERT macros need a function that returns void; the path comes back
    // even when writing failed.
    QString write(const QString& name, const VtcFileRecord& r)
    {
        QString why;
        EXPECT_TRUE(writeVtcFile(dir.filePath(name), r, why)) << why.toStdString();
        return dir.filePath(name);
    }

    QString oldCurrent;
    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    QStringList recent;
};

TEST_F(LinkedVtc, LinkingReadsHeaderAndDataIntoTheDocument)
{
    const QString path = write("run1.vtc", smallVtc());
    ASSERT_TRUE(doc.linkVTCFile(path, 1)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.LinkedVTCFile, path);
    EXPECT_EQ(doc.VTCSourceFMR, "run1.fmr");
    EXPECT_EQ(doc.VTCNrOfVolumes, 2);
    // The first of the renamed axes: the record's YStart and YEnd of 2 and 11 are expected as the
    // document's X, its ZStart as Y and its XEnd of 13 as Z.
    EXPECT_EQ(doc.VTCXStart, 2);
    EXPECT_EQ(doc.VTCXEnd, 11);
    EXPECT_EQ(doc.VTCYStart, 3);
    EXPECT_EQ(doc.VTCZEnd, 13);
    EXPECT_EQ(doc.HemoDelay, 4);
    EXPECT_FLOAT_EQ(doc.TR, 1500.0f);
    EXPECT_EQ(doc.SegmentSize, 22);
    EXPECT_EQ(G_segsize, 10);   // nothing process-wide changed
    EXPECT_EQ(doc.VTCData, smallVtc().Data);
    EXPECT_FALSE(doc.VTCLinked);
    EXPECT_EQ(doc.protocolFileName, "<none>");
    EXPECT_EQ(recent, QStringList{path});
    EXPECT_TRUE(rec.infoPage.contains("anat.vmr -> run1.vtc"));
}

TEST_F(LinkedVtc, ABoxOutsideTheVolumeKeepsThePreviousLink)
{
    const QString good = write("good.vtc", smallVtc());
    ASSERT_TRUE(doc.linkVTCFile(good, 1));
    VtcFileRecord wide = smallVtc();
    // End values are exclusive: 21 makes 20 the last voxel, one past the highest index 19, while
    // 20 would still fit.
    wide.YEnd = 20 + 1;   // past DimX
    wide.YStart = 2;
    // The wider box needs more samples than smallVtc made; the data are resized to match, so the
    // position is the only thing wrong with the file.
    wide.Data.resize(size_t(wide.nrOfSamples()));
    const QString bad = write("wide.vtc", wide);
    EXPECT_FALSE(doc.linkVTCFile(bad, 1));
    // The message lists the record's X, Y and Z in that order with inclusive ends, so the ends 13,
    // 21 and 9 appear as 12, 20 and 8.
    EXPECT_EQ(rec.lastMessageText(),
              " ERROR: VTC box position (4-12  2-20  3-8) does not fit in VMR file (0-17  0-19  0-15). ");
    EXPECT_EQ(doc.LinkedVTCFile, good);
    EXPECT_EQ(doc.VTCData, smallVtc().Data);
    EXPECT_EQ(doc.VTCXEnd, 11);
    // Only the first link reached the hook; the refused one added no name.
    EXPECT_EQ(recent.size(), 1);
}

// A VTC or VDW brings its own protocol: over one changed and not saved, the
// link asks what the close asks; Cancel keeps the protocol and the old link.
TEST_F(LinkedVtc, LinkingOverAChangedProtocolAsksFirst)
{
    const QString good = write("good.vtc", smallVtc());
    const QString vdw = write("dti.vdw", smallVtc(true));
    const struct {
        const char* name;
        std::function<bool(CerebrixZnDoc&)> link;
    } rows[] = {
        {"VTC", [&](CerebrixZnDoc& d) { return d.linkVTCFile(good, 1); }},
        {"VDW", [&](CerebrixZnDoc& d) { d.LinkedVDWFile = vdw; return d.readLinkedVDWFile(false); }},
    };
    for (const auto& r : rows) {
        for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
            SCOPED_TRACE(testing::Message() << r.name << (answer == SaveChoice::Cancel ? ", cancel" : ", discard"));
            // A name that matches neither file, and empty data, make any change by a cancelled
            // link visible.
            doc.LinkedVTCFile = QStringLiteral("old.vtc");
            doc.VTCData.clear();
            // Adds one interval from 1 to 5 to the condition Faces, which makes the protocol count
            // as unsaved.
            addIntervalAndAllocMem(doc, getConditionIndex(doc, QStringLiteral("Faces")), 1, 5);
            doc.nrOfConditions = int(doc.conditions.size());
            ASSERT_TRUE(hasUnsavedProtocol(doc));
            rec.clear();
            rec.saveChoices = {answer};
            EXPECT_EQ(r.link(doc), answer == SaveChoice::Discard);
            ASSERT_FALSE(rec.messages.empty());
            EXPECT_TRUE(rec.messages[0].text.startsWith("The stimulation protocol of \"anat.vmr\" has been modified"))
                << rec.messages[0].text.toStdString();
            if (answer == SaveChoice::Cancel) {
                // Cancel ends the link with the question itself: no error message may follow it.
                EXPECT_EQ(rec.messages.size(), 1u);
                EXPECT_EQ(doc.LinkedVTCFile, "old.vtc");
                EXPECT_TRUE(doc.VTCData.empty());
                ASSERT_EQ(doc.conditions.size(), 1u);
                EXPECT_EQ(doc.conditions[0].from, std::vector<int>{1});
                EXPECT_TRUE(hasUnsavedProtocol(doc));
            } else {
                EXPECT_FALSE(doc.VTCData.empty());
                EXPECT_TRUE(doc.conditions.empty());
            }
            // Cancel leaves the condition in place, so each round ends by deleting the protocol
            // and the next one starts without it. The grant is made before the delete and lasts
            // until the end of the round.
            const ProtocolReplaceGranted setUp(&doc);   // the row's own protocol
            mayReplaceDocumentProtocol(&doc).deleteProtocol(false);
        }
    }
}

TEST_F(LinkedVtc, AMovedFileIsFoundInTheCurrentFolderOrItsSubFolders)
{
    write("run1.vtc", smallVtc());
    QDir(dir.path()).mkpath("s1/func");
    write("s1/func/run2.vtc", smallVtc());
    // The search starts from the current folder of the process; TearDown restores the old one.
    QDir::setCurrent(dir.path());

    ASSERT_TRUE(doc.switchToVTC("/gone/study/run1.vtc", true, 2));
    EXPECT_EQ(doc.LinkedVTCFile, dir.filePath("run1.vtc"));
    EXPECT_TRUE(rec.statusTexts.last().contains("was found in current directory"));

    // A Windows path with backslashes has to be split into folders too, for run2.vtc lies only in
    // s1/func.
    ASSERT_TRUE(doc.switchToVTC("C:\\old\\s1\\func\\run2.vtc", true, 0));
    EXPECT_EQ(doc.LinkedVTCFile, dir.filePath("s1/func/run2.vtc"));

    rec.clear();
    // The folder exists but the file does not; the link to run2.vtc must survive the failed
    // search.
    EXPECT_FALSE(doc.switchToVTC("/old/s1/func/lost.vtc", true, 0));
    EXPECT_TRUE(rec.lastMessageText().startsWith("ERROR: Unable to open referenced functional data file"));
    EXPECT_EQ(doc.LinkedVTCFile, dir.filePath("s1/func/run2.vtc"));
}

TEST_F(LinkedVtc, DataHeldByReferenceAreReadOnDemand)
{
    const QString path = write("run1.vtc", smallVtc());
    ASSERT_TRUE(doc.linkVTCFileChecked(path, false, 2));
    EXPECT_TRUE(doc.VTCLinked);
    // Linking by reference takes over the header alone; the samples come with the next call, and
    // VTCLinked stays set after it.
    EXPECT_TRUE(doc.VTCData.empty());
    ASSERT_TRUE(doc.readOnlyDataOfLinkedVTC());
    EXPECT_EQ(doc.VTCData, smallVtc().Data);
    EXPECT_TRUE(doc.VTCLinked);

    CerebrixZnDoc empty;
    EXPECT_FALSE(empty.readOnlyDataOfLinkedVTC());   // in memory with 0 volumes
}

TEST_F(LinkedVtc, TheXMirrorSwapsTheSliceAxisInMemoryOnly)
{
    const VtcFileRecord r = smallVtc();
    const QString path = write("run1.vtc", r);
    const QByteArray onDisk = fileBytes(path);
    ASSERT_TRUE(doc.linkVTCFile(path, 1));
    ASSERT_TRUE(doc.flipXAxisVTC());
    const int X = r.dimX();
    for (int x = 0; x < X; ++x)
        for (int z = 0; z < r.dimZ(); ++z)
            for (int y = 0; y < r.dimY(); ++y)
                for (int t = 0; t < r.NrOfVolumes; ++t)
                    EXPECT_EQ(doc.VTCData[size_t(r.indexOf(t, y, z, x))], r.Data[size_t(r.indexOf(t, y, z, X - 1 - x))]);
    EXPECT_EQ(fileBytes(path), onDisk);
}

TEST_F(LinkedVtc, SavedAndReadBackAlike)
{
    ASSERT_TRUE(doc.linkVTCFile(write("run1.vtc", smallVtc()), 1));
    const QString copy = dir.filePath("copy.vtc");
    ASSERT_TRUE(doc.saveVTCFile(copy));
    VtcFileRecord back;
    QString why;
    ASSERT_TRUE(readVtcFile(copy, false, true, back, why)) << why.toStdString();
    // The fields are checked under the record's axis names again, so saving has to turn the
    // document's X back into Y and its Z back into X.
    EXPECT_EQ(back.Version, 2);
    EXPECT_EQ(back.YStart, 2);
    EXPECT_EQ(back.XEnd, 13);
    EXPECT_EQ(back.HemoDelay, 4);
    EXPECT_EQ(back.SegmentSize, 22);
    EXPECT_EQ(back.Data, smallVtc().Data);
}

TEST_F(LinkedVtc, AVdwBringsItsGradientsAndUnlinksTheVtc)
{
    ASSERT_TRUE(doc.linkVTCFile(write("run1.vtc", smallVtc()), 1));
    doc.LinkedVDWFile = write("dti.vdw", smallVtc(true));
    ASSERT_TRUE(doc.readLinkedVDWFile(false)) << rec.lastMessageText().toStdString();
    // Reading the VDW clears the VTC's name; its samples go into the same VTCData.
    EXPECT_TRUE(doc.LinkedVTCFile.isEmpty());
    EXPECT_FLOAT_EQ(doc.TE, 85.0f);
    ASSERT_EQ(doc.gradientDirections.size(), 2u);
    EXPECT_FLOAT_EQ(doc.gradientDirections[1].y, 1.0f);
    EXPECT_EQ(doc.bValues, (std::vector<float>{0, 1000}));
    EXPECT_EQ(doc.VTCData, smallVtc(true).Data);
}

TEST_F(LinkedVtc, TheLeftRightMirrorOfTheVolumeSwapsZPlanes)
{
    doc.ResolutionX = 2;
    doc.ResolutionY = 1;
    doc.DimZ = 3;
    // Three planes of 2 x 1 voxels: {1, 2}, {3, 4}, {5, 6}. The outer two change places, the
    // middle one stays, and the order inside a plane is kept.
    doc.VMRData = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(doc.flipLeftRightVMR());
    EXPECT_EQ(doc.VMRData, (std::vector<unsigned char>{5, 6, 3, 4, 1, 2}));
}

}   // namespace
