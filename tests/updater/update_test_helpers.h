#pragma once
// Files and update lists for the updater tests.

#include "updater/zip_archive.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Writes a zip package of (name, contents) at zipPath, the files staged below sourceFolder.
inline void writePackage(const QString& zipPath, const QString& sourceFolder,
                         const QList<QPair<QString, QByteArray>>& files)
{
    QDir().mkpath(QFileInfo(zipPath).absolutePath());
    zip writer(zipPath);
    EXPECT_EQ(writer.open(zipModeCreate), 0);
    for (const auto& [name, data] : files) {
        writeFile(sourceFolder + QLatin1Char('/') + name, data);
        EXPECT_EQ(writer.addFile(sourceFolder + QLatin1Char('/') + name, name), 0);
    }
    writer.close();
}

// Writes a package of (name, contents) into the mirror below
// "cxzn/autoupdate/" and returns its "file" record for a list.
inline QByteArray mirrorPackage(const QString& mirror, const QString& sourceRoot, const QString& download,
                                const QList<QPair<QString, QByteArray>>& files, const char* folder, const char* last,
                                const QByteArray* hashOverride = nullptr)
{
    const QString zipPath = mirror + QStringLiteral("/cxzn/autoupdate/") + download;
    writePackage(zipPath, sourceRoot + QLatin1Char('/') + download, files);
    const QByteArray bytes = readAll(zipPath);
    const QByteArray hash =
        hashOverride ? *hashOverride : QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return "<file><download>" + download.toUtf8() + "</download><install-folder>" + folder +
           "</install-folder><last-updated>" + last + "</last-updated><sha256>" + hash + "</sha256><size>" +
           QByteArray::number(bytes.size()) + "</size></file>";
}

// A program list offering 1.10.4 build 1300 (from 1.10.0) with the
// given file records; extra elements override the section's defaults.
inline void publishProgramList(const QString& mirror, const QByteArray& files, const QByteArray& extra = {})
{
    const QByteArray list = "<cxzn-update><Linux><update-available>yes</update-available>"
                            "<minimum-from-version>1.10.0</minimum-from-version>"
                            "<update-to-version>1.10.4</update-to-version><update-to-build-nr>1300"
                            "</update-to-build-nr><release-notes-file>notes.html</release-notes-file>" +
                            extra + "<file-list>" + files + "</file-list></Linux></cxzn-update>";
    const QString path = mirror + QStringLiteral("/cxzn/autoupdate/updatecxznmasterfile.xml");
    writeFile(path, list);
}
