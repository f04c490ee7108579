/*
 * Checks reading, writing and installing update packages on real files in temporary folders.
 * Python's zipfile builds or reads most of the archives, so the zip class is measured against a
 * second implementation and not only against itself. The installer tests follow one path: make a
 * package, make a backup folder, run installPackage on an install tree, then compare file contents
 * in the tree and in the backup. Failing cases matter as much as passing ones: they check the
 * returned error or status and that the target was left or put back as it was. Tests that need
 * python skip themselves where it is absent.
 */
#include "tests/updater/zip_test_support.h"
#include "tests/support/python_reference.h"
#include "tests/updater/update_test_helpers.h"
#include "updater/package_install.h"
#include "updater/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {


// A round trip in both directions. The files that the first half extracts are the input of the
// writer in the second half, so a wrong content or modification time from extraction would also
// show up in python's final report.
TEST(UpdaterZip, ReadsPythonArchivesAndWritesArchivesPythonReads)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
    // The list alternates entry name and content. The folder "a/" counts as an entry of its own,
    // which is why both listFiles and extractAll report 3 although there are only two files.
    pythonZip(archivePath, {QStringLiteral("a/"), QStringLiteral("<dir>"), QStringLiteral("a/b.txt"),
                            QStringLiteral("hello\nworld"), QStringLiteral("c.bin"), QString(5000, QLatin1Char('x'))});
    zip archive(archivePath);
    ASSERT_EQ(archive.open(zipModeDecompress), 0);
    EXPECT_EQ(archive.open(zipModeDecompress), 0); // twice in the same mode
    // An open archive is tied to its mode and name: switching to create mode and renaming are both
    // refused, and the refused rename leaves the old name in place. The same setter succeeds
    // further down, once close() has run.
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
    // Extraction restores the entry's time as local time, seconds included. Zip stores seconds in
    // steps of two, so an even value such as 8 survives exactly.
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/a/b.txt")).lastModified(),
              QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    archive.close();
    EXPECT_TRUE(archive.setArchiveName(archivePath));
    QStringList none;
    // On a closed archive listFiles reports -1, which differs from the 0 an empty archive would
    // suggest, and leaves the caller's list untouched.
    EXPECT_EQ(archive.listFiles(none), -1);
    EXPECT_TRUE(none.isEmpty());

    // Both a missing file and a file that is no zip fail already at open(), before any listing or
    // extraction.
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
    // Closed before python looks at the file: zipfile finds the entries through the directory at
    // the end of an archive, so the archive has to be complete on disk by then.
    writer.close();
    QString report;
    // testzip() returns None when no entry has a bad CRC. The script prints the date only down to
    // the minute, hence "5 6" at the end of each expected line; 11 is the length of
    // "hello\nworld", 5 + 1 + 5.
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

