#pragma once
// The slice planes dialog: the three axis planes of a mesh (its cut planes)
// or, without a current mesh, of the view (its texture slices), with the
// view's lighting and both-sides options. The dialog knows neither: it is
// filled from plane values and hands its values to the target's callbacks.
//
//   runSlicePlanesDlg(mainWindow, slicePlaneValuesOf(mesh, lighting, bothSides), target);

#include "surface/scene/mesh_dialog_values.h"
#include "ui_slice_planes_dlg.h"

#include <QDialog>

#include <functional>

// Where the dialog's settings go.
struct SlicePlaneTarget
{
    // The target's active plane := plane (1 sagittal, 2 coronal, 3 transversal),
    // at every click on a plane's box.
    std::function<void(int plane)> selectPlane;
    // Stores the values (planes into the target, display options into the
    // view), redraws and brings the mesh tool bar in line.
    std::function<void(const SlicePlaneValues&)> apply;
    // The redraw after Cancel.
    std::function<void()> redraw;
};

class SlicePlanesDlg : public QDialog, public Ui::SlicePlanesDlg
{
    Q_OBJECT
public:
    explicit SlicePlanesDlg(QWidget* parent = nullptr);
    ~SlicePlanesDlg() override;

    SlicePlaneTarget target;

    void initDlg(const SlicePlaneValues& values);
    SlicePlaneValues values() const;
    // Hands the controls' values to the target.
    void updateSlicing();

public slots:
    void enableSagSlicing();
    void enableTraSlicing();
    void enableCorSlicing();
    void changedSagSlicing(int);
    void changedTraSlicing(int);
    void changedCorSlicing(int);
    void slotSagSideA();
    void slotSagSideB();
    void slotTraSideA();
    void slotTraSideB();
    void slotCorSideA();
    void slotCorSideB();
    void changeLighting();
    void drawBothSidesOfSlices();

private:
    void applyIfImmediate();
    void selectPlane(int plane);
    void followSide(QRadioButton* clicked, QRadioButton* other);
};

// Runs the dialog with "Apply immediately" checked; OK applies once more,
// Cancel keeps what was applied and redraws. True after OK.
bool runSlicePlanesDlg(QWidget* parent, const SlicePlaneValues& values, const SlicePlaneTarget& target);
