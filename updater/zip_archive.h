#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(cxznZip)

enum zipMode { zipModeNone = 0, zipModeCreate = 1, zipModeAdd = 2, zipModeDecompress = 3 };

class zipDevice;      // updater/zip_device.h
struct zipIterator;   // updater/zip_device.h

// A zip archive over minizip: read, list and extract packages, or write one.
// Extraction checks the whole archive first: absolute names, "..", links and
// names that leave the destination are refused and nothing is written.
class zip
{
public:
    zip();
    explicit zip(const QString& archiveName, int bufferSize = 10240);
    virtual ~zip();
    zip(const zip&) = delete;
    zip& operator=(const zip&) = delete;

    bool setArchiveName(const QString& name); // false while open
    QString archiveName() const { return m_name; }
    int open(zipMode mode, const QString& password = QString()); // 0 or -1
    void close();
    zipMode mode() const { return m_mode; }

    // Names appended to list; 0 when the first entry cannot be reached; -1 when not open to read.
    int listFiles(QStringList& list);
    // Number of entries extracted (folder entries count), or -1 when the
    // archive is unsafe, not open to read or an entry fails.
    int extractAll(const QString& destination);
    // Adds a file under the given entry name (its path when empty); 0 or -1.
    int addFile(const QString& path, const QString& entryName = QString());

    // Why the last extraction was refused or failed.
    QString lastError() const { return m_error; }

    // One entry into the destination folder (empty: the current folder) under
    // the given name, or under its own name when that is empty; 0 or -1. An
    // entry name that would leave the destination is refused.
    int extractFile(const QString& destination, const QString& entryName = QString());
    // The entry device, positioned on the named entry (empty: as it stands);
    // none when the archive is not open or the entry is not found.
    zipDevice* device(const QString& entryName = QString());
    // The first entry (the current entry name when one is set) and the end.
    zipIterator begin();
    zipIterator end();
    // Bounds for extractAll, checked against the entries' recorded sizes
    // before anything is written (0: none); reason ends the refusal text.
    void setUnpackLimit(quint64 totalBytes, qint64 maxEntries, const QString& reason)
    {
        m_unpackLimit = totalBytes;
        m_entryLimit = maxEntries;
        m_limitReason = reason;
    }

private:
    struct Entry
    {
        QString name;
        bool folder = false;
        unsigned long dosDate = 0;
        quint64 size = 0;   // recorded uncompressed size (also from a 64-bit extra field)
        quint32 crc = 0;
        bool ownCrc = false; // minizip cannot check it (size from the 64-bit field)
        unsigned mode = 0;  // permission bits when made on a Unix system, else 0
    };
    bool readEntries(QList<Entry>& entries);
    bool checkEntry(const QString& name, unsigned long externalAttributes, const QString& destination);
    // False (with the reason) for an encrypted entry or one of a method other than stored or deflated.
    bool checkMethod(const QString& name, unsigned long method, unsigned long flags);
    int extractCurrent(const Entry& entry, const QString& destination);

    QString m_name;
    QByteArray m_buffer;
    void* m_unzip = nullptr;
    void* m_zip = nullptr;
    zipMode m_mode = zipModeNone;
    QString m_error;
    // The entry device and what it needs (updater/zip_entries.cpp).
    zipDevice& entryDevice();
    void releaseEntryDevice();
    int findFile(const QString& name);
    static bool createPath(const QString& path);
    std::unique_ptr<zipDevice> m_device;
    QString m_password;
    QString m_currentEntry;
    quint64 m_unpackLimit = 0;
    qint64 m_entryLimit = 0;
    QString m_limitReason;
};
