// Analysis > FMR Data Preprocessing over a small functional project on disk:
// the chosen step runs, the new project opens in its own window and the
// source keeps its names; a refused field runs nothing.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/dialogs/fmr_preprocessing_dlg.h"
#include "tests/support/functional_project.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Triggers the main window's preprocessing action and works its modal dialog from a callback, then
// compares windows, files, messages and log lines with what was there before. SetUp has a Python
// script write run.fmr into the suite's temporary folder, opens it and looks up the action. A test
// arms whenModalShows first and triggers second, because the dialog comes up and is answered
// inside trigger(). The RecordingFeedback member supplies prepared answers and keeps the messages
// and log lines that the checks read afterwards.
class PreprocessingCommandTest : public MainWindowSuite
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use doc and action
    // without checking them again.
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        QFile script(testSourcePath(QStringLiteral("tests/document/data/project_with_data.py")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString out;
        // The script's arguments are the target folder, the project kind and a number; its output
        // becomes the failure text, as nothing later could explain a missing run.fmr.
        ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {dir.path(), "fmr", "2"})) << out.toStdString();
        doc = window->openFile(dir.filePath(QStringLiteral("run.fmr")), false);
        ASSERT_NE(doc, nullptr) << rec.lastMessageText().toStdString();
        action = window->findChild<QAction*>(QStringLiteral("fmrPreprocessingAction"));
        ASSERT_TRUE(action && action->isEnabled());
    }
    // Linear trend removal alone, with the TR field set to tr.
    void runTrendRemoval(const QString& tr)
    {
        // The ASSERT_NE in the callback leaves the lambda, not the test. If another kind of window
        // came up, seen stays false and the check after trigger() reports it.
        bool seen = false;
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<FMRPreprocessingDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            EXPECT_EQ(dlg->objectName(), QStringLiteral("FMRPreprocessingDlg"));
            dlg->m_PerformSliceScanTimeCorrection->setChecked(false);
            dlg->m_PerformMotionCorrection3D->setChecked(false);
            // Temporal filtering stays on with its high-pass option off, which leaves trend
            // removal as the one choice under it.
            dlg->m_PerformTemporalFiltering->setChecked(true);
            dlg->m_TemporalHighPassFilter->setChecked(false);
            dlg->m_LinearTrendRemoval->setChecked(true);
            // The TR goes in as raw text, not as a number, so a caller can also hand over
            // something that does not parse.
            dlg->m_SliceTimeCorrectionTR->setText(tr);
            dlg->GoBtn->click();
        });
        action->trigger();
        EXPECT_TRUE(dialog.ran());
        EXPECT_TRUE(seen);
    }

    RecordingFeedback rec;
    CerebrixZnDoc* doc = nullptr;
    QAction* action = nullptr;
};

TEST_F(PreprocessingCommandTest, TrendRemovalOpensTheNewProject)
{
    runTrendRemoval(QStringLiteral("2000"));
    const QList<QMdiSubWindow*> windows = window->workspace()->subWindowList();
    // Two windows are the source opened in SetUp plus the result; a run that fails leaves one, and
    // the last message then says why.
    ASSERT_EQ(windows.size(), 2) << rec.lastMessageText().toStdString();
    auto* opened = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened->doc.data(), doc);
    EXPECT_NE(opened->doc->Prefix, QStringLiteral("run"));
    EXPECT_TRUE(QFile::exists(opened->doc->FileName));
    // doc still points to the source document, so these two checks would catch a run that renamed
    // it in place instead of giving the result a document of its own.
    EXPECT_EQ(doc->Prefix, QStringLiteral("run"));
    EXPECT_EQ(doc->FileName, dir.filePath(QStringLiteral("run.fmr")));
}

