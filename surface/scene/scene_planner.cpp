/*
 * Works out as plain values what a 3D view needs for a frame: matrices, lights, the order of
 * sections and meshes, slice quads and the vertex arrays of a mesh. Matrices are column-major as
 * in OpenGL, with the entry of a row and column at 4 * column + row. Mesh geometry is cut in the
 * mesh's own coordinates, then turned about the mesh centre, and mirrored in z last; slice quads
 * follow the same order of turn and mirror. planMeshBatch joins these steps, with cutTriangle
 * working per triangle and VertexWriter per vertex.
 */
#include "surface/scene/scene_planner.h"

#include "foundation/3dmath/c3d_matrix.h"
#include "preprocessing/worker_pool.h"
#include "surface/mesh/color_codes.h"
#include "surface/scene/surface_scene.h"

#include <algorithm>
#include <cmath>

Mat4d identityMatrix()
{
    Mat4d m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

// The result is a * b, so a point passes through b first and then through a.
Mat4d multiply(const Mat4d& a, const Mat4d& b)
{
    Mat4d r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[4 * k + row] * b[4 * c + k];
            r[4 * c + row] = s;
        }
    return r;
}

// The fourth component is carried along undivided; after a perspective matrix the caller still has
// to divide by it.
std::array<double, 4> transform(const Mat4d& a, const std::array<double, 4>& v)
{
    std::array<double, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = a[row] * v[0] + a[4 + row] * v[1] + a[8 + row] * v[2] + a[12 + row] * v[3];
    return r;
}

