// The choice among the application-wide shortcuts: modifiers, keys, the text
// entry condition and the repeat guard, as a table.
#include "app/input_shortcuts.h"

#include <QtCore/qnamespace.h>

#include <gtest/gtest.h>

namespace {

// The three flags stand for Shift, Control and Alt, in this order.
constexpr HeldModifiers kShift{true, false, false};
constexpr HeldModifiers kControl{false, true, false};
constexpr HeldModifiers kAlt{false, false, true};
// Empty braces set the three flags to false: no modifier is held.
constexpr HeldModifiers kNone{};

}  // namespace

TEST(ShellShortcuts, ChoiceFollowsModifiersKeysFocusAndRepeatGuard)
{
    // One key press with the state around it. The last modifier and key describe the shortcut that
    // ran before: 1 is Shift, 2 is Control, 3 is Alt, and -1 means that none is pending.
    struct Case
    {
        const char* what;
        HeldModifiers held;
        int key;
        bool typing;
        int lastModifier;
        int lastKey;
        ShellShortcut expected;
    };
    // The guard differs by row. Control+F is refused when either the last modifier or the last key
    // matches, as after (2, X) and after (1, F). Shift and Alt shortcuts are refused only when
    // both match, so Shift+T may follow Shift+G. Typing blocks the Shift letters, but not
    // Control+F or the Alt arrows.
    const Case cases[] = {
        {"Control+F", kControl, Qt::Key_F, false, -1, -1, ShellShortcut::FullScreen},
        {"Control+F while typing", kControl, Qt::Key_F, true, -1, -1, ShellShortcut::FullScreen},
        {"Control+F after another Control shortcut", kControl, Qt::Key_F, false, 2, Qt::Key_X, ShellShortcut::None},
        {"Control+F after Shift+F", kControl, Qt::Key_F, false, 1, Qt::Key_F, ShellShortcut::None},
        {"Shift+S", kShift, Qt::Key_S, false, -1, -1, ShellShortcut::ToggleSideBar},
        {"Shift+F", kShift, Qt::Key_F, false, -1, -1, ShellShortcut::FilesTab},
        {"Shift+I", kShift, Qt::Key_I, false, -1, -1, ShellShortcut::InfoTab},
        {"Shift+L", kShift, Qt::Key_L, false, -1, -1, ShellShortcut::LogTab},
        {"Shift+H", kShift, Qt::Key_H, false, -1, -1, ShellShortcut::HelpTab},
        {"Shift+T", kShift, Qt::Key_T, false, -1, -1, ShellShortcut::OpacityUp},
        {"Shift+G", kShift, Qt::Key_G, false, -1, -1, ShellShortcut::OpacityDown},
        {"Shift+Q", kShift, Qt::Key_Q, false, -1, -1, ShellShortcut::AboutToolkit},
        {"Shift+B", kShift, Qt::Key_B, false, -1, -1, ShellShortcut::LibraryPaths},
        {"Shift+R", kShift, Qt::Key_R, false, -1, -1, ShellShortcut::RegionOfInterest},
        {"Shift+letter while typing", kShift, Qt::Key_F, true, -1, -1, ShellShortcut::None},
        {"Shift+R while typing", kShift, Qt::Key_R, true, -1, -1, ShellShortcut::None},
        {"Alt+Up", kAlt, Qt::Key_Up, false, -1, -1, ShellShortcut::ScrollUp},
        {"Alt+Down while typing", kAlt, Qt::Key_Down, true, -1, -1, ShellShortcut::ScrollDown},
        {"Alt+Up repeated before a release", kAlt, Qt::Key_Up, false, 3, Qt::Key_Up, ShellShortcut::None},
        {"Alt+Down after Alt+Up", kAlt, Qt::Key_Down, false, 3, Qt::Key_Up, ShellShortcut::ScrollDown},
        {"Shift+G repeated before a release", kShift, Qt::Key_G, false, 1, Qt::Key_G, ShellShortcut::None},
        {"Shift+T after Shift+G", kShift, Qt::Key_T, false, 1, Qt::Key_G, ShellShortcut::OpacityUp},
        {"plain F", kNone, Qt::Key_F, false, -1, -1, ShellShortcut::None},
        {"Alt+F", kAlt, Qt::Key_F, false, -1, -1, ShellShortcut::None},
        {"Shift+X", kShift, Qt::Key_X, false, -1, -1, ShellShortcut::None},
        // With Shift and Control both held, the first row that applies wins.
        {"Shift+Control+F", {true, true, false}, Qt::Key_F, false, -1, -1, ShellShortcut::FullScreen},
        {"Shift+Control+F while typing", {true, true, false}, Qt::Key_F, true, -1, -1, ShellShortcut::FullScreen},
        {"Shift+Control+F after Control+F", {true, true, false}, Qt::Key_F, false, 2, Qt::Key_F,
         ShellShortcut::FilesTab},
    };
    // Traced for the last row: with (2, F) stored, the full-screen choice is refused, and the
    // search goes on to Shift+F. Its modifier is 1, not 2, so the guard lets it through and the
    // files tab is chosen.
    for (const Case& c : cases) {
        const ShellShortcutChoice choice = chooseShellShortcut(c.held, c.key, c.typing, c.lastModifier, c.lastKey);
        EXPECT_EQ(choice.action, c.expected) << c.what;
        // Key and modifier are checked only for a real choice; for None the test promises nothing
        // about them.
        if (choice.action != ShellShortcut::None) {
            EXPECT_EQ(choice.key, c.key) << c.what;
            // The modifier number starts at 1, so a choice that is stored as the last one can
            // never look like the -1 of an empty state.
            EXPECT_GE(choice.modifier, 1) << c.what;
        }
    }
}

TEST(ShellShortcuts, OpacityStepsStayWithinZeroAndOne)
{
    // Ten steps of 0.1 lead from 1 to about 0, with a possible rounding remainder. The eleventh
    // would go below, so the exact 0.0 expected afterwards proves the lower limit.
    double opacity = 1.0;
    for (int i = 0; i < 11; ++i)
        opacity = steppedWindowOpacity(opacity, -1);
    EXPECT_EQ(opacity, 0.0);
    opacity = steppedWindowOpacity(opacity, +1);
    // Compared with a small tolerance, since 0.1 steps are not exact in binary. The limits
    // themselves are compared exactly.
    EXPECT_DOUBLE_EQ(opacity, 0.1);
    // A step up from full opacity stays at exactly 1.
    EXPECT_EQ(steppedWindowOpacity(1.0, +1), 1.0);
    EXPECT_DOUBLE_EQ(steppedWindowOpacity(0.7, -1), 0.6);
}
