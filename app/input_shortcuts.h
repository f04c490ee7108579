#pragma once
// The application-wide keyboard shortcuts of the main window's event filter as
// a table, and the choice among them for one key press. The filter performs
// the chosen action; the choice itself needs no widget.
//
//   const ShellShortcutChoice c = chooseShellShortcut(flags, key, textEntryHasFocus, g_LastModifier, g_LastKey);
//   if (c.action != ShellShortcut::None) { g_LastModifier = c.modifier; g_LastKey = c.key; ... }

#include <QtGlobal>

enum class ShellShortcut {
    None,
    FullScreen,        // Control+F
    ToggleSideBar,     // Shift+S
    FilesTab,          // Shift+F
    InfoTab,           // Shift+I
    LogTab,            // Shift+L
    HelpTab,           // Shift+H
    OpacityUp,         // Shift+T
    OpacityDown,       // Shift+G
    ScrollUp,          // Alt+Up
    ScrollDown,        // Alt+Down
    AboutToolkit,      // Shift+Q
    LibraryPaths,      // Shift+B
    RegionOfInterest,  // Shift+R
};

// Modifier numbers as g_LastModifier keeps them.
inline constexpr int kShortcutShift = 1;
inline constexpr int kShortcutControl = 2;
inline constexpr int kShortcutAlt = 3;

struct HeldModifiers
{
    bool shift = false;
    bool control = false;
    bool alt = false;
};

struct ShellShortcutChoice
{
    ShellShortcut action = ShellShortcut::None;
    int modifier = -1;  // to be recorded in g_LastModifier when taken
    int key = -1;       // to be recorded in g_LastKey when taken
};

// The first row of the table that applies to the key with the held modifier
// flags and is not held back by the repeat guard (the last shortcut taken
// since the last key release); None when no row is taken. Rows marked for it
// do not apply while text entry has the focus.
ShellShortcutChoice chooseShellShortcut(HeldModifiers held, int key, bool textEntryHasFocus, int lastModifier,
                                        int lastKey);

// Window opacity one step of 0.1 up (+1) or down (-1), kept within 0 to 1.
double steppedWindowOpacity(double opacity, int direction);
