// File > Quit inside the program's own event loop, after what a user does
// first: the loop ends (the window goes, the close is the handler's) after a
// 3D window was made and closed, and a Quit that reaches the main window
// while the Create Mesh dialog runs its own loop ends it cleanly too.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "foundation/recording_feedback.h"
#include "surface/view/create_mesh_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What the program's loop returns when a run does not end by itself.
constexpr int kStillRunning = 77;

class QuitTest : public MainWindowSuite
{
protected:
    struct Step {
        std::function<bool()> ready;   // polled; the action runs once it holds
        std::function<void()> action;
    };

    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
        ASSERT_NO_FATAL_FAILURE(openUniformVmr(64));
    }

    // No modal dialog's loop runs.
    static bool backInTheProgramLoop()
    {
        return !QApplication::activeModalWidget() && QThread::currentThread()->loopLevel() == 1;
    }

    MDIWindowOpenGL* scene() const
    {
        for (QWidget* w : window->workspaceZN()->childWindows())
            if (auto* s = qobject_cast<MDIWindowOpenGL*>(w))
                return s;
        return nullptr;
    }

    // Runs the steps one after the other inside the application's loop, as
    // the program's main() runs it; the loop's result.
    int runInLoop(std::vector<Step> steps)
    {
        auto queue = std::make_shared<std::vector<Step>>(std::move(steps));
        auto next = std::make_shared<size_t>(0);
        auto* poll = new QTimer(qApp);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [queue, next, poll] {
            if (*next >= queue->size()) {
                poll->stop();
                return;
            }
            Step& step = (*queue)[*next];
            if (step.ready && !step.ready())
                return;
            ++*next;
            step.action();
        });
        poll->start();
        // Only a run that hangs is this slow.
        QTimer::singleShot(300000, qApp, [] { QCoreApplication::exit(kStillRunning); });
        const int result = QApplication::exec();
        delete poll;
        return result;
    }

    RecordingFeedback feedback;
    std::vector<std::unique_ptr<ModalCheck>> modals;
};

TEST_F(QuitTest, QuitAfterA3DWindowWasClosedEndsTheLoop)
{
    // The window of the volume: its dialogs come back when it is active again.
    QWidget* volume = window->workspaceZN()->activeChildWindow();
    ASSERT_NE(volume, nullptr);
    feedback.defaultSaveChoice = SaveChoice::Discard;
    bool sphereMade = false;
    bool sceneClosed = false;
    const int result = runInLoop({
        {nullptr,
         [&] {
             modals.emplace_back(new ModalCheck(whenModalShows([&](QWidget* w) {
                 sphereMade = true;
                 qobject_cast<CreateMeshDlg*>(w)->m_CreateMeshBtn->click();
             })));
             window->slotCreateMesh();
         }},
        {[&] { return sphereMade && scene() && backInTheProgramLoop(); },
         [&] {
             window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(scene()->parentWidget()));
             window->slotFileClose();
             sceneClosed = scene() == nullptr;
         }},
        {[&] { return window->workspaceZN()->activeChildWindow() == volume; }, [&] { window->slotFileQuit(); }},
    });
    EXPECT_TRUE(sphereMade);
    EXPECT_TRUE(sceneClosed);
    EXPECT_NE(result, kStillRunning) << "the loop went on after Quit";
    EXPECT_TRUE(closingCX);
    EXPECT_TRUE(window.isNull());
}

TEST_F(QuitTest, QuitUnderTheModalCreateMeshDialogEndsCleanly)
{
    bool quitUnderDialog = false;
    const int result = runInLoop({
        {nullptr,
         [&] {
             modals.emplace_back(new ModalCheck(whenModalShows([&](QWidget* w) {
                 quitUnderDialog = qobject_cast<CreateMeshDlg*>(w) != nullptr;
                 window->slotFileQuit();
             })));
             window->slotCreateMesh();
         }},
    });
    EXPECT_TRUE(quitUnderDialog);
    EXPECT_NE(result, kStillRunning) << "the loop went on after Quit";
    EXPECT_TRUE(closingCX);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
