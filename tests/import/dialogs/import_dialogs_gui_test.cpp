// The ANALYZE export, DICOM renaming and DICOM export dialogs: their forms,
// the choosers' results and what the openers hand back.
#include "import/dialogs/dicom_export_dlg.h"
#include "import/dialogs/export_to_analyze_dlg.h"
#include "import/dialogs/rename_dicom_files_dlg.h"

#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {


// Drives the dialogs through their own widgets, without a user. RecordingFeedback answers the file
// choosers from the queue in fileAnswers and collects messages and status texts for the checks.
// Some tests click on a dialog object directly; the openers and the export command run a modal
// dialog instead, so the callback that operates it has to be registered before the call.
// Afterwards ran() shows that the callback was reached, as its own checks would otherwise be
// skipped unnoticed.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST(ImportDialogForms, TitlesNamesAndLanguageChange)
{
    struct Case
    {
        // Hands over a new form that the caller owns; the loop puts it into a unique_ptr, so each
        // form is gone before the next is made.
        std::function<QDialog*()> make;
        const char* className;
        const char* title;
    } cases[] = {
        {[] { return new ExportToAnalyzeDlgBase; }, "ExportToAnalyzeDlgBase", "Export to ANALYZE File Format"},
        {[] { return new RenameDicomFilesDlgBase; }, "RenameDicomFilesDlgBase", "Rename DICOM Files"},
        {[] { return new DicomExportDlgBase; }, "DicomExportDlgBase", " DICOM Export"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dlg(c.make());
        EXPECT_EQ(dlg->objectName(), QLatin1String(c.className));
        EXPECT_EQ(dlg->windowTitle(), QLatin1String(c.title));
        // Overwrites the title so that the check after languageChange can only pass if that slot
        // sets the text again.
        dlg->setWindowTitle("x");
        // Called by name through Qt's meta-object system, so languageChange has to remain a slot
        // or invokable method. Renaming it would still compile and only fail here.
        QMetaObject::invokeMethod(dlg.get(), "languageChange");
        EXPECT_EQ(dlg->windowTitle(), QLatin1String(c.title));
    }
    ExportToAnalyzeDlgBase analyze;
    EXPECT_EQ(analyze.CerebrixFileGrpBx->title(), QStringLiteral("Export Cerebrix data  (VMR, FMR, VTC, VMP)"));
    EXPECT_EQ(analyze.AnalyzeExtLbl->text(), QStringLiteral(".hdr / .img"));
    RenameDicomFilesDlgBase rename;
    EXPECT_TRUE(rename.m_SelectedFolder->isReadOnly());
    EXPECT_FALSE(rename.textLabel2->wordWrap());
    DicomExportDlgBase dicom;
    EXPECT_EQ(dicom.ExportBtn->text(), QStringLiteral("&Export"));
    EXPECT_EQ(dicom.CancelBtn->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
    EXPECT_TRUE(dicom.m_FirstDicomFile->isReadOnly());
    EXPECT_TRUE(dicom.textEdit1->toPlainText().contains(QLatin1String("appear white")));
}

TEST(ExportToAnalyzeDlg, AcceptsTheFourKindsInAnyCase)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    // The suffix is upper case and the content is no real VTC, so the choice has to be accepted by
    // its name.
    const QString vtc = writeFile(dir, "run1.VTC", "x");
    ExportToAnalyzeDlg dlg(nullptr, "ExportToAnalyzeDlg", true);
    // isHidden is used because the dialog is never shown: isVisible would be false for every
    // child, whether or not it had been hidden on purpose.
    EXPECT_TRUE(dlg.SaveVMPInFullVMRSpace->isHidden());
    // One answer for each Browse click below, taken in this order.
    rec.fileAnswers = {vtc, dir.filePath("notes.txt")};
    dlg.BrowseFileBtn->click();
    EXPECT_EQ(dlg.m_CXFile->text(), QStringLiteral("run1.VTC"));
    // The field shows only the file name; the full path is kept in the tooltip and in
    // sourceFilePath.
    EXPECT_EQ(dlg.m_CXFile->toolTip(), vtc);
    EXPECT_EQ(dlg.sourceFilePath, vtc);
    EXPECT_EQ(dlg.m_AnalyzeFileName->text(), QStringLiteral("run1"));
    EXPECT_TRUE(rec.messages.empty());

    dlg.BrowseFileBtn->click();   // another kind: refused, earlier choice kept
    EXPECT_TRUE(rec.hasMessageContaining("INFO: Only \"VMR\", \"FMR\", \"VTC\" and \"VMP\" files supported."));
    EXPECT_EQ(dlg.sourceFilePath, vtc);
    EXPECT_EQ(dlg.m_AnalyzeFileName->text(), QStringLiteral("run1"));
    EXPECT_TRUE(dlg.SaveVMPInFullVMRSpace->isHidden());
}

TEST(ExportToAnalyzeDlg, AnatomicalResolutionMapsOfferTheFullVMRSpace)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    // The length is given because the data contain zero bytes; without it QByteArray would stop at
    // the first one. The same holds for the four bytes below.
    const QByteArray magic("\xD4\xC3\xB2\xA1\x06\x00", 6);   // native-resolution layout
    const QString native = writeFile(dir, "native.vmp", magic);
    const QString anatomical = writeFile(dir, "anat.vmp", QByteArray("\x05\x00\x01\x00", 4));
    ExportToAnalyzeDlg dlg;
    rec.fileAnswers = {native};
    dlg.BrowseFileBtn->click();
    EXPECT_TRUE(dlg.SaveVMPInFullVMRSpace->isHidden());
    // The same dialog is used again, so the check box has to follow each new choice and not just
    // the first.
    rec.fileAnswers = {anatomical};
    dlg.BrowseFileBtn->click();
    EXPECT_FALSE(dlg.SaveVMPInFullVMRSpace->isHidden());
    EXPECT_TRUE(dlg.SaveVMPInFullVMRSpace->isChecked());
    EXPECT_EQ(dlg.m_AnalyzeFileName->text(), QStringLiteral("anat"));
}

