/*
 * Installs verified packages and single files so that a failed step can be undone. installPackage
 * and installSingleFile each fill a staging folder inside the target folder and hand pairs of
 * staged file and relative name to placeFiles, where targets are backed up and replaced by rename.
 * Swaps and made folders travel back in the InstallResult, from which undoInstalls can reverse one
 * install or several. The packages of one update share an InstallLedger, which remembers the first
 * backup of each placed file and leads to the journal. When a journal is set, its record must have
 * begun before the first install, and it is told of the swaps before any is made.
 */
#include "updater/package_install.h"

#include "updater/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <memory>

// The size is compared first, so a file of the wrong length is refused without being hashed. The
// expected hash may be in either case, since it is lowered before the comparison.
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
    // addData reads the file in pieces to its end; a read error or a file not read to its end
    // counts as a mismatch, even if the digest of the part read were right.
    const bool ok = hash.addData(&file) && file.atEnd();
    const QByteArray digest = hash.result();
    if (!ok || QString::fromLatin1(digest.toHex()) != sha256.toLower()) {
        error = QStringLiteral("The checksum of \"%1\" does not match the update list.").arg(path);
        return false;
    }
    return true;
}

namespace {

QString backupFolderName(const UpdateVersion& version, int build, const QDateTime& time, int n)
{
    const QString base = QStringLiteral("Backup_CXZN_v%1_b%2_%3")
                             .arg(versionText(version))
                             .arg(build)
                             .arg(time.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // The first try has the bare name; n = 2 appends "-2", n = 3 appends "-3".
    return n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
}

} // namespace

QString makeBackupFolder(const QString& installFolder, const UpdateVersion& version, int build, const QDateTime& time)
{
    // Tries at most 999 names, which matters only when several backups are made within the same
    // second. An install folder that cannot be written ends with the empty result as well.
    QDir dir(installFolder);
    for (int n = 1; n < 1000; ++n) {
        const QString name = backupFolderName(version, build, time, n);
        // mkdir fails on an existing folder, so a backup is never reused.
        if (!dir.exists(name) && dir.mkdir(name))
            return dir.filePath(name);
    }
    return QString();
}

// Each candidate name goes through journal.begin before its mkdir, so when a name is lost to
// another run the record is begun again with the next one.
QString makeBackupFolder(const QString& installFolder, const UpdateVersion& version, int build, const QDateTime& time,
                         InstallJournal& journal, QString& error)
{
    QDir dir(installFolder);
    for (int n = 1; n < 1000; ++n) {
        const QString name = backupFolderName(version, build, time, n);
        if (dir.exists(name))
            continue;
        // The journal has already put its reason into error, so this returns at once instead of
        // falling through to the general message below.
        if (!journal.begin(dir.filePath(name), error))
            return QString();
        if (dir.mkdir(name))
            return dir.filePath(name);
        // When mkdir failed and the name still does not exist, the folder itself cannot be written
        // to, and another suffix would fail the same way.
        if (!dir.exists(name))
            break;   // not a name another run took meanwhile
    }
    error = QStringLiteral("Cannot create a backup folder in \"%1\".").arg(installFolder);
    return QString();
}

QStringList undoInstalls(const QList<InstallResult>& results)
{
    // The results must be passed in the order they were installed: the undo starts from the latest
    // swap. A file replaced by two packages appears twice here with the same backup and is put
    // back once.
    QList<FileSwap> swaps;
    QStringList folders;
    for (const InstallResult& r : results) {
        swaps += r.swaps;
        folders += r.createdFolders;
    }
    return undoFileSwaps(swaps, folders);
}

bool undoInstall(const InstallResult& result)
{
    return undoInstalls({result}).isEmpty();
}

namespace {

// The folders below which makeFolders would make `path`, outermost first.
QStringList missingFolders(const QString& path)
{
    QStringList missing;
    // With "/a/b" present, "/a/b/c/d" gives "/a/b/c" and then "/a/b/c/d". The root is its own
    // parent, so the test inside the loop keeps it from running forever.
    for (QString folder = QDir::cleanPath(path); !QFileInfo::exists(folder); folder = QFileInfo(folder).absolutePath()) {
        missing.prepend(folder);
        if (QFileInfo(folder).absolutePath() == folder)
            break;
    }
    return missing;
}

// mkpath that records each folder it makes, outermost first.
bool makeFolders(const QString& path, QStringList& created)
{
    // Single mkdir calls are used so that each new level is known by name. On failure the levels
    // made so far are already in created, for the caller to remove.
    for (const QString& folder : missingFolders(path)) {
        if (!QDir().mkdir(folder))
            return false;
        created.append(folder);
    }
    // Catches a path that exists but is a file: nothing was missing then, yet it cannot serve as a
    // folder.
    return QFileInfo(path).isDir();
}

// A file that replaces an executable one stays executable.
void keepExecutableBits(const QString& staged, const QFileInfo& replaced)
{
    constexpr QFileDevice::Permissions exec =
        QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Example: an old file with mode 0755 and a staged one with 0644 give 0755. A staged file that
    // its owner can already execute keeps its own bits. This works on the staged file, so the
    // target has the right mode from the moment of the rename.
    const QFileDevice::Permissions old = replaced.permissions() & exec;
    const QFileDevice::Permissions now = QFile::permissions(staged);
    if (old && !(now & QFileDevice::ExeOwner))
        QFile::setPermissions(staged, now | old);
}

QString megabytes(quint64 bytes)
{
    // Counts 1024 * 1024 bytes as one MB, so 67108864 bytes read "64.0 MB".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// The old file stays in the backup without room for its data where the
// file system allows: a second name for it (the rename that follows leaves
// it untouched), else the file itself moved there, the staged file taking
// its place right after; a copy only across file systems.
bool keepBackup(const QString& target, const QString& backup)
{
    const QByteArray from = QFile::encodeName(target);
    const QByteArray to = QFile::encodeName(backup);
    // link refuses an existing backup, but rename would overwrite it, so the caller has to check
    // first that the backup name is free.
    if (::link(from.constData(), to.constData()) == 0 || std::rename(from.constData(), to.constData()) == 0)
        return true;
    // Under its name only when whole: a cut copy is never taken for the old file.
    const QByteArray part = to + ".cxzn-part";
    ::unlink(part.constData());
    // QFile::copy does not overwrite, which is why an old part file is unlinked beforehand. The
    // rename then gives the finished copy its real name in one step.
    if (QFile::copy(target, QFile::decodeName(part)) && std::rename(part.constData(), to.constData()) == 0)
        return true;
    ::unlink(part.constData());
    return false;
}

// Moves each staged file (absolute, relative target name) over its target
// with a backup; undoes everything on the first failure.
void placeFiles(const QList<QPair<QString, QString>>& staged, const QString& targetFolder, const QString& backupFolder,
                InstallLedger* ledger, InstallResult& result)
{
    const QDir targetDir(targetFolder);
    const QDir backupDir(backupFolder);
    // Undoes what this call did and empties the result, so that a caller undoing several installs
    // does not handle these files twice.
    const auto fail = [&](const QString& why) {
        // Files taken over from an earlier package go back with its undo.
        InstallResult own = result;
        // The ledger is filled only after a package has succeeded, so a target found in it here
        // belongs to an earlier package.
        if (ledger)
            own.swaps.removeIf([&](const QPair<QString, QString>& swap) { return ledger->placed.contains(swap.first); });
        result.notRestored = undoInstalls({own});
        result.restored = result.notRestored.isEmpty();
        result.swaps.clear();
        result.backedUp.clear();
        result.error = why;
        result.installed = 0;
        result.createdFolders.clear();
    };
    if (InstallJournal* journal = ledger ? ledger->journal : nullptr) {
        // What every swap below is about to do, on the disk before the first.
        QList<FileSwap> planned;
        QStringList folders;
        QSet<QString> seen;
        for (const auto& [source, name] : staged) {
            const QString target = targetDir.filePath(name);
            const auto earlier = ledger->placed.constFind(target);
            const QFileInfo existing(target);
            // Chooses the backup by the same three cases as the loop below: the first backup of an
            // earlier package, a new place for an existing file, or none for a new file. Both must
            // change together, or the record would not match the swaps.
            planned.append({target, earlier != ledger->placed.cend()              ? *earlier
                                    : existing.exists() || existing.isSymLink() ? backupDir.filePath(name)
                                                                                : QString()});
            for (const QString& folder : missingFolders(existing.absolutePath()))
                if (!seen.contains(folder)) {
                    // Several files may need the same new folder; it is listed once, still after
                    // its parents.
                    seen.insert(folder);
                    folders.append(folder);
                }
        }
        QString why;
        // No swap has been made yet, so a record that cannot be written leaves the targets as they
        // are.
        if (!journal->noteSwaps(planned, folders, why))
            return fail(why);
    }
    for (const auto& [source, name] : staged) {
        const QString target = targetDir.filePath(name);
        QPair<QString, QString> swap{target, QString()};
        const QFileInfo existing(target);
        // Without a ledger this is an empty iterator; it may be compared only after the ledger
        // test that follows.
        const auto earlier = ledger ? ledger->placed.constFind(target) : QHash<QString, QString>::const_iterator();
        if (ledger && earlier != ledger->placed.cend()) {
            // Placed by an earlier package of this update: its first backup
            // (or none, for a file the update added) stays the one to restore.
            if (!existing.isFile())
                return fail(QStringLiteral("\"%1\" is in the way of the update.").arg(target));
            swap.second = *earlier;
            keepExecutableBits(source, existing);
        } else if (existing.exists() || existing.isSymLink()) {
            // A folder or a symbolic link to nothing stops the install here, since neither can be
            // replaced and restored as a file.
            if (!existing.isFile())
                return fail(QStringLiteral("\"%1\" is in the way of the update.").arg(target));
            const QString backup = backupDir.filePath(name);
            // Must come before keepBackup, which may move the old file away together with its
            // permission bits.
            keepExecutableBits(source, existing);
            // An empty backup folder forbids replacing anything: new files can be placed, existing
            // ones make the install fail. A backup that already exists is not overwritten either.
            if (backupFolder.isEmpty() || QFileInfo::exists(backup) ||
                !QDir().mkpath(QFileInfo(backup).absolutePath()) || !keepBackup(target, backup))
                return fail(QStringLiteral("\"%1\" could not be backed up.").arg(target));
            swap.second = backup;
            result.backedUp.append(name);
        }
        if (!makeFolders(QFileInfo(target).absolutePath(), result.createdFolders) ||
            std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            // keepBackup may have moved the old file away, so this swap has to be undone although
            // the new file never arrived. A file without a backup had nothing in its place and
            // needs no undo.
            if (!swap.second.isEmpty())
                result.swaps.append(swap);
            return fail(QStringLiteral("\"%1\" could not be replaced.").arg(target));
        }
        result.swaps.append(swap);
        ++result.installed;
    }
    result.ok = true;
    // A target taken over from an earlier package is entered again with the same first backup, so
    // its entry does not change.
    if (ledger)
        for (const auto& [target, backup] : result.swaps)
            ledger->placed.insert(target, backup);
}

// The staging folder and the target folders made for it, in the journal when there is one.
bool noteStaging(InstallLedger* ledger, const QString& staging, const QStringList& madeFolders, QString& why)
{
    InstallJournal* journal = ledger ? ledger->journal : nullptr;
    // The made folders go in with an empty swap list; the swaps follow later from placeFiles. If
    // the first note fails, the second is skipped and why holds the reason.
    return !journal || (journal->noteSwaps({}, madeFolders, why) && journal->noteStaging(staging, why));
}

} // namespace

InstallResult installPackage(const QString& packagePath, const QString& targetFolder, const QString& backupFolder,
                             const UnpackBounds& bounds, InstallLedger* ledger)
{
    InstallResult result;
    if (!makeFolders(targetFolder, result.createdFolders)) {
        result.error = QStringLiteral("Cannot create the folder \"%1\".").arg(targetFolder);
        undoInstall(result);
        return result;
    }
    // Serves the failures before placeFiles, while no target file has been touched and swaps is
    // still empty.
    const auto failed = [&](const QString& why) {
        undoInstall(result);
        result.createdFolders.clear();
        result.error = why;
        return result;
    };
    // Lies inside the target folder so that the later renames stay on its file system and need no
    // copying.
    QTemporaryDir staging(QDir(targetFolder).filePath(QStringLiteral(".cxzn-staging-XXXXXX")));
    if (!staging.isValid())
        return failed(QStringLiteral("Cannot create a staging folder in \"%1\".").arg(targetFolder));
    if (QString why; !noteStaging(ledger, staging.path(), result.createdFolders, why))
        return failed(why);
    zip archive(packagePath, 10240);
    if (archive.open(zipModeDecompress) != 0)
        return failed(QStringLiteral("The package \"%1\" cannot be opened.").arg(packagePath));

    const quint64 packageBytes = quint64(qMax<qint64>(QFileInfo(packagePath).size(), 0));
    // With the default bounds a 1 MB package may unpack to 100 MB, one of 0.1 MB is raised to the
    // floor of 64 MB, and one of 200 MB is cut from 20000 MB to the total of 16384 MB.
    quint64 limit = qMin(qMax(bounds.floor, quint64(bounds.ratio * double(packageBytes))), bounds.total);
    QString reason = QStringLiteral("a package may unpack to %1 times its size, at most %2")
                         .arg(bounds.ratio)
                         .arg(megabytes(qMin(qMax(bounds.floor, quint64(bounds.ratio * double(packageBytes))),
                                             bounds.total)));
    // Less free space lowers the limit further, and the reason changes with it so that the message
    // names the bound that applied.
    const QStorageInfo disk(staging.path());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && quint64(disk.bytesAvailable()) < limit) {
        limit = quint64(disk.bytesAvailable());
        reason = QStringLiteral("only %1 are free in \"%2\"").arg(megabytes(limit), targetFolder);
    }
    // Has to be set before the listing and the extraction. A full disk would give 0 here, so at
    // least 1 is passed.
    archive.setUnpackLimit(qMax<quint64>(limit, 1), bounds.entries, reason);
    QStringList names;
    const int listed = archive.listFiles(names);
    const int extracted = archive.extractAll(staging.path());
    archive.close();
    // Both counts come from the same open archive; a difference means that some entry was not
    // written, and then nothing is placed.
    if (extracted < 0 || extracted != listed)
        return failed(archive.lastError().isEmpty()
                          ? QStringLiteral("The package \"%1\" could not be unpacked completely.").arg(packagePath)
                          : archive.lastError());

