#pragma once
// One entry of an open zip archive as an input/output device, and the
// archive's entry iterator. The archive (`zip`) owns one device and hands it
// its minizip handles; the device reads the archive's current entry or writes
// a new entry under its entry name.
//
//   if (zipDevice* entry = archive.device("a/b.txt"); entry && entry->open(QIODevice::ReadOnly))
//       const QByteArray bytes = entry->readAll();

#include "updater/zip_archive.h"

#include <QIODevice>
#include <QString>


class zipDevice : public QIODevice
{
public:
    struct zipFileInfo
    {
        QString name;
    };

    zipDevice();
    explicit zipDevice(const QString& password);
    zipDevice(const QString& entryName, const QString& password);
    ~zipDevice() override;

    // The archive's handles (either may be null); set by the archive.
    void setHandles(void* unzipHandle, void* zipHandle);
    void setEntryName(const QString& name) { m_entryName = name; }
    QString entryName() const { return m_entryName; }
    zipMode mode() const { return m_mode; }

    // Read flag: the current entry for reading; write flags: a new entry,
    // made for a new archive with Truncate, else added. Text and unbuffered
    // modes are refused.
    bool open(OpenMode mode) override;
    bool open(zipMode mode);
    void close() override;
    qint64 pos() const override;
    qint64 size() const override;
    bool isSequential() const override { return true; }
    // Reading: the end of the current entry's data; otherwise true.
    bool atEnd() const override;

    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 length) override;
    // One byte as a signed character, -1 at the end (so 0xFF reads like the end).
    int getChar();
    int putChar(int c);
    // Bytes up to and with a newline, at most maxSize; a zero byte follows
    // when there is room. The number of bytes stored.
    qint64 readLine(char* data, qint64 maxSize);

    // CRC-32 of a file's bytes (of no data when it cannot be read).
    static unsigned long calcCRC(const QString& path);
    int queryFileInfo(zipFileInfo& info) const;
    // The current entry's name, empty when it cannot be read.
    QString fileName() const;

private:
    QString m_entryName;
    void* m_unzip = nullptr;
    void* m_zip = nullptr;
    zipMode m_mode = zipModeNone;
    QString m_password;
    qint64 m_written = 0;
};

// A position in an archive: the archive and an entry name (empty at the end).
struct zipIterator
{
    zipIterator() = default;
    zipIterator(zip* owner, const QString& name) : archive(owner), entryName(name) {}

    zip* archive = nullptr;
    QString entryName;
};
