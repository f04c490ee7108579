// The FMR and DMR properties windows and their options dialogs offscreen:
// binding over two documents, edits and confirmations, links that fail to
// save, the buttons' document methods and a storage format conversion.
#include "preprocessing/dialogs/dmr_properties_dlg.h"
#include "preprocessing/dialogs/dmr_properties_options_dlg.h"
#include "preprocessing/dialogs/fmr_properties_dlg.h"
#include "preprocessing/dialogs/fmr_properties_options_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "tests/support/functional_project.h"
#include "tests/support/when_modal_shows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty string, so the contains() checks below fail on a
// missing project file instead of stopping the test. Latin-1 turns each byte into one character,
// so two reads can be compared without loss.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Every project gets the same dimensions, and the tests then overwrite the fields they need. No
// project file is on disk after this call: the first two tests check that none exists until a
// save.
void makeProject(CerebrixZnDoc& doc, const QTemporaryDir& dir, const QString& name, const char* type)
{
    describeProject(doc, dir.path(), name, QString::fromLatin1(type), {64, 64, 30, 12}, 2);
}

}  // namespace

// Two rounds bring back the first document after the second, so a value left over from the other
// one would show. The inter-slice times match neither quotient (2000 / 30 is not 50, 1500 / 30 is
// not 40), so a recalculation while the fields are filled would be caught at the end.
TEST(FMRPropertiesDlg, SwitchingDocumentsShowsEachAndChangesNeither)
{
    QTemporaryDir dir;
    CerebrixZnDoc a;
    CerebrixZnDoc b;
    makeProject(a, dir, "a", ".fmr");
    makeProject(b, dir, "b", ".fmr");
    a.TR = 2000;
    a.InterSliceTime = 50;   // not TR / NrOfSlices
    a.TimeResolutionVerified = true;
    a.VoxelResolutionVerified = true;
    a.InplaneResolutionX = 3.5f;
    b.TR = 1500;
    b.InterSliceTime = 40;
    // This text counts as no protocol: the field stays empty and the protocol buttons are
    // disabled, as checked for b below.
    b.protocolFileName = "<none>";
    a.protocolFileName = "a.prt";

    FMRPropertiesDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), " FMR Properties");
    for (int round = 0; round < 2; ++round) {
        dlg.doc = &a;
        // One document is shown through updateProperties() and the other through init(), so both
        // ways of filling the window must replace all that the other document left.
        dlg.updateProperties();
        EXPECT_EQ(dlg.m_SliceTimeCorrectionTR->text(), "2000");
        EXPECT_EQ(dlg.m_InterSliceTime->text(), "50");
        EXPECT_TRUE(dlg.m_TimeResolutionVerified->isChecked());
        EXPECT_EQ(dlg.m_InplaneVoxelSizeX->text(), "3.5");
        EXPECT_EQ(dlg.m_PRTFile->text(), "a.prt");
        EXPECT_TRUE(dlg.DetachPRTFileBtn->isEnabled());
        dlg.doc = &b;
        dlg.init();
        EXPECT_EQ(dlg.m_SliceTimeCorrectionTR->text(), "1500");
        EXPECT_TRUE(dlg.m_PRTFile->text().isEmpty());
        EXPECT_FALSE(dlg.DetachPRTFileBtn->isEnabled());
        EXPECT_FALSE(dlg.EditPRTBtn->isEnabled());
    }
    // Filling the fields ran no edit handler.
    EXPECT_FLOAT_EQ(a.InterSliceTime, 50.0f);
    EXPECT_TRUE(a.TimeResolutionVerified);
    EXPECT_TRUE(a.VoxelResolutionVerified);
    EXPECT_FLOAT_EQ(b.InterSliceTime, 40.0f);
    // Windows that are not there leave their buttons disabled.
    EXPECT_FALSE(dlg.POSInfoBtn->isEnabled());
    EXPECT_FALSE(dlg.EditLayoutBtn->isEnabled());

    // Unbound, every control does nothing.
    dlg.doc = nullptr;
    // setText() emits textChanged even when it is called from code, so the edit handler can run
    // here with no document bound. The document bound last must keep its TR, and no project file
    // may appear.
    dlg.m_SliceTimeCorrectionTR->setText("999");
    dlg.m_TimeResolutionVerified->click();
    EXPECT_FLOAT_EQ(b.TR, 1500.0f);
    EXPECT_FALSE(QFile::exists(b.FileName));
}

