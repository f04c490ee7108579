// Small operations of a document: layouts, matrix clean-up, protocol,
// clusters, time-course windows, position-file rename, gradient table.

#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "document/document_closing.h"
#include "document/document_core_ops.h"
#include "document/document_globals.h"
#include "document/document_hooks.h"
#include "foundation/recording_feedback.h"
#include "tests/document/document_test_support.h"
#include "tests/support/other_file_system.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Sets a document's public fields by hand, runs one operation on it and checks what changed as
// well as what had to stay. Most tests need no window: plain QObjects stand in for views and
// time-course windows, and a hook records the calls that would reach them. Protocol changes go
// through a leave object, obtained while a grant is in scope, that follows the life of its
// document. The position-file test works on real files in temporary folders, and its steps build
// on each other, since each starts from the files the one before left.
class DocumentCoreOps : public DocumentStateTest {};

TEST_F(DocumentCoreOps, DefaultLayoutTable)
{
    struct Case {
        int slices, rows, columns;
    };
    // The grid always holds the slices, with as many columns as rows or one more: 5 slices give 2
    // x 3, while 27 give 5 x 6 with three places empty. No slices give an empty grid.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {5, 2, 3}, {10, 3, 4}, {25, 5, 5}, {30, 5, 6}, {27, 5, 6}, {256, 16, 16}};
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        // The row count is both returned and stored; the column count is only stored.
        EXPECT_EQ(doc.computeDefaultLayout(c.slices), c.rows) << c.slices;
        EXPECT_EQ(doc.LayoutNRows, c.rows) << c.slices;
        EXPECT_EQ(doc.LayoutNColumns, c.columns) << c.slices;
    }
}

