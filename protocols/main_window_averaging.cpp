// The main window's command that opens the averaging set-up window for the
// active child window: FMR or VTC runs for a 2D document window, MTC runs for
// a 3D window whose view the surface subsystems make known.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "protocols/averaging_surface.h"
#include "protocols/event_related_averaging_dlg.h"
#include "protocols/event_related_averaging_mtc_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <memory>

void CerebrixZn::slotEventRelatedAVG()
{
    setStatusBarString(QStringLiteral(" Generate an event-related averaging (AVG) file..."));
    QWidget* active = workspaceZN()->activeChildWindow();
    if (!active)
        return;
    if (auto* scene = qobject_cast<MDIWindowOpenGL*>(active)) {
        AveragingSurfaceView* view = averagingSurfaceViewOf(scene->glView);
        if (!view)
            return;   // no surface view is known in this build
        auto dlg = std::make_unique<EventRelatedAveragingMTCDlg>(this);
        dlg->setObjectName(QStringLiteral("EventRelatedAveragingMTCDlg"));
        dlg->setModal(true);
        dlg->m_GLView = view;
        dlg->m_Doc = view->document();
        // The window closes with the 3D view (or its scene emptied): the set-up ends.
        if (CXZNOpenGLView* gl = openGLViewOf(scene->glView)) {
            EventRelatedAveragingMTCDlg* set = dlg.get();
            connect(gl, &CXZNOpenGLView::meshGoingAway, set, [set](int index) {
                if (index >= 0)
                    return;
                set->m_GLView = nullptr;
                set->reject();
            });
        }
        dlg->initDlg();
        (void)runDialogOver(*dlg, openGLViewOf(scene->glView));
        return;
    }
    if (auto* window = qobject_cast<MDIWindow*>(active)) {
        auto dlg = std::make_unique<EventRelatedAveragingDlg>(this);
        dlg->setObjectName(QStringLiteral("EventRelatedAveraging"));
        dlg->setModal(true);
        dlg->m_Doc = window->document();
        dlg->initDlg();
        (void)runDialogOver(*dlg, window->document());
    }
}
