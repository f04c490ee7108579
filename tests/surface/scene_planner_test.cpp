// The GL-free drawing planner against independent numpy replicas of the
// fixed-function matrices, and its light, section and mesh batch tables.
#include "surface/scene/scene_planner.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"

#include <gtest/gtest.h>

namespace {

// numpy versions of glTranslate/glRotate/gluPerspective/glOrtho/glFrustum.
const char* kGlMath = R"(
import numpy as np, sys
def T(x,y,z):
    m=np.eye(4); m[:3,3]=[x,y,z]; return m
def R(a,x,y,z):
    a=np.radians(np.float32(a)); v=np.array([x,y,z],float); v/=np.linalg.norm(v)
    c,s=np.cos(a),np.sin(a); x,y,z=v
    m=np.eye(4)
    m[:3,:3]=[[x*x*(1-c)+c,x*y*(1-c)-z*s,x*z*(1-c)+y*s],[y*x*(1-c)+z*s,y*y*(1-c)+c,y*z*(1-c)-x*s],[x*z*(1-c)-y*s,y*z*(1-c)+x*s,z*z*(1-c)+c]]
    return m
def frustum(l,r,b,t,n,f):
    return np.array([[2*n/(r-l),0,(r+l)/(r-l),0],[0,2*n/(t-b),(t+b)/(t-b),0],[0,0,-(f+n)/(f-n),-2*f*n/(f-n)],[0,0,-1,0]])
def ortho(l,r,b,t,n,f):
    return np.array([[2/(r-l),0,0,-(r+l)/(r-l)],[0,2/(t-b),0,-(t+b)/(t-b)],[0,0,-2/(f-n),-(f+n)/(f-n)],[0,0,0,1]])
def persp(fovy,aspect,n,f):
    g=1/np.tan(np.radians(fovy)/2)
    return np.array([[g/aspect,0,0,0],[0,g,0,0],[0,0,(f+n)/(n-f),2*f*n/(n-f)],[0,0,-1,0]])
def out(m):
    print(' '.join('%.12g'%v for v in m.T.flatten()))
)";

// Entries are compared in storage order. The script's out() flattens the transpose, so m must be
// stored column by column as OpenGL expects. The tolerance is absolute for reference entries up to
// magnitude 1 and relative above that: with tol 1e-6 the entry -350 may differ by 3.5e-4, while a
// zero may differ by only 1e-6.
void expectMatrix(const Mat4d& m, const std::vector<double>& ref, double tol, const char* what)
{
    // The size check must come before the loop, which indexes ref up to 15. A failed ASSERT leaves
    // only this helper, so the calling test goes on with its next matrix.
    ASSERT_EQ(ref.size(), 16u) << what;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[size_t(i)], ref[size_t(i)], tol * std::max(1.0, std::abs(ref[size_t(i)]))) << what << " [" << i << "]";
}

}  // namespace

