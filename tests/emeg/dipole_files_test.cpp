// DPL and UVC files: texts of an independent Python writer against ours byte
// for byte, a hand-edited file (tabs, CRLF, split lines, long and Latin-1
// names) read, the byte-array round trip, and refusals that keep the table.

#include "emeg/besa_seed_files.h"
#include "emeg/dipole_files.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Writes the table of records given as argument lines in the files' layout,
// and an edited copy of the dipole file with odd white space.
constexpr const char* kWriter = R"(
import os, sys
import numpy as np
out = sys.argv[1]
recs = []
for line in sys.argv[2:]:
    f = line.split("|")
    recs.append(dict(name=f[0], pos=[np.float32(v) for v in f[1:4]], ori=[np.float32(v) for v in f[4:7]],
                     rgb=[int(v) for v in f[7:10]], flags=int(f[10]), size=np.float32(f[11]), vertex=int(f[12])))
def g(v): return "%g" % float(v)
def text(dipoles, origin):
    s = "FileVersion: 1\nCoordsType:  CXI\nOrigin:      %s\n" % " ".join(g(v) for v in origin)
    s += ("NrOfDipoles: %d\n" if dipoles else "NrOfVectors: %d\n") % len(recs)
    for r in recs:
        cols = ['"%s"' % r["name"], " ".join(g(v) for v in r["pos"]), " ".join(g(v) for v in r["ori"]),
                " ".join(str(v) for v in r["rgb"])]
        cols += [str(r["flags"]), g(r["size"]), str(r["vertex"])] if dipoles else [g(r["size"])]
        s += "   ".join(cols) + "\n"
    return s if dipoles else s + "\n"
origin = [np.float32(128), np.float32(127.5), np.float32(-0.25)]
open(os.path.join(out, "py.dpl"), "wb").write(text(True, origin).encode("latin-1"))
open(os.path.join(out, "py.uvc"), "wb").write(text(False, origin).encode("latin-1"))
# Same dipoles, edited by hand: CRLF, tabs, a record over three lines, text before a name.
lines = text(True, origin).split("\n")
head, body = lines[:4], [l for l in lines[4:] if l]
edited = "\r\n".join(head) + "\r\n"
for i, l in enumerate(body):
    name_end = l.index('"', 1) + 1
    rest = l[name_end:].split()
    if i == 0:
        edited += "junk " + l[:name_end] + "\n" + "\t".join(rest[:6]) + "\n  " + " ".join(rest[6:]) + "\r\n"
    else:
        edited += l[:name_end] + "\t" + "\t".join(rest) + "\r\n"
open(os.path.join(out, "edited.dpl"), "wb").write(edited.encode("latin-1"))
)";

// Sets every field a file can hold, so that a value lost on the way cannot hide behind a default.
DipoleRecord record(const QString& name, C3dVector p, C3dVector o, int r, int g, int b, int flags, float size,
                    int vertex)
{
    DipoleRecord d;
    d.name = name;
    d.position = p;
    d.orientation = o;
    d.red = r;
    d.green = g;
    d.blue = b;
    d.flags = flags;
    d.size = size;
    d.nearestVertex = vertex;
    return d;
}

// Three records that stress the format: a plain one, one with a Latin-1 name and extreme numbers,
// and one with an empty name, no direction and a large vertex number.
std::vector<DipoleRecord> sampleTable()
{
    // With six digits 100000 stays plain, 1.2e-05 takes an exponent, and 1234567 is rounded to
    // 1.23457e+06.
    return {
        record("Dipole 1", {12.5f, -3.25f, 0.f}, {0.6f, 0.8f, 0.f}, 255, 0, 0, kDipoleActiveFlag, 3.f, 17),
        record(QString::fromLatin1("S\xe9quence \xe0 deux"), {1.2e-05f, 100000.f, 1234567.f},
               {0.f, 0.f, -1.f}, 0, 255, 128, 0, 1.5f, -1),
        record("", {-0.333333f, 7.f, -99.125f}, {0.f, 0.f, 0.f}, 10, 20, 30, 6, 2.f, 40961),
    };
}

// Joins a record in the order in which the Python script reads f[0] to f[12]. The bar separates
// the values, so a name in the sample table must not contain one.
QString argLine(const DipoleRecord& d)
{
    // Nine significant digits identify a float exactly, so np.float32 gets the same value and any
    // difference in the files comes from the writers.
    auto f = [](float v) { return QString::number(double(v), 'g', 9); };
    return QStringList{d.name,          f(d.position.x),    f(d.position.y),    f(d.position.z),
                       f(d.orientation.x), f(d.orientation.y), f(d.orientation.z), QString::number(d.red),
                       QString::number(d.green), QString::number(d.blue), QString::number(d.flags), f(d.size),
                       QString::number(d.nearestVertex)}
        .join('|');
}

