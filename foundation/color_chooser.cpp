/*
 * Routes colour questions through one shared, replaceable function and paints button swatches.
 */
#include "foundation/color_chooser.h"

#include "foundation/modal_dialog_run.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>

ColorChooser& colorChooser()
{
    // Created on the first call and returned by reference, so an assignment changes the answer for
    // later chooseColor calls.
    static ColorChooser chooser = [](QWidget* parent, const QColor& current) {
        return runColorDialogOver(parent, current);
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
    // Matches the pixmap size in colorSwatch; change both together.
    button->setIconSize(QSize(22, 14));
}
