#pragma once
// Scanner files are read whole only up to a bound, and a read that finds no
// memory fails as a read: no reader leaves by an exception.
//
//   QByteArray bytes; QString why;
//   if (!readScannerFile(path, bytes, why)) report.warn(withOpenReason(message, path, why));

#include <QByteArray>
#include <QString>

// The multi-slice tables hold 32-bit offsets, and no single scanner image
// comes near this: larger files are refused before anything is read.
inline constexpr qint64 kMaxScannerFileSize = (qint64(1) << 31) - 1;

// The whole file, at most kMaxScannerFileSize bytes.
[[nodiscard]] bool readScannerFile(const QString& path, QByteArray& bytes, QString& why);

// The first min(wanted, file size) bytes of a file of at most
// kMaxScannerFileSize bytes; fileSize receives its size.
[[nodiscard]] bool readScannerFileStart(const QString& path, qint64 wanted, QByteArray& bytes, qint64& fileSize,
                                        QString& why);

// The reason given when no memory could be had for a file.
QString noMemoryForFile(const QString& path);

// A scanner file (at most kMaxScannerFileSize bytes) read in parts: its start
// first, then the rest straight into the caller's memory (an image's pixels).
// Every failure is a plain false: the caller then reads it whole, which says why.
class ScannerFileParts
{
public:
    explicit ScannerFileParts(const QString& path);
    ~ScannerFileParts();
    ScannerFileParts(const ScannerFileParts&) = delete;
    ScannerFileParts& operator=(const ScannerFileParts&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    qint64 size() const { return m_size; }
    // The bytes [from, to) of the file into dst.
    [[nodiscard]] bool read(qint64 from, qint64 to, char* dst);
    // The bytes [0, split) into first and [split, size) into rest, in one read.
    [[nodiscard]] bool readParts(qint64 split, char* first, char* rest);

private:
    int m_fd = -1;
    qint64 m_size = 0;
};
