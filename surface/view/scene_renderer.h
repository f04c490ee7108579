#pragma once
// Hands a surface scene to OpenGL (compatibility profile, context current):
// the frame (clear, camera, fog, eight jittered passes summed in a float frame
// buffer for antialiasing) and the scene drawing (lights, base state, the
// sections of other subsystems in their fixed slots, the meshes as vertex
// arrays). Every value comes from the GL-free planner; nothing here decides.

#include "surface/scene/scene_planner.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QOpenGLFramebufferObject;
class SurfaceScene;
class WorkerPool;

class SceneRenderer
{
public:
    explicit SceneRenderer(SurfaceScene& scene);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // A section of another subsystem; drawn in its slot while it is wanted.
    void addSection(std::unique_ptr<SceneRenderSection> section);
    // The patch-of-interest marks of a mesh (none when unset).
    void setPatchMarks(std::function<PatchMarks(int meshIndex)> marks) { m_patchMarks = std::move(marks); }

    // GL set-up of a fresh context; the lines for the log.
    QStringList initialize();
    void resize(int w, int h);
    // One frame into the framebuffer `target` (the widget's default one), with
    // the plain projection of the view's current values.
    void paint(unsigned target);
    // The scene, with the matrices loaded by the caller.
    void renderScene();
    // Loads the view's plain projection.
    void loadProjection();
    // The two lights of a mode (1 the scene's, 2 for fibre tubes: no ambient part).
    void setLights(int mode) { applyLights(mode); }

    // Triangles sent in the last scene drawing (all meshes).
    int lastTriangleCount() const { return m_lastTriangles; }

private:
    void applyLights(int mode);
    void drawSections(SceneSectionSlot from, SceneSectionSlot to, const SectionContext& context);
    void drawMeshes(const SectionContext& context);
    void drawBatch(const MeshDrawBatch& batch, bool selectingPolygons, bool selectingMesh);
    void setColor(const float* rgba) const;
    void paintAntialiased(unsigned target);
    void compositeTexture(unsigned texture, float weight);

    SurfaceScene& m_scene;
    std::vector<std::unique_ptr<SceneRenderSection>> m_sections;
    std::vector<SceneSectionSlot> m_sectionsDrawn;
    std::function<PatchMarks(int)> m_patchMarks;
    std::unique_ptr<WorkerPool> m_pool;
    std::unique_ptr<QOpenGLFramebufferObject> m_passFbo, m_sumFbo;
    int m_lastTriangles = 0;
    bool m_namesReady = false;
};

// On the view's modelview matrix: turns its rotation and translation back and
// steps `depth` away from the eye, so what follows faces the viewer.
void undoViewTransform(const ViewingParams& view, float depth);
