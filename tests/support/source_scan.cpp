#include "tests/support/source_scan.h"

#include "tests/support/test_paths.h"

#include <QDirIterator>
#include <QFile>

QStringList programSourcesMatching(const QRegularExpression& pattern, int& scanned)
{
    const QString root = testSourceDir();
    const QRegularExpression lineComment(QStringLiteral("//[^\n]*"));
    QStringList matching;
    scanned = 0;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = file.mid(root.size() + 1);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/")) ||
            relative.startsWith(QLatin1String("bench/")) || relative.startsWith(QLatin1String("fuzz/")))
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            matching << relative + QStringLiteral(" (unreadable)");
            continue;
        }
        ++scanned;
        if (QString::fromUtf8(f.readAll()).remove(lineComment).contains(pattern))
            matching << relative;
    }
    return matching;
}
