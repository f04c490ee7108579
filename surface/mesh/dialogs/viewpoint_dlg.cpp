/*
 * Keeps sliders, number fields and the camera of the active 3D window in step. An action rebinds
 * m_View through getOpenGLViewPtr, changes the camera, refreshes the controls and then redraws.
 * The refresh sets sliders and fields silently, so it doesn't come back as an edit. The
 * constructor only prepares the controls; initDlg makes the connections and must run once, since a
 * second call would connect each slot twice and a perspective click would cancel itself.
 */
#include "surface/mesh/dialogs/viewpoint_dlg.h"

#include "foundation/form_dialog_base.h"
#include "surface/scene/surface_globals.h"

#include <QKeyEvent>

ViewpointDlg::ViewpointDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool);
    setupUi(this);
    // setFixedSize sets minimum and maximum alike; raising the maximum afterwards leaves the hint
    // as the smallest size and lets the window grow.
    setFixedSize(minimumSizeHint());
    setMaximumSize(32000, 32000);
    const struct
    {
        QToolButton* button;
        const char* icon;
    } icons[] = {{ViewPointLeftBtn, ":/ImageResources/LeftViewButton.png"},
                 {ViewPointRightBtn, ":/ImageResources/RightViewButton.png"},
                 {ViewPointTopBtn, ":/ImageResources/TopViewButton.png"},
                 {ViewPointBottomBtn, ":/ImageResources/BottomViewButton.png"},
                 {ViewPointFrontBtn, ":/ImageResources/FrontViewButton.png"},
                 {ViewPointBackBtn, ":/ImageResources/BackViewButton.png"}};
    for (const auto& i : icons) {
        i.button->setIcon(QIcon(QString::fromLatin1(i.icon)));
        i.button->setIconSize(QSize(70, 60));
        i.button->setAutoRaise(true);
    }
    for (ViewpointAxis axis : kViewpointAxes) {
        const ViewpointRange r = viewpointRangeOf(axis);
        // Slider and field get the same range, so a value that fits one fits the other. No slot is
        // connected yet, so values clamped here reach no camera.
        sliderOf(axis)->setRange(r.minimum, r.maximum);
        sliderOf(axis)->setTickInterval(r.tickInterval);
        fieldOf(axis)->setRange(r.minimum, r.maximum);
    }
}

QSlider* ViewpointDlg::sliderOf(ViewpointAxis axis) const
{
    // Indexed by the enum's number, so the order must match ViewpointAxis. The tables in fieldOf
    // and setSliders depend on the same order.
    QSlider* const s[] = {TranslationXSl, TranslationYSl, TranslationZSl, RotationXSl, RotationYSl, RotationZSl};
    return s[int(axis)];
}

QSpinBox* ViewpointDlg::fieldOf(ViewpointAxis axis) const
{
    QSpinBox* const s[] = {TranslationXSpBx, TranslationYSpBx, TranslationZSpBx,
                           RotationXSpBx,    RotationYSpBx,    RotationZSpBx};
    return s[int(axis)];
}

void ViewpointDlg::initDlg()
{
    // Close only hides the window; its connections and binding remain for the next showing.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::hide);
    connect(ViewPointLeftBtn, &QToolButton::clicked, this, &ViewpointDlg::slotLeftViewPoint);
    connect(ViewPointRightBtn, &QToolButton::clicked, this, &ViewpointDlg::slotRightViewPoint);
    connect(ViewPointTopBtn, &QToolButton::clicked, this, &ViewpointDlg::slotTopViewPoint);
    connect(ViewPointBottomBtn, &QToolButton::clicked, this, &ViewpointDlg::slotBottomViewPoint);
    connect(ViewPointFrontBtn, &QToolButton::clicked, this, &ViewpointDlg::slotFrontViewPoint);
    connect(ViewPointBackBtn, &QToolButton::clicked, this, &ViewpointDlg::slotBackViewPoint);
    connect(PerspectiveProjectionOp, &QCheckBox::clicked, this, &ViewpointDlg::slotPerspectiveViewing);
    for (ViewpointAxis axis : kViewpointAxes) {
        // The axis is captured by value because the loop variable is gone when the signal arrives.
        connect(sliderOf(axis), &QSlider::valueChanged, this, [this, axis](int v) { sliderMoved(axis, v); });
        connect(fieldOf(axis), &QSpinBox::valueChanged, this, [this, axis](int v) { fieldEdited(axis, v); });
    }
    updateDlgVars(true);
}

