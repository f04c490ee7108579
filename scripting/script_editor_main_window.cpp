/*
 * Shows the scripts of a session's project as one editor tab each, beside an output log and a list
 * of functions. A script's text lives in two places, the tab and the project: commitAll() copies
 * tabs to the project, and rebuildPages() makes the tabs anew from it. Operations that rebuild or
 * save therefore commit first. m_modified concerns the step from tab to project, the session's
 * hasUnsavedChanges() the step to the file. Script errors arrive through projectError(), and Qt's
 * messages reach the log through one handler for the whole process.
 */
#include "scripting/script_editor_main_window.h"

#include "foundation/regular_file.h"

#include "app/shell_globals.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "scripting/find_text_dlg.h"
#include "scripting/script_code_editor.h"
#include "scripting/script_editor_preferences_dlg.h"
#include "scripting/script_scanner.h"
#include "scripting/script_session.h"
#include "scripting/scripts_reorder_dlg.h"
#include "ui_find_text_dlg_base.h"
#include "foundation/dialog_watch.h"
#include "foundation/modal_dialog_run.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QMenuBar>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <cstdio>

namespace {

// Target of the process-wide message handler; null while no editor exists.
QPointer<QTextEdit> g_outputPane;
// The handler found at installation; it gets the messages while there is no output pane.
QtMessageHandler g_previousHandler = nullptr;

// Writes through a cursor of its own, so the user's selection in the log stays as it is. The pane
// is tested again here because a queued call may run after the window has changed. The text goes
// in plain, so tags in a message are shown as typed.
void appendToOutput(const QString& text)
{
    if (!g_outputPane)
        return;
    QTextCursor cursor(g_outputPane->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text + u'\n');
}

void outputLogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Handled before the pane is looked at: a fatal message goes straight to stderr, since a
    // queued line might never be drawn.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
        terminateCerebrix();
    }
    QTextEdit* pane = g_outputPane.data();
    if (!pane) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        return;
    }
    // Widgets may be touched only in their own thread. A message from another thread is copied
    // into the lambda and queued; Qt drops the call if the pane is destroyed before it is
    // delivered.
    if (QThread::currentThread() == pane->thread())
        appendToOutput(message);
    else
        QMetaObject::invokeMethod(pane, [message] { appendToOutput(message); }, Qt::QueuedConnection);
}

// Guards names that are pasted into code as "function NAME()". "run1" and "_a" pass; "1run", "a-b"
// and the empty text do not.
bool isScriptIdentifier(const QString& name)
{
    static const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return kIdentifier.match(name).hasMatch();
}

// The flag tells a cancelled box from one confirmed with an empty text, as both return an empty
// string.
QString askText(QWidget* parent, const QString& label, const QString& initial, bool* ok)
{
    InputRequest request;
    request.title = kCerebrixBlankTitle;
    request.label = label;
    request.text = initial;
    const std::optional<QVariant> answer = runInputBoxOver(parent, request);
    if (ok)
        *ok = answer.has_value();
    return answer ? answer->toString() : QString();
}

// Ties a tab's editor to its script. Lookups and commits go by this property, not by the tab's
// title.
const char* const kScriptNameProperty = "scriptName";

}  // namespace

QString scriptFileNameWithSuffix(const QString& name)
{
    // Letter case counts here: "a" and "a.QS" both get the suffix, "a.qs" stays.
    return name.endsWith(QLatin1String(".qs")) ? name : name + QStringLiteral(".qs");
}

QString projectFileNameWithSuffix(const QString& name)
{
    // Only the last suffix is looked at, in any letter case: "P.QSA" stays, and "study.v2" becomes
    // "study.v2.qsa".
    return QFileInfo(name).suffix().toLower() == QLatin1String("qsa") ? name : name + QStringLiteral(".qsa");
}

