#include "app/startup.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void makeFolderIfMissing(const QString& path, QStringList& failed)
{
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        failed << path;
}

}  // namespace

ExtensionFolders makeExtensionFolders(const QString& homeFolder, const QString& programFolder)
{
    ExtensionFolders folders;
    if (homeFolder.isEmpty()) {
        folders.extension = programFolder;
    } else {
        folders.extension = joinPath(homeFolder, QStringLiteral("Documents/CXZNExtensions"));
        makeFolderIfMissing(folders.extension, folders.failed);
    }
    folders.scripts = joinPath(folders.extension, QStringLiteral("Scripts"));
    makeFolderIfMissing(folders.scripts, folders.failed);
    folders.plugins = joinPath(folders.extension, QStringLiteral("Plugins"));
    makeFolderIfMissing(folders.plugins, folders.failed);
    return folders;
}

QStringList extensionFolderLogLines(const ExtensionFolders& folders)
{
    QStringList lines;
    for (const QString& folder : folders.failed)
        lines << QStringLiteral("// The folder \"%1\" could not be created: scripts and plug-ins can not be saved "
                                "there.").arg(folder);
    return lines;
}

QString updaterProgramPath(const QString& programFolder)
{
    return joinPath(programFolder, QStringLiteral("CerebrixZnAutoUpdate"));
}

QString updatedUpdaterProgramPath(const QString& programFolder)
{
    return updaterProgramPath(programFolder) + QStringLiteral("_UPD");
}

UpdaterSwap swapUpdatedUpdater(const QString& programFolder)
{
    return swapUpdatedUpdater(programFolder, [](const QString& from, const QString& to) {
        return QFile::rename(from, to);
    });
}

UpdaterSwap swapUpdatedUpdater(const QString& programFolder, const RenameFunction& rename)
{
    const QString fresh = updatedUpdaterProgramPath(programFolder);
    if (!QFileInfo::exists(fresh))
        return UpdaterSwap::NothingToDo;
    const QString target = updaterProgramPath(programFolder);
    const QString aside = target + QStringLiteral("_OLD");

    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget) {
        QFile::remove(aside);  // left over from an earlier interrupted swap
        if (!rename(target, aside))
            return UpdaterSwap::Failed;
    }
    if (!rename(fresh, target)) {
        // Put the old program back (also one left aside by an interrupted earlier start).
        if (!QFileInfo::exists(target) && QFileInfo::exists(aside))
            rename(aside, target);
        return UpdaterSwap::Failed;
    }
    QFile::remove(aside);
    return UpdaterSwap::Swapped;
}

QString getSelf(const char* argv0)
{
    const QString arg = argv0 ? QFile::decodeName(argv0) : QString();
    if (arg.startsWith(QLatin1Char('/')))
        return arg;
    const QString cwd = QDir::currentPath();
    if (cwd.isEmpty()) {
        qDebug().noquote() << "Can't find myself (getcwd failed)\n";
        return {};
    }
    if (arg.contains(QLatin1Char('/')))
        return cwd + QLatin1Char('/') + arg;
    if (!qEnvironmentVariableIsSet("PATH")) {
        qDebug().noquote() << "Can't find myself (no PATH)\n";
        return {};
    }
    const QStringList entries = qEnvironmentVariable("PATH").split(QLatin1Char(':'));
    for (const QString& entry : entries) {
        const QString folder = (entry.isEmpty() || entry == QLatin1String(".")) ? cwd : entry;
        const QString candidate = folder + QLatin1Char('/') + arg;
        if (candidate.size() <= 1023)
            return candidate;
    }
    qDebug().noquote() << "Can't find myself (not in PATH)\n";
    return {};
}
