/*
 * Replaces files by writing a temporary and renaming it over the target, so a write that fails
 * before the rename leaves the old content. Links are followed first, and targets that exist but
 * are not regular files are refused. ReplacingFile holds the open, write and commit sequence; the
 * save functions run a caller's writer through it or through a temporary that is named from the
 * start. Renames pass through one counted step, which refuses new ones once the run is ending.
 * Pipes and character devices can't be replaced this way and are written directly.
 */
#include "foundation/safe_write.h"
#include "foundation/feedback.h"
#include "foundation/process_temporary_tag.h"
#include "foundation/safe_save_file.h"
#include "foundation/replacement_file.h"

#include <QFile>

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("can not write \"%1\": %2").arg(path, reason);
}

int plainRename(const char* from, const char* to)
{
    return std::rename(from, to);
}

// The rename call in use. replaceRenameStep swaps it while other threads may be loading it, hence
// atomic.
std::atomic<RenameStep> g_renameStep{&plainRename};
// Renames under way; the end of the run waits for them (endPlacements).
std::atomic<int> g_placing{0};

// Returns 0, or -1 with errno set as rename() does, so callers build their message from errno in
// either case.
int renameStep(const QString& from, const QString& to)
{
    // Counted before the run's end is looked at, as the end marks itself
    // before it counts: one of the two always sees the other.
    g_placing.fetch_add(1);
    // Lowers the count on every way out, and only after the rename has returned.
    struct Placed {
        ~Placed() { g_placing.fetch_sub(1); }
    } placed;
    if (g_RunEnding) {
        errno = ECANCELED;
        return -1;
    }
    return g_renameStep.load()(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

std::atomic<bool> g_unnamedTemporaries{true};

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

// Refuses further renames, then polls each millisecond until those under way are done. After
// waitMs it returns even if one is still running.
void endPlacements(int waitMs)
{
    g_RunEnding = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (g_placing.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ReplacingFile::ReplacingFile(const QString& name) : QFile(name), m_name(name) {}

ReplacingFile::~ReplacingFile()
{
    // Drops a write that was never committed. After a successful commit the file is closed and the
    // temporary's name empty, so nothing happens.
    dropTemporary();
}

bool ReplacingFile::useUnnamedTemporaries(bool use)
{
    return g_unnamedTemporaries.exchange(use);
}

void ReplacingFile::dropTemporary()
{
    // Closing is enough to free an unnamed temporary, since no name leads to it; a named one must
    // also be unlinked.
    if (isOpen())
        QFile::close();
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    // Cleared so that a second call, such as the destructor's after a failed commit(), does not
    // unlink the name again.
    m_temporary.clear();
}

bool ReplacingFile::open(OpenMode mode)
{
    // ReadWrite contains the ReadOnly bit and is refused too. Appending makes no sense here, as
    // the temporary starts empty.
    if (isOpen() || (mode & ReadOnly) || (mode & Append) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("a save file opens for writing only"));
        return false;
    }
    QString why;
    // The link's end is fixed here and the rename goes there, so the link itself stays a link.
    if (!replaceableTarget(m_name, m_target, why)) {
        setErrorString(why);
        return false;
    }
    m_cancelled = false;
    m_temporary.clear();
    const QByteArray target = QFile::encodeName(m_target);
    // O_TMPFILE takes a folder, not a file name. It is the target's own folder because neither a
    // link nor a rename can cross file systems.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    int fd = -1;
#ifdef O_TMPFILE
    // If this open fails for whatever reason, fd stays -1 and the named way below is tried.
    if (g_unnamedTemporaries) {
        do {
            fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        struct stat old {};
        // The named way gets the old mode inside openReplacementFile; here it has to be given by
        // hand.
        if (fd >= 0 && ::stat(target.constData(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
            // The reason is read before close(), which may change errno.
            setErrorString(systemReason());
            ::close(fd);
            return false;
        }
    }
#endif
    if (fd < 0) {
        std::string name;
        fd = openReplacementFile(target.toStdString(), QFile::encodeName(taggedTemporaryName(m_target)).toStdString(),
                                 name);
        if (fd < 0) {
            setErrorString(systemReason());
            return false;
        }
        m_temporary = QFile::decodeName(QByteArray::fromStdString(name));
    }
    // Needed for the unnamed way as well, since commit() later gives that file a name in this
    // folder. A folder already noted is not added twice.
    noteTemporaryFolderOf(target.toStdString());
    // With AutoCloseHandle a later close() of this object closes the descriptor; when the open
    // fails it is still ours to close.
    if (!QFile::open(fd, mode, AutoCloseHandle)) {
        ::close(fd);
        dropTemporary();
        return false;
    }
    return true;
}

void ReplacingFile::cancelWriting()
{
    // Only marks the write. The temporary goes when commit() refuses or the object is destroyed.
    m_cancelled = true;
}

bool ReplacingFile::commit()
{
    // The reason is a finished string before the temporary is dropped, so the unlink can't alter
    // the errno it came from. It is set after the drop because closing may change the device's
    // error text.
    const auto fail = [this](const QString& reason) {
        dropTemporary();
        setErrorString(reason);
        return false;
    };
    if (!isOpen())
        return fail(QStringLiteral("the file is not open"));
    if (m_cancelled)
        return fail(QStringLiteral("the write was cancelled"));
    if (!flush())
        return fail(errorString());
    // The data must be on disk before the rename, or a crash could leave the target's name leading
    // to an incomplete file.
    if (::fsync(handle()) != 0)
        return fail(systemReason());
    if (m_temporary.isEmpty()) {
        // The file gets a name of the run's own for the rename (a link to an
        // existing name would fail; the rename replaces it in one step).
        static std::atomic<unsigned> serial{0};
        const QString stem = taggedTemporaryName(m_target, QStringLiteral("_t"));
        // This entry leads to the open file itself, and AT_SYMLINK_FOLLOW makes linkat() link that
        // file rather than the entry. It exists only while the handle is open, so the close comes
        // after.
        const std::string self = "/proc/self/fd/" + std::to_string(handle());
        int linked = -1;
        for (int attempt = 0; linked != 0 && attempt < 100; ++attempt) {
            m_temporary = stem + QString::number(serial++);
            linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, QFile::encodeName(m_temporary).constData(),
                              AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST) {
                const QString reason = systemReason();
                // The name was not made by this write, so it is forgotten before fail() would
                // unlink it.
                m_temporary.clear();
                return fail(reason);
            }
        }
        // All 100 names were taken. The last one belongs to another file and must not be unlinked
        // either.
        if (linked != 0) {
            m_temporary.clear();
            return fail(systemReason());
        }
    }
    QFile::close();
    if (renameStep(m_temporary, m_target) != 0)
        return fail(systemReason());
    // The temporary's name has become the target, so the destructor has nothing left to remove.
    m_temporary.clear();
    return true;
}

RenameStep replaceRenameStep(RenameStep step)
{
    // Returns the step it replaced, so a caller can put that back; null brings back the plain
    // rename.
    return g_renameStep.exchange(step ? step : &plainRename);
}

QString shortWriteReason(int error, const QFileDevice& device)
{
    if (error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    // A fresh QFile gives Qt's text for "no error known", in whatever language is set. A device
    // that says no more than that has no reason worth showing.
    if (device.error() != QFileDevice::NoError && device.errorString() != QFile().errorString())
        return device.errorString();
    return QStringLiteral("the system took only part of the data");
}

bool commitSafeSaveFile(SafeSaveFile& file, QString& why)
{
    // Flushed here, not in commit(), which takes a short final write for success.
    if (!file.flushAll()) {
        // Any later commit() now fails too. The temporary stays until the file object is
        // destroyed.
        file.cancelWriting();
        why = writeFailure(file.fileName(), file.failure());
        return false;
    }
    if (!file.commit()) {
        why = writeFailure(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

// Follows links to their end and accepts it when it is a regular file or does not exist yet. On
// failure `target` is left as it was.
bool replaceableTarget(const QString& path, QString& target, QString& why)
{
    QFileInfo info(path);
    // Up to 63 links are followed; a 64th brings depth to 0 and counts as a loop.
    int depth = 64;
    while (info.isSymLink() && --depth > 0)
        info.setFile(info.symLinkTarget());
    if (depth == 0) {
        why = QStringLiteral("can not write \"%1\": its links lead round in a loop").arg(path);
        return false;
    }
    if (info.exists() && !info.isFile()) {
        // The path differs from the one given only when a link was followed, and then the message
        // names both.
        why = info.filePath() == path
                  ? QStringLiteral("can not write \"%1\": it is not a regular file and is not replaced").arg(path)
                  : QStringLiteral("can not write \"%1\": it leads to \"%2\", which is not a regular file and is not "
                                   "replaced")
                        .arg(path, info.filePath());
        return false;
    }
    target = info.filePath();
    return true;
}

bool checkReplaceableTarget(const QString& path, QString& why)
{
    QString target;
    return replaceableTarget(path, target, why);
}

void giveReplacementFileMode(const QString& temporaryPath, const QString& finalPath)
{
    struct stat old {};
    // Without an existing file the temporary keeps the mode it was created with.
    if (::stat(QFile::encodeName(finalPath).constData(), &old) == 0)
        (void)::chmod(QFile::encodeName(temporaryPath).constData(), old.st_mode & 07777);
}

// Leaves an empty, closed file behind and gives its name in `temporary`; from then on the caller
// has to rename or remove it.
bool createReplacementFile(const QString& target, QString& temporary, QString& why)
{
    const QString stem = taggedTemporaryName(target);
    std::string name;
    const int fd =
        openReplacementFile(QFile::encodeName(target).toStdString(), QFile::encodeName(stem).toStdString(), name);
    if (fd < 0) {
        why = QStringLiteral("can not open \"%1\" for writing: %2")
                  .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    temporary = QFile::decodeName(QByteArray::fromStdString(name));
    return true;
}

bool saveFileSafely(const QString& path, const FileContentWriter& write, QString& why)
{
    // QSaveFile follows links itself, but would put a regular file in the place of a pipe or device.
    if (!checkReplaceableTarget(path, why))
        return false;
    SafeSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("can not open \"%1\" for writing: %2").arg(path, file.errorString());
        return false;
    }
    QString inner;
    if (!write(file, inner)) {
        file.cancelWriting();
        // The first failure the system reported outranks the writer's own text, which may only
        // describe what followed from it.
        why = !file.failure().isEmpty() ? writeFailure(path, file.failure())
              : inner.isEmpty()         ? QStringLiteral("writing \"%1\" failed").arg(path)
                                        : inner;
        return false;
    }
    return commitSafeSaveFile(file, why);
}

bool saveBytesSafely(const QString& path, const QByteArray& bytes, QString& why)
{
    // The bytes are captured by reference, which holds because the writer runs before this call
    // returns.
    return saveFileSafely(
        path,
        [&bytes](QIODevice& device, QString& w) {
            if (device.write(bytes) != bytes.size()) {
                w = device.errorString();
                return false;
            }
            return true;
        },
        why);
}

// Starts writing the data out without waiting for it, so a later fsync() has less left to do. Qt's
// buffer is flushed first, as the kernel can only write what it has been given. Offset 0 with
// length 0 covers the file to its end.
void startDiskWrites(QIODevice& device)
{
    auto* file = qobject_cast<QFileDevice*>(&device);
    if (!file || !file->flush() || file->handle() < 0)
        return;
#if defined(__linux__)
    (void)::sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

// Only `to` has its links followed; `from` is renamed as named and stays in place on failure.
bool renameOverSafely(const QString& from, const QString& to, QString& why)
{
    QString target;
    if (!replaceableTarget(to, target, why))
        return false;
    // rename() replaces an existing file in one step; QFile::rename would refuse it.
    if (renameStep(from, target) != 0) {
        why = QStringLiteral("can not rename \"%1\" to \"%2\": %3")
                  .arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// Works on a temporary that has a name throughout, and on each failure after its creation removes
// it. Unlike commit(), it does not call fsync() before the rename.
bool saveFileByRename(const QString& named, const FileContentWriter& write, QString& why)
{
    // The rename replaces the name it is given: a link's own end is renamed over instead.
    QString path;
    if (!replaceableTarget(named, path, why))
        return false;
    QString tempName;
    if (!createReplacementFile(path, tempName, why))
        return false;
    // Opened again by name; the file is still empty and keeps the mode it was given on creation.
    FailureKeepingFile<QFile> temp(tempName);
    if (!temp.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("can not open \"%1\" for writing: %2").arg(path, temp.errorString());
        QFile::remove(tempName);
        return false;
    }
    const auto fail = [&](const QString& text) {
        temp.close();
        QFile::remove(tempName);
        why = text;
        return false;
    };
    QString inner;
    if (!write(temp, inner))
        return fail(!temp.failure().isEmpty() ? writeFailure(path, temp.failure())
                    : inner.isEmpty()         ? QStringLiteral("writing \"%1\" failed").arg(path)
                                              : inner);
    // Flushed explicitly, because close() flushes too but does not report a failure.
    if (!temp.flushAll())
        return fail(writeFailure(path, temp.failure()));
    temp.close();
    // rename() replaces an existing file in one step; QFile::rename would refuse it.
    if (renameStep(tempName, path) != 0)
        return fail(writeFailure(path, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

bool saveBytesByRename(const QString& path, const QByteArray& bytes, QString& why)
{
    return saveFileByRename(
        path,
        [&bytes, &path](QIODevice& device, QString& w) {
            if (device.write(bytes) != bytes.size()) {
                // Names the file itself, since saveFileByRename passes a writer's text on
                // unchanged.
                w = QStringLiteral("can not write \"%1\": %2").arg(path, device.errorString());
                return false;
            }
            return true;
        },
        why);
}

bool writeBytesToFileOrStream(const QString& path, const QByteArray& bytes, QString& why)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // A missing file or a failed stat() also goes the ordinary way, which reports its own errors.
    if (::stat(native.constData(), &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        return saveBytesSafely(path, bytes, why);
    // Without waiting: a pipe with no reader fails at once instead of blocking.
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // ENXIO is what a non-blocking open for writing gives on a pipe without a reader.
        why = errno == ENXIO ? QStringLiteral("can not write \"%1\": it is a pipe nothing reads from").arg(path)
                             : QStringLiteral("can not open \"%1\" for writing: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat opened {};
    // The name may lead elsewhere by the time it is opened, so the handle itself is checked again.
    if (::fstat(fd, &opened) != 0 || !(S_ISFIFO(opened.st_mode) || S_ISCHR(opened.st_mode))) {
        ::close(fd);
        why = QStringLiteral("can not write \"%1\": it changed while it was opened").arg(path);
        return false;
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A reader that goes away fails the write instead of ending the program.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending came from elsewhere and must stay pending, so it is looked up
    // before the writes.
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    // Blocks the signal in this thread only; a write to a broken pipe then returns EPIPE.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    qsizetype done = 0;
    int error = 0;
    // A pipe may take only part of the data, so the rest is offered again. With no bytes the loop
    // is skipped and the call succeeds.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes counts as an error, as retrying it could go on forever.
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    ::close(fd);
    // The SIGPIPE raised by this write is taken off before the mask is restored; otherwise it
    // would be delivered then and, by default, end the program. The zero timeout keeps this from
    // waiting.
    if (error == EPIPE && !wasPending) {
        const timespec now{0, 0};
        (void)sigtimedwait(&pipeSignal, nullptr, &now);
    }
    // Restores the earlier mask instead of unblocking, since the caller may have had SIGPIPE
    // blocked already.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (error != 0) {
        why = QStringLiteral("can not write \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    return true;
}
