// File > Create Project Wizard: the wizard's results fill a new document's
// creation settings and the document builds the project.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "import/dialogs/create_project_values.h"
#include "import/dialogs/create_project_wzd.h"
#include "foundation/modal_dialog_run.h"

void CerebrixZn::slotCreateProjectWizard()
{
    auto* wzd = new CreateProjectWzd(this);
    wzd->setObjectName(QStringLiteral("CreateProjectWzd"));
    wzd->setModal(true);
    // Finish creates the project while the wizard is open: after any failure
    // the wizard stays on its summary with every value.
    wzd->setAcceptAction([this, wzd] {
        const CreateProjectWzdValues values = wzd->values();
        return createProjectFilledBy([&values](ProjectCreationSettings& s, int& storageFormat) {
            return applyCreateProjectWzdValues(values, s, storageFormat);
        });
    });
    (void)runDialogHoldingNothing(*wzd);   // it makes a new project of its own values
    delete wzd;
}
