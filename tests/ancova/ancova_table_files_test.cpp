// The ANCOVA dialog's text files against an independent Python writer
// (data/table_files_writer.py): our writers give its bytes, our readers read
// its files back to the same bytes, numpy reads our value files, malformed
// files are refused with a reason, and a refused save keeps the old file.

#include "ancova/ancova_table_files.h"
#include "ancova/atd_file.h"
#include "tests/support/golden_files_test.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

// A string literal cannot be a template argument, so the script name is an array with static
// storage whose address picks the fixture. The alias below is needed as well: TEST_F pastes its
// first argument into a class name and takes only a plain identifier.
inline constexpr char kWriter[] = "table_files_writer.py";
using AncovaTableFiles = GoldenFilesTest<kWriter>;

// The Python writer holds the same table, so a changed value here must be changed in the script
// too. The malformed cases also search the written bytes for texts that come from this record,
// such as -2.25, "Cy" and the subject count 3.
AtdTable tableRecord()
{
    AtdTable t;
    t.nrOfDataColumns = 2, t.nrOfGroupingColumns = 1, t.nrOfCovariateColumns = 2;
    t.columnHeaders = {"Faces", "Houses", "Group", "Age", "IQ"};
    t.subjectNames = {"Anna", QString::fromUtf8("Bartholomäus"), "Cy"};
    // Cells lie in one flat list, subject by subject: 3 subjects with 2 data columns give 6
    // values, and -2.25 at index 1 is still in the row of subject 1. The very small and the very
    // large value force exponents and rounding in the text.
    t.dependentData = {1.5f, -2.25f, 1e-07f, 123456789.0f, 0.1234567f, 10.0f};
    t.groupingCells = {"1", "2", "2"};
    t.covariateCells = {"31", "101.5", "45.25", "99", "28", "-3"};
    return t;
}

// Two of the three within-factor slots are in use, with 3 and 2 levels; the third keeps an empty
// name and no levels. The different level counts matter, because the "one level" case below looks
// for a level count of 2 and must not hit the first factor.
AdsFileRecord designRecord()
{
    AdsFileRecord d;
    d.nrOfWithinFactors = 2, d.nrOfBetweenFactors = 1, d.nrOfCovariates = 2;
    d.withinFactorNames = {"Within Factor 1", "Task", ""};
    d.levelNames[0] = QStringList{"Level 1", "Level 2", "Level 3"};
    d.levelNames[1] = QStringList{"Easy", "Hard"};
    d.betweenFactorNames[0] = "Group";
    d.groupNames[0] = QStringList{"Patients", "Controls"};
    d.covariateNames = {"Age", "IQ"};
    return d;
}

// Nothing here checks that names, levels and cells agree. The refusal test relies on that when it
// builds a record with six conditions and only two cells. Callers give 0 as the level count of a
// factor that is not used.
CasFileRecord casRecord(QStringList names, std::array<int, 3> levels, int W, QVector<int> cells)
{
    CasFileRecord c;
    c.conditionNames = std::move(names);
    c.nrOfWithinFactors = W;
    c.nrOfLevels = levels;
    c.assignment = std::move(cells);
    return c;
}

// The list is row by row, and its length is deliberately not compared with rows times columns: the
// refusal test passes one value for a 2 by 2 record and expects the writer to notice.
AncovaValueFileRecord values(int rows, int columns, QVector<double> v)
{
    AncovaValueFileRecord r;
    r.rows = rows, r.columns = columns, r.values = std::move(v);
    return r;
}

// The first factor runs fastest: with levels {2, 3} the index is a + 2 * b, so "A2 B3" is 1 + 2 *
// 2 = 5, the last of the six.
const QStringList kSix{"A1 B1", "A2 B1", "A1 B2", "A2 B2", "A1 B3", "A2 B3"};

// What our writers give for each golden file, and how our readers give it back.
struct GoldenCase {
    const char* file;
    // Builds the bytes from a record made in this test, without reading a file, so an error in a
    // reader cannot hide an error in a writer.
    std::function<QByteArray()> ours;
    // Takes a path, gives the rewritten bytes and, on refusal, the reason. It is empty for a file
    // that is only written; calling an empty std::function throws, so the test checks it first.
    std::function<bool(const QString&, QByteArray&, QString&)> readBack;
};