TEST(ExportToAnalyzeOpener, HandsBackTheChoiceOnlyWithAName)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    const QString vmr = writeFile(dir, "brain.vmr", "x");
    // Runs one complete dialog: picks the VMR, sets the given name, presses Export and returns
    // what the opener hands back.
    auto pick = [&](const char* name) {
        const ModalCheck dialog = whenModalShows([&, name](QWidget* w) {
            auto* dlg = qobject_cast<ExportToAnalyzeDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->objectName(), QStringLiteral("ExportToAnalyzeDlg"));
            rec.fileAnswers = {vmr};
            dlg->BrowseFileBtn->click();
            // Has to come after Browse, which writes the stem "brain" into this field and would
            // replace a name set earlier.
            dlg->m_AnalyzeFileName->setText(QLatin1String(name));
            dlg->ExportBtn->click();
        });
        auto request = openExportToAnalyzeDlg(nullptr);
        EXPECT_TRUE(dialog.ran());
        return request;
    };
    const auto request = pick("brain_ana");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->sourceFile, vmr);
    EXPECT_EQ(request->analyzeName, QStringLiteral("brain_ana"));
    EXPECT_FALSE(request->fullVMRSpace);
    // The source file is chosen here too, so the empty name alone is what leaves the caller
    // without a request.
    EXPECT_FALSE(pick("").has_value());
}

TEST(RenameDicomFilesDlg, GoWaitsForAFolderShownWithItsSlash)
{
    RecordingFeedback rec;
    RenameDicomFilesDlg dlg;
    EXPECT_FALSE(dlg.GoBtn->isEnabled());
    rec.fileAnswers = {QString()};   // cancelled chooser
    dlg.SelectFolderBtn->click();
    EXPECT_FALSE(dlg.GoBtn->isEnabled());
    EXPECT_TRUE(dlg.m_SelectedFolder->text().isEmpty());
    dlg.accept();   // even when called directly, an empty folder is refused
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    struct Case
    {
        const char* chosen;
        const char* shown;
    } cases[] = {{"/data/dicom", "/data/dicom/"}, {"/data/dicom/", "/data/dicom/"}, {"C:\\scans\\s1", "C:/scans/s1/"}};
    // The slash is added once and not doubled. Backslashes have to become slashes on every
    // platform, which QDir::fromNativeSeparators alone does only on Windows.
    for (const Case& c : cases) {
        rec.fileAnswers = {QLatin1String(c.chosen)};
        dlg.SelectFolderBtn->click();
        EXPECT_EQ(dlg.m_SelectedFolder->text(), QLatin1String(c.shown));
        EXPECT_TRUE(dlg.GoBtn->isEnabled());
    }
}

