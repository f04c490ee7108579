// The surface scene: loading replaces it only when the file reads, adding
// appends up to 16 meshes, saving writes the mesh and its viewpoint file
// safely, releasing empties every slot; the viewpoint file itself.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/scene/scene_animation.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/source_scan.h"
#include "tests/surface/mesh_test_support.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace {

// Keeps what the scene reports in order of arrival, so back() is the latest event and size() tells
// how many came.
struct RecordingEvents : SceneEvents
{
    int redraws = 0;
    void redraw() override { ++redraws; }
    QStringList titles, recent;
    std::vector<int> currents;
    void titleChanged(const QString& f) override { titles << f; }
    void recentFileAdded(const QString& f) override { recent << f; }
    void currentMeshChanged(int index) override { currents.push_back(index); }
};

// The scene owns its components, so a test reads these counts through
// scene.component<CountingComponent>() rather than from an object of its own.
struct CountingComponent : SceneComponent
{
    int released = 0, replaced = 0;
    void releaseWithMeshes() override { ++released; }
    void sceneReplaced() override { ++replaced; }
};

// Counts its live instances in the caller's variable, which shows whether the scene really
// destroyed what a mesh owned. The variable is held by reference and has to outlive every
// attachment made with it.
struct CountingAttachment : MeshAttachment
{
    explicit CountingAttachment(int& alive) : alive(alive) { ++alive; }
    ~CountingAttachment() override { --alive; }
    int& alive;
};

// The order of the members matters: the scene takes the address of events, so events is declared
// first and destroyed after it. The feedback likewise exists for the scene's whole life.
class SurfaceSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        runMeshFixture({QStringLiteral("versions"), dir.path()});
        // Loading a mesh changes the process's working directory to the mesh's folder, so the old
        // one is noted here for TearDown.
        oldCurrent = QDir::currentPath();
        scene.addComponent(std::make_unique<CountingComponent>());
    }
    // Runs before the members are destroyed, so the temporary folder is no longer the working
    // directory when QTemporaryDir removes it. Later tests also start from the usual place.
    void TearDown() override { QDir::setCurrent(oldCurrent); }
    QString path(const QString& name) const { return dir.filePath(name); }
    static void writeText(const QString& p, const QByteArray& text)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QTemporaryDir dir;
    QString oldCurrent;
    RecordingFeedback feedback;
    RecordingEvents events;
    SurfaceScene scene{&events};
};

TEST_F(SurfaceSceneTest, FreshSceneHasSixteenEmptySlots)
{
    EXPECT_EQ(scene.meshCount, 0);
    EXPECT_EQ(scene.currentMesh, -1);
    for (const SurfaceMesh& m : scene.meshes) {
        EXPECT_EQ(m.surfaceType, -1);
        EXPECT_EQ(m.fileName, "untitled.srf");
        EXPECT_EQ(m.renderMode, 1);
        EXPECT_EQ(m.sagSlicePos, 128);
        EXPECT_EQ(m.traCutSide, 1);
        EXPECT_TRUE(m.noDeletedRegions);
        EXPECT_EQ(m.convexColor, kDefaultConvexColor);
    }
}

