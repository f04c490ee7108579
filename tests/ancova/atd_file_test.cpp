// The ANCOVA table file: bytes against a Python writer of the same layout
// (one within factor and between factor with a covariate, two within
// factors, no within factor), the counts, quoted texts and values read back
// by a token reader in Python, and refused tables that leave an old file.
#include "ancova/atd_file.h"

#include "ancova/ancova_dialog_model.h"
#include "ancova/ancova_hooks.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the expected file from a JSON table with Python's own formatting.
const char* kWriter = R"PY(
import json, sys
t = json.load(open(sys.argv[1]))
names, heads = t['names'], t['heads']
D, B, C = t['D'], t['B'], t['C']
M = max([len(n) for n in names] or [0])
w = M + 3
out = 'FileVersion:          2\n\n'
out += 'NrOfSubjectRows:      %d\nNrOfDataColumns:      %d\n' % (len(names), D)
out += 'NrOfGroupingColumns:  %d\nNrOfCovariateColumns: %d\n\n' % (B, C)
out += '"Subjects"'.ljust(w) + ''.join((' "%s"' % h).rjust(12) for h in heads) + '\n'
for s, n in enumerate(names):
    out += ('"%s"' % n).ljust(w)
    out += ''.join(('%g' % v).rjust(12) for v in t['data'][s * D:(s + 1) * D])
    out += ''.join((g or '0').rjust(5) for g in t['groups'][s * B:(s + 1) * B])
    out += ''.join((c or '0').rjust(12) for c in t['covs'][s * C:(s + 1) * C])
    out += ' ' * 11 + '\n'
sys.stdout.write(out)
)PY";

// The reader's view: counts as tokens, quoted texts, blank-separated numbers.
const char* kReader = R"PY(
import shlex, sys
tok = shlex.split(open(sys.argv[1], encoding='latin-1').read())
assert tok[0] == 'FileVersion:' and int(tok[1]) == 2
S, D, B, C = (int(tok[i]) for i in (3, 5, 7, 9))
rest = tok[10:]
assert rest[0] == 'Subjects'
heads = rest[1:1 + D + B + C]
rows = rest[1 + D + B + C:]
assert len(rows) == S * (1 + D + B + C)
print(S, D, B, C)
print('|'.join(heads))
for s in range(S):
    r = rows[s * (1 + D + B + C):(s + 1) * (1 + D + B + C)]
    print(r[0].replace(' ', '_'), ' '.join(repr(float(x)) for x in r[1:]))
)PY";

// The texts go between quotes as they are, without JSON escaping, so the names, headers and cells
// of a table passed here must hold no quotes or backslashes. The keys must match the ones kWriter
// looks up.
QString jsonOf(const AtdTable& t)
{
    auto list = [](const QStringList& l) {
        QStringList q;
        for (const QString& s : l)
            q << "\"" + s + "\"";
        return "[" + q.join(',') + "]";
    };
    QStringList data;
    for (float v : t.dependentData)
        data << QString::number(double(v), 'g', 9);
    // The first call fills %1 and %2 together, each single-value call then takes the lowest marker
    // left, and the last call fills %6 to %8. Text such as %3 inside a name would be filled in
    // too, so the test names hold none.
    return QStringLiteral("{\"names\":%1,\"heads\":%2,\"D\":%3,\"B\":%4,\"C\":%5,\"data\":[%6],\"groups\":%7,\"covs\":%8}")
        .arg(list(t.subjectNames), list(t.columnHeaders))
        .arg(t.nrOfDataColumns)
        .arg(t.nrOfGroupingColumns)
        .arg(t.nrOfCovariateColumns)
        .arg(data.join(','), list(t.groupingCells), list(t.covariateCells));
}

// A small valid table with level, group and covariate columns and names of different lengths, so
// that padding shows. The refusal test spoils copies of it, so it must stay acceptable to
// writeAtdFile.
AtdTable mixedTable()
{
    AncovaDesign d;
    applyGeneralDefaults(d);
    d.nrOfWithinFactors = 1;
    d.nrOfLevels[0] = 2;
    d.levelNames[0] = QStringList{"Faces", "Houses"};
    d.nrOfBetweenFactors = 1;
    d.nrOfGroups[0] = 2;
    d.betweenFactorNames[0] = "Group";
    d.nrOfCovariates = 1;
    d.covariateNames = {"Age"};
    d.nrOfSubjects = 3;
    d.subjectNames = {"S1", "Subject 22", "S3"};
    // Subject after subject, two levels each: S1 has 1.5 and -0.000123, Subject 22 has 123456789
    // and 2. With %g the small value still prints in plain notation while the large one switches
    // to an exponent.
    d.dependentDataMatrix = {1.5f, -0.000123f, 123456789.0f, 2.0f, 0.25f, -7.0f};
    d.groupingMatrix = {1, 2, 2};
    d.covariatesMatrix = {31.0f, 27.5f, 40.0f};
    return atdTableFromDesign(d);
}

}  // namespace

