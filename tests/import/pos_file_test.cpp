// Position files: versions 1 to 3 written by an independent Python writer
// (the expected values computed there, centres in float32), the project's
// own writer read back, and the refusals of short, non-numeric and unknown
// files.

#include "import/creation/pos_file.h"
#include "import/creation/slice_positions.h"
#include "import/loaders/scanner_image.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Writes the files and prints per file: name version nrOfSlices coordinateSystem
// centre(3) slice1(3) sliceN(3) row(3) col(3).
const char* kWriter = R"(
import sys, os, numpy as np
d = sys.argv[1]
def centre(a, b):
    return [float(np.float32(np.float32(x) + np.float32(y)) * np.float32(0.5)) for x, y in zip(a, b)]
def write(name, version, ptype, n, c1, cn, row, col, cs, keys=None):
    k = keys or ['Slice1CenterX:', 'Slice1CenterY:', 'Slice1CenterZ:']
    lines = []
    v = 1 if version == 'none' else version
    if version != 'none':
        lines.append('FileVersion: %d' % version)
    if v >= 2:
        lines.append('ProjectType: %s' % ptype)
    lines.append('NrOfSlices: %d' % n)
    for key, x in zip(k, c1):
        lines.append('%s %.6f' % (key, x))
    if v >= 3:
        for key, x in zip(['SliceNCenterX:', 'SliceNCenterY:', 'SliceNCenterZ:'], cn):
            lines.append('%s %.6f' % (key, x))
    for key, x in zip(['RowDirX:', 'RowDirY:', 'RowDirZ:', 'ColDirX:', 'ColDirY:', 'ColDirZ:'], row + col):
        lines.append('%s %.6f' % (key, x))
    lines += ['MatrixRows: 64', 'MatrixCols: 64', 'FoVRows: 192', 'FoVCols: 192',
              'SliceThickness: 3.000000', 'GapThickness: 0.500000']
    if cs is not None:
        lines.append('CoordinateSystem: %d' % cs)
    open(os.path.join(d, name), 'w').write('\n'.join(lines) + '\n')
    n1 = c1
    nn = cn if v >= 3 else c1
    shown_cs = cs if (cs is not None and v >= 2 and ptype.upper() == 'FMR') else 0
    print(name, v, n, shown_cs, *centre(n1, nn), *n1, *nn, *row, *col)
row, col = [0.0, 1.0, 0.0], [0.0, 0.0, -1.0]
write('v1.pos', 'none', '', 25, [1.5, -20.25, 33.0], None, row, col, None)
write('v1_declared.pos', 1, '', 26, [2.5, -2.25, 3.0], None, row, col, None)
write('v2_fmr.pos', 2, 'fmr', 30, [-4.0, 7.125, 1.0], None, [1, 0, 0.0], [0, 0.8, 0.6], 2)
write('v3_fmr_cs1.pos', 3, 'FMR', 27, [10.1, -5.3, 2.7], [12.9, 30.7, -1.1], row, col, 1)
write('v3_fmr_cs2.pos', 3, 'FMR', 27, [0.3, 0.1, 0.7], [0.2, 0.9, 0.4], row, col, 2)
write('v3_fmr_cs7.pos', 3, 'FMR', 27, [1, 2, 3.0], [4, 5, 6.0], row, col, 7)
write('v3_vmr.pos', 3, 'VMR', 176, [-88.123456, 0.5, 1.25], [86.5, 0.5, 1.25], row, col, 1)
write('v3_other_keys.pos', 3, 'FMR', 27, [10.1, -5.3, 2.7], [12.9, 30.7, -1.1], row, col, 1,
      keys=['A', 'B', 'C'])
)";

}  // namespace

// The script writes the files and prints what it expects for each, so the reader is checked
// against values that never passed through the project's own code.
TEST(PosFile, ReadsEveryVersionAsTheIndependentWriterMeantIt)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString out;
    ASSERT_TRUE(runPython(QString::fromLatin1(kWriter), out, {dir.path()})) << out.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for each of the script's eight write calls. A lost line would otherwise leave a
    // file untested.
    ASSERT_EQ(lines.size(), 8);
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        SCOPED_TRACE(f[0].toStdString());
        std::vector<double> v;
        // The numbers after the name land in v as version 0, slice count 1, coordinate system 2,
        // mean centre 3 to 5, first centre 6 to 8, last centre 9 to 11, row direction 12 to 14 and
        // column direction 15 to 17.
        for (qsizetype i = 1; i < f.size(); ++i)
            v.push_back(f[i].toDouble());
        PosFileRecord pos;
        QString why;
        // One of the files names its first centre A, B, C instead of Slice1CenterX and so on, and
        // must give the same values: they are found by position, not by key.
        ASSERT_TRUE(readPosFile(QDir(dir.path()).filePath(f[0]), pos, why)) << why.toStdString();
        EXPECT_EQ(pos.version, int(v[0]));
        EXPECT_EQ(pos.nrOfSlices, int(v[1]));
        // The script prints 0 unless the project type is FMR, in any letter case. The VMR file
        // contains a 1 that must read as 0, while the unusual 7 in an FMR file is kept.
        EXPECT_EQ(pos.coordinateSystem, int(v[2]));
        // Versions 1 and 2 hold a single centre. For them the script expects the last centre to
        // repeat the first, so the mean equals it too.
        EXPECT_EQ(pos.twoCentres, pos.version == 3);
        const auto centre = pos.centre();
        for (size_t a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(centre[a], float(v[3 + a]));   // the float32 mean, bit for bit
            // Near 88, the largest coordinate here, single precision moves in steps of about
            // 7.6e-6, which a tolerance of 1e-5 still covers.
            EXPECT_NEAR(pos.slice1Center[a], v[6 + a], 1e-5);
            EXPECT_NEAR(pos.sliceNCenter[a], v[9 + a], 1e-5);
            EXPECT_NEAR(pos.rowDir[a], v[12 + a], 1e-6);
            EXPECT_NEAR(pos.colDir[a], v[15 + a], 1e-6);
        }
    }
}

