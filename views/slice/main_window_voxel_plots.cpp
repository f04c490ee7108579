// Main-window command of the slice view's beta plot.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/voxel_plots.h"

void CerebrixZn::callVoxelBetaPlotDlg()
{
    auto* window = qobject_cast<MDIWindow*>(workspaceZN()->activeChildWindow());
    const QString type = window && window->doc ? window->doc->TypeExtension.toLower() : QString();
    if (!window || !window->view || (!isDocumentKind(type, DocumentKind::VMR) && !isDocumentKind(type, DocumentKind::FMR))) {
        showInfoMessageBox(QStringLiteral("INFO: Please activate a VMR or FMR window first: the beta plot shows the "
                                          "GLM of the active document."));
        return;
    }
    if (window->doc->glmBetaMaps.empty()) {
        showInfoMessageBox(QStringLiteral("INFO: No GLM is held by the active document. You must first run or load "
                                          "a GLM before using this function."));
        return;
    }
    BetaPlotShape shape;
    if (!betaPlotShape(*window->doc, shape)) {
        showInfoMessageBox(QStringLiteral("INFO: The beta plot shows separate subject predictors only for a "
                                          "random-effects GLM."));
        return;
    }
    window->view->createBetaPlotDlg(true);
}
