#pragma once
// Help-menu plumbing without widgets: the addresses of the maker's web pages,
// the address handed to the platform's browser, and the updater program's
// start (program path and argument list, started without a shell).
//
//   const UpdaterLaunch launch = updaterLaunch(PathToCerebrix, PathToPlugins, PathToScripts);
//   if (startUpdater(launch) != UpdaterStart::Started) ...

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Page paths on the maker's main web server and on its wiki server.
inline const QString kWikiPagePath = QStringLiteral("/CXwiki");
inline const QString kForumsPagePath = QStringLiteral("/cgi-bin/Ultimate.cgi");
inline const QString kPresentationsPagePath = QStringLiteral("/cxzn/presentations/index.html");
inline const QString kGettingStartedPagePath = QStringLiteral("/cxzn/doc/index.html");
inline const QString kUsersGuideOnWebPagePath =
    QStringLiteral("/cxzn/doc/UsersGuide/WebHelp/CerebrixZnUsersGuide.htm");
inline const QString kSamplesDataPagePath = QStringLiteral("/cxzn/samples/index.html");
inline const QString kPluginsPagePath = QStringLiteral("/cxzn/plugins/index.html");

// The local users' guide and its credits page, below the program folder.
inline const QString kUsersGuideFile = QStringLiteral("UsersGuide/CerebrixZnUsersGuide.htm");
inline const QString kCreditsPageFile = QStringLiteral("UsersGuide/Content/GettingStarted/Credits.htm");

// A page of a host: the host as the setting holds it (with or without its
// scheme, with or without a trailing "/") followed by the path. Empty when
// the host is not set.
QString webPageAddress(const QString& host, const QString& path);

// What the platform's browser is given: a local file as a file URL; any other
// address with "http://" put in front unless it already starts with
// "http://" or "https://" (compared case-sensitively).
QUrl fullBrowserUrl(const QString& address, bool isLocalFile);

// Opens a URL with the platform's default application; tests replace it to
// record the URLs instead. Returns the previous opener.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener setUrlOpener(UrlOpener opener);
bool openUrlExternally(const QUrl& url);

struct UpdaterLaunch
{
    QString program;
    QStringList arguments;
};

// The updater program in the program folder and its arguments: install
// folder, installed version "major.minor.build", plug-ins folder, scripts
// folder, platform number and build number.
UpdaterLaunch updaterLaunch(const QString& programFolder, const QString& pluginsFolder, const QString& scriptsFolder);

enum class UpdaterStart { Started, NotInstalled, Failed };

// Starts the updater as a separate process (no shell, not waited for).
UpdaterStart startUpdater(const UpdaterLaunch& launch);