ScriptEditorMainWindow::ScriptEditorMainWindow(ScriptSession* session, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_session(session)
{
    setObjectName(QStringLiteral("Script Editor"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    // The order is fixed: the tool bar and the layout both look up actions by name that initMenu()
    // creates.
    initMenu();
    initToolBar();
    initLayout();
}

ScriptEditorMainWindow::~ScriptEditorMainWindow()
{
    // Lets go of the log only if it is still this window's, as a later window may have taken it
    // over. Messages that arrive while the child widgets are being destroyed then go to the
    // previous handler.
    if (g_outputPane == m_output)
        g_outputPane = nullptr;
}

QAction* ScriptEditorMainWindow::addAction(QMenu* menu, const QString& text, const char* objectName,
                                           const QString& shortcut, const QString& icon,
                                           void (ScriptEditorMainWindow::*slot)())
{
    // The window is the parent, not the menu, because later lookups by object name search only the
    // window's direct children. A null slot leaves the action unconnected, as with "findAction",
    // whose dialog does not exist yet when the menu is built.
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(objectName));
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    if (!icon.isEmpty())
        action->setIcon(QIcon(icon));
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    menu->addAction(action);
    return action;
}

void ScriptEditorMainWindow::initMenu()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    using W = ScriptEditorMainWindow;
    addAction(file, tr("New Script Project"), "newProjectAction", {}, {}, &W::slotNewProject);
    addAction(file, tr("Load Script Project..."), "loadProjectAction", {}, {}, &W::slotLoadProject);
    addAction(file, tr("Save Script Project"), "saveProjectAction", {}, QStringLiteral(":/images/mac/standardbutton-save-32.png"),
              &W::slotSaveProject);
    addAction(file, tr("Save Script Project As..."), "saveProjectAsAction", {}, {}, &W::slotSaveProjectAs);
    file->addSeparator();
    addAction(file, tr("New Script"), "newScriptAction", QStringLiteral("Ctrl+N"),
              QStringLiteral(":/images/ScriptEditor/scriptnew.png"), &W::slotNewScript);
    addAction(file, tr("Import Scripts..."), "importScriptAction", QStringLiteral("Ctrl+I"), {}, &W::slotImportScript);
    QAction* exportAction =
        addAction(file, tr("Export Script..."), "exportScriptAction", QStringLiteral("Ctrl+E"), {}, &W::slotExportScript);
    QAction* removeAction = addAction(file, tr("Remove Script"), "removeScriptAction", {}, {}, &W::slotRemoveScript);
    addAction(file, tr("Rename Script..."), "renameScriptAction", {}, {}, &W::slotRenameScript);
    addAction(file, tr("Reorder Scripts..."), "reorderScriptsAction", {}, {}, &W::slotReorderScripts);
    file->addSeparator();
    addAction(file, tr("Print..."), "printAction", {}, {}, &W::filePrint);
    file->addSeparator();
    addAction(file, tr("Stop Running Script"), "stopScriptAction", QStringLiteral("Ctrl+."), {}, &W::slotStopScript);
    file->addSeparator();
    addAction(file, tr("Close"), "closeAction", {}, {}, &W::slotCloseEditor);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    addAction(edit, tr("Undo"), "undoAction", QStringLiteral("Ctrl+Z"), QStringLiteral(":/images/ScriptEditor/mac/editundo.png"),
              &W::editUndo);
    addAction(edit, tr("Redo"), "redoAction", QStringLiteral("Ctrl+Y"), QStringLiteral(":/images/ScriptEditor/mac/editredo.png"),
              &W::editRedo);
    edit->addSeparator();
    QAction* cut = addAction(edit, tr("Cut"), "cutAction", QStringLiteral("Ctrl+X"),
                             QStringLiteral(":/images/ScriptEditor/mac/editcut.png"), &W::editCut);
    QAction* copy = addAction(edit, tr("Copy"), "copyAction", QStringLiteral("Ctrl+C"),
                              QStringLiteral(":/images/ScriptEditor/mac/editcopy.png"), &W::editCopy);
    QAction* paste = addAction(edit, tr("Paste"), "pasteAction", QStringLiteral("Ctrl+V"),
                               QStringLiteral(":/images/ScriptEditor/mac/editpaste.png"), &W::editPaste);
    edit->addSeparator();
    QAction* find = addAction(edit, tr("Find..."), "findAction", {}, QStringLiteral(":/images/find_normal.png"), nullptr);
    edit->addSeparator();
    addAction(edit, tr("Preferences..."), "preferencesAction", {}, {}, &W::slotEditPreferences);
    // The actions that need an open page; enableEditActions() switches them together as pages come
    // and go.
    m_editActions = {exportAction, removeAction, cut, copy, paste, find};
}

void ScriptEditorMainWindow::initToolBar()
{
    m_toolBar = addToolBar(tr("Standard Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("Standard Toolbar"));
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    const auto add = [this](const char* name) {
        // Takes the menu's own action objects, so a disabled menu entry is disabled on the tool
        // bar too. The names must match those given in initMenu().
        m_toolBar->addAction(findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly));
    };
    add("saveProjectAction");
    add("newScriptAction");
    m_toolBar->addSeparator();
    add("undoAction");
    add("redoAction");
    m_toolBar->addSeparator();
    add("cutAction");
    add("copyAction");
    add("pasteAction");
    m_toolBar->addSeparator();
    add("findAction");
    m_toolBar->addSeparator();
    add("stopScriptAction");
    setUnifiedTitleAndToolBarOnMac(true);
}

void ScriptEditorMainWindow::slotStopScript()
{
    if (m_session)
        m_session->runtime().interrupt();
}

void ScriptEditorMainWindow::initLayout()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("scriptTabs"));
    setCentralWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ScriptEditorMainWindow::currentTabChanged);

    auto* outputDock = new QDockWidget(tr("Output Log"), this);
    outputDock->setObjectName(QStringLiteral("Output Log"));
    outputDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                            QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetVerticalTitleBar);
    outputDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    m_output = new QTextEdit(outputDock);
    m_output->setObjectName(QStringLiteral("Output"));
    m_output->setReadOnly(true);
    outputDock->setWidget(m_output);
    addDockWidget(Qt::BottomDockWidgetArea, outputDock);

    auto* functionsDock = new QDockWidget(tr("Defined Functions"), this);
    functionsDock->setObjectName(QStringLiteral("Defined Functions"));
    functionsDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                               QDockWidget::DockWidgetFloatable);
    functionsDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_functions = new QListWidget(functionsDock);
    m_functions->setObjectName(QStringLiteral("functionsList"));
    functionsDock->setWidget(m_functions);
    addDockWidget(Qt::RightDockWidgetArea, functionsDock);
    connect(m_functions, &QListWidget::itemDoubleClicked, this, &ScriptEditorMainWindow::functionItemDoubleClicked);
    connect(m_functions, &QListWidget::itemClicked, this, &ScriptEditorMainWindow::functionItemClicked);

    m_find = new FindTextDlg(this, "FindTextDlg", false, {});
    connect(findChild<QAction*>(QStringLiteral("findAction"), Qt::FindDirectChildrenOnly), &QAction::triggered,
            m_find, &QWidget::show);
    connect(m_find->form().pushFind, &QPushButton::clicked, this, &ScriptEditorMainWindow::editFind);

    // The window built last receives the log.
    g_outputPane = m_output;
    static bool handlerInstalled = false;
    // Installed once per process. A second installation would return this same handler as the
    // previous one, and with no pane open it would then call itself without end.
    if (!handlerInstalled) {
        g_previousHandler = qInstallMessageHandler(outputLogMessageHandler);
        handlerInstalled = true;
    }
}

