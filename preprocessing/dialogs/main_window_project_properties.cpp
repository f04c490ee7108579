// The main window's FMR and DMR properties commands: one modeless window of
// each kind, made on first use, bound to the active document and, when the
// document closes, let go of it.
#include "app/cerebrix_zn.h"

#include "app/workspace_state.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "preprocessing/dialogs/dmr_properties_dlg.h"
#include "preprocessing/dialogs/fmr_properties_dlg.h"
#include "protocols/protocol_model.h"
#include "spatial/dialogs/positioning_info_dlg.h"

#include <QMdiArea>
#include <QPointer>

namespace {

// Hooks over a properties window; they ignore a window that is gone.
template <class Dlg>
CerebrixZn::FollowedDialogHooks propertiesHooks(Dlg* dialog)
{
    QPointer<Dlg> dlg(dialog);
    CerebrixZn::FollowedDialogHooks hooks;
    hooks.bind = [dlg](CerebrixZnDoc* doc) {
        if (dlg)
            dlg->doc = doc;
    };
    hooks.refresh = [dlg](bool) {
        if (dlg)
            dlg->updateProperties();
    };
    hooks.reopenFlag = [dlg] { return dlg && dlg->showWithDocument; };
    return hooks;
}

// The dialogs of other subsystems the properties windows open.
void installProjectPropertiesHooks()
{
    if (!g_ProjectPropertiesHooks.runPositioningInfoDlg)
        g_ProjectPropertiesHooks.runPositioningInfoDlg = [](QWidget* parent, CerebrixZnDoc& doc) {
            runPositioningInfoDlg(parent, doc, true);
        };
}

// A script that links, clears or saves a protocol shows in the open windows.
void installProtocolInfoRefresh(CerebrixZn& wnd)
{
    QPointer<CerebrixZn> main(&wnd);
    setProtocolInfoRefreshHook([main] {
        if (!main)
            return;
        if (auto* fmr = qobject_cast<FMRPropertiesDlg*>(main->followedDialog(FollowedDialog::FMRProperties)))
            fmr->updateProperties();
        if (auto* dmr = qobject_cast<DMRPropertiesDlg*>(main->followedDialog(FollowedDialog::DMRProperties)))
            dmr->updateProperties();
    });
}

// Made, bound, placed with its lower-left corner on the workspace's, shown.
template <class Dlg>
void openPropertiesDlg(CerebrixZn& wnd, FollowedDialog which, CerebrixZnDoc* doc, const QString& status)
{
    if (auto* existing = qobject_cast<Dlg*>(wnd.followedDialog(which))) {
        // It shows what the document holds now (a link made since it last looked).
        wnd.workspaceState().dialogs[size_t(which)].boundDoc = doc;
        existing->doc = doc;
        existing->updateProperties();
        if (existing->isHidden()) {
            existing->show();
            existing->showWithDocument = true;
        }
        return;
    }
    if (!status.isEmpty())
        setStatusBarString(status);
    installProjectPropertiesHooks();
    installProtocolInfoRefresh(wnd);
    auto* dlg = new Dlg(&wnd);
    wnd.setFollowedDialog(which, dlg, propertiesHooks(dlg));
    wnd.workspaceState().dialogs[size_t(which)].boundDoc = doc;
    dlg->doc = doc;
    dlg->init();
    dlg->adjustSize();
    if (QMdiArea* area = wnd.workspace()) {
        const QPoint bottomLeft = area->mapToGlobal(area->rect().bottomLeft());
        const QRect frame = dlg->frameGeometry();
        dlg->move(bottomLeft.x(), bottomLeft.y() - frame.height() + 1);
    }
    dlg->show();
}

}  // namespace

void CerebrixZn::slotFMRProjectProperties()
{
    if (CerebrixZnDoc* doc = checkDocIsFMR())
        openPropertiesDlg<FMRPropertiesDlg>(*this, FollowedDialog::FMRProperties, doc,
                                            QStringLiteral(" Inspect and modify properties of FMR project..."));
}

void CerebrixZn::slotDMRProjectProperties()
{
    CerebrixZnDoc* doc = checkDocIsDMR();
    if (!doc) {
        showInfoMessageBox(QStringLiteral("INFO: Currently active document is not an DMR project."), this);
        return;
    }
    // This command shows no status text.
    openPropertiesDlg<DMRPropertiesDlg>(*this, FollowedDialog::DMRProperties, doc, QString());
}

void CerebrixZn::detachPropertiesDialogs(CerebrixZnDoc* doc)
{
    if (!doc || !m_ws)
        return;
    const FollowedDialog which = isDocumentKind(doc->TypeExtension, DocumentKind::DMR) ? FollowedDialog::DMRProperties
                                                                                       : FollowedDialog::FMRProperties;
    FollowedDialogSlot& slot = m_ws->dialogs[size_t(which)];
    if (slot.boundDoc != doc)
        return;
    slot.boundDoc = nullptr;
    if (slot.hooks.bind)
        slot.hooks.bind(nullptr);
}
