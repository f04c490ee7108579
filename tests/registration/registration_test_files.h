#pragma once
// Raw byte files shared with the python references of the registration tests.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

inline bool writeRawBytes(const QString& path, const void* data, size_t size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(static_cast<const char*>(data), qint64(size)) == qint64(size);
}

inline std::vector<unsigned char> readRawBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<unsigned char>(b.begin(), b.end());
}