void ScriptEditorMainWindow::updateTitle()
{
    setWindowTitle(QStringLiteral(" Script Editor - ") +
                   getFileNameFromFullFileName(m_session ? m_session->fileName() : QString()));
}

ScriptCodeEditor* ScriptEditorMainWindow::currentEditor() const
{
    // Null when no tab is open, since the cast passes a null widget through. Callers test for it.
    return qobject_cast<ScriptCodeEditor*>(m_tabs->currentWidget());
}

QString ScriptEditorMainWindow::currentScriptName() const
{
    const ScriptCodeEditor* editor = currentEditor();
    return editor ? editor->property(kScriptNameProperty).toString() : QString();
}

ScriptCodeEditor* ScriptEditorMainWindow::editorOf(const QString& scriptName) const
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* editor = qobject_cast<ScriptCodeEditor*>(m_tabs->widget(i));
        if (editor && editor->property(kScriptNameProperty).toString() == scriptName)
            return editor;
    }
    return nullptr;
}

void ScriptEditorMainWindow::setProject()
{
    if (!m_session)
        return;
    rebuildPages();
    // setProject() may run again for the same window; a second connection would log each script
    // error twice.
    if (!m_projectConnected) {
        connect(&m_session->runtime(), &ScriptRuntime::error, this, &ScriptEditorMainWindow::projectError);
        m_projectConnected = true;
    }
    applyStoredPreferences();
}

