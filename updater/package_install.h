#pragma once

#include "updater/install_journal.h"
#include "updater/update_versions.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

// True when the file has exactly the given size and SHA-256 (lower-case hex).
bool verifyFileChecksum(const QString& path, qint64 size, const QString& sha256, QString& error);

// A fresh folder "Backup_CXZN_v<version>_b<build>_<time>" in the install
// folder; a suffix keeps it unique. Empty when it cannot be made.
QString makeBackupFolder(const QString& installFolder, const UpdateVersion& version, int build, const QDateTime& time);
// The same for an install that the journal records: the folder is in the
// record (its begin) before it is made, so a run killed in between leaves no
// folder that no later run removes. Empty, with the reason, on failure.
QString makeBackupFolder(const QString& installFolder, const UpdateVersion& version, int build, const QDateTime& time,
                         InstallJournal& journal, QString& error);

// What one package may unpack to: at most ratio times its own size (but
// always floor bytes) and never more than total, in at most entries
// entries; no real update comes near. Tests set small bounds.
struct UnpackBounds
{
    quint64 total = quint64(16) << 30;
    double ratio = 100.0;
    quint64 floor = quint64(64) << 20;
    qint64 entries = 100000;
};

// The files one update has already put in place (target, its backup or an
// empty text for a file the update added), so that a later package of the
// same update may replace them again while the first backup stays.
struct InstallLedger
{
    QHash<QString, QString> placed;
    // When set, each package's swaps are recorded there before they are made.
    InstallJournal* journal = nullptr;
};

struct InstallResult
{
    bool ok = false;
    QString error;
    int installed = 0;      // files now in place
    QStringList backedUp;   // relative names saved in the backup folder
    // (target, backup) of every file put in place; an empty backup marks a new file.
    QList<QPair<QString, QString>> swaps;
    QStringList createdFolders; // folders the install made, outermost first
    bool restored = true;       // after a failure: every replaced file is back
    QStringList notRestored;    // after a failure: the files that could not be put back
};

// Puts back every file the installs replaced (the latest install first, each
// file once), removes the files they added and the folders they made (when
// empty); returns the files that could not be put back. A replaced file
// comes back under a second name of its backup, which needs no free space,
// else as the backup itself; a copy only where neither can be made.
QStringList undoInstalls(const QList<InstallResult>& results);
bool undoInstall(const InstallResult& result);

// Unpacks a verified package into a staging folder inside targetFolder,
// checks the count, backs every file to be replaced up into backupFolder
// (never overwriting a backup) and renames the staged files over their
// targets. On any failure every replaced file is restored and new files are
// removed. The package itself is left alone. A package that would unpack
// beyond the bounds (or the free space) is refused before anything is
// written. Extracted files keep their entries' permission bits; a file that
// replaces an executable one stays executable. With a ledger, files an
// earlier package of the same update placed are replaced again, their first
// backup kept; the ledger then records this package's files. When such a
// package fails, the files it took over from earlier packages are left for
// their undo (undoInstalls of them all).
InstallResult installPackage(const QString& packagePath, const QString& targetFolder, const QString& backupFolder,
                             const UnpackBounds& bounds = UnpackBounds(), InstallLedger* ledger = nullptr);

// The same for a single verified file that is placed as targetFolder/name.
InstallResult installSingleFile(const QString& sourcePath, const QString& targetFolder, const QString& name,
                                const QString& backupFolder, InstallLedger* ledger = nullptr);
