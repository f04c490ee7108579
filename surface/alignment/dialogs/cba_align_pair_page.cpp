// The "Align Pair" page: one source sphere aligned to the target and saved
// with the mapping of a new standard sphere onto it.
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_dialog_state.h"
#include "surface/maps/surface_map_service.h"
#include "surface/alignment/cortex_alignment_view.h"

#include <QApplication>
#include <QDir>

// Loads curvature maps for a source sphere, runs its alignment to the target maps held by the
// view, and saves the aligned mesh. A successful save passes the mesh's file name on through
// cortexSphereFileName and goes straight into mapping the standard sphere. sourceSMPFileName ties
// the steps together: the load sets it, the save derives its proposed name and folder from it, and
// preparing the next pair clears it. The three display buttons all end in checkCurvatureDisplay,
// which turns their state into two flags of the map service.
void CortexBasedAlignmentDlg::connectAlignPairPage()
{
    using D = CortexBasedAlignmentDlg;
    connect(LoadSourceCurvatureSMPBtn, &QPushButton::clicked, this, &D::loadSourceCurvatureSMPFile);
    connect(AlignCurvatureBtn, &QPushButton::clicked, this, &D::alignSourceToTargetCurvature);
    connect(SaveMeshAfterPairAlignBtn, &QPushButton::clicked, this, &D::saveResultingMesh);
    connect(PrepareForNextPairAlignmentBtn, &QPushButton::clicked, this, &D::prepareNextPairAlignment);
    connect(m_ShowSourceSMPOnSphere, &QRadioButton::clicked, this, &D::showCurvatureOfSourceSMP);
    connect(m_ShowTargetPMPOnSphere, &QRadioButton::clicked, this, &D::showCurvatureOfTargetPMP);
    connect(m_ShowSourceAndTargetOnSphere, &QRadioButton::clicked, this, &D::showSourceAndTargetCurvature);
    connect(MorphMesh2MeshDlgBtn, &QPushButton::clicked, this, &D::clickedCallMeshToMeshMorphingDlg);
    connect(CopyPOIsFromAlignedTargetDlgBtn, &QPushButton::clicked, this, &D::clickedCopyPOIsFromTargetSphereDlg);
}

// Only warns: it returns nothing, so a caller can't tell a mismatch from a match.
// alignSourceToTargetCurvature makes its own count test and stops there.
void CortexBasedAlignmentDlg::checkCompatibilityOfSourceSMPWithTargetPMP()
{
    if (openGLView->mapCount() != openGLView->targetMapCount())
        showInfoMessageBox(QStringLiteral("WARNING - Number of source surface maps differs from number of target maps"),
                           this);
}

void CortexBasedAlignmentDlg::loadSourceCurvatureSMPFile()
{
    const QString file = askOpenName(QStringLiteral("Open SMP File"), QStringLiteral("Surface map files (*.smp)"));
    if (file.isEmpty() || !mesh())
        return;
    // The name is taken only with its maps.
    if (!openGLView->loadSMPs(file))
        return;
    // Set before the count test below, so on a mismatch the page still names the maps that were
    // loaded, while AlignmentDialogState keeps its earlier name.
    sourceSMPFileName = file;
    showFileName(m_SourceCurvatureSMPFile, file);
    const int maps = openGLView->mapCount();
    if (maps != openGLView->targetMapCount()) {
        showInfoMessageBox(QStringLiteral("ERROR: Number of source surface maps differs from number of target maps"),
                           this);
        return;
    }
    AlignmentDialogState::of(openGLView->scene()).sourceSMPFileName = file;
    // The spin box counts from 1 and map indices from 0. With 4 maps, a value of 3 shows index 2,
    // while 0 or 5 shows nothing.
    if (SpinTargetPMP->value() - 1 < maps && SpinTargetPMP->value() >= 1)
        openGLView->showMapWithSphereMaps(SpinTargetPMP->value() - 1);
}

