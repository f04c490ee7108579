/*
 * Turns clicks and spin box changes in the slice planes dialog into calls on the target's
 * callbacks. Each handler ends in applyIfImmediate, which rereads the controls through values()
 * and hands them over as one complete set. runSlicePlanesDlg sets the target, fills the controls
 * and then runs the dialog. No copy of the starting values is kept, so Cancel leaves in place
 * whatever was already applied.
 */
#include "surface/mesh/dialogs/slice_planes_dlg.h"
#include "foundation/dialog_watch.h"

#include <memory>

SlicePlanesDlg::SlicePlanesDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // clicked comes from the user only, so the setChecked calls in initDlg and followSide run no
    // slot; valueChanged also reports a setValue from code.
    connect(EnableSagSlicingOp, &QCheckBox::clicked, this, &SlicePlanesDlg::enableSagSlicing);
    connect(EnableTraSlicingOp, &QCheckBox::clicked, this, &SlicePlanesDlg::enableTraSlicing);
    connect(EnableCorSlicingOp, &QCheckBox::clicked, this, &SlicePlanesDlg::enableCorSlicing);
    connect(SagSliceSpBx, &QSpinBox::valueChanged, this, &SlicePlanesDlg::changedSagSlicing);
    connect(TraSliceSpBx, &QSpinBox::valueChanged, this, &SlicePlanesDlg::changedTraSlicing);
    connect(CorSliceSpBx, &QSpinBox::valueChanged, this, &SlicePlanesDlg::changedCorSlicing);
    connect(SagSideAOp, &QRadioButton::clicked, this, &SlicePlanesDlg::slotSagSideA);
    connect(SagSideBOp, &QRadioButton::clicked, this, &SlicePlanesDlg::slotSagSideB);
    connect(TraSideAOp, &QRadioButton::clicked, this, &SlicePlanesDlg::slotTraSideA);
    connect(TraSideBOp, &QRadioButton::clicked, this, &SlicePlanesDlg::slotTraSideB);
    connect(CorSideAOp, &QRadioButton::clicked, this, &SlicePlanesDlg::slotCorSideA);
    connect(CorSideBOp, &QRadioButton::clicked, this, &SlicePlanesDlg::slotCorSideB);
    connect(UseLightingOp, &QCheckBox::clicked, this, &SlicePlanesDlg::changeLighting);
    connect(DrawBothSidesOp, &QCheckBox::clicked, this, &SlicePlanesDlg::drawBothSidesOfSlices);
}

SlicePlanesDlg::~SlicePlanesDlg() = default;

void SlicePlanesDlg::initDlg(const SlicePlaneValues& v)
{
    EnableSagSlicingOp->setChecked(v.sagShown);
    EnableTraSlicingOp->setChecked(v.traShown);
    EnableCorSlicingOp->setChecked(v.corShown);
    // Both buttons of a pair are set, to opposite states: sagSideA false gives A off and B on.
    SagSideAOp->setChecked(v.sagSideA);
    SagSideBOp->setChecked(!v.sagSideA);
    TraSideAOp->setChecked(v.traSideA);
    TraSideBOp->setChecked(!v.traSideA);
    CorSideAOp->setChecked(v.corSideA);
    CorSideBOp->setChecked(!v.corSideA);
    // A setValue that changes the number runs the matching changed slot during the fill, which
    // applies only if ApplyImmediatelyOp is already checked. A position outside the box's range is
    // clamped, and values() then returns the clamped one.
    SagSliceSpBx->setValue(v.sagPos);
    TraSliceSpBx->setValue(v.traPos);
    CorSliceSpBx->setValue(v.corPos);
    UseLightingOp->setChecked(v.lighting);
    DrawBothSidesOp->setChecked(v.bothSides);
}

