// The VTC creation dialog (source, type questions on the TRF files, folder
// scan and Auto-Fill, Clear), its options dialog (presets, clamping, the two
// exclusive check boxes, Cancel) and the VTC link dialog.
#include "spatial/dialogs/link_vtc_dlg.h"
#include "spatial/dialogs/vtc_creation_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/trf_file.h"
#include "tests/support/when_modal_shows.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The list runs X, Y, Z start and then X, Y, Z end, so expected lists such as 59, 57, 52, 197,
// 231, 172 read as two corner points. The VTC file tests list the same box in the order Y, Z, X
// with start and end paired.
QStringList boxTexts(const CreateVTCOptionsDlg& o)
{
    return {o.m_BoundingBoxXStart->text(), o.m_BoundingBoxYStart->text(), o.m_BoundingBoxZStart->text(),
            o.m_BoundingBoxXEnd->text(),   o.m_BoundingBoxYEnd->text(),   o.m_BoundingBoxZEnd->text()};
}

// The X start field speaks for the group and the other five fields are compared with it. A mixed
// state is a non-fatal failure naming the odd field, so the returned value describes the whole
// group only if no such failure was recorded.
bool boxEnabled(const CreateVTCOptionsDlg& o)
{
    const bool on = o.m_BoundingBoxXStart->isEnabled();
    for (const QLineEdit* e : {o.m_BoundingBoxYStart, o.m_BoundingBoxZStart, o.m_BoundingBoxXEnd,
                               o.m_BoundingBoxYEnd, o.m_BoundingBoxZEnd})
        EXPECT_EQ(e->isEnabled(), on) << e->objectName().toStdString();
    return on;
}

}  // namespace

TEST(CreateVTCOptionsDlg, OpensWithTheCreationDefaultsOfEachMode)
{
    RecordingFeedback rec;
    CreateVTCDlg vtc;
    CreateVTCOptionsDlg o(nullptr, "CreateVTCOptionsDlg", true);
    EXPECT_EQ(o.windowTitle(), QStringLiteral(" Create VTC Options"));
    EXPECT_EQ(o.SincInterpolationRSpBx->minimum(), 2);
    EXPECT_EQ(o.SincInterpolationRSpBx->maximum(), 10);
    // Title and spin box range belong to the bare form, while the values checked from here on come
    // out of the creation dialog's members. The preset must therefore run before any of them is
    // compared.
    vtc.presetOptionsDlg(o);
    EXPECT_TRUE(o.Resolution3x3x3Op->isChecked());
    EXPECT_FALSE(o.Resolution1x1x1Op->isChecked() || o.Resolution2x2x2Op->isChecked());
    EXPECT_TRUE(o.TrilinearInterpolationOp->isChecked());
    EXPECT_EQ(o.SincInterpolationRSpBx->value(), 3);
    EXPECT_EQ(o.m_IntensityThresh->text(), QStringLiteral("100"));
    EXPECT_TRUE(o.m_FuncValueThreshold->isChecked());
    EXPECT_TRUE(o.m_IntensityThresh->isEnabled());
    EXPECT_FALSE(o.m_UseFixBoundingBox->isChecked());
    EXPECT_TRUE(o.StandardTalairachSpaceOp->isChecked());
    EXPECT_EQ(boxTexts(o), (QStringList{"59", "57", "52", "197", "231", "172"}));
    EXPECT_FALSE(boxEnabled(o));
    // click() is used instead of setChecked() because only a click emits clicked(), which a user's
    // choice would do as well. The message about the size is expected, and the choice still stands
    // after it.
    o.Resolution1x1x1Op->click();
    EXPECT_TRUE(rec.hasMessageContaining("HUGE VTC"));
    EXPECT_TRUE(o.Resolution1x1x1Op->isChecked());
    EXPECT_FALSE(o.Resolution3x3x3Op->isChecked());

    // The extended box changes the Z end only; the standard one brings 172 back.
    o.TalairachWithCerebellumOp->click();
    EXPECT_EQ(boxTexts(o), (QStringList{"59", "57", "52", "197", "231", "196"}));
    EXPECT_FALSE(o.StandardTalairachSpaceOp->isChecked());
    o.StandardTalairachSpaceOp->click();
    EXPECT_EQ(boxTexts(o), (QStringList{"59", "57", "52", "197", "231", "172"}));

    rec.clear();
    CreateVTCDlg vdw;
    // This has to come before presetOptionsDlg(), because it changes the members which the preset
    // copies: sinc instead of trilinear, 2x2x2 instead of 3x3x3, and no threshold.
    prepareVdwCreationDlg(vdw);
    CreateVTCOptionsDlg v;
    vdw.presetOptionsDlg(v);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Create VDW Options"));
    EXPECT_TRUE(v.SincInterpolationOp->isChecked());
    EXPECT_TRUE(v.Resolution2x2x2Op->isChecked());
    EXPECT_FALSE(v.m_FuncValueThreshold->isChecked());
    v.Resolution1x1x1Op->click();
    // The messages were cleared before the VDW dialogs were built, so an empty list shows that the
    // same click that reports a huge VTC is silent for a VDW.
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(v.Resolution1x1x1Op->isChecked());
    EXPECT_FALSE(v.Resolution2x2x2Op->isChecked());
}

