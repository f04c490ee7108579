// The zip wrapper's entry-level half: one entry extracted, the entry device
// read by name and line by line, entries written through the device, and the
// iterator ends. Archives come from python's zipfile and are checked by it.
#include "tests/updater/zip_test_support.h"
#include "tests/support/python_reference.h"
#include "tests/updater/update_test_helpers.h"
#include "updater/zip_archive.h"
#include "updater/zip_device.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {


// Name and data alternate, as pythonZip expects. The order matters, since the tests rely on "a/"
// being the first entry, and the 25000 bytes of c.bin fill the 1000-byte buffer of the extraction
// test 25 times.
const QStringList kEntries{QStringLiteral("a/"),      QStringLiteral("<dir>"),
                           QStringLiteral("a/b.txt"), QStringLiteral("ab\ncd"),
                           QStringLiteral("c.bin"),   QString(25000, QLatin1Char('x'))};

}  // namespace

TEST(ZipEntries, ExtractFileWritesOneEntryUnderItsOwnOrAGivenName)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
    pythonZip(archivePath, kEntries);
    zip archive(archivePath, 1000);   // a buffer smaller than an entry: several chunks

    // Extraction before open must report -1 and not touch an unopened archive.
    EXPECT_EQ(archive.extractFile(dir.filePath("x")), -1) << "not open";
    ASSERT_EQ(archive.open(zipModeDecompress), 0);
    const QString out = dir.filePath(QStringLiteral("out"));

    // The first entry is the folder entry: nothing is written for it.
    zipDevice* device = archive.device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->fileName(), QStringLiteral("a/"));
    // Skipping the folder entry counts as success, so a caller looping over entries need not treat
    // it specially.
    EXPECT_EQ(archive.extractFile(out), 0);
    EXPECT_FALSE(QFileInfo::exists(out + "/a"));

    // By name: its own name below the destination, its folders made, its date kept.
    ASSERT_NE(archive.device(QStringLiteral("a/b.txt")), nullptr);
    // extractFile takes no entry name for the source: it works on the entry that the last
    // device(name) call selected.
    EXPECT_EQ(archive.extractFile(out), 0);
    EXPECT_EQ(readAll(out + "/a/b.txt"), QByteArray("ab\ncd"));
    // The date is the one pythonZip gives its entries. Zip times have no zone and a step of two
    // seconds, so the even 8 seconds survive exactly and the comparison is in local time.
    EXPECT_EQ(QFileInfo(out + "/a/b.txt").lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));

    // Under another name; an existing file is replaced whole.
    writeFile(out + "/renamed.bin", QByteArray(40000, 'y'));
    ASSERT_NE(archive.device(QStringLiteral("c.bin")), nullptr);
    EXPECT_EQ(archive.extractFile(out, QStringLiteral("renamed.bin")), 0);
    EXPECT_EQ(readAll(out + "/renamed.bin"), QByteArray(25000, 'x'));

    // Names are case-sensitive; a missing entry gives no device.
    EXPECT_EQ(archive.device(QStringLiteral("C.BIN")), nullptr);
    EXPECT_EQ(archive.device(QStringLiteral("missing")), nullptr);
    archive.close();
    // Closing takes the device away, so callers must ask for it again after the next open.
    EXPECT_EQ(archive.device(), nullptr);
    EXPECT_EQ(archive.extractFile(out), -1);
}

TEST(ZipEntries, ExtractFileRefusesAnEntryNameThatLeavesTheDestination)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
    pythonZip(archivePath, {QStringLiteral("../escape.txt"), QStringLiteral("1")});
    // From deep/out the entry would land in deep/escape.txt, still inside the temporary folder, so
    // even a failing run writes nothing outside it.
    const QString out = dir.filePath(QStringLiteral("deep/out"));
    QDir().mkpath(out);
    zip archive(archivePath);
    ASSERT_EQ(archive.open(zipModeDecompress), 0);
    EXPECT_EQ(archive.extractFile(out), -1);
    EXPECT_FALSE(archive.lastError().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("deep/escape.txt"))));
}

