// Interaction with the 3D view drawn by Mesa under xvfb: a click on a
// vertex's projected pixel picks that vertex (shaded, wireframe, transparent
// and turned meshes), the background picks nothing, picks move the volume's
// cross and cut the mesh; a texture slice and a map colour bar read back.
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "plots/time_course_plot_dlg.h"
#include "surface/maps/dialogs/mesh_time_course_windows.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/patches/mesh_patches.h"
#include "surface/scene/scene_planner.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/surface/projected_vertex.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

#define SKIP_WITHOUT_GL()                                    \
    do {                                                     \
        if (!CXZNOpenGLView::openGLSupported())              \
            GTEST_SKIP() << "no OpenGL display (xvfb-run)"; \
    } while (false)

// Holds one shown 800 x 600 view and, where a test needs it, a volume document. Tests either write
// the mouse position into the render state and ask for a pick, or send real Qt mouse and key
// events to the widget.
class InteractionFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_GL();
        g_MeshMirrorPolicy = 0;
        view = std::make_unique<CXZNOpenGLView>();
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        // Without the axes indicator the background holds nothing but the scene, so a point such
        // as (20, 20) is empty.
        view->scene().view.axesMode = 0;
    }
    void TearDown() override
    {
        // The view goes first because it was given a plain pointer to the document.
        view.reset();
        doc.reset();
        g_MeshMirrorPolicy = 2;
        resetInputFlags();
    }
    // Makes a sphere around (128, 128, 128) the sole mesh of the scene and returns a reference to
    // slot 0. A later call refills the same slot, so changes made to the earlier sphere, such as
    // its render mode, are lost.
    SurfaceMesh& putSphere(float radius = 60)
    {
        SurfaceMesh m;
        QString why;
        EXPECT_TRUE(buildSphereMesh(5, radius, 128, 128, 128, m, why));
        m.centerX = m.centerY = m.centerZ = 128;
        m.visible = true;
        SurfaceScene& s = view->scene();
        deleteAllMeshesAsked(s);
        s.meshes[0] = std::move(m);
        s.meshCount = 1;
        s.currentMesh = 0;
        return s.meshes[0];
    }
    // The window pixel (y down) where vertex v is drawn, and its depth.
    std::array<double, 3> projected(const SurfaceMesh& m, int v) { return projectedVertex(view->scene(), m, v); }
    // A vertex facing the viewer near the middle of the picture.
    int frontVertex(const SurfaceMesh& m, double dx = 0) { return frontVertexNear(view->scene(), m, 400 + dx, 300); }
    // Picks at a projected point without a mouse event. The position is cut to whole pixels, so
    // (412.7, 300.2) becomes (412, 300), the pixel that contains the point; the depth in p[2] is
    // not used.
    int pickAt(const std::array<double, 3>& p)
    {
        view->scene().render.lastMouseX = int(p[0]);
        view->scene().render.lastMouseY = int(p[1]);
        return view->getSelectedVertexUsingUnprojection();
    }

    RecordingFeedback feedback;
    std::unique_ptr<CerebrixZnDoc> doc;
    std::unique_ptr<CXZNOpenGLView> view;
};

// Projects a known vertex to its pixel and picks at that pixel, so the pick has to invert the
// whole projection to arrive at the same vertex.
TEST_F(InteractionFixture, ClickOnAProjectedVertexPicksIt)
{
    for (int mode : {1, 2, 101, 102}) {
        SurfaceMesh& m = putSphere();
        m.renderMode = mode;
        view->refreshWindow();
        // The target lies about 30 pixels right of the middle, so a pick that simply returned the
        // centre would fail.
        const int v = frontVertex(m, 30);
        EXPECT_EQ(pickAt(projected(m, v)), v) << "render mode " << mode;
        EXPECT_EQ(m.renderMode, mode);   // restored after the read-back
    }
    // A turned mesh: the point is turned back before the nearest vertex is sought.
    SurfaceMesh& m = putSphere();
    m.meshRotationY = 60;
    m.meshRotationX = 25;
    // Move the centre off the sphere's own centre so that the rotation matters.
    for (auto* a : {&m.vertexX})
        for (float& x : *a)
            x += 15;
    // The coordinates were changed directly in the mesh, so the view is refreshed before the pick.
    view->refreshWindow();
    const int v = frontVertex(m, -40);
    EXPECT_EQ(pickAt(projected(m, v)), v);
    // The background picks nothing and says so.
    EXPECT_EQ(pickAt({20, 20, 0}), -1);
    EXPECT_TRUE(feedback.statusTexts.contains(QStringLiteral(" No surface hit by mouse selection!")));
}

