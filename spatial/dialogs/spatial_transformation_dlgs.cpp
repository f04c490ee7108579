#include "spatial/dialogs/spatial_transformation_dlgs.h"

#include "foundation/feedback.h"
#include "spatial/dialogs/option_buttons.h"

#include <initializer_list>

namespace {

void checkOnly(QRadioButton* on, std::initializer_list<QRadioButton*> others)
{
    on->setChecked(true);
    for (QRadioButton* b : others)
        if (b != on)
            b->setChecked(false);
}

template <class Ui>
void setInterpolation(Ui* ui, TransformInterpolation interpolation)
{
    QRadioButton* on = ui->m_NearestNeighborInterpolation;
    if (interpolation == TransformInterpolation::Trilinear)
        on = ui->m_TrilinearInterpolation;
    else if (interpolation == TransformInterpolation::CubicSpline)
        on = ui->m_CubicSplineInterpolation;
    else if (interpolation == TransformInterpolation::Sinc)
        on = ui->m_SincInterpolation;
    checkOnly(on, {ui->m_NearestNeighborInterpolation, ui->m_TrilinearInterpolation,
                   ui->m_CubicSplineInterpolation, ui->m_SincInterpolation});
}

template <class Ui>
TransformInterpolation interpolationOf(const Ui* ui)
{
    if (ui->m_TrilinearInterpolation->isChecked())
        return TransformInterpolation::Trilinear;
    if (ui->m_CubicSplineInterpolation->isChecked())
        return TransformInterpolation::CubicSpline;
    if (ui->m_SincInterpolation->isChecked())
        return TransformInterpolation::Sinc;
    return TransformInterpolation::NearestNeighbor;
}

template <class Ui>
void setCube(Ui* ui, int size)
{
    QRadioButton* on = ui->CubeDim256Op;
    if (size == 384)
        on = ui->CubeDim384Op;
    else if (size == 512)
        on = ui->CubeDim512Op;
    else if (size == 1024)
        on = ui->CubeDim1024Op;
    checkOnly(on, {ui->CubeDim256Op, ui->CubeDim384Op, ui->CubeDim512Op, ui->CubeDim1024Op});
}

template <class Ui>
void setCommon(Ui* ui, const SpatialTransformationChoice& c)
{
    setInterpolation(ui, c.interpolation);
    ui->m_SincInterpolationR->setValue(c.sincRadius);
    setCube(ui, c.cubeSize);
    ui->m_ResultingFolder->setText(c.folder);
    ui->m_ResultingFileName->setText(c.fileName);
}

template <class Ui>
SpatialTransformationChoice commonOf(const Ui* ui)
{
    SpatialTransformationChoice c;
    c.interpolation = interpolationOf(ui);
    c.sincRadius = ui->m_SincInterpolationR->value();
    c.cubeSize = checkedCubeSize(ui);
    c.folder = ui->m_ResultingFolder->text();
    c.fileName = ui->m_ResultingFileName->text();
    return c;
}

void browseFolder(QWidget* parent, QLineEdit* field)
{
    enteringModalDlg();
    const QString dir = chooseExistingDirectory(parent, QStringLiteral("Select Output Folder"), field->text());
    if (!dir.isEmpty()) {
        leavingModalDlg();
        field->setText(dir);
    }
}

} // namespace

SpatialTransformationOfVMRDlgBase::SpatialTransformationOfVMRDlgBase(QWidget* parent, const char* name, bool modal,
                                                                     Qt::WindowFlags flags)
    : AnatomicalFormDlgBase(parent, modal, flags)
{
    setupUi(this);
    alignGroupContentsTop();
    applyObjectName(name);
}

SpatialTransformationOfVMPsDlgBase::SpatialTransformationOfVMPsDlgBase(QWidget* parent, const char* name,
                                                                       bool modal, Qt::WindowFlags flags)
    : AnatomicalFormDlgBase(parent, modal, flags)
{
    setupUi(this);
    alignGroupContentsTop();
    applyObjectName(name);
}

// VMR window

SpatialTransformationOfVMRDlg::SpatialTransformationOfVMRDlg(QWidget* parent, const char* name, bool modal,
                                                             Qt::WindowFlags flags)
    : SpatialTransformationOfVMRDlgBase(parent, name, modal, flags)
{
    using D = SpatialTransformationOfVMRDlg;
    connect(GoBtn, &QPushButton::clicked, this, &D::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &D::reject);
    connect(BrowseResultingFolderBtn, &QPushButton::clicked, this, &D::browseResultingVMRFolder);
    connect(m_NearestNeighborInterpolation, &QRadioButton::clicked, this, &D::clickedNearestNeighborInterpolation);
    connectInterpolationButtons(this);
    connect(m_PrimaryVolumeFwd, &QRadioButton::clicked, this, &D::clickedPrimaryVolFwd);
    connect(m_PrimaryVolumeBwd, &QRadioButton::clicked, this, &D::clickedPrimaryVolBwd);
    connect(m_SecondaryVolumeFwd, &QRadioButton::clicked, this, &D::clickedSecondaryVolFwd);
    connect(m_SecondaryVolumeBwd, &QRadioButton::clicked, this, &D::clickedSecondaryVolBwd);
    connectCubeDimButtons(this);
}

