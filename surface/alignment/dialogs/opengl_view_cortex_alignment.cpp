// The 3D view's side of the cortex-based alignment dialog: the operations the
// dialog calls, over the view, its scene and the engines, and the command
// that opens the dialog.
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/feedback.h"
#include "surface/alignment/alignment_runs.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/dialogs/cb_group_align_parameters_dlg.h"
#include "surface/alignment/ssm_file.h"
#include "surface/alignment/cortex_alignment_view.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/dialogs/opengl_view_morphing.h"
#include "surface/morphing/distortion_terms.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/morphing/flattening_cuts.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/mesh_file_commands.h"
#include "foundation/dialog_watch.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

// Gives the alignment dialog its operations and remembers what was unsaved when the dialog opened.
// Steps that replace scene content pass through mayReplaceScene, and steps that alter it set
// m_changed, so the user is asked about earlier work but not about the dialog's own.
class ViewCortexAlignment : public CortexAlignmentView
{
public:
    explicit ViewCortexAlignment(CXZNOpenGLView& view) : m_View(view)
    {
        if (const SurfaceMesh* m = scene().current()) {
            // Taken at construction because later steps produce maps and patches of their own,
            // after which earlier unsaved work could no longer be told apart from them.
            m_mapsBroughtUnsaved = hasUnsavedSurfaceMaps(*m);
            const MeshPatchesOfInterest* p = patchesOf(*m);
            // Patches count as unsaved if they were modified or never had a file. Three unmodified
            // patches with an empty file name count; zero patches never do, even with the modified
            // flag set.
            m_patchesBroughtUnsaved = p && p->m_NrOfPOIs > 0 && (p->m_Modified || p->m_POIFileName.isEmpty());
        }
    }

    SurfaceScene& scene() override { return m_View.scene(); }
    void redraw() override { m_View.updateCurrentMesh(); }
    void updateMeshToolBox() override
    {
        if (CerebrixZn* main = cxznMainWnd())
            main->slotUpdateMeshToolBoxState();
    }
    void renderWireframe() override { m_View.slotRenderWireframe(); }
    void renderGouraud() override { m_View.slotRenderGouraud(); }
    void setParallelProjection() override
    {
        // The flag is set before the frustum is refreshed, so that the refresh already sees the
        // parallel projection.
        scene().view.perspectiveProjection = false;
        m_View.refreshFrustum();
    }
    void showCoordinateCircles(bool show) override
    {
        if (show)
            m_View.createCoordCirclesAsFibers();
        else
            m_View.freeFibers();
    }
    int fiberGroupCount() override { return m_View.fibers().nrOfFiberGroups(); }

    bool loadMesh(const QString& fileName) override
    {
        return replacingScene([&] { return m_View.slotLoadMesh(fileName); });
    }
    // Adding does not go through mayReplaceScene since it replaces nothing, but success is
    // recorded as a change.
    bool addMesh(const QString& fileName) override { return changed(m_View.addMesh(fileName)); }
    bool saveMesh(const QString& fileName, bool rename) override { return scene().saveMesh(fileName, rename); }
    bool createSphere(int triangles, float radius) override
    {
        // Standard spheres lie about the centre that morphed spheres are moved to.
        return replacingScene(
            [&] { return scene().createSurface(QString::number(triangles), radius, 128, 128, 128, false); });
    }
    QString loadLinkedMesh(QWidget* parent) override { return loadLinkedMeshCommand(scene(), parent); }
    QString loadLinkedMeshFromFile(const QString& fileName) override
    {
        SurfaceMesh* m = scene().current();
        if (!m)
            return QString();
        const QString read = readLinkedMeshVertices(fileName, *m, false);
        // An empty result means that nothing was read, and the mesh then keeps the linked file
        // name it had.
        if (!read.isEmpty())
            m->linkedMeshFile = read;
        return read;
    }
    bool computeReferenceLengths(const QString& fileName) override
    {
        SurfaceMesh* m = scene().current();
        // The checks run left to right, so with no mesh or an empty name no file is touched and
        // the answer is false.
        return m && !fileName.isEmpty() && loadAndComputeMeshDistances(fileName, *m, false);
    }

