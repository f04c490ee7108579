// The script editor window offscreen: naming rules, failure boxes, the
// marked error line, action enabling, the Output Log and the questions that
// keep unsaved scripts.
#include "scripting/script_editor_main_window.h"

#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "scripting/find_text_dlg.h"
#include "scripting/script_code_editor.h"
#include "scripting/script_session.h"
#include "tests/support/temp_settings.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of the naming tables below; the typed text also labels the row in a failure.
struct NameCase {
    const char* typed;
    const char* expected;
};

TEST(ScriptEditorNames, ProjectNamesEndInQsaInAnyCase)
{
    // Just the end of the name counts, in either case: proj.QSA stays as it is, while proj.qsa.bak
    // does not end in .qsa and gets it. A foreign ending is kept, not replaced, so proj.txt
    // becomes proj.txt.qsa.
    const NameCase cases[] = {{"/s/proj.txt", "/s/proj.txt.qsa"}, {"/s/proj", "/s/proj.qsa"},
                              {"/s/proj.QSA", "/s/proj.QSA"},     {"/s/proj.qsa.bak", "/s/proj.qsa.bak.qsa"},
                              {"/s/p.qsa", "/s/p.qsa"}};
    for (const NameCase& c : cases)
        EXPECT_EQ(projectFileNameWithSuffix(QString::fromLatin1(c.typed)).toStdString(), c.expected) << c.typed;
}

TEST(ScriptEditorNames, ScriptNamesEndInLowerCaseQs)
{
    // Unlike the project ending, this one is compared with its case: a.QS becomes a.QS.qs. The
    // name a.qsa gets the ending too, since .qsa is not .qs.
    const NameCase cases[] = {{"Script2", "Script2.qs"}, {"a.qs", "a.qs"}, {"a.QS", "a.QS.qs"}, {"a.qsa", "a.qsa.qs"}};
    for (const NameCase& c : cases)
        EXPECT_EQ(scriptFileNameWithSuffix(QString::fromLatin1(c.typed)).toStdString(), c.expected) << c.typed;
}

// Opens the editor window on a project of two scripts, a.qs and b.qs, that was written to a
// temporary folder and loaded from there. A test queues its answers in feedback before it calls a
// slot, then looks at the three places a change can reach: the tabs, the session's project and the
// file on disk.
class ScriptEditorWindowTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        PathToScripts = scripts.path();
        projectFile = scripts.filePath(QStringLiteral("p.qsa"));
        ScriptProject project;
        // Texts that read like a declaration but are none: the editor goes
        // by the declarations the lexer finds.
        project.addScript(QStringLiteral("a.qs"),
                          QStringLiteral("function Alpha()\n{\n  print('alpha: the function beta is in b.qs');\n}\n"));
        project.addScript(QStringLiteral("b.qs"),
                          QStringLiteral("// function Beta(x, y) once took z too\nfunction Beta(x, y)\n{\n}\n"));
        QString why;
        // The project goes through a real file, so the session has a file name for the title and
        // for saving, and tests can compare the file's text before and after a step.
        ASSERT_TRUE(writeScriptProjectFile(projectFile, project, why));
        ASSERT_TRUE(session.load(projectFile));
        editor = std::make_unique<ScriptEditorMainWindow>(&session, nullptr);
        // The session was loaded before the window existed, so the window is told here to show
        // what the session already holds.
        editor->setProject();
        editor->updateTitle();
    }
    void TearDown() override
    {
        // The window works on the session by pointer and goes first, while the session and
        // PathToScripts are still as it knew them.
        editor.reset();
        PathToScripts.clear();
    }
    QAction* action(const char* name) const { return editor->findChild<QAction*>(QLatin1String(name)); }
    // A file that cannot be opened reads as empty text, so a contains() check on it fails.
    QString fileText(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir scripts;
    QString projectFile;
    ScriptSession session;
    RecordingFeedback feedback;
    // Declared last, so that it would also be destroyed before the session and the feedback if
    // TearDown() did not run.
    std::unique_ptr<ScriptEditorMainWindow> editor;
};

