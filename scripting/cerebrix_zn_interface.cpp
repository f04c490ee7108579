/*
 * Makes the object that scripts call for the application as a whole and passes its calls on to the
 * main window, the log, the current directory and the file choosers. Scripts reach it through
 * child call objects, which forward each call to the interface. The constructor sets up the global
 * pointer, the call objects, the document list and the registration hook before it makes the
 * window, so all of these exist in a headless run too. Documents and the runtime may arrive in
 * either order: whichever comes second triggers the publishing.
 */
#include "scripting/cerebrix_zn_interface.h"

#include "app/cerebrix_zn.h"
#include "app/cerebrix_zn_application.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "scripting/document_interface.h"
#include "scripting/document_list_interface.h"
#include "scripting/script_calls.h"
#include "scripting/script_runtime.h"
#include "scripting/script_state.h"

#include <QDir>
#include <QTimer>

namespace {

// The script face of the application object: its properties and its own
// calls, copied onto "CerebrixZn" with the argument check of every call.
class ApplicationWindowScriptCalls : public ApplicationScriptCalls
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(DocumentListInterface* Documents READ getDocuments)
    Q_PROPERTY(int x READ xPos)
    Q_PROPERTY(int y READ yPos)
    Q_PROPERTY(int w READ width)
    Q_PROPERTY(int h READ height)

public:
    // Qt deletes a child with its parent, so this object does not outlive app and the forwarders
    // use m_app without a null test.
    explicit ApplicationWindowScriptCalls(CerebrixZnInterface* app) : m_app(app) { setParent(app); }

    bool isVisible() const { return m_app->isVisible(); }
    void setVisible(bool visible) { m_app->setVisible(visible); }
    DocumentListInterface* getDocuments() const { return m_app->getDocuments(); }
    int xPos() const { return m_app->xPos(); }
    int yPos() const { return m_app->yPos(); }
    int width() const { return m_app->width(); }
    int height() const { return m_app->height(); }

public slots:
    bool TimeOutMessageBox(QString message, int duration) { return m_app->TimeOutMessageBox(message, duration); }
    void Exit() { m_app->Exit(); }
    void MoveWindow(int new_x, int new_y) { m_app->MoveWindow(new_x, new_y); }
    void ResizeWindow(int new_width, int new_height) { m_app->ResizeWindow(new_width, new_height); }
    QString GetCurrentDirectory() { return m_app->GetCurrentDirectory(); }
    void SetCurrentDirectory(QString strDirectory) { m_app->SetCurrentDirectory(strDirectory); }
    void ShowLogTab() { m_app->ShowLogTab(); }
    void PrintToLog(QString strText) { m_app->PrintToLog(strText); }
    void RenameDicomFilesInDirectory(QString strFolder) { m_app->RenameDicomFilesInDirectory(strFolder); }
    QString BrowseDirectory(QString strInstruction) { return m_app->BrowseDirectory(strInstruction); }
    QString BrowseFile(QString strInstruction, QString strFilter) { return m_app->BrowseFile(strInstruction, strFilter); }

private:
    CerebrixZnInterface* m_app;
};

}  // namespace

CerebrixZnInterface::CerebrixZnInterface(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("CerebrixZn"));
    // Set before the call objects and the window are made, so code run by their constructors
    // already finds this object. The document list is still null at that point.
    pCXZNInterface = this;
    new ApplicationWindowScriptCalls(this);
    // Each entry is a factory; the object it makes is owned by this interface from setParent on.
    for (const auto& make : scriptCallsRegistry().application)
        make()->setParent(this);
    // The list exists also without a main window, so scripts run headless.
    m_documents = new DocumentListInterface(this);
    m_documents->setObjectName(QStringLiteral("DocumentList"));
    // The hook captures a bare this, so it is valid only while this object lives; the destructor
    // takes it back.
    g_RegisterDocumentForScripts = [this](CerebrixZnDoc* doc) -> QObject* {
        return addNewDocumentToScriptAndCOMAccess(doc);
    };
    // The list and the hook are already in place here, so documents can be registered without a
    // window.
    if (!pCXZNApp)
        return;
    auto* window = new CerebrixZn;  // deletes itself when closed
    m_mainWindow = window;
    pCXZNMainWnd = window;
    window->setWindowTitle(kCerebrixBlankTitle);
    // Comes last, so code run by the start-up display finds the window through both pointers.
    window->showStartUp();
}

CerebrixZnInterface::~CerebrixZnInterface()
{
    // If a newer interface has taken over the global pointer, destroying this older one must leave
    // the newer one's pointer and hook alone.
    if (pCXZNInterface == this) {
        pCXZNInterface = nullptr;
        g_RegisterDocumentForScripts = nullptr;
    }
}

void CerebrixZnInterface::setScriptRuntime(ScriptRuntime* runtime)
{
    m_runtime = runtime;
    if (!runtime)
        return;
    runtime->publishObject(objectName(), this);
    runtime->publishObject(m_documents->objectName(), m_documents);
    // Catches up on documents that were registered while there was no runtime. An object whose
    // document is gone still gets the runtime, but no script name.
    for (int i = 0; i < m_documents->count(); ++i) {
        if (DocumentInterface* d = m_documents->item(i)) {
            d->setScriptRuntime(runtime);
            if (d->document())
                runtime->publishObject(d->objectName(), d);
        }
    }
}

