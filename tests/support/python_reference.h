#pragma once
// Runs Debian's /usr/bin/python3 on a small script to produce reference values
// (numpy, scipy, nibabel, pydicom). Tests skip when the interpreter is missing.
//
//   QString out; ASSERT_TRUE(runPython("import numpy; print(numpy.pi)", out));

#include <QString>
#include <QStringList>

#include <vector>

// Runs the script with the arguments; stdout goes to `out`. False on failure (error text in `out`).
bool runPython(const QString& script, QString& out, const QStringList& args = {});
bool pythonAvailable();
// Parses whitespace-separated numbers.
std::vector<double> parseNumbers(const QString& text);

// Runs the script and returns every number it printed; on failure records a
// test failure with python's error text and returns nothing.
std::vector<double> referenceNumbers(const QString& script, const QStringList& args = {});
// The same, one vector of numbers per printed line.
std::vector<std::vector<double>> referenceLines(const QString& script, const QStringList& args = {});
