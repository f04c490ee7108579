// File > Create Project Wizard: the wizard's results fill a new document's
// creation settings and the document builds the project.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "import/dialogs/create_project_values.h"
#include "import/dialogs/create_project_wzd.h"

void CerebrixZn::slotCreateProjectWizard()
{
    auto* wzd = new CreateProjectWzd(this);
    wzd->setObjectName(QStringLiteral("CreateProjectWzd"));
    wzd->setModal(true);
    if (wzd->exec() != QDialog::Accepted) {
        delete wzd;
        return;
    }
    const CreateProjectWzdValues values = wzd->values();
    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    MDIWindow* window = newMDIWindow(false);
    processPendingEvents();
    CerebrixZnDoc* doc = window->doc;
    int storageFormat = doc->DataStorageFormat;
    const bool volumesLeft = applyCreateProjectWzdValues(values, *doc, storageFormat);
    doc->DataStorageFormat = storageFormat;
    if (!volumesLeft) {
        destroyChildWindow(window);
        delete wzd;
        showWarningMessageBox(QString::fromLatin1(kNoVolumesToProcess));
        return;
    }
    delete wzd;
    processPendingEvents();
    createProjectFromDlgOrWzd(window, doc, maximized);
}