TEST(RenameDicomFilesOpener, PresetsTheLimitAndReturnsTheFolder)
{
    RecordingFeedback rec;
    // Filled inside the callback, as the dialog is only at hand while the opener runs, and
    // compared after it has returned.
    QString preset;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<RenameDicomFilesDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("RenameDicomFilesDlg"));
        preset = dlg->m_MaxBytesPerFile->text();
        rec.fileAnswers = {QStringLiteral("/data/dicom")};
        dlg->SelectFolderBtn->click();
        dlg->GoBtn->click();
    });
    const auto request = openRenameDicomFilesDlg(nullptr);
    EXPECT_TRUE(dialog.ran());
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(preset, QStringLiteral("200000"));
    EXPECT_EQ(request->folder, QStringLiteral("/data/dicom/"));
    // The limit is a text in the dialog and a number in the request; left untouched, the preset
    // "200000" arrives as 200000.
    EXPECT_EQ(request->maxBytesPerFile, 200000);
    EXPECT_TRUE(rec.statusTexts.last().contains("\"series-volume-image\" naming scheme"));

    const ModalCheck dialog2 = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(openRenameDicomFilesDlg(nullptr).has_value());
    EXPECT_TRUE(dialog2.ran());
}

TEST(DicomExportDlg, BrowseNamesTheFirstSourceAndTheOutputStem)
{
    RecordingFeedback rec;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<DicomExportDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_DicomOutputExtension->text(), QStringLiteral("_export.dcm"));
        rec.fileAnswers = {QStringLiteral("/data/dicom/IM-0001-0001.dcm")};
        dlg->BrowseFirstFileBtn->click();
        // The stem keeps its folder here, unlike the ANALYZE dialog, which offers the bare name.
        // The suffix is handed back separately, so the request still holds the full path of the
        // source.
        EXPECT_EQ(dlg->m_FirstDicomOutputFile->text(), QStringLiteral("/data/dicom/IM-0001-0001"));
        dlg->ExportBtn->click();
    });
    const auto request = openDicomExportDlg(nullptr);
    EXPECT_TRUE(dialog.ran());
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->firstDicomFile, QStringLiteral("/data/dicom/IM-0001-0001.dcm"));
    EXPECT_EQ(request->outputSuffix, QStringLiteral("_export.dcm"));

    const ModalCheck dialog2 = whenModalShows([](QWidget* w) { qobject_cast<DicomExportDlg*>(w)->ExportBtn->click(); });
    EXPECT_FALSE(openDicomExportDlg(nullptr).has_value());   // no first file chosen
    EXPECT_TRUE(dialog2.ran());
}

TEST(ExportToAnalyzeCommand, WritesThePairBesideTheChosenFile)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    const QString vmr = dir.filePath("brain.vmr");
    VmrFileRecord record;
    record.dimX = 6, record.dimY = 5, record.dimZ = 4;
    record.voxels.assign(size_t(6 * 5 * 4), 77);
    QString why;
    // The command really reads this file, so a valid VMR is needed, where the opener test above
    // manages with a single byte.
    ASSERT_TRUE(writeVmrFile(vmr, record, why)) << why.toStdString();
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<ExportToAnalyzeDlg*>(w);
        rec.fileAnswers = {vmr};
        dlg->BrowseFileBtn->click();
        dlg->m_AnalyzeFileName->setText("brain_ana");
        dlg->ExportBtn->click();
    });
    // The command returns nothing, so its result is checked by the files on disk, and the last
    // recorded message is printed if the header is missing.
    runExportToAnalyzeCommand(nullptr);
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("brain_ana.hdr"))) << rec.lastMessageText().toStdString();
    // The image file holds the voxels alone at one byte each: 6 x 5 x 4 = 120 bytes.
    EXPECT_EQ(QFileInfo(dir.filePath("brain_ana.img")).size(), qint64(record.voxels.size()));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("brain_ana.mat")));   // the pair's orientation

    const ModalCheck dialog2 = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    runExportToAnalyzeCommand(nullptr);   // Cancel: nothing more
    EXPECT_TRUE(dialog2.ran());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);   // the VMR, the pair, its orientation
}

}  // namespace
