#pragma once
// The volume tools window: one tool window per process, bound to the
// anatomical document of the active VMR window. It keeps almost no state of
// its own: updateVolumeTools copies the document into the controls (signals
// blocked) and applySettings copies the controls into the document and
// redraws, with the document's refresh flag cleared so that the redraw does
// not refresh the window again.
//
//   auto* tools = new VolumeToolsDlg(mainWindow);
//   tools->bindDocument(doc);  tools->init();  tools->show();
//   ...
//   tools->updateVolumeTools(false);   // after a change of the document

#include "anatomy/dialogs/segmentation_options_dlg.h"
#include "ui_volume_tools_dlg.h"
#include "volumetools/volume_tools_rules.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class CerebrixZn;
struct Plot2DData;
class CerebrixZnDoc;
class CerebrixZnView;
class QKeyEvent;
class QCloseEvent;

// The six box values clamped to 0 .. the dimension, or .. dimension - 1.
struct ToolsBox {
    int v[6] = {0, 0, 0, 0, 0, 0};
};

// The smoothed histogram's cut at v: intervals [-v, v] and [v + 1, 0], shaded.
void setCutLineIntervals(Plot2DData& plot, int v);

class VolumeToolsDlg : public QDialog, public Ui::VolumeToolsDlg, public SegmentationBoxBounds
{
    Q_OBJECT

public:
    explicit VolumeToolsDlg(QWidget* parent = nullptr);
    ~VolumeToolsDlg() override;

    void bindDocument(CerebrixZnDoc* doc);
    CerebrixZnDoc* document() const;

    void init();
    void updateVolumeTools(bool resetBoundingBox);
    void applySettings(bool focusView);
    void moveDialogToRightUpperSideOfVMR();
    void setBoxToFullSpace();
    void setBoxToTALSpace();
    void setBoxToHemiSeparationWall();
    void enableTalCoordValues();
    void disableTalCoordValues();
    void updatePrimarySecondaryVMROptions();
    void updateTwoRowsDisplayOptions();
    void arrangeVMRinMode1();
    void arrangeVMRinMode2();
    void arrangeVMRinMode3();

    // The coregistration dialogs read and set the chosen source project.
    QString fmrFileName() const { return m_FMRFileName; }
    void setFMRFileName(const QString& name) { m_FMRFileName = name; }
    // Written by the landmark loading and saving of the normalisation tools.
    QString talFileName() const { return m_TALFileName; }
    void setTALFileName(const QString& name) { m_TALFileName = name; }

    // FMR-VMR coregistration.
    void alignFMRVMR();
    void usePositionInfoDlg();
    // Resampled exports; false without a document, when cancelled or when
    // the resampling failed.
    bool applyTRFAndExportVMRFileName(QString fileName, const QString& transformationName);
    bool applyTRFAndExportVMPFileName(QString fileName, const QString& transformationName);
    // Iso-voxel copy of the volume under a proposed name; the source window
    // closes only after the result opened. False when anything failed.
    bool changeVoxelResolution(const QString& proposedName, bool checkOrientationAfterwards);

    bool m_ShowWithVMR = true;
    // The waits of the automatic segmentation (MySleep; tests replace it).
    static inline std::function<void(int ms)> autoSegmentationWait;

    // The box spin boxes as they stand.
    int boxMinX() const override;
    int boxMaxX() const override;
    int boxMinY() const override;
    int boxMaxY() const override;
    int boxMinZ() const override;
    int boxMaxZ() const override;
    ToolsBox toolsBox(bool insideDimension) const;

public slots:
    void slotApplySettings();
    void slotQuit();
    void slotSwitchToMiniDialog();
    void slotSwitchToFullDialog();
    void slotSurfaceModule();
    void slotUpdateCrossLinking();
    void slotUpdateCrossLinking2();
    void pageChanged(int index);
    void slotChangeXCoord();
    void slotChangeYCoord();
    void slotChangeZCoord();
    void slotChangeXCoordMiniTools();
    void slotChangeYCoordMiniTools();
    void slotChangeZCoordMiniTools();
    void slotShowCross();
    void slotShowLabels();
    void slotChangeCrossLength();
    void slotChangeCrossGapSize();
    void slotChangeCrossThickness();
    void slotChangeLineThickness();
    void slotVMRArrangement1();
    void slotVMRArrangement2();
    void slotVMRArrangement3();
    void slotOstrelArrangement();

    // Two-volume display and live transformation.
    void slotSingleVMRTransformationMode();
    void slotFMRVMRAlignmentMode();
    void slotShowTransformedVMR();
    void slotShowTargetVMR();
    void slotTransparentDisplay();
    void slotMosaicDisplay();
    void slotBlendEdgesDisplay();
    void slotChangeXTranslation();
    void slotChangeYTranslation();
    void slotChangeZTranslation();
    void slotChangeXRotation();
    void slotChangeYRotation();
    void slotChangeZRotation();
    void slotChangeXFOV();
    void slotChangeYFOV();
    void slotChangeZFOV();
    void slotCenterCrosses();
    void slotSetTranslationFromPoint();
    void slotTrilinearInterpolation();
    void slotNearestNeighborInterpolation();
    void slotReplaceTRFMode();
    void slotAppendTRFMode();
    void slotShowPrimaryVMR();
    void slotShowSecondaryVMR();
    void slotShowBlendPrimarySecondaryVMR1();
    void slotShowBlendPrimarySecondaryVMR2();
    void slotOverlayVMP();
    void slotShowVTC();
    void slotChangeShowVTCVolume();
    void slotCreateVTC();