namespace {

constexpr double kPi = 3.141592653589793;

Mat4d translation(double x, double y, double z)
{
    Mat4d m = identityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// glRotatef about one of the axes.
Mat4d axisRotation(double degrees, int axis)
{
    // The angle goes through float because glRotatef takes one, which keeps the two in agreement.
    const double a = double(float(degrees)) * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    Mat4d m = identityMatrix();
    // i and j are the two axes that turn, in cyclic order. For axis 2 they are 0 and 1, so s lands
    // in m[1] and -s in m[4], and a positive angle turns x towards y.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m[4 * i + i] = c;
    m[4 * j + j] = c;
    m[4 * i + j] = s;   // column i, row j
    m[4 * j + i] = -s;  // column j, row i
    return m;
}

}  // namespace

// Each factor is multiplied on the right, as successive glTranslatef and glRotatef calls do. A
// point is therefore turned about z first, then y, then x, and moved last; another order of these
// lines gives another view.
Mat4d modelViewMatrix(const ViewingParams& view)
{
    Mat4d m = translation(float(view.translationX), 0, 0);
    m = multiply(m, translation(0, float(view.translationY), 0));
    m = multiply(m, translation(0, 0, float(view.translationZ)));
    m = multiply(m, axisRotation(view.rotationX, 0));
    m = multiply(m, axisRotation(view.rotationY, 1));
    return multiply(m, axisRotation(view.rotationZ, 2));
}

double orthoHalfWidth(double translationZ)
{
    // A translation of -300 gives 100. Values above -3, positive ones included, give 1, so the box
    // keeps a width.
    return std::max(1.0, translationZ / -3.0);
}

ProjectionBox projectionBox(const ViewingParams& view, double aspect)
{
    ProjectionBox box;
    box.perspective = view.perspectiveProjection;
    box.nearPlane = view.frustumNear;
    box.farPlane = view.frustumFar;
    // The aspect is width over height. Zero would be a divisor in the orthographic case, and a
    // negative value would turn the box over.
    if (aspect <= 0)
        aspect = 1;
    if (box.perspective) {
        // The field of view is the full vertical angle, hence the half. With 90 degrees, a near
        // plane of 1 and an aspect of 2, the box reaches 1 up and 2 to each side.
        const double f = double(view.perspectiveFoV) * kPi / 180.0 * 0.5;
        box.top = box.nearPlane * std::tan(f);
        box.bottom = -box.top;
        box.right = box.top * aspect;
        box.left = -box.right;
    } else {
        // Here the width is set and the height follows from it, the reverse of the perspective
        // case: a translationZ of -300 and an aspect of 2 give 100 to each side and 50 up and
        // down.
        const double s = orthoHalfWidth(view.translationZ);
        box.left = -s;
        box.right = s;
        box.bottom = -s / aspect;
        box.top = s / aspect;
    }
    return box;
}

// Gives the matrices of glFrustum and glOrtho. Width, height and depth of the box are divisors and
// must not be zero.
Mat4d projectionMatrix(const ProjectionBox& b)
{
    Mat4d m{};
    const double w = b.right - b.left, h = b.top - b.bottom, d = b.farPlane - b.nearPlane;
    if (b.perspective) {
        m[0] = 2 * b.nearPlane / w;
        m[5] = 2 * b.nearPlane / h;
        m[8] = (b.right + b.left) / w;
        m[9] = (b.top + b.bottom) / h;
        m[10] = -(b.farPlane + b.nearPlane) / d;
        // This puts -z into w for the perspective division; m[15] has to stay 0 for it.
        m[11] = -1;
        m[14] = -2 * b.farPlane * b.nearPlane / d;
    } else {
        m[0] = 2 / w;
        m[5] = 2 / h;
        m[10] = -2 / d;
        m[12] = -(b.right + b.left) / w;
        m[13] = -(b.top + b.bottom) / h;
        m[14] = -(b.farPlane + b.nearPlane) / d;
        m[15] = 1;
    }
    return m;
}

// Converts a shift in pixels into box units. For a box 200 wide in a window of 800 pixels, a pixdx
// of 0.5 moves both sides by -0.125. Size and depth range stay the same, and a window without area
// leaves the box as it is.
ProjectionBox jitteredBox(const ProjectionBox& box, int viewportWidth, int viewportHeight, double pixdx, double pixdy)
{
    ProjectionBox j = box;
    if (viewportWidth <= 0 || viewportHeight <= 0)
        return j;
    const double dx = -(pixdx * (box.right - box.left) / viewportWidth);
    const double dy = -(pixdy * (box.top - box.bottom) / viewportHeight);
    j.left += dx;
    j.right += dx;
    j.bottom += dy;
    j.top += dy;
    return j;
}

// Light 1 takes slot 0 and light 2 slot 1, but with light 1 off, light 2 moves to slot 0. Mode 2
// makes the diffuse colour of light 1 white and drops the ambient part; light 2 keeps its own
// diffuse colour.
std::vector<LightRecord> planLights(const ViewingParams& view, bool moveLightsWithViewpoint, int mode)
{
    const bool white = mode == 2;
    C3dMatrix m;
    // These are the view's angles negated, in the reverse of the order modelViewMatrix multiplies
    // them.
    m.Rotate(0, 0, float(-view.rotationZ));
    m.Rotate(0, float(-view.rotationY), 0);
    m.Rotate(float(-view.rotationX), 0, 0);
    // The fourth component is 0, which OpenGL reads as a directional light, so distance plays no
    // part.
    const auto direction = [&](const std::array<float, 3>& p) -> std::array<float, 4> {
        if (!moveLightsWithViewpoint)
            return {-p[2], p[1], p[0], 0};
        // The 3 x 3 block only: a direction has no translation.
        const C3dVector v(-p[2], -p[1], -p[0]);
        return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z, 0};
    };
    const float ambient = white ? 0.0f : 0.1f;
    const auto record = [&](unsigned light, bool on, const std::array<float, 3>& diffuse,
                            const std::array<float, 3>& position) {
        LightRecord r;
        r.glLight = light;
        r.enabled = on;
        if (on) {
            r.ambient = {ambient, ambient, ambient, 1};
            r.diffuse = {diffuse[0], diffuse[1], diffuse[2], 1};
            r.specular = {0.3f, 0.3f, 0.3f, 1};
            r.position = direction(position);
        }
        return r;
    };
    std::vector<LightRecord> out;
    const std::array<float, 3> one{1, 1, 1};
    out.push_back(record(glenum::kLight0, view.light1On, white ? one : view.light1Diffuse, view.light1Position));
    unsigned second = glenum::kLight1;
    // Slot 0 is then already in the list as off and can follow again as on for light 2. The
    // records must be applied in list order, so that the later one counts.
    if (!view.light1On) {
        second = glenum::kLight0;
        out.push_back(LightRecord{glenum::kLight1, false, {}, {}, {}, {}});
    }
    if (view.light2On)
        out.push_back(record(second, true, view.light2Diffuse, view.light2Position));
    else
        out.push_back(LightRecord{glenum::kLight1, false, {}, {}, {}, {}});
    return out;
}

