#pragma once

#include "updater/update_versions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

// True when the file has exactly the given size and SHA-256 (lower-case hex).
bool verifyFileChecksum(const QString& path, qint64 size, const QString& sha256, QString& error);

// A fresh folder "Backup_CXZN_v<version>_b<build>_<time>" in the install
// folder; a suffix keeps it unique. Empty when it cannot be made.
QString makeBackupFolder(const QString& installFolder, const UpdateVersion& version, int build, const QDateTime& time);

struct InstallResult
{
    bool ok = false;
    QString error;
    int installed = 0;      // files now in place
    QStringList backedUp;   // relative names saved in the backup folder
    // (target, backup) of every file put in place; an empty backup marks a new file.
    QList<QPair<QString, QString>> swaps;
};

// Puts back every file an install replaced and removes the files it added.
void undoInstall(const InstallResult& result);

// Unpacks a verified package into a staging folder inside targetFolder,
// checks the count, backs every file to be replaced up into backupFolder
// (never overwriting a backup) and renames the staged files over their
// targets. On any failure every replaced file is restored and new files are
// removed. The package itself is left alone.
InstallResult installPackage(const QString& packagePath, const QString& targetFolder, const QString& backupFolder);

// The same for a single verified file that is placed as targetFolder/name.
InstallResult installSingleFile(const QString& sourcePath, const QString& targetFolder, const QString& name,
                                const QString& backupFolder);
