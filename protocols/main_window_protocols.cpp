// The main window's stimulation protocol command: one editor at most, aimed
// at the FMR or VMR (or current mesh) of the window its command holds.
#include "app/cerebrix_zn.h"

#include "app/command_hold.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "protocols/protocol_mesh_access.h"
#include "protocols/protocol_model.h"
#include "protocols/stimulation_protocol_dlg.h"
#include "surface/view/cxzn_opengl_view.h"

void CerebrixZn::slotStimulationProtocol()
{
    setStatusBarString(QStringLiteral(" Create or inspect a stimulation protocol..."));
    if (!m_stimulationProtocolDlg) {
        auto* dlg = new StimulationProtocolDlg(this);
        dlg->setObjectName(QStringLiteral("StimulationProtocolDlg"));
        dlg->activeWindow = [this] { return workspaceZN() ? workspaceZN()->activeChildWindow() : nullptr; };
        m_stimulationProtocolDlg = dlg;
        // Script edits of a document's protocol redraw the open editor.
        QPointer<StimulationProtocolDlg> guarded = dlg;
        setProtocolEditorRefreshHook([guarded] {
            if (guarded)
                guarded->updateProtocol();
        });
        // A closing document stops being the editor's target.
        auto previous = g_DocumentHooks.detachClosingDocument;
        g_DocumentHooks.detachClosingDocument = [previous, guarded](CerebrixZnDoc* doc) {
            if (previous)
                previous(doc);
            if (guarded)
                guarded->detachDocument(doc);
        };
    } else if (m_stimulationProtocolDlg->isHidden()) {
        m_stimulationProtocolDlg->show();
    }
    StimulationProtocolDlg* dlg = m_stimulationProtocolDlg;
    dlg->setTarget(nullptr, nullptr);
    // Aimed, once and for all, at the window its command holds: the front
    // one from the menu, the document of a window whose button opened it.
    QWidget* active = innermostHeldWindow();
    if (!active || isClosedUnderCommand(active))
        active = workspaceZN() ? workspaceZN()->activeChildWindow() : nullptr;
    if (qobject_cast<MDIWindowOpenGL*>(active) && g_ProtocolMeshAccess.currentMesh) {
        if (const void* mesh = g_ProtocolMeshAccess.currentMesh(active)) {
            dlg->setTarget(nullptr, mesh);
            // The mesh stops being the target before it leaves its view.
            if (CXZNOpenGLView* view = openGLViewOf(static_cast<MDIWindowOpenGL*>(active)->glView)) {
                QPointer<StimulationProtocolDlg> guarded = dlg;
                dlg->setMeshNotice(connect(view, &CXZNOpenGLView::meshGoingAway, dlg, [guarded, view, mesh](int index) {
                    if (guarded && (index < 0 || (index < SurfaceScene::kMeshCapacity &&
                                                  &view->scene().meshes[size_t(index)] == mesh)))
                        guarded->detachMesh(mesh);
                }));
            }
        }
    } else if (auto* window = qobject_cast<MDIWindow*>(active)) {
        CerebrixZnDoc* doc = window->document();
        const QString type = doc ? doc->TypeExtension.toLower() : QString();
        if (isDocumentKind(type, DocumentKind::VMR) || isDocumentKind(type, DocumentKind::FMR))
            dlg->setTarget(doc, nullptr);
    }
    // Its buttons and keys work on the document or mesh it is aimed at now,
    // whichever window is in front when they are used.
    QPointer<QObject> target;
    if (dlg->protocolDoc())
        target = dlg->protocolDoc();
    else if (dlg->protocolMesh())
        target = openGLViewOf(static_cast<MDIWindowOpenGL*>(active)->glView);
    holdInputOver(dlg, [target]() -> QObject* { return target ? target.data() : frontWindowContent(); });
    dlg->init(true);
    dlg->show();
}
