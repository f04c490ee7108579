// The main window's scripting side offscreen: the start-up function, the
// Scripts menu, New Script Function..., the Edit Scripts toggle, errors in
// the Output Log, Exit() during a script and the quit question.
#include "app/cerebrix_zn.h"

#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/vmr_file.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/document_list_interface.h"
#include "foundation/recording_feedback.h"
#include "scripting/script_call_object.h"
#include "scripting/script_code_editor.h"
#include "scripting/script_editor_main_window.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"
#include "tests/support/temp_settings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <optional>
#include <sys/types.h>

#include <gtest/gtest.h>

namespace {

// Whether the process has ended (gone, or ended and waiting to be reaped by
// whoever took it over), waiting for it at most a few seconds.
bool hasEnded(qint64 pid)
{
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    const QDeadlineTimer bound(5000);
    for (;;) {
        QFile f(stat);
        if (!f.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = f.readAll();
        const qsizetype end = line.lastIndexOf(')');   // the state follows the name
        if (end < 0 || end + 2 >= line.size() || line[end + 2] == 'Z' || line[end + 2] == 'X')
            return true;
        if (bound.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

class MainWindowScriptingTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        resetScriptState();
        closingCX = false;
        PathToScripts = scripts.path();
        projectFile = scripts.filePath(QStringLiteral("cxzn_v1.9.qsa"));
    }
    void TearDown() override
    {
        scriptApplication.reset();
        delete window.data();
        PathToScripts.clear();
        closingCX = false;
        resetScriptState();
    }
    // A main window whose script project holds one script with this code.
    void start(const QString& code)
    {
        ScriptProject project;
        project.addScript(QStringLiteral("main.qs"), code);
        QString why;
        ASSERT_TRUE(writeScriptProjectFile(projectFile, project, why));
        window = new CerebrixZn;
        window->defaultScriptProject = projectFile;
        window->initQtScripting();
        ASSERT_TRUE(window->scriptSession());
    }
    // The path of a VMR of these dimensions, every voxel `value`, written in the
    // scripts folder under this name (empty, and the test failed, if it could not be).
    QString writeVmr(const QString& name, int dimX, int dimY, int dimZ, unsigned char value)
    {
        VmrFileRecord vmr;
        vmr.dimX = dimX;
        vmr.dimY = dimY;
        vmr.dimZ = dimZ;
        vmr.voxels.assign(std::size_t(dimX) * dimY * dimZ, value);
        QString why;
        const QString path = scripts.filePath(name);
        if (!writeVmrFile(path, vmr, why)) {
            ADD_FAILURE() << why.toStdString();
            return {};
        }
        return path;
    }
    // A main window with a script application object (no application window
    // behind it: makes no second window) and one script with this code.
    void startWithDocuments(const QString& scriptName, const QString& code)
    {
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        scriptApplication.emplace(nullptr);
        window->defaultScriptProject = projectFile;
        window->initQtScripting();
        ScriptProject project;
        project.addScript(scriptName, code);
        window->scriptSession()->project() = std::move(project);
    }
    QMenu* scriptsMenu() const { return window->findChild<QMenu*>(QStringLiteral("scriptsMenu")); }
    // Texts of the entries after the separator, once the menu is about to show.
    QStringList scriptEntries() const
    {
        emit scriptsMenu()->aboutToShow();
        QStringList texts;
        bool afterSeparator = false;
        for (QAction* a : scriptsMenu()->actions()) {
            if (afterSeparator)
                texts << a->text();
            afterSeparator = afterSeparator || a->isSeparator();
        }
        return texts;
    }
    QAction* scriptEntry(const QString& text) const
    {
        for (QAction* a : scriptsMenu()->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    QString fileText(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir scripts;
    QString projectFile;
    QPointer<CerebrixZn> window;
    std::optional<CerebrixZnInterface> scriptApplication;
    RecordingFeedback feedback;
};

TEST_F(MainWindowScriptingTest, ScriptsMenuOffersParameterlessFunctions)
{
    start(QStringLiteral("function Create_FMR_Project() {}\nfunction StartUpScript(n) {}\nfunction shift(n) {}\n"
                         "function Run_Me() {}\n"));
    EXPECT_EQ(scriptEntries(), (QStringList{QStringLiteral("Create FMR Project"), QStringLiteral("Run Me")}));
    EXPECT_EQ(scriptEntries().size(), 2);  // rebuilt, not added twice
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("newScriptFunctionAction"))->isEnabled());
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("callQSEditorAction"))->isEnabled());
}

TEST_F(MainWindowScriptingTest, StartUpScriptRunsOnceWhateverElseStartsLikeIt)
{
    start(QStringLiteral("var runs = 0;\nfunction StartUpScript() { runs++; }\nfunction StartUpScript2() {}\n"
                         "function StartUpScriptToo() {}\nfunction Runs() { return runs; }\n"));
    // Wait for the start-up run (a deadline that only catches a hang), then let
    // every pending event through: a second start would run there.
    auto runs = [&] { return window->scriptSession()->runtime().callFunction(QStringLiteral("Runs")).toInt(); };
    for (int i = 0; i < 3000 && runs() == 0; ++i)
        QTest::qWait(20);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
}

// Top-level code that throws before it could make the start-up function it
// names makes the start a start-up run (which ends with the error); the name
// counts as the language reads it: an identifier, not a comment, a text or a
// part of another name.
TEST_F(MainWindowScriptingTest, AThrowingProjectIsAStartUpRunOnlyWhereItNamesTheFunction)
{
    struct Case {
        const char* label;
        const char* code;   // after a first line that throws
        bool startUpRun;
    };
    const Case cases[] = {
        {"in a comment", "// StartUpScript comes later\nfunction Tool() {}", false},
        {"in a block comment", "/* function StartUpScript() {} */", false},
        {"as a part of another name", "function StartUpScriptOld() {}\nvar myStartUpScript = 1;", false},
        {"in a text", "var what = \"StartUpScript\";", false},
        {"as the name it assigns", "StartUpScript = function () {};", true},
        {"spelt with an escape", "var St\\u0061rtUpScript = function () {};", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        start(QStringLiteral("notDefinedAnywhere();\n") + QString::fromUtf8(c.code));
        EXPECT_EQ(window->startUpRunDue(), c.startUpRun);
        delete window.data();
        resetScriptState();
    }
}

TEST_F(MainWindowScriptingTest, EditScriptsButtonTogglesTheEditor)
{
    start(QStringLiteral("function A() {}"));
    QAction* toggle = window->findChild<QAction*>(QStringLiteral("editScriptsAction"));
    ASSERT_TRUE(toggle && toggle->isEnabled());
    toggle->trigger();
    ASSERT_TRUE(window->scriptEditor());
    EXPECT_TRUE(window->scriptEditor()->isVisible());
    EXPECT_EQ(window->scriptEditor()->objectName(), QStringLiteral("ScriptEditor"));
    EXPECT_EQ(window->scriptEditor()->size(), QSize(800, 800));
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    EXPECT_FALSE(window->scriptEditor()->isVisible());
    EXPECT_FALSE(toggle->isChecked());
    window->findChild<QAction*>(QStringLiteral("callQSEditorAction"))->trigger();
    EXPECT_TRUE(window->scriptEditor()->isVisible());
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(MainWindowScriptingTest, NewFunctionGetsAMenuEntryRunsAndShowsItsError)
{
    start(QStringLiteral("function Existing() {}\n"));
    QString typedName;
    QString menuName;
    // Typed into the name field and ended with Return, as a user adds one: Add Function is the default.
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_TRUE(dlg);
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("m_ScriptName"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("my new function"));
        typedName = name->text();
        menuName = dlg->findChild<QLineEdit*>(QStringLiteral("m_ScriptMenuName"))->text();
        QTest::keyClick(name, Qt::Key_Return);
        if (dlg->isVisible())   // Return did not add it
            dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    window->slotNewScriptFunction();
    EXPECT_EQ(typedName, QStringLiteral("my_new_function"));
    EXPECT_EQ(menuName, QStringLiteral("my new function"));
    ScriptEditorMainWindow* editor = window->scriptEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_TRUE(editor->currentEditor()->toPlainText().endsWith(QLatin1String("function my_new_function()\n{\n\n}")));
    EXPECT_EQ(editor->currentEditor()->textCursor().blockNumber(), editor->currentEditor()->blockCount() - 1);
    EXPECT_EQ(scriptEntries(), (QStringList{QStringLiteral("Existing"), QStringLiteral("my new function")}));

    // The user fills the body in and runs it from the menu; its error shows in the Output Log.
    QTextCursor end(editor->currentEditor()->document());
    end.movePosition(QTextCursor::End);
    end.movePosition(QTextCursor::Up);
    end.insertText(QStringLiteral("  notDefinedAnywhere();"));
    emit scriptsMenu()->aboutToShow();
    scriptEntry(QStringLiteral("my new function"))->trigger();
    const QString log = editor->outputPane()->toPlainText();
    EXPECT_TRUE(log.contains(QLatin1String("Error: main.qs : 4"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("notDefinedAnywhere"))) << log.toStdString();
    EXPECT_EQ(editor->currentEditor()->errorLine(), 4);

    // A name that exists already is refused with a box; the dialog stays open with the name.
    bool keptOpen = false;
    QTimer::singleShot(0, [&keptOpen] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QLineEdit*>(QStringLiteral("m_ScriptName"))->setText(QStringLiteral("Existing"));
        dlg->findChild<QPushButton*>(QStringLiteral("AddScriptBtn"))->click();
        keptOpen = dlg->isVisible()
                   && dlg->findChild<QLineEdit*>(QStringLiteral("m_ScriptName"))->text() == QStringLiteral("Existing");
        dlg->reject();
    });
    const QString before = editor->currentEditor()->toPlainText();
    window->slotNewScriptFunction();
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("INFO: The script function <b>Existing</b> is already defined"));
    EXPECT_EQ(editor->currentEditor()->toPlainText(), before);
}

TEST_F(MainWindowScriptingTest, NewScriptFunctionInAFreshInstallOpensTheScriptManager)
{
    window = new CerebrixZn;
    window->defaultScriptProject = projectFile;   // never written: a fresh install
    window->initQtScripting();
    ASSERT_TRUE(window->scriptSession());
    ASSERT_EQ(window->scriptSession()->project().count(), 0);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        shown = dlg->objectName();
        dlg->findChild<QLineEdit*>(QStringLiteral("m_ScriptName"))->setText(QStringLiteral("first one"));
        dlg->findChild<QPushButton*>(QStringLiteral("AddScriptBtn"))->click();
    });
    window->slotNewScriptFunction();
    EXPECT_EQ(shown, QStringLiteral("ScriptManagerDlg"));
    EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
    // The entry is there and the editor is open for the project's first script.
    QStringList texts;
    for (QAction* a : scriptsMenu()->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("first one"))) << texts.join(u';').toStdString();
    ASSERT_TRUE(window->scriptEditor());
    EXPECT_TRUE(window->scriptEditor()->isVisible());
    // The function is written into a new first script, which the project now holds.
    ASSERT_TRUE(window->scriptEditor()->currentEditor());
    EXPECT_TRUE(window->scriptEditor()->currentEditor()->toPlainText().contains("function first_one()"));
    ASSERT_EQ(window->scriptSession()->project().count(), 1);
    EXPECT_TRUE(window->scriptSession()->project().scripts()[0].code.contains("function first_one()"));
}