TEST(ZipEntries, TheDeviceReadsAnEntryAndLinesOfIt)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
    pythonZip(archivePath, kEntries);
    zip archive(archivePath);
    ASSERT_EQ(archive.open(zipModeDecompress), 0);

    zipDevice* device = archive.device(QStringLiteral("a/b.txt"));
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isSequential());
    // Text mode is refused, and the failed attempt must not stop the binary open that follows.
    EXPECT_FALSE(device->open(QIODevice::ReadOnly | QIODevice::Text));
    ASSERT_TRUE(device->open(QIODevice::ReadOnly));
    EXPECT_EQ(device->size(), 5);
    char line[10];
    // The count includes the newline but not the terminating NUL, so "ab\n" gives 3; the next
    // check compares 4 bytes to cover the NUL as well.
    EXPECT_EQ(device->readLine(line, 10), 3);
    EXPECT_EQ(QByteArray(line, 4), QByteArray("ab\n\0", 4));
    EXPECT_EQ(device->pos(), 3);
    EXPECT_EQ(device->getChar(), 'c');
    // getChar has used up the 'c', leaving "d". This line ends with the data, without a newline,
    // and still counts as a line of length 1.
    EXPECT_EQ(device->readLine(line, 10), 1);
    EXPECT_EQ(QByteArray(line), QByteArray("d"));
    // At the end getChar gives -1, which no byte value can equal.
    EXPECT_EQ(device->getChar(), -1);
    EXPECT_TRUE(device->atEnd());
    device->close();

    // A whole entry through the device's ordinary reading.
    device = archive.device(QStringLiteral("c.bin"));
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->open(QIODevice::ReadOnly));
    EXPECT_EQ(device->readAll(), QByteArray(25000, 'x'));
}

TEST(ZipEntries, EntriesWrittenThroughTheDeviceReadBackInPython)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("ours.zip"));
    const QString source = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(source, "one\ntwo\n");
    zip archive(archivePath);
    ASSERT_EQ(archive.open(zipModeCreate), 0);
    zipDevice* device = archive.device();
    ASSERT_NE(device, nullptr);
    // Opening for writing needs an entry name first, so setEntryName has to come before open.
    EXPECT_FALSE(device->open(zipModeCreate)) << "no entry name yet";
    device->setEntryName(source);
    ASSERT_TRUE(device->open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(device->write("one\n"), 4);
    EXPECT_EQ(device->putChar('t'), 't');
    EXPECT_EQ(device->write("wo\n"), 3);
    // The three writes of 4, 1 and 3 bytes add up to 8, so putChar moves the position too.
    EXPECT_EQ(device->pos(), 8);
    // The entry is finished before the archive, whose directory follows the entries and records
    // their sizes and checksums.
    device->close();
    archive.close();

    QString report;
    // Python prints one line for each entry and then the checksum of the source file, so exactly
    // two lines also prove that the archive holds a single entry. Only the end of the entry name
    // is compared, which leaves open how much of the source path is stored.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    data = z.read(i)
    print(i.filename.endswith('notes.txt'), data == b'one\ntwo\n', i.CRC == zlib.crc32(data))
print(zlib.crc32(open(sys.argv[2], 'rb').read()))
)"),
                          report, {archivePath, source}))
        << report.toStdString();
    const QStringList lines = report.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << report.toStdString();
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("True True True"));
    // The CRC of a file, as zlib computes it; of no data for a missing file.
    EXPECT_EQ(QString::number(zipDevice::calcCRC(source)), lines[1].trimmed());
    // Zero is also the CRC-32 of empty input, so the result alone cannot tell a missing file from
    // an empty one.
    EXPECT_EQ(zipDevice::calcCRC(dir.filePath(QStringLiteral("missing"))), 0UL);
}

TEST(ZipEntries, BeginTakesTheFirstEntryAndEndIsEmpty)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("p.zip"));
    pythonZip(archivePath, kEntries);
    zip archive(archivePath);
    // Before open there is no entry to stand on, so begin looks just like end: an empty entry
    // name.
    EXPECT_TRUE(archive.begin().entryName.isEmpty()) << "closed";
    ASSERT_EQ(archive.open(zipModeDecompress), 0);
    const zipIterator first = archive.begin();
    EXPECT_EQ(first.archive, &archive);
    EXPECT_EQ(first.entryName, QStringLiteral("a/"));
    const zipIterator end = archive.end();
    // The end iterator still points at its archive; only the empty name marks it, so a loop has to
    // test the name and not the pointer.
    EXPECT_EQ(end.archive, &archive);
    EXPECT_TRUE(end.entryName.isEmpty());
}
