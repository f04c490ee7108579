// Main-window side of the coregistration: the DMR-VMR command, the one
// corresponding-points window and the slice view's way to it.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "spatial/dialogs/corresponding_points_dlg.h"
#include "spatial/dialogs/fmr_vmr_coregistration_dlg.h"
#include "views/slice/slice_view_globals.h"

void CerebrixZn::slotCoregisterDMRToVMR()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    if (!runFMRVMRCoregistrationDlg(this, *doc, CoregistrationSource::DMR))
        return;
    doc->alignDMRVMR();
    emit doc->documentChanged();
}

CorrespondingPointsDlg* CerebrixZn::showCorrespondingPointsDlg(CerebrixZnDoc* doc)
{
    if (!doc)
        return nullptr;
    return openCorrespondingPointsDlg(this, m_correspondingPointsDlg, *doc);
}

void CerebrixZn::installCoregistrationHooks()
{
    // "Set Point For Coregistration...": the upper row gives the source
    // point, the lower row the target point; nothing without the window or
    // away from a voxel.
    g_SliceViewHooks.specifyMatchingPoint = [this](QObject*, bool targetRow) {
        if (CorrespondingPointsDlg* points = m_correspondingPointsDlg.data())
            targetRow ? points->setTargetPoint() : points->setSourcePoint();
    };
}

void CerebrixZn::removeCoregistrationHooks()
{
    g_SliceViewHooks.specifyMatchingPoint = nullptr;
}
