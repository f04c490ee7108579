#include "spatial/dialogs/link_vtc_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "foundation/dialog_watch.h"

#include <QButtonGroup>

LinkVTCDlg::LinkVTCDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, name, modal, flags)
{
    m_accessModes = new QButtonGroup(this);
    m_accessModes->addButton(m_ReferenceToVTC);
    m_accessModes->addButton(m_LoadVTCInMemory);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseBtn, &QPushButton::clicked, this, &LinkVTCDlg::slotBrowseVTCFileName);
    connect(DetachVTCBtn, &QPushButton::clicked, this, &LinkVTCDlg::slotDetachVTC);
    // A typed name is linked like a chosen one: by reference unless a mode is set.
    connect(m_VTCFileName, &QLineEdit::textEdited, this, [this] {
        if (!m_ReferenceToVTC->isChecked() && !m_LoadVTCInMemory->isChecked())
            setAccessMode(m_ReferenceToVTC);
    });
}

void LinkVTCDlg::setAccessMode(QRadioButton* on)
{
    // An exclusive group cannot uncheck its last button; it is opened for that.
    m_accessModes->setExclusive(false);
    m_ReferenceToVTC->setChecked(on == m_ReferenceToVTC);
    m_LoadVTCInMemory->setChecked(on == m_LoadVTCInMemory);
    m_accessModes->setExclusive(true);
}

void LinkVTCDlg::slotBrowseVTCFileName()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select VTC File"), getCurrentDir(),
                                            QStringLiteral("3D Talairach volume time course files (*.vtc)"));
    if (file.isEmpty())
        return;
    m_VTCFileName->setText(file);
    setAccessMode(m_ReferenceToVTC);
}

void LinkVTCDlg::slotDetachVTC()
{
    setAccessMode(nullptr);
    m_VTCFileName->clear();
    accept();
}

void LinkVTCDlg::accept()
{
    if (runAcceptAction())
        QDialog::accept();
}

bool linkVTCFileUsingDlg(CerebrixZnDoc& doc, QWidget* parent)
{
    auto* dlg = new LinkVTCDlg(parent, "LinkVTCDlg", true);
    if (doc.VTCLinked)
        dlg->setAccessMode(dlg->m_ReferenceToVTC);
    else if (!doc.VTCData.empty())
        dlg->setAccessMode(dlg->m_LoadVTCInMemory);
    dlg->m_VTCFileName->setText(doc.LinkedVTCFile);
    // OK links while the dialog is open: a file that fails keeps the dialog with its name.
    const bool hadVTC = doc.VTCLinked || !doc.VTCData.empty() || !doc.LinkedVTCFile.isEmpty();
    dlg->setAcceptAction([dlg, &doc, hadVTC] {
        const QString name = dlg->m_VTCFileName->text().trimmed();
        const bool reference = dlg->m_ReferenceToVTC->isChecked();
        const bool load = dlg->m_LoadVTCInMemory->isChecked();
        if (name.isEmpty() && !hadVTC) {
            showInfoMessageBox(QStringLiteral("INFO: No VTC file is chosen. Click \"Browse...\" to select the VTC "
                                              "file (or type its name), then OK; \"Cancel\" closes without linking."));
            return false;   // the dialog stays open
        }
        if (name.isEmpty() || (!reference && !load)) {
            doc.detachVTC();
            return true;
        }
        // The file is read before the link switches: a file that fails keeps the previous link and data.
        if (!doc.linkVTCFileChecked(name, load, 2))
            return false;
        forgetGlmFileName(doc);
        if (g_DocumentHooks.linkedVTCFile)
            g_DocumentHooks.linkedVTCFile(doc.LinkedVTCFile);
        return true;
    });
    const QPointer<LinkVTCDlg> guard(dlg);
    const bool linked = runDialogOver(*dlg, &doc).accepted();
    delete guard.data();
    return linked;
}
