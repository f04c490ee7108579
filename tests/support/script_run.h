#pragma once
// A script runtime with the program's script object, for tests that drive
// document script calls as a script does. Documents registered while it
// lives are named after their files (p.fmr: p_fmr); the errors the runtime
// reports are collected.
//
//   ScriptRun run;
//   registerNewDocumentForScripts(&doc);
//   run.load("function Main() { p_fmr.AddCondition(\"Faces\"); }");
//   run.call("Main");
//   EXPECT_TRUE(run.errors.isEmpty());

#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_runtime.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"

#include <QStringList>

#include <memory>

class ScriptRun
{
public:
    ScriptRun()
    {
        resetScriptState();   // before the script object installs its hooks
        app = std::make_unique<CerebrixZnInterface>(nullptr);
        app->setScriptRuntime(&runtime);
        QObject::connect(&runtime, &ScriptRuntime::error, &runtime,
                         [this](const QString& m, const QString&, int) { errors.append(m); });
    }
    ~ScriptRun()
    {
        app.reset();
        resetScriptState();
    }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // `script` becomes the project's one file.
    void load(const QString& script)
    {
        ScriptProject project;
        project.addScript(QStringLiteral("test.qs"), script);
        runtime.project() = std::move(project);
    }
    void call(const QString& function) { runtime.callFunction(function); }

    ScriptRuntime runtime;
    std::unique_ptr<CerebrixZnInterface> app;
    QStringList errors;
};