TEST_F(SurfaceSceneTest, LoadReplacesTheSceneAndReports)
{
    ASSERT_TRUE(scene.loadMesh(path("v30.srf")));
    ASSERT_TRUE(scene.addMesh(path("v20.srf")));
    ASSERT_EQ(scene.meshCount, 2);
    ASSERT_TRUE(scene.loadMesh(path("v40.srf")));
    EXPECT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.currentMesh, 0);
    EXPECT_EQ(scene.meshes[1].surfaceType, -1) << "the added mesh was released";
    const SurfaceMesh& m = scene.meshes[0];
    EXPECT_TRUE(m.visible);
    EXPECT_FALSE(m.noDeletedRegions) << "code -1000 in the file";
    EXPECT_EQ(m.fileName, path("v40.srf"));
    EXPECT_EQ(scene.currentFileName, path("v40.srf"));
    EXPECT_EQ(m.colorCodesUndo, m.colorCodes);
    EXPECT_EQ(scene.sceneCenterX, 0.0f);
    EXPECT_NE(m.normalX[0], 0.0f) << "normals are recomputed on reading";
    EXPECT_FALSE(m.linkedMeshOn) << "the named folded mesh does not exist";
    // An optional without a value never equals a string, so this also shows that the loaded mesh
    // has one, though empty. A released slot has none.
    EXPECT_EQ(m.linkedMeshFile, QString());
    EXPECT_EQ(QDir::currentPath(), dir.path());
    // Two loads and one add: each file that was read is reported.
    EXPECT_EQ(events.recent.size(), 3);
    EXPECT_TRUE(feedback.statusTexts.back().contains("NrOfVertices: 6   NrOfTriangles: 8   TriangleStrips: yes"));
    EXPECT_TRUE(feedback.logLines.contains("// Mesh \"" + path("v40.srf") + "\" loaded"));
    EXPECT_TRUE(feedback.logLines.contains("// Type: Reconstructed with extended set of neighbors"));
    auto* component = scene.component<CountingComponent>();
    // Only the two loads count here. The first one released an empty scene and still told the
    // component, while the add in between told it neither of a release nor of a replacement.
    EXPECT_EQ(component->replaced, 2);
    EXPECT_EQ(component->released, 2);
}

TEST_F(SurfaceSceneTest, AFileThatCanNotBeReadLeavesTheScene)
{
    ASSERT_TRUE(scene.loadMesh(path("v40.srf")));
    QFile::copy(path("v40.srf"), path("short.srf"));
    // The file still exists and starts correctly but ends after 100 bytes, so the reading fails
    // part way. The scene must not have been touched by then.
    QFile::resize(path("short.srf"), 100);
    EXPECT_FALSE(scene.loadMesh(path("short.srf")));
    EXPECT_FALSE(scene.addMesh(path("short.srf")));
    EXPECT_TRUE(feedback.hasMessageContaining("short.srf"));
    EXPECT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.meshes[0].fileName, path("v40.srf"));
    EXPECT_EQ(scene.meshes[0].nrOfVertices, 6);
    EXPECT_FALSE(scene.loadMesh(path("absent.srf")));
    EXPECT_EQ(scene.meshCount, 1);
}

TEST_F(SurfaceSceneTest, SixteenMeshesAtMost)
{
    ASSERT_TRUE(scene.loadMesh(path("v20.srf")));
    // The load took slot 0, so 15 adds fill the rest; the one after the loop is the seventeenth
    // mesh.
    for (int i = 1; i < SurfaceScene::kMeshCapacity; ++i)
        ASSERT_TRUE(scene.addMesh(path("v30.srf")));
    EXPECT_EQ(scene.meshCount, 16);
    EXPECT_EQ(scene.currentMesh, 15);
    EXPECT_FALSE(scene.addMesh(path("v30.srf")));
    EXPECT_TRUE(feedback.hasMessageContaining("16 meshes"));
    EXPECT_EQ(scene.meshCount, 16);
}

