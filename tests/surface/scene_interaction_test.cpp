// The GL-free half of 3D view interaction: the input state machine (modes,
// camera mapping, keys, snapping, the 200 ms right-button rule), picking
// (hit records, fill, cut lines, cross, unprojection), and the overlays (axes,
// Talairach grid, map legend against scipy, labels, slice texels).
#include "foundation/3dmath/c3d_matrix.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/scene/scene_input.h"
#include "surface/scene/scene_overlays.h"
#include "surface/scene/scene_picking.h"
#include "surface/scene/surface_globals.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/python_reference.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace {

// ---- Input ----

TEST(SceneInputTest, ArrowSnappingTable)
{
    // Snapping goes to the multiple of 5 on the side of zero, not to the nearest one: -7.6 gives
    // -5 although -10 is closer. 15.3, only 0.3 past a multiple, stays as it is.
    struct Case { double angle; double expected; };
    for (const Case c : {Case{-177, -175}, Case{2.3, 0}, Case{7.4, 5}, Case{15.3, 15.3}, Case{-7.6, -5}, Case{10, 10}})
        EXPECT_DOUBLE_EQ(snapAngle(c.angle, 5), c.expected) << c.angle;

    SurfaceScene scene;
    SceneInput input(scene);
    InputFlags f;
    // Left adds 5 degrees. 178 + 5 = 183 crosses 180, so 360 is taken off before the snapping,
    // which then works on -177.
    scene.view.rotationY = 178;
    input.keyPress(Qt::Key_Left, f);   // 183 -> -177 -> -175
    EXPECT_DOUBLE_EQ(scene.view.rotationY, -175);
    // Right subtracts the step: 7.3 - 5 = 2.3, which snaps to 0.
    scene.view.rotationY = 7.3;
    input.keyPress(Qt::Key_Right, f);
    EXPECT_DOUBLE_EQ(scene.view.rotationY, 0);
    scene.view.rotationX = 12.4;
    // Up turns about x, 12.4 - 5 = 7.4 and so 5, and also sets the z rotation back to 0; the 30 is
    // there to show that.
    scene.view.rotationZ = 30;
    input.keyPress(Qt::Key_Up, f);
    EXPECT_DOUBLE_EQ(scene.view.rotationX, 5);
    EXPECT_DOUBLE_EQ(scene.view.rotationZ, 0);
    // 10.3 + 5 = 15.3 is the angle from the table above that is left unsnapped, hence the
    // comparison with a tolerance.
    scene.view.rotationX = 10.3;
    input.keyPress(Qt::Key_Down, f);
    EXPECT_NEAR(scene.view.rotationX, 15.3, 1e-9);
    // Ctrl+Shift+Up steps the patch mark opacity instead.
    f.ctrl = f.shift = true;
    // Starting just below the top shows that the opacity step is cut off at 1.0. The unchanged
    // rotationX afterwards shows that the key did not turn the view as well.
    scene.render.patchMarkOpacity = 0.95f;
    input.keyPress(Qt::Key_Up, f);
    EXPECT_FLOAT_EQ(scene.render.patchMarkOpacity, 1.0f);
    EXPECT_NEAR(scene.view.rotationX, 15.3, 1e-9);
}

TEST(SceneInputTest, NavigationByButtonsModifiersAndStyle)
{
    struct Case { bool l, r, shift, ctrl; Navigation newStyle, oldStyle; };
    using N = Navigation;
    // In the new style both buttons together zoom under the modifiers listed, and left with Ctrl
    // alone navigates nowhere. In the old style Shift swaps panning and rotating, and the right
    // button alone does nothing.
    const Case cases[] = {
        {true, false, false, false, N::Rotate, N::Pan},
        {true, false, true, false, N::Pan, N::Rotate},
        {true, false, true, true, N::Zoom, N::Zoom},
        {true, false, false, true, N::None, N::None},
        {false, true, false, false, N::Pan, N::None},
        {false, true, true, false, N::Pan, N::None},
        {false, true, false, true, N::Pan, N::None},
        {false, true, true, true, N::Zoom, N::None},
        {true, true, false, false, N::Zoom, N::Pan},
        {true, true, true, false, N::Zoom, N::Rotate},
        {true, true, true, true, N::Zoom, N::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(navigationFor(c.l, c.r, c.shift, c.ctrl, true), c.newStyle) << c.l << c.r << c.shift << c.ctrl;
        EXPECT_EQ(navigationFor(c.l, c.r, c.shift, c.ctrl, false), c.oldStyle) << c.l << c.r << c.shift << c.ctrl;
    }
}

// Drags as the view hands them over: press, move by (dx, dy), release.
struct DragCase
{
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    bool newStyle;
    // Window pixels with y pointing down, which is why an upward camera shift has the opposite
    // sign of dy.
    int dx, dy;
    double tx, ty, tz, rx, ry;  // changes
};

TEST(SceneInputTest, DragsMoveTheCameraWithUnitGains)
{
    // One pixel is one unit or one degree. The drag (4, 6) pans by x +4 and y -6, rotates by x +6
    // and y -4, or zooms by z +6, depending on the buttons and modifiers.
    const DragCase cases[] = {
        {Qt::LeftButton, Qt::NoModifier, true, 4, 6, 0, 0, 0, 6, -4},
        {Qt::LeftButton, Qt::ShiftModifier, true, 4, 6, 4, -6, 0, 0, 0},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, true, 4, 6, 0, 0, 6, 0, 0},
        {Qt::LeftButton, Qt::ControlModifier, true, 4, 6, 0, 0, 0, 0, 0},
        {Qt::RightButton, Qt::NoModifier, true, 4, 6, 4, -6, 0, 0, 0},
        {Qt::RightButton, Qt::ControlModifier, true, 4, 6, 4, -6, 0, 0, 0},
        {Qt::MiddleButton, Qt::NoModifier, true, 0, 10, 0, 0, 10, 0, 0},
        {Qt::LeftButton, Qt::NoModifier, false, 4, 6, 4, -6, 0, 0, 0},
        {Qt::RightButton, Qt::NoModifier, false, 4, 6, 0, 0, 0, 0, 0},
        {Qt::MiddleButton, Qt::ShiftModifier, false, 4, 6, 0, 0, 0, 6, -4},
    };
    for (const DragCase& c : cases) {
        SurfaceScene scene;
        SceneInput input(scene);
        QString status;
        input.status = [&status](const QString& s) { status = s; };
        InputFlags f;
        f.newStyleNavigation = c.newStyle;
        // The camera does not have to start at zero, so the checks compare differences with this
        // copy.
        const ViewingParams before = scene.view;
        input.mousePress(100, 100, c.button, c.button, c.mods, f);
        // Ctrl+right starts no drag; the toolkit's move still arrives.
        if (!input.dragging)
            input.dragging = true, input.dragStartX = 100, input.dragStartY = 100;
        input.mouseMove(100 + c.dx, 100 + c.dy, c.button, c.mods, f);
        const ViewingParams& v = scene.view;
        SCOPED_TRACE(testing::Message() << int(c.button) << " " << int(c.mods) << " " << c.newStyle);
        EXPECT_DOUBLE_EQ(v.translationX - before.translationX, c.tx);
        EXPECT_DOUBLE_EQ(v.translationY - before.translationY, c.ty);
        EXPECT_DOUBLE_EQ(v.translationZ - before.translationZ, c.tz);
        EXPECT_DOUBLE_EQ(v.rotationX - before.rotationX, c.rx);
        EXPECT_DOUBLE_EQ(v.rotationY - before.rotationY, c.ry);
        // Ctrl+left is left out of the status check. The old-style right drag also moves nothing,
        // yet the viewpoint text is still expected there.
        if (!(c.button == Qt::LeftButton && c.mods == Qt::ControlModifier))
            EXPECT_TRUE(status.startsWith(QLatin1String(" Viewpoint: x = "))) << status.toStdString();
        input.mouseRelease(InputFlags{});
        EXPECT_FALSE(input.dragging);
    }
    // The status text: the user's x is the depth axis.
    EXPECT_EQ(viewpointStatusText(1, 2, -350, 187, -35, 0),
              QStringLiteral(" Viewpoint: x = -350.0  y =    1.0  z =    2.0    rot_x =    0.0  rot_y =  187.0  rot_z =  -35.0"));
}

