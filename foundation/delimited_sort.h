#pragma once
// Ordering names that carry running numbers between delimiters ("scan-2" before
// "scan-10"): the last two delimited fields are padded with leading "0"s to a
// common width before the texts are compared.
//
//   hpsort_delimiter_strings(files.size(), QLatin1Char('-'), files);

#include <QChar>
#include <QString>
#include <QStringList>

// True when a sorts before b.
bool compare_delim(QString a, QString b, QChar delim);

// Heap sort of entries 0..n-1 of list in ascending order of compare_delim;
// nothing happens for n < 2. n is limited to the list's size.
void hpsort_delimiter_strings(qsizetype n, QChar delim, QStringList& list);

// The same for the n entries starting at first.
void hpsort_delimiter_strings_range(qsizetype first, qsizetype n, QChar delim, QStringList& list);

// Kept for callers of the old interface; does nothing.
void ReadMatFile(const QString& name);
