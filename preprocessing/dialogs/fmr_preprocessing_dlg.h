#pragma once
// The modal dialog in which the user chooses the preprocessing steps of the
// open functional project, sets their options, confirms the voxel and time
// resolution (which writes them into the project file at once) and reviews
// the output names. It runs no step: after "GO" the opener reads values().
//
//   FMRPreprocessingDlg dlg(mainWindow);
//   dlg.fillFromDocument(doc);   // sets m_Doc
//   dlg.init();
//   if (runDialogOver(dlg, doc).accepted()) run(dlg.values());

#include "preprocessing/preprocessing_values.h"
#include "ui_fmr_preprocessing_dlg.h"

#include <QDialog>
#include <QString>

class CerebrixZnDoc;

class FMRPreprocessingDlg : public QDialog, public Ui::FMRPreprocessingDlg
{
    Q_OBJECT

public:
    explicit FMRPreprocessingDlg(QWidget* parent = nullptr);

    CerebrixZnDoc* m_Doc = nullptr;
    bool m_AdvancedShown = false;
    bool m_Interleaved2 = false;
    bool m_SpatialFWHMInMm = true;
    bool m_TemporalFWHMInSecs = true;
    int m_HighPassUnit = 1;   // 1 cycles in the time course, 2 Hz, 3 cycles per data point
    bool m_HighPassInHz = false;
    bool m_HighPassInCyclesPerPoint = false;
    float m_HighPassCutoff = 3.0f;
    int m_MCMaxNrOfIterations = 100;
    int m_MCIntensityThreshold = 100;
    bool m_MCStartWithParamsFromLastVolume = true;
    int m_MCReferenceVolume = 0;   // from 1
    bool m_MCUseOtherFMRAsTarget = false;
    bool m_MCForce2D = false;
    bool m_MCAlignT1FirstVolume = false;
    bool m_MCCreateReferenceAMR = false;
    QString m_MCTargetFMRFile;
    QString m_MCT1FirstVolumeFMRFile;

    // The opener's fill from the document (binds m_Doc).
    void fillFromDocument(CerebrixZnDoc& doc);
    // Connects the controls, opens in the basic layout and computes the names.
    void init();
    // What the opener reads after "GO".
    FMRPreprocessingValues values() const;
    // Recomputes the two output names (unless Overwrite is checked).
    void checkNewSTCPrefix();
    void updateHighpassFilterSettings();

public slots:
    void slotToggleAdvancedOptions();
    void slotPerformMeanIntensityAdjustment();
    void slotPerformSliceScanTimeCorrection();
    void slotPerformMotionCorrection3D();
    void slotPerformSpatialFiltering();
    void slotPerformTemporalFiltering();
    void slotVoxelResolutionStatus();
    void slotChangeVoxelSizeX();
    void slotChangeVoxelSizeY();
    void slotChangeSliceThickness();
    void slotChangeGapThickness();
    void slotPixelResolutionFromFOVDlg();
    void slotTimeResolutionStatus();
    void slotChangeTR();
    void slotChangeInterSliceTime();
    void slotEnableLinearInterpolationForMC();
    void slotEnableMixedLinearSincInterpolationForMC();
    void slotEnableSincInterpolationForMC();
    void slotMotionCorrectionOptionsDlg();
    void slotEnableLinearInterpolationForSSC();
    void slotEnableCubicSplineInterpolationForSSC();
    void slotEnableSincInterpolationForSSC();
    void slotAscendingSliceSampling();
    void slotDescendingSliceSampling();
    void slotInterleavedSliceSampling();
    void slotSliceScanTimeCorrectionOptionsDlg();
    void slotSpatialGaussInMm();
    void slotSpatialGaussInPixel();
    void slotSmoothSpatiallyIn2D();
    void slotSmoothSpatiallyIn3D();
    void slotSmoothSpatiallyInSpaceDomain();
    void slotSmoothSpatiallyInFrequencyDomain();
    void slotChangeSpatialSmoothingFWHMValue();
    void slotChangeTemporalSmoothingFWHMValue();
    void slotChangeTemporalHighPassFilterValue();
    void slotEnableLinearTrendRemoval();
    void slotEnableTemporalLowPassFilter();
    void slotEnableTemporalHighPassFilter();
    void slotTemporalSmoothingFWHminSeconds();
    void slotTemporalSmoothingFWHminDataPoints();
    void slotHighpassFilterOptionsDlg();
    void slotOverwriteSTC();
    // "GO": refuses output names that cannot name files in the project folder.
    void slotGo();

private:
    void lookForFirstVolumeProject();
    void setValueText(class QLineEdit* field, float value);
    int hpfType() const;
};
