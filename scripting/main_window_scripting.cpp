// The main window's scripting side: starting the script engine with the
// project, the start-up function, the Scripts menu and its entries, new
// script functions, and the script editor window.
#include "app/cerebrix_zn.h"
#include "app/command_hold.h"

#include "app/shell_globals.h"
#include "app/startup.h"
#include "foundation/feedback.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_code_editor.h"
#include "scripting/script_editor_main_window.h"
#include "scripting/script_feedback.h"
#include "scripting/script_manager_dlg.h"
#include "scripting/script_scanner.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"
#include "foundation/modal_dialog_run.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

ScriptSession* CerebrixZn::scriptSession() const
{
    return m_scriptSession;
}

ScriptEditorMainWindow* CerebrixZn::scriptEditor() const
{
    return m_scriptEditor;
}

QWidget* CerebrixZn::scriptEditorWindow() const
{
    return m_scriptEditor;
}

void CerebrixZn::initQtScripting()
{
    if (m_scriptSession)
        return;
    m_scriptSession = new ScriptSession(this);
    ScriptRuntime& runtime = m_scriptSession->runtime();
    connect(&runtime, &ScriptRuntime::error, this, &CerebrixZn::slotScriptError);
    connect(&runtime, &ScriptRuntime::outermostScriptFinished, this, &CerebrixZn::afterScripts);
    connect(m_scriptSession, &ScriptSession::fileNameChanged, this,
            [this](const QString& name) { defaultScriptProject = name; });
    if (pCXZNInterface)
        pCXZNInterface->setScriptRuntime(&runtime);
    addStopScriptAction();
    m_scriptSession->load(defaultScriptProject);  // runs nothing
    addModifiedItemsSource([this]() -> std::vector<ModifiedItem> {
        const bool editsPending = m_scriptEditor && m_scriptEditor->isModified();
        if (!m_scriptSession || (!editsPending && !m_scriptSession->hasUnsavedChanges()))
            return {};
        ModifiedItem item;
        item.name = m_scriptSession->fileName();
        item.what = QStringLiteral("the script project \"%1\"").arg(item.name);
        item.question = QStringLiteral("The script project \"%1\" has unsaved changes.\nDo you want to save them?")
                            .arg(item.name);
        item.save = [this] {
            if (m_scriptEditor)
                m_scriptEditor->slotSaveChangesToMem();
            return m_scriptSession && m_scriptSession->save();
        };
        return {item};
    });
    // One call of StartUpScript, when the evaluated project holds a function
    // of that name in whatever form its global code made it (plain
    // parameters are left undefined), or when a script that names it cannot
    // be read: the run then ends with the reason instead of waiting for a
    // person. A form that names it but can not be run so (a class, a
    // generator, a declaration inside a block, parameters with defaults or a
    // rest, a getter that throws, nothing left once the global code has run)
    // ends the run with status 2 and a line saying which form and why. The
    // top-level code runs now, as listing the functions does.
    const QString startUp = QStringLiteral("StartUpScript");
    int evaluationErrors = 0;
    const QMetaObject::Connection counting = connect(&runtime, &ScriptRuntime::error, this, [&] {
        if (!runtime.wasStopped())   // a signal's stop is no error of the script
            ++evaluationErrors;
    });
    runtime.noteGlobalCodeValue(startUp);
    runtime.evaluateProject();
    disconnect(counting);
    // A signal stopped the top-level code: the run ends with its status, and
    // the stopped engine answers nothing more.
    const bool stoppedBySignal = m_endingOnSignal || runtime.wasStopped();
    m_startUpRefusal = stoppedBySignal ? QString() : startUpRefusal(startUp, evaluationErrors > 0);
    // What the engine would call runs, plain parameters left undefined; the
    // forms that can not run as one are refused above. A declaration whose
    // script was not run (it is refused, or failed first) ends the run with
    // that script's error.
    const std::vector<ScriptFunction> functions = runtime.functions();
    const bool declared = std::any_of(functions.begin(), functions.end(),
                                      [&](const ScriptFunction& f) { return f.name == startUp; });
    bool startUpRun = !m_startUpRefusal.isEmpty() || runtime.isCallable(startUp) || declared;
    startUpRun = (startUpRun || runtime.unreadableScriptNames(startUp)) && !stoppedBySignal;
    // Top-level code that failed before it could make the function it names
    // (as an identifier: not in a comment, a text or another name).
    if (!declared && evaluationErrors > 0) {
        const std::vector<ScriptSource>& scripts = m_scriptSession->project().scripts();
        startUpRun = startUpRun || std::any_of(scripts.begin(), scripts.end(), [&](const ScriptSource& script) {
                         return !scanNameUses(script.code, startUp).empty();
                     });
    }
    m_startUpEvaluationFailed = startUpRun && evaluationErrors > 0;
    m_startUpRunDue = startUpRun;
    if (startUpRun)
        QTimer::singleShot(200, this, &CerebrixZn::runStartUpScript);
    // The start's warnings: boxes for a person, the log for a run nobody watches.
    releaseStartUpWarnings(startUpRun || !screenForBoxes());
    // Started after the start-up timer, so the start-up function runs first;
    // while it runs (it may let events through) the disclaimer waits for its end.
    if (startUpDialogsWanted) {
        startUpDialogsWanted = false;
        QTimer::singleShot(200, this, &CerebrixZn::showDisclaimerAfterScripts);
    }
}