// Maps the window onto a half sphere of directions. The middle gives (-1, 0, 0), the same as a
// window without area, and the middle of the right edge gives nearly (0, 0, -1).
std::array<float, 3> lightFromMouse(int x, int y, int viewportWidth, int viewportHeight)
{
    if (viewportWidth <= 0 || viewportHeight <= 0)
        return {-1, 0, 0};
    float px = float(2 * x - viewportWidth) / float(viewportWidth);
    // Window y runs downwards, so its sign is turned here.
    float py = float(viewportHeight - 2 * y) / float(viewportHeight);
    // The window corners lie further out than 1; without the cap the cosine would go negative
    // there.
    const float d = std::min(1.0f, std::sqrt(px * px + py * py));
    float pz = std::cos(d * 1.570796326795f);
    const float len = std::sqrt(px * px + py * py + pz * pz);
    if (len > 0) {
        px /= len;
        py /= len;
        pz /= len;
    }
    // This order matches planLights: for lights that move with the viewpoint, its -p[2], -p[1],
    // -p[0] brings back px, py, pz before the rotation.
    return {-pz, -py, -px};
}

// Null entries and sections not wanted in this context drop out. The result points at the caller's
// sections, which must outlive it.
std::vector<SceneRenderSection*> planSections(const std::vector<SceneRenderSection*>& sections,
                                              const SectionContext& context)
{
    std::vector<SceneRenderSection*> out;
    for (SceneRenderSection* s : sections)
        if (s && s->wanted(context))
            out.push_back(s);
    // A stable sort leaves sections of the same slot in the order they came in.
    std::stable_sort(out.begin(), out.end(),
                     [](const SceneRenderSection* a, const SceneRenderSection* b) { return a->slot() < b->slot(); });
    return out;
}

// Policy 1 mirrors, policy 2 follows the volume's convention, and other values leave the scene
// unmirrored.
bool mirrorForPolicy(int policy, bool volumeConvention)
{
    return policy == 1 || (policy == 2 && volumeConvention);
}

// Finds the turn that takes (0, 0, 1) onto d. For d = (2, 0, 0) the axis is (0, 1, 0) and the
// angle 90 degrees. A zero vector has no direction and gives the default record.
AxisRotation orientZOnto(std::array<float, 3> d)
{
    AxisRotation r;
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len <= 0)
        return r;
    for (float& c : d)
        c /= len;
    const float dot = d[2];
    // For the exact opposite direction the cross product below is zero and yields no axis. Any
    // axis across z does the half turn; y is taken.
    if (dot == -1.0f) {
        r.rotate = true;
        r.angle = 180;
        r.axis = {0, 1, 0};
        return r;
    }
    if (dot == 1.0f)
        return r;
    std::array<float, 3> axis{-d[1], d[0], 0};  // (0, 0, 1) x d
    const float a = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1]);
    if (a > 0) {
        axis[0] /= a;
        axis[1] /= a;
    }
    r.rotate = true;
    r.axis = axis;
    // The clamp matters because acos gives NaN for an argument even slightly outside -1 to 1.
    r.angle = float(std::acos(std::clamp(double(dot), -1.0, 1.0)) * 180.0 / 3.14159265359);
    return r;
}

std::array<float, 3> beamDistanceColor(double distance)
{
    // A limit belongs to the band above it: exactly 3 is yellow and exactly 6 is red.
    if (distance < 3)
        return {0, 1, 0};
    if (distance < 6)
        return {1, 1, 0};
    return {1, 0, 0};
}

