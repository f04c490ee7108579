#pragma once
// The mesh time-course side of a 3D view: the MTC block of the scene's meshes
// (files, links, header probe), the mesh protocols, time courses sampled from
// the document's VTC, mean time courses of regions and patches read from MTC
// files, and the marked patches that a picked vertex grows, whose mean time
// course goes to the view's plot windows. GL-free: the 3D view owns it through
// its scene and installs the plot windows.
//
//   MeshTimeCourseService& tc = MeshTimeCourseService::of(scene);
//   if (tc.createMTCfromVTC(scene.current()) && tc.saveMTCFile("run1_LH.mtc", scene.current())) ...
//   tc.showTimeCourseOfSurfacePatch(pickedVertex, ctrlHeld, shiftHeld);

#include "maps/cortex_mask.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/surface_patch.h"
#include "surface/mtc/mtc_header.h"
#include "surface/scene/surface_scene.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CerebrixZnDoc;
class WorkerPool;

// Time courses of count vertices of the mesh's MTC from `first` on, vertex
// after vertex, from memory or its file; false with the reason.
bool readMeshTimeCourses(const SurfaceMesh& mesh, int first, int count, float* out, QString& why);

// The view's time-course plot windows as the patch code sees them.
class PatchPlotWindows
{
public:
    virtual ~PatchPlotWindows() = default;
    virtual int windowCount() = 0;
    // Patch id of the last curve of the last window (-1: none).
    virtual int lastCurvePatchId() = 0;
    // Puts the patch's mean time course into a new window, as an added curve
    // of the last window, or in place of its last curve. False (after its own
    // message) when the window refuses it.
    virtual bool showCurve(SurfaceMesh& mesh, int patchId, int vertexCount, const std::vector<float>& mean,
                           bool newWindow, bool addCurve) = 0;
};

// A marked patch: per vertex its index, border flag and colour code before marking.
struct FuncPatch {
    int colorCode = 1073741823;   // packed white, given to border vertices
    std::vector<int> vertices;
    std::vector<int> borderFlags;
    std::vector<int> savedCodes;
    int nrOfVertices() const { return int(vertices.size()); }
};

class MeshTimeCourseService : public SceneComponent
{
public:
    explicit MeshTimeCourseService(SurfaceScene& scene);
    ~MeshTimeCourseService() override;
    // The scene's service, added to it on first use.
    static MeshTimeCourseService& of(SurfaceScene& scene);

    void setDocument(CerebrixZnDoc* doc);
    CerebrixZnDoc* document() const;
    // Redraw after marking (the view's updateCurrentMesh); the scene's when unset.
    std::function<void()> rebuildCurrentMesh;
    // After an MTC was saved from the properties dialog (the main window
    // refreshes its open dialogs).
    std::function<void()> afterMTCSaved;

    SurfaceMesh* currentMesh();
    SurfaceScene& scene() { return m_scene; }

    // Header record of the MTC file inspected last.
    int mtcInfoNrOfTimePoints = 0;
    int mtcInfoNrOfVertices = 0;
    qint64 mtcInfoHeaderSize = 0;
    int mtcInfoVersion = 0;
    int mtcInfoHeaderTailByte = 0;
    float mtcInfoTR = 0.0f;
    QString mtcInfoProtocolFileName;

    // Lags of the view's surface cross-correlation maps (0: none chosen yet).
    int surfaceNrOfLags = 0;

    // The depth range shared with the maps sampled from volumes.
    float& samplingDepthStart();
    float& samplingDepthEnd();

