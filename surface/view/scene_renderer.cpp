/*
 * Turns the scene's state into fixed-function OpenGL calls, a whole frame per paint. A frame is
 * cleared, given its matrices and fog, and then drawn either directly or as jittered passes that
 * are averaged in a float buffer. Both ways go through renderScene, which sets lights and base
 * state, draws the sections slot by slot and ends with the meshes. The stages share OpenGL's
 * global state, so their order matters and each relies on what earlier ones left. The viewport
 * size from resize lives in the scene's render state, and a current context is needed throughout.
 */
#include "surface/view/scene_renderer.h"

#include "app/settings_globals.h"
#include "preprocessing/worker_pool.h"
#include "surface/scene/surface_scene.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <algorithm>
#include <thread>

#ifndef GL_RGBA32F
// Headers limited to early OpenGL do not define the float formats, so the enum is supplied here
// when missing.
#define GL_RGBA32F 0x8814
#endif

// hardware_concurrency may return 0 when the count is unknown. The clamp turns that into one
// worker and caps a 32-thread machine at eight.
SceneRenderer::SceneRenderer(SurfaceScene& scene)
    : m_scene(scene), m_pool(std::make_unique<WorkerPool>(int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u))))
{
}

// Defined here because the header only forward-declares WorkerPool and the framebuffer class, and
// unique_ptr needs the complete types to delete them.
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::addSection(std::unique_ptr<SceneRenderSection> section)
{
    // Ownership moves into the renderer; a null section is ignored, so drawSections can
    // dereference its entries unchecked.
    if (section)
        m_sections.push_back(std::move(section));
}

QStringList SceneRenderer::initialize()
{
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    const ViewingParams& v = m_scene.view;
    // Records the camera as it stands when the context is set up, translation first and then
    // rotation. Another initialize call overwrites it.
    m_scene.render.startViewpoint = {v.translationX, v.translationY, v.translationZ,
                                     v.rotationX,    v.rotationY,    v.rotationZ};
    // glGetString returns null for a name the context does not support, and that becomes an empty
    // string here.
    const auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return s ? QString::fromLatin1(s) : QString();
    };
    QStringList lines{QStringLiteral(" "), QStringLiteral("// OpenGL Vendor: ") + text(GL_VENDOR),
                      QStringLiteral("// OpenGL Renderer: ") + text(GL_RENDERER),
                      QStringLiteral("// OpenGL Version: ") + text(GL_VERSION)};
    QStringList extensions = text(GL_EXTENSIONS).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Core profile contexts no longer report their extensions as one string, so an empty list is
    // filled from Qt's own query.
    if (extensions.isEmpty())
        if (QOpenGLContext* c = QOpenGLContext::currentContext())
            for (const QByteArray& e : c->extensions())
                extensions << QString::fromLatin1(e);
    // Cleared first, so a new context does not inherit the finding of an earlier one.
    m_scene.render.rectangleTexturesAvailable = false;
    for (const QString& e : std::as_const(extensions)) {
        // Mesa offers the ARB name of the same rectangle textures.
        if (e == QLatin1String("GL_EXT_texture_rectangle") || e == QLatin1String("GL_NV_texture_rectangle") ||
            e == QLatin1String("GL_ARB_texture_rectangle")) {
            // The loop goes on after a match, so each of the three names that is present gets its
            // log line.
            m_scene.render.rectangleTexturesAvailable = true;
            lines << QStringLiteral("// ") + e;
        }
    }
    return lines;
}

void SceneRenderer::resize(int w, int h)
{
    // An empty size keeps the last valid viewport and aspect ratio, and a height of 0 would divide
    // by zero below. A size of 800 by 400 gives the ratio 2.0.
    if (w <= 0 || h <= 0)
        return;
    glViewport(0, 0, w, h);
    SceneRenderState& s = m_scene.render;
    s.viewportWidth = w;
    s.viewportHeight = h;
    s.aspectRatio = double(w) / double(h);
    loadProjection();
}

