// The dipole tables of a scene: reads need a current mesh, Cancel's copy in a
// byte array restores an edited table, writes without a mesh are refused, and
// the slices move to the active dipole.

#include "emeg/dipole_tables.h"
#include "tests/support/asked_mesh_drop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Test records differ in position and flags alone. The fixed orientation (0.6, 0.8, 0) has length
// 1, and the restore check further down relies on these two numbers.
DipoleRecord dipole(float x, float y, float z, int flags)
{
    DipoleRecord d;
    d.position = C3dVector(x, y, z);
    d.orientation = C3dVector(0.6f, 0.8f, 0.f);
    d.flags = flags;
    d.size = 3.f;
    d.name = "d";
    return d;
}

TEST(DipoleTables, ByteArrayCopyRestoresAndWritesNeedAMesh)
{
    SurfaceScene scene;
    DipoleTables& t = DipoleTables::of(scene);
    // Asking twice for one scene must give the same object, or edits made through t would miss the
    // tables other callers get.
    EXPECT_EQ(&DipoleTables::of(scene), &t);
    t.dipoles = {dipole(1, 2, 3, 0), dipole(4, 5, 6, kDipoleActiveFlag)};
    EXPECT_EQ(t.activeDipole(), 1);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString why;
    QByteArray copy;
    EXPECT_FALSE(t.write(DipoleFileKind::Dipoles, dir.filePath("a.dpl"), nullptr, why));
    EXPECT_TRUE(why.startsWith("INFO - There is no mesh")) << why.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("a.dpl")));
    EXPECT_FALSE(t.write(DipoleFileKind::Dipoles, {}, &copy, why));
    // Reading fails quietly here: the "INFO" text from the first refusal must be gone from why,
    // and both records must still be in the table.
    EXPECT_EQ(t.read(DipoleFileKind::Dipoles, {}, &copy, why), DipoleFileRead::Failed);
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(t.dipoles.size(), 2u);

    ASSERT_TRUE(scene.createSurface("1280", 50.f, 128.f, 128.f, 128.f, false));
    ASSERT_NE(scene.current(), nullptr);
    ASSERT_TRUE(t.write(DipoleFileKind::Dipoles, {}, &copy, why)) << why.toStdString();
    // A dialog edit, then Cancel.
    t.dipoles[1].orientation = C3dVector(1, 1, 0);
    // The extra record tells replacing from merging: after the read the table must be back from
    // three records to the two that were saved.
    t.dipoles.push_back(dipole(0, 0, 0, 0));
    ASSERT_EQ(t.read(DipoleFileKind::Dipoles, {}, &copy, why), DipoleFileRead::Read) << why.toStdString();
    ASSERT_EQ(t.dipoles.size(), 2u);
    EXPECT_FLOAT_EQ(t.dipoles[1].orientation.x, 0.6f);
    EXPECT_FLOAT_EQ(t.dipoles[1].orientation.y, 0.8f);
    EXPECT_EQ(t.dipoles[1].nearestVertex, -1);   // a mesh without folded coordinates

    // The same round trip with the other table, this time through a file. The table is emptied in
    // between, so the record found afterwards can only have come from disk.
    t.unfoldingVectors = {dipole(7, 8, 9, 0)};
    ASSERT_TRUE(t.write(DipoleFileKind::UnfoldingVectors, dir.filePath("v.uvc"), nullptr, why)) << why.toStdString();
    t.removeUnfoldingVectors();
    ASSERT_EQ(t.read(DipoleFileKind::UnfoldingVectors, dir.filePath("v.uvc"), nullptr, why), DipoleFileRead::Read);
    ASSERT_EQ(t.unfoldingVectors.size(), 1u);
    EXPECT_EQ(t.unfoldingVectors[0].position.z, 9.f);

    // nearestVertex is an index into a mesh. Once the meshes are gone it would point at nothing,
    // so it has to fall back to -1 while the dipole itself stays.
    t.dipoles[0].nearestVertex = 3;
    deleteAllMeshesAsked(scene);
    EXPECT_EQ(t.dipoles[0].nearestVertex, -1);

    t.headCoordinateSystemDefined = true;
    t.removeDipoles();
    EXPECT_TRUE(t.dipoles.empty());
    EXPECT_FALSE(t.headCoordinateSystemDefined);
}