// Both spheres share a centre, and the larger one stands second in the table. Its front is 30
// units nearer to the viewer, so a click in the middle must choose slot 1 although slot 0 is
// current.
TEST_F(InteractionFixture, MeshSelectionPicksTheNearerMesh)
{
    SurfaceMesh& inner = putSphere(30);
    SurfaceMesh outer;
    QString why;
    ASSERT_TRUE(buildSphereMesh(4, 60, 128, 128, 128, outer, why));
    outer.centerX = outer.centerY = outer.centerZ = 128;
    outer.visible = true;
    (void)inner;
    SurfaceScene& s = view->scene();
    // The second mesh is added after putSphere, which would have deleted it.
    s.meshes[1] = std::move(outer);
    s.meshCount = 2;
    s.currentMesh = 0;
    view->slotSelectMeshMode();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_EQ(s.currentMesh, 1);
    // The text counts meshes from 1, so slot 1 is reported as mesh 2.
    EXPECT_TRUE(feedback.statusTexts.contains(QStringLiteral(" Selected mesh: 2.")));
    // The mode lasts for one click, which is why it is switched on again before the second one.
    EXPECT_FALSE(s.render.meshSelectionMode);
    // A click beside both leaves the current mesh.
    view->slotSelectMeshMode();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(s.currentMesh, 1);
    EXPECT_EQ(feedback.statusTexts.last(), QStringLiteral(" No surface hit by mouse selection!"));
}

// The same vertex is clicked in two modes: selecting reports it and moves the volume's cross,
// cutting colours it and reports nothing. A fill then has to spread over the rest of the mesh.
TEST_F(InteractionFixture, PolygonClicksMoveTheCrossAndCutClicksColour)
{
    doc = std::make_unique<CerebrixZnDoc>();
    doc->ResolutionX = doc->ResolutionY = doc->DimZ = 256;
    doc->VoxelSizeX = doc->VoxelSizeY = doc->VoxelSizeZ = 1;
    view->setAssociatedDoc(doc.get(), nullptr);
    SurfaceMesh& m = putSphere();
    view->refreshWindow();
    const int v = frontVertex(m);
    const auto p = projected(m, v);
    // The spy must exist before the click, since it records the signals sent from then on.
    QSignalSpy picked(view.get(), &CXZNOpenGLView::vertexPicked);
    view->slotSelectPolygonMode();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(int(p[0]), int(p[1])));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 0);
    EXPECT_EQ(picked.at(0).at(1).toInt(), v);
    // The cross goes to the nearest whole voxel: adding 0.5 and cutting off turns 127.6 into 128.
    // This rounds correctly for coordinates from 0 up.
    EXPECT_EQ(doc->CrossX, float(int(m.vertexX[size_t(v)] + 0.5f)));
    EXPECT_EQ(doc->CrossZ, float(int(m.vertexZ[size_t(v)] + 0.5f)));
    EXPECT_TRUE(feedback.statusTexts.last().startsWith(QStringLiteral(" Vertex: %1 ").arg(v)));
    // Cutting mode: the clicked vertex takes the paint colour, no report.
    view->slotCutMeshMode();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(int(p[0]), int(p[1])));
    EXPECT_EQ(m.colorCodes[size_t(v)], 10000);
    // Still the one signal from the first click.
    EXPECT_EQ(picked.count(), 1);
    // A fill from a vertex beside the mark covers the sphere except the mark's colour.
    view->slotFillColorMode();
    view->editState().paintColorIndex = 2;
    const auto q = projected(m, frontVertex(m, 60));
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(int(q[0]), int(q[1])));
    int filled = 0;
    for (int c : m.colorCodes)
        filled += c == 10004;
    // The cut vertex keeps its own colour, so the count cannot reach the full number of vertices;
    // one more may be missing.
    EXPECT_GE(filled, m.nrOfVertices - 2);
}