TEST(SceneInputTest, ModeTableAndKeys)
{
    SurfaceScene scene;
    SceneInput input(scene);
    int meshRedraws = 0, redraws = 0;
    input.updateCurrentMesh = [&] { ++meshRedraws; };
    input.redraw = [&] { ++redraws; };
    SceneRenderState& s = scene.render;
    // Reads the five flags in one go, in the order polygon, mesh, move, cut, fill, so that each
    // check also covers the modes that must be off.
    const auto modes = [&] {
        return std::array<bool, 5>{s.polygonSelectionMode, s.meshSelectionMode, input.moveMeshMode, s.cutMeshMode,
                                   s.fillColorMode};
    };
    using M = std::array<bool, 5>;
    // Cutting and filling both keep polygon selection on and exclude each other. Calling the fill
    // mode a second time switches it off and takes polygon selection with it.
    input.cutMeshMode();
    EXPECT_EQ(modes(), (M{true, false, false, true, false}));
    input.fillColorMode();
    EXPECT_EQ(modes(), (M{true, false, false, false, true}));
    input.fillColorMode();
    EXPECT_EQ(modes(), (M{false, false, false, false, false}));
    input.selectPolygonMode();
    EXPECT_EQ(modes(), (M{true, false, false, false, false}));
    // One mesh redraw for each of the four calls so far: cut, fill, fill again and select polygon.
    EXPECT_EQ(meshRedraws, 4);
    input.selectMeshMode();
    EXPECT_EQ(modes(), (M{false, true, false, false, false}));
    EXPECT_EQ(meshRedraws, 4);   // no redraw
    InputFlags f;
    EXPECT_TRUE(input.keyPress(Qt::Key_M, f));
    EXPECT_EQ(modes(), (M{false, false, true, false, false}));
    input.cutMeshMode();
    // Set by hand after cutMeshMode() so that cutting and moving are on together; R then has to
    // clear the cut and polygon flags while this one survives.
    input.moveMeshMode = true;
    EXPECT_TRUE(input.keyPress(Qt::Key_R, f));
    EXPECT_EQ(modes(), (M{false, false, true, false, false}));   // R leaves moving alone

    // A cycles the axes mode and sets the default for new views.
    scene.view.axesMode = 2;
    // Starting at 2 takes the cycle across its wrap: 3, then 0, then 1. The default must follow at
    // each step.
    for (int expected : {3, 0, 1}) {
        input.keyPress(Qt::Key_A, f);
        EXPECT_EQ(scene.view.axesMode, expected);
        EXPECT_EQ(surfaceGlobals().showAxesAsDefault, expected);
    }
    // P twice gives the same projection.
    const bool perspective = scene.view.perspectiveProjection;
    input.keyPress(Qt::Key_P, f);
    EXPECT_NE(scene.view.perspectiveProjection, perspective);
    input.keyPress(Qt::Key_P, f);
    EXPECT_EQ(scene.view.perspectiveProjection, perspective);
    // Space is taken and does nothing; other keys are refused.
    const int before = redraws;
    EXPECT_TRUE(input.keyPress(Qt::Key_Space, f));
    EXPECT_EQ(redraws, before);
    EXPECT_FALSE(input.keyPress(Qt::Key_Q, f));
    EXPECT_FALSE(input.keyPress(Qt::Key_F5, f));
    // The A key wrote to globals shared by the whole process, so they are reset to keep later
    // tests independent.
    resetSurfaceGlobals();
}

// Planes are numbered 1 sagittal, 2 coronal and 3 transversal, with 0 for none. A key moves a
// plane only if it is both active and shown.
TEST(SceneInputTest, CuttingPlaneKeysMoveOnlyAShownActivePlane)
{
    SurfaceScene scene;
    QString why;
    ASSERT_TRUE(scene.createSurface(QStringLiteral("1280"), 50, 128, 128, 128, false));
    SurfaceMesh& m = *scene.current();
    SceneInput input(scene);
    InputFlags f;
    m.slicingOn = true;
    m.traSliceShown = true;
    m.activeSlicePlane = 3;
    input.keyPress(Qt::Key_X, f);
    EXPECT_EQ(m.traSlicePos, 127);   // -1 for the transversal plane
    // Y and Z move the transversal plane the other way from X: 127 goes up to 129 over the two
    // keys.
    input.keyPress(Qt::Key_Y, f);
    input.keyPress(Qt::Key_Z, f);
    EXPECT_EQ(m.traSlicePos, 129);
    m.activeSlicePlane = 1;          // shown? no: nothing moves
    input.keyPress(Qt::Key_X, f);
    EXPECT_EQ(m.sagSlicePos, 128);
    m.sagSliceShown = true;
    // On the sagittal plane the same X key counts upwards, from 128 to 129.
    input.keyPress(Qt::Key_X, f);
    EXPECT_EQ(m.sagSlicePos, 129);
    // Switching the cut half: the active plane, else the one shown plane.
    input.switchCuttedHalf();
    // The sagittal plane is still the active one, so it is chosen although the transversal plane
    // is shown too.
    EXPECT_EQ(m.sagCutSide, 0);
    // Leaving for navigation clears the active plane. With two planes shown there is then no
    // single candidate, so the next switch must change neither side.
    input.setNavigationMode();
    EXPECT_EQ(m.activeSlicePlane, 0);
    input.switchCuttedHalf();   // two planes shown, none active: nothing
    EXPECT_EQ(m.sagCutSide, 0);
    EXPECT_EQ(m.traCutSide, 1);
}