    QList<QPair<QString, QString>> staged;
    const QDir stageDir(staging.path());
    // Entries ending in "/" are folders and are skipped: placeFiles makes the folders its files
    // need, so an empty folder of the package does not appear in the target.
    for (const QString& name : names)
        if (!name.endsWith(QLatin1Char('/')))
            staged.append({stageDir.filePath(name), name});
    // Set aside so that an undo in placeFiles deals only with the folders it made itself. On
    // success they are put back in front, which keeps the list outermost first.
    const QStringList targetFolders = result.createdFolders;
    result.createdFolders.clear();
    placeFiles(staged, targetFolder, backupFolder, ledger, result);
    if (!result.ok) {
        // Removed now rather than at the end of the scope, because rmdir takes only empty folders.
        // The loop then goes from the innermost folder outwards for the same reason.
        staging.remove();
        for (auto it = targetFolders.crbegin(); it != targetFolders.crend(); ++it)
            QDir().rmdir(*it);
    } else {
        result.createdFolders = targetFolders + result.createdFolders;
    }
    return result;
}

InstallResult installSingleFile(const QString& sourcePath, const QString& targetFolder, const QString& name,
                                const QString& backupFolder, InstallLedger* ledger)
{
    InstallResult result;
    if (!makeFolders(targetFolder, result.createdFolders)) {
        result.error = QStringLiteral("Cannot create the folder \"%1\".").arg(targetFolder);
        undoInstall(result);
        return result;
    }
    // Kept apart from the folders placeFiles makes, as in installPackage.
    const QStringList targetFolders = result.createdFolders;
    result.createdFolders.clear();
    {
        // Copied next to the target first, so the final rename stays on one file system.
        QTemporaryDir staging(QDir(targetFolder).filePath(QStringLiteral(".cxzn-staging-XXXXXX")));
        const QString staged = QDir(staging.path()).filePath(name);
        QString why;
        // The order of the tests matters: the journal is told only of a staging folder that
        // exists, and a failure there keeps the journal's own reason.
        if (staging.isValid() && !noteStaging(ledger, staging.path(), targetFolders, why)) {
            result.error = why;
        } else if (!staging.isValid() || !QFile::copy(sourcePath, staged)) {
            result.error = QStringLiteral("Cannot stage \"%1\" in \"%2\".").arg(name, targetFolder);
        } else {
            // A list of one entry, so a single file follows the same backup, ledger and undo rules
            // as a package.
            placeFiles({{staged, name}}, targetFolder, backupFolder, ledger, result);
        }
    }
    // The staging folder went with the block above, so the folders made for the target can be
    // empty by now.
    if (!result.ok) {
        for (auto it = targetFolders.crbegin(); it != targetFolders.crend(); ++it)
            QDir().rmdir(*it);
        result.createdFolders.clear();
    } else {
        result.createdFolders = targetFolders + result.createdFolders;
    }
    return result;
}
