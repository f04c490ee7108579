// The main window's application-wide filter with real input through the
// toolkit's window: the input flags for sequences of presses and releases, and
// the shortcuts that work whatever has the focus.
#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "tests/support/temp_settings.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Feeds key and mouse events to a shown main window and compares the global input flags, the side
// bar, the opacity and the message box that follow. Keys go in through the native window handle or
// straight to a widget with QTest, while sendInput builds single events whose time stamps the test
// controls. The flags are globals that outlive the window, so they are reset before it is built
// and after it is gone.
class MainWindowFilter : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        resetInputFlags();
        window = std::make_unique<CerebrixZn>();
        // The unique_ptr owns the window, so a close must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        // The native handle exists once the window has been shown, and input sent to it before
        // exposure could be lost.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        handle = window->windowHandle();
        ASSERT_NE(handle, nullptr);
        at = window->rect().center();
    }
    void TearDown() override
    {
        // The window goes first, so nothing its destruction does to the flags reaches the next
        // test.
        window.reset();
        resetInputFlags();
    }

    // Sends the release too, since shortcuts that act once per press need it before they act
    // again.
    void tap(Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QTest::keyPress(handle, key, mods);
        QTest::keyRelease(handle, key, mods);
    }

    std::unique_ptr<CerebrixZn> window;
    QWindow* handle = nullptr;
    QPoint at;
};

struct Flags
{
    // The order is fixed: the step tables and currentFlags() fill the fields by position. For
    // example {1, 1, 0, 0, 1, 0, 0, 0, 0, 0} means mouse, left and shift.
    bool mouse, left, right, mid, shift, ctrl, alt, shiftRelease, ctrlRelease, altRelease;
    bool operator==(const Flags&) const = default;
};

Flags currentFlags()
{
    return {g_MouseIsDown, g_LeftMouseIsDown, g_RightMouseIsDown, g_MidMouseIsDown, g_ShiftKey, g_CtrlKey,
            g_AltKey,      g_ShiftReleaseKey, g_CtrlReleaseKey,   g_AltReleaseKey};
}

// Lets a failed comparison print named flags instead of raw bytes. It has to stay in the namespace
// of Flags for the test library to find it.
std::ostream& operator<<(std::ostream& os, const Flags& f)
{
    return os << "mouse " << f.mouse << " left " << f.left << " right " << f.right << " mid " << f.mid << " shift "
              << f.shift << " ctrl " << f.ctrl << " alt " << f.alt << " shiftRel " << f.shiftRelease << " ctrlRel "
              << f.ctrlRelease << " altRel " << f.altRelease;
}

}  // namespace

// Sends one input event to the widget; the filter sees it as the toolkit
// offers it. Each call is a new event (its own time stamp) unless `again`.
void sendInput(QWidget* to, QEvent::Type type, Qt::MouseButton button, Qt::Key key, Qt::KeyboardModifiers mods,
               bool again = false)
{
    // Static, so stamps keep rising over all cases and tests, and no new event repeats an older
    // time. The first event gets 100001, and one sent with again set repeats the stamp of the
    // event before it.
    static quint64 stamp = 100000;
    if (!again)
        ++stamp;
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        QKeyEvent event(type, key, mods);
        event.setTimestamp(stamp);
        QApplication::sendEvent(to, &event);
    } else {
        const QPointF local = QRectF(to->rect()).center();
        // A release reports no held buttons even while another button is down in the sequence. The
        // case that releases right while left stays down therefore needs the filter to remember
        // the left button itself.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, local, to->mapToGlobal(local), button, held, mods);
        event.setTimestamp(stamp);
        QApplication::sendEvent(to, &event);
    }
}

