// The main window's DMR-VMR coregistration from the menu entry to the
// written initial-alignment file, and the slice view's way to the
// corresponding-points window.
#include "app/document_window.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/dialogs/corresponding_points_dlg.h"
#include "spatial/dialogs/fmr_vmr_coregistration_dlg.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/cerebrix_zn_view.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>

class MainWindowCoregistrationTest : public MainWindowSuite
{
protected:
    // run.dmr (12 x 10 x 8 slices, 3 volumes) and its data in the test folder.
    void writeDiffusionRun()
    {
        QFile script(testDataPath(QStringLiteral("functional_runs.py")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString out;
        ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out,
                              {"write", dir.path(), "dmr", "12", "10", "8", "3", "5"}))
            << out.toStdString();
    }
};

TEST_F(MainWindowCoregistrationTest, DiffusionCoregistrationRunsFromTheMenuEntry)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback rec;
    QAction* action = window->findChild<QAction*>(QStringLiteral("coregisterDMRToVMRAction"));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());

    // Without an anatomical document nothing opens.
    action->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    writeDiffusionRun();
    CerebrixZnDoc* doc = window->createEmptyVMR(dir.filePath(QStringLiteral("anat.vmr")), 256, 256, 40);
    ASSERT_NE(doc, nullptr);
    doc->dmrAlignFileName = dir.filePath(QStringLiteral("run.dmr"));

    // Close runs nothing.
    bool seen = false;
    const ModalCheck dialog = whenModalShows([&seen](QWidget* w) {
        auto* d = qobject_cast<FMRVMRCoregistrationDlg*>(w);
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" DMR-VMR Coregistration"));
        d->CancelBtn->click();
    });
    action->trigger();
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(doc->SecondaryVMRData.empty());

    // Run IA with the to-SAG matrix: the source volume is built and the IA file written beside the DMR.
    const ModalCheck dialog2 = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<FMRVMRCoregistrationDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->m_ManualIAUseToSAGMatrix->click();
        d->GoIABtn->click();
    });
    action->trigger();
    EXPECT_TRUE(dialog2.ran());
    EXPECT_FALSE(doc->SecondaryVMRData.empty()) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(doc->fmrVmrAlignmentMode);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("run-TO-anat_IA.trf"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("run-TO-anat_FA.trf"))));
}

TEST_F(MainWindowCoregistrationTest, SetPointForCoregistrationReachesThePointsWindow)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->createEmptyVMR(dir.filePath(QStringLiteral("anat.vmr")), 64, 64, 64);
    ASSERT_NE(doc, nullptr);
    auto* view = qobject_cast<CerebrixZnView*>(doc->View.data());
    ASSERT_NE(view, nullptr);
    doc->CrossX = 12.0f;

    // No window yet: nothing happens.
    view->slotSpecifyMatchingPoint();
    EXPECT_EQ(doc->CorrespondingPoints.sourceX[0], -1.0f);

    CorrespondingPointsDlg* points = window->showCorrespondingPointsDlg(doc);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(window->m_correspondingPointsDlg.data(), points);
    EXPECT_EQ(points->parentWidget(), window.data());
    EXPECT_TRUE(doc->correspondingPointsMode);
    EXPECT_EQ(window->showCorrespondingPointsDlg(doc), points);   // kept and shown again

    // Away from every voxel nothing is set; over the upper row the source point is.
    view->mousePos = QPoint(-50, -50);
    view->slotSpecifyMatchingPoint();
    EXPECT_EQ(doc->CorrespondingPoints.sourceX[0], -1.0f);
    int x = 0, y = 0, z = 0, column = 0, row = -1;
    bool found = false;
    for (int py = 0; py < view->height() && !found; py += 4) {
        for (int px = 0; px < view->width() && !found; px += 4) {
            view->mousePos = QPoint(px, py);
            found = view->getXYZCoordsFromMousePosVMR(x, y, z, column, row) && row == 0;
        }
    }
    ASSERT_TRUE(found);
    view->slotSpecifyMatchingPoint();
    EXPECT_EQ(doc->CorrespondingPoints.sourceX[0], 12.0f);

    delete points;
    EXPECT_TRUE(window->m_correspondingPointsDlg.isNull());
}
