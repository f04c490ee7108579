#pragma once
// The surface-map side of a 3D view: the view's map fields and the
// operations on the current mesh's maps and colours (files, overlay,
// thresholds, FDR, clusters, smoothing, maps from volumes and geometry,
// colouring and undo). GL-free: it changes the scene's meshes and asks for
// a redraw through the scene (or the installed callback). The 3D view owns
// one and forwards its methods here.
//
//   SurfaceMapService maps(scene);
//   if (maps.loadSMPs("run1.smp")) maps.showSMP(0);

#include "surface/maps/surface_clusters.h"
#include "surface/maps/surface_map_overlay.h"
#include "surface/maps/surface_map_smoothing.h"
#include "surface/maps/surface_maps_from_volume.h"
#include "surface/scene/surface_scene.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CerebrixZnDoc;
class WorkerPool;

// Writes the mesh's maps; false (after the message) when it has none or the
// file can not be written. The set takes the file's name.
bool saveSurfaceMaps(SurfaceMesh& mesh, const QString& fileName);

class SurfaceMapService : public SceneComponent
{
public:
    explicit SurfaceMapService(SurfaceScene& scene);
    ~SurfaceMapService() override;
    // The scene's service, added to it on first use.
    static SurfaceMapService& of(SurfaceScene& scene);

    // The anatomical document of the view (null when none).
    void setDocument(CerebrixZnDoc* doc);
    CerebrixZnDoc* document() const;
    // Replaces the scene's redraw (updateCurrentMesh) for tests or the view.
    std::function<void()> rebuildCurrentMesh;
    std::function<void()> refreshWindow;

    // View fields.
    bool smpShowPositive = true;
    bool smpShowNegative = true;
    bool smpOverdrawMode = false;
    SurfaceOverlayTable lut;
    float samplingDepthStart = -1.0f;
    float samplingDepthEnd = 3.0f;
    bool smpSampleMaximumValue = false;
    bool showSphereMaps = false;
    bool blendSphereMapsWithSMPs = true;
    int nrOfSphereMaps = 0;
    int lastPaintedVertex = -1;
    SurfaceClusterReport clusters;

    // Installed by later subsystems; inert while unset.
    std::function<void(SurfaceMesh&)> overlaySphereMapsAsSMP;
    std::function<void(SurfaceMesh&)> colorCodeLengthDistortion;

    SurfaceMesh* currentMesh() { return m_scene.current(); }
    SurfaceScene& scene() { return m_scene; }
    // The document's overlay table (the fresh table without a document).
    SurfaceOverlayTable documentTable() const;
    QString& sceneFileName() { return m_scene.currentFileName; }

    // Files.
    bool loadSMPs(const QString& fileName);
    bool addSMPs(const QString& fileName);
    bool saveSMPs(const QString& fileName);

    // The block.
    void createSMPFromData(const float* values, int type, const QString& name, float df1, float df2, int nrOfLags,
                           bool colourByLag, int bonferroniValue);
    void deleteSMP(int index);

    // Overlay.
    bool overlaySMP();
    void updateDisplayOfSMPsAndSHMs();
    void showSMP(int index);
    void checkStatValueThreshMinMax(int index);
    bool loadLUT(const QString& fileName);

    // Thresholds and clusters.
    bool recomputeSortedPValuesForFDR(int map);
    float getThresholdFromFDR(int map, float q);
    bool getMaskFromThresholdedSMPs(bool removeSmallClusters);
    int detectAllClusters();

    // Smoothing.
    bool smoothSMP(int map, bool smoothValues, bool averageLags, bool circularLags);
    int smoothSMPUntilFWHM(int map, float targetFWHM, float vertexSpacing);

    // New maps.
    bool createSMPfromVMP(bool onlySignificantClusters);
    bool createCurvatureSMP(bool useFolded, bool greyColors);
    bool createCortexThicknessSMPUsingLaplaceGradients(bool useFolded, bool trilinear);
    bool createCortexThicknessSMP(bool useFolded, int minIntensity, bool markVolume);

    // Colouring and undo.
    void resetSurfaceColors(bool redraw);
    void resetSurfaceColors2(bool redraw, bool shiftHeld);
    void readColorsFromVMR();
    void computeFieldSignMapColors();
    void smoothFunctionalColors();
    void smoothFunctionalColors2();
    void copyColorsFromReferencedMesh();
    void slotSaveMeshColorsForUndo();
    void undoMeshColors(bool redraw);
    bool hasUndoColors();

    void updateCurrentMesh();

private:
    bool readMaps(const QString& fileName, bool add);
    bool appendMaps(SurfaceMesh& mesh, std::vector<SurfaceMap>&& maps);
    // Appends one computed map for the scene's mesh file; false when memory ran out.
    bool appendComputedMap(SurfaceMesh& mesh, const std::function<SurfaceMap()>& compute);
    WorkerPool* pool();
    void redraw();

    SurfaceScene& m_scene;
    QPointer<CerebrixZnDoc> m_doc;
    std::unique_ptr<WorkerPool> m_pool;
};
