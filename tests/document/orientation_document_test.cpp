// The document's orientation checks: the convention report, the sagittal
// conversion with its questions and files, and the steps after a volume was
// made. Questions and file names are answered from the recording sink.

#include "document/cerebrix_zn_doc.h"
#include "document/orientation_check.h"
#include "document/v16_file.h"
#include "document/vmr_file.h"
#include "tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <numeric>

namespace {

// Adds a temporary folder, the recording sink and a document to the shared document fixture. The
// tests queue answers and file names in rec before a call and read back from it what was asked and
// reported.
class OrientationDocumentTest : public DocumentStateTest {
protected:
    void SetUp() override
    {
        // The base class has to prepare its state first, as this override replaces its SetUp.
        DocumentStateTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // A 6 x 4 x 3 volume with distinct voxels and the given scanner frame.
    void makeVolume(C3dVector row, C3dVector col, C3dVector step, bool withV16 = false)
    {
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.FileName = dir.filePath(QStringLiteral("head.vmr"));
        doc.ResolutionX = 6;
        doc.ResolutionY = 4;
        doc.DimZ = 3;
        doc.VMRData.resize(72);
        std::iota(doc.VMRData.begin(), doc.VMRData.end(), static_cast<unsigned char>(10));
        if (withV16) {
            doc.V16Data.resize(72);
            for (size_t i = 0; i < 72; ++i)
                doc.V16Data[i] = static_cast<std::uint16_t>(4000 + doc.VMRData[i]);
        }
        PositionBlock& p = doc.AnatomicalPosition;
        p.PosInfosVerified = 1;
        p.RowDirX = row.x, p.RowDirY = row.y, p.RowDirZ = row.z;
        p.ColDirX = col.x, p.ColDirY = col.y, p.ColDirZ = col.z;
        // Only the last slice centre is set, 40 steps out. The slice direction is the given step
        // as long as the first centre lies at the origin.
        p.SliceNCenterX = 40 * step.x, p.SliceNCenterY = 40 * step.y, p.SliceNCenterZ = 40 * step.z;
        doc.PositionHeaderSource = 1;
    }
    void makeTransversal(bool withV16 = false)
    {
        makeVolume(C3dVector(1, 0, 0), C3dVector(0, 1, 0), C3dVector(0, 0, 1), withV16);
    }
    void makeStandardSagittal() { makeVolume(C3dVector(0, 1, 0), C3dVector(0, 0, -1), C3dVector(1, 0, 0)); }

    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
};

}  // namespace

TEST_F(OrientationDocumentTest, ConventionIsReportedOnAllThreeOutlets)
{
    struct Case {
        const char* name;
        int verified;
        float step;
        bool radiological;
        const char* message;
    };
    // The last case has the reversed step of the second one, which the header would make
    // neurological. As its position isn't verified, the radiological assumption has to win.
    const Case cases[] = {
        {"slices along the normal", 1, 1.0f, true, "radiological convention (determined from header"},
        {"slices against the normal", 1, -1.0f, false, "neurological convention (determined from header"},
        {"no position", 0, -1.0f, true, "could not be determined - assuming radiological"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        // The note is added to a page that already exists, so the sink needs one to begin with.
        rec.infoPage = QStringLiteral("<html><body></body></html>");
        makeVolume(C3dVector(0, 1, 0), C3dVector(0, 0, -1), C3dVector(c.step, 0, 0));
        doc.AnatomicalPosition.PosInfosVerified = c.verified;
        // Starts from the opposite value, so the check passes only if the call really sets the
        // flag.
        doc.RadiologicalConvention = !c.radiological;
        doc.checkRadiologicalConvention();
        EXPECT_EQ(doc.RadiologicalConvention, c.radiological);
        ASSERT_FALSE(rec.statusTexts.isEmpty());
        EXPECT_TRUE(rec.statusTexts.last().startsWith("INFO: "));
        EXPECT_TRUE(rec.statusTexts.last().contains(c.message));
        ASSERT_FALSE(rec.logLines.isEmpty());
        EXPECT_TRUE(rec.logLines.last().startsWith("// INFO: "));
        EXPECT_TRUE(rec.infoPage.contains("<b>INFO:</b>"));
        EXPECT_TRUE(rec.infoPage.contains(c.message));
    }
}

TEST_F(OrientationDocumentTest, TransversalVolumeIsWrittenInSagittalOrientationWithItsV16)
{
    makeTransversal(true);
    const std::vector<unsigned char> before = doc.VMRData;
    // The yes accepts the conversion. The file name below has no extension, and the result is
    // expected under head_SAG.vmr, so the extension has to be added on the way.
    rec.answers = {true};
    rec.fileAnswers = {dir.filePath(QStringLiteral("head_SAG"))};
    ASSERT_TRUE(doc.checkToSAG(false));
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_TRUE(rec.messages.front().text.contains("VMR/V16 data set appear to be scanned as transversal (axial)"));
    EXPECT_EQ(doc.VMRData, before);   // the open document keeps its data

    VmrFileRecord out;
    QString why;
    ASSERT_TRUE(readVmrFile(dir.filePath(QStringLiteral("head_SAG.vmr")), out, why)) << why.toStdString();
    // After the call the document keeps the matrix that was used, and the expected dimensions are
    // computed from it. Requiring them to differ from 6 x 4 x 3 shows that the volume was really
    // turned.
    const C3dMatrix m = doc.trfMatrix;
    EXPECT_TRUE(isSignedPermutation(m));
    const VolumeDims dims = reorientedDims(m, {6, 4, 3});
    EXPECT_EQ((VolumeDims{out.dimX, out.dimY, out.dimZ}), dims);
    EXPECT_NE(dims, (VolumeDims{6, 4, 3}));
    // The source frame is neurological: row x column is (0, 0, 1), and its product with the step
    // along +z is +1. The turned volume is nevertheless stored as radiological.
    EXPECT_TRUE(out.radiologicalConvention);
    ASSERT_FALSE(out.transformationNames.isEmpty());
    EXPECT_EQ(out.transformationNames.last(), "ToStandardSagittalOrientation");

    // The 16-bit volume went through the same matrix as the 8-bit one.
    GrowingVolume<std::uint16_t> v16;
    int dx = 0, dy = 0, dz = 0;
    ASSERT_TRUE(readV16File(dir.filePath(QStringLiteral("head_SAG.v16")), v16, dx, dy, dz, why));
    EXPECT_EQ((VolumeDims{dx, dy, dz}), dims);
    ASSERT_EQ(v16.size(), out.voxels.size());
    for (size_t i = 0; i < v16.size(); ++i)
        ASSERT_EQ(v16[i], 4000 + out.voxels[i]) << "voxel " << i;
    EXPECT_TRUE(rec.logLines.join('\n').contains("Transformed VMR and V16 data set is in sagittal orientation"));
}

TEST_F(OrientationDocumentTest, InteractiveConversionClosesTheSourceAndOpensTheResult)
{
    makeVolume(C3dVector(1, 0, 0), C3dVector(0, 0, -1), C3dVector(0, 1, 0), true);   // coronal
    QStringList calls;
    CerebrixZnDoc opened;
    opened.ResolutionX = 3, opened.ResolutionY = 4, opened.DimZ = 6;   // coronal 6x4x3 turns into 3x4x6
    // Returns true only when it is handed the source document.
    g_DocumentHooks.closeDocumentWindow = [&](CerebrixZnDoc* d) { return calls << "close", d == &doc; };
    g_DocumentHooks.openDocumentFile = [&](const QString& name) {
        calls << "open " + QFileInfo(name).fileName();
        return &opened;
    };
    rec.answers = {true};
    rec.fileAnswers = {dir.filePath(QStringLiteral("cor.VMR"))};   // kept: the extension test ignores case
    ASSERT_TRUE(doc.checkToSAG(false));
    // The order counts: the source window is closed before the result is opened.
    EXPECT_EQ(calls, (QStringList{"close", "open cor.VMR"}));
    EXPECT_EQ(opened.V16Data.size(), 72u);   // the exported 16-bit volume was read into the new document
}

TEST_F(OrientationDocumentTest, AnswersAndEarlyEndsOfTheSagittalCheck)
{
    struct Case {
        const char* name;
        int kind;   // 0 transversal, 1 standard sagittal, 2 tie, 3 no position, 4 not a volume
        std::deque<bool> answers;
        std::deque<QString> files;
        bool result;
        const char* message;   // part of the first message, or empty for none
        bool written;
    };
    // The return value doesn't say whether a file was written: a cancelled save dialog still gives
    // true, with nothing on disk. For a volume that is already sagittal, No gives true and Yes
    // gives false. An empty list of files acts as a cancelled dialog.
    const Case cases[] = {
        {"No keeps everything", 0, {false}, {}, false, "transversal (axial) slices", false},
        {"Yes, then the save dialog cancelled", 0, {true}, {}, true, "transversal (axial) slices", false},
        {"already standard, No", 1, {false}, {}, true, "already in sagittal orientation", false},
        {"already standard, Yes asks for the dialog", 1, {true}, {}, false, "already in sagittal orientation", false},
        {"a tie between axes", 2, {}, {}, false, "The impossible has happend", false},
        {"no position information", 3, {}, {}, false, "", false},
        {"not an anatomical volume", 4, {}, {}, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        // Removes a file left by an earlier case, which would make the check at the end of the
        // loop meaningless.
        QFile::remove(dir.filePath(QStringLiteral("head_SAG.vmr")));
        if (c.kind == 1)
            makeStandardSagittal();
        else if (c.kind == 2)
            makeVolume(C3dVector(0, 1, 0), C3dVector(0.6f, 0, 0.6f), C3dVector(0, 0, 1));
        else
            makeTransversal();
        // This and the next change come after the volume is made, because makeVolume sets both
        // fields again.
        if (c.kind == 3)
            doc.AnatomicalPosition.PosInfosVerified = 0;
        if (c.kind == 4)
            doc.TypeExtension = QStringLiteral(".fmr");
        rec.answers = c.answers;
        rec.fileAnswers = c.files;
        EXPECT_EQ(doc.checkToSAG(false), c.result);
        // Tests the first character, so an empty string means that no message may appear at all.
        if (*c.message) {
            ASSERT_FALSE(rec.messages.empty());
            EXPECT_TRUE(rec.messages.front().text.contains(c.message)) << rec.messages.front().text.toStdString();
        } else {
            EXPECT_TRUE(rec.messages.empty());
        }
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QStringLiteral("head_SAG.vmr"))), c.written);
    }
}