// Fills the fixed box with out-of-range, reversed and non-numeric texts, lets takeOptions()
// convert them, and reads the result from the members of the creation dialog. The options form
// itself is not expected to correct its texts.
TEST(CreateVTCOptionsDlg, FixedBoxIsClampedAndTextsThatAreNoNumbersCountAsZero)
{
    // Both ends are limited to 0..255 and an end below its start is raised to the start. X: 300
    // becomes 255, and the end 10 then becomes 255 too. Y: -5 becomes 0 and 100 stays. Z: "abc"
    // counts as 0 and is raised to the start 40.
    const struct {
        const char* axis;
        QString from, to;
        int start, end;
    } cases[] = {{"X", "300", "10", 255, 255}, {"Y", "-5", "100", 0, 100}, {"Z", "40", "abc", 40, 40}};
    CreateVTCDlg dlg;
    CreateVTCOptionsDlg o;
    dlg.presetOptionsDlg(o);
    // This click also turns the threshold check box off, which is why useIntensityThreshold is
    // false below although the test never touches that box.
    o.m_UseFixBoundingBox->click();
    o.m_BoundingBoxXStart->setText(cases[0].from);
    o.m_BoundingBoxXEnd->setText(cases[0].to);
    o.m_BoundingBoxYStart->setText(cases[1].from);
    o.m_BoundingBoxYEnd->setText(cases[1].to);
    o.m_BoundingBoxZStart->setText(cases[2].from);
    o.m_BoundingBoxZEnd->setText(cases[2].to);
    // setText() also writes into a disabled field, so the threshold text is converted here even
    // though the fixed box has switched the field off. As with the box, "abc" gives 0 and not the
    // earlier 100.
    o.m_IntensityThresh->setText("abc");
    dlg.takeOptions(o);
    EXPECT_TRUE(dlg.useFixedBoundingBox);
    EXPECT_FALSE(dlg.useIntensityThreshold);
    EXPECT_EQ(dlg.intensityThreshold, 0.0f);
    const int got[3][2] = {{dlg.boxXStart, dlg.boxXEnd}, {dlg.boxYStart, dlg.boxYEnd}, {dlg.boxZStart, dlg.boxZEnd}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i][0], cases[i].start) << cases[i].axis;
        EXPECT_EQ(got[i][1], cases[i].end) << cases[i].axis;
    }
}

