#pragma once

// The script interpreter of the one script project: a QJSEngine into which
// the project's scripts are evaluated, the published objects ("CerebrixZn",
// "DocumentList", one per document) with the registered script calls copied
// onto them, function listing without running anything, and calls by name.
// A changed project is evaluated in a fresh engine just before a function
// runs, never while a script runs; every loop condition of its scripts lets
// events through now and then (instrumentLoops), so a stop reaches loops that
// make no call. Errors arrive through error(), placed at the script's own
// line also when raised inside the wrapper of a call.
//
//   ScriptRuntime runtime;
//   runtime.project().addScript("a.qs", "function Run() { print(CerebrixZn.x); }");
//   runtime.publishObject("CerebrixZn", app);
//   runtime.callFunction("Run");

#include "scripting/script_project.h"
#include "scripting/script_scanner.h"

#include <QJSValue>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QJSEngine;
class ScriptUtilities;

// Lets pending events run for a running script (see kPulse).
class ScriptEventPulse : public QObject
{
    Q_OBJECT

public:
    explicit ScriptEventPulse(QObject* parent = nullptr);
    Q_INVOKABLE void runEvents();
    // Logs why a call was refused (an argument of the wrong type).
    Q_INVOKABLE void refuse(const QString& line);
    // Writes a text property of a call object; a NUL in the text refuses
    // the write with a log line.
    Q_INVOKABLE void writeText(QObject* object, const QString& property, const QString& value);
};

class ScriptRuntime : public QObject
{
    Q_OBJECT

public:
    explicit ScriptRuntime(QObject* parent = nullptr);
    ~ScriptRuntime() override;
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    ScriptProject& project() { return m_project; }
    const ScriptProject& project() const { return m_project; }

    // Makes object a global of that name (a later object of the same name
    // replaces the global, the earlier stays reachable through lists).
    // Its registered script calls are copied onto its script value.
    void publishObject(const QString& name, QObject* object);
    // Removes the global of the object; it stays reachable through lists.
    void unpublishObject(QObject* object);
    // Lets the object's script value go (its document is gone): its global,
    // its entry among the published objects and the decorated wrapper this
    // runtime kept. What a script still holds of it stays the script's.
    void forgetObject(QObject* object);
    // Lets the object go for good (its document is gone): it is forgotten,
    // and the engine owns it from now on. The engine collects at the running
    // script's next call (else once events run), and what no script can
    // reach any more is deleted then, so closed documents never pile up
    // while a long script runs.
    void releaseObject(QObject* object);
    // That collection now, when objects were released since the last one
    // (a script's Close calls it once its document is gone). Deletes at once
    // the released objects the engine let go.
    void collectReleased();
    // How many objects' decorated wrappers the runtime keeps.
    int keptWrapperCount() const { return int(m_wrappers.size()); }
    // Whether the engine has been made (every published object has its wrapper then).
    bool hasEngine() const { return bool(m_engine); }

    // Top-level functions of the project, in project order; a name defined
    // twice is listed once, where it was last defined.
    std::vector<ScriptFunction> functions() const;
    // "Name(a, b)" of every function.
    QStringList functionSignatures() const;
    QStringList functionNames() const;
    // Checks the syntax of every script without running any of it; reports
    // each error through error(). True when all scripts parse.
    bool checkSyntax();
    // Whether a script that names `name` (as an identifier, not in a comment
    // or a text) cannot be read (its syntax): what
    // it declares is unknown then. Runs nothing, reports nothing.
    bool unreadableScriptNames(const QString& name) const;

    // Evaluates the project in a fresh engine (its top-level code runs);
    // reports errors and emits projectEvaluated().
    void evaluateProject();
    // Whether the evaluated project holds a global `name` that can be called,
    // whatever form made it (a declaration, an assignment, an eval, a let,
    // const or class of a script's own global code), and how many
    // parameters it declares (its "length").
    bool isCallable(const QString& name, int* parameters = nullptr);
    // Asks the evaluation to note what `name` holds for each script's global
    // code at its end, the script's own let, const and class bindings too
    // (the last script that defines it wins).
    void noteGlobalCodeValue(const QString& name);
    // What `name` holds: the global object's property, else the value noted.
    QJSValue globalCodeValue(const QString& name);
    // "function", "generator", "class", "none" (nothing), the value's type, or
    // "throws:" and what reading it throws (a getter's error).
    QString globalCodeKind(const QString& name);
    // Script and line where the project's global code defines `name` (its
    // last declaration, else its first use); empty when it names none.
    std::pair<QString, int> definitionPlace(const QString& name) const;
    // Calls a global function; evaluates a changed project first when no
    // script is running. Errors are reported through error(); the result is
    // undefined then.
    QJSValue callFunction(const QString& name, const QJSValueList& args = {});

