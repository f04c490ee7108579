// What the 3D view draws besides the meshes: axes and the corner indicator,
// the Talairach grid, the anatomical slice planes (textures built from the
// document's volume at every drawing), the colour bar of a shown surface map
// (its texts painted over the frame), and the slice-plane slots.
#include "surface/view/cxzn_opengl_view.h"

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/dipole_tables.h"
#include "emeg/fibres/fiber_store.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_overlay.h"
#include "surface/maps/surface_map_service.h"
#include "surface/patches/mesh_patches.h"
#include "surface/scene/scene_planner.h"
#include "surface/view/scene_renderer.h"
#include "surface/view/string_texture.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QOpenGLWidget>
#include <QPainter>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// State that outlives one frame and is shared by the section lambdas and paintOverlayTexts. The
// map section leaves texts and font here, and paintOverlayTexts consumes them once the GL drawing
// is done. The sections hold a plain pointer to this object, so it has to live as long as they may
// be drawn.
struct CXZNOpenGLView::OverlayState
{
    // Name labels of the current mesh's shown patches, made anew when the
    // store or a patch's label generation changes.
    struct Label {
        std::unique_ptr<StringTexture> texture;
        // Copy of the store's m_LabelGenerations entry at the time the texture was made; a
        // mismatch at drawing time makes the label anew.
        std::uint32_t generation = 0;
    };
    // Used only for comparing identity, not for reading: when the current mesh's store is another
    // one, all cached textures are dropped, because equal generation numbers in two stores would
    // otherwise pass for the same label.
    const MeshPatchesOfInterest* labelStore = nullptr;
    // One slot per patch index. The drawing loop stops at 256 to stay inside this array, so
    // patches beyond that get no label.
    std::array<Label, 256> labels;

    // RGBA scratch image for one slice plane, n * n * 4 bytes, reused by all planes and meshes. A
    // cube of 256 needs 262144 bytes.
    std::vector<std::uint8_t> texelImage;
    int texelImageSize = 0;
    std::vector<SceneLegendText> legendTexts;   // painted over the frame after the GL drawing
    QStringList lastLegendTexts;           // those the last frame painted
    // The font the legend was measured with. The painter has to use the same one, or the text
    // positions planned from its metrics no longer fit.
    QFont legendFont;
};