// Reads the stored preferences and writes them straight back, so every key
// exists, then lets the editors read them.
void ScriptEditorMainWindow::applyStoredPreferences()
{
    {
        ScriptEditorPreferencesDlg dlg(this);
        dlg.setObjectName(QStringLiteral("qsaEditorPreferencesDlg"));
        dlg.reInit();
        dlg.save();
    }
    rereadEditorSettings();
}

void ScriptEditorMainWindow::rereadEditorSettings()
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (auto* editor = qobject_cast<ScriptCodeEditor*>(m_tabs->widget(i)))
            editor->readSettings();
    }
}

// Makes a tab from the project's copy of the script and brings it to the front. A name the project
// does not hold gives no tab, so callers add the script to the project first.
void ScriptEditorMainWindow::addPage(const QString& scriptName)
{
    const ScriptSource* script = m_session ? m_session->project().script(scriptName) : nullptr;
    if (!script)
        return;
    auto* editor = new ScriptCodeEditor(m_tabs);
    editor->setObjectName(scriptName + QStringLiteral("editor"));
    editor->setProperty(kScriptNameProperty, scriptName);
    // The text goes in before the signal is connected, so filling the page does not count as an
    // edit.
    editor->setPlainText(script->code);
    connect(editor, &QPlainTextEdit::textChanged, this, &ScriptEditorMainWindow::slotTextChanged);
    m_tabs->setCurrentIndex(m_tabs->addTab(editor, scriptName));
    enableEditActions(true);
}

void ScriptEditorMainWindow::showPage(const QString& scriptName)
{
    if (ScriptCodeEditor* editor = editorOf(scriptName))
        m_tabs->setCurrentWidget(editor);
    else
        addPage(scriptName);
}

// Hands the page's text to the project before the page goes, so closing a tab loses no typing. The
// script itself stays in the project.
void ScriptEditorMainWindow::removePage(const QString& scriptName)
{
    ScriptCodeEditor* editor = editorOf(scriptName);
    if (!editor)
        return;
    if (m_session)
        m_session->project().setCode(scriptName, editor->toPlainText());
    m_tabs->removeTab(m_tabs->indexOf(editor));
    // removeTab() only takes the page out of the tab widget; without the delete it would live on
    // until the window is destroyed.
    delete editor;
    enableEditActions(m_tabs->count() > 0);
}

void ScriptEditorMainWindow::removePage()
{
    removePage(currentScriptName());
}

// Drops the pages without committing them, so a caller that wants to keep the texts must call
// commitAll() first. The first tab is taken each time because the others move up.
void ScriptEditorMainWindow::removeAllPages()
{
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
    enableEditActions(false);
}

// Tabs follow the order of the project's script names. As addPage() selects each new tab, the last
// script ends up in front, whichever was there before.
void ScriptEditorMainWindow::rebuildPages()
{
    removeAllPages();
    if (!m_session)
        return;
    for (const QString& name : m_session->project().scriptNames())
        addPage(name);
    rereadEditorSettings();
}

void ScriptEditorMainWindow::currentTabChanged(int) {}

void ScriptEditorMainWindow::slotTextChanged()
{
    if (currentEditor())
        m_modified = true;
}

// Copies all tabs, changed or not, into the project in memory. m_modified is left alone;
// slotSaveChangesToMem() is the variant that clears it.
void ScriptEditorMainWindow::commitAll()
{
    if (!m_session)
        return;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (auto* editor = qobject_cast<ScriptCodeEditor*>(m_tabs->widget(i)))
            m_session->project().setCode(editor->property(kScriptNameProperty).toString(), editor->toPlainText());
    }
}

void ScriptEditorMainWindow::slotSaveChangesToMem()
{
    commitAll();
    m_modified = false;
}

bool ScriptEditorMainWindow::hasUnsavedWork() const
{
    // Both steps count: text typed but not committed, and text committed but not yet written to
    // the file.
    return m_modified || (m_session && m_session->hasUnsavedChanges());
}

// False means that nothing was saved, because there is no session or the save failed, so the
// caller should not go on to drop the work.
bool ScriptEditorMainWindow::saveForQuit()
{
    slotSaveChangesToMem();
    return m_session && m_session->save();
}

