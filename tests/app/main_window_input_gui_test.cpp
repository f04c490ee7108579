// The input flags the main window's application-wide filter keeps, fed
// through the toolkit's window as real input arrives: each event reaches the
// filter for the window and again for the widget, and must count once.
#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "tests/support/temp_settings.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class MainWindowInput : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        window = std::make_unique<CerebrixZn>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        handle = window->windowHandle();
        ASSERT_NE(handle, nullptr);
        at = window->rect().center();
    }

    std::unique_ptr<CerebrixZn> window;
    QWindow* handle = nullptr;
    QPoint at;
};

}  // namespace

TEST_F(MainWindowInput, MouseFlagsFollowPressAndReleaseAndRememberShiftAtRelease)
{
    QTest::mousePress(handle, Qt::LeftButton, Qt::ShiftModifier, at);
    EXPECT_TRUE(g_MouseIsDown);
    EXPECT_TRUE(g_LeftMouseIsDown);
    EXPECT_TRUE(g_ShiftKey);
    EXPECT_FALSE(g_ShiftReleaseKey);

    QTest::mouseRelease(handle, Qt::LeftButton, Qt::ShiftModifier, at);
    EXPECT_FALSE(g_MouseIsDown);
    EXPECT_FALSE(g_LeftMouseIsDown);
    EXPECT_FALSE(g_ShiftKey);
    EXPECT_TRUE(g_ShiftReleaseKey);  // Shift was held at the release

    // The next press forgets it; a release without Shift leaves it clear.
    QTest::mousePress(handle, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_FALSE(g_ShiftReleaseKey);
    EXPECT_TRUE(g_RightMouseIsDown);
    QTest::mouseRelease(handle, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_FALSE(g_ShiftReleaseKey);
    EXPECT_FALSE(g_MouseIsDown);
}

TEST_F(MainWindowInput, KeyReleaseRemembersWhichModifiersWereHeld)
{
    QTest::keyPress(handle, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(g_ShiftKey);
    // One release, as a keyboard sends it: QTest's release with ShiftModifier
    // adds a second Shift release of its own, a millisecond later at times.
    QTest::keyRelease(handle, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(g_ShiftKey);
    EXPECT_TRUE(g_ShiftReleaseKey);

    QTest::keyPress(handle, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(g_ShiftReleaseKey);
    QTest::keyRelease(handle, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(g_ShiftReleaseKey);
}
