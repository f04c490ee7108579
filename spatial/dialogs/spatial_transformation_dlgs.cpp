/*
 * Moves the options of a spatial transformation between a SpatialTransformationChoice and the
 * widgets of two windows, one for the anatomical volume and one for the volume maps. Each window's
 * base class builds the form with setupUi; the window's constructor then calls takeShared, which
 * goes through bindShared to keep the common widget pointers and connect their buttons. After
 * that, setChoice and choice use setShared and sharedChoice for the common part and add only their
 * own radio buttons. The widgets are the sole record of a selection, so presets and clicks go
 * through the same setters.
 */
#include "spatial/dialogs/spatial_transformation_dlgs.h"

#include "foundation/feedback.h"
#include "spatial/dialogs/option_buttons.h"

#include <initializer_list>
#include <utility>

// Shared part

void SpatialTransformationDlgCommon::bindShared(const Shared& shared, QPushButton* go, QPushButton* cancel,
                                                QPushButton* browse)
{
    // The pointers are copied before anything is connected, because the slots below reach their
    // widgets through m_shared. Until this has run they are all null, so setShared and
    // sharedChoice may only be called once takeShared is done.
    m_shared = shared;
    using D = SpatialTransformationDlgCommon;
    const Shared& w = m_shared;
    connect(go, &QPushButton::clicked, this, &D::accept);
    connect(cancel, &QPushButton::clicked, this, &D::reject);
    connect(browse, &QPushButton::clicked, this, &D::browseResultingVMRFolder);
    // Qt emits clicked for a click but not for setChecked, so the setters can change these buttons
    // without running the slots again.
    connect(w.nearest, &QRadioButton::clicked, this, &D::clickedNearestNeighborInterpolation);
    connect(w.trilinear, &QRadioButton::clicked, this, &D::clickedTrilinearInterpolation);
    connect(w.cubicSpline, &QRadioButton::clicked, this, &D::clickedCubicSplineInterpolation);
    connect(w.sinc, &QRadioButton::clicked, this, &D::clickedSincInterpolation);
    connect(w.cube256, &QRadioButton::clicked, this, &D::clickedCubeDim256);
    connect(w.cube384, &QRadioButton::clicked, this, &D::clickedCubeDim384);
    connect(w.cube512, &QRadioButton::clicked, this, &D::clickedCubeDim512);
    connect(w.cube1024, &QRadioButton::clicked, this, &D::clickedCubeDim1024);
}

void SpatialTransformationDlgCommon::setInterpolation(TransformInterpolation interpolation)
{
    const Shared& w = m_shared;
    // Nearest neighbour is the starting value, so an interpolation without a branch below ends
    // there. Whether the selected button is enabled is not looked at; a window that disables one
    // has to replace the value before it gets here.
    QRadioButton* on = w.nearest;
    if (interpolation == TransformInterpolation::Trilinear)
        on = w.trilinear;
    else if (interpolation == TransformInterpolation::CubicSpline)
        on = w.cubicSpline;
    else if (interpolation == TransformInterpolation::Sinc)
        on = w.sinc;
    checkOnlyInGroup({w.nearest, w.trilinear, w.cubicSpline, w.sinc}, on);
}

void SpatialTransformationDlgCommon::setCube(int size)
{
    const Shared& w = m_shared;
    // Only 384, 512 and 1024 are matched, and every other size selects the 256 cube. A choice
    // holding 300 is shown as 256 and comes back from sharedChoice as 256.
    QRadioButton* on = w.cube256;
    if (size == 384)
        on = w.cube384;
    else if (size == 512)
        on = w.cube512;
    else if (size == 1024)
        on = w.cube1024;
    checkOnlyInGroup({w.cube256, w.cube384, w.cube512, w.cube1024}, on);
}

void SpatialTransformationDlgCommon::setShared(const SpatialTransformationChoice& c)
{
    setInterpolation(c.interpolation);
    // The radius is set for every interpolation, not just for sinc. A spin box limits the value to
    // its own range, so a radius outside that range reads back changed.
    m_shared.sincRadius->setValue(c.sincRadius);
    setCube(c.cubeSize);
    m_shared.folder->setText(c.folder);
    m_shared.fileName->setText(c.fileName);
}

