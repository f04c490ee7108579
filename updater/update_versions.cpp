/*
 * Parses, prints and compares three-part versions, and offers two helpers that copy a file and
 * create folders. The comparisons on UpdateVersion pass their parts to the six-integer forms, so
 * the ordering rule stands in one place.
 */
#include "updater/update_versions.h"

#include "foundation/path_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool getVersionInfoFromString(QString text, int& major, int& minor, int& patch)
{
    major = minor = patch = 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    major = text.left(dot).toInt(nullptr, 10);
    const QString rest = text.mid(dot + 1);
    const qsizetype second = rest.indexOf(QLatin1Char('.'));
    if (second < 0) {
        minor = rest.toInt(nullptr, 10);
    } else {
        minor = rest.left(second).toInt(nullptr, 10);
        patch = rest.mid(second + 1).toInt(nullptr, 10);
    }
    return true;
}

// Drops the result of the parse: "7" has no dot and becomes 0.0.0, like an empty text.
UpdateVersion versionFromString(const QString& text)
{
    UpdateVersion v;
    getVersionInfoFromString(text, v.major, v.minor, v.patch);
    return v;
}

QString versionText(const UpdateVersion& version)
{
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch);
}

// The first differing part decides, as a number and not as text: 1.10.0 is greater than 1.9.9.
bool checkVersionGreaterVersion(int a, int b, int c, int d, int e, int f)
{
    if (a != d)
        return a > d;
    if (b != e)
        return b > e;
    return c > f;
}

bool checkVersionEqualVersion(int a, int b, int c, int d, int e, int f)
{
    return a == d && b == e && c == f;
}

bool versionGreater(const UpdateVersion& a, const UpdateVersion& b)
{
    return checkVersionGreaterVersion(a.major, a.minor, a.patch, b.major, b.minor, b.patch);
}

bool versionEqual(const UpdateVersion& a, const UpdateVersion& b)
{
    return checkVersionEqualVersion(a.major, a.minor, a.patch, b.major, b.minor, b.patch);
}

bool copyFile(QString source, QString target)
{
    if (!QFileInfo(source).isFile())
        return false;
    // QFile::copy does not overwrite, so the target has to go first. The source is checked before
    // that, so a missing source does not cost the target.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

bool createFoldersIfNecessary(QString base, QString relative)
{
    if (!base.isEmpty() && !QFileInfo(base).isDir())
        return false;
    if (relative.isEmpty())
        return true;
    QString current = base.isEmpty() ? QStringLiteral("/") : base;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // mkdir makes one level at a time, hence the walk from base downwards. Folders made before a
    // failure stay.
    for (const QString& part : parts) {
        current = combinePathAndFileName(current, part);
        if (!QFileInfo(current).isDir() && !QDir().mkdir(current))
            return false;
    }
    return true;
}