SlicePlaneValues SlicePlanesDlg::values() const
{
    SlicePlaneValues v;
    v.sagShown = EnableSagSlicingOp->isChecked();
    v.traShown = EnableTraSlicingOp->isChecked();
    v.corShown = EnableCorSlicingOp->isChecked();
    // Only the A buttons are read; B is their opposite through initDlg and followSide.
    v.sagSideA = SagSideAOp->isChecked();
    v.traSideA = TraSideAOp->isChecked();
    v.corSideA = CorSideAOp->isChecked();
    v.sagPos = SagSliceSpBx->value();
    v.traPos = TraSliceSpBx->value();
    v.corPos = CorSliceSpBx->value();
    v.lighting = UseLightingOp->isChecked();
    v.bothSides = DrawBothSidesOp->isChecked();
    return v;
}

void SlicePlanesDlg::updateSlicing()
{
    // An unset callback is skipped, since calling an empty std::function throws.
    if (target.apply)
        target.apply(values());
}

void SlicePlanesDlg::applyIfImmediate()
{
    if (ApplyImmediatelyOp->isChecked())
        updateSlicing();
}

void SlicePlanesDlg::selectPlane(int plane)
{
    // The active plane changes on a click that clears the box too, and even while immediate
    // applying is off. It is set before the values go out.
    if (target.selectPlane)
        target.selectPlane(plane);
    applyIfImmediate();
}

// Named constants matter here: the target numbers transversal 3 and coronal 2, while the controls
// run sagittal, transversal, coronal.
void SlicePlanesDlg::enableSagSlicing() { selectPlane(kSagittalPlane); }
void SlicePlanesDlg::enableTraSlicing() { selectPlane(kTransversalPlane); }
void SlicePlanesDlg::enableCorSlicing() { selectPlane(kCoronalPlane); }
// The argument can be ignored because the spin box already holds the new number when values()
// reads it.
void SlicePlanesDlg::changedSagSlicing(int) { applyIfImmediate(); }
void SlicePlanesDlg::changedTraSlicing(int) { applyIfImmediate(); }
void SlicePlanesDlg::changedCorSlicing(int) { applyIfImmediate(); }

// Each pair keeps its two buttons opposite: one click always flips the side.
void SlicePlanesDlg::followSide(QRadioButton* clicked, QRadioButton* other)
{
    // setChecked emits no clicked, so the partner's slot doesn't run in turn and one click applies
    // once.
    other->setChecked(!clicked->isChecked());
    applyIfImmediate();
}

void SlicePlanesDlg::slotSagSideA() { followSide(SagSideAOp, SagSideBOp); }
void SlicePlanesDlg::slotSagSideB() { followSide(SagSideBOp, SagSideAOp); }
void SlicePlanesDlg::slotTraSideA() { followSide(TraSideAOp, TraSideBOp); }
void SlicePlanesDlg::slotTraSideB() { followSide(TraSideBOp, TraSideAOp); }
void SlicePlanesDlg::slotCorSideA() { followSide(CorSideAOp, CorSideBOp); }
void SlicePlanesDlg::slotCorSideB() { followSide(CorSideBOp, CorSideAOp); }

void SlicePlanesDlg::changeLighting() { applyIfImmediate(); }
void SlicePlanesDlg::drawBothSidesOfSlices() { applyIfImmediate(); }

bool runSlicePlanesDlg(QWidget* parent, const SlicePlaneValues& values, const SlicePlaneTarget& target)
{
    auto dlg = std::make_unique<SlicePlanesDlg>(parent);
    dlg->setObjectName(QStringLiteral("SlicePlanesDlg"));
    dlg->setModal(true);
    dlg->target = target;
    dlg->initDlg(values);
    dlg->ApplyImmediatelyOp->setChecked(true);
    if (runDialogOver(*dlg, parent).accepted()) {
        // Applied whatever ApplyImmediatelyOp says, so the target can receive the same values
        // twice in a row.
        dlg->updateSlicing();
        return true;
    }
    // The dialog is destroyed before the redraw, so the callback runs without it.
    dlg.reset();
    if (target.redraw)
        target.redraw();
    return false;
}