namespace {

// Adapter that turns a pair of lambdas into a renderer section. Whatever the lambdas capture must
// outlive the section, since they are kept and called for later frames.
class LambdaSection : public SceneRenderSection
{
public:
    LambdaSection(SceneSectionSlot slot, std::function<bool(const SectionContext&)> wanted,
                  std::function<void(const SectionContext&)> draw)
        : m_slot(slot), m_wanted(std::move(wanted)), m_draw(std::move(draw))
    {
    }
    SceneSectionSlot slot() const override { return m_slot; }
    bool wanted(const SectionContext& c) const override { return m_wanted(c); }
    void draw(const SectionContext& c) override { m_draw(c); }

private:
    SceneSectionSlot m_slot;
    std::function<bool(const SectionContext&)> m_wanted;
    std::function<void(const SectionContext&)> m_draw;
};

// Draws separate coloured lines. The colour is set before both vertices because OpenGL attaches
// the current colour to a vertex as it is issued; draw3DAxes turns lighting off first so that
// these colours appear unshaded.
void sendSegments(const std::vector<ColoredSegment>& segments)
{
    glBegin(GL_LINES);
    for (const ColoredSegment& s : segments) {
        glColor3fv(s.color.data());
        glVertex3fv(s.from.data());
        glVertex3fv(s.to.data());
    }
    glEnd();
}

// axesMode selects the parts: 1 draws the scene axes and the corner indicator, 2 only the scene
// axes, 3 only the indicator. Lighting is switched on at the end whatever it was before.
void draw3DAxes(const SurfaceScene& scene, bool mirrorZ)
{
    const ViewingParams& v = scene.view;
    const SceneRenderState& s = scene.render;
    const float length = s.axesLength;
    glDisable(GL_LIGHTING);
    if (v.axesMode == 1 || v.axesMode == 2) {
        // The start is the negative end whichever sign the length has: both 100 and -100 give
        // -100.
        const float lo = std::min(-length, length);
        const int ticks = axesTickCount(length);
        for (int axis = 0; axis < 3; ++axis)
            sendSegments(axisLineSegments(lo, axis, ticks, mirrorZ));
    }
    if (v.axesMode == 1 || v.axesMode == 3) {
        // The indicator gets its own small viewport at the lower left, since OpenGL counts from
        // the bottom: a 700 by 600 window gives it 100 by 100 pixels. The full viewport must be
        // set back afterwards, or later drawing would land in that corner.
        glViewport(0, 0, s.viewportWidth / 7, s.viewportHeight / 6);
        glPushMatrix();
        undoViewTransform(v, 500);
        // Only the rotations are applied again after the view transform is undone, so the
        // indicator turns with the scene. The matrix multiplied last acts first on a vertex, so
        // the z rotation comes first and x last; another order would give another orientation.
        glRotatef(float(v.rotationX), 1, 0, 0);
        glRotatef(float(v.rotationY), 0, 1, 0);
        glRotatef(float(v.rotationZ), 0, 0, 1);
        sendSegments(axesIndicatorSegments());
        glPopMatrix();
        glViewport(0, 0, s.viewportWidth, s.viewportHeight);
    }
    glEnable(GL_LIGHTING);
}

// Draws each shown line as a thin tube between its first two points. The points are converted to
// scene axes first, and the direction is taken from the converted points, so mirroring is already
// contained in it.
void drawGrid(const std::vector<GridLineRecord>& lines, bool mirrorZ)
{
    GLUquadric* q = gluNewQuadric();
    if (!q)
        return;
    const auto scenePoint = [mirrorZ](float X, float Y, float Z) {
        // Axis change from the grid's coordinates to the scene's: (10, 20, 30) becomes (-20, -30,
        // -10), or (-20, -30, 10) when z is mirrored.
        return std::array<float, 3>{-Y, -Z, mirrorZ ? X : -X};
    };
    for (const GridLineRecord& r : lines) {
        if (!r.shown || r.pointCount < 2)
            continue;
        const auto a = scenePoint(r.pointX[0], r.pointY[0], r.pointZ[0]);
        const auto b = scenePoint(r.pointX[1], r.pointY[1], r.pointZ[1]);
        const std::array<float, 3> d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Coinciding end points give no direction to turn the cylinder to, so the line is skipped.
        if (len <= 0)
            continue;
        glColor3ub(GLubyte(r.red), GLubyte(r.green), GLubyte(r.blue));
        glPushMatrix();
        glTranslatef(a[0], a[1], a[2]);
        // gluCylinder builds its tube from the origin along +z. The matrix therefore moves the
        // origin to the first point and then turns z onto the line's direction; with the two calls
        // swapped, the translation itself would be rotated.
        const AxisRotation rot = orientZOnto(d);
        if (rot.rotate)
            glRotatef(rot.angle, rot.axis[0], rot.axis[1], rot.axis[2]);
        gluCylinder(q, r.radius, r.radius, len, 8, 1);
        glPopMatrix();
    }
    gluDeleteQuadric(q);
}

// The colours of the anatomy values as the slice view shows them.
std::array<std::array<std::uint8_t, 3>, 256> anatomyColors(QObject* sliceView)
{
    // Table from anatomy value to displayed colour, rebuilt by each caller so that a change in the
    // slice view's colours shows up at the next drawing. Without a slice view it is a plain grey
    // ramp: 100 gives (100, 100, 100).
    std::array<std::array<std::uint8_t, 3>, 256> lut{};
    auto* view = qobject_cast<CerebrixZnView*>(sliceView);
    for (int b = 0; b < 256; ++b) {
        int r = b, g = b, bl = b;
        if (view)
            view->getVMRColor(b, r, g, bl, false);
        // The clamp comes before the narrowing to a byte; without it a component of 260 would wrap
        // round to 4 instead of staying at 255.
        lut[size_t(b)] = {std::uint8_t(std::clamp(r, 0, 255)), std::uint8_t(std::clamp(g, 0, 255)),
                          std::uint8_t(std::clamp(bl, 0, 255))};
    }
    return lut;
}

template <typename Planes>
std::uint32_t& textureOf(Planes& p, int plane)
{
    // Plane numbers used throughout: 1 is sagittal, 2 coronal, and anything else falls to
    // transversal. The template serves meshes and the view's own plane set alike because both use
    // the same member names.
    return plane == 1 ? p.sagTexture : plane == 2 ? p.corTexture : p.traTexture;
}
template <typename Planes>
int& positionOf(Planes& p, int plane)
{
    return plane == 1 ? p.sagSlicePos : plane == 2 ? p.corSlicePos : p.traSlicePos;
}

// The plane's slice index; the stored position is pulled into the volume and
// written back (view set: voxels; mesh set: scene units).
template <typename Doc>
int clampedSlice(const Doc& doc, SurfaceMesh* mesh, ViewSlicePlanes& own, int plane)
{
    // The x size alone decides whether the document's voxel sizes are used; if it is zero or
    // negative, all three become 1, so that a scene unit equals a voxel.
    const bool sizesKnown = doc.VoxelSizeX > 0 || std::isnan(doc.VoxelSizeX);
    const std::array<float, 3> size = sizesKnown ? std::array<float, 3>{doc.VoxelSizeX, doc.VoxelSizeY, doc.VoxelSizeZ}
                                                 : std::array<float, 3>{1, 1, 1};
    const std::array<int, 3> dims{doc.dimX(), doc.dimY(), doc.DimZ};
    const std::array<int, 3> offset{doc.OffsetX, doc.OffsetY, doc.OffsetZ};
    // The plane's constant axis: z for sagittal, x for coronal, y for transversal.
    const size_t axis = plane == 1 ? 2 : plane == 2 ? 0 : 1;
    // A mesh's position is in scene units and needs offset and voxel size to become an index,
    // while the view's own position already counts voxels and needs only the dimension.
    if (mesh)
        return meshSliceIndex(positionOf(*mesh, plane), dims[axis], offset[axis], size[axis]);
    return viewSliceIndex(positionOf(own, plane), dims[axis]);
}

}  // namespace

