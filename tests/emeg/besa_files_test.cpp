// Dipole models of the outside source-analysis program: files of an
// independent Python writer (colours packed by numpy, hexadecimal and octal
// integers, blank lines), refusals naming the line, and the head-points file
// rewritten once and twice.

#include "emeg/besa_files.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One file per case; prints per dipole of good.fsa: x y z ox oy oz red green blue stat size.
constexpr const char* kWriter = R"(
import os, sys
import numpy as np
out = sys.argv[1]
head = "FSA_1.10\n" + "type         x-loc      y-loc      z-loc       x-ori      y-ori      z-ori        color  stat  size\n" + "=" * 99 + "\n"
rows = [("SngDip", (1, 2, 3), (0, 0, 1), "255", 2, "5.0"),
        ("SngDip", (-10.5, 0.25, 40), (0.6, 0.8, 0), "65280", 0, "4.00"),
        ("RegSrc", (7, 8, 9), (1, 0, 0), "16711680", 0, "2"),
        ("Hex", (0, 0, 0), (0, 0, 0), "0x10", "010", "1e1")]
def line(r):
    return "%-8s %10.4f %10.4f %10.4f %10.6f %10.6f %10.6f %12s %5s %5s" % (r[0], *r[1], *r[2], r[3], r[4], r[5])
open(os.path.join(out, "good.fsa"), "w").write(head + "\n".join(line(r) for r in rows[:2]) + "\n\n   \n" + "\n".join(line(r) for r in rows[2:]) + "\n\n")
open(os.path.join(out, "header.bsa"), "w").write(head)
open(os.path.join(out, "partial.fsa"), "w").write(head + line(rows[0]) + "\nSngDip 1 2 3 0 0 1 255\n" + line(rows[1]) + "\n")
open(os.path.join(out, "word.fsa"), "w").write(head + line(rows[0]) + "\n" + line(rows[1]).replace("65280", "green") + "\n")
for r in rows:
    colour = int(r[3], 16) if r[3].startswith("0x") else int(r[3])
    stat = int(r[4], 8) if isinstance(r[4], str) else r[4]
    rgb = np.frombuffer(np.uint32(colour).tobytes(), dtype=np.uint8)[:3]
    print(*r[1], *r[2], *rgb, stat, float(r[5]))
)";

// The Python writer prints the expected values itself, so the reader is checked against numbers
// that come from no code of its own. Each output line holds eleven numbers in the order of the
// dipole's fields, and its index must match the index in the table, because both are walked
// together below.
TEST(BesaFiles, DipoleModelsFromAnIndependentWriter)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<std::vector<double>> expected = referenceLines(QString::fromUtf8(kWriter), {dir.path()});
    // ASSERT stops the test here, since the loop indexes expected with the table's positions and
    // would run past the end if a line were absent.
    ASSERT_EQ(expected.size(), 4u);

    std::vector<DipoleRecord> table;
    QString why;
    ASSERT_TRUE(readBesaDipoleFile(dir.filePath("good.fsa"), table, why)) << why.toStdString();
    // The blank line and the line of spaces between the second and third dipole, and the blank one
    // at the end, must neither add records nor end the reading.
    ASSERT_EQ(table.size(), 4u);
    const char* names[] = {"SngDip", "SngDip", "RegSrc", "Hex"};
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        const DipoleRecord& d = table[i];
        const std::vector<double>& e = expected[i];
        EXPECT_EQ(d.name, names[i]);
        const float got[] = {d.position.x, d.position.y, d.position.z, d.orientation.x, d.orientation.y,
                             d.orientation.z};
        // Positions were written with four decimals and orientations with six, and the chosen
        // values fit in these, so 1e-6 covers float rounding.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(got[k], e[size_t(k)], 1e-6);
        EXPECT_EQ(d.red, int(e[6]));
        EXPECT_EQ(d.green, int(e[7]));
        EXPECT_EQ(d.blue, int(e[8]));
        EXPECT_EQ(d.flags, int(e[9]));
        // Exact equality works because 5, 4, 2 and 10 (written as "1e1") are all whole numbers
        // that a float holds exactly.
        EXPECT_EQ(d.size, float(e[10]));
        EXPECT_EQ(d.nearestVertex, -1);
    }
    // Red sits in the lowest byte, green in the next and blue in the third: 65280 is 0xFF00, so
    // green is 255, and 16711680 is 0xFF0000, so blue is 255.
    EXPECT_EQ(table[1].green, 255);   // 65280
    EXPECT_EQ(table[2].blue, 255);    // 16711680
    EXPECT_EQ(table[3].red, 16);      // "0x10"
    EXPECT_EQ(table[3].flags, 8);     // "010"

    // The table still holds four dipoles from the file before. A file with a header and no dipoles
    // is a success and must empty it.
    ASSERT_TRUE(readBesaDipoleFile(dir.filePath("header.bsa"), table, why)) << why.toStdString();
    EXPECT_TRUE(table.empty());

    const struct {
        const char* file;
        const char* reason;
    } refused[] = {{"partial.fsa", "line 5 does not hold"}, {"word.fsa", "line 5 does not hold"},
                   {"missing.fsa", "ERROR - Can not open dipole file"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        // Two default records stand for an earlier table. A refused file must leave them, even
        // though a valid dipole was read before the bad line.
        std::vector<DipoleRecord> kept(2);
        EXPECT_FALSE(readBesaDipoleFile(dir.filePath(c.file), kept, why));
        EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();
        EXPECT_EQ(kept.size(), 2u);
    }
}