    // Stops the running scripts (nested ones too) where they are; the log
    // tells the script and line. Safe from any thread; from the script's own
    // thread it does nothing while no script runs.
    void interrupt();
    // The same on the script's own thread, the log naming the cause
    // ("SIGTERM") in place of the user.
    void interruptFor(const QString& cause);
    // Stops what every runtime runs, from any thread (a signal's watcher,
    // while the script's own thread lets no event through), the log naming
    // the cause. An idle runtime starts its next run as usual.
    static void interruptAllFor(const QString& cause);
    // The running (or last) outermost run was stopped by interrupt().
    bool wasStopped() const { return m_stopRequested; }
    // The engine (made on first use).
    QJSEngine* engine();

signals:
    void error(const QString& message, const QString& scriptName, int line);
    void projectEvaluated();
    // A script run (function call or evaluation) ended with no other running.
    void outermostScriptFinished();

private:
    struct Published {
        QString name;
        QPointer<QObject> object;
        bool global = true;
    };

    void makeEngine();
    QJSValue wrap(QObject* object);
    // trace: the engine's stack where the value was thrown, when known;
    // calledFrom: the place to name when neither gives one.
    void reportError(const QJSValue& errorValue, const QStringList& trace = {},
                     const std::function<std::pair<QString, int>()>& calledFrom = {});
    void finishRun();
    void clearStopCause();
    // Script name and line of the innermost script frame running now.
    std::pair<QString, int> innermostScriptPlace();

    ScriptProject m_project;
    std::unique_ptr<QJSEngine> m_engine;
    quint64 m_evaluatedRevision = 0;
    bool m_evaluated = false;
    std::vector<Published> m_published;
    // Decorated wrappers, kept alive for the engine's life.
    std::vector<std::pair<QPointer<QObject>, QJSValue>> m_wrappers;
    // Released objects not deleted yet (a script may still hold them).
    std::vector<QPointer<QObject>> m_released;
    bool m_collectDue = false;
    QJSValue m_copyMembers;
    QJSValue m_runner;       // calls a function so that a throw keeps its place (kRunner)
    QJSValue m_runnerDone;
    QJSValue m_pulse;
    QJSValue m_refuse;
    QJSValue m_writeText;
    QJSValue m_noted;        // name -> value, kNoteGlobal
    QJSValue m_kindOf;       // kKindOf
    QStringList m_notedNames;
    std::unique_ptr<ScriptEventPulse> m_eventPulse;
    std::unique_ptr<ScriptUtilities> m_utilities;   // Input, File, Process, ... (script_utilities.h)
    std::atomic<bool> m_stopRequested{false};
    std::pair<QString, int> m_stopPlace;   // where a stop from the GUI found the script
    QString m_stopCause;                   // what asked for the stop; empty: the user (guarded by m_engineMutex)
    mutable QMutex m_engineMutex;      // guards m_engine against interrupt() from other threads
};

// While a script runs, lets pending events run when 50 ms have passed since
// the last time: the script's calls use it so that windows repaint and a
// stop can be clicked while a loop runs. Cheap enough for every call.
void scriptEventPulse();

// Script name and line of the first frame of an error's stack that lies in
// a script (empty when none does).
std::pair<QString, int> firstScriptFrame(const QString& stack);

// Script name and line of the first frame of a thrown value's trace (as the
// engine's evaluation gives it) that lies in a script (empty when none does).
std::pair<QString, int> firstThrowFrame(const QStringList& trace);

// "file:Script1.qs" and "Script1.qs" both give "Script1.qs".
QString scriptNameFromFileName(const QString& fileName);
