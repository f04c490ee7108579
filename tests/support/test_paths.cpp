/*
 * Builds checkout paths from the compile-time CXZN_SOURCE_DIR, so they hold whatever folder is
 * current while a test runs.
 */
#include "tests/support/test_paths.h"

#include <QFile>

QString testSourceDir() { return QStringLiteral(CXZN_SOURCE_DIR); }

QString testSourcePath(const QString& relative) { return testSourceDir() + QLatin1Char('/') + relative; }

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