// Follows one pair of check boxes through three clicks. Turning one on turns the other off and
// moves the enabled state between the threshold field and the six box fields.
TEST(CreateVTCOptionsDlg, CheckBoxesExcludeEachOtherAndMayBothBeOff)
{
    CreateVTCDlg dlg;
    CreateVTCOptionsDlg o;
    dlg.presetOptionsDlg(o);
    o.m_UseFixBoundingBox->click();
    EXPECT_FALSE(o.m_FuncValueThreshold->isChecked());
    EXPECT_FALSE(o.m_IntensityThresh->isEnabled());
    EXPECT_TRUE(boxEnabled(o));
    o.m_FuncValueThreshold->click();
    EXPECT_FALSE(o.m_UseFixBoundingBox->isChecked());
    EXPECT_TRUE(o.m_IntensityThresh->isEnabled());
    EXPECT_FALSE(boxEnabled(o));
    // Turning the threshold off again must not bring the fixed box back. This is where the pair
    // differs from radio buttons: with both off, neither the threshold field nor the box is in
    // use.
    o.m_FuncValueThreshold->click();
    EXPECT_FALSE(o.m_FuncValueThreshold->isChecked());
    EXPECT_FALSE(o.m_UseFixBoundingBox->isChecked());
    EXPECT_FALSE(o.m_IntensityThresh->isEnabled());
}

// Opens the options three times on one creation dialog: changed and cancelled, changed and
// accepted, then accepted untouched. The later runs build on the members left by the earlier ones,
// so their order matters.
TEST(CreateVTCOptionsDlg, CancelKeepsTheMembersAndOkKeepsTheStoredRadiusAndBox)
{
    RecordingFeedback rec;
    CreateVTCDlg dlg;
    // The check has to be armed before the click, because click() returns only after the modal
    // dialog has closed. The given action must therefore end with OK or Cancel. The ASSERT leaves
    // just the lambda, and ran() afterwards proves that a dialog was met at all.
    auto options = [&](std::function<void(CreateVTCOptionsDlg&)> act) {
        const ModalCheck dialog = whenModalShows([act](QWidget* w) {
            auto* o = qobject_cast<CreateVTCOptionsDlg*>(w);
            ASSERT_NE(o, nullptr);
            act(*o);
        });
        dlg.OptionsBtn->click();
        EXPECT_TRUE(dialog.ran());
    };
    // The values set here differ from the defaults (resolution 2 against 3, radius 7 against 3,
    // threshold 5 against 100), so a member written in spite of Cancel would show up below.
    options([](CreateVTCOptionsDlg& o) {
        EXPECT_EQ(o.objectName(), QStringLiteral("CreateVTCOptionsDlg"));
        o.Resolution2x2x2Op->click();
        o.SincInterpolationOp->click();
        o.SincInterpolationRSpBx->setValue(7);
        o.m_UseFixBoundingBox->click();
        o.TalairachWithCerebellumOp->click();
        o.m_IntensityThresh->setText("5");
        o.CancelBtn->click();
    });
    EXPECT_EQ(dlg.resolution, 3);
    // Method 1 is the trilinear choice preset by default; accepting the sinc button further down
    // gives 2.
    EXPECT_EQ(dlg.interpolationMethod, 1);
    EXPECT_EQ(dlg.sincRadius, 3);
    EXPECT_FALSE(dlg.useFixedBoundingBox);
    EXPECT_TRUE(dlg.useIntensityThreshold);
    EXPECT_FALSE(dlg.useExtendedTALBox);
    EXPECT_EQ(dlg.intensityThreshold, 100.0f);

    // Only the X range is edited. The other four box fields keep their preset texts, and the next
    // opening must show them next to the new 10 and 20.
    options([](CreateVTCOptionsDlg& o) {
        o.SincInterpolationOp->click();
        o.SincInterpolationRSpBx->setValue(5);
        o.m_UseFixBoundingBox->click();
        o.m_BoundingBoxXStart->setText("10");
        o.m_BoundingBoxXEnd->setText("20");
        o.OKBtn->click();
    });
    EXPECT_EQ(dlg.interpolationMethod, 2);
    EXPECT_EQ(dlg.sincRadius, 5);
    EXPECT_EQ(dlg.boxXStart, 10);
    EXPECT_EQ(dlg.boxXEnd, 20);

    // Reopened: the stored radius and box are shown, the box fields usable; OK keeps them.
    options([](CreateVTCOptionsDlg& o) {
        // A preset that always wrote the default radius would show 3 here, and the OK below would
        // then store it over the accepted 5.
        EXPECT_EQ(o.SincInterpolationRSpBx->value(), 5);
        EXPECT_TRUE(o.m_UseFixBoundingBox->isChecked());
        EXPECT_TRUE(boxEnabled(o));
        EXPECT_EQ(boxTexts(o), (QStringList{"10", "57", "52", "20", "231", "172"}));
        o.OKBtn->click();
    });
    EXPECT_EQ(dlg.sincRadius, 5);
    EXPECT_EQ(dlg.boxXStart, 10);
    EXPECT_EQ(dlg.boxXEnd, 20);
    EXPECT_TRUE(dlg.useFixedBoundingBox);
}

