// How the current mesh is drawn: shaded, wireframe, and the wireframe copy
// drawn over the shaded mesh.
#include "surface/view/cxzn_opengl_view.h"

#include <algorithm>

void CXZNOpenGLView::slotRenderWireframe()
{
    if (SurfaceMesh* m = m_scene.current()) {
        // Changes the style but keeps the transparent variant: 1 becomes 2, 101 becomes 102.
        m->renderMode = m->renderMode < 101 ? 2 : 102;
        m_scene.view.polygonMode = int(glenum::kLine);
    }
    refreshWindow();
}

void CXZNOpenGLView::slotRenderGouraud()
{
    if (SurfaceMesh* m = m_scene.current()) {
        m->renderMode = m->renderMode < 101 ? 1 : 101;
        m_scene.view.polygonMode = int(glenum::kFill);
        m_scene.view.shadeModel = int(glenum::kSmooth);
    }
    refreshWindow();
}

// Shades the current mesh and adds a second, wireframe mesh to the scene. The copy owns its data,
// so later edits to the source do not reach it.
void CXZNOpenGLView::drawGouraudAndWireVersionOfMesh()
{
    SurfaceMesh* source = m_scene.current();
    if (!source)
        return;
    source->renderMode = 1;
    // A copy of the record in memory, so an edited or unsaved mesh gets its own overlay.
    SurfaceMesh copy;
    copy.surfaceType = source->surfaceType;
    copy.nrOfVertices = source->nrOfVertices;
    copy.nrOfTriangles = source->nrOfTriangles;
    copy.vertexX = source->vertexX;
    copy.vertexY = source->vertexY;
    copy.vertexZ = source->vertexZ;
    copy.normalX = source->normalX;
    copy.normalY = source->normalY;
    copy.normalZ = source->normalZ;
    copy.triangles = source->triangles;
    copy.centerX = source->centerX;
    copy.centerY = source->centerY;
    copy.centerZ = source->centerZ;
    copy.meshRotationX = source->meshRotationX;
    copy.meshRotationY = source->meshRotationY;
    copy.meshRotationZ = source->meshRotationZ;
    copy.fileName = source->fileName;
    // The neighbor lists are held by pointer, so they are cloned for the copy; a source without
    // them gives a copy without them.
    if (source->neighbors)
        copy.neighbors = std::make_unique<VertexNeighbors>(*source->neighbors);
    copy.convexColor = {1, 1, 1, 1};
    copy.concaveColor = {0.9f, 0.9f, 0.9f, 1};
    copy.renderMode = 2;
    copy.visible = true;
    const int n = copy.nrOfVertices;
    // Moves the copy slightly against its normals, so that lines and shaded faces do not share the
    // same depth. With normal (1, 0, 0), x = 10 becomes 9.95. The loop also stops at the end of
    // the normals, so a mesh without them is not shifted.
    for (int v = 0; v < n && size_t(v) < copy.normalX.size(); ++v) {
        copy.vertexX[size_t(v)] -= 0.05f * copy.normalX[size_t(v)];
        copy.vertexY[size_t(v)] -= 0.05f * copy.normalY[size_t(v)];
        copy.vertexZ[size_t(v)] -= 0.05f * copy.normalZ[size_t(v)];
    }
    copy.colorCodes.assign(size_t(std::max(n, 0)), 1073741823);
    copy.topologyChanged();
    if (!m_scene.placeBuiltMesh(std::move(copy), true, true))
        return;
    // The local copy has been moved from, so the placed mesh is fetched from the scene again.
    if (SurfaceMesh* placed = m_scene.current())
        placed->renderMode = 2;
    refreshWindow();
    if (openSceneOverview)
        openSceneOverview();
}
