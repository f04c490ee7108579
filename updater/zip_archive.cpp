/*
 * Reads and writes zip archives through minizip, with open() choosing one mode that holds until
 * close(). Extraction goes over the archive twice: readEntries first collects and checks the
 * entries, then extractAll applies its limits and walks the archive again in the same order,
 * handing each record to extractCurrent. Refusals in the first pass thus come before anything is
 * written, while a failure in the second leaves the files already unpacked. Methods that return
 * int give -1 on failure, and the extraction path puts its reason in m_error.
 */
#include "updater/zip_archive.h"

#include "updater/zip_device.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(cxznZip, "cxzn.updater.zip", QtWarningMsg)

namespace {

unzFile U(void* h) { return static_cast<unzFile>(h); }
zipFile Z(void* h) { return static_cast<zipFile>(h); }

// The upper 16 bits hold 7 bits of years since 1980, 4 of month and 5 of day; the lower hold 5
// bits of hour, 6 of minute and 5 of seconds halved. 0x586F53CA is 2024-03-15 10:30:20. A date of
// 0 has month 0 and day 0 and gives an invalid QDateTime, which extractCurrent tests for.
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

// minizip leaves sizes from a 64-bit extra field unread and so reads an
// entry's data in full buffers even where the file ends; past the end the
// archive reads as zeros. Our extraction stops at the real size and checks
// the CRC, so nothing of the zeros is used.
read_file_func plainRead()
{
    static const read_file_func read = [] {
        zlib_filefunc64_def files;
        fill_fopen64_filefunc(&files);
        return files.zread_file;
    }();
    return read;
}

// With 100 bytes left and 65536 asked for, the caller gets those 100, then zeros, and the full
// count 65536. Only the end of the file is padded; a short read for another reason keeps its true
// count, so minizip still sees the failure. The cast to FILE* holds because open() replaces just
// the read function of the stdio set.
uLong ZCALLBACK readPastEnd(voidpf opaque, voidpf stream, void* buf, uLong size)
{
    const uLong n = plainRead()(opaque, stream, buf, size);
    if (n < size && std::feof(static_cast<FILE*>(stream))) {
        std::memset(static_cast<char*>(buf) + n, 0, size - n);
        return size;
    }
    return n;
}

} // namespace

zip::zip() : m_buffer(10240, Qt::Uninitialized) {}

// A size of 0 or less falls back to 10240, since the read loops need room for at least one byte.
zip::zip(const QString& archiveName, int bufferSize)
    : m_name(archiveName), m_buffer(bufferSize > 0 ? bufferSize : 10240, Qt::Uninitialized)
{
}

zip::~zip() { close(); }

// Refused while an archive is open, so m_name keeps naming the archive that the handles belong to.
bool zip::setArchiveName(const QString& name)
{
    if (m_mode != zipModeNone)
        return false;
    m_name = name;
    return true;
}

// Opening again in the current mode succeeds without doing anything; the new password is not taken
// over either. Changing to another mode needs close() first.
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
    // APPEND_STATUS_CREATE starts a new archive in place of an existing file, while
    // APPEND_STATUS_ADDINZIP adds to an archive that is already there.
    if (mode == zipModeCreate)
        m_zip = zipOpen(path.constData(), APPEND_STATUS_CREATE);
    else if (mode == zipModeAdd)
        m_zip = zipOpen(path.constData(), APPEND_STATUS_ADDINZIP);
    else if (mode == zipModeDecompress) {
        zlib_filefunc64_def files;
        fill_fopen64_filefunc(&files);
        files.zread_file = readPastEnd;
        m_unzip = unzOpen2_64(path.constData(), &files);
    }
    const bool ok = mode == zipModeDecompress ? m_unzip != nullptr : (mode != zipModeNone && m_zip != nullptr);
    if (!ok) {
        qCDebug(cxznZip, "open: failed to open %s", path.constData());
        return -1;
    }
    // Set only after success, so a failed open leaves the object closed and ready for another try.
    m_mode = mode;
    m_password = password;
    return 0;
}

