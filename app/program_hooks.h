#pragma once
// The hook members the program must fill, by name ("Table.member"). The
// subsystems meet through these tables; a member nobody fills fails only at
// run time and quietly, so the program's start-up is checked against the list.
//
//   installProgramServices();   // what main() installs before the main window
//   CerebrixZn window;          // the main window installs the rest
//   for (const QString& name : emptyProgramHooks(startUpHooks())) report(name);
//
// A hook is a member of a shared table (named "Table.member") or a setter
// (named after it). Not listed, on purpose: the hooks notListedHooks() names.

#include <QStringList>

#include <vector>

struct ProgramHook {
    const char* name;
    bool (*filled)();
};

// Filled once main() and the main window have started.
std::vector<ProgramHook> startUpHooks();
// Filled while the volume tools window exists.
std::vector<ProgramHook> volumeToolsHooks();
// Filled by the first 3D view.
std::vector<ProgramHook> surfaceViewHooks();
// The hooks no list above holds, on purpose: members that only replace a
// built-in path in tests, and hooks that a window installs while it is open
// or that a run installs for its own length.
QStringList notListedHooks();
// The names of the empty members, in list order.
QStringList emptyProgramHooks(const std::vector<ProgramHook>& hooks);

// What main() installs before the main window exists: file readers, the
// registration and morphing engines, and the map and GLM option windows.
void installProgramServices();