QString CerebrixZn::startUpRefusal(const QString& startUp, bool evaluationFailed) const
{
    ScriptRuntime& runtime = m_scriptSession->runtime();
    const std::vector<ScriptSource>& scripts = m_scriptSession->project().scripts();
    // Plain variables: the lambda below captures them.
    const std::pair<QString, int> defined = runtime.definitionPlace(startUp);
    QString script = defined.first;
    int line = defined.second;
    // Made where no identifier names it (Object.defineProperty(globalThis,
    // "StartUpScript", ...)): the first line that spells it.
    for (auto s = scripts.begin(); script.isEmpty() && s != scripts.end(); ++s) {
        const QStringList lines = s->code.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size() && script.isEmpty(); ++i)
            if (lines[i].contains(startUp)) {
                script = s->name;
                line = int(i) + 1;
            }
    }
    const auto placed = [&](const QString& why) {
        return QStringLiteral("// Script error in \"%1\", line %2: %3")
            .arg(script.isEmpty() ? QStringLiteral("-") : script)
            .arg(line)
            .arg(why);
    };
    const QString kind = runtime.globalCodeKind(startUp);
    if (kind.startsWith(QLatin1String("throws:")))
        return placed(QStringLiteral("reading %1 throws %2, so it is not run.").arg(startUp, kind.mid(7)));
    if (kind == QLatin1String("generator"))
        return placed(QStringLiteral("%1 is a generator function (function*): a call runs none of its body, so it "
                                     "is not run.")
                          .arg(startUp));
    if (kind == QLatin1String("class"))
        return placed(QStringLiteral("%1 is a class: a class is made with new, not called, so it is not run.")
                          .arg(startUp));
    if (kind == QLatin1String("function")) {
        // Parameters as written that the engine does not count (defaults, a
        // rest): a call without arguments would run, but the signature is not "()".
        int parameters = 0;
        (void)runtime.isCallable(startUp, &parameters);
        for (const ScriptFunction& f : runtime.functions())
            if (f.name == startUp && f.parameters.size() != parameters)
                return placed(QStringLiteral("%1 takes parameters: a start-up function takes none, so it is not run.")
                                  .arg(f.signature()));
        return QString();
    }
    if (kind != QLatin1String("none"))
        return placed(QStringLiteral("%1 is %2, not a function, so it is not run.")
                          .arg(startUp, kind == QLatin1String("null") ? QStringLiteral("null")
                                                                      : QStringLiteral("a value of type ") + kind));
    // Nothing the global code sees: a declaration inside a block stays there.
    for (const ScriptSource& source : scripts)
        for (const ScriptNameUse& use : scanNameUses(source.code, startUp))
            if (use.declares() && !use.inFunction && use.inBlock && use.form != ScriptNameUse::Form::Var)
                return QStringLiteral("// Script error in \"%1\", line %2: %3 is declared inside a block: the "
                                      "script's global code does not see it, so it is not run.")
                    .arg(source.name)
                    .arg(use.line)
                    .arg(use.formText(startUp));
    // Named by the global code, yet nothing when it has run (undefined
    // assigned, the property deleted, a var whose assignment inside a with
    // block went to the object's member): the last line that names it.
    // Code that failed before has told why already.
    if (evaluationFailed)
        return QString();
    std::pair<QString, int> last;
    for (const ScriptSource& source : scripts)
        for (const ScriptNameUse& use : scanNameUses(source.code, startUp))
            if (!use.inFunction)
                last = {source.name, use.line};
    if (last.first.isEmpty())
        return QString();
    return QStringLiteral("// Script error in \"%1\", line %2: %3 is undefined once the script's global code has "
                          "run (the last line that names it), not a function, so it is not run.")
        .arg(last.first)
        .arg(last.second)
        .arg(startUp);
}

