#include "updater/install_journal.h"

#include "updater/folder_handles.h"

#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSysInfo>
#include <QUrl>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

// The lock of one update at a time in a folder: a lock of the file itself,
// which the system lets go when its run ends however it ends, so a lock file
// a killed run left is taken (and removed) by the next one.
class UpdateLock
{
public:
    enum class State { Taken, Held, Refused };
    UpdateLock() = default;
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    ~UpdateLock();
    // Never waits: a pipe or a folder at the name is refused with why; a
    // lock held says by whom when the system tells.
    State take(const QString& folder, QString& why);

private:
    int m_fd = -1;
    QByteArray m_path;
};

namespace {

const QString kLockName = QStringLiteral(".cxzn-update.lock");
const QByteArray kHeader = "cxzn-install-journal 1";

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process that holds a file lock on the file, as the system lists its
// locks ("process 1234 (name)"); empty when it does not say.
QString lockHolder(const struct stat& locked)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray device = QByteArray::number(major(locked.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(minor(locked.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(qulonglong(locked.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line holds "->".
    for (QByteArray line = locks.readLine(); !line.isEmpty(); line = locks.readLine()) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] != "FLOCK" || f.contains("->") || f[5] != device)
            continue;
        bool number = false;
        const qint64 pid = f[4].toLongLong(&number);
        if (!number || pid <= 0)
            continue;
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QByteArray name;
        if (commandLine.open(QIODevice::ReadOnly))
            name = commandLine.read(4096).split('\0').value(0);
        if (name.isEmpty()) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly))
                name = comm.read(256).trimmed();
        }
        const QString shown = QFileInfo(QString::fromLocal8Bit(name)).fileName();
        return shown.isEmpty() ? QStringLiteral("process %1").arg(pid) : QStringLiteral("process %1 (%2)").arg(pid).arg(shown);
    }
    return {};
}

} // namespace

UpdateLock::State UpdateLock::take(const QString& folder, QString& why)
{
    m_path = QFile::encodeName(QDir(folder).filePath(kLockName));
    const QString shown = QFile::decodeName(m_path);
    // A run that ends while another opens the file removes it: the lock holds
    // only on the file that still has the name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = -1;
        do {
            fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            const int error = errno;
            why = error == ELOOP    ? QStringLiteral("\"%1\" is a symbolic link").arg(shown)
                  : error == EISDIR ? QStringLiteral("\"%1\" is not a regular file").arg(shown)
                                    : QStringLiteral("\"%1\" cannot be made: %2").arg(shown, systemError(error));
            return State::Refused;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            why = QStringLiteral("\"%1\" is not a regular file").arg(shown);
            return State::Refused;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                const QString holder = lockHolder(opened);
                why = QStringLiteral("\"%1\" is held by %2")
                          .arg(shown, holder.isEmpty() ? QStringLiteral("another process") : holder);
                return State::Held;
            }
            why = QStringLiteral("\"%1\" cannot be locked: %2").arg(shown, systemError(error));
            return State::Refused;
        }
        struct stat named {};
        if (::lstat(m_path.constData(), &named) != 0 || !sameFile(named, opened)) {
            ::close(fd);
            continue;
        }
        // Only its owner opens it (a reader could hold its lock); who holds
        // it, for a person who looks: the lock itself is the file lock.
        (void)::fchmod(fd, S_IRUSR | S_IWUSR);
        const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                  QCoreApplication::applicationName().toUtf8() + '\n' +
                                  QSysInfo::machineHostName().toUtf8() + '\n';
        if (::ftruncate(fd, 0) == 0)
            (void)::write(fd, holder.constData(), std::size_t(holder.size()));
        m_fd = fd;
        return State::Taken;
    }
    why = QStringLiteral("\"%1\" keeps being replaced").arg(shown);
    return State::Refused;
}

UpdateLock::~UpdateLock()
{
    if (m_fd < 0)
        return;
    struct stat opened {}, named {};
    // Removed while still held, so no other run can lock the file that goes.
    if (::fstat(m_fd, &opened) == 0 && ::lstat(m_path.constData(), &named) == 0 && sameFile(opened, named))
        ::unlink(m_path.constData());
    ::close(m_fd);
}

