#include "foundation/color_chooser.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QIcon>
#include <QPixmap>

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

QIcon colorSwatch(const QColor& color)
{
    QPixmap swatch(22, 14);
    swatch.fill(color);
    return QIcon(swatch);
}

void showColorSwatch(QAbstractButton* button, const QColor& color)
{
    button->setIcon(colorSwatch(color));
    button->setIconSize(QSize(22, 14));
}
