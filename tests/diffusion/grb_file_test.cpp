// GRB gradient tables: files from an independent Python writer read into a
// DMR document (count questions answered from a queue), written numbers
// against Python's "%g", and the table creation writes for nibabel's DTI.PAR.

#include "diffusion/grb_file.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "import/creation/project_creation.h"
#include "import/headers/philips_par.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes one file per case: label words and padding differ from ours on purpose.
constexpr const char* kWriter = R"(
import os, sys
out = sys.argv[1]
def grb(name, flag, rows, declared=None, b=True, version=1):
    n = len(rows) if declared is None else declared
    s = "FileVersion: %d\n\nIncludeBValues:   %s\nNrOfEntries: %d\n" % (version, flag, n)
    s += "X Y Z b\n" if b else "x\ty\tz\n"
    for r in rows:
        s += "\t".join("%g" % v for v in (r if b else r[:3])) + "\n"
    open(os.path.join(out, name), "w").write(s)
rows = [(0, 0, 0, 0), (1, 0, 0, 1000), (0, 0.707107, -0.707107, 1000), (0.5, 0.5, 0.707107, 800)]
grb("yes.grb", "yes", rows)
grb("upper.grb", "YES", rows, version=2)
grb("no.grb", "no", rows, b=False)
grb("short.grb", "yes", rows[:2])
grb("long.grb", "Yes", rows + [(9, 9, 9, 9)])
open(os.path.join(out, "missing.grb"), "w").write(
    "FileVersion: 1\nIncludeBValues: yes\nNrOfEntries: 4\nX Y Z b\n0 0 0 0\n1 0 0 1000\n0 1 0\n")
open(os.path.join(out, "word.grb"), "w").write(
    "FileVersion: 1\nIncludeBValues: yes\nNrOfEntries: 4\nX Y Z b\n0 0 0 0\n1 0 0 1000\n0 1 zero 5\n0 0 1 5\n")
)";

// The temporary directory and the files written into it are removed when the fixture goes out of
// scope.
struct Fixture {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

// Fills the document with 7s, a value found in none of the files. A refused read must leave every
// 7 in place, while volumes that a short table does not cover must become 0, so the two outcomes
// cannot be confused.
void dmrWithFourVolumes(CerebrixZnDoc& doc)
{
    doc.TypeExtension = QStringLiteral(".dmr");
    doc.NrOfVolumes = 4;
    doc.gradientDirections = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    doc.bValues = {7, 7, 7, 7};
    doc.gradientXDirInterpretation = 2;
}

}  // namespace

