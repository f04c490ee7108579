// The create-mesh and mesh transformation dialogs, driven offscreen: the
// choice builds its mesh, Cancel changes nothing, Apply keeps the dialog,
// OK applies the fields, the flip renames, TRF parameters go through the
// document's files and leave its own transformation as it was.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/create_mesh_dlg.h"
#include "surface/view/mesh_transformations_dlg.h"
#include "tests/support/when_modal_shows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets its own feedback, document and scene, built before SetUp runs. The feedback is
// not handed to a dialog: a test fills fileAnswers and the file choosers take their names from
// there. A dialog runs modally, so a test first registers a callback with whenModalShows and then
// makes the blocking call. The callback edits and clicks while the dialog is open, and ran()
// afterwards proves that its checks were executed at all.
class MeshDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A cube of 256 voxels of size 1 has its middle at 128, the centre that the created sphere
        // is checked against.
        doc.ResolutionX = doc.ResolutionY = 256;
        doc.DimZ = 256;
        doc.VoxelSizeX = doc.VoxelSizeY = doc.VoxelSizeZ = 1;
    }
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    SurfaceScene scene;
};

TEST_F(MeshDialogs, CreateMeshBuildsTheChosenSphereOrNothing)
{
    {
        // Must exist before the blocking call below. The inner scope ends this check before the
        // next dialog registers its own.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<CreateMeshDlg*>(w);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->objectName(), "CreateMeshDlg");
            // The preset 20480 and 140 differ from the 1280 and 60 set below, so the mesh checks
            // can only pass if the fields are read when the button is clicked.
            EXPECT_EQ(dlg->NrOfTrianglesCmBx->currentText(), "20480");
            EXPECT_EQ(dlg->RadiusEd->text(), "140");
            EXPECT_TRUE(dlg->UseExtendedNeighborsOp->isChecked());
            dlg->NrOfTrianglesCmBx->setCurrentText("1280");
            dlg->RadiusEd->setText("60");
            dlg->m_CreateMeshBtn->click();
        });
        EXPECT_TRUE(runCreateMeshDialog(scene, doc, true, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    ASSERT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.meshes[0].nrOfTriangles, 1280);
    const SurfaceMesh& m = scene.meshes[0];
    // Vertex 0 lies on the sphere, so its distance from (128, 128, 128) is the radius; the
    // tolerance covers float coordinates.
    EXPECT_NEAR(std::hypot(m.vertexX[0] - 128, m.vertexY[0] - 128, m.vertexZ[0] - 128), 60, 1e-3) << "the typed radius";
    EXPECT_EQ(scene.meshes[0].centerZ, 128.0f);
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) { qobject_cast<CreateMeshDlg*>(w)->m_CancelBtn->click(); });
        EXPECT_FALSE(runCreateMeshDialog(scene, doc, false, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(scene.meshes[0].nrOfTriangles, 1280) << "Cancel changes nothing";
    // Reconstruct with the box's choice.
    doc.ResolutionX = doc.ResolutionY = 8;
    doc.DimZ = 8;
    // 8 * 8 * 8 = 512 voxels, matching the resolution set just above.
    doc.VMRData.assign(512, 0);
    // The index is (z * 8 + y) * 8 + x with x running fastest, so this sets the single voxel (3,
    // 3, 3) at index 219.
    doc.VMRData[(3 * 8 + 3) * 8 + 3] = 235;
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) { qobject_cast<CreateMeshDlg*>(w)->m_ReconstructBtn->click(); });
        EXPECT_TRUE(runCreateMeshDialog(scene, doc, true, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(scene.meshes[0].surfaceType, 1);
    // One isolated voxel is a cube, and its 8 corners become the vertices.
    EXPECT_EQ(scene.meshes[0].nrOfVertices, 8);
}

TEST_F(MeshDialogs, TransformationDialogAppliesItsFields)
{
    ASSERT_TRUE(scene.createSurface("1280", 40, 128, 128, 128, false));
    // Taken before the dialog opens, because Apply already moves the vertices while it is still
    // open.
    const float x0 = scene.meshes[0].vertexX[3];
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MeshTransformationsDlg*>(w);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->OriginXEd->text(), "128");
            EXPECT_EQ(dlg->m_RealScaleSurfY->text(), "1");
            dlg->m_RealShiftSurfX->setText("5");
            dlg->ApplyBtn->click();  // the dialog stays and keeps its fields
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(dlg->m_RealShiftSurfX->text(), "5");
            // The mesh has moved by 5 through Apply. If this text were refused or read as 0, the
            // total shift would stay at 5 instead of reaching 10.
            dlg->m_RealShiftSurfX->setText("5abc");  // OK reads the leading number
            dlg->OkBtn->click();
        });
        EXPECT_TRUE(spatialTransformationOfMeshes(scene, &doc, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_NEAR(scene.meshes[0].vertexX[3], x0 + 10, 1e-3) << "Apply and OK both moved the mesh";
    // The shift moves the vertices but leaves the stored centre where it was.
    EXPECT_EQ(scene.meshes[0].centerX, 128.0f);

    // Flip: mirrored and renamed.
    scene.meshes[0].fileName = "/data/lh.srf";
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<MeshTransformationsDlg*>(w);
            // The flip takes effect at the click, so the Cancel that follows makes the call return
            // false without undoing the new name.
            dlg->FlipXAxisBtn->click();
            dlg->CancelBtn->click();
        });
        EXPECT_FALSE(spatialTransformationOfMeshes(scene, &doc, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    // The suffix goes in before the extension, and the scene's current file name follows the
    // mesh's.
    EXPECT_EQ(scene.meshes[0].fileName, "/data/lh_FlippedLR.srf");
    EXPECT_EQ(scene.currentFileName, "/data/lh_FlippedLR.srf");
}

TEST_F(MeshDialogs, TrfParametersRoundTripThroughTheDocumentsFiles)
{
    ASSERT_TRUE(scene.createSurface("1280", 40, 128, 128, 128, false));
    QTemporaryDir dir;
    // Recognisable values, none of which is typed into the dialog, so an overwrite by saving or
    // loading would show.
    doc.translationX = 7;
    doc.scaleX = 256;
    doc.orderOfRotations = "ZYX";
    // A copy by value, which later changes to the document cannot reach.
    const TrfTransformation kept = doc;
    // Answers are used up in order: saving takes the bare "surf" and adds the extension, loading
    // then takes "surf.trf".
    feedback.fileAnswers = {dir.filePath("surf"), dir.filePath("surf.trf")};
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<MeshTransformationsDlg*>(w);
            dlg->m_RealShiftSurfX->setText("1.5");
            dlg->m_RealRotSurfZ->setText("30");
            dlg->m_RealScaleSurfY->setText("2");
            dlg->SaveTRFBtn->click();
            // Clears the fields between saving and loading, so the values checked next can only
            // have come from the file.
            dlg->slotResetTransformationMatrix();
            dlg->LoadTRFBtn->click();
            // Compared as numbers, so the check does not depend on how many digits the loaded text
            // shows.
            EXPECT_EQ(dlg->m_RealShiftSurfX->text().toDouble(), 1.5);
            EXPECT_EQ(dlg->m_RealRotSurfZ->text().toDouble(), 30.0);
            EXPECT_EQ(dlg->m_RealScaleSurfY->text().toDouble(), 2.0);
            dlg->CancelBtn->click();
        });
        spatialTransformationOfMeshes(scene, &doc, nullptr);
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("surf.trf")));
    // Index 1 is the Y scale. The loaded transformation stays in the scene although the dialog
    // ends with Cancel.
    EXPECT_EQ(scene.storedTransformation.scale[1], 2.0f);
    EXPECT_EQ(doc.translationX, kept.translationX) << "the document keeps its own transformation";
    EXPECT_EQ(doc.orderOfRotations, kept.orderOfRotations);
    EXPECT_EQ(doc.scaleX, kept.scaleX);
}

}  // namespace