// Each archive holds a good entry first and the refused one second. An extractor that checked
// entries one at a time while writing would leave ok.txt behind, so an empty target shows that the
// whole list is checked before the first write.
TEST(UpdaterZip, RefusesUnsafeArchivesWritingNothing)
{
    SKIP_WITHOUT_PYTHON();
    struct Case { QString name, data, reason; };
    // The reason is a piece of text that lastError() must contain, so a refusal for some other
    // cause fails the test. The "twice" case reuses the name of the good first entry. The entries
    // given with \x01 are expected to be reported with \0 in their names.
    const Case unsafe[] = {{QStringLiteral("../x"), QStringLiteral("2"), QStringLiteral("(parent folder)")},
                           {QStringLiteral("/abs"), QStringLiteral("2"), QStringLiteral("(absolute name)")},
                           {QStringLiteral("a/../../x"), QStringLiteral("2"), QStringLiteral("(parent folder)")},
                           {QStringLiteral("link"), QStringLiteral("<link>"), QStringLiteral("(link)")},
                           {QStringLiteral("a\\x"), QStringLiteral("2"), QStringLiteral("(backslash in the name)")},
                           {QStringLiteral("ok.txt"), QStringLiteral("again"), QStringLiteral("twice")},
                           {QString(), QStringLiteral("2"), QStringLiteral("\"\" (empty name)")},
                           {QStringLiteral("."), QStringLiteral("2"), QStringLiteral("\".\" (empty name)")},
                           {QStringLiteral("a/."), QStringLiteral("2"), QStringLiteral("\"a/.\" (empty name)")},
                           // A name the system would end at its NUL byte.
                           {QStringLiteral("\x01"), QStringLiteral("2"), QStringLiteral("\"\\0\" (empty name)")},
                           {QStringLiteral("a\x01" "b"), QStringLiteral("2"), QStringLiteral("\"a\\0b\" (NUL character in the name)")},
                           {QStringLiteral("b.bin"), QStringLiteral("<bzip2>two"),
                            QStringLiteral("\"b.bin\" in the package is compressed with bzip2 (method 12), which is not supported")},
                           {QStringLiteral("l.bin"), QStringLiteral("<lzma>two"),
                            QStringLiteral("\"l.bin\" in the package is compressed with LZMA (method 14), which is not supported")},
                           {QStringLiteral("e.bin"), QStringLiteral("<encrypted>two"),
                            QStringLiteral("\"e.bin\" in the package is encrypted, which is not supported")}};
    for (const Case& c : unsafe) {
        QTemporaryDir dir;
        const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
        pythonZip(archivePath, {QStringLiteral("ok.txt"), QStringLiteral("1"), c.name, c.data});
        // Two levels deep, so that a name climbing out of the target still lands inside the
        // temporary folder, where it can be seen. Both "../x" and "a/../../x" would resolve to
        // deep/x; the check on x covers one level more.
        const QString out = dir.filePath(QStringLiteral("deep/out"));
        QDir().mkpath(out);
        zip archive(archivePath);
        // Opening succeeds even for these archives, compression methods and encryption included;
        // the refusal comes from extractAll.
        ASSERT_EQ(archive.open(zipModeDecompress), 0);
        EXPECT_EQ(archive.extractAll(out), -1) << c.name.toStdString();
        EXPECT_TRUE(archive.lastError().contains(c.reason)) << archive.lastError().toStdString();
        EXPECT_TRUE(QDir(out).isEmpty()) << c.name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("deep/x"))));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
    }
}

// Modes go through a filter: 4755 loses its set-user-id bit and becomes 0755, 777 loses the write
// bits of group and others and also becomes 0755, and 644 passes unchanged.
TEST(UpdaterZip, KeepsEntryModesWithoutSetIdOrForeignWriteBits)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
    pythonZip(archivePath, {QStringLiteral("prog"), QStringLiteral("<mode:4755>#!/bin/sh"), QStringLiteral("data"),
                            QStringLiteral("<mode:644>d"), QStringLiteral("wide"), QStringLiteral("<mode:777>w"),
                            QStringLiteral("plain"), QStringLiteral("no mode")});
    zip archive(archivePath);
    ASSERT_EQ(archive.open(zipModeDecompress), 0);
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_EQ(archive.extractAll(out), 4) << archive.lastError().toStdString();
    // Uses stat() because QFile::permissions has no flags for the set-id bits. The mask 07777
    // drops the file type but keeps those bits, so a surviving 04000 would be noticed. If stat()
    // fails, the zeroed struct gives mode 0 and the expectation records the failure.
    const auto mode = [&](const char* name) {
        struct stat st{};
        EXPECT_EQ(::stat(QFile::encodeName(out + QLatin1Char('/') + QLatin1String(name)).constData(), &st), 0);
        return unsigned(st.st_mode) & 07777u;
    };
    EXPECT_EQ(mode("prog"), 0755u);
    EXPECT_EQ(mode("data"), 0644u);
    EXPECT_EQ(mode("wide"), 0755u);
    // Without a recorded mode only the absence of execute bits is required; the exact read and
    // write bits are left open.
    EXPECT_EQ(mode("plain") & 0111u, 0u);
    EXPECT_EQ(readAll(out + QStringLiteral("/prog")), QByteArray("#!/bin/sh"));
}