void ViewpointDlg::setSliders(const ViewpointSliders& s)
{
    // Only the sliders move; the fields and the camera stay as they are.
    const int values[] = {s.translationX, s.translationY, s.translationZ, s.rotationX, s.rotationY, s.rotationZ};
    for (ViewpointAxis axis : kViewpointAxes)
        setValueSilently(sliderOf(axis), values[int(axis)]);
}

bool ViewpointDlg::getOpenGLViewPtr()
{
    // Without a callback, the binding given through bindTo is used as it stands.
    if (!activeTarget)
        return m_View.view != nullptr;
    ViewpointTarget t = activeTarget();
    if (!t.view)
        return false;
    m_View = std::move(t);
    return true;
}

void ViewpointDlg::updateDlgVars(bool fromView)
{
    if (!getOpenGLViewPtr())
        return;
    // Filled without signals: a refresh only shows the view, it never
    // writes the shown whole numbers back.
    for (ViewpointAxis axis : kViewpointAxes) {
        // The field is filled first and the slider copies it, so both show the same number. With
        // fromView false the fields stay untouched and the sliders follow what was typed.
        if (fromView)
            setValueSilently(fieldOf(axis), viewpointValueOf(*m_View.view, axis));
        setValueSilently(sliderOf(axis), fieldOf(axis)->value());
    }
    PerspectiveProjectionOp->setChecked(m_View.view->perspectiveProjection);
}

void ViewpointDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_V) {
        hide();
        return;
    }
    // QDialog's own handler isn't called, so Escape and Enter don't close the window from here.
    event->ignore();
}

void ViewpointDlg::redraw()
{
    if (m_View.redraw)
        m_View.redraw();
}

void ViewpointDlg::sliderMoved(ViewpointAxis axis, int value)
{
    // While the global flag is set, a control change neither rebinds nor writes to the camera.
    if (surfaceGlobals().updateViewpointDlgCalledFromExtern || !getOpenGLViewPtr())
        return;
    setViewpointValue(*m_View.view, axis, value);
    // Refilling from the view brings the field along and shows the value the camera really holds.
    updateDlgVars(true);
    redraw();
}

void ViewpointDlg::fieldEdited(ViewpointAxis axis, int value)
{
    if (surfaceGlobals().updateViewpointDlgCalledFromExtern || !getOpenGLViewPtr())
        return;
    // If the setter returns false, there is neither a refresh nor a redraw.
    if (!setViewpointValue(*m_View.view, axis, value))
        return;
    // Passing false leaves the edited field alone: entering 45 moves the slider to 45 without
    // rewriting the field.
    updateDlgVars(false);
    redraw();
}

void ViewpointDlg::slotPerspectiveViewing()
{
    if (!getOpenGLViewPtr())
        return;
    // The view's own flag is flipped and the box then follows it, so the view decides, not the
    // box's state after the click.
    m_View.view->perspectiveProjection = !m_View.view->perspectiveProjection;
    PerspectiveProjectionOp->setChecked(m_View.view->perspectiveProjection);
    redraw();
}

void ViewpointDlg::standardView(StandardView which)
{
    if (!getOpenGLViewPtr())
        return;
    applyStandardView(*m_View.view, which);
    // A standard view can change several axes at once, so all controls are reread from the view.
    updateDlgVars(true);
    redraw();
}