TEST(GRBFile, DocumentReadsIndependentFilesAndAsksAboutCounts)
{
    SKIP_WITHOUT_PYTHON();
    Fixture f;
    QString out;
    // One run writes all the files for the cases below. absent.grb is not among them, which makes
    // it the case of a file that does not exist.
    ASSERT_TRUE(runPython(QString::fromUtf8(kWriter), out, {f.dir.path()})) << out.toStdString();

    const std::vector<float> fileB = {0, 1000, 1000, 800};
    // The document has four volumes. short.grb holds two entries: on yes, volumes 3 and 4 get
    // zeros; on no, nothing changes. long.grb holds five, and on yes the last one, all 9s, is
    // dropped. no.grb has no b column, so its b values become 0. In missing.grb and word.grb the
    // third entry is faulty, and the whole table is refused without a question.
    const struct {
        const char* file;
        std::deque<bool> answers;
        bool read;
        int questions;
        std::vector<float> b;             // expected b values (document keeps 7 when not read)
        float yOfVolume3, xOfVolume4;     // expected directions
    } cases[] = {
        {"yes.grb", {}, true, 0, fileB, 0.707107f, 0.5f},
        {"upper.grb", {}, true, 0, fileB, 0.707107f, 0.5f},
        {"no.grb", {}, true, 0, {0, 0, 0, 0}, 0.707107f, 0.5f},
        {"short.grb", {true}, true, 1, {0, 1000, 0, 0}, 0.0f, 0.0f},
        {"short.grb", {false}, false, 1, {7, 7, 7, 7}, 7.0f, 7.0f},
        {"long.grb", {true}, true, 1, fileB, 0.707107f, 0.5f},
        {"missing.grb", {}, false, 0, {7, 7, 7, 7}, 7.0f, 7.0f},
        {"word.grb", {}, false, 0, {7, 7, 7, 7}, 7.0f, 7.0f},
        {"absent.grb", {}, false, 0, {7, 7, 7, 7}, 7.0f, 7.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh recorder for each case keeps messages and unused answers from leaking into the
        // next one.
        RecordingFeedback rec;
        rec.answers = c.answers;
        CerebrixZnDoc doc;
        dmrWithFourVolumes(doc);
        EXPECT_EQ(doc.readGRBIntoDMR(f.path(c.file)), c.read);
        int questions = 0;
        // Questions are counted by how their text begins, so a refusal message for a faulty entry
        // is not taken for a question.
        for (const auto& m : rec.messages)
            questions += m.text.startsWith(QLatin1String("Number of directions (")) ? 1 : 0;
        EXPECT_EQ(questions, c.questions);
        // Compares the whole vector, so a refused file that had already stored its first two good
        // entries would fail here.
        EXPECT_EQ(doc.bValues, c.b);
        // The size stays at four for short and long tables alike; the lines below index up to the
        // last volume.
        ASSERT_EQ(doc.gradientDirections.size(), 4u);
        EXPECT_FLOAT_EQ(doc.gradientDirections[2].y, c.yOfVolume3);
        EXPECT_FLOAT_EQ(doc.gradientDirections[3].x, c.xOfVolume4);
        // The direction code set beforehand has to survive, whether the file was read or refused.
        EXPECT_EQ(doc.gradientXDirInterpretation, 2);
    }
    // The refused entries are named; a missing file is silent.
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    dmrWithFourVolumes(doc);
    EXPECT_FALSE(doc.readGRBIntoDMR(f.path("missing.grb")));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("entry 3 is incomplete"))) << rec.lastMessageText().toStdString();
    // Without this the message from missing.grb would still be there and the check for silence
    // would fail.
    rec.clear();
    EXPECT_FALSE(doc.readGRBIntoDMR(f.path("absent.grb")));
    EXPECT_TRUE(rec.messages.empty());
}