    int mapCount() override
    {
        const SurfaceMesh* m = scene().current();
        return m ? nrOfSurfaceMaps(*m) : 0;
    }
    QString loadedMapFileName() override
    {
        SurfaceMesh* m = scene().current();
        const SurfaceMapSet* set = m ? surfaceMapsOf(*m) : nullptr;
        return set ? set->smpFileName : QString();
    }
    // Loading maps asks the same question as loading a mesh but skips replacingScene, whose grant
    // is for meshes.
    bool loadSMPs(const QString& fileName) override { return mayReplaceScene() && m_View.loadSMPs(fileName); }
    bool saveSMPs(const QString& fileName) override { return m_View.saveSMPs(fileName); }
    bool createCurvatureSMP(bool fromLinkedMesh, bool greyColors) override
    {
        return changed(m_View.createCurvatureSMP(fromLinkedMesh, greyColors));
    }
    bool smoothSMP(int map) override { return changed(m_View.smoothSMP(map, true, false, false)); }
    void saveMeshColorsForUndo() override { m_View.slotSaveMeshColorsForUndo(); }
    void showSMP(int index) override { m_View.showSMP(index); }
    void showMapWithSphereMaps(int index) override
    {
        SurfaceMesh* m = scene().current();
        // The index is zero-based: with three maps, 2 is accepted while 3 and -1 leave the shown
        // maps as they are. The display is updated in either case.
        if (SurfaceMapSet* set = m ? surfaceMapsOf(*m) : nullptr; set && index >= 0 && index < set->smpNrOfMaps())
            set->smpShownMaps = {index};
        updateMapDisplay();
    }
    void updateMapDisplay() override { m_View.updateDisplayOfSMPsAndSHMs(); }
    void setMapLook(int map, const QString& name, const MapColors* colors) override
    {
        SurfaceMesh* m = scene().current();
        SurfaceMapSet* set = m ? surfaceMapsOf(*m) : nullptr;
        // A missing mesh, a missing map set or an index outside the set is ignored silently, so
        // callers get no sign that nothing was changed.
        if (!set || map < 0 || map >= set->smpNrOfMaps())
            return;
        SurfaceMap& s = set->maps[size_t(map)];
        s.smpMapName = name;
        // Null colours mean that only the name changes; the map keeps its colours and its
        // transparency.
        if (!colors)
            return;
        // The order of this array fixes the meaning of MapColors: entry 0 is the positive minimum,
        // 1 the positive maximum, 2 the negative minimum and 3 the negative maximum. Reordering
        // one side alone would swap colours.
        MapColor* targets[] = {&s.smpColorPosMin, &s.smpColorPosMax, &s.smpColorNegMin, &s.smpColorNegMax};
        for (int c = 0; c < 4; ++c)
            *targets[c] = {std::uint8_t((*colors)[c][0]), std::uint8_t((*colors)[c][1]), std::uint8_t((*colors)[c][2])};
        s.smpTransparency = 1.0f;
    }

    MorphingStatus startMorphing() override
    {
        // Set before the run and whatever its status, because a run that stops early may already
        // have moved vertices.
        m_changed = true;
        return morphSceneMesh(scene(), morphingInputsOfView(scene()), true).status;
    }
    MorphingStatus smoothCorrectedSphere(int iterations, float force, int updateInterval) override
    {
        m_changed = true;
        return ::smoothMesh(scene(), morphingInputsOfView(scene()), iterations, force, updateInterval, true).status;
    }
    void logCorrectedSphere() override
    {
        // The thread count is raised to at least 1, so a setting of 0 still gives one worker.
        if (const SurfaceMesh* m = scene().current())
            logCorrectedMesh(*m, scene().morphing, std::max(NrOfWorkerThreads, 1));
    }
    float computePotentialSphereRadius() override { return m_View.computePotentialSphereRadius(); }
    void centerMorphedHemisphere() override
    {
        if (SurfaceMesh* m = scene().current()) {
            // Recorded only when there is a mesh to centre; without one the call changes nothing.
            m_changed = true;
            ::centerMorphedHemisphere(m, scene().morphing);
        }
    }

