#pragma once
// The next file of a series read whole on a helper thread while the caller
// works on the one before it. At most one read is pending; the thread is
// started by the first read and ended (after waiting for its read) by
// finish() or the destructor. The bytes go into two rooms, taken in turn
// and kept until the destructor.
//
//   FileReadAhead ahead;
//   const QByteArray* bytes = ahead.take(file);   // read ahead of this file, or null
//   ahead.start(nextFile, kMaxScannerFileSize);   // read meanwhile
//   bytes ? parse(*bytes) : readAndParse(file);
//
// The bytes serve only while the path still names the very file they were
// read from, unchanged since (device, inode, size, modification and change
// times); a file removed, replaced or changed meanwhile gets null, and the
// caller reads it as it would have without them. A change within the
// file system's time stamp resolution that keeps the size is not seen: the
// bytes are then those a plain read gave when they were read.

#include <QByteArray>
#include <QString>

#include <memory>

class FileReadAhead {
public:
    FileReadAhead();
    ~FileReadAhead();   // finish()
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    // Begins reading `path` (a regular file of at most maxBytes) on the
    // helper thread; a read still pending is waited for and dropped first.
    void start(const QString& path, qint64 maxBytes);
    // The bytes of `path` when the pending read was of it, read them all and
    // the path still names that file, unchanged; else null. Waits for the
    // pending read, which is used up either way. The bytes stay valid until
    // the next take() or finish().
    const QByteArray* take(const QString& path);
    // Waits for the pending read (it stays pending).
    void wait();
    // Waits for the pending read, drops it and ends the thread.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m;
};
