/*
 * Pins down the exact bytes that the binary writer produces in both byte orders and reads them
 * back through the matching reader. It also covers how the reader behaves once data runs out, and
 * the two ways of saving a file so that a failure leaves the old contents in place. The stream
 * tests work on a memory buffer that is written, closed and opened again for reading; the file
 * tests use a temporary folder and count what is left in it.
 */
#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

TEST(BinaryStream, WritesLittleEndianSinglePrecisionAndZeroEndedStrings)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    BinaryWriter out(&buffer);
    out.write(qint16(0x0102));
    out.write(1.5f);
    out.writeZString(QStringLiteral("ab\u00e9"));
    const std::vector<qint32> ints{1, -2};
    out.writeArray(ints.data(), 2);
    ASSERT_TRUE(out.ok());
    // Grouped by write: the 16-bit value with its low byte first, 1.5f (0x3fc00000) reversed, the
    // text with one byte e9 for the accented letter and a closing zero, then 1 and -2 in four
    // bytes each.
    const QByteArray expected = QByteArray::fromHex("0201" "0000c03f" "6162e900" "01000000" "feffffff");
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    // The buffer has to be closed before it can be opened in the other mode; reading then starts
    // at the first byte.
    buffer.close();
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    BinaryReader in(&buffer);
    qint16 s = 0;
    float f = 0;
    QString text;
    std::vector<qint32> back(2);
    // The stream carries no type marks, so the reads must follow the order of the writes. The
    // chain stops at the first one that fails.
    EXPECT_TRUE(in.read(s) && in.read(f) && in.readZString(text) && in.readArray(back.data(), 2));
    EXPECT_EQ(s, 0x0102);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(text, QStringLiteral("ab\u00e9"));
    EXPECT_EQ(back, ints);
    EXPECT_TRUE(in.atEnd());
}

TEST(BinaryStream, ShortDataMarksTheReaderTruncated)
{
    // Three bytes satisfy the 16-bit read and leave one, too few for the 32-bit read.
    QByteArray bytes = QByteArray::fromHex("010203");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    BinaryReader in(&buffer);
    qint16 a = 0;
    qint32 b = 0;
    EXPECT_TRUE(in.read(a));
    EXPECT_FALSE(in.read(b));
    EXPECT_FALSE(in.ok());
    EXPECT_FALSE(in.read(a));  // stays failed

    // The data ends without a zero byte, so the string never finishes and the read has to fail.
    QByteArray unterminated("abc");
    QBuffer b2(&unterminated);
    ASSERT_TRUE(b2.open(QIODevice::ReadOnly));
    BinaryReader in2(&b2);
    QString s;
    EXPECT_FALSE(in2.readZString(s));
}

TEST(SafeWrite, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.bin"));
    QString why;
    ASSERT_TRUE(saveBytesSafely(path, QByteArray("old"), why)) << why.toStdString();
    // The callback writes some data and then reports failure. Its reason must reach why, and the
    // partial data must not reach the file.
    const bool ok = saveFileSafely(
        path,
        [](QIODevice& d, QString& w) {
            d.write("partial");
            w = QStringLiteral("stopped half way");
            return false;
        },
        why);
    EXPECT_FALSE(ok);
    EXPECT_EQ(why, QStringLiteral("stopped half way"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // One entry means that the abandoned write left no second file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(SafeWrite, UnwritableFolderIsReported)
{
    QString why;
    EXPECT_FALSE(saveBytesSafely(QStringLiteral("/nonexistent-folder/x.bin"), QByteArray("x"), why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(BinaryStream, BigEndianModeWritesAndReadsMostSignificantByteFirst)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    BinaryWriter out(&buffer, StreamByteOrder::BigEndian);
    out.write(qint16(0x0102));
    out.write(1.5f);
    out.write(-2.0);
    const std::vector<qint32> ints{1, -2};
    out.writeArray(ints.data(), 2);
    ASSERT_TRUE(out.ok());
    // Most significant byte first, the numbers read as usual: 1.5f is 3fc00000, -2.0 is
    // c000000000000000 and -2 is fffffffe.
    EXPECT_EQ(bytes.toHex(), QByteArray("0102" "3fc00000" "c000000000000000" "00000001" "fffffffe"));

    buffer.close();
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    BinaryReader in(&buffer, StreamByteOrder::BigEndian);
    EXPECT_EQ(in.byteOrder(), StreamByteOrder::BigEndian);
    qint16 s = 0;
    float f = 0;
    double d = 0;
    std::vector<qint32> back(2);
    EXPECT_TRUE(in.read(s) && in.read(f) && in.read(d) && in.readArray(back.data(), 2));
    EXPECT_EQ(s, 0x0102);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.0);
    EXPECT_EQ(back, ints);

    // seek: inside the data works, past its end fails and marks the reader.
    EXPECT_TRUE(in.seek(2));
    EXPECT_TRUE(in.read(f));
    EXPECT_EQ(f, 1.5f);
    // The data is 2 + 4 + 8 + 8 = 22 bytes long, so this asks for offset 23.
    EXPECT_FALSE(in.seek(bytes.size() + 1));
    EXPECT_FALSE(in.ok());
}

TEST(SafeWrite, RenamedWriteReplacesTheFileOrKeepsTheOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slice.dcm"));
    QString why;
    ASSERT_TRUE(saveBytesByRename(path, QByteArray("old"), why)) << why.toStdString();
    // The second save meets an existing file. QFile::rename does not overwrite, so replacing the
    // target deserves its own check.
    ASSERT_TRUE(saveBytesByRename(path, QByteArray("newer"), why)) << why.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("newer"));
    f.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);   // no temporary file left
    EXPECT_FALSE(saveBytesByRename(QStringLiteral("/nonexistent-folder/x.bin"), QByteArray("x"), why));
    // The message has to name the place that could not be written.
    EXPECT_TRUE(why.contains(QLatin1String("nonexistent-folder")));
}
