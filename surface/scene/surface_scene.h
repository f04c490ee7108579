#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// The GL-free model of one surface scene: the table of 16 mesh slots with the
// current mesh, the paint tables, the viewing state and the vertex-to-triangles
// table. The 3D view draws it; every operation here runs headless. What the
// window must show after a change goes out through one SceneEvents sink.
//
//   SurfaceScene scene;
//   if (scene.loadMesh("lh.srf")) computeConvexConcaveColors(*scene.current());

#include "foundation/scoped_grant.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/mesh_topology.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/scene/morphing_parameters.h"
#include "surface/scene/scene_render_state.h"
#include "surface/scene/vwp_file.h"

#include <QString>

class CerebrixZnDoc;
class QObject;

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct SurfaceTransformation
{
    std::array<float, 3> translation{0, 0, 0};
    std::array<float, 3> rotation{0, 0, 0};
    std::array<float, 3> scale{1, 1, 1};
};

// What a scene tells its window; the default does nothing.
class SceneEvents
{
public:
    virtual ~SceneEvents() = default;
    virtual void redraw() {}
    virtual void titleChanged(const QString& /*fileName*/) {}
    virtual void workspaceListChanged() {}
    virtual void recentFileAdded(const QString& /*fileName*/) {}
    // The patch window follows the current mesh (closes when it is -1).
    virtual void currentMeshChanged(int /*index*/) {}
    virtual void sceneOverviewChanged() {}
    // The mesh at `index` is about to leave the scene, -1 for all meshes
    // (sent while everything is still readable).
    virtual void meshGoingAway(int /*index*/) {}
    // A mesh that names a linked (folded) file has read it: the morphing
    // options follow whether its reference distances could be computed.
    virtual bool linkedMeshLoaded(SurfaceMesh& /*mesh*/, const QString& /*fileName*/) { return false; }
};

// A group of scene data owned by another subsystem (fibres, functional
// patches, dipoles): released with the meshes, told of the current mesh.
class SceneComponent
{
public:
    virtual ~SceneComponent() = default;
    // All meshes are released (fibres, functional patches).
    virtual void releaseWithMeshes() {}
    // A mesh file is about to be read into the scene (functional patches).
    virtual void beforeMeshRead() {}
    // A mesh file replaced the scene (dipoles, unfolding vectors).
    virtual void sceneReplaced() {}
    virtual void currentMeshChanged(int /*index*/) {}
};

class SurfaceScene;
class CXZNOpenGLView;
class MeshesMayGo;

// The question before all meshes of the scene go (mayReplace(scene, Meshes)):
// the leave the drop needs, or nothing when the user kept them. Every scene
// operation that replaces its meshes asks it itself; a command that must ask
// earlier (before a long run, or once for several replaces) asks mayReplace
// and holds a ReplaceGranted for the scene's Meshes meanwhile.
[[nodiscard]] std::optional<MeshesMayGo> askToReplaceMeshes(SurfaceScene& scene);

// Leave to drop all meshes of one scene: the question a close asks about them
// was answered (askToReplaceMeshes), or the scene or its view is ending after
// its window's close asked. Only those make one, so the drop can not be
// reached around the question.
class MeshesMayGo
{
public:
    MeshesMayGo(MeshesMayGo&&) = default;
    MeshesMayGo(const MeshesMayGo&) = delete;
    MeshesMayGo& operator=(const MeshesMayGo&) = delete;
    MeshesMayGo& operator=(MeshesMayGo&&) = delete;
    bool isFor(const SurfaceScene& scene) const { return m_scene == &scene; }

private:
    explicit MeshesMayGo(const SurfaceScene& scene) : m_scene(&scene) {}
    friend class SurfaceScene;
    friend class CXZNOpenGLView;
    friend std::optional<MeshesMayGo> askToReplaceMeshes(SurfaceScene& scene);

    const SurfaceScene* m_scene;
};

class SurfaceScene
{
public:
    static constexpr int kMeshCapacity = 16;
    static constexpr float kDefaultTranslationZ = -450.0f;

