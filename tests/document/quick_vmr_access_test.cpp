/*
 * Writes tiny VMR files word by word into a temporary folder and runs the dimension reader, the
 * voxel reader and the writer over them. The reads follow the order a caller needs: the dimensions
 * come first, because they size the buffer that the voxel read fills. A RecordingFeedback that is
 * alive during each call collects the message boxes, so a test can demand silence on success and a
 * given kind and text on failure.
 */
#include "document/vmr_file.h"

#include "foundation/recording_feedback.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A file of the given little-endian 16-bit head words followed by `voxels` bytes 0, 1, 2, ...
QString writeHead(const QTemporaryDir& dir, const QString& name, const std::vector<qint16>& words, int voxels)
{
    // The low byte goes first, so 256 is stored as 00 01 and 11 as 0b 00.
    QByteArray bytes;
    for (qint16 w : words) {
        bytes.append(char(w & 0xff));
        bytes.append(char((w >> 8) & 0xff));
    }
    // The bytes count up from 0, so the last one is voxels - 1. The largest file here has 256
    // voxels and ends in 255, just before the value would wrap.
    for (int i = 0; i < voxels; ++i)
        bytes.append(char(i));
    const QString path = dir.filePath(name);
    QFile f(path);
    // A short write counts as a failure too, and the empty path it gives stops the first test at
    // its ASSERT. On success the QFile closes as it leaves scope, which flushes the bytes before a
    // reader opens the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

}  // namespace

// The first 16-bit word tells the head form: 2 and 3 are versions, 4 to 10
// newer versions, 0 a cross-correlation map with its resolution, and anything
// else is already dimX of a first-version file.
TEST(QuickVmrAccess, HeadWordPicksTheForm)
{
    struct Case
    {
        std::vector<qint16> words;
        int dims[3];
    };
    // In {2, 3, 4, 2} the 2 is a version and the sizes are 3 x 4 x 2, 24 voxels ending in byte 23.
    // In {0, 2, 6, 2, 1} two words precede the sizes. 11 and 1 lie just outside the special
    // values.
    const Case cases[] = {
        {{256, 1, 1}, {256, 1, 1}},
        {{11, 2, 3}, {11, 2, 3}},
        {{1, 4, 2}, {1, 4, 2}},
        {{2, 3, 4, 2}, {3, 4, 2}},
        {{3, 5, 1, 2}, {5, 1, 2}},
        {{0, 2, 6, 2, 1}, {6, 2, 1}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        RecordingFeedback rec;
        const int voxels = c.dims[0] * c.dims[1] * c.dims[2];
        const QString path = writeHead(dir, QStringLiteral("head.vmr"), c.words, voxels);
        ASSERT_FALSE(path.isEmpty());
        int dx = -1, dy = -1, dz = -1;
        ASSERT_TRUE(gGetDimsVMR(path, dx, dy, dz)) << c.words[0];
        EXPECT_EQ(std::vector<int>({dx, dy, dz}), std::vector<int>(c.dims, c.dims + 3)) << c.words[0];
        // The filler 0xee is 238, which is no case's last voxel, so a read that stops short shows
        // up. A head taken one word too long or too short would move the last byte as well.
        std::vector<unsigned char> data(size_t(voxels), 0xee);
        ASSERT_TRUE(gReadVMR(path, dx, dy, dz, data.data(), false)) << c.words[0];
        EXPECT_EQ(data.back(), static_cast<unsigned char>(voxels - 1)) << c.words[0];
        EXPECT_TRUE(rec.messages.empty()) << c.words[0];
    }
}

TEST(QuickVmrAccess, NewerVersionsAreRefusedWithTheUpgradeMessage)
{
    QTemporaryDir dir;
    // 4 and 10 are the two ends of the refused range.
    for (qint16 w : {4, 5, 10}) {
        RecordingFeedback rec;
        const QString path = writeHead(dir, QStringLiteral("new.vmr"), {w, 2, 2, 2}, 8);
        int dx = 7, dy = 7, dz = 7;
        EXPECT_FALSE(gGetDimsVMR(path, dx, dy, dz)) << w;
        ASSERT_EQ(rec.messages.size(), 1u) << w;
        EXPECT_EQ(rec.messages[0].kind, MessageKind::Info);
        EXPECT_EQ(rec.messages[0].title, QStringLiteral("Cerebrix ZN"));
        EXPECT_EQ(rec.messages[0].text,
                  QStringLiteral("ERROR: Can not read this VMR file, it appears to be saved by a more recent program "
                                 "version. Please upgrade Cerebrix ZN"));
    }
}

TEST(QuickVmrAccess, SaveWritesTheFirstFormAndFailuresAreReported)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    const std::vector<unsigned char> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const QString path = dir.filePath(QStringLiteral("bare.vmr"));
    ASSERT_TRUE(gSaveVMR(path, 12, 1, 1, data.data()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The head is 12, 1, 1 as three words with no version before them. The length 6 is needed
    // because the literal contains zero bytes, at which QByteArray would otherwise stop.
    EXPECT_EQ(f.readAll(), QByteArray("\x0c\x00\x01\x00\x01\x00", 6) +
                               QByteArray(reinterpret_cast<const char*>(data.data()), 12));
    f.close();
    EXPECT_TRUE(rec.messages.empty());

    EXPECT_FALSE(gSaveVMR(dir.filePath(QStringLiteral("no/such/folder/x.vmr")), 12, 1, 1, data.data()));
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages[0].kind, MessageKind::Warning);
    // The box says why below its text.
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("ERROR: Can not open .VMR file for saving !\n\n")))
        << rec.messages[0].text.toStdString();

    // Without this the messages of the failed save would be counted with the one from the read.
    rec.clear();
    int dx = 0, dy = 0, dz = 0;
    EXPECT_FALSE(gGetDimsVMR(dir.filePath(QStringLiteral("missing.vmr")), dx, dy, dz));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("ERROR: Can not open specified VMR file !"));
}