    // Coregistration tab: FMR-VMR and VMR-VMR coregistration.
    bool slotSelectFMRAlignFile();
    void slotSelectFMRFileForFMR2VMRAlignment();
    void slotStartFMRVMRCoregistration();
    void slotInvokeCorrespondingPointsDlg();
    void slotCoregistrationOptions();
    void slotSelectVMRFileForVMR2VMRAlignment();
    void slotVMRVMRAlignmentMode();
    void slotStartVMRVMRCoregistration();
    void slotStartCorrespondingPointsAlignment();
    void slotAlignVMR2VMR();

    // Spatial Transf tab: TRF files, resampled exports, iso-voxel and sagittal.
    void slotLoadTransformation();
    void slotSaveTransformation();
    void slotApplyTRFAndExportVMR();
    void slotApplyTRFAndExportVMP();
    void slotExportDicom();
    void slotIsoVoxelTransformation();
    void slotToStandardOrientation();

    // Talairach coordinates and reference points.
    void slotChangeTalXCoord();
    void slotChangeTalYCoord();
    void slotChangeTalZCoord();
    void slotShowTALPoint();
    void slotNewTALPointSelected(int index);
    void slotSetTALPoint();
    void slotSubjectTALPoints();
    void slotOriginalTALPoints();
    void slotShowFullTALGrid();
    void slotShowPartialTALGrid();

    // Rendering and slice-project export.
    void renderVolume();
    void slotExportAMR();
    void slotChangeClusterRange();
    void slotCombineDataSets();
    void slotClusterRangeOptions();

    // AC-PC and Talairach normalisation.
    void slotFindACPoint();
    void slotFindPCPoint();
    void slotSaveAndApplyACPCTransformation();
    void slotLoadTALPoints();
    void slotSaveTALPoints();
    void slotTALScalingOfVMRVMP();
    void slotUnTALVMRVMP();

    // Segmentation tools.
    void slotGrowRegion();
    void slotExpandSegmentation();
    void slotMarkVoxelsInIntensityRange();
    void slotMarkVoxelsInBoundingBox();
    void slotDilateBorder();
    void slotSmoothBorder();
    void slotSmoothGaussian();
    void slotSigmaFilter();
    void slotPrepareForReconstruction();
    void slotReloadVMR();
    void slotReloadMarkedSegment();
    void slotReloadNonMarkedSegment();
    void slotChangeMinIntensityValue();
    void slotChangeMaxIntensityValue();
    void slotChangeNewMarkValue();
    void slotDrawWithMouse();
    void slotDrawWithMouseIn2D();
    void slotDrawWithMouseIn3D();
    void slotSegmentationOptionsDlg();
    void slotUpdateCutLineInHistoPlot(int v);
    void slotAutomaticSegmentationDlg();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls of one system axis (0 X, 1 Y, 2 Z): its box, its Talairach box, its mini box.
    struct AxisBoxes {
        QSpinBox* coord;
        QSpinBox* tal;
        QSpinBox* mini;
    };
    AxisBoxes axisBoxes(int axis) const;
    CerebrixZnView* view() const;
    void connectControls();
    void applyByRule();
    bool applyImmediately() const;
    void setBox(int minX, int maxX, int minY, int maxY, int minZ, int maxZ);
    void showTalairachEcho(int axis, int value);
    void miniCoordChanged(int axis);
    void changeTalCoord(int axis);
    void updateCrossLinking(bool on);
    void setLandmarkSetShown();
    void showTALGrid(QCheckBox* box, QCheckBox* other);
    void chooseTarget(int choice, bool alwaysApply);
    void chooseSecondary(SecondaryDisplay (*next)(SecondaryDisplay));
    void checkLayoutButton(int layout);
    void arrangeVMR(int layout);
    void settlePair(QAbstractButton* chosen, QAbstractButton* other, bool force, bool alwaysApply);
    void redrawView();
    void enterVMRVMRDisplay();
    void runSegmentationOperation(const std::function<void(CerebrixZnDoc&, const ToolsBox&)>& op,
                                  bool insideDimension = false);
    void talairachScaling(bool inverse);
    void showTALFile(const QString& fileName);

    QPointer<CerebrixZnDoc> m_pDoc;
    bool m_JustInitialized = false;
    QString m_FMRFileName;
    QString m_TALFileName;
};

// The iso-voxel offer after a VMR was created: the volume tools' resampling
// of doc (the window is made when needed) with the orientation check after.
bool changeVoxelResolutionThroughVolumeTools(CerebrixZn& main, CerebrixZnDoc* doc, const QString& proposedName);