TEST_F(OrientationDocumentTest, ScriptedRunOfAStandardVolumeWritesAnUnchangedCopy)
{
    makeStandardSagittal();
    // A scripted run takes its target from this field and asks nothing, which is why no answers
    // are queued and no messages are expected.
    doc.ExportTargetName = dir.filePath(QStringLiteral("copy.vmr"));
    EXPECT_TRUE(doc.checkToSAG(true));
    EXPECT_TRUE(rec.messages.empty());
    ASSERT_FALSE(rec.logLines.isEmpty());
    EXPECT_TRUE(rec.logLines.last().startsWith("// SCRIPT INFO: AutoToSAG: Data saved as \""));
    VmrFileRecord out;
    QString why;
    ASSERT_TRUE(readVmrFile(doc.ExportTargetName, out, why));
    // A standard sagittal volume needs no turn: the matrix is the identity, and the file holds the
    // same voxels in the same order.
    EXPECT_EQ(out.voxels, doc.VMRData);
    EXPECT_TRUE(doc.trfMatrix.isIdentity());
}

TEST_F(OrientationDocumentTest, FailedConversionIsSaidAndNotReportedAsDone)
{
    struct Case {
        const char* name;
        bool oblique;   // a frame whose rounded matrix is no 90-degree turn
        QString target;
    };
    const float c = 0.70710678f;
    const Case cases[] = {
        {"target folder missing", false, QStringLiteral("/nonexistent-folder/x/head_SAG.vmr")},
        {"oblique frame", true, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rec.clear();
        if (k.oblique)
            makeVolume(C3dVector(c, c, 0), C3dVector(-0.6f, 0.6f, 0.53f), C3dVector(0.37f, -0.37f, 0.85f));
        else
            makeTransversal();
        rec.answers = {true};
        rec.fileAnswers = {k.target.isEmpty() ? dir.filePath(QStringLiteral("oblique.vmr")) : k.target};
        // The user said yes and a name was given, yet the result is false. A failure has to give a
        // message, no line of success in the log and, for the oblique frame, no file.
        EXPECT_FALSE(doc.checkToSAG(false));
        EXPECT_TRUE(rec.hasMessageContaining("could not be transformed to sagittal orientation"));
        EXPECT_FALSE(rec.logLines.join('\n').contains("Transformed VMR"));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("oblique.vmr"))));
    }
}

