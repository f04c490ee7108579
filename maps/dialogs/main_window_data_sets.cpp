// The main window's averaging of anatomical volumes and volume time courses,
// and the dialog that lists them.
#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"

#include "foundation/feedback.h"
#include "maps/dialogs/combine_3d_data_sets_dlg.h"
#include "maps/dialogs/data_set_average.h"
#include "foundation/modal_dialog_run.h"

#include <memory>

void CerebrixZn::callCombine3DDataSetsDlg()
{
    runCombine3DDataSetsDlg(this);
}

void CerebrixZn::runCombine3DDataSetsDlg(QWidget* parent)
{
    // The dialog sits on the heap so that it can be destroyed before the averaging starts, not at
    // the end of this method.
    auto dlg = std::make_unique<Combine3DDataSetsDlg>(parent, "Combine3DDataSetsDlg", true);
    dlg->m_CombineVMPs->hide();
    if (runDialogHoldingNothing(*dlg) != QDialog::Accepted)   // files by name only
        return;
    // All choices are copied out here, because the widgets they come from are gone after
    // dlg.reset().
    const QStringList files = dlg->paths();
    const bool openResult = dlg->m_OpenResultFile->isChecked();
    const QString outFile = dlg->resultPath();
    const int type = dlg->DataTypeBtnGrp->checkedId();
    dlg.reset();
    // Lets pending repaints run before the averaging, which is called directly from this method.
    processPendingEvents();
    showBusyCursor();
    if (type == Combine3DDataSetsDlg::VMRType)
        averageVMRFiles(files, outFile, openResult);
    else if (type == Combine3DDataSetsDlg::VTCType)
        averageVTCFiles(files, outFile);
    // Also reached when the checked id is neither VMR nor VTC; nothing is averaged then, but the
    // cursor set above is still taken back.
    hideBusyCursor();
}

// An empty list returns silently. When averaging fails, the reason left in why is shown and
// outFile is not opened.
void CerebrixZn::averageVMRFiles(QStringList files, QString outFile, bool openResult)
{
    if (files.isEmpty())
        return;
    QString why;
    if (!averageVmrFileList(files, outFile, why, NrOfWorkerThreads)) {
        showWarningMessageBox(why);
        return;
    }
    if (openResult)
        openFile(outFile, false);
}

void CerebrixZn::averageVTCFiles(QStringList files, QString outFile)
{
    if (files.isEmpty())
        return;
    QString why;
    if (!averageVtcFileList(files, outFile, why, NrOfWorkerThreads)) {
        showWarningMessageBox(why);
        return;
    }
    processPendingEvents();
    setFocus();
}
