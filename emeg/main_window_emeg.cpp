// The main window's EEG/MEG commands beyond the surface command table: the
// EEG-MEG menu's visibility, the head fiducials and the source-analysis suite.
#include "app/cerebrix_zn.h"

#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "emeg/emeg_suite_dlg.h"
#include "emeg/fiducials_dlg.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QMenu>

void CerebrixZn::showEEGMEGMenu()
{
    // Looked up by object name; without such a menu nothing happens. Its menu action is what gets
    // hidden, as that is the entry the user sees.
    if (auto* menu = findChild<QMenu*>(QStringLiteral("eegMegBesaMenu")))
        menu->menuAction()->setVisible(userHasBESA);
}

void CerebrixZn::slotSetHeadFiducials()
{
    // The command has to run first, since the title is set on the dialog as it stands afterwards,
    // if there is one.
    runSurfaceCommand(QStringLiteral("slotSetFiducials"));
    if (fiducialsDlg)
        fiducialsDlg->setWindowTitle(QStringLiteral("Head Mesh Fiducials"));
}

void CerebrixZn::slotEMEGSuite()
{
    CXZNOpenGLView* view = openGLViewOf(surfaceCommandTarget(workspaceZN()->activeChildWindow(), SurfaceCommand::L));
    if (!view)
        return;
    // Made once and reused by later calls.
    if (!emegSuiteDlg) {
        emegSuiteDlg = new EMEGSuiteDlg(this);
        emegSuiteDlg->setObjectName(QStringLiteral("EMEGSuiteDlg"));
    }
    // Set before initVariables, so that the dialog is initialised with this view and not the
    // previous one.
    emegSuiteDlg->view = view;
    emegSuiteDlg->initVariables();
    emegSuiteDlg->show();
    // The dialog may already be open behind another window, where show alone would not bring it
    // forward.
    emegSuiteDlg->raise();
}
