// The Talairach commands without their window: proposed names, the presets
// from the document, and the run after OK with its refusals.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/tal_file.h"
#include "spatial/talairach_command.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The extension is dropped, then the tail that fits the direction: "_ACPC" going forward, "_TAL"
// for the inverse. So subj_ACPC_x_ACPC becomes subj_x and then subj_x_TAL, while an inverse run on
// subj_ACPC finds no "_TAL" and only appends. The d.v folder checks that a dot in the path is not
// taken for the start of an extension.
TEST(TalairachCommand, ProposedNamesDropTheTailOfTheFilePartOnly)
{
    const struct {
        const char* file;
        bool inverse;
        const char* expected;
    } cases[] = {
        {"/d/subj_ACPC.vmr", false, "/d/subj_TAL"},
        {"/d/subj.vmr", false, "/d/subj_TAL"},
        {"/d/subj_ACPC_x_ACPC.vmr", false, "/d/subj_x_TAL"},   // every "_ACPC" once it ends with one
        {"/d/subj_ACPC_x.vmr", false, "/d/subj_ACPC_x_TAL"},   // not at the end: kept
        {"/d_ACPC/subj_ACPC.vmr", false, "/d_ACPC/subj_TAL"},   // the folder stays
        {"/d/subj_TAL.vmr", true, "/d/subj_UnTAL2ACPC"},
        {"/d/s1_TAL/b_TAL.vmr", true, "/d/s1_TAL/b_UnTAL2ACPC"},
        {"/d/subj_ACPC.vmr", true, "/d/subj_ACPC_UnTAL2ACPC"},
        {"/d.v/maps_TAL.vmp", true, "/d.v/maps_UnTAL2ACPC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(talairachProposedName(QString::fromLatin1(c.file), c.inverse), QLatin1String(c.expected))
            << c.file;
}

// Checks the preset together with its undo. A document set to cubic spline is switched to
// trilinear for the duration of the command, reported through the switched flag, and
// finishTalairachCommand() uses that flag to restore it.
TEST(TalairachCommand, PresetsFollowTheDocument)
{
    struct Case {
        const char* name;
        bool inverse;
        bool cubic, trilinear;
        int sinc;
        bool maps;
        // expected
        bool switched, cubicEnabled, nearest, trilinearShown, sincShown, vmr, vmp, vmpEnabled;
        const char* folder;
        const char* file;
    };
    // In each row the first line holds the inputs and the second the expected values in the order
    // of the struct. The cubic spline option is enabled in only one row: inverse, no maps, and no
    // switch made.
    const Case cases[] = {
        {"forward, cubic spline", false, true, false, 0, false,
         true, false, false, true, false, true, false, false, "/d", "subj_TAL"},
        {"forward, sinc with maps", false, false, false, 1, true,
         false, false, false, false, true, false, true, true, "/m", "maps_TAL"},
        {"forward, nothing set", false, false, false, 0, false,
         false, false, true, false, false, true, false, false, "/d", "subj_TAL"},
        {"inverse, trilinear", true, false, true, 0, false,
         false, true, false, true, false, true, false, false, "/d", "subj_ACPC_UnTAL2ACPC"},
        {"inverse, cubic spline", true, true, false, 0, false,
         true, false, false, true, false, true, false, false, "/d", "subj_ACPC_UnTAL2ACPC"},
        {"inverse with maps", true, false, false, 0, true,
         false, false, true, false, false, false, true, true, "/m", "maps_ACPC_UnTAL2ACPC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CerebrixZnDoc doc;
        doc.FileName = QStringLiteral("/d/subj_ACPC.vmr");
        doc.cubicSplineInterpolation = c.cubic;
        doc.trilinearInterpolation = c.trilinear;
        doc.sincInterpolation = c.sinc;
        doc.sincKernelSize = 4;
        // When maps are loaded, the proposal comes from their file and not from the volume:
        // maps_ACPC.vmp in /m gives maps_TAL forward and maps_ACPC_UnTAL2ACPC for the inverse.
        if (c.maps) {
            doc.vmpNrOfMaps = 1;
            doc.VMPs.resize(1);
            doc.vmpFileName = QStringLiteral("/m/maps_ACPC.vmp");
        }
        bool switched = false;
        const TalairachDlgValues v = presetTalairachDlgValues(doc, QStringLiteral("/t/subj.tal"), c.inverse, true,
                                                              switched);
        EXPECT_EQ(switched, c.switched);
        EXPECT_EQ(doc.cubicSplineInterpolation, false);   // never sampled with splines
        // Trilinear is on either because the document had it or because it replaced cubic spline.
        EXPECT_EQ(doc.trilinearInterpolation, c.trilinear || c.switched);
        EXPECT_EQ(v.cubicSplineEnabled, c.cubicEnabled);
        EXPECT_FALSE(v.cubicSpline);
        EXPECT_EQ(v.nearestNeighbor, c.nearest);
        EXPECT_EQ(v.trilinear, c.trilinearShown);
        EXPECT_EQ(v.sinc, c.sincShown);
        EXPECT_EQ(v.sincRadius, 4);
        EXPECT_EQ(v.applyToVMR, c.vmr);
        EXPECT_EQ(v.applyToVMP, c.vmp);
        EXPECT_EQ(v.applyToVMPEnabled, c.vmpEnabled);
        EXPECT_EQ(v.resultingFolder, QLatin1String(c.folder));
        EXPECT_EQ(v.resultingFileName, QLatin1String(c.file));
        EXPECT_EQ(v.talFileName, QLatin1String("/t/subj.tal"));
        EXPECT_EQ(v.showSegmentationOptions, c.inverse);
        EXPECT_EQ(v.growRegion, c.inverse);   // the segmentation boxes only in the inverse
        // Takes the document back after the command. With cubic spline at the start it goes from
        // trilinear to cubic again; in the other rows trilinear and sinc end up off, even where
        // the document had them on before.
        finishTalairachCommand(doc, switched);
        EXPECT_EQ(doc.cubicSplineInterpolation, c.cubic);
        EXPECT_FALSE(doc.trilinearInterpolation);
        EXPECT_EQ(doc.sincInterpolation, 0);
    }
}

// Prepares a small document, a landmark file on disk and a complete set of window values, so that
// a run succeeds as it stands and a test has to change only the one value it is about.
class TalairachRun : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its directory or landmark file.
        ASSERT_TRUE(dir.isValid());
        doc.FileName = dir.filePath(QStringLiteral("subj_ACPC.vmr"));
        doc.ResolutionX = doc.ResolutionY = 24;
        doc.DimZ = 20;
        doc.VMRData.assign(size_t(24 * 24 * 20), 100);
        tal = dir.filePath(QStringLiteral("subj.tal"));
        TalairachLandmarks marks;   // the reference box itself
        ASSERT_TRUE(writeTalFile(tal, marks, QString(), why));
        v.applyToVMR = true;
        v.trilinear = true;
        v.sincRadius = 5;
        v.talFileName = tal;
        v.resultingFolder = dir.path();
        v.resultingFileName = QStringLiteral("subj_TAL");
        // A marker that differs from the landmarks in the file. Whether it is still there after a
        // run tells if the file was loaded.
        doc.talAC = TalairachPoint{1, 2, 3};
    }

    // The window values give the name without an extension; the run adds .vmr.
    QString target() const { return dir.filePath(QStringLiteral("subj_TAL.vmr")); }

    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    QString tal;
    QString why;
    TalairachDlgValues v;
};

TEST_F(TalairachRun, WritesTheVolumeWithTheChosenInterpolation)
{
    QString written;
    ASSERT_TRUE(runTalairachTransformations(doc, v, written)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(written, target());
    // The result fills a 256 cube plus a header, hence more than 16777216 bytes, although the
    // input has only 24 * 24 * 20 = 11520 voxels.
    EXPECT_EQ(QFileInfo(target()).size() > 256 * 256 * 256, true);
    // The run copies the window's choices into the document. The radius is stored as the kernel
    // size even though sinc is not the chosen method.
    EXPECT_TRUE(doc.trilinearInterpolation);
    EXPECT_EQ(doc.sincKernelSize, 5);
    EXPECT_EQ(doc.talAC, (TalairachPoint{128, 128, 128}));   // the file's landmarks were loaded

    // An existing result is kept when the user says No.
    const qint64 before = QFileInfo(target()).lastModified().toMSecsSinceEpoch();
    // The first run left its file behind, so the second has to ask before overwriting, and false
    // answers No. The unchanged modification time shows that the file was not written again.
    rec.answers.push_back(false);
    EXPECT_FALSE(runTalairachTransformations(doc, v, written));
    // The variable still held the path from the first run, so the refusal must clear it actively.
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(QFileInfo(target()).lastModified().toMSecsSinceEpoch(), before);
}

TEST_F(TalairachRun, RefusalsWriteNothing)
{
    // The edits are lambdas without captures, which is what lets them convert to plain function
    // pointers. A message of "*" accepts one message of unspecified wording.
    const struct {
        const char* name;
        void (*edit)(TalairachDlgValues&);
        const char* message;   // empty: silent
    } cases[] = {
        {"no data set", [](TalairachDlgValues& x) { x.applyToVMR = false; }, ""},
        {"no name", [](TalairachDlgValues& x) { x.resultingFileName = QStringLiteral("  "); },
         "ERROR: No name given for the resulting file(s)."},
        {"missing TAL file", [](TalairachDlgValues& x) { x.talFileName += QStringLiteral(".gone"); }, "*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorder and document are shared by all rows, so old messages are cleared here, and each
        // row edits its own copy of the values.
        rec.clear();
        TalairachDlgValues x = v;
        c.edit(x);
        QString written;
        EXPECT_FALSE(runTalairachTransformations(doc, x, written));
        EXPECT_TRUE(written.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target()));
        if (QLatin1String(c.message) == QLatin1String("*")) {
            EXPECT_EQ(rec.messages.size(), 1u);   // the TAL reader's own message
        } else if (*c.message) {
            EXPECT_EQ(rec.lastMessageText(), QLatin1String(c.message));
        } else {
            EXPECT_TRUE(rec.messages.empty());
        }
        // The landmarks must not change before a run is certain to go ahead. With the missing file
        // this means that a failed read leaves the old values in place.
        EXPECT_EQ(doc.talAC, (TalairachPoint{1, 2, 3}));   // landmarks untouched
    }
}

}   // namespace
