/*
 * Turns each button of the colouring dialog into a call on the map service, which works on the
 * scene's current mesh, mostly followed by a request to update that mesh. The undo copy is saved
 * after the two-colour curvature steps, the creation of a curvature map, the resets and the copy
 * from the linked mesh, so it holds their result rather than the colours before them. The
 * functional, length-distortion and field-sign handlers make no such save themselves. The dialog
 * runs modally and is deleted by the function that opens it.
 */
#include "surface/maps/mesh_coloring_dlg.h"

#include "app/shell_globals.h"
#include "foundation/feedback.h"
#include "surface/maps/surface_map_service.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/mesh/mesh_normals.h"

#include <QPointer>

MeshColoringDlg::MeshColoringDlg(SurfaceMapService& maps, QWidget* parent, const char* name)
    : MeshColoringDlgBase(parent, name, true), m_maps(maps)
{
    // The two options are joined to `clicked`, which setChecked() does not emit, so their slots
    // can set both buttons without calling each other.
    connect(TwoColorsCurvatureOp, &QAbstractButton::clicked, this, &MeshColoringDlg::slotTwoColorsCurvatureOption);
    connect(SurfaceMapCurvatureColorsOp, &QAbstractButton::clicked, this,
            &MeshColoringDlg::slotSMPColorsCurvatureOption);
    connect(CurvatureBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotComputeConvexConcaveColors);
    connect(SmoothCurvatureBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotSmoothCurvatureColors);
    connect(ReadFuncColorsBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotReadFunctionalData);
    connect(SmoothFuncBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotSmoothFunctionalData);
    connect(SmoothFunc2Btn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotSmoothFunctionalData2);
    connect(LengthDistortionBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotColorLengthDistortion);
    connect(FieldSignMapBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotFieldSignMap);
    connect(UndoBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotMeshColorUndo);
    connect(SetUndoBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotSaveMeshColorsForUndo);
    connect(ResetColorsBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotResetMeshColors);
    connect(ResetColors2Btn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotResetMeshColors2);
    connect(CopyColorsFromRefBtn, &QAbstractButton::clicked, this, &MeshColoringDlg::slotCopyColorsFromReferencedMesh);
    // Closing rejects the dialog but reverts nothing, as the buttons have already acted.
    connect(CloseBtn, &QAbstractButton::clicked, this, &QDialog::reject);
}

// Sets both buttons explicitly, so clicking the option that is already on cannot leave neither
// selected.
void MeshColoringDlg::slotTwoColorsCurvatureOption()
{
    TwoColorsCurvatureOp->setChecked(true);
    SurfaceMapCurvatureColorsOp->setChecked(false);
}

void MeshColoringDlg::slotSMPColorsCurvatureOption()
{
    TwoColorsCurvatureOp->setChecked(false);
    SurfaceMapCurvatureColorsOp->setChecked(true);
}

void MeshColoringDlg::slotComputeConvexConcaveColors()
{
    SurfaceMesh* mesh = m_maps.currentMesh();
    if (!mesh)
        return;
    showBusyCursor();
    if (TwoColorsCurvatureOp->isChecked()) {
        computeConvexConcaveColors(*mesh);
        // Saved after colouring: a later undo returns to these curvature colours.
        slotSaveMeshColorsForUndo();
        m_maps.updateCurrentMesh();
    } else if (m_maps.createCurvatureSMP(true, true)) {
        // Relies on the new map being the last one: with three maps now present, index 2 joins
        // those already shown. The set is dereferenced unchecked, which rests on the successful
        // creation just before.
        SurfaceMapSet& set = *surfaceMapsOf(*mesh);
        set.smpShownMaps.push_back(set.smpNrOfMaps() - 1);
        m_maps.overlaySMP();
        m_maps.updateCurrentMesh();
        // Must follow the overlay, so that the saved colours are those with the map shown.
        slotSaveMeshColorsForUndo();
    }
    hideBusyCursor();
}