TEST_F(ScriptEditorWindowTest, ShowsOneTabPerScriptAndTheFunctions)
{
    EXPECT_EQ(editor->windowTitle(), QStringLiteral(" Script Editor - p.qsa"));
    ASSERT_EQ(editor->tabWidget()->count(), 2);
    EXPECT_EQ(editor->tabWidget()->tabText(1), QStringLiteral("b.qs"));
    EXPECT_EQ(editor->tabWidget()->widget(0)->objectName(), QStringLiteral("a.qseditor"));
    editor->updateFunctionsListView();
    // The print text in a.qs and the comment in b.qs both hold "function" followed by a name; a
    // plain text search would list more than these two.
    ASSERT_EQ(editor->functionsList()->count(), 2);
    EXPECT_EQ(editor->functionsList()->item(0)->text(), QStringLiteral("Alpha()"));
    EXPECT_EQ(editor->functionsList()->item(1)->text(), QStringLiteral("Beta(x, y)"));

    // A single click shows the function in its script.
    editor->tabWidget()->setCurrentIndex(0);
    editor->functionItemClicked(editor->functionsList()->item(1));
    EXPECT_EQ(editor->currentScriptName(), QStringLiteral("b.qs"));
    // The comment in the first line of b.qs holds the same words, so the selected text alone
    // cannot tell the two places apart; the block number, counted from 0, does.
    EXPECT_EQ(editor->currentEditor()->textCursor().selectedText(), QStringLiteral("function Beta"));
    EXPECT_EQ(editor->currentEditor()->textCursor().blockNumber(), 1);   // the declaration, not the comment
    // A double click on a function with parameters only informs.
    editor->functionItemDoubleClicked(editor->functionsList()->item(1));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("only global functions without arguments")));
}

// Every button of the tool bar shows a picture; the one action without a
// picture of its own (Stop Running Script) shows its text.
TEST_F(ScriptEditorWindowTest, EveryToolBarButtonShowsAPictureOrItsText)
{
    auto* bar = editor->findChild<QToolBar*>(QStringLiteral("Standard Toolbar"));
    ASSERT_NE(bar, nullptr);
    int pictures = 0;
    for (QAction* a : bar->actions()) {
        // Separators are actions of the tool bar too, but have neither picture nor text to check.
        if (a->isSeparator())
            continue;
        SCOPED_TRACE(a->objectName().toStdString());
        if (a->objectName() == QLatin1String("stopScriptAction")) {
            EXPECT_TRUE(a->icon().isNull());
            EXPECT_FALSE(a->text().isEmpty());
            continue;
        }
        // The image may be larger than 16 by 16 on a scaled screen, so the loops below go by its
        // own size.
        const QImage picture = a->icon().pixmap(QSize(16, 16)).toImage();
        ASSERT_FALSE(picture.isNull());
        // Not blank: some pixels are drawn.
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn += qAlpha(picture.pixel(x, y)) > 128;
        // Each pixel more than half opaque counts one, so a fully transparent picture gives 0 and
        // fails even though the image is not null.
        EXPECT_GT(drawn, 10);
        ++pictures;
    }
    // The fixed number catches a button that is missing from the bar, which the loop alone would
    // pass over.
    EXPECT_EQ(pictures, 8);   // save, new, undo, redo, cut, copy, paste, find
}

TEST_F(ScriptEditorWindowTest, NewScriptProposesTheNextNameAndAppendsTheEnding)
{
    QString proposed;
    // Set up before slotNewScript(), because that call does not return until its dialog is closed;
    // the lambda fills in the dialog from inside that wait.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        ASSERT_TRUE(input);
        proposed = input->textValue();
        input->setTextValue(QStringLiteral("Extra.QS"));
        input->accept();
    });
    editor->slotNewScript();
    // If no dialog had opened, the lambda and the checks in it would have been skipped without a
    // failure; this line notices that.
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(proposed, QStringLiteral("Script2.qs"));
    EXPECT_EQ(session.project().scriptNames().last(), QStringLiteral("Extra.QS.qs"));
    EXPECT_EQ(editor->currentScriptName(), QStringLiteral("Extra.QS.qs"));

    // A name the project holds creates nothing.
    const ModalCheck dialog2 = whenModalShows([](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        // The ending is added before the name is looked up: "a" becomes a.qs, which exists. The
        // project stays at a.qs, b.qs and Extra.QS.qs.
        input->setTextValue(QStringLiteral("a"));
        input->accept();
    });
    editor->slotNewScript();
    EXPECT_TRUE(dialog2.ran());
    EXPECT_EQ(session.project().count(), 3);
    EXPECT_EQ(editor->tabWidget()->count(), 3);
}

TEST_F(ScriptEditorWindowTest, SaveAsAppendsTheProjectEndingAndKeepsTheEdits)
{
    editor->currentEditor()->setPlainText(QStringLiteral("function Changed() {}"));
    // This is the file name the save dialog would have returned; it has to be queued before the
    // slot asks for it.
    feedback.fileAnswers.push_back(scripts.filePath(QStringLiteral("copy.txt")));
    editor->slotSaveProjectAs();
    const QString saved = scripts.filePath(QStringLiteral("copy.txt.qsa"));
    EXPECT_EQ(session.fileName(), saved);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral(" Script Editor - copy.txt.qsa"));
    // The text was changed in the editor alone, so Save As must take it from the tab into the
    // project before it writes the file.
    EXPECT_TRUE(fileText(saved).contains(QLatin1String("function Changed() {}")));
    EXPECT_FALSE(editor->isModified());
}

