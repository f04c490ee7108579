/*
 * Edits the fibre store of one 3D view and starts tracking calls with a given set of parameters.
 * setView binds the dialog to a view, prepareDlg copies the store into the widgets, and from then
 * on each change slot writes its value straight back, so there is no OK step. Display changes also
 * redraw, while tracking parameters are just stored. The pair switch is shared with the fibre
 * table dialog, which edits the same kind of store.
 */
#include "diffusion/dialogs/fiber_tracking_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/color_chooser.h"
#include "surface/view/cxzn_opengl_view.h"
#include "ui_fiber_tracking_dlg.h"

#include <QCloseEvent>

// Returns a reference to one function object shared by the whole program. It starts empty, and
// assigning to it redirects later runFiberTracking calls.
FiberTracker& fiberTracker()
{
    static FiberTracker tracker;
    return tracker;
}

void runFiberTracking(CerebrixZnDoc& doc, const FiberTrackingSettings& s, int voiIndex, const unsigned char* mask,
                      int dimX, int dimY, int dimZ)
{
    // A tracker that is set takes the call entirely; the document's own tracking runs only while
    // it is empty.
    if (const FiberTracker& tracker = fiberTracker()) {
        tracker(doc, s, voiIndex, mask, dimX, dimY, dimZ);
        return;
    }
    doc.trackFibers(s.trackingStepSize, s.trackingInertia, s.trackingFAThreshold, s.trackingProjectionThreshold,
                    float(s.trackingAngleThreshold), s.trackingSeedRange, float(s.trackingSeedDensity),
                    s.trackingTrilinear, voiIndex, mask, dimX, dimY, dimZ);
}

// Expects the clicked button to have its new state already, as it has in a clicked handler. With
// Lines clicked on, Tubes is switched off and the field becomes 1; were Lines off after the click,
// Tubes would go on and the field would become 2. Setting the partner emits no clicked signal, so
// the partner's slot does not run in turn.
void switchFiberDisplayPair(QAbstractButton* clicked, QAbstractButton* partner, int& field, int clickedValue,
                            int partnerValue)
{
    const bool on = clicked->isChecked();
    partner->setChecked(!on);
    field = on ? clickedValue : partnerValue;
}

// A tool window stays above its parent without being modal, so the 3D view can still be used.
FiberTrackingDlg::FiberTrackingDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool), m_ui(std::make_unique<Ui::FiberTrackingDlg>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FiberTrackingDlg"));
    // setFixedSize sets both limits; raising the maximum afterwards keeps the hint as the minimum
    // only and lets the window grow.
    setFixedSize(minimumSizeHint());
    setMaximumSize(32000, 32000);
    Ui::FiberTrackingDlg& u = *m_ui;
    using D = QDoubleSpinBox;
    using S = QSpinBox;
    // valueChanged also fires when code sets a value, which is why prepareDlg blocks these boxes.
    // The buttons below use clicked, which only a user's action (or an explicit click call) emits.
    connect(u.TrackingStepSizeSpBx, &D::valueChanged, this, &FiberTrackingDlg::changeTrackingStepSize);
    connect(u.TrackingInertiaSpBx, &D::valueChanged, this, &FiberTrackingDlg::changeTrackingInertia);
    connect(u.TrackingSeedRangeSpBx, &D::valueChanged, this, &FiberTrackingDlg::changeTrackingSeedRange);
    connect(u.TrackingSeedDensitySpBx, &S::valueChanged, this, &FiberTrackingDlg::changeTrackingSeedDensity);
    connect(u.TrackingFAThresholdSpBx, &D::valueChanged, this, &FiberTrackingDlg::changeTrackingFAThreshold);
    connect(u.TrackingProjectionThrehold, &D::valueChanged, this, &FiberTrackingDlg::changeTrackingProjectionThreshold);
    connect(u.TrackingAngleThresholdSpBx, &S::valueChanged, this, &FiberTrackingDlg::changeTrackingAngleThreshold);
    connect(u.TrackWithTrilinInterpolOp, &QCheckBox::clicked, this, &FiberTrackingDlg::changedTrilinearInterpolation);
    connect(u.FibersAsLinesOp, &QRadioButton::clicked, this, &FiberTrackingDlg::showFibersAsLines);
    connect(u.FibersAsTubesOp, &QRadioButton::clicked, this, &FiberTrackingDlg::showFibersAsTubes);
    connect(u.ShowFibersOp, &QCheckBox::clicked, this, &FiberTrackingDlg::showFibers);
    connect(u.UseFiberGroupsColorOp, &QRadioButton::clicked, this, &FiberTrackingDlg::useFiberGroupsColors);
    connect(u.UseElementsColorOp, &QRadioButton::clicked, this, &FiberTrackingDlg::useFiberElementsColors);
    connect(u.StartNewFiberGroupOp, &QCheckBox::clicked, this, &FiberTrackingDlg::startNewFiberGroup);
    connect(u.DeleteAllFibersBtn, &QPushButton::clicked, this, &FiberTrackingDlg::deleteAllFibers);
    connect(u.TubeThicknessSpBx, &D::valueChanged, this, &FiberTrackingDlg::changeDefaultTubeThickness);
    connect(u.FiberGroupColorBtn, &QToolButton::clicked, this, &FiberTrackingDlg::changedDefaultFiberGroupColor);
}