    bool mapSphereToSphere() override { return m_View.mapSphereToSphere(true); }
    bool hasSphereMapping() override { return !alignmentStateOf(scene()).mapping.isEmpty(); }
    bool saveSphereToSphereMapping(const QString& fileName) override
    {
        const SurfaceScene& s = scene();
        const SceneSphereMapping& mapping = alignmentStateOf(scene()).mapping;
        QString why;
        // The vertex count passed is that of the mesh which is not firstMesh: with firstMesh 0 it
        // is meshes[1], with 1 it is meshes[0]. The index is only valid with two meshes, so
        // meshCount is tested first.
        if (s.meshCount == 2 && ::saveSphereToSphereMapping(fileName, mapping.entries.data(), int(mapping.entries.size()),
                                                          s.meshes[1 - mapping.firstMesh].nrOfVertices, why))
            return true;
        // When the mesh count stopped the save, the writer never ran and why is still empty, so
        // the message names the missing meshes instead.
        showWarningMessageBox(QStringLiteral("ERROR: Can not write SSM file \"%1\": %2")
                                  .arg(fileName, why.isEmpty() ? QStringLiteral("no two meshes") : why));
        return false;
    }
    bool readSphereToSphereMapping(const QString& fileName) override
    {
        return m_View.readSphereToSphereMapping(fileName, false);
    }
    bool setSphereVerticesToHemiVertices(bool longEdgeRule, float longestEdge) override
    {
        // The first argument is ignored by the view's method; only the edge rule and the length
        // limit reach the engine.
        return changed(m_View.setSphereVerticesToHemiVertices(true, longEdgeRule, longestEdge));
    }

    int targetMapCount() override { return alignmentStateOf(scene()).nrOfSphereMaps(); }
    QString targetPMPFileName() override { return alignmentStateOf(scene()).sphereMapsFileName; }
    void setTargetPMPFileName(const QString& fileName) override
    {
        alignmentStateOf(scene()).sphereMapsFileName = fileName;
    }
    // The view answers with an int, 1 or 0, which is turned back into a bool here.
    bool fillSphereMapFromSMPs() override { return m_View.fillSphereMapFromSMPs() != 0; }
    bool saveSphericalCoordinateMaps(const QString& fileName) override
    {
        return m_View.saveSphericalCoordinateMaps(fileName);
    }
    bool loadSphericalCoordinateMaps(const QString& fileName) override
    {
        return m_View.loadSphericalCoordinateMaps(fileName);
    }
    void prepareSphereMapMaskFromPOI() override { m_View.prepareSphereMapMaskFromPOI(); }

    bool loadPOIFile(const QString& fileName) override
    {
        SurfaceMesh* m = scene().current();
        // The mesh is tested before the question, so the user is not asked about replacing
        // anything when there is no mesh to load patches into. The window is refreshed even if the
        // load fails or is refused.
        const bool ok = m && mayReplaceScene() && ::loadPOIFile(*m, fileName, false);
        m_View.refreshWindow();
        return ok;
    }
    QStringList patchNames() override
    {
        const SurfaceMesh* m = scene().current();
        const MeshPatchesOfInterest* p = m ? patchesOf(*m) : nullptr;
        // The name list is cut to the patch count, so names stored beyond m_NrOfPOIs are not
        // offered: five names with a count of 3 give the first three.
        return p ? p->m_POINames.mid(0, p->m_NrOfPOIs) : QStringList();
    }
    QString poiFileName() override
    {
        const SurfaceMesh* m = scene().current();
        const MeshPatchesOfInterest* p = m ? patchesOf(*m) : nullptr;
        return p ? p->m_POIFileName : QString();
    }