    explicit SurfaceScene(SceneEvents* events = nullptr);
    ~SurfaceScene();
    SurfaceScene(const SurfaceScene&) = delete;
    SurfaceScene& operator=(const SurfaceScene&) = delete;

    void setEvents(SceneEvents* events);
    SceneEvents& events() { return *m_events; }

    std::array<SurfaceMesh, kMeshCapacity> meshes;
    int meshCount = 0;
    int currentMesh = -1;
    QString currentFileName;
    QString lastLoadedMeshFile;  // the file of the last mesh read into the scene
    float sceneCenterX = 128, sceneCenterY = 128, sceneCenterZ = 128;
    ViewingParams view;
    SceneRenderState render;  // frame, drawing and interaction state the renderer reads
    PaintColorTables paint;
    MorphingParameters morphing;
    // Mesh transformations: the order of the axis rotations and the
    // parameters last read from a TRF file.
    QString rotationOrder = QStringLiteral("XYZ");
    SurfaceTransformation storedTransformation;
    float transparencyAlpha = 0.4f;  // opacity of transparent meshes
    int workerThreads = 1;
    // GL names the renderer frees at its next frame.
    std::vector<std::uint32_t> droppedDisplayLists, droppedTextures;

    SurfaceMesh* current() { return currentMesh >= 0 ? &meshes[currentMesh] : nullptr; }

    void addComponent(std::unique_ptr<SceneComponent> component);
    template <typename T>
    T* component()
    {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }

    void setCurrentMesh(int index);
    // Releases every mesh with all it carries and empties the table; nothing
    // when the leave is another scene's. The entries below that replace the
    // scene ask for the leave themselves.
    void deleteAllMeshes(const MeshesMayGo& granted);
    void detachLinkedData(SurfaceMesh& mesh);
    // Drops the current mesh's display list and redraws.
    void updateCurrentMesh();

    // The next free slot, emptied for a new mesh, or null (with a message)
    // when all 16 are in use.
    SurfaceMesh* takeFreeSlot();

    // Puts a mesh built elsewhere into the scene: alone (the scene emptied
    // first, after its question) or beside the others as the new current
    // mesh. Null (with a message) when the table is full, or when the user
    // kept the scene; the built mesh is then dropped.
    SurfaceMesh* placeBuiltMesh(SurfaceMesh&& built, bool addToScene, bool keepBuiltColors = false);
    // A sphere of "1280" ... "327680" triangles about the centre; the scene is
    // unchanged when the count is none of those, the table is full, or (alone)
    // the user keeps the meshes.
    bool createSurface(const QString& nrOfTriangles, float radius, float centerX, float centerY, float centerZ,
                       bool addToScene);

    // The staircase surface of the document's segmented volume (its secondary
    // volume while that is shown) replaces the scene, with the viewpoint and
    // lights set for it; the scene is unchanged when it can not be built or
    // the user keeps the meshes.
    bool reconstructSurface(const CerebrixZnDoc& doc, bool extendedNeighbors);
    // Pushes the current mesh (or its linked coordinates) outward along the
    // rising intensity of the document's volume in 100 passes. Vertices whose
    // sampling cell lies outside the volume stay where they are.
    bool createGreyMatterSurfaceFromDilatedData(const CerebrixZnDoc& doc, bool useLinkedMesh);
    // Relabels the document's volume (up to 74 -> 50, 75..125 -> 100, from 126
    // -> 150) and thins the white matter (100) to its skeleton.
    static void createWMBoundaryFromWMByThinning(CerebrixZnDoc& doc);
    // Mean edge length of the current mesh; with `log` the statistics line goes to the log.
    double computeAverageSegmentLength(bool log);
    float maxEdgeLength = 0, minEdgeLength = 1000;

    // Joins the listed meshes (table indices, in that order) into one mesh that
    // replaces the scene and is saved under `srfFileName`. Time courses and
    // sphere mappings are not merged until their modules attach them. The
    // scene is unchanged when fewer than two meshes are given or the user
    // keeps the meshes.
    bool mergeMeshes(const std::vector<int>& selection, const QString& srfFileName);

