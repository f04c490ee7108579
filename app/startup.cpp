/*
 * Prepares the program's start with plain file operations and reports trouble through return
 * values, out-parameters and warnings. Folders that fail are collected in ExtensionFolders::failed
 * and turned into log lines by a separate call, so making them needs no log. The updater swap
 * fixes permissions, tries the copy and then renames, with its three file names all derived from
 * the program folder. Warnings share one process-wide state: texts given after
 * deferStartUpWarnings wait for releaseStartUpWarnings, which also makes later ones immediate
 * again.
 */
#include "app/startup.h"

#include "foundation/feedback.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <sys/stat.h>

#include <utility>

namespace {

QString joinPath(const QString& folder, const QString& name)
{
    // Without this case an empty folder would give "/Scripts", a path at the file system root,
    // instead of the relative "Scripts".
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Warnings held back while the start is deferred.
struct DeferredWarnings {
    bool deferring = false;
    QStringList texts;
};

DeferredWarnings& deferredWarnings()
{
    // Built on the first call, so the three warning functions share one object whichever of them
    // runs first.
    static DeferredWarnings warnings;
    return warnings;
}

void makeFolderIfMissing(const QString& path, QStringList& failed)
{
    // The folder itself is looked at as well as mkpath's answer, so success means that a directory
    // is really there.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        failed << path;
}

}  // namespace

ExtensionFolders extensionFolderPaths(const QString& homeFolder, const QString& programFolder)
{
    ExtensionFolders folders;
    folders.extension =
        homeFolder.isEmpty() ? programFolder : joinPath(homeFolder, QStringLiteral("Documents/CXZNExtensions"));
    folders.scripts = joinPath(folders.extension, QStringLiteral("Scripts"));
    folders.plugins = joinPath(folders.extension, QStringLiteral("Plugins"));
    return folders;
}

ExtensionFolders makeExtensionFolders(const QString& homeFolder, const QString& programFolder)
{
    ExtensionFolders folders = extensionFolderPaths(homeFolder, programFolder);
    // With an empty home the extension folder is the program folder itself, which is not created
    // or reported here.
    if (!homeFolder.isEmpty())
        makeFolderIfMissing(folders.extension, folders.failed);
    makeFolderIfMissing(folders.scripts, folders.failed);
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

void deferStartUpWarnings()
{
    deferredWarnings().deferring = true;
}

void startUpWarning(const QString& text)
{
    DeferredWarnings& warnings = deferredWarnings();
    if (warnings.deferring)
        warnings.texts << text;
    else
        showWarningMessageBox(text);
}

void releaseStartUpWarnings(bool toLog)
{
    DeferredWarnings& warnings = deferredWarnings();
    warnings.deferring = false;
    // The list is emptied before the first text goes out, so a warning raised while a box is open
    // neither changes the list being walked nor shows these texts twice.
    const QStringList texts = std::exchange(warnings.texts, {});
    for (const QString& text : texts) {
        // Line breaks become blanks because only the start of the text gets the "// " prefix; a
        // second line would stand in the log without it.
        if (toLog)
            appendLogLine(QStringLiteral("// ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        else
            showWarningMessageBox(text);
    }
}

bool screenForBoxes()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("minimal")))
        return false;
    // An unset DISPLAY counts as empty too. Other platforms, Wayland for example, are not asked
    // for it.
    return !(platform == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY"));
}

QString updaterProgramPath(const QString& programFolder)
{
    return joinPath(programFolder, QStringLiteral("CerebrixZnAutoUpdate"));
}

QString updatedUpdaterProgramPath(const QString& programFolder)
{
    return updaterProgramPath(programFolder) + QStringLiteral("_UPD");
}

bool checkProgramRuns(const QString& program, QString& why)
{
    const QFileInfo info(program);
    if (!info.isFile()) {
        why = QStringLiteral("\"%1\" is missing").arg(program);
        return false;
    }
    struct stat st{};
    // The bits are checked before the program is started below. stat follows symbolic links, so
    // the bits are those of the file that would run.
    if (::stat(QFile::encodeName(program).constData(), &st) == 0 && (st.st_mode & (S_ISUID | S_ISGID))) {
        why = QStringLiteral("\"%1\" has set-user-ID or set-group-ID bits").arg(program);
        return false;
    }
    if (!info.isExecutable()) {
        why = QStringLiteral("\"%1\" is not executable").arg(program);
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {QStringLiteral("--version")});
    if (!process.waitForStarted(10000)) {
        why = QStringLiteral("\"%1\" cannot be started: %2").arg(program, process.errorString());
        return false;
    }
    if (!process.waitForFinished(30000)) {
        // The killed process gets up to 5 s to end, so that it is normally gone before the
        // QProcess object is destroyed.
        process.kill();
        process.waitForFinished(5000);
        why = QStringLiteral("\"%1\" did not answer \"--version\" within 30 s").arg(program);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // A crash has no usable exit code and is reported as -1; a normal exit with code 3 is
        // reported as 3.
        why = QStringLiteral("\"%1\" failed when asked for its version (exit status %2)")
                  .arg(program)
                  .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1);
        return false;
    }
    return true;
}

UpdaterSwap swapUpdatedUpdater(const QString& programFolder, QString* why)
{
    return swapUpdatedUpdater(
        programFolder, [](const QString& from, const QString& to) { return QFile::rename(from, to); },
        checkProgramRuns, why);
}

UpdaterSwap swapUpdatedUpdater(const QString& programFolder, const RenameFunction& rename, const RunCheck& canRun,
                               QString* why)
{
    const QString fresh = updatedUpdaterProgramPath(programFolder);
    if (!QFileInfo::exists(fresh))
        return UpdaterSwap::NothingToDo;
    const QString target = updaterProgramPath(programFolder);
    const QString aside = target + QStringLiteral("_OLD");

    // The copy may come without permission bits: it gets the old program's,
    // executable wherever it is readable; setting them clears set-ID bits.
    QFileDevice::Permissions permissions =
        QFileInfo::exists(target) ? QFile::permissions(target) : QFile::permissions(fresh);
    permissions |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    // This must come before the run check, which refuses a file that is not executable.
    QFile::setPermissions(fresh, permissions);
    QString reason;
    // An empty canRun skips the check, and the copy is then swapped in untried.
    if (canRun && !canRun(fresh, reason)) {
        // A copy that cannot run would make every start try again; the old program stays.
        QFile::remove(fresh);
        if (why)
            *why = reason;
        return UpdaterSwap::NotRunnable;
    }

    // When an earlier start stopped between the two renames, the target is missing and "_OLD"
    // holds the only old program. Skipping this block then keeps "_OLD" for the fallback below.
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget) {
        QFile::remove(aside);  // left over from an earlier interrupted swap
        // Nothing has moved yet when this fails, so the old program is still in place and the copy
        // waits for the next start.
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
    // Three forms are told apart: an absolute path is returned as it is, one with a slash inside
    // is put behind the current folder ("bin/app" in "/home/u" gives "/home/u/bin/app"), and a
    // bare name goes through PATH.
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
        // An empty PATH entry stands for the current folder, as in "/bin::/usr/bin", and split
        // keeps such empty parts.
        const QString folder = (entry.isEmpty() || entry == QLatin1String(".")) ? cwd : entry;
        const QString candidate = folder + QLatin1Char('/') + arg;
        if (candidate.size() <= 1023)
            return candidate;
    }
    qDebug().noquote() << "Can't find myself (not in PATH)\n";
    return {};
}