// An edit reaches the document at once but clears the matching verified flag. Ticking the box
// checks the entries, sets the flag and writes the project file.
TEST(FMRPropertiesDlg, EditsAreUnconfirmedUntilTheBoxIsTicked)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    makeProject(doc, dir, "run1", ".fmr");
    doc.TR = 3000;
    doc.TimeResolutionVerified = true;
    doc.VoxelResolutionVerified = true;
    FMRPropertiesDlg dlg;
    dlg.doc = &doc;
    dlg.init();

    dlg.m_SliceTimeCorrectionTR->setText("2000");
    // A TR edit also sets the inter-slice time: 2000 / 30 slices = 66.67, kept as the whole number
    // 66 in the field and in the document.
    EXPECT_EQ(dlg.m_InterSliceTime->text(), "66");
    EXPECT_FLOAT_EQ(doc.TR, 2000.0f);
    EXPECT_FLOAT_EQ(doc.InterSliceTime, 66.0f);
    EXPECT_FALSE(dlg.m_TimeResolutionVerified->isChecked());
    EXPECT_FALSE(doc.TimeResolutionVerified);   // a later save does not mark it verified
    dlg.m_InterSliceTime->setText("60");
    EXPECT_FLOAT_EQ(doc.InterSliceTime, 60.0f);

    // No number, or no time above 0, is not taken.
    dlg.m_SliceTimeCorrectionTR->setText("abc");
    EXPECT_FLOAT_EQ(doc.TR, 2000.0f);
    dlg.m_SliceTimeCorrectionTR->setText("0");
    EXPECT_FLOAT_EQ(doc.TR, 2000.0f);
    // The click first ticks the box, so a refusal has to untick it again. The document still holds
    // the valid 2000 here, which means the check goes by the refused 0 in the field.
    dlg.m_TimeResolutionVerified->click();
    EXPECT_FALSE(dlg.m_TimeResolutionVerified->isChecked());
    EXPECT_TRUE(rec.hasMessageContaining("TR must be a number above 0"));
    EXPECT_FALSE(QFile::exists(doc.FileName));

    // The refused 0 is still in the field, so a valid TR is entered again. The inter-slice time
    // has to follow it, because a TR edit replaces that time with its own quotient.
    dlg.m_SliceTimeCorrectionTR->setText("2000");
    dlg.m_InterSliceTime->setText("60");
    dlg.m_TimeResolutionVerified->click();
    EXPECT_TRUE(doc.TimeResolutionVerified);
    const QString file = readAll(doc.FileName);
    // The leading line break ties the match to a line that starts with TR, so a longer key ending
    // in the same letters does not count. The closing one keeps a value such as 20000 from
    // matching.
    EXPECT_TRUE(file.contains(QRegularExpression("\\nTR:\\s+2000\\n"))) << file.toStdString();
    EXPECT_TRUE(file.contains(QRegularExpression("InterSliceTime:\\s+60\\n")));
    EXPECT_TRUE(file.contains(QRegularExpression("TimeResolutionVerified:\\s+1")));

    // Voxel sizes: the first keystroke unticks; the click confirms and keeps the position block equal.
    dlg.m_InplaneVoxelSizeX->setText("3.5");
    EXPECT_FALSE(dlg.m_VoxelResolutionVerified->isChecked());
    EXPECT_FALSE(doc.VoxelResolutionVerified);
    dlg.m_SliceThickness->setText("4");
    dlg.m_GapThickness->setText("0.5");
    dlg.m_VoxelResolutionVerified->click();
    EXPECT_TRUE(doc.VoxelResolutionVerified);
    // The slice distance is thickness plus gap: 4 + 0.5 = 4.5.
    EXPECT_FLOAT_EQ(doc.SliceDistance, 4.5f);
    EXPECT_FLOAT_EQ(doc.FunctionalPosition.GapThickness, 0.5f);
    EXPECT_TRUE(readAll(doc.FileName).contains(QRegularExpression("InplaneResolutionX:\\s+3.5")));
}

