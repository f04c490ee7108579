#include "tests/support/python_reference.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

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
