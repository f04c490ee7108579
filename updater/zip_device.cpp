#include "updater/zip_device.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>

namespace {

unzFile U(void* h) { return static_cast<unzFile>(h); }
zipFile Z(void* h) { return static_cast<zipFile>(h); }

} // namespace

zipDevice::zipDevice() = default;

zipDevice::zipDevice(const QString& password) : m_password(password) {}

zipDevice::zipDevice(const QString& entryName, const QString& password)
    : m_entryName(entryName), m_password(password)
{
}

zipDevice::~zipDevice()
{
    close();
}

void zipDevice::setHandles(void* unzipHandle, void* zipHandle)
{
    m_unzip = unzipHandle;
    m_zip = zipHandle;
}

bool zipDevice::open(zipMode mode)
{
    qCDebug(cxznZip, "zipDevice::open: zipMode %d", int(mode));
    if (mode == m_mode)
        return true;
    if (mode == zipModeNone) {
        qCDebug(cxznZip, "zipDevice::open: invalid mode!");
        return false;
    }
    if (mode == zipModeCreate || mode == zipModeAdd) {
        if (!m_zip) {
            qCDebug(cxznZip, "zipDevice::open: open archive for Add or Create first!");
            return false;
        }
        if (m_entryName.isEmpty()) {
            qCDebug(cxznZip, "zipDevice::open: set file name first!");
            return false;
        }
        const QFileInfo source(m_entryName);
        const QDateTime stamp = source.exists() ? source.lastModified() : QDateTime::currentDateTime();
        zip_fileinfo info{};
        info.tmz_date.tm_sec = uInt(stamp.time().second());
        info.tmz_date.tm_min = uInt(stamp.time().minute());
        info.tmz_date.tm_hour = uInt(stamp.time().hour());
        info.tmz_date.tm_mday = uInt(stamp.date().day());
        info.tmz_date.tm_mon = uInt(stamp.date().month() - 1);
        info.tmz_date.tm_year = uInt(stamp.date().year());
        const QByteArray name = m_entryName.toUtf8();
        const QByteArray password = m_password.toUtf8();
        const unsigned long crc = m_password.isEmpty() ? 0 : calcCRC(m_entryName);
        const int result = zipOpenNewFileInZip3(Z(m_zip), name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                                Z_DEFLATED, -1, 0, 15, 8, Z_DEFAULT_STRATEGY,
                                                m_password.isEmpty() ? nullptr : password.constData(), uLong(crc));
        if (result != ZIP_OK) {
            qCDebug(cxznZip, "zipDevice::open: failed open new file in archive %d", result);
            return false;
        }
        m_written = 0;
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    } else {
        if (!m_unzip) {
            qCDebug(cxznZip, "zipDevice::open: open archive for Decompress first!");
            return false;
        }
        const QByteArray password = m_password.toUtf8();
        const int result = m_password.isEmpty() ? unzOpenCurrentFile(U(m_unzip))
                                                : unzOpenCurrentFilePassword(U(m_unzip), password.constData());
        if (result != UNZ_OK) {
            qCDebug(cxznZip, "zipDevice::open: failed to open first file");
            return false;
        }
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    m_mode = mode;
    return true;
}

bool zipDevice::open(OpenMode mode)
{
    qCDebug(cxznZip, "zipDevice::open:");
    if (mode & (QIODevice::Text | QIODevice::Unbuffered))
        return false;
    bool opened = false;
    if (mode & QIODevice::ReadOnly)
        opened = open(zipModeDecompress);
    else if (mode & (QIODevice::WriteOnly | QIODevice::Append))
        opened = open((mode & QIODevice::Truncate) ? zipModeCreate : zipModeAdd);
    if (opened)
        setOpenMode(mode | QIODevice::Unbuffered);   // every read and write goes straight to the entry
    return opened;
}

void zipDevice::close()
{
    if ((m_mode == zipModeCreate || m_mode == zipModeAdd) && m_zip)
        zipCloseFileInZip(Z(m_zip));
    // A read entry stays with the zip library, which closes it on the next move.
    m_mode = zipModeNone;
    if (isOpen())
        QIODevice::close();
}

qint64 zipDevice::pos() const
{
    qCDebug(cxznZip, "pos:");
    if (m_mode == zipModeDecompress && m_unzip)
        return qint64(unztell64(U(m_unzip)));
    return m_written;
}

qint64 zipDevice::size() const
{
    if (m_mode != zipModeDecompress || !m_unzip)
        return 0;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(U(m_unzip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return -1;
    qCDebug(cxznZip, "size: %lld", static_cast<long long>(info.uncompressed_size));
    return qint64(info.uncompressed_size);
}

bool zipDevice::atEnd() const
{
    if (m_mode == zipModeDecompress && m_unzip)
        return unzeof(U(m_unzip)) == 1;
    return true;
}

qint64 zipDevice::readData(char* data, qint64 maxSize)
{
    if (m_mode != zipModeDecompress || !m_unzip || maxSize < 0)
        return -1;
    const unsigned chunk = unsigned(std::min<qint64>(maxSize, 0x7fffffff));
    const int n = unzReadCurrentFile(U(m_unzip), data, chunk);
    if (n < 0) {
        qCDebug(cxznZip, "readBlock: file read failed! %d", n);
        return -1;
    }
    return n;
}

qint64 zipDevice::writeData(const char* data, qint64 length)
{
    qCDebug(cxznZip, "writeData: %p %lld", static_cast<const void*>(data), static_cast<long long>(length));
    if ((m_mode != zipModeCreate && m_mode != zipModeAdd) || !m_zip || length < 0 || length > 0x7fffffff ||
        zipWriteInFileInZip(Z(m_zip), data, unsigned(length)) != ZIP_OK) {
        qCDebug(cxznZip, "writeBlock: failed!");
        return -1;
    }
    m_written += length;
    return length;
}

int zipDevice::getChar()
{
    char c = 0;
    if (readData(&c, 1) != 1)
        return -1;
    qCDebug(cxznZip, "getch: %c", c);
    return static_cast<signed char>(c);
}

int zipDevice::putChar(int c)
{
    qCDebug(cxznZip, "putch: %c", c);
    const char byte = char(c);
    return writeData(&byte, 1) == 1 ? c : -1;
}

qint64 zipDevice::readLine(char* data, qint64 maxSize)
{
    qCDebug(cxznZip, "readLine: up to %lld", static_cast<long long>(maxSize));
    if (!data || maxSize <= 0)
        return 0;
    qint64 stored = 0;
    while (stored < maxSize) {
        const int c = getChar();
        if (c == -1)
            break;
        data[stored++] = char(c);
        if (c == '\n')
            break;
    }
    if (stored < maxSize)
        data[stored] = '\0';
    return stored;
}

unsigned long zipDevice::calcCRC(const QString& path)
{
    unsigned long crc = crc32(0L, Z_NULL, 0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return crc;
    QByteArray chunk(10000, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n <= 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(n));
    }
    return crc;
}

int zipDevice::queryFileInfo(zipFileInfo& info) const
{
    if (!m_unzip) {
        qCDebug(cxznZip, "queryFileInfo: file not opened for Decompress!");
        return -1;
    }
    unz_file_info64 header;
    if (unzGetCurrentFileInfo64(U(m_unzip), &header, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        qCDebug(cxznZip, "queryFileInfo: failed to retrieve file info!");
        return -1;
    }
    QByteArray name(int(header.size_filename), Qt::Uninitialized);
    QByteArray extra(int(header.size_file_extra), Qt::Uninitialized);
    QByteArray comment(int(header.size_file_comment), Qt::Uninitialized);
    if (unzGetCurrentFileInfo64(U(m_unzip), &header, name.data(), uLong(name.size()), extra.data(), uLong(extra.size()),
                                comment.data(), uLong(comment.size())) != UNZ_OK) {
        qCDebug(cxznZip, "queryFileInfo: failed o retrieve file info!");
        return -1;
    }
    info.name = QString::fromUtf8(name);
    return 0;
}

QString zipDevice::fileName() const
{
    zipFileInfo info;
    return queryFileInfo(info) == 0 ? info.name : QString();
}
