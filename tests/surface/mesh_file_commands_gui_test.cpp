// The 3D window's file commands: names asked through the feedback choosers,
// extensions added, the current folder followed, cancel doing nothing; and
// the document's mesh save through its linked view.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/mesh_file_commands.h"
#include "tests/surface/mesh_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test works in a temporary folder that SetUp fills with mesh files such as v30.srf and
// v20.srf. The commands ask for names through the feedback, whose answers are used up in order;
// with none left, a chooser counts as cancelled.
class MeshFileCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        runMeshFixture({QStringLiteral("versions"), dir.path()});
        // The commands change the process-wide current folder. TearDown puts it back before the
        // temporary folder is removed, so later tests do not start in a deleted folder.
        old = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(old); }
    QString path(const QString& n) const { return dir.filePath(n); }

    QTemporaryDir dir;
    QString old;
    RecordingFeedback feedback;
    SurfaceScene scene;
};

TEST_F(MeshFileCommands, LoadAddSaveAndCancel)
{
    EXPECT_FALSE(loadMeshCommand(scene)) << "cancelled";
    // One answer each for load, add, first save and second save.
    feedback.fileAnswers = {path("v30.srf"), path("v20.srf"), path("saved"), path("kept.SRF")};
    ASSERT_TRUE(loadMeshCommand(scene));
    ASSERT_TRUE(addMeshCommand(scene));
    EXPECT_EQ(scene.meshCount, 2);
    // The added mesh starts with an undo copy equal to its colour codes.
    EXPECT_EQ(scene.meshes[1].colorCodesUndo, scene.meshes[1].colorCodes);
    CerebrixZnDoc doc;
    doc.FileName = path("anat.vmr");
    ASSERT_TRUE(saveMeshCommand(scene, &doc));
    // "saved" has no extension and gets ".srf"; a viewpoint file of the same base name is written
    // beside it.
    EXPECT_TRUE(QFileInfo::exists(path("saved.srf")));
    EXPECT_TRUE(QFileInfo::exists(path("saved.vwp")));
    // With two meshes in the scene, it is the one added last that is saved and renamed.
    EXPECT_EQ(scene.meshes[1].fileName, path("saved.srf"));
    ASSERT_TRUE(saveMeshCommand(scene, &doc));
    // An extension in capitals is accepted as it is, with no second one added.
    EXPECT_TRUE(QFileInfo::exists(path("kept.SRF")));
    EXPECT_FALSE(saveMeshCommand(scene, nullptr)) << "no document";
}

TEST_F(MeshFileCommands, ViewpointFilesAndLinkedMesh)
{
    ASSERT_TRUE(scene.loadMesh(path("v30.srf")));
    scene.view.rotationZ = 44;
    feedback.fileAnswers = {path("view"), path("view.vwp"), path("v30_nostrips.srf")};
    ASSERT_TRUE(saveViewingParamsCommand(scene));
    // Zeroed between saving and loading, so 44 can only return from the file.
    scene.view.rotationZ = 0;
    ASSERT_TRUE(loadViewingParamsCommand(scene));
    EXPECT_DOUBLE_EQ(scene.view.rotationZ, 44);
    EXPECT_EQ(loadLinkedMeshCommand(scene), path("v30_nostrips.srf"));
    EXPECT_TRUE(scene.meshes[0].linkedMeshOn);
    EXPECT_EQ(QDir::currentPath(), dir.path());
}

TEST_F(MeshFileCommands, DocumentSavesThroughItsLinkedView)
{
    ASSERT_TRUE(scene.loadMesh(path("v30.srf")));
    QObject view;
    // The lookup is shared state outside the fixture, and it refers to locals of this test.
    setSceneOfViewLookup([&](QObject* v) { return v == &view ? &scene : nullptr; });
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.Has3DView = true;
    doc.Linked3DView = &view;
    // The view is linked and the name is valid, so only the document type can be the reason for
    // refusing.
    EXPECT_FALSE(doc.saveMesh(path("doc.srf"))) << "only anatomical documents";
    doc.TypeExtension = QStringLiteral(".vmr");
    EXPECT_FALSE(doc.saveMesh(QString()));
    ASSERT_TRUE(doc.saveMesh(path("doc.srf")));
    EXPECT_EQ(scene.meshes[0].fileName, path("doc.srf"));
    // Without the lookup the view leads to no scene. Clearing it also keeps references to these
    // locals from outliving the test.
    setSceneOfViewLookup({});
    EXPECT_FALSE(doc.saveMesh(path("other.srf")));

    // The mesh drawn into the volume: corners of intact triangles only.
    doc.ResolutionX = doc.ResolutionY = 32;
    doc.DimZ = 32;
    doc.VMRData.assign(32 * 32 * 32, 0);
    doc.VoxelSizeX = doc.VoxelSizeY = doc.VoxelSizeZ = 1;
    doc.OffsetX = doc.OffsetY = doc.OffsetZ = -16;  // index = mesh - offset: the centre 0 lies at 16
    scene.projectMeshIntoVMR(doc);
    // x = 10 + 16 = 26 and y = z = 16, so the index is (16 * 32 + 16) * 32 + 26 = 16922.
    EXPECT_EQ(doc.VMRData[(16 * 32 + 16) * 32 + 26], 235) << "vertex (10, 0, 0)";
    EXPECT_EQ(doc.VMRData[(26 * 32 + 16) * 32 + 16], 0) << "vertex (0, 0, 10) is deleted";
}

}  // namespace
