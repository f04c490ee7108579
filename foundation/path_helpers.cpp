/*
 * Splits and joins file names as plain text, and checks or finds files on disk. The text helpers
 * look for the last "/" and do not tidy "..", double slashes or links. fileInSubFolderOf builds on
 * them: it turns backslashes round, takes the folder names apart and rebuilds a path below another
 * folder.
 */
#include "foundation/path_helpers.h"

#include "foundation/regular_file.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

QString getFileNameFromFullFileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString selectPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString getPathFromFullFileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // With a single "/" the slash is kept, because cutting it from "/c.txt" would leave an empty
    // text instead of the root folder.
    if (path.indexOf(QLatin1Char('/')) == slash)
        return path.left(slash + 1);
    return path.left(slash);
}

QString combinePathAndFileName(const QString& folder, const QString& name)
{
    // Without this case an empty folder would give "/name", a file in the root folder.
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString addPathSlash(const QString& path)
{
    // An empty path must not become "/", which would turn "no folder" into the root.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString getCurrentDir()
{
    return addPathSlash(QDir::currentPath());
}

QString currentPathFileName(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return name;
    QString folder = name.left(slash);
    const QString current = QDir::currentPath();
    // The current folder ends in "/" only at a root. For "/c.txt" the cut leaves an empty folder,
    // which needs its slash back to match "/".
    if (current.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Folders are compared as text, so a relative name or another spelling of the same folder
    // comes back unchanged.
    return current == folder ? name.mid(slash + 1) : name;
}

QString getExtension(const QString& name)
{
    // Cutting the folder off first keeps a dot in a folder name from counting. "run.tar.GZ" gives
    // "gz".
    const QString file = getFileNameFromFullFileName(name);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot + 1).toLower();
}

QString removeExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A "/" after the last dot means the dot belongs to a folder. Only the last extension goes:
    // "a.tar.gz" becomes "a.tar".
    if (dot < 0 || name.indexOf(QLatin1Char('/'), dot) >= 0)
        return name;
    return name.left(dot);
}

QString getPartUntilUnderscore(const QString& name)
{
    // The whole text is searched, folders included, so "/my_data/run_1" gives "/my".
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    return underscore < 0 ? QString() : name.left(underscore);
}

void convertWinDirSlashes2UnixSlashes(QString& path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void convertUnixDirSlashes2WinSlashes(QString& path)
{
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool tryOpen(const QString& name)
{
    if (name.isEmpty() || !QFile::exists(name))
        return false;
    QFile file(name);
    const bool opened = openRegularFile(file);
    file.close();
    return opened;
}

bool tryOpenWrite(const QString& name)
{
    if (name.isEmpty())
        return false;
    // A pipe would block the open and no file can be written in the place of a device or folder.
    const QFileInfo info(name);
    // Only things that exist and are not files are turned away here. A missing name passes on to
    // the open below, which creates it.
    if (info.exists() && !info.isFile())
        return false;
    QFile file(name);
    // Append keeps an existing file's contents (plain WriteOnly would truncate).
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::Append);
    file.close();
    return opened;
}

QString fileInSubFolderOf(const QString& name, const QString& folder)
{
    QString path = name;
    convertWinDirSlashes2UnixSlashes(path);
    const QString fileFolder = selectPath(path);
    // An empty folder would make the candidates relative names, looked up in the current folder.
    if (fileFolder.isEmpty() || folder.isEmpty())
        return {};
    // Empty parts must go: the one after the closing "/" would come first in the search and match
    // folder itself.
    const QStringList parts = fileFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The innermost folder name of the path that exists directly in folder, then its inner ones.
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        QString candidate = combinePathAndFileName(folder, parts[i]);
        if (!QFileInfo(candidate).isDir())
            continue;
        // For "/old/sub1/ses1/run.stc" and a folder "/new" that holds only sub1, ses1 is passed
        // over, sub1 matches, and this loop adds ses1 back to give "/new/sub1/ses1/run.stc".
        for (qsizetype k = i + 1; k < parts.size(); ++k)
            candidate = combinePathAndFileName(candidate, parts[k]);
        candidate = combinePathAndFileName(candidate, getFileNameFromFullFileName(path));
        const QString found = platform::findPathCaseInsensitive(candidate);
        // The first matching folder settles the result. If the file is not there, the outer folder
        // names are not tried.
        return QFileInfo(found).isFile() ? found : QString();
    }
    return {};
}