// Gives the value a float has after a trip through a file: 1234567 is written as 1.23457e+06 and
// comes back as 1234570.
float sixDigits(float v)
{
    return QByteArray::number(double(v), 'g', 6).toFloat();
}

// Compares a table that was read with the one written, allowing for what the format loses. Set
// vectors for UVC files, which have no columns for flags and nearest vertex.
void expectSame(const std::vector<DipoleRecord>& read, const std::vector<DipoleRecord>& written, bool vectors)
{
    // Stops this helper when the sizes differ, as the loop indexes both tables with one counter.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        const DipoleRecord& a = read[i];
        const DipoleRecord& b = written[i];
        EXPECT_EQ(a.name, b.name);
        // The two arrays must list the fields in the same order, because they are compared by
        // position.
        const float av[] = {a.position.x, a.position.y, a.position.z, a.orientation.x, a.orientation.y,
                            a.orientation.z, a.size};
        const float bv[] = {b.position.x, b.position.y, b.position.z, b.orientation.x, b.orientation.y,
                            b.orientation.z, b.size};
        // Exact comparison is right here, since the written value goes through the same rounding
        // to six digits first.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(av[k], sixDigits(bv[k])) << "value " << k;
        EXPECT_EQ(a.red, b.red);
        EXPECT_EQ(a.green, b.green);
        EXPECT_EQ(a.blue, b.blue);
        // A vector read from a file has flags 0 and vertex -1, whatever the record held when it
        // was written.
        EXPECT_EQ(a.flags, vectors ? 0 : b.flags);
        EXPECT_EQ(a.nearestVertex, vectors ? -1 : b.nearestVertex);
    }
}

// Checks both directions against the script: our text must equal its bytes, and our reader must
// understand its files, including the one with odd white space.
TEST(DipoleFiles, OurTextsMatchAnIndependentWriterAndReadItsFiles)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<DipoleRecord> table = sampleTable();
    // The output folder comes first, since the script takes argv[1] as the folder and everything
    // after it as records.
    QStringList args{dir.path()};
    for (const DipoleRecord& d : table)
        args << argLine(d);
    QString out;
    // The script's output becomes the failure text, so an error in Python can be read in the test
    // log.
    ASSERT_TRUE(runPython(QString::fromUtf8(kWriter), out, args)) << out.toStdString();

    // A whole number, a fraction and a negative value, so the origin line tests more than one way
    // of writing a number.
    const C3dVector origin(128.f, 127.5f, -0.25f);
    EXPECT_EQ(dipoleTableText(DipoleFileKind::Dipoles, table, origin), fileBytes(dir.filePath("py.dpl")));
    EXPECT_EQ(dipoleTableText(DipoleFileKind::UnfoldingVectors, table, origin), fileBytes(dir.filePath("py.uvc")));

    // The edited file differs from py.dpl only in line ends, tabs, split lines and text before a
    // name, so it must give the same table.
    const struct {
        const char* file;
        DipoleFileKind kind;
    } cases[] = {{"py.dpl", DipoleFileKind::Dipoles},
                 {"edited.dpl", DipoleFileKind::Dipoles},
                 {"py.uvc", DipoleFileKind::UnfoldingVectors}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<DipoleRecord> read;
        QString why;
        ASSERT_EQ(readDipoleTableFile(c.kind, dir.filePath(c.file), read, why), DipoleFileRead::Read)
            << why.toStdString();
        // One sample table serves all three files; the last argument drops the two fields that UVC
        // does not store.
        expectSame(read, table, c.kind == DipoleFileKind::UnfoldingVectors);
    }
}

