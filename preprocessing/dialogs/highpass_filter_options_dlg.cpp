/*
 * Presets the filter dialog from the document and the caller's cut-off, runs it, and writes the
 * choices back after OK. While it is open, a click on a unit button goes through setUnit(), which
 * rewrites the cut-off text for the new unit. highPassUnit records the unit the text is in, so it
 * has to be set before the dialog runs and changed after a conversion.
 */
#include "preprocessing/dialogs/highpass_filter_options_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "preprocessing/dialogs/filter_units.h"
#include "foundation/dialog_watch.h"

#include <QButtonGroup>
#include <QLineEdit>

#include <algorithm>

HighpassFilterOptionsDlg::HighpassFilterOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // The ids are the same numbers as highPassUnit and are cast to HighPassUnit in setUnit(), so
    // the three must be changed together.
    unitGroup = new QButtonGroup(this);
    unitGroup->addButton(TemporalHighPassFilterInCyclesInTimeCourseOp, 1);
    unitGroup->addButton(TemporalHighPassFilterInHzOp, 2);
    unitGroup->addButton(TemporalHighPassFilterInCyclesPerPointOp, 3);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(TemporalHighPassFilterInHzOp, &QRadioButton::clicked, this, &HighpassFilterOptionsDlg::slotHighPassInHz);
    connect(TemporalHighPassFilterInCyclesPerPointOp, &QRadioButton::clicked, this,
            &HighpassFilterOptionsDlg::slotHighPassInCyclesPerDataPoint);
    connect(TemporalHighPassFilterInCyclesInTimeCourseOp, &QRadioButton::clicked, this,
            &HighpassFilterOptionsDlg::slotHighPassInCyclesInTimeCourse);
    connect(HighPassFFTFilterValueEd, &QLineEdit::textChanged, this,
            &HighpassFilterOptionsDlg::slotChangeTemporalHighPassFilterValue);
}

// highPassUnit still holds the old unit during the conversion and takes the new one last. Clicking
// the unit already in use therefore leaves the text alone.
void HighpassFilterOptionsDlg::setUnit(int unit)
{
    if (QAbstractButton* button = unitGroup->button(unit))
        button->setChecked(true);
    if (unit != highPassUnit) {
        const int n = document ? document->NrOfVolumes : 0;
        // The TR comes from the opener's field, found by object name, so a value edited there
        // counts at once. Without an opener, or if that widget is renamed, tr is 0.
        const auto* trField = opener ? opener->findChild<QLineEdit*>(QStringLiteral("m_SliceTimeCorrectionTR")) : nullptr;
        const float tr = trField ? fieldFloat(trField->text()) : 0.0f;
        const auto to = static_cast<HighPassUnit>(unit);
        const auto v = convertHighPassCutOff(fieldFloat(HighPassFFTFilterValueEd->text()),
                                             static_cast<HighPassUnit>(highPassUnit), to, n, tr);
        if (v)   // without a count or TR the value stays
            HighPassFFTFilterValueEd->setText(highPassFieldText(*v, to));
    }
    highPassUnit = unit;
}

void HighpassFilterOptionsDlg::slotHighPassInHz()
{
    setUnit(2);
}

void HighpassFilterOptionsDlg::slotHighPassInCyclesPerDataPoint()
{
    setUnit(3);
}

void HighpassFilterOptionsDlg::slotHighPassInCyclesInTimeCourse()
{
    setUnit(1);
}

bool runHighpassFilterOptionsDlg(QWidget* opener, CerebrixZnDoc& doc, float& cutOff, int& unit)
{
    HighpassFilterOptionsDlg dlg(opener);
    dlg.setObjectName(QStringLiteral("HighpassFilterOptionsDlg"));
    dlg.document = &doc;
    dlg.opener = opener;
    // The order follows hpfType, which counts from 1: type 2 ticks methods[1], the Fourier basis.
    // A type outside 1 to 3 ticks nothing here and leaves the form's own preset.
    QRadioButton* const methods[] = {dlg.UseFFTOp, dlg.UseFourierBasisOp, dlg.UseDCTOp};
    if (doc.hpfType >= 1 && doc.hpfType <= 3)
        methods[doc.hpfType - 1]->setChecked(true);
    if (doc.hpfType == 1) {
        dlg.HighPassFFTFilterValueEd->setText(fieldText(cutOff));
        dlg.highPassUnit = unit;
    } else {
        dlg.HighPassFFTFilterValueEd->setText(QStringLiteral("3"));
        dlg.highPassUnit = unit = 1;
    }
    dlg.NrOfFourierCyclesSpBx->setValue(roundHalfUp(cutOff));
    dlg.NrOfDCTPredictorsSpBx->setValue(roundHalfUp(cutOff));
    // setChecked() does not emit clicked(), so this preset does not start a conversion of the text
    // just filled in.
    if (QAbstractButton* button = dlg.unitGroup->button(dlg.highPassUnit))
        button->setChecked(true);
    // Returns before doc is touched again, because the reference may no longer be valid once the
    // document has gone.
    if (!runDialogOver(dlg, &doc).accepted())   // cancelled, or the document went with its window
        return false;
    unit = dlg.highPassUnit;
    // The reverse of the preset: a tick on methods[2], the DCT, stores type 3.
    for (int m = 0; m < 3; ++m) {
        if (methods[m]->isChecked())
            doc.hpfType = m + 1;
    }
    doc.hpfNrOfFourierCycles = std::max(1, dlg.NrOfFourierCyclesSpBx->value());
    doc.hpfNrOfDCTBasisFunctions = std::max(1, dlg.NrOfDCTPredictorsSpBx->value());
    // Read from the FFT field whichever method is ticked; the basis set counts travel in the
    // document instead.
    cutOff = fieldFloat(dlg.HighPassFFTFilterValueEd->text());
    return true;
}
