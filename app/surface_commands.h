#pragma once
// The main window's commands on a 3D surface scene: one table row per slot
// (status texts, how the target view is found, the view operation, whether
// the mesh tool box follows) and one runner. The operation is called by name
// on the target view, so a row whose operation the view does not have yet
// stays disabled.
//
//   if (const SurfaceCommand* c = surfaceCommandForSlot("slotSceneAntialiasing"))
//       runSurfaceCommand(*c, workspace->activeChildWindow());

#include <vector>

class QObject;
class QWidget;

struct SurfaceCommand
{
    enum Rule { W, L };  // W: a 3D window only; L: also the 3D view of an active 2D window's document
    const char* slot;
    const char* actionName;  // the menu or tool box action
    const char* before;      // status text before (null: none)
    const char* after;       // status text after (null: none)
    Rule rule;
    const char* operation;   // method of the 3D view
    bool refreshToolBox;
    bool beforeOnlyWithTarget = false;
    bool refreshMainToolBox = false;   // the main tool box follows too (before the mesh tool box)
};

const std::vector<SurfaceCommand>& surfaceCommands();
const SurfaceCommand* surfaceCommandForSlot(const char* slot);
const SurfaceCommand* surfaceCommandForAction(const char* actionName);
// The 3D view's class has the operation.
bool surfaceCommandBuilt(const SurfaceCommand& command);
// The view the rule finds for the active child window, or null.
QObject* surfaceCommandTarget(QWidget* active, SurfaceCommand::Rule rule);
// Status texts, target, operation; true when the operation ran. The caller
// refreshes the mesh tool box when the row says so.
bool runSurfaceCommand(const SurfaceCommand& command, QWidget* active);

// One threshold step of the surface map shown in the active 3D window; false
// (nothing done) when the active window is no 3D window.
bool stepActiveSurfaceMapThreshold(QWidget* active, bool increase);