int roundedDistance(double distance)
{
    // Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would
    // give -3.
    return int(std::floor(distance + 0.5));
}

namespace {

// The three quads of one plane set: centre c, extent e per axis, corners
// turned by `rotation` when given.
std::vector<SliceQuad> sliceQuads(const ViewSlicePlanes& planes, const std::array<float, 3>& c,
                                  const std::array<float, 3>& e, const C3dMatrix* rotation, bool mirrorZ)
{
    std::vector<SliceQuad> out;
    if (!planes.slicingOn)
        return out;
    // The turn comes before the mirror, as in VertexWriter, so that slices and mesh stay aligned.
    // The corners are already relative to the centre, so it is not subtracted here.
    const auto finish = [&](SliceQuad q) {
        if (rotation) {
            for (auto& p : q.corners) {
                const C3dVector r = *rotation * C3dVector(p[0], p[1], p[2]);
                p = {r.x, r.y, r.z};
            }
            const C3dVector n = *rotation * C3dVector(q.normal[0], q.normal[1], q.normal[2]);
            q.normal = {n.x, n.y, n.z};
        }
        if (mirrorZ) {
            for (auto& p : q.corners)
                p[2] = -p[2];
            q.normal[2] = -q.normal[2];
        }
        out.push_back(q);
    };
    if (planes.sagSliceShown) {
        SliceQuad q;
        q.plane = 1;
        // With centre 128, extent 256 and position 100 on every axis, the quad lies at z = -28 and
        // spans -128 to 128 in x and y.
        const float p = float(planes.sagSlicePos) - c[2];
        q.corners = {{{-c[0], -c[1], p}, {-c[0], e[1] - c[1], p}, {e[0] - c[0], e[1] - c[1], p}, {e[0] - c[0], -c[1], p}}};
        q.normal = {0, 0, planes.sagCutSide == 0 ? 1.0f : -1.0f};
        q.backOffset = planes.sagCutSide == 0 ? 0.1f : -0.1f;
        finish(q);
    }
    if (planes.corSliceShown) {
        SliceQuad q;
        q.plane = 2;
        const float p = float(planes.corSlicePos) - c[0];
        q.corners = {{{p, -c[1], -c[2]}, {p, -c[1], e[2] - c[2]}, {p, e[1] - c[1], e[2] - c[2]}, {p, e[1] - c[1], -c[2]}}};
        q.normal = {planes.corCutSide == 0 ? 1.0f : -1.0f, 0, 0};
        q.backOffset = planes.corCutSide == 0 ? -0.1f : 0.1f;
        finish(q);
    }
    if (planes.traSliceShown) {
        SliceQuad q;
        q.plane = 3;
        const float p = float(planes.traSlicePos) - c[1];
        q.corners = {{{-c[0], p, -c[2]}, {-c[0], p, e[2] - c[2]}, {e[0] - c[0], p, e[2] - c[2]}, {e[0] - c[0], p, -c[2]}}};
        q.normal = {0, planes.traCutSide == 0 ? 1.0f : -1.0f, 0};
        q.backOffset = planes.traCutSide == 0 ? -0.1f : 0.1f;
        finish(q);
    }
    return out;
}

}  // namespace

std::vector<SliceQuad> planViewSliceQuads(const ViewSlicePlanes& planes, const std::array<float, 3>& c, float e,
                                          bool mirrorZ)
{
    return sliceQuads(planes, c, {e, e, e}, nullptr, mirrorZ);
}

std::vector<SliceQuad> planMeshSliceQuads(const SurfaceMesh& mesh, const std::array<float, 3>& extent, bool mirrorZ)
{
    // The mesh's slice settings are copied into the view's form so that sliceQuads serves both. A
    // setting left out here would keep its default.
    ViewSlicePlanes planes;
    planes.slicingOn = mesh.slicingOn;
    planes.sagSliceShown = mesh.sagSliceShown;
    planes.corSliceShown = mesh.corSliceShown;
    planes.traSliceShown = mesh.traSliceShown;
    planes.sagSlicePos = mesh.sagSlicePos;
    planes.corSlicePos = mesh.corSlicePos;
    planes.traSlicePos = mesh.traSlicePos;
    planes.sagCutSide = mesh.sagCutSide;
    planes.corCutSide = mesh.corCutSide;
    planes.traCutSide = mesh.traCutSide;
    C3dMatrix rotation;
    rotation.Rotate(mesh.meshRotationX, mesh.meshRotationY, mesh.meshRotationZ);
    return sliceQuads(planes, {mesh.centerX, mesh.centerY, mesh.centerZ}, extent, &rotation, mirrorZ);
}

