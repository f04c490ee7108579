#pragma once

// What the rest of the program asks of scripting: is a script running (and
// how deeply nested: script slots let events run, so a second menu script
// can start inside the first), is the current operation called by a script
// slot, and the hook that gives a newly opened or created document its
// script object. Engine code; the hook stays unset (a no-op) in engine tests
// and until the script engine is set up.
//
//   if (!isScriptRunning()) saveGLMFile(...);            // scripts save themselves
//   { ScriptCallScope call; doc = wnd->openFile(path); } // the slot registers doc
//   registerNewDocumentForScripts(doc);                  // opener: unless scripted

#include <atomic>
#include <functional>

class CerebrixZnDoc;
class QObject;

// Nesting depth of running scripts; 0 when none runs. Atomic: a signal's
// watcher reads it while the script's thread runs.
inline std::atomic<int> g_ScriptRunningDepth = 0;

// Set by the script slots around the operations they call (opening a file,
// creating a project): the operation then opens no properties dialog and
// makes no script object; the slot makes it itself.
inline bool scriptCallActive = false;

// Makes the script object of a document and returns it; installed by the
// application script object.
inline std::function<QObject*(CerebrixZnDoc*)> g_RegisterDocumentForScripts;

// The program's exit status after a normal close is 1. A script run that
// ends the program otherwise sets it: kScriptFailedExitStatus when the
// start-up function ended with an uncaught error, kUnsavedExitStatus when
// Exit() left unsaved documents behind, kEndedBySignalExitStatus when a TERM,
// INT, HUP or USR1 ended the run. 0: not set.
inline constexpr int kScriptFailedExitStatus = 2;
inline constexpr int kUnsavedExitStatus = 3;
inline constexpr int kEndedBySignalExitStatus = 4;
inline int scriptExitStatus = 0;

inline bool isScriptRunning()
{
    return g_ScriptRunningDepth > 0;
}

// Counts one running script for its lifetime.
class ScriptRunScope
{
public:
    ScriptRunScope() { ++g_ScriptRunningDepth; }
    ~ScriptRunScope() { --g_ScriptRunningDepth; }
    ScriptRunScope(const ScriptRunScope&) = delete;
    ScriptRunScope& operator=(const ScriptRunScope&) = delete;
};

// Sets scriptCallActive for its lifetime and restores the previous value.
class ScriptCallScope
{
public:
    ScriptCallScope() : m_previous(scriptCallActive) { scriptCallActive = true; }
    ~ScriptCallScope() { scriptCallActive = m_previous; }
    ScriptCallScope(const ScriptCallScope&) = delete;
    ScriptCallScope& operator=(const ScriptCallScope&) = delete;

private:
    bool m_previous;
};

// The document's new script object; null when the hook is unset or doc is null.
inline QObject* registerDocumentForScripts(CerebrixZnDoc* doc)
{
    if (!doc || !g_RegisterDocumentForScripts)
        return nullptr;
    return g_RegisterDocumentForScripts(doc);
}

// For openers and project creators: registers doc unless a script is running
// or a script slot called the operation (that slot registers it itself).
inline QObject* registerNewDocumentForScripts(CerebrixZnDoc* doc)
{
    if (isScriptRunning() || scriptCallActive)
        return nullptr;
    return registerDocumentForScripts(doc);
}

// Start-up values, for tests.
inline void resetScriptState()
{
    g_ScriptRunningDepth = 0;
    scriptCallActive = false;
    scriptExitStatus = 0;
    g_RegisterDocumentForScripts = nullptr;
}
