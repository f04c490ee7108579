#include "foundation/file_list.h"

#include "foundation/delimited_sort.h"

#include <QDir>
#include <QFile>

#include <algorithm>

int createFileListFromFolder(const QString& filter, const QString& folder, bool sortByNumber, QStringList& list)
{
    // Resolved before the change of folder, so a relative folder names the same place.
    const QDir dir(QDir(folder).absolutePath());
    QDir::setCurrent(folder);
    const QStringList names =
        dir.entryList(QDir::nameFiltersFromString(filter), QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                      QDir::Name | QDir::IgnoreCase);
    const qsizetype first = list.size();
    list += names;
    const int count = static_cast<int>(names.size());
    // Only the names appended here are ordered; earlier entries stay where they are.
    if (count > 0 && sortByNumber)
        hpsort_delimiter_strings_range(first, count, QLatin1Char('-'), list);
    return count;
}

QString getBaseDirectory(const QStringList& paths, QStringList& relative)
{
    if (paths.isEmpty())
        return QString();
    const QString& firstPath = paths.front();
    if (paths.size() == 1) {
        const qsizetype slash = firstPath.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();
        relative << firstPath.mid(slash + 1);
        return firstPath.left(slash + 1);
    }
    // Length of the shared leading folder steps: always just after a "/" of the
    // first path that every other path matches character for character.
    qsizetype base = firstPath.lastIndexOf(QLatin1Char('/')) + 1;
    for (qsizetype i = 1; i < paths.size() && base > 0; ++i) {
        const QString& path = paths[i];
        const qsizetype limit = std::min(base, path.size());
        qsizetype common = 0;
        while (common < limit && path[common] == firstPath[common])
            ++common;
        // Back to the end of the last complete step: the shared text must end in
        // "/" and that "/" must close a step of this path too.
        base = common == 0 ? 0 : firstPath.lastIndexOf(QLatin1Char('/'), common - 1) + 1;
    }
    for (const QString& path : paths)
        relative << path.mid(base);
    return firstPath.left(base);
}

bool getFreeTotalSpace(const QString&, double&, double&)
{
    return false;
}