void CerebrixZn::showDisclaimerAfterScripts()
{
    if (closingCX || m_closingForScript)
        return;   // a start-up function ended the program: nobody is asked anything
    if (isScriptRunning()) {
        m_disclaimerAfterScripts = true;
        return;
    }
    showDisclaimerDlg();
}

void CerebrixZn::addStopScriptAction()
{
    if (!m_scriptsMenu || m_scriptsMenu->findChild<QAction*>(QStringLiteral("stopScriptAction")))
        return;
    auto* stop = new QAction(QStringLiteral("Stop Running Script"), m_scriptsMenu);
    stop->setObjectName(QStringLiteral("stopScriptAction"));
    QAction* separator = nullptr;
    for (QAction* a : m_scriptsMenu->actions()) {
        if (a->isSeparator()) {
            separator = a;
            break;
        }
    }
    m_scriptsMenu->insertAction(separator, stop);
    connectCommand(stop, &QAction::triggered, this, [this] {
        if (m_scriptSession)
            m_scriptSession->runtime().interrupt();
    });
}

void CerebrixZn::runStartUpScript()
{
    if (!m_scriptSession)
        return;
    m_startUpRunDue = false;
    ScriptRuntime& runtime = m_scriptSession->runtime();
    const QString startUp = QStringLiteral("StartUpScript");
    if (m_endingOnSignal || closingCX || runtime.wasStopped())
        return;   // a signal ended the run before its start-up function
    m_runningStartUpScript = true;
    // Its evaluation has told why already when it failed and left no function.
    m_startUpScriptFailed = m_startUpEvaluationFailed;
    if (!m_startUpRefusal.isEmpty()) {
        appendLogLine(m_startUpRefusal);
        m_startUpScriptFailed = true;
    } else if (!m_startUpEvaluationFailed || runtime.isCallable(startUp)) {
        runtime.callFunction(startUp);
    }
    m_runningStartUpScript = false;
    afterScripts();
}

QString CerebrixZn::startUpScriptFailedLogLine()
{
    return QStringLiteral("// StartUpScript ended with an error - Cerebrix ZN ends (exit status %1).")
        .arg(kScriptFailedExitStatus);
}

void CerebrixZn::afterScripts()
{
    // The start-up function decides when it has returned (the evaluation
    // before it ends a run too); an outer script still running decides at its end.
    if (m_runningStartUpScript || isScriptRunning())
        return;
    if (m_startUpScriptFailed) {
        // Nobody waits for an unattended run: it ends and says why.
        m_startUpScriptFailed = false;
        m_closeAfterScripts = false;
        m_disclaimerAfterScripts = false;
        scriptExitStatus = kScriptFailedExitStatus;
        appendLogLine(startUpScriptFailedLogLine());
        closeForScript();
        return;
    }
    if (m_quitAfterScripts) {
        m_quitAfterScripts = false;
        m_closeAfterScripts = false;
        m_disclaimerAfterScripts = false;
        close();   // the questions were answered when Quit was chosen
        return;
    }
    if (m_closeAfterScripts) {
        m_closeAfterScripts = false;
        m_disclaimerAfterScripts = false;
        closeForScript();
        return;
    }
    if (m_disclaimerAfterScripts) {
        m_disclaimerAfterScripts = false;
        QTimer::singleShot(0, this, &CerebrixZn::showDisclaimerDlg);
    }
}