TEST(SceneInputTest, RightClickOpensTheMenuAfter200MsUnlessDragged)
{
    SurfaceScene scene;
    SceneInput input(scene);
    int opened = 0;
    input.openContextMenu = [&] { ++opened; };
    InputFlags f;
    // A click: the toolkit asks for the menu at the press; it opens when the timer fires.
    input.mousePress(50, 50, Qt::RightButton, Qt::RightButton, Qt::NoModifier, f);
    // The request is refused here because the press has started the timer, which opens the menu
    // later unless a drag comes first.
    EXPECT_FALSE(input.contextMenuRequested(false, f));
    input.mouseRelease(f);
    EXPECT_EQ(opened, 0);
    // Waits beyond the 200 ms while running the event loop, without which the timer could not
    // fire.
    QTest::qWait(300);
    EXPECT_EQ(opened, 1);
    // Back to idle once the menu has opened, so the next press starts afresh.
    EXPECT_EQ(input.rightButtonState, 0);
    // A right drag of any length suppresses it, until the next press.
    input.mousePress(50, 50, Qt::RightButton, Qt::RightButton, Qt::NoModifier, f);
    input.contextMenuRequested(false, f);
    // One pixel is enough to count as a drag; state 2 records it and survives the release, so the
    // timer opens nothing.
    input.mouseMove(51, 50, Qt::RightButton, Qt::NoModifier, f);
    EXPECT_EQ(input.rightButtonState, 2);
    input.mouseRelease(f);
    QTest::qWait(300);
    EXPECT_EQ(opened, 1);
    // The state is still 2, so even a late request from the toolkit is turned down.
    EXPECT_FALSE(input.contextMenuRequested(false, f));
    // With the state idle a request opens at once, unless Shift or the left button holds it back.
    input.rightButtonState = 0;
    f.shift = true;
    EXPECT_FALSE(input.contextMenuRequested(false, f));
    f.shift = false;
    // The first argument says that the left button is held, which blocks the menu just as Shift
    // does.
    EXPECT_FALSE(input.contextMenuRequested(true, f));
    EXPECT_TRUE(input.contextMenuRequested(false, f));
    EXPECT_EQ(opened, 2);
}

