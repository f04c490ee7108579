/*
 * Both waits here run the event loop through processPendingEvents(), so slots may run before they
 * return. moveMouseCursor() walks the points from mouseCursorPath() and pauses with MySleep()
 * after each.
 */
#include "foundation/wait_helpers.h"

#include "foundation/feedback.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

void MySleep(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        processPendingEvents();
        // A short pause keeps the wait from spinning a processor at full load.
        QThread::msleep(1);
    }
}

QList<QPoint> mouseCursorPath(int x0, int y0, int x1, int y1, int steps)
{
    QList<QPoint> points;
    // Starts at 1, so no step divides by zero when steps is 0. From 0 to 10 in 4 steps, x runs
    // 2.5, 5, 7.5, 10 and is stored as 2, 5, 7, 10.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float x = static_cast<float>(x1) * t + static_cast<float>(x0) * (1.0f - t);
        const float y = static_cast<float>(y1) * t + static_cast<float>(y0) * (1.0f - t);
        points << QPoint(static_cast<int>(x), static_cast<int>(y));
    }
    return points;
}

void moveMouseCursor(int x0, int y0, int x1, int y1, int steps, int delayMs)
{
    // QCursor needs a QGuiApplication; under a plain QCoreApplication the events and pauses still
    // run.
    const bool haveCursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    for (const QPoint& point : mouseCursorPath(x0, y0, x1, y1, steps)) {
        if (haveCursor)
            QCursor::setPos(point);
        processPendingEvents();
        MySleep(delayMs);
    }
}