SpatialTransformationChoice SpatialTransformationDlgCommon::sharedChoice() const
{
    const Shared& w = m_shared;
    // Starts from a default choice and fills only the common fields. Volume, direction and
    // secondaryAvailable are left to the choice() of the window that calls this.
    SpatialTransformationChoice c;
    if (w.trilinear->isChecked())
        c.interpolation = TransformInterpolation::Trilinear;
    else if (w.cubicSpline->isChecked())
        c.interpolation = TransformInterpolation::CubicSpline;
    else if (w.sinc->isChecked())
        c.interpolation = TransformInterpolation::Sinc;
    else
        c.interpolation = TransformInterpolation::NearestNeighbor;
    c.sincRadius = w.sincRadius->value();
    // 256 is assumed first and replaced when a larger cube is checked, the same fallback as in
    // setCube. With the 512 button checked, the loop passes over 384, stores 512 and leaves it
    // alone at 1024.
    c.cubeSize = 256;
    for (const auto& [button, size] : {std::pair{w.cube384, 384}, std::pair{w.cube512, 512}, std::pair{w.cube1024, 1024}})
        if (button->isChecked())
            c.cubeSize = size;
    c.folder = w.folder->text();
    c.fileName = w.fileName->text();
    return c;
}

void SpatialTransformationDlgCommon::browseResultingVMRFolder()
{
    enteringModalDlg();
    // The chooser is handed the folder now in the field as its starting point, and an empty answer
    // leaves that field unchanged.
    const QString dir =
        chooseExistingDirectory(this, QStringLiteral("Select Output Folder"), m_shared.folder->text());
    if (!dir.isEmpty()) {
        leavingModalDlg();
        m_shared.folder->setText(dir);
    }
}

void SpatialTransformationDlgCommon::clickedNearestNeighborInterpolation()
{
    // The click slots pass a fixed value to the setter that the presets use, so a click and a
    // preset leave the group in the same state.
    setInterpolation(TransformInterpolation::NearestNeighbor);
}
void SpatialTransformationDlgCommon::clickedTrilinearInterpolation()
{
    setInterpolation(TransformInterpolation::Trilinear);
}
void SpatialTransformationDlgCommon::clickedCubicSplineInterpolation()
{
    setInterpolation(TransformInterpolation::CubicSpline);
}
void SpatialTransformationDlgCommon::clickedSincInterpolation() { setInterpolation(TransformInterpolation::Sinc); }
void SpatialTransformationDlgCommon::clickedCubeDim256() { setCube(256); }
void SpatialTransformationDlgCommon::clickedCubeDim384() { setCube(384); }
void SpatialTransformationDlgCommon::clickedCubeDim512() { setCube(512); }
void SpatialTransformationDlgCommon::clickedCubeDim1024() { setCube(1024); }

// Forms

SpatialTransformationOfVMRDlgBase::SpatialTransformationOfVMRDlgBase(QWidget* parent, const char* name, bool modal,
                                                                     Qt::WindowFlags flags)
    : SpatialTransformationDlgCommon(parent, modal, flags)
{
    // setupUi creates the widgets and therefore comes first. The derived constructor counts on it
    // too, since takeShared reads the form's members as soon as this constructor has returned.
    setupUi(this);
    alignGroupContentsTop();
    applyObjectName(name);
}

SpatialTransformationOfVMPsDlgBase::SpatialTransformationOfVMPsDlgBase(QWidget* parent, const char* name,
                                                                       bool modal, Qt::WindowFlags flags)
    : SpatialTransformationDlgCommon(parent, modal, flags)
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
    // Connects the widgets that both windows have; only the four volume and direction buttons of
    // this form remain to be connected here.
    takeShared(this);
    using D = SpatialTransformationOfVMRDlg;
    connect(m_PrimaryVolumeFwd, &QRadioButton::clicked, this, &D::clickedPrimaryVolFwd);
    connect(m_PrimaryVolumeBwd, &QRadioButton::clicked, this, &D::clickedPrimaryVolBwd);
    connect(m_SecondaryVolumeFwd, &QRadioButton::clicked, this, &D::clickedSecondaryVolFwd);
    connect(m_SecondaryVolumeBwd, &QRadioButton::clicked, this, &D::clickedSecondaryVolBwd);
}

void SpatialTransformationOfVMRDlg::setChoice(const SpatialTransformationChoice& c)
{
    setShared(c);
    // Primary forward on every opening, whatever the caller chose before.
    checkOnlyInGroup({m_PrimaryVolumeFwd, m_PrimaryVolumeBwd, m_SecondaryVolumeFwd, m_SecondaryVolumeBwd},
                     m_PrimaryVolumeFwd);
    // The enabled state doubles as storage: choice() reads secondaryAvailable back from it.
    m_SecondaryVolumeFwd->setEnabled(c.secondaryAvailable);
    m_SecondaryVolumeBwd->setEnabled(c.secondaryAvailable);
}

