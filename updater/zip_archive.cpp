#include "updater/zip_archive.h"

#include "updater/zip_device.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <minizip/zip.h>

Q_LOGGING_CATEGORY(cxznZip, "cxzn.updater.zip", QtWarningMsg)

namespace {

unzFile U(void* h) { return static_cast<unzFile>(h); }
zipFile Z(void* h) { return static_cast<zipFile>(h); }

QDateTime dosDateToLocal(unsigned long dos)
{
    const int year = int((dos >> 25) & 0x7f) + 1980;
    const int month = int((dos >> 21) & 0x0f);
    const int day = int((dos >> 16) & 0x1f);
    const int hour = int((dos >> 11) & 0x1f);
    const int minute = int((dos >> 5) & 0x3f);
    const int second = int(dos & 0x1f) * 2;
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace

zip::zip() : m_buffer(10240, Qt::Uninitialized) {}

zip::zip(const QString& archiveName, int bufferSize)
    : m_name(archiveName), m_buffer(bufferSize > 0 ? bufferSize : 10240, Qt::Uninitialized)
{
}

zip::~zip() { close(); }

bool zip::setArchiveName(const QString& name)
{
    if (m_mode != zipModeNone)
        return false;
    m_name = name;
    return true;
}

int zip::open(zipMode mode, const QString& password)
{
    qCDebug(cxznZip, "zipImpl::open %d", int(mode));
    if (mode == m_mode)
        return 0;
    if (m_mode != zipModeNone) {
        qCDebug(cxznZip, "open: archive already open!");
        return -1;
    }
    if (m_name.isEmpty()) {
        qCDebug(cxznZip, "open: need to assign archive name before opening!");
        return -1;
    }
    const QByteArray path = QFile::encodeName(m_name);
    if (mode == zipModeCreate)
        m_zip = zipOpen(path.constData(), APPEND_STATUS_CREATE);
    else if (mode == zipModeAdd)
        m_zip = zipOpen(path.constData(), APPEND_STATUS_ADDINZIP);
    else if (mode == zipModeDecompress)
        m_unzip = unzOpen(path.constData());
    const bool ok = mode == zipModeDecompress ? m_unzip != nullptr : (mode != zipModeNone && m_zip != nullptr);
    if (!ok) {
        qCDebug(cxznZip, "open: failed to open %s", path.constData());
        return -1;
    }
    m_mode = mode;
    m_password = password;
    return 0;
}

void zip::close()
{
    releaseEntryDevice();
    if (m_unzip)
        unzClose(U(m_unzip));
    if (m_zip)
        zipClose(Z(m_zip), nullptr);
    m_unzip = nullptr;
    m_zip = nullptr;
    m_mode = zipModeNone;
}

bool zip::readEntries(QList<Entry>& entries)
{
    entries.clear();
    int status = unzGoToFirstFile(U(m_unzip));
    if (status == UNZ_END_OF_LIST_OF_FILE)
        return true;
    while (status == UNZ_OK) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(U(m_unzip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        QByteArray name(int(info.size_filename), Qt::Uninitialized);
        if (unzGetCurrentFileInfo64(U(m_unzip), &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return false;
        Entry e;
        e.name = QString::fromUtf8(name);
        e.folder = e.name.endsWith(QLatin1Char('/'));
        e.dosDate = info.dosDate;
        if (!checkEntry(e.name, info.external_fa, QString()))
            return false;
        entries.append(e);
        status = unzGoToNextFile(U(m_unzip));
    }
    return status == UNZ_END_OF_LIST_OF_FILE;
}

bool zip::checkEntry(const QString& name, unsigned long externalAttributes, const QString&)
{
    const auto refuse = [&](const char* why) {
        m_error = QStringLiteral("The package holds an unsafe entry \"%1\" (%2).").arg(name, QLatin1String(why));
        return false;
    };
    if (name.isEmpty())
        return refuse("empty name");
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return refuse("absolute name");
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return refuse("parent folder");
    const unsigned fileType = unsigned(externalAttributes >> 16) & 0170000u;
    if (fileType == 0120000u)
        return refuse("link");
    return true;
}

int zip::listFiles(QStringList& list)
{
    qCDebug(cxznZip, "listFiles");
    if (m_mode != zipModeDecompress) {
        qCDebug(cxznZip, "listFiles: archive must be opened in Decompress mode");
        return -1;
    }
    int count = 0;
    int status = unzGoToFirstFile(U(m_unzip));
    while (status == UNZ_OK) {
        char name[4096];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(U(m_unzip), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        list.append(QString::fromUtf8(name, int(qMin<quint64>(info.size_filename, sizeof name))));
        ++count;
        status = unzGoToNextFile(U(m_unzip));
    }
    return count;
}

int zip::extractCurrent(const Entry& entry, const QString& destination)
{
    const QString path = QDir(destination).filePath(entry.name);
    if (entry.folder)
        return QDir().mkpath(path) ? 0 : -1;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        m_error = QStringLiteral("Cannot create the folder of \"%1\".").arg(path);
        return -1;
    }
    if (unzOpenCurrentFile(U(m_unzip)) != UNZ_OK) {
        m_error = QStringLiteral("Cannot read \"%1\" in the package.").arg(entry.name);
        return -1;
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        unzCloseCurrentFile(U(m_unzip));
        m_error = QStringLiteral("Cannot write \"%1\".").arg(path);
        return -1;
    }
    for (;;) {
        const int n = unzReadCurrentFile(U(m_unzip), m_buffer.data(), unsigned(m_buffer.size()));
        if (n == 0)
            break;
        if (n < 0 || out.write(m_buffer.constData(), n) != n) {
            qCDebug(cxznZip, "extractFile: file read failed! %d", n);
            unzCloseCurrentFile(U(m_unzip));
            m_error = QStringLiteral("Cannot extract \"%1\".").arg(entry.name);
            return -1;
        }
    }
    // A bad CRC shows here.
    if (unzCloseCurrentFile(U(m_unzip)) != UNZ_OK) {
        m_error = QStringLiteral("\"%1\" in the package is damaged.").arg(entry.name);
        return -1;
    }
    const QDateTime stamp = dosDateToLocal(entry.dosDate);
    if (stamp.isValid() && out.flush()) {
        out.setFileTime(stamp, QFileDevice::FileModificationTime);
        out.setFileTime(stamp, QFileDevice::FileAccessTime);
    }
    return 0;
}

int zip::extractAll(const QString& destination)
{
    qCDebug(cxznZip, "extractAll");
    m_error.clear();
    if (m_mode != zipModeDecompress) {
        qCDebug(cxznZip, "extractAll: archive opened in wrong mode %d", int(m_mode));
        return -1;
    }
    QList<Entry> entries;
    if (!readEntries(entries)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The package \"%1\" cannot be read.").arg(m_name);
        return -1;
    }
    const QString target = destination.isEmpty() ? QDir::currentPath() : destination;
    int count = 0;
    int status = unzGoToFirstFile(U(m_unzip));
    for (const Entry& entry : entries) {
        if (status != UNZ_OK || extractCurrent(entry, target) != 0)
            return -1;
        ++count;
        status = unzGoToNextFile(U(m_unzip));
    }
    return count;
}

int zip::addFile(const QString& path, const QString& entryName)
{
    qCDebug(cxznZip, "addFile: file %s", qPrintable(path));
    if (m_mode != zipModeCreate && m_mode != zipModeAdd) {
        qCDebug(cxznZip, "addFile: open archive first!");
        return -1;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        qCDebug(cxznZip, "addFile: failed to open file!");
        return -1;
    }
    const QDateTime modified = QFileInfo(path).lastModified();
    zip_fileinfo info{};
    info.tmz_date.tm_sec = uInt(modified.time().second());
    info.tmz_date.tm_min = uInt(modified.time().minute());
    info.tmz_date.tm_hour = uInt(modified.time().hour());
    info.tmz_date.tm_mday = uInt(modified.date().day());
    info.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    info.tmz_date.tm_year = uInt(modified.date().year());
    const QByteArray name = (entryName.isEmpty() ? path : entryName).toUtf8();
    if (zipOpenNewFileInZip3(Z(m_zip), name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, -1, 0,
                             15, 8, Z_DEFAULT_STRATEGY, nullptr, 0) != ZIP_OK) {
        qCDebug(cxznZip, "addFile: failed open new file in archive");
        return -1;
    }
    bool ok = true;
    for (;;) {
        const qint64 n = in.read(m_buffer.data(), m_buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (zipWriteInFileInZip(Z(m_zip), m_buffer.constData(), unsigned(n)) != ZIP_OK) {
            qCDebug(cxznZip, "addFile: failed writing to archive.");
            ok = false;
            break;
        }
    }
    return zipCloseFileInZip(Z(m_zip)) == ZIP_OK && ok ? 0 : -1;
}