// Browsing and detaching change the link and then save the project. When the save fails, the
// document must go back to the link it had, so that memory and disk agree.
TEST(FMRPropertiesDlg, LinksKeepTheOldNameWhenTheProjectCannotBeWritten)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    makeProject(doc, dir, "run1", ".fmr");
    FMRPropertiesDlg dlg;
    dlg.doc = &doc;
    dlg.init();

    // In the project folder: the bare name is stored (the AMR itself is missing: its load reports).
    rec.fileAnswers = {doc.ProjectFolder + "anat.amr"};
    dlg.BrowseAMRFileBtn->click();
    EXPECT_EQ(doc.LoadAMRFile, "anat.amr");
    EXPECT_TRUE(readAll(doc.FileName).contains("\"anat.amr\""));
    QTemporaryDir other;
    // A file outside the project folder is stored with its full path, not with the bare name.
    rec.fileAnswers = {other.filePath("anat.amr")};
    dlg.BrowseAMRFileBtn->click();
    EXPECT_EQ(doc.LoadAMRFile, other.filePath("anat.amr"));

    // A project file that cannot be written restores the links.
    const QString linked = doc.LoadAMRFile;
    // The folder "missing" is never created, so opening the project file for writing fails.
    // ProjectFolder is left alone, so the file answers below still lie in the project folder.
    doc.FileName = dir.filePath("missing/run1.fmr");
    // Drops the messages of the earlier loads, so the check below can only find the one from the
    // failed save.
    rec.clear();
    rec.fileAnswers = {doc.ProjectFolder + "other.amr"};
    dlg.BrowseAMRFileBtn->click();
    EXPECT_EQ(doc.LoadAMRFile, linked);
    EXPECT_TRUE(rec.hasMessageContaining("Can not open FMR file"));
    // Detaching the AMR saves too, so it fails in the same way and the link comes back.
    dlg.DetachAMRFileBtn->click();
    EXPECT_EQ(doc.LoadAMRFile, linked);
    doc.protocolFileName = "old.prt";
    rec.fileAnswers = {doc.ProjectFolder + "new.prt"};
    dlg.BrowsePRTFileBtn->click();
    EXPECT_EQ(doc.protocolFileName, "old.prt");

    // Detaching the protocol changes the document only.
    dlg.updateProperties();
    dlg.DetachPRTFileBtn->click();
    EXPECT_TRUE(dlg.m_PRTFile->text().isEmpty());
    EXPECT_FALSE(dlg.DetachPRTFileBtn->isEnabled());
    EXPECT_TRUE(doc.protocolFileName.isEmpty());
}

// Linking another protocol over the document's changed one asks what the
// close asks about it; Cancel keeps the link, the protocol and the project file.
TEST(FMRPropertiesDlg, LinkingAProtocolOverAChangedOneAsksFirst)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    makeProject(doc, dir, "run1", ".fmr");
    PrtProtocol houses;
    houses.conditions = {ProtocolCondition{QStringLiteral("Houses"), 1, {3}, {7}}};
    QString why;
    ASSERT_TRUE(writePrtFile(dir.filePath("houses.prt"), houses, why)) << why.toStdString();
    doc.protocolFileName = QStringLiteral("old.prt");
    // Changes the protocol in memory only. The ASSERT below makes sure that the document counts it
    // as unsaved, since the question depends on that.
    addIntervalAndAllocMem(doc, getConditionIndex(doc, QStringLiteral("Faces")), 1, 5);
    doc.nrOfConditions = 1;
    ASSERT_TRUE(hasUnsavedProtocol(doc));
    // Nothing has saved the project yet, so this is the empty text of a file that is not there,
    // and Cancel must not create one.
    const QString project = readAll(doc.FileName);
    FMRPropertiesDlg dlg;
    dlg.doc = &doc;
    dlg.init();
    // Cancel has to come first: it leaves the changed "Faces" protocol in place for the second
    // pass, while Discard replaces it.
    for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
        SCOPED_TRACE(answer == SaveChoice::Cancel ? "cancel" : "discard");
        rec.clear();
        rec.saveChoices = {answer};
        rec.fileAnswers = {dir.filePath("houses.prt")};
        dlg.BrowsePRTFileBtn->click();
        // Exactly one message means that the question was asked once and that loading the new
        // protocol reported nothing. It is an ASSERT because the next lines index the list.
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, MessageKind::SaveDiscardCancel);
        EXPECT_TRUE(rec.messages[0].text.startsWith("The stimulation protocol of")) << rec.messages[0].text.toStdString();
        // One condition is right for both answers: after Discard, "Houses" replaces "Faces" and is
        // not added to it.
        ASSERT_EQ(doc.conditions.size(), 1u);
        if (answer == SaveChoice::Cancel) {
            EXPECT_EQ(doc.protocolFileName, "old.prt");
            EXPECT_EQ(doc.conditions[0].name, "Faces");
            EXPECT_EQ(readAll(doc.FileName), project);
        } else {
            EXPECT_TRUE(doc.protocolFileName.endsWith("houses.prt")) << doc.protocolFileName.toStdString();
            EXPECT_EQ(doc.conditions[0].name, "Houses");
            EXPECT_EQ(doc.conditions[0].from, std::vector<int>{3});
        }
    }
}

