#pragma once
// The platform colour dialog behind one replaceable function, so that tests
// answer it without a modal box. An invalid colour means the user cancelled.
//
//   const QColor c = chooseColor(this, current);
//   if (c.isValid()) take(c);
//   colorChooser() = [](QWidget*, const QColor&) { return QColor(1, 2, 3); };   // in a test

#include <QColor>

#include <functional>

class QWidget;

using ColorChooser = std::function<QColor(QWidget* parent, const QColor& current)>;

ColorChooser& colorChooser();
QColor chooseColor(QWidget* parent, const QColor& current);