TEST(AtdFile, BytesMatchAnIndependentWriterAndReadBack)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    AncovaDesign two;
    applyGeneralDefaults(two);
    two.nrOfWithinFactors = 2;
    // setLevelCount numbers the factors from 1, while levelNames is indexed from 0. The 2 x 2
    // levels make four cells, so two subjects need the eight values below.
    setLevelCount(two, 1, 2);
    setLevelCount(two, 2, 2);
    two.levelNames[0] = QStringList{"L", "R"};
    two.levelNames[1] = QStringList{"Pre", "Post"};
    two.nrOfSubjects = 2;
    two.dependentDataMatrix = {1, 2, 3, 4, 5, 6, 7, 8};   // no subject names: "Subject n"

    AtdTable none;   // no within factor, no subject
    // Without names kWriter pads to a width of 3, which the ten characters of the quoted word
    // Subjects exceed, so the heading stands unpadded and no row follows it.
    none.columnHeaders = {"Contrast values"};
    none.nrOfDataColumns = 1;

    const AtdTable mixed = mixedTable();
    EXPECT_EQ(mixed.columnHeaders, (QStringList{"Faces", "Houses", "Group", "Age"}));
    EXPECT_EQ(mixed.groupingCells, (QStringList{"1", "2", "2"}));
    EXPECT_EQ(mixed.covariateCells, (QStringList{"31", "27.5", "40"}));
    const AtdTable cases[] = {mixed, atdTableFromDesign(two), none};
    for (const AtdTable& t : cases) {
        QFile j(dir.filePath("t.json"));
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write(jsonOf(t).toUtf8());
        j.close();
        QString expected;
        ASSERT_TRUE(runPython(kWriter, expected, {j.fileName()})) << expected.toStdString();
        EXPECT_EQ(QString::fromLatin1(atdFileBytes(t)), expected);
    }

    // One line pinned by hand: the longest name (10) fills names to 13.
    const QByteArray bytes = atdFileBytes(mixed);
    // The quoted name takes 12 characters and gets one blank; 1.23457e+08 takes 11 of its 12 and
    // adds another, hence two blanks. The value 2 ends a field of 12, the group 2 a field of 5
    // (four blanks), 27.5 a field of 12 (eight blanks), and 11 blanks close the line.
    EXPECT_TRUE(bytes.contains(QByteArray("\n\"Subject 22\"  1.23457e+08" + QByteArray(11, ' ') + "2    2" + QByteArray(8, ' ') + "27.5" + QByteArray(11, ' ') + "\n")));
    EXPECT_TRUE(bytes.startsWith("FileVersion:          2\n\nNrOfSubjectRows:      3\n"));

    QString why;
    const QString path = dir.filePath("VOI-FFA_group.atd");
    ASSERT_TRUE(writeAtdFile(path, mixed, why)) << why.toStdString();
    QString out;
    ASSERT_TRUE(runPython(kReader, out, {path})) << out.toStdString();
    const QStringList lines = out.trimmed().split('\n');
    // One line of counts, one of headings and one per subject make five. kReader turns the blanks
    // of a name into underscores, so the section calls below can split at the first blank.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "3 2 1 1");
    EXPECT_EQ(lines[1], "Faces|Houses|Group|Age");
    const std::vector<double> row1 = parseNumbers(lines[2].section(' ', 1));
    ASSERT_EQ(row1.size(), 4u);
    EXPECT_DOUBLE_EQ(row1[0], 1.5);
    EXPECT_NEAR(row1[1], -0.000123, 1e-12);
    EXPECT_EQ(lines[3].section(' ', 0, 0), "Subject_22");
    // The file keeps six significant digits, so the value is compared with 1.23457e8 and not with
    // the 123456789 that went in.
    EXPECT_NEAR(parseNumbers(lines[3].section(' ', 1))[0], 1.23457e8, 1.0);
}

TEST(AtdFile, RefusedTablesLeaveTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("old.atd");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    struct Case {
        const char* what;
        void (*spoil)(AtdTable&);
    };
    const Case cases[] = {
        {"short data", [](AtdTable& t) { t.dependentData.removeLast(); }},
        {"header missing", [](AtdTable& t) { t.columnHeaders.removeLast(); }},
        {"group cell missing", [](AtdTable& t) { t.groupingCells.removeLast(); }},
        {"covariate cell extra", [](AtdTable& t) { t.covariateCells << "1"; }},
        {"negative count", [](AtdTable& t) { t.nrOfCovariateColumns = -1; }},
        {"quote in a subject name", [](AtdTable& t) { t.subjectNames[0] = "S\"1"; }},
        {"quote in a header", [](AtdTable& t) { t.columnHeaders[0] = "A\"B"; }},
    };
    for (const Case& c : cases) {
        // A fresh table per case leaves exactly one defect in it, so a refusal can be put down to
        // that defect. Both writeAtdFile and atdFileBytes must notice it.
        AtdTable t = mixedTable();
        c.spoil(t);
        QString why;
        EXPECT_FALSE(writeAtdFile(path, t, why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
        EXPECT_TRUE(atdFileBytes(t).isEmpty()) << c.what;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    // A folder that does not exist: reported, nothing claimed.
    QString why;
    // The table is valid here, so the refusal can only come from the path.
    EXPECT_FALSE(writeAtdFile(dir.filePath("missing/x.atd"), mixedTable(), why));
    EXPECT_FALSE(why.isEmpty());
}