std::array<float, 3> sliceExtent(bool hasVolume, const std::array<int, 3>& dims, bool framed, int framingCube,
                                 const std::array<float, 3>& voxelSize)
{
    if (!hasVolume)
        return {256, 256, 256};
    std::array<float, 3> e{};
    for (size_t k = 0; k < 3; ++k) {
        // Framing replaces all three dimensions by the cube's edge, and a negative first voxel
        // size stands for unit voxels. A framing cube of 256 with voxels of 0.5 gives 128.
        e[k] = float(framed ? framingCube : dims[k]);
        if (voxelSize[0] >= 0)
            e[k] *= voxelSize[k];
    }
    return e;
}

// ---- Meshes ----

MeshDrawOptions meshDrawOptions(const SurfaceScene& scene)
{
    const SceneRenderState& s = scene.render;
    MeshDrawOptions o;
    o.mirrorZ = s.mirrorZ;
    o.selecting = s.selecting();
    // With the transparency effect on, planMeshBatch therefore ignores the cut planes and takes
    // its indexed path.
    o.cutting = !s.transparencyEffect;
    o.showDeleted = s.showDeletedTriangles();
    o.alpha = scene.transparencyAlpha;
    o.markOpacity = s.patchMarkOpacity;
    // The division is between integers: 25 percent would mean every 4th triangle, and anything
    // from 51 to 100 percent means all of them.
    o.partialDrawingStep = 100 / kPartialDrawingPercent;
    return o;
}

// With two or more meshes the list is walked twice, opaque meshes first and transparent ones
// after, because blending needs the opaque surfaces behind already drawn. Render modes 1, 101 and
// 2 give the order 0, 2, 1. A single mesh needs just one pass, whatever its mode.
std::vector<int> meshDrawOrder(const SurfaceScene& scene)
{
    std::vector<int> order;
    const int count = scene.meshCount;
    const int passes = count >= 2 ? 2 : 1;
    for (int k = 0; k < passes * count; ++k) {
        const int i = k % count;
        const SurfaceMesh& m = scene.meshes[size_t(i)];
        if (!m.visible || m.surfaceType < 0)
            continue;
        const bool transparent = m.renderMode > 100;
        if (passes == 2 && transparent != (k >= count))
            continue;
        order.push_back(i);
    }
    return order;
}

// Only the last two digits count, so 101 draws like 1. Modes 2 and 4 leave shadeModel alone and
// unknown modes leave both values, so the caller must have set them before.
void applyRenderMode(int renderMode, unsigned& polygonMode, unsigned& shadeModel)
{
    switch (renderMode % 100) {
    case 1:
        polygonMode = glenum::kFill;
        shadeModel = glenum::kSmooth;
        break;
    case 2:
        polygonMode = glenum::kLine;
        break;
    case 3:
        polygonMode = glenum::kFill;
        shadeModel = glenum::kFlat;
        break;
    case 4:
        polygonMode = glenum::kPoint;
        break;
    default:
        break;
    }
}