TEST_F(DocumentCoreOps, RoundingTables)
{
    struct Case {
        float in, rounded, snapped;
    };
    // Rounding goes to -1, 0 or 1, and exactly one half goes to 0 with either sign. Snapping moves
    // only values that are almost there: 0.9999995 becomes 1, but 0.99999 is too far away and
    // stays.
    const Case cases[] = {
        {0.7071f, 1.0f, 0.7071f},  {-0.7071f, -1.0f, -0.7071f}, {0.5f, 0.0f, 0.5f},
        {-0.5f, 0.0f, -0.5f},      {0.9999995f, 1.0f, 1.0f},    {0.99999f, 1.0f, 0.99999f},
        {-0.9999995f, -1.0f, -1.0f}, {0.0000005f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        doc.trfMatrix(1, 2) = c.in;
        doc.trfMatrix(0, 3) = 12.5f;   // translation stays
        doc.trfMatrix(3, 0) = 0.7f;    // last row stays when rounding
        doc.roundMatrixValuesToZeroAndOne();
        EXPECT_FLOAT_EQ(doc.trfMatrix(1, 2), c.rounded) << c.in;
        EXPECT_FLOAT_EQ(doc.trfMatrix(0, 3), 12.5f);
        EXPECT_FLOAT_EQ(doc.trfMatrix(3, 0), 0.7f);

        // Set again because the rounding above has already overwritten it.
        doc.trfMatrix(1, 2) = c.in;
        doc.trfMatrix(3, 1) = c.in;    // every element is snapped
        doc.setMatrixValuesToZeroAndOne();
        EXPECT_FLOAT_EQ(doc.trfMatrix(1, 2), c.snapped) << c.in;
        EXPECT_FLOAT_EQ(doc.trfMatrix(3, 1), c.snapped) << c.in;
        // The translation survives the snap by its value, not its place: 12.5 is nowhere near 0, 1
        // or -1.
        EXPECT_FLOAT_EQ(doc.trfMatrix(0, 3), 12.5f);
    }
}

TEST_F(DocumentCoreOps, SmallPositionValuesBecomeZeroExceptSevenToNine)
{
    CerebrixZnDoc doc;
    // Small enough to be zeroed wherever the operation looks, so an element still holding it was
    // skipped. Element 3 gets a value large enough to be kept.
    doc.ScanPositionParams.fill(0.0000004);
    doc.ScanPositionParams[3] = 0.002;
    // A negative value, so the size must be judged without the sign.
    doc.SliceGap = -0.0000009f;
    doc.setSmallPosValuesToZero();
    for (size_t i = 0; i < 17; ++i) {
        // Indices 6 to 8 are numbers 7 to 9 when counted from 1, as the failure text does.
        const double expected = (i >= 6 && i <= 8) ? 0.0000004 : (i == 3 ? 0.002 : 0.0);
        EXPECT_DOUBLE_EQ(doc.ScanPositionParams[i], expected) << "number " << i + 1;
    }
    EXPECT_EQ(doc.SliceGap, 0.0f);
}

TEST_F(DocumentCoreOps, DetachVtcKeepsBox)
{
    CerebrixZnDoc doc;
    doc.VTCData.assign(100, 7);
    doc.LinkedVTCFile = "run1.vtc";
    doc.VTCNrOfVolumes = 4;
    doc.VTCLinked = true;
    // Read back at the end: detaching drops the data, the link, the volume count and the flag, but
    // not where the box starts.
    doc.VTCXStart = 10;
    doc.detachVTC();
    EXPECT_TRUE(doc.VTCData.empty());
    EXPECT_TRUE(doc.LinkedVTCFile.isEmpty());
    EXPECT_EQ(doc.VTCNrOfVolumes, 0);
    EXPECT_FALSE(doc.VTCLinked);
    EXPECT_EQ(doc.VTCXStart, 10);
}

TEST_F(DocumentCoreOps, DeleteProtocol)
{
    CerebrixZnDoc doc;
    // Never used by name again, yet it has to stay in scope: the calls below rely on its grant to
    // get their leave without a question.
    const ProtocolReplaceGranted asked(&doc);   // the clear itself, without its question
    mayReplaceDocumentProtocol(&doc).deleteProtocol(false);   // no protocol at all
    EXPECT_EQ(doc.protocolFileName, "<none>");
    EXPECT_EQ(doc.experimentName, "Untitled");

    doc.conditions.resize(2);
    doc.nrOfConditions = 2;
    doc.protocolFileName = "task.prt";
    doc.timeCourseThick = 5;
    // With false the conditions go but the file name stays; with true, further down, the name is
    // emptied too, even though no conditions are left by then. The line thickness isn't part of
    // the protocol and is kept.
    mayReplaceDocumentProtocol(&doc).deleteProtocol(false);
    EXPECT_TRUE(doc.conditions.empty());
    EXPECT_EQ(doc.nrOfConditions, 0);
    EXPECT_EQ(doc.protocolFileName, "task.prt");
    EXPECT_EQ(doc.timeCourseThick, 5);
    mayReplaceDocumentProtocol(&doc).deleteProtocol(true);
    EXPECT_TRUE(doc.protocolFileName.isEmpty());
}

// A leave kept past its question lets go of a document whose window closed
// meanwhile (it waits for its command) or that went: it tests false and
// clears nothing.
TEST_F(DocumentCoreOps, ProtocolLeaveLetsGoOfAClosedOrGoneDocument)
{
    // On the heap because it is deleted halfway through, while the grant and the leave live on to
    // the end of the test.
    auto* doc = new CerebrixZnDoc;
    doc->conditions.resize(2);
    doc->nrOfConditions = 2;
    doc->protocolFileName = "task.prt";
    const ProtocolReplaceGranted asked(doc);
    const ProtocolReplace replace = mayReplaceDocumentProtocol(doc);
    ASSERT_TRUE(replace);
    markDocumentClosedUnderCommand(doc);
    // The same object tested true two lines earlier and nothing was called on it since. The leave
    // looks at its document each time it is tested, so code that holds one across an event loop
    // has to test it again.
    EXPECT_FALSE(replace);
    replace.deleteProtocol(true);
    EXPECT_EQ(doc->nrOfConditions, 2);
    EXPECT_EQ(doc->protocolFileName, "task.prt");
    // The document still exists here and has its two conditions, but a closed one no longer hands
    // out its protocol.
    EXPECT_EQ(replace.protocol(), nullptr);
    delete doc;
    EXPECT_FALSE(replace);
    replace.deleteProtocol(true);   // the document went: nothing is touched
    EXPECT_FALSE(replace.loadStimulationProtocol(false));
    EXPECT_TRUE(mayReplaceDocumentProtocol(nullptr)) << "granted unasked without a document, as before";
}

TEST_F(DocumentCoreOps, RemoveAllClustersOnlyWithClusters)
{
    CerebrixZnDoc doc;
    // The count decides, not the lists: with clusterCount at 0 this entry stays. It then serves as
    // the size of the three-voxel cluster set up below.
    doc.clusterSizes = {3};
    doc.removeAllClusters();   // count 0: untouched
    EXPECT_EQ(doc.clusterSizes.size(), 1u);

    doc.clusterCount = 1;
    doc.clusterVoxels = {{{1, 2, 3}, {1, 2, 4}, {1, 2, 5}}};
    doc.clusterIndex = 0;
    doc.removeAllClusters();
    EXPECT_EQ(doc.clusterCount, 0);
    EXPECT_TRUE(doc.clusterVoxels.empty());
    EXPECT_TRUE(doc.clusterSizes.empty());
    EXPECT_EQ(doc.clusterIndex, 0);
}

TEST_F(DocumentCoreOps, CloseTimeCourseWindowsDeletesOnlyCountedOnes)
{
    std::vector<QObject*> cleared;
    // Records the windows that are told to let go of their document, so the test can tell a
    // notified window from one that was merely deleted.
    g_DocumentHooks.clearDocumentOfWindow = [&](QObject* w) { cleared.push_back(w); };
    CerebrixZnDoc doc;
    QPointer<QObject> a = new QObject;
    QPointer<QObject> gone = new QObject;
    auto* beyond = new QObject;
    QPointer<QObject> beyondGuard = beyond;
    doc.TimeCourseWindows = {a, gone, beyondGuard};
    // Covers the first two entries only. The third is in the list but beyond the count, so it
    // leaves the list alive.
    doc.NrOfTimeCourseWindows = 2;
    // Its entry stays in the list as a null pointer and still counts, so closing has to step over
    // it.
    delete gone.data();   // closed by the user before

    doc.closeAllTimeCourseWindows(true);
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(beyondGuard.isNull());   // beyond the count: removed, not deleted
    EXPECT_TRUE(doc.TimeCourseWindows.isEmpty());
    EXPECT_EQ(doc.NrOfTimeCourseWindows, 0);
    // One call, for the live window within the count; neither the null entry nor the one beyond
    // the count reaches the hook.
    EXPECT_EQ(cleared.size(), 1u);
    // The document took it off the list without deleting it, so the test still owns it.
    delete beyond;

    QPointer<QObject> b = new QObject;
    doc.TimeCourseWindows = {b};
    doc.NrOfTimeCourseWindows = 1;
    // With false the window is deleted just the same, but the hook isn't called.
    doc.closeAllTimeCourseWindows(false);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(cleared.size(), 1u);
}

TEST_F(DocumentCoreOps, SetTitleRetitlesTheViewsWindow)
{
    CerebrixZnDoc doc;
    doc.setTitle("ignored without a view");
    // A plain QObject is enough, because the title is read back as a property. The document sets
    // it on the view's parent, not on the view itself.
    QObject window;
    auto* view = new QObject(&window);
    doc.View = view;
    doc.setTitle("brain.vmr");
    EXPECT_EQ(window.property("windowTitle").toString(), "brain.vmr");
    EXPECT_EQ(doc.getCerebrixView(), view);
}

// True only if the file opened and took the whole text. An existing file is emptied first, and the
// file is closed on return.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

TEST_F(DocumentCoreOps, PositionFileFollowsSaveAs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.path() + "/A.d";   // a dot in the folder name
    const QString b = dir.path() + "/B";
    ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
    ASSERT_TRUE(writeText(a + "/brain_VMR.pos", "old"));
    // Already present at the target, so the move has to replace it.
    ASSERT_TRUE(writeText(b + "/head_VMR.pos", "replaced"));

    CerebrixZnDoc doc;
    // The old position file is derived from FileName and the new one from the argument; each step
    // below therefore sets FileName anew.
    doc.FileName = a + "/brain.vmr";
    doc.renameLinkedPosFileVMR(b + "/head.vmr");
    EXPECT_FALSE(QFile::exists(a + "/brain_VMR.pos"));
    EXPECT_EQ(fileBytes(b + "/head_VMR.pos"), "old");

    // Same name: the file stays (deleting the target first would lose it).
    doc.FileName = b + "/head.vmr";
    doc.renameLinkedPosFileVMR(b + "/head.vmr");
    EXPECT_EQ(fileBytes(b + "/head_VMR.pos"), "old");

    // No old file: nothing happens.
    doc.FileName = a + "/none.vmr";
    doc.renameLinkedPosFileVMR(b + "/other.vmr");
    EXPECT_FALSE(QFile::exists(b + "/other_VMR.pos"));

    // A pipe at the new name is neither replaced nor removed; the old file stays.
    RecordingFeedback feedback;
    const QByteArray pipe = QFile::encodeName(b + "/piped_VMR.pos");
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    doc.FileName = b + "/head.vmr";
    doc.renameLinkedPosFileVMR(b + "/piped.vmr");
    // lstat examines the entry without opening it; opening a pipe to read it would wait for a
    // writer.
    struct stat st {};
    ASSERT_EQ(::lstat(pipe.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(fileBytes(b + "/head_VMR.pos"), "old");
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("WARNING: The position file \"%1\" stays where it was")
                                                  .arg(b + "/head_VMR.pos")))
        << feedback.lastMessageText().toStdString();

    // From another file system the file is copied over the new name and the
    // old one removed.
    QTemporaryDir far;
    ASSERT_TRUE(far.isValid());
    const OtherFileSystem elsewhere(far.path());
    ASSERT_TRUE(writeText(far.path() + "/far_VMR.pos", "far"));
    doc.FileName = far.path() + "/far.vmr";
    doc.renameLinkedPosFileVMR(b + "/head.vmr");
    EXPECT_EQ(fileBytes(b + "/head_VMR.pos"), "far");
    EXPECT_FALSE(QFile::exists(far.path() + "/far_VMR.pos"));
    // The two are head_VMR.pos and the pipe, so the copy left no other visible file behind.
    // QDir::System is needed for the pipe to be listed at all.
    EXPECT_EQ(QDir(b).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 2);
}

TEST_F(DocumentCoreOps, PositionFileNames)
{
    EXPECT_EQ(vmrPositionFileName("/x/y.d/brain.vmr"), "/x/y.d/brain_VMR.pos");
    EXPECT_EQ(vmrPositionFileName("brain.vmr"), "brain_VMR.pos");   // relative to the current folder
    // Without an extension there is nothing to cut, so the ending is simply appended. In the first
    // case the dot of the folder y.d isn't taken for an extension either.
    EXPECT_EQ(vmrPositionFileName("/x/noext"), "/x/noext_VMR.pos");
}

// The gradient table keeps its own length: changing the volume counts after
// allocation cannot make the free walk past it.
TEST_F(DocumentCoreOps, GradientTableKeepsItsOwnLength)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".dmr";
    // As ".dmr" the table takes its length from NrOfVolumes; the document without an extension
    // further down uses VTCNrOfVolumes instead.
    doc.NrOfVolumes = 6;
    ASSERT_TRUE(doc.allocDWIDescriptionData(false));
    EXPECT_EQ(doc.gradientDirections.size(), 6u);
    EXPECT_EQ(doc.bValues.size(), 6u);
    EXPECT_EQ(doc.gradientDirections[5].z, 0.0f);
    doc.NrOfVolumes = 100;
    doc.VTCNrOfVolumes = 3;
    doc.freeDWIDescriptionData(false);
    EXPECT_TRUE(doc.gradientDirections.empty());
    EXPECT_TRUE(doc.bValues.empty());
    doc.freeDWIDescriptionData(true);   // nothing left: nothing happens

    CerebrixZnDoc vdw;
    vdw.VTCNrOfVolumes = 4;
    ASSERT_TRUE(vdw.allocDWIDescriptionData(false));
    EXPECT_EQ(vdw.bValues.size(), 4u);
    // With true the probed count sets the length, and the new table of 9 replaces the one of 4.
    vdw.probeNrOfVolumes = 9;
    ASSERT_TRUE(vdw.allocDWIDescriptionData(true));
    EXPECT_EQ(vdw.gradientDirections.size(), 9u);
    // A failed allocation leaves empty tables, not the nine entries from before.
    vdw.probeNrOfVolumes = -1;   // nothing probed
    EXPECT_FALSE(vdw.allocDWIDescriptionData(true));
    EXPECT_TRUE(vdw.gradientDirections.empty());
}

TEST_F(DocumentCoreOps, ModifiedFlag)
{
    CerebrixZnDoc doc;
    EXPECT_FALSE(doc.isModified());
    doc.setModifiedFlag(true);
    EXPECT_TRUE(doc.isModified());
}

}   // namespace
