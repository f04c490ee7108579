// The 3D view's paint cycle: GL set-up of a new context (with its log lines),
// one frame per paint, and the antialiasing switch.
#include "surface/view/cxzn_opengl_view.h"

#include "foundation/feedback.h"
#include "surface/view/scene_renderer.h"

#include <QOpenGLWidget>

void CXZNOpenGLView::initializeGL()
{
    for (const QString& line : m_renderer->initialize())
        appendLogLine(line);
}

void CXZNOpenGLView::paintGL()
{
    m_renderer->paint(m_canvas->defaultFramebufferObject());
    paintOverlayTexts();
    paintNeuronavigationTexts();
}

void CXZNOpenGLView::slotAntialiasing()
{
    m_scene.render.antialiasing = !m_scene.render.antialiasing;
    refreshWindow();
}