TEST_F(SurfaceSceneTest, ReleasingEmptiesEverySlotAndItsAttachments)
{
    // This counter is local while the scene belongs to the fixture, so the meshes have to go
    // before the test ends, or the attachments would count down a variable that no longer exists.
    int alive = 0;
    ASSERT_TRUE(scene.loadMesh(path("v40.srf")));
    ASSERT_TRUE(scene.addMesh(path("v30.srf")));
    for (int i = 0; i < 2; ++i) {
        scene.meshes[i].surfaceMaps = std::make_unique<CountingAttachment>(alive);
        scene.meshes[i].patchesOfInterest = std::make_unique<CountingAttachment>(alive);
        // The numbers differ between the two slots so that the lists checked below show both which
        // names were given up and in what order.
        scene.meshes[i].displayList = 7 + i;
        scene.meshes[i].displayListValid = true;
        scene.meshes[i].sagTexture = 20 + i;
        scene.meshes[i].renderMode = 102;
    }
    ASSERT_EQ(alive, 4);
    deleteAllMeshesAsked(scene);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(scene.meshCount, 0);
    EXPECT_EQ(scene.currentMesh, -1);
    EXPECT_EQ(events.currents.back(), -1);
    EXPECT_TRUE(scene.currentFileName.isEmpty());
    // The names of display lists and textures are collected on release instead of being lost with
    // the slot, since they are the only handle left on those objects.
    EXPECT_EQ(scene.droppedDisplayLists, (std::vector<std::uint32_t>{7, 8}));
    EXPECT_EQ(scene.droppedTextures, (std::vector<std::uint32_t>{20, 21}));
    for (int i = 0; i < 2; ++i) {
        const SurfaceMesh& m = scene.meshes[i];
        EXPECT_EQ(m.fileName, "untitled.srf");
        EXPECT_EQ(m.renderMode, 1);
        EXPECT_TRUE(m.vertexX.empty());
        EXPECT_FALSE(m.neighbors);
        // The optional is reset to no value, not to an empty name as after loading a file whose
        // linked mesh does not exist.
        EXPECT_FALSE(m.linkedMeshFile.has_value());
        EXPECT_EQ(m.linkedNrOfVertices, -1);
        EXPECT_FALSE(m.holdsMesh());
    }
    deleteAllMeshesAsked(scene);  // an empty scene only tells its components
    // One release from the load and one from each of the two drops; the add made none.
    EXPECT_EQ(scene.component<CountingComponent>()->released, 3);
}

// The drop of all meshes takes the question's leave: no code holds a way to
// call it unasked, nor to make the leave itself.
template <typename S>
concept DropsMeshesUnasked = requires(S& s) { s.deleteAllMeshes(); };
// Checked by the compiler: a call without an argument must not be valid, so a drop cannot be
// written without naming a leave.
static_assert(!DropsMeshesUnasked<SurfaceScene>);
static_assert(!std::is_default_constructible_v<MeshesMayGo>);
// Holding a scene is not enough to make a leave, be it const or, as in the next line, changeable.
static_assert(!std::is_constructible_v<MeshesMayGo, const SurfaceScene&>);
static_assert(!std::is_constructible_v<MeshesMayGo, SurfaceScene&>);
// A leave that could be copied might be kept and used for a later drop that nobody was asked
// about.
static_assert(!std::is_copy_constructible_v<MeshesMayGo>);

TEST(SceneMeshDrop, OnlyTheSceneAndItsViewsEndDropTheMeshesThemselves)
{
    int scanned = 0;
    // The pattern wants the bare name followed by a parenthesis, so deleteAllMeshesAsked( does not
    // match. The few files entitled to the call are taken off the list afterwards, and whatever
    // remains is named in the failure text.
    QStringList takers = programSourcesMatching(QRegularExpression(QStringLiteral(R"(\bdeleteAllMeshes\s*\()")), scanned);
    for (const char* own : {"surface/scene/surface_scene.h", "surface/scene/surface_scene.cpp",
                            "surface/view/cxzn_opengl_view.cpp"})
        takers.removeAll(QLatin1String(own));
    // Without this, a scan that found no sources would return an empty list and the test would
    // pass having looked at nothing.
    EXPECT_GT(scanned, 500);
    EXPECT_TRUE(takers.isEmpty()) << takers.join(QStringLiteral(", ")).toStdString();
    // The same search for places that make a leave, the other way round the question.
    QStringList leaves = programSourcesMatching(QRegularExpression(QStringLiteral(R"(\bMeshesMayGo\s*\()")), scanned);
    for (const char* own : {"surface/scene/surface_scene.h", "surface/scene/surface_scene.cpp",
                            "surface/view/cxzn_opengl_view.cpp"})
        leaves.removeAll(QLatin1String(own));
    EXPECT_TRUE(leaves.isEmpty()) << leaves.join(QStringLiteral(", ")).toStdString();
}

