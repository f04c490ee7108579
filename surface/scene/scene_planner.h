#pragma once
// The GL-free half of drawing a surface scene: the scene turned into values
// the renderer only hands to OpenGL. Matrices (plain and jittered for the
// antialiasing passes), the light records, the order and state of the scene
// sections and, per mesh, a draw batch (vertex arrays after cut planes,
// deleted-vertex rule, rotation, mirror and colours).
//
//   Mat4d projection = projectionMatrix(scene.view, state.aspectRatio);
//   for (int index : meshDrawOrder(scene)) renderer.draw(planMeshBatch(scene, index, ...));

#include "surface/scene/scene_render_state.h"
#include "surface/scene/vwp_file.h"

#include <array>
#include <functional>
#include <vector>

class SurfaceScene;
struct SurfaceMesh;
struct PaintColorTables;
class WorkerPool;

// Column-major 4 x 4 (OpenGL's order: element (r, c) at [4 c + r]).
using Mat4d = std::array<double, 16>;
Mat4d identityMatrix();
Mat4d multiply(const Mat4d& a, const Mat4d& b);
// a x (x, y, z, w).
std::array<double, 4> transform(const Mat4d& a, const std::array<double, 4>& v);

// T(tx, 0, 0) T(0, ty, 0) T(0, 0, tz) Rx Ry Rz, each value in single precision.
Mat4d modelViewMatrix(const ViewingParams& view);

// The box a projection is made of (glFrustum or glOrtho arguments).
struct ProjectionBox
{
    bool perspective = true;
    double left = 0, right = 0, bottom = 0, top = 0, nearPlane = 1, farPlane = 1100;
};
// Half width of the orthographic view: a third of the camera distance, at
// least 1 (a camera at or behind the origin would give an empty volume).
double orthoHalfWidth(double translationZ);
ProjectionBox projectionBox(const ViewingParams& view, double aspect);
Mat4d projectionMatrix(const ProjectionBox& box);
inline Mat4d projectionMatrix(const ViewingParams& view, double aspect)
{
    return projectionMatrix(projectionBox(view, aspect));
}

// The eight sub-pixel offsets of the antialiasing passes.
inline constexpr std::array<std::array<double, 2>, 8> kJitter8{{{-0.334818, 0.435331},
                                                                {0.286438, -0.393495},
                                                                {0.459462, 0.141540},
                                                                {-0.414498, -0.192829},
                                                                {-0.183790, 0.082102},
                                                                {-0.079263, -0.317383},
                                                                {0.102254, 0.299133},
                                                                {0.164216, -0.054399}}};
// The box moved by a fraction of a pixel (perspective and orthographic alike).
ProjectionBox jitteredBox(const ProjectionBox& box, int viewportWidth, int viewportHeight, double pixdx,
                          double pixdy);

// One GL light as the frame sets it: enabled with these four vectors, or disabled.
struct LightRecord
{
    unsigned glLight = glenum::kLight0;
    bool enabled = false;
    std::array<float, 4> ambient{}, diffuse{}, specular{}, position{};
};
// Mode 1 normal, 2 white light (fibre tubes). The records in the order they
// are applied; light 2 takes GL_LIGHT0 when light 1 is off (GL_LIGHT1 is
// then disabled first).
std::vector<LightRecord> planLights(const ViewingParams& view, bool moveLightsWithViewpoint, int mode);
// The light position (a, b, c) that points a light from the widget pixel (x, y).
std::array<float, 3> lightFromMouse(int x, int y, int viewportWidth, int viewportHeight);

// ---- Scene sections ----

// The fixed slots of the scene drawing; sections of other subsystems fill them.
enum class SceneSectionSlot {
    Axes = 2,
    MapBars = 6,
    TextLabels = 7,
    Dipoles = 8,
    UnfoldingVectors = 9,
    Fiducials = 10,
    TargetPoints = 11,
    CoilBeam = 12,
    Coil = 13,
    FiberSelection = 14,
    TalairachGrid = 15,
    Tensors = 16,
    Fibers = 17,
    ScreenBitmap = 19,
    VolumeSlices = 20,
    MeshSlices = 21,
};

// What a section may read when it decides to draw and while it draws.
struct SectionContext
{
    const SurfaceScene* scene = nullptr;
    const SceneRenderState* state = nullptr;
    bool selecting = false;
    bool mirrorZ = false;
};

// A piece of the scene drawn by another subsystem in its fixed slot. `draw`
// runs with the view's GL context current and the scene matrices loaded.
class SceneRenderSection
{
public:
    virtual ~SceneRenderSection() = default;
    virtual SceneSectionSlot slot() const = 0;
    // Whether the section draws in this frame (counts above 0, switches on).
    virtual bool wanted(const SectionContext& context) const = 0;
    virtual void draw(const SectionContext& context) = 0;
};