bool CerebrixZn::stopScriptsBeforeClosing()
{
    if (!isScriptRunning() || !m_scriptSession)
        return false;
    m_quitAfterScripts = true;
    appendLogLine(QStringLiteral("// Cerebrix ZN closes when the running script has stopped."));
    m_scriptSession->runtime().interrupt();   // also ends a program the script waits for
    return true;
}

QAction* CerebrixZn::addScriptAction(const QString& text, const QString& functionName)
{
    auto* action = new QAction(text, m_scriptsMenu);
    action->setData(functionName);
    action->setObjectName(QStringLiteral("script_") + functionName);
    m_scriptActions.append(action);
    m_scriptsMenu->addAction(action);
    connectCommand(action, &QAction::triggered, this, &CerebrixZn::slotRunScript);
    return action;
}

void CerebrixZn::addScriptFunctionsToScriptsMenu()
{
    if (!m_scriptsMenu)
        return;
    if (m_scriptEditor && m_scriptEditor->isModified())
        m_scriptEditor->slotSaveChangesToMem();
    for (const QPointer<QAction>& action : std::as_const(m_scriptActions))
        delete action.data();
    m_scriptActions.clear();
    if (!m_scriptSession)
        return;
    for (const ScriptFunction& f : m_scriptSession->runtime().functions()) {
        if (f.parameters.isEmpty())
            addScriptAction(QString(f.name).replace(u'_', u' '), f.name);
    }
}

void CerebrixZn::slotScriptsMenuAboutToShow()
{
    addScriptFunctionsToScriptsMenu();
    if (auto* stop = m_scriptsMenu ? m_scriptsMenu->findChild<QAction*>(QStringLiteral("stopScriptAction")) : nullptr)
        stop->setEnabled(isScriptRunning());
}

void CerebrixZn::slotRunScript()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (action && m_scriptSession)
        m_scriptSession->runtime().callFunction(action->data().toString());
}

void CerebrixZn::slotNewScriptFunction()
{
    setStatusBarString(QStringLiteral(" Add new global script functions (macros)..."));
    if (!m_scriptSession)
        initQtScripting();
    if (!m_scriptSession)
        return;
    // A new function goes into the editor's current script; without one (an
    // empty project) it gets its menu entry only.
    ScriptManagerDlg dlg(this);
    dlg.setObjectName(QStringLiteral("ScriptManagerDlg"));
    // A name already taken is refused with the dialog kept open for another.
    dlg.setAcceptAction([this, &dlg] {
        if (!m_scriptSession->runtime().functionNames().contains(dlg.functionName()))
            return true;
        showInfoMessageBox(
            QStringLiteral("INFO: The script function <b>%1</b> is already defined").arg(dlg.functionName()), &dlg);
        return false;
    });
    if (runDialogHoldingNothing(dlg) != QDialog::Accepted)   // a name for the program's own script list
        return;
    const QString name = dlg.functionName();
    addScriptAction(dlg.menuName(), name);
    if (m_scriptEditor && m_scriptEditor->isModified())
        m_scriptEditor->slotSaveChangesToMem();
    if (!m_scriptEditor)
        slotCallQSEditor();
    if (!m_scriptEditor->addFunctionToCurrentScript(name))
        return;
    slotCallQSEditor();
    m_scriptEditor->updateFunctionsListView();
}