void SceneRenderer::loadProjection()
{
    const Mat4d p = projectionMatrix(m_scene.view, m_scene.render.aspectRatio);
    // Kept in step with the camera distance whenever the projection is loaded.
    m_scene.view.orthoRange = float(orthoHalfWidth(m_scene.view.translationZ));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(p.data());
    glMatrixMode(GL_MODELVIEW);
    // Leaves the model view matrix selected but reset to identity, so a caller that goes on
    // drawing must load the view's matrix afterwards.
    glLoadIdentity();
}

namespace {

void loadModelView(const ViewingParams& view)
{
    const Mat4d m = modelViewMatrix(view);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m.data());
}

void applyFog(const SceneRenderState& s)
{
    if (s.fogEnabled) {
        // The fog colour matches the black the frame is cleared to, so distant geometry fades into
        // the background.
        const GLfloat black[4] = {0, 0, 0, 1};
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, black);
        glFogf(GL_FOG_START, s.fogStart);
        glFogf(GL_FOG_END, s.fogEnd);
        glFogf(GL_FOG_DENSITY, 0.001f);
    } else {
        glDisable(GL_FOG);
    }
}

// Only switches culling on: with cull false the state stays as the sections left it. The line
// width is reset in both cases.
void restoreCulling(bool cull)
{
    glLineWidth(1);
    if (cull) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
}

}  // namespace

void undoViewTransform(const ViewingParams& v, float depth)
{
    // Each GL call multiplies from the right, so these inverses cancel a matrix built as
    // translation, then X, Y and Z rotation; another order would leave a remainder. With depth 10,
    // what follows sits at z = -10 before the eye.
    glRotatef(float(-v.rotationZ), 0, 0, 1);
    glRotatef(float(-v.rotationY), 0, 1, 0);
    glRotatef(float(-v.rotationX), 1, 0, 0);
    glTranslatef(float(-v.translationX), float(-v.translationY), float(-v.translationZ));
    glTranslatef(0, 0, -depth);
}

// Target is used by the antialiased path alone. The direct path draws into whatever framebuffer is
// bound on entry.
void SceneRenderer::paint(unsigned target)
{
    const SceneRenderState& s = m_scene.render;
    glDepthFunc(s.depthFunction);
    // The cleared depth must lose against new fragments. With GL_GREATER a buffer cleared to 1.0
    // would reject everything, so it starts at 0.0.
    glClearDepth(s.depthFunction == GL_LESS ? 1.0 : 0.0);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The projection follows the view's values at every frame, so a changed
    // projection or camera distance needs no separate rebuild.
    loadProjection();
    // Has to follow loadProjection, which resets the model view matrix to identity.
    loadModelView(m_scene.view);
    applyFog(s);
    // Until resize has seen a valid size there is nothing to size the pass buffers by, and the
    // frame is drawn directly.
    if (s.antialiasing && s.viewportWidth > 0 && s.viewportHeight > 0) {
        paintAntialiased(target);
    } else {
        // The push and pop keep the view's matrix intact for whatever is drawn over the scene
        // after this frame.
        glPushMatrix();
        renderScene();
        glPopMatrix();
    }
    glFlush();
}

