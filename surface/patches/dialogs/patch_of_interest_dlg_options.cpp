// The patch window's "Options...": the options dialog around a copy of the
// document's GLM design, and the requests it leaves for the window.
#include "surface/patches/dialogs/patch_of_interest_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/patches/dialogs/patch_of_interest_options_dlg.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/patch_analyses.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QApplication>

#include <cmath>

// Takes the snapshot that restoreDocDesignAndGLMVars() puts back. Without a view or design state
// nothing is stored and the flag stays as it was, so a restore with nothing saved leaves the
// document alone.
void PatchOfInterestDlg::saveDocDesignAndGLMVars()
{
    GLMState* state = m_View ? m_View->designState() : nullptr;
    if (!state)
        return;
    m_SavedGLMState = snapshotGLMDesign(*state);
    m_HasSavedGLMState = true;
}

// Writes the snapshot back if there is one and a design state to take it. The snapshot is emptied
// either way, so a second call in a row changes nothing in the document.
void PatchOfInterestDlg::restoreDocDesignAndGLMVars()
{
    GLMState* state = m_View ? m_View->designState() : nullptr;
    if (state && m_HasSavedGLMState)
        restoreGLMDesign(*state, m_SavedGLMState);
    m_SavedGLMState = GLMState{};
    m_HasSavedGLMState = false;
}

void PatchOfInterestDlg::defineVOIsFromPOIs()
{
    if (!windowCheck())
        return;
    // The list row doubles as the patch index handed to the view, so the list must keep the order
    // of the patch store.
    for (int r = 0; r < POIsLsWdg->count(); ++r)
        if (POIsLsWdg->item(r)->isSelected() && m_View)
            m_View->defineVOIFromPOI(r, POIsLsWdg->item(r)->text());
    hide();
    if (m_View)
        m_View->openVolumeTools();
}

void PatchOfInterestDlg::defineMarkedRegionsFromPOIs()
{
    if (!windowCheck())
        return;
    for (int r = 0; r < POIsLsWdg->count(); ++r)
        if (POIsLsWdg->item(r)->isSelected() && m_View)
            m_View->defineMarkedRegionFromPOI(r);
    // Cleared only after the loop, which reads the selection to know which patches to convert.
    POIsLsWdg->clearSelection();
    if (m_View)
        m_View->showSelectedPOIsAsSRFOverlay(m_Mesh);
}

void PatchOfInterestDlg::slotOptionsDlg()
{
    MeshPatchesOfInterest* store = windowCheck(Check::ViewAndMesh);
    if (!store)
        return;
    // The snapshot must come before the dialog gets its design file: setDesignMatrixFile() can
    // load an MDM into the view's design state.
    saveDocDesignAndGLMVars();
    QPointer<PatchWindowHost> view = m_View;
    QPointer<PatchOfInterestDlg> self(this);
    // The options, every dialog they open (the patch GLM, the S2S table, the
    // probability maps, the palette) and their choosers close with the view.
    const DialogWatch watch(viewOfHost(view));
    QPointer<PatchOfInterestOptionsDlg> dlg = new PatchOfInterestOptionsDlg(this);
    dlg->setObjectName(QStringLiteral("PatchOfInterestOptionsDlg"));
    // View and mesh index go in before the design and list calls below. Those reach the mesh
    // through mesh(), which returns null while either is unset, and would then do nothing.
    dlg->m_View = view;
    dlg->m_POIDlg = this;
    dlg->m_MeshIndex = view->currentMeshIndex();
    dlg->setDesignMatrixFile(m_DesignMatrixFileName, true);
    dlg->updatePOIForVertexLevelMTCListBox();
    dlg->updatePOIForGLMListBox();
    dlg->updatePOIForANCOVAListBox();
    const PatchDisplaySettings before = view->patchDisplaySettings();
    dlg->POITransparencyDSpBx->setValue(before.transparency);
    // Rounded to the nearest integer for the spin boxes: 2.6 shows as 3, where a bare int cast
    // would give 2.
    dlg->SamplingFromSpinBox->setValue(int(std::lround(before.samplingFrom)));
    dlg->SamplingToSpinBox->setValue(int(std::lround(before.samplingTo)));
    dlg->ShowPOILabelsOp->setChecked(before.showLabels);
    dlg->CTRLClickVertexDefinitionOp->setChecked(before.ctrlClickReferenceVertex);
    (store->m_SubjectIDFirst ? dlg->FirstSubjThenAreaOp : dlg->FirstAreaThenSubjOp)->setChecked(true);
    const int r = runDialogOver(*dlg, watch).result;
    // The window itself may be destroyed while the dialog runs; from here on no member may be
    // touched unless self still holds.
    if (!self)
        return;
    if (!dlg || !view || watch.viewLetGo()) {
        delete dlg;
        restoreDocDesignAndGLMVars();
        return;
    }
    // Result 3 leaves before the display settings are written, and the options dialog is gone
    // before the probability map dialog opens.
    if (r == 3) {
        delete dlg;
        view->runPOIProbabilityMapDlg(this);
        if (self)
            restoreDocDesignAndGLMVars();
        return;
    }
    m_PaletteRequested = r == 2;
    PatchDisplaySettings after = view->patchDisplaySettings();
    // Most requests close the dialog through reject(), as Cancel does, so these values are taken
    // over for any result other than 3.
    after.ctrlClickReferenceVertex = dlg->CTRLClickVertexDefinitionOp->isChecked();
    after.samplingFrom = float(dlg->SamplingFromSpinBox->value());
    after.samplingTo = float(dlg->SamplingToSpinBox->value());
    view->setPatchDisplaySettings(after);
    if (dlg->m_CreateVOIsRequested)
        defineVOIsFromPOIs();
    if (self && dlg->m_CreateMarkedRegionsRequested)
        defineMarkedRegionsFromPOIs();
    if (self && dlg->m_ShowPOIDetailsRequested)
        showPOIDetails();
    if (!self || !view) {
        delete dlg;
        return;
    }
    after.showLabels = dlg->ShowPOILabelsOp->isChecked();
    after.transparency = float(dlg->POITransparencyDSpBx->value());
    view->setPatchDisplaySettings(after);
    int layout = 0;
    const bool tableRequested = dlg->m_CreateVertexTableRequested;
    if (tableRequested) {
        // Row and layout are copied out because the dialog is deleted before the table is built.
        // With no current row the index is -1 and no table is made.
        m_VertexTablePOIIndex = dlg->POIForVertexMTCListWdg->currentRow();
        // Each option owns one decimal digit: coordinates and vertex ID without normals give 1 + 0
        // + 100 = 101.
        layout = (dlg->IncludeVertexCoordsOp->isChecked() ? 1 : 0) + (dlg->IncludeVertexNormalsOp->isChecked() ? 10 : 0) +
                 (dlg->IncludeVertexIDOp->isChecked() ? 100 : 0);
    }
    delete dlg;
    // Clears the closed dialog off the screen before the table work starts. Handling events can
    // also destroy the window, hence the checks of self that follow.
    repaint();
    QApplication::processEvents();
    if (self && tableRequested && m_VertexTablePOIIndex >= 0)
        createPOIVertexTimeCoursesTable(m_VertexTablePOIIndex, layout);
    if (self && m_PaletteRequested)
        showPOIsPaletteFunctionsDlg();
    if (!self)
        return;
    restoreDocDesignAndGLMVars();
    // The store is looked up afresh, since the requests above may have changed the mesh or its
    // patches since it was first fetched.
    if (m_Mesh)
        if (const MeshPatchesOfInterest* now = patchesOf(*m_Mesh))
            showFileName(*now);
}
