#include "tests/support/python_reference.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
}

bool pythonAvailable()
{
    return QFileInfo::exists(kPython);
}

bool runPython(const QString& script, QString& out, const QStringList& args)
{
    QProcess p;
    p.start(kPython, QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(120000)) {
        out = QStringLiteral("python did not finish");
        return false;
    }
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
    for (const QString& t : tokens)
        v.push_back(t.toDouble());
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
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(parseNumbers(line));
    return lines;
}
