// The 3D view's sphere mapping and cortex-based alignment operations: each
// forwards to the engine over the view's scene operations.
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/regular_file.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "surface/alignment/alignment_runs.h"
#include "surface/alignment/alignment_scene.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/curvature_averages.h"
#include "surface/alignment/dialogs/copy_poi_labels_dlg.h"
#include "surface/alignment/dialogs/mesh_to_mesh_morphing_dlg.h"
#include "surface/alignment/gap_file.h"
#include "surface/alignment/mesh_to_mesh.h"
#include "surface/alignment/patch_copy.h"
#include "surface/alignment/scene_sphere_mapping.h"
#include "surface/alignment/sphere_maps.h"
#include "foundation/dialog_watch.h"

namespace {

// Adapter that lets the alignment engine act on a view without knowing its class. It keeps a
// reference to the view, so it must not outlive it.
class ViewAlignmentOps : public SceneAlignmentOps
{
public:
    explicit ViewAlignmentOps(CXZNOpenGLView& view) : SceneAlignmentOps(view.scene()), m_view(view) {}
    // The question about replacing meshes comes first, and a refusal skips the load and returns
    // false. addMesh has no such question because it adds to the scene.
    bool loadMesh(const QString& fileName) override { return mayReplaceMeshes() && m_view.slotLoadMesh(fileName); }
    bool addMesh(const QString& fileName) override { return m_view.addMesh(fileName); }
    bool loadSMPs(const QString& fileName) override { return m_view.loadSMPs(fileName); }
    bool addSMPs(const QString& fileName) override { return m_view.addSMPs(fileName); }
    bool saveSMPs(const QString& fileName) override { return m_view.saveSMPs(fileName); }
    void updateMapDisplay() override { m_view.updateDisplayOfSMPsAndSHMs(); }
    void redraw() override { m_view.refreshWindow(); }
    void meshesChanged() override
    {
        // The main window may be absent, in which case there is no toolbox to update.
        if (CerebrixZn* main = cxznMainWnd())
            main->slotUpdateMeshToolBoxState();
    }
    void setViewpointRotation(double aboutY, double aboutZ) override
    {
        // The angles are stored in the scene before the two update calls, so that those calls run
        // with the new rotation already in place.
        scene().view.rotationY = aboutY;
        scene().view.rotationZ = aboutZ;
        m_view.updateViewpointSettings();
        m_view.updateViewpointDlg();
    }

private:
    CXZNOpenGLView& m_view;
};

}  // namespace

std::unique_ptr<AlignmentSceneOps> CXZNOpenGLView::alignmentOps()
{
    // Each call builds a new adapter. Callers below that use *alignmentOps() rely on the temporary
    // living until the end of the full expression, which covers the whole engine call; a reference
    // kept beyond that statement would dangle.
    return std::make_unique<ViewAlignmentOps>(*this);
}

bool CXZNOpenGLView::mapSphereToSphere(bool fromMesh0)
{
    return mapSphereToSphereInScene(m_scene, fromMesh0);
}

bool CXZNOpenGLView::setSphereVerticesToHemiVertices(bool, bool longEdgeRule, float maxEdge)
{
    // The leading :: is required here and in the forwards below, because the member of the same
    // name hides the free function. The first parameter of this method is unnamed and has no
    // effect. The window is redrawn whether or not vertices moved.
    const bool moved = ::setSphereVerticesToHemiVertices(m_scene, longEdgeRule, maxEdge);
    refreshWindow();
    return moved;
}

bool CXZNOpenGLView::readSphereToSphereMapping(const QString& fileName, bool reversed)
{
    return readSceneSphereMapping(m_scene, fileName, reversed);
}

bool CXZNOpenGLView::createAndSaveSSMFile(const QString& sphereFile)
{
    return ::createAndSaveSSMFile(*alignmentOps(), sphereFile);
}

bool CXZNOpenGLView::createAndSaveGroupSSMFiles()
{
    // The files to process come from the alignment state kept for this scene, so the group list
    // must be filled there before this call.
    return ::createAndSaveGroupSSMFiles(*alignmentOps(), alignmentStateOf(m_scene).groupAlignmentFiles);
}

