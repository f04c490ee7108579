// GAL, CAL and SAL list files: files written by an independent Python writer
// (from the format's description) are read; ours are read back by a Python
// reader; files with fewer entries than their count and failed writes are refused.
#include "surface/alignment/alignment_list_files.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes one list file: argv = path, version, pairs (0/1), then the paths.
const char* kPythonWriter = R"py(
import sys
path, version, pairs = sys.argv[1], sys.argv[2], sys.argv[3] == '1'
entries = sys.argv[4:]
step = 2 if pairs else 1
rows = [entries[i:i + step] for i in range(0, len(entries), step)]
with open(path, 'wb') as f:
    f.write(('FileVersion: %s\n\nNrOfEntries: %d\n' % (version, len(rows))).encode('latin-1'))
    for row in rows:
        f.write(('"' + '" "'.join(row) + '"\n').encode('latin-1'))
)py";

// Prints one entry per line, pair members joined by a tab, after the count.
const char* kPythonReader = R"py(
import sys, re
text = open(sys.argv[1], 'rb').read().decode('latin-1')
lines = text.split('\n')
assert lines[0] == 'FileVersion: 1', lines[0]
assert lines[1] == ''
n = int(lines[2].split(':')[1])
assert text.endswith('\n')
print(n)
for line in lines[3:3 + n]:
    print('\t'.join(re.findall(r'"([^"]*)"', line)))
assert lines[3 + n:] == ['']
)py";

// Runs a reference script and returns its output as lines. A script that fails, for instance on
// one of its asserts, is recorded by EXPECT_TRUE without stopping, so the caller's own comparison
// still runs on whatever came out.
QStringList pythonLines(const char* script, const QStringList& args)
{
    QString out;
    EXPECT_TRUE(runPython(QString::fromLatin1(script), out, args)) << out.toStdString();
    QStringList lines = out.split(QLatin1Char('\n'));
    // Python's print ends each line with a newline, so splitting "2\n/a\n" gives "2", "/a" and an
    // empty piece. Without this loop that piece would break the exact list comparisons.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

TEST(AlignmentListFiles, ReadsFilesOfAnIndependentWriter)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* version;
        bool pairs;
        QStringList paths;
    };
    // Pair rows list their paths flat, in file order: the four paths of curvature.cal become two
    // rows under "NrOfEntries: 2". Version "7" shows that the reader does not insist on version 1,
    // and the folders with a space show that a path runs from quote to quote, not to the next
    // blank.
    const Case cases[] = {
        {"group.gal", "1", false, {"/data/s 1/S1_SPH_CURVATURE.smp", "/data/s2/S2_SPH_CURVATURE.smp"}},
        {"other_version.gal", "7", false, {"/d/x.smp"}},
        {"curvature.cal", "1", true, {"/data/a b/S1.smp", "/data/a b/S1.ssm", "/d/S2.smp", "/d/S2.ssm"}},
        {"shape.sal", "1", true, {"/data/mu ller/S1_SPH.srf", "/d/S1.ssm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QString out;
        ASSERT_TRUE(runPython(QString::fromLatin1(kPythonWriter), out,
                              QStringList{path, c.version, c.pairs ? "1" : "0"} + c.paths))
            << out.toStdString();
        AlignmentList list;
        QString why;
        ASSERT_TRUE(readAlignmentListFile(path, c.pairs, list, why)) << why.toStdString();
        // Interleaves the two lists again, first[0], second[0], first[1] and so on, to match the
        // flat order of the case. Indexing second by the size of first relies on the reader
        // filling both equally for pairs.
        QStringList got;
        for (qsizetype i = 0; i < list.first.size(); ++i) {
            got << list.first[i];
            if (c.pairs)
                got << list.second[i];
        }
        EXPECT_EQ(got, c.paths);
    }
}

TEST(AlignmentListFiles, WrittenListsReadBackByPython)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    // The lists are parallel: entry i of the file is first[i] followed by second[i], so the first
    // row pairs the two S1 paths.
    const AlignmentList pairs{{"/data/s 1/S1.smp", "/d/S2.smp"}, {"/data/s 1/S1.ssm", "/d/S2.ssm"}};
    QString why;
    const QString cal = dir.filePath("avg.cal");
    ASSERT_TRUE(writeAlignmentListFile(cal, pairs, true, why)) << why.toStdString();
    // The first line is the entry count, then one line per entry. The script itself asserts the
    // version line, the blank line and that nothing follows the last entry, so layout errors fail
    // inside pythonLines.
    EXPECT_EQ(pythonLines(kPythonReader, {cal}),
              QStringList({"2", "/data/s 1/S1.smp\t/data/s 1/S1.ssm", "/d/S2.smp\t/d/S2.ssm"}));
    const QString gal = dir.filePath("group.gal");
    // With pairs false an empty second list is accepted; the lengths have to agree only when pairs
    // are written.
    ASSERT_TRUE(writeAlignmentListFile(gal, {pairs.first, {}}, false, why)) << why.toStdString();
    EXPECT_EQ(pythonLines(kPythonReader, {gal}), QStringList({"2", "/data/s 1/S1.smp", "/d/S2.smp"}));
}

