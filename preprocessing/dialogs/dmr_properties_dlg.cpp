/*
 * Shows a diffusion project's values in its properties window and takes changes back into the
 * document. updateProperties() refreshes the shared controls first and then the fields of this
 * window. An edited TE changes only the document in memory, whereas the volumes table saves the
 * DMR file when its hook returns true.
 */
#include "preprocessing/dialogs/dmr_properties_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "preprocessing/dialogs/dmr_properties_options_dlg.h"
#include "preprocessing/preprocessing_values.h"
#include "foundation/dialog_watch.h"

#include <QSignalBlocker>

#include <cmath>

DMRPropertiesDlg::DMRPropertiesDlg(QWidget* parent) : ProjectPropertiesDlgBase(parent)
{
    setupUi(this);
    connectSharedControlsOf(*this);
    connect(TEEd, &QLineEdit::textChanged, this, &DMRPropertiesDlg::slotChangeTE);
    connect(GradientsTableBtn, &QPushButton::clicked, this, &DMRPropertiesDlg::callDWIVolumesSpecificationsDlg);
}

QString DMRPropertiesDlg::noPositionInfoText() const
{
    return QStringLiteral("INFO: This DMR document does not contain header-based positioning information.");
}

void DMRPropertiesDlg::updateProperties()
{
    refreshSharedControls();
    GradientsTableBtn->setEnabled(bool(g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg));
    if (!doc)
        return;
    m_NrOfSlices->setText(QString::number(doc->NrOfSlices));
    m_NrOfVolumes->setText(QString::number(doc->NrOfVolumes));
    DWIStorageFormatEd->setText(QString::number(doc->DataStorageFormat));
    // Without the blocker, setText() would emit textChanged and slotChangeTE() would write the
    // displayed text back as if the user had typed it.
    const QSignalBlocker block(TEEd);
    TEEd->setText(headerValueText(doc->TE));
}

void DMRPropertiesDlg::callOptionsDlg()
{
    if (!doc)
        return;
    auto* dlg = new DMRPropertiesOptionsDlg(this);
    dlg->setObjectName(QStringLiteral("DMRPropertiesOptionsDlg"));
    dlg->bind(doc);
    // Becomes null if the dialog is destroyed while it runs, and deleting null does nothing. With
    // holderGone set, the method leaves without touching the document or the controls.
    const QPointer<QDialog> guard(dlg);
    if (runDialogOver(*dlg, doc.data()).holderGone) {
        delete guard.data();
        return;
    }
    updateProperties();   // the prefix or storage format may have changed
    delete dlg;
}

void DMRPropertiesDlg::callDWIVolumesSpecificationsDlg()
{
    if (!doc || !g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg)
        return;
    if (g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg(this, *doc))
        doc->saveDMRFile();
}

void DMRPropertiesDlg::slotChangeTE()
{
    if (!doc)
        return;
    bool ok = false;
    const float te = TEEd->text().trimmed().toFloat(&ok);
    // toFloat() also accepts "inf" and "nan", so ok alone is not enough.
    if (ok && std::isfinite(te) && te >= 0.0f)   // anything else leaves TE as it was
        doc->TE = te;
}