// Every operation that replaces all meshes asks about them once: a kept
// answer leaves the scene, unsaved edit and all; a yes replaces it. An empty
// scene, a live grant and the operations that add a mesh ask nothing.
TEST_F(SurfaceSceneTest, EveryWholeSceneReplaceAsksOnceAndAKeptAnswerLeavesTheScene)
{
    CerebrixZnDoc doc;   // one marked border voxel: a cube of 8 vertices
    doc.ResolutionX = doc.ResolutionY = 8;
    doc.DimZ = 8;
    doc.VMRData.assign(512, 0);
    doc.VMRData[(3 * 8 + 3) * 8 + 3] = 235;
    // Reads a new mesh at each call, because placeBuiltMesh is given the mesh as a temporary and
    // the rows run several times.
    const auto built = [this] { return readMeshOrFail(path("v30.srf")); };
    ASSERT_EQ(built().nrOfVertices, 6);
    // One row for each command that replaces the whole scene. A count of 0 stands for the sum of
    // both meshes, which only the merge produces. The sphere of 1280 triangles has 1280 / 2 + 2 =
    // 642 vertices.
    const struct {
        const char* entry;
        std::function<bool(SurfaceScene&)> call;
        int vertices;   // of the one mesh left after a yes
    } rows[] = {
        {"loadMesh", [&](SurfaceScene& s) { return s.loadMesh(path("v40.srf")); }, 6},
        {"createSurface alone", [](SurfaceScene& s) { return s.createSurface("1280", 3, 0, 0, 0, false); }, 642},
        {"reconstructSurface", [&](SurfaceScene& s) { return s.reconstructSurface(doc, false); }, 8},
        {"mergeMeshes", [](SurfaceScene& s) { return s.mergeMeshes({0, 1}, QString()); }, 0},
        {"placeBuiltMesh alone",
         [&](SurfaceScene& s) { return s.placeBuiltMesh(built(), false) != nullptr; },
         6},
    };
    std::vector<std::pair<const SurfaceScene*, ReplacedContent>> asked;
    bool answer = false;
    // The hook is global and its lambda refers to locals of this test. The destructor clears it
    // even when an ASSERT returns early, and being declared after asked and answer it runs before
    // they are gone.
    const struct HookReset {
        ~HookReset() { g_SceneReplaceHooks.askBeforeReplacing = nullptr; }
    } hookReset;
    g_SceneReplaceHooks.askBeforeReplacing = [&](SurfaceScene& s, ReplacedContent what) {
        asked.emplace_back(&s, what);
        return answer;
    };
    // Needs answer to be true when meshes are present, since its own loadMesh replaces them and
    // asks. An ASSERT in here leaves only the lambda, so each caller checks HasFatalFailure()
    // next.
    const auto twoMeshesOneEdited = [&] {
        ASSERT_TRUE(scene.loadMesh(path("v20.srf")));
        ASSERT_TRUE(scene.addMesh(path("v30.srf")));
        scene.meshes[0].vertexX[0] += 1.5f;
        ASSERT_TRUE(meshHasUnsavedChanges(scene.meshes[0]));
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        answer = true;
        twoMeshesOneEdited();
        ASSERT_FALSE(HasFatalFailure());
        const float edited = scene.meshes[0].vertexX[0];
        // Taken before the call, because after a merge the two separate meshes are gone.
        const int both = scene.meshes[0].nrOfVertices + scene.meshes[1].nrOfVertices;
        // Setting up the scene may itself have asked; only questions from the command under test
        // are to be counted.
        asked.clear();
        answer = false;
        EXPECT_FALSE(row.call(scene));
        ASSERT_EQ(asked.size(), 1u) << "asked once";
        EXPECT_EQ(asked[0].first, &scene);
        EXPECT_EQ(asked[0].second, ReplacedContent::Meshes);
        ASSERT_EQ(scene.meshCount, 2);
        EXPECT_EQ(scene.meshes[0].fileName, path("v20.srf"));
        // The edited coordinate is compared exactly: a scene read again from the file would have
        // the same name but not the added 1.5.
        EXPECT_EQ(scene.meshes[0].vertexX[0], edited);
        EXPECT_TRUE(meshHasUnsavedChanges(scene.meshes[0])) << "a kept mesh is not marked saved";
        EXPECT_EQ(scene.meshes[1].fileName, path("v30.srf"));
        asked.clear();
        answer = true;
        // Runs on the very scene that the refusal left, so it also shows that a refused command
        // can simply be repeated.
        EXPECT_TRUE(row.call(scene));
        EXPECT_EQ(asked.size(), 1u);
        ASSERT_EQ(scene.meshCount, 1);
        EXPECT_EQ(scene.currentMesh, 0);
        EXPECT_EQ(scene.meshes[0].nrOfVertices, row.vertices ? row.vertices : both);
        EXPECT_TRUE(scene.meshes[1].vertexX.empty()) << "the second mesh went";
        {   // Held by a command that asked before, the grant lets it go unasked.
            // The answer is still true here, as the set-up requires; it turns to false only
            // afterwards.
            twoMeshesOneEdited();
            ASSERT_FALSE(HasFatalFailure());
            asked.clear();
            answer = false;
            // With the answer now false, any question would make the command fail, so success
            // means none was put. The grant ends with this block and does not reach the next row.
            const ReplaceGranted earlier(scene, ReplacedContent::Meshes);
            EXPECT_TRUE(row.call(scene));
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(scene.meshCount, 1);
        }
    }
    // An empty scene has nothing to ask about.
    for (const auto& row : rows) {
        if (std::string(row.entry) == "mergeMeshes")
            continue;   // it needs two meshes
        SCOPED_TRACE(std::string(row.entry) + " into an empty scene");
        // The drop may ask as well, so the record is cleared after it and not before.
        deleteAllMeshesAsked(scene);
        asked.clear();
        answer = false;
        EXPECT_TRUE(row.call(scene));
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(scene.meshCount, 1);
    }
    // Adding keeps the meshes: nothing asked.
    answer = true;
    twoMeshesOneEdited();
    ASSERT_FALSE(HasFatalFailure());
    asked.clear();
    answer = false;
    EXPECT_TRUE(scene.addMesh(path("v40.srf")));
    EXPECT_TRUE(scene.createSurface("1280", 3, 0, 0, 0, true));
    EXPECT_NE(scene.placeBuiltMesh(built(), true), nullptr);
    EXPECT_TRUE(asked.empty());
    // The two meshes from the set-up and the three added ones.
    EXPECT_EQ(scene.meshCount, 5);
}

