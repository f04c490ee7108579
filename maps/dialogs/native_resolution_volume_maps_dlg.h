#pragma once
// The tool window of a VMR's native-resolution maps (contrast maps,
// components): the list with its marks, sorting, renaming and deleting, a
// map's time course, the map files, the probability map, the hand-over to
// the combination and ANCOVA dialogs, and the settings panel of the
// highlighted map. Every edit goes into the document's store at once.
//
//   auto* dlg = new NativeResolutionVolumeMapsDlg(view);   // deleted on close
//   dlg->doc = doc; dlg->fileKind = "VMP"; dlg->initDlg(); dlg->show();

#include "maps/dialogs/fdr_panel.h"
#include "maps/dialogs/map_dialog_widgets.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QPointer>

#include <array>
#include <cstdint>
#include <vector>

class SimpleTimeCoursePlotDlg;

class NativeResolutionVolumeMapsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit NativeResolutionVolumeMapsDlg(QWidget* parent = nullptr);
    ~NativeResolutionVolumeMapsDlg() override;

    CerebrixZnDoc* doc = nullptr;
    QPointer<SimpleTimeCoursePlotDlg> timeCoursePlot;
    QString protocolFile;
    int sortChoice = 0;
    QString fileKind;
    std::vector<std::uint32_t> sortOrder;   // map numbers (1-based), ascending; empty: map order
    std::array<QColor, 4> colors;           // positive min, positive max, negative min, negative max

    // Browse tab and buttons.
    // The FDR panel; the form's FDR names are its widgets.
    FdrPanel m_fdr;
    QTabWidget* CMPsTabWidget;
    QTreeWidget* ComponentListTrWdg;
    QSpinBox* BrowseComponentSpBx;
    QCheckBox *RemoveSourceMapsOp, *ShowComponentTCsOp;
    QPushButton *CreateProbabilityMapBtn, *CombineVMPsBtn, *ANCOVABtn, *LoadDataBtn, *SaveDataBtn, *AddDataBtn,
        *DeleteAllBtn, *UpdateICOverlayBtn, *CloseBtn, *ShowArVMPsBtn, *ApplyPThreshBtn, *ApplyThreshToAllMapsBtn,
        *SmoothBtn;
    QLineEdit *ProtocolEd, *MapTypeEd, *DoF1Ed, *DoF2Ed, *&NrOfVoxelsFDREd = m_fdr.count, *LUTFileEd,
                                                         *PValueForThreshEd;
    QToolButton *BrowseProtocolBtn, *BrowseLUTFileBtn, *ColorPosMinBtn, *ColorPosMaxBtn, *ColorNegMinBtn,
        *ColorNegMaxBtn;
    QComboBox *SortByColumnCmBx, *&qValuesCmBx = m_fdr.qLevels, *ChangeMapTypeCmBx;
    // Settings panel.
    QCheckBox *ShowPosValuesOp, *ShowNegValuesOp, *InterpolationOp, *EnableCMPClusterSizeOp, *UseColorOfCMPOp,
        *IncludeValuesGreaterMaxOp, *UseOverlayLUTOp, *AllowMapDescriptionChangeOp, *FindBonfThreshOp, *KeepBordersOp,
        *IncludeVoxelsLargerCurrentThreshOp, *SmoothSignificanceValuesOp, *SmoothLagsStandardOp, *SmoothLagsCircularOp,
        *ApplyImmediatelyAfterSelectionOp;
    QRadioButton *&ThresholdWithFDROp = m_fdr.useFdr, *&ThresholdWithStatisticValueOp = m_fdr.useStatistic,
                 *&cVCorrectionOp = m_fdr.cVCorrection, *&cVEquals1Op = m_fdr.cVEquals1, *ShowLagsOp,
                 *ShowSignificanceOp, *SingleMapSelectionModeOp, *MultipleMapSelectionModeOp;
    QDoubleSpinBox *ThreshDSpBx, *MinStatValueDSpBx, *MaxStatValueDSpBx, *MinStatValueAllMapsDSpBx,
        *MaxStatValueAllMapsDSpBx, *FWHMDSpBx;
    QSpinBox *CMPClusterSizeSpBx, *MaxLagSpBx, *MinLagSpBx, *ChangeDF1SpBx, *ChangeDF2SpBx, *RepeatSmoothNSpBx;
    QGroupBox* ConfidenceRangeGrpBx;

    void updateDlgTitle();
    void updateICList(bool resetMarks);
    void updateICListParamColumns();
    void updateProtocol(const QString& fileName);
    void showComponentTimeCourse();
    // The map a list row shows (sorting applied); -1 outside the list.
    int mapOfRow(int row) const;

    // Settings panel.
    void showCMPValues(int map);
    void setCMPValues();
    void checkStatValueThreshMinMax(int map);
    int getIndexOfHighlightedItem(bool rowOnly) const;
    void setIndexAsCurrentCMPItem(int row);
    void updateMinMaxColorBtns(int map);
    void checkLagValues(int map);

public slots:
    void initDlg();
    void loadData();
    void addData();
    void saveData();
    void selectedColumnForSorting(int index);
    void invokeCombineVMPsDlg();
    void invokeANCOVADlg();
    void slotUpdateVMR();
    void deleteAllCMPs();
    void slotShowArVMPs();
    void TimeCoursePlotHasBeenDestroyed();

protected slots:
    void slotClickedICView(QTreeWidgetItem* clickedItem, int column);
    void slotDoubleClickedICView(QTreeWidgetItem* clickedItem, int column);
    void slotItemChanged(QTreeWidgetItem* item, int column);
    void selectOneComponent(int ic);
    void clickedShowTimeCourses();
    void clickedBrowseProtocolBtn();
    void createProbabilityMap();
    // Settings panel.
    void slotSetMinThresh();
    void slotSetMinThresh2();
    void slotSetMaxThresh();
    void applyThreshFromP();
    void findThreshFromBonfP();
    void slotUpdateThresholdingMode();
    void slotUpdateFDRcV();
    void selectedNewQValue(int index);
    void slotUseColorOfCMP();
    void slotUseOverlayLUT();
    void browseLUTFile();
    void enableBasicMapChanges();
    void changedMapType(int newIndex);
    void changedDF1(int newDf);
    void changedDF2(int newDf);
    void setThresholdForAllMaps();
    void smoothMap();
    void slotIncludeValuesGreaterMax();
    void changedPanelValue();   // the setCMPValues-then-Redraw slots

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void connectForm();
    int mapCount() const;
    void setMark(QTreeWidgetItem* item, int mark);
    void resetSortToMapOrder();
    void redrawIfImmediate();
    void setThreshold(bool lower, double value);
    void changeColor(int which);
    void paintColorButtons();
    void showThresholds(int map);

    QIcon m_markedIcon;
    QIcon m_unmarkedIcon;
    int m_lastPressX = -1;   // x of the last press on the list, from its left edge
};