    // ---- The MTC block ----
    // Drops the mesh's time course after the question a close asks about one
    // no file holds (mayReplace); false (nothing dropped) when the user kept it.
    [[nodiscard]] bool freeMTCMemory(SurfaceMesh* mesh, bool keepNames);
    // Writes the mesh's time course (in memory) and names the mesh after the
    // file; false (after a warning, old file and name kept) when it fails.
    bool saveMTCFile(const QString& fileName, SurfaceMesh* mesh);
    // Reads the mesh's linked file (null: the current mesh); the values go to
    // memory unless mtcDataInFile is set. A failure leaves the mesh as it was.
    bool readLinkedMTCFile(SurfaceMesh* mesh = nullptr);
    bool readOnlyDataOfLinkedMTC(SurfaceMesh* mesh = nullptr);
    bool getInfosFromMTC(const QString& fileName);
    // Finds the file (as named, current folder, GLM folder, sub-folders) and
    // links it to the current mesh; the old time course stays on failure.
    bool switchToMTC(const QString& fileName, bool loadIntoMemory);
    // Links the file to the mesh (values into memory or by reference); the
    // old time course stays unless the file was read whole and the user let
    // an unsaved one go.
    bool linkMTCFile(SurfaceMesh* mesh, const QString& fileName, bool loadIntoMemory);
    bool isTimeCourseAvailable();
    bool isMeshTimeCourseAvailable();
    bool isVolumeTimeCourseAvailable();
    // Time courses of count vertices from `first` on (memory or file).
    bool mtcTimeCourses(SurfaceMesh& mesh, int first, int count, float* out, QString& why);

    // ---- Protocol ----
    // Finds and reads the protocol; the mesh's protocol changes only on success.
    bool loadStimulationProtocol(SurfaceMesh* mesh, const QString& fileName);
    void deleteProtocol(SurfaceMesh* mesh);

    // ---- From the document's VTC ----
    bool createMTCfromVTC(SurfaceMesh* mesh);
    // The name a created MTC is proposed under ("" without a VTC).
    QString proposedMTCFileName();

    // ---- Region and patch means ----
    // Vertices of a patch of interest of a mesh; installed by the POI code.
    std::function<bool(SurfaceMesh& mesh, int poi, std::vector<int>& vertices)> poiVertices;
    // Mean time course of the vertices in the MTC file (each vertex checked
    // against the file); with testMeshCount the file must fit the current mesh.
    bool meanTimeCourseOfMTC(const QString& mtcFileName, const std::vector<int>& vertices, bool testMeshCount,
                             std::vector<float>& out);
    bool getPOITimeCourseOfMTC(int poiIndex, const QString& ssmFileName, const QString& mtcFileName,
                               const std::vector<std::vector<int>>* mappings, int studyIndex,
                               std::vector<float>& out);
    bool getPOISSMTimeCourseOfMTC(int poiIndex, const QString& mtcFileName, const std::vector<int>* mapping,
                                  std::vector<float>& out);
    // The marked patches of the selected curves (their patch ids), all their
    // vertices summed and divided once.
    bool getROITimeCourseOfMTC(const QString& ssmFileName, const QString& mtcFileName,
                               const std::vector<int>& patchIds, const std::vector<std::vector<int>>* mappings,
                               int studyIndex, std::vector<float>& out);
    bool getROISSMTimeCourseOfMTC(const QString& mtcFileName, const std::vector<int>& patchIds,
                                  const std::vector<int>* mapping, std::vector<float>& out);
    // The vertices of the marked patches, in order.
    std::vector<int> patchVertices(const std::vector<int>& patchIds) const;