TEST(SceneInputTest, ControlClickSeedsFibreTrackingWhileArmedOrWithAlt)
{
    SurfaceScene scene;
    SceneInput input(scene);
    bool armed = false;
    int seeds = 0, picks = 0;
    // Captures the flag by reference, so each case can arm or disarm tracking without a new
    // SceneInput.
    input.trackingArmed = [&] { return armed; };
    input.seedFibers = [&] { ++seeds; };
    input.pickVertex = [&] { ++picks; };
    InputFlags f;
    struct Case
    {
        bool armed;
        Qt::KeyboardModifiers mods;
        int seeds;
    };
    // A seed needs Ctrl, together with either the armed state or Alt. Adding Shift to Ctrl+Alt
    // cancels it, and being armed without Ctrl is not enough.
    const Case cases[] = {
        {false, Qt::ControlModifier, 0},   // a plain Ctrl pick
        {true, Qt::ControlModifier, 1},
        {false, Qt::ControlModifier | Qt::AltModifier, 1},
        {false, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, 0},
        {true, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        armed = c.armed;
        // Cleared for each case because both counters are shared by the whole table.
        seeds = picks = 0;
        input.mousePress(10, 10, Qt::LeftButton, Qt::LeftButton, c.mods, f);
        input.mouseRelease(f);
        EXPECT_EQ(seeds, c.seeds) << int(c.mods) << " armed " << c.armed;
        // Picks are checked only where a seed is expected; the other rows make no statement about
        // them.
        if (c.seeds)
            EXPECT_EQ(picks, 0) << "a seed click picks no vertex";
    }
}

TEST(SceneInputTest, MeshMovingAndPlaneDrags)
{
    SurfaceScene scene;
    ASSERT_TRUE(scene.createSurface(QStringLiteral("1280"), 50, 128, 128, 128, false));
    SurfaceMesh& m = *scene.current();
    SceneInput input(scene);
    InputFlags f;
    input.moveMeshMode = true;
    input.mousePress(10, 10, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, f);
    // Each move counts from the previous mouse position, not from the press. Here (10, 10) to (13,
    // 15) adds 3 and 5 to the centre at 128.
    input.mouseMove(13, 15, Qt::LeftButton, Qt::NoModifier, f);
    EXPECT_FLOAT_EQ(m.centerX, 131);
    EXPECT_FLOAT_EQ(m.centerY, 133);
    // The step is now (2, 1): with Shift, dy turns the mesh about x and dx about y, and the centre
    // stays.
    input.mouseMove(15, 16, Qt::LeftButton, Qt::ShiftModifier, f);
    EXPECT_FLOAT_EQ(m.meshRotationX, 1);
    EXPECT_FLOAT_EQ(m.meshRotationY, 2);
    // The step is (3, 4): with Shift and Ctrl, dx turns about z and dy moves the centre along z,
    // from 128 to 132.
    input.mouseMove(18, 20, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, f);
    EXPECT_FLOAT_EQ(m.meshRotationZ, 3);
    EXPECT_FLOAT_EQ(m.centerZ, 132);
    // Moving has to be off, so that the drag, which was never released, now reaches the cutting
    // plane instead of the mesh.
    input.moveMeshMode = false;
    // Alt+left moves the active plane: dx / 3 across, -dy along.
    m.slicingOn = m.corSliceShown = true;
    m.activeSlicePlane = 2;
    // The step is (9, 1): 9 / 3 = 3 takes the plane from 128 to 131, and the single pixel down
    // changes nothing.
    input.mouseMove(27, 21, Qt::LeftButton, Qt::AltModifier, f);
    EXPECT_EQ(m.corSlicePos, 131);
    // The step is (0, 5): downward movement lowers the position by the full 5, from 131 to 126.
    input.mouseMove(27, 26, Qt::LeftButton, Qt::AltModifier, f);
    EXPECT_EQ(m.corSlicePos, 126);
}

// ---- Picking ----

TEST(ScenePickingTest, HitRecords)
{
    // count, min, max, names...
    const std::uint32_t nameless[] = {0, 5, 9, 2, 900, 950, 7, 1, 1, 800, 810, 3};
    // The arguments are the buffer, its length in words and the number of hits. The first record
    // is nearest with depth 5 but carries no name, so it is skipped; of the other two, 800 beats
    // 900 and gives name 3.
    EXPECT_EQ(nearestHitName(nameless, 12, 3), 3);
    const std::uint32_t equal[] = {1, 100, 200, 4, 1, 100, 150, 9};
    EXPECT_EQ(nearestHitName(equal, 8, 2), 4);   // the earlier one on equal depths
    const std::uint32_t deep[] = {1, 0xFFFFFFF0u, 0xFFFFFFFFu, 1, 1, 0x80000000u, 0x90000000u, 2};
    EXPECT_EQ(nearestHitName(deep, 8, 2), 2);    // depths compare unsigned
    EXPECT_EQ(nearestHitName(equal, 8, -1), -1); // overflow
    EXPECT_EQ(nearestHitName(equal, 8, 0), -1);
    const std::uint32_t onlyNameless[] = {0, 1, 2};
    EXPECT_EQ(nearestHitName(onlyNameless, 3, 1), -1);
    // The second record claims 40 names although the buffer ends after its depths. Its minimum of
    // 1 would beat the 5 of the first record, so it must be dropped and not compared.
    const std::uint32_t truncated[] = {1, 5, 6, 8, 40, 1, 2};
    EXPECT_EQ(nearestHitName(truncated, 7, 2), 8);   // a record running past the buffer ends the reading
}

// Gives the picking tests a sphere mesh around (128, 128, 128). It is built anew on each call, so
// a test can recolour its copy freely.
SurfaceMesh icosphere(int level = 3)
{
    SurfaceMesh m;
    QString why;
    // EXPECT and not ASSERT, because the fatal checks of gtest can only be used in functions that
    // return void.
    EXPECT_TRUE(buildSphereMesh(level, 50, 128, 128, 128, m, why)) << why.toStdString();
    // One code per vertex, all 0, so that the tests can index colorCodes by vertex number.
    m.colorCodes.assign(size_t(m.nrOfVertices), 0);
    return m;
}

// Vertices reachable from v through triangle edges over vertices that `ok` accepts.
std::set<int> reachable(const SurfaceMesh& m, int v, const std::function<bool(int)>& ok)
{
    // The neighbours come from the triangle list alone, so the expected region does not depend on
    // the table that the fill uses.
    std::vector<std::set<int>> adj(size_t(m.nrOfVertices));
    for (int t = 0; t < m.nrOfTriangles; ++t)
        for (int k = 0; k < 3; ++k) {
            // Takes the edge from corner k to the next one, with the third corner leading back to
            // the first. Edges shared by two triangles are stored once thanks to the sets.
            const int a = m.triangles[size_t(3 * t + k)], b = m.triangles[size_t(3 * t + (k + 1) % 3)];
            adj[size_t(a)].insert(b);
            adj[size_t(b)].insert(a);
        }
    // The start is not entered here; it joins the result only when an accepted neighbour leads
    // back to it. A start without accepted neighbours therefore gives an empty set, which matches
    // a fill that changes nothing.
    std::set<int> seen;
    std::deque<int> q{v};
    while (!q.empty()) {
        const int u = q.front();
        q.pop_front();
        for (int n : adj[size_t(u)])
            if (ok(n) && seen.insert(n).second)
                q.push_back(n);
    }
    return seen;
}

TEST(ScenePickingTest, FloodFillByCodeTable)
{
    SurfaceMesh base = icosphere();
    // A paint barrier around the equator, a deleted cap near the top.
    std::vector<int> codes(size_t(base.nrOfVertices), 0);
    // Heights are measured from the centre at 128. The band within 6 of the equator is painted
    // 10006, the cap above 40 is deleted with -1000, and elsewhere every third vertex number gets
    // 1 and the rest 0.
    for (int v = 0; v < base.nrOfVertices; ++v) {
        const float z = base.vertexZ[size_t(v)] - 128;
        if (std::abs(z) < 6)
            codes[size_t(v)] = 10006;
        else if (z > 40)
            codes[size_t(v)] = -1000;
        else if (v % 3 == 0)
            codes[size_t(v)] = 1;
    }
    // One start on each side of the barrier, with code 0 and clear of both the band and the cap. A
    // value of -1 would mean that none was found, which the two ASSERTs catch before it is used as
    // an index.
    int south = -1, north = -1;
    for (int v = 0; v < base.nrOfVertices; ++v) {
        if (south < 0 && base.vertexZ[size_t(v)] - 128 < -20 && codes[size_t(v)] == 0)
            south = v;
        if (north < 0 && base.vertexZ[size_t(v)] - 128 > 20 && base.vertexZ[size_t(v)] - 128 < 35 && codes[size_t(v)] == 0)
            north = v;
    }
    ASSERT_GE(south, 0);
    ASSERT_GE(north, 0);

    struct Case { const char* name; int start; int fillType; int f; bool passable; int paintColors; };
    // Packed colours begin at 10000 + 2 * paintColors. With 256 colours that is 10512, so 10006 is
    // paint and blocks the fill; with 2 it is 10004, so 10006 counts as a packed colour and the
    // fill crosses the equator.
    const Case cases[] = {
        {"type 2 from the background stops at paint", south, 2, 10000, false, 256},
        {"type 2 with deleted vertices passable", north, 2, 10000, true, 256},
        {"type 2 without: the deleted cap stays", north, 2, 10000, false, 256},
        {"type 1 from convex also covers concave", north, 1, 10002, false, 256},
        {"type 2, few paint colours: 10006 is a packed colour", south, 2, 10000, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceMesh m = icosphere();
        m.colorCodes = codes;
        VertexTrianglesTable table;
        // The table belongs to one mesh, so it is built again for the fresh sphere of each case.
        ASSERT_TRUE(table.buildFor(m));
        FillParams p;
        p.fillType = c.fillType;
        p.deletedPassable = c.passable;
        p.nrOfPaintColors = c.paintColors;
        const int c0 = codes[size_t(c.start)];
        // States the acceptance rule a second time, on the untouched codes, so that the fill is
        // compared with an independent search.
        const auto accepted = [&](int n) {
            const int code = codes[size_t(n)];
            if (code < 0 && !c.passable)
                return false;
            // Type 1 takes the start's own code and the one after it: starting at 0 it accepts 0
            // and 1.
            if (c.fillType == 1)
                return code == c0 || code == c0 + 1;
            // Type 2 takes the codes 0..9999 whatever the start had, plus packed colours; the
            // paint codes in between stop it.
            return (code >= 0 && code <= 9999) || code >= 10000 + 2 * c.paintColors;
        };
        const std::set<int> expected = reachable(m, c.start, accepted);
        const int changed = floodFillRegion(m, table, c.start, c.f, p);
        std::set<int> got;
        for (int v = 0; v < m.nrOfVertices; ++v)
            if (m.colorCodes[size_t(v)] != codes[size_t(v)])
                got.insert(v);
        // The start keeps its code when it already equals f's colour class: compare the changed set.
        std::set<int> expectChanged;
        // A vertex that already has the fill colour belongs to the region but cannot show up as a
        // difference, so it is left out.
        for (int v : expected)
            if (codes[size_t(v)] != c.f)
                expectChanged.insert(v);
        EXPECT_EQ(got, expectChanged);
        // The return value counts the whole region, not just the vertices whose code differs
        // afterwards.
        EXPECT_EQ(changed, int(expected.size()));
        for (int v : got)
            EXPECT_EQ(m.colorCodes[size_t(v)], c.f);
    }
}

TEST(ScenePickingTest, FillEdgeCases)
{
    SurfaceMesh m = icosphere(3);
    VertexTrianglesTable table;
    ASSERT_TRUE(table.buildFor(m));
    FillParams p;
    // Start colour equal to the fill colour: nothing.
    m.colorCodes.assign(size_t(m.nrOfVertices), 10000);
    EXPECT_EQ(floodFillRegion(m, table, 0, 10000, p), 0);
    // Start vertex without accepted neighbours keeps its code.
    m.colorCodes.assign(size_t(m.nrOfVertices), 10008);
    // Vertex 0 is the only one not painted, so it has no neighbour that the fill could enter.
    m.colorCodes[0] = 0;
    EXPECT_EQ(floodFillRegion(m, table, 0, 10002, p), 0);
    EXPECT_EQ(m.colorCodes[0], 0);
    // Patch marks stop a type-2 fill; deleting clears the no-deleted flag.
    m.colorCodes.assign(size_t(m.nrOfVertices), 0);
    std::vector<int> marks(size_t(m.nrOfVertices), 3);
    // The parameters keep a pointer, so the later assign() to marks takes effect without setting
    // it again. The vector must outlive the fills.
    p.patchMarks = &marks;
    p.deleting = true;
    EXPECT_EQ(floodFillRegion(m, table, 0, -1000, p), 0);
    EXPECT_TRUE(m.noDeletedRegions);
    // -1 means that a vertex belongs to no patch. With the marks gone the fill reaches the whole
    // sphere, the start included.
    marks.assign(size_t(m.nrOfVertices), -1);
    EXPECT_EQ(floodFillRegion(m, table, 0, -1000, p), m.nrOfVertices);
    EXPECT_FALSE(m.noDeletedRegions);

    // Edit modes: Ctrl in cutting mode fills; plain cut clicks mark one vertex.
    SurfaceMesh e = icosphere(3);
    ASSERT_TRUE(table.buildFor(e));
    PickEditState edit;
    // Paint index 3 gives the code 10000 + 2 * 3 = 10006 that is checked below.
    edit.paintColorIndex = 3;
    EditModes modes;
    modes.cutMeshMode = true;
    // A path end left over from an earlier line; a plain click has to forget it, or a later Shift
    // click would draw a line from there.
    edit.cutPathEnd = 5;
    EditOutcome out = editAtVertex(e, table, 7, edit, modes);
    EXPECT_EQ(out.kind, EditOutcome::CutPoint);
    EXPECT_EQ(e.colorCodes[7], 10006);
    EXPECT_EQ(edit.cutPathEnd, -1);
    modes.ctrl = true;
    out = editAtVertex(e, table, 20, edit, modes);
    EXPECT_EQ(out.kind, EditOutcome::Filled);
    // Only vertex 7 has been painted so far, so a fill from vertex 20 must cover most of the
    // sphere.
    EXPECT_GT(out.changed, e.nrOfVertices / 2);
    // Painting with the background recomputes the deleted flag.
    e.noDeletedRegions = false;
    // Index -1 is the background. The flag was set to false by hand while the mesh holds no
    // deleted vertex, so only a recount can bring it back to true.
    edit.paintColorIndex = -1;
    modes = EditModes{};
    modes.fillColorMode = true;
    editAtVertex(e, table, 20, edit, modes);
    EXPECT_TRUE(e.noDeletedRegions);
    EXPECT_EQ(edit.fillCode(true), -1000);
    // New picks enter at the end and push older ones towards the front; -1 marks the slots not
    // used yet.
    edit.remember(1);
    edit.remember(2);
    EXPECT_EQ(edit.pickHistory, (std::array<int, 5>{-1, -1, -1, 1, 2}));
}

TEST(ScenePickingTest, CutLinesFollowTriangleEdges)
{
    SurfaceMesh m = icosphere(3);
    VertexTrianglesTable table;
    ASSERT_TRUE(table.buildFor(m));
    // Two far vertices: the lowest and the highest.
    int a = 0, b = 0;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        if (m.vertexZ[size_t(v)] < m.vertexZ[size_t(a)])
            a = v;
        if (m.vertexZ[size_t(v)] > m.vertexZ[size_t(b)])
            b = v;
    }
    // The paint colour is left at its default, which gives the code 10000 searched for further
    // down.
    PickEditState edit;
    EditModes modes;
    modes.cutMeshMode = true;
    modes.shift = true;
    // With no path end yet, the first Shift click has nothing to connect to and just sets the end
    // to a. The second click draws the line from there.
    editAtVertex(m, table, a, edit, modes);
    EXPECT_EQ(edit.cutPathEnd, a);
    const EditOutcome out = editAtVertex(m, table, b, edit, modes);
    EXPECT_EQ(out.kind, EditOutcome::CutLine);
    // The end moves on to b, so another Shift click would continue the line from this point.
    EXPECT_EQ(edit.cutPathEnd, b);
    // The coloured vertices form an edge-connected path from a to b.
    const std::set<int> path = [&] {
        std::set<int> s;
        for (int v = 0; v < m.nrOfVertices; ++v)
            if (m.colorCodes[size_t(v)] == 10000)
                s.insert(v);
        return s;
    }();
    ASSERT_TRUE(path.count(a) && path.count(b));
    // The search may step on coloured vertices only, so it reaches b just when the line has no
    // gap.
    EXPECT_TRUE(reachable(m, a, [&](int n) { return path.count(n) > 0; }).count(b));
    // Not much longer than the fewest edges between them.
    int hops = 0;
    // Each pass replaces the ring by the unseen neighbours of its vertices, one edge further out.
    // When b appears, hops is the smallest number of edges from a.
    for (std::set<int> ring{a}, seen{a}; !ring.count(b); ++hops) {
        std::set<int> next;
        for (int u : ring)
            for (int n : m.neighbors->ring(u))
                if (seen.insert(n).second)
                    next.insert(n);
        ring = next;
    }
    // The shortest path has hops + 1 vertices, so the bound allows a line of about twice that: 25
    // vertices where 12 edges would do.
    EXPECT_LE(int(path.size()), 2 * hops + 1);

    // A cap on the trace stops the line and says so.
    SurfaceMesh c = icosphere(3);
    // The table built for m fits this sphere too, since both come from the same call with level 3.
    // The last argument caps the line at 3 vertices, far too few to reach b.
    const CutTraceResult capped = traceCutLine(c, table, a, b, 10000, false, 3);
    EXPECT_TRUE(capped.capped);
    EXPECT_FALSE(capped.reachedTarget);
    EXPECT_EQ(capped.coloured.size(), 3u);
}

TEST(ScenePickingTest, CrossForVertexTable)
{
    SurfaceMesh m;
    m.nrOfVertices = 1;
    m.vertexX = {100.4f};
    m.vertexY = {50.6f};
    m.vertexZ = {20.0f};
    struct Case { std::array<float, 3> size; std::array<int, 3> offset; std::array<int, 3> extent; std::array<int, 3> cross; };
    // A coordinate is divided by the voxel size, reduced by the offset and rounded: 100.4 / 2 - 10
    // = 40.2 gives 40. One unknown size makes all three count as 1, and the result is held within
    // 0..extent - 1, so 51 - 60 becomes 0.
    const Case cases[] = {
        {{1, 1, 1}, {0, 0, 0}, {256, 256, 256}, {100, 51, 20}},
        {{2, 2, 2}, {10, 0, 5}, {256, 256, 256}, {40, 25, 5}},
        {{-1, 2, 2}, {0, 0, 0}, {256, 256, 256}, {100, 51, 20}},   // sizes unknown: 1
        {{1, 1, 1}, {0, 60, 0}, {64, 256, 10}, {63, 0, 9}},        // kept inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(crossForVertex(m, 0, c.size, c.offset, c.extent), c.cross);
    // With a linked mesh the cross follows the linked coordinates, here (10, 11, 12), and no
    // longer the vertex's own.
    m.linkedMeshOn = true;
    m.linkedX = {10};
    m.linkedY = {11};
    m.linkedZ = {12};
    EXPECT_EQ(crossForVertex(m, 0, {1, 1, 1}, {0, 0, 0}, {256, 256, 256}), (std::array<int, 3>{10, 11, 12}));
}

TEST(ScenePickingTest, UnprojectionUndoesMirrorAndMeshRotation)
{
    SurfaceMesh m;
    m.centerX = 100;
    m.centerY = 120;
    m.centerZ = 140;
    m.meshRotationX = 30;
    m.meshRotationY = -50;
    m.meshRotationZ = 75;
    const std::array<float, 3> p{130, 90, 170};
    // As the drawing places it: R (p - c), z negated when mirrored.
    C3dMatrix r;
    r.Rotate(m.meshRotationX, m.meshRotationY, m.meshRotationZ);
    const C3dVector q = r * C3dVector(p[0] - m.centerX, p[1] - m.centerY, p[2] - m.centerZ);
    // Both drawings must lead back to the same p. The z sign has to be undone before the inverse
    // rotation, because the mirroring was applied after the rotation.
    for (bool mirror : {false, true}) {
        const auto back = unprojectedToMesh(m, {q.x, q.y, mirror ? -q.z : q.z}, mirror);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], p[k], 1e-3) << mirror << k;
    }
    // The scene point is added to the centre, with z subtracted when mirrored: 128 + 1, 128 + 2,
    // 128 - 3.
    EXPECT_EQ(unprojectedToScene({128, 128, 128}, {1, 2, 3}, true), (std::array<float, 3>{129, 130, 125}));
    // Depth 1 is the far end of the depth range, where nothing was drawn, so it is not a hit; 0.99
    // is.
    EXPECT_FALSE(depthHitsSurface(1.0f, true));
    EXPECT_TRUE(depthHitsSurface(0.99f, true));

    SurfaceMesh v;
    v.nrOfVertices = 1;
    v.vertexX = {1};
    v.vertexY = {2};
    v.vertexZ = {3};
    // The report prints the normal with its signs reversed, so (0.5, -2, -1) appears as (-0.5, 2,
    // 1), while the coordinates keep theirs.
    v.normalX = {0.5f};
    v.normalY = {-2};
    v.normalZ = {-1};
    EXPECT_EQ(vertexReportText(v, 0, std::nullopt),
              QStringLiteral(" Vertex: 0   Coords_CX = [   1.0    2.0    3.0]   Normal_Flipped_CX = [  -0.5    2.0    1.0]"));
    // 2.25 lies exactly between two one-decimal values, and the formatting may round it either
    // way, so both texts are accepted.
    EXPECT_TRUE(vertexReportText(v, 0, 2.25f).endsWith(QStringLiteral("  SMP:    2.2")) ||
                vertexReportText(v, 0, 2.25f).endsWith(QStringLiteral("  SMP:    2.3")));
}