// Record occurs in neither parameter and cannot be deduced, so callers name it, as in
// through<AtdTable>(...); the reader and the byte writer are deduced from the arguments.
template <typename Record, typename Read, typename Bytes>
std::function<bool(const QString&, QByteArray&, QString&)> through(Read read, Bytes bytes)
{
    // Each call starts from a fresh record, so nothing from an earlier file can fill a field the
    // reader forgot. On a refused read the output bytes stay as they were and the reader's reason
    // goes to the caller.
    return [read, bytes](const QString& path, QByteArray& out, QString& why) {
        Record r;
        if (!read(path, r, why))
            return false;
        out = bytes(r);
        return true;
    };
}

std::vector<GoldenCase> goldenCases()
{
    // The value functions need the file kind as an extra argument, which through() has no place
    // for, so this lambda binds the kind into both the read and the write.
    const auto valueCase = [](AncovaValueFileKind kind) {
        return [kind](const QString& p, QByteArray& out, QString& why) {
            AncovaValueFileRecord r;
            if (!readValueFile(p, kind, r, why))
                return false;
            out = valueFileBytes(kind, r);
            return true;
        };
    };
    // Group lists of different length, 2 and 3 names, show a writer that takes the count of one
    // factor for the other. The closure in the table copies this record because it runs after this
    // function has returned.
    AdsFileRecord two;
    two.nrOfBetweenFactors = 2;
    two.betweenFactorNames = {"Group", "Site"};
    two.groupNames = {QStringList{"A", "B"}, QStringList{"North", "South", "East"}};
    return {
        {"table.atd", [] { return atdFileBytes(tableRecord()); }, through<AtdTable>(readAtdFile, atdFileBytes)},
        {"design.ads", [] { return adsFileBytes(designRecord()); }, through<AdsFileRecord>(readAdsFile, adsFileBytes)},
        {"nothing.ads", [] { return adsFileBytes(AdsFileRecord()); }, through<AdsFileRecord>(readAdsFile, adsFileBytes)},
        {"twobetween.ads", [two] { return adsFileBytes(two); }, nullptr},   // two between factors: refused on reading
        {"two.cas", [] { return casFileBytes(casRecord(kSix, {2, 3, 0}, 2, {0, 1, 2, 3, 4, 5})); },
         through<CasFileRecord>(readCasFile, casFileBytes)},
        {"three.cas",
         [] {
             // The levels 2 * 2 * 2 give eight cells, assigned in reverse. With the conditions in
             // their natural order, a writer that put out the cell index instead of the assigned
             // condition would still match.
             return casFileBytes(casRecord({"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"}, {2, 2, 2}, 3,
                                           {7, 6, 5, 4, 3, 2, 1, 0}));
         },
         through<CasFileRecord>(readCasFile, casFileBytes)},
        {"one.cas", [] { return casFileBytes(casRecord({"x", "y", "z"}, {3, 0, 0}, 1, {2, 0, 1})); },
         through<CasFileRecord>(readCasFile, casFileBytes)},
        {"values.dpv",
         [] { return valueFileBytes(AncovaValueFileKind::Dependent, values(2, 3, {1.5, -2.25, 3, 1e-07, 123456789, 0})); },
         valueCase(AncovaValueFileKind::Dependent)},
        {"groups.gpa", [] { return valueFileBytes(AncovaValueFileKind::Groups, values(3, 1, {1, 2, 12})); },
         valueCase(AncovaValueFileKind::Groups)},
        {"covs.cov",
         [] { return valueFileBytes(AncovaValueFileKind::Covariates, values(2, 2, {31, 101.5, 45.25, -0.001})); },
         valueCase(AncovaValueFileKind::Covariates)},
    };
}

} // namespace

