#pragma once
// The animation of a 3D view: while it runs, the scene is redrawn every 50 ms
// (the frame code reads `running()` to turn the scene on).

#include <QObject>
#include <QTimer>

class SurfaceScene;

class SceneAnimation : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMilliseconds = 50;

    explicit SceneAnimation(SurfaceScene& scene, QObject* parent = nullptr);

    bool running() const { return m_running; }
    void start();
    void stop();
    void toggle();

private:
    void tick();

    SurfaceScene& m_scene;
    QTimer m_timer;
    bool m_running = false;
};