// True means the caller may replace the project. Cancel gives false, and so does a save that
// fails, so a write error cannot lead to the loss of the texts.
bool ScriptEditorMainWindow::askToSaveChanges()
{
    if (!hasUnsavedWork())
        return true;
    const QString name = getFileNameFromFullFileName(m_session ? m_session->fileName() : QString());
    switch (showSaveDiscardCancelMessageBox(
        QStringLiteral("The script project \"%1\" has unsaved changes.\nDo you want to save them?").arg(name), this)) {
    case SaveChoice::Save:
        return saveForQuit();
    case SaveChoice::Discard:
        // Only the tabs' flag is cleared. The project keeps its own unsaved state until the caller
        // puts another one in its place.
        m_modified = false;
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

// An empty name opens the file dialog, which is how slotLoadProject() uses it. The question about
// unsaved work comes after the file is chosen and found to exist, so a cancelled dialog changes
// nothing.
void ScriptEditorMainWindow::loadProject(QString fileName)
{
    if (!m_session)
        return;
    if (fileName.isEmpty())
        fileName = chooseOpenFileName(this, QStringLiteral("Open QSA File"), PathToScripts,
                                      QStringLiteral("Script Project Files (*.qsa)"));
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    if (!askToSaveChanges())
        return;
    removeAllPages();
    m_session->load(fileName);
    rebuildPages();
    // Filling the tabs is no edit by the user. Cleared before updateFunctionsListView(), which
    // would otherwise start by committing the fresh tabs.
    m_modified = false;
    updateFunctionsListView();
    updateTitle();
}

void ScriptEditorMainWindow::slotLoadProject()
{
    loadProject(QString());
}

void ScriptEditorMainWindow::slotNewProject()
{
    if (!m_session || !askToSaveChanges())
        return;
    // A new project gets this fixed name at once, not at its first save, so an earlier one under
    // the same name is replaced only after the user agrees.
    const QString fileName = combinePathAndFileName(PathToScripts, QStringLiteral("untitled.qsa"));
    if (QFileInfo::exists(fileName) && !checkOverwrite(fileName))
        return;
    removeAllPages();
    ScriptProject fresh;
    fresh.addScript(QStringLiteral("untitled.qs"), QString());
    m_session->project() = std::move(fresh);
    if (!m_session->saveAs(fileName))
        m_session->setFileName(fileName);
    addPage(QStringLiteral("untitled.qs"));
    rereadEditorSettings();
    m_modified = false;
    updateFunctionsListView();
    updateTitle();
}

void ScriptEditorMainWindow::slotSaveProject()
{
    if (!m_session)
        return;
    slotSaveChangesToMem();
    m_session->save();
    updateFunctionsListView();
}

void ScriptEditorMainWindow::slotSaveProjectAs()
{
    if (!m_session)
        return;
    // Done before the dialog, so the project in memory has the tabs' texts even if the user
    // cancels; only the file is left untouched.
    slotSaveChangesToMem();
    QString fileName = chooseSaveFileName(this, QStringLiteral("Save QSA File"), PathToScripts,
                                          QStringLiteral("Script Project Files (*.qsa)"));
    if (fileName.isEmpty())
        return;
    fileName = projectFileNameWithSuffix(fileName);
    if (!m_session->saveAs(fileName))
        return;
    rebuildPages();
    m_modified = false;
    updateFunctionsListView();
    updateTitle();
}

void ScriptEditorMainWindow::slotNewScript()
{
    if (!m_session)
        return;
    // Only a proposal: with two scripts it is "Script2.qs", which may be taken already.
    // addScript() below decides.
    const QString proposed = QStringLiteral("Script%1.qs").arg(m_session->project().count());
    bool ok = false;
    const QString text = askText(this, QStringLiteral("Script &Name: "), proposed, &ok);
    if (!ok || text.isEmpty())
        return;
    const QString name = scriptFileNameWithSuffix(text);
    if (!m_session->project().addScript(name, QString()))
        return;  // the project holds that name already
    addPage(name);
    if (ScriptCodeEditor* editor = editorOf(name))
        editor->readSettings();
}

void ScriptEditorMainWindow::slotImportScript()
{
    if (!m_session)
        return;
    const QStringList files = chooseOpenFileNames(this, QStringLiteral("Open Script Files"), getCurrentDir(),
                                                  QStringLiteral("Script files (*.qs)"));
    // Files are taken in their order, and the first that fails ends the import. Those before it
    // stay in the project and as tabs, but without the save at the end.
    for (const QString& file : files) {
        QFile in(file);
        if (!openRegularFile(in, kMaxProjectTextFileSize)) {
            feedbackSink().messageBox(
                MessageKind::Warning, QStringLiteral("Import script failed"),
                QStringLiteral("The file '") + file + QStringLiteral("' is not readable and cannot be imported."), this);
            return;
        }
        const QString name = QFileInfo(file).fileName();
        if (!m_session->project().addScript(name, QString::fromUtf8(in.readAll())))
            return;
        addPage(name);
    }
    // A cancelled dialog gives an empty list, and then nothing is saved.
    if (!files.isEmpty())
        slotSaveProject();
}

bool ScriptEditorMainWindow::writeScript(const QString& fileName, const QString& code)
{
    QString why;
    // Written as UTF-8, the encoding in which slotImportScript() reads. The reason for a failure
    // is dropped; the caller shows its own message.
    return saveBytesSafely(fileName, code.toUtf8(), why);
}

void ScriptEditorMainWindow::slotExportScript()
{
    const QString name = currentScriptName();
    if (!m_session || name.isEmpty())
        return;
    const QString fileName = chooseSaveFileName(this, QStringLiteral("Export Script"),
                                                combinePathAndFileName(PathToScripts, name),
                                                QStringLiteral("Script files (*.qs)"));
    if (fileName.isEmpty())
        return;
    // The file is written from the project's copy, so the tab's current text must be put there
    // first. Other tabs are not committed.
    m_session->project().setCode(name, currentEditor()->toPlainText());
    if (!writeScript(fileName, m_session->project().script(name)->code)) {
        feedbackSink().messageBox(MessageKind::Warning, QStringLiteral("Export script failed"),
                                  QStringLiteral("The file '") + fileName +
                                      QStringLiteral("' could not be opened for\nwriting. Script '") + name +
                                      QStringLiteral("' was not exported."),
                                  this);
    }
}

void ScriptEditorMainWindow::slotRemoveScript()
{
    const QString name = currentScriptName();
    if (!m_session || name.isEmpty())
        return;
    // The page goes first because removePage() still writes its text to the script, which must
    // exist then. The save that follows carries the removal into the project file at once.
    removePage(name);
    m_session->project().removeScript(name);
    slotSaveProject();
}

void ScriptEditorMainWindow::slotRenameScript()
{
    if (!m_session)
        return;
    // rebuildPages() below makes all tabs from the project, so text that was not committed would
    // be lost. The new name itself stays in memory until the next save.
    slotSaveChangesToMem();
    updateFunctionsListView();
    const QString oldName = currentScriptName();
    if (oldName.isEmpty())
        return;
    bool ok = false;
    const QString text = askText(this, QStringLiteral("Enter\u00A0a new name:"), oldName, &ok);
    if (!ok || text.isEmpty())
        return;
    const QString newName = scriptFileNameWithSuffix(text);
    if (!m_session->project().renameScript(oldName, newName)) {
        // The name is taken: keep both scripts and their texts as they are.
        showInfoMessageBox(QStringLiteral("INFO: A script named <b>%1</b> exists already.").arg(newName), this);
        return;
    }
    rebuildPages();
}

void ScriptEditorMainWindow::slotReorderScripts()
{
    // With fewer than two scripts there is no order to change, so no dialog appears.
    if (!m_session || m_session->project().count() < 2)
        return;
    slotSaveChangesToMem();
    ScriptsReorderDlg dlg(this, m_session->project().scriptNames());
    dlg.setObjectName(QStringLiteral("ReorderScriptsDlg"));
    if (!runDialogOver(dlg, this).accepted())
        return;
    m_session->project().reorder(dlg.order());
    rebuildPages();
}

// Hides the window instead of destroying it: tabs, log and session stay for the next showing.
// Typed text goes to the project in memory, not to the file, so no question is asked here and
// hasUnsavedWork() can still report it later.
void ScriptEditorMainWindow::slotCloseEditor()
{
    if (m_modified)
        slotSaveChangesToMem();
    if (m_find->isVisible())
        m_find->hide();
    hide();
}

void ScriptEditorMainWindow::closeEvent(QCloseEvent* event)
{
    slotCloseEditor();
    event->accept();
}

void ScriptEditorMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    emit visibilityChanged(true);
}

void ScriptEditorMainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    emit visibilityChanged(false);
}