void MeshColoringDlg::slotSmoothCurvatureColors()
{
    SurfaceMesh* mesh = m_maps.currentMesh();
    if (!mesh)
        return;
    if (TwoColorsCurvatureOp->isChecked()) {
        showBusyCursor();
        smoothCurvatureColors(*mesh);
        slotSaveMeshColorsForUndo();
    } else {
        const int n = nrOfSurfaceMaps(*mesh);
        // Leaves before the busy cursor is shown, which keeps the show and hide calls paired.
        if (n == 0)
            return;
        showBusyCursor();
        // Five smoothing passes on the last map, whichever map that is. It then becomes the only
        // shown one, unlike on creation, where the new map is added to the list. This branch saves
        // no undo copy.
        for (int k = 0; k < 5; ++k)
            m_maps.smoothSMP(n - 1, true, false, false);
        surfaceMapsOf(*mesh)->smpShownMaps.assign(1, n - 1);
        m_maps.overlaySMP();
    }
    m_maps.updateCurrentMesh();
    hideBusyCursor();
}

void MeshColoringDlg::slotReadFunctionalData()
{
    m_maps.updateCurrentMesh();
}

void MeshColoringDlg::slotSmoothFunctionalData()
{
    m_maps.smoothFunctionalColors();
    m_maps.updateCurrentMesh();
}

void MeshColoringDlg::slotSmoothFunctionalData2()
{
    m_maps.smoothFunctionalColors2();
    m_maps.updateCurrentMesh();
}

void MeshColoringDlg::slotColorLengthDistortion()
{
    // colorCodeLengthDistortion is a replaceable callable that may be unset, so it is tested
    // before the call.
    if (SurfaceMesh* mesh = m_maps.currentMesh(); mesh && m_maps.colorCodeLengthDistortion)
        m_maps.colorCodeLengthDistortion(*mesh);
    m_maps.updateCurrentMesh();
}

void MeshColoringDlg::slotFieldSignMap()
{
    m_maps.computeFieldSignMapColors();
    m_maps.updateCurrentMesh();
}

void MeshColoringDlg::slotMeshColorUndo()
{
    m_maps.undoMeshColors(true);
}

// Shared by the Set Undo button and the handlers above and below; enabling Undo here covers a
// dialog opened without saved colours.
void MeshColoringDlg::slotSaveMeshColorsForUndo()
{
    m_maps.slotSaveMeshColorsForUndo();
    UndoBtn->setEnabled(true);
}

void MeshColoringDlg::slotResetMeshColors()
{
    m_maps.resetSurfaceColors(false);
    slotSaveMeshColorsForUndo();
    m_maps.updateCurrentMesh();
}

void MeshColoringDlg::slotResetMeshColors2()
{
    // The shift state comes from an application-wide flag, read at the moment of the click.
    m_maps.resetSurfaceColors2(false, g_ShiftReleaseKey);
    slotSaveMeshColorsForUndo();
    m_maps.updateCurrentMesh();
}

void MeshColoringDlg::slotCopyColorsFromReferencedMesh()
{
    m_maps.copyColorsFromReferencedMesh();
    slotSaveMeshColorsForUndo();
    m_maps.updateCurrentMesh();
}

void runMeshColoringDlg(SurfaceMapService& maps, QWidget* parent)
{
    // The guarded pointer turns null if the dialog is destroyed while its event loop runs; the
    // final delete then does nothing.
    const QPointer<MeshColoringDlg> dlg = new MeshColoringDlg(maps, parent, "MeshColoringDlg");
    const DialogWatch watch(viewOfScene(maps.scene()), dlg);   // it closes with the view
    dlg->UndoBtn->setEnabled(maps.hasUndoColors());
    dlg->TwoColorsCurvatureOp->setChecked(true);
    enteringModalDlg();
    (void)runDialogOver(*dlg, watch);
    leavingModalDlg();
    delete dlg.data();
}
