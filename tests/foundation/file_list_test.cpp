/*
 * Tests folder listing, the search for a common base directory, reading of overlay colour files
 * and lookup of embedded data. Listing changes the current folder of the process, which its test
 * both checks and undoes at the end. Several functions write into containers of the caller, so the
 * tests fill these beforehand to see what is kept and what is overwritten.
 */
#include "foundation/embedded_data.h"
#include "foundation/file_list.h"
#include "maps/overlay_lut.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE needs a void function and returns from this helper alone: a file that cannot be
// opened marks the test as failed, but the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes = QByteArray())
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(FileList, ListsOnlyRegularFilesAndSortsByNumber)
{
    QTemporaryDir dir;
    // The numbers 1, 2, 9 and 10 sort differently as text and as numbers; the upper-case name
    // shows that the filter ignores case.
    for (const char* name : {"im-10.dcm", "im-2.dcm", "IM-1.DCM", "im-9.dcm", "notes.txt"})
        writeFile(dir.filePath(name));
    // The folder and the link below match the filter by name but must not be counted: 4 entries
    // are expected, not 6.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub.dcm"));
    writeFile(dir.filePath("sub.dcm/im-3.dcm"));
    ASSERT_TRUE(QFile::link(dir.filePath("im-2.dcm"), dir.filePath("link-5.dcm")));

    // Without the restore at the end the process would be left in a folder that is deleted along
    // with dir.
    const QString saved = QDir::currentPath();
    QStringList byName = {"kept"};
    EXPECT_EQ(createFileListFromFolder("*.dcm", dir.path(), false, byName), 4);
    EXPECT_EQ(byName, QStringList({"kept", "IM-1.DCM", "im-10.dcm", "im-2.dcm", "im-9.dcm"}));
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());

    // entries already in the list stay where they were
    QStringList byNumber = {"z-0", "a-99"};
    EXPECT_EQ(createFileListFromFolder("*.dcm", dir.path(), true, byNumber), 4);
    EXPECT_EQ(byNumber, QStringList({"z-0", "a-99", "IM-1.DCM", "im-2.dcm", "im-9.dcm", "im-10.dcm"}));

    QStringList several;
    // Semicolons separate patterns. The result is sorted as a whole: im-9.dcm comes first although
    // the second pattern matches it.
    EXPECT_EQ(createFileListFromFolder("*.txt;*-9.dcm", dir.path(), false, several), 2);
    EXPECT_EQ(several, QStringList({"im-9.dcm", "notes.txt"}));
    QStringList none;
    EXPECT_EQ(createFileListFromFolder("*.vmr", dir.path(), true, none), 0);
    EXPECT_TRUE(none.isEmpty());

    // a relative folder is taken from the current folder before it changes
    QStringList relative;
    // Resolves only because the calls above left the current folder at dir.
    EXPECT_EQ(createFileListFromFolder("*.dcm", "sub.dcm", false, relative), 1);
    EXPECT_EQ(relative, QStringList({"im-3.dcm"}));
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.filePath("sub.dcm")).canonicalPath());
    QDir::setCurrent(saved);
}

TEST(FileList, BaseDirectory)
{
    struct Case
    {
        QStringList paths;
        QString base;
        QStringList relative;
    };
    // The third member holds just what the call appends. An empty base has different outcomes: a
    // single bare name appends nothing, while two relative paths without a common folder are
    // appended whole.
    const Case cases[] = {
        {{"/d/a/x.vtc", "/d/a/y.vtc", "/d/b/z.vtc"}, "/d/", {"a/x.vtc", "a/y.vtc", "b/z.vtc"}},
        {{"/d/a/x.vtc"}, "/d/a/", {"x.vtc"}},
        {{"x.vtc"}, "", {}},
        {{}, "", {}},
        {{"/d/a/x.vtc", "/d/a/y.vtc"}, "/d/a/", {"x.vtc", "y.vtc"}},
        // a shared prefix that ends inside a folder name is no shared step
        {{"/d/ab/x.vtc", "/d/a/y.vtc"}, "/d/", {"ab/x.vtc", "a/y.vtc"}},
        // a path with fewer steps ends the shared run
        {{"/d/a/b/x.vtc", "/d/a"}, "/d/", {"a/b/x.vtc", "a"}},
        {{"a/x.vtc", "b/y.vtc"}, "", {"a/x.vtc", "b/y.vtc"}},
    };
    for (const Case& c : cases) {
        QStringList relative = {"earlier"};
        EXPECT_EQ(getBaseDirectory(c.paths, relative), c.base) << c.paths.join(' ').toStdString();
        EXPECT_EQ(relative, QStringList("earlier") + c.relative) << c.paths.join(' ').toStdString();
    }
    // Different start values show that the failing call writes to neither output.
    double freeSpace = -1, total = -2;
    EXPECT_FALSE(getFreeTotalSpace("/", freeSpace, total));
    EXPECT_EQ(freeSpace, -1);
    EXPECT_EQ(total, -2);
}