int CXZNOpenGLView::fillSphereMapFromSMPs()
{
    // The engine's yes or no becomes 1 or 0 for callers that expect an int.
    return ::fillSphereMapFromSMPs(m_scene) ? 1 : 0;
}

bool CXZNOpenGLView::loadSphericalCoordinateMaps(QString fileName)
{
    return ::loadSphericalCoordinateMaps(m_scene, fileName);
}

bool CXZNOpenGLView::saveSphericalCoordinateMaps(QString fileName)
{
    return ::saveSphericalCoordinateMaps(m_scene, fileName);
}

void CXZNOpenGLView::overlaySphereMapsAsSMP()
{
    // Without a current mesh there is nothing to overlay on, and the call does nothing.
    if (SurfaceMesh* mesh = m_scene.current())
        ::overlaySphereMapsAsSMP(m_scene, *mesh);
}

float CXZNOpenGLView::computePotentialSphereRadius()
{
    return ::computePotentialSphereRadius(m_scene);
}

void CXZNOpenGLView::createCoordCirclesAsFibers()
{
    ::createCoordCirclesAsFibers(m_scene);
    refreshWindow();
}

void CXZNOpenGLView::prepareSphereMapMaskFromPOI()
{
    ::prepareSphereMapMaskFromPOI(m_scene);
}

bool CXZNOpenGLView::averageCurvatureSMPOrShapeOfSpheres()
{
    return ::averageCurvatureSMPOrShapeOfSpheres(*alignmentOps());
}

bool CXZNOpenGLView::createProbabilityCurvatureMapOfSpheres()
{
    return ::createProbabilityCurvatureMapOfSpheres(*alignmentOps());
}

bool CXZNOpenGLView::averageShapeOfFoldedSpheres()
{
    return ::averageShapeOfFoldedSpheres(*alignmentOps());
}

bool CXZNOpenGLView::averageCurvatureOfSpheres()
{
    return ::averageCurvatureOfSpheres(*alignmentOps());
}

bool CXZNOpenGLView::computeAveragePMPForGroupOfSpheresAlignment(int mapCount, int level, bool loadAligned,
                                                                 bool save, int step)
{
    return ::computeAveragePMPForGroupOfSpheresAlignment(*alignmentOps(), mapCount, level, loadAligned, save, step);
}

int CXZNOpenGLView::alignEachSourceToTarget()
{
    // The run result enum is passed on as an int, so callers must compare it with
    // int(AlignmentRunResult::Completed) instead of testing it as true or false.
    return int(::alignEachSourceToTarget(*alignmentOps()));
}

int CXZNOpenGLView::alignGroupOfSpheres(bool continueFromAligned)
{
    return int(::alignGroupOfSpheres(*alignmentOps(), continueFromAligned));
}

bool CXZNOpenGLView::saveGroupAlignParameters(QString fileName)
{
    QString why;
    if (writeGapFile(fileName, alignmentStateOf(m_scene).groupAlignParameters, why))
        return true;
    // The reason filled in by writeGapFile is shown here, so a caller that gets false need not
    // report the failure again.
    showWarningMessageBox(QStringLiteral("ERROR: Could not save the GAP file: %1").arg(why));
    return false;
}

bool CXZNOpenGLView::loadGroupAlignParameters(QString fileName)
{
    QString why;
    switch (readGapFile(fileName, alignmentStateOf(m_scene).groupAlignParameters, why)) {
    case GapReadResult::Read:
        return true;
    // This case returns false without a message, unlike the two failures below, so a caller cannot
    // take every false to mean that the user was told.
    case GapReadResult::CountsIgnored:
        return false;
    case GapReadResult::NotOpened:
        showQtMessageBox(withOpenReason(QStringLiteral("ERROR - Can not open file!"), fileName, why));
        return false;
    case GapReadResult::Refused:
        showWarningMessageBox(why);
        return false;
    }
    // Each case above returns; this line only covers a value outside the listed ones and keeps
    // every path returning a value.
    return false;
}

