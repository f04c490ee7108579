// The 3D view's camera and lights: resize, the light switches and pointing a
// light from the mouse. The values live in the scene; the frame applies them.
#include "surface/view/cxzn_opengl_view.h"

#include "surface/view/scene_renderer.h"

void CXZNOpenGLView::resizeGL(int w, int h)
{
    m_renderer->resize(w, h);
}

void CXZNOpenGLView::slotEnableLight1()
{
    m_scene.view.light1On = !m_scene.view.light1On;
    refreshWindow();
}

void CXZNOpenGLView::slotEnableLight2()
{
    m_scene.view.light2On = !m_scene.view.light2On;
    refreshWindow();
}

void CXZNOpenGLView::setLightFromMouse(int light)
{
    const SceneRenderState& s = m_scene.render;
    const std::array<float, 3> p = lightFromMouse(s.lastMouseX, s.lastMouseY, s.viewportWidth, s.viewportHeight);
    (light == 1 ? m_scene.view.light1Position : m_scene.view.light2Position) = p;
    refreshWindow();
}
