// The "Options" page: alignment resolution, the standard sphere and the
// spherical coordinate circles (the averaging list is in the group page's file).
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/cortex_alignment_view.h"

// Sets the alignment resolution, creates and saves a standard sphere of that resolution, and
// switches the spherical coordinate circles. The choice lives in state().lowResolution, which the
// sphere sampling methods also read, so changing it affects the size of spheres made there and the
// mappings accepted.
void CortexBasedAlignmentDlg::connectOptionsPage()
{
    using D = CortexBasedAlignmentDlg;
    connect(StandardResolutionOp, &QRadioButton::clicked, this, &D::clickedStandardResolution);
    connect(LowResolutionOp, &QRadioButton::clicked, this, &D::clickedLowResolution);
    connect(CreateStandardSphereBtn, &QPushButton::clicked, this, &D::createStandardSphere);
    connect(m_ShowSphericalCoordinateSystem, &QCheckBox::clicked, this, &D::clickedShowSphericalCoordinateSystem);
}

void CortexBasedAlignmentDlg::clickedStandardResolution()
{
    StandardResolutionOp->setChecked(true);
    LowResolutionOp->setChecked(false);
    state().lowResolution = false;
}

void CortexBasedAlignmentDlg::clickedLowResolution()
{
    LowResolutionOp->setChecked(true);
    StandardResolutionOp->setChecked(false);
    state().lowResolution = true;
}

void CortexBasedAlignmentDlg::clickedShowSphericalCoordinateSystem()
{
    const bool show = m_ShowSphericalCoordinateSystem->isChecked();
    openGLView->showCoordinateCircles(show);
    // Switching the circles on also sets parallel projection; switching them off does not restore
    // the previous one.
    if (show)
        openGLView->setParallelProjection();
    openGLView->redraw();
}

void CortexBasedAlignmentDlg::createStandardSphere()
{
    m_ShowSphericalCoordinateSystem->setChecked(false);
    showBusyCursor();
    const bool made = createSphere(standardSphereTriangleCount(state().lowResolution), 80);
    // Placed before the test of the result so that the cursor is restored on failure too.
    hideBusyCursor();
    if (!made)
        return;
    openGLView->redraw();
    const QString name = askMeshSaveName(QStringLiteral("STANDARD_SPH.srf"), false);
    if (!name.isEmpty() && openGLView->saveMesh(name, true))
        return;
    SurfaceScene& scene = openGLView->scene();
    // Reached when the save was cancelled or failed. The sphere then gets a default name in the
    // current folder although this method wrote no file there, and the scene and the mesh are
    // given the same name.
    scene.currentFileName = combinePathAndFileName(getCurrentDir(), QStringLiteral("STANDARD_SPH.srf"));
    if (SurfaceMesh* m = mesh())
        m->fileName = scene.currentFileName;
    // With the name empty, mapStandardSphereToCortexSphere asks the user to select a sphere
    // instead of going on with an earlier one.
    cortexSphereFileName.clear();
}