// Gives the tests a document with a known transformation, a temporary folder and scripted answers
// for choosers and questions. The dialog works on the document through a pointer, so its effects
// are checked both in the dialog members and in the document.
class CreateVTCDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test works without a
        // usable folder.
        ASSERT_TRUE(dir.isValid());
        doc.TypeExtension = ".vmr";
        doc.FileName = dir.filePath("anat.vmr");
        doc.translationX = 4.0f;
        // The shift of 4 is kept twice, as a parameter and as matrix element (0, 3). Both are set
        // so that overwriting either one can be detected by expectDocumentTransformationKept().
        doc.trfMatrix.Translate(4.0f, 0.0f, 0.0f);
        doc.transformationType = 2;
        doc.alignmentStep = 0;
        dlg.document = &doc;
    }
    // Creates a one-byte file for places where just the name or the existence counts, such as the
    // folder scan. The file is closed when f goes out of scope, and the returned full path can be
    // queued as a chooser answer.
    QString touch(const char* name)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return f.fileName();
    }
    // The type questions depend on what is stored in the file, so this writes a real TRF file
    // instead of using touch(). Its translation of 9 differs from the document's 4, so values
    // leaking from the file into the document would be noticed.
    QString trf(const char* name, int type, int step)
    {
        TrfTransformation t;
        t.transformationType = type;
        t.alignmentStep = step;
        t.translationX = 9.0f;
        QString why;
        EXPECT_TRUE(writeTrfFile(dir.filePath(QString::fromLatin1(name)), t, false, why)) << why.toStdString();
        return dir.filePath(QString::fromLatin1(name));
    }
    // The answer is queued first because the click opens the file chooser at once and takes its
    // answer before returning.
    void chooseSource(const QString& file)
    {
        rec.fileAnswers.push_back(file);
        dlg.BrowseSourceFMRFileBtn->click();
    }
    // The expected numbers are those from SetUp(), so a test using this check must not change the
    // document's transformation itself.
    void expectDocumentTransformationKept()
    {
        EXPECT_EQ(doc.translationX, 4.0f);
        EXPECT_EQ(doc.trfMatrix(0, 3), 4.0f);
        EXPECT_EQ(doc.transformationType, 2);
        EXPECT_EQ(doc.alignmentStep, 0);
    }

    // Members are destroyed in reverse order: the dialog goes before the document it points to,
    // and the folder is removed last. Moving dlg above doc would break that.
    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    CreateVTCDlg dlg{nullptr, "CreateVTCDlg", true};
};

