/*
 * Lets the user change the prefix, storage format and protocol link of a diffusion project. bind()
 * has to come first, as the slots do nothing without a document. The two file changes go through
 * the function objects in actions and then close the dialog, while linking or detaching a protocol
 * keeps it open and refreshes the protocol controls.
 */
#include "preprocessing/dialogs/dmr_properties_options_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "preprocessing/dialogs/project_properties_common.h"

#include <QKeySequence>

DMRProjectFileActions documentDMRProjectFileActions()
{
    DMRProjectFileActions a;
    a.changeDWIPrefix = [](CerebrixZnDoc& d, const QString& p) { return d.changeDWIPrefix(p); };
    a.convertStorageFormat = [](CerebrixZnDoc& d, int f) { return d.convertAndSaveSTCDWIToStorageFormat(f); };
    return a;
}

DMRPropertiesOptionsDlg::DMRPropertiesOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    using D = DMRPropertiesOptionsDlg;
    connect(ChangeDWIPrefixBtn, &QPushButton::clicked, this, &D::changeDWIPrefix);
    connect(BrowsePRTFileBtn, &QPushButton::clicked, this, &D::slotSelectPRTFile);
    connect(EditPRTBtn, &QPushButton::clicked, this, &D::slotEditPRTFile);
    connect(DetachPRTFileBtn, &QPushButton::clicked, this, &D::slotDetachPRTFile);
    connect(ConvertToStorageFormatBtn, &QPushButton::clicked, this, &D::slotConvertDWIStorageFormat);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    PRTFileEd->setFocus();
}

void DMRPropertiesOptionsDlg::bind(CerebrixZnDoc* document)
{
    doc = document;
    if (!doc)
        return;
    NrOfSkippedVolumesEd->setText(QString::number(doc->NrOfSkippedVolumes));
    NewDWIPrefixEd->setText(doc->Prefix);
    updateProtocolInfo();
    DWIStorageFormatEd->setText(QString::number(doc->DataStorageFormat));
    // Proposes the other format: 3 leads to 4, and 4 or anything else leads to 3.
    NewDWIStorageFormatSpBx->setValue(doc->DataStorageFormat == 3 ? 4 : 3);
}

void DMRPropertiesOptionsDlg::updateProtocolInfo()
{
    const QString prt = doc ? doc->protocolFileName : QString();
    const bool linked = !prt.isEmpty() && prt != QLatin1String("<none>");
    PRTFileEd->setText(linked ? prt : QString());
    DetachPRTFileBtn->setEnabled(linked);
    // Editing happens in the main window, so the button also needs that window to have the slot.
    EditPRTBtn->setEnabled(linked && projectProperties::mainWindowHas("slotStimulationProtocol()"));
}

void DMRPropertiesOptionsDlg::changeDWIPrefix()
{
    const QString prefix = NewDWIPrefixEd->text();
    if (!doc || prefix.isEmpty())
        return;
    if (prefix != doc->Prefix) {
        showBusyCursor();
        actions.changeDWIPrefix(*doc, prefix);
        hideBusyCursor();
    }
    // Reached for an unchanged prefix too; only an empty one keeps the dialog open. reject()
    // merely closes here and takes nothing back.
    reject();
}

void DMRPropertiesOptionsDlg::slotSelectPRTFile()
{
    // A DMR file names its protocol without a count.
    if (doc && projectProperties::linkProtocolFile(this, *doc, false))
        updateProtocolInfo();
}

void DMRPropertiesOptionsDlg::slotEditPRTFile()
{
    if (doc)
        projectProperties::callMainWindow("slotStimulationProtocol");
}

void DMRPropertiesOptionsDlg::slotDetachPRTFile()
{
    if (!doc)
        return;
    // The answer may be no, and the protocol then stays linked and the controls stay as they are.
    const ProtocolReplace replace = mayReplaceDocumentProtocol(doc.data());
    if (!replace)
        return;
    replace.deleteProtocol(true);
    updateProtocolInfo();
}

void DMRPropertiesOptionsDlg::slotConvertDWIStorageFormat()
{
    if (!doc)
        return;
    const int format = NewDWIStorageFormatSpBx->value();
    // Picking the current format skips the conversion and only closes the dialog.
    if (format != doc->DataStorageFormat) {
        showBusyCursor();
        actions.convertStorageFormat(*doc, format);
        hideBusyCursor();
    }
    reject();
}
