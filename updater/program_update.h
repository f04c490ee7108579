#pragma once

#include "updater/update_versions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class UpdateTransport;

// Questions and warnings of an update; the dialog shows boxes, tests answer.
class UpdatePrompt
{
public:
    virtual ~UpdatePrompt() = default;
    virtual bool askYesNo(const QString& text) = 0;
    virtual void warn(const QString& text) = 0;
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
};

struct ProgramUpdateOutcome
{
    QString statusText;     // for "UpdateInfoTxEd"
    bool programUpdated = false;
    QString backupFolder;
    QString releaseNotes;   // a checked file in the install folder to open, or empty
    QString keptPackages;   // where the downloads stay after a failed install
};

inline const QString kProgramListPath = QStringLiteral("/cxzn/autoupdate/updatecxznmasterfile.xml");

// Fetches the program list, decides, asks, fetches and verifies every
// changed file, and installs them all with one backup; any failure restores
// the previous files. Nothing downloaded is used before its checksum matches.
ProgramUpdateOutcome runProgramUpdate(const ProgramUpdateContext& context, UpdateTransport& transport,
                                      UpdatePrompt& prompt);

inline const QString kGuideListPath = QStringLiteral("/cxzn/autoupdate/updatehelpmasterfile.xml");

struct GuideUpdateOutcome
{
    QString statusText;
    bool updated = false;
};

// The same for the user's guide below "UsersGuide": a list, verified
// packages, all restored when one fails; no backup is kept afterwards.
GuideUpdateOutcome runGuideUpdate(const ProgramUpdateContext& context, UpdateTransport& transport,
                                  UpdatePrompt& prompt);