// Sizes above the 32-bit fields go to a 64-bit extra field; python writes one
// for every entry over its limit, lowered here so that small entries carry it.
// An entry whose offset is there too is refused with the reason.
TEST(UpdaterZip, ReadsSizesFromThe64BitExtraField)
{
    SKIP_WITHOUT_PYTHON();
    QByteArray expected;
    // Builds the same bytes as python's bytes(range(256)) * 40: 40 * 256 = 10240, with each byte
    // value present.
    for (int i = 0; i < 40; ++i)
        for (int b = 0; b < 256; ++b)
            expected.append(char(b));
    for (const bool entryBeyond : {false, true}) {
        QTemporaryDir dir;
        const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
        QString report;
        // With the limit at 1000, the sizes 10240 and 3000 go to the extra field. The repeating
        // pattern of d.bin deflates to well under 1000 bytes, so s.bin still starts below the
        // limit and keeps a plain offset. The optional t.txt starts after the 3000 stored bytes of
        // s.bin, so its offset moves to the extra field although it is only 4 bytes long.
        ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, zipfile
zipfile.ZIP64_LIMIT = 1000
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('d.bin', (2021, 3, 4, 5, 6, 8)), bytes(range(256)) * 40, zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo('s.bin', (2021, 3, 4, 5, 6, 8)), b'y' * 3000, zipfile.ZIP_STORED)
    if sys.argv[2] == '1':
        z.writestr(zipfile.ZipInfo('t.txt', (2021, 3, 4, 5, 6, 8)), b'tail', zipfile.ZIP_STORED)
)"),
                              report, {archivePath, entryBeyond ? QStringLiteral("1") : QStringLiteral("0")}))
            << report.toStdString();
        zip archive(archivePath);
        ASSERT_EQ(archive.open(zipModeDecompress), 0);
        const QString out = dir.filePath(QStringLiteral("out"));
        if (entryBeyond) {
            EXPECT_EQ(archive.extractAll(out), -1);
            EXPECT_TRUE(archive.lastError().contains(QStringLiteral("\"t.txt\" lies so far")))
                << archive.lastError().toStdString();
            // The target folder was not created beforehand, so its absence shows that the refusal
            // came before anything was made on disk, including the two entries that could have
            // been read.
            EXPECT_FALSE(QFileInfo::exists(out));
            continue;
        }
        ASSERT_EQ(archive.extractAll(out), 2) << archive.lastError().toStdString();
        EXPECT_EQ(readAll(out + QStringLiteral("/d.bin")), expected);
        EXPECT_EQ(readAll(out + QStringLiteral("/s.bin")), QByteArray(3000, 'y'));
    }
}

// Gives the checksum as 64 lower-case hex digits, the form handed to verifyFileChecksum. The whole
// file is read into memory, which is fine for the small packages here.
QString sha256Of(const QString& path)
{
    return QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex());
}