    // ---- Marked patches and their plots ----
    float maxSpreadArea = 50.0f;
    bool surfacePatchToVoxels = true;
    bool vertexVoxelClusterAccess = false;
    int nextFuncPatch = 0;
    int currentFuncPatch = -1;
    bool openNewPlotWindow = false;
    bool addPlotCurve = false;
    // Null or the patch of that id (the store grows as ids are given out).
    FuncPatch* funcPatch(int id);
    int nrOfFuncPatches() const { return int(m_patches.size()); }
    void unmarkFuncPatch(int id);
    void setPlotWindows(PatchPlotWindows* windows) { m_windows = windows; }
    PatchPlotWindows* plotWindows() const { return m_windows; }
    // The VTC path: the voxels under a patch become a region of the document
    // (its clusters) and their mean goes to the document's slice view, whose
    // windows decide the patch id (installed by the GUI; unset, the document
    // has no windows and nothing is plotted). voxels counts the region's
    // voxels read, x y z is their mean voxel.
    std::function<void(CerebrixZnDoc& doc, const std::vector<float>& mean, int voxels, int x, int y, int z,
                       int patchId, bool newWindow, bool addCurve)>
        plotVolumePatch;
    std::function<int(CerebrixZnDoc& doc)> volumePlotWindowCount;
    // Patch id and region index of the last curve of the document's last window.
    std::function<std::pair<int, int>(CerebrixZnDoc& doc)> volumeLastCurve;
    // Grows and marks a patch around the vertex of the current mesh and plots
    // its mean time course; the patch id, -1 when none was made.
    int showTimeCourseOfSurfacePatch(int vertex, bool ctrlHeld, bool shiftHeld);
    // The slot of a new course: a new patch for a new window or an added
    // curve, else the last window's last patch emptied (or the next id).
    int choosePatchSlot(bool newWindow, bool addCurve);
    // Mean time course of the vertices from the mesh's own MTC (memory or file).
    bool patchMeanOfMesh(SurfaceMesh& mesh, const std::vector<int>& members, std::vector<float>& mean);
    // The anatomical voxels under the members (depth range along the normals).
    std::vector<std::array<int, 3>> patchVoxels(const SurfaceMesh& mesh, const std::vector<int>& members);

    // ---- Cortex-based VTC mask ----
    // The choices of the mask dialog; its opener fills them from the view.
    struct CortexMaskChoice {
        int depthFrom = -1, depthTo = 3;
        int resolution = 3;
        bool restrictToVTC = false;
        QString vtcFile;
    };
    // Installed by the mask's subsystem: the dialog (false: cancelled) and
    // the mask built and saved by the document.
    std::function<bool(CortexMaskChoice& choice)> runCortexMaskDlg;
    std::function<bool(CerebrixZnDoc& doc, int resolution, bool restrictToVTC)> createCortexBasedMask;
    // Runs the dialog and builds the mask; stops with a message when the VTC
    // to restrict to can not be linked. False when no mask was made.
    bool createCortexBasedVTCMask();
    // What the document's mask reads of the scene: every vertex of every mesh
    // whose colour code is not negative, with the depth range; false without any.
    bool cortexMaskMeshes(CortexMaskMeshes& out);

    // ---- Merging ----
    // Joins the listed meshes and, with mergeMTC, their time courses (equal
    // time points required) saved as mtcFile. False (scene unchanged) after a message.
    bool mergeMeshes(const std::vector<int>& selection, bool mergeMTC, bool mergeSSM, const QString& meshFile,
                     const QString& mtcFile, const QString& ssmFile);

    void releaseWithMeshes() override;

private:
    WorkerPool* pool();
    void redraw();
    void takeHemoValuesFrom(const MtcHeader& h);
    void putHemoValuesInto(MtcHeader& h) const;
    bool readMTCInto(SurfaceMesh& mesh, const QString& fileName, bool headerAgain);
    int choosePatchId(bool ctrl, bool shift);
    int choosePatchSlotFor(bool newWindow, bool addCurve, int windows, int lastPatchId);
    // The VTC path's curve for the members (region stored in the document).
    void plotPatchOfVolume(CerebrixZnDoc& d, SurfaceMesh& mesh, const std::vector<int>& members, int id,
                           int region);

    SurfaceScene& m_scene;
    QPointer<CerebrixZnDoc> m_doc;
    std::unique_ptr<WorkerPool> m_pool;
    std::vector<FuncPatch> m_patches;
    PatchPlotWindows* m_windows = nullptr;
};
