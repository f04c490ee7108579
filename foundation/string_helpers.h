#pragma once
// Cleaning and cutting strings, reading delimited words from text streams and
// C files, and numbers as text.
//
//   QString word;
//   while (getNextQString('"', word, stream)) names << word;

#include <QChar>
#include <QString>

#include <cstddef>
#include <cstdio>

class QTextStream;

// Removes leading blanks (32 only), then trailing carriage returns and line
// feeds, and trailing blanks too when alsoTrailingBlanks is set.
QString cleanString(const QString& text, bool alsoTrailingBlanks);

// text without any blank (32).
QString removeBlanks(const QString& text);

// Skips to the first delim and gathers the characters up to the next delim
// (consumed, not stored) into out. False when the stream ends, also right after
// the closing delim; out then holds what was gathered.
bool getNextQString(QChar delim, QString& out, QTextStream& stream);
// The same with separate opening and closing characters.
bool getNextQString2(QChar open, QChar close, QString& out, QTextStream& stream);

// Skips bytes through the first delim and copies the bytes up to the next delim
// into buffer (at least maxLen + 1 bytes), keeping at most maxLen and dropping
// the rest; always ends the text with a zero byte. 1, or 0 when the file ends
// before the closing delim.
int getNextString(char delim, char* buffer, std::FILE* file, int maxLen);

// Reads through the next line feed (or the end of the file) and copies the line
// without it into buffer, keeping at most bufferSize - 1 bytes (the rest of a
// longer line is read and dropped) and ending it with a zero byte. Returns
// count plus the number of bytes kept.
int get_until_return(std::FILE* file, int count, char* buffer, std::size_t bufferSize);

QString strfromint(int n);

// value with the given decimals, then trailing "0"s after a "." and a trailing
// "." removed: 2.5 with 3 decimals -> "2.5", 10 with 0 decimals -> "10".
QString strfromfloat(double value, int decimals);

// A printf-style format with one floating-point conversion ("%20.16f", width
// and precision up to 999) applied to value; an empty text for any other format.
QString strfromfloatformat(const QString& format, double value);