    bool alignEachSourceToTarget() override
    {
        // Only a completed run counts as success; each other result becomes false, as does a
        // refusal to replace the scene.
        return replacingScene([&] { return m_View.alignEachSourceToTarget() == int(AlignmentRunResult::Completed); });
    }
    bool alignGroupOfSpheres(bool continueRun) override
    {
        return replacingScene(
            [&] { return m_View.alignGroupOfSpheres(continueRun) == int(AlignmentRunResult::Completed); });
    }
    bool averageCurvatureOrShapeOfSpheres() override
    {
        return replacingScene([&] { return m_View.averageCurvatureSMPOrShapeOfSpheres(); });
    }
    void runGroupAlignParametersDlg(QWidget* parent) override
    {
        CbGroupAlignParametersDlg dlg(parent, "CbGroupAlignParametersDlg", true);
        // The dialog needs its view before updateTable fills the table from it, and the table must
        // be filled before the dialog runs.
        dlg.m_View = &m_View;
        dlg.updateTable();
        // Edits are copied back only if the dialog was accepted and still has its view; otherwise
        // the parameters stay as they were.
        if (runDialogOver(dlg, &m_View).accepted() && !dialogLetGoOfView(&dlg))
            dlg.copyFromTable();
    }
    void callMeshToMeshMorphingDlg() override { m_View.callMeshToMeshMorphingDlg(); }
    void callCopyPOIsFromTargetSphereDlg() override { m_View.callCopyPOIsFromTargetSphereDlg(); }

private:
    // The dialog is modal: what it may drop unasked is its own work. Its
    // first step that replaces the meshes or the maps asks about what the
    // scene brought to it: all that closing the window would ask while the
    // dialog has changed nothing, else only the maps and patches of the mesh
    // that were unsaved when it opened. Later steps replace the run's own.
    bool mayReplaceScene()
    {
        // One granted answer lasts for the rest of the dialog. A refusal leaves m_replaced false,
        // so the next replacing step asks again.
        if (m_replaced)
            return true;
        SurfaceScene& s = scene();
        // With m_changed set, maps brought in unsaved and patches clean, only the question about
        // maps is asked. If both were unsaved, a refusal for the maps ends the test before the
        // patches are asked about. With m_changed still false, the single question for meshes is
        // used.
        m_replaced = m_changed ? (!m_mapsBroughtUnsaved || mayReplace(s, ReplacedContent::SurfaceMaps)) &&
                                     (!m_patchesBroughtUnsaved || mayReplace(s, ReplacedContent::Patches))
                               : mayReplace(s, ReplacedContent::Meshes);
        return m_replaced;
    }
    // A step that replaces the meshes, once mayReplaceScene let it: what it
    // replaces was answered for or is the dialog's own.
    template <typename Step>
    bool replacingScene(Step step)
    {
        if (!mayReplaceScene())
            return false;
        // It has to be a named local so that the grant lasts until step returns; an unnamed
        // temporary would end before the step began.
        const ReplaceGranted own(scene(), ReplacedContent::Meshes);
        return step();
    }
    bool changed(bool done)
    {
        // The flag only ever goes from false to true, so a later failed step does not erase an
        // earlier change. The result is passed through, letting callers wrap a step in a return
        // statement.
        m_changed = m_changed || done;
        return done;
    }

    CXZNOpenGLView& m_View;
    // Fixed by the constructor and not updated afterwards; both stay false when the dialog opens
    // without a current mesh.
    bool m_mapsBroughtUnsaved = false, m_patchesBroughtUnsaved = false;
    // m_changed selects which question is asked, and m_replaced ends the asking.
    bool m_changed = false, m_replaced = false;
};

}  // namespace

void runCortexBasedAlignmentDlg(CXZNOpenGLView& view)
{
    if (!view.scene().current())
        return;
    // Declared before the dialog, which holds a pointer to it: locals are destroyed in reverse
    // order, so the link outlives the dialog.
    ViewCortexAlignment link(view);
    // Its dialogs end, innermost first, with the view: the run watches it.
    CortexBasedAlignmentDlg dlg(cxznMainWnd());
    dlg.setObjectName(QStringLiteral("CortexBasedAlignmentDlg"));
    dlg.setView(&link);
    // Must follow setView, because the starting values are fetched through the link.
    dlg.initFromView();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The anchor is the lower left corner of the view in screen coordinates. For a view 600
        // high it is the point (0, 600) of the view, mapped to the screen. Without a primary
        // screen the dialog is not moved.
        const QPoint anchor = view.mapToGlobal(QPoint(0, view.height()));
        dlg.move(alignmentDialogPosition(anchor, dlg.frameGeometry().height(), screen->geometry()));
    }
    (void)runDialogOver(dlg, &view);
}

void CXZNOpenGLView::slotCortexBasedAlignmentDlg()
{
    const QPointer<CXZNOpenGLView> self(this);   // the dialog closes with this view
    runCortexBasedAlignmentDlg(*this);
    // The QPointer becomes null when the view is destroyed, so this test keeps the refresh from
    // running on a view that went away during the dialog.
    if (self)
        refreshWindow();
}