namespace {

struct CutPlane
{
    int axis = 0;  // 0 x (coronal), 1 y (transversal), 2 z (sagittal)
    float pos = 0;
    int side = 1;
    // The comparison is strict, so a corner on the plane is kept. cutTriangle depends on this for
    // the corners it moves there.
    bool removed(const std::array<float, 3>& p) const { return side == 1 ? p[axis] < pos : p[axis] > pos; }
};

// Fills at most two planes in the order x, y, z and returns their number; the sagittal plane is
// left out when both others are shown. Entries past that number mean nothing.
int planesOf(const SurfaceMesh& m, std::array<CutPlane, 2>& planes)
{
    if (!m.slicingOn)
        return 0;
    int n = 0;
    if (m.corSliceShown)
        planes[n++] = {0, float(m.corSlicePos), m.corCutSide};
    if (m.traSliceShown)
        planes[n++] = {1, float(m.traSlicePos), m.traCutSide};
    if (m.sagSliceShown && n < 2)
        planes[n++] = {2, float(m.sagSlicePos), m.sagCutSide};
    return n;
}

}  // namespace

// Returns false for a triangle that is cut away whole; otherwise it may move corners in place and
// returns true. No new triangles are made, so corners past a plane are pushed onto it along its
// axis.
bool cutTriangle(const SurfaceMesh& mesh, std::array<std::array<float, 3>, 3>& t)
{
    std::array<CutPlane, 2> planes;
    const int n = planesOf(mesh, planes);
    if (n == 0)
        return true;
    if (n == 1) {
        const CutPlane& p = planes[0];
        if (p.removed(t[0]) && p.removed(t[1]) && p.removed(t[2]))
            return false;
        // With a plane at x = 100 and side 1, corners at x = 90, 105 and 110 end up at 100, 105
        // and 110.
        for (auto& c : t)
            if (p.removed(c))
                c[size_t(p.axis)] = p.pos;
        return true;
    }
    const CutPlane& first = planes[0];
    const CutPlane& second = planes[1];
    // Two planes take away only the part that lies beyond both, so a triangle beyond just one of
    // them stays.
    const auto inRegion = [&](const std::array<float, 3>& c) { return first.removed(c) && second.removed(c); };
    if (inRegion(t[0]) && inRegion(t[1]) && inRegion(t[2]))
        return false;
    const auto any = [&](const CutPlane& p) { return p.removed(t[0]) || p.removed(t[1]) || p.removed(t[2]); };
    const auto all = [&](const CutPlane& p) { return p.removed(t[0]) && p.removed(t[1]) && p.removed(t[2]); };
    // A triangle that reaches beyond both planes without lying wholly beyond either keeps its
    // corners.
    if (any(first) && any(second)) {
        // Wholly beyond the first plane, the triangle has its edge at the second. With planes x =
        // 100 and y = 50, both side 1, corners at x = 80 and y = 40, 60, 70 get y = 50, 60, 70.
        // The test on the second plane then fails, so only one of the two adjustments takes
        // effect.
        if (all(first))
            for (auto& c : t)
                if (second.removed(c))
                    c[size_t(second.axis)] = second.pos;
        if (all(second))
            for (auto& c : t)
                if (first.removed(c))
                    c[size_t(first.axis)] = first.pos;
    }
    return true;
}

namespace {

// Writes one vertex into the output arrays. It keeps references to the mesh, paint tables, options
// and marks, which must outlive it.
struct VertexWriter
{
    const SurfaceMesh& mesh;
    const PaintColorTables& paint;
    const MeshDrawOptions& options;
    const PatchMarks& marks;
    bool rotate = false;
    C3dMatrix rotation;

    std::array<float, 4> color(int v) const
    {
        const int code = mesh.colorCodes.empty() ? 0 : mesh.colorCodes[size_t(v)];
        const Rgb c = colorOfCode(code, mesh, paint);
        std::array<float, 4> out{c.r, c.g, c.b, options.alpha};
        if (marks.marks && marks.colorOf) {
            const std::array<int, 3> m = marks.colorOf((*marks.marks)[size_t(v)]);
            // A negative first component means the mark has no colour. Otherwise mark and vertex
            // colour are mixed: a mark of 255 at opacity 0.5 over 0.4 gives 0.5 + 0.2 = 0.7. Alpha
            // is not touched.
            if (m[0] >= 0) {
                const float w = options.markOpacity;
                for (int k = 0; k < 3; ++k)
                    out[size_t(k)] =
                        std::min(1.0f, std::max(0.0f, float(m[size_t(k)]) * w / 255.0f + (1 - w) * out[size_t(k)]));
            }
        }
        return out;
    }