// The steps build on each other: the package and the backup folder of the successful install are
// used again for the refused second run, and the package again for the blocked and the truncated
// install.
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
    // Size and checksum are tested separately: first a size that is one too small with the right
    // checksum, then the right size with a checksum of correct length but wrong value. Either
    // mismatch alone is enough to fail.
    EXPECT_FALSE(verifyFileChecksum(package, size - 1, sha256Of(package), error));
    EXPECT_FALSE(verifyFileChecksum(package, size, QString(64, QLatin1Char('0')), error));

    // A fixed time makes the backup name predictable and forces the clash that follows: two calls
    // with equal arguments must still give two different folders.
    const QDateTime when(QDate(2026, 12, 18), QTime(9, 0, 0));
    const QString backup = makeBackupFolder(install, {1, 10, 4}, 1250, when);
    const QString second = makeBackupFolder(install, {1, 10, 4}, 1250, when);
    EXPECT_TRUE(backup.endsWith(QStringLiteral("Backup_CXZN_v1.10.4_b1250_20261218-090000")));
    EXPECT_NE(backup, second);
    // Both versions have the digits 1, 1, 1, 1 in a row, so a name that joined the parts without
    // separators would come out the same for 1.1.11 and 1.11.1.
    EXPECT_NE(makeBackupFolder(install, {1, 1, 11}, 1, when), makeBackupFolder(install, {1, 11, 1}, 1, when));

    const InstallResult ok = installPackage(package, install, backup);
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    // The count covers replaced and added files, here one of each, while backedUp lists only
    // lib/a.txt, the one that existed before.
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
    // Creating a file below lib/new.txt turns that path into a folder, which the package's file of
    // the same name can't replace. lib/a.txt comes earlier in the package.
    writeFile(blocked + QStringLiteral("/lib/new.txt/inside"), "x");
    const InstallResult half = installPackage(package, blocked, makeBackupFolder(blocked, {1, 10, 4}, 1250, when));
    EXPECT_FALSE(half.ok);
    EXPECT_FALSE(half.error.isEmpty());
    EXPECT_EQ(readAll(blocked + QStringLiteral("/lib/a.txt")), QByteArray("old a"));
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/lib/new.txt")).isDir());
    // Covers a tree with a successful install and one with a failed install: neither may keep a
    // staging folder. The name starts with a dot, so QDir::Hidden is needed or the check would
    // pass without seeing it.
    for (const QString& tree : {install, blocked})
        EXPECT_TRUE(QDir(tree).entryList({QStringLiteral(".cxzn-staging*")}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // A truncated package installs nothing.
    const QString cut = dir.filePath(QStringLiteral("cut.zip"));
    // The directory of a zip stands at its end, so the first half of the file lacks it and the
    // package can't be listed at all.
    writeFile(cut, readAll(package).left(int(size / 2)));
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    writeFile(fresh + QStringLiteral("/lib/a.txt"), "old a");
    EXPECT_FALSE(installPackage(cut, fresh, makeBackupFolder(fresh, {1, 10, 4}, 1, when)).ok);
    EXPECT_EQ(readAll(fresh + QStringLiteral("/lib/a.txt")), QByteArray("old a"));
    EXPECT_FALSE(QFileInfo::exists(fresh + QStringLiteral("/lib/new.txt")));
}

// A package that unpacks beyond its bounds is refused before anything is
// written; one whose recorded size is smaller than its data never writes
// more than the recorded size.
TEST(UpdaterInstall, RefusesPackagesThatUnpackBeyondTheirBounds)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("install"));
    writeFile(install + QStringLiteral("/lib/a.txt"), "old a");
    const QString bomb = dir.filePath(QStringLiteral("bomb.zip"));
    QString report;
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('lib/a.txt', b'new a')
    z.writestr('zeros.bin', bytes(8 << 20))
)"),
                          report, {bomb}))
        << report.toStdString();
    // Guards the numbers below: 50 times a package of less than 20000 bytes stays under 1,000,000
    // bytes, far less than the 8,388,608 zeros inside. If the package were much larger, the ratio
    // case would prove nothing.
    ASSERT_LT(QFileInfo(bomb).size(), 20000);
    // The content exceeds each of the three limits: the floor of 65,536 bytes, 50 times the
    // package size, and the total of 1,048,576 bytes.
    UnpackBounds small;
    small.floor = 64 * 1024;
    small.ratio = 50.0;
    small.total = 1 << 20;
    const QDateTime when(QDate(2026, 12, 18), QTime(9, 0, 0));
    struct Case { const char* what; UnpackBounds bounds; const char* reason; };
    // Only the entry limit differs from the defaults, and the defaults accept this package further
    // down, so the count of 2 against 1 is the sole cause of refusal.
    UnpackBounds fewEntries;
    fewEntries.entries = 1;
    const Case cases[] = {{"ratio", small, "unpacks to more than"}, {"entries", fewEntries, "2 entries"}};
    for (const Case& c : cases) {
        const QString backup = makeBackupFolder(install, {1, 10, 4}, 1250, when);
        const InstallResult r = installPackage(bomb, install, backup, c.bounds);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << r.error.toStdString();
        EXPECT_EQ(readAll(install + QStringLiteral("/lib/a.txt")), QByteArray("old a"));
        // Hidden entries are counted too, so a leftover staging folder would raise the number
        // above 2.
        EXPECT_EQ(QDir(install).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2) << c.what; // lib and the backup
        EXPECT_TRUE(QDir(backup).isEmpty());
        // Removed so that the next round again starts with lib alone and the count of 2 stays
        // valid.
        QDir(backup).removeRecursively();
    }
    // The default bounds let it through.
    const InstallResult fine = installPackage(bomb, install, makeBackupFolder(install, {1, 10, 4}, 1250, when));
    EXPECT_TRUE(fine.ok) << fine.error.toStdString();
    EXPECT_EQ(QFileInfo(install + QStringLiteral("/zeros.bin")).size(), qint64(8 << 20));

    // Recorded sizes of 1000 bytes over 100000 bytes of data: at most the recorded size is written.
    const QString liar = dir.filePath(QStringLiteral("liar.zip"));
    // Patches the uncompressed size in both places where the archive records it, the local header
    // at the start of the file and the directory entry at its end. The two agree with each other,
    // so the lie only shows once the data is unpacked.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, zipfile, struct
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('big.bin', b'q' * 100000)
d = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<I', d, 22, 1000)
c = d.find(b'PK\x01\x02')
struct.pack_into('<I', d, c + 24, 1000)
open(sys.argv[1], 'wb').write(d)
)"),
                          report, {liar}))
        << report.toStdString();
    zip archive(liar);
    ASSERT_EQ(archive.open(zipModeDecompress), 0);
    const QString out = dir.filePath(QStringLiteral("liar"));
    EXPECT_EQ(archive.extractAll(out), -1);
    EXPECT_TRUE(archive.lastError().contains(QStringLiteral("damaged"))) << archive.lastError().toStdString();
    // QFileInfo::size() gives 0 for a file that does not exist, so this holds whether the partial
    // file was removed or cut at the recorded size.
    EXPECT_LE(QFileInfo(out + QStringLiteral("/big.bin")).size(), 1000);
}

