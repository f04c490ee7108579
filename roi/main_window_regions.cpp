// Main-window command of the region dialog of functional projects.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "roi/region_of_interest_fmr_dlg.h"

void CerebrixZn::slotRegionOfInterestAnalysis()
{
    auto* window = qobject_cast<MDIWindow*>(workspaceZN()->activeChildWindow());
    if (!window || !window->doc || window->doc->TypeExtension != QLatin1String(".fmr"))
        return;
    RegionOfInterestFMRDlg dlg(this, "RegionOfInterestFMRDlg", true);
    dlg.doc = window->doc;
    dlg.ROIFileNameEd->setText(window->doc->roiFileName);
    // The regions become VOIs once the VOI list exists.
    dlg.ConvertToVOIsBtn->setEnabled(false);
    dlg.exec();
}
