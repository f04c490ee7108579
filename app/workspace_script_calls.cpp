// Script calls of the application object for opening documents and for the
// active document window, and of every document object for saving it.
#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/document_interface.h"
#include "scripting/script_calls.h"
#include "scripting/script_state.h"

#include <QDir>

namespace {

class WorkspaceScriptCalls : public ApplicationScriptCalls
{
    Q_OBJECT

public slots:
    // Opens the file like File > Open, without properties dialogs, and
    // returns its script object; null when it could not be opened.
    DocumentInterface* OpenDocument(QString PathFileName)
    {
        CerebrixZn* wnd = cxznMainWnd();
        if (!wnd || !pCXZNInterface)
            return nullptr;
        convertWinDirSlashes2UnixSlashes(PathFileName);
        CerebrixZnDoc* doc = nullptr;
        {
            ScriptCallScope call;
            doc = wnd->openFile(PathFileName, false);
        }
        processPendingEvents();
        return doc ? pCXZNInterface->addNewDocumentToScriptAndCOMAccess(doc) : nullptr;
    }

    // The script object of the active window's document; null when there is
    // none or the document got no script object.
    DocumentInterface* ActiveDocument()
    {
        CerebrixZn* wnd = cxznMainWnd();
        CerebrixZnDoc* doc = wnd ? wnd->checkDoc() : nullptr;
        if (!doc || !pCXZNInterface)
            return nullptr;
        DocumentListInterface* list = pCXZNInterface->getDocuments();
        for (int i = 0; i < list->count(); ++i) {
            DocumentInterface* object = list->item(i);
            if (object && object->document() == doc)
                return object;
        }
        return nullptr;
    }
};

class DocumentFileScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT

public slots:
    // Saves the document in its own format; false for a gone document.
    bool Save()
    {
        CerebrixZnDoc* doc = document();
        return doc && doc->save();
    }

    // Saves under a new name (a name without folder goes to the current
    // folder); on success the current folder becomes the document's and the
    // name joins the recently opened files.
    bool SaveAs(QString FileName)
    {
        CerebrixZnDoc* doc = document();
        if (!doc || FileName.isEmpty())
            return false;
        if (getPathFromFullFileName(FileName).isEmpty())
            FileName = combinePathAndFileName(getCurrentDir(), FileName);
        const bool saved = doc->saveAs(FileName, false);
        if (saved) {
            QDir::setCurrent(doc->ProjectFolder);
            g_LastFileExt = doc->TypeExtension;
            if (CerebrixZn* wnd = cxznMainWnd()) {
                wnd->addToRecentlyOpenedFiles(doc->FileName);
                wnd->updateRecentlyOpenedFiles();
                wnd->updateWorkspaceItemsDelayed();
            }
        }
        processPendingEvents();
        return saved;
    }
};

[[maybe_unused]] const bool kWorkspaceScriptCalls = registerApplicationScriptCalls<WorkspaceScriptCalls>();
[[maybe_unused]] const bool kDocumentFileScriptCalls = registerDocumentScriptCalls<DocumentFileScriptCalls>();

}  // namespace

#include "workspace_script_calls.moc"
