#pragma once
// Waiting and moving the mouse while the interface stays alive: both let
// pending events run, so other slots may run meanwhile.
//
//   MySleep(200);
//   moveMouseCursor(p.x(), p.y(), q.x(), q.y(), 20, 10);

#include <QList>
#include <QPoint>

// Lets pending events run until at least ms milliseconds have passed.
void MySleep(int ms);

// Moves the cursor in steps from (x0, y0) to (x1, y1) in global screen
// coordinates, letting events run and pausing delayMs after each step. The
// start point itself is not set; 0 steps do nothing.
void moveMouseCursor(int x0, int y0, int x1, int y1, int steps, int delayMs);

// The points moveMouseCursor visits: for i = 1..steps, t = i / steps and each
// coordinate end * t + start * (1 - t) in single precision, truncated.
QList<QPoint> mouseCursorPath(int x0, int y0, int x1, int y1, int steps);
