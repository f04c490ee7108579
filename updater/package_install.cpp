#include "updater/package_install.h"

#include "updater/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <memory>

bool verifyFileChecksum(const QString& path, qint64 size, const QString& sha256, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read \"%1\".").arg(path);
        return false;
    }
    if (file.size() != size) {
        error = QStringLiteral("\"%1\" has %2 bytes instead of %3.").arg(path).arg(file.size()).arg(size);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool ok = hash.addData(&file) && file.atEnd();
    const QByteArray digest = hash.result();
    if (!ok || QString::fromLatin1(digest.toHex()) != sha256.toLower()) {
        error = QStringLiteral("The checksum of \"%1\" does not match the update list.").arg(path);
        return false;
    }
    return true;
}

QString makeBackupFolder(const QString& installFolder, const UpdateVersion& version, int build, const QDateTime& time)
{
    const QString base = QStringLiteral("Backup_CXZN_v%1_b%2_%3")
                             .arg(versionText(version))
                             .arg(build)
                             .arg(time.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QDir dir(installFolder);
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        // mkdir fails on an existing folder, so a backup is never reused.
        if (!dir.exists(name) && dir.mkdir(name))
            return dir.filePath(name);
    }
    return QString();
}

void undoInstall(const InstallResult& result)
{
    for (auto it = result.swaps.crbegin(); it != result.swaps.crend(); ++it) {
        if (it->second.isEmpty()) {
            QFile::remove(it->first);
            continue;
        }
        const QString temporary = it->first + QStringLiteral(".cxzn-restore");
        QFile::remove(temporary);
        if (QFile::copy(it->second, temporary))
            std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(it->first).constData());
    }
}

namespace {

// The old file stays in the backup: a second name for it where the file
// system allows (the rename that follows leaves it untouched), else a copy.
bool keepBackup(const QString& target, const QString& backup)
{
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(backup).constData()) == 0)
        return true;
    return QFile::copy(target, backup);
}

// Moves each staged file (absolute, relative target name) over its target
// with a backup; undoes everything on the first failure.
void placeFiles(const QList<QPair<QString, QString>>& staged, const QString& targetFolder, const QString& backupFolder,
                InstallResult& result)
{
    const QDir targetDir(targetFolder);
    const QDir backupDir(backupFolder);
    const auto fail = [&](const QString& why) {
        undoInstall(result);
        result.swaps.clear();
        result.backedUp.clear();
        result.error = why;
        result.installed = 0;
    };
    for (const auto& [source, name] : staged) {
        const QString target = targetDir.filePath(name);
        QPair<QString, QString> swap{target, QString()};
        const QFileInfo existing(target);
        if (existing.exists() || existing.isSymLink()) {
            if (!existing.isFile())
                return fail(QStringLiteral("\"%1\" is in the way of the update.").arg(target));
            const QString backup = backupDir.filePath(name);
            if (backupFolder.isEmpty() || QFileInfo::exists(backup) ||
                !QDir().mkpath(QFileInfo(backup).absolutePath()) || !keepBackup(target, backup))
                return fail(QStringLiteral("\"%1\" could not be backed up.").arg(target));
            swap.second = backup;
            result.backedUp.append(name);
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) ||
            std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            if (!swap.second.isEmpty())
                result.swaps.append(swap);
            return fail(QStringLiteral("\"%1\" could not be replaced.").arg(target));
        }
        result.swaps.append(swap);
        ++result.installed;
    }
    result.ok = true;
}

} // namespace

InstallResult installPackage(const QString& packagePath, const QString& targetFolder, const QString& backupFolder)
{
    InstallResult result;
    if (!QDir().mkpath(targetFolder)) {
        result.error = QStringLiteral("Cannot create the folder \"%1\".").arg(targetFolder);
        return result;
    }
    QTemporaryDir staging(QDir(targetFolder).filePath(QStringLiteral(".cxzn-staging-XXXXXX")));
    if (!staging.isValid()) {
        result.error = QStringLiteral("Cannot create a staging folder in \"%1\".").arg(targetFolder);
        return result;
    }
    zip archive(packagePath, 10240);
    if (archive.open(zipModeDecompress) != 0) {
        result.error = QStringLiteral("The package \"%1\" cannot be opened.").arg(packagePath);
        return result;
    }
    QStringList names;
    const int listed = archive.listFiles(names);
    const int extracted = archive.extractAll(staging.path());
    archive.close();
    if (extracted < 0 || extracted != listed) {
        result.error = archive.lastError().isEmpty()
                           ? QStringLiteral("The package \"%1\" could not be unpacked completely.").arg(packagePath)
                           : archive.lastError();
        return result;
    }

    QList<QPair<QString, QString>> staged;
    const QDir stageDir(staging.path());
    for (const QString& name : names)
        if (!name.endsWith(QLatin1Char('/')))
            staged.append({stageDir.filePath(name), name});
    placeFiles(staged, targetFolder, backupFolder, result);
    return result;
}

InstallResult installSingleFile(const QString& sourcePath, const QString& targetFolder, const QString& name,
                                const QString& backupFolder)
{
    InstallResult result;
    if (!QDir().mkpath(targetFolder)) {
        result.error = QStringLiteral("Cannot create the folder \"%1\".").arg(targetFolder);
        return result;
    }
    // Copied next to the target first, so the final rename stays on one file system.
    QTemporaryDir staging(QDir(targetFolder).filePath(QStringLiteral(".cxzn-staging-XXXXXX")));
    const QString staged = QDir(staging.path()).filePath(name);
    if (!staging.isValid() || !QFile::copy(sourcePath, staged)) {
        result.error = QStringLiteral("Cannot stage \"%1\" in \"%2\".").arg(name, targetFolder);
        return result;
    }
    placeFiles({{staged, name}}, targetFolder, backupFolder, result);
    return result;
}