namespace {

// The backup back in the target's place, without room for its data where the
// file system allows: a second name of the backup moved over the target (the
// backup stays), else the backup itself; a copy only across file systems.
// Both through their folders' handles.
bool putBack(const PlacedEntry& backup, const PlacedEntry& target)
{
    if (!backup || !target)
        return false;
    const int from = backup.folder.fd();
    const int to = target.folder.fd();
    const QByteArray temporary = target.name + ".cxzn-restore";
    ::unlinkat(to, temporary.constData(), 0);
    // A link the install replaced comes back as that link: neither step follows it.
    if (::linkat(from, backup.name.constData(), to, temporary.constData(), 0) == 0) {
        const bool moved = ::renameat(to, temporary.constData(), to, target.name.constData()) == 0;
        // Names of one file: the rename leaves the temporary name in place.
        ::unlinkat(to, temporary.constData(), 0);
        if (moved)
            return true;
    }
    if (::renameat(from, backup.name.constData(), to, target.name.constData()) == 0)
        return true;
    // The copy keeps the backup's permissions.
    QFile in, out;
    const int source = ::openat(from, backup.name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    if (source < 0 || ::fstat(source, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !in.open(source, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (source >= 0 && !in.isOpen())
            ::close(source);
        return false;
    }
    const int copy = ::openat(to, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              opened.st_mode & 07777);
    if (copy < 0)
        return false;
    bool copied = out.open(copy, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    if (!copied)
        ::close(copy);
    while (copied && !in.atEnd()) {
        const QByteArray piece = in.read(qint64(1) << 20);
        copied = !piece.isEmpty() && out.write(piece) == piece.size();
    }
    copied = copied && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (copied && ::renameat(to, temporary.constData(), to, target.name.constData()) == 0)
        return true;
    ::unlinkat(to, temporary.constData(), 0);
    return false;
}

bool removeAdded(const PlacedEntry& target)
{
    if (!target)
        return target.error == ENOENT;   // its folder is gone, and the file with it
    return ::unlinkat(target.folder.fd(), target.name.constData(), 0) == 0 || errno == ENOENT;
}

// The entry at a path, its folder opened as the system resolves the folder's path.
PlacedEntry placeByName(const QString& path)
{
    const QFileInfo info(path);
    PlacedEntry out;
    out.folder = FolderHandle::open(info.absolutePath(), &out.error);
    out.name = QFile::encodeName(info.fileName());
    return out;
}

// What undoFileSwaps does, each path's entry placed by `place`.
QStringList undoSwaps(const QList<FileSwap>& swaps, const QStringList& createdFolders,
                      const std::function<PlacedEntry(const QString&)>& place)
{
    QStringList failed;
    QSet<QString> handled;
    for (auto it = swaps.crbegin(); it != swaps.crend(); ++it) {
        // A later package's entry for a file names the same backup (or none) as the first one.
        if (handled.contains(it->first))
            continue;
        handled.insert(it->first);
        if (!(it->second.isEmpty() ? removeAdded(place(it->first)) : putBack(place(it->second), place(it->first))))
            failed.prepend(it->first);
    }
    for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it) {
        const PlacedEntry folder = place(*it);
        if (folder)
            ::unlinkat(folder.folder.fd(), folder.name.constData(), AT_REMOVEDIR);   // only when empty
    }
    return failed;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

std::function<void()>& cutInstallCheckHook()
{
    static std::function<void()> hook;
    return hook;
}

const QStringList kLeftoverPatterns{QStringLiteral(".cxzn-download-*"), QStringLiteral(".cxzn-staging-*"),
                                    QStringLiteral(".cxzn-undo-*")};
const QStringList kBackupPatterns{QStringLiteral("Backup_CXZN_*"), QStringLiteral(".cxzn-undo-*")};
// The unfinished replacements of the record's first write (saveBytesSafely's names).
const QStringList kRecordTemporaries{QStringLiteral(".cxzn-install-journal.*_*")};

bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QByteArray encoded(const QString& path)
{
    return path.isEmpty() ? QByteArrayLiteral("-") : QUrl::toPercentEncoding(path);
}

QByteArray encodedPath(const QString& path)
{
    return encoded(path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

// The checksum that ends each write of the record.
QByteArray checksum(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
}

QByteArray endedWrite(const QByteArray& lines)
{
    return lines + "end " + checksum(lines) + '\n';
}

bool isBelow(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && (folder == QLatin1String("/") || path.startsWith(folder + QLatin1Char('/')));
}

// Where a record's paths may lie: the install folder and the folders its
// swaps reach (plug-ins, scripts), as written and as the system resolves them.
class RecordPaths
{
public:
    // Each folder is opened here, before the record is checked: the undo
    // acts through these handles.
    RecordPaths(const QString& folder, const QStringList& others)
    {
        m_install = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        for (const QString& f : QStringList{folder} + others) {
            const QString clean = f.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(f).absoluteFilePath());
            const QString resolved = clean.isEmpty() ? QString() : QFileInfo(clean).canonicalFilePath();
            m_roots.append({clean, resolved.isEmpty() ? clean : resolved});
            for (const QString& root : {m_roots.last().first, m_roots.last().second}) {
                int error = ENOENT;
                m_handles.push_back(root.isEmpty() ? FolderHandle() : FolderHandle::open(root, &error));
                m_openErrors.push_back(m_handles.back().isValid() ? 0 : error);
            }
        }
    }
    const QString& install() const { return m_install; }

    // The first folder on the path's way (below the folder of Cerebrix ZN it
    // lies in) that is a symbolic link; empty when none is.
    QString linkOnTheWay(const QString& path)
    {
        const int root = rootOf(path);
        return root < 0 ? QString() : linkBelow(QFileInfo(path).absolutePath(), rootPath(root));
    }
    // The entry at the path, its folders opened from the folder of Cerebrix
    // ZN whose way the check followed (linkOnTheWay), without following a
    // link: a folder swapped for a link since the check is not entered.
    PlacedEntry place(const QString& path) const
    {
        const int root = rootOf(path);
        if (root < 0) {
            PlacedEntry none;
            none.error = ENOENT;
            return none;
        }
        if (!m_handles[std::size_t(root)].isValid()) {
            PlacedEntry none;
            none.error = m_openErrors[std::size_t(root)];   // a folder that is not there holds nothing
            return none;
        }
        const QString& from = rootPath(root);
        return placeBelow(m_handles[std::size_t(root)], path.mid(from == QLatin1String("/") ? 1 : from.size() + 1));
    }
    // Where the backup of `target` lies below the backup folder, as the
    // install places it; none for a path outside the folders.
    std::optional<QString> backupPlace(const QString& target) const
    {
        for (int way = 0; way < 2; ++way) {
            QStringList roots;
            for (const auto& [written, resolved] : m_roots)
                roots << (way == 0 ? written : resolved);
            if (const auto place = backupPlaceOf(target, roots.value(0), roots.value(1), roots.value(2)))
                return place;
        }
        return std::nullopt;
    }

    // Below one of the folders, also after the links on its way are followed.
    bool inside(const QString& path)
    {
        for (const auto& [written, resolved] : m_roots)
            if ((isBelow(path, written) || isBelow(path, resolved)) && resolvesBelow(path, resolved))
                return true;
        return false;
    }
    // A folder of the install's own making right inside the install folder.
    bool isOwnBackup(const QString& path) const
    {
        const QFileInfo info(path);
        return QDir::cleanPath(info.absolutePath()) == m_install && QDir::match(kBackupPatterns, info.fileName());
    }

private:
    // The index of the first root (each folder as written, then as resolved) the path lies below; -1 for none.
    int rootOf(const QString& path) const
    {
        for (int i = 0; i < 2 * int(m_roots.size()); ++i)
            if (isBelow(path, rootPath(i)))
                return i;
        return -1;
    }
    const QString& rootPath(int i) const
    {
        const auto& [written, resolved] = m_roots[i / 2];
        return i % 2 == 0 ? written : resolved;
    }

    QString linkBelow(const QString& folder, const QString& root)
    {
        if (folder == root || !isBelow(folder, root))
            return {};
        const QString key = folder + QLatin1Char('\n') + root;
        const auto known = m_links.constFind(key);
        if (known != m_links.cend())
            return *known;
        QString link = linkBelow(QFileInfo(folder).absolutePath(), root);
        struct stat st {};
        if (link.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            link = folder;
        m_links.insert(key, link);
        return link;
    }

    bool resolvesBelow(const QString& path, const QString& root)
    {
        QString folder = QFileInfo(path).absolutePath();
        while (!exists(folder) && folder != QLatin1String("/"))
            folder = QFileInfo(folder).absolutePath();
        const QString key = folder + QLatin1Char('\n') + root;
        const auto known = m_resolved.constFind(key);
        if (known != m_resolved.cend())
            return *known;
        const QString real = QFileInfo(folder).canonicalFilePath();
        const bool below = real == root || isBelow(real, root);
        m_resolved.insert(key, below);
        return below;
    }

    QString m_install;
    QList<QPair<QString, QString>> m_roots;
    std::vector<FolderHandle> m_handles;   // of m_roots, written then resolved
    std::vector<int> m_openErrors;         // why a handle could not be opened
    QHash<QString, bool> m_resolved;
    QHash<QString, QString> m_links;
};

struct Record
{
    QString backup;
    QStringList staging;
    QList<FileSwap> swaps;
    QStringList folders;
    // Of a write a kill cut: none of its swaps began (checked).
    QList<FileSwap> unfinished;
};

// Reads and checks the record whole; false with why (naming the file) when
// it is not one the updater wrote: nothing may be done with it then.
class RecordCheck
{
public:
    RecordCheck(const QString& file, RecordPaths& paths) : m_file(file), m_paths(paths) {}

    bool read(Record& out, QString& why)
    {
        const QFileInfo info(m_file);
        if (info.isSymLink())
            return fail(QStringLiteral("is a symbolic link"), why);
        QByteArray data;
        if (!readRegularFile(m_file, data, why, kMaxInstallJournalBytes))
            return false;
        Record r;
        if (!parse(data, r, why) || !checkPairs(r, why) || !checkUnfinished(r, why) || !checkBackup(r, why))
            return false;
        out = std::move(r);
        return true;
    }

private:
    bool fail(const QString& what, QString& why) const
    {
        why = QStringLiteral("\"%1\" %2").arg(m_file, what);
        return false;
    }

    // The record as this updater writes it: a first line, then writes that
    // each end with their checksum. A record of the earlier form (the same
    // lines, without the first line and the checksums) is one write; the
    // backup check below still holds it to every file it replaced.
    bool parse(const QByteArray& data, Record& r, QString& why)
    {
        if (data.isEmpty())
            return fail(QStringLiteral("is empty"), why);
        for (qsizetype i = 0; i < data.size(); ++i) {
            const auto c = uchar(data[i]);
            if ((c < 0x20 && c != '\n') || c > 0x7e)
                return fail(QStringLiteral("holds a byte no install writes (at byte %1)").arg(i), why);
        }
        const bool earlierForm = !data.startsWith(kHeader + '\n');
        if (earlierForm && !data.startsWith("backup "))
            return fail(QStringLiteral("does not begin as an install record"), why);
        Record write;   // the write being read
        qsizetype writeStart = 0;
        int lineNumber = earlierForm ? 0 : 1;
        for (qsizetype at = earlierForm ? 0 : kHeader.size() + 1; at < data.size();) {
            const qsizetype end = data.indexOf('\n', at);
            if (end < 0)
                break;   // a line a kill cut
            const QByteArray line = data.mid(at, end - at);
            const qsizetype lineStart = at;
            at = end + 1;
            ++lineNumber;
            const QList<QByteArray> fields = line.split(' ');
            const QByteArray& kind = fields[0];
            const auto bad = [&](const QString& what) {
                return fail(QStringLiteral("%1 (line %2)").arg(what).arg(lineNumber), why);
            };
            const QString backup = r.backup.isEmpty() ? write.backup : r.backup;
            if (kind == "end" && !earlierForm) {
                if (fields.size() != 2 || fields[1] != checksum(QByteArrayView(data).sliced(writeStart, lineStart - writeStart)))
                    return bad(QStringLiteral("does not match its checksum"));
                if (backup.isEmpty())
                    return bad(QStringLiteral("names no backup folder"));
                commit(write, r);
                writeStart = at;
                continue;
            }
            QStringList paths;
            for (qsizetype f = 1; f < fields.size(); ++f) {
                const QString path = fields[f] == "-" ? QString() : QUrl::fromPercentEncoding(fields[f]);
                if (fields[f] != "-" && (path.contains(QChar(0)) || !QDir::isAbsolutePath(path) ||
                                         QDir::cleanPath(path) != path))
                    return bad(QStringLiteral("holds a path that is not plain"));
                paths << path;
            }
            const auto outside = [&](const QString& path) {
                return bad(QStringLiteral("names \"%1\", outside the folders of Cerebrix ZN").arg(path));
            };
            // Each path as it lies: a link on its way could lead anywhere.
            for (const QString& path : paths)
                if (const QString link = m_paths.linkOnTheWay(path); !path.isEmpty() && !link.isEmpty())
                    return bad(QStringLiteral("names \"%1\", whose way runs through the link \"%2\"").arg(path, link));
            if (kind == "backup" && paths.size() == 1 && backup.isEmpty() && !paths[0].isEmpty()) {
                if (!m_paths.isOwnBackup(paths[0]))
                    return outside(paths[0]);
                write.backup = paths[0];
            } else if (kind == "staging" && paths.size() == 1 && !backup.isEmpty()) {
                if (!m_paths.inside(paths[0]) || !QFileInfo(paths[0]).fileName().startsWith(QLatin1String(".cxzn-staging-")))
                    return outside(paths[0]);
                write.staging << paths[0];
            } else if (kind == "folder" && paths.size() == 1 && !backup.isEmpty()) {
                if (!m_paths.inside(paths[0]))
                    return outside(paths[0]);
                write.folders << paths[0];
            } else if (kind == "swap" && paths.size() == 2 && !backup.isEmpty() && !paths[0].isEmpty()) {
                if (!m_paths.inside(paths[0]) || isBelow(paths[0], backup))
                    return outside(paths[0]);
                if (!paths[1].isEmpty() && !isBelow(paths[1], backup))
                    return outside(paths[1]);
                write.swaps.append({paths[0], paths[1]});
            } else {
                return bad(QStringLiteral("holds a line no install writes"));
            }
        }
        if (earlierForm) {
            // Each line was whole on the disk before its step began.
            commit(write, r);
            return true;
        }
        if (r.backup.isEmpty())
            return fail(QStringLiteral("ends inside its first write"), why);
        // Of a write a kill cut: its folders (removed only when empty) and
        // staging may have been made before it; its swaps were not.
        r.unfinished = write.swaps;
        r.staging += write.staging;
        r.folders += write.folders;
        return true;
    }

    static void commit(Record& write, Record& r)
    {
        if (r.backup.isEmpty())
            r.backup = write.backup;
        r.staging += write.staging;
        r.swaps += write.swaps;
        r.folders += write.folders;
        write = Record();
    }

    // Each target has one backup (or none) however often it is named, each
    // backup one target, and a backup lies where the install places that
    // target's: a swap that takes another file's backup is no install's.
    bool checkPairs(const Record& r, QString& why) const
    {
        QHash<QString, QString> backupOf, targetOf;
        for (const QList<FileSwap>* list : {&r.swaps, &r.unfinished})
            for (const auto& [target, backup] : *list) {
                const auto known = backupOf.constFind(target);
                if (known != backupOf.cend()) {
                    if (*known != backup)
                        return fail(QStringLiteral("names \"%1\" twice, with two backups").arg(target), why);
                    continue;
                }
                backupOf.insert(target, backup);
                if (backup.isEmpty())
                    continue;
                const auto other = targetOf.constFind(backup);
                if (other != targetOf.cend())
                    return fail(QStringLiteral("names the backup \"%1\" for two files").arg(backup), why);
                targetOf.insert(backup, target);
                const auto place = m_paths.backupPlace(target);
                if (!place || QDir(r.backup).filePath(*place) != backup)
                    return fail(QStringLiteral("names the backup \"%1\" for \"%2\", which is not its file").arg(backup, target),
                                why);
            }
        return true;
    }

    // A write a kill cut came before its swaps: any of them made means the
    // record lost what it held.
    bool checkUnfinished(const Record& r, QString& why) const
    {
        QSet<QString> recorded;
        for (const FileSwap& swap : r.swaps)
            recorded.insert(swap.first);
        for (const auto& [target, backup] : r.unfinished) {
            if (recorded.contains(target))
                continue;
            if (backup.isEmpty() ? exists(target) : exists(backup))
                return fail(QStringLiteral("ends inside a write whose swaps were made (\"%1\")").arg(target), why);
        }
        return true;
    }

    // Every file of the backup folder is the backup of a recorded swap: a
    // backup folder that holds more is the only copy of files the record lost.
    bool checkBackup(const Record& r, QString& why) const
    {
        const QFileInfo info(r.backup);
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            return fail(QStringLiteral("names the backup \"%1\", which is not a folder").arg(r.backup), why);
        if (!info.exists())
            return true;
        QSet<QString> named;
        for (const FileSwap& swap : r.swaps)
            if (!swap.second.isEmpty())
                named.insert(swap.second);
        QDirIterator it(r.backup, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir::cleanPath(it.next());
            const QFileInfo entry = it.fileInfo();
            // An undo follows no link: one in the backup may only lead out of it.
            if (entry.isSymLink())
                return fail(QStringLiteral("holds the link \"%1\" in the backup \"%2\"").arg(path, r.backup), why);
            if (entry.isDir())
                continue;
            // A copy into the backup that a kill cut is never taken for the old file.
            const QString whole =
                path.endsWith(QLatin1String(".cxzn-part")) ? path.chopped(int(qstrlen(".cxzn-part"))) : path;
            if (!named.contains(whole))
                return fail(QStringLiteral("does not name \"%1\" of the backup \"%2\"").arg(path, r.backup), why);
        }
        return true;
    }

    QString m_file;
    RecordPaths& m_paths;
};

// The same bytes in both entries (read side by side, a piece at a time; a link is not followed).
bool sameBytes(const PlacedEntry& a, const PlacedEntry& b)
{
    QFile x, y;
    for (const auto& [file, entry] : {std::pair<QFile*, const PlacedEntry*>{&x, &a}, {&y, &b}}) {
        const int fd = ::openat(entry->folder.fd(), entry->name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
    }
    if (x.size() != y.size())
        return false;
    constexpr qint64 kPiece = qint64(1) << 20;
    while (!x.atEnd()) {
        const QByteArray p = x.read(kPiece);
        if (p.isEmpty() || y.read(kPiece) != p)
            return false;
    }
    return true;
}

// The files of the backup whose old file is not back in its target's place
// after the undo (each checked: the target is the backup itself, or holds its
// bytes); a copy a kill cut (".cxzn-part") was never the old file. Each
// entry is reached through handles; a backup that cannot be read that way
// (a link now, or a folder swapped for one) has none of its files back.
QStringList backupsNotBack(const PlacedEntry& backupEntry, const QString& backup, const QList<FileSwap>& swaps,
                           const RecordPaths& paths)
{
    QHash<QString, QString> targetOf;
    for (const auto& [target, kept] : swaps)
        if (!kept.isEmpty())
            targetOf.insert(kept, target);
    QStringList missing;
    const bool read = backupEntry && backupEntry.isFolder() &&
                      visitTree(backupEntry.folder, backupEntry.name,
                                [&](const QString& relative, const FolderHandle& folder, const QByteArray& name,
                                    const struct stat& kept) {
                                    const QString path = backup + QLatin1Char('/') + relative;
                                    if (S_ISDIR(kept.st_mode) || path.endsWith(QLatin1String(".cxzn-part")))
                                        return;
                                    const QString target = targetOf.value(path);
                                    PlacedEntry entry;
                                    entry.folder = folder.duplicate();
                                    entry.name = name;
                                    const PlacedEntry now = paths.place(target);
                                    struct stat placed {};
                                    const bool same = !target.isEmpty() && now.stat(placed) &&
                                                      (sameFile(kept, placed) ||
                                                       (S_ISREG(kept.st_mode) && S_ISREG(placed.st_mode) &&
                                                        sameBytes(entry, now)));
                                    if (!same)
                                        missing << (target.isEmpty() ? path : target);
                                });
    if (!read) {
        missing.clear();
        for (const auto& [target, kept] : swaps)
            if (!kept.isEmpty() && !missing.contains(target))
                missing << target;
        if (missing.isEmpty())
            missing << backup;
    }
    return missing;
}

// The record that did not check, renamed so that no start acts on it.
QString setAside(const QString& journal, const QString& folder)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? QStringLiteral("CXZN_install_record_%1.kept").arg(stamp)
                                    : QStringLiteral("CXZN_install_record_%1-%2.kept").arg(stamp).arg(n);
        const QString kept = dir.filePath(name);
        if (exists(kept))
            continue;
        if (std::rename(QFile::encodeName(journal).constData(), QFile::encodeName(kept).constData()) == 0) {
            syncFolder(folder);
            return kept;
        }
        break;
    }
    return journal;
}

// The folders that may hold the previous files of a cut update.
QStringList backupFolders(const QString& folder, const QString& recorded)
{
    if (!recorded.isEmpty() && QFileInfo(recorded).isDir())
        return {recorded};
    QStringList found;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(kBackupPatterns, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        found << dir.filePath(name);
    return found;
}

bool hasLeftovers(const QString& folder)
{
    const QString journal = InstallJournal::journalFileName(folder);
    const QDir dir(folder);
    return exists(journal) || exists(dir.filePath(kLockName)) ||
           !dir.entryList(kLeftoverPatterns, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty() ||
           !dir.entryList(kRecordTemporaries, QDir::Files | QDir::Hidden).isEmpty();
}

// With the folder's lock held.
CutInstallRecovery recover(const QString& folder, const QStringList& otherFolders)
{
    CutInstallRecovery out;
    const QString journal = InstallJournal::journalFileName(folder);
    QString kept;
    if (exists(journal)) {
        RecordPaths paths(folder, otherFolders);
        Record r;
        QString why;
        if (!RecordCheck(journal, paths).read(r, why)) {
            // Nothing is undone or removed on a record that may lie.
            out.problem = why;
            out.keptRecord = setAside(journal, folder);
            out.oldFiles = backupFolders(folder, QString());
            return out;
        }
        // Between the check and the undo (tests only).
        if (cutInstallCheckHook())
            cutInstallCheckHook()();
        // A swap whose backup is not there yet never began: its target is the
        // old file. One whose backup cannot be reached is taken as begun.
        QList<FileSwap> begun;
        for (const FileSwap& swap : r.swaps) {
            const PlacedEntry kept = swap.second.isEmpty() ? PlacedEntry() : paths.place(swap.second);
            if (swap.second.isEmpty() || (kept ? kept.exists() || errno != ENOENT : kept.error != ENOENT))
                begun.append(swap);
        }
        const auto place = [&paths](const QString& path) { return paths.place(path); };
        out.undone = true;
        out.notRestored = undoSwaps(begun, r.folders, place);
        // The backup goes only when every file in it is back in its place.
        const PlacedEntry backup = paths.place(r.backup);
        if (out.notRestored.isEmpty() && (backup ? backup.exists() || errno != ENOENT : backup.error != ENOENT))
            out.notRestored = backupsNotBack(backup, r.backup, begun, paths);
        for (const QString& staging : r.staging)
            if (const PlacedEntry entry = paths.place(staging); entry.isFolder())
                removeTree(entry.folder, entry.name);
        if (out.notRestored.isEmpty()) {
            // Every file it holds was checked to be the backup of a swap now undone.
            if (backup.isFolder())
                removeTree(backup.folder, backup.name);
            if (const PlacedEntry record = paths.place(journal); record)
                ::unlinkat(record.folder.fd(), record.name.constData(), 0);
            syncFolder(folder);
        } else {
            out.backupFolder = r.backup;
            out.keptRecord = journal;
            kept = QDir::cleanPath(r.backup);
        }
    }
    // The leftovers right inside the install folder, through its handle.
    const FolderHandle install = FolderHandle::open(folder);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(kLeftoverPatterns, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QByteArray entry = QFile::encodeName(name);
        struct stat st {};
        if (QDir::cleanPath(dir.filePath(name)) == kept ||
            ::fstatat(install.fd(), entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            continue;
        // An undo folder may hold pages a failed run could not put back (and said so).
        if (name.startsWith(QLatin1String(".cxzn-undo-")))
            ::unlinkat(install.fd(), entry.constData(), AT_REMOVEDIR);
        else
            removeTree(install, entry);
    }
    for (const QString& name : dir.entryList(kRecordTemporaries, QDir::Files | QDir::Hidden)) {
        const QByteArray entry = QFile::encodeName(name);
        struct stat st {};
        if (::fstatat(install.fd(), entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            ::unlinkat(install.fd(), entry.constData(), 0);
    }
    return out;
}

} // namespace

std::optional<QString> backupPlaceOf(const QString& target, const QString& installFolder,
                                     const QString& pluginsFolder, const QString& scriptsFolder)
{
    const QStringList prefixes{QString(), QStringLiteral("PluginsFolder/"), QStringLiteral("ScriptsFolder/")};
    const QStringList folders{installFolder, pluginsFolder, scriptsFolder};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString clean = QDir::cleanPath(folders[i]);
        if (folders[i].isEmpty() || !(target == clean || target.startsWith(clean + QLatin1Char('/'))))
            continue;
        const QString place = QDir(clean).relativeFilePath(target);
        return place == QLatin1String(".") ? (i == 0 ? QString() : prefixes[i].chopped(1)) : prefixes[i] + place;
    }
    return std::nullopt;
}

QStringList undoFileSwaps(const QList<FileSwap>& swaps, const QStringList& createdFolders)
{
    return undoSwaps(swaps, createdFolders, placeByName);
}

InstallJournal::InstallJournal(const QString& folder, const QStringList& otherFolders)
    : m_folder(folder), m_otherFolders(otherFolders)
{
}

InstallJournal::~InstallJournal() = default;

QString InstallJournal::journalFileName(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral(".cxzn-install-journal"));
}

bool InstallJournal::open(QString& error, CutInstallRecovery* recovery)
{
    auto lock = std::make_unique<UpdateLock>();
    QString why;
    switch (lock->take(m_folder, why)) {
    case UpdateLock::State::Held:
    case UpdateLock::State::Refused:
        error = QStringLiteral("The update lock of \"%1\" cannot be taken: %2; nothing was installed.").arg(m_folder, why);
        return false;
    case UpdateLock::State::Taken:
        break;
    }
    m_lock = std::move(lock);
    const CutInstallRecovery found = recover(m_folder, m_otherFolders);
    if (recovery)
        *recovery = found;
    if (found.incomplete()) {
        error = cutInstallMessage(found) + QStringLiteral(" Nothing was installed.");
        return false;
    }
    return true;
}

QString cutInstallMessage(const CutInstallRecovery& recovery)
{
    if (!recovery.problem.isEmpty()) {
        QStringList quoted;
        for (const QString& folder : recovery.oldFiles)
            quoted << QStringLiteral("\"%1\"").arg(folder);
        const QString where = quoted.isEmpty()
                                  ? QStringLiteral("No backup of the previous files was found.")
                                  : QStringLiteral("The previous files are kept in %1.").arg(quoted.join(QStringLiteral(", ")));
        return QStringLiteral("An update may be incomplete: %1, so nothing was undone. The install record is kept as "
                              "\"%2\". %3")
            .arg(recovery.problem, recovery.keptRecord, where);
    }
    QStringList quoted;
    for (const QString& file : recovery.notRestored)
        quoted << QStringLiteral("\"%1\"").arg(file);
    return QStringLiteral("An update was cut off and could not be undone in full: %1 could not be put back. "
                          "The previous files are kept in \"%2\".")
        .arg(quoted.join(QStringLiteral(", ")), recovery.backupFolder);
}

bool InstallJournal::append(const QByteArray& lines, QString& error)
{
    const QByteArray write = endedWrite(lines);
    const QString name = journalFileName(m_folder);
    if (m_written + write.size() > kMaxInstallJournalBytes) {
        error = QStringLiteral("The install cannot be recorded in \"%1\": the record would grow beyond %2 bytes.")
                    .arg(name)
                    .arg(kMaxInstallJournalBytes);
        return false;
    }
    if (!m_file || m_file->write(write) != write.size() || !m_file->flush() || ::fsync(m_file->handle()) != 0) {
        error = QStringLiteral("The install cannot be recorded in \"%1\".").arg(name);
        return false;
    }
    m_written += write.size();
    return true;
}

bool InstallJournal::begin(const QString& backupFolder, QString& error)
{
    // The first write whole or not at all: a record is never empty or cut in its first lines.
    const QString name = journalFileName(m_folder);
    const QByteArray first = endedWrite(kHeader + '\n' + "backup " + encodedPath(backupFolder) + '\n');
    m_file.reset();
    QString why;
    if (!saveBytesSafely(name, first, why)) {
        error = QStringLiteral("The install cannot be recorded in \"%1\": %2").arg(name, why);
        return false;
    }
    m_file = std::make_unique<QFile>(name);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_file.reset();
        error = QStringLiteral("The install cannot be recorded in \"%1\".").arg(name);
        return false;
    }
    m_written = first.size();
    syncFolder(m_folder);
    return true;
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

void setCutInstallCheckHook(std::function<void()> hook)
{
    cutInstallCheckHook() = std::move(hook);
}

CutInstallRecovery recoverCutInstall(const QString& folder, const QStringList& otherFolders)
{
    if (!hasLeftovers(folder))
        return {};
    UpdateLock lock;
    QString why;
    switch (lock.take(folder, why)) {
    case UpdateLock::State::Held:   // an update runs there now, or a process holds its lock
    case UpdateLock::State::Refused: {
        CutInstallRecovery out;
        const QString journal = InstallJournal::journalFileName(folder);
        // Nothing to undo: the updater says why when it is run.
        if (!exists(journal))
            return out;
        out.problem = QStringLiteral("the update lock cannot be taken (%1)").arg(why);
        out.keptRecord = journal;
        out.oldFiles = backupFolders(folder, QString());
        return out;
    }
    case UpdateLock::State::Taken:
        break;
    }
    return recover(folder, otherFolders);
}
