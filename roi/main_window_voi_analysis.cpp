// The main window's VOI analysis window: made once, bound to the active
// anatomical document as windows change, raised by a new VOI and asked
// about in the close question.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "roi/region_of_interest_dlg.h"
#include "roi/voi_file.h"

namespace {

CerebrixZnDoc* anatomical(CerebrixZnDoc* doc)
{
    return doc && isDocumentKind(doc->TypeExtension, DocumentKind::VMR) ? doc : nullptr;
}

RegionOfInterestDlg* existingDlg(const CerebrixZn& mainWindow)
{
    return qobject_cast<RegionOfInterestDlg*>(mainWindow.followedDialog(FollowedDialog::RegionOfInterest));
}

}  // namespace

RegionOfInterestDlg* showRegionOfInterestDlg(CerebrixZn& mainWindow, CerebrixZnDoc* doc)
{
    RegionOfInterestDlg* dlg = existingDlg(mainWindow);
    if (!dlg) {
        if (!anatomical(doc))
            return nullptr;
        dlg = new RegionOfInterestDlg(&mainWindow);
        CerebrixZn::FollowedDialogHooks hooks;
        hooks.bind = [dlg](CerebrixZnDoc* d) { dlg->doc = anatomical(d); };
        mainWindow.setFollowedDialog(FollowedDialog::RegionOfInterest, dlg, std::move(hooks));
    }
    dlg->doc = anatomical(doc);   // the volume in front, or none: never one seen before
    dlg->m_SignificantVoxels->setChecked(mainWindow.voiList.voiSignificantOnly);
    if (dlg->doc && !dlg->doc->LinkedVTCFile.isEmpty() && (dlg->doc->VTCLinked || !dlg->doc->VTCData.empty()))
        dlg->addVTCUnique(dlg->doc->LinkedVTCFile);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

void installVoiAnalysisHooks(CerebrixZn& mainWindow)
{
    CerebrixZn* main = &mainWindow;
    mainWindow.showVOIAnalysis = [main](CerebrixZnDoc* doc, int newVoi) {
        RegionOfInterestDlg* dlg = showRegionOfInterestDlg(*main, doc);
        if (!dlg)
            return;
        const int vtcRow = dlg->getSelectedVTCIndex();
        dlg->fillVOIAndVTCListBox();
        dlg->selectVTCFromIndex(vtcRow);
        dlg->selectVOIFromIndex(newVoi);
        dlg->slotShowSelectedVOIsAsVMROverlay();
    };
    // The list outlives its window (which goes with the last volume shown):
    // its Save goes through the window when there is one, else straight to a file.
    mainWindow.addModifiedItemsSource([main]() -> std::vector<ModifiedItem> {
        if (!main->voiList.voiModified)
            return {};
        QPointer<CerebrixZn> guardedMain = main;
        return {unsavedVoisItem(QStringLiteral("quitting Cerebrix ZN"), [guardedMain] {
            if (!guardedMain)
                return false;
            if (RegionOfInterestDlg* dlg = existingDlg(*guardedMain))
                return dlg->saveVOIDefinitionFile();
            return saveVOIFileAs(guardedMain->voiList);
        })};
    });
}
