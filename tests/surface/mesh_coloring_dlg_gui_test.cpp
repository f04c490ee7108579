// The mesh colouring dialog offscreen, its controls found by object name:
// gradual curvature maps, smoothing without maps, resets and the undo copy.

#include "surface/maps/mesh_coloring_dlg.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/sphere_mesh.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

struct ColoringDlgFixture : ::testing::Test {
    SurfaceScene scene;
    SurfaceMapService maps{scene};
    int rebuilds = 0;

    void SetUp() override
    {
        SurfaceMesh built;
        QString why;
        ASSERT_TRUE(buildSphereMesh(3, 30.0f, 0, 0, 0, built, why));
        ASSERT_TRUE(scene.placeBuiltMesh(std::move(built), false));
        maps.rebuildCurrentMesh = [this] { ++rebuilds; };
    }
    template <class T>
    T* child(QWidget& dlg, const char* name)
    {
        T* w = dlg.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

}  // namespace

TEST_F(ColoringDlgFixture, GradualCurvatureSmoothResetAndUndo)
{
    MeshColoringDlg dlg(maps, nullptr, "MeshColoringDlg");
    EXPECT_EQ(dlg.objectName(), QStringLiteral("MeshColoringDlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Mesh Surface Functions"));
    SurfaceMesh& mesh = *scene.current();

    // Smoothing the gradual way without maps changes nothing.
    child<QRadioButton>(dlg, "SurfaceMapCurvatureColorsOp")->click();
    EXPECT_FALSE(child<QRadioButton>(dlg, "TwoColorsCurvatureOp")->isChecked());
    child<QPushButton>(dlg, "SmoothCurvatureBtn")->click();
    EXPECT_EQ(nrOfSurfaceMaps(mesh), 0);
    EXPECT_EQ(rebuilds, 0);

    // Each press adds a curvature map and shows only the new one.
    child<QPushButton>(dlg, "CurvatureBtn")->click();
    ASSERT_EQ(nrOfSurfaceMaps(mesh), 1);
    EXPECT_EQ(surfaceMapsOf(mesh)->maps[0].smpMapName, QStringLiteral("Curvature"));
    EXPECT_EQ(surfaceMapsOf(mesh)->smpShownMaps, std::vector<int>{0});
    child<QPushButton>(dlg, "CurvatureBtn")->click();
    ASSERT_EQ(nrOfSurfaceMaps(mesh), 2);
    EXPECT_EQ(surfaceMapsOf(mesh)->smpShownMaps, std::vector<int>{1});
    EXPECT_TRUE(child<QPushButton>(dlg, "UndoBtn")->isEnabled());
    const std::vector<float> before = surfaceMapsOf(mesh)->maps[1].smpData;
    child<QPushButton>(dlg, "SmoothCurvatureBtn")->click();
    EXPECT_NE(surfaceMapsOf(mesh)->maps[1].smpData, before);

    // Reset overwrites the undo copy with its result.
    child<QPushButton>(dlg, "SetUndoBtn")->click();
    child<QPushButton>(dlg, "ResetColorsBtn")->click();
    const std::vector<int> reset = mesh.colorCodes;
    mesh.colorCodes.assign(mesh.colorCodes.size(), 5);
    child<QPushButton>(dlg, "UndoBtn")->click();
    EXPECT_EQ(mesh.colorCodes, reset);

    // Two colours: curvature colours from the mesh's normals.
    child<QRadioButton>(dlg, "TwoColorsCurvatureOp")->click();
    EXPECT_FALSE(child<QRadioButton>(dlg, "SurfaceMapCurvatureColorsOp")->isChecked());
    const int count = rebuilds;
    child<QPushButton>(dlg, "CurvatureBtn")->click();
    EXPECT_EQ(rebuilds, count + 1);
    EXPECT_EQ(nrOfSurfaceMaps(mesh), 2);
}