TEST(AlignmentListFiles, RefusesShortOrBrokenFilesAndKeepsTheList)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* text;
        bool pairs;
    };
    // Each text breaks one thing. The pair case holds one quoted path where a count of 1 needs
    // two, and the huge count has a single entry behind it, so a reader that sized its lists from
    // the count would ask for two billion strings. "two" is followed by two good entries, so only
    // the count itself can be the reason to refuse.
    const Case cases[] = {
        {"fewer entries than the count", "FileVersion: 1\n\nNrOfEntries: 3\n\"/a.smp\"\n\"/b.smp\"\n", false},
        {"entry without its closing quote", "FileVersion: 1\n\nNrOfEntries: 1\n\"/a.smp\n", false},
        {"pair without its SSM", "FileVersion: 1\n\nNrOfEntries: 1\n\"/a.smp\"\n", true},
        {"negative count", "FileVersion: 1\n\nNrOfEntries: -2\n", false},
        {"huge count", "FileVersion: 1\n\nNrOfEntries: 2000000000\n\"/a\"", false},
        {"no count", "FileVersion: 1\n\nNrOfEntries:", false},
        {"count not a number", "FileVersion: 1\n\nNrOfEntries: two\n\"/a\"\n\"/b\"", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("list.gal"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // QFile buffers its writes, so the file must be closed before the reader opens it by name.
        f.close();
        // Both lists start filled so that partial results would show: in the first case two
        // entries can be read before the third is found missing, and neither may reach the
        // caller's list.
        AlignmentList list{{"kept"}, {"kept too"}};
        QString why;
        EXPECT_FALSE(readAlignmentListFile(path, c.pairs, list, why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(list.first, QStringList{"kept"});
        EXPECT_EQ(list.second, QStringList{"kept too"});
    }
    AlignmentList list;
    QString why;
    EXPECT_FALSE(readAlignmentListFile(dir.filePath("missing.gal"), false, list, why));
    // Extra text between quoted parts does not matter; an empty list reads.
    const QString loose = dir.filePath("loose.gal");
    QFile f(loose);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Both labels share one line, loose words surround the first path, and the text ends right at
    // a closing quote. Reading must therefore depend on the labels and quotes, not on line breaks.
    f.write("FileVersion: 1 NrOfEntries: 2 junk \"/a b.smp\" more\n\n\"/c.smp\"");
    f.close();
    ASSERT_TRUE(readAlignmentListFile(loose, false, list, why)) << why.toStdString();
    EXPECT_EQ(list.first, QStringList({"/a b.smp", "/c.smp"}));
}

TEST(AlignmentListFiles, WritesFailSafelyWithAReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.gal");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old content");
    f.close();
    struct Case {
        const char* name;
        QString target;
        AlignmentList list;
        bool pairs;
    };
    // An inner quote would end the path early on reading, giving "/a" instead of the whole name.
    // In the unequal case the second path has no partner. The three escaped bytes form one
    // character above U+00FF, which Latin-1 cannot hold.
    const Case cases[] = {
        {"quote in a path", path, {{"/a\"b.smp"}, {}}, false},
        {"unequal pair lists", path, {{"/a.smp", "/b.smp"}, {"/a.ssm"}}, true},
        {"not Latin-1", path, {{QString::fromUtf8("/d/\xe6\x97\xa5.smp")}, {}}, false},
        {"missing folder", dir.filePath("no/such/folder/x.gal"), {{"/a.smp"}, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_FALSE(writeAlignmentListFile(c.target, c.list, c.pairs, why));
        EXPECT_FALSE(why.isEmpty());
    }
    // Three of the cases target this file, so a single look after the loop shows whether one of
    // them truncated or replaced it.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old content"));
}