// Our own writer stores no permission bits: a file that replaces an
// executable one stays executable; a new one does not become executable.
TEST(UpdaterInstall, KeepsTheExecutableBitsOfAReplacedFile)
{
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("install"));
    writeFile(install + QStringLiteral("/CerebrixZn"), "#!/bin/sh\necho old\n");
    ASSERT_TRUE(QFile::setPermissions(install + QStringLiteral("/CerebrixZn"),
                                      QFile::permissions(install + QStringLiteral("/CerebrixZn")) |
                                          QFileDevice::ExeOwner | QFileDevice::ExeGroup));
    writeFile(dir.filePath(QStringLiteral("src/CerebrixZn")), "#!/bin/sh\necho new\n");
    writeFile(dir.filePath(QStringLiteral("src/notes.txt")), "notes");
    const QString package = dir.filePath(QStringLiteral("p.zip"));
    zip writer(package);
    ASSERT_EQ(writer.open(zipModeCreate), 0);
    ASSERT_EQ(writer.addFile(dir.filePath(QStringLiteral("src/CerebrixZn")), QStringLiteral("CerebrixZn")), 0);
    ASSERT_EQ(writer.addFile(dir.filePath(QStringLiteral("src/notes.txt")), QStringLiteral("notes.txt")), 0);
    writer.close();
    const InstallResult r = installPackage(package, install, makeBackupFolder(install, {1, 10, 4}, 1, QDateTime()));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), QByteArray("#!/bin/sh\necho new\n"));
    const QFileDevice::Permissions p = QFile::permissions(install + QStringLiteral("/CerebrixZn"));
    EXPECT_TRUE(p & QFileDevice::ExeOwner);
    EXPECT_TRUE(p & QFileDevice::ExeGroup);
    EXPECT_FALSE(QFile::permissions(install + QStringLiteral("/notes.txt")) & QFileDevice::ExeOwner);
}

