/*
 * Repeats redraws from a timer: starting arms it, each timeout asks the scene's events for a
 * redraw, and stopping disarms it.
 */
#include "surface/scene/scene_animation.h"

#include "surface/scene/surface_scene.h"

SceneAnimation::SceneAnimation(SurfaceScene& scene, QObject* parent) : QObject(parent), m_scene(scene)
{
    m_timer.setInterval(kTickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &SceneAnimation::tick);
}

void SceneAnimation::start()
{
    m_running = true;
    // Starting again while running restarts the current interval instead of adding a second timer.
    m_timer.start();
}

void SceneAnimation::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
}

void SceneAnimation::toggle()
{
    if (m_running)
        stop();
    else
        start();
}

void SceneAnimation::tick()
{
    m_scene.events().redraw();
}