TEST_F(ScriptEditorWindowTest, ImportAndExportFailuresShowTheirBoxesAndSaveNothing)
{
    const QString before = fileText(projectFile);
    feedback.fileAnswers.push_back(scripts.filePath(QStringLiteral("missing.qs")));
    editor->slotImportScript();
    // Stops here when nothing was recorded, since back() on an empty list is undefined.
    ASSERT_FALSE(feedback.messages.empty());
    EXPECT_EQ(feedback.messages.back().title, QStringLiteral("Import script failed"));
    EXPECT_EQ(feedback.messages.back().text,
              QStringLiteral("The file '%1' is not readable and cannot be imported.").arg(scripts.filePath("missing.qs")));
    EXPECT_EQ(session.project().count(), 2);
    // A failed import must not write the project either; a successful one does, as the end of this
    // test shows.
    EXPECT_EQ(fileText(projectFile), before);

    // The folder no/folder does not exist and opening a file does not create it, so the export
    // fails whatever rights the user running the test has.
    const QString target = scripts.filePath(QStringLiteral("no/folder/a.qs"));
    feedback.fileAnswers.push_back(target);
    editor->slotExportScript();
    EXPECT_EQ(feedback.messages.back().title, QStringLiteral("Export script failed"));
    // The box names b.qs because no tab was chosen here: after setProject() the last script is the
    // current one.
    EXPECT_EQ(feedback.messages.back().text,
              QStringLiteral("The file '%1' could not be opened for\nwriting. Script 'b.qs' was not exported.").arg(target));

    // A readable file is imported under its own name and the project is saved.
    const QString extra = scripts.filePath(QStringLiteral("extra.qs"));
    {
        // The inner block closes the file before the import reads it; otherwise the text could
        // still sit in the write buffer.
        QFile f(extra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("function Extra() {}\n");
    }
    feedback.fileAnswers.push_back(extra);
    editor->slotImportScript();
    EXPECT_EQ(session.project().scriptNames().last(), QStringLiteral("extra.qs"));
    EXPECT_TRUE(fileText(projectFile).contains(QLatin1String("function Extra() {}")));
}

TEST_F(ScriptEditorWindowTest, InterpreterErrorsGoToTheOutputLogAndMarkTheLine)
{
    // Removing a page closes the tab but leaves the script in the project, which is why its code
    // can still be set and run below.
    editor->removePage(QStringLiteral("a.qs"));  // an error in a script without a tab opens one
    session.project().setCode(QStringLiteral("a.qs"), QStringLiteral("function Alpha()\n{\n  nothing();\n}\n"));
    session.runtime().callFunction(QStringLiteral("Alpha"));
    EXPECT_EQ(editor->currentScriptName(), QStringLiteral("a.qs"));
    // Lines count from 1: "function Alpha()" is 1, the brace 2 and the call of the undefined
    // nothing() 3.
    EXPECT_EQ(editor->currentEditor()->errorLine(), 3);
    const QString log = editor->outputPane()->toPlainText();
    EXPECT_TRUE(log.contains(QLatin1String("Error: a.qs : 3"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("nothing"))) << log.toStdString();
    // The colour is checked in the HTML, as the plain text does not carry it.
    EXPECT_TRUE(editor->outputPane()->toHtml().contains(QLatin1String("color:#ff0000")));

    // Messages of the process and of scripts' print() reach the log as well.
    qWarning("a warning of the program");
    session.runtime().callFunction(QStringLiteral("Beta"));
    // The new code goes into the project directly, not through the tab; the next call has to run
    // the code the project holds at that moment.
    session.project().setCode(QStringLiteral("b.qs"), QStringLiteral("function Beta() { print('printed'); }"));
    session.runtime().callFunction(QStringLiteral("Beta"));
    EXPECT_TRUE(editor->outputPane()->toPlainText().contains(QLatin1String("a warning of the program")));
    EXPECT_TRUE(editor->outputPane()->toPlainText().contains(QLatin1String("printed")));
}

TEST_F(ScriptEditorWindowTest, RemovingTheLastTabDisablesTheEditActions)
{
    const char* six[] = {"exportScriptAction", "removeScriptAction", "cutAction", "copyAction", "pasteAction",
                         "findAction"};
    editor->removePage(QStringLiteral("a.qs"));
    // One tab, b.qs, is still open, so the six actions must stay enabled; they depend on there
    // being a tab at all, not on a removal.
    for (const char* name : six)
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // Without a name the current page is removed, here the last one.
    editor->removePage();
    for (const char* name : six)
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    EXPECT_TRUE(action("undoAction")->isEnabled());
    // b.qs is still in the project, so its tab can be opened again, and that brings the actions
    // back.
    editor->showPage(QStringLiteral("b.qs"));
    for (const char* name : six)
        EXPECT_TRUE(action(name)->isEnabled()) << name;
}

TEST_F(ScriptEditorWindowTest, RenameKeepsTheOrderAndARefusedNameLosesNoText)
{
    // The first script is renamed because a rename done as remove and append would move it behind
    // b.qs and show in the order.
    editor->tabWidget()->setCurrentIndex(0);
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        input->setTextValue(QStringLiteral("first"));
        input->accept();
    });
    editor->slotRenameScript();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(session.project().scriptNames(), (QStringList{QStringLiteral("first.qs"), QStringLiteral("b.qs")}));
    EXPECT_EQ(editor->tabWidget()->tabText(0), QStringLiteral("first.qs"));

    // Chosen again, so that the second rename acts on first.qs whichever tab the first one left
    // current.
    editor->tabWidget()->setCurrentIndex(0);
    const ModalCheck dialog2 = whenModalShows([](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        // This name belongs to the other script. Accepting it would leave two scripts of one name
        // or overwrite Beta's text, so names and texts are both checked afterwards.
        input->setTextValue(QStringLiteral("b.qs"));
        input->accept();
    });
    editor->slotRenameScript();
    EXPECT_TRUE(dialog2.ran());
    EXPECT_EQ(session.project().scriptNames(), (QStringList{QStringLiteral("first.qs"), QStringLiteral("b.qs")}));
    EXPECT_TRUE(session.project().script(QStringLiteral("first.qs"))->code.contains(QLatin1String("Alpha")));
    EXPECT_TRUE(session.project().script(QStringLiteral("b.qs"))->code.contains(QLatin1String("Beta")));
}

