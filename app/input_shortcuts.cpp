/*
 * Chooses a shortcut by walking a fixed table and returns it with the modifier and key the caller
 * should record. It keeps no state: the repeat guard works only if the caller passes the recorded
 * pair back and resets it on key release. The opacity step is a separate calculation.
 */
#include "app/input_shortcuts.h"

#include <QtCore/qnamespace.h>

#include <algorithm>
#include <cmath>

namespace {

struct ShortcutRow
{
    int modifier;
    int key;
    bool notWhileTyping;
    ShellShortcut action;
};

// Tried top to bottom; the first row taken wins.
constexpr ShortcutRow kRows[] = {
    {kShortcutControl, Qt::Key_F, false, ShellShortcut::FullScreen},
    {kShortcutShift, Qt::Key_S, true, ShellShortcut::ToggleSideBar},
    {kShortcutShift, Qt::Key_F, true, ShellShortcut::FilesTab},
    {kShortcutShift, Qt::Key_I, true, ShellShortcut::InfoTab},
    {kShortcutShift, Qt::Key_L, true, ShellShortcut::LogTab},
    {kShortcutShift, Qt::Key_H, true, ShellShortcut::HelpTab},
    {kShortcutShift, Qt::Key_T, true, ShellShortcut::OpacityUp},
    {kShortcutShift, Qt::Key_G, true, ShellShortcut::OpacityDown},
    {kShortcutAlt, Qt::Key_Up, false, ShellShortcut::ScrollUp},
    {kShortcutAlt, Qt::Key_Down, false, ShellShortcut::ScrollDown},
    {kShortcutShift, Qt::Key_Q, true, ShellShortcut::AboutToolkit},
    {kShortcutShift, Qt::Key_B, true, ShellShortcut::LibraryPaths},
    {kShortcutShift, Qt::Key_R, true, ShellShortcut::RegionOfInterest},
};

// An unknown modifier number counts as not held, so its row can never be taken.
bool modifierHeld(HeldModifiers held, int modifier)
{
    switch (modifier) {
    case kShortcutShift: return held.shift;
    case kShortcutControl: return held.control;
    case kShortcutAlt: return held.alt;
    default: return false;
    }
}

bool heldBackByRepeatGuard(const ShortcutRow& row, int lastModifier, int lastKey)
{
    // Control+F stays off after any Control shortcut or any F until the next key release.
    if (row.action == ShellShortcut::FullScreen)
        return lastModifier == kShortcutControl || lastKey == Qt::Key_F;
    // Only the same pair is held back: after Shift+T another Shift+T is skipped, but Shift+G is
    // still taken.
    return lastModifier == row.modifier && lastKey == row.key;
}

}  // namespace

ShellShortcutChoice chooseShellShortcut(HeldModifiers held, int key, bool textEntryHasFocus, int lastModifier,
                                        int lastKey)
{
    for (const ShortcutRow& row : kRows) {
        // Other held modifiers do not rule a row out, so the table order decides: Control+Shift+F
        // meets FullScreen before FilesTab.
        if (!modifierHeld(held, row.modifier) || key != row.key)
            continue;
        if (row.notWhileTyping && textEntryHasFocus)
            continue;
        if (heldBackByRepeatGuard(row, lastModifier, lastKey))
            continue;
        return {row.action, row.modifier, row.key};
    }
    // The default choice has action None and -1 for both numbers, so callers must check the action
    // before recording them.
    return {};
}

double steppedWindowOpacity(double opacity, int direction)
{
    // Whole tenths, so that ten steps from 1.0 reach exactly 0.0.
    const double tenths = std::round(opacity * 10.0) + (direction > 0 ? 1.0 : -1.0);
    // Stepping down from 0.7 gives 7 - 1 = 6, so 0.6; stepping up from 1.0 gives 11, which is
    // clamped to 10, so 1.0.
    return std::clamp(tenths, 0.0, 10.0) / 10.0;
}