void SceneRenderer::paintAntialiased(unsigned target)
{
    const SceneRenderState& s = m_scene.render;
    const QSize size(s.viewportWidth, s.viewportHeight);
    // Both buffers are made on first use and replaced together when the viewport size changes, so
    // checking one is enough.
    if (!m_passFbo || m_passFbo->size() != size) {
        m_passFbo = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::Depth);
        // Float channels keep the small contributions: in eight bits a channel value of 3 times
        // 0.125 would round to 0 in each pass and vanish. No depth buffer is attached because
        // compositing switches the depth test off.
        m_sumFbo = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::NoAttachment,
                                                              GL_TEXTURE_2D, GL_RGBA32F);
    }
    m_sumFbo->bind();
    glClearColor(0, 0, 0, 0);
    // Cleared once before the loop, because the passes add up in this buffer.
    glClear(GL_COLOR_BUFFER_BIT);
    const ProjectionBox box = projectionBox(m_scene.view, s.aspectRatio);
    for (const auto& sample : kJitter8) {
        m_passFbo->bind();
        glDepthFunc(GL_LESS);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Each sample shifts the projection box slightly, so edges fall on different pixels from
        // pass to pass and average out.
        const Mat4d p = projectionMatrix(jitteredBox(box, size.width(), size.height(), sample[0], sample[1]));
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(p.data());
        // renderScene is not wrapped in a matrix push here, so each pass loads the view's matrix
        // anew.
        loadModelView(m_scene.view);
        applyFog(s);
        renderScene();
        m_sumFbo->bind();
        // Eight passes at one eighth add up to full brightness. A pixel that is white in six
        // passes and black in two ends at 0.75.
        compositeTexture(m_passFbo->texture(), 0.125f);
    }
    // QOpenGLWidget draws into a framebuffer of its own, so the given target is bound and not
    // framebuffer 0.
    QOpenGLContext::currentContext()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, target);
    compositeTexture(m_sumFbo->texture(), -1.0f);
    // The jittered projection ends with the frame: picking unprojects with the plain one.
    loadProjection();
    loadModelView(m_scene.view);
    applyFog(s);
}