TEST_F(MainWindowScriptingTest, QuittingWithEditsAsksAndKeepsTheProject)
{
    start(QStringLiteral("function A() {}\n"));
    window->slotCallQSEditor();
    window->scriptEditor()->currentEditor()->insertPlainText(QStringLiteral("// kept\n"));
    feedback.saveChoices.push_back(SaveChoice::Cancel);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("unsaved changes")));
    EXPECT_FALSE(fileText(projectFile).contains(QLatin1String("// kept")));

    feedback.saveChoices.push_back(SaveChoice::Save);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(fileText(projectFile).contains(QLatin1String("// kept")));
}

TEST_F(MainWindowScriptingTest, ExitDuringAScriptClosesWhenTheScriptsHaveEnded)
{
    start(QStringLiteral("function Nothing() {}\n"));
    {
        ScriptRunScope running;
        window->closeCalledFromScript();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window.isNull());
    }
    window->scriptSession()->runtime().callFunction(QStringLiteral("Nothing"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(MainWindowScriptingTest, ExitFromAMenuEntryOrTheEditorClosesTheWindowAskingNobody)
{
    for (const bool fromEditor : {false, true}) {
        SCOPED_TRACE(fromEditor ? "editor" : "menu");
        feedback.clear();
        closingCX = false;
        start(QStringLiteral("function Leave() {\n    CerebrixZn.PrintToLog(\"// leaving\");\n    CerebrixZn.Exit();\n}\n"));
        CerebrixZnInterface app(nullptr);   // no application object: no second window
        pCXZNMainWnd = window;
        app.setScriptRuntime(&window->scriptSession()->runtime());
        if (fromEditor) {
            window->slotCallQSEditor();
            ASSERT_TRUE(window->scriptEditor());
            // Edited but not committed: kept without a question.
            window->scriptEditor()->currentEditor()->moveCursor(QTextCursor::End);
            window->scriptEditor()->currentEditor()->insertPlainText(QStringLiteral("// kept\n"));
            window->scriptEditor()->slotSaveChangesToMem();
            const QList<QListWidgetItem*> items =
                window->scriptEditor()->functionsList()->findItems(QStringLiteral("Leave()"), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            window->scriptEditor()->functionItemDoubleClicked(items.first());
        } else {
            emit scriptsMenu()->aboutToShow();
            QAction* entry = scriptEntry(QStringLiteral("Leave"));
            ASSERT_TRUE(entry);
            entry->trigger();
        }
        for (int i = 0; i < 100 && !window.isNull(); ++i) {
            QTest::qWait(20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(closingCX);
        EXPECT_TRUE(feedback.logLines.contains(QStringLiteral("// leaving")));
        EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
        if (fromEditor)
            EXPECT_TRUE(fileText(projectFile).contains(QLatin1String("// kept")));
        pCXZNMainWnd = nullptr;
    }
}

// "Stop Running Script" and Quit while a script waits in Process.execute
// for a program that would run for ten minutes: the program is ended
// (terminated, killed after a grace time), the script stops where it waited,
// and Quit then closes the window once the script has ended, so nothing the
// script still used is gone under it.
TEST_F(MainWindowScriptingTest, StopAndQuitEndAProgramTheScriptWaitsFor)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const auto quoted = [](const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "Quit" : "Stop Running Script");
        feedback.clear();
        closingCX = false;
        const QString pidFile = work.filePath(quit ? QStringLiteral("quit.pid") : QStringLiteral("stop.pid"));
        const QString after = work.filePath(quit ? QStringLiteral("quit.after") : QStringLiteral("stop.after"));
        // The second one ignores the request to end: it is killed after the grace time.
        const QString ignore = quit ? QStringLiteral("trap '' TERM; ") : QString();
        // It starts a program of its own that writes a mark again and again
        // (its number in loopFile).
        const QString mark = work.filePath(quit ? QStringLiteral("quit.mark") : QStringLiteral("stop.mark"));
        const QString loopFile = work.filePath(quit ? QStringLiteral("quit.loop") : QStringLiteral("stop.loop"));
        start(QStringLiteral("function Wait() {\n"
                             "    var code = Process.execute([\"/bin/sh\", \"-c\", \"%3(while :; do echo x >> \\\"$1\\\"; "
                             "sleep 0.05; done) & echo $! > \\\"$2\\\"; echo $$ > \\\"$0\\\"; exec sleep 600\", %1, %4, "
                             "%5]);\n"
                             "    File.write(%2, \"went on after \" + code);\n"
                             "}\n")
                  .arg(quoted(pidFile), quoted(after), ignore, quoted(mark), quoted(loopFile)));
        CerebrixZnInterface app(nullptr);   // no application object: no second window
        pCXZNMainWnd = window;
        app.setScriptRuntime(&window->scriptSession()->runtime());
        QAction* stop = window->findChild<QAction*>(QStringLiteral("stopScriptAction"));
        ASSERT_TRUE(stop);
        // As a person would: once the program runs, Stop or Quit from the window.
        qint64 pid = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QFile f(pidFile);
            if (pid != 0 || !QFileInfo::exists(mark) || !f.open(QIODevice::ReadOnly))
                return;
            pid = f.readAll().trimmed().toLongLong();
            if (pid == 0)
                return;
            if (quit)
                window->slotFileQuit();
            else
                stop->trigger();
        });
        poll.start(20);
        window->scriptSession()->runtime().callFunction(QStringLiteral("Wait"));
        poll.stop();
        ASSERT_GT(pid, 0) << feedback.logLines.join(u'\n').toStdString();
        EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the program still runs";
        // What it started has ended with it: the loop that wrote the mark is
        // gone, or has ended and waits only to be reaped.
        EXPECT_GT(QFileInfo(mark).size(), 0);
        QFile loop(loopFile);
        ASSERT_TRUE(loop.open(QIODevice::ReadOnly));
        const qint64 loopPid = loop.readAll().trimmed().toLongLong();
        ASSERT_GT(loopPid, 0);
        EXPECT_TRUE(hasEnded(loopPid)) << "a program it started still runs";
        EXPECT_FALSE(QFileInfo::exists(after)) << "the script went on";
        EXPECT_FALSE(feedback.logLines.filter(QStringLiteral("// Process.execute: \"/bin/sh\" was ended")).isEmpty())
            << feedback.logLines.join(u'\n').toStdString();
        EXPECT_FALSE(feedback.logLines.filter(QStringLiteral("// Script stopped by the user in \"main.qs\", line 2"))
                         .isEmpty())
            << feedback.logLines.join(u'\n').toStdString();
        for (int i = 0; i < 100 && quit && !window.isNull(); ++i) {
            QTest::qWait(20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(window.isNull(), quit);
        EXPECT_EQ(closingCX, quit);
        EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
        delete window.data();
        pCXZNMainWnd = nullptr;
    }
}

// "Stop Running Script" also stops loops that make no call of the program.
TEST_F(MainWindowScriptingTest, StopReachesALoopThatMakesNoCall)
{
    start(QStringLiteral("function A() { var n = 0; while (true) { n++; } }\n"
                         "function B() { for (;;) {} }\n"
                         "function C() { var x = 0; do { x += 2; } while (x % 2 === 0); }\n"
                         "function D() { for (var i = 0; i >= 0; i = (i + 1) % 1000) {} }\n"
                         "function E() { var s = 0, k = 0; for (var i = 0; i < 10; ++i) s += i;\n"
                         "  while (k < 3) k++; return s + k; }\n"));
    QAction* stop = window->findChild<QAction*>(QStringLiteral("stopScriptAction"));
    ASSERT_TRUE(stop);
    int line = 0;
    for (const char* name : {"A", "B", "C", "D"}) {
        SCOPED_TRACE(name);
        ++line;
        feedback.clear();
        QTimer::singleShot(150, stop, &QAction::trigger);   // as a click while the loop runs
        window->scriptSession()->runtime().callFunction(QString::fromLatin1(name));
        EXPECT_FALSE(isScriptRunning());
        EXPECT_TRUE(feedback.logLines.contains(QStringLiteral("// Script stopped by the user in \"main.qs\", line %1.")
                                                   .arg(line)))
            << feedback.logLines.join(u'\n').toStdString();
    }
    // The next run is not stopped, and its loops count as written.
    EXPECT_EQ(window->scriptSession()->runtime().callFunction(QStringLiteral("E")).toInt(), 45 + 3);
}

TEST_F(MainWindowScriptingTest, OpenedDocumentsGetScriptObjectsFromScriptsAndFromTheUser)
{
    const QString path = writeVmr(QStringLiteral("run 1.vmr"), 12, 10, 8, 3);
    ASSERT_FALSE(path.isEmpty());
    QString backslashed = path;
    backslashed.replace(u'/', u'\\');

    startWithDocuments(QStringLiteral("open.qs"), QStringLiteral(R"(
function Open(path) {
    var d = CerebrixZn.OpenDocument(path);
    return [d.objectName, d.DimX, d.DimY, d.DimZ, CerebrixZn.Documents.Count,
            CerebrixZn.ActiveDocument() === d, typeof run_1_vmr];
}
function Count() { return DocumentList.Count; }
function SaveCopy() {
    var d = DocumentList.Item(0);
    return [d.SaveAs(""), d.SaveAs("copy of run.vmr"), d.Save(), d.AutoTransformToSAG("sag.vmr")];
}
function Missing() { return CerebrixZn.OpenDocument("/no/such/file.vmr") === null; }
function MissingRun(trf) {
    return DocumentList.Item(0).CreateVDWInVMRSpace("/no/such/run.dmr", trf, "", "x.vdw", 3, 1, 100);
}
)"));
    ScriptRuntime& runtime = window->scriptSession()->runtime();
    const QJSValue r = runtime.callFunction(QStringLiteral("Open"), {QJSValue(backslashed)});
    ASSERT_FALSE(r.isUndefined()) << feedback.lastMessageText().toStdString();
    EXPECT_EQ(r.property(0).toString(), QStringLiteral("run_1_vmr"));
    EXPECT_EQ(r.property(1).toInt(), 8);
    EXPECT_EQ(r.property(2).toInt(), 12);
    EXPECT_EQ(r.property(3).toInt(), 10);
    EXPECT_EQ(r.property(4).toInt(), 1);  // registered once, by the call itself
    EXPECT_TRUE(r.property(5).toBool());
    EXPECT_EQ(r.property(6).toString(), QStringLiteral("object"));

    // Saving under a bare name lands in the current folder, the document's own.
    const QJSValue saved = runtime.callFunction(QStringLiteral("SaveCopy"));
    EXPECT_FALSE(saved.property(0).toBool());
    EXPECT_TRUE(saved.property(1).toBool());
    EXPECT_TRUE(saved.property(2).toBool());
    EXPECT_FALSE(saved.property(3).toBool());  // no scanner position: nothing to reorient by
    EXPECT_FALSE(feedback.logLines.filter(QStringLiteral("AutoTransformToSAG: \"copy of run.vmr\" holds no verified "
                                                         "scanner slice positions"))
                     .isEmpty())
        << feedback.logLines.join(u'\n').toStdString();
    // A diffusion project that is not there is named as what is missing.
    feedback.clear();
    EXPECT_FALSE(runtime.callFunction(QStringLiteral("MissingRun"), {QJSValue(path)}).toBool());
    EXPECT_TRUE(feedback.logLines.contains(QStringLiteral(
        "// ERROR - Can not open DMR file: \"/no/such/run.dmr\" !")))
        << feedback.logLines.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(scripts.filePath(QStringLiteral("copy of run.vmr"))));
    EXPECT_TRUE(window->recentlyOpenedVMRFiles.contains(scripts.filePath(QStringLiteral("copy of run.vmr"))))
        << window->recentlyOpenedVMRFiles.join(u';').toStdString();

    // The user opens the same file: a second object of the same name.
    ASSERT_TRUE(window->openFile(path, false));
    EXPECT_EQ(runtime.callFunction(QStringLiteral("Count")).toInt(), 2);
    EXPECT_TRUE(runtime.callFunction(QStringLiteral("Missing")).toBool());
    EXPECT_EQ(runtime.callFunction(QStringLiteral("Count")).toInt(), 2);
}

}  // namespace

namespace {

TEST_F(MainWindowScriptingTest, AClosedDocumentsScriptObjectGoesWithIt)
{
    const QString path = writeVmr(QStringLiteral("run 1.vmr"), 8, 8, 8, 5);
    ASSERT_FALSE(path.isEmpty());

    startWithDocuments(QStringLiteral("cycles.qs"), QStringLiteral(R"(
function Cycles(path, k) {
    var held = null;
    for (var i = 0; i < k; ++i) {
        var d = CerebrixZn.OpenDocument(path);
        if (d.DimX !== 8) return "not opened";
        if (i === 0) held = d;
        d.Close();
    }
    return [held.DimX, typeof run_1_vmr, DocumentList.Count].join(" ");
}
function Named() { return typeof run_1_vmr; }
)"));
    ScriptRuntime& runtime = window->scriptSession()->runtime();
    const auto alive = [this] {
        int n = 0;
        for (int i = 0; i < scriptApplication->getDocuments()->count(); ++i)
            n += scriptApplication->getDocuments()->item(i) != nullptr;
        return n;
    };

    runtime.callFunction(QStringLiteral("Named"));
    const int before = runtime.keptWrapperCount();
    // The script objects alive once the engine has collected what no script
    // holds (its own stack may still hold the last one it handled).
    const auto settle = [&runtime, &alive] {
        for (int i = 0; i < 3; ++i) {
            runtime.engine()->collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        return alive();
    };

    // Opened and closed by a script k times: the runtime keeps none of them;
    // an object the script holds still answers as for a gone document.
    constexpr int k = 12;
    EXPECT_EQ(runtime.callFunction(QStringLiteral("Cycles"), {QJSValue(path), QJSValue(k)}).toString(),
              QStringLiteral("-1 undefined %1").arg(k));
    EXPECT_LE(settle(), 1);
    EXPECT_EQ(runtime.keptWrapperCount(), before);

    // Opened by the user and closed by its window's frame: the same.
    for (int i = 0; i < k; ++i) {
        ASSERT_TRUE(window->openFile(path, false));
        EXPECT_EQ(runtime.callFunction(QStringLiteral("Named")).toString(), QStringLiteral("object"));
        QWidget* front = window->workspaceZN()->activeChildWindow();
        ASSERT_NE(front, nullptr);
        ASSERT_TRUE(front->parentWidget()->close());
        EXPECT_LE(settle(), 1);
    }
    EXPECT_EQ(runtime.keptWrapperCount(), before);
    EXPECT_EQ(runtime.callFunction(QStringLiteral("Named")).toString(), QStringLiteral("undefined"));
    EXPECT_TRUE(window->workspaceZN()->childWindows().isEmpty());
}

// A script that opens and closes documents one after another (a study of
// many subjects in one run) leaves nothing of them behind while it runs on:
// right after its last Close, before any event is handled, only what the
// last two documents held may still be there (the script's variable held
// the one before while the next one opened); once the engine has
// collected, nothing. So a run of any length stays flat; so does a session
// of documents opened and closed by hand.
TEST_F(MainWindowScriptingTest, DocumentsAScriptClosesLeaveNoCallObjectsWhileItRuns)
{
    const QString path = writeVmr(QStringLiteral("subject.vmr"), 16, 16, 16, 5);
    ASSERT_FALSE(path.isEmpty());
    startWithDocuments(QStringLiteral("cycles.qs"), QStringLiteral(R"(
var kept = null;
function Cycles(path, k) {
    for (var i = 0; i < k; ++i) {
        var d = CerebrixZn.OpenDocument(path);
        if (d === null || d.DimX !== 16) return false;
        d.Close();
    }
    return true;
}
function OpenOne(path) { kept = CerebrixZn.OpenDocument(path); return kept !== null; }
function CloseIt() { kept.Close(); kept = null; }
)"));
    ScriptRuntime& runtime = window->scriptSession()->runtime();
    const auto settle = [&runtime] {
        for (int i = 0; i < 3; ++i) {
            runtime.engine()->collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        return ScriptCallObject::liveCount();
    };
    ASSERT_TRUE(runtime.callFunction(QStringLiteral("Cycles"), {QJSValue(path), QJSValue(1)}).toBool());
    const int start = settle();
    const int kept = runtime.keptWrapperCount();
    // What one open document holds.
    ASSERT_TRUE(runtime.callFunction(QStringLiteral("OpenOne"), {QJSValue(path)}).toBool());
    const int perDocument = ScriptCallObject::liveCount() - start;
    EXPECT_GT(perDocument, 0);
    runtime.callFunction(QStringLiteral("CloseIt"));
    EXPECT_EQ(settle(), start);

    for (const int k : {16, 64}) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(runtime.callFunction(QStringLiteral("Cycles"), {QJSValue(path), QJSValue(k)}).toBool());
        EXPECT_LE(ScriptCallObject::liveCount(), start + 2 * perDocument) << "piled up while the script ran";
        EXPECT_EQ(settle(), start);
        EXPECT_EQ(runtime.keptWrapperCount(), kept);
    }

    // Opened by the user and closed by its window's frame, no script running:
    // the events alone (no collection asked for) let each one go.
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(window->openFile(path, false));
        QWidget* front = window->workspaceZN()->activeChildWindow();
        ASSERT_NE(front, nullptr);
        ASSERT_TRUE(front->parentWidget()->close());
        for (int j = 0; j < 3; ++j)
            QCoreApplication::processEvents();
    }
    EXPECT_LE(ScriptCallObject::liveCount(), start + perDocument);
    EXPECT_TRUE(window->workspaceZN()->childWindows().isEmpty());
}

}  // namespace