// Logs the error first, so one from a script outside the project still appears; only a script the
// project holds is opened and marked. Line numbers count from 1, as markErrorLine() expects them.
void ScriptEditorMainWindow::projectError(const QString& message, const QString& scriptName, int line)
{
    // The log entry is HTML, so the name and the message are escaped: "a<b" would otherwise be
    // read as the start of a tag.
    m_output->append(QStringLiteral("<pre><font color=red><b>Error:</b></font> ") + scriptName.toHtmlEscaped() +
                     QStringLiteral(" : <font color=blue>") + QString::number(line) + QStringLiteral("</font>\n<i>") +
                     message.toHtmlEscaped() + QStringLiteral("</i>\n</pre>"));
    if (!m_session || !m_session->project().script(scriptName))
        return;
    showPage(scriptName);
    if (ScriptCodeEditor* editor = currentEditor())
        editor->markErrorLine(line);
}

void ScriptEditorMainWindow::editUndo()
{
    if (ScriptCodeEditor* editor = currentEditor())
        editor->undo();
}

void ScriptEditorMainWindow::editRedo()
{
    if (ScriptCodeEditor* editor = currentEditor())
        editor->redo();
}

void ScriptEditorMainWindow::editCut()
{
    if (ScriptCodeEditor* editor = currentEditor())
        editor->cut();
}

