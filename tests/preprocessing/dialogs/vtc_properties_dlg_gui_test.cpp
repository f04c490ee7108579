// The VTC properties dialog over a document with a linked VTC: what it shows,
// the mirror, Save and Save As through the command, refused values and the
// protocol chooser.
#include "preprocessing/dialogs/vtc_properties_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/when_modal_shows.h"
#include "protocols/prt_file.h"
#include "spatial/vtc_file.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {


// An anatomical document with a 3-volume VTC in memory whose header box is
// 10, 20, 30, 40, 50, 60 at resolution 2 (5 x 5 x 5 voxels).
struct VTCDocument
{
    // Each fixture gets its own folder, deleted with everything in it when the fixture goes out of
    // scope. Declared before doc, it is destroyed after it.
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    VTCDocument()
    {
        doc.TypeExtension = QStringLiteral(".vmr");
        // QTemporaryDir::path() ends without a slash, so one is added to make a folder prefix that
        // file names can follow directly.
        doc.ProjectFolder = dir.path() + QLatin1Char('/');
        doc.VTCNrOfVolumes = 3;
        doc.VTCResolution = 2;
        doc.VTCXStart = 10, doc.VTCXEnd = 20, doc.VTCYStart = 30, doc.VTCYEnd = 40;
        doc.VTCZStart = 50, doc.VTCZEnd = 60;
        // Each axis spans 10 units at resolution 2, so 5 voxels; 3 volumes of 125 voxels make 375
        // values.
        doc.VTCData.resize(3 * 5 * 5 * 5);
        // The values run from 100 to 474 without repeats, so a value that lands in the wrong place
        // shows up in a comparison.
        std::iota(doc.VTCData.begin(), doc.VTCData.end(), std::uint16_t(100));
        // Only the name is set. No run1.vtc is written, so the tests work from the data in memory.
        doc.LinkedVTCFile = dir.filePath(QStringLiteral("run1.vtc"));
        doc.VTCSourceFMR = QStringLiteral("run1.fmr");
        doc.TR = 2000.0f;
        doc.HemoDelay = 250;   // beyond the spin box
        doc.HemoDelta = 2.5f;
        doc.HemoTau = 1.25f;
        doc.SegmentSize = 12;
        doc.SegmentOffset = 3;
    }
};

TEST(VTCPropertiesDlg, ShowsTheHeaderWithTheBoxInDisplayOrder)
{
    VTCDocument f;
    f.doc.VTCBoxIsCreationBox = true;
    VTCPropertiesDlg dlg;
    dlg.fillFromDocument(f.doc);
    // The axes are permuted between document and display: the X fields show VTCZ (50 to 60), the Y
    // fields VTCX (10 to 20) and the Z fields VTCY (30 to 40).
    const std::pair<QLineEdit*, const char*> shown[] = {
        {dlg.m_BoundingBoxXStart, "50"}, {dlg.m_BoundingBoxXEnd, "60"}, {dlg.m_BoundingBoxYStart, "10"},
        {dlg.m_BoundingBoxYEnd, "20"},   {dlg.m_BoundingBoxZStart, "30"}, {dlg.m_BoundingBoxZEnd, "40"},
        {dlg.m_VoxelResolution, "2x2x2"}, {dlg.m_VTCInTALSpace, "YES"},   {dlg.m_TR, "2000"},
        {dlg.m_HRFDelta, "2.5"},          {dlg.m_HRFTau, "1.25"},         {dlg.m_SegmentationSize, "12"},
        {dlg.m_SegmentationOffset, "3"},  {dlg.m_NrOfVolumes, "3"},       {dlg.m_VTCWasBuildFromFMR, "run1.fmr"},
        {dlg.m_LinkedProtocolFileName, "<none>"},
    };
    for (const auto& [field, text] : shown)
        EXPECT_EQ(field->text(), QLatin1String(text)) << field->objectName().toStdString();
    EXPECT_EQ(dlg.m_ShiftPredsValue->value(), 99);   // the nearer bound
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" VTC Properties"));
    EXPECT_EQ(dlg.SaveVTCBtn->text(), QStringLiteral("&Save"));
}

TEST(VTCPropertiesDlg, TwoFlipsRestoreTheData)
{
    VTCDocument f;
    // The mirror changes the document's data in place, so the comparison needs a copy taken before
    // the first click.
    const auto original = f.doc.VTCData;
    VTCPropertiesDlg dlg;
    dlg.document = &f.doc;
    dlg.FlipXAxisBtn->click();
    // An X plane holds 375 / 5 = 75 values. After one flip the first value comes from index 375 -
    // 75 = 300, so it changes from 100 to 400.
    EXPECT_NE(f.doc.VTCData, original);
    // The first X plane (slowest axis) now holds what the last one held.
    EXPECT_EQ(f.doc.VTCData.front(), original[original.size() - original.size() / 5]);
    dlg.FlipXAxisBtn->click();
    EXPECT_EQ(f.doc.VTCData, original);
}

