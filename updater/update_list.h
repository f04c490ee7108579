#pragma once

#include "updater/update_versions.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One "file" record of an update list.
struct UpdateFileRecord
{
    QString download;      // path on the server below the update folder
    QString installFolder; // as the list gives it ("$CXZN$" stored as "")
    QString lastUpdated;   // version text
    QString action = QStringLiteral("DownloadExtract");
    QString sha256;        // lower-case hex
    qint64 size = -1;
};

struct ProgramUpdateList
{
    QString updateAvailable;
    QString minimumFromVersion;
    QString updateToVersion;
    QString updateToBuildNr;
    QString shortReleaseNotes;
    QString releaseNotesFile;
    QString lastFullInstall;
    QString lastFullInstallSha256;
    qint64 lastFullInstallSize = -1;
    QList<UpdateFileRecord> files;
};

enum class ListReadResult { Ok, ParseError, WrongRoot, Unverifiable, NoSection, TooLarge };

// No real update list comes near this size; a larger one is refused unread.
inline constexpr qint64 kMaxUpdateListBytes = 4 * 1024 * 1024;

// Reads a program update list ("cxzn-update" root, "Linux" section). Every
// file (and the full installer, when named) must carry "sha256" and "size";
// a list without them is refused as Unverifiable with the reason in error.
// A list without a "Linux" section gives NoSection, one larger than
// kMaxUpdateListBytes TooLarge, each with the reason in error.
ListReadResult readProgramUpdateList(const QByteArray& xml, ProgramUpdateList& list, QString& error);

enum class ProgramDecision {
    NoUpdateAvailable, // "update-available" is not "yes"
    Current,           // nothing newer than the installed version and build
    FullInstall,       // installed version below "minimum-from-version"
    Increment,         // newer version
    Rebuild            // same version, newer build
};

ProgramDecision decideProgramUpdate(const ProgramUpdateList& list, const UpdateVersion& installed, int installedBuild);

// Expands "$PluginsFolder$" / "$ScriptsFolder$" when they start the text.
QString expandInstallFolderMacros(const QString& folder, const QString& pluginsFolder, const QString& scriptsFolder);

// The files to fetch: with rebuild those last updated in the installed
// version, else those last updated after it; install folders expanded.
QList<UpdateFileRecord> selectProgramFiles(const QList<UpdateFileRecord>& files, const UpdateVersion& installed,
                                           bool rebuild, const QString& pluginsFolder, const QString& scriptsFolder);

// The absolute target folder of an expanded install folder, or an empty text
// when the list points outside the install, plug-ins and scripts folders.
QString resolveTargetFolder(const QString& installFolder, const QString& installRoot, const QString& pluginsFolder,
                            const QString& scriptsFolder);

// The local file name of a server path (its last part); empty when unsafe.
QString localFileName(const QString& download);

struct GuideUpdateList
{
    QString usersGuideVersion;
    QList<UpdateFileRecord> files;
};

// Reads a user's guide update list ("cxzn-update-help" root, "WebHelp"
// section); every file must carry "sha256" and "size"; larger than
// kMaxUpdateListBytes gives TooLarge.
ListReadResult readGuideUpdateList(const QByteArray& xml, GuideUpdateList& list, QString& error);

// The installed guide's version from "UsersGuide/Content/UsersGuideVersionInfo.xml":
// the root's second child node when it is "users-guide-version"; 0.0.0
// without a readable file (a parse error fills error).
UpdateVersion readInstalledGuideVersion(const QString& installFolder, QString& error);