TEST(DipoleTables, SlicesMoveToTheActiveDipole)
{
    enum Shown { None, Tra, Sag, Cor };
    const struct {
        const char* label;
        Shown shown;
        C3dVector position;   // mesh-centred; the centre is 100, 100, 100
        // plane is 1 for sagittal, 2 for coronal and 3 for transversal. A side of -1 means that no
        // cut side is checked.
        int plane, slicePos, side;
        double rotX, rotY;
    } cases[] = {
        {"transversal at y", Tra, {0.f, 27.5f, 0.f}, 3, 128, -1, -90, 90},
        {"none shown: transversal", None, {0.f, -1.f, 0.f}, 3, 99, -1, -90, 90},
        {"sagittal at z, low side", Sag, {0.f, 0.f, 27.f}, 1, 127, 1, 180, 180},
        {"sagittal at z, high side", Sag, {0.f, 0.f, 27.5f}, 1, 128, 0, 180, 0},
        {"coronal at x, low side", Cor, {26.6f, 0.f, 0.f}, 2, 127, 1, -180, -90},
        {"coronal at x, high side", Cor, {28.f, 0.f, 0.f}, 2, 128, 0, -180, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SurfaceMesh mesh;
        mesh.centerX = mesh.centerY = mesh.centerZ = 100.f;
        mesh.traSliceShown = c.shown == Tra;
        mesh.sagSliceShown = c.shown == Sag;
        mesh.corSliceShown = c.shown == Cor;
        ViewingParams view;
        // Two records are active, and the first of them in table order has to win. Its extra flag
        // bit 1 must not hide the active bit.
        const std::vector<DipoleRecord> dipoles{dipole(50, 50, 50, 0),
                                                dipole(c.position.x, c.position.y, c.position.z, kDipoleActiveFlag | 1),
                                                dipole(0, 0, 0, kDipoleActiveFlag)};
        const DipoleSlicePlacement p = placeSlicesAtActiveDipole(mesh, dipoles, true, view);
        ASSERT_TRUE(p.placed);
        EXPECT_EQ(mesh.activeSlicePlane, c.plane);
        const int pos = c.plane == 3 ? mesh.traSlicePos : c.plane == 1 ? mesh.sagSlicePos : mesh.corSlicePos;
        EXPECT_EQ(pos, c.slicePos);
        // The side flips between slices 127 and 128. For the sagittal plane, z = 27 gives 127 and
        // side 1, while z = 27.5 gives 127.5, rounded up to 128, and side 0.
        if (c.side >= 0) {
            EXPECT_EQ(c.plane == 1 ? mesh.sagCutSide : mesh.corCutSide, c.side);
        }
        // With no slice shown at first, the transversal one is used and must be switched on by the
        // call.
        if (c.plane == 3) {
            EXPECT_TRUE(mesh.traSliceShown);
        }
        EXPECT_TRUE(mesh.slicingOn);
        EXPECT_EQ(view.rotationX, c.rotX);
        EXPECT_EQ(view.rotationY, c.rotY);
        EXPECT_EQ(view.rotationZ, 0);
        EXPECT_EQ(view.translationZ, -500);
        // The cross takes all three coordinates, whichever plane moved, with halves rounded up:
        // 100 + 27.5 + 0.5 gives 128.
        EXPECT_EQ(p.cross[0], int(std::floor(100 + c.position.x + 0.5f)));
        EXPECT_EQ(p.cross[1], int(std::floor(100 + c.position.y + 0.5f)));
        EXPECT_EQ(p.cross[2], int(std::floor(100 + c.position.z + 0.5f)));
    }

    SurfaceMesh mesh;
    ViewingParams view;
    const ViewingParams before = view;
    EXPECT_FALSE(placeSlicesAtActiveDipole(mesh, {dipole(1, 1, 1, 1)}, true, view).placed);   // none active
    mesh.linkedMeshOn = true;
    mesh.linkedX = {0.f};
    // An active dipole is not enough while a linked mesh is on and has coordinates. Both refusals
    // must leave the view and the mesh's slicing flag untouched.
    EXPECT_FALSE(placeSlicesAtActiveDipole(mesh, {dipole(1, 1, 1, kDipoleActiveFlag)}, true, view).placed);
    EXPECT_EQ(view, before);
    EXPECT_FALSE(mesh.slicingOn);
    // Without the setting the viewpoint stays.
    mesh.linkedMeshOn = false;
    EXPECT_TRUE(placeSlicesAtActiveDipole(mesh, {dipole(1, 1, 1, kDipoleActiveFlag)}, false, view).placed);
    EXPECT_EQ(view, before);
}

}  // namespace