    // One entry at `slot` from vertex v placed at p (after any cut).
    void write(int v, std::array<float, 3> p, float* pos, float* nrm, float* col) const
    {
        std::array<float, 3> n{mesh.normalX.empty() ? 0 : mesh.normalX[size_t(v)],
                               mesh.normalY.empty() ? 0 : mesh.normalY[size_t(v)],
                               mesh.normalZ.empty() ? 0 : mesh.normalZ[size_t(v)]};
        if (rotate) {
            // The turn is about the mesh centre, so the centre is taken off first and added back
            // for the shared code below.
            const C3dVector q(p[0] - mesh.centerX, p[1] - mesh.centerY, p[2] - mesh.centerZ);
            const C3dVector r = rotation * q;
            p = {r.x + mesh.centerX, r.y + mesh.centerY, r.z + mesh.centerZ};
            const C3dVector m = rotation * C3dVector(n[0], n[1], n[2]);
            n = {m.x, m.y, m.z};
        }
        pos[0] = p[0] - mesh.centerX;
        pos[1] = p[1] - mesh.centerY;
        pos[2] = options.mirrorZ ? mesh.centerZ - p[2] : p[2] - mesh.centerZ;
        // Normals are written reversed. The mirror turns z once more, which leaves its original
        // sign.
        nrm[0] = -n[0];
        nrm[1] = -n[1];
        nrm[2] = options.mirrorZ ? n[2] : -n[2];
        const std::array<float, 4> c = color(v);
        std::copy(c.begin(), c.end(), col);
    }
};

// Small jobs run on the calling thread. The work must cope with any split into ranges, and as it
// refers to the caller's locals, run may return only once all ranges are done.
void runSplit(WorkerPool* pool, int n, const std::function<void(int, int)>& work)
{
    if (pool && n > 50000)
        pool->run(n, work);
    else
        work(0, n);
}

}  // namespace

