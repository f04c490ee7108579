/*
 * Moves the origin to the text's start before turning, so the text pivots there.
 */
#include "foundation/drawing_helpers.h"

#include <QPainter>

void drawRotatedText(QPainter& painter, float angle, int x, int y, const QString& text)
{
    painter.save();
    painter.translate(x, y);
    painter.rotate(angle);
    painter.drawText(0, 0, text);
    painter.restore();
}