TEST_F(CreateVTCDlgTest, FormStartsWithTheLaterFieldsAndTheAutoFillGroupDisabled)
{
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" VTC File Creation"));
    EXPECT_FALSE(dlg.AutoFillTRFFilesGrpBx->isEnabled());
    EXPECT_TRUE(dlg.m_FMR2VMRTRFFile->isEnabled());
    EXPECT_FALSE(dlg.m_FMR2VMRFineTuningTRFFile->isEnabled());
    EXPECT_FALSE(dlg.m_ACPCTRFFile->isEnabled());
    EXPECT_FALSE(dlg.m_TALFile->isEnabled());
    EXPECT_TRUE(dlg.m_SourceFMRFile->isReadOnly());
    EXPECT_FALSE(dlg.m_ResultingVTCFile->isReadOnly());
    EXPECT_TRUE(dlg.GoBtn->isDefault());
    EXPECT_EQ(dlg.m_SourceFMRFile->minimumWidth(), 310);

    // Later files need the earlier ones first.
    const struct {
        // The requirements form a chain: both alignment buttons need the source, AC-PC needs the
        // initial alignment, and TAL needs AC-PC. Nothing has been chosen in this test, so each of
        // the four buttons must refuse.
        QPushButton* button;
        const char* message;
    } order[] = {{dlg.BrowseFMR2VMRTRFFileBtn, "INFO: You must first specify a source FMR file! "},
                 {dlg.BrowseFMR2VMRFineTuningTRFFileBtn, "INFO: You must first specify a source FMR file! "},
                 {dlg.BrowseACPCTRFFileBtn, "INFO: You must first specify a FMR-VMR coregistration (TRF) file! "},
                 {dlg.BrowseTALFileBtn, "INFO: You must first specify a AC-PC transformation (TRF) file! "}};
    for (const auto& o : order) {
        rec.clear();
        // An answer is queued although no chooser should open. If one did, it would use up the
        // entry, so a size of 1 afterwards proves that the refusal came first. Assigning the list,
        // instead of appending, keeps that count at 1 in every round.
        rec.fileAnswers = {touch("never.trf")};
        o.button->click();
        EXPECT_EQ(rec.lastMessageText(), QString::fromLatin1(o.message));
        EXPECT_EQ(rec.fileAnswers.size(), 1u);   // no file dialog
    }
}

TEST_F(CreateVTCDlgTest, ChoosingTheSourceSetsTheDocumentNamesAndScansTheFolder)
{
    // The files must exist before the source is chosen, because the choice itself triggers the
    // scan. The run2 file is there to prove that another run's alignment is not taken for run1.
    touch("run1-TO-anat_IA.trf");
    touch("run2-TO-anat_IA.trf");
    touch("run1_firstvol-TO-anat_FA.trf");
    touch("anat.tal");   // no AC-PC file: "To TAL" is not offered
    rec.fileAnswers.push_back(touch("notes.txt"));   // wrong extension: ignored
    dlg.BrowseSourceFMRFileBtn->click();
    EXPECT_TRUE(dlg.sourceFileName.isEmpty());

    const QString run = touch("run1.fmr");
    chooseSource(run);
    EXPECT_EQ(dlg.sourceFileName, run);
    EXPECT_EQ(dlg.m_SourceFMRFile->text(), QStringLiteral("run1.fmr"));
    EXPECT_EQ(dlg.m_SourceFMRFile->toolTip(), run);
    EXPECT_EQ(doc.functionalProjectName, QStringLiteral("run1.fmr"));
    // The folder is stored with a trailing slash, so a file name can be appended to it directly.
    EXPECT_EQ(doc.ProjectFolder, dir.path() + "/");
    EXPECT_EQ(dlg.resultFileName, dir.filePath("run1.vtc"));
    EXPECT_EQ(dlg.m_ResultingVTCFile->text(), QStringLiteral("run1.vtc"));
    EXPECT_EQ(dlg.foundIATRFFileName, dir.filePath("run1-TO-anat_IA.trf"));
    EXPECT_EQ(dlg.foundFATRFFileName, dir.filePath("run1_firstvol-TO-anat_FA.trf"));
    EXPECT_TRUE(dlg.AutoFillTRFFilesGrpBx->isEnabled());
    EXPECT_TRUE(dlg.m_AutoFillToVMR->isChecked());
    EXPECT_FALSE(dlg.m_AutoFillToACPC->isEnabled());
    EXPECT_FALSE(dlg.m_AutoFillToTAL->isEnabled());

    // "To VMR" fills the alignment files only and keeps the result.
    dlg.AutoFillBtn->click();
    // The scan only fills the found... members; the members used for the creation are set by the
    // Auto-Fill button, together with the visible fields.
    EXPECT_EQ(dlg.iaTRFFileName, dir.filePath("run1-TO-anat_IA.trf"));
    EXPECT_EQ(dlg.m_FMR2VMRTRFFile->text(), QStringLiteral("run1-TO-anat_IA.trf"));
    EXPECT_EQ(dlg.faTRFFileName, dir.filePath("run1_firstvol-TO-anat_FA.trf"));
    EXPECT_TRUE(dlg.m_FMR2VMRFineTuningTRFFile->isEnabled());
    EXPECT_TRUE(dlg.acpcTRFFileName.isEmpty());
    EXPECT_EQ(dlg.resultFileName, dir.filePath("run1.vtc"));
    EXPECT_TRUE(dlg.useIntensityThreshold);

    // Clear keeps the source and proposes the run's name again.
    dlg.m_ResultingVTCFile->setText("edited");
    dlg.ClearBtn->click();
    EXPECT_TRUE(dlg.iaTRFFileName.isEmpty() && dlg.faTRFFileName.isEmpty());
    EXPECT_TRUE(dlg.m_FMR2VMRTRFFile->text().isEmpty());
    EXPECT_FALSE(dlg.m_FMR2VMRFineTuningTRFFile->isEnabled());
    EXPECT_EQ(dlg.m_SourceFMRFile->text(), QStringLiteral("run1.fmr"));
    EXPECT_EQ(dlg.sourceFileName, run);
    // After Clear the proposal is the bare name run1.vtc, while choosing the source gave the full
    // path. The target name read below is bare for the same reason.
    EXPECT_EQ(dlg.resultFileName, QStringLiteral("run1.vtc"));
    EXPECT_EQ(dlg.m_ResultingVTCFile->text(), QStringLiteral("run1.vtc"));

    // An edited result name gets the extension in the proposal's folder.
    dlg.m_ResultingVTCFile->setText("mytc");
    EXPECT_EQ(dlg.targetFileName(), QStringLiteral("mytc.vtc"));
}