    // Replaces the scene by the mesh of the file (and its ".vwp" viewpoint);
    // the scene is unchanged when the user keeps its meshes or the file can
    // not be read. The question comes before the read: a Save of the mesh
    // over that very file is what is read.
    bool loadMesh(const QString& fileName, bool fromMoviePlayer = false);
    // Appends the mesh of the file as the new current mesh; the viewpoint stays.
    bool addMesh(const QString& fileName);
    // Writes the current mesh (and the viewpoint beside it); false when nothing
    // could be written, the old file kept. A file an open mesh links to as its
    // folded mesh is refused (a warning names it).
    bool saveMesh(const QString& fileName, bool rename);
    // For a name from a chooser that left an existing file unquestioned
    // (chooseSaveFileNameUnquestioned): false, with saveMesh's warning, for a
    // file saveMesh refuses, before anything else is asked; then, unless the
    // chooser asked already, false when the user keeps an existing file.
    bool maySaveMeshAs(const QString& fileName, bool replaceAsked);

    bool saveViewingParams(const QString& fileName);
    bool loadViewingParams(const QString& fileName);

    // The vertex-to-triangles table for this mesh, built when it describes another.
    const VertexTrianglesTable& vertexTriangles(const SurfaceMesh& mesh);
    // Frees the table; the next user builds it again.
    void releaseVertexTriangles() { m_vertexTriangles.clear(); }

    // Integer box of all meshes (minima 10000, maxima -10000 without meshes).
    void getVolDimsFromMeshes(int& minX, int& maxX, int& minY, int& maxY, int& minZ, int& maxZ) const;
    // Nearest vertex of the current mesh to mesh point (q, r, p); -1 when none.
    int findClosestVertexToVoxel(float p, float q, float r, bool useLinked);
    bool isSurfLeftHemisphere() const;
    // The centre of meshes built for the document's volume (half the framing
    // cube when the volume is offset or in Talairach millimetres, else half the
    // volume, in voxel sizes, 1 when unknown).
    static void meshCentreFor(const CerebrixZnDoc& doc, float& x, float& y, float& z);
    // Marks the current mesh in the document's anatomical volume (border value 235).
    void projectMeshIntoVMR(CerebrixZnDoc& doc) const;

private:
    // Reads a mesh aside, in the colours of `colorsOf`, under the busy cursor;
    // false, the reason shown, when the file can not be read.
    // With `announceLink` false the scene is not told of a folded mesh read
    // with it (the caller tells it once the mesh is taken).
    bool readFresh(const QString& fileName, const SurfaceMesh& colorsOf, SurfaceMesh& fresh, bool announceLink = true);
    void install(SurfaceMesh&& fresh, int index, bool addAsNewMesh, const QString& fileName);
    // placeBuiltMesh after its question: alone with the leave, else beside the others.
    SurfaceMesh* placeBuilt(SurfaceMesh&& built, const MeshesMayGo* alone, bool keepBuiltColors);
    void releaseSlot(SurfaceMesh& slot);
    // The mesh just put in slot meshCount (added) or slot 0 (alone) becomes current.
    void countInNewMesh(bool added);
    void dropDisplayList(SurfaceMesh& slot);
    void takeViewpointBeside(const QString& fileName);
    void reportLoaded(const SurfaceMesh& mesh, const QString& fileName);

    SceneEvents m_noEvents;
    SceneEvents* m_events = &m_noEvents;
    std::vector<std::unique_ptr<SceneComponent>> m_components;
    VertexTrianglesTable m_vertexTriangles;
};