// The view's group callback only reaches the box through a guarded pointer, so
// nothing is undone here: the dialog is a child of the view and goes while the
// view is being destroyed, when its scene is already gone.
FiberTrackingDlg::~FiberTrackingDlg() = default;

// Call this before prepareDlg, which does nothing without a view. A null view detaches the dialog,
// and the slots then leave everything unchanged.
void FiberTrackingDlg::setView(CXZNOpenGLView* view, CerebrixZnDoc* doc)
{
    // The old view must drop its callback first, or a new group there would still untick this
    // dialog's box.
    if (m_view)
        m_view->fibers().newGroupStarted = nullptr;
    m_view = view;
    m_doc = doc;
    // The lambda holds the box and not the dialog, so it stays harmless after the dialog is gone.
    // Unticking from code emits no clicked signal, so startNewFiberGroup is not called and the
    // request flag is not written from here.
    if (m_view) {
        // The view opens the group and unticks the box after the first fibre.
        QPointer<QCheckBox> box = m_ui->StartNewFiberGroupOp;
        m_view->fibers().newGroupStarted = [box] {
            if (box)
                box->setChecked(false);
        };
    }
}

// Reads the widgets and not the store, so values carry the spin boxes' limits and rounding. It
// works without a view.
FiberTrackingSettings FiberTrackingDlg::settings() const
{
    const Ui::FiberTrackingDlg& u = *m_ui;
    FiberTrackingSettings s;
    s.trackingStepSize = float(u.TrackingStepSizeSpBx->value());
    s.trackingInertia = float(u.TrackingInertiaSpBx->value());
    s.trackingSeedRange = float(u.TrackingSeedRangeSpBx->value());
    s.trackingSeedDensity = u.TrackingSeedDensitySpBx->value();
    s.trackingFAThreshold = float(u.TrackingFAThresholdSpBx->value());
    s.trackingProjectionThreshold = float(u.TrackingProjectionThrehold->value());
    s.trackingAngleThreshold = u.TrackingAngleThresholdSpBx->value();
    s.trackingTrilinear = u.TrackWithTrilinInterpolOp->isChecked() ? 1 : 0;
    return s;
}

QString FiberTrackingDlg::fiberGroupName() const
{
    return m_ui->FiberGroupNameEd->text();
}

// Can be called again whenever the store was changed elsewhere; the fibre table dialog does so
// after its display changes.
void FiberTrackingDlg::prepareDlg()
{
    if (!m_view)
        return;
    // Copy the view's state without the change slots writing it back half-way.
    FiberStore& f = m_view->fibers();
    // A copy, not a reference, so the values read below stay fixed while the widgets are filled.
    const FiberTrackingSettings t = f.tracking;
    Ui::FiberTrackingDlg& u = *m_ui;
    // The blockers last until the function returns. Without them each setValue would run its slot
    // and put the box's rounded or limited value into the store, and the thickness box would also
    // redraw the view.
    const QSignalBlocker b1(u.TrackingStepSizeSpBx), b2(u.TrackingInertiaSpBx), b3(u.TrackingSeedRangeSpBx),
        b4(u.TrackingSeedDensitySpBx), b5(u.TrackingFAThresholdSpBx), b6(u.TrackingProjectionThrehold),
        b7(u.TrackingAngleThresholdSpBx), b8(u.TubeThicknessSpBx);
    u.ShowFibersOp->setChecked(f.fibersVisible);
    // Display mode 1 is lines and 2 is tubes; colour mode 1 is group colours and 2 is element
    // colours.
    u.FibersAsLinesOp->setChecked(f.fiberDisplayMode == 1);
    u.FibersAsTubesOp->setChecked(f.fiberDisplayMode == 2);
    u.UseFiberGroupsColorOp->setChecked(f.fiberColorMode == 1);
    u.UseElementsColorOp->setChecked(f.fiberColorMode == 2);
    u.TubeThicknessSpBx->setValue(double(f.newFiberGroupThickness));
    u.TrackingStepSizeSpBx->setValue(double(t.trackingStepSize));
    u.TrackingInertiaSpBx->setValue(double(t.trackingInertia));
    u.TrackingSeedRangeSpBx->setValue(double(t.trackingSeedRange));
    u.TrackingSeedDensitySpBx->setValue(t.trackingSeedDensity);
    u.TrackingFAThresholdSpBx->setValue(double(t.trackingFAThreshold));
    u.TrackingProjectionThrehold->setValue(double(t.trackingProjectionThreshold));
    u.TrackingAngleThresholdSpBx->setValue(t.trackingAngleThreshold);
    u.FiberGroupNameEd->setText(f.newFiberGroupName);
    u.TrackWithTrilinInterpolOp->setChecked(t.trackingTrilinear == 1);
    // m_color mirrors the store's colour so that the chooser later opens on it.
    m_color = QColor(f.newFiberGroupColor.r, f.newFiberGroupColor.g, f.newFiberGroupColor.b);
    showColorSwatch(u.FiberGroupColorBtn, m_color);
}

