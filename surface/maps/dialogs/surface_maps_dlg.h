#pragma once
// The " Surface Maps" dialog of a 3D view: the current mesh's maps with
// their marks (the shown-map list), the selected map's thresholds, lags,
// clusters, FDR and colours, SMP files, maps from volume maps, deletion,
// combination and the options dialog. It keeps no map data: every value is
// read from and written to the mesh's maps through the view's map service.
//
//   SurfaceMapsDlg dlg(maps, parent);
//   dlg.initDlg();
//   const DialogWatch watch(viewOfScene(maps.scene()), &dlg);
//   (void)runDialogOver(dlg, watch);

#include "foundation/form_dialog_base.h"
#include "maps/dialogs/fdr_panel.h"
#include "maps/map_store.h"
#include "ui_surface_maps_dlg_base.h"

#include <QIcon>

class QTreeWidgetItem;
class SurfaceMapService;
class SurfaceMesh;
struct SurfaceMap;
struct SurfaceMapSet;

class SurfaceMapsDlgBase : public FormDialog<Ui::SurfaceMapsDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class SurfaceMapsDlg : public SurfaceMapsDlgBase
{
    Q_OBJECT
public:
    explicit SurfaceMapsDlg(SurfaceMapService& maps, QWidget* parent = nullptr, const char* name = nullptr);
    ~SurfaceMapsDlg() override;

    SurfaceMapService& maps() { return m_maps; }
    bool m_CreateSMPFromSignificantVMPVoxels = false;
    MapColor m_PosMinColor{0, 0, 50}, m_PosMaxColor{0, 0, 255}, m_NegMinColor{0, 0, 50}, m_NegMaxColor{0, 0, 255};

    void initDlg();
    void updateSMPList(bool resetMarks);
    void updateDlgTitle();
    void setSMPFocus();
    void setIndexAsCurrentSMPItem(int index);
    int getIndexOfHighlightedItem() const;
    void checkControls(int index);
    void checkStatValueThreshMinMax(int index);
    void checkLagValues(int index);
    bool recomputeFDRThreshFromPValues();
    bool checkFDRPvalues();
    void disableFDRFlagOfCurrentSMP();
    void updateMinMaxColorBtns(int index);
    void checkImmediateValueUpdate(bool alsoRecolour);
    void checkImmediateSRFUpdate();
    bool isMarked(int row) const;
    // Marks row `index` alone (the others unmarked).
    void markOnly(int index);
    // The probability map of all maps, made the only marked map.
    void createProbabilityMap(bool removeSourceMaps, bool);

public slots:
    void slotOk();
    void slotVMP2SMP();
    void slotUpdateSRF();
    void updateImmediatelyClicked();
    void callSMPOptionsDlg();
    void slotSMPDeleteAll();
    void slotSMPSetValues();
    void slotChangeColorPosMax();
    void slotChangeColorPosMin();
    void slotChangeColorNegMax();
    void slotChangeColorNegMin();
    void clickedThresholdWithFDR();
    void clickedThresholdWithStatisticValue();
    void slotSetMinThresh();
    void slotSetMaxThresh();
    void slotSetClusterThresh();
    void slotRemoveSmallSRFClusters();
    void slotUseOverlayLUT();
    void slotUseColorOfSMP();
    void slotCCShowPvalsSMP();
    void slotCCShowLagsSMP();
    void slotSetMinLag();
    void slotSetMaxLag();
    void clickedShowPosValues();
    void clickedShowNegValues();
    void clickedcVEquals1();
    void clickedcVCorrection();
    void slotSetQValue();
    void slotClickedSMP(QTreeWidgetItem* item, int column);
    void slotLoadSMPs();
    void slotAddSMPs();
    void slotSaveSMPs();
    void invokeCombineSMPsDlg();
    void browseLUTFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SurfaceMapSet* mapSet();
    SurfaceMap* selectedMap();
    void setCVIsOne(bool one);
    void refreshFdrThreshold();
    void setMark(QTreeWidgetItem* item, bool marked);
    void setFdrRadio(bool useFdr);
    void changeColor(QToolButton* button, MapColor& color);
    void putMapTableInView(int index);
    void resizeColumns();
    // The dialog closed with its view (while one of its choosers was open):
    // its maps are gone.
    bool viewLetGo() const;

    SurfaceMapService& m_maps;
    QIcon m_UnmarkedIcon;
    QIcon m_MarkedIcon;
    FdrPanel m_fdr;
    int m_lastPressX = 0;  // of the last press in the list, from its left edge
};

// Opens the dialog for the view's surface-maps command (named "SurfaceMapsDlg");
// it closes (as cancelled) when the view closes or lets go of all its meshes.
void runSurfaceMapsDlg(SurfaceMapService& maps, QWidget* parent);