// What a command is about to replace of a scene: all its meshes or its
// fibres, or one store a mesh carries (its surface maps, patches of interest,
// time course, sphere-to-sphere mapping).
enum class ReplacedContent { Meshes, SurfaceMaps, Patches, TimeCourse, SphereMapping, Fibres };
// Whose a content is: the scene's, or a store of one mesh (None: no kind).
// Every dispatch on the kinds is a switch without a default, and a switch
// that misses a kind is an error (-Wswitch made one around it): a new kind
// names each place that must learn it, and is asked about in every one.
enum class ReplacedOwner { Scene, Mesh, None };
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr ReplacedOwner ownerOf(ReplacedContent what)
{
    switch (what) {
    case ReplacedContent::Meshes:
    case ReplacedContent::Fibres:
        return ReplacedOwner::Scene;
    case ReplacedContent::SurfaceMaps:
    case ReplacedContent::Patches:
    case ReplacedContent::TimeCourse:
    case ReplacedContent::SphereMapping:
        return ReplacedOwner::Mesh;
    }
    return ReplacedOwner::None;
}
#pragma GCC diagnostic pop
constexpr bool isSceneContent(ReplacedContent what)
{
    return ownerOf(what) == ReplacedOwner::Scene;
}
// Every kind, in order (the kinds run from 0 without a gap).
constexpr std::size_t replacedContentCount()
{
    std::size_t n = 0;
    while (ownerOf(static_cast<ReplacedContent>(int(n))) != ReplacedOwner::None)
        ++n;
    return n;
}
inline constexpr std::array<ReplacedContent, replacedContentCount()> kReplacedContents = [] {
    std::array<ReplacedContent, replacedContentCount()> all{};
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<ReplacedContent>(int(i));
    return all;
}();
// The main window asks, before a command replaces what no file holds yet, the
// Save / Discard / Cancel questions closing the window would ask; false
// (cancelled, or a save failed) keeps the scene as it is.
struct SceneReplaceHooks {
    std::function<bool(SurfaceScene& scene, ReplacedContent what)> askBeforeReplacing;
    // The same about a store of one mesh, in whichever scene it is.
    std::function<bool(SurfaceMesh& mesh, ReplacedContent what)> askBeforeReplacingOfMesh;
};
extern SceneReplaceHooks g_SceneReplaceHooks;
// True when the content may go: nothing asks, or the answers let it go (a
// value that is no kind never goes). Meshes and Fibres are the scene's; the
// other contents its current mesh's.
[[nodiscard]] bool mayReplace(SurfaceScene& scene, ReplacedContent what);
// The question before a store of `mesh` is replaced or cleared. Every
// operation that drops a mesh's maps, time course or mapping asks it itself
// (freeSMPMemory, freeMTCMemory, freeSSMMemory and the loaders), so no caller
// can skip it.
[[nodiscard]] bool mayReplace(SurfaceMesh& mesh, ReplacedContent what);
// While it lives, mayReplace grants `what` of the mesh (or scene) unasked:
// the operation holding it asked that question already (a plug-in run asks
// once), or replaces what it made itself.
class ReplaceGranted : public ScopedGrant<ReplaceGranted, std::pair<const void*, ReplacedContent>>
{
public:
    ReplaceGranted(const SurfaceMesh& mesh, ReplacedContent what) : ScopedGrant({&mesh, what}) {}
    // Meshes and Fibres of the scene, else the store of its current mesh.
    ReplaceGranted(const SurfaceScene& scene, ReplacedContent what) : ScopedGrant({ownerIn(scene, what), what}) {}

private:
    static const void* ownerIn(const SurfaceScene& scene, ReplacedContent what);
};

// The scene of a 3D view object; the 3D view installs the lookup.
using SceneOfViewLookup = std::function<SurfaceScene*(QObject* view)>;
void setSceneOfViewLookup(SceneOfViewLookup lookup);
bool sceneOfViewLookupInstalled();
SurfaceScene* sceneOfView(QObject* view);

// The open mesh, of any scene, that links to the file as its folded mesh;
// null when none. `saving` (the mesh about to be written), saved over its own
// file, is that folded mesh itself: others linking to it let it be, its own
// link to the file does not.
const SurfaceMesh* meshLinkingToFile(const QString& fileName, const SurfaceMesh* saving = nullptr);

// The proposed name of the folded copy a morph of a mesh without a file of
// its own links to: the mesh's base name + "_FOLDED.srf" in `folder`, numbered
// when that file exists or an open mesh links to it.
QString foldedCopyProposal(const QString& folder, const SurfaceMesh& mesh);

// The type text of the load report ("Sphere" also for the usual sphere sizes).
QString meshTypeText(int surfaceType, int nrOfTriangles);
