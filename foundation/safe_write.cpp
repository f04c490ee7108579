#include "foundation/safe_write.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <QFileInfo>

#include <cstdio>
#include <mutex>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// The process's file-creation mask: read from /proc where it is shown, so
// that no other thread ever creates a file under a changed mask.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
    }
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

void giveReplacementFileMode(const QString& temporaryPath, const QString& finalPath)
{
    struct stat old {};
    const mode_t mode = ::stat(QFile::encodeName(finalPath).constData(), &old) == 0
                            ? mode_t(old.st_mode & 07777)
                            : mode_t(0666 & ~currentUmask());
    (void)::chmod(QFile::encodeName(temporaryPath).constData(), mode);
}

bool saveFileSafely(const QString& path, const FileContentWriter& write, QString& why)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("can not open \"%1\" for writing: %2").arg(path, file.errorString());
        return false;
    }
    QString inner;
    if (!write(file, inner)) {
        file.cancelWriting();
        why = inner.isEmpty() ? QStringLiteral("writing \"%1\" failed").arg(path) : inner;
        return false;
    }
    if (!file.commit()) {
        why = QStringLiteral("can not write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool saveBytesSafely(const QString& path, const QByteArray& bytes, QString& why)
{
    return saveFileSafely(
        path,
        [&bytes](QIODevice& device, QString& w) {
            if (device.write(bytes) != bytes.size()) {
                w = device.errorString();
                return false;
            }
            return true;
        },
        why);
}

bool saveBytesByRename(const QString& path, const QByteArray& bytes, QString& why)
{
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        why = QStringLiteral("can not open \"%1\" for writing: %2").arg(path, temp.errorString());
        return false;
    }
    if (temp.write(bytes) != bytes.size() || !temp.flush()) {
        why = QStringLiteral("can not write \"%1\": %2").arg(path, temp.errorString());
        return false;
    }
    temp.close();
    giveReplacementFileMode(temp.fileName(), path);
    // rename() replaces an existing file in one step; QFile::rename would refuse it.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        why = QStringLiteral("can not write \"%1\"").arg(path);
        return false;
    }
    temp.setAutoRemove(false);   // renamed: nothing left to remove
    return true;
}