SpatialTransformationChoice SpatialTransformationOfVMRDlg::choice() const
{
    SpatialTransformationChoice c = sharedChoice();
    // Four buttons carry two values. Secondary backward, for example, gives volume 2 with backward
    // true, and primary forward gives volume 1 with backward false.
    c.volume = (m_SecondaryVolumeFwd->isChecked() || m_SecondaryVolumeBwd->isChecked()) ? 2 : 1;
    c.backward = m_PrimaryVolumeBwd->isChecked() || m_SecondaryVolumeBwd->isChecked();
    // isEnabled is also false while a parent widget is disabled, so disabling the group around
    // this button would change the value returned.
    c.secondaryAvailable = m_SecondaryVolumeFwd->isEnabled();
    return c;
}

void SpatialTransformationOfVMRDlg::clickedPrimaryVolFwd()
{
    // Volume and direction form one group of four, because picking one combination has to clear
    // the other three.
    checkOnlyInGroup({m_PrimaryVolumeFwd, m_PrimaryVolumeBwd, m_SecondaryVolumeFwd, m_SecondaryVolumeBwd},
                     m_PrimaryVolumeFwd);
}
void SpatialTransformationOfVMRDlg::clickedPrimaryVolBwd()
{
    checkOnlyInGroup({m_PrimaryVolumeBwd, m_PrimaryVolumeFwd, m_SecondaryVolumeFwd, m_SecondaryVolumeBwd},
                     m_PrimaryVolumeBwd);
}
void SpatialTransformationOfVMRDlg::clickedSecondaryVolFwd()
{
    checkOnlyInGroup({m_SecondaryVolumeFwd, m_PrimaryVolumeFwd, m_PrimaryVolumeBwd, m_SecondaryVolumeBwd},
                     m_SecondaryVolumeFwd);
}
void SpatialTransformationOfVMRDlg::clickedSecondaryVolBwd()
{
    checkOnlyInGroup({m_SecondaryVolumeBwd, m_PrimaryVolumeFwd, m_PrimaryVolumeBwd, m_SecondaryVolumeFwd},
                     m_SecondaryVolumeBwd);
}

// VMP window

SpatialTransformationOfVMPsDlg::SpatialTransformationOfVMPsDlg(QWidget* parent, const char* name, bool modal,
                                                               Qt::WindowFlags flags)
    : SpatialTransformationOfVMPsDlgBase(parent, name, modal, flags)
{
    // Gives the window a defined direction even when it is shown without a call of setChoice.
    ApplyFwdOp->setChecked(true);
    // Nothing in this class enables the button again, and setChoice relies on that when it
    // replaces a cubic spline preset.
    m_CubicSplineInterpolation->setEnabled(false);
    takeShared(this);
    using D = SpatialTransformationOfVMPsDlg;
    connect(ApplyFwdOp, &QRadioButton::clicked, this, &D::clickedApplyFwd);
    connect(ApplyBwdOp, &QRadioButton::clicked, this, &D::clickedApplyBwd);
}

void SpatialTransformationOfVMPsDlg::setChoice(const SpatialTransformationChoice& c)
{
    // Works on a copy so that a cubic spline preset can become trilinear; its button is disabled
    // here, and a checked but disabled button would still be reported by sharedChoice. Other
    // interpolations pass through unchanged.
    SpatialTransformationChoice shown = c;
    if (shown.interpolation == TransformInterpolation::CubicSpline)
        shown.interpolation = TransformInterpolation::Trilinear;
    setShared(shown);
    // The caller's direction is taken over here, while the VMR window starts with forward each
    // time.
    if (c.backward)
        clickedApplyBwd();
    else
        clickedApplyFwd();
}

SpatialTransformationChoice SpatialTransformationOfVMPsDlg::choice() const
{
    SpatialTransformationChoice c = sharedChoice();
    // This form has no volume buttons, so volume and secondaryAvailable get fixed values and the
    // caller still receives a completely filled choice.
    c.volume = 1;
    c.backward = ApplyBwdOp->isChecked();
    c.secondaryAvailable = false;
    return c;
}

void SpatialTransformationOfVMPsDlg::clickedApplyFwd()
{
    checkOnlyInGroup({ApplyFwdOp, ApplyBwdOp}, ApplyFwdOp);
}
void SpatialTransformationOfVMPsDlg::clickedApplyBwd()
{
    checkOnlyInGroup({ApplyBwdOp, ApplyFwdOp}, ApplyBwdOp);
}
