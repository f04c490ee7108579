// Script calls of the application object for opening documents and for the
// active document window.
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/document_interface.h"
#include "scripting/script_calls.h"
#include "scripting/script_state.h"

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

[[maybe_unused]] const bool kWorkspaceScriptCalls = registerApplicationScriptCalls<WorkspaceScriptCalls>();

}  // namespace

#include "workspace_script_calls.moc"