void CerebrixZn::slotCallQSEditor()
{
    if (m_scriptEditor) {
        if (m_scriptEditor->isHidden())
            m_scriptEditor->show();
        m_scriptEditor->activateWindow();
        return;
    }
    setStatusBarString(QStringLiteral(" Open script editor..."));
    if (!m_scriptSession)
        initQtScripting();
    auto* editor = new ScriptEditorMainWindow(m_scriptSession, this);
    m_scriptEditor = editor;
    editor->setObjectName(QStringLiteral("ScriptEditor"));
    connect(editor, &ScriptEditorMainWindow::visibilityChanged, this, &CerebrixZn::slotUpdateQSEditorIconState);
    editor->updateTitle();
    editor->setProject();
    editor->updateFunctionsListView();
    if (scriptEditorGeometry.x() == kNoScriptEditorGeometry) {
        editor->resize(800, 800);
    } else {
        editor->move(scriptEditorGeometry.topLeft());
        editor->resize(scriptEditorGeometry.size());
    }
    if (!scriptEditorDocksAndToolbarsState.isEmpty())
        editor->restoreState(scriptEditorDocksAndToolbarsState, 0);
    if (scriptEditorTab >= 0 && scriptEditorTab < editor->tabWidget()->count())
        editor->tabWidget()->setCurrentIndex(scriptEditorTab);
    editor->show();
    editor->activateWindow();
}

void CerebrixZn::slotToggleQSEditor()
{
    if (!m_scriptEditor) {
        slotCallQSEditor();
    } else if (m_scriptEditor->isVisible()) {
        m_scriptEditor->slotCloseEditor();
    } else {
        m_scriptEditor->show();
        m_scriptEditor->activateWindow();
    }
    slotUpdateQSEditorIconState();
}

void CerebrixZn::slotUpdateQSEditorIconState()
{
    if (m_editScriptsAction)
        m_editScriptsAction->setChecked(m_scriptEditor && m_scriptEditor->isVisible());
}

void CerebrixZn::slotScriptError(QString msg, QString file, int line)
{
    if (m_scriptSession && m_scriptSession->runtime().wasStopped())
        return;  // a stop asked for: the log says where
    if (m_runningStartUpScript)
        m_startUpScriptFailed = true;
    // No box waits for a person: the log (and standard output) tells the
    // script and line; the editor shows it in its Output Log as well.
    appendLogLine(QStringLiteral("// Script error in \"%1\", line %2: %3")
                      .arg(file.isEmpty() ? QStringLiteral("-") : file)
                      .arg(line)
                      .arg(QString(msg).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (!m_scriptEditor)
        showLogTab();
}

void CerebrixZn::closeCalledFromScript()
{
    if (isScriptRunning()) {
        m_closeAfterScripts = true;  // closes when the outermost script has ended
        return;
    }
    closeForScript();
}

void CerebrixZn::closeForScript()
{
    if (m_scriptEditor && m_scriptEditor->isModified())
        m_scriptEditor->slotSaveChangesToMem();
    if (m_scriptSession && m_scriptSession->hasUnsavedChanges() && m_scriptSession->fileWritable())
        (void)m_scriptSession->save();   // a failure is shown, and the project is named below
    // Nothing else is saved behind the script's back, and nobody is asked.
    QStringList names;
    for (const ModifiedItem& item : modifiedItems())
        names << modifiedItemText(item);
    if (!names.isEmpty()) {
        if (scriptExitStatus == 0)
            scriptExitStatus = kUnsavedExitStatus;
        const QString who = scriptExitStatus == kUnsavedExitStatus ? QStringLiteral("// CerebrixZn.Exit(): ")
                                                                   : QStringLiteral("// ");
        appendLogLine(who + QStringLiteral("Cerebrix ZN ends without saving %1 (exit status %2).")
                                .arg(names.join(QStringLiteral(", ")))
                                .arg(scriptExitStatus));
    }
    m_closingForScript = true;
    if (!close())
        m_closingForScript = false;   // kept open (a plug-in runs): a later Quit asks again
}

void CerebrixZn::fillScriptEditorWindowState(SettingsWindowState& window) const
{
    if (!m_scriptEditor)
        return;
    window.hasScriptEditor = true;
    window.scriptEditorDocksAndToolbarsState = m_scriptEditor->saveState(0);
    window.scriptEditorGeometry = QRect(m_scriptEditor->pos(), m_scriptEditor->size());
    window.scriptEditorTabCount = m_scriptEditor->tabWidget()->count();
    window.scriptEditorTab = m_scriptEditor->tabWidget()->currentIndex();
}