TEST(GRBFile, WritesNumbersAsPythonsPercentGAndReadsThemBack)
{
    SKIP_WITHOUT_PYTHON();
    // The values lie on both sides of the points where %g changes notation: 0.0001 and 123456
    // print plainly, while 1e-05 and 1234567 need an exponent.
    const std::vector<float> values = {1000.0f, 0.70710678f, 1e-05f, 1234567.0f, -0.5f, 0.0001f, 0.0f, 123456.0f};
    // Nine significant digits are enough to identify a float exactly, so Python starts from the
    // same number. Packing it as a 32-bit float then gives the same rounded value as in C++.
    QStringList literals;
    for (float v : values)
        literals << QString::number(double(v), 'g', 9);
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral("import struct\nfor v in [%1]:\n"
                                         "    print('%g' % struct.unpack('f', struct.pack('f', v))[0])\n")
                              .arg(literals.join(QLatin1Char(','))),
                          out));
    const QStringList expected = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One printed line for each value; the loop indexes both lists together, so a difference in
    // length has to stop the test.
    ASSERT_EQ(expected.size(), qsizetype(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(QString::fromLatin1(grbNumber(values[i])), expected[qsizetype(i)]);
    // A fixed expectation beside Python's: seven digits are cut to six, and 1234567 becomes
    // 1.23457e+06.
    EXPECT_EQ(grbNumber(1234567.0f), "1.23457e+06");

    // The layout: values at column 23, six header lines, the column head; the file reads back.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.grb"));
    QString why;
    const std::vector<GradientDirection> g = {{0, 0, 0}, {0.70710678f, -0.5f, 1e-05f}};
    ASSERT_TRUE(writeGRBFile(name, g, {0, 1000}, 2, why)) << why.toStdString();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares every byte, so tabs, blank lines and padding are all part of what is tested.
    // 0.70710678 appears as 0.707107, which means a written table keeps six digits, not the full
    // float.
    EXPECT_EQ(file.readAll(), QByteArray("\nFileVersion:          1\n\nIncludeBValues:       yes\n\n"
                                         "NrOfEntries:          2\nX\tY\tZ\tb\n0\t0\t0\t0\n0.707107\t-0.5\t1e-05\t1000\n"));
    GRBTable t;
    // The count passed is 5 while the file declares 2 entries, and the result is still Read.
    ASSERT_EQ(readGRBFile(name, 5, {}, t, why), GRBRead::Read);
    // Checks that a number written with an exponent is also understood on reading.
    EXPECT_FLOAT_EQ(t.directions[1].z, 1e-05f);
    // With no entries the header and column line are still written in full, with a count of 0 and
    // no rows.
    EXPECT_EQ(grbText({}, {}, 0), QByteArray("\nFileVersion:          1\n\nIncludeBValues:       yes\n\n"
                                             "NrOfEntries:          0\nX\tY\tZ\tb\n"));
    // A write that cannot happen says why.
    EXPECT_FALSE(writeGRBFile(dir.filePath(QStringLiteral("no/such/folder/t.grb")), g, {0, 1000}, 2, why));
    EXPECT_TRUE(why.contains(QLatin1String("Can not write gradient table file"))) << why.toStdString();
}

TEST(GRBFile, CreationTableOfNibabelsDTIParReadsBack)
{
    SKIP_WITHOUT_PYTHON("nibabel", "numpy");
    QString out;
    // The script keeps the rows of slice 1, limited to the number of gradient orientations, and
    // prints x, y, z and b for each. %r prints doubles without loss, so rounding can come only
    // from the table under test.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import os, warnings
from nibabel import parrec
warnings.simplefilter("ignore")
with open(os.path.join(os.path.dirname(parrec.__file__), "tests", "data", "DTI.PAR")) as f:
    gi, idefs = parrec.parse_PAR_header(f)
rows = [i for i in range(len(idefs)) if idefs["slice number"][i] == 1][:int(gi["max_gradient_orient"])]
for i in rows:
    print(" ".join("%r" % float(v) for v in list(idefs["diffusion"][i]) + [idefs["diffusion_b_factor"][i]]))
)"),
                          out));
    const std::vector<std::vector<double>> rows = [&] {
        std::vector<std::vector<double>> r;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            r.push_back(parseNumbers(line));
        return r;
    }();
    ASSERT_GE(rows.size(), 3u);
    // GradientTable is a flat list of four floats for each volume, in the order x, y, z, b, just
    // as the rows were printed.
    philipshdr par;
    for (const auto& r : rows)
        for (double v : r)
            par.GradientTable.push_back(float(v));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("DTI.grb"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gradientTableText(par, 0, int(rows.size())));
    // Closing flushes the text to disk; the document opens the file again by name.
    file.close();

    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".dmr");
    // The volume count equals the number of table rows, so no question about counts is due, which
    // the empty message list confirms. Directions and b values are not set up here, so reading has
    // to size them.
    doc.NrOfVolumes = int(rows.size());
    ASSERT_TRUE(doc.readGRBIntoDMR(name));
    EXPECT_TRUE(rec.messages.empty());
    // The tolerances leave room for the rounding of numbers in the table text: 1e-5 for direction
    // components and 1e-3 for b values, which are much larger.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(doc.gradientDirections[i].x, rows[i][0], 1e-5);
        EXPECT_NEAR(doc.gradientDirections[i].y, rows[i][1], 1e-5);
        EXPECT_NEAR(doc.gradientDirections[i].z, rows[i][2], 1e-5);
        EXPECT_NEAR(doc.bValues[i], rows[i][3], 1e-3);
    }
}