// Adds the texture weighted into the bound buffer (weight < 0: copies it).
void SceneRenderer::compositeTexture(unsigned texture, float weight)
{
    // Saves enables, blending, texture binding and polygon mode in one go. The matrices are not
    // part of the attributes, hence the separate pushes below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // With both matrices at identity, the corners from -1 to 1 cover the whole viewport.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    // In line or point mode the quad would put only its outline or corners into the buffer.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Texture and target have the same size, so nearest sampling copies pixel for pixel without
    // blurring.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (weight >= 0) {
        glEnable(GL_BLEND);
        // Source and destination are both taken in full, so the result is a plain sum. The weight
        // enters through the colour, by which GL_MODULATE multiplies each texel.
        glBlendFunc(GL_ONE, GL_ONE);
        glColor4f(weight, weight, weight, weight);
    } else {
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// Must run with the view's matrix loaded, because OpenGL transforms a light's position by the
// model view matrix current at the call.
void SceneRenderer::applyLights(int mode)
{
    for (const LightRecord& r : planLights(m_scene.view, m_scene.render.moveLightsWithViewpoint, mode)) {
        if (!r.enabled) {
            glDisable(r.glLight);
            continue;
        }
        glEnable(r.glLight);
        glLightfv(r.glLight, GL_AMBIENT, r.ambient.data());
        glLightfv(r.glLight, GL_POSITION, r.position.data());
        glLightfv(r.glLight, GL_DIFFUSE, r.diffuse.data());
        glLightfv(r.glLight, GL_SPECULAR, r.specular.data());
    }
}

void SceneRenderer::setColor(const float* rgba) const
{
    // While colour tracking is on, glColor drives the diffuse material; otherwise the current
    // colour has no effect on lit surfaces and the material is set directly.
    if (g_SurfModuleColorTracking)
        glColor4fv(rgba);
    else
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
}

// Draws the sections whose slots lie between from and to, both included, in the order planSections
// returns.
void SceneRenderer::drawSections(SceneSectionSlot from, SceneSectionSlot to, const SectionContext& context)
{
    // Plain pointers for planning only; m_sections keeps the ownership.
    std::vector<SceneRenderSection*> all;
    for (auto& s : m_sections)
        if (s->slot() >= from && s->slot() <= to)
            all.push_back(s.get());
    for (SceneRenderSection* s : planSections(all, context)) {
        s->draw(context);
        // Holds the slots of one scene drawing, since renderScene empties the list at its start.
        m_sectionsDrawn.push_back(s->slot());
    }
}

void SceneRenderer::renderScene()
{
    SceneRenderState& s = m_scene.render;
    m_sectionsDrawn.clear();
    // Makes the first batch of a selection pass set up the name stack afresh.
    m_namesReady = false;
    const bool selecting = s.selecting();
    // Clockwise triangles count as front faces, so culling GL_BACK removes the counterclockwise
    // ones.
    glFrontFace(GL_CW);
    // Must be set before the context is built, because the context takes the value along to the
    // sections.
    s.mirrorZ = mirrorForPolicy(g_MeshMirrorPolicy, s.volumeConvention);
    const SectionContext context{&m_scene, &s, selecting, s.mirrorZ};

    // The axes come before lights and base state, so their section cannot count on either being
    // set for this scene.
    drawSections(SceneSectionSlot::Axes, SceneSectionSlot::Axes, context);
    applyLights(1);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    if (m_scene.view.cullBackFaces) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (g_SurfModuleColorTracking) {
        // The tracked property is chosen before tracking is enabled. The other way round, the
        // default mode would also overwrite the ambient material with the current colour.
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
    // Map bars and text labels are left out of selection passes, so they cannot be picked.
    if (s.showMapBars && !selecting)
        drawSections(SceneSectionSlot::MapBars, SceneSectionSlot::MapBars, context);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    if (s.showTextLabels && !selecting)
        drawSections(SceneSectionSlot::TextLabels, SceneSectionSlot::TextLabels, context);
    glDisable(GL_TEXTURE_2D);
    // Dipoles to fibres set their own state and restore culling.
    drawSections(SceneSectionSlot::Dipoles, SceneSectionSlot::Fibers, context);
    restoreCulling(m_scene.view.cullBackFaces);

    // Slice state, then the screen bitmap and the textured slices.
    if (s.sliceLighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Fragments with alpha 0.5 or less are discarded and leave no depth, so see-through slice
    // parts hide nothing. Alpha 0.4 is dropped, while 0.8 is blended.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    setColor(white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    drawSections(SceneSectionSlot::ScreenBitmap, SceneSectionSlot::MeshSlices, context);

    // Drawn last, so transparent meshes blend over the sections already in the buffer.
    drawMeshes(context);
}

void SceneRenderer::drawMeshes(const SectionContext& context)
{
    SceneRenderState& s = m_scene.render;
    ViewingParams& view = m_scene.view;
    // Undoes the alpha test, blending and texturing that the slices needed.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GLenum(view.polygonMode));
    glShadeModel(GLenum(view.shadeModel));
    glDisable(GL_TEXTURE_2D);
    if (view.cullBackFaces) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glEnable(GL_LIGHTING);
    const float white[4] = {1, 1, 1, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1}, specular[4] = {0.5f, 0.5f, 0.5f, 1};
    setColor(white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64);

    // Counted anew for each scene drawing, so an antialiased frame reports one pass and not the
    // sum of eight.
    m_lastTriangles = 0;
    MeshDrawOptions options = meshDrawOptions(m_scene);
    options.animating = false;
    (void)context;
    for (int index : meshDrawOrder(m_scene)) {
        const SurfaceMesh& mesh = m_scene.meshes[size_t(index)];
        unsigned polygonMode = unsigned(view.polygonMode), shadeModel = unsigned(view.shadeModel);
        applyRenderMode(mesh.renderMode, polygonMode, shadeModel);
        // The modes are written back to the view, so the next mesh and the next frame start from
        // them.
        view.polygonMode = int(polygonMode);
        view.shadeModel = int(shadeModel);
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
        glShadeModel(shadeModel);
        // Render modes above 100 mean transparent: 101 is blended, 100 is not.
        const bool transparent = mesh.renderMode > 100;
        if (transparent) {
            glEnable(GL_BLEND);
            // A transparent mesh still tests depth but writes none, so it does not hide what is
            // drawn behind it later.
            glDepthMask(GL_FALSE);
            glBlendFunc(GL_SRC_ALPHA, s.transparencyDestFactor);
        }
        MeshDrawOptions o = options;
        // A mesh is cut only if the scene's options ask for it and its own slicing is on.
        o.cutting = options.cutting && mesh.slicingOn;
        const PatchMarks marks = m_patchMarks ? m_patchMarks(index) : PatchMarks{};
        const MeshDrawBatch batch = planMeshBatch(mesh, index, m_scene.paint, o, marks, m_pool.get());
        drawBatch(batch, s.polygonSelectionMode, s.meshSelectionMode);
        m_lastTriangles += batch.triangleCount();
        if (transparent) {
            // glClear obeys the depth mask, so leaving it off would keep this frame's depth values
            // in the next one.
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    }
}

void SceneRenderer::drawBatch(const MeshDrawBatch& b, bool selectingPolygons, bool selectingMesh)
{
    if (b.triangleNames.empty())
        return;
    // Finds the vertex entry of corner k of triangle t. Corner 1 of triangle 2 is position 7,
    // which is the entry itself, or the slot in the index list when the batch is indexed.
    const auto entryOf = [&b](int t, int k) -> size_t {
        return b.indexed ? size_t(b.indices[size_t(3 * t + k)]) : size_t(3 * t + k);
    };
    // Colours take four floats per entry, normals and positions three. The position goes last
    // because glVertex captures the colour and normal current at that moment.
    const auto sendVertex = [&](size_t e, bool material) {
        if (material)
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &b.colors[e * 4]);
        else
            glColor4fv(&b.colors[e * 4]);
        glNormal3fv(&b.normals[e * 3]);
        glVertex3fv(&b.positions[e * 3]);
    };
    if (selectingPolygons || selectingMesh) {
        // Selection passes name every triangle (or the whole mesh).
        if (!m_namesReady) {
            glInitNames();
            // glLoadName replaces the top of the name stack and fails on an empty one, so a
            // placeholder is pushed once.
            glPushName(0);
            m_namesReady = true;
        }
        if (selectingMesh) {
            glLoadName(GLuint(b.meshIndex));
            glBegin(GL_TRIANGLES);
        }
        for (int t = 0; t < b.triangleCount(); ++t) {
            if (selectingPolygons) {
                // Names cannot change between glBegin and glEnd, so each triangle needs a pair of
                // its own, while a whole mesh gets by with one.
                glLoadName(GLuint(b.triangleNames[size_t(t)]));
                glBegin(GL_TRIANGLES);
            }
            for (int k = 0; k < 3; ++k)
                glVertex3fv(&b.positions[entryOf(t, k) * 3]);
            if (selectingPolygons)
                glEnd();
        }
        if (selectingMesh)
            glEnd();
        return;
    }
    if (!g_SurfModuleColorTracking) {
        // Colours as the diffuse material: one call per vertex.
        glBegin(GL_TRIANGLES);
        for (int t = 0; t < b.triangleCount(); ++t)
            for (int k = 0; k < 3; ++k)
                sendVertex(entryOf(t, k), true);
        glEnd();
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // The arrays are read at the draw call below, straight from the batch's vectors, so the batch
    // has to stay alive and unchanged until then.
    glVertexPointer(3, GL_FLOAT, 0, b.positions.data());
    glNormalPointer(GL_FLOAT, 0, b.normals.data());
    glColorPointer(4, GL_FLOAT, 0, b.colors.data());
    if (b.indexed)
        glDrawElements(GL_TRIANGLES, GLsizei(b.indices.size()), GL_UNSIGNED_INT, b.indices.data());
    else
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(b.positions.size() / 3));
    // Switched off again so that later array drawing does not read through pointers into a batch
    // that is gone.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
