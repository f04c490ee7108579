#pragma once
// The anatomical-resolution maps of a VMR: the list of maps with their shown
// marks, the files (load, add, save, delete all), the combination and
// options dialogs, and the settings panel of the selected map. The dialog
// keeps no map settings of its own: every edit goes into the document's
// store at once, so Cancel undoes nothing.
//
//   VolumeMapsDlg dlg(mainWindow); dlg.doc = doc; dlg.initDlg();
//   const DialogWatch watch(doc);   // the dialog closes with the document
//   if (runDialogOver(dlg, watch).accepted()) doc->overlayPMap(doc->currentThreshMin, doc->currentThreshMax);

#include "maps/dialogs/fdr_panel.h"
#include "maps/dialogs/map_dialog_widgets.h"
#include "maps/dialogs/volume_map_options_dlg.h"

#include <QDialog>
#include <QColor>
#include <QIcon>
#include <QPointer>

#include <array>
#include <optional>

// Texts and ranges of the settings panel for a map type; nothing for a type
// the panel leaves as it was.
struct MapTypeDisplay {
    QString typeText;
    QString dfText;
    double maximum = 0.0;
    double step = 0.0;
};
std::optional<MapTypeDisplay> volumeMapTypeDisplay(int type, int df1, int df2);

class VolumeMapsDlg : public QDialog, public VolumeMapsLink
{
    Q_OBJECT

public:
    explicit VolumeMapsDlg(QWidget* parent = nullptr);

    QPointer<CerebrixZnDoc> doc;   // none once the document went
    void initDlg();
    void checkControls(int map) override;

    // The form; its FDR names are the panel's widgets.
    FdrPanel m_fdr;
    QTreeWidget* VMPTreeWdg;
    QGroupBox *ThresholdingGrpBx, *MapInfoGrpBx, *&FDRGrpBx = m_fdr.group, *OverlayValuesGrpBx, *ClusterSizeGrpBx,
                                                 *CCTypeGrpBx, *CCLagRangeGrpBx, *ConfidenceRangeGrpBx;
    QRadioButton *&ThresholdWithFDROp = m_fdr.useFdr, *&ThresholdWithStatisticValueOp = m_fdr.useStatistic,
                 *&cVCorrectionOp = m_fdr.cVCorrection, *&cVEquals1Op = m_fdr.cVEquals1;
    QLabel *MapTypeLbl, *df1Lbl, *&qLbl = m_fdr.qLabel, *&NrOfVoxelsLbl = m_fdr.countLabel, *ThreshmmLbl,
                                 *MinLagRangeLbl, *MaxLagRangeLbl, *MaxConfLbl, *MinConfLbl, *PosColorFromLbl,
                                 *PosColorToLbl, *NegColorFromLbl, *NegColorToLbl;
    QLineEdit *m_MapType, *m_df, *&NrOfVoxelsFDREd = m_fdr.count;
    QComboBox*& qValuesCmBx = m_fdr.qLevels;
    QCheckBox *ShowPosValuesOp, *ShowNegValuesOp, *m_EnableVMPClusterSize, *m_ShowLags, *m_ShowSignificance,
        *m_UseOverlayLUT, *m_UseColorOfVMP, *IncludeValuesGreaterMaxOp, *m_UpdateVMRImmediately, *m_UpdateImmediately;
    QSpinBox *m_VMPClusterSize, *m_MinLag, *m_MaxLag;
    QDoubleSpinBox *MaxStatValueDSpBx, *MinStatValueDSpBx;
    QToolButton *ColorPosMinBtn, *ColorPosMaxBtn, *ColorNegMinBtn, *ColorNegMaxBtn;
    QFrame* line5;
    QPushButton *LoadVMPBtn, *AddVMPBtn, *SetValuesBtn, *OptionsBtn, *OkBtn, *SaveVMPBtn, *CombineVMPsBtn,
        *DeleteAllBtn, *UpdateVMRBtn, *CancelBtn;

    // The four dialog colours: positive minimum, positive maximum, negative minimum, negative maximum.
    std::array<QColor, 4> colors;

    void updateVMPList(bool resetMarks);
    int getIndexOfHighlightedItem() const;
    void setIndexAsCurrentVMPItem(int index);
    void setVMPFocus();
    void checkImmediateValueUpdate(bool alsoRedraw);
    void checkImmediateVMRUpdate();
    void updateMinMaxColorBtns(int map);
    void checkLagValues(int map);
    void checkStatValueThreshMinMax(int map);

public slots:
    void slotUpdateVMR() override;
    void slotOk();
    void slotCancel();
    void slotClickedVMP(QTreeWidgetItem* item, int column);
    void slotLoadVMPs();
    void slotAddVMPs();
    void slotSaveVMPs();
    void slotVMPDeleteAll();
    void invokeCombineVMPsDlg();
    void callVMPOptionsDlg();
    void slotLoadAnalyzeMaps();
    void slotVMPSetValues();
    void slotUpdateThresholdingMode();
    void slotUpdateFDRcV();
    void selectedNewQValue(int index);
    void slotSetMinThresh();
    void slotSetMaxThresh();
    void slotSetSpinBoxValue(int);
    void slotSetFloatSpinBoxValue(double);
    void slotSetEditValue(QString);
    void slotEnableClusterThreshold();
    void clickedShowPosValues();
    void clickedShowNegValues();
    void slotCCShowPvalsVMP();
    void slotCCShowLagsVMP();
    void slotUseOverlayLUT();
    void slotUseColorOfVMP();
    void slotChangeColorPosMin() { changeColor(0); }
    void slotChangeColorPosMax() { changeColor(1); }
    void slotChangeColorNegMin() { changeColor(2); }
    void slotChangeColorNegMax() { changeColor(3); }
    void slotIncludeValuesGreaterMax();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    int selectedMap() const;
    void setMark(QTreeWidgetItem* item, int mark);
    void changeColor(int which);
    void paintColorButton(int which);
    void setColorButtonsRaised(bool raised);
    void redraw();
    int mapCount() const;

    QIcon m_shownMark;
    QIcon m_notShownMark;
    int m_lastPressX = -1;   // x of the last press on the list, from its left edge
};
