#pragma once
// The control panel of TMS neuronavigation in a 3D window: the channel
// set-up table and its DCP files, marker movies (DMP) with sample selection,
// replay and the record button, the pen and coil display, digitizing the
// eight fiducials, the registrations, the target point and its TGP files,
// and the coil picture's points (CIP). It keeps no data of its own: every
// value goes into the neuronavigation state of the view it controls.
//
// The panel follows its view: when the view closes (or lets go of all its
// meshes), the panel unbinds and hides, and the next opener binds it to its
// own view.
//
//   auto* dlg = new NeuronavigationDlg(mainWindow);
//   dlg->bindView(view);
//   dlg->initSetupTable();
//   dlg->show();

#include "emeg/neuronavigation/neuronavigation_panel.h"
#include "ui_neuronavigation_dlg.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <memory>

class CXZNOpenGLView;
class ConditionComboDelegate;
class Neuronavigation;

class NeuronavigationDlg : public QDialog, public Ui_NeuronavigationDlg, public NeuronavigationPanel
{
    Q_OBJECT

public:
    explicit NeuronavigationDlg(QWidget* parent = nullptr);
    ~NeuronavigationDlg() override;

    QPointer<CXZNOpenGLView> glView;   // the view it controls; not owned (set through bindView)
    QPixmap coilImagePixmap;           // the unmarked picture of the current coil
    std::array<int, 5> coilFiducialSamples{};
    int leftPreauricularSample = 0, nasionSample = 0, rightPreauricularSample = 0;   // 1-based; 0 none

    // NeuronavigationPanel
    void showMarkerRow(int channel, const C3dVector& raw) override;
    void showCurrentSample(int oneBased) override;
    void showTip(const C3dVector& tip) override;
    void checkShowOptions(bool pen, bool model, bool image, bool beam) override;
    void showDistances(int coil, int beam) override;
    void setFiducialSamples(const std::array<int, 8>& samples) override;
    void applyPenAction(const PenAction& action) override;
    void showCoilPicture(const QImage& picture) override;
    int selectedTarget() const override;
    void selectTarget(int n) override;

    // Controls `view` from now on and follows it: when it closes or lets go of
    // all its meshes the panel hides, unbound.
    void bindView(CXZNOpenGLView* view);
    // Every widget that shows a value of the view's state refilled from it (a newly bound view).
    void showViewState();

public slots:
    void changedSample(int n);
    void loadDigitizedPoints();
    void runDigitizedPointsMovie();
    void slotLoadDigiSetup();
    void slotSaveDigiSetup();
    void changedDistanceToDigitizerTip();
    void changedNumberOfChannels() {}
    void setDigiNasion();
    void setDigiLeftPreauricular();
    void setDigiRightPreauricular();
    void setDigiCoil1() { setDigiCoil(0); }
    void setDigiCoil2() { setDigiCoil(1); }
    void setDigiCoil3() { setDigiCoil(2); }
    void setDigiCoil4() { setDigiCoil(3); }
    void setDigiCoil5() { setDigiCoil(4); }
    void fitDigitizedFiducialsToMesh();
    void fitCoilToDigitizedPoints();
    void recordZebrisMarkers();
    void changedSetupTableElement(int row, int column);
    void callSetMeshFiducialsDlg();
    void clickedRenderStickFilled() { setStickMode(1); }
    void clickedRenderStickWireframe() { setStickMode(2); }
    void clickedRenderStickTranparent() { setStickMode(3); }
    void changedDigitizerColor();
    void clickedRenderCoilFilled() { setCoilMode(1); }
    void clickedRenderCoilWireframe() { setCoilMode(2); }
    void clickedRenderCoilTransparent() { setCoilMode(3); }
    void highlightedCoilType(int i);
    void changedZebrisXCoordinatesScale() { changedScale(0); }
    void changedZebrisYCoordinatesScale() { changedScale(1); }
    void changedZebrisZCoordinatesScale() { changedScale(2); }
    void pageChanged(int page);
    void clickedShowCoilImage();
    void clickedShowCoilBeam();
    void clickedShowPen();
    void clickedShowCoilModel();
    void changedBeamLength(int value);
    void changedCoilBeamColor();
    void changeCoilBeamBeginRadius();
    void changeCoilBeamEndRadius();
    void loadCoilImagePoints();
    void selectTargetPoint(int n);
    void slotRedoHeadAndCoilDigitization();
    void loadTargetPoints();
    void saveTargetPoints();
    void pressedSimulTest();
    void releasedSimulTest();
    void changePenButtonCancelDuration(int v);
    void changePenButtonChannel(int v);
    void initSetupTable();
    void initRecordingTable();
    void highlightCurrentFiducial();
    void updateDigitizedFiducials();
    void updateImageLbl();
    void updateRecordImageState();
    void setDigiCoilFiducial(int i);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void viewGoingAway();
    Neuronavigation* state() const;
    void setDigiHeadFiducial(int fiducial, QCheckBox* box, const char* logText);
    void setDigiCoil(int i);
    void setStickMode(int mode);
    void setCoilMode(int mode);
    void changedScale(int axis);
    QCheckBox* fiducialBox(int fiducial) const;
    void recordFromSample(int sample, int fiducial);
    std::unique_ptr<ConditionComboDelegate> m_delegate;
    QMetaObject::Connection m_viewWatch;
};
