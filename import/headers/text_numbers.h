#pragma once
// Numbers from header texts the way the C library's leading-number
// conversions read them, independent of the locale: leading blanks allowed,
// the conversion stops at the first character that cannot continue the
// number, and text that is no number gives 0.
//
//   leadingFloat(" 2.5\\3.0") == 2.5f;  leadingInt("12 ") == 12;

#include <QByteArray>

class QString;

float leadingFloat(const QByteArray& text);
double leadingDouble(const QByteArray& text);
int leadingInt(const QByteArray& text);
// The same over Latin-1 bytes, without a copy of the text.
float leadingFloat(const char* text, qsizetype length);
int leadingInt(const char* text, qsizetype length);

// Splits a backslash-separated text of numbers; missing values are 0.
void splitDicomNumbers(const QString& text, double* out, int count);
// The same over Latin-1 bytes, without a copy of the text.
void splitDicomNumbers(const char* text, qsizetype length, double* out, int count);
