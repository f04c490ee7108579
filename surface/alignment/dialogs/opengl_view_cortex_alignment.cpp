// The 3D view's side of the cortex-based alignment dialog: the operations the
// dialog calls, over the view, its scene and the engines, and the command
// that opens the dialog.
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "app/cerebrix_zn.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/feedback.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/cortex_alignment_view.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/dialogs/opengl_view_morphing.h"
#include "surface/morphing/distortion_terms.h"
#include "surface/morphing/flattening_cuts.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/mesh_file_commands.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Every operation of the alignment engine not in this build ends here.
bool engineMissing(const char* what)
{
    showWarningMessageBox(QStringLiteral("ERROR: %1 is not available in this version.").arg(QLatin1String(what)));
    return false;
}

class ViewCortexAlignment : public CortexAlignmentView
{
public:
    explicit ViewCortexAlignment(CXZNOpenGLView& view) : m_View(view) {}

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
        scene().view.perspectiveProjection = false;
        m_View.refreshFrustum();
    }
    void showCoordinateCircles(bool show) override
    {
        if (!show)
            m_View.freeFibers();
        else
            engineMissing("Drawing the spherical coordinate circles");
    }
    int fiberGroupCount() override { return m_View.fibers().nrOfFiberGroups(); }

    bool loadMesh(const QString& fileName) override { return m_View.slotLoadMesh(fileName); }
    bool addMesh(const QString& fileName) override { return m_View.addMesh(fileName); }
    bool saveMesh(const QString& fileName, bool rename) override { return scene().saveMesh(fileName, rename); }
    bool createSphere(int triangles, float radius) override
    {
        SurfaceScene& s = scene();
        return s.createSurface(QString::number(triangles), radius, s.sceneCenterX, s.sceneCenterY, s.sceneCenterZ,
                               false);
    }
    QString loadLinkedMesh(QWidget* parent) override { return loadLinkedMeshCommand(scene(), parent); }
    QString loadLinkedMeshFromFile(const QString& fileName) override
    {
        SurfaceMesh* m = scene().current();
        if (!m)
            return QString();
        const QString read = readLinkedMeshVertices(fileName, *m, false);
        if (!read.isEmpty())
            m->linkedMeshFile = read;
        return read;
    }
    bool computeReferenceLengths(const QString& fileName) override
    {
        SurfaceMesh* m = scene().current();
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
    bool loadSMPs(const QString& fileName) override { return m_View.loadSMPs(fileName); }
    bool saveSMPs(const QString& fileName) override { return m_View.saveSMPs(fileName); }
    bool createCurvatureSMP(bool fromLinkedMesh, bool greyColors) override
    {
        return m_View.createCurvatureSMP(fromLinkedMesh, greyColors);
    }
    bool smoothSMP(int map) override { return m_View.smoothSMP(map, true, false, false); }
    void saveMeshColorsForUndo() override { m_View.slotSaveMeshColorsForUndo(); }
    void showSMP(int index) override { m_View.showSMP(index); }
    void showMapWithSphereMaps(int index) override
    {
        SurfaceMesh* m = scene().current();
        if (SurfaceMapSet* set = m ? surfaceMapsOf(*m) : nullptr; set && index >= 0 && index < set->smpNrOfMaps())
            set->smpShownMaps = {index};
        updateMapDisplay();
    }
    void updateMapDisplay() override { m_View.updateDisplayOfSMPsAndSHMs(); }
    void setMapLook(int map, const QString& name, const MapColors* colors) override
    {
        SurfaceMesh* m = scene().current();
        SurfaceMapSet* set = m ? surfaceMapsOf(*m) : nullptr;
        if (!set || map < 0 || map >= set->smpNrOfMaps())
            return;
        SurfaceMap& s = set->maps[size_t(map)];
        s.smpMapName = name;
        if (!colors)
            return;
        MapColor* targets[] = {&s.smpColorPosMin, &s.smpColorPosMax, &s.smpColorNegMin, &s.smpColorNegMax};
        for (int c = 0; c < 4; ++c)
            *targets[c] = {std::uint8_t((*colors)[c][0]), std::uint8_t((*colors)[c][1]), std::uint8_t((*colors)[c][2])};
        s.smpTransparency = 1.0f;
    }

    MorphingStatus startMorphing() override
    {
        return morphSceneMesh(scene(), morphingInputsOfView(scene()), true).status;
    }
    MorphingStatus smoothMesh(int iterations, float force, int updateInterval) override
    {
        return ::smoothMesh(scene(), morphingInputsOfView(scene()), iterations, force, updateInterval).status;
    }
    float computePotentialSphereRadius() override
    {
        engineMissing("The sphere radius of a linked mesh");
        return 0;
    }
    void centerMorphedHemisphere() override
    {
        if (SurfaceMesh* m = scene().current())
            ::centerMorphedHemisphere(m, scene().morphing);
    }

    bool mapSphereToSphere() override { return engineMissing("Sphere-to-sphere mapping"); }
    bool hasSphereMapping() override { return false; }
    bool saveSphereToSphereMapping(const QString&) override { return engineMissing("Saving the sphere mapping"); }
    bool readSphereToSphereMapping(const QString&) override { return engineMissing("Reading the sphere mapping"); }
    bool setSphereVerticesToHemiVertices(bool, float) override
    {
        return engineMissing("Setting the standard sphere's vertices");
    }

    int targetMapCount() override { return 0; }
    QString targetPMPFileName() override { return QString(); }
    void setTargetPMPFileName(const QString&) override {}
    bool fillSphereMapFromSMPs() override { return engineMissing("Spherical coordinate maps"); }
    bool saveSphericalCoordinateMaps(const QString&) override { return engineMissing("Saving PMP files"); }
    bool loadSphericalCoordinateMaps(const QString&) override { return engineMissing("Reading PMP files"); }
    void prepareSphereMapMaskFromPOI(int) override { engineMissing("The patch mask of spherical maps"); }

    bool loadPOIFile(const QString& fileName) override
    {
        SurfaceMesh* m = scene().current();
        const bool ok = m && ::loadPOIFile(*m, fileName, false);
        m_View.refreshWindow();
        return ok;
    }
    QStringList patchNames() override
    {
        const SurfaceMesh* m = scene().current();
        const MeshPatchesOfInterest* p = m ? patchesOf(*m) : nullptr;
        return p ? p->m_POINames.mid(0, p->m_NrOfPOIs) : QStringList();
    }
    QString poiFileName() override
    {
        const SurfaceMesh* m = scene().current();
        const MeshPatchesOfInterest* p = m ? patchesOf(*m) : nullptr;
        return p ? p->m_POIFileName : QString();
    }

    MorphingStatus alignEachSourceToTarget() override
    {
        engineMissing("Aligning each entry to the target");
        return MorphingStatus::Failed;
    }
    MorphingStatus alignGroupOfSpheres(bool) override
    {
        engineMissing("Group alignment");
        return MorphingStatus::Failed;
    }
    bool averageCurvatureOrShapeOfSpheres() override { return engineMissing("Averaging curvature or shape"); }
    void runGroupAlignParametersDlg(QWidget*) override { engineMissing("The group alignment parameters"); }
    void callMeshToMeshMorphingDlg() override { engineMissing("Mesh-to-mesh morphing"); }
    void callCopyPOIsFromTargetSphereDlg() override { engineMissing("Copying patches from the target sphere"); }

private:
    CXZNOpenGLView& m_View;
};

}  // namespace

void runCortexBasedAlignmentDlg(CXZNOpenGLView& view)
{
    if (!view.scene().current())
        return;
    ViewCortexAlignment link(view);
    CortexBasedAlignmentDlg dlg(cxznMainWnd());
    dlg.setObjectName(QStringLiteral("CortexBasedAlignmentDlg"));
    dlg.setView(&link);
    dlg.initFromView();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint anchor = view.mapToGlobal(QPoint(0, view.height()));
        dlg.move(alignmentDialogPosition(anchor, dlg.frameGeometry().height(), screen->geometry()));
    }
    dlg.exec();
}

void CXZNOpenGLView::slotCortexBasedAlignmentDlg()
{
    runCortexBasedAlignmentDlg(*this);
    refreshWindow();
}