// ---- Overlays ----

TEST(SceneOverlaysTest, AxesTicksAndIndicator)
{
    // Ticks stand every 10 units from -120 to 120, which makes 240 / 10 + 1 = 25.
    EXPECT_EQ(axesTickCount(120), 25);
    const auto x = axisLineSegments(-120, 0, 25, false);
    // Two segments for the axis line come first and the 25 ticks follow, so tick i is found at
    // index 2 + i.
    ASSERT_EQ(x.size(), 27u);
    EXPECT_EQ(x[0].from, (std::array<float, 3>{-120, 0, 0}));
    // The line runs one step past the last tick: 120 + 10 = 130.
    EXPECT_EQ(x[1].to, (std::array<float, 3>{130, 0, 0}));
    EXPECT_EQ(x[2].from, (std::array<float, 3>{-120, -2, 0}));   // first tick
    EXPECT_EQ(x[26].from, (std::array<float, 3>{120, -2, 0}));   // last tick at 120
    EXPECT_EQ(x[2 + 11].color, (std::array<float, 3>{0, 1, 0}));  // i < 12 bright
    EXPECT_EQ(x[2 + 12].color, (std::array<float, 3>{0, 0.5f, 0}));
    const auto y = axisLineSegments(-120, 1, 25, false);
    EXPECT_EQ(y[2].from, (std::array<float, 3>{-2, -120, 0}));
    // The last argument mirrors the axis: its first half then changes from full red to half red.
    const auto z = axisLineSegments(-120, 2, 25, false), zm = axisLineSegments(-120, 2, 25, true);
    EXPECT_EQ(z[0].color, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(zm[0].color, (std::array<float, 3>{0.5f, 0, 0}));
    EXPECT_EQ(axesIndicatorSegments().size(), 17u);
}

TEST(SceneOverlaysTest, TalairachGridOfDefaultLandmarks)
{
    const auto grid = makeTalairachGridLines(TalairachLandmarks{});
    ASSERT_EQ(grid.size(), 33u);
    // The limits start far outside the grid, so the first line replaces them.
    float minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, minZ = 1e9, maxZ = -1e9;
    for (const GridLineRecord& r : grid) {
        EXPECT_EQ(r.shown, 1);
        EXPECT_EQ(r.progress, -1);
        EXPECT_EQ(r.pointCount, 2);
        EXPECT_FLOAT_EQ(r.radius, 0.2f);
        EXPECT_EQ((std::array<int, 3>{r.red, r.green, r.blue}), (std::array<int, 3>{200, 200, 220}));
        EXPECT_EQ(r.name, QStringLiteral("XX"));
        for (int k = 0; k < 2; ++k) {
            minX = std::min(minX, r.pointX[size_t(k)]), maxX = std::max(maxX, r.pointX[size_t(k)]);
            minY = std::min(minY, r.pointY[size_t(k)]), maxY = std::max(maxY, r.pointY[size_t(k)]);
            minZ = std::min(minZ, r.pointZ[size_t(k)]), maxZ = std::max(maxZ, r.pointZ[size_t(k)]);
        }
    }
    // The extremes over all end points give the box of the default landmarks: 136 wide in x, 172
    // long in y and 116 high in z.
    EXPECT_EQ((std::array<float, 6>{minX, maxX, minY, maxY, minZ, maxZ}), (std::array<float, 6>{-68, 68, -102, 70, -42, 74}));
    // Left to right at AC (Y 0) and PC (Y -23); top to bottom through them.
    EXPECT_FLOAT_EQ(grid[1].pointY[0], 0);
    EXPECT_FLOAT_EQ(grid[2].pointY[0], -23);
    EXPECT_EQ(grid[1].pointX, (std::array<float, 2>{-68, 68}));
    EXPECT_EQ(grid[0].pointY, (std::array<float, 2>{70, -102}));
    EXPECT_EQ(grid[7].pointZ, (std::array<float, 2>{74, 74}));
    EXPECT_EQ(grid[14].pointZ, (std::array<float, 2>{-42, -42}));
    EXPECT_EQ(grid[21].pointZ, (std::array<float, 2>{74, -42}));
    EXPECT_FLOAT_EQ(grid[21].pointX[0], -68);
    EXPECT_FLOAT_EQ(grid[21].pointY[0], 70);
    EXPECT_FLOAT_EQ(grid[32].pointX[0], 68);
    EXPECT_FLOAT_EQ(grid[32].pointY[0], -102);
}

TEST(SceneOverlaysTest, LegendLinesAgainstScipy)
{
    SKIP_WITHOUT_PYTHON("scipy");
    struct Case { int type; float t; int df1, df2, n; };
    // Type 1 is a t value, or an F value once df2 is set; 2 is a correlation, 4 an F, 5 a z and 14
    // a chi-squared value. n is the number of tests for the correction, with 0 for no corrected
    // line.
    const Case cases[] = {{1, 4.5f, 100, 0, 0},  {1, 2.1f, 20, 0, 40000}, {1, 9.0f, 30, 0, 10},
                          {2, 0.45f, 50, 0, 30}, {4, 6.0f, 3, 60, 100},   {1, 5.0f, 2, 40, 5},
                          {5, 3.1f, 0, 0, 2},    {14, 12.0f, 4, 0, 8},  {1, 17.0028f, 475, 0, 3}};
    // All cases go into one script, and each prints a line with p and the corrected p. A
    // correlation is first turned into a t value: 0.45 with 50 degrees of freedom gives 0.45 *
    // sqrt(50 / 0.7975), about 3.56.
    QString script = QStringLiteral("from scipy import stats\nimport math\n");
    for (const Case& c : cases) {
        QString p;
        if (c.type == 1 && c.df2 == 0)
            p = QStringLiteral("2*stats.t.sf(%1, %2)").arg(double(c.t)).arg(c.df1);
        else if (c.type == 2)
            p = QStringLiteral("2*stats.t.sf(%1*math.sqrt(%2/(1-%1**2)), %2)").arg(double(c.t)).arg(c.df1);
        else if (c.type == 5)
            p = QStringLiteral("2*stats.norm.sf(%1)").arg(double(c.t));
        else if (c.type == 14)
            p = QStringLiteral("stats.chi2.sf(%1, %2)").arg(double(c.t)).arg(c.df1);
        else
            p = QStringLiteral("stats.f.sf(%1, %2, %3)").arg(double(c.t)).arg(c.df1).arg(c.df2);
        // The correction multiplies p by n and stops at 1: t = 2.1 with 20 degrees of freedom has
        // p near 0.049, so 40000 tests give 1.
        script += QStringLiteral("p = %1\nprint(p, min(%2*p, 1))\n").arg(p).arg(c.n);
    }
    const auto ref = referenceLines(script);
    // Must be fatal, because the loop below indexes ref by case number.
    ASSERT_EQ(ref.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        LegendMap m;
        m.type = c.type;
        m.threshMin = c.t;
        m.df1 = c.df1;
        m.df2 = c.df2;
        m.bonferroni = c.n;
        const QStringList lines = legendStatLines(m);
        SCOPED_TRACE(lines.join(QStringLiteral(" | ")).toStdString());
        ASSERT_GE(lines.size(), 2);
        const double p = ref[i][0];
        const QString pText = lines[1];
        // Values up to 1e-6 would vanish in six decimals and are shown with an exponent, so they
        // are compared relative to their size.
        if (p <= 1e-6) {
            EXPECT_TRUE(pText.contains(QLatin1Char('e')));
            EXPECT_NEAR(pText.mid(4).toDouble(), p, p * 1e-3);
        } else {
            EXPECT_EQ(pText.size(), 12);   // "p < " + %8.6f
            // Six decimals lose up to half a unit of the last place, 5e-7, which the tolerance
            // covers.
            EXPECT_NEAR(pText.mid(4).toDouble(), p, 2e-6);
        }
        if (c.n > 0) {
            ASSERT_EQ(lines.size(), 3);
            EXPECT_NEAR(lines[2].mid(10).toDouble(), ref[i][1], 1.5e-3);
        } else {
            EXPECT_EQ(lines.size(), 2);
        }
    }
    // Headers.
    LegendMap t;
    t.df1 = 0;
    EXPECT_EQ(legendStatLines(t), QStringList{QStringLiteral("t")});
    t.df1 = 100;
    EXPECT_EQ(legendStatLines(t).first(), QStringLiteral("t(100)"));
    // A second degree of freedom alone turns the header from t into F, with the type left
    // unchanged.
    t.df2 = 7;
    EXPECT_EQ(legendStatLines(t).first(), QStringLiteral("F(100,7)"));
}

TEST(SceneOverlaysTest, LegendLayout)
{
    // A fixed 7 pixels per character replaces real font metrics, so that the text positions can be
    // worked out by hand.
    const auto width = [](const QString& s) { return 7 * int(s.size()); };
    // Entry i has red 10 * i, so the colour of a step tells which entry was used.
    std::array<std::array<unsigned char, 3>, 20> table{};
    for (size_t i = 0; i < 20; ++i)
        table[i] = {static_cast<unsigned char>(10 * i), 0, 0};
    LegendMap m;
    m.df1 = 100;
    m.threshMin = 4.5f;
    // No legend for 0 or 2 maps, under 384 pixels, or no sign shown.
    EXPECT_FALSE(planMapLegend(m, 0, true, true, 800, 600, 16, width, table));
    EXPECT_FALSE(planMapLegend(m, 2, true, true, 800, 600, 16, width, table));
    EXPECT_FALSE(planMapLegend(m, 1, true, true, 383, 600, 16, width, table));
    EXPECT_FALSE(planMapLegend(m, 1, true, true, 800, 383, 16, width, table));
    EXPECT_FALSE(planMapLegend(m, 1, false, false, 800, 600, 16, width, table));
    // Short bar: 10 steps from 55.5, 22.5 high, every 30, ending at 348.
    auto one = planMapLegend(m, 1, true, false, 800, 600, 16, width, table);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->steps.size(), 10u);
    EXPECT_FLOAT_EQ(one->steps[0].y0, 55.5f);
    EXPECT_FLOAT_EQ(one->steps[0].height, 22.5f);
    // The tenth step starts at 55.5 + 9 * 30 = 325.5 and is 22.5 high, so the bar ends at 348.
    EXPECT_FLOAT_EQ(one->steps[1].y0, 85.5f);
    EXPECT_FLOAT_EQ(one->steps[9].y0 + one->steps[9].height, 348);
    EXPECT_EQ(one->texts[0].text, QStringLiteral("t(100)"));
    EXPECT_EQ(one->texts[0].y, 8 + 342);
    // The text is set against the right edge with a margin of 7: "t(100)" has 6 characters, so x
    // is 800 - 42 - 7 = 751.
    EXPECT_EQ(one->texts[0].x, 800 - 7 * 6 - 7);
    // Own colours blend min to max.
    m.colors = {{{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 255}}};
    // The second colour, white, is the positive maximum and must be reached by the last step.
    one = planMapLegend(m, 1, true, false, 800, 600, 16, width, table);
    EXPECT_FLOAT_EQ(one->steps[9].color[0], 1.0f);
    // Only negative: entries 10..19 of the table, values negated.
    m.ownColors = false;
    auto neg = planMapLegend(m, 1, false, true, 800, 600, 16, width, table);
    ASSERT_EQ(neg->steps.size(), 10u);
    EXPECT_EQ(neg->steps[0].tableEntry, 10);
    EXPECT_FLOAT_EQ(neg->steps[0].color[0], 100.0f / 255.0f);
    bool minus = false;
    // Looks through all texts, since the check concerns the value with its sign and not its place
    // in the list.
    for (const SceneLegendText& t : neg->texts)
        minus = minus || t.text == QStringLiteral("-4.50");
    EXPECT_TRUE(minus);
    // Both signs: the long bar of 20 steps from 54, 9 high every 15.
    auto both = planMapLegend(m, 1, true, true, 800, 600, 16, width, table);
    ASSERT_EQ(both->steps.size(), 20u);
    EXPECT_FLOAT_EQ(both->steps[0].y0, 54);
    EXPECT_FLOAT_EQ(both->steps[0].height, 9);
    // 54 + 19 * 15 + 9 = 348, the same end as the short bar.
    EXPECT_FLOAT_EQ(both->steps[19].y0 + both->steps[19].height, 348);
    // A b map: header and bar, no values.
    m.type = 15;
    auto b = planMapLegend(m, 1, true, true, 800, 600, 16, width, table);
    ASSERT_EQ(b->texts.size(), 1u);
    EXPECT_EQ(b->texts[0].text, QStringLiteral("b"));
    EXPECT_EQ(b->texts[0].y, 347);
}

