#include "tests/support/python_reference.h"
#include "tests/updater/update_test_helpers.h"
#include "updater/package_install.h"
#include "updater/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a zip with python's zipfile: entries as (name, data); data "<dir>" makes a folder entry,
// "<link>" a symbolic link entry.
void pythonZip(const QString& path, const QStringList& entries)
{
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    args = sys.argv[2:]
    for name, data in zip(args[0::2], args[1::2]):
        if data == '<link>':
            info = zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8))
            info.external_attr = (0o120777 << 16)
            z.writestr(info, 'target')
        elif data == '<dir>':
            z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), '')
        else:
            z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), data, zipfile.ZIP_DEFLATED)
)"),
                          out, QStringList{path} + entries))
        << out.toStdString();
}

TEST(UpdaterZip, ReadsPythonArchivesAndWritesArchivesPythonReads)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
    pythonZip(archivePath, {QStringLiteral("a/"), QStringLiteral("<dir>"), QStringLiteral("a/b.txt"),
                            QStringLiteral("hello\nworld"), QStringLiteral("c.bin"), QString(5000, QLatin1Char('x'))});
    zip archive(archivePath);
    ASSERT_EQ(archive.open(zipModeDecompress), 0);
    EXPECT_EQ(archive.open(zipModeDecompress), 0); // twice in the same mode
    EXPECT_EQ(archive.open(zipModeCreate), -1);
    EXPECT_FALSE(archive.setArchiveName(QStringLiteral("other.zip")));
    EXPECT_EQ(archive.archiveName(), archivePath);
    QStringList names;
    EXPECT_EQ(archive.listFiles(names), 3);
    EXPECT_EQ(names, (QStringList{QStringLiteral("a/"), QStringLiteral("a/b.txt"), QStringLiteral("c.bin")}));
    const QString out = dir.filePath(QStringLiteral("out"));
    EXPECT_EQ(archive.extractAll(out), 3);
    EXPECT_EQ(readAll(out + QStringLiteral("/a/b.txt")), QByteArray("hello\nworld"));
    EXPECT_EQ(readAll(out + QStringLiteral("/c.bin")), QByteArray(5000, 'x'));
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/a/b.txt")).lastModified(),
              QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    archive.close();
    EXPECT_TRUE(archive.setArchiveName(archivePath));
    QStringList none;
    EXPECT_EQ(archive.listFiles(none), -1);
    EXPECT_TRUE(none.isEmpty());

    zip missing(dir.filePath(QStringLiteral("missing.zip")));
    EXPECT_EQ(missing.open(zipModeDecompress), -1);
    writeFile(dir.filePath(QStringLiteral("bad.zip")), "not a zip at all");
    zip bad(dir.filePath(QStringLiteral("bad.zip")));
    EXPECT_EQ(bad.open(zipModeDecompress), -1);

    // Ours, read by python: names, contents, CRC checked by testzip, modification time.
    const QString ours = dir.filePath(QStringLiteral("ours.zip"));
    zip writer(ours);
    ASSERT_EQ(writer.open(zipModeCreate), 0);
    ASSERT_EQ(writer.addFile(out + QStringLiteral("/a/b.txt"), QStringLiteral("a/b.txt")), 0);
    ASSERT_EQ(writer.addFile(out + QStringLiteral("/c.bin"), QStringLiteral("c.bin")), 0);
    writer.close();
    QString report;
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    print(i.filename, len(z.read(i)), i.date_time[0], i.date_time[1], i.date_time[2], i.date_time[3], i.date_time[4])
)"),
                          report, {ours}))
        << report.toStdString();
    EXPECT_EQ(report.trimmed(), QStringLiteral("a/b.txt 11 2021 3 4 5 6\nc.bin 5000 2021 3 4 5 6"));
}

TEST(UpdaterZip, RefusesUnsafeArchivesWritingNothing)
{
    SKIP_WITHOUT_PYTHON();
    const QStringList unsafe[] = {{QStringLiteral("ok.txt"), QStringLiteral("1"), QStringLiteral("../x"),
                                   QStringLiteral("2")},
                                  {QStringLiteral("ok.txt"), QStringLiteral("1"), QStringLiteral("/abs"),
                                   QStringLiteral("2")},
                                  {QStringLiteral("ok.txt"), QStringLiteral("1"), QStringLiteral("a/../../x"),
                                   QStringLiteral("2")},
                                  {QStringLiteral("ok.txt"), QStringLiteral("1"), QStringLiteral("link"),
                                   QStringLiteral("<link>")}};
    for (const QStringList& entries : unsafe) {
        QTemporaryDir dir;
        const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
        pythonZip(archivePath, entries);
        const QString out = dir.filePath(QStringLiteral("deep/out"));
        QDir().mkpath(out);
        zip archive(archivePath);
        ASSERT_EQ(archive.open(zipModeDecompress), 0);
        EXPECT_EQ(archive.extractAll(out), -1) << entries[2].toStdString();
        EXPECT_FALSE(archive.lastError().isEmpty());
        EXPECT_TRUE(QDir(out).isEmpty()) << entries[2].toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("deep/x"))));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
    }
}

