#pragma once
// Runs the Python fixture scripts of the averaging tests (tests/protocols/data).
//
//   QString out; ASSERT_TRUE(runAvgScript("avg_runs.py", {dir.path()}, out)) << out.toStdString();

#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QString>
#include <QStringList>

inline bool runAvgScript(const QString& script, const QStringList& args, QString& out)
{
    static const QString runner = QStringLiteral(
        "import runpy, sys\nsys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], run_name='__main__')\n");
    return runPython(runner, out, QStringList{testDataPath(QString()) + script} + args);
}
