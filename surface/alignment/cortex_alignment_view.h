#pragma once
// What the cortex-based alignment dialog asks of its 3D view. The dialog
// reads and edits the scene (current mesh, file names, morphing parameters,
// alignment state) directly and calls these operations for everything that
// loads, saves, computes or draws; tests give it a recording fake.
//
//   ViewCortexAlignment view(openGLView);   // the 3D view's implementation
//   CortexBasedAlignmentDlg dlg(mainWindow);
//   dlg.setView(&view);

#include "surface/morphing/morphing_engine.h"
#include "surface/scene/surface_scene.h"

#include <QString>
#include <QStringList>

#include <array>

class QWidget;

// Four map colours (positive low and high, negative low and high), RGB.
using MapColors = std::array<std::array<int, 3>, 4>;

class CortexAlignmentView
{
public:
    virtual ~CortexAlignmentView() = default;

    virtual SurfaceScene& scene() = 0;
    virtual void redraw() = 0;
    virtual void updateMeshToolBox() = 0;
    virtual void renderWireframe() = 0;
    virtual void renderGouraud() = 0;
    // Parallel projection (perspective off) with the frustum refreshed.
    virtual void setParallelProjection() = 0;
    // Draws (or frees) the spherical coordinate circles.
    virtual void showCoordinateCircles(bool show) = 0;
    // The circles are two fibre groups.
    virtual int fiberGroupCount() = 0;

    // ---- Meshes (the scene reports failures) ----
    virtual bool loadMesh(const QString& fileName) = 0;  // replaces the scene
    virtual bool addMesh(const QString& fileName) = 0;
    virtual bool saveMesh(const QString& fileName, bool rename) = 0;
    // Replaces the scene by a sphere of `triangles` and `radius`.
    virtual bool createSphere(int triangles, float radius) = 0;
    // Asks for the folded mesh and reads its vertices as the current mesh's
    // linked vertices; the file name, "" when nothing was chosen or read.
    virtual QString loadLinkedMesh(QWidget* parent) = 0;
    virtual QString loadLinkedMeshFromFile(const QString& fileName) = 0;
    // Reference edge lengths of the current mesh from its folded file.
    virtual bool computeReferenceLengths(const QString& fileName) = 0;

    // ---- Surface maps of the current mesh ----
    virtual int mapCount() = 0;
    virtual QString loadedMapFileName() = 0;
    virtual bool loadSMPs(const QString& fileName) = 0;
    virtual bool saveSMPs(const QString& fileName) = 0;
    virtual bool createCurvatureSMP(bool fromLinkedMesh, bool greyColors) = 0;
    virtual bool smoothSMP(int map) = 0;
    virtual void saveMeshColorsForUndo() = 0;
    // Shows map `index` alone (the colours restored first, or saved for undo).
    virtual void showSMP(int index) = 0;
    // Makes map `index` the only shown one and refreshes the map display
    // (surface and spherical maps after the display switches).
    virtual void showMapWithSphereMaps(int index) = 0;
    virtual void updateMapDisplay() = 0;
    // Names a map and, when given, gives it four opaque colours.
    virtual void setMapLook(int map, const QString& name, const MapColors* colors) = 0;

    // ---- Morphing ----
    virtual MorphingStatus startMorphing() = 0;
    // The smoothing after a distortion correction: a step is kept only where
    // it adds no folded triangle and does not raise the distortion.
    virtual MorphingStatus smoothCorrectedSphere(int iterations, float force, int updateInterval) = 0;
    // Logs the distortion and folded triangles of the current mesh as it stands.
    virtual void logCorrectedSphere() = 0;
    virtual float computePotentialSphereRadius() = 0;
    virtual void centerMorphedHemisphere() = 0;

    // ---- Sphere-to-sphere mapping (scene meshes 0 and 1) ----
    virtual bool mapSphereToSphere() = 0;
    virtual bool hasSphereMapping() = 0;
    virtual bool saveSphereToSphereMapping(const QString& fileName) = 0;
    virtual bool readSphereToSphereMapping(const QString& fileName) = 0;
    virtual bool setSphereVerticesToHemiVertices(bool longEdgeRule, float longestEdge) = 0;

    // ---- Spherical target maps ----
    virtual int targetMapCount() = 0;
    virtual QString targetPMPFileName() = 0;
    virtual void setTargetPMPFileName(const QString& fileName) = 0;
    virtual bool fillSphereMapFromSMPs() = 0;
    virtual bool saveSphericalCoordinateMaps(const QString& fileName) = 0;
    virtual bool loadSphericalCoordinateMaps(const QString& fileName) = 0;
    // The grid mask of the patch the morphing parameters' mask selector names.
    virtual void prepareSphereMapMaskFromPOI() = 0;

    // ---- Patches of interest of the current mesh ----
    virtual bool loadPOIFile(const QString& fileName) = 0;
    virtual QStringList patchNames() = 0;
    virtual QString poiFileName() = 0;

    // ---- Group runs and the dialogs of the view ----
    // True when the run completed.
    virtual bool alignEachSourceToTarget() = 0;
    virtual bool alignGroupOfSpheres(bool continueRun) = 0;
    virtual bool averageCurvatureOrShapeOfSpheres() = 0;
    virtual void runGroupAlignParametersDlg(QWidget* parent) = 0;
    virtual void callMeshToMeshMorphingDlg() = 0;
    virtual void callCopyPOIsFromTargetSphereDlg() = 0;
};
