#pragma once
// Pictures of the map lists: the 16 x 16 mark of a shown (or not shown) map
// and the colour swatch of a map (maximum above, minimum below).

#include <QColor>
#include <QIcon>

QIcon mapMarkIcon(bool shown);
QIcon mapSwatchIcon(const QColor& max, const QColor& min);
