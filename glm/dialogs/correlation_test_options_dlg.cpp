#include "glm/dialogs/correlation_test_options_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/hrf_fields.h"

CorrelationTestOptionsDlg::CorrelationTestOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // The shift takes the range of the single-study options, so OK never rewrites a delay.
    m_ShiftPredsValue->setRange(-1000, 1000);
    connect(TwoGammaHRFOp, &QRadioButton::clicked, this, &CorrelationTestOptionsDlg::useTwoGammaHemoModel);
    connect(BoyntonHRFOp, &QRadioButton::clicked, this, &CorrelationTestOptionsDlg::useBoyntonHemoModel);
    connect(ShiftHRFOp, &QRadioButton::clicked, this, &CorrelationTestOptionsDlg::useShiftHemoModel);
    connect(m_EnableCbMask, &QCheckBox::clicked, this, &CorrelationTestOptionsDlg::slotEnableCortexBasedStatistics);
    connect(BrowseMaskFileBtn, &QToolButton::clicked, this, &CorrelationTestOptionsDlg::browseMaskFile);
    connect(OkBtn, &QPushButton::clicked, this, &CorrelationTestOptionsDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void CorrelationTestOptionsDlg::load(const ReferenceOptionsValues& v)
{
    HRFFields f = hrfFieldsOf(*this);
    f.setModel(v.hrf);
    f.show(v.twoGammaFields, v.hemoDelay, v.hemoDelta, v.hemoTau, v.repetitionTime);
    ExcludeIntensityThreshSpBx->setValue(v.intensityThreshold);
    m_CortexMaskFile->setText(v.maskFile);
    m_EnableCbMask->setChecked(v.maskUsed);
    CbStatisticsGrpBx->setEnabled(!v.meshData);
    FDRBtn->hide();
}

void CorrelationTestOptionsDlg::readInto(ReferenceOptionsValues& v) const
{
    const HRFFields f = hrfFieldsOf(*this);
    v.hrf = f.model();
    v.twoGammaFields = f.twoGammaFields();
    v.hemoDelay = m_ShiftPredsValue->value();
    v.hemoDelta = fieldNumber(m_HRFDelta->text());
    v.hemoTau = fieldNumber(m_HRFTau->text());
    v.intensityThreshold = ExcludeIntensityThreshSpBx->value();
    v.maskFile = m_CortexMaskFile->text();
    v.maskUsed = m_EnableCbMask->isChecked();
}

void CorrelationTestOptionsDlg::useTwoGammaHemoModel()
{
    hrfFieldsOf(*this).setModel(EditorHRF::TwoGamma);
}

void CorrelationTestOptionsDlg::useBoyntonHemoModel()
{
    hrfFieldsOf(*this).setModel(EditorHRF::Boynton);
}

void CorrelationTestOptionsDlg::useShiftHemoModel()
{
    hrfFieldsOf(*this).setModel(EditorHRF::Shift);
}

void CorrelationTestOptionsDlg::slotEnableCortexBasedStatistics()
{
    maskFieldsOf(*this).enableClicked();
}

void CorrelationTestOptionsDlg::browseMaskFile()
{
    maskFieldsOf(*this).browse();
}

void CorrelationTestOptionsDlg::accept()
{
    if (!hrfFieldsOf(*this).checkDispersions())
        return;
    QDialog::accept();
}

bool runCorrelationTestOptions(QWidget* parent, ReferenceOptionsValues& v)
{
    CorrelationTestOptionsDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("CorrelationTestOptionsDlg"));
    dlg.load(v);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.readInto(v);
    return true;
}