TEST_F(InteractionFixture, MouseDragsAndArrowKeysTurnTheScene)
{
    putSphere();
    ViewingParams& v = view->scene().view;
    v.rotationX = 0;
    v.rotationY = 0;
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    // The event is built by hand to describe a move during a drag: no button caused it, but the
    // left one is held down.
    QMouseEvent move(QEvent::MouseMove, QPointF(420, 310), view->mapToGlobal(QPointF(420, 310)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(420, 310));
    EXPECT_DOUBLE_EQ(v.rotationX, 10);
    // The drag went 20 pixels right and 10 down. Each pixel turns the scene by 1, sideways
    // movement around y with the sign reversed, downward movement around x.
    EXPECT_DOUBLE_EQ(v.rotationY, -20);
    QTest::keyClick(view.get(), Qt::Key_Left);
    // The left arrow adds 5 to the y rotation, from -20 to -15.
    EXPECT_DOUBLE_EQ(v.rotationY, -15);
    const double tz = v.translationZ;
    QTest::mousePress(view.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(400, 300));
    QMouseEvent zoom(QEvent::MouseMove, QPointF(400, 310), view->mapToGlobal(QPointF(400, 310)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &zoom);
    QTest::mouseRelease(view.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(400, 310));
    // With the middle button, 10 pixels down add 10 to the z translation.
    EXPECT_DOUBLE_EQ(v.translationZ, tz + 10);
}

// Draws one slice of a 64 x 64 x 64 volume and checks both its brightness and its size on the
// screen. Since values of 5 are too dark to be drawn, the first 16 voxels of each row of 64 should
// be missing from the picture.
TEST_F(InteractionFixture, TextureSliceShowsTheVolume)
{
    doc = std::make_unique<CerebrixZnDoc>();
    doc->ResolutionX = doc->ResolutionY = doc->DimZ = 64;
    doc->FramingCubeDim = 64;
    doc->VMRData.assign(size_t(64 * 64 * 64), 200);
    // The left half of every row is too dark to draw.
    for (size_t i = 0; i < doc->VMRData.size(); ++i)
        if (i % 64 < 16)
            doc->VMRData[i] = 5;
    view->setAssociatedDoc(doc.get(), nullptr);
    // Must follow setAssociatedDoc, because it takes its values from that document.
    view->initVarsFromAssociatedDoc();
    ViewingParams& v = view->scene().view;
    v.rotationX = v.rotationY = v.rotationZ = 0;
    view->scene().render.sliceLighting = false;
    view->scene().render.slices.sagSlicePos = 200;   // pulled back to the last slice, 63
    view->slotSetTextureSlicingSAG();
    const QImage img = view->snapshotImage();
    ASSERT_EQ(img.size(), QSize(800, 600));
    const auto bright = [&img](int x, int y) { return qGray(img.pixel(x, y)); };
    EXPECT_GT(bright(400, 300), 150);      // voxel value 200 in grey
    EXPECT_LT(bright(20, 20), 10);          // outside the plane
    // The plane reaches from about x = 288 to 512 on the screen and its dark quarter ends near
    // 344, so this point lies on the plane but in the part left out.
    EXPECT_LT(bright(300, 300), 10);        // voxel value 5
    // Texel rows run along x: the dark first quarter of x (the left) is left out.
    int firstLit = -1, lastLit = -1;
    for (int x = 200; x < 600; ++x)
        if (bright(x, 300) > 150) {
            lastLit = x;
            if (firstLit < 0)
                firstLit = x;
        }
    int dark = 0;
    for (int x = firstLit; x <= lastLit; ++x)
        dark += bright(x, 300) <= 150;
    ASSERT_GE(firstLit, 0);
    // The plane spans 64 units at depth 63 - 32; the drawn part is three quarters of it.
    EXPECT_EQ(view->scene().render.slices.sagSlicePos, 63);
    // The slice at 63 lies 63 - 32 = 31 units in front of the centre, so 319 from the camera.
    // There a pixel covers 2 * 319 * tan(15°) / 600, about 0.285 units, and the 48 drawn units
    // take up about 168 pixels.
    const double unitsPerPixel = 2 * (350 - 31) * std::tan(15 * M_PI / 180) / 600;
    EXPECT_NEAR((lastLit - firstLit + 1) * unitsPerPixel, 48, 2.5);
    // No dark pixel between the first and the last lit one: the drawn part has no holes.
    EXPECT_EQ(dark, 0);
    // Hiding the plane leaves the picture empty.
    view->slotShowTextureSliceSAG();
    EXPECT_LT(qGray(view->snapshotImage().pixel(400, 300)), 10);
}

// Puts a map set together by hand and hangs it on the mesh. The bar is expected although the map's
// values are all 0, since it shows the colour range and not the data.
TEST_F(InteractionFixture, ColourBarOfTheShownMap)
{
    doc = std::make_unique<CerebrixZnDoc>();
    view->setAssociatedDoc(doc.get(), nullptr);
    SurfaceMesh& m = putSphere(20);
    auto set = std::make_unique<SurfaceMapSet>();
    SurfaceMap map;
    map.smpData.assign(size_t(m.nrOfVertices), 0);
    map.smpDF1 = 100;
    map.smpColorPosMin = {255, 0, 0};
    // Red is full at both ends and green rises from 0 to 255, so the green channel tells the
    // bottom of the bar from the top.
    map.smpColorPosMax = {255, 255, 0};
    set->smpNrOfVertices = m.nrOfVertices;
    set->maps.push_back(map);
    set->smpShownMaps = {0};
    // The mesh owns the set from here on; the code below reaches it through m.surfaceMaps with a
    // cast to its real type.
    m.surfaceMaps = std::move(set);
    view->maps().smpShowNegative = false;
    QImage img = view->snapshotImage();
    // Bottom step (red) and top step (yellow) of the short bar in the upper-right square.
    const QRgb low = img.pixel(800 - 384 + 360, 384 - 66);
    // Positions are given from the left and bottom edges of the 384 pixel square: this one is
    // (776, 47) in the picture, and the low one is (776, 318). A sphere of radius 20 reaches about
    // 64 pixels from the middle and stays clear of both.
    const QRgb high = img.pixel(800 - 384 + 360, 384 - 337);
    EXPECT_GT(qRed(low), 200);
    EXPECT_LT(qGreen(low), 40);
    EXPECT_GT(qGreen(high), 200);
    // Two shown maps: no bar.
    static_cast<SurfaceMapSet*>(m.surfaceMaps.get())->maps.push_back(map);
    static_cast<SurfaceMapSet*>(m.surfaceMaps.get())->smpShownMaps = {0, 1};
    img = view->snapshotImage();
    EXPECT_LT(qRed(img.pixel(800 - 384 + 360, 384 - 66)), 20);
}

// The values are chosen so that the plotted curve reveals which vertices were averaged: at time t
// the mean must be the mean vertex number plus 1000 * t. Vertices 10 and 12 would give 2011 at t =
// 2.
TEST_F(InteractionFixture, ShowTimeCoursePlotsThePatchMeanAroundThePickedVertex)
{
    SurfaceMesh& m = putSphere();
    EXPECT_FALSE(view->timeCourseAvailable()) << "no time course yet";
    MeshTimeCourse& tc = ensureTimeCourse(m);
    tc.mtcNrOfVertices = m.nrOfVertices;
    tc.mtcNrOfTimePoints = 4;
    tc.mtcData.resize(size_t(m.nrOfVertices) * 4);
    // The time points of a vertex lie side by side: vertex 12 at t = 3 is entry 12 * 4 + 3 = 51
    // and holds 3012.
    for (int v = 0; v < m.nrOfVertices; ++v)
        for (int t = 0; t < 4; ++t)
            tc.mtcData[size_t(v) * 4 + size_t(t)] = float(v) + 1000.0f * float(t);
    ASSERT_TRUE(view->timeCourseAvailable());
    view->refreshWindow();
    const int v = frontVertex(m);
    const auto p = projected(m, v);
    view->scene().render.lastMouseX = int(p[0]);
    view->scene().render.lastMouseY = int(p[1]);
    view->showTimeCourseAtMouse();

    MeshTimeCourseService& service = view->timeCourses();
    const QList<TimeCoursePlotDlg*> windows = patchPlotWindowsOf(service, view.get()).windows();
    ASSERT_EQ(windows.size(), 1);
    const FuncPatch* patch = service.funcPatch(0);
    ASSERT_NE(patch, nullptr);
    ASSERT_FALSE(patch->vertices.empty());
    // The patch is grown around the picked vertex and must contain it.
    EXPECT_NE(std::find(patch->vertices.begin(), patch->vertices.end(), v), patch->vertices.end());
    double mean = 0;
    for (int u : patch->vertices)
        mean += u;
    mean /= double(patch->vertices.size());
    for (int t = 0; t < 4; ++t)
        EXPECT_NEAR(windows[0]->getTCValue(0, t), mean + 1000.0 * t, 1e-2) << t;
}

TEST_F(InteractionFixture, ShownPatchesCarryTheirNameLabels)
{
    SurfaceMesh& m = putSphere();
    MeshPatchesOfInterest& patches = ensurePatches(m);
    const int v = frontVertex(m);
    patches.appendPOI(QStringLiteral("V1"), {v});
    // Pure green is used because the count below accepts exactly (0, 255, 0) and leaves out shaded
    // or blended greens.
    patches.m_ColorR[0] = 0, patches.m_ColorG[0] = 255, patches.m_ColorB[0] = 0;
    const auto greenPixels = [this] {
        const QImage img = view->snapshotImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == QColor(0, 255, 0);
        return n;
    };
    // One flag for each patch: the same call with false and then true hides and shows the single
    // patch.
    showSelectedPOIs(patches, m, {false});
    view->refreshWindow();
    // Stops the test if the textures are not available, so that a count of 0 is not mistaken for a
    // hidden label.
    ASSERT_TRUE(view->scene().render.rectangleTexturesAvailable);
    EXPECT_EQ(greenPixels(), 0) << "a hidden patch has no label";
    showSelectedPOIs(patches, m, {true});
    view->refreshWindow();
    EXPECT_GT(greenPixels(), 20) << "the label's border in the patch colour";
}

}  // namespace