void CXZNOpenGLView::callCopyPOIsFromTargetMeshDlg()
{
    // Needs exactly two meshes, since meshes[1] supplies the source name below; with one or three
    // loaded the command does nothing.
    if (m_scene.meshCount != 2)
        return;
    auto* dlg = new CopyPOILabelsDlg(cxznMainWnd(), "CopyPOILabelsDlg", true);
    const DialogWatch watch(this, dlg);   // the dialog ends when this view goes
    dlg->setSourceMeshFile(m_scene.meshes[1].fileName);
    dlg->m_RadiologicalConvention = m_scene.render.volumeConvention;
    const bool accepted = runDialogOver(*dlg, watch).accepted();
    // The names are copied out before the dialog is deleted, because they are its members and
    // would be gone when the copy step needs them.
    const QString poi = dlg->m_TargetMeshPOIFileName, ssm = dlg->m_SSMFileName;
    delete dlg;
    // The view can go away while the dialog is open. The watch is asked before any member is used,
    // since this may no longer exist even when the dialog was accepted.
    if (!accepted || watch.viewLetGo())
        return;
    copyPOIsFromMesh1ToMesh2(poi, ssm);
    slotPatchOfInterestAnalysisDlg();
}

void CXZNOpenGLView::callCopyPOIsFromTargetSphereDlg()
{
    auto* dlg = new CopyPOILabelsDlg(cxznMainWnd(), "CopyPOILabelsDlg", true);
    const DialogWatch watch(this, dlg);   // the dialog ends when this view goes
    // The last loaded mesh is only a preset for the source field; with no such file the dialog
    // keeps its own initial value. The mesh name is read back after the run, so the user's choice
    // is what counts.
    if (!m_scene.lastLoadedMeshFile.isEmpty())
        dlg->setSourceMeshFile(m_scene.lastLoadedMeshFile);
    dlg->m_RadiologicalConvention = m_scene.render.volumeConvention;
    const bool accepted = runDialogOver(*dlg, watch).accepted();
    const QString poi = dlg->m_TargetMeshPOIFileName, mesh = dlg->m_SourceMeshFileName, ssm = dlg->m_SSMFileName;
    delete dlg;
    if (!accepted || watch.viewLetGo())
        return;
    copyPOIsFromTargetSphere(poi, mesh, ssm);
    slotPatchOfInterestAnalysisDlg();
}

bool CXZNOpenGLView::copyPOIsFromMesh1ToMesh2(QString poiFile, QString ssmFile)
{
    return ::copyPOIsFromMesh1ToMesh2(*alignmentOps(), poiFile, ssmFile);
}

bool CXZNOpenGLView::copyPOIsFromTargetSphere(QString poiFile, QString sourceMeshFile, QString ssmFile)
{
    // Unlike the copy between two loaded meshes, this one also takes the source mesh as a file
    // name.
    return ::copyPOIsFromTargetSphere(*alignmentOps(), poiFile, sourceMeshFile, ssmFile);
}

void CXZNOpenGLView::callMeshToMeshMorphingDlg()
{
    auto* dlg = new MeshToMeshMorphingDlg(cxznMainWnd(), "MeshToMeshMorphingDlg", true);
    const DialogWatch watch(this, dlg);   // the dialog ends when this view goes
    const bool accepted = runDialogOver(*dlg, watch).accepted();
    const QString m1 = dlg->m_Mesh1File, m2 = dlg->m_Mesh2File, s1 = dlg->m_SSM1File, s2 = dlg->m_SSM2File;
    delete dlg;
    // Both conditions matter: acceptance says that the names are meant to be used, and the watch
    // says that this view is still there to run the morph.
    if (accepted && !watch.viewLetGo())
        morphMeshToMesh(m1, m2, s1, s2);
}

void CXZNOpenGLView::morphMeshToMesh(QString mesh1File, QString mesh2File, QString ssm1File, QString ssm2File)
{
    ::morphMeshToMesh(*alignmentOps(), mesh1File, mesh2File, ssm1File, ssm2File, [this] { refreshWindow(); });
}

void CXZNOpenGLView::mapMesh2ToMesh1()
{
    // Opens the same dialog as the patch copy command, including its condition of exactly two
    // meshes.
    callCopyPOIsFromTargetMeshDlg();
}
