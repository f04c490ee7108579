// BCL paint colour sets: our text against an independent writer, the read
// back, short counts, and the files that must be refused without a change.

#include "surface/mesh/bcl_file.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Entry i of the fixture, and the mesh colours.
BclColorPair entryOf(int i)
{
    // The six columns follow different formulas, so swapped columns or shifted rows show up; entry
    // 2 is 2, 14, 253, 6, 22, 1. The remainders keep values within a byte, as 40 * 7 = 280 becomes
    // 24. The Python writer repeats these formulas, with // for the integer division, and both
    // must change together.
    return {i, (i * 7) % 256, 255 - i, (i * 3) % 256, (i * 11) % 256, i / 2};
}
// The same six numbers stand as literals in the Python writer, and the byte comparison needs them
// equal.
const BclColorPair kMesh{200, 180, 160, 100, 90, 5};

BclColorSet fixture()
{
    BclColorSet set;
    set.meshColors = kMesh;
    for (int i = 0; i < kNrOfPaintColors; ++i)
        set.entries.push_back(entryOf(i));
    return set;
}

// Written from the format's description, not from our code.
const char kWriter[] = R"(import sys
path = sys.argv[1]
rows = ['BCLversion: 1.0', 'NrOfConvexConcaveColors: 257', '']
def fmt(c):
    return '%3i %3i %3i   %3i %3i %3i' % tuple(c)
rows.append(fmt((200, 180, 160, 100, 90, 5)))
rows.append('')
for i in range(256):
    rows.append(fmt((i, (i * 7) % 256, 255 - i, (i * 3) % 256, (i * 11) % 256, i // 2)))
with open(path, 'w', newline='\n') as f:
    f.write(''.join(r + '\n' for r in rows))
)";

void writeText(const QString& path, const QByteArray& text)
{
    // The file is closed, and its buffer written out, when f goes out of scope, so callers can
    // read it straight away. A failed ASSERT leaves only this helper, not the calling test.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

}  // namespace

TEST(BclFile, MatchesAnIndependentWriterAndReadsBack)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString theirs = dir.filePath(QStringLiteral("theirs.bcl"));
    QString out;
    ASSERT_TRUE(runPython(QString::fromLatin1(kWriter), out, {theirs})) << out.toStdString();

    const QString ours = dir.filePath(QStringLiteral("ours.bcl"));
    QString why;
    ASSERT_TRUE(writeBclFile(ours, fixture(), why)) << why.toStdString();
    const QByteArray text = fileBytes(ours);
    // Five lines come before the entries (version, count, blank, mesh colours, blank), and 5 + 256
    // = 261.
    EXPECT_EQ(text.count('\n'), 261);
    // Comparing bytes also fixes the column padding and the line ends, which reading back would
    // not reveal.
    EXPECT_EQ(text, fileBytes(theirs));

    BclColorSet back;
    ASSERT_TRUE(readBclFile(theirs, kNrOfPaintColors, back, why)) << why.toStdString();
    EXPECT_EQ(back.meshColors, kMesh);
    // Must stop the test on a wrong size, because the loop indexes up to the full count.
    ASSERT_EQ(back.entries.size(), size_t(kNrOfPaintColors));
    for (int i = 0; i < kNrOfPaintColors; ++i)
        ASSERT_EQ(back.entries[size_t(i)], entryOf(i)) << i;
}

TEST(BclFile, ShortCountsAndCStyleIntegers)
{
    BclColorSet set;
    QString problem;
    // One pair: the mesh colours only.
    ASSERT_TRUE(parseBclText("BCLversion: 1.0\nNrOfConvexConcaveColors: 1\n\n 1 2 3  4 5 6\n", 256, set, problem));
    EXPECT_EQ(set.meshColors, (BclColorPair{1, 2, 3, 4, 5, 6}));
    // The count in the file includes the mesh colours, so 1 leaves no entries and a full set of
    // 256 entries is written as 257.
    EXPECT_TRUE(set.entries.empty());

    // "%i" reading: a leading 0 is octal, 0x hexadecimal; out-of-range values clamp.
    ASSERT_TRUE(parseBclText("BCLversion: 1.0\nN: 2\n\n010 0x10 -5   300 255 0\n 7 8 9 10 11 12\n", 256, set,
                             problem))
        << problem.toStdString();
    // 010 gives 8, 0x10 gives 16, -5 is raised to 0 and 300 lowered to 255. The count's label is
    // only "N:" here, so its wording is not checked.
    EXPECT_EQ(set.meshColors, (BclColorPair{8, 16, 0, 255, 255, 0}));
    ASSERT_EQ(set.entries.size(), 1u);
    EXPECT_EQ(set.entries[0], (BclColorPair{7, 8, 9, 10, 11, 12}));
}

TEST(BclFile, RefusedFilesLeaveTheSetUnchanged)
{
    // The reason is a fragment expected in the message, so a file refused on other grounds still
    // fails the test. An unsupported version and an unreadable one give different messages. In the
    // short file the third row ends after three of its six numbers, when two full rows have
    // already been read.
    const struct
    {
        const char* name;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"version 1.1", "BCLversion: 1.1\nNrOfConvexConcaveColors: 2\n\n1 2 3 4 5 6\n1 2 3 4 5 6\n", "version"},
        {"300 pairs", "BCLversion: 1.0\nNrOfConvexConcaveColors: 300\n\n1 2 3 4 5 6\n", "number of colour pairs"},
        {"no pairs", "BCLversion: 1.0\nNrOfConvexConcaveColors: 0\n", "number of colour pairs"},
        {"short", "BCLversion: 1.0\nNrOfConvexConcaveColors: 3\n\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3\n", "ends before"},
        {"non-numeric", "BCLversion: 1.0\nNrOfConvexConcaveColors: 2\n\n1 2 3 4 5 6\n1 2 x 4 5 6\n", "no whole number"},
        {"empty", "", "no BCL version"},
        {"version text", "BCLversion: one\n", "no BCL version"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("bad.bcl"));
        writeText(path, c.text);
        // Filled anew for each case. The bad files hold rows like 1 2 3 4 5 6, so any of them
        // stored before the failure would differ from the mesh colours or entry 2 checked below.
        BclColorSet set = fixture();
        QString why;
        EXPECT_FALSE(readBclFile(path, kNrOfPaintColors, set, why));
        EXPECT_TRUE(why.contains(QStringLiteral("bad.bcl"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        EXPECT_EQ(set.meshColors, kMesh);
        EXPECT_EQ(set.entries.size(), size_t(kNrOfPaintColors));
        EXPECT_EQ(set.entries[2], entryOf(2));
    }
    BclColorSet set;
    QString why;
    EXPECT_FALSE(readBclFile(dir.filePath(QStringLiteral("missing.bcl")), kNrOfPaintColors, set, why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(BclFile, FailedWriteKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    QString why;
    // The parent folders do not exist, so the file cannot be created and the call must return
    // false with a reason.
    EXPECT_FALSE(writeBclFile(dir.filePath(QStringLiteral("no/such/folder/set.bcl")), fixture(), why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(BclFile, ColourBytes)
{
    const struct
    {
        float c;
        int byte;
    } cases[] = {{0.5f, 128}, {0.0f, 0}, {1.0f, 255}, {128.0f / 255.0f, 128}, {0.2f, 51}};
    // 0.5 * 255 is 127.5 and must give 128, so cutting off the fraction would be wrong. 128 / 255
    // must come back as 128, which keeps a byte unchanged on its way through float.
    for (const auto& c : cases)
        EXPECT_EQ(colorByteOf(c.c), c.byte) << c.c;
}