// Builds one of two layouts: without cuts, one entry per vertex with an index list; with cuts,
// three separate entries per triangle, since a moved corner can differ between triangles that
// share the vertex. A hidden surface type or an empty mesh gives a batch without geometry.
MeshDrawBatch planMeshBatch(const SurfaceMesh& mesh, int meshIndex, const PaintColorTables& paint,
                            const MeshDrawOptions& options, const PatchMarks& marks, WorkerPool* pool)
{
    MeshDrawBatch b;
    b.meshIndex = meshIndex;
    b.transparent = mesh.renderMode > 100;
    applyRenderMode(mesh.renderMode, b.polygonMode, b.shadeModel);
    if (mesh.surfaceType < 0)
        return b;
    // Arrays shorter than the count (never after the mesh operations) limit it.
    int nv = std::min({mesh.nrOfVertices, int(mesh.vertexX.size()), int(mesh.vertexY.size()),
                       int(mesh.vertexZ.size())});
    for (const auto* a : {&mesh.normalX, &mesh.normalY, &mesh.normalZ})
        if (!a->empty())
            nv = std::min(nv, int(a->size()));
    if (!mesh.colorCodes.empty())
        nv = std::min(nv, int(mesh.colorCodes.size()));
    const int nt = std::min(mesh.nrOfTriangles, int(mesh.triangles.size() / 3));
    if (nv <= 0 || nt <= 0)
        return b;

    PatchMarks usable = marks;
    // Marks that do not match the vertex count are dropped whole, because color() indexes them by
    // vertex without a check.
    if (!marks.marks || int(marks.marks->size()) != mesh.nrOfVertices)
        usable = {};
    VertexWriter w{mesh, paint, options, usable, false, C3dMatrix()};
    w.rotate = mesh.meshRotationX != 0 || mesh.meshRotationY != 0 || mesh.meshRotationZ != 0;
    if (w.rotate)
        w.rotation.Rotate(mesh.meshRotationX, mesh.meshRotationY, mesh.meshRotationZ);

    std::array<CutPlane, 2> planes;
    const bool cut = options.cutting && planesOf(mesh, planes) > 0;
    const bool checkDeleted = !options.showDeleted && !mesh.colorCodes.empty();
    const auto deleted = [&](int v) { return checkDeleted && mesh.colorCodes[size_t(v)] < 0; };
    const int step = options.animating ? std::max(1, options.partialDrawingStep) : 1;
    const auto corner = [&](int v) -> std::array<float, 3> {
        return {mesh.vertexX[size_t(v)], mesh.vertexY[size_t(v)], mesh.vertexZ[size_t(v)]};
    };

    b.indexed = !cut;
    b.triangleNames.reserve(size_t(nt));
    if (!cut) {
        b.indices.reserve(size_t(nt) * 3);
        for (int t = 0; t < nt; t += step) {
            const int a = mesh.triangles[size_t(3 * t)], bb = mesh.triangles[size_t(3 * t + 1)],
                      c = mesh.triangles[size_t(3 * t + 2)];
            // One bad index drops the whole triangle, as it would read past the arrays.
            if (a < 0 || bb < 0 || c < 0 || a >= nv || bb >= nv || c >= nv)
                continue;
            if (deleted(a) || deleted(bb) || deleted(c))
                continue;
            // Skipped triangles make the position in the batch differ from the mesh's number, so
            // the latter is kept beside each triangle.
            b.triangleNames.push_back(t);
            b.indices.push_back(unsigned(a));
            // Mirroring in z reverses the winding; swapping two corners restores it.
            b.indices.push_back(unsigned(options.mirrorZ ? c : bb));
            b.indices.push_back(unsigned(options.mirrorZ ? bb : c));
        }
        // All nv vertices are written, used or not, so that the mesh's indices fit the arrays
        // unchanged.
        b.positions.resize(size_t(nv) * 3);
        b.normals.resize(size_t(nv) * 3);
        b.colors.resize(size_t(nv) * 4);
        runSplit(pool, nv, [&](int first, int end) {
            for (int v = first; v < end; ++v)
                w.write(v, corner(v), &b.positions[size_t(v) * 3], &b.normals[size_t(v) * 3],
                        &b.colors[size_t(v) * 4]);
        });
        return b;
    }
    // Cut planes may move corners: three entries per drawn triangle.
    std::vector<std::array<std::array<float, 3>, 3>> moved;
    std::vector<std::array<int, 3>> ids;
    for (int t = 0; t < nt; t += step) {
        std::array<int, 3> v{mesh.triangles[size_t(3 * t)], mesh.triangles[size_t(3 * t + 1)],
                             mesh.triangles[size_t(3 * t + 2)]};
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= nv || v[1] >= nv || v[2] >= nv)
            continue;
        std::array<std::array<float, 3>, 3> p{corner(v[0]), corner(v[1]), corner(v[2])};
        // Cutting works on unrotated, unmirrored positions, because the planes are in the mesh's
        // own coordinates.
        if (!cutTriangle(mesh, p))
            continue;
        if (deleted(v[0]) || deleted(v[1]) || deleted(v[2]))
            continue;
        if (options.mirrorZ) {
            // Numbers and positions are swapped together, so each moved corner keeps its own
            // normal and colour.
            std::swap(v[1], v[2]);
            std::swap(p[1], p[2]);
        }
        b.triangleNames.push_back(t);
        moved.push_back(p);
        ids.push_back(v);
    }
    const size_t n = moved.size() * 3;
    b.positions.resize(n * 3);
    b.normals.resize(n * 3);
    b.colors.resize(n * 4);
    runSplit(pool, int(moved.size()), [&](int first, int end) {
        for (int t = first; t < end; ++t)
            for (int k = 0; k < 3; ++k) {
                // Corner 1 of triangle 2 is entry 7, with positions and normals from 21 and
                // colours from 28. No two triangles share an entry, so ranges can be filled
                // independently.
                const size_t e = size_t(t) * 3 + size_t(k);
                w.write(ids[size_t(t)][size_t(k)], moved[size_t(t)][size_t(k)], &b.positions[e * 3],
                        &b.normals[e * 3], &b.colors[e * 4]);
            }
    });
    return b;
}
