#pragma once
// The modeless " Viewpoint" tool window: sliders and fields for the three
// rotations and translations of the active 3D window's camera, six standard
// views and perspective projection. It holds no values of its own: before
// each action it asks `activeTarget` for the active window's viewing values.
//
//   dlg->activeTarget = [] { return ViewpointTarget{&scene.view, [] { redraw(); }}; };
//   dlg->initDlg();

#include "surface/scene/scene_option_values.h"
#include "ui_viewpoint_dlg.h"

#include <QDialog>

#include <functional>

class QKeyEvent;

// The viewing values of a 3D window and how it redraws; a null view when the
// active window is no 3D window.
struct ViewpointTarget
{
    ViewingParams* view = nullptr;
    std::function<void()> redraw;
};

class ViewpointDlg : public QDialog, public Ui::ViewpointDlg
{
    Q_OBJECT
public:
    explicit ViewpointDlg(QWidget* parent = nullptr);

    std::function<ViewpointTarget()> activeTarget;

    // Binds to the active 3D window; false (binding kept) when there is none.
    bool getOpenGLViewPtr();
    // With `fromView`, the fields show the view (rounded whole numbers);
    // the sliders and the perspective box then follow. Nothing is written
    // back into the view.
    void updateDlgVars(bool fromView);
    void initDlg();
    // The sliders of the first opening (the rotations already rounded).
    void setSliders(const ViewpointSliders& values);
    void bindTo(const ViewpointTarget& target) { m_View = target; }

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void slotLeftViewPoint() { standardView(StandardView::Left); }
    void slotRightViewPoint() { standardView(StandardView::Right); }
    void slotTopViewPoint() { standardView(StandardView::Top); }
    void slotBottomViewPoint() { standardView(StandardView::Bottom); }
    void slotFrontViewPoint() { standardView(StandardView::Front); }
    void slotBackViewPoint() { standardView(StandardView::Back); }
    void slotPerspectiveViewing();
    void slotUpdateTranslationX(int v) { sliderMoved(ViewpointAxis::TranslationX, v); }
    void slotUpdateTranslationY(int v) { sliderMoved(ViewpointAxis::TranslationY, v); }
    void slotUpdateTranslationZ(int v) { sliderMoved(ViewpointAxis::TranslationZ, v); }
    void slotUpdateRotationX(int v) { sliderMoved(ViewpointAxis::RotationX, v); }
    void slotUpdateRotationY(int v) { sliderMoved(ViewpointAxis::RotationY, v); }
    void slotUpdateRotationZ(int v) { sliderMoved(ViewpointAxis::RotationZ, v); }
    void slotSetTranslationXEditValue(int v) { fieldEdited(ViewpointAxis::TranslationX, v); }
    void slotSetTranslationYEditValue(int v) { fieldEdited(ViewpointAxis::TranslationY, v); }
    void slotSetTranslationZEditValue(int v) { fieldEdited(ViewpointAxis::TranslationZ, v); }
    void slotSetRotationXEditValue(int v) { fieldEdited(ViewpointAxis::RotationX, v); }
    void slotSetRotationYEditValue(int v) { fieldEdited(ViewpointAxis::RotationY, v); }
    void slotSetRotationZEditValue(int v) { fieldEdited(ViewpointAxis::RotationZ, v); }

private:
    QSlider* sliderOf(ViewpointAxis axis) const;
    QSpinBox* fieldOf(ViewpointAxis axis) const;
    void sliderMoved(ViewpointAxis axis, int value);
    void fieldEdited(ViewpointAxis axis, int value);
    void standardView(StandardView which);
    void redraw();

    ViewpointTarget m_View;
};