void CXZNOpenGLView::installOverlaySections()
{
    m_overlays = std::make_shared<OverlayState>();
    // The lambdas capture this plain pointer rather than the shared one, so m_overlays keeps
    // ownership and must not be reset while the renderer still holds these sections.
    OverlayState* state = m_overlays.get();

    m_renderer->addSection(std::make_unique<LambdaSection>(
        SceneSectionSlot::Axes, [this](const SectionContext&) { return m_scene.view.axesMode != 0; },
        [this](const SectionContext& c) { draw3DAxes(m_scene, c.mirrorZ); }));

    // Patch names at their label vertices, on a line 50 units out along the normal.
    const auto shownPatches = [this]() -> const MeshPatchesOfInterest* {
        // Yields the current mesh's store only if the mesh is visible and the store fits it: one
        // patch index per vertex and one shown flag per patch. A store left over from another
        // vertex count is refused. Both lambdas of the section call it, so the draw step gets the
        // same answer the check saw.
        const SurfaceMesh* mesh = m_scene.current();
        const MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
        if (!store || !mesh->visible || int(store->m_VertexPOIIndex.size()) != mesh->nrOfVertices ||
            int(store->m_ShowPOI.size()) != store->m_NrOfPOIs)
            return nullptr;
        return store;
    };
    m_renderer->addSection(std::make_unique<LambdaSection>(
        SceneSectionSlot::TextLabels,
        [this, shownPatches](const SectionContext&) {
            return m_scene.render.rectangleTexturesAvailable && shownPatches() != nullptr;
        },
        [this, state, shownPatches](const SectionContext& c) {
            const MeshPatchesOfInterest* store = shownPatches();
            const SurfaceMesh& m = *m_scene.current();
            if (store != state->labelStore) {
                for (OverlayState::Label& l : state->labels)
                    l.texture.reset();
                state->labelStore = store;
            }
            glEnable(kGlTextureRectangle);
            glDisable(GL_LIGHTING);
            glDisable(GL_CULL_FACE);
            glLineWidth(1);
            for (int i = 0; i < store->m_NrOfPOIs && i < 256; ++i) {
                // A label vertex outside the mesh, such as -1, means there is no place to attach
                // the name, and the patch is skipped.
                const int v = store->m_LabelVertices[size_t(i)];
                if (!store->m_ShowPOI[size_t(i)] || v < 0 || v >= m.nrOfVertices)
                    continue;
                const size_t k = size_t(v);
                std::array<float, 3> p{m.vertexX[k] - m.centerX, m.vertexY[k] - m.centerY, m.vertexZ[k] - m.centerZ};
                const std::array<float, 3> n{m.normalX[k], m.normalY[k], m.normalZ[k]};
                const std::array<float, 3> q = labelAnchor(p, n, c.mirrorZ);
                // labelAnchor receives the unmirrored point together with the mirror flag, so the
                // point itself may be flipped only after that call. The line then runs from the
                // flipped vertex to the anchor.
                if (c.mirrorZ)
                    p[2] = -p[2];
                glColor3ub(180, 180, 180);
                glBegin(GL_LINES);
                glVertex3f(p[0], p[1], p[2]);
                glVertex3f(q[0], q[1], q[2]);
                glEnd();
                glColor3ub(255, 255, 255);
                OverlayState::Label& label = state->labels[size_t(i)];
                // Rendering text into a texture is costly, so it is repeated only when the slot is
                // empty or the patch's generation has moved on.
                if (!label.texture || label.generation != store->m_LabelGenerations[size_t(i)]) {
                    const std::array<int, 3> colour{store->m_ColorR[size_t(i)], store->m_ColorG[size_t(i)],
                                                    store->m_ColorB[size_t(i)]};
                    const std::array<int, 3> box = labelBoxColor(colour);
                    label.texture = std::make_unique<StringTexture>();
                    label.texture->initWithAttributedString(store->m_POINames.value(i), QColor(255, 255, 255, 255),
                                                            QColor(box[0], box[1], box[2]),
                                                            QColor(colour[0], colour[1], colour[2]));
                    label.generation = store->m_LabelGenerations[size_t(i)];
                }
                label.texture->drawAt3DPoint(q[0], q[1], q[2], q[2] > 0);
            }
            // Culling was switched off so that labels show from either side; here it returns to
            // what the view's setting asks for, not to a saved GL state.
            if (m_scene.view.cullBackFaces) {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            } else {
                glDisable(GL_CULL_FACE);
            }
            glEnable(GL_LIGHTING);
            glDisable(kGlTextureRectangle);
        }));

    m_renderer->addSection(std::make_unique<LambdaSection>(
        SceneSectionSlot::TalairachGrid,
        [this](const SectionContext&) { return showTalairachGrid && !talairachGridLines.empty(); },
        [this](const SectionContext& c) {
            glEnable(GL_LIGHTING);
            drawGrid(talairachGridLines, c.mirrorZ);
        }));

    // Texture planes: a texture built for every shown plane at every drawing.
    const auto prepareTexture = [this, state](int meshIndex, int plane) -> bool {
        // Builds and binds the texture for one plane; a meshIndex of -1 stands for the view's own
        // planes. On false nothing has been bound or uploaded, and the caller must skip the quad.
        CerebrixZnDoc* doc = m_associatedDoc;
        if (!doc || doc->VMRData.empty() || plane < 1 || plane > 3)
            return false;
        glEnable(GL_TEXTURE_2D);
        SurfaceMesh* mesh = meshIndex >= 0 ? &m_scene.meshes[size_t(meshIndex)] : nullptr;
        ViewSlicePlanes& own = m_scene.render.slices;
        for (int p = 1; p <= 3; ++p) {
            std::uint32_t& name = mesh ? textureOf(*mesh, p) : textureOf(own, p);
            // Zero marks a name not yet created, which works because glGenTextures does not hand
            // out 0. All three names are made on first use, and later frames upload into the same
            // ones.
            if (name == 0) {
                GLuint n = 0;
                glGenTextures(1, &n);
                name = n;
            }
        }
        glBindTexture(GL_TEXTURE_2D, mesh ? textureOf(*mesh, plane) : textureOf(own, plane));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        const int n = std::max(1, doc->FramingCubeDim);
        // The image is allocated again only when the cube size changes. It is not cleared between
        // planes, so fillSliceTexels starts from the texels of the plane before.
        if (n != state->texelImageSize) {
            state->texelImage.assign(size_t(n) * size_t(n) * 4, 0);
            state->texelImageSize = n;
        }
        const std::array<int, 3> dims{doc->dimX(), doc->dimY(), doc->DimZ};
        const std::array<int, 3> offset{doc->OffsetX, doc->OffsetY, doc->OffsetZ};
        const int k = clampedSlice(*doc, mesh, own, plane);
        const auto lut = anatomyColors(m_associatedSliceView);
        SliceTexelInput in;
        in.volume = doc->VMRData.data();
        in.dims = dims;
        in.offset = offset;
        in.cube = n;
        in.plane = plane;
        in.slice = k;
        // Render modes above 100 make the anatomy half transparent (128 of 255); the view's own
        // planes have no mesh and stay opaque.
        in.anatomyAlpha = mesh && mesh->renderMode > 100 ? 128 : 255;
        in.mapOpacity = doc->mapOpacity;
        in.anatomyColors = &lut;
        auto* slice = qobject_cast<CerebrixZnView*>(m_associatedSliceView.data());
        if (slice && doc->vmpNrOfMaps > 0)
            in.mapColor = [slice](int x, int y, int z, const std::array<std::uint8_t, 3>& a)
                -> std::optional<std::array<int, 3>> {
                // A red of -1 is the sign for "no map colour here": if the call leaves it
                // negative, the voxel keeps its anatomy colour. The map lookup is set only when
                // there is a slice view and at least one map.
                int r = -1, g = 0, b = 0;
                slice->getVMPColorForVoxel(x, y, z, r, g, b, a[0], a[1], a[2]);
                if (r < 0)
                    return std::nullopt;
                return std::array<int, 3>{r, g, b};
            };
        fillSliceTexels(in, state->texelImage.data());
        // The upload copies the pixels, which is why the one scratch image can be refilled for the
        // next plane straight away.
        glTexImage2D(GL_TEXTURE_2D, 0, 4, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, state->texelImage.data());
        return true;
    };
    const auto drawQuads = [this, prepareTexture](int meshIndex, const std::vector<SliceQuad>& quads) {
        static const float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const SliceQuad& q : quads) {
            // The texture has to be ready before glBegin, as binding and uploading are not allowed
            // between glBegin and glEnd.
            if (!prepareTexture(meshIndex, q.plane))
                continue;
            glBegin(GL_QUADS);
            glNormal3fv(q.normal.data());
            for (int i = 0; i < 4; ++i) {
                glTexCoord2fv(tex[i]);
                glVertex3fv(q.corners[size_t(i)].data());
            }
            glEnd();
            if (m_scene.render.sliceBothSides) {
                // The second face is shifted by backOffset along the plane's constant axis (z for
                // sagittal, x for coronal, y for transversal), so the two faces do not share one
                // depth.
                const size_t axis = q.plane == 1 ? 2 : q.plane == 2 ? 0 : 1;
                glBegin(GL_QUADS);
                glNormal3f(-q.normal[0], -q.normal[1], -q.normal[2]);
                // Going through the corners backwards reverses the winding, so this face counts as
                // front-facing from the other side. Each corner keeps its own texture coordinate,
                // so the image stays in register with the first face.
                for (int i = 3; i >= 0; --i) {
                    std::array<float, 3> p = q.corners[size_t(i)];
                    p[axis] += q.backOffset;
                    glTexCoord2fv(tex[i]);
                    glVertex3fv(p.data());
                }
                glEnd();
            }
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    const auto volumeExtent = [this]() -> std::array<float, 3> {
        const CerebrixZnDoc* doc = m_associatedDoc;
        if (!doc)
            return sliceExtent(false, {}, false, 256, {1, 1, 1});
        // The volume counts as framed if it is shifted or if the cube is not its largest
        // dimension. Dimensions 256, 256, 176 with no offset and a cube of 256 are unframed; a
        // cube of 512 makes them framed.
        const bool framed = doc->OffsetX != 0 || doc->OffsetY != 0 || doc->OffsetZ != 0 ||
                            doc->FramingCubeDim != std::max({doc->dimX(), doc->dimY(), doc->DimZ});
        return sliceExtent(true, {doc->dimX(), doc->dimY(), doc->DimZ}, framed, doc->FramingCubeDim,
                           {doc->VoxelSizeX, doc->VoxelSizeY, doc->VoxelSizeZ});
    };
    m_renderer->addSection(std::make_unique<LambdaSection>(
        SceneSectionSlot::VolumeSlices,
        [this](const SectionContext& c) {
            // The view's own planes appear only in a scene without meshes; once there is a mesh,
            // the slices come from the meshes' own plane sets.
            return !c.selecting && m_scene.meshCount == 0 && m_scene.render.slices.slicingOn && m_associatedDoc;
        },
        [this, drawQuads, volumeExtent](const SectionContext& c) {
            const std::array<float, 3> e = volumeExtent();
            // Called for its side effect: it writes the clamped positions back, and the quads
            // below are planned from the stored positions. In the other order a quad could lie
            // outside the volume while its texture shows the clamped slice.
            for (int plane = 1; plane <= 3; ++plane)
                clampedSlice(*m_associatedDoc, nullptr, m_scene.render.slices, plane);
            drawQuads(-1, planViewSliceQuads(m_scene.render.slices,
                                             {m_scene.sceneCenterX, m_scene.sceneCenterY, m_scene.sceneCenterZ},
                                             std::max({e[0], e[1], e[2]}), c.mirrorZ));
        }));
    m_renderer->addSection(std::make_unique<LambdaSection>(
        SceneSectionSlot::MeshSlices,
        [this](const SectionContext& c) {
            if (c.selecting || !m_associatedDoc)
                return false;
            for (int i = 0; i < m_scene.meshCount; ++i)
                if (m_scene.meshes[size_t(i)].visible && m_scene.meshes[size_t(i)].slicingOn)
                    return true;
            return false;
        },
        [this, drawQuads, volumeExtent](const SectionContext& c) {
            const std::array<float, 3> e = volumeExtent();
            for (int i = 0; i < m_scene.meshCount; ++i) {
                SurfaceMesh& m = m_scene.meshes[size_t(i)];
                if (!m.visible || !m.slicingOn)
                    continue;
                for (int plane = 1; plane <= 3; ++plane)
                    clampedSlice(*m_associatedDoc, &m, m_scene.render.slices, plane);
                drawQuads(i, planMeshSliceQuads(m, e, c.mirrorZ));
            }
        }));

    // The colour bar of the one shown map; its texts are painted after the frame.
    m_renderer->addSection(std::make_unique<LambdaSection>(
        SceneSectionSlot::MapBars,
        [this](const SectionContext& c) {
            const SurfaceMesh* m = m_scene.currentMesh >= 0 ? &m_scene.meshes[size_t(m_scene.currentMesh)] : nullptr;
            return !c.selecting && m && m_associatedDoc && surfaceMapsOf(*m) && !surfaceMapsOf(*m)->maps.empty();
        },
        [this, state](const SectionContext&) {
            const SurfaceMesh& mesh = m_scene.meshes[size_t(m_scene.currentMesh)];
            const SurfaceMapSet* set = surfaceMapsOf(mesh);
            SurfaceMapService& service = maps();
            const int shown = int(set->smpShownMaps.size());
            // With no map or several maps shown there is no single scale to draw, so the bar is
            // left out.
            if (shown != 1)
                return;
            const int index = set->smpShownMaps.front();
            if (index < 0 || size_t(index) >= set->maps.size())
                return;
            const SurfaceMap& sm = set->maps[size_t(index)];
            LegendMap lm;
            lm.type = sm.smpType;
            lm.threshMin = sm.smpThreshMin;
            lm.threshMax = sm.smpThreshMax;
            lm.df1 = sm.smpDF1;
            lm.df2 = sm.smpDF2;
            lm.bonferroni = sm.smpBonferroniValue;
            lm.minLag = sm.smpMinLag;
            lm.maxLag = sm.smpMaxLag;
            lm.ccShowValues = sm.smpCCShowValues;
            lm.ownColors = sm.smpUseOwnColors == 1;
            lm.colors = {{{sm.smpColorPosMin.r, sm.smpColorPosMin.g, sm.smpColorPosMin.b},
                          {sm.smpColorPosMax.r, sm.smpColorPosMax.g, sm.smpColorPosMax.b},
                          {sm.smpColorNegMin.r, sm.smpColorNegMin.g, sm.smpColorNegMin.b},
                          {sm.smpColorNegMax.r, sm.smpColorNegMax.g, sm.smpColorNegMax.b}}};
            lm.fdrInUse = sm.smpThreshFromFDR && !sm.smpSortedPValues.empty();
            lm.fdrQ = sm.smpFDRQ;
            // This replaces the table in the shared map service, so it must come before the
            // colours are copied out below. Maps with their own colours, the default name or a
            // file that does not exist leave the service's present table in use.
            if (!lm.ownColors && sm.smpLUTName != QLatin1String("<default>") && QFileInfo::exists(sm.smpLUTName))
                service.loadLUT(sm.smpLUTName);
            std::array<std::array<unsigned char, 3>, 20> table{};
            for (size_t i = 0; i < 20; ++i)
                table[i] = {service.lut.r[i], service.lut.g[i], service.lut.b[i]};
            QFont font = QApplication::font();
            font.setPointSize(12);
            font.setWeight(QFont::Bold);
            state->legendFont = font;
            const QFontMetrics fm(font);
            const SceneRenderState& s = m_scene.render;
            // Returns nothing when there is no legend to draw. Text widths come from the same bold
            // 12 point font that is stored for the painter.
            const auto legend = planMapLegend(lm, shown, service.smpShowPositive, service.smpShowNegative,
                                              s.viewportWidth, s.viewportHeight, fm.height(),
                                              [&fm](const QString& t) { return fm.horizontalAdvance(t); }, table);
            if (!legend)
                return;
            const ViewingParams& v = m_scene.view;
            glDisable(GL_LIGHTING);
            // A square of 384 pixels in the upper right corner: a 1000 by 800 window places it at
            // (616, 416). In a window smaller than 384 the origin turns negative, which glViewport
            // accepts, and the square is cut off at the left or bottom.
            glViewport(s.viewportWidth - 384, s.viewportHeight - 384, 384, 384);
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            // The projection matches the viewport, so one unit is one pixel. The bar from x 348 to
            // 372 is thus 24 pixels wide and ends 12 pixels from the right edge.
            glOrtho(0, 384, 0, 384, v.frustumNear, v.frustumFar);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            undoViewTransform(v, 800);
            glDisable(GL_CULL_FACE);
            glBegin(GL_QUADS);
            for (const LegendStep& step : legend->steps) {
                glColor3fv(step.color.data());
                glVertex3f(348, step.y0, 0);
                glVertex3f(372, step.y0, 0);
                glVertex3f(372, step.y0 + step.height, 0);
                glVertex3f(348, step.y0 + step.height, 0);
            }
            glEnd();
            if (v.cullBackFaces) {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            glPopMatrix();
            // Each matrix stack must be popped in its own mode, and the model view mode is set
            // last because the drawing that follows expects it.
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            glViewport(0, 0, s.viewportWidth, s.viewportHeight);
            glDisable(GL_LIGHTING);
            state->legendTexts = legend->texts;
        }));
}

// Must run after the GL drawing of the frame, when the map section has left its texts. The list of
// last texts is emptied before the early return, so a frame without a legend reports none.
void CXZNOpenGLView::paintOverlayTexts()
{
    if (!m_overlays)
        return;
    m_overlays->lastLegendTexts.clear();
    if (m_overlays->legendTexts.empty() || !m_canvas)
        return;
    // The painter's own drawing must not meet the scene's fixed-function
    // state (culling, lighting, fog, alpha test, the depth test).
    for (GLenum cap : {GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST, GL_TEXTURE_2D,
                       GL_COLOR_MATERIAL, GL_BLEND})
        glDisable(cap);
    QPainter painter(m_canvas);
    painter.setPen(Qt::white);
    painter.setFont(m_overlays->legendFont);
    for (const SceneLegendText& t : m_overlays->legendTexts) {
        painter.drawText(t.x, t.y, t.text);
        m_overlays->lastLegendTexts << t.text;
    }
    // Emptied after painting, because the map section does not run in frames without a map and old
    // texts would otherwise be painted again.
    m_overlays->legendTexts.clear();
}

QStringList CXZNOpenGLView::legendTextsOfLastFrame() const
{
    return m_overlays ? m_overlays->lastLegendTexts : QStringList();
}

// Rebuilds the grid from the document. Without a document the show flag is taken back as well, so
// a caller that has just set it finds it false and the line list empty.
void CXZNOpenGLView::makeTalairachGrid()
{
    talairachGridLines.clear();
    CerebrixZnDoc* doc = m_associatedDoc;
    if (!doc) {
        showTalairachGrid = false;
        return;
    }
    talairachGridLines = makeTalairachGridLines(*doc);
}

// ---- Slice-plane slots ----

namespace {

template <typename Planes>
bool& shownOf(Planes& p, int plane)
{
    return plane == 1 ? p.sagSliceShown : plane == 2 ? p.corSliceShown : p.traSliceShown;
}

// Shows the plane and makes it active even if it was already shown, so repeating the call changes
// nothing. Without keepOthers the other two are hidden.
template <typename Planes>
void selectPlane(Planes& p, int plane, bool keepOthers)
{
    shownOf(p, plane) = true;
    if (!keepOthers)
        for (int o = 1; o <= 3; ++o)
            if (o != plane)
                shownOf(p, o) = false;
    p.slicingOn = true;
    p.activeSlicePlane = plane;
}

// Flips one plane and then works out anew which plane is active. Without keepOthers, switching off
// the plane leaves none shown, and slicing ends.
template <typename Planes>
void togglePlane(Planes& p, int plane, bool keepOthers)
{
    shownOf(p, plane) = !shownOf(p, plane);
    if (!keepOthers)
        for (int o = 1; o <= 3; ++o)
            if (o != plane)
                shownOf(p, o) = false;
    // Search order for the next active plane, indexed by the toggled one; row 0 only fills the
    // place, as planes count from 1. If 1 and 3 are shown and 1 is toggled off with the others
    // kept, row 1 tries 1, then 3, and 3 becomes active.
    static const int order[4][3] = {{0, 0, 0}, {1, 3, 2}, {2, 3, 1}, {3, 2, 1}};
    p.activeSlicePlane = 0;
    for (int o : order[plane])
        if (shownOf(p, o)) {
            p.activeSlicePlane = o;
            break;
        }
    p.slicingOn = p.activeSlicePlane != 0;
}

// A slice-plane key: Shift opens the slicing dialog instead, Ctrl keeps the
// other planes; `change` acts on the current mesh's planes, or the scene's.
template <typename Change>
void changeSlicePlane(CXZNOpenGLView& view, Change change)
{
    // The key flags are global and are reset when used, so one key press affects one action. On
    // the Shift path the planes and the Ctrl flag stay untouched.
    if (g_ShiftReleaseKey) {
        g_ShiftReleaseKey = false;
        QMetaObject::invokeMethod(&view, "slotTextureSlicingDlg");
        return;
    }
    const bool keep = g_CtrlReleaseKey;
    g_CtrlReleaseKey = false;
    view.fibers().tensorLinesValid = false;   // the glyphs near the slices follow
    // Both branches pass a different type to `change`, so it has to be a generic callable. The
    // current mesh takes precedence over the scene's planes, and only with a mesh does an active
    // dipole then place the slice.
    if (SurfaceMesh* m = view.scene().current()) {
        change(*m, keep);
        if (!view.dipoleTables().dipoles.empty())
            view.setSliceAtActiveDipole();
        view.updateCurrentMesh();
    } else {
        change(view.scene().render.slices, keep);
        view.refreshWindow();
    }
}

}  // namespace

void CXZNOpenGLView::selectSlicePlane(int plane)
{
    // The auto parameter lets the same lambda work on a mesh and on the view's plane set, which
    // share the member names selectPlane uses.
    changeSlicePlane(*this, [plane](auto& p, bool keep) { selectPlane(p, plane, keep); });
}

void CXZNOpenGLView::toggleSlicePlane(int plane)
{
    changeSlicePlane(*this, [plane](auto& p, bool keep) { togglePlane(p, plane, keep); });
}

void CXZNOpenGLView::slotSetTextureSlicingSAG() { selectSlicePlane(1); }
void CXZNOpenGLView::slotSetTextureSlicingCOR() { selectSlicePlane(2); }
void CXZNOpenGLView::slotSetTextureSlicingTRA() { selectSlicePlane(3); }
void CXZNOpenGLView::slotShowTextureSliceSAG() { toggleSlicePlane(1); }
void CXZNOpenGLView::slotShowTextureSliceCOR() { toggleSlicePlane(2); }
void CXZNOpenGLView::slotShowTextureSliceTRA() { toggleSlicePlane(3); }