TEST_F(MainWindowFilter, FlagsFollowPressAndReleaseSequences)
{
    enum Kind { Press, Release, KeyPress, KeyRelease, ReleaseOfferedAgain };
    struct Step
    {
        Kind kind;
        Qt::MouseButton button;  // mouse steps
        Qt::Key key;             // key steps
        Qt::KeyboardModifiers mods;
        Flags after;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    constexpr Qt::Key noKey = Qt::Key_unknown;
    // The tables show that a release moves the gathered modifier flags to their release copies,
    // whatever modifiers the release itself carries. In the third case Alt and then Shift gather
    // over two presses. The middle button's release has no modifier, yet it sets shiftRelease and
    // altRelease and clears shift and alt. The last release finds nothing gathered and so clears
    // the copies. A press clears the copies as well.
    const Case cases[] = {
        {"Shift-click remembers Shift at the release; the next press forgets it",
         {{Press, Qt::LeftButton, noKey, Qt::ShiftModifier, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
          {Release, Qt::LeftButton, noKey, Qt::ShiftModifier, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
          {Press, Qt::RightButton, noKey, Qt::NoModifier, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
          {Release, Qt::RightButton, noKey, Qt::NoModifier, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"releasing the right button while the left is held keeps the mouse down",
         {{Press, Qt::LeftButton, noKey, Qt::NoModifier, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
          {Press, Qt::RightButton, noKey, Qt::ControlModifier, {1, 1, 1, 0, 0, 1, 0, 0, 0, 0}},
          {Release, Qt::RightButton, noKey, Qt::ControlModifier, {1, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
          {Release, Qt::LeftButton, noKey, Qt::NoModifier, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"modifier flags gather during a gesture and are only set by a press",
         {{Press, Qt::MiddleButton, noKey, Qt::AltModifier, {1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
          {Press, Qt::LeftButton, noKey, Qt::ShiftModifier, {1, 1, 0, 1, 1, 0, 1, 0, 0, 0}},
          {Release, Qt::MiddleButton, noKey, Qt::NoModifier, {1, 1, 0, 0, 0, 0, 0, 1, 0, 1}},
          {Release, Qt::LeftButton, noKey, Qt::NoModifier, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"a key release copies the modifiers like a button release",
         {{KeyPress, Qt::NoButton, Qt::Key_J, Qt::ControlModifier, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
          {KeyPress, Qt::NoButton, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier, {0, 0, 0, 0, 0, 1, 1, 0, 0, 0}},
          {KeyRelease, Qt::NoButton, Qt::Key_J, Qt::ControlModifier, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
          {KeyPress, Qt::NoButton, Qt::Key_B, Qt::NoModifier, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"releasing the modifier key after the letter clears the release copies again",
         {{KeyPress, Qt::NoButton, Qt::Key_A, Qt::ShiftModifier, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
          {KeyRelease, Qt::NoButton, Qt::Key_A, Qt::ShiftModifier, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
          {KeyRelease, Qt::NoButton, Qt::Key_Shift, Qt::NoModifier, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"a release offered again to the parent widgets counts once",
         {{Press, Qt::LeftButton, noKey, Qt::ShiftModifier, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
          {Release, Qt::LeftButton, noKey, Qt::ShiftModifier, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
          {ReleaseOfferedAgain, Qt::LeftButton, noKey, Qt::ShiftModifier, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}}}},
    };
    for (const Case& c : cases) {
        // All cases share one window, so flags left by the case before are cleared here.
        resetInputFlags();
        int index = 0;
        for (const Step& s : c.steps) {
            // Mouse events start at a child widget, so that the repeated release can be sent to
            // the window above it with the same time stamp.
            QWidget* to = window->statusLabel();
            switch (s.kind) {
            case Press: sendInput(to, QEvent::MouseButtonPress, s.button, s.key, s.mods); break;
            case Release: sendInput(to, QEvent::MouseButtonRelease, s.button, s.key, s.mods); break;
            case ReleaseOfferedAgain:
                sendInput(window.get(), QEvent::MouseButtonRelease, s.button, s.key, s.mods, true);
                break;
            case KeyPress: sendInput(window.get(), QEvent::KeyPress, s.button, s.key, s.mods); break;
            case KeyRelease: sendInput(window.get(), QEvent::KeyRelease, s.button, s.key, s.mods); break;
            }
            // An EXPECT lets the later steps run on, and the index counts from 0 within the case.
            EXPECT_EQ(currentFlags(), s.after) << c.what << ", step " << index;
            ++index;
        }
    }
}

TEST_F(MainWindowFilter, SideBarShortcutsPickTheTabAndShowAHiddenSideBar)
{
    const struct
    {
        Qt::Key key;
        int tab;
    } cases[] = {{Qt::Key_F, 0}, {Qt::Key_I, 1}, {Qt::Key_L, 2}, {Qt::Key_H, 3}};
    for (const auto& c : cases) {
        window->sideBar()->hide();
        // Starts on the next tab round, so the expected one is not already current: for tab 3 it
        // is (3 + 1) % 4 = 0.
        window->sideBarTabs()->setCurrentIndex((c.tab + 1) % 4);
        tap(c.key, Qt::ShiftModifier);
        EXPECT_EQ(window->sideBarTabs()->currentIndex(), c.tab);
        EXPECT_TRUE(window->sideBar()->isVisible());
    }
    // Alt+Up on the log scrolls nothing but still shows a hidden side bar.
    window->sideBarTabs()->setCurrentIndex(2);
    window->sideBar()->hide();
    tap(Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(window->sideBar()->isVisible());
    EXPECT_EQ(window->sideBarTabs()->currentIndex(), 2);
}

TEST_F(MainWindowFilter, ShiftLettersReachALineEditButAltArrowsDoNot)
{
    auto* edit = new QLineEdit(window.get());
    edit->show();
    edit->setFocus();
    // Focus counts only in the active window. Without this the check of focusWidget() just below
    // could fail.
    QApplication::setActiveWindow(window.get());
    ASSERT_EQ(QApplication::focusWidget(), edit);
    window->sideBarTabs()->setCurrentIndex(2);
    QTest::keyClicks(edit, QStringLiteral("F"), Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("F"));
    EXPECT_EQ(window->sideBarTabs()->currentIndex(), 2);  // the shortcut did not act

    // The same line edit still has the focus, so this shows that Alt+Up is taken from it although
    // Shift+F was not.
    window->sideBar()->hide();
    QTest::keyClick(edit, Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(window->sideBar()->isVisible());
}

TEST_F(MainWindowFilter, OpacityStepsPerKeyReleaseAndStaysInRange)
{
    // Ten steps of 0.1 cross the whole range from 1.0, so the eleventh must be stopped at 0. The
    // step up that follows then gives 0.1, which shows that no hidden negative value was kept.
    for (int i = 0; i < 11; ++i)
        tap(Qt::Key_G, Qt::ShiftModifier);
    EXPECT_EQ(window->shellWindowOpacity(), 0.0);
    tap(Qt::Key_T, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(window->shellWindowOpacity(), 0.1);

    // Held down (no release between), the key acts once.
    QTest::keyPress(handle, Qt::Key_T, Qt::ShiftModifier);
    QTest::keyPress(handle, Qt::Key_T, Qt::ShiftModifier, 5);
    QTest::keyRelease(handle, Qt::Key_T, Qt::ShiftModifier);
    // One step up from 0.1. Had the second press acted too, the value would be 0.3.
    EXPECT_DOUBLE_EQ(window->shellWindowOpacity(), 0.2);
}

TEST_F(MainWindowFilter, LibraryPathsGoToAnInformationBox)
{
    // In place before the key is sent, so the box is recorded and does not wait for a user.
    RecordingFeedback rec;
    tap(Qt::Key_B, Qt::ShiftModifier);
    ASSERT_EQ(rec.messages.size(), 1u);
    // Each path ends with a line break, the last one included, as the box's text must.
    QString expected;
    for (const QString& path : QCoreApplication::libraryPaths())
        expected += path + QLatin1Char('\n');
    EXPECT_EQ(rec.messages.front().text, expected);
}

TEST_F(MainWindowFilter, RegionShortcutWithoutADocumentWindowDoesNothingAndIsConsumed)
{
    auto* edit = new QPlainTextEdit(window.get());  // not text entry by the filter's rule
    edit->show();
    edit->setFocus();
    QApplication::setActiveWindow(window.get());
    // A key that got past the filter would type R into the editor, so empty text shows that it was
    // consumed.
    QTest::keyClick(edit, Qt::Key_R, Qt::ShiftModifier);
    EXPECT_TRUE(edit->toPlainText().isEmpty());
}