QString sha256Of(const QString& path)
{
    return QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex());
}

TEST(UpdaterInstall, VerifiesBacksUpInstallsAndRestoresOnFailure)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("install"));
    writeFile(install + QStringLiteral("/lib/a.txt"), "old a");
    writeFile(install + QStringLiteral("/keep.txt"), "keep");
    const QString package = dir.filePath(QStringLiteral("p.zip"));
    pythonZip(package, {QStringLiteral("lib/a.txt"), QStringLiteral("new a"), QStringLiteral("lib/new.txt"),
                        QStringLiteral("added")});

    QString error;
    const qint64 size = QFileInfo(package).size();
    EXPECT_TRUE(verifyFileChecksum(package, size, sha256Of(package), error)) << error.toStdString();
    EXPECT_FALSE(verifyFileChecksum(package, size - 1, sha256Of(package), error));
    EXPECT_FALSE(verifyFileChecksum(package, size, QString(64, QLatin1Char('0')), error));

    const QDateTime when(QDate(2026, 12, 18), QTime(9, 0, 0));
    const QString backup = makeBackupFolder(install, {1, 10, 4}, 1250, when);
    const QString second = makeBackupFolder(install, {1, 10, 4}, 1250, when);
    EXPECT_TRUE(backup.endsWith(QStringLiteral("Backup_CXZN_v1.10.4_b1250_20261218-090000")));
    EXPECT_NE(backup, second);
    EXPECT_NE(makeBackupFolder(install, {1, 1, 11}, 1, when), makeBackupFolder(install, {1, 11, 1}, 1, when));

    const InstallResult ok = installPackage(package, install, backup);
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(ok.installed, 2);
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/a.txt")), QByteArray("new a"));
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/new.txt")), QByteArray("added"));
    EXPECT_EQ(readAll(backup + QStringLiteral("/lib/a.txt")), QByteArray("old a"));
    EXPECT_EQ(ok.backedUp, QStringList{QStringLiteral("lib/a.txt")});
    EXPECT_TRUE(QFileInfo::exists(package));

    // A second run into the same backup folder would overwrite a backup: refused, nothing changed.
    writeFile(install + QStringLiteral("/lib/a.txt"), "newer a");
    const InstallResult reuse = installPackage(package, install, backup);
    EXPECT_FALSE(reuse.ok);
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/a.txt")), QByteArray("newer a"));
    EXPECT_EQ(readAll(backup + QStringLiteral("/lib/a.txt")), QByteArray("old a"));

    // A folder in the way of the last file: everything before it is restored.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    writeFile(blocked + QStringLiteral("/lib/a.txt"), "old a");
    writeFile(blocked + QStringLiteral("/lib/new.txt/inside"), "x");
    const InstallResult half = installPackage(package, blocked, makeBackupFolder(blocked, {1, 10, 4}, 1250, when));
    EXPECT_FALSE(half.ok);
    EXPECT_FALSE(half.error.isEmpty());
    EXPECT_EQ(readAll(blocked + QStringLiteral("/lib/a.txt")), QByteArray("old a"));
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/lib/new.txt")).isDir());
    for (const QString& tree : {install, blocked})
        EXPECT_TRUE(QDir(tree).entryList({QStringLiteral(".cxzn-staging*")}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // A truncated package installs nothing.
    const QString cut = dir.filePath(QStringLiteral("cut.zip"));
    writeFile(cut, readAll(package).left(int(size / 2)));
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    writeFile(fresh + QStringLiteral("/lib/a.txt"), "old a");
    EXPECT_FALSE(installPackage(cut, fresh, makeBackupFolder(fresh, {1, 10, 4}, 1, when)).ok);
    EXPECT_EQ(readAll(fresh + QStringLiteral("/lib/a.txt")), QByteArray("old a"));
    EXPECT_FALSE(QFileInfo::exists(fresh + QStringLiteral("/lib/new.txt")));
}

} // namespace