void zip::close()
{
    // The entry device is released while the archive handles are still open.
    releaseEntryDevice();
    if (m_unzip)
        unzClose(U(m_unzip));
    // zipClose writes the central directory, so a created or extended archive is not readable
    // before this. A second close() finds both handles null and skips them.
    if (m_zip)
        zipClose(Z(m_zip), nullptr);
    m_unzip = nullptr;
    m_zip = nullptr;
    m_mode = zipModeNone;
}

namespace {

// The 64-bit extra field (id 1), which minizip leaves unread here: it holds,
// in this order, the uncompressed size, the compressed size and the entry's
// offset, each only when its 32-bit field is 0xffffffff. Sizes over 4 GiB
// (and over 2 GiB from some writers) are there; true when it is present.
bool readZip64Field(const QByteArray& extra, QList<quint64>& values)
{
    // Numbers in the extra field are little-endian; going through uchar keeps bytes above 0x7f
    // from turning negative.
    const auto u16 = [&](int at) { return uint(uchar(extra[at])) | uint(uchar(extra[at + 1])) << 8; };
    // The extra field is a chain of records, each with a 2-byte id, a 2-byte length and its data.
    // The bytes 01 00 10 00 start a record of id 1 with 16 bytes, which gives two values, at
    // offsets 4 and 12. The loop bound needs 4 readable bytes for a header, and the inner one
    // stops at the end of the buffer even if the length claims more.
    for (int at = 0; at + 4 <= extra.size();) {
        const uint id = u16(at);
        const int length = int(u16(at + 2));
        if (id == 1) {
            for (int v = at + 4; v + 8 <= qMin(at + 4 + length, int(extra.size())); v += 8) {
                quint64 value = 0;
                for (int i = 7; i >= 0; --i)
                    value = value << 8 | uchar(extra[v + i]);
                values.append(value);
            }
            return true;
        }
        at += 4 + length;
    }
    return false;
}

} // namespace

