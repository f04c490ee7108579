#pragma once
// Text drawn at an angle.
//
//   drawRotatedText(painter, -90.0f, 12, height / 2, QStringLiteral("Signal"));

#include <QString>

class QPainter;

// Draws text with its base line starting at (x, y), turned by angle degrees;
// the painter's state is restored afterwards.
void drawRotatedText(QPainter& painter, float angle, int x, int y, const QString& text);