TEST(FileList, OverlayColourTable)
{
    QTemporaryDir dir;
    QByteArray text;
    // Below 10 an extra blank pads the first number, so runs of spaces must be read too: colour 3
    // gives "Color3:  3 6 252", colour 10 "Color10: 10 20 245".
    for (int n = 1; n <= 20; ++n)
        text += QStringLiteral("Color%1:%2 %3 %4 %5\n").arg(n).arg(n < 10 ? " " : "").arg(n).arg(2 * n).arg(255 - n)
                    .toLatin1();
    const QString good = dir.filePath("good.olt");
    writeFile(good, text);
    int colours[60] = {};
    loadOverlayLUTIntoMat(good, colours);
    // Colour n starts at 3 * (n - 1), so colour 20 fills the last entries, 57 to 59.
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(colours[3 * (n - 1)], n);
        EXPECT_EQ(colours[3 * (n - 1) + 1], 2 * n);
        EXPECT_EQ(colours[3 * (n - 1) + 2], 255 - n);
    }

    const QString bad = dir.filePath("bad.olt");
    writeFile(bad, "Color1:  10 x 30\nColor2:  4 5");
    // The array still holds the good table, so the zeros prove overwriting: for the unreadable x,
    // for the third value Color2 lacks (index 5) and for the absent colour 20 (index 59).
    loadOverlayLUTIntoMat(bad, colours);
    EXPECT_EQ(colours[0], 10);
    EXPECT_EQ(colours[1], 0);
    EXPECT_EQ(colours[2], 30);
    EXPECT_EQ(colours[5], 0);
    EXPECT_EQ(colours[59], 0);

    // Unlike a bad entry, a missing file leaves the table untouched.
    colours[0] = 77;
    loadOverlayLUTIntoMat(dir.filePath("missing.olt"), colours);
    EXPECT_EQ(colours[0], 77);
}

TEST(FileList, EmbeddedData)
{
    EXPECT_TRUE(qembed_findData("NoSuchBlock.gif").isEmpty());
    EXPECT_TRUE(qembed_findData("progressanimationheadstrip.gif").isEmpty());
    const QByteArray& gif = qembed_findData("ProgressAnimationHeadStrip.gif");
    // The reads below reach index 9, so a shorter block has to end the test here.
    ASSERT_GT(gif.size(), 10);
    EXPECT_TRUE(gif.startsWith("GIF89a"));
    // GIF stores width and height as little-endian 16-bit numbers after its six-byte signature.
    // The uchar casts matter: 200 is the byte 0xC8, which is negative as a signed char.
    const auto le16 = [&](int at) { return uchar(gif[at]) | (uchar(gif[at + 1]) << 8); };
    EXPECT_EQ(le16(6), 200);
    EXPECT_EQ(le16(8), 100);
    // Compares addresses, not contents: a repeated lookup returns the same object and buffer, not
    // a fresh copy.
    EXPECT_EQ(&qembed_findData("ProgressAnimationHeadStrip.gif"), &gif);
    EXPECT_EQ(qembed_findData("ProgressAnimationHeadStrip.gif").constData(), gif.constData());
}
