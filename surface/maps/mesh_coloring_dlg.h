#pragma once
// The mesh colouring dialog " Mesh Surface Functions": curvature colours
// (two colours or a smoothed curvature map), the functional colour tools,
// resets, copying from the linked mesh and the one-level colour undo, each
// acting at once on the current mesh of a scene's map service.

#include "foundation/form_dialog_base.h"
#include "ui_mesh_coloring_dlg_base.h"

class SurfaceMapService;

class MeshColoringDlgBase : public FormDialog<Ui::MeshColoringDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class MeshColoringDlg : public MeshColoringDlgBase
{
    Q_OBJECT
public:
    MeshColoringDlg(SurfaceMapService& maps, QWidget* parent = nullptr, const char* name = nullptr);

public slots:
    void slotTwoColorsCurvatureOption();
    void slotSMPColorsCurvatureOption();
    void slotComputeConvexConcaveColors();
    void slotSmoothCurvatureColors();
    void slotReadFunctionalData();
    void slotSmoothFunctionalData();
    void slotSmoothFunctionalData2();
    void slotColorLengthDistortion();
    void slotFieldSignMap();
    void slotMeshColorUndo();
    void slotSaveMeshColorsForUndo();
    void slotResetMeshColors();
    void slotResetMeshColors2();
    void slotCopyColorsFromReferencedMesh();

private:
    SurfaceMapService& m_maps;
};

// Opens the dialog for the view's surface-functions command: "Undo" enabled
// when the current mesh has saved colours, two-colour curvature checked.
void runMeshColoringDlg(SurfaceMapService& maps, QWidget* parent);
