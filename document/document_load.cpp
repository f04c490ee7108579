/*
 * Reads a document's file with the reader that its type extension selects, then clears the
 * modified flag, emits the change signal and runs the view and dialog hooks. A reader that returns
 * false, a thrown std::exception or an unknown type ends the load before any of these closing
 * steps.
 */
#include "document/cerebrix_zn_doc.h"

#include "document/document_hooks.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"

#include <exception>

bool CerebrixZnDoc::load(const QString& fileName)
{
    const QString ext = TypeExtension.toLower();
    bool read = false;
    try {
        if (isDocumentKind(ext, DocumentKind::FMR)) {
            read = readFMR(fileName);
        } else if (isDocumentKind(ext, DocumentKind::VMR)) {
            read = readVMR(fileName, false, false);
        } else if (isDocumentKind(ext, DocumentKind::AMR)) {
            TypeExtension = DocumentKind::AMR;
            read = loadAMR(FileName, true);   // an unreadable AMR does not load
        } else if (isDocumentKind(ext, DocumentKind::DMR)) {
            read = readDMR(fileName);
        } else {
            return false;   // unknown type: nothing read or announced
        }
    } catch (const std::exception& e) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Loading of \"%1\" failed: %2").arg(fileName, e.what()));
        return false;
    }
    if (!read)
        return false;

    // Both the hook and the view are optional: without either of them the title update is skipped
    // and the load still succeeds.
    if (g_DocumentHooks.updateViewTitle && View)
        g_DocumentHooks.updateViewTitle(View.data());
    ModifiedFlag = false;
    emit documentChanged();
    if (g_DocumentHooks.updateDlgsAfterLoad)
        g_DocumentHooks.updateDlgsAfterLoad();
    return true;
}