TEST(DipoleFiles, ByteArrayRoundTripAndSafeFileWrites)
{
    std::vector<DipoleRecord> table = sampleTable();
    // Becomes entry 3, with a name longer than the format keeps. The next line adds entry 4, whose
    // name contains the quote that marks the end of a name.
    table.push_back(record(QString(300, QChar('n')), {1, 2, 3}, {0, 0, 1}, 1, 2, 3, 0, 4.f, 5));
    table.push_back(record("say \"hi\"", {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0, 0.f, -1));
    for (const DipoleFileKind kind : {DipoleFileKind::Dipoles, DipoleFileKind::UnfoldingVectors}) {
        const QByteArray text = dipoleTableText(kind, table, C3dVector(0, 0, 0));
        std::vector<DipoleRecord> read;
        QString why;
        ASSERT_EQ(parseDipoleTable(kind, text, {}, read, why), DipoleFileRead::Read) << why.toStdString();
        // Starts from the written table and changes only the two names that cannot survive as they
        // are.
        std::vector<DipoleRecord> expected = table;
        expected[3].name = QString(255, QChar('n'));   // names keep 255 characters
        expected[4].name = "say 'hi'";                  // a quote would end the name early
        expectSame(read, expected, kind == DipoleFileKind::UnfoldingVectors);
        // Read and written again, the text no longer changes.
        EXPECT_EQ(dipoleTableText(kind, read, C3dVector(0, 0, 0)), dipoleTableText(kind, expected, C3dVector(0, 0, 0)));
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("table.dpl");
    QString why;
    // Origin (1, 2, 3) differs from the zeros used above, so an origin that was dropped on the way
    // to the file would show.
    ASSERT_TRUE(writeDipoleTableFile(DipoleFileKind::Dipoles, path, table, C3dVector(1, 2, 3), why))
        << why.toStdString();
    EXPECT_EQ(fileBytes(path), dipoleTableText(DipoleFileKind::Dipoles, table, C3dVector(1, 2, 3)));
    // The folder holds the target and nothing else, so no helper file may be left behind after
    // writing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"table.dpl"});

    const QString unreachable = dir.filePath("no/such/folder/table.uvc");
    EXPECT_FALSE(writeDipoleTableFile(DipoleFileKind::UnfoldingVectors, unreachable, table, C3dVector(0, 0, 0), why));
    // The message says "vector file" for UVC and names the path, so it has to be built from the
    // kind as well as the name.
    EXPECT_TRUE(why.startsWith("ERROR - Can not write vector file \"" + unreachable + "\"")) << why.toStdString();

    // One copy goes through both failed reads, and its size is checked after them.
    std::vector<DipoleRecord> kept = table;
    const QString missing = dir.filePath("missing.dpl");
    EXPECT_EQ(readDipoleTableFile(DipoleFileKind::Dipoles, missing, kept, why), DipoleFileRead::Failed);
    EXPECT_EQ(why, "ERROR - Can not open dipole file \"" + missing + "\" !");
    // A folder in place of a file must fail like a missing file and with the same wording.
    EXPECT_EQ(readDipoleTableFile(DipoleFileKind::UnfoldingVectors, dir.path(), kept, why), DipoleFileRead::Failed);
    EXPECT_EQ(why, "ERROR - Can not open vector file \"" + dir.path() + "\" !");
    EXPECT_EQ(kept.size(), table.size());
}

// Runs one broken text after another through the parser and checks the result, a part of the
// reason, and that the caller's table is as before.
TEST(DipoleFiles, RefusalsKeepTheTable)
{
    // A valid header up to the count line, which each case adds for itself or leaves out.
    const QByteArray head = "FileVersion: 1\nCoordsType:  CXI\nOrigin:      0 0 0\n";
    // A complete dipole record: a name and 12 numbers, the last being the nearest vertex. "last
    // value missing" below is this record without that vertex.
    const QByteArray one = "\"a\"   1 2 3   0 0 1   1 2 3   2   3   -1\n";
    // Each reason is a piece of the expected message. Records are counted from 1 there: a count of
    // 3 with two records present fails at "record 3 of 3".
    const struct {
        const char* label;
        DipoleFileKind kind;
        QByteArray text;
        DipoleFileRead result;
        const char* reason;
    } cases[] = {
        {"empty", DipoleFileKind::Dipoles, "", DipoleFileRead::Failed, "version"},
        {"version 2 dpl", DipoleFileKind::Dipoles, "FileVersion: 2\n" + one, DipoleFileRead::UnknownVersion,
         "Unknown .DPL file version"},
        {"version 2 uvc", DipoleFileKind::UnfoldingVectors, "FileVersion: 2\n", DipoleFileRead::UnknownVersion,
         "Unknown .UVC file version"},
        {"version word", DipoleFileKind::Dipoles, "FileVersion: one\n", DipoleFileRead::Failed, "version"},
        {"no count", DipoleFileKind::Dipoles, head, DipoleFileRead::Failed, "header"},
        {"origin word", DipoleFileKind::Dipoles, "FileVersion: 1\nCoordsType: CXI\nOrigin: 0 x 0\nNrOfDipoles: 0\n",
         DipoleFileRead::Failed, "header"},
        {"negative count", DipoleFileKind::Dipoles, head + "NrOfDipoles: -1\n", DipoleFileRead::Failed,
         "(-1) is not valid"},
        {"short file", DipoleFileKind::Dipoles, head + "NrOfDipoles: 3\n" + one + one, DipoleFileRead::Failed,
         "record 3 of 3"},
        {"huge count", DipoleFileKind::Dipoles, head + "NrOfDipoles: 2000000000\n" + one, DipoleFileRead::Failed,
         "record 2 of 2000000000"},
        {"word for a number", DipoleFileKind::Dipoles,
         head + "NrOfDipoles: 1\n\"a\"   1 two 3   0 0 1   1 2 3   2   3   -1\n", DipoleFileRead::Failed,
         "record 1 of 1"},
        {"not finite", DipoleFileKind::UnfoldingVectors, head + "NrOfVectors: 1\n\"a\"   nan 2 3   0 0 1   1 2 3   3\n",
         DipoleFileRead::Failed, "record 1 of 1"},
        {"open name", DipoleFileKind::UnfoldingVectors, head + "NrOfVectors: 1\n\"a   1 2 3   0 0 1   1 2 3   3\n",
         DipoleFileRead::Failed, "record 1 of 1"},
        {"last value missing", DipoleFileKind::Dipoles, head + "NrOfDipoles: 1\n\"a\"   1 2 3   0 0 1   1 2 3   2   3",
         DipoleFileRead::Failed, "record 1 of 1"},
    };
    // With a count of 2000000000 and one record the parser must still get to "record 2", so it
    // cannot set memory aside by the count alone. Every record has to be found in the text first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh table for each case, so one case cannot spoil the next.
        std::vector<DipoleRecord> table = sampleTable();
        QString why;
        EXPECT_EQ(parseDipoleTable(c.kind, c.text, "x.dpl", table, why), c.result);
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.reason))) << why.toStdString();
        // An unknown version is a result of its own with its own wording, so the common prefix is
        // asked only of Failed.
        if (c.result == DipoleFileRead::Failed) {
            EXPECT_TRUE(why.startsWith("ERROR - Can not read ")) << why.toStdString();
        }
        // In "short file" two good records come before the failure. They must not reach the
        // caller, so the table may be replaced only after the last record is read.
        EXPECT_EQ(table.size(), sampleTable().size());
        EXPECT_EQ(table[0].name, "Dipole 1");
    }

    // A count of 0 empties the table.
    std::vector<DipoleRecord> table = sampleTable();
    QString why;
    // Zero is the lowest count that is accepted: -1 is refused above, while 0 succeeds and
    // replaces the three records with none.
    EXPECT_EQ(parseDipoleTable(DipoleFileKind::Dipoles, head + "NrOfDipoles: 0\n", {}, table, why),
              DipoleFileRead::Read);
    EXPECT_TRUE(table.empty());
}

