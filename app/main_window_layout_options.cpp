// The layout and display options of the active 2D document window.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "views/slice/layout_dlg.h"
#include "foundation/dialog_watch.h"

#include <QMdiSubWindow>

void CerebrixZn::slotLayoutOptions()
{
    auto* window = qobject_cast<MDIWindow*>(workspaceZN()->activeChildWindow());
    if (!window || !window->doc)
        return;
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    LayoutDlg dlg(this, "LayoutDlg", true);
    dlg.setDocument(window->doc);
    dlg.setDocValues(frame && frame->isMaximized());
    (void)runDialogOver(dlg, window->doc);
}
