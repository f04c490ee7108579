/*
 * Starts python3 as a child process and turns its printed output into numbers for tests to compare
 * with. Each python start goes through runPython, both for the module lookup and for the reference
 * functions. Those hand its output to parseNumbers and turn a failed run into a gtest failure, so
 * they belong inside a running test. Lookup results stay in a static map until the process ends.
 */
#include "tests/support/python_reference.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtGlobal>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");

// "numpy", "numpy and scipy", "numpy, scipy and nibabel".
std::string joinedNames(const std::vector<std::string>& names)
{
    std::string text;
    // The first name gets no separator, tested before the last-name case, so a single name stands
    // alone. Of three names, index 1 gets ", " and index 2 gets " and ".
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}
}  // namespace

void oneBlasThreadForReferences()
{
    // The python children inherit this process's environment, so this has to run before the first
    // of them starts. A variable set to an empty string counts as unset.
    for (const char* name : {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"})
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, "1");
}

bool pythonAvailable()
{
    return QFileInfo::exists(kPython);
}

std::string missingPythonFor(std::initializer_list<const char*> modules)
{
    static std::map<std::string, bool> importable;
    // The modules not yet looked up, first in one python run; one by one only
    // when one of them is missing.
    QStringList unknown;
    for (const char* module : modules)
        if (!importable.count(module) && !unknown.contains(QLatin1String(module)))
            unknown << QLatin1String(module);
    // A failed joint import does not say which module is missing, so it records nothing and the
    // loop below asks for each one by itself.
    if (unknown.size() > 1 && pythonAvailable()) {
        QString out;
        if (runPython(QStringLiteral("import ") + unknown.join(QStringLiteral(", ")), out))
            for (const QString& module : unknown)
                importable.emplace(module.toStdString(), true);
    }
    std::vector<std::string> missing;
    for (const char* module : modules) {
        auto known = importable.find(module);
        if (known == importable.end()) {
            QString out;
            const bool ok = pythonAvailable() && runPython(QStringLiteral("import ") + QLatin1String(module), out);
            known = importable.emplace(module, ok).first;
        }
        if (!known->second)
            missing.push_back(module);
    }
    // With an empty module list this is the one check made. Without the interpreter, named modules
    // are all recorded as missing and the text below is returned instead.
    if (missing.empty())
        return pythonAvailable() ? std::string() : "python3";
    return "python3 with " + joinedNames(missing);
}

bool runPython(const QString& script, QString& out, const QStringList& args)
{
    QProcess p;
    p.start(kPython, QStringList{QStringLiteral("-c"), script} + args);
    // Also false when python could not be started at all, so `out` then holds this same text. The
    // limit is in milliseconds, two minutes.
    if (!p.waitForFinished(120000)) {
        out = QStringLiteral("python did not finish");
        return false;
    }
    // An uncaught python exception ends with a nonzero code and its traceback on stderr. On
    // success stderr is dropped, so warnings do not reach the parsed numbers.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

std::vector<double> parseNumbers(const QString& text)
{
    std::vector<double> v;
    const QStringList tokens = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    v.reserve(tokens.size());
    for (const QString& t : tokens) {
        bool ok = false;
        const double x = t.toDouble(&ok);
        // "None", "nan", "True" or an overflow is no reference value: fail, and
        // keep a NaN in its place so no comparison with it can pass.
        if (!ok || !std::isfinite(x)) {
            ADD_FAILURE() << "not a finite number in the reference output: \"" << t.toStdString() << "\"";
            // Later values keep their positions: "1 None 3" gives 1, NaN, 3.
            v.push_back(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        v.push_back(x);
    }
    return v;
}

std::vector<double> referenceNumbers(const QString& script, const QStringList& args)
{
    QString out;
    if (!runPython(script, out, args)) {
        ADD_FAILURE() << out.toStdString();
        return {};
    }
    return parseNumbers(out);
}

std::vector<std::vector<double>> referenceLines(const QString& script, const QStringList& args)
{
    std::vector<std::vector<double>> lines;
    QString out;
    if (!runPython(script, out, args)) {
        ADD_FAILURE() << out.toStdString();
        return lines;
    }
    // Empty lines are skipped, so an index into the result counts the nonempty lines only.
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(parseNumbers(line));
    return lines;
}

std::vector<std::vector<std::vector<double>>> referenceLinesOfRuns(const QString& script,
                                                                   const std::vector<QStringList>& runs)
{
    // Each run's output follows a line of its own marker.
    static const QString kDriver = QStringLiteral(R"(
import contextlib, io, json, sys
code = compile(sys.argv[1], '<reference>', 'exec')
for args in json.loads(sys.argv[2]):
    sys.argv = ['<reference>'] + args
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        try:
            exec(code, {'__name__': '__main__'})
        except SystemExit as e:
            if e.code not in (None, 0):
                raise
    sys.stdout.write('@run\n' + out.getvalue())
)");
    // All argument lists travel as one JSON argument, an array of string arrays, which the driver
    // reads before it replaces sys.argv.
    QJsonArray all;
    for (const QStringList& args : runs)
        all.append(QJsonArray::fromStringList(args));
    QString out;
    std::vector<std::vector<std::vector<double>>> result;
    if (!runPython(kDriver, out, {script, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact))})) {
        ADD_FAILURE() << out.toStdString();
        return result;
    }
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The marker opens an entry even for a run that printed nothing, so the entry at i belongs
        // to runs[i].
        if (line == QLatin1String("@run"))
            result.emplace_back();
        else if (!result.empty())
            result.back().push_back(parseNumbers(line));
        else
            ADD_FAILURE() << "reference output before the first run: " << line.toStdString();
    }
    EXPECT_EQ(result.size(), runs.size());
    return result;
}
