#pragma once
// The one save file of the program: written aside and put in place only when
// every byte was written, keeping the system's reason of the first write that
// fell short. Every write that replaces a file goes through it, directly (a
// write spread over an event loop) or through saveFileSafely. Its temporary
// is the run's own: a file without a name where the folder makes one
// (O_TMPFILE), named with the run's tag for the rename over the target, and
// named so for the whole write where the folder makes none (NFS, CIFS,
// FUSE), so the end after a signal and a rerun's take-over of a dead run's
// claim find it.
//
//   SafeSaveFile out(path);
//   if (!out.open(QIODevice::WriteOnly)) ...;
//   out.write(bytes);
//   if (!commitSafeSaveFile(out, why)) ...;   // why: can not write "<path>": <reason>

#include <QFile>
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

// A file whose content replaces `fileName()` on commit(), as a save file
// does: a link is followed to its end, the mode of the file replaced is kept,
// and a failed or cancelled write (or one never committed) leaves the old
// file and no temporary.
class ReplacingFile : public QFile
{
public:
    explicit ReplacingFile(const QString& name);
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // WriteOnly (Text allowed); false with errorString() when the target is
    // no regular file or no temporary can be made beside it.
    bool open(OpenMode mode) override;
    // Hands the data to the disk and renames the temporary over the target;
    // false (the old file kept, the temporary gone) with errorString().
    [[nodiscard]] bool commit();
    // The write is dropped: commit() fails and keeps the old file.
    void cancelWriting();
    // The name given (the file replaced), also while open.
    QString fileName() const override { return m_name; }

    // Whether the folder of a new temporary is asked for one without a name
    // (true by default); a test turns it off to stand for a folder that
    // makes none. Returns the setting it replaced.
    static bool useUnnamedTemporaries(bool use);

private:
    void dropTemporary();

    QString m_name;
    QString m_target;      // the file put in place (links followed)
    QString m_temporary;   // the named temporary; empty while it has no name
    bool m_cancelled = false;
};

using SafeSaveFile = FailureKeepingFile<ReplacingFile>;

// Flushes and commits; false (the old file kept, the new one dropped) with
// the reason naming the file when any write fell short or the commit failed.
[[nodiscard]] bool commitSafeSaveFile(SafeSaveFile& file, QString& why);
