/*
 * Moves reference options into the form and back: load fills the fields before the dialog runs,
 * and readInto copies them out only after OK, so Cancel leaves the caller's values as they were.
 */
#include "glm/dialogs/correlation_test_options_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/hrf_fields.h"
#include "foundation/dialog_watch.h"

CorrelationTestOptionsDlg::CorrelationTestOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // The shift takes the range of the single-study options, so OK never rewrites a delay.
    m_ShiftPredsValue->setRange(-1000, 1000);
    connectHRFAndMaskFields(*this);
    connect(OkBtn, &QPushButton::clicked, this, &CorrelationTestOptionsDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void CorrelationTestOptionsDlg::load(const ReferenceOptionsValues& v)
{
    hrfFieldsOf(*this).load(v);
    ExcludeIntensityThreshSpBx->setValue(v.intensityThreshold);
    m_CortexMaskFile->setText(v.maskFile);
    m_EnableCbMask->setChecked(v.maskUsed);
    // Mesh data greys out the whole statistics group. readInto does not look at that state, since
    // a disabled widget still returns its value.
    CbStatisticsGrpBx->setEnabled(!v.meshData);
    FDRBtn->hide();
}

void CorrelationTestOptionsDlg::readInto(ReferenceOptionsValues& v) const
{
    hrfFieldsOf(*this).readInto(v);
    v.intensityThreshold = ExcludeIntensityThreshSpBx->value();
    v.maskFile = m_CortexMaskFile->text();
    v.maskUsed = m_EnableCbMask->isChecked();
}

void CorrelationTestOptionsDlg::accept()
{
    // A failed check returns before QDialog::accept, the call that closes the dialog with an
    // accepted result, so runCorrelationTestOptions does not go on to readInto.
    if (!hrfFieldsOf(*this).checkDispersions())
        return;
    QDialog::accept();
}

bool runCorrelationTestOptions(QWidget* parent, ReferenceOptionsValues& v)
{
    CorrelationTestOptionsDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("CorrelationTestOptionsDlg"));
    dlg.load(v);
    if (!runDialogOver(dlg, parent).accepted())   // the values of the dialog it was opened from
        return false;
    dlg.readInto(v);
    return true;
}
