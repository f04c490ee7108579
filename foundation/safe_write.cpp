#include "foundation/safe_write.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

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

bool saveFileByRename(const QString& path, const FileContentWriter& write, QString& why)
{
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        why = QStringLiteral("can not open \"%1\" for writing: %2").arg(path, temp.errorString());
        return false;
    }
    QString inner;
    if (!write(temp, inner)) {
        why = inner.isEmpty() ? QStringLiteral("writing \"%1\" failed").arg(path) : inner;
        return false;
    }
    if (!temp.flush()) {
        why = QStringLiteral("can not write \"%1\": %2").arg(path, temp.errorString());
        return false;
    }
    temp.close();
    // rename() replaces an existing file in one step; QFile::rename would refuse it.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        why = QStringLiteral("can not write \"%1\"").arg(path);
        return false;
    }
    temp.setAutoRemove(false);   // renamed: nothing left to remove
    return true;
}

bool saveBytesByRename(const QString& path, const QByteArray& bytes, QString& why)
{
    return saveFileByRename(
        path,
        [&bytes, &path](QIODevice& device, QString& w) {
            if (device.write(bytes) != bytes.size()) {
                w = QStringLiteral("can not write \"%1\": %2").arg(path, device.errorString());
                return false;
            }
            return true;
        },
        why);
}