// Writer and reader are joined in memory, without a file. The values set lie on different axes, so
// a swapped component would show, and all are exact in single precision.
TEST(PosFile, ReadsTheProjectWritersFiles)
{
    SlicePositionValues v;
    v.nrOfSlices = 30;
    v.params[scanpos::Slice1CenterX] = -12.5;
    v.params[scanpos::SliceNCenterZ] = 44.25;
    v.params[scanpos::RowDirY] = 1.0;
    v.params[scanpos::ColDirZ] = -1.0;
    v.coordinateSystem = 2;
    for (bool anatomical : {false, true}) {
        PosFileRecord pos;
        QString why;
        ASSERT_TRUE(parsePosText(slicePositionFileText(v, anatomical), pos, why)) << why.toStdString();
        EXPECT_EQ(pos.projectType, anatomical ? "VMR" : "FMR");
        EXPECT_EQ(pos.nrOfSlices, 30);
        EXPECT_FLOAT_EQ(pos.slice1Center[0], -12.5f);
        EXPECT_FLOAT_EQ(pos.sliceNCenter[2], 44.25f);
        EXPECT_FLOAT_EQ(pos.rowDir[1], 1.0f);
        EXPECT_FLOAT_EQ(pos.colDir[2], -1.0f);
        EXPECT_EQ(pos.coordinateSystem, anatomical ? 0 : 2);   // read for FMR files only
    }
}

TEST(PosFile, RefusesShortNonNumericAndUnknownFiles)
{
    // The one-letter keys stand in the fixed order of the format: six centre values, six
    // directions, then matrix, field of view, thickness and gap. Only the order of the pairs
    // matters to the reader.
    const QByteArray full = "FileVersion: 3\nProjectType: FMR\nNrOfSlices: 20\n"
                            "a 1 b 2 c 3 d 4 e 5 f 6\nr 0 r 1 r 0 c 0 c 0 c 1\n"
                            "m 64 m 64 f 192 f 192 t 3 g 0\nCoordinateSystem: 1\n";
    // This full text must parse first. It is the base of the cut and altered variants below, and
    // its record is the starting state for each refusal.
    PosFileRecord ok;
    QString why;
    ASSERT_TRUE(parsePosText(full, ok, why)) << why.toStdString();
    EXPECT_EQ(ok.coordinateSystem, 1);
    const struct {
        const char* what;
        QByteArray text;
    } refused[] = {
        {"empty", ""},
        {"key only", "FileVersion:"},
        {"version 4", "FileVersion: 4\nProjectType: FMR\nNrOfSlices: 20\n"},
        {"version 0", "FileVersion: 0\n"},
        {"slice count not a number", "FileVersion: 2\nProjectType: FMR\nNrOfSlices: many\n"},
        {"centre not a number", "NrOfSlices: 20 x 1 y two z 3 r 0 r 1 r 0 c 0 c 0 c 1 m 1 m 1 f 1 f 1 t 1 g 1"},
        {"infinite centre", "NrOfSlices: 20 x 1 y inf z 3 r 0 r 1 r 0 c 0 c 0 c 1 m 1 m 1 f 1 f 1 t 1 g 1"},
        {"cut in the directions", full.left(full.indexOf("c 0 c 0"))},
        {"cut before the gap", full.left(full.indexOf(" g 0"))},
        {"coordinate system not a number", QByteArray(full).replace("CoordinateSystem: 1", "CoordinateSystem: x")},
    };
    // Texts that begin with NrOfSlices have no version line and are read as version 1, with one
    // centre of three values. This way the bad number is met where a coordinate is due.
    for (const auto& r : refused) {
        PosFileRecord pos = ok;
        // Cleared each time, so that a message left by the previous case cannot satisfy the check
        // below.
        why.clear();
        EXPECT_FALSE(parsePosText(r.text, pos, why)) << r.what;
        EXPECT_FALSE(why.isEmpty()) << r.what;
        EXPECT_EQ(pos.nrOfSlices, 20) << r.what;   // the record stays as it was
    }
    PosFileRecord pos;
    EXPECT_FALSE(readPosFile(QStringLiteral("/nonexistent/run.pos"), pos, why));
    EXPECT_EQ(why, "ERROR: Can not open POS file: \"/nonexistent/run.pos\" !");
    // A folder or a pipe (nobody writes to it) is no position file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both are made inside the temporary folder, which QTemporaryDir removes with its contents
    // when the test ends.
    const QString folder = dir.filePath(QStringLiteral("folder.pos")), pipe = dir.filePath(QStringLiteral("pipe.pos"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // encodeName turns the Qt string into the byte path the POSIX call expects. The mode lets the
    // owner read and write, so missing permission cannot be the reason for the refusal.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A plain open of a pipe for reading waits until someone opens it for writing. The reader has
    // to turn it away without such a wait, or this test would hang instead of failing.
    for (const QString& name : {folder, pipe}) {
        EXPECT_FALSE(readPosFile(name, pos, why)) << name.toStdString();
        // The message is the one a missing file gets, with the path filled in.
        EXPECT_EQ(why, QStringLiteral("ERROR: Can not open POS file: \"%1\" !").arg(name));
    }
}
