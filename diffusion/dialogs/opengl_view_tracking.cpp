// The 3D view's fibre dialogs: the tracking window, made once and armed (each
// later call copies its values into the view and tracks at the cross point),
// the modal fibres table and the fibre selection.
#include "surface/view/cxzn_opengl_view.h"

#include "app/cerebrix_zn.h"
#include "app/workspace_zn.h"
#include "diffusion/dialogs/fiber_tracking_dlg.h"
#include "diffusion/dialogs/fibers_table_dlg.h"
#include "diffusion/dialogs/select_fibers_from_roi_dlg.h"
#include "diffusion/dialogs/spatial_transformation_of_fibers_dlg.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/feedback.h"
#include "foundation/dialog_watch.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QPointer>

#include <algorithm>

namespace {

int trackedFiberCount(const FiberStore& store)
{
    int n = 0;
    for (const FiberGroup& group : store.fiberGroups)
        n += group.nrOfFibers();
    return n;
}

}  // namespace

void CXZNOpenGLView::callTrackFibersDlg()
{
    CerebrixZnDoc* doc = m_associatedDoc;
    if (!doc)
        return;
    CerebrixZn* main = cxznMainWnd();
    FiberStore& store = fibers();
    FiberTrackingDlg* dlg = main ? main->fiberTrackingDlg.data() : nullptr;
    if (!dlg)
        dlg = findChild<FiberTrackingDlg*>(QStringLiteral("FiberTrackingDlg"), Qt::FindDirectChildrenOnly);
    if (dlg) {
        dlg->show();
    } else {
        dlg = new FiberTrackingDlg(this);
        if (main)
            main->fiberTrackingDlg = dlg;
        dlg->setView(this, doc);
        store.fibersVisible = true;
        dlg->prepareDlg();
        dlg->adjustSize();
        // Below the 3D window's top left corner, on screen.
        QWidget* frame = parentWidget() ? parentWidget() : this;
        QPoint at = frame->mapToGlobal(QPoint(0, 26));
        dlg->move(std::max(0, at.x()), std::max(0, at.y()));
        dlg->show();
        if (!doc->tensorVolume) {
            showTimeOutMessageBox(
                QStringLiteral("INFO - You need to load a diffusion tensor \".DDT\" file before tracking fibers."), 5,
                this, QStringLiteral("Cerebrix ZN"));
            return;
        }
    }
    store.tracking = dlg->settings();
    store.newFiberGroupName = dlg->fiberGroupName();
    if (store.interactiveTrackingActive) {
        const int before = trackedFiberCount(store);
        runFiberTracking(*doc, store.tracking, -1);
        // A run that stores nothing says why, rather than leaving the user guessing.
        if (trackedFiberCount(store) == before)
            setStatusBarString(doc->tensorVolume
                                   ? QStringLiteral(" No fibers tracked: the seeds around the cross point lie outside "
                                                    "the tensor data or below the FA threshold.")
                                   : QStringLiteral(" No fibers tracked: load a diffusion tensor \".DDT\" file first."));
    }
    store.interactiveTrackingActive = true;
}

void CXZNOpenGLView::seedFibersAtMouse()
{
    CerebrixZnDoc* doc = m_associatedDoc;
    SurfaceMesh* mesh = m_scene.current();
    const auto p = doc && mesh ? getUnprojectedCoordinates(mesh) : std::nullopt;
    if (!p)
        return;   // no surface under the mouse: the old cross point is not tracked
    doc->CrossX = (*p)[0];
    doc->CrossY = (*p)[1];
    doc->CrossZ = (*p)[2];
    fibers().interactiveTrackingActive = true;
    callTrackFibersDlg();
    refreshWindow();
}

void CXZNOpenGLView::slotFibersList()
{
    // On the heap and watched: this view may go while the table is open.
    const QPointer<FibersTableDlg> dlg = new FibersTableDlg(this);
    const DialogWatch watch(this, dlg);
    dlg->setView(this);
    dlg->initDlg();
    const bool accepted = runDialogOver(*dlg, watch).accepted();
    if (!dlg || watch.viewLetGo()) {
        delete dlg.data();
        return;
    }
    delete dlg.data();
    if (accepted) {
        fibers().invalidate();
        refreshWindow();
    }
}

void CXZNOpenGLView::slotFiberSelectionFromROIs()
{
    FiberStore& store = fibers();
    if (store.nrOfFiberGroups() == 0) {
        showInfoMessageBox(
            QStringLiteral("INFO: No fibers available !\n\nTo use this option, please first load a \".FBR\" file."));
        return;
    }
    QWidget* parent = cxznMainWnd() ? static_cast<QWidget*>(cxznMainWnd()) : this;
    SelectFibersFromROIDlg dlg(parent, "SelectFibersFromROIDlg", true);
    const DialogWatch watch(this, &dlg);   // the fibres go with this view
    dlg.fillFrom(store);
    dlg.setView(this);
    if (runDialogOver(dlg, watch).accepted())
        dlg.storeInto(store);
}

void CXZNOpenGLView::spatialTransformationOfFibers()
{
    CerebrixZnDoc* doc = m_associatedDoc;
    if (!doc && !m_scene.current())
        return;
    QWidget* parent = cxznMainWnd() ? static_cast<QWidget*>(cxznMainWnd()) : this;
    SpatialTransformationOfFibersDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("SpatialTransformationOfFibersDlg"));
    dlg.setModal(true);
    dlg.setView(this);
    dlg.fillFromView();
    const DialogWatch watch(this, &dlg);   // this view may go while it is open
    const int result = runDialogOver(dlg, watch).result;
    if (watch.viewLetGo())
        return;
    if (result == QDialog::Accepted) {
        dlg.applyOnAccept();
        refreshWindow();
    } else if (dlg.fibersProjected() && doc) {
        if (auto* slice = qobject_cast<CerebrixZnView*>(doc->View.data()))
            slice->render3DVolumeAndRepaint();
    } else {
        refreshWindow();
    }
}