void ScriptEditorMainWindow::editCopy()
{
    if (ScriptCodeEditor* editor = currentEditor())
        editor->copy();
}

void ScriptEditorMainWindow::editPaste()
{
    if (ScriptCodeEditor* editor = currentEditor())
        editor->paste();
}

void ScriptEditorMainWindow::editFind()
{
    m_find->find(currentEditor());
}

void ScriptEditorMainWindow::slotEditPreferences()
{
    ScriptEditorPreferencesDlg dlg(this);
    dlg.setObjectName(QStringLiteral("qsaEditorPreferencesDlg"));
    dlg.reInit();
    // Only an accepted dialog is stored. The open editors learn of it by reading the store again,
    // so the save must come first.
    if (runDialogHoldingNothing(dlg) != QDialog::Accepted)   // the editor's settings only
        return;
    dlg.save();
    rereadEditorSettings();
}

// Writes a PDF file rather than using a printer. The text is laid out in a separate document with
// the editor's font, so syntax colours, error line and bracket marks do not appear in it.
void ScriptEditorMainWindow::filePrint()
{
    ScriptCodeEditor* editor = currentEditor();
    if (!editor)
        return;
    QString fileName = chooseSaveFileName(this, QStringLiteral("Export PDF"), QString(), QStringLiteral("*.pdf"));
    if (fileName.isEmpty())
        return;
    // "report" becomes "report.pdf"; a name with a suffix is left as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    QString why;
    const bool written = saveFileSafely(
        fileName,
        [&](QIODevice& file, QString&) {
            // Writer and document live only inside this function, so both are finished with the
            // device before saveFileSafely() goes on.
            QPdfWriter writer(&file);
            writer.setResolution(1200);
            writer.setTitle(currentScriptName());
            QTextDocument document;
            document.setDefaultFont(editor->font());
            document.setPlainText(editor->toPlainText());
            document.print(&writer);
            return true;
        },
        why);
    if (!written)
        showCriticalErrorMessageBox(QStringLiteral("ERROR: The file \"%1\" could not be written.").arg(fileName), this);
}

void ScriptEditorMainWindow::enableEditActions(bool enable)
{
    for (QAction* action : m_editActions)
        action->setEnabled(enable);
}

// Commits pending text first so that the list describes what the tabs show. This also clears
// m_modified, which functionItemDoubleClicked() needs before it runs anything.
void ScriptEditorMainWindow::updateFunctionsListView()
{
    if (!m_session)
        return;
    if (m_modified)
        slotSaveChangesToMem();
    m_functions->clear();
    m_session->runtime().checkSyntax();
    m_functions->addItems(m_session->runtime().functionSignatures());
}

namespace {

// The line (from 1) of the declaration of `name` in the text, as the lexer
// reads it (no comment, text or other letter case); 0 when it declares none.
int declarationLine(const QString& code, const QString& name)
{
    for (const ScriptFunction& f : scanScriptFunctions(code))
        if (f.name == name)
            return f.line;
    return 0;
}

} // namespace