// Each kind of content is asked of its owner (the scene, or the current
// mesh); a value that is no kind never goes, even with nobody to ask.
TEST_F(SurfaceSceneTest, EveryKindIsAskedOfItsOwnerAndNoKindNeverGoes)
{
    ASSERT_TRUE(scene.loadMesh(path("v20.srf")));
    std::vector<ReplacedContent> ofScene, ofMesh;
    const struct HookReset {
        ~HookReset() { g_SceneReplaceHooks = {}; }
    } hookReset;
    // One past the last kind, a value that an enum can hold through a cast although no enumerator
    // has it.
    const auto none = static_cast<ReplacedContent>(int(kReplacedContents.size()));
    // No hook is set yet, so these refusals come from the check of the kind itself.
    EXPECT_FALSE(mayReplace(scene, none));
    EXPECT_FALSE(mayReplace(scene.meshes[0], none));
    g_SceneReplaceHooks.askBeforeReplacing = [&](SurfaceScene& s, ReplacedContent what) {
        EXPECT_EQ(&s, &scene);
        ofScene.push_back(what);
        return true;
    };
    g_SceneReplaceHooks.askBeforeReplacingOfMesh = [&](SurfaceMesh& m, ReplacedContent what) {
        EXPECT_EQ(&m, &scene.meshes[0]);
        ofMesh.push_back(what);
        return true;
    };
    ASSERT_EQ(kReplacedContents.size(), 6u);
    // The scene overload is the entry for every kind: it puts meshes and fibres to the scene's
    // hook and passes the other four to the hook of the current mesh, here slot 0. Each kind
    // reaches exactly one of them.
    for (ReplacedContent kind : kReplacedContents)
        EXPECT_TRUE(mayReplace(scene, kind));
    EXPECT_EQ(ofScene, (std::vector<ReplacedContent>{ReplacedContent::Meshes, ReplacedContent::Fibres}));
    EXPECT_EQ(ofMesh, (std::vector<ReplacedContent>{ReplacedContent::SurfaceMaps, ReplacedContent::Patches,
                                                     ReplacedContent::TimeCourse, ReplacedContent::SphereMapping}));
    ofScene.clear();
    ofMesh.clear();
    // Both hooks would now say yes, yet the answer stays no and neither is called: the kind is
    // checked before anyone is asked.
    EXPECT_FALSE(mayReplace(scene, none));
    EXPECT_FALSE(mayReplace(scene.meshes[0], none));
    EXPECT_TRUE(ofScene.empty() && ofMesh.empty());
}

