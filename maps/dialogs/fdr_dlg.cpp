/*
 * Carries the FDR settings from a document into a modal dialog and back. FdrChoice is the value
 * passed between the two sides, so filling and reading the form need no document. callFDRDlgFor
 * joins the steps: copy out, show, and store if accepted.
 */
#include "maps/dialogs/fdr_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "maps/fdr_state.h"
#include "foundation/dialog_watch.h"

FdrChoice fdrChoiceOf(const GLMState& state)
{
    return {state.fdrEnabled, state.fdrIndependent, state.fdrQ, state.fdrUseTimeCourseResolution};
}

void storeFdrChoice(GLMState& state, const FdrChoice& choice)
{
    setFdrSettings(state, choice.enabled, choice.independent, choice.q, choice.useTimeCourseResolution);
}

FDRDlg::FDRDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    qValueDSpBx->setValue(0.05);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void fillFDRDlg(FDRDlg& dlg, const FdrChoice& choice, bool vmr)
{
    dlg.qValueDSpBx->setValue(double(choice.q));
    // The two c(V) radios are set as opposites, and readFDRDlg reads just the first of them.
    dlg.EnableFDROp->setChecked(choice.enabled);
    dlg.cVEquals1Op->setChecked(choice.independent);
    dlg.cVCorrectionOp->setChecked(!choice.independent);
    if (!vmr) {
        dlg.VMRFDROptionsGrpBx->hide();
        dlg.adjustSize();
    } else if (choice.useTimeCourseResolution) {
        dlg.FDRVMRUseVTCMapOp->setChecked(true);
    } else {
        dlg.FDRVMRUseVMPMapOp->setChecked(true);
    }
}

FdrChoice readFDRDlg(const FDRDlg& dlg)
{
    return {dlg.EnableFDROp->isChecked(), dlg.cVEquals1Op->isChecked(), float(dlg.qValueDSpBx->value()),
            dlg.FDRVMRUseVTCMapOp->isChecked()};
}

bool callFDRDlgFor(QWidget* parent, CerebrixZnDoc* doc)
{
    // Without a document no dialog is shown, and the caller gets the same false as for Cancel.
    if (!doc)
        return false;
    FDRDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("FDRDlg"));
    dlg.doc = doc;
    fillFDRDlg(dlg, fdrChoiceOf(*doc), isDocumentKind(doc->TypeExtension, DocumentKind::VMR));
    // The document is written after this test, so a dialog that was not accepted leaves its
    // settings untouched.
    if (!runDialogOver(dlg, doc).accepted())
        return false;
    storeFdrChoice(*doc, readFDRDlg(dlg));
    return true;
}