void ScriptEditorMainWindow::showFunction(const QString& scriptName, const QString& functionName)
{
    // Opens the tab if it is not there yet, so the editor fetched next is that of the wanted
    // script, or null when the project has no such script.
    showPage(scriptName);
    ScriptCodeEditor* editor = currentEditor();
    if (!editor)
        return;
    const int line = declarationLine(editor->toPlainText(), functionName);
    if (line == 0)
        return;
    // Selects "function Name" on that line (the cursor at the line's start
    // when the name stands on a later one).
    const QTextBlock block = editor->document()->findBlockByNumber(line - 1);
    QTextCursor cursor(block);
    // Allows the star of a generator, as in "function* run". The lookahead stops "run" from
    // matching in "function runAll", and the escape is needed because a name may hold "$", which
    // has a meaning in a pattern.
    const QRegularExpression declared(QStringLiteral("\\bfunction\\s*\\*?\\s*") +
                                      QRegularExpression::escape(functionName) + QStringLiteral("(?![\\w$])"));
    const QRegularExpressionMatch m = declared.match(block.text());
    if (m.hasMatch()) {
        // The match counts from the start of the block, the cursor from the start of the text. In
        // a block at 40 that holds "function run" after two blanks, the match 2 to 14 selects 42
        // to 54.
        cursor.setPosition(block.position() + int(m.capturedStart()));
        cursor.setPosition(block.position() + int(m.capturedEnd()), QTextCursor::KeepAnchor);
    }
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

void ScriptEditorMainWindow::functionItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    // Refreshing the list deletes its items, this one included, so it waits until the click has
    // been handled.
    if (m_modified)
        QTimer::singleShot(200, this, &ScriptEditorMainWindow::updateFunctionsListView);
    // The name is what stands before the parameter list.
    const QString text = item->text();
    // "run(a, b)" gives "run". Without a bracket indexOf() is -1, and left() then returns the
    // whole text.
    const QString name = text.left(text.indexOf(u'('));
    // Searched in tab order, so if two scripts declare the name, the earlier tab is shown.
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* editor = qobject_cast<ScriptCodeEditor*>(m_tabs->widget(i));
        if (editor && declarationLine(editor->toPlainText(), name) > 0) {
            showFunction(editor->property(kScriptNameProperty).toString(), name);
            return;
        }
    }
}

void ScriptEditorMainWindow::functionItemDoubleClicked(QListWidgetItem* item)
{
    // Nothing runs while there are uncommitted edits, since the list and the runtime may then
    // differ from what the tabs show.
    if (!item || m_modified || !m_session)
        return;
    const QString text = item->text();
    if (!text.endsWith(QLatin1String("()"))) {
        showInfoMessageBox(
            QStringLiteral("INFO: Until now only global functions without arguments can be called from this list"), this);
        return;
    }
    // Cuts the two brackets: "run()" is called as "run".
    m_session->runtime().callFunction(text.left(text.size() - 2));
}

// Appends an empty function to the script in front and puts the cursor there. False leaves
// everything as it was when the session is missing or the name is no plain identifier.
bool ScriptEditorMainWindow::addFunctionToCurrentScript(const QString& name)
{
    ScriptCodeEditor* editor = currentEditor();
    if (!m_session || !isScriptIdentifier(name))
        return false;
    if (!editor) {
        // A project without scripts (a fresh account) takes it into a new script.
        QString script;
        // addScript() refuses a taken name, so the loop ends at the first free one: with
        // Script1.qs in use it takes Script2.qs. After 1000 refusals it gives up.
        for (int i = 1; i <= 1000 && script.isEmpty(); ++i) {
            const QString candidate = QStringLiteral("Script%1.qs").arg(i);
            if (m_session->project().addScript(candidate, QString()))
                script = candidate;
        }
        if (script.isEmpty())
            return false;
        addPage(script);
        editor = editorOf(script);
        if (!editor)
            return false;
        editor->readSettings();
        m_tabs->setCurrentWidget(editor);
        updateTitle();
    }
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    // For "run" this adds four lines: the head, the opening brace, an empty line and the closing
    // brace.
    end.insertText(QStringLiteral("function %1()\n{\n%2\n}").arg(name, QString()));
    m_session->project().setCode(currentScriptName(), editor->toPlainText());
    m_modified = false;
    // gotoLine() counts from 0, so this is the last line, the one with the closing brace.
    editor->gotoLine(editor->document()->blockCount() - 1);
    editor->setFocus();
    return true;
}