TEST(VTCPropertiesDlg, SaveRefusesValuesTheHeaderCannotTake)
{
    RecordingFeedback rec;
    VTCDocument f;
    struct Case
    {
        // A pointer to member lets the table name a field before a dialog exists; each pass of the
        // loop applies it to a fresh dialog.
        QLineEdit* VTCPropertiesDlg::*field;
        const char* text;
        const char* reason;
    } cases[] = {
        {&VTCPropertiesDlg::m_TR, "fast", "TR"},        {&VTCPropertiesDlg::m_TR, "0", "TR"},
        {&VTCPropertiesDlg::m_TR, "-2000", "TR"},       {&VTCPropertiesDlg::m_HRFDelta, "x", "Delta"},
        {&VTCPropertiesDlg::m_HRFTau, "", "Tau"},        {&VTCPropertiesDlg::m_SegmentationSize, "ten", "segment"},
        {&VTCPropertiesDlg::m_SegmentationOffset, "1.5", "segment"},
    };
    for (const Case& c : cases) {
        // The recorder is shared by all cases. Without clearing it, the count of one message below
        // would fail from the second case on.
        rec.clear();
        VTCPropertiesDlg dlg;
        dlg.document = &f.doc;
        // Fills the other fields with acceptable values, so that the one overwritten next is the
        // only cause for a refusal.
        dlg.fillFromDocument(f.doc);
        (dlg.*(c.field))->setText(QLatin1String(c.text));
        // The dialog must be shown first: one that was never shown is not visible either, and the
        // check after the click could not tell a refusal from a close.
        dlg.show();
        dlg.SaveVTCBtn->click();
        EXPECT_TRUE(dlg.isVisible()) << c.text;
        ASSERT_EQ(rec.messages.size(), 1u) << c.text;
        EXPECT_TRUE(rec.messages[0].text.contains(QLatin1String(c.reason))) << rec.messages[0].text.toStdString();
        rec.fileAnswers = {f.dir.filePath("other")};
        dlg.SaveVTCAsBtn->click();   // Save As refuses before asking for a name
        // The queued answer is still there, which shows that no file name was requested.
        EXPECT_EQ(rec.fileAnswers.size(), 1u);
        EXPECT_TRUE(dlg.saveAsFileName.isEmpty());
        QString why;
        EXPECT_FALSE(dlg.valuesToDocument(f.doc, why));
        // The document is shared by all cases, so a refused value written here would also reach
        // the dialogs of the following ones.
        EXPECT_EQ(f.doc.TR, 2000.0f);
    }
}

TEST(VTCPropertiesCommand, RefusesDocumentsWithoutALinkedVTC)
{
    RecordingFeedback rec;
    EXPECT_FALSE(runVTCPropertiesCommand(nullptr, nullptr));
    EXPECT_TRUE(rec.hasMessageContaining("INFO: No VMR/VTC project selected."));
    VTCDocument f;
    f.doc.TypeExtension = QStringLiteral(".fmr");
    EXPECT_FALSE(runVTCPropertiesCommand(nullptr, &f.doc));
    // The recorder is not cleared in between: one message came from the null document, the second
    // from the .fmr type.
    EXPECT_EQ(rec.messages.size(), 2u);
    f.doc.TypeExtension = QStringLiteral(".vmr");
    // Zero volumes count as no linked VTC, even though LinkedVTCFile still holds a name.
    f.doc.VTCNrOfVolumes = 0;
    EXPECT_FALSE(runVTCPropertiesCommand(nullptr, &f.doc));
    EXPECT_TRUE(rec.lastMessageText().contains("INFO: No VTC file linked to VMR project."));
    EXPECT_TRUE(rec.statusTexts.last().contains("Inspect and modify properties of linked VTC file"));
}

