// The view toggles, printing, the Window menu and the status help of the
// main window, each reached by its object name.
#include "app/cerebrix_zn.h"

#include "foundation/feedback.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the main window through its named actions and menus, then compares what a user would see:
// which bars are visible, what the Window menu lists and what the status label says. The fixture
// adds nothing to MainWindowSuite, so each test starts from the window which that suite supplies.
// Menus are refreshed by emitting their aboutToShow signal, and the print dialog is answered by a
// callback registered beforehand.
class LauncherCommandsTest : public MainWindowSuite
{
};

TEST_F(LauncherCommandsTest, EachToggleFlipsItsBarAndTwoRestoreIt)
{
    struct Case {
        const char* action;
        std::function<QWidget*()> bar;
    } cases[] = {
        {"viewToolBarAction", [&] { return window->standardToolBar(); }},
        {"viewToolBoxAction", [&] { return window->toolBox(); }},
        {"viewMeshToolBoxAction", [&] { return window->meshToolBox(); }},
        {"viewStatusBarAction", [&] { return window->statusBar(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        auto* action = window->findChild<QAction*>(QLatin1String(c.action));
        ASSERT_NE(action, nullptr);
        QWidget* bar = c.bar();
        ASSERT_NE(bar, nullptr);
        // The starting state is read, not assumed, so a bar that starts hidden passes the same two
        // flips.
        const bool before = bar->isVisible();
        // Other text is put in the label first, so that "Ready." afterwards must come from the
        // command.
        setStatusBarString(QStringLiteral("busy"));
        action->trigger();
        EXPECT_NE(bar->isVisible(), before);
        EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("Ready."));
        action->trigger();
        EXPECT_EQ(bar->isVisible(), before);
    }
}

TEST_F(LauncherCommandsTest, TheWindowMenuListsWindowsInCreationOrder)
{
    QMenu* menu = window->findChild<QMenu*>(QStringLiteral("windowMenu"));
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(window->newMDIWindow(true), nullptr);
    const QList<QMdiSubWindow*> frames = window->workspace()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(frames.size(), 3);
    for (int i = 0; i < 3; ++i)
        frames[i]->setWindowTitle(QStringList{"first.vmr", "second.fmr", "third.vmr"}[i]);
    // From 0, 1, 2 the stack becomes 1, 2, 0 and then 1, 0, 2, so a menu built in stacking order
    // would list second, first, third.
    window->workspace()->setActiveSubWindow(frames[0]);   // stacking order now differs from creation order
    window->workspace()->setActiveSubWindow(frames[2]);
    emit menu->aboutToShow();
    const QList<QAction*> entries = menu->actions();
    // Three fixed entries come before the windows, so window i sits at index 3 + i.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_TRUE(entries[3]->text() == "first.vmr" && entries[4]->text() == "second.fmr" &&
                entries[5]->text() == "third.vmr");
    EXPECT_FALSE(entries[3]->isChecked());
    EXPECT_FALSE(entries[4]->isChecked());
    EXPECT_TRUE(entries[5]->isChecked());
    entries[4]->trigger();
    EXPECT_EQ(window->workspace()->activeSubWindow(), frames[1]);
}

TEST_F(LauncherCommandsTest, PrintingAndStatusHelpEndAsTheySay)
{
    RecordingFeedback rec;
    // Registered before the command because the modal dialog blocks inside slotFilePrint until it
    // is rejected.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        EXPECT_TRUE(w->inherits("QPrintDialog")) << w->metaObject()->className();
        EXPECT_EQ(rec.statusTexts.value(0), QStringLiteral(" Printing..."));
        qobject_cast<QDialog*>(w)->reject();
    });
    window->slotFilePrint();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(rec.statusTexts.back(), QStringLiteral("Ready."));

    window->slotStatusHelpMsg("Two\nlines");
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("Two\nlines"));
}

}  // namespace
