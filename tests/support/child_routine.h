#pragma once
// A test that needs a real second process (a signal to it, its exit) starts
// its own test program again with `--child-routine <name>`: the program's
// entry then runs that routine instead of the tests and ends with the
// routine's result, so the routine is no test of its own to run or skip.
//
//   CXZN_CHILD_ROUTINE(waitForTheSignal) { ...; return 0; }   // at namespace scope
//   child.start(QCoreApplication::applicationFilePath(), childRoutineArguments("waitForTheSignal"));
//
// The routine runs after the application object is made, with the same
// environment the test gave the process.

#include <QStringList>

using ChildRoutine = int (*)();

struct ChildRoutineRegistration
{
    ChildRoutineRegistration(const char* name, ChildRoutine routine);
};

#define CXZN_CHILD_ROUTINE(name)                                                              \
    int name();                                                                               \
    const ChildRoutineRegistration name##Registration(#name, name);                           \
    int name()

inline constexpr char kChildRoutineArgument[] = "--child-routine";

// The arguments that start this test program as the routine `name`.
QStringList childRoutineArguments(const char* name);

// In the entry: when argv asks for a routine, runs it and returns its result
// (2 for a name no routine has); -1 when argv asks for none.
int runChildRoutineIfAsked(int argc, char** argv);