// Two separate checks for each file: the writer against the script's bytes, then the reader
// followed by the writer against the same bytes. The second shows that reading loses nothing the
// format stores.
TEST_F(AncovaTableFiles, OurWritersGiveTheIndependentBytesAndOurReadersReadThemBack)
{
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.file);
        const QByteArray expected = fileBytes(golden(c.file));
        // Stops here on an empty golden file, which has nothing to compare with.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(c.ours().toStdString(), expected.toStdString());
        if (!c.readBack)
            continue;
        QByteArray back;
        QString why;
        ASSERT_TRUE(c.readBack(golden(c.file), back, why)) << why.toStdString();
        EXPECT_EQ(back.toStdString(), expected.toStdString());
    }
}

// Equal bytes after a round trip do not say which field a text landed in. This test compares the
// fields themselves with the record that the golden file was made for.
TEST_F(AncovaTableFiles, TheTableReadsFieldByField)
{
    AtdTable t;
    QString why;
    ASSERT_TRUE(readAtdFile(golden("table.atd"), t, why)) << why.toStdString();
    const AtdTable want = tableRecord();
    EXPECT_EQ(t.subjectNames, want.subjectNames);   // Latin-1 umlaut kept
    EXPECT_EQ(t.columnHeaders, want.columnHeaders);
    EXPECT_EQ(t.groupingCells, want.groupingCells);
    EXPECT_EQ(t.covariateCells, want.covariateCells);
    // The size must be certain before index 3 is used, so this one is an ASSERT. The values are
    // not compared as a list because the file holds rounded ones: 123456789 comes back as
    // 1.23457e+08.
    ASSERT_EQ(t.dependentData.size(), 6);
    EXPECT_FLOAT_EQ(t.dependentData[3], 123457000.0f);   // six digits in the file
}

