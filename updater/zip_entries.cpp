// The archive's entry-level operations: the entry device, finding an entry,
// extracting one entry and the iterator ends.
#include "updater/zip_archive.h"
#include "foundation/safe_save_file.h"
#include "foundation/safe_write.h"

#include "updater/zip_device.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <minizip/unzip.h>

namespace {

unzFile U(void* h) { return static_cast<unzFile>(h); }

// The stored date of the current entry as local time; invalid when unreadable.
QDateTime entryTime(void* unzipHandle)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(U(unzipHandle), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    const tm_unz& t = info.tmu_date;
    return QDateTime(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                     QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)));
}

// The current entry's header fields (all 0 when unreadable).
unz_file_info64 entryInfo(void* unzipHandle)
{
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(U(unzipHandle), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return unz_file_info64{};
    return info;
}

} // namespace

zipDevice& zip::entryDevice()
{
    if (!m_device)
        m_device = std::make_unique<zipDevice>(m_password);
    m_device->setHandles(m_unzip, m_zip);
    return *m_device;
}

void zip::releaseEntryDevice()
{
    if (m_device)
        m_device->close();
    m_device.reset();
    m_currentEntry.clear();
}

int zip::findFile(const QString& name)
{
    qCDebug(cxznZip, "findFile: %s", qPrintable(name));
    if (m_mode != zipModeDecompress) {
        qCDebug(cxznZip, "findFile: file not opened for Decompress!");
        return -1;
    }
    if (name.isEmpty()) {
        qCDebug(cxznZip, "findFile: fileName is empty!");
        return -1;
    }
    if (unzLocateFile(U(m_unzip), name.toUtf8().constData(), 1) != UNZ_OK)   // case-sensitive
        return -1;
    if (unzOpenCurrentFile(U(m_unzip)) != UNZ_OK) {
        qCDebug(cxznZip, "findFile: Failed to open current file");
        return -1;
    }
    return 0;
}

zipDevice* zip::device(const QString& entryName)
{
    if (m_mode == zipModeNone)
        return nullptr;
    zipDevice& device = entryDevice();
    if (entryName.isEmpty())
        return &device;
    device.close();   // another entry: the device opens it afresh
    if (findFile(entryName) != 0) {
        qCDebug(cxznZip, "device: failed to find file %s", qPrintable(entryName));
        return nullptr;
    }
    return &device;
}

bool zip::createPath(const QString& path)
{
    qCDebug(cxznZip, "create path: %s", qPrintable(path));
    if (path.isEmpty() || QFileInfo(path).isDir())
        return true;
    const bool made = QDir().mkpath(path);
    qCDebug(cxznZip, made ? "mkpath successful" : "mkpath failed");
    return made;
}

int zip::extractFile(const QString& destination, const QString& entryName)
{
    m_error.clear();
    if (m_mode != zipModeDecompress) {
        qCDebug(cxznZip, "extractFile: device not open");
        return -1;
    }
    zipDevice& device = entryDevice();
    device.close();
    const QString storedName = device.fileName();
    // The entry's own name comes from the archive: it must stay inside the destination.
    const unz_file_info64 info = entryInfo(m_unzip);
    if (entryName.isEmpty() && !checkEntry(storedName, info.external_fa, destination))
        return -1;
    if (!checkMethod(storedName, info.compression_method, info.flag))
        return -1;
    if (!device.open(zipModeDecompress)) {
        qCDebug(cxznZip, "extractFile: failed to open current file");
        return -1;
    }
    QString path = destination;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (entryName.isEmpty()) {
        qCDebug(cxznZip, "extracted file name: %s", qPrintable(storedName));
        path += storedName;
    } else {
        path += entryName;
    }
    if (path.isEmpty()) {
        qCDebug(cxznZip, "extractFile: failed to get file name for output file.");
        device.close();
        return -1;
    }
    if (path.endsWith(QLatin1Char('/'))) {
        device.close();   // a folder entry: nothing to write
        return 0;
    }
    qCDebug(cxznZip, "set cwd to: %s", qPrintable(QDir::currentPath()));
    if (!createPath(QFileInfo(path).path())) {
        m_error = QStringLiteral("Cannot create the folder of \"%1\".").arg(path);
        device.close();
        return -1;
    }
    // The file appears whole or not at all.
    if (!checkReplaceableTarget(path, m_error)) {
        device.close();
        return -1;
    }
    SafeSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        qCDebug(cxznZip, "extractFile: failed to open output file %s", qPrintable(path));
        m_error = QStringLiteral("Cannot write \"%1\".").arg(path);
        device.close();
        return -1;
    }
    for (;;) {
        const qint64 n = device.readData(m_buffer.data(), m_buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            qCDebug(cxznZip, "extractFile: file read failed! %lld", static_cast<long long>(n));
            m_error = QStringLiteral("Cannot extract \"%1\".").arg(path);
            out.cancelWriting();
            device.close();
            return -1;
        }
        if (out.write(m_buffer.constData(), n) != n) {
            qCDebug(cxznZip, "extractFile: failed to write to file %s!", qPrintable(path));
            m_error = out.failure().isEmpty() ? QStringLiteral("Cannot write \"%1\".").arg(path)
                                              : QStringLiteral("Cannot write \"%1\": %2").arg(path, out.failure());
            out.cancelWriting();
            device.close();
            return -1;
        }
    }
    const QDateTime stamp = entryTime(m_unzip);
    device.close();
    // A damaged entry shows in its CRC when it is closed.
    if (unzCloseCurrentFile(U(m_unzip)) != UNZ_OK) {
        m_error = QStringLiteral("\"%1\" in the package is damaged.").arg(path);
        out.cancelWriting();
        return -1;
    }
    if (!commitSafeSaveFile(out, m_error))
        return -1;
    QFile written(path);
    if (stamp.isValid() && written.open(QIODevice::ReadWrite)) {
        written.setFileTime(stamp, QFileDevice::FileModificationTime);
        written.setFileTime(stamp, QFileDevice::FileAccessTime);
    }
    return 0;
}

zipIterator zip::begin()
{
    if (m_currentEntry.isEmpty() && m_mode == zipModeDecompress && unzGoToFirstFile(U(m_unzip)) == UNZ_OK)
        m_currentEntry = entryDevice().fileName();
    return zipIterator(this, m_currentEntry);
}

zipIterator zip::end()
{
    return zipIterator(this, QString());
}
