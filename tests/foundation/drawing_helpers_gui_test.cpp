#include "foundation/drawing_helpers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Whether any pixel of the rectangle is darker than mid grey.
bool hasInk(const QImage& image, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

}  // namespace

TEST(DrawingHelpers, RotatedTextRunsAlongTheAngleAndRestoresThePainter)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    const QTransform before = painter.transform();
    // turned by 90 degrees the text runs downwards from (60, 20), its glyphs to the right of the base line
    drawRotatedText(painter, 90.0f, 60, 20, QStringLiteral("WWWWW"));
    EXPECT_EQ(painter.transform(), before);
    painter.end();

    EXPECT_TRUE(hasInk(image, QRect(60, 30, 20, 40)));
    EXPECT_FALSE(hasInk(image, QRect(0, 0, 120, 18)));
    EXPECT_FALSE(hasInk(image, QRect(0, 0, 57, 120)));
}