// Offers TRF files of a fitting and of an unfitting type to the three buttons. The rows share one
// dialog and build on each other, so they cannot be reordered freely.
TEST_F(CreateVTCDlgTest, TrfTypeQuestionsUseTheFileAloneAndLeaveTheDocumentAlone)
{
    chooseSource(touch("run1.fmr"));
    // The pair of type and step decides the question: 2, 0 is a VMR-VMR file, 1, 2 a fine-tuning
    // and 1, 1 an initial alignment. The contents count here, not the name endings.
    const QString vmrVmr = trf("anat-TO-other.trf", 2, 0);
    const QString fine = trf("run1-TO-anat_FA.trf", 1, 2);
    const QString initial = trf("run1-TO-anat_IA.trf", 1, 1);
    const struct {
        const char* name;
        QPushButton* button;
        QString file;
        bool answer;
        const char* question;   // empty: asks nothing
    } cases[] = {
        {"VMR-VMR as initial, No", dlg.BrowseFMR2VMRTRFFileBtn, vmrVmr, false, "VMR-TO-VMR alignment"},
        {"fine as initial, Yes", dlg.BrowseFMR2VMRTRFFileBtn, fine, true, "fine-tuning alignment transformation"},
        {"initial as fine, No", dlg.BrowseFMR2VMRFineTuningTRFFileBtn, initial, false, "an initial alignment"},
        {"initial as AC-PC, No", dlg.BrowseACPCTRFFileBtn, initial, false, "FMR-TO-VMR alignment"},
        {"VMR-VMR as AC-PC", dlg.BrowseACPCTRFFileBtn, vmrVmr, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        rec.fileAnswers.push_back(c.file);
        rec.answers.push_back(c.answer);
        // Copies are taken before the click, because the member is compared with its earlier value
        // when the answer is No.
        const QString iaBefore = dlg.iaTRFFileName, faBefore = dlg.faTRFFileName, acpcBefore = dlg.acpcTRFFileName;
        c.button->click();
        if (*c.question) {
            // This one is fatal, since the next two lines index the first message.
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_EQ(rec.messages[0].kind, MessageKind::Question);
            EXPECT_TRUE(rec.messages[0].text.contains(QString::fromLatin1(c.question)));
        } else {
            EXPECT_TRUE(rec.messages.empty());
        }
        const QString* member = c.button == dlg.BrowseFMR2VMRTRFFileBtn ? &dlg.iaTRFFileName
                                : c.button == dlg.BrowseACPCTRFFileBtn  ? &dlg.acpcTRFFileName
                                                                        : &dlg.faTRFFileName;
        const QString before = c.button == dlg.BrowseFMR2VMRTRFFileBtn ? iaBefore
                               : c.button == dlg.BrowseACPCTRFFileBtn  ? acpcBefore
                                                                       : faBefore;
        // Yes stores the chosen file in the member belonging to the button. No leaves the earlier
        // name, which is empty in the first row, as nothing had been chosen yet.
        EXPECT_EQ(*member, c.answer ? c.file : before);
        expectDocumentTransformationKept();
    }
    EXPECT_EQ(dlg.m_ACPCTRFFile->text(), QStringLiteral("anat-TO-other.trf"));
    // Taking the AC-PC file changes the proposed result from run1.vtc to run1_ACPC.vtc; the TAL
    // file below changes it again.
    EXPECT_EQ(dlg.resultFileName, QStringLiteral("run1_ACPC.vtc"));

    // A file the reader refuses is reported and not taken.
    rec.clear();
    QFile bad(dir.filePath("bad.trf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a transformation\n");
    // Closing flushes the text to disk, so the dialog reads the bad content and not an empty file.
    bad.close();
    rec.fileAnswers.push_back(bad.fileName());
    dlg.BrowseFMR2VMRTRFFileBtn->click();
    EXPECT_FALSE(rec.messages.empty());
    // The file accepted in the second row is still in place, so a failed read does not clear an
    // earlier choice either.
    EXPECT_EQ(dlg.iaTRFFileName, fine);
    expectDocumentTransformationKept();

    // A TAL file by hand: the TAL name and no threshold.
    rec.fileAnswers.push_back(touch("anat.tal"));
    // This button works here only because the last row of the table left an AC-PC file in the
    // dialog.
    dlg.BrowseTALFileBtn->click();
    EXPECT_EQ(dlg.talFileName, dir.filePath("anat.tal"));
    EXPECT_TRUE(dlg.m_TALFile->isEnabled());
    EXPECT_EQ(dlg.resultFileName, QStringLiteral("run1_TAL.vtc"));
    EXPECT_FALSE(dlg.useIntensityThreshold);
}

TEST(LinkVTCDlg, DetachEmptiesAndAcceptsAndBrowsePrefersTheReference)
{
    RecordingFeedback rec;
    LinkVTCDlg dlg(nullptr, "LinkVTCDlg", true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Link 3D Volume Time Course (VTC)"));
    EXPECT_FALSE(dlg.m_VTCFileName->isReadOnly());   // a typed name is linked by reference
    EXPECT_TRUE(dlg.OkBtn->isDefault());

    // In-memory access is preset so that the switch to the reference after a successful Browse can
    // be seen.
    dlg.setAccessMode(dlg.m_LoadVTCInMemory);
    dlg.m_VTCFileName->setText("/old/a.vtc");
    // No file answer has been queued at this point, which the recorder treats as a cancelled
    // chooser.
    dlg.BrowseBtn->click();   // cancelled chooser: nothing changes
    EXPECT_EQ(dlg.m_VTCFileName->text(), QStringLiteral("/old/a.vtc"));
    EXPECT_TRUE(dlg.m_LoadVTCInMemory->isChecked());
    rec.fileAnswers.push_back("/data/run1_TAL.vtc");
    dlg.BrowseBtn->click();
    EXPECT_EQ(rec.lastMessageText(), QString());
    EXPECT_EQ(dlg.m_VTCFileName->text(), QStringLiteral("/data/run1_TAL.vtc"));
    EXPECT_TRUE(dlg.m_ReferenceToVTC->isChecked());
    EXPECT_FALSE(dlg.m_LoadVTCInMemory->isChecked());
    // The two modes are one group.
    dlg.m_LoadVTCInMemory->click();
    EXPECT_FALSE(dlg.m_ReferenceToVTC->isChecked());

    dlg.show();
    dlg.DetachVTCBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.m_VTCFileName->text().isEmpty());
    // Detach leaves neither mode checked and no name, yet closes with Accepted. The caller can
    // therefore tell it from Cancel and recognise it by the missing mode.
    EXPECT_FALSE(dlg.m_ReferenceToVTC->isChecked());
    EXPECT_FALSE(dlg.m_LoadVTCInMemory->isChecked());
}

// Runs the opener three times on one linked document: cancelled, with an unreadable file, and
// without a mode. The first two must leave the link intact, as the last one needs something to
// detach.
TEST(LinkVTCDlg, OpenerDetachesOnOkWithoutModeAndKeepsTheLinkWhenTheFileFails)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    doc.LinkedVTCFile = "/data/old.vtc";
    doc.VTCNrOfVolumes = 4;
    doc.VTCData.assign(8, 1);

    // Cancel: nothing changes; the preset shows the data in memory.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<LinkVTCDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("LinkVTCDlg"));
        EXPECT_TRUE(d->m_LoadVTCInMemory->isChecked());
        EXPECT_EQ(d->m_VTCFileName->text(), QStringLiteral("/data/old.vtc"));
        d->CancelBtn->click();
    });
    // The call blocks until the handler has closed the dialog. False means that the document's
    // link was not changed.
    EXPECT_FALSE(linkVTCFileUsingDlg(doc, nullptr));
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(doc.VTCNrOfVolumes, 4);
    EXPECT_EQ(doc.VTCData.size(), 8u);

    // A file that cannot be read keeps the previous link and data, and the
    // dialog stays open with the name typed.
    bool keptOpen = false;
    // The flag is captured by reference because the dialog can only be inspected while it is open.
    // OK is handled within click(), so visibility can be read right after it, and the closing
    // Cancel is needed for the blocked call to return.
    const ModalCheck dialog2 = whenModalShows([&keptOpen](QWidget* w) {
        auto* d = qobject_cast<LinkVTCDlg*>(w);
        d->m_VTCFileName->setText("/nowhere/missing.vtc");
        d->OkBtn->click();
        keptOpen = d->isVisible() && d->m_VTCFileName->text() == QStringLiteral("/nowhere/missing.vtc");
        d->CancelBtn->click();
    });
    EXPECT_FALSE(linkVTCFileUsingDlg(doc, nullptr));
    EXPECT_TRUE(dialog2.ran());
    EXPECT_TRUE(keptOpen);
    EXPECT_FALSE(rec.messages.empty());
    EXPECT_EQ(doc.LinkedVTCFile, QStringLiteral("/data/old.vtc"));
    EXPECT_EQ(doc.VTCData.size(), 8u);

    // OK with a name but neither mode detaches.
    const ModalCheck dialog3 = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<LinkVTCDlg*>(w);
        // A null button clears both modes while the preset name stays in the field, so detaching
        // here follows from the missing mode and not from an empty name.
        d->setAccessMode(nullptr);
        d->OkBtn->click();
    });
    // Detaching counts as a change, so the opener returns true although no file was linked.
    EXPECT_TRUE(linkVTCFileUsingDlg(doc, nullptr));
    EXPECT_TRUE(dialog3.ran());
    EXPECT_TRUE(doc.LinkedVTCFile.isEmpty());
    EXPECT_EQ(doc.VTCNrOfVolumes, 0);
    EXPECT_TRUE(doc.VTCData.empty());
    EXPECT_FALSE(doc.VTCLinked);
}