// Fills entries in archive order, which extractAll relies on. On false, m_error holds a reason
// only when a check refused an entry; for a read error it stays as it was, and extractAll supplies
// a general text.
bool zip::readEntries(QList<Entry>& entries)
{
    entries.clear();
    QSet<QString> seen;
    int status = unzGoToFirstFile(U(m_unzip));
    if (status == UNZ_END_OF_LIST_OF_FILE)
        return true;
    while (status == UNZ_OK) {
        unz_file_info64 info;
        // The first call only learns the lengths of name and extra field; the second fills buffers
        // of exactly that size.
        if (unzGetCurrentFileInfo64(U(m_unzip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        QByteArray name(int(info.size_filename), Qt::Uninitialized);
        QByteArray extra(int(info.size_file_extra), Qt::Uninitialized);
        if (unzGetCurrentFileInfo64(U(m_unzip), &info, name.data(), uLong(name.size()), extra.data(),
                                    uLong(extra.size()), nullptr, 0) != UNZ_OK)
            return false;
        Entry e;
        e.name = QString::fromUtf8(name);
        e.folder = e.name.endsWith(QLatin1Char('/'));
        e.dosDate = info.dosDate;
        e.size = quint64(info.uncompressed_size);
        QList<quint64> wide;
        bool offsetIn64Bits = false;
        if (readZip64Field(extra, wide)) {
            // Counts how many of the stored values are sizes; one more than that must be the
            // offset. With only the uncompressed size at 0xffffffff, sizes is 1, so a second value
            // in the list means the offset is written in 64 bits.
            const int sizes = (info.uncompressed_size == 0xffffffffu) + (info.compressed_size == 0xffffffffu);
            if (info.uncompressed_size == 0xffffffffu && !wide.isEmpty()) {
                // The uncompressed size comes first in the field whenever it is there. ownCrc
                // tells extractCurrent to compute the checksum itself for this entry.
                e.size = wide.first();
                e.ownCrc = true;
            }
            offsetIn64Bits = wide.size() > sizes;
        }
        e.crc = quint32(info.crc);
        // For entries made on Unix (host system 3 in the high byte of version), the upper 16 bits
        // of the attributes are the file mode. 0100755 marks a regular file and gives 0755; other
        // file types and hosts leave the mode as it was.
        const unsigned unixMode = unsigned(info.external_fa >> 16) & 0xffffu;
        if ((info.version >> 8) == 3 && (unixMode & 0170000u) == 0100000u)
            e.mode = unixMode & 0777u;
        if (!checkEntry(e.name, info.external_fa, QString()) || !checkMethod(e.name, info.compression_method, info.flag))
            return false;
        if (offsetIn64Bits) {
            m_error = QStringLiteral("\"%1\" lies so far into the package that its place is written in 64 bits, "
                                     "which the updater cannot read; put large entries last.")
                          .arg(e.name);
            return false;
        }
        // A second entry of the same name would overwrite the first during extraction. The
        // comparison is exact, so names that differ in case count as different.
        if (seen.contains(e.name)) {
            m_error = QStringLiteral("The package holds \"%1\" twice.").arg(e.name);
            return false;
        }
        seen.insert(e.name);
        entries.append(e);
        status = unzGoToNextFile(U(m_unzip));
    }
    // Only the regular end of the list is success; another status means the directory broke off,
    // and a partial list must not pass as complete.
    return status == UNZ_END_OF_LIST_OF_FILE;
}

namespace {

// A name as it can be shown: a NUL character written as "\0".
QString shownName(const QString& name)
{
    QString shown = name;
    return shown.replace(QChar(0), QStringLiteral("\\0"));
}

// A method a package may meet that the updater cannot unpack, by name where it has one.
QString methodName(unsigned long method)
{
    const auto named = [&](const char* name) { return QStringLiteral("%1 (method %2)").arg(QLatin1String(name)).arg(method); };
    switch (method) {
    case 9: return named("Deflate64");
    case 12: return named("bzip2");
    case 14: return named("LZMA");
    case 93: return named("Zstandard");
    case 95: return named("XZ");
    case 98: return named("PPMd");
    default: return QStringLiteral("method %1").arg(method);
    }
}

} // namespace

// Leaves stored (0) and deflated data as the methods accepted. Encryption is tested first, so that
// an encrypted entry is reported as such and not as an unknown method.
bool zip::checkMethod(const QString& name, unsigned long method, unsigned long flags)
{
    // Bit 0 of the flags, or method 99 (AES), marks an encrypted entry.
    if ((flags & 1u) || method == 99) {
        m_error = QStringLiteral("\"%1\" in the package is encrypted, which is not supported; nothing was unpacked.")
                      .arg(shownName(name));
        return false;
    }
    if (method != 0 && method != Z_DEFLATED) {
        m_error = QStringLiteral("\"%1\" in the package is compressed with %2, which is not supported; "
                                 "nothing was unpacked.")
                      .arg(shownName(name), methodName(method));
        return false;
    }
    return true;
}

// Decides by name and attributes alone whether an entry may be unpacked below the destination. It
// touches no file, so readEntries can refuse a package before the first write.
bool zip::checkEntry(const QString& name, unsigned long externalAttributes, const QString&)
{
    const auto refuse = [&](const char* why) {
        m_error = QStringLiteral("The package holds an unsafe entry \"%1\" (%2).").arg(shownName(name), QLatin1String(why));
        return false;
    };
    // The system ends a name at its first NUL character.
    if (name.isEmpty() || name.startsWith(QChar(0)))
        return refuse("empty name");
    if (name.contains(QChar(0)))
        return refuse("NUL character in the name");
    if (name.contains(QLatin1Char('\\')))
        return refuse("backslash in the name");
    // A colon is refused anywhere in the name, which covers drive letters such as "C:x" as well as
    // a harmless "a:b".
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return refuse("absolute name");
    // Compares whole segments: "a/../b" is refused, "a..b" passes. A folder name such as "a/" ends
    // in an empty segment, which is allowed.
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return refuse("parent folder");
    // A file named "." would be written over its own folder.
    if (!name.endsWith(QLatin1Char('/')) && parts.last() == QLatin1String("."))
        return refuse("empty name");
    // The upper half of the attributes is read as a Unix mode here whatever host system the entry
    // names, unlike in readEntries. 0120000 is the type of a symbolic link.
    const unsigned fileType = unsigned(externalAttributes >> 16) & 0170000u;
    if (fileType == 0120000u)
        return refuse("link");
    return true;
}

// Appends to list without clearing it and returns the number added, folders included. A read error
// ends the listing early, and the count so far is returned.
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
        // size_filename is the full length even if the name did not fit, so it is capped at the
        // 4096 bytes of the buffer; a name that fills the buffer has no terminating NUL to rely
        // on.
        list.append(QString::fromUtf8(name, int(qMin<quint64>(info.size_filename, sizeof name))));
        ++count;
        status = unzGoToNextFile(U(m_unzip));
    }
    return count;
}

// Unpacks the entry minizip currently stands on, so the caller must have moved there and pass the
// record of that same entry. An existing file is overwritten.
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
    // Unbuffered: a write that fails (a full disk, a file-size limit) is told here with its reason.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        // From here on the entry is open in minizip, so each way out has to close it, or it would
        // stay open when the walk goes on.
        unzCloseCurrentFile(U(m_unzip));
        m_error = QStringLiteral("Cannot write \"%1\".").arg(path);
        return -1;
    }
    // Never more than the recorded size is read or written. minizip checks
    // the CRC of an entry it reads to its recorded end; for sizes from the
    // 64-bit field it does not, so we do.
    quint64 remaining = entry.size;
    // With a null buffer, crc32 returns the start value for a new checksum.
    uLong crc = crc32(0L, nullptr, 0);
    while (remaining > 0) {
        // With the default buffer, an entry of 25000 bytes is read as 10240, 10240 and 4520.
        const unsigned want = unsigned(qMin<quint64>(quint64(m_buffer.size()), remaining));
        const int n = unzReadCurrentFile(U(m_unzip), m_buffer.data(), want);
        // Data that ends early leaves remaining above 0, which the check after the loop reports as
        // damage.
        if (n == 0)
            break;
        if (n < 0) {
            qCDebug(cxznZip, "extractFile: file read failed! %d", n);
            unzCloseCurrentFile(U(m_unzip));
            m_error = QStringLiteral("\"%1\" in the package is damaged (zip error %2).").arg(entry.name).arg(n);
            return -1;
        }
        // A short write is followed by one that fails with the reason.
        qint64 written = 0;
        for (qint64 w = 0; written < n && (w = out.write(m_buffer.constData() + written, n - written)) > 0;)
            written += w;
        if (written != n) {
            unzCloseCurrentFile(U(m_unzip));
            m_error = QStringLiteral("Cannot write \"%1\": %2").arg(path, out.errorString());
            return -1;
        }
        // Covers exactly the bytes that were written, in order; the sum is compared with the
        // recorded one after the loop.
        if (entry.ownCrc)
            crc = crc32(crc, reinterpret_cast<const Bytef*>(m_buffer.constData()), uInt(n));
        remaining -= quint64(n);
    }
    // A bad CRC of a fully read entry also shows here.
    if (unzCloseCurrentFile(U(m_unzip)) != UNZ_OK || remaining != 0 ||
        (entry.ownCrc && quint32(crc) != entry.crc)) {
        m_error = QStringLiteral("\"%1\" in the package is damaged.").arg(entry.name);
        return -1;
    }
    // The entry's permission bits, without set-id bits or write access for others.
    if (entry.mode != 0 &&
        !out.setPermissions(QFileDevice::Permissions(
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
            ((entry.mode & 0100u) ? QFileDevice::ExeOwner | QFileDevice::ExeUser : QFileDevice::Permissions()) |
            ((entry.mode & 0040u) ? QFileDevice::ReadGroup : QFileDevice::Permissions()) |
            ((entry.mode & 0010u) ? QFileDevice::ExeGroup : QFileDevice::Permissions()) |
            ((entry.mode & 0004u) ? QFileDevice::ReadOther : QFileDevice::Permissions()) |
            ((entry.mode & 0001u) ? QFileDevice::ExeOther : QFileDevice::Permissions())))) {
        m_error = QStringLiteral("Cannot set the permissions of \"%1\".").arg(path);
        return -1;
    }
    // The times are set last, since a later write would change them again, and while the file is
    // open, as setFileTime requires. An entry with an invalid date keeps the time of unpacking,
    // and a failure here does not fail the extraction.
    const QDateTime stamp = dosDateToLocal(entry.dosDate);
    if (stamp.isValid() && out.flush()) {
        out.setFileTime(stamp, QFileDevice::FileModificationTime);
        out.setFileTime(stamp, QFileDevice::FileAccessTime);
    }
    return 0;
}

