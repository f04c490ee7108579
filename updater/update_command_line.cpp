/*
 * Turns the updater's argument list into a command and carries out the package-unpacking kind. The
 * number of arguments alone selects the kind; the paths are not looked at until the unpacking
 * starts. An unpack runs under an install journal with a backup folder beside the package, and the
 * package is deleted and the main program launched only after the install has succeeded. Launching
 * goes through a passed-in function, so the unpacking code does not start processes itself.
 */
#include "updater/update_command_line.h"

#include "app/startup.h"
#include "updater/package_install.h"
#include "updater/update_arguments.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

UpdaterCommand parseUpdaterCommandLine(const QStringList& arguments)
{
    UpdaterCommand command;
    // Positions count from 1 while the list has no program path, so position 1 is index 0. A
    // position past the end gives an empty string: with three arguments the scripts folder is
    // empty and the build number 0.
    const auto at = [&](int position) { return arguments.value(position - 1); };
    switch (arguments.size()) {
    case 0:
        command.kind = UpdaterCommand::Kind::Info;
        return command;
    case 1:
        command.kind = UpdaterCommand::Kind::Unpack;
        command.package = at(1);
        command.installFolder = QDir::currentPath();
        return command;
    case 2:
        command.kind = UpdaterCommand::Kind::UnpackAndRestart;
        command.package = at(1);
        command.installFolder = at(2);
        return command;
    default:
        break;
    }
    command.kind = UpdaterCommand::Kind::Dialog;
    command.installFolder = at(UpdaterArgument::InstallFolder);
    command.installed = versionFromString(at(UpdaterArgument::InstalledVersion));
    command.pluginsFolder = at(UpdaterArgument::PluginsFolder);
    command.scriptsFolder = at(UpdaterArgument::ScriptsFolder);
    command.installedBuild = at(UpdaterArgument::BuildNumber).toInt(nullptr, 10);
    return command;
}

ProgramLauncher detachedLauncher()
{
    return [](const QString& program, const QString& workingFolder) {
        return QProcess::startDetached(program, {}, workingFolder);
    };
}

QString mainProgramPath(const QString& installFolder)
{
    return QDir(installFolder).filePath(QStringLiteral("CerebrixZn"));
}

bool unzipFileForZN(const QString& package, const QString& installFolder, bool removePackage, bool restart,
                    const ProgramLauncher& launcher, QString& error)
{
    // Files are unpacked beside the package; installFolder matters only for the restart.
    const QString folder = QFileInfo(package).absolutePath();
    if (!QFileInfo(package).isFile()) {
        error = QStringLiteral("The package \"%1\" does not exist.").arg(package);
        return false;
    }
    // One update at a time; a cut one is undone first. Its swaps may have
    // reached the user's extension folders, as the program's start finds them.
    const ExtensionFolders extension = extensionFolderPaths(QDir::homePath(), folder);
    InstallJournal journal(folder, {extension.plugins, extension.scripts});
    if (!journal.open(error))
        return false;
    InstallResult result;
    const QString backup = makeBackupFolder(folder, {0, 0, 0}, 0, QDateTime::currentDateTime(), journal, result.error);
    InstallLedger ledger;
    ledger.journal = &journal;
    // With an empty backup path nothing is installed, and result keeps the error text handed to
    // makeBackupFolder.
    if (!backup.isEmpty())
        result = installPackage(package, folder, backup, UnpackBounds(), &ledger);
    // No old file was saved, so the folder is dropped; rmdir only removes an empty one.
    if (!backup.isEmpty() && result.backedUp.isEmpty())
        QDir().rmdir(backup);
    journal.end();   // complete, or undone as far as it goes and told
    if (!result.ok) {
        // The backup served to put the files back; it stays only when that failed.
        if (!backup.isEmpty() && result.restored)
            QDir(backup).removeRecursively();
        QStringList quoted;
        for (const QString& file : result.notRestored)
            quoted << QStringLiteral("\"%1\"").arg(file);
        error = result.restored ? result.error
                                : QStringLiteral("%1 Not every file could be put back: %2; the old files are in \"%3\".")
                                      .arg(result.error, quoted.join(QStringLiteral(", ")), backup);
        return false;
    }
    if (removePackage)
        QFile::remove(package);
    // The launcher is not called unless restart is set. By now the new files are in place, so a
    // failed start does not undo the install.
    if (restart && !launcher(mainProgramPath(installFolder), installFolder)) {
        error = QStringLiteral("Cerebrix ZN could not be started from \"%1\".").arg(installFolder);
        return false;
    }
    return true;
}
