#pragma once
// The one colour chooser of the dialogs: the platform colour dialog by
// default; tests put their own answer in its place. An invalid colour means
// the user cancelled.
//
//   const QColor c = colourChooser()(this, QColor(r, g, b));
//   if (c.isValid()) ...

#include <QColor>

#include <functional>

class QWidget;

using ColourChooser = std::function<QColor(QWidget* parent, const QColor& current)>;
ColourChooser& colourChooser();
