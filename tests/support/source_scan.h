#pragma once
// Scans of the program's own sources, for tests that hold a family of calls
// to its one entry: a new place that goes around it fails the test.
//
//   int scanned = 0;
//   const QStringList takers = programSourcesMatching(QRegularExpression("\\bparseX\\s*\\("), scanned);

#include <QRegularExpression>
#include <QStringList>

// The program sources (*.h, *.cpp below the checkout, not build/, tests/,
// bench/ or fuzz/) whose code, with line comments removed, matches `pattern`;
// relative to the checkout. `scanned` is the number of files read.
QStringList programSourcesMatching(const QRegularExpression& pattern, int& scanned);
