#pragma once
// Scans of the program's own sources, for tests that hold a family of calls
// to its one entry: a new place that goes around it fails the test.
//
//   int scanned = 0;
//   const QStringList takers = programSourcesMatching(QRegularExpression("\\bparseX\\s*\\("), scanned);

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <map>

// The program sources (*.h, *.cpp below the checkout, not build/, tests/,
// bench/ or fuzz/) whose code, with line comments removed, matches `pattern`;
// relative to the checkout. `scanned` is the number of files read.
QStringList programSourcesMatching(const QRegularExpression& pattern, int& scanned);

// Calls `visit` with each program source (as above, relative to the checkout)
// and its code with line comments removed; returns the number of files read.
// A file that cannot be read is visited with a null code.
int forEachProgramSource(const std::function<void(const QString& relative, const QString& code)>& visit);

// The types (classes, structs, unions, enums) the program sources define at
// namespace scope outside unnamed namespaces, by qualified name, each with
// the files that define it. Templates' specializations are left out.
std::map<QString, QStringList> namespaceScopeTypeDefinitions(int& scanned);
