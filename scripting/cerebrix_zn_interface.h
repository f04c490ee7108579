#pragma once

// The application script object "CerebrixZn". Made first by the program's
// start routine, it makes the main window and the script document list, and
// gives every newly opened or created document its script object
// (registerDocumentForScripts of script_state.h reaches it). Its own calls
// are the window, log, folder, message box and file chooser calls; the calls
// of operations (opening, project creation, ...) are copied onto it from
// their folders (script_calls.h).
//
//   CerebrixZnInterface app(nullptr);   // makes and shows the main window
//   app.setScriptRuntime(&runtime);     // publishes "CerebrixZn" and "DocumentList"

#include "scripting/document_list_interface.h"

#include <QObject>
#include <QPointer>
#include <QString>

class CerebrixZn;
class CerebrixZnDoc;
class DocumentInterface;
class ScriptRuntime;

class CerebrixZnInterface : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{9a3e51c2-7d40-4b8f-a6c1-0e2b7f9d4c13}")
    Q_CLASSINFO("InterfaceID", "{c4f08e7b-2a9d-4e61-b3f5-58d1a0c7e924}")
    Q_CLASSINFO("RegisterObject", "yes")

public:
    explicit CerebrixZnInterface(QObject* parent = nullptr);
    ~CerebrixZnInterface() override;
    CerebrixZnInterface(const CerebrixZnInterface&) = delete;
    CerebrixZnInterface& operator=(const CerebrixZnInterface&) = delete;

    // Publishes this object, the document list and every document object
    // made so far to the runtime's scripts.
    void setScriptRuntime(ScriptRuntime* runtime);

    // Makes the script object of doc, appends it to the document list and
    // publishes it under its name (run_1_vmr).
    DocumentInterface* addNewDocumentToScriptAndCOMAccess(CerebrixZnDoc* doc);

    // What scripts reach as the properties visible, Documents, x, y, w, h
    // and the calls below; they reach them through a call object
    // (ApplicationWindowScriptCalls), whose arguments are checked.
    bool isVisible() const;
    void setVisible(bool visible);
    DocumentListInterface* getDocuments() const { return m_documents; }
    int xPos() const;
    int yPos() const;
    int width() const;
    int height() const;

    bool TimeOutMessageBox(QString message, int duration);
    // Closes the application 200 ms later, or when the running scripts end.
    void Exit();
    void MoveWindow(int new_x, int new_y);
    void ResizeWindow(int new_width, int new_height);
    QString GetCurrentDirectory();
    void SetCurrentDirectory(QString strDirectory);
    void ShowLogTab();
    void PrintToLog(QString strText);
    // Renames the folder's DICOM files to the "series-volume-image" scheme.
    void RenameDicomFilesInDirectory(QString strFolder);
    QString BrowseDirectory(QString strInstruction);
    QString BrowseFile(QString strInstruction, QString strFilter);

private:
    CerebrixZn* mainWindow() const;

    QPointer<CerebrixZn> m_mainWindow;
    DocumentListInterface* m_documents = nullptr;
    QPointer<ScriptRuntime> m_runtime;
};

// The application script object; null until the start routine made it.
inline CerebrixZnInterface* pCXZNInterface = nullptr;
