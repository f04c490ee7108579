#pragma once
// Thresholds and display of the slice maps of a functional (FMR) or
// diffusion (DMR) project: FDR level or statistic values, cluster size,
// signs and the lag range of cross-correlation maps; and the ".map" files.
// The dialog keeps nothing: its opener writes the controls back after OK.
//
//   FMRMapsDlg dlg(mainWindow); dlg.doc = doc; dlg.initDlg();
//   const DialogWatch watch(doc);   // the dialog closes with the document
//   if (runDialogOver(dlg, watch).accepted()) writeBackFMRMaps(dlg, *doc);

#include "maps/dialogs/fdr_panel.h"
#include "maps/dialogs/map_dialog_widgets.h"

#include <QDialog>
#include <QPointer>

// The shown lag range from the two fields: lo >= 0, lo <= hi <= nrOfLags - 1.
void clampLagRange(int minField, int maxField, int nrOfLags, int& lo, int& hi);

class FMRMapsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FMRMapsDlg(QWidget* parent = nullptr);
    QPointer<CerebrixZnDoc> doc;   // none once the document went

    // The form; its FDR names are the panel's widgets.
    FdrPanel m_fdr;
    QGroupBox *ThresholdingGrpBx, *CrossCorrOverlayTypeGrpBx, *CrossCorrLagRangeGrpBx,
        *&FDRGrpBx = m_fdr.group, *StatRangeGrpBx, *ClusterSizeGrpBx, *OverlayValuesGrpBx;
    QRadioButton *&m_ThresholdWithFDR = m_fdr.useFdr, *&m_ThresholdWithStatisticValue = m_fdr.useStatistic,
                 *&m_cVEquals1 = m_fdr.cVEquals1, *&m_cVCorrection = m_fdr.cVCorrection;
    QCheckBox *m_LagValues, *m_MaxCorrelationValues, *m_ShowPosValues, *m_ShowNegValues;
    QLabel *MinLagLbl, *MaxLagLbl, *&qLbl = m_fdr.qLabel, *&NrOfVoxelsLbl = m_fdr.countLabel, *MaxStatValLbl,
                                   *MinStatValLbl, *MapTypeLbl, *df1Lbl, *ClusterSizeLbl;
    QSpinBox *MaxLagSpBx, *MinLagSpBx, *ClusterSizeSpBx;
    QDoubleSpinBox *&qValueDSpBx = m_fdr.qValue, *MaxStatValDSpBx, *MinStatValDSpBx;
    QLineEdit *&m_NrOfVoxelsFDR = m_fdr.count, *m_MapType, *m_df;
    QFrame *line1, *line11;
    QPushButton *LoadMapsBtn, *SaveMapsBtn, *CancelBtn, *OkBtn;

public slots:
    void initDlg();
    void clickedThresholdWithFDR();
    void clickedThresholdWithStatisticValue();
    void clickedcVEquals1();
    void clickedcVCorrection();
    void clickedLagValues();
    void clickedCorrValues();
    void on_MinLagChanged(int);
    void on_MaxLagChanged(int);
    void slotLoadMaps();
    void slotSaveMaps();

private:
    void buildForm();
    // For a cross-correlation map a lag box set past the other goes back to it.
    void keepLagsInOrder(QSpinBox* changed, QSpinBox* other);
};

// The opener's part after OK: FDR choice, thresholds (clamped), cluster
// size, signs and, for cross-correlation maps, the lag range and display.
void writeBackFMRMaps(const FMRMapsDlg& dlg, CerebrixZnDoc& doc);
