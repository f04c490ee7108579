#pragma once
// Process-wide values of the application shell, set once at start-up and read
// by the plug-in host, scripting, the update command and the binary readers.

#include <QString>
#include <QtGlobal>

// Folder that holds the program.
inline QString PathToCerebrix;
// The user's extension folders for script projects and plug-in libraries.
inline QString PathToScripts;
inline QString PathToPlugins;
// Folder of the files exchanged with the outside source-analysis program (the
// stored setting "PathToBESA"); empty: the current folder.
inline QString PathToBESA;
// Byte order of the machine; readers compare a file's byte order with it.
inline bool systemBigEndian = false;
inline qint32 MachineEndianType = 1;  // 1 little-endian
// Set when the main window starts closing; windows and views skip work then.
inline bool closingCX = false;

// Input state kept by the main window's application-wide event filter;
// window sizing, the slice view and the command slots read it.
inline bool g_MouseIsDown = false;
inline bool g_LeftMouseIsDown = false;
inline bool g_RightMouseIsDown = false;
inline bool g_MidMouseIsDown = false;
// The modifier was held during the current mouse or key gesture.
inline bool g_ShiftKey = false;
inline bool g_CtrlKey = false;
inline bool g_AltKey = false;
// The modifier was held during the gesture that has just ended; cleared by the next press.
inline bool g_ShiftReleaseKey = false;
inline bool g_CtrlReleaseKey = false;
inline bool g_AltReleaseKey = false;
// Modifier (1 Shift, 2 Control, 3 Alt) and key of the last shortcut taken
// since the last key release; -1 for none.
inline qint32 g_LastModifier = -1;
inline qint32 g_LastKey = -1;

// Puts the input state above back to its start values (tests).
inline void resetInputFlags()
{
    g_MouseIsDown = g_LeftMouseIsDown = g_RightMouseIsDown = g_MidMouseIsDown = false;
    g_ShiftKey = g_CtrlKey = g_AltKey = false;
    g_ShiftReleaseKey = g_CtrlReleaseKey = g_AltReleaseKey = false;
    g_LastModifier = -1;
    g_LastKey = -1;
}