TEST_F(SurfaceSceneTest, SaveWritesMeshAndViewpointOrKeepsTheOldFile)
{
    ASSERT_TRUE(scene.loadMesh(path("v30.srf")));
    scene.view.rotationY = 12.5;
    ASSERT_TRUE(scene.saveMesh(path("out.srf"), false));
    EXPECT_EQ(scene.meshes[0].fileName, path("v30.srf")) << "no rename asked";
    // The viewpoint goes beside the mesh under the same base name, with .vwp in place of .srf.
    ASSERT_TRUE(QFileInfo::exists(path("out.vwp")));
    ASSERT_TRUE(scene.saveMesh(path("brain.srf"), true));
    EXPECT_EQ(scene.meshes[0].fileName, path("brain.srf"));
    EXPECT_EQ(events.titles.back(), path("brain.srf"));

    // A folder that does not exist: nothing written, name kept, false returned.
    EXPECT_FALSE(scene.saveMesh(path("missing/x.srf"), true));
    EXPECT_EQ(scene.meshes[0].fileName, path("brain.srf"));

    // A mesh that breaks its own invariants is not written over a good file.
    const qint64 before = QFileInfo(path("brain.srf")).size();
    // The mesh has 6 vertices, so index 99 points at none of them. The refusal must come before
    // the target is opened for writing, or the good file would already be cut short.
    scene.meshes[0].triangles[0] = 99;
    EXPECT_FALSE(scene.saveMesh(path("brain.srf"), true));
    EXPECT_EQ(QFileInfo(path("brain.srf")).size(), before);

    // Loading takes the viewpoint beside the mesh; a name without one gets the default.
    scene.view = ViewingParams{};
    ASSERT_TRUE(scene.loadMesh(path("out.srf")));
    EXPECT_DOUBLE_EQ(scene.view.rotationY, 12.5);
    // A name without an extension has no viewpoint file to go with it. The default used then is
    // not that of ViewingParams{}: it moves the mesh by 25 in y and to -450 in z, where the struct
    // has 0 and -350.
    QFile::copy(path("v30.srf"), path("plain"));
    ASSERT_TRUE(scene.loadMesh(path("plain")));
    EXPECT_DOUBLE_EQ(scene.view.rotationY, -35);
    EXPECT_DOUBLE_EQ(scene.view.translationY, 25);
    EXPECT_DOUBLE_EQ(scene.view.translationZ, -450);
    // The extension in capitals has to be found as well, also where file names distinguish case.
    QFile::copy(path("out.vwp"), path("upper.VWP"));
    QFile::copy(path("v30.srf"), path("upper.srf"));
    ASSERT_TRUE(scene.loadMesh(path("upper.srf")));
    EXPECT_DOUBLE_EQ(scene.view.rotationY, 12.5);
    // Adding never reads a side file.
    scene.view.rotationY = 3;
    // There is an out.vwp holding 12.5 beside this file, so the unchanged 3 shows that it was left
    // alone.
    ASSERT_TRUE(scene.addMesh(path("out.srf")));
    EXPECT_DOUBLE_EQ(scene.view.rotationY, 3);
}