DocumentInterface* CerebrixZnInterface::addNewDocumentToScriptAndCOMAccess(CerebrixZnDoc* doc)
{
    auto* object = new DocumentInterface(doc, this);
    object->setObjectName(scriptObjectNameForFile(doc ? doc->FileName : QString()));
    // Handed over before publishing, so the object knows its runtime by the time a script can see
    // it. Without a runtime, setScriptRuntime publishes the object later.
    object->setScriptRuntime(m_runtime);
    m_documents->append(object);
    if (m_runtime)
        m_runtime->publishObject(object->objectName(), object);
    return object;
}

CerebrixZn* CerebrixZnInterface::mainWindow() const
{
    // The QPointer turns null when the window deletes itself, and the lookup then falls back to
    // cxznMainWnd(). The result can still be null, so callers test it.
    return m_mainWindow ? m_mainWindow.data() : cxznMainWnd();
}

bool CerebrixZnInterface::isVisible() const
{
    const CerebrixZn* wnd = mainWindow();
    return wnd && wnd->isVisible();
}

void CerebrixZnInterface::setVisible(bool visible)
{
    if (CerebrixZn* wnd = mainWindow())
        wnd->setVisible(visible);
}

int CerebrixZnInterface::xPos() const
{
    const CerebrixZn* wnd = mainWindow();
    // Without a window the answer is 0, which a script cannot tell from a window at the left edge.
    return wnd ? wnd->x() : 0;
}

int CerebrixZnInterface::yPos() const
{
    const CerebrixZn* wnd = mainWindow();
    return wnd ? wnd->y() : 0;
}

int CerebrixZnInterface::width() const
{
    const CerebrixZn* wnd = mainWindow();
    return wnd ? wnd->width() : 0;
}

int CerebrixZnInterface::height() const
{
    const CerebrixZn* wnd = mainWindow();
    return wnd ? wnd->height() : 0;
}

bool CerebrixZnInterface::TimeOutMessageBox(QString message, int duration)
{
    return showTimeOutMessageBox(message, duration, mainWindow(), QStringLiteral("Cerebrix ZN Script"), false);
}

void CerebrixZnInterface::Exit()
{
    // The call returns at once. With wnd as the timer's context object, nothing is called if the
    // window is deleted within the 200 ms.
    if (CerebrixZn* wnd = mainWindow())
        QTimer::singleShot(200, wnd, &CerebrixZn::closeCalledFromScript);
}

void CerebrixZnInterface::MoveWindow(int new_x, int new_y)
{
    // The pulse comes before the window lookup, so the pointer used below is one read after it.
    scriptEventPulse();
    if (CerebrixZn* wnd = mainWindow()) {
        wnd->move(new_x, new_y);
        // Paints at once instead of waiting for the event loop, which a running script may hold
        // up.
        wnd->repaint();
    }
}

void CerebrixZnInterface::ResizeWindow(int new_width, int new_height)
{
    scriptEventPulse();
    if (CerebrixZn* wnd = mainWindow()) {
        wnd->resize(new_width, new_height);
        wnd->repaint();
    }
}

QString CerebrixZnInterface::GetCurrentDirectory()
{
    scriptEventPulse();
    return getCurrentDir();
}

void CerebrixZnInterface::SetCurrentDirectory(QString strDirectory)
{
    // QDir::setCurrent acts on the whole process, so relative paths used elsewhere resolve against
    // the new folder as well.
    scriptEventPulse();
    QDir::setCurrent(strDirectory);  // a failure is silent
}

void CerebrixZnInterface::ShowLogTab()
{
    showLogTab();
    processPendingEvents();
}

void CerebrixZnInterface::PrintToLog(QString strText)
{
    appendLogLine(strText);
    processPendingEvents();
}

void CerebrixZnInterface::RenameDicomFilesInDirectory(QString strFolder)
{
    // Trimming serves only this test: a folder of blanks is refused, while any other name is
    // passed on with its blanks intact.
    if (strFolder.trimmed().isEmpty()) {
        // Never the current folder by default.
        appendLogLine(QStringLiteral("// RenameDicomFilesInDirectory: no folder given - nothing was done."));
        return;
    }
    if (CerebrixZn* wnd = mainWindow())
        wnd->renameDicomFiles(strFolder, 10000);
    processPendingEvents();
}

QString CerebrixZnInterface::BrowseDirectory(QString strInstruction)
{
    CerebrixZn* wnd = mainWindow();
    return chooseExistingDirectory(wnd ? wnd->scriptEditorWindow() : nullptr, strInstruction, getCurrentDir());
}

QString CerebrixZnInterface::BrowseFile(QString strInstruction, QString strFilter)
{
    CerebrixZn* wnd = mainWindow();
    // An empty filter becomes "*", so the chooser is not left without a pattern.
    return chooseOpenFileName(wnd ? wnd->scriptEditorWindow() : nullptr, strInstruction, getCurrentDir(),
                              strFilter.isEmpty() ? QStringLiteral("*") : strFilter);
}

#include "cerebrix_zn_interface.moc"
