// Volumes > Advanced Segmentation Tools... and the Talairach brain mask in a
// subject's AC-PC space.
#include "anatomy/dialogs/advanced_segmentation_dlg.h"
#include "anatomy/dialogs/main_window_step_host.h"
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QMdiSubWindow>
#include <QPointer>


// Creates the dialog on first use and afterwards shows or hides the existing one. With a 3D window
// active it does no more than give that window the focus.
void CerebrixZn::slotAdvancedSegmentationTools()
{
    QWidget* active = workspaceZN()->activeChildWindow();
    if (auto* scene = qobject_cast<MDIWindowOpenGL*>(active)) {
        scene->setFocus();
        return;
    }
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    if (QWidget* dialog = followedDialog(FollowedDialog::AdvancedSegmentation)) {
        dialog->setVisible(!dialog->isVisible());
        return;
    }
    setStatusBarString(QStringLiteral(" Advanced segmentation tools preparing cortical thickness analysis..."));
    auto* dlg = new AdvancedSegmentationDlg(this);
    // The hooks are stored outside the dialog and may be called after it is gone; the guarded
    // pointer then turns them into calls without effect.
    QPointer<AdvancedSegmentationDlg> guarded(dlg);
    FollowedDialogHooks hooks;
    hooks.bind = [guarded](CerebrixZnDoc* d) {
        if (guarded)
            guarded->m_Doc = d;
    };
    hooks.refresh = [guarded](bool) {
        if (guarded)
            guarded->updateSegmentationTools();
    };
    setFollowedDialog(FollowedDialog::AdvancedSegmentation, dlg, hooks);
    // Clears the registration when the dialog goes, so that the next call builds a new dialog
    // instead of toggling a deleted one.
    dlg->onDestroy = [this] { setFollowedDialog(FollowedDialog::AdvancedSegmentation, nullptr); };
    dlg->m_Doc = doc;
    dlg->updateSegmentationTools();
    dlg->adjustSize();
    repositionAdvancedSegmentationDlg();
    dlg->show();
}

bool CerebrixZn::createBrainTalMaskInACPCSpace(QString talFileName, QString maskFileName, bool showResult)
{
    const QString source = combinePathAndFileName(PathToCerebrix, QStringLiteral("BrainTalMask.vmr"));
    // The user is asked for a landmark file only when none was passed and the mask source can be
    // opened. A cancelled choice hands an empty name on to the step.
    if (talFileName.isEmpty() && tryOpen(source)) {
        enteringModalDlg();
        talFileName = chooseOpenFileName(this, QStringLiteral("Select TAL File"), getCurrentDir(),
                                         QStringLiteral("Talairach landmark files (*.tal)"));
        leavingModalDlg();
    }
    MainWindowStepHost host(*this);
    // The leading :: selects the free function; without it the name would resolve to this member.
    return ::createBrainTalMaskInACPCSpace(host, source, talFileName, maskFileName, showResult);
}

void CerebrixZn::slotCreateBrainTalMaskInACPCSpace()
{
    createBrainTalMaskInACPCSpace(QString(), QString(), true);
}
