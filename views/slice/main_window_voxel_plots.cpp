// Main-window command of the slice view's beta plot.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "views/slice/cerebrix_zn_view.h"

void CerebrixZn::callVoxelBetaPlotDlg()
{
    auto* window = qobject_cast<MDIWindow*>(workspaceZN()->activeChildWindow());
    if (!window || !window->doc || !window->view)
        return;
    const QString& type = window->doc->TypeExtension;
    if (type != QLatin1String(".vmr") && type != QLatin1String(".fmr"))
        return;
    window->view->createBetaPlotDlg(true);
}