// One Python run prints every reference matrix, and the C++ side picks them by line: 0 default
// model-view, 1 perspective, 2 orthographic, 3 turned model-view, 4 to 11 the jittered frusta. A
// new out() call in the middle of the script shifts all the indices after it.
TEST(ScenePlanner, MatricesMatchNumpyReplicas)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const auto lines = referenceLines(QString::fromLatin1(kGlMath) + R"(
out(T(0,0,-350) @ R(187,1,0,0) @ R(-35,0,1,0) @ R(0,0,0,1))
out(persp(30, 800/600, 1, 1100))
out(ortho(-100,100,-75,75,1,1100))
out(T(12,-7,-420) @ R(10,1,0,0) @ R(20,0,1,0) @ R(30,0,0,1))
j8=[(-0.334818,0.435331),(0.286438,-0.393495),(0.459462,0.141540),(-0.414498,-0.192829),(-0.183790,0.082102),(-0.079263,-0.317383),(0.102254,0.299133),(0.164216,-0.054399)]
top=1*np.tan(np.radians(30)*0.5); right=top*800/600
for (jx,jy) in j8:
    dx=-(jx*2*right/800); dy=-(jy*2*top/600)
    out(frustum(-right+dx,right+dx,-top+dy,top+dy,1,1100))
)");
    // Four single matrices and eight jittered ones make 12. This is an ASSERT because the code
    // below indexes up to lines[11].
    ASSERT_EQ(lines.size(), 12u);
    // The view is left untouched on purpose: the script spells out translation -350, rotations
    // 187, -35 and 0, a 30 degree field of view and depth range 1 to 1100, so a changed default
    // fails here.
    ViewingParams view;  // defaults
    expectMatrix(modelViewMatrix(view), lines[0], 1e-6, "default model-view");
    expectMatrix(projectionMatrix(view, 800.0 / 600.0), lines[1], 1e-9, "perspective 800x600");
    ViewingParams ortho;
    ortho.perspectiveProjection = false;
    ortho.translationZ = -300;
    // A camera at -300 gives half width 100, and the 4:3 aspect gives half height 75, which are
    // the bounds written out in the script's ortho call.
    EXPECT_DOUBLE_EQ(projectionBox(ortho, 800.0 / 600.0).right, 100.0);
    expectMatrix(projectionMatrix(ortho, 800.0 / 600.0), lines[2], 1e-9, "orthographic s = 100");
    // Six different non-zero values make a swapped axis or a changed rotation order visible, which
    // the default view with its zero x and y shifts and zero z rotation could not show.
    ViewingParams turned;
    turned.translationX = 12;
    turned.translationY = -7;
    turned.translationZ = -420;
    turned.rotationX = 10;
    turned.rotationY = 20;
    turned.rotationZ = 30;
    expectMatrix(modelViewMatrix(turned), lines[3], 1e-6, "turned model-view");
    const ProjectionBox box = projectionBox(view, 800.0 / 600.0);
    // The script holds its own copy of the eight offsets, so both the values and the order of
    // kJitter8 are checked. An offset is a fraction of a pixel: for the first one, right is about
    // 0.3573, so dx = 0.334818 * 0.7145 / 800, or about 0.0003, added to left and right alike.
    for (size_t k = 0; k < 8; ++k)
        expectMatrix(projectionMatrix(jitteredBox(box, 800, 600, kJitter8[k][0], kJitter8[k][1])), lines[4 + k], 1e-9,
                     "jittered frustum");
}

TEST(ScenePlanner, OrthographicHalfWidthStaysPositiveAndJittersToo)
{
    // A camera at or behind the origin would give glOrtho an empty volume.
    for (double tz : {0.0, 5.0, -1.5})
        EXPECT_DOUBLE_EQ(orthoHalfWidth(tz), 1.0) << tz;
    // A negative z in front of the clamp's reach scales with the distance: 300 gives 100, a third
    // of it.
    EXPECT_DOUBLE_EQ(orthoHalfWidth(-300), 100.0);
    ViewingParams ortho;
    ortho.perspectiveProjection = false;
    ortho.translationZ = -300;
    // Half width 100 with aspect 2 gives a box 200 wide and 100 high, so in the 200 by 100
    // viewport below one pixel is exactly one unit.
    const ProjectionBox box = projectionBox(ortho, 2.0);
    const ProjectionBox j = jitteredBox(box, 200, 100, 0.5, -0.25);
    EXPECT_FALSE(j.perspective);  // antialiasing keeps the active projection
    // The box moves against the jitter: +0.5 pixel shifts left by -0.5, and -0.25 pixel shifts top
    // by +0.25. One pixel is the full box width over the viewport width, not the half width.
    EXPECT_DOUBLE_EQ(j.left - box.left, -0.5 * 200.0 / 200.0);
    EXPECT_DOUBLE_EQ(j.top - box.top, 0.25 * 100.0 / 100.0);
}

