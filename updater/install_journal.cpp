#include "updater/install_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The backup back in the target's place, without room for its data where the
// file system allows: a second name of the backup moved over the target (the
// backup stays), else the backup itself; a copy only across file systems.
bool putBack(const QString& backup, const QString& target)
{
    const QByteArray from = QFile::encodeName(backup);
    const QByteArray to = QFile::encodeName(target);
    const QByteArray temporary = to + ".cxzn-restore";
    ::unlink(temporary.constData());
    if (::link(from.constData(), temporary.constData()) == 0) {
        const bool moved = std::rename(temporary.constData(), to.constData()) == 0;
        // Names of one file: the rename leaves the temporary name in place.
        ::unlink(temporary.constData());
        if (moved)
            return true;
    }
    if (std::rename(from.constData(), to.constData()) == 0)
        return true;
    // The copy keeps the backup's permissions.
    const QString copy = QFile::decodeName(temporary);
    if (QFile::copy(backup, copy) && std::rename(temporary.constData(), to.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

bool removeAdded(const QString& target)
{
    return ::unlink(QFile::encodeName(target).constData()) == 0 || errno == ENOENT;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

const QStringList kLeftoverPatterns{QStringLiteral(".cxzn-download-*"), QStringLiteral(".cxzn-staging-*"),
                                    QStringLiteral(".cxzn-undo-*")};

QByteArray encoded(const QString& path)
{
    return path.isEmpty() ? QByteArrayLiteral("-") : QUrl::toPercentEncoding(path);
}

QString decoded(const QByteArray& field)
{
    return field == "-" ? QString() : QUrl::fromPercentEncoding(field);
}

// A folder of the install's own making right inside `folder`, by its name.
bool isOwnFolder(const QString& path, const QString& folder, const QStringList& patterns)
{
    const QFileInfo info(path);
    return !path.isEmpty() && QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) &&
           QDir::match(patterns, info.fileName()) && info.isDir() && !info.isSymLink();
}

QByteArray encodedPath(const QString& path)
{
    return encoded(path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
}

struct Record
{
    QString backup;
    QStringList staging;
    QList<FileSwap> swaps;
    QStringList folders;
};

// Only whole lines count: a line cut by a kill was written before its step began.
Record readRecord(const QString& file)
{
    Record r;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    const QByteArray data = f.readAll();
    const QList<QByteArray> lines = data.left(data.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const QByteArray kind = fields.value(0);
        if (kind == "backup" && fields.size() == 2)
            r.backup = decoded(fields[1]);
        else if (kind == "staging" && fields.size() == 2)
            r.staging << decoded(fields[1]);
        else if (kind == "swap" && fields.size() == 3)
            r.swaps.append({decoded(fields[1]), decoded(fields[2])});
        else if (kind == "folder" && fields.size() == 2)
            r.folders << decoded(fields[1]);
    }
    return r;
}

// The lock of one update at a time in a folder. It holds for as long as its
// run lives (an update may take minutes); a dead run's is free at once.
std::unique_ptr<QLockFile> updateLock(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral(".cxzn-update.lock")));
    lock->setStaleLockTime(0);
    return lock;
}

// With the folder's lock held.
CutInstallRecovery recover(const QString& folder)
{
    CutInstallRecovery out;
    const QString journal = InstallJournal::journalFileName(folder);
    QString kept;
    if (QFileInfo::exists(journal)) {
        const Record r = readRecord(journal);
        // A swap whose backup is not there yet never began: its target is the old file.
        QList<FileSwap> begun;
        for (const FileSwap& swap : r.swaps)
            if (swap.second.isEmpty() || QFileInfo::exists(swap.second) || QFileInfo(swap.second).isSymLink())
                begun.append(swap);
        out.undone = true;
        out.notRestored = undoFileSwaps(begun, r.folders);
        for (const QString& staging : r.staging)
            if (isOwnFolder(staging, QFileInfo(staging).absolutePath(), {QStringLiteral(".cxzn-staging-*")}))
                QDir(staging).removeRecursively();
        if (out.notRestored.isEmpty()) {
            if (isOwnFolder(r.backup, folder, {QStringLiteral("Backup_CXZN_*"), QStringLiteral(".cxzn-undo-*")}))
                QDir(r.backup).removeRecursively();
            QFile::remove(journal);
            syncFolder(folder);
        } else {
            out.backupFolder = r.backup;
            kept = QDir::cleanPath(r.backup);
        }
    }
    const QDir dir(folder);
    for (const QString& name : dir.entryList(kLeftoverPatterns, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        if (QDir::cleanPath(path) == kept || QFileInfo(path).isSymLink())
            continue;
        // An undo folder may hold pages a failed run could not put back (and said so).
        if (name.startsWith(QLatin1String(".cxzn-undo-")))
            dir.rmdir(name);
        else
            QDir(path).removeRecursively();
    }
    return out;
}

} // namespace

QStringList undoFileSwaps(const QList<FileSwap>& swaps, const QStringList& createdFolders)
{
    QStringList failed;
    QSet<QString> handled;
    for (auto it = swaps.crbegin(); it != swaps.crend(); ++it) {
        // A later package's entry for a file names the same backup (or none) as the first one.
        if (handled.contains(it->first))
            continue;
        handled.insert(it->first);
        if (!(it->second.isEmpty() ? removeAdded(it->first) : putBack(it->second, it->first)))
            failed.prepend(it->first);
    }
    for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
        QDir().rmdir(*it); // only when empty
    return failed;
}

InstallJournal::InstallJournal(const QString& folder) : m_folder(folder) {}

InstallJournal::~InstallJournal() = default;

QString InstallJournal::journalFileName(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral(".cxzn-install-journal"));
}

bool InstallJournal::open(QString& error, CutInstallRecovery* recovery)
{
    m_lock = updateLock(m_folder);
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        // A folder that takes no lock file takes no update either; its writes say why.
        if (!held)
            return true;
        error = QStringLiteral("Another update of \"%1\" is running; nothing was installed.").arg(m_folder);
        return false;
    }
    const CutInstallRecovery found = recover(m_folder);
    if (recovery)
        *recovery = found;
    if (!found.notRestored.isEmpty()) {
        error = cutInstallMessage(found) + QStringLiteral(" Nothing was installed.");
        return false;
    }
    return true;
}