// The prefix picks the base: "0x" or "0X" is hexadecimal, a leading 0 is octal, anything else is
// decimal. So "0377" is 255, while "08" fails because 8 is no octal digit. "0x" has no digits,
// "12a" has a rest, and 4294967296 is one more than 32 bits can hold. In 0xffffffff the top byte
// takes no part in the colour.
TEST(BesaFiles, IntegersReadLikeScanf)
{
    const QByteArray head = "FSA_1.10\nhead\n===\n";
    const struct {
        const char* colour;
        bool ok;
        int red, green, blue;
    } cases[] = {{"0xff00", true, 0, 255, 0}, {"0XFF", true, 255, 0, 0},   {"0377", true, 255, 0, 0},
                 {"-0", true, 0, 0, 0},       {"0", true, 0, 0, 0},        {"0xffffffff", true, 255, 255, 255},
                 {"08", false, 0, 0, 0},      {"0x", false, 0, 0, 0},      {"12a", false, 0, 0, 0},
                 {"4294967296", false, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        std::vector<DipoleRecord> table;
        QString why;
        const QByteArray text = head + "SngDip 0 0 0 0 0 1 " + c.colour + " 0 2\n";
        // ASSERT on the result, because a wrongly refused line would leave nothing for table[0] to
        // read.
        ASSERT_EQ(parseBesaDipoleText(text, "x.fsa", table, why), c.ok) << why.toStdString();
        if (c.ok) {
            ASSERT_EQ(table.size(), 1u);
            EXPECT_EQ(table[0].red, c.red);
            EXPECT_EQ(table[0].green, c.green);
            EXPECT_EQ(table[0].blue, c.blue);
        }
    }
    // A line of more than 254 characters is taken in pieces, each a line of its own.
    std::vector<DipoleRecord> table;
    QString why;
    EXPECT_FALSE(parseBesaDipoleText(head + "SngDip 1 2 3 0 0 1 255 2 5" + QByteArray(260, ' ') + "x\n", "x.fsa",
                                     table, why));
    EXPECT_TRUE(why.contains("line 5")) << why.toStdString();
}

TEST(BesaFiles, HeadPointsFileRewrittenTwiceEqualsOnce)
{
    // The old text mixes lines to be replaced (AC, Volume, Surface, PC) with lines to be kept, one
    // of them ending in a carriage return, and its last line has no line break.
    const QByteArray old = "Points 3\nAC: 9 9 9\nfid 1 2 3\r\nVolume:  C:\\old.vmr\nextra 4 5 6\nSurface: x\nPC: 1 1 1\n"
                           "last line";
    SfhLandmarks marks{};
    // Each landmark gets its own values, so a swapped order would show: landmark 2 is 2 -2 20.
    for (int i = 0; i < 8; ++i)
        marks[size_t(i)] = {i, -i, 10 * i};
    const QByteArray once = sfhRewrittenText(old, "/data/s1/anat.vmr", "/data/s1/head.srf", marks, false);
    // Kept lines stay in their order and the new block goes to the end. "last line" gains a line
    // break, or "Volume:" would run on in the same line. The old PC line goes too, although with
    // the flag false AC is the one landmark written. Slashes in the paths become backslashes.
    EXPECT_EQ(once, "Points 3\nAC: 9 9 9\nfid 1 2 3\nextra 4 5 6\nlast line\nVolume:  \\data\\s1\\anat.vmr\n"
                    "Surface: \\data\\s1\\head.srf\nAC: 0 0 0\n");
    EXPECT_EQ(sfhRewrittenText(once, "/data/s1/anat.vmr", "/data/s1/head.srf", marks, false), once);
    // With the flag true all eight landmarks follow. An empty surface name still gets its
    // "Surface: " line, so a later run finds the same block to replace.
    const QByteArray all = sfhRewrittenText(once, "a.vmr", "", marks, true);
    EXPECT_TRUE(all.endsWith("Volume:  a.vmr\nSurface: \nAC: 0 0 0\nPC: 1 -1 10\nAP: 2 -2 20\nPP: 3 -3 30\n"
                             "SP: 4 -4 40\nIP: 5 -5 50\nRP: 6 -6 60\nLP: 7 -7 70\n"))
        << all.toStdString();
    EXPECT_EQ(sfhRewrittenText(all, "a.vmr", "", marks, true), all);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("head.sfh");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QString why;
    ASSERT_TRUE(rewriteSfhFile(path, "/data/s1/anat.vmr", "/data/s1/head.srf", marks, false, why));
    // The second run reads what the first one wrote; had it appended instead of replaced, the file
    // would hold two blocks.
    ASSERT_TRUE(rewriteSfhFile(path, "/data/s1/anat.vmr", "/data/s1/head.srf", marks, false, why));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), once);
    EXPECT_FALSE(rewriteSfhFile(dir.filePath("none.sfh"), "a", "b", marks, false, why));
    EXPECT_EQ(why, "WARNING: Can not open SFH file to add volume and surface file information: "
                       + dir.filePath("none.sfh"));
}

}  // namespace
