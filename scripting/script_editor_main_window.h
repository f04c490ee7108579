#pragma once

// The script editor: one tab per script of the project, the "Defined
// Functions" and "Output Log" docks, File and Edit menus, a tool bar, and the
// find, reorder and preferences dialogs. It edits the session's project and
// never owns it; closing only hides the window. Once made, every debug,
// warning and critical message of the process goes to its Output Log.
//
//   auto* editor = new ScriptEditorMainWindow(session, mainWindow);
//   editor->setProject();
//   editor->show();

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

class FindTextDlg;
class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTabWidget;
class QTextEdit;
class QToolBar;
class ScriptCodeEditor;
class ScriptSession;

// ".qs" appended unless the name ends with it (case sensitive).
QString scriptFileNameWithSuffix(const QString& name);
// ".qsa" appended unless the last extension is "qsa" in any case.
QString projectFileNameWithSuffix(const QString& name);

class ScriptEditorMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    ScriptEditorMainWindow(ScriptSession* session, QWidget* parent);
    ~ScriptEditorMainWindow() override;

    void loadProject(QString fileName);
    void updateTitle();
    void initMenu();
    void initToolBar();
    void initLayout();

    bool isModified() const { return m_modified; }
    QTabWidget* tabWidget() const { return m_tabs; }
    ScriptCodeEditor* currentEditor() const;
    QString currentScriptName() const;
    ScriptCodeEditor* editorOf(const QString& scriptName) const;
    QTextEdit* outputPane() const { return m_output; }
    QListWidget* functionsList() const { return m_functions; }
    // Appends "function name()\n{\n\n}" to the current script and moves to
    // its last line; false without a script or for a name that is not an
    // identifier.
    bool addFunctionToCurrentScript(const QString& name);
    // Unsaved scripts: asks Save / Discard / Cancel; false on Cancel or a
    // failed save.
    bool askToSaveChanges();
    // Whether some script text or project change is not in the project file.
    bool hasUnsavedWork() const;
    // Commits the texts and saves the project; for the quit question.
    bool saveForQuit();

signals:
    // Shown or hidden; the main window's tool-bar button follows.
    void visibilityChanged(bool visible);

public slots:
    // Stops the running scripts where they are (the log tells where).
    void slotStopScript();
    void slotNewProject();
    void slotLoadProject();
    void slotSaveProject();
    void slotSaveProjectAs();
    void slotNewScript();
    void slotSaveChangesToMem();
    void slotCloseEditor();
    void slotImportScript();
    void slotExportScript();
    void slotRemoveScript();
    void slotRenameScript();
    void slotReorderScripts();
    void slotTextChanged();
    void showFunction(const QString& scriptName, const QString& functionName);
    void setProject();
    void projectChanged() {}
    void addPage(const QString& scriptName);
    void showPage(const QString& scriptName);
    void removePage(const QString& scriptName);
    void removePage();
    void currentTabChanged(int index);
    void projectError(const QString& message, const QString& scriptName, int line);
    void editUndo();
    void editRedo();
    void editCut();
    void editCopy();
    void editPaste();
    void editFind();
    void slotEditPreferences();
    void slotSavePreferences() {}
    void filePrint();
    void helpContents() {}
    void enableEditActions(bool enable);
    void updateFunctionsListView();
    void functionItemDoubleClicked(QListWidgetItem* item);
    void functionItemClicked(QListWidgetItem* item);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QAction* addAction(QMenu* menu, const QString& text, const char* objectName, const QString& shortcut,
                       const QString& icon, void (ScriptEditorMainWindow::*slot)());
    void rebuildPages();
    void removeAllPages();
    void commitAll();
    void rereadEditorSettings();
    void applyStoredPreferences();
    bool writeScript(const QString& fileName, const QString& code);

    QPointer<ScriptSession> m_session;
    QTabWidget* m_tabs = nullptr;
    QTextEdit* m_output = nullptr;
    QListWidget* m_functions = nullptr;
    FindTextDlg* m_find = nullptr;
    QToolBar* m_toolBar = nullptr;
    QList<QAction*> m_editActions;  // the six that follow enableEditActions
    bool m_modified = false;
    bool m_projectConnected = false;
};
