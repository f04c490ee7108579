/*
 * Fills the functional project's part of the properties window from the bound document and runs
 * the protocol and data file commands behind its buttons. The constructor wires the form, and
 * updateProperties() copies the document into the fields, again after a protocol is linked or
 * detached. The handlers test doc first, because the window can stay open after the main window
 * has unbound its document.
 */
#include "preprocessing/dialogs/fmr_properties_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "document/document_hooks.h"
#include "preprocessing/dialogs/fmr_properties_options_dlg.h"
#include "foundation/dialog_watch.h"

FMRPropertiesDlg::FMRPropertiesDlg(QWidget* parent) : ProjectPropertiesDlgBase(parent)
{
    setupUi(this);
    connectSharedControlsOf(*this);
    connect(BrowsePRTFileBtn, &QPushButton::clicked, this, &FMRPropertiesDlg::slotSelectPRTFile);
    connect(DetachPRTFileBtn, &QPushButton::clicked, this, &FMRPropertiesDlg::slotDetachPRTFile);
    connect(EditPRTBtn, &QPushButton::clicked, this, &FMRPropertiesDlg::slotEditPRTFile);
    m_PRTFile->setFocus();
}

QString FMRPropertiesDlg::noPositionInfoText() const
{
    return QStringLiteral("INFO: This FMR document does not contain header-based positioning information.");
}

void FMRPropertiesDlg::updateProperties()
{
    refreshSharedControls();
    if (!doc)
        return;
    m_NrOfSlices->setText(QString::number(doc->NrOfSlices));
    m_NrOfVolumes->setText(QString::number(doc->NrOfVolumes));
    m_NrOfSkippedVolumes->setText(QString::number(doc->NrOfSkippedVolumes));
    const QString& prt = doc->protocolFileName;
    const bool linked = !prt.isEmpty() && prt != QLatin1String("<none>");
    m_PRTFile->setText(linked ? prt : QString());
    DetachPRTFileBtn->setEnabled(linked);
    // Edit also depends on the main window having the slot that slotEditPRTFile() calls by name.
    EditPRTBtn->setEnabled(linked && projectProperties::mainWindowHas("slotStimulationProtocol()"));
}

void FMRPropertiesDlg::callOptionsDlg()
{
    if (!doc)
        return;
    auto* dlg = new FMRPropertiesOptionsDlg(this);
    dlg->setObjectName(QStringLiteral("EditFMRPropertiesOptionsDlg"));
    dlg->bind(doc);
    // The dialog is a child of this window and can be destroyed with it while runDialogOver() is
    // still running. The guard is then null and the delete below does nothing; a plain pointer
    // would be deleted twice.
    const QPointer<QDialog> guard(dlg);
    (void)runDialogOver(*dlg, doc.data());
    delete guard.data();
}

void FMRPropertiesDlg::slotSelectPRTFile()
{
    if (!doc || !projectProperties::linkProtocolFile(this, *doc, true))
        return;
    if (g_DocumentHooks.updateDlgsAfterLoad)
        g_DocumentHooks.updateDlgsAfterLoad();
    else
        updateProperties();
}

void FMRPropertiesDlg::slotEditPRTFile()
{
    if (doc)
        projectProperties::callMainWindow("slotStimulationProtocol");
}

void FMRPropertiesDlg::slotDetachPRTFile()
{
    if (!doc)
        return;
    // Asked before anything is removed: a refusal leaves the link as it is.
    const ProtocolReplace replace = mayReplaceDocumentProtocol(doc.data());
    if (!replace)
        return;
    replace.deleteProtocol(true);
    updateProperties();
}
