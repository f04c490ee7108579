// Analysis > FMR Data Preprocessing over a small functional project on disk:
// the chosen step runs, the new project opens in its own window and the
// source keeps its names; a refused field runs nothing.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/dialogs/fmr_preprocessing_dlg.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

class PreprocessingCommandTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        QFile script(testSourcePath(QStringLiteral("tests/document/data/project_with_data.py")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString out;
        ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {dir.path(), "fmr", "2"})) << out.toStdString();
        doc = window->openFile(dir.filePath(QStringLiteral("run.fmr")), false);
        ASSERT_NE(doc, nullptr) << rec.lastMessageText().toStdString();
        action = window->findChild<QAction*>(QStringLiteral("fmrPreprocessingAction"));
        ASSERT_TRUE(action && action->isEnabled());
    }
    // Linear trend removal alone, with the TR field set to tr.
    void runTrendRemoval(const QString& tr)
    {
        bool seen = false;
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<FMRPreprocessingDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            EXPECT_EQ(dlg->objectName(), QStringLiteral("FMRPreprocessingDlg"));
            dlg->m_PerformSliceScanTimeCorrection->setChecked(false);
            dlg->m_PerformMotionCorrection3D->setChecked(false);
            dlg->m_PerformTemporalFiltering->setChecked(true);
            dlg->m_TemporalHighPassFilter->setChecked(false);
            dlg->m_LinearTrendRemoval->setChecked(true);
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
    ASSERT_EQ(windows.size(), 2) << rec.lastMessageText().toStdString();
    auto* opened = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened->doc.data(), doc);
    EXPECT_NE(opened->doc->Prefix, QStringLiteral("run"));
    EXPECT_TRUE(QFile::exists(opened->doc->FileName));
    EXPECT_EQ(doc->Prefix, QStringLiteral("run"));
    EXPECT_EQ(doc->FileName, dir.filePath(QStringLiteral("run.fmr")));
}

TEST_F(PreprocessingCommandTest, ANonNumberTRRunsNothing)
{
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    runTrendRemoval(QStringLiteral("two seconds"));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("\"two seconds\" is not a valid TR")));
    EXPECT_EQ(window->workspace()->subWindowList().size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    EXPECT_FLOAT_EQ(doc->TR, 2000.0f);
}

}  // namespace
