#include "foundation/colour_chooser.h"

#include <QColorDialog>

// Returns the shared function by reference, so assigning to it replaces it.
ColourChooser& colourChooser()
{
    static ColourChooser chooser = [](QWidget* parent, const QColor& current) {
        return QColorDialog::getColor(current, parent);
    };
    return chooser;
}