// Returns the number of entries unpacked, folders included. Needs an archive opened with
// zipModeDecompress.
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
    // A limit of 0 means none; the same holds for m_unpackLimit below.
    if (m_entryLimit > 0 && entries.size() > m_entryLimit) {
        m_error = QStringLiteral("The package holds %1 entries, more than the %2 allowed (%3); nothing was unpacked.")
                      .arg(entries.size())
                      .arg(m_entryLimit)
                      .arg(m_limitReason);
        return -1;
    }
    for (const Entry& entry : entries)
        if (entry.size > 0xffffffffu) {
            // minizip reads at most 4 GiB of one entry.
            m_error = QStringLiteral("\"%1\" in the package is larger than 4 GiB, which the updater cannot unpack; "
                                     "nothing was unpacked.")
                          .arg(entry.name);
            return -1;
        }
    if (m_unpackLimit > 0) {
        quint64 total = 0;
        for (const Entry& entry : entries) {
            // Capping each size at one more than the limit is enough to exceed it and keeps the
            // sum from wrapping. With a limit of 100, two sizes of 2^63 would add up to 0 in 64
            // bits; capped, the first already counts as 101 and is refused.
            total += qMin(entry.size, m_unpackLimit + 1); // no overflow
            if (total > m_unpackLimit) {
                m_error = QStringLiteral("The package unpacks to more than %1 bytes (%2); nothing was unpacked.")
                              .arg(m_unpackLimit)
                              .arg(m_limitReason);
                return -1;
            }
        }
    }
    const QString target = destination.isEmpty() ? QDir::currentPath() : destination;
    int count = 0;
    // Starts over at the first entry, because readEntries left minizip at the end of the list.
    // Both passes take the same order, so the record in the loop and the current entry stay in
    // step.
    int status = unzGoToFirstFile(U(m_unzip));
    for (const Entry& entry : entries) {
        // The status belongs to the move made before this round; a failed move must not unpack the
        // previous entry under the next record's name.
        if (status != UNZ_OK || extractCurrent(entry, target) != 0)
            return -1;
        ++count;
        status = unzGoToNextFile(U(m_unzip));
    }
    return count;
}

