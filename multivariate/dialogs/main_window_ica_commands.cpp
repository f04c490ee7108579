// The main window's ICA commands: the options dialog with the plug-in run,
// and the component overlay of the active anatomical document.
#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "multivariate/dialogs/compute_ica_dlg.h"
#include "multivariate/dialogs/overlay_ica_dlg.h"
#include "plots/simple_time_course_plot_dlg.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/plugin_parameters.h"
#include "app/workspace_zn.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QMdiArea>

namespace {

// The overlay dialog a slice view holds, or null.
OverlayICADlg* overlayOfView(QObject* view)
{
    auto* w = qobject_cast<QWidget*>(view);
    return w ? w->findChild<OverlayICADlg*>(QStringLiteral("OverlayICADlg"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void CerebrixZn::callCortexBasedICADlg()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    if (OverlayICADlg* old = overlayOfView(doc->getCerebrixView()); old && old->doc == doc) {
        delete old->timeCoursePlot.data();
        delete old;
        QApplication::processEvents();
    }
    setStatusBarString(QStringLiteral(" Run a Independent Component Analysis (ICA)..."));
    auto* dlg = new ComputeICADlg(this, "ComputeICADlg", true);
    presetComputeICADlg(*dlg, (!doc->VTCData.empty() || doc->VTCLinked) ? doc->LinkedVTCFile : QString());
    // Over the document: its window closing (or Quit) ends the dialog, and
    // the plug-in then runs on no other document.
    if (!runDialogOver(*dlg, doc).accepted()) {
        delete dlg;
        return;
    }
    writeComputeICAParameters(*dlg, pluginDialogParameters());
    delete dlg;
    const QPointer<CerebrixZnDoc> held(doc);
    QApplication::processEvents();
    // The plug-in works on the active VMR: only on the one the dialog was for.
    if (!held || closingCX || checkDocIsVMR() != held) {
        clearPluginDialogParameters();
        return;
    }
    const QString library = (g_ShiftKey || g_ShiftReleaseKey) ? QStringLiteral("ICA") : QStringLiteral("Unmixer");
    // From a plug-in's own call the run is nested in the one already going.
    callPlugin(combinePathAndFileName(PathToPlugins, library), pluginIsRunning());
    clearPluginDialogParameters();
    if (held && !closingCX && held->cmpNrOfMaps > 0)
        callOverlayICADlg();
}

void CerebrixZn::callOverlayICADlg()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    auto* view = qobject_cast<CerebrixZnView*>(doc->getCerebrixView());
    if (!view)
        return;
    if (OverlayICADlg* existing = overlayOfView(view)) {
        if (existing->isHidden())
            existing->show();
        return;
    }
    setStatusBarString(QStringLiteral(" Overlay computed Independent Components (ICA files)..."));
    auto* dlg = new OverlayICADlg(view);
    dlg->setObjectName(QStringLiteral("OverlayICADlg"));
    dlg->setWindowFlags(Qt::Dialog);
    dlg->doc = doc;
    connect(doc, &CerebrixZnDoc::volumeMapsChanged, dlg, &OverlayICADlg::initDlg);
    dlg->initDlg();
    dlg->InterpolationOp->setChecked(doc->cmpInterpolate);
    dlg->ShowPosValuesOp->setChecked(doc->cmpShowPositive);
    dlg->ShowNegValuesOp->setChecked(doc->cmpShowNegative);
    if (QWidget* client = workspaceZN())
        dlg->move(client->mapToGlobal(QPoint(0, 0)));
    dlg->show();
}
