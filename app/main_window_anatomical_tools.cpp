// Main-window commands on the active anatomical document.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "spatial/dialogs/slice_based_alignment_dlg.h"

void CerebrixZn::slotSliceBasedAlignment()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    SliceBasedAlignmentDlg dlg(this, "SliceBasedAlignmentDlg", true);
    dlg.setDocument(doc);
    dlg.init();
    dlg.exec();
}