TEST_F(SurfaceSceneTest, ClosestVertexToVoxelAndVolumeBox)
{
    int minX, maxX, minY, maxY, minZ, maxZ;
    scene.getVolDimsFromMeshes(minX, maxX, minY, maxY, minZ, maxZ);
    // Without a mesh the limits keep their start values, each minimum 10000 and each maximum
    // -10000. A caller can tell the empty case by the minimum being above the maximum.
    EXPECT_EQ(minX, 10000);
    EXPECT_EQ(maxZ, -10000);
    ASSERT_TRUE(scene.loadMesh(path("v30.srf")));
    scene.getVolDimsFromMeshes(minX, maxX, minY, maxY, minZ, maxZ);
    // Vertex 4 (0, 0, 10) is deleted.
    EXPECT_EQ(std::vector<int>({minX, maxX, minY, maxY, minZ, maxZ}), std::vector<int>({-10, 10, -10, 10, -10, 0}));
    // The voxel is at z = -9, which is nearest to vertex 5 at the low end of z. Read as x = -9 the
    // call would pick another vertex.
    EXPECT_EQ(scene.findClosestVertexToVoxel(-9, 0, 0, false), 5) << "the first argument is z";
    // The last argument asks for the linked mesh; with none linked the result is -1, which is no
    // valid index, and the user is told.
    EXPECT_EQ(scene.findClosestVertexToVoxel(0, 0, 0, true), -1);
    EXPECT_TRUE(feedback.hasMessageContaining("No mesh linked"));
}

TEST_F(SurfaceSceneTest, AnimationRedrawsOnlyWhileRunning)
{
    SceneAnimation animation(scene);
    // Timers fire only while events are processed, so the wait has to run the event loop; a plain
    // sleep would see no redraw at all. Returns the redraws of this period alone.
    auto redrawsWithin = [&](int ms) {
        const int before = events.redraws;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return events.redraws - before;
    };
    animation.toggle();
    EXPECT_TRUE(animation.running());
    // A low bound on purpose of tolerance: a busy machine may deliver far fewer ticks in 300 ms.
    EXPECT_GE(redrawsWithin(300), 2);
    animation.toggle();
    EXPECT_FALSE(animation.running());
    EXPECT_EQ(redrawsWithin(200), 0);
    animation.stop();  // stopping a stopped animation changes nothing
    EXPECT_FALSE(animation.running());
}

TEST(VwpFile, DefaultFileAndReadingBack)
{
    const QString text = vwpFileText(ViewingParams{});
    const QStringList lines = text.split('\n');
    // The split yields an empty last piece after the final line feed, hence 32 for 31 lines.
    ASSERT_EQ(lines.size(), 32);  // 31 lines, each ended by a line feed
    EXPECT_EQ(lines.mid(0, 8), (QStringList{"FileVersion: 1.0", "", "187.000000", "-35.000000", "0.000000",
                                            "0.000000", "0.000000", "-350.000000"}));
    EXPECT_EQ(lines[23], "6914");
    EXPECT_EQ(lines[30], "1100.000000");

    ViewingParams changed;
    changed.rotationZ = 12.25;
    changed.light2On = false;
    changed.light1Diffuse = {0.1f, 0.2f, 0.3f};
    changed.polygonMode = 6913;
    changed.frustumFar = 900;
    ViewingParams reader;
    // Set on the reader and not on the written view, so the comparison shows whose mode survives
    // the parse.
    reader.shadeModel = 7424;
    QString why;
    ASSERT_TRUE(parseVwpText(vwpFileText(changed), reader, why));
    ViewingParams expected = changed;
    expected.polygonMode = 6914;  // the reader keeps its own modes
    expected.shadeModel = 7424;
    EXPECT_EQ(reader, expected);

    // An older file starts with the first number.
    ViewingParams legacy;
    // Drops the version line and the blank line after it, so the text begins with the rotation.
    ASSERT_TRUE(parseVwpText(vwpFileText(changed).section('\n', 2), legacy, why));
    EXPECT_DOUBLE_EQ(legacy.rotationZ, 12.25);
}