void SpatialTransformationOfVMRDlg::setChoice(const SpatialTransformationChoice& c)
{
    setCommon(this, c);
    // Primary forward on every opening, whatever the caller chose before.
    checkOnly(m_PrimaryVolumeFwd, {m_PrimaryVolumeBwd, m_SecondaryVolumeFwd, m_SecondaryVolumeBwd});
    m_SecondaryVolumeFwd->setEnabled(c.secondaryAvailable);
    m_SecondaryVolumeBwd->setEnabled(c.secondaryAvailable);
}

SpatialTransformationChoice SpatialTransformationOfVMRDlg::choice() const
{
    SpatialTransformationChoice c = commonOf(this);
    c.volume = (m_SecondaryVolumeFwd->isChecked() || m_SecondaryVolumeBwd->isChecked()) ? 2 : 1;
    c.backward = m_PrimaryVolumeBwd->isChecked() || m_SecondaryVolumeBwd->isChecked();
    c.secondaryAvailable = m_SecondaryVolumeFwd->isEnabled();
    return c;
}

void SpatialTransformationOfVMRDlg::browseResultingVMRFolder() { browseFolder(this, m_ResultingFolder); }

#define CXZN_INTERPOLATION_SLOTS(D)                                                                            \
    void D::clickedNearestNeighborInterpolation()                                                              \
    {                                                                                                          \
        setInterpolation(this, TransformInterpolation::NearestNeighbor);                                       \
    }                                                                                                          \
    void D::clickedTrilinearInterpolation() { setInterpolation(this, TransformInterpolation::Trilinear); }     \
    void D::clickedCubicSplineInterpolation() { setInterpolation(this, TransformInterpolation::CubicSpline); } \
    void D::clickedSincInterpolation() { setInterpolation(this, TransformInterpolation::Sinc); }               \
    void D::clickedCubeDim256() { setCube(this, 256); }                                                        \
    void D::clickedCubeDim384() { setCube(this, 384); }                                                        \
    void D::clickedCubeDim512() { setCube(this, 512); }                                                        \
    void D::clickedCubeDim1024() { setCube(this, 1024); }

CXZN_INTERPOLATION_SLOTS(SpatialTransformationOfVMRDlg)
CXZN_INTERPOLATION_SLOTS(SpatialTransformationOfVMPsDlg)
#undef CXZN_INTERPOLATION_SLOTS

void SpatialTransformationOfVMRDlg::clickedPrimaryVolFwd()
{
    checkOnly(m_PrimaryVolumeFwd, {m_PrimaryVolumeBwd, m_SecondaryVolumeFwd, m_SecondaryVolumeBwd});
}
void SpatialTransformationOfVMRDlg::clickedPrimaryVolBwd()
{
    checkOnly(m_PrimaryVolumeBwd, {m_PrimaryVolumeFwd, m_SecondaryVolumeFwd, m_SecondaryVolumeBwd});
}
void SpatialTransformationOfVMRDlg::clickedSecondaryVolFwd()
{
    checkOnly(m_SecondaryVolumeFwd, {m_PrimaryVolumeFwd, m_PrimaryVolumeBwd, m_SecondaryVolumeBwd});
}
void SpatialTransformationOfVMRDlg::clickedSecondaryVolBwd()
{
    checkOnly(m_SecondaryVolumeBwd, {m_PrimaryVolumeFwd, m_PrimaryVolumeBwd, m_SecondaryVolumeFwd});
}

// VMP window

SpatialTransformationOfVMPsDlg::SpatialTransformationOfVMPsDlg(QWidget* parent, const char* name, bool modal,
                                                               Qt::WindowFlags flags)
    : SpatialTransformationOfVMPsDlgBase(parent, name, modal, flags)
{
    ApplyFwdOp->setChecked(true);
    m_CubicSplineInterpolation->setEnabled(false);
    using D = SpatialTransformationOfVMPsDlg;
    connect(GoBtn, &QPushButton::clicked, this, &D::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &D::reject);
    connect(BrowseResultingFolderBtn, &QPushButton::clicked, this, &D::browseResultingVMRFolder);
    connect(m_NearestNeighborInterpolation, &QRadioButton::clicked, this, &D::clickedNearestNeighborInterpolation);
    connectInterpolationButtons(this);
    connect(ApplyFwdOp, &QRadioButton::clicked, this, &D::clickedApplyFwd);
    connect(ApplyBwdOp, &QRadioButton::clicked, this, &D::clickedApplyBwd);
    connectCubeDimButtons(this);
}

void SpatialTransformationOfVMPsDlg::setChoice(const SpatialTransformationChoice& c)
{
    SpatialTransformationChoice shown = c;
    if (shown.interpolation == TransformInterpolation::CubicSpline)
        shown.interpolation = TransformInterpolation::Trilinear;
    setCommon(this, shown);
    if (c.backward)
        clickedApplyBwd();
    else
        clickedApplyFwd();
}

SpatialTransformationChoice SpatialTransformationOfVMPsDlg::choice() const
{
    SpatialTransformationChoice c = commonOf(this);
    c.volume = 1;
    c.backward = ApplyBwdOp->isChecked();
    c.secondaryAvailable = false;
    return c;
}

void SpatialTransformationOfVMPsDlg::browseResultingVMRFolder() { browseFolder(this, m_ResultingFolder); }
void SpatialTransformationOfVMPsDlg::clickedApplyFwd() { checkOnly(ApplyFwdOp, {ApplyBwdOp}); }
void SpatialTransformationOfVMPsDlg::clickedApplyBwd() { checkOnly(ApplyBwdOp, {ApplyFwdOp}); }
