#pragma once
// The " Surface Map Options" dialog behind the maps dialog's " Options...":
// p thresholds (optionally Bonferroni), smoothing, the map's type and
// degrees of freedom, transparency and display options, the Monte Carlo
// estimation of the minimum cluster size, the probability map and the
// alignment of subjects' maps through sphere-to-sphere mappings.

#include "foundation/form_dialog_base.h"
#include "ui_surface_map_options_dlg_base.h"

class SurfaceMapsDlg;
class SurfaceMapService;
class SurfaceMesh;

class SurfaceMapOptionsDlgBase : public FormDialog<Ui::SurfaceMapOptionsDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class SurfaceMapOptionsDlg : public SurfaceMapOptionsDlgBase
{
    Q_OBJECT
public:
    explicit SurfaceMapOptionsDlg(SurfaceMapsDlg& mapsDlg, const char* name = nullptr);

    SurfaceMapsDlg& m_MapsDlg;
    SurfaceMapService& m_maps;
    SurfaceMesh* m_Mesh = nullptr;
    int m_MapIndex = -1;

public slots:
    void smoothSMP();
    void smoothLagsStandard();
    void smoothLagsCircular();
    void createSMPFromFillColors() {}
    void clickTransparencySignificance();
    void clickedAllFillColors() {}
    void calculateClusterThreshold();
    void enableBasicMapChanges();
    void findThreshFromBonfP();
    void applyThreshFromP();
    void slotIncludeValuesGreaterMax();
    void createProbMap();
    void callS2SDlg();
    void browseS2SFile();
    void cbAlignSMPs();
};

// The map type of a combo entry (0 t, 1 r, 2 CC, 3 F, 4 z, 5 chi-square) and
// the entry of a type (0 for types without an entry).
int mapTypeOfOptionsEntry(int entry);
int optionsEntryOfMapType(int type);

// Fills, runs and evaluates the options dialog for the maps dialog's
// highlighted map; returns the dialog's result (0, 1 or 2).
int runSurfaceMapOptionsDlg(SurfaceMapsDlg& mapsDlg);
