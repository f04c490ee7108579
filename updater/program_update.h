#pragma once

#include "app/startup.h"
#include "updater/package_install.h"
#include "updater/update_versions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class UpdateTransport;

// Questions, warnings and progress of an update; the dialog shows boxes,
// its log and its bar, tests answer and record.
class UpdatePrompt
{
public:
    virtual ~UpdatePrompt() = default;
    virtual bool askYesNo(const QString& text) = 0;
    virtual void warn(const QString& text) = 0;
    // A line of the download log ("Downloading file: %1 ...").
    virtual void log(const QString&) {}
    // Bytes of the running package download.
    virtual void progress(qint64 /*done*/, qint64 /*total*/) {}
};

struct ProgramUpdateContext
{
    QString installFolder;
    UpdateVersion installed;
    int installedBuild = 0;
    QString pluginsFolder;
    QString scriptsFolder;
    QString desktopFolder;
    QDateTime now = QDateTime::currentDateTime();
    UnpackBounds bounds;
    // Asked after a program update for the main program and each updater
    // program it placed; a program that cannot run undoes the update.
    RunCheck canRun = checkProgramRuns;
};

// Where a failed program update keeps the packages that may still serve
// (its earlier contents are replaced each time).
inline const QString kKeptDownloadsFolder = QStringLiteral("Downloads_CXZN");

struct ProgramUpdateOutcome
{
    QString statusText;     // for "UpdateInfoTxEd"
    bool programUpdated = false;
    QString backupFolder;
    QString releaseNotes;   // a checked file in the install folder to open, or empty
    QString keptPackages;   // where the downloads stay after a failed install
    bool canceled = false;
};

inline const QString kProgramListPath = QStringLiteral("/cxzn/autoupdate/updatecxznmasterfile.xml");

// Fetches the program list, decides, asks, fetches and verifies every
// changed file, and installs them all with one backup; any failure
// (including a program that cannot run afterwards) restores the previous
// files and removes what the attempt made. Nothing downloaded is used before
// its checksum matches. A cancel of the transport leaves everything as it was.
ProgramUpdateOutcome runProgramUpdate(const ProgramUpdateContext& context, UpdateTransport& transport,
                                      UpdatePrompt& prompt);

inline const QString kGuideListPath = QStringLiteral("/cxzn/autoupdate/updatehelpmasterfile.xml");

struct GuideUpdateOutcome
{
    QString statusText;
    bool updated = false;
    bool canceled = false;
};

// The same for the user's guide below "UsersGuide": a list, verified
// packages, all restored when one fails; no backup is kept afterwards.
GuideUpdateOutcome runGuideUpdate(const ProgramUpdateContext& context, UpdateTransport& transport,
                                  UpdatePrompt& prompt);