QString cutInstallMessage(const CutInstallRecovery& recovery)
{
    QStringList quoted;
    for (const QString& file : recovery.notRestored)
        quoted << QStringLiteral("\"%1\"").arg(file);
    return QStringLiteral("An update was cut off and could not be undone in full: %1 could not be put back. "
                          "The previous files are kept in \"%2\".")
        .arg(quoted.join(QStringLiteral(", ")), recovery.backupFolder);
}

bool InstallJournal::append(const QByteArray& lines, QString& error)
{
    if (!m_file || m_file->write(lines) != lines.size() || !m_file->flush() || ::fsync(m_file->handle()) != 0) {
        error = QStringLiteral("The install cannot be recorded in \"%1\".").arg(journalFileName(m_folder));
        return false;
    }
    return true;
}

bool InstallJournal::begin(const QString& backupFolder, QString& error)
{
    m_file = std::make_unique<QFile>(journalFileName(m_folder));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_file.reset();
        error = QStringLiteral("The install cannot be recorded in \"%1\".").arg(journalFileName(m_folder));
        return false;
    }
    const bool ok = append("backup " + encodedPath(backupFolder) + '\n', error);
    syncFolder(m_folder);
    return ok;
}

bool InstallJournal::noteStaging(const QString& stagingFolder, QString& error)
{
    return !m_file || append("staging " + encodedPath(stagingFolder) + '\n', error);
}

bool InstallJournal::noteSwaps(const QList<FileSwap>& swaps, const QStringList& newFolders, QString& error)
{
    if (!m_file)
        return true;
    QByteArray lines;
    for (const QString& folder : newFolders)
        lines += "folder " + encodedPath(folder) + '\n';
    for (const auto& [target, backup] : swaps)
        lines += "swap " + encodedPath(target) + ' ' + encodedPath(backup) + '\n';
    return append(lines, error);
}

void InstallJournal::end()
{
    if (!m_file)
        return;
    m_file.reset();
    QFile::remove(journalFileName(m_folder));
    syncFolder(m_folder);
}

CutInstallRecovery recoverCutInstall(const QString& folder)
{
    if (!QFileInfo::exists(InstallJournal::journalFileName(folder)) &&
        QDir(folder).entryList(kLeftoverPatterns, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        return {};
    const std::unique_ptr<QLockFile> lock = updateLock(folder);
    if (!lock->tryLock(0))
        return {};   // an update runs there now, or nothing may change the folder
    return recover(folder);
}
