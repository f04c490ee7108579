#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// Outside files are opened for reading only through these. A name that
// points at a device, a pipe or a folder would block the reader or feed it
// without end, so only regular files (after links are followed) are opened,
// and never one larger than the format allows.
//
//   QFile file(path);
//   if (!openRegularFile(file, why, kMaxPrtFileSize)) return false;
//
//   QByteArray bytes;
//   if (!readRegularFile(path, bytes, why)) return false;

#include <QByteArray>
#include <QFile>
#include <QString>

#include <limits>

// No bound beyond the file's own size.
inline constexpr qint64 kAnyFileSize = std::numeric_limits<qint64>::max();

// Far above the keyword text of a project, a header or an HTML page.
inline constexpr qint64 kMaxProjectTextFileSize = qint64(64) << 20;
inline constexpr qint64 kMaxHtmlFileSize = qint64(64) << 20;

// Opens `file` (its name already set) for reading when it names a regular
// file of at most `maxBytes`; otherwise leaves it closed and says why
// ("can not open ...", "... is not a regular file", "... is larger than N bytes").
bool openRegularFile(QFile& file, QString& why, qint64 maxBytes = kAnyFileSize,
                     QIODevice::OpenMode extraMode = QIODevice::NotOpen);
// The same for callers that need no reason.
bool openRegularFile(QFile& file, qint64 maxBytes = kAnyFileSize, QIODevice::OpenMode extraMode = QIODevice::NotOpen);

// Reads the whole of a regular file of at most `maxBytes`: never more than
// the size it had when it was opened.
bool readRegularFile(const QString& path, QByteArray& out, QString& why, qint64 maxBytes = kAnyFileSize);

// The descriptor of `path` opened for reading without waiting, when it names
// a regular file of at most `maxBytes` (its size into `size`); else -1 with
// the reason openRegularFile gives. The caller closes it.
int openRegularFileDescriptor(const QString& path, qint64& size, QString& why, qint64 maxBytes = kAnyFileSize);

// The kernel's copy of a file's bytes into memory lying a few bytes past the
// file's page boundaries runs several times slower on some processors, so
// the readers place bytes half a page off them: how many bytes past `at`
// the next address half a page past a page boundary lies.
constexpr qint64 kFilePage = 4096;
qint64 bytesToHalfPage(const void* at);

// A reader's own message with the reason openRegularFile gave, unless the
// file is simply not there: then the message says all.
QString withOpenReason(const QString& message, const QString& path, const QString& why);

// True when `path` names a regular file (after links are followed).
bool isRegularFile(const QString& path);