// Two packages of one update carry the same file: the later one wins and
// the backup holds the file as it was before the update; undoing both puts
// it back. A failed install removes the folders it made.
TEST(UpdaterInstall, SameFileInTwoPackagesAndFoldersOfAFailedInstall)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("install"));
    writeFile(install + QStringLiteral("/lib/a.txt"), "old a");
    const QString first = dir.filePath(QStringLiteral("first.zip"));
    const QString second = dir.filePath(QStringLiteral("second.zip"));
    pythonZip(first, {QStringLiteral("lib/a.txt"), QStringLiteral("first a"), QStringLiteral("new/n.txt"),
                      QStringLiteral("first n")});
    pythonZip(second, {QStringLiteral("lib/a.txt"), QStringLiteral("second a"), QStringLiteral("new/n.txt"),
                       QStringLiteral("second n")});
    const QString backup = makeBackupFolder(install, {1, 10, 4}, 1250, QDateTime());
    InstallLedger ledger;
    const InstallResult one = installPackage(first, install, backup, UnpackBounds(), &ledger);
    ASSERT_TRUE(one.ok) << one.error.toStdString();
    const InstallResult two = installPackage(second, install, backup, UnpackBounds(), &ledger);
    ASSERT_TRUE(two.ok) << two.error.toStdString();
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/a.txt")), QByteArray("second a"));
    EXPECT_EQ(readAll(install + QStringLiteral("/new/n.txt")), QByteArray("second n"));
    EXPECT_EQ(readAll(backup + QStringLiteral("/lib/a.txt")), QByteArray("old a"));
    // new/n.txt did not exist before the update, so it gets no backup, even though the second
    // package replaced the copy from the first.
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/new/n.txt")));
    // Undone in reverse order, the later install first. Afterwards lib/a.txt has its content from
    // before the update, not "first a", and the folder new/ that the update created is gone.
    EXPECT_TRUE(undoInstall(two));
    EXPECT_TRUE(undoInstall(one));
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/a.txt")), QByteArray("old a"));
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/new")));

    // A package that adds deep/er/x.txt and then meets a folder in its way leaves no folder behind.
    const QString blocked = dir.filePath(QStringLiteral("blocked.zip"));
    pythonZip(blocked, {QStringLiteral("deep/er/x.txt"), QStringLiteral("x"), QStringLiteral("lib/z.txt"),
                        QStringLiteral("z")});
    // Puts a folder where lib/z.txt should go, inside a separate install root "sub". The package
    // lists deep/er/x.txt first, so both deep and deep/er have to be cleaned up when the install
    // fails.
    writeFile(install + QStringLiteral("/sub/lib/z.txt/inside"), "x");
    const InstallResult failed2 = installPackage(blocked, install + QStringLiteral("/sub"), backup);
    EXPECT_FALSE(failed2.ok);
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/sub/deep")));
    // The pattern is wider than the staging one used earlier: no hidden entry beginning with
    // .cxzn- may remain in the root after the failure.
    EXPECT_TRUE(QDir(install + QStringLiteral("/sub")).entryList({QStringLiteral(".cxzn-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

} // namespace
