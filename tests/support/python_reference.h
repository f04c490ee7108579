#pragma once
// Runs Debian's /usr/bin/python3 on a small script to produce reference values
// (numpy, scipy, nibabel, pydicom). A test skips only when the interpreter or a
// module it needs is missing, and says which; a reference script that fails is
// a test failure. The test command installs the modules and fails its run when
// any test skipped.
//
//   SKIP_WITHOUT_PYTHON("numpy", "scipy");
//   QString out; ASSERT_TRUE(runPython("import numpy; print(numpy.pi)", out)) << out.toStdString();

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Runs the script with the arguments; stdout goes to `out`. False on failure (error text in `out`).
bool runPython(const QString& script, QString& out, const QStringList& args = {});
bool pythonAvailable();
// Every python reference this process starts computes on one BLAS thread
// (unless the environment says otherwise): CTest runs many tests at once, and
// OpenBLAS would otherwise start a thread per core in each of them. The test
// entries call it first.
void oneBlasThreadForReferences();
// What is missing for a test that needs python3 with `modules` ("python3", or
// "python3 with numpy and scipy"); empty when nothing is. Each module is
// looked up once per program.
std::string missingPythonFor(std::initializer_list<const char*> modules);

// Skips the calling test (a void function, or SetUp) unless python3 can import
// every module named; with no module named, unless python3 is there.
#define SKIP_WITHOUT_PYTHON(...)                                                        \
    do {                                                                                 \
        if (const std::string missing_ = missingPythonFor({__VA_ARGS__}); !missing_.empty()) \
            GTEST_SKIP() << missing_ << " is needed";                                    \
    } while (false)
// Parses whitespace-separated numbers. A token that is not a finite number
// ("None", "nan", "inf", "True") fails the calling test, naming the token.
std::vector<double> parseNumbers(const QString& text);

// Runs the script and returns every number it printed; on failure records a
// test failure with python's error text and returns nothing.
std::vector<double> referenceNumbers(const QString& script, const QStringList& args = {});
// The same, one vector of numbers per printed line.
std::vector<std::vector<double>> referenceLines(const QString& script, const QStringList& args = {});
// Runs the script once per argument list, all in one python process (its
// imports are paid once), each run in fresh globals with its own sys.argv;
// the lines each run printed, as referenceLines gives them. On failure a test
// failure with python's error text and nothing.
std::vector<std::vector<std::vector<double>>> referenceLinesOfRuns(const QString& script,
                                                                   const std::vector<QStringList>& runs);