TEST(SceneOverlaysTest, LabelGeometry)
{
    // The margins count on both sides: 40 + 2 * 4 = 48 and 14 + 2 * 2 = 18.
    EXPECT_EQ(labelFrameSize(40, 14, 4, 2), (std::array<float, 2>{48, 18}));
    // The box takes the text colour at 30 percent: 200 becomes 60.
    EXPECT_EQ(labelBoxColor({200, 100, 50}), (std::array<int, 3>{60, 30, 15}));
    // The quad is half as large as the frame in scene units: 48 by 18 becomes 24 by 9, so it runs
    // from x 10 to 34 and from y 20 to 29.
    const LabelQuad plain = labelQuadAt(10, 20, 5, 48, 18, false);
    EXPECT_EQ(plain.points[0], (std::array<float, 3>{10, 29, 5}));
    EXPECT_EQ(plain.points[2], (std::array<float, 3>{34, 20, 5}));
    // Mirroring swaps the x positions but leaves y and the texture coordinates, which keeps the
    // text readable in a mirrored scene.
    const LabelQuad mirrored = labelQuadAt(10, 20, 5, 48, 18, true);
    EXPECT_EQ(mirrored.points[0], (std::array<float, 3>{34, 29, 5}));
    EXPECT_EQ(mirrored.points[2], (std::array<float, 3>{10, 20, 5}));
    EXPECT_EQ(mirrored.tex[2], (std::array<float, 2>{48, 18}));
    // The anchor leaves against the normal; q.z > 0 draws mirrored.
    const auto q = labelAnchor({1, 2, 3}, {0, 0, -1}, false);
    // The anchor lies 50 units from the vertex: 3 + 50 = 53. Mirroring negates z after that, which
    // gives -53.
    EXPECT_EQ(q, (std::array<float, 3>{1, 2, 53}));
    EXPECT_EQ(labelAnchor({1, 2, 3}, {0, 0, -1}, true), (std::array<float, 3>{1, 2, -53}));
}