// The document actions are replaced by functions that only record their arguments, so no slice
// data is needed. The joined list at the end checks the calls, their arguments and their order
// together.
TEST(FMRPropertiesOptionsDlg, EachButtonCallsItsDocumentMethod)
{
    CerebrixZnDoc doc;
    doc.Prefix = "run1-";
    doc.DataStorageFormat = 1;
    QStringList calls;
    // Gives each action a new dialog with the default choices, so no option clicked for one action
    // carries over to the next. Assigning the result to dlg deletes the dialog before it.
    auto open = [&]() {
        auto* dlg = new FMRPropertiesOptionsDlg;
        dlg->bind(&doc);
        // This must be a reference: with a copy, the buttons would still call the dialog's own
        // actions.
        FMRProjectFileActions& a = dlg->actions;
        a.changeSTCPrefix = [&](CerebrixZnDoc&, const QString& p) { calls << "prefix " + p; return true; };
        a.reverseSliceOrder = [&](CerebrixZnDoc&) { calls << "reverse"; return true; };
        a.uninterleaveSliceOrder = [&](CerebrixZnDoc&) { calls << "uninterleave"; return true; };
        // The bool is recorded as 1 or 0, so the vertical flip below appears as "flip 0".
        a.flipSlices = [&](CerebrixZnDoc&, bool h) { calls << QString("flip %1").arg(h); return true; };
        a.rotateSlices = [&](CerebrixZnDoc&, int d) { calls << QString("rotate %1").arg(d); return true; };
        a.shiftSlices = [&](CerebrixZnDoc&, int n, bool h, bool c) {
            calls << QString("shift %1 %2 %3").arg(n).arg(h).arg(c);
            return true;
        };
        return std::unique_ptr<FMRPropertiesOptionsDlg>(dlg);
    };
    auto dlg = open();
    EXPECT_EQ(dlg->STCStorageFormatEd->text(), "1");
    EXPECT_EQ(dlg->NewSTCPrefixEd->text(), "run1-");
    EXPECT_TRUE(dlg->ReverseSliceOrderOp->isChecked());
    EXPECT_TRUE(dlg->FlipHorizontallyOp->isChecked());
    EXPECT_TRUE(dlg->ShiftXOp->isChecked());
    EXPECT_TRUE(dlg->CyclicShiftModeOp->isChecked());
    EXPECT_EQ(dlg->NrOfShiftPixelsSpinBox->value(), 1);
    EXPECT_EQ(dlg->AngleCmBx->currentText(), "90");

    dlg->ChangeSTCPrefixBtn->click();   // the same prefix: nothing to rename
    dlg->NewSTCPrefixEd->clear();
    dlg->ChangeSTCPrefixBtn->click();   // empty: nothing
    dlg->NewSTCPrefixEd->setText("r1-");
    dlg->ChangeSTCPrefixBtn->click();
    dlg = open();
    dlg->UnInterleaveOp->click();
    dlg->ModifySliceOrderBtn->click();
    dlg = open();
    // Reversing is the preselected option, so this click needs no choice before it.
    dlg->ModifySliceOrderBtn->click();
    dlg = open();
    dlg->FlipVerticallyOp->click();
    dlg->FlipBtn->click();
    dlg = open();
    // The list starts at 90, and index 2 is the entry for 270 degrees.
    dlg->AngleCmBx->setCurrentIndex(2);
    dlg->RotateBtn->click();
    dlg = open();
    dlg->ShiftYOp->click();
    // Cyclic mode is ticked at the start, so this click turns it off. With the Y direction chosen
    // as well, both flags are recorded as 0.
    dlg->CyclicShiftModeOp->click();
    dlg->NrOfShiftPixelsSpinBox->setValue(-3);
    dlg->ShiftBtn->click();
    dlg->ShiftBtn->click();   // the dialog stays for another shift
    EXPECT_EQ(calls.join('|'), "prefix r1-|uninterleave|reverse|flip 0|rotate 270|shift -3 0 0|shift -3 0 0");
}

