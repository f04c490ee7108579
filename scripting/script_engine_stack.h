#pragma once

// The script engine's value stack. Its size is read when an engine is made,
// so it is set at the program's start (QV4_JS_MAX_STACK_SIZE, unless the
// environment sets it already), large enough for the long tables a script
// reads with File.read. A few built-ins (a spread of a list into a call,
// JSON.parse, the compilation of an eval'd text) fill it without looking
// where it ends: what overruns it then faults in the guard page behind it,
// and the program ends the run as an error of the script line that did it.
//
//   setScriptEngineStackSize();                 // in main, before any engine
//   log(fitScriptEngineStack());                // right before an engine is made
//   noteScriptEngine(engine);                   // as the runtime makes one
//   if (isScriptStackGuard(fault)) line = scriptPlaceAtStackOverrun(fault);

#include <QString>

#include <string>

class QJSEngine;

// What the program gives the engine's stack, in bytes (256 MiB: room for
// some 30 million values at once), where the process may map that much.
inline constexpr int kScriptStackBytes = 256 * 1024 * 1024;
// The least it gives (the engine's own default).
inline constexpr int kMinScriptStackBytes = 4 * 1024 * 1024;

// The stack for an engine made in a process that may map `limit` bytes at
// most and maps `mapped` now: at most a quarter of the room left (a fresh
// engine is made before the one it replaces goes, and the script's data
// need the rest), in whole MiB, between the least and the full size.
long long scriptStackBytesFor(unsigned long long limit, unsigned long long mapped);

// Gives every engine made from now on the full stack, unless the
// environment sets one already (which then stays). Before any thread starts.
void setScriptEngineStackSize();
// Right before an engine is made: its stack fits the room that the
// process's address-space (and data) limit leaves now. The log line that
// says so when that makes it smaller than the full size, once for each
// size; else empty. Does nothing unless setScriptEngineStackSize ran.
QString fitScriptEngineStack();
// How many values the stack of an engine made now holds, roughly.
long long scriptEngineStackValues();
// The same as "about N values", for a fault handler: the stack of the engine made last.
const char* scriptEngineStackValuesText();

// The engines that may run scripts; forgotten before they go.
void noteScriptEngine(QJSEngine* engine);
void forgetScriptEngine(QJSEngine* engine);

// Whether a faulting address lies in the guard page right behind an engine's
// stack. Plain system calls: for a fault handler.
bool isScriptStackGuard(const void* address);
// "\"startup.qs\", line 12": the innermost script frame of the engine that
// ran over its stack (the guard page at `address` is opened for the engine's
// own look at its frames); empty when no frame lies in a script.
std::string scriptPlaceAtStackOverrun(const void* address);
