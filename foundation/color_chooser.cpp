#include "foundation/color_chooser.h"

#include <QColorDialog>

ColorChooser& colorChooser()
{
    static ColorChooser chooser = [](QWidget* parent, const QColor& current) {
        return QColorDialog::getColor(current, parent);
    };
    return chooser;
}

QColor chooseColor(QWidget* parent, const QColor& current)
{
    return colorChooser()(parent, current);
}
