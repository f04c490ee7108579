/*
 * Builds web addresses, hands URLs to the browser and starts the updater. URLs pass through one
 * replaceable opener shared by the whole process. The updater start has two stages, so that its
 * program path and arguments can be inspected before a process exists.
 */
#include "app/help_pages.h"

#include "app/program_version.h"
#include "app/startup.h"
#include "updater/update_arguments.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {

UrlOpener& currentOpener()
{
    // Empty until setUrlOpener is called; openUrlExternally takes an empty opener as the platform
    // default, so setting an empty one restores that.
    static UrlOpener opener;
    return opener;
}

}  // namespace

QString webPageAddress(const QString& host, const QString& path)
{
    QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Drops every trailing slash, because the page paths bring their own: "host//" with "/CXwiki"
    // gives "host/CXwiki".
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed + path;
}

QUrl fullBrowserUrl(const QString& address, bool isLocalFile)
{
    if (isLocalFile)
        return QUrl::fromLocalFile(address);
    if (address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://")))
        return QUrl(address);
    return QUrl(QStringLiteral("http://") + address);
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

bool openUrlExternally(const QUrl& url)
{
    if (const UrlOpener& opener = currentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

UpdaterLaunch updaterLaunch(const QString& programFolder, const QString& pluginsFolder, const QString& scriptsFolder)
{
    UpdaterLaunch launch;
    launch.program = updaterProgramPath(programFolder);
    // Positions as the updater reads them (updater/update_arguments.h).
    launch.arguments = QStringList(UpdaterArgument::Count);
    // The position constants count from 1 and the list from 0, hence the subtraction. The list
    // already holds all its entries, so each can be assigned by index in any order.
    launch.arguments[UpdaterArgument::InstallFolder - 1] = programFolder;
    launch.arguments[UpdaterArgument::InstalledVersion - 1] =
        QStringLiteral("%1.%2.%3").arg(kProgramVersionMajor).arg(kProgramVersionMinor).arg(kProgramVersionBuild);
    launch.arguments[UpdaterArgument::PluginsFolder - 1] = pluginsFolder;
    launch.arguments[UpdaterArgument::ScriptsFolder - 1] = scriptsFolder;
    launch.arguments[UpdaterArgument::Platform - 1] = QString::number(LinuxDistro);
    launch.arguments[UpdaterArgument::BuildNumber - 1] = QString::number(kProgramBuildNumber);
    return launch;
}

UpdaterStart startUpdater(const UpdaterLaunch& launch)
{
    // Checked beforehand so that a missing program can be told apart from one that fails to start.
    const QFileInfo program(launch.program);
    if (!program.isFile() || !program.isExecutable())
        return UpdaterStart::NotInstalled;
    // Detached: the updater ends this program and restarts it, so it must outlive it.
    return QProcess::startDetached(launch.program, launch.arguments) ? UpdaterStart::Started : UpdaterStart::Failed;
}
