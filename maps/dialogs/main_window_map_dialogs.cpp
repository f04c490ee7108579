// The main window's map dialogs: the anatomical- and native-resolution maps
// of a VMR, the slice maps of an FMR or DMR project, and the map command of the
// Analysis menu, which picks one of them for the active window.
#include "app/cerebrix_zn.h"

#include "app/shell_globals.h"
#include "app/workspace_windows.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "maps/dialogs/fmr_maps_dlg.h"
#include "maps/dialogs/native_resolution_volume_maps_dlg.h"
#include "maps/native_maps.h"
#include "views/slice/cerebrix_zn_view.h"
#include "maps/dialogs/volume_maps_dlg.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QPushButton>
#include <QCheckBox>
#include <QMetaObject>

namespace {

// A 3D window opens the surface maps dialog, once that command exists.
void openSurfaceMaps(CerebrixZn* main)
{
    if (main->metaObject()->indexOfSlot("slotSurfaceMaps()") >= 0)
        QMetaObject::invokeMethod(main, "slotSurfaceMaps");
}

// A new native-resolution maps window of the view, bound to the document.
NativeResolutionVolumeMapsDlg* openNativeMapsDlg(CerebrixZn* main, CerebrixZnView* view, CerebrixZnDoc* doc,
                                                 const QString& fileKind)
{
    auto* dlg = new NativeResolutionVolumeMapsDlg(view);
    dlg->setObjectName(QStringLiteral("NativeResolutionVolumeMapsDlg"));
    view->nativeMapsDlg = dlg;
    dlg->doc = doc;
    dlg->fileKind = fileKind;
    const QString kind = fileKind.toUpper();
    dlg->LoadDataBtn->setText(QStringLiteral(" Load .") + kind + QStringLiteral("..."));
    dlg->SaveDataBtn->setText(QStringLiteral(" Save .") + kind + QStringLiteral("..."));
    dlg->AddDataBtn->setText(QStringLiteral(" Add .") + kind + QStringLiteral("..."));
    QObject::connect(doc, &CerebrixZnDoc::volumeMapsChanged, dlg, &NativeResolutionVolumeMapsDlg::initDlg);
    dlg->InterpolationOp->setChecked(doc->cmpInterpolate);
    dlg->ShowPosValuesOp->setChecked(doc->cmpShowPositive);
    dlg->ShowNegValuesOp->setChecked(doc->cmpShowNegative);
    dlg->ANCOVABtn->setEnabled(bool(main->callANCOVADlg));
    return dlg;
}

// Whether the active window asks for a VMR's maps; a 3D window opens the
// surface maps and an FMR or DMR window its slice maps instead.
bool wantsVolumeMaps(CerebrixZn* main)
{
    QWidget* active = main->workspaceZN()->activeChildWindow();
    if (!active)
        return false;
    const WorkspaceWindowInfo info = inspectWorkspaceWindow(active);
    if (info.kind == WorkspaceWindowKind::View3D) {
        openSurfaceMaps(main);
        return false;
    }
    if (info.kind != WorkspaceWindowKind::Document2D)
        return false;
    if (isDocumentKind(info.fileType, DocumentKind::FMR) || isDocumentKind(info.fileType, DocumentKind::DMR)) {
        main->slotOverlayFMRorDMRMaps();
        return false;
    }
    return true;
}

// The view of the current VMR when it has no native-resolution maps window
// yet; an existing window is shown instead.
CerebrixZnView* viewForNativeMaps(CerebrixZn* main, CerebrixZnDoc*& doc)
{
    doc = main->checkDocIsVMR();
    if (!doc)
        return nullptr;
    auto* view = qobject_cast<CerebrixZnView*>(doc->View.data());
    if (!view)
        return nullptr;
    if (view->nativeMapsDlg) {
        if (view->nativeMapsDlg->isHidden())
            view->nativeMapsDlg->show();
        return nullptr;
    }
    return view;
}

// Redraws the main window, then overlays the document's probability map.
void overlayAfterMapsDialog(CerebrixZn* main, CerebrixZnDoc* doc)
{
    main->repaint();
    QApplication::processEvents();
    doc->overlayPMap(doc->currentThreshMin, doc->currentThreshMax);
}

}  // namespace

void CerebrixZn::slotOverlayMaps()
{
    setStatusBarString(QStringLiteral(" Overlay (statistical) volume maps..."));
    if (!wantsVolumeMaps(this))
        return;
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    auto* dlg = new VolumeMapsDlg(this);
    dlg->setObjectName(QStringLiteral("VolumeMapsDlg"));
    dlg->doc = doc;
    dlg->initDlg();
    const bool accepted = runDialogOver(*dlg, doc).accepted();
    delete dlg;
    if (accepted)
        overlayAfterMapsDialog(this, doc);
}

void CerebrixZn::slotOverlayCMPs()
{
    if (g_ShiftKey || g_ShiftReleaseKey) {
        slotOverlayMaps();
        return;
    }
    if (!wantsVolumeMaps(this))
        return;
    CerebrixZnDoc* doc = nullptr;
    CerebrixZnView* view = viewForNativeMaps(this, doc);
    if (!view)
        return;
    setStatusBarString(QStringLiteral(" Overlay (statistical) volume maps..."));
    NativeResolutionVolumeMapsDlg* dlg = openNativeMapsDlg(this, view, doc, QStringLiteral("VMP"));
    dlg->initDlg();
    dlg->move(mapToGlobal(QPoint(0, 0)));
    dlg->show();
}

void CerebrixZn::callGenericComponentOverlayDlg(const QString& registration)
{
    CerebrixZnDoc* doc = nullptr;
    CerebrixZnView* view = viewForNativeMaps(this, doc);
    if (!view)
        return;
    setStatusBarString(QStringLiteral(" Overlay computed Independent Components (ICA files)..."));
    NativeResolutionVolumeMapsDlg* dlg = openNativeMapsDlg(this, view, doc, componentLoaderFileKind(registration));
    dlg->initDlg();
    dlg->setWindowTitle(componentLoaderTitle(registration));
    dlg->move(mapToGlobal(QPoint(0, 0)));
    dlg->show();
}

void CerebrixZn::slotOverlayFMRorDMRMaps()
{
    CerebrixZnDoc* doc = checkDocIsFMR();
    if (!doc)
        doc = checkDocIsDMR();
    if (!doc)
        return;
    auto* dlg = new FMRMapsDlg(this);
    dlg->setObjectName(QStringLiteral("FMRMapsDlg"));
    dlg->doc = doc;
    dlg->initDlg();
    if (!runDialogOver(*dlg, doc).accepted()) {
        delete dlg;
        return;
    }
    writeBackFMRMaps(*dlg, *doc);
    delete dlg;
    overlayAfterMapsDialog(this, doc);
}
