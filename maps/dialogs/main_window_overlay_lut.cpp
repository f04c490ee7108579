// The main window's overlay colour editor for the active FMR, DMR or VMR.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "maps/dialogs/overlay_lut_dlg.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <memory>

void CerebrixZn::callOverlayLUTDlg()
{
    // The kinds are tried in the order FMR, DMR, VMR, and a later check runs only when the earlier
    // ones gave null.
    CerebrixZnDoc* doc = checkDocIsFMR();
    if (!doc)
        doc = checkDocIsDMR();
    if (!doc)
        doc = checkDocIsVMR();
    if (!doc) {
        showInfoMessageBox(QStringLiteral("INFO: No FMR, DMR or VMR document available."));
        return;
    }
    setStatusBarString(QStringLiteral(" Inspect and modify the overlay look-up-table..."));
    auto dlg = std::make_unique<OverlayLookUpTableDlg>(this);
    dlg->setObjectName(QStringLiteral("OverlayLookUpTableDlg"));
    dlg->doc = doc;
    dlg->initDlgVars();
    dlg->m_UpdateMPOverelayOption->setEnabled(doc->Has3DView);
    dlg->OkBtn->setFocus();
    // The answer is kept in a local because the dialog is destroyed next. After the run doc is
    // used only if the dialog was accepted, so a cancelled or closed dialog leaves it untouched.
    const bool accepted = runDialogOver(*dlg, doc).accepted();   // OK writes the colours into doc
    dlg.reset();
    if (!accepted)
        return;
    // The cast gives null when the document has no view or one of another class; the redraw is
    // then skipped.
    if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
        view->slotDocumentChangedUpdate();
}
