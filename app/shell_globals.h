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
// Byte order of the machine; readers compare a file's byte order with it.
inline bool systemBigEndian = false;
inline qint32 MachineEndianType = 1;  // 1 little-endian
// Set when the main window starts closing; windows and views skip work then.
inline bool closingCX = false;

// Input state kept by the main window's application-wide event filter;
// window sizing and the layout commands read it.
inline bool g_MouseIsDown = false;
inline bool g_LeftMouseIsDown = false;
inline bool g_RightMouseIsDown = false;
inline bool g_MiddleMouseIsDown = false;
inline bool g_ShiftKey = false;
inline bool g_CtrlKey = false;
inline bool g_AltKey = false;
inline bool g_ShiftReleaseKey = false;  // Shift was held at the last release
inline bool g_CtrlReleaseKey = false;
inline bool g_AltReleaseKey = false;
