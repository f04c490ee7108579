#pragma once
// Pictures of the map lists: the 16 x 16 mark of a shown (or not shown) map
// and the colour swatch of a map (maximum above, minimum below); and the
// map store's colours as Qt colours and back.

#include "maps/map_store.h"

#include <QColor>
#include <QIcon>

inline QColor colorOf(const MapColor& c)
{
    return QColor(c.r, c.g, c.b);
}

inline MapColor mapColorOf(const QColor& c)
{
    return {static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
            static_cast<unsigned char>(c.blue())};
}

QIcon mapMarkIcon(bool shown);
QIcon mapSwatchIcon(const QColor& max, const QColor& min);