TEST(VTCPropertiesCommand, SaveAsWritesTheEditedHeaderUnderTheNewName)
{
    RecordingFeedback rec;
    VTCDocument f;
    const auto original = f.doc.VTCData;
    // Registered before the command runs, because the command blocks in its modal dialog and the
    // edits have to happen while it is open.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<VTCPropertiesDlg*>(w);
        // Inside the lambda a failed ASSERT leaves only the lambda, not the test.
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("VTCPropertiesDlg"));
        dlg->m_TR->setText("2500");
        dlg->m_HRFTau->setText("1.5");
        dlg->m_SegmentationSize->setText("20");
        dlg->FlipXAxisBtn->click();
        dlg->FlipXAxisBtn->click();
        // The name has no extension; the command is expected to add .vtc.
        rec.fileAnswers = {f.dir.filePath("run2")};
        dlg->SaveVTCAsBtn->click();
    });
    ASSERT_TRUE(runVTCPropertiesCommand(nullptr, &f.doc));
    // Without this check, a callback that was never called would skip its expectations silently.
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(f.doc.LinkedVTCFile, f.dir.filePath("run2.vtc"));
    EXPECT_EQ(QDir::currentPath(), f.dir.path());
    VtcFileRecord written;
    QString why;
    ASSERT_TRUE(readVtcFile(f.dir.filePath("run2.vtc"), false, true, written, why)) << why.toStdString();
    EXPECT_EQ(written.TR, 2500.0f);
    EXPECT_EQ(written.HemoTau, 1.5f);
    EXPECT_EQ(written.SegmentSize, 20);
    // Nobody edited this field: the document's 250 was limited to 99 when the dialog was filled,
    // and saving writes the limited value.
    EXPECT_EQ(written.HemoDelay, 99);
    EXPECT_EQ(written.Data, original);   // flipped twice: as before
    EXPECT_EQ(f.doc.VTCHeaderSize, int(written.HeaderSize));
    EXPECT_FALSE(QFileInfo::exists(f.dir.filePath("run1.vtc")));

    // A name with the extension in capitals stays as chosen.
    const ModalCheck dialog2 = whenModalShows([&](QWidget* w) {
        rec.fileAnswers = {f.dir.filePath("run3.VTC")};
        qobject_cast<VTCPropertiesDlg*>(w)->SaveVTCAsBtn->click();
    });
    ASSERT_TRUE(runVTCPropertiesCommand(nullptr, &f.doc));
    EXPECT_TRUE(dialog2.ran());
    EXPECT_EQ(f.doc.LinkedVTCFile, f.dir.filePath("run3.VTC"));
}

TEST(VTCPropertiesCommand, DeclinedOverwriteKeepsTheDialogAndQuitWritesNothing)
{
    RecordingFeedback rec;
    VTCDocument f;
    QFile existing(f.dir.filePath("run2.vtc"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // Three bytes are enough to detect an overwrite by the file size at the end.
    existing.write("old");
    existing.close();
    bool stillOpen = false;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<VTCPropertiesDlg*>(w);
        dlg->m_TR->setText("1000");
        rec.fileAnswers = {f.dir.filePath("run2.vtc")};
        // Answers the overwrite question with no.
        rec.answers = {false};
        dlg->SaveVTCAsBtn->click();
        // Recorded while the dialog is open, since it cannot be inspected after the command
        // returns.
        stillOpen = dlg->isVisible() && dlg->saveAsFileName.isEmpty();
        // Ends the modal dialog; the declined Save As left it open, and the command would not
        // return.
        dlg->QuitBtn->click();
    });
    EXPECT_FALSE(runVTCPropertiesCommand(nullptr, &f.doc));
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(rec.hasMessageContaining("already exists"));
    // The typed 1000 stayed in the dialog's field and never reached the document.
    EXPECT_EQ(f.doc.TR, 2000.0f);
    EXPECT_EQ(f.doc.LinkedVTCFile, f.dir.filePath("run1.vtc"));
    EXPECT_EQ(QFileInfo(f.dir.filePath("run2.vtc")).size(), 3);
}

TEST(VTCPropertiesDlg, ProtocolNameIsCutOnlyInsideTheProjectFolder)
{
    RecordingFeedback rec;
    VTCDocument f;
    QTemporaryDir elsewhere;
    // Both files have the same name, so only the folder decides whether the path is shortened.
    const QString inside = f.dir.filePath("task.prt");
    const QString outside = elsewhere.filePath("task.prt");
    QString why;
    ASSERT_TRUE(writePrtFile(inside, PrtProtocol{}, why)) << why.toStdString();
    ASSERT_TRUE(writePrtFile(outside, PrtProtocol{}, why)) << why.toStdString();
    VTCPropertiesDlg dlg;
    dlg.document = &f.doc;
    dlg.fillFromDocument(f.doc);
    rec.fileAnswers = {inside};
    dlg.BrowseProtocolBtn->click();
    EXPECT_EQ(dlg.m_LinkedProtocolFileName->text(), QStringLiteral("task.prt"));
    // The chooser writes to the document at once, without a click on Save.
    EXPECT_EQ(f.doc.protocolFileName, QStringLiteral("task.prt"));
    rec.fileAnswers = {outside};
    dlg.BrowseProtocolBtn->click();
    EXPECT_EQ(dlg.m_LinkedProtocolFileName->text(), outside);
    EXPECT_EQ(f.doc.protocolFileName, outside);
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    rec.fileAnswers = {QString()};   // cancelled: nothing changes
    dlg.BrowseProtocolBtn->click();
    EXPECT_EQ(f.doc.protocolFileName, outside);
}

}  // namespace