TEST_F(ScriptEditorWindowTest, NewAndLoadAskBeforeDroppingEdits)
{
    // Inserting text counts as an edit, as typing does; the check after it makes sure there is
    // something to ask about.
    editor->currentEditor()->insertPlainText(QStringLiteral("// typed\n"));
    ASSERT_TRUE(editor->isModified());
    feedback.saveChoices.push_back(SaveChoice::Cancel);
    editor->slotNewProject();
    EXPECT_EQ(session.fileName(), projectFile);
    EXPECT_EQ(session.project().count(), 2);

    // Save keeps the edit in the old file; an existing untitled.qsa is only replaced when confirmed.
    const QString untitled = scripts.filePath(QStringLiteral("untitled.qsa"));
    {
        QFile f(untitled);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    feedback.saveChoices.push_back(SaveChoice::Save);
    // Two questions come in this order: save the edits (yes), then replace untitled.qsa (no). The
    // edit is therefore on disk although the new project is not made and the old one stays open.
    feedback.answers.push_back(false);
    editor->slotNewProject();
    EXPECT_TRUE(fileText(projectFile).contains(QLatin1String("// typed")));
    EXPECT_EQ(fileText(untitled), QStringLiteral("keep me"));
    EXPECT_EQ(session.fileName(), projectFile);

    // The edits were saved in the round before, so no save choice is queued; just the question
    // about replacing is left.
    feedback.answers.push_back(true);
    editor->slotNewProject();
    EXPECT_EQ(session.fileName(), untitled);
    EXPECT_EQ(session.project().scriptNames(), QStringList{QStringLiteral("untitled.qs")});
    // The tabs of a.qs and b.qs must go with the old project, leaving the one for untitled.qs.
    EXPECT_EQ(editor->tabWidget()->count(), 1);

    // Loading asks as well; Discard drops the typed text.
    editor->currentEditor()->insertPlainText(QStringLiteral("var lost;"));
    feedback.saveChoices.push_back(SaveChoice::Discard);
    editor->loadProject(projectFile);
    EXPECT_EQ(session.fileName(), projectFile);
    EXPECT_EQ(editor->tabWidget()->count(), 2);
    EXPECT_FALSE(editor->isModified());
}

TEST_F(ScriptEditorWindowTest, ReorderRebuildsTheProjectInTheListOrder)
{
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(QStringLiteral("ScriptsListWdg"));
        // The move acts on the current row, so b.qs is selected before the slot is called by its
        // name; accept() then hands the new order to the waiting editor slot.
        list->setCurrentRow(1);
        QMetaObject::invokeMethod(w, "moveScriptOneUp");
        static_cast<QDialog*>(w)->accept();
    });
    editor->slotReorderScripts();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(session.project().scriptNames(), (QStringList{QStringLiteral("b.qs"), QStringLiteral("a.qs")}));
    EXPECT_EQ(editor->tabWidget()->tabText(0), QStringLiteral("b.qs"));
}

}  // namespace