// The steps share one view and change it as they go: the light 1 colour set for white mode and the
// later light1On = false both stay in force until the end, so a step inserted in between sees the
// earlier changes.
TEST(ScenePlanner, LightTable)
{
    SKIP_WITHOUT_PYTHON("numpy");
    ViewingParams view;  // lights (-0.8, -0.2, +-0.5), rotations 187, -35, 0
    // Moving lights: M = Rz(-rz) Ry(-ry) Rx(-rx) applied to (-c, -b, -a).
    const auto ref = referenceNumbers(QString::fromLatin1(kGlMath) + R"(
M=R(0,0,0,1)@R(35,0,1,0)@R(-187,1,0,0)
for a,b,c in [(-0.8,-0.2,0.5),(-0.8,-0.2,-0.5)]:
    print(' '.join('%.9g'%v for v in (M[:3,:3]@np.array([-c,-b,-a]))))
)");
    // Two lights with three components each. The first three numbers belong to the light with c =
    // 0.5, the last three to the one with c = -0.5.
    ASSERT_EQ(ref.size(), 6u);
    const auto moving = planLights(view, true, 1);
    ASSERT_EQ(moving.size(), 2u);
    EXPECT_EQ(moving[0].glLight, glenum::kLight0);
    EXPECT_EQ(moving[1].glLight, glenum::kLight1);
    for (int k = 0; k < 3; ++k) {
        // The looser 1e-5 fits positions held as float, compared with a double reference printed
        // to nine digits.
        EXPECT_NEAR(moving[0].position[size_t(k)], ref[size_t(k)], 1e-5);
        EXPECT_NEAR(moving[1].position[size_t(k)], ref[size_t(3 + k)], 1e-5);
    }
    // With w = 0 OpenGL treats the position as a direction, so the light is infinitely far away
    // and a translation has no effect on it.
    EXPECT_EQ(moving[0].position[3], 0.0f);
    EXPECT_EQ(moving[0].ambient, (std::array<float, 4>{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(moving[0].specular, (std::array<float, 4>{0.3f, 0.3f, 0.3f, 1}));
    EXPECT_EQ(moving[0].diffuse, (std::array<float, 4>{0.7f, 0.7f, 0.7f, 1}));

    // Fixed lights: (-c, b, a).
    const auto fixed = planLights(view, false, 1);
    // With a = -0.8, b = -0.2 and c = 0.5 this is (-0.5, -0.2, -0.8). The view's rotations play no
    // part, so the numbers can be compared exactly.
    EXPECT_EQ(fixed[0].position, (std::array<float, 4>{-0.5f, -0.2f, -0.8f, 0}));

    // White mode: light 1 white, both without ambient.
    view.light1Diffuse = {0.2f, 0.3f, 0.4f};
    // The colour set just above is neither white nor the default, so a white result shows that
    // this mode overrides the view's own colour. The second light keeps its 0.7 diffuse and loses
    // only its ambient part.
    const auto white = planLights(view, true, 2);
    EXPECT_EQ(white[0].diffuse, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(white[0].ambient, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(white[1].diffuse, (std::array<float, 4>{0.7f, 0.7f, 0.7f, 1}));
    EXPECT_EQ(white[1].ambient[0], 0.0f);

    // Light 1 off: GL_LIGHT1 disabled first, light 2 on GL_LIGHT0.
    view.light1On = false;
    const auto second = planLights(view, true, 1);
    // The plan is an ordered list and may hold more entries than there are lights. The enabled
    // entry comes last, so no later entry in the plan can switch it off again.
    ASSERT_EQ(second.size(), 3u);
    EXPECT_FALSE(second[0].enabled);
    EXPECT_EQ(second[1].glLight, glenum::kLight1);
    EXPECT_FALSE(second[1].enabled);
    EXPECT_EQ(second[2].glLight, glenum::kLight0);
    EXPECT_TRUE(second[2].enabled);
}

TEST(ScenePlanner, LightFromTheMouse)
{
    // Centre: towards the viewer; corner: from the side.
    EXPECT_EQ(lightFromMouse(400, 300, 800, 600), (std::array<float, 3>{-1, -0, -0}));
    const auto corner = lightFromMouse(800, 0, 800, 600);
    // The result has unit length: at the corner both sideways parts are -1/sqrt(2), whose squares
    // add up to 1, which leaves nothing for the first component.
    EXPECT_NEAR(corner[0], 0.0f, 1e-6);
    EXPECT_NEAR(corner[1], -1 / std::sqrt(2.0f), 1e-6);
    EXPECT_NEAR(corner[2], -1 / std::sqrt(2.0f), 1e-6);
}

namespace {

// Stub section with a fixed slot and a fixed answer to wanted(). Its draw() is empty, so the
// selection and order made by planSections can be tested without a GL context.
class RecordingSection : public SceneRenderSection
{
public:
    RecordingSection(SceneSectionSlot s, bool want) : m_slot(s), m_want(want) {}
    SceneSectionSlot slot() const override { return m_slot; }
    bool wanted(const SectionContext&) const override { return m_want; }
    void draw(const SectionContext&) override {}

private:
    SceneSectionSlot m_slot;
    bool m_want;
};

}  // namespace

TEST(ScenePlanner, SectionsAndHelpers)
{
    // The slots, not the order of the list, must decide the result: the sections go in as mesh,
    // grid, dipoles, axes and come out as axes, dipoles, mesh, with the unwanted grid left out.
    RecordingSection mesh(SceneSectionSlot::MeshSlices, true), axes(SceneSectionSlot::Axes, true),
        grid(SceneSectionSlot::TalairachGrid, false), dipoles(SceneSectionSlot::Dipoles, true);
    // The plan holds pointers to the sections passed in, so they have to outlive it.
    const auto plan = planSections({&mesh, &grid, &dipoles, &axes}, SectionContext{});
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0], &axes);
    EXPECT_EQ(plan[1], &dipoles);
    EXPECT_EQ(plan[2], &mesh);

    // Policy 0 never mirrors here even when the flag is true, policy 1 mirrors even when it is
    // false, and policy 2 follows the flag.
    EXPECT_FALSE(mirrorForPolicy(0, true));
    EXPECT_TRUE(mirrorForPolicy(1, false));
    EXPECT_TRUE(mirrorForPolicy(2, true));
    EXPECT_FALSE(mirrorForPolicy(2, false));

    // Cylinders along +-z: none or 180 degrees about y.
    EXPECT_FALSE(orientZOnto({0, 0, 3}).rotate);
    // For -z the cross product with +z is zero and yields no axis, so the y axis is the fixed
    // choice. The lengths 3 and 2 of the inputs do not matter, only the direction.
    const AxisRotation down = orientZOnto({0, 0, -2});
    EXPECT_EQ(down.angle, 180.0f);
    EXPECT_EQ(down.axis, (std::array<float, 3>{0, 1, 0}));
    // The axis is z cross the direction: (0,0,1) x (1,0,0) = (0,1,0).
    const AxisRotation side = orientZOnto({1, 0, 0});
    EXPECT_NEAR(side.angle, 90.0f, 1e-4);
    EXPECT_EQ(side.axis, (std::array<float, 3>{0, 1, 0}));

    // Beam read-out: 2.9 prints 3 in green, 5.9 prints 6 in yellow, 6.0 red.
    EXPECT_EQ(roundedDistance(2.9), 3);
    EXPECT_EQ(beamDistanceColor(2.9), (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(roundedDistance(5.9), 6);
    // The colour comes from the unrounded distance. 5.9 is shown as 6 but is still yellow, and the
    // change to red happens at 6.0 itself.
    EXPECT_EQ(beamDistanceColor(5.9), (std::array<float, 3>{1, 1, 0}));
    EXPECT_EQ(beamDistanceColor(6.0), (std::array<float, 3>{1, 0, 0}));

    // View slices span the framing cube (512 here), mirrored in z.
    ViewSlicePlanes planes;
    planes.slicingOn = planes.sagSliceShown = planes.traSliceShown = true;
    planes.sagSlicePos = 300;
    planes.traSlicePos = 100;
    planes.traCutSide = 0;
    // A plane lies at its position minus the centre. Sagittal runs along z: 300 - 256 = 44,
    // mirrored to -44. Transversal runs along y and is not mirrored: 100 - 256 = -156, but the z
    // of its corner, 512 - 256 = 256, becomes -256.
    const auto quads = planViewSliceQuads(planes, {256, 256, 256}, 512, true);
    // The coronal slice was not switched on, so the list holds the sagittal quad first and the
    // transversal one second, without a gap.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].corners[2], (std::array<float, 3>{256, 256, -44}));
    EXPECT_EQ(quads[0].normal, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(quads[1].corners[2], (std::array<float, 3>{256, -156, -256}));
    EXPECT_EQ(quads[1].normal, (std::array<float, 3>{0, 1, 0}));
    EXPECT_FLOAT_EQ(quads[1].backOffset, -0.1f);

    // A mesh's slices: its own centre and planes, the volume's extent, turned with the mesh.
    SurfaceMesh m;
    m.slicingOn = m.corSliceShown = true;
    m.corSlicePos = 100;
    m.centerX = m.centerY = m.centerZ = 90;
    m.meshRotationY = 180;
    const auto extent = sliceExtent(true, {180, 200, 160}, false, 256, {1, 1, 1});
    EXPECT_EQ(extent, (std::array<float, 3>{180, 200, 160}));
    // Here the framing cube decides instead of the volume's dimensions: 512 times the voxel size
    // 0.5 gives 256 on each axis. The call below has no volume and falls back to 256.
    EXPECT_EQ(sliceExtent(true, {180, 200, 160}, true, 512, {0.5f, 0.5f, 0.5f}), (std::array<float, 3>{256, 256, 256}));
    EXPECT_EQ(sliceExtent(false, {}, false, 0, {}), (std::array<float, 3>{256, 256, 256}));
    // Corner 2 before turning is (100 - 90, 200 - 90, 160 - 90): the coronal position along x, and
    // the far end of the volume's extent along y and z, all relative to the mesh centre.
    const auto meshQuads = planMeshSliceQuads(m, extent, false);
    ASSERT_EQ(meshQuads.size(), 1u);
    // (10, 110, 70) turned 180 degrees about y: (-10, 110, -70).
    EXPECT_NEAR(meshQuads[0].corners[2][0], -10.0f, 1e-4);
    EXPECT_NEAR(meshQuads[0].corners[2][1], 110.0f, 1e-4);
    EXPECT_NEAR(meshQuads[0].corners[2][2], -70.0f, 1e-4);
    EXPECT_NEAR(meshQuads[0].normal[0], 1.0f, 1e-5);  // (-1, 0, 0) turned
}

namespace {

// Two triangles side by side in x, y = 0..10, z = 0..10.
SurfaceMesh twoTriangles()
{
    // Vertex 4 belongs to triangle 1 only, and MeshBatches relies on this: deleting vertex 4 or
    // cutting its colour code away must leave exactly triangle 0. The triangles share vertex 1.
    SurfaceMesh m = meshFrom({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {10, 10, 10}}, {{0, 1, 2}, {1, 4, 3}});
    // The normals all point along +z, so negating and mirroring them can be read from the z
    // component alone.
    m.normalX.assign(5, 0.0f);
    m.normalY.assign(5, 0.0f);
    m.normalZ.assign(5, 1.0f);
    m.visible = true;
    return m;
}

std::array<std::array<float, 3>, 3> corners(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c)
{
    return {a, b, c};
}

}  // namespace

// With a single plane, a triangle goes when all its corners are on the removed side, and otherwise
// its corners there are moved onto the plane. With two planes only the region beyond both is
// removed, so being past one of them is not enough.
TEST(ScenePlanner, CutPlaneTable)
{
    SurfaceMesh m = twoTriangles();
    m.slicingOn = true;
    struct Case
    {
        const char* what;
        bool sag, cor, tra;
        int sagSide, corSide, traSide;
        // Corners are in x, y, z. The coronal plane cuts x, the transversal one y and the sagittal
        // one z. The value 128 in the expected corners is the slice position that twoTriangles()
        // leaves in the mesh, as this test sets none.
        std::array<std::array<float, 3>, 3> in;
        bool kept;
        std::array<std::array<float, 3>, 3> out;
    };
    const std::vector<Case> cases = {
        {"one plane, all removed", false, true, false, 1, 1, 1, corners({0, 0, 0}, {100, 0, 0}, {50, 5, 5}), false, {}},
        {"one plane, straddling flattens", false, true, false, 1, 1, 1, corners({100, 0, 0}, {200, 0, 0}, {150, 5, 5}),
         true, corners({128, 0, 0}, {200, 0, 0}, {150, 5, 5})},
        {"tra + sag side 0, above both dropped", true, false, true, 0, 1, 0,
         corners({0, 200, 200}, {1, 200, 210}, {2, 210, 200}), false, {}},
        {"tra + sag side 0, straddling sag flattened on it", true, false, true, 0, 1, 0,
         corners({0, 200, 100}, {1, 200, 200}, {2, 210, 200}), true, corners({0, 200, 100}, {1, 200, 128}, {2, 210, 128})},
        {"cor + tra ignore sag", true, true, true, 1, 0, 0, corners({0, 0, 0}, {1, 0, 1}, {2, 1, 0}), true,
         corners({0, 0, 0}, {1, 0, 1}, {2, 1, 0})},
    };
    // One mesh serves all the cases, so every flag and side is written each time and nothing
    // carries over from the row before.
    for (const Case& c : cases) {
        m.sagSliceShown = c.sag;
        m.corSliceShown = c.cor;
        m.traSliceShown = c.tra;
        m.sagCutSide = c.sagSide;
        m.corCutSide = c.corSide;
        m.traCutSide = c.traSide;
        // cutTriangle moves the corners in place, so it gets a copy. For a dropped triangle only
        // the return value counts and the corners are not compared.
        auto t = c.in;
        EXPECT_EQ(cutTriangle(m, t), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(t, c.out) << c.what;
        }
    }
}

// The mesh and the options are reused from step to step. Each step that would disturb the next
// puts its setting back, such as mirrorZ, colorCodes[4], slicingOn and cutting. Keep that pattern
// when adding a step.
TEST(ScenePlanner, MeshBatches)
{
    PaintColorTables paint;
    SurfaceMesh m = twoTriangles();
    m.centerX = m.centerY = m.centerZ = 5;
    MeshDrawOptions o;
    o.alpha = 0.4f;

    // Plain: indexed, corners a, b, c; normals negated; positions centred.
    MeshDrawBatch b = planMeshBatch(m, 3, paint, o);
    EXPECT_TRUE(b.indexed);
    EXPECT_EQ(b.meshIndex, 3);
    EXPECT_EQ(b.indices, (std::vector<unsigned>{0, 1, 2, 1, 4, 3}));
    // Each name is the index of the triangle in the mesh, not in the batch, so a drawn triangle
    // can still be traced back after others have been left out.
    EXPECT_EQ(b.triangleNames, (std::vector<int>{0, 1}));
    // Vertex 1 is (10, 0, 0), and minus the centre (5, 5, 5) it becomes (5, -5, -5).
    EXPECT_EQ((std::array<float, 3>{b.positions[3], b.positions[4], b.positions[5]}), (std::array<float, 3>{5, -5, -5}));
    EXPECT_EQ(b.normals[2], -1.0f);
    EXPECT_EQ(b.colors[3], 0.4f);

    // Mirror: reversed winding, z negated about the centre, normal z kept.
    o.mirrorZ = true;
    b = planMeshBatch(m, 0, paint, o);
    // Mirroring one axis turns every triangle inside out, so the second and third corners are
    // swapped to keep the front faces in front: 0, 1, 2 becomes 0, 2, 1.
    EXPECT_EQ(b.indices, (std::vector<unsigned>{0, 2, 1, 1, 3, 4}));
    // Vertex 3 has z = 10: 10 - 5 = 5, then mirrored to -5. Its normal is negated once as usual
    // and once by the mirror, which gives +1 again.
    EXPECT_EQ(b.positions[3 * 3 + 2], -5.0f);
    EXPECT_EQ(b.normals[2], 1.0f);
    o.mirrorZ = false;

    // Deleted vertex: hidden by default, shown when the rule says so.
    m.colorCodes[4] = -1;
    EXPECT_EQ(planMeshBatch(m, 0, paint, o).triangleNames, (std::vector<int>{0}));
    o.showDeleted = true;
    EXPECT_EQ(planMeshBatch(m, 0, paint, o).triangleNames, (std::vector<int>{0, 1}));
    m.colorCodes[4] = 0;

    // A cut plane: three entries per triangle, the moved corner on the plane.
    m.slicingOn = m.corSliceShown = true;
    m.corSlicePos = 5;
    m.corCutSide = 0;  // keeps x <= 5
    b = planMeshBatch(m, 0, paint, o);
    // A corner moved onto the plane belongs to one triangle only, so shared vertices no longer
    // work and each triangle brings its own three.
    EXPECT_FALSE(b.indexed);
    ASSERT_EQ(b.triangleCount(), 2);
    EXPECT_EQ(b.positions[3], 0.0f);  // corner 1 of triangle 0: x 10 -> 5, minus centre 5
    o.cutting = false;                // the transparency effect shows the whole mesh
    EXPECT_TRUE(planMeshBatch(m, 0, paint, o).indexed);
    m.slicingOn = false;
    o.cutting = true;

    // Patch marks blended at the mark opacity over the vertex colour.
    std::vector<int> marks{255, 7, 255, 255, 255};
    // The mark 255 has no colour, which the callback reports as a negative red. PatchMarks keeps a
    // pointer to the vector, so the pop_back further down is seen through pm.
    PatchMarks pm{&marks, [](int mark) { return mark == 7 ? std::array<int, 3>{255, 0, 0} : std::array<int, 3>{-1, 0, 0}; }};
    o.markOpacity = 0.6f;
    b = planMeshBatch(m, 0, paint, o, pm);
    const Rgba convex = m.convexColor;
    // There are four colour values per vertex, so index 4 is the red of vertex 1, the only marked
    // one: 0.6 * 1 from the mark plus 0.4 of the colour beneath. The mark has no green, so only
    // the 0.4 share remains there.
    EXPECT_NEAR(b.colors[4], 0.6f + 0.4f * convex[0], 1e-6);
    EXPECT_NEAR(b.colors[5], 0.4f * convex[1], 1e-6);
    EXPECT_EQ(b.colors[0], convex[0]);  // no mark
    marks.pop_back();                   // a vector of the wrong length is not used
    EXPECT_EQ(planMeshBatch(m, 0, paint, o, pm).colors[4], convex[0]);

    // A colour table shorter than the vertex count drops the triangles past it.
    SurfaceMesh shortCodes = twoTriangles();
    shortCodes.colorCodes.resize(4);
    // Codes exist for vertices 0 to 3, so triangle 1 with its vertex 4 is left out rather than
    // read past the end of the table.
    EXPECT_EQ(planMeshBatch(shortCodes, 0, paint, MeshDrawOptions{}).triangleNames, (std::vector<int>{0}));

    // Rotation about the centre, applied after the cut, normals turned.
    m.meshRotationZ = 90;
    b = planMeshBatch(m, 0, paint, o);
    EXPECT_NEAR(b.positions[3], 5.0f, 1e-5);  // (5, -5) turned by 90 degrees about z -> (5, 5)
    EXPECT_NEAR(b.positions[4], 5.0f, 1e-5);
}

TEST(ScenePlanner, PassOrderAndRenderModes)
{
    SurfaceScene scene;
    for (int i = 0; i < 3; ++i) {
        scene.meshes[size_t(i)] = twoTriangles();
        scene.meshes[size_t(i)].fileName = QStringLiteral("m");
    }
    scene.meshCount = 3;
    scene.meshes[0].renderMode = 101;  // transparent first in the table
    scene.meshes[2].visible = false;
    // The opaque mesh 1 comes before the transparent mesh 0 so that blending finds it already
    // drawn, and the invisible mesh 2 is missing.
    EXPECT_EQ(meshDrawOrder(scene), (std::vector<int>{1, 0}));
    scene.meshCount = 1;  // one mesh, transparent: one pass
    EXPECT_EQ(meshDrawOrder(scene), (std::vector<int>{0}));
    scene.meshCount = 0;

    struct ModeCase
    {
        int mode;
        unsigned polygon, shade;
    };
    for (const ModeCase& c : std::vector<ModeCase>{{1, glenum::kFill, glenum::kSmooth},
                                                   {102, glenum::kLine, glenum::kFlat},
                                                   {3, glenum::kFill, glenum::kFlat},
                                                   {104, glenum::kPoint, glenum::kFlat},
                                                   {7, glenum::kLine, glenum::kFlat}}) {
        // Mode 1 has to change both starting values. Mode 7 comes back with exactly the values it
        // was given.
        unsigned polygon = glenum::kLine, shade = glenum::kFlat;
        applyRenderMode(c.mode, polygon, shade);
        EXPECT_EQ(polygon, c.polygon) << c.mode;
        EXPECT_EQ(shade, c.shade) << c.mode;
    }

    // The show-deleted rule by mode.
    SceneRenderState s;
    EXPECT_FALSE(s.showDeletedTriangles());
    s.cutMeshMode = true;
    EXPECT_FALSE(s.showDeletedTriangles());  // painting
    // cutMeshMode is still true from the step before, so this checks the two flags together.
    s.deletionModeOn = true;
    EXPECT_TRUE(s.showDeletedTriangles());   // deletion
}