TEST_F(AncovaTableFiles, NumpyReadsTheValueFilesWeWrite)
{
    const struct {
        AncovaValueFileKind kind;
        const char* name;
        AncovaValueFileRecord record;
    } cases[] = {
        {AncovaValueFileKind::Dependent, "ours.dpv", values(2, 3, {1.5, -2.25, 3, 7e-05, 250000, -1})},
        {AncovaValueFileKind::Groups, "ours.gpa", values(3, 2, {1, 2, 2, 1, 3, 1})},
        {AncovaValueFileKind::Covariates, "ours.cov", values(2, 1, {31.5, -0.25})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These files come from our writer and go into the fixture's folder, so numpy judges our
        // output and not that of the script.
        const QString path = dir->filePath(QLatin1String(c.name));
        QString why;
        ASSERT_TRUE(writeValueFile(path, c.kind, c.record, why)) << why.toStdString();
        // The script skips the two header lines and prints the shape ahead of the values. Without
        // ndmin=2 the 2 by 1 covariate file would load as a flat array, and a.shape[1] would fail.
        const std::vector<double> read =
            referenceNumbers(QStringLiteral("import numpy, sys\n"
                                            "a = numpy.loadtxt(sys.argv[1], skiprows=2, ndmin=2)\n"
                                            "print(a.shape[0], a.shape[1], *a.ravel())\n"),
                             {path});
        ASSERT_EQ(read.size(), size_t(c.record.values.size()) + 2);
        EXPECT_EQ(read[0], c.record.rows);
        EXPECT_EQ(read[1], c.record.columns);
        // The two shape numbers come first, so value i is at i + 2. ravel() goes row by row, which
        // is the order of the record.
        for (qsizetype i = 0; i < c.record.values.size(); ++i)
            EXPECT_NEAR(read[size_t(i) + 2], c.record.values[i], 1e-9);
    }
}

TEST_F(AncovaTableFiles, MalformedFilesAreRefusedWithAReason)
{
    const QByteArray table = fileBytes(golden("table.atd"));
    const QByteArray design = fileBytes(golden("design.ads"));
    const QByteArray cas = fileBytes(golden("one.cas"));
    // The search text must match the golden file blank for blank. If it is not found, replace()
    // changes nothing, the intact file is read, and the case fails on EXPECT_FALSE, so a changed
    // column width shows up here.
    QByteArray bigCount = table;
    bigCount.replace("NrOfSubjectRows:      3", "NrOfSubjectRows:      900000");
    // Each case damages one thing. In one.cas the cells {2, 0, 1} are stored as 3 1 2, counted
    // from 1, so with three conditions both 0 and 4 are out of range. The huge count asks for
    // 99999 * 99999 = 9999800001 values, more than a 32-bit integer holds.
    const struct {
        const char* what;
        char kind;   // t table, d design, c assignment, v values, g groups
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"table of version 3", 't', QByteArray(table).replace("FileVersion:          2", "FileVersion:          3"),
         "version 2"},
        {"table without version key", 't', QByteArray(table).replace("FileVersion:", "Version:"), "version 2"},
        {"negative subjects", 't', QByteArray(table).replace("NrOfSubjectRows:      3", "NrOfSubjectRows:      -3"),
         "-3 subjects"},
        {"more subjects than the file holds", 't', bigCount, "more than it can hold"},
        {"truncated table", 't', table.left(table.size() - 30), "subject 3"},
        {"value that is no number", 't', QByteArray(table).replace("-2.25", "-2,25"), "subject 1"},
        {"unclosed quote", 't', QByteArray(table).replace("\"Cy\"", "\"Cy"), "subject 3"},
        {"four within factors", 'd', QByteArray(design).replace("NrOfWithinFactors:    2", "NrOfWithinFactors:    4"),
         "Up to three within factors"},
        {"two between factors", 'd', QByteArray(design).replace("NrOfBetweenFactors:   1", "NrOfBetweenFactors:   2"),
         "Up to one between factors"},
        {"100 covariates", 'd', QByteArray(design).replace("NrOfCovariates:       2", "NrOfCovariates:       100"),
         "Up to 99 covariates"},
        {"one level", 'd', QByteArray(design).replace("NrOfLevels:           2", "NrOfLevels:           1"), "1 levels"},
        {"negative covariates", 'd', QByteArray(design).replace("NrOfCovariates:       2", "NrOfCovariates:       -1"),
         "negative"},
        {"truncated design", 'd', design.left(design.indexOf("Level2: ")), "ends early"},
        {"condition 0", 'c', QByteArray(cas).replace("  3  1  2", "  3  0  2"), "condition number 0"},
        {"condition N + 1", 'c', QByteArray(cas).replace("  3  1  2", "  3  4  2"), "condition number 4"},
        {"truncated assignment", 'c', cas.left(cas.size() - 6), "ends early"},
        {"short value file", 'v', QByteArray("NrOfSubjectRows: 2\nNrOfDataColumns: 2\n 1 2 3\n"), "ends early"},
        {"huge value count", 'v', QByteArray("NrOfSubjectRows: 99999\nNrOfDataColumns: 99999\n1\n"),
         "more than it can hold"},
        {"group that is no whole number", 'g', QByteArray("NrOfSubjectRows: 2\nNrOfGroupingColumns: 1\n 1\n 1.5\n"),
         "ends early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        bool read = true;
        AtdTable t;
        AdsFileRecord d;
        CasFileRecord a;
        AncovaValueFileRecord v;
        switch (c.kind) {
        case 't': read = readAtdBytes(c.bytes, t, why); break;
        case 'd': read = readAdsBytes(c.bytes, d, why); break;
        case 'c': read = readCasBytes(c.bytes, a, why); break;
        case 'v': read = readValueBytes(c.bytes, AncovaValueFileKind::Dependent, v, why); break;
        default: read = readValueBytes(c.bytes, AncovaValueFileKind::Groups, v, why); break;
        }
        EXPECT_FALSE(read);
        // Only a part of the message is compared, enough to show that the file was refused for the
        // intended reason and not for another one met earlier.
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        // A refused read must not hand over half a record: even where the first rows were good, as
        // in the truncated table, the caller's subject names stay empty.
        EXPECT_TRUE(t.subjectNames.isEmpty() && d.covariateNames.isEmpty() && a.assignment.isEmpty());
    }
}

// All cases save to the same path, whatever their format, because only the bytes already there
// matter. They must survive each refusal in turn.
TEST_F(AncovaTableFiles, RefusedSavesKeepTheOldFile)
{
    const QString path = dir->filePath("kept.atd");
    QString why;
    ASSERT_TRUE(writeAtdFile(path, tableRecord(), why));
    const QByteArray before = fileBytes(path);
    // Five values remain for 3 subjects with 2 columns, one too few.
    AtdTable misfit = tableRecord();
    misfit.dependentData.removeLast();
    AdsFileRecord quotedLevel = designRecord();
    quotedLevel.levelNames[1][0] = "Ea\"sy";
    const struct {
        const char* what;
        std::function<bool(QString&)> save;
        const char* reason;
    } cases[] = {
        {"values that do not fit", [&](QString& w) { return writeAtdFile(path, misfit, w); }, "do not fit"},
        {"design level with a quote", [&](QString& w) { return writeAdsFile(path, quotedLevel, w); }, "double quote"},
        {"assignment that does not fit",
         [&](QString& w) { return writeCasFile(path, casRecord(kSix, {2, 3, 0}, 2, {0, 1}), w); }, "not written"},
        {"values without their count",
         [&](QString& w) { return writeValueFile(path, AncovaValueFileKind::Covariates, values(2, 2, {1}), w); },
         "not written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString w;
        EXPECT_FALSE(c.save(w));
        EXPECT_TRUE(w.contains(QLatin1String(c.reason))) << w.toStdString();
        EXPECT_EQ(fileBytes(path), before);
    }
    // Here the record is good and the path is not: the folder does not exist, so the refusal comes
    // from opening the file and has its own message.
    EXPECT_FALSE(writeAdsFile(dir->filePath("no/such/folder/t.ads"), designRecord(), why));
    EXPECT_TRUE(why.contains("Can not save")) << why.toStdString();
}

// A value wider than its column (a group number of ten digits, a long
// covariate) stays a field of its own: the written file reads back, and
// what was read is written again to the same bytes.
TEST_F(AncovaTableFiles, AValueWiderThanItsColumnStaysAField)
{
    AtdTable t = tableRecord();
    // The ten-digit number and its negative partner still fit a 32-bit integer, whose limit is
    // 2147483647, so only their width is unusual.
    t.groupingCells = {"1311421487", "2", "-2000000000"};
    t.covariateCells = {"-1.23457e-05", "101.5", "123456789012", "99", "28", "-3"};
    QString why;
    // golden() serves only to form a path here; this test writes both files itself.
    const QString first = golden("wide.atd"), second = golden("wide_again.atd");
    ASSERT_TRUE(writeAtdFile(first, t, why)) << why.toStdString();
    AtdTable back;
    ASSERT_TRUE(readAtdFile(first, back, why)) << why.toStdString();
    EXPECT_EQ(back.groupingCells, t.groupingCells);
    // Two cells that ran together without a blank would be read as one, so the count of six
    // matters as much as the text of the first cell.
    ASSERT_EQ(back.covariateCells.size(), 6);
    EXPECT_EQ(back.covariateCells[0], QStringLiteral("-1.23457e-05"));
    // Read values are written as their reader keeps them: from then on the same bytes.
    ASSERT_TRUE(writeAtdFile(second, back, why)) << why.toStdString();
    AtdTable again;
    ASSERT_TRUE(readAtdFile(second, again, why)) << why.toStdString();
    EXPECT_EQ(atdFileBytes(again), fileBytes(second));

    AncovaValueFileRecord v;
    v.rows = 2;
    v.columns = 2;
    v.values = {-1.23456e-05, 2.5, 123456789012.0, -7.0};
    // Groups are left out since they hold whole numbers and this record has fractions. Both kinds
    // use the same path, so the second round also replaces an existing file.
    for (const AncovaValueFileKind kind : {AncovaValueFileKind::Dependent, AncovaValueFileKind::Covariates}) {
        const QString path = golden("wide.txt");
        ASSERT_TRUE(writeValueFile(path, kind, v, why)) << why.toStdString();
        AncovaValueFileRecord read;
        ASSERT_TRUE(readValueFile(path, kind, read, why)) << why.toStdString();
        ASSERT_EQ(read.values.size(), 4);
        EXPECT_EQ(valueFileBytes(kind, read), fileBytes(path));
    }
}
