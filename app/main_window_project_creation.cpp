// File > New Project: the create-project dialog fills a new document's
// creation settings and the document builds the project.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/dialogs/create_project_dlg.h"
#include "scripting/script_state.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QMdiSubWindow>

void CerebrixZn::slotFileNew()
{
    setStatusBarString(QStringLiteral(" Creating a new project..."));
    auto* dlg = new CreateProjectDlg(this);
    dlg->setObjectName(QStringLiteral("CreateProjectDlg"));
    dlg->setModal(true);
    presetCreateProjectDlg(*dlg, getCurrentDir());
    if (dlg->exec() != QDialog::Accepted) {
        delete dlg;
        return;
    }
    const CreateProjectDlgValues values = dlg->values();
    delete dlg;
    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    MDIWindow* window = newMDIWindow(false);
    processPendingEvents();
    CerebrixZnDoc* doc = window->doc;
    int storageFormat = doc->DataStorageFormat;
    const bool volumesLeft = applyCreateProjectDlgValues(values, *doc, storageFormat);
    doc->DataStorageFormat = storageFormat;
    if (!volumesLeft) {
        destroyChildWindow(window);
        showWarningMessageBox(QString::fromLatin1(kNoVolumesToProcess));
        return;
    }
    processPendingEvents();
    createProjectFromDlgOrWzd(window, doc, maximized);
}

void CerebrixZn::createProjectFromDlgOrWzd(MDIWindow* window, CerebrixZnDoc* doc, bool maximized)
{
    if (!doc->createProject(true)) {
        destroyChildWindow(window);
        setStatusBarString(QStringLiteral("Ready."));
        return;
    }
    window->adjustMDIWindowSize();
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (frame) {
        if (maximized)
            frame->showMaximized();
        else
            frame->show();
        workspaceZN()->setActiveSubWindow(frame);
    }
    if (window->view)
        window->view->setFocus(Qt::OtherFocusReason);
    if ((doc->createFMR || doc->createDMR) && !doc->save())
        showWarningMessageBox(QStringLiteral(" ERROR - Could not save FMR file! "));
    updateWorkspaceItemsDelayed();
    slotUpdateToolBoxState();
    setStatusBarString(QStringLiteral("Ready."));
    registerNewDocumentForScripts(doc);
}
