// The main window's pattern analysis: the dialog, then the searchlight of
// the chosen map (anatomical) or of the slice maps (functional).
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "maps/map_type.h"
#include "multivariate/dialogs/multi_voxel_pattern_analysis_dlg.h"
#include "multivariate/searchlight_maps.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

// The document kind is settled once, before the dialog exists, and decides both what the dialog
// offers and which searchlight runs afterwards.
void CerebrixZn::slotMultiVoxelPatternAnalysis()
{
    CerebrixZnDoc* doc = checkDoc();
    if (!doc)
        return;
    const QString type = doc->TypeExtension.toLower();
    const int docType = isDocumentKind(type, DocumentKind::FMR)   ? PatternAnalysisDocType::Functional
                        : isDocumentKind(type, DocumentKind::VMR) ? PatternAnalysisDocType::Anatomical
                                                    : 0;
    // 0 stands for any other document kind, for which no dialog is opened.
    if (docType == 0)
        return;
    auto* dlg = new MultiVoxelPatternAnalysisDlg(this);
    // Both fields must be set before initDlg, which fills the lists from them.
    dlg->docType = docType;
    dlg->doc = doc;
    dlg->initDlg();
    const bool accepted = runDialogOver(*dlg, doc).accepted();   // cancelled, or doc went with its window
    // The choices are read while the dialog still exists; it is then deleted on either outcome,
    // ahead of the test that may return.
    const float radius = float(dlg->SphereRadiusDSpBx->value());
    const int mapIndex = dlg->selectedMapIndex;
    delete dlg;
    // Must come before any further use of doc, which may have gone with its window.
    if (!accepted)
        return;
    if (docType == PatternAnalysisDocType::Functional) {
        showBusyCursor();
        const bool done = simpleMultivariateSearchlightFMR(*doc, radius);
        hideBusyCursor();
        // The view is refreshed only when the searchlight reports success.
        if (done)
            if (auto* view = qobject_cast<CerebrixZnView*>(doc->getCerebrixView()))
                view->slotDocumentChangedUpdate();
        return;
    }
    // The chosen map must be a t map.
    if (mapIndex < 0 || mapIndex >= doc->cmpNrOfMaps || size_t(mapIndex) >= doc->CMPs.size() ||
        doc->CMPs[size_t(mapIndex)].cmpMapType != kMapTypeT) {
        // Reached also with no map chosen (-1). The index is tested against both the map count and
        // the vector's size before the map is looked at.
        showInfoMessageBox(QStringLiteral("INFO - multivoxel searchlight can only be applied for t contrast map."));
        return;
    }
    showBusyCursor();
    simpleMultivariateSearchlightVMR(*doc, mapIndex, radius);
    hideBusyCursor();
    if (auto* view = qobject_cast<CerebrixZnView*>(doc->getCerebrixView()))
        view->slotDocumentChangedUpdate();
}
