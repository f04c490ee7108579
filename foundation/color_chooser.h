#pragma once
// The platform colour dialog behind one replaceable function, so that tests
// answer it without a modal box. An invalid colour means the user cancelled.
//
//   const QColor c = chooseColor(this, current);
//   if (c.isValid()) take(c);
//   colorChooser() = [](QWidget*, const QColor&) { return QColor(1, 2, 3); };   // in a test

#include <QColor>

#include <functional>

class QAbstractButton;
class QIcon;
class QWidget;

using ColorChooser = std::function<QColor(QWidget* parent, const QColor& current)>;

ColorChooser& colorChooser();
QColor chooseColor(QWidget* parent, const QColor& current);

// The colour as the 22 x 14 pixel swatch of a colour button.
QIcon colorSwatch(const QColor& color);
// Puts the swatch on the button, at its own size.
void showColorSwatch(QAbstractButton* button, const QColor& color);