// The sections that draw in this frame, in slot order (stable for one slot).
std::vector<SceneRenderSection*> planSections(const std::vector<SceneRenderSection*>& sections,
                                              const SectionContext& context);

// Share of the triangles drawn while the view animates; nothing changes it.
inline constexpr int kPartialDrawingPercent = 100;

// Mirror switch of a frame (g_MeshMirrorPolicy): 1 always, 2 by the volume's convention.
bool mirrorForPolicy(int policy, bool volumeConvention);

// z onto d: rotation angle (degrees) and axis, as the cylinders are turned.
struct AxisRotation
{
    bool rotate = false;
    float angle = 0;
    std::array<float, 3> axis{0, 0, 1};
};
AxisRotation orientZOnto(std::array<float, 3> d);
// The colour of the beam-target read-out: green below 3, yellow below 6, else red.
std::array<float, 3> beamDistanceColor(double distance);
// A distance as the read-outs print it (nearest integer, halves up).
int roundedDistance(double distance);

// The four corners of a textured slice quad and its normal.
struct SliceQuad
{
    int plane = 1;  // 1 sagittal, 2 coronal, 3 transversal
    std::array<std::array<float, 3>, 4> corners{};
    std::array<float, 3> normal{};
    float backOffset = 0;  // added on the plane's axis for the second, reversed quad
};
// The view's own slices (no mesh loaded): centre c, square extent `extent`
// (the framing cube of the volume, so a 512 cube is not shown at half size).
std::vector<SliceQuad> planViewSliceQuads(const ViewSlicePlanes& planes, const std::array<float, 3>& centre,
                                          float extent, bool mirrorZ);
// A mesh's cut-plane slices: its own planes about its centre, spanning
// `extent` (see sliceExtent), turned by the mesh rotation.
std::vector<SliceQuad> planMeshSliceQuads(const SurfaceMesh& mesh, const std::array<float, 3>& extent, bool mirrorZ);
// The volume's extent per axis: its dimensions, or the framing cube when it
// is offset or framed, times the voxel sizes unless the first is negative;
// 256 on every axis without a volume.
std::array<float, 3> sliceExtent(bool hasVolume, const std::array<int, 3>& dims, bool framed, int framingCube,
                                 const std::array<float, 3>& voxelSize);

// ---- Meshes ----

// Patch-of-interest marks of a mesh: one mark per vertex (255 none) and the
// colour of a mark (0..255 channels, red -1 for none).
struct PatchMarks
{
    const std::vector<int>* marks = nullptr;
    std::function<std::array<int, 3>(int mark)> colorOf;
};

struct MeshDrawBatch
{
    int meshIndex = -1;
    bool transparent = false;
    unsigned polygonMode = glenum::kFill;
    unsigned shadeModel = glenum::kSmooth;
    // Vertex arrays: 3 floats position, 3 normal, 4 colour per entry. Indexed
    // batches hold one entry per mesh vertex and `indices` three per triangle;
    // otherwise every three entries are one triangle (cut corners moved).
    bool indexed = true;
    std::vector<float> positions, normals, colors;
    std::vector<unsigned> indices;
    // The mesh's index of every drawn triangle (selection names).
    std::vector<int> triangleNames;

    int triangleCount() const { return int(triangleNames.size()); }
};

struct MeshDrawOptions
{
    bool mirrorZ = false;
    bool selecting = false;
    bool cutting = true;          // cut planes apply (off while the transparency effect is on)
    bool showDeleted = false;     // the show-deleted rule of the current mode
    float alpha = 0.4f;           // the scene's transparency alpha
    float markOpacity = 0.6f;
    bool animating = false;
    int partialDrawingStep = 1;
};
MeshDrawOptions meshDrawOptions(const SurfaceScene& scene);

// The mesh indices in drawing order: with two or more meshes, the opaque ones
// first, then the transparent ones; invisible and empty slots are left out.
std::vector<int> meshDrawOrder(const SurfaceScene& scene);

// GL polygon mode and shade model after a mesh's render mode (unknown styles keep them).
void applyRenderMode(int renderMode, unsigned& polygonMode, unsigned& shadeModel);

// One mesh's batch. `pool` (may be null) fills the arrays of large meshes in parallel.
MeshDrawBatch planMeshBatch(const SurfaceMesh& mesh, int meshIndex, const PaintColorTables& paint,
                            const MeshDrawOptions& options, const PatchMarks& marks = {},
                            WorkerPool* pool = nullptr);

// The cut planes of a mesh applied to one triangle: false when it is dropped;
// corners on the removed side are moved onto the plane.
bool cutTriangle(const SurfaceMesh& mesh, std::array<std::array<float, 3>, 3>& corners);
