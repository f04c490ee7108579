#include "foundation/regular_file.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


QString shown(const QString& path)
{
    return QStringLiteral("\"%1\"").arg(path);
}

bool checkSize(qint64 size, qint64 maxBytes, const QString& path, QString& why)
{
    if (size <= maxBytes)
        return true;
    why = QStringLiteral("%1 is larger than %2 bytes (it holds %3)").arg(shown(path)).arg(maxBytes).arg(size);
    return false;
}

// Opens `path` without waiting (a pipe with no writer can not block the
// open) and checks on that handle that it is a regular file within the size
// bound. The descriptor, or -1 with the reason.
int openCheckedRegular(const QString& path, qint64 maxBytes, struct stat& st, QString& why)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = QStringLiteral("can not open %1: %2").arg(shown(path), QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = QStringLiteral("%1 is not a regular file").arg(shown(path));
        return -1;
    }
    if (!checkSize(qint64(st.st_size), maxBytes, path, why)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}   // namespace

bool openRegularFile(QFile& file, QString& why, qint64 maxBytes, QIODevice::OpenMode extraMode)
{
    const QString path = file.fileName();
    const QIODevice::OpenMode mode = QIODevice::ReadOnly | extraMode;
    if (file.isOpen())
        file.close();
    if (path.isEmpty()) {
        why = QStringLiteral("no file name");
        return false;
    }
    // The program's own embedded files.
    if (path.startsWith(u':')) {
        if (!file.open(mode)) {
            why = QStringLiteral("can not open %1").arg(shown(path));
            return false;
        }
        if (!checkSize(file.size(), maxBytes, path, why)) {
            file.close();
            return false;
        }
        return true;
    }
    struct stat st {};
    const int fd = openCheckedRegular(path, maxBytes, st, why);
    if (fd < 0)
        return false;
    // Then opened by its name (so the file keeps it); it must be the file checked.
    const bool opened = file.open(mode);
    struct stat now {};
    const bool same = opened && ::fstat(file.handle(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
    ::close(fd);
    if (!same) {
        file.close();
        why = QStringLiteral("can not open %1").arg(shown(path));
        return false;
    }
    return true;
}

qint64 bytesToHalfPage(const void* at)
{
    const auto address = qint64(reinterpret_cast<std::uintptr_t>(at) % kFilePage);
    return (kFilePage / 2 - address + kFilePage) % kFilePage;
}

int openRegularFileDescriptor(const QString& path, qint64& size, QString& why, qint64 maxBytes)
{
    if (path.isEmpty() || path.startsWith(u':')) {
        why = path.isEmpty() ? QStringLiteral("no file name") : QStringLiteral("can not open %1").arg(shown(path));
        return -1;
    }
    struct stat st {};
    const int fd = openCheckedRegular(path, maxBytes, st, why);
    size = fd < 0 ? 0 : qint64(st.st_size);
    return fd;
}

bool openRegularFile(QFile& file, qint64 maxBytes, QIODevice::OpenMode extraMode)
{
    QString why;
    return openRegularFile(file, why, maxBytes, extraMode);
}

bool readRegularFile(const QString& path, QByteArray& out, QString& why, qint64 maxBytes)
{
    if (path.isEmpty() || path.startsWith(u':')) {
        QFile file(path);
        if (!openRegularFile(file, why, maxBytes))
            return false;
        const qint64 size = file.size();
        QByteArray bytes = file.read(size);
        if (bytes.size() != size) {
            why = QStringLiteral("can not read %1: %2").arg(shown(path), file.errorString());
            return false;
        }
        out.swap(bytes);
        return true;
    }
    // One handle serves the check and the read: a series of thousands of
    // small files pays one open each.
    struct stat st {};
    const int fd = openCheckedRegular(path, maxBytes, st, why);
    if (fd < 0)
        return false;
    const qint64 size = qint64(st.st_size);
    // The bytes start half a page away from the file's page boundaries: the
    // kernel's copy into memory that lies a few bytes off them runs several
    // times slower on some processors. The room before them is given up below
    // (dropping the front of an array moves its start, nothing is copied).
    QByteArray bytes(size + kFilePage, Qt::Uninitialized);
    const qint64 skip = bytesToHalfPage(bytes.constData());
    qint64 got = 0;
    int readError = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + skip + got, std::size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readError = errno;
        if (n <= 0)
            break;
        got += qint64(n);
    }
    ::close(fd);
    if (got != size) {
        why = QStringLiteral("can not read %1: %2")
                  .arg(shown(path), readError != 0 ? QString::fromLocal8Bit(std::strerror(readError))
                                                   : QStringLiteral("it ended after %1 of %2 bytes").arg(got).arg(size));
        return false;
    }
    bytes.remove(0, skip);
    bytes.resize(size);
    out.swap(bytes);
    return true;
}

QString withOpenReason(const QString& message, const QString& path, const QString& why)
{
    const QFileInfo info(path);
    if (why.isEmpty() || (!info.exists() && !info.isSymLink()))
        return message;
    return message + QStringLiteral(" (") + why + QLatin1Char(')');
}

bool isRegularFile(const QString& path)
{
    return QFileInfo(path).isFile();
}
