#pragma once
// The one save file of the program: a QSaveFile that keeps the system's
// reason of the first write that fell short and is put in place only when
// every byte was written. Every write that replaces a file goes through it,
// directly (a write spread over an event loop) or through saveFileSafely.
//
//   SafeSaveFile out(path);
//   if (!out.open(QIODevice::WriteOnly)) ...;
//   out.write(bytes);
//   if (!commitSafeSaveFile(out, why)) ...;   // why: can not write "<path>": <reason>

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cerrno>

// Why a write that fell short failed: the system's text for `error` (errno
// as the short write left it) or, without one, the device's own text.
QString shortWriteReason(int error, const QFileDevice& device);

// A file that keeps the reason of the first write the system did not take
// whole. Qt forgets it: the next write clears the device's error, and a
// write the system takes only in part (the disk filling up under it) sets
// no error at all, so a save could end with "Unknown error" or even pass.
template <class File>
class FailureKeepingFile : public File
{
public:
    using File::File;

    // Empty while every byte went out.
    const QString& failure() const { return m_failure; }

    // Hands the buffered bytes to the system; false when any write fell short.
    bool flushAll()
    {
        errno = 0;
        if (!this->flush())
            keep(errno);
        return m_failure.isEmpty();
    }

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        errno = 0;   // a short write leaves the device's error unset; errno tells why
        const qint64 written = File::writeData(data, len);
        if (written != len)
            keep(errno);
        return written;
    }

private:
    void keep(int error)
    {
        if (m_failure.isEmpty())
            m_failure = shortWriteReason(error, *this);
    }

    QString m_failure;
};

using SafeSaveFile = FailureKeepingFile<QSaveFile>;

// Flushes and commits; false (the old file kept, the new one dropped) with
// the reason naming the file when any write fell short or the commit failed.
[[nodiscard]] bool commitSafeSaveFile(SafeSaveFile& file, QString& why);
