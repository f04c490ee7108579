// The time-course movie offscreen over a small functional project on disk
// (4 volumes; sample 100 * volume + ... so the first sample tells the volume):
// stepping and its loop, the player states driven by timer ticks, preloading
// and its failure, and the main window's command.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/time_course_movie_dlg.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TimeCourseMovieTest : public MainWindowSuite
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
        ASSERT_EQ(doc->NrOfVolumes, 4);
    }

    // Volume shown, from its first sample.
    int shownVolume() const { return doc->stcVolume.empty() ? -1 : doc->stcVolume[0] / 100; }

    RecordingFeedback rec;
    CerebrixZnDoc* doc = nullptr;
};

TEST_F(TimeCourseMovieTest, StepsFollowTheLoopBox)
{
    TimeCourseMovieDlg dlg(window, "TimeCourseMovieDlg", true);
    dlg.setDocument(doc);
    dlg.initDlg();
    EXPECT_EQ(dlg.TimePointSpinBox->maximum(), 4);
    EXPECT_EQ(dlg.MovieSlider->maximum(), 4);
    EXPECT_EQ(dlg.currentVolume, 0);
    EXPECT_EQ(shownVolume(), 0);

    const struct {
        bool loop;
        void (TimeCourseMovieDlg::*step)();
        int from, to;
    } cases[] = {
        {false, &TimeCourseMovieDlg::goOneStepForward, 3, 3},
        {true, &TimeCourseMovieDlg::goOneStepForward, 3, 0},
        {true, &TimeCourseMovieDlg::goOneStepForward, 1, 2},
        {false, &TimeCourseMovieDlg::goOneStepBackward, 0, 0},
        {true, &TimeCourseMovieDlg::goOneStepBackward, 0, 3},
        {true, &TimeCourseMovieDlg::goOneStepBackward, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        dlg.LoopChkBx->setChecked(c.loop);
        dlg.TimePointSpinBox->setValue(c.from + 1);
        ASSERT_EQ(dlg.currentVolume, c.from);
        (dlg.*c.step)();
        EXPECT_EQ(dlg.currentVolume, c.to);
        EXPECT_EQ(shownVolume(), c.to);
        EXPECT_EQ(dlg.MovieSlider->value(), c.to + 1);
    }
    // A typed value beyond the range lands on the last volume.
    dlg.TimePointSpinBox->setValue(99);
    EXPECT_EQ(dlg.currentVolume, 3);
}

TEST_F(TimeCourseMovieTest, PlayerStatesOverTimerTicks)
{
    TimeCourseMovieDlg dlg(window, "TimeCourseMovieDlg", true);
    dlg.setDocument(doc);
    dlg.initDlg();
    ASSERT_NE(dlg.playTimer, nullptr);

    // Playing without loop stops after the last volume.
    dlg.LoopChkBx->setChecked(false);
    dlg.play();
    EXPECT_TRUE(dlg.playTimer->isActive());
    EXPECT_EQ(dlg.playTimer->interval(), 10);
    for (int expected : {1, 2, 3}) {
        dlg.playTimerTick();
        EXPECT_EQ(dlg.currentVolume, expected);
    }
    dlg.playTimerTick();
    EXPECT_EQ(dlg.currentVolume, 3);
    EXPECT_FALSE(dlg.playTimer->isActive());

    // ">" at the last volume starts again at the first; with loop it wraps.
    dlg.LoopChkBx->setChecked(true);
    dlg.play();
    EXPECT_EQ(dlg.currentVolume, 0);
    dlg.TimePointSpinBox->setValue(4);
    dlg.playTimerTick();
    EXPECT_EQ(dlg.currentVolume, 0);
    EXPECT_TRUE(dlg.playTimer->isActive());

    // "First <-> Last" turns playing into flipping with the running interval.
    dlg.toggleFirstLastVolume();
    EXPECT_TRUE(dlg.toggleFirstLast);
    EXPECT_EQ(dlg.playTimer->interval(), 10);
    dlg.playTimerTick();
    EXPECT_EQ(dlg.currentVolume, 3);
    dlg.playTimerTick();
    EXPECT_EQ(dlg.currentVolume, 0);
    // ">" turns flipping into playing, ">" again pauses.
    dlg.play();
    EXPECT_FALSE(dlg.toggleFirstLast);
    EXPECT_TRUE(dlg.playTimer->isActive());
    dlg.play();
    EXPECT_FALSE(dlg.playTimer->isActive());

    // From idle, flipping starts at 100 ms; pressing it again stops.
    dlg.toggleFirstLastVolume();
    EXPECT_EQ(dlg.playTimer->interval(), 100);
    EXPECT_TRUE(dlg.playTimer->isActive());
    dlg.toggleFirstLastVolume();
    EXPECT_FALSE(dlg.playTimer->isActive());
    EXPECT_FALSE(dlg.toggleFirstLast);

    // A step button stops a running movie.
    dlg.play();
    dlg.goOneStepForward();
    EXPECT_FALSE(dlg.playTimer->isActive());
    dlg.pause();
    EXPECT_FALSE(dlg.playTimer->isActive());
}

TEST_F(TimeCourseMovieTest, PreloadServesFromMemoryAndAFailedPreloadSaysSo)
{
    {
        TimeCourseMovieDlg dlg(window, "TimeCourseMovieDlg", true);
        dlg.setDocument(doc);
        dlg.initDlg();
        dlg.preloadAllVolumes();
        ASSERT_TRUE(dlg.allVolumesPreloaded) << rec.lastMessageText().toStdString();
        const int lower = dlg.mappingLower;
        const int upper = dlg.mappingUpper;
        dlg.TimePointSpinBox->setValue(3);
        EXPECT_EQ(dlg.currentVolume, 2);
        EXPECT_EQ(shownVolume(), 0);   // the prepared volume is not read while preloaded
        dlg.recalibrateIntensityMappingRange();
        EXPECT_EQ(dlg.mappingLower, lower);
        EXPECT_EQ(dlg.mappingUpper, upper);
    }
    // Closing frees the prepared and the preloaded volumes.
    EXPECT_TRUE(doc->stcVolume.empty());
    EXPECT_TRUE(doc->volumeTimeCourses.isEmpty());

    TimeCourseMovieDlg dlg(window, "TimeCourseMovieDlg", true);
    dlg.setDocument(doc);
    dlg.initDlg();
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("run.stc"))));
    rec.clear();
    dlg.preloadAllVolumes();
    EXPECT_FALSE(dlg.allVolumesPreloaded);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR: Could not load all volumes.")));
    EXPECT_TRUE(doc->volumeTimeCourses.isEmpty());
    // Still reading from the files: the missing file is reported, nothing breaks.
    dlg.goOneStepForward();
    EXPECT_EQ(dlg.currentVolume, 1);
}

TEST_F(TimeCourseMovieTest, CommandRunsTheDialogAndRestoresTheSliceImages)
{
    auto* action = window->findChild<QAction*>(QStringLiteral("timeCourseMovieAction"));
    ASSERT_TRUE(action && action->isEnabled());
    bool seen = false;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<TimeCourseMovieDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_TRUE(dlg->LoopChkBx->isChecked());
        dlg->play();
        dlg->CloseBtn->click();
    });
    action->trigger();
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(doc->stcVolume.empty());
    EXPECT_EQ(int(doc->SlicePixmaps.size()), doc->NrOfSlices);
    EXPECT_TRUE(doc->ShowAMRFile);
}

}  // namespace