TEST(SceneOverlaysTest, SliceTexelsOfASmallVolumeInItsFramingCube)
{
    // A 4^3 volume at offset (1, 2, 3) in an 8^3 cube; voxel value = 10 + x + 4y + 16z.
    std::vector<std::uint8_t> vol(64);
    // Each voxel gets its own value, from 10 to 73, so a texel read from the wrong place shows up.
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                vol[size_t(x + 4 * y + 16 * z)] = std::uint8_t(10 + x + 4 * y + 16 * z);
    // Red is the value itself and green its complement, so a texel shows both which entry was read
    // and that the channels are in order.
    std::array<std::array<std::uint8_t, 3>, 256> lut{};
    for (int b = 0; b < 256; ++b)
        lut[size_t(b)] = {std::uint8_t(b), std::uint8_t(255 - b), 7};
    SliceTexelInput in;
    in.volume = vol.data();
    in.dims = {4, 4, 4};
    in.offset = {1, 2, 3};
    in.cube = 8;
    in.anatomyColors = &lut;
    std::vector<std::uint8_t> img(8 * 8 * 4);
    // Rows run along i with four bytes per texel, so texel (i, j) starts at 4 * (8 * j + i).
    const auto texel = [&img](int i, int j) { return &img[size_t(4 * (8 * j + i))]; };
    struct Case { int plane, slice, i, j, x, y, z; };
    // Texel (i, j): sagittal x = j - 1, y = i - 2; coronal y = j - 2, z = i - 3; transversal x = j - 1, z = i - 3.
    for (const Case c : {Case{1, 2, 3, 2, 1, 1, 2}, Case{2, 3, 5, 4, 3, 2, 2}, Case{3, 1, 6, 1, 0, 1, 3}}) {
        in.plane = c.plane;
        // The slice counts from the start of the volume, not of the cube, so it equals the
        // remaining voxel coordinate: z for sagittal, x for coronal and y for transversal.
        in.slice = c.slice;
        fillSliceTexels(in, img.data());
        // In the first case voxel (1, 1, 2) holds 10 + 1 + 4 + 32 = 47, so red is 47 and green
        // 208.
        const int b = 10 + c.x + 4 * c.y + 16 * c.z;
        const std::uint8_t* t = texel(c.i, c.j);
        EXPECT_EQ(t[0], b) << c.plane;
        EXPECT_EQ(t[1], 255 - b);
        EXPECT_EQ(t[3], b > 10 ? 255 : 0);
        EXPECT_EQ(texel(0, 0)[3], 0);   // outside the volume's box
    }
    // Value 10 is not drawn; the anatomy of a transparent mesh's plane is half transparent.
    in.plane = 1;
    in.slice = 0;
    in.anatomyAlpha = 128;
    fillSliceTexels(in, img.data());
    EXPECT_EQ(texel(2, 1)[3], 0);      // voxel (0, 0, 0) = 10
    EXPECT_EQ(texel(3, 1)[3], 128);    // voxel (0, 1, 0) = 14
    // A map colour is opaque; opacity 0.5 takes the rounded mean.
    in.mapColor = [](int x, int, int, const std::array<std::uint8_t, 3>&) -> std::optional<std::array<int, 3>> {
        // Colours only the voxels with x = 0; an empty result leaves the anatomy showing.
        if (x == 0)
            return std::array<int, 3>{255, 0, 0};
        return std::nullopt;
    };
    in.mapOpacity = 0.5f;
    fillSliceTexels(in, img.data());
    const std::uint8_t* t = texel(3, 1);
    // Voxel (0, 1, 0) holds 14, so red is 127.5 + 7 + 0.5 = 135 and green is 0 + 120.5 + 0.5 =
    // 121. Adding 0.5 before the cut to int does the rounding.
    EXPECT_EQ(t[0], int(255 * 0.5f + 14 * 0.5f + 0.5f));
    EXPECT_EQ(t[1], int(0 * 0.5f + 241 * 0.5f + 0.5f));
    // The map makes the texel fully opaque, although anatomyAlpha is still 128.
    EXPECT_EQ(t[3], 255);
    // A slice outside the volume leaves every texel transparent.
    in.slice = 4;
    fillSliceTexels(in, img.data());
    // Begins at byte 3 and steps by 4, so it visits just the alpha bytes.
    for (size_t k = 3; k < img.size(); k += 4)
        ASSERT_EQ(img[k], 0);
}