// Adds one file with its modification time, compressed with deflate. The archive must be open in
// one of the two writing modes, and it is complete only after close().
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
    // minizip counts months from 0 and QDate from 1, so March goes in as 2. The year may be given
    // in full.
    info.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    info.tmz_date.tm_year = uInt(modified.date().year());
    // Without an entry name the path is stored as given. An absolute path stored that way would
    // later be refused by checkEntry, so such a file needs an entry name.
    const QByteArray name = (entryName.isEmpty() ? path : entryName).toUtf8();
    // The null password means that entries are written unencrypted, even if open() was given one;
    // this fits checkMethod, which refuses encrypted entries.
    if (zipOpenNewFileInZip3(Z(m_zip), name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, -1, 0,
                             15, 8, Z_DEFAULT_STRATEGY, nullptr, 0) != ZIP_OK) {
        qCDebug(cxznZip, "addFile: failed open new file in archive");
        return -1;
    }
    bool ok = true;
    for (;;) {
        const qint64 n = in.read(m_buffer.data(), m_buffer.size());
        if (n <= 0) {
            // A read of 0 bytes is the normal end, a negative count is an error. Both leave the
            // loop, so that the entry gets closed below.
            ok = n == 0;
            break;
        }
        if (zipWriteInFileInZip(Z(m_zip), m_buffer.constData(), unsigned(n)) != ZIP_OK) {
            qCDebug(cxznZip, "addFile: failed writing to archive.");
            ok = false;
            break;
        }
    }
    // The close comes first in the condition so that it also runs after a failure; with ok in
    // front, a failed copy would leave the entry open in the archive.
    return zipCloseFileInZip(Z(m_zip)) == ZIP_OK && ok ? 0 : -1;
}
