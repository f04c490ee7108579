/*
 * Reads scanner files whole, from their start, or in parts, and turns running out of memory into a
 * false result with a reason. The start reader and the parts reader both work on a raw descriptor
 * with positioned reads, which never move a file offset, so parts can be asked for in any order.
 * The parts reader keeps its descriptor from construction to destruction.
 */
#include "import/headers/scanner_file.h"

#include "foundation/regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/uio.h>
#include <unistd.h>

QString noMemoryForFile(const QString& path)
{
    return QStringLiteral("there is not enough memory to read \"%1\"").arg(path);
}

namespace {

// Reads bytes [from, to) of `fd` into dst; false with errno's value in
// `error`, or 0 where the file ended first.
bool readAt(int fd, qint64 from, qint64 to, char* dst, int& error)
{
    error = 0;
    // A read may deliver fewer bytes than asked, so this goes on until the range is filled; an
    // empty range succeeds without touching dst.
    while (from < to) {
        const ssize_t n = ::pread(fd, dst, std::size_t(to - from), off_t(from));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            return false;
        }
        from += qint64(n);
        dst += n;
    }
    return true;
}

}  // namespace

bool readScannerFile(const QString& path, QByteArray& bytes, QString& why)
{
    try {
        return readRegularFile(path, bytes, why, kMaxScannerFileSize);
    } catch (const std::bad_alloc&) {
        bytes = QByteArray();
        why = noMemoryForFile(path);
        return false;
    }
}

bool readScannerFileStart(const QString& path, qint64 wanted, QByteArray& bytes, qint64& fileSize, QString& why)
{
    // One descriptor, checked as a regular file and read from directly: a
    // series' headers are read file after file, and a second open costs
    // about as much as the read.
    const int fd = openRegularFileDescriptor(path, fileSize, why, kMaxScannerFileSize);
    if (fd < 0)
        return false;
    // A negative request becomes 0 and one past the end becomes the file size, so a short file is
    // no failure.
    const qint64 count = std::clamp<qint64>(wanted, 0, fileSize);
    bool read = true;
    try {
        // Allocating inside the try lets a failure still reach the close below; bytes is replaced
        // only after a complete read.
        QByteArray part(qsizetype(count), Qt::Uninitialized);
        int error = 0;
        read = readAt(fd, 0, count, part.data(), error);
        if (read)
            bytes.swap(part);
        else
            why = QStringLiteral("can not read \"%1\": %2")
                      .arg(path, error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                            : QStringLiteral("the file ended early"));
    } catch (const std::bad_alloc&) {
        why = noMemoryForFile(path);
        read = false;
    }
    ::close(fd);
    return read;
}

ScannerFileParts::ScannerFileParts(const QString& path)
{
    QString why;
    // The reason is dropped here; a failed open shows as a negative descriptor, which makes both
    // read methods return false.
    m_fd = openRegularFileDescriptor(path, m_size, why, kMaxScannerFileSize);
}

ScannerFileParts::~ScannerFileParts()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ScannerFileParts::read(qint64 from, qint64 to, char* dst)
{
    if (m_fd < 0 || from < 0 || to > m_size || from > to)
        return false;
    int error = 0;
    return readAt(m_fd, from, to, dst, error);
}

bool ScannerFileParts::readParts(qint64 split, char* first, char* rest)
{
    if (m_fd < 0 || split < 0 || split > m_size)
        return false;
    iovec parts[2] = {{first, size_t(split)}, {rest, size_t(m_size - split)}};
    qint64 done = 0;
    // Each pass rebuilds the list from done. With split 100 and size 1000, a first read of 60
    // leaves 40 bytes at first + 60 and all 900 of rest; once done is 400, only rest + 300 with
    // 600 bytes remains.
    while (done < m_size) {
        // What is left of the two parts.
        const int skip = done < split ? 0 : 1;
        iovec left[2] = {parts[0], parts[1]};
        if (skip == 0) {
            left[0].iov_base = first + done;
            left[0].iov_len = size_t(split - done);
        } else {
            left[1].iov_base = rest + (done - split);
            left[1].iov_len = size_t(m_size - done);
        }
        const ssize_t n = ::preadv(m_fd, left + skip, 2 - skip, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += qint64(n);
    }
    return true;
}