TEST(SceneOverlaysTest, SliceIndexClampingWritesBack)
{
    // The position is passed by reference and corrected in place, so the stored value agrees with
    // the slice that is shown.
    int pos = 300;
    EXPECT_EQ(viewSliceIndex(pos, 256), 255);
    EXPECT_EQ(pos, 255);
    pos = -4;
    EXPECT_EQ(viewSliceIndex(pos, 256), 0);
    // A mesh plane in scene units: voxel size 1 accepts 0..255.
    pos = 400;
    EXPECT_EQ(meshSliceIndex(pos, 256, 0, 1.0f), 255);
    EXPECT_EQ(pos, 255);
    // Voxel size 0.5: the bound 127.5 rounds up to 128, slice 256 -> kept at 255.
    pos = 400;
    EXPECT_EQ(meshSliceIndex(pos, 256, 0, 0.5f), 255);
    EXPECT_EQ(pos, 128);
    // An offset volume: positions below the offset are pulled up.
    pos = 2;
    // The volume starts at 3 voxels of size 2, which is 6 in scene units. Position 2 is raised to
    // 6, and 6 / 2 - 3 = 0 is the first slice.
    EXPECT_EQ(meshSliceIndex(pos, 4, 3, 2.0f), 0);
    EXPECT_EQ(pos, 6);
}

}  // namespace
