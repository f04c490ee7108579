#pragma once
// Pictures of the map lists: the 16 x 16 mark of a shown (or not shown) map
// and the colour swatch of a map (maximum above, minimum below); and the
// map store's colours as Qt colours and back, with the four colours of a
// native-resolution map.

#include "maps/map_store.h"

#include <QColor>
#include <QIcon>

#include <array>

inline QColor colorOf(const MapColor& c)
{
    return QColor(c.r, c.g, c.b);
}

inline MapColor mapColorOf(const QColor& c)
{
    return {static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
            static_cast<unsigned char>(c.blue())};
}

// The four colours of a map: positive min, positive max, negative min,
// negative max; from a colour table they are its entries 0, 9, 10 and 19.
inline std::array<QColor, 4> ownMapColors(const VolumeMapNR& m)
{
    return {colorOf(m.cmpColorPosMin), colorOf(m.cmpColorPosMax), colorOf(m.cmpColorNegMin),
            colorOf(m.cmpColorNegMax)};
}

inline void setOwnMapColors(VolumeMapNR& m, const std::array<QColor, 4>& c)
{
    m.cmpColorPosMin = mapColorOf(c[0]);
    m.cmpColorPosMax = mapColorOf(c[1]);
    m.cmpColorNegMin = mapColorOf(c[2]);
    m.cmpColorNegMax = mapColorOf(c[3]);
}

template <class Table>
std::array<QColor, 4> tableMapColors(const Table& r, const Table& g, const Table& b)
{
    auto entry = [&](std::size_t e) { return QColor(r[e], g[e], b[e]); };
    return {entry(0), entry(9), entry(10), entry(19)};
}

QIcon mapMarkIcon(bool shown);
QIcon mapSwatchIcon(const QColor& max, const QColor& min);