TEST_F(OrientationDocumentTest, StepsAfterCreationFollowTheAnswers)
{
    struct Case {
        const char* name;
        bool contrastAccepted;
        bool verified;
        float sizeZ;
        std::deque<bool> answers;
        bool isoVoxelRuns;
        QStringList expected;
    };
    // One answer is queued at most, and it goes to whichever question comes first. In the second
    // and fourth case the iso-voxel question is left out, so the No reaches the sagittal question.
    // In the third, the Yes is used up by the iso-voxel question.
    const Case cases[] = {
        {"contrast cancelled ends the sequence", false, true, 1.2f, {}, false, {"contrast"}},
        {"iso voxel sizes go on to the sagittal check", true, true, 1.0f, {false}, false,
         {"contrast", "save as head.vmr"}},
        {"iso-voxel accepted ends there", true, true, 1.2f, {true}, true,
         {"contrast", "save as head.vmr", "iso head_ISO"}},
        {"sizes not verified skip the question", true, false, 1.2f, {false}, false,
         {"contrast", "save as head.vmr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        makeTransversal();
        doc.VoxelResolutionVerified = c.verified;
        doc.VoxelSizeX = doc.VoxelSizeY = 1.0f;
        // X and Y stay at 1, so Z alone decides whether the voxels count as iso.
        doc.VoxelSizeZ = c.sizeZ;
        QStringList calls;
        // The hooks write to one shared list, so the comparison below checks the order of the
        // steps as well as their presence.
        g_DocumentHooks.runCreationContrastDialog = [&](CerebrixZnDoc*) {
            calls << "contrast";
            return CreationContrastChoice{c.contrastAccepted, true, false};
        };
        // The comma expression records the call and then returns true, which reports the save as
        // done.
        g_DocumentHooks.saveDocAs = [&](const QString& name) { return calls << "save as " + QFileInfo(name).fileName(), true; };
        g_DocumentHooks.changeVoxelResolution = [&](CerebrixZnDoc*, const QString& name) {
            calls << "iso " + QFileInfo(name).fileName();
            return c.isoVoxelRuns;
        };
        rec.answers = c.answers;
        doc.checkVMRStandardsAfterCreation();
        EXPECT_EQ(calls, c.expected);
        // Expected in all cases, so the convention is reported even when the contrast dialog is
        // cancelled.
        EXPECT_TRUE(rec.logLines.join('\n').contains("convention (determined from header information)"));
        const bool askedIso = rec.hasMessageContaining("do not have a resolution of 1m x 1mm x 1mm");
        // Three conditions must hold for the question: the contrast dialog was accepted, the sizes
        // are verified and Z is not 1.
        EXPECT_EQ(askedIso, c.contrastAccepted && c.verified && c.sizeZ != 1.0f);
        // The sagittal question follows unless the sequence ended before it.
        EXPECT_EQ(rec.hasMessageContaining("transform them to Cerebrix's standard sagittal orientation"),
                  c.contrastAccepted && !c.isoVoxelRuns);
    }
}