// The seed dipole file the views write is read back as one dipole.
TEST(DipoleFiles, SeedDipoleFileReadsAsOneDipole)
{
    std::vector<DipoleRecord> table;
    QString why;
    // The seed is given in voxels and the file holds distances from the middle of the volume. The
    // third size differs from the others, so an axis using the wrong size would show.
    ASSERT_EQ(parseDipoleTable(DipoleFileKind::Dipoles, seedDipoleFileText({130.25f, 100.f, 128.f, 0}, 256, 256, 200),
                               {}, table, why),
              DipoleFileRead::Read)
        << why.toStdString();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name, "Seeded dipole");
    // Half of each size is taken off: 130.25 - 128 = 2.25, 100 - 128 = -28 and 128 - 100 = 28.
    EXPECT_FLOAT_EQ(table[0].position.x, 2.25f);
    EXPECT_FLOAT_EQ(table[0].position.y, -28.f);
    EXPECT_FLOAT_EQ(table[0].position.z, 28.f);
    // A seed is a place without a direction, so the orientation stays zero.
    EXPECT_TRUE(table[0].orientation.IsNull());
    EXPECT_EQ(table[0].red, 255);
    EXPECT_EQ(table[0].green, 0);
    EXPECT_EQ(table[0].flags, 0);
    EXPECT_EQ(table[0].size, 4.f);
    // No vertex is attached; -1 stands for none.
    EXPECT_EQ(table[0].nearestVertex, -1);
}

}  // namespace