TEST_F(PreprocessingCommandTest, ANonNumberTRRunsNothing)
{
    // Taken before the dialog runs; comparing the name lists afterwards reveals a file that was
    // added or removed, though not one whose contents changed.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    runTrendRemoval(QStringLiteral("two seconds"));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("\"two seconds\" is not a valid TR")));
    EXPECT_EQ(window->workspace()->subWindowList().size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    // The loaded project has a TR of 2000, so this fails if the refused text reached the source
    // document, for instance as 0.
    EXPECT_FLOAT_EQ(doc->TR, 2000.0f);
}

// A failed ASSERT returns from this helper and the caller carries on. The file is closed when f
// goes out of scope, so the bytes are on disk once the call returns.
void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Slice timing, motion correction and high-pass chosen over an earlier result
// of the same names (replacing it allowed), and " Abort computation " pressed
// in the motion correction: the earlier result stays byte for byte, nothing of
// the run is left in the folder, and the log says what was and was not kept.
TEST_F(PreprocessingCommandTest, AChainStoppedInItsMotionCorrectionLeavesTheEarlierResultAsItWas)
{
    const QString folder = dir.filePath(QStringLiteral("chain"));
    constexpr StcGeometry g{16, 16, 4, 60};
    const QString fmr = writeFunctionalProject(
        folder, g, 2,
        [](int v, int s, int r, int c) {
            // A bright blob over a background of 150, its centre swaying by up to 0.3 columns from
            // volume to volume so that there is motion to correct. For v=0, s=2, r=7, c=7 all
            // three offsets are -0.5, giving 150 + 1418 = 1568; the peak of 1650 fits 16 bits.
            const double x = c - 7.5 - 0.3 * std::sin(0.5 * v), y = r - 7.5, z = s - 2.5;
            return std::int16_t(150 + std::lround(1500.0 * std::exp(-(x * x + y * y) / 20.0 - z * z / 8.0)));
        },
        [](CerebrixZnDoc& d) {
            d.InterSliceTime = 300.0f;
            d.InplaneResolutionX = d.InplaneResolutionY = 3.5f;
            d.SliceThickness = 3.0f;
            d.SliceGap = 1.0f;
            d.VoxelResolutionVerified = true;
        });
    ASSERT_NE(window->openFile(fmr, false), nullptr) << rec.lastMessageText().toStdString();
    QString fmrName, prefix;
    QByteArray earlierData = fileBytes(QDir(folder).filePath(QStringLiteral("run1.stc")));
    ASSERT_FALSE(earlierData.isEmpty());
    // XOR with a non-zero value always changes the byte, so the earlier data have the source's
    // size yet differ from it, and a plain copy of the source could not pass for them.
    earlierData[100] = char(earlierData[100] ^ 0x5a);
    const QByteArray earlierProject("an earlier result of the same chain\n");
    QStringList before;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<FMRPreprocessingDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_PerformSliceScanTimeCorrection->setChecked(true);
        dlg->m_PerformMotionCorrection3D->setChecked(true);
        dlg->m_PerformTemporalFiltering->setChecked(true);
        dlg->m_TemporalHighPassFilter->setChecked(true);
        dlg->m_LinearTrendRemoval->setChecked(true);
        // The names are read after the boxes are set, so the planted files carry the names the
        // dialog holds for this very choice of steps.
        fmrName = dlg->m_NewFMRFileName->text();
        prefix = dlg->m_NewSTCPrefix->text();
        writeBytes(QDir(folder).filePath(fmrName), earlierProject);
        writeBytes(QDir(folder).filePath(prefix + QStringLiteral(".stc")), earlierData);
        // Listed after the two earlier files are planted and before the run starts; hidden files
        // are included so that leftovers under a dotted name would show too.
        before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        dlg->GoBtn->click();
    });
    rec.answers = {true}; // "overwrite?" Yes
    // The motion correction's dialog is cancelled at its first look at the
    // stop after its value 1, however its threads share the volumes.
    rec.cancelProgressLabelled = QStringLiteral("3D Motion Correction");
    rec.cancelProgressAfter = 1;
    action->trigger();
    ASSERT_TRUE(dialog.ran());
    ASSERT_FALSE(fmrName.isEmpty());
    // Had the dialog offered the source's own prefix, the planted data would have overwritten
    // run1.stc and the comparisons below would prove nothing.
    ASSERT_NE(prefix, QStringLiteral("run1"));

    EXPECT_EQ(window->workspace()->subWindowList().size(), 2);   // no new project opened
    EXPECT_TRUE(fileBytes(QDir(folder).filePath(fmrName)) == earlierProject);
    EXPECT_TRUE(fileBytes(QDir(folder).filePath(prefix + QStringLiteral(".stc"))) == earlierData);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    const QStringList said = rec.logLines.filter(QStringLiteral("// FMR preprocessing stopped in "));
    ASSERT_EQ(said.size(), 1) << rec.logLines.join(u'\n').toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("// FMR preprocessing stopped in 3D motion correction: nothing "
                                                  "was saved as \"%1\"")
                                       .arg(fmrName)))
        << said[0].toStdString();
    // Slice scan time correction is the step named as dropped, although the stop came in motion
    // correction: a finished step's data are not kept when the chain ends early.
    EXPECT_TRUE(said[0].contains(QStringLiteral("the data of slice scan time correction were not kept")))
        << said[0].toStdString();
    EXPECT_TRUE(said[0].endsWith(QStringLiteral("Kept: no file."))) << said[0].toStdString();
}

}  // namespace