// Like the other tracking slots, this changes the store alone: fibres already drawn do not depend
// on the value, so no redraw follows.
void FiberTrackingDlg::changeTrackingStepSize(double value)
{
    if (m_view)
        m_view->fibers().tracking.trackingStepSize = float(value);
}

void FiberTrackingDlg::changeTrackingInertia(double value)
{
    if (m_view)
        m_view->fibers().tracking.trackingInertia = float(value);
}

void FiberTrackingDlg::changeTrackingSeedRange(double value)
{
    if (m_view)
        m_view->fibers().tracking.trackingSeedRange = float(value);
}

void FiberTrackingDlg::changeTrackingSeedDensity(int value)
{
    if (m_view)
        m_view->fibers().tracking.trackingSeedDensity = value;
}

void FiberTrackingDlg::changeTrackingFAThreshold(double value)
{
    if (m_view)
        m_view->fibers().tracking.trackingFAThreshold = float(value);
}

void FiberTrackingDlg::changeTrackingProjectionThreshold(double value)
{
    if (m_view)
        m_view->fibers().tracking.trackingProjectionThreshold = float(value);
}

void FiberTrackingDlg::changeTrackingAngleThreshold(int value)
{
    if (m_view)
        m_view->fibers().tracking.trackingAngleThreshold = value;
}

// Kept as 1 or 0, the form prepareDlg compares against.
void FiberTrackingDlg::changedTrilinearInterpolation()
{
    if (m_view)
        m_view->fibers().tracking.trackingTrilinear = m_ui->TrackWithTrilinInterpolOp->isChecked() ? 1 : 0;
}

// Requires a view; the callers test for it. Invalidating comes before the redraw, otherwise the
// old cached geometry would be drawn again.
void FiberTrackingDlg::displayChanged()
{
    m_view->fibers().invalidate();
    m_view->refreshWindow();
}

// Visibility needs only a redraw; the caches stay valid.
void FiberTrackingDlg::showFibers()
{
    if (!m_view)
        return;
    m_view->fibers().fibersVisible = m_ui->ShowFibersOp->isChecked();
    m_view->refreshWindow();
}

void FiberTrackingDlg::showFibersAsLines()
{
    if (!m_view)
        return;
    switchFiberDisplayPair(m_ui->FibersAsLinesOp, m_ui->FibersAsTubesOp, m_view->fibers().fiberDisplayMode, 1, 2);
    displayChanged();
}

void FiberTrackingDlg::showFibersAsTubes()
{
    if (!m_view)
        return;
    switchFiberDisplayPair(m_ui->FibersAsTubesOp, m_ui->FibersAsLinesOp, m_view->fibers().fiberDisplayMode, 2, 1);
    displayChanged();
}

void FiberTrackingDlg::useFiberGroupsColors()
{
    if (!m_view)
        return;
    switchFiberDisplayPair(m_ui->UseFiberGroupsColorOp, m_ui->UseElementsColorOp, m_view->fibers().fiberColorMode, 1,
                           2);
    displayChanged();
}

void FiberTrackingDlg::useFiberElementsColors()
{
    if (!m_view)
        return;
    switchFiberDisplayPair(m_ui->UseElementsColorOp, m_ui->UseFiberGroupsColorOp, m_view->fibers().fiberColorMode, 2,
                           1);
    displayChanged();
}

// Ignores the argument and reads the box. The value is the thickness for new groups; those in the
// store are not touched.
void FiberTrackingDlg::changeDefaultTubeThickness(double)
{
    if (!m_view)
        return;
    m_view->fibers().newFiberGroupThickness = float(m_ui->TubeThicknessSpBx->value());
    m_view->refreshWindow();
}

void FiberTrackingDlg::startNewFiberGroup()
{
    if (m_view)
        m_view->fibers().newFiberGroupRequested = m_ui->StartNewFiberGroupOp->isChecked();
}

// The swatch, m_color and the store change together, and only after a valid choice; a cancelled
// chooser gives an invalid colour and leaves all three alone.
void FiberTrackingDlg::changedDefaultFiberGroupColor()
{
    if (!m_view)
        return;
    const QColor c = chooseColor(this, m_color);
    if (!c.isValid())
        return;
    showColorSwatch(m_ui->FiberGroupColorBtn, c);
    m_color = c;
    m_view->fibers().newFiberGroupColor =
        ColorRGB{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
}

void FiberTrackingDlg::deleteAllFibers()
{
    if (!m_view)
        return;
    m_view->freeFibers();
    m_view->refreshWindow();
}

// Hides the window and then disarms interactive tracking, so that picks in the view stop tracking
// fibres once the tool is away.
void FiberTrackingDlg::slotClose()
{
    hide();
    if (m_view)
        m_view->fibers().interactiveTrackingActive = false;
}

// Closing by the window frame takes the same path, so tracking is disarmed there too.
void FiberTrackingDlg::closeEvent(QCloseEvent* event)
{
    slotClose();
    event->accept();
}
