#pragma once
// The values the fibre dialogs read from their text fields.
//
//   group.color.r = std::uint8_t(fiberColorFromText(edit->text()));

#include <QString>

// A colour channel: the text as a decimal integer (unreadable gives 0), limited to 0..255.
int fiberColorFromText(const QString& text);
// A tube thickness: the text as a number (unreadable gives 0), limited to 0..100.
float fiberThicknessFromText(const QString& text);
// A decimal number of a transformation box (unreadable gives 0).
float fiberNumberFromText(const QString& text);