TEST(DMRPropertiesDlg, ConversionIsShownAndNamedInTheFileOnDisk)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    makeProject(doc, dir, "dwi", ".dmr");
    // Replaces the size set by makeProject with a tiny one that matches the data file written
    // below.
    doc.NrOfSlices = 2;
    doc.NrOfVolumes = 3;
    doc.ResolutionX = 4;
    doc.ResolutionY = 3;
    doc.DataStorageFormat = 3;
    doc.TE = 80;
    doc.DisplayVolume = 0;
    {
        // The inner block closes the file at its end, so all bytes are on disk before the
        // conversion needs them.
        QFile data(doc.ProjectFolder + "dwi.dwi");
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        // 4 x 3 pixels, 2 slices, 3 volumes and 2 bytes per value make 144 bytes. The size has to
        // follow the dimensions set above.
        data.write(QByteArray(4 * 3 * 2 * 3 * 2, '\1'));
    }
    ASSERT_NE(doc.saveDMRFile(), 0);

    DMRPropertiesDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), " DMR Properties");
    dlg.doc = &doc;
    dlg.init();
    EXPECT_EQ(dlg.DWIStorageFormatEd->text(), "3");
    EXPECT_EQ(dlg.TEEd->text(), "80");
    EXPECT_FALSE(dlg.GradientsTableBtn->isEnabled());   // no diffusion volumes dialog here

    // TE edits keep the time box and reach the document at once.
    dlg.m_TimeResolutionVerified->setChecked(true);
    dlg.TEEd->setText("75");
    EXPECT_TRUE(dlg.m_TimeResolutionVerified->isChecked());
    EXPECT_FLOAT_EQ(doc.TE, 75.0f);

    // Has to be set up before the click on the options button, because that click does not return
    // while the modal dialog is open. A failed ASSERT leaves only this function, and ran() below
    // shows that it was reached at all.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* options = qobject_cast<DMRPropertiesOptionsDlg*>(w);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->objectName(), "DMRPropertiesOptionsDlg");
        EXPECT_EQ(options->NewDWIStorageFormatSpBx->value(), 4);
        EXPECT_EQ(options->NewDWIPrefixEd->text(), "dwi");
        options->ConvertToStorageFormatBtn->click();
    });
    dlg.OptionsBtn->click();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(doc.DataStorageFormat, 4);
    EXPECT_EQ(dlg.DWIStorageFormatEd->text(), "4");
    // Read back from disk, because the conversion must rewrite the project file as well as the
    // document and the field.
    EXPECT_TRUE(readAll(doc.FileName).contains(QRegularExpression("DataStorageFormat:\\s+4")));

    // Detaching a protocol in the options disables its buttons and writes nothing.
    doc.protocolFileName = "dwi.prt";
    DMRPropertiesOptionsDlg options;
    options.bind(&doc);
    EXPECT_EQ(options.PRTFileEd->text(), "dwi.prt");
    // The dialog proposes the other format: 4 while the document was in format 3, and 3 now that
    // it is in format 4.
    EXPECT_EQ(options.NewDWIStorageFormatSpBx->value(), 3);
    const QString before = readAll(doc.FileName);
    options.DetachPRTFileBtn->click();
    EXPECT_FALSE(options.DetachPRTFileBtn->isEnabled());
    EXPECT_FALSE(options.EditPRTBtn->isEnabled());
    EXPECT_EQ(readAll(doc.FileName), before);
}
