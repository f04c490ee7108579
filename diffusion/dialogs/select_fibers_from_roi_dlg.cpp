/*
 * Carries the fibre selection values between a FiberStore and the dialog's boxes, and runs the
 * selection on the view when Apply is pressed. fillFrom and storeInto mirror one another, but the
 * boxes hold whole numbers, so a round trip drops fractions of the radius and centre. slotApply
 * stores into the view's own fibres before it asks the view to select, while OK just accepts and
 * stores nothing itself.
 */
#include "diffusion/dialogs/select_fibers_from_roi_dlg.h"

#include "emeg/fibres/fiber_selection.h"
#include "emeg/fibres/fiber_store.h"
#include "surface/view/cxzn_opengl_view.h"

#include <cmath>

SelectFibersFromROIDlg::SelectFibersFromROIDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : SelectFibersFromROIDlgBase(parent, name, modal, flags)
{
    // The colour boxes must stay within 0 to 255 because storeInto narrows them to std::uint8_t.
    // The distance box shares that range, so a stored radius of 300 would show as 255.
    for (QSpinBox* box : {m_FoundFibersR, m_FoundFibersG, m_FoundFibersB, m_DistanceFromROISpinBox})
        box->setRange(0, 255);
    for (QSpinBox* box : {m_ROI1XSpinBox, m_ROI1YSpinBox, m_ROI1ZSpinBox})
        box->setRange(-1024, 1024);
    setFixedSize(sizeHint());
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBtn, &QPushButton::clicked, this, &SelectFibersFromROIDlg::slotApply);
}

void SelectFibersFromROIDlg::fillFrom(const FiberStore& store)
{
    // Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
    const auto rounded = [](float v) { return int(std::floor(double(v) + 0.5)); };
    m_DistanceFromROISpinBox->setValue(rounded(store.fiberROIRadius));
    m_CheckBeginEndOfFibers->setChecked(store.fiberROIEndPointsOnly);
    m_CheckAllFiberPoints->setChecked(!store.fiberROIEndPointsOnly);
    m_FoundFibersR->setValue(store.fiberSelectionColor.r);
    m_FoundFibersG->setValue(store.fiberSelectionColor.g);
    m_FoundFibersB->setValue(store.fiberSelectionColor.b);
    m_ROI1XSpinBox->setValue(rounded(store.fiberROI.center[0]));
    m_ROI1YSpinBox->setValue(rounded(store.fiberROI.center[1]));
    m_ROI1ZSpinBox->setValue(rounded(store.fiberROI.center[2]));
}

void SelectFibersFromROIDlg::storeInto(FiberStore& store) const
{
    store.fiberROIEndPointsOnly = m_CheckBeginEndOfFibers->isChecked();
    store.fiberROIRadius = float(m_DistanceFromROISpinBox->value());
    store.fiberSelectionColor = {std::uint8_t(m_FoundFibersR->value()), std::uint8_t(m_FoundFibersG->value()),
                                 std::uint8_t(m_FoundFibersB->value())};
    store.fiberROI.center = {float(m_ROI1XSpinBox->value()), float(m_ROI1YSpinBox->value()),
                             float(m_ROI1ZSpinBox->value())};
    // The radius is held in the store and in the sphere; both are set here so that they agree.
    store.fiberROI.radius = store.fiberROIRadius;
    store.nrOfFiberROIs = 1;
}

void SelectFibersFromROIDlg::slotApply()
{
    // The QPointer turns null when the view is destroyed, so Apply then does nothing.
    if (!m_view)
        return;
    FiberStore& store = m_view->fibers();
    storeInto(store);
    store.fiberROI.color = {255, 255, 0};
    m_view->applyROIFiberSelection();
    m_view->refreshWindow();
}