void CortexBasedAlignmentDlg::alignSourceToTargetCurvature()
{
    if (!mesh() || openGLView->mapCount() != openGLView->targetMapCount()) {
        showInfoMessageBox(QStringLiteral("ERROR: Number of source surface maps differs from number of target maps"),
                           this);
        return;
    }
    // Has to precede runMorphing, so that the run starts from the values now in the dialog.
    setParamatersFromDialogForAlignMorphing();
    openGLView->redraw();
    openGLView->updateMeshToolBox();
    runMorphing();
}

void CortexBasedAlignmentDlg::saveResultingMesh()
{
    openGLView->redraw();
    const QString proposal = alignedSphereName(sourceSMPFileName);
    const QString folder = selectPath(sourceSMPFileName);
    // Changes the working directory of the whole process, so later relative paths resolve against
    // the source maps' folder too.
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    const QString name = askMeshSaveName(proposal, true);
    if (name.isEmpty() || !openGLView->saveMesh(name, true))
        return;
    // Read back from the scene instead of taken from name, so the page follows the name the scene
    // holds after the save.
    cortexSphereFileName = openGLView->scene().currentFileName;
    showFileName(m_CortexSphereFile, cortexSphereFileName);
    // Loads the mesh again from cortexSphereFileName, which is why a cancelled or failed save
    // returns before this point.
    mapStandardSphereToCortexSphere();
}

void CortexBasedAlignmentDlg::prepareNextPairAlignment()
{
    // A failed creation returns here, before the source name is cleared, so the current pair keeps
    // its name on the page.
    if (!openGLView->createSphere(kStandardSphereTriangles, 80))
        return;
    openGLView->setParallelProjection();
    m_ShowSphericalCoordinateSystem->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand to draw the circles.
    clickedShowSphericalCoordinateSystem();
    openGLView->renderGouraud();
    openGLView->updateMeshToolBox();
    openGLView->redraw();
    sourceSMPFileName.clear();
    showFileName(m_SourceCurvatureSMPFile, QString());
}

void CortexBasedAlignmentDlg::showCurvatureOfSourceSMP()
{
    // Already checked after a click; setting it here makes the method give the same result when
    // called from code.
    m_ShowSourceSMPOnSphere->setChecked(true);
    checkCurvatureDisplay();
}

void CortexBasedAlignmentDlg::showCurvatureOfTargetPMP()
{
    m_ShowTargetPMPOnSphere->setChecked(true);
    checkCurvatureDisplay();
}

void CortexBasedAlignmentDlg::showSourceAndTargetCurvature()
{
    m_ShowSourceAndTargetOnSphere->setChecked(true);
    checkCurvatureDisplay();
}

void CortexBasedAlignmentDlg::checkCurvatureDisplay()
{
    SurfaceMapService& maps = SurfaceMapService::of(openGLView->scene());
    // Blending takes precedence, so the two flags are never both true. Source only gives false and
    // false, target only sets showSphereMaps alone, and both together sets blendSphereMapsWithSMPs
    // alone.
    maps.blendSphereMapsWithSMPs = m_ShowSourceAndTargetOnSphere->isChecked();
    maps.showSphereMaps = !maps.blendSphereMapsWithSMPs && m_ShowTargetPMPOnSphere->isChecked();
    openGLView->updateMapDisplay();
}

void CortexBasedAlignmentDlg::clickedCallMeshToMeshMorphingDlg()
{
    openGLView->callMeshToMeshMorphingDlg();
}

void CortexBasedAlignmentDlg::clickedCopyPOIsFromTargetSphereDlg()
{
    // Copied before reject() closes the dialog, so the final call needs no member of the dialog
    // once events have been processed.
    CortexAlignmentView* view = openGLView;
    reject();
    if (QWidget* main = parentWidget())
        main->repaint();
    // Runs the pending events, among them those left by closing the dialog, before the next call
    // begins.
    QApplication::processEvents();
    view->callCopyPOIsFromTargetSphereDlg();
}
