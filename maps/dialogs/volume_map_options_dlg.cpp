/*
 * Edits the options of one map in a modal dialog and smooths that map on request.
 * callVolumeMapOptionsFor checks the map index, fills the dialog, runs it and writes the fields
 * back only after acceptance. Smoothing takes the other path: it changes the document while the
 * dialog is open, so Cancel does not undo it, and then refreshes the opener through
 * VolumeMapsLink. The map is known to the dialog by the number shown in its field, counted from 1.
 */
#include "maps/dialogs/volume_map_options_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "maps/fdr_state.h"
#include "maps/map_type.h"
#include "foundation/dialog_watch.h"

VolumeMapOptionsDlg::VolumeMapOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SmoothVMPBtn, &QPushButton::clicked, this, &VolumeMapOptionsDlg::smoothVMP);
    // clicked is emitted for the user's clicks but not for setChecked, so filling the dialog does
    // not run these slots.
    connect(m_SmoothLagsStandard, &QCheckBox::clicked, this, &VolumeMapOptionsDlg::smoothLagsStandard);
    connect(m_SmoothLagsCircular, &QCheckBox::clicked, this, &VolumeMapOptionsDlg::smoothLagsCircular);
    connect(m_TransparencyScalesWithSignificance, &QCheckBox::clicked, this,
            &VolumeMapOptionsDlg::clickedTransparencySignificance);
}

void VolumeMapOptionsDlg::smoothVMP()
{
    const int repeat = m_RepeatSmoothN->value();
    if (repeat == 0 || !doc)
        return;
    // The field counts from 1, so "3" means index 2. Text that is no number converts to 0, giving
    // -1, which the range check rejects.
    const int map = m_MapNr->text().toInt() - 1;
    if (map < 0 || map >= int(doc->VMPs.size()))
        return;
    // Lag mode is 1 for standard, 2 for circular and 0 when neither box is checked. Disabled boxes
    // still count by their check mark, so a map without lags normally sends 1.
    const int lagMode = m_SmoothLagsStandard->isChecked() ? 1 : (m_SmoothLagsCircular->isChecked() ? 2 : 0);
    const bool keepSignificance = !m_SmoothSignificanceValues->isChecked();
    doc->mapSmoothingLagMode = lagMode;
    doc->mapSmoothingKeepSignificance = keepSignificance;
    const int fwhm = m_FWHM->value();
    const bool keepBorders = m_KeepBorders->isChecked();
    const bool aboveThreshold = IncludeVoxelsLargerCurrentThreshOp->isChecked();
    showBusyCursor();
    // Each pass smooths the result of the one before.
    for (int i = 0; i < repeat; ++i)
        doc->smoothGaussianVMP(map, fwhm, lagMode, keepSignificance, keepBorders, aboveThreshold);
    hideBusyCursor();
    // The sorted p values no longer belong to the smoothed map.
    clearFdrPValues(*doc);
    // The p values are cleared first because slotUpdateVMR would derive a threshold from them if
    // they were still there.
    if (maps) {
        maps->checkControls(map);
        maps->slotUpdateVMR();
    }
}

// The two lag boxes act as a pair. Clicking a checked box would clear it, so it is set again here.
void VolumeMapOptionsDlg::smoothLagsStandard()
{
    m_SmoothLagsStandard->setChecked(true);
    m_SmoothLagsCircular->setChecked(false);
}

void VolumeMapOptionsDlg::smoothLagsCircular()
{
    m_SmoothLagsStandard->setChecked(false);
    m_SmoothLagsCircular->setChecked(true);
}

void VolumeMapOptionsDlg::clickedTransparencySignificance()
{
    TransparentColorFactorDSpBx->setEnabled(!m_TransparencyScalesWithSignificance->isChecked());
}

void fillVolumeMapOptionsDlg(VolumeMapOptionsDlg& dlg, const CerebrixZnDoc& doc, int map)
{
    const VolumeMapAR& m = doc.VMPs[size_t(map)];
    dlg.m_MapNr->setText(QString::number(map + 1));
    dlg.m_VMPName->setText(m.vmpMapName);
    // An opacity of exactly -1 marks transparency that follows significance; the number field then
    // shows 1.0 and is locked.
    const bool scales = m.vmpOpacity == -1.0f;
    dlg.TransparentColorFactorDSpBx->setValue(scales ? 1.0 : double(m.vmpOpacity));
    dlg.TransparentColorFactorDSpBx->setEnabled(!scales);
    dlg.m_TransparencyScalesWithSignificance->setChecked(scales);
    dlg.m_SmoothLagsStandard->setChecked(true);
    dlg.m_SmoothLagsCircular->setChecked(false);
    dlg.m_SmoothSignificanceValues->setChecked(true);
    const bool crossCorrelation = m.vmpMapType == kMapTypeCrossCorrelation;
    for (QCheckBox* box : {dlg.m_SmoothLagsStandard, dlg.m_SmoothLagsCircular, dlg.m_SmoothSignificanceValues})
        box->setEnabled(crossCorrelation);
    dlg.m_RepeatSmoothN->setValue(1);
    dlg.m_FWHM->setValue(4);
    (doc.useMaxSignificanceForBlending > 0 ? dlg.UseMaxSignForBgndPlanOp : dlg.UseIndividualMapSettingsOp)
        ->setChecked(true);
    // For any other mode the form's own choice stands, and writing back then stores 2 if adding is
    // checked, otherwise 1.
    if (doc.colorIntegrationMode == 1)
        dlg.AverageColorsOp->setChecked(true);
    else if (doc.colorIntegrationMode == 2)
        dlg.AddColorsOp->setChecked(true);
}

void writeBackVolumeMapOptions(const VolumeMapOptionsDlg& dlg, CerebrixZnDoc& doc, int map)
{
    doc.useMaxSignificanceForBlending = dlg.UseMaxSignForBgndPlanOp->isChecked() ? 1 : 0;
    doc.colorIntegrationMode = dlg.AddColorsOp->isChecked() ? 2 : 1;
    VolumeMapAR& m = doc.VMPs[size_t(map)];
    m.vmpMapName = dlg.m_VMPName->text();
    m.vmpOpacity = dlg.m_TransparencyScalesWithSignificance->isChecked()
                       ? -1.0f
                       : float(dlg.TransparentColorFactorDSpBx->value());
}

// Both refusals come before the dialog is built, since filling it indexes VMPs without a check.
bool callVolumeMapOptionsFor(QWidget* parent, CerebrixZnDoc& doc, int map, VolumeMapsLink* maps)
{
    if (doc.VMPs.empty()) {
        showInfoMessageBox(QStringLiteral("INFO: No VMP available !"));
        return false;
    }
    if (map < 0 || map >= int(doc.VMPs.size())) {
        showInfoMessageBox(QStringLiteral("INFO: No VMP selected !"));
        return false;
    }
    VolumeMapOptionsDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("VolumeMapOptionsDlg"));
    dlg.doc = &doc;
    dlg.maps = maps;
    fillVolumeMapOptionsDlg(dlg, doc, map);
    if (!runDialogOver(dlg, &doc).accepted())
        return false;
    writeBackVolumeMapOptions(dlg, doc, map);
    return true;
}
