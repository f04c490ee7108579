/*
 * Paints both icons afresh on each call and keeps no state, so a caller filling many rows can
 * build an icon once and share it.
 */
#include "maps/dialogs/map_list_icons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

QIcon mapMarkIcon(bool shown)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb outline = qRgb(0x52, 0x69, 0x84);
    for (int i = 4; i <= 12; ++i) {
        image.setPixel(i, 3, outline);
        image.setPixel(i, 11, outline);
    }
    for (int j = 3; j <= 11; ++j) {
        image.setPixel(4, j, outline);
        image.setPixel(12, j, outline);
    }
    // The plus is centred at (8, 7) with arms of two pixels, which leaves one white pixel between
    // it and the outline.
    if (shown) {
        const QRgb blue = qRgb(0, 0, 255);
        for (int j = 5; j <= 9; ++j)
            image.setPixel(8, j, blue);
        for (int i = 6; i <= 10; ++i)
            image.setPixel(i, 7, blue);
    }
    return QIcon(QPixmap::fromImage(image));
}

QIcon mapSwatchIcon(const QColor& max, const QColor& min)
{
    QPixmap p(16, 16);
    p.fill(Qt::white);
    QPainter painter(&p);
    // The blocks cover rows 2 to 7 and 8 to 13, so they touch without overlapping.
    painter.fillRect(4, 2, 10, 6, max);
    painter.fillRect(4, 8, 10, 6, min);
    return QIcon(p);
}
