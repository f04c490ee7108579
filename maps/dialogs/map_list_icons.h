#pragma once
// Pictures of the map lists: the 16 x 16 mark of a shown (or not shown) map,
// the colour swatch of a map (maximum above, minimum below) and the 22 x 14
// face of a colour button.

#include <QColor>
#include <QIcon>

QIcon mapMarkIcon(bool shown);
QIcon mapSwatchIcon(const QColor& max, const QColor& min);
QIcon colorButtonIcon(const QColor& c);