TEST(VwpFile, WrittenTextReadsBackToTheSameText)
{
    // Values below the sixth decimal, of either sign, in double and float
    // fields, and values at the ends of single precision.
    ViewingParams edge;
    // With six decimals this rounds to zero and would print as -0.000000; the writer is expected
    // to leave the sign out.
    edge.rotationX = -1e-7;
    edge.translationY = -4.9e-7;
    edge.light1Diffuse = {-1e-7f, 1e-7f, -0.0f};
    edge.light2Position = {3.0973706e18f, -3.4e38f, -5e-7f};
    edge.perspectiveFoV = -0.0000004f;
    const QString text = vwpFileText(edge);
    EXPECT_FALSE(text.contains("-0.000000\n")) << qPrintable(text);
    ViewingParams back;
    QString why;
    ASSERT_TRUE(parseVwpText(text, back, why)) << qPrintable(why);
    // The texts are compared and not the structs: values such as 1e-7 are rounded to 0 in the
    // file, so back differs from edge, but a second writing must change nothing more.
    EXPECT_EQ(vwpFileText(back), text);
    EXPECT_EQ(back.light2Position[1], -3.4e38f);
}

TEST(VwpFile, RefusalsLeaveTheViewAndDistancesAreClamped)
{
    const QString good = vwpFileText(ViewingParams{});
    // Each text is a good one with a single flaw. The integer lies outside 32 bits, and 1e300 is a
    // valid double that does not fit a float field.
    const struct
    {
        const char* name;
        QString text;
    } refused[] = {
        {"empty", ""},
        {"short", good.left(good.size() / 2)},
        {"word", QString(good).replace("-35.000000", "left")},
        {"not finite", QString(good).replace("-35.000000", "nan")},
        {"integer out of range", QString(good).replace("-350.000000\n1\n", "-350.000000\n-200000000000\n")},
        {"beyond single precision", QString(good).replace("30.000000", "1e300")},
    };
    for (const auto& c : refused) {
        ViewingParams view;
        view.rotationX = 5;
        QString why;
        EXPECT_FALSE(parseVwpText(c.text, view, why)) << c.name;
        // The first value in the file is this rotation, 187 by default. In the case with a word in
        // second place it has been read before the flaw is met, so the kept 5 shows that nothing
        // is stored until the whole text is accepted.
        EXPECT_DOUBLE_EQ(view.rotationX, 5) << c.name;
        EXPECT_FALSE(why.isEmpty());
    }
    ViewingParams near;
    near.frustumNear = 0.2f;
    near.frustumFar = 0.5f;
    ViewingParams read;
    QString why;
    ASSERT_TRUE(parseVwpText(vwpFileText(near), read, why));
    // Both distances are raised, 0.2 to 1 and 0.5 to 2, so the far plane remains behind the near
    // one.
    EXPECT_EQ(read.frustumNear, 1.0f);
    EXPECT_EQ(read.frustumFar, 2.0f);
}

TEST(VwpFile, ViewpointDialogRoundsHalfAwayFromZero)
{
    const struct
    {
        double angle, expected;
    } cases[] = {{187.6, 188}, {-35.0, -35}, {-35.5, -36}, {0.5, 1}, {400, 40}, {-400, -40}, {359.5, 0}};
    // Rounding comes before the reduction to one turn: 359.5 becomes 360 and then 0. The reduction
    // keeps the sign, so -400 gives -40 and not 320.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(wholeDegreesBelowOneTurn(c.angle), c.expected) << c.angle;
    ViewingParams view;
    view.translationZ = -350.4;
    view.translationX = 2.5;
    // The sliders name their axes differently from the view. Slider x shows the view's z with its
    // sign turned, -350.4 giving 350; slider y shows the view's x, 2.5 giving 3. The rotations
    // shift alike: slider y takes 187 from rotationX and slider z takes -35 from rotationY.
    const ViewpointSliders s = viewpointSlidersFor(view);
    EXPECT_EQ(s.translationX, 350);
    EXPECT_EQ(s.translationY, 3);
    EXPECT_EQ(s.rotationY, 187);
    EXPECT_EQ(s.rotationZ, -35);
    EXPECT_DOUBLE_EQ(view.rotationY, -35);
}

}  // namespace
