// PRT protocol files: golden files of an independent Python writer read by our
// reader; our writer's bytes against the same writer; damaged files refused.

#include "protocols/prt_file.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Checks reading, writing and parsing of PRT text and its transfer to and from ProtocolState. The
// fixture runs a Python script that fills a new folder with golden files for each test, and the
// tests compare the fields read from them or write them back and compare bytes. The tests outside
// the fixture need no Python: they build a text or a record in memory and check that writing and
// parsing again loses nothing. A failed read is expected to explain itself in the string passed
// along and to leave the record as it was.
class PrtFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This stands before the folder is made. In a skipped test dir stays null, and path()
        // would dereference it.
        SKIP_WITHOUT_PYTHON();
        dir = std::make_unique<QTemporaryDir>();
        QFile script(testDataPath(QStringLiteral("prt_golden.py")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString out;
        // The script gets the folder as its argument, and its output is shown if it fails.
        ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {dir->path()})) << out.toStdString();
    }
    QString path(const char* name) const { return dir->filePath(QLatin1String(name)); }
    std::unique_ptr<QTemporaryDir> dir;
};

// Compares a whole condition. The stored interval count is checked against the length of the
// expected list, so a count that disagrees with the lists is caught. The checks are not fatal, so
// one run shows all fields that differ.
void expectCondition(const ProtocolCondition& c, const char* name, std::vector<int> from, std::vector<int> to,
                     int r, int g, int b)
{
    EXPECT_EQ(c.name, QLatin1String(name));
    EXPECT_EQ(c.nrOfIntervals, int(from.size()));
    EXPECT_EQ(c.from, from);
    EXPECT_EQ(c.to, to);
    EXPECT_EQ(c.red, r);
    EXPECT_EQ(c.green, g);
    EXPECT_EQ(c.blue, b);
}

TEST_F(PrtFileTest, ReadsVersion2InVolumesWithEveryField)
{
    PrtProtocol p;
    QString why;
    ASSERT_TRUE(readPrtFile(path("v2_volumes.prt"), p, why)) << why.toStdString();
    EXPECT_EQ(p.prtFileVersion, 2);
    EXPECT_EQ(p.resolutionOfTime, 1);
    // Both blanks inside the name must survive; a reader that joins words with one blank would
    // fail here.
    EXPECT_EQ(p.experimentName, QStringLiteral("Faces  localiser"));
    // The four colours run from 1 to 12 without a repeat, so components or colours read in the
    // wrong order show up.
    EXPECT_EQ(p.backgroundColor, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(p.textColor, (std::array<int, 3>{4, 5, 6}));
    EXPECT_EQ(p.timeCourseColor, (std::array<int, 3>{7, 8, 9}));
    EXPECT_EQ(p.timeCourseThick, 2);
    EXPECT_EQ(p.referenceFuncColor, (std::array<int, 3>{10, 11, 12}));
    EXPECT_EQ(p.referenceFuncThick, 4);
    // Fatal, since the lines below index three conditions.
    ASSERT_EQ(p.conditions.size(), 3u);
    expectCondition(p.conditions[0], "Rest", {1, 31, 12345}, {10, 40, 12350}, 128, 128, 128);
    // Negative volume numbers are accepted as they stand, and so are two blanks inside a condition
    // name.
    expectCondition(p.conditions[1], "Faces and  Houses", {11, -3}, {20, -1}, 255, 0, 0);
    // A condition without intervals is valid: its count is 0, both lists are empty and its colour
    // is still read.
    expectCondition(p.conditions[2], "No intervals", {}, {}, 0, 255, 255);
}

TEST_F(PrtFileTest, ReadsMillisecondsAndVersion1)
{
    PrtProtocol ms;
    QString why;
    ASSERT_TRUE(readPrtFile(path("v2_msec.prt"), ms, why)) << why.toStdString();
    EXPECT_EQ(ms.resolutionOfTime, 2);
    // These match the Rest condition of the volume file at 1000 ms a volume: volumes 31 to 40
    // start at 30 * 1000 and end at 40 * 1000.
    expectCondition(ms.conditions[0], "Rest", {0, 30000, 12344000}, {10000, 40000, 12350000}, 128, 128, 128);

    PrtProtocol v1;
    ASSERT_TRUE(readPrtFile(path("v1.prt"), v1, why)) << why.toStdString();
    EXPECT_EQ(v1.prtFileVersion, 1);
    // A version 1 file comes back with resolution 1, the value that stands for volumes in the test
    // above.
    EXPECT_EQ(v1.resolutionOfTime, 1);
    EXPECT_EQ(v1.experimentName, QStringLiteral("Old run"));
    ASSERT_EQ(v1.conditions.size(), 1u);
    expectCondition(v1.conditions[0], "Padded name", {5}, {6}, 9, 9, 9);
}

TEST_F(PrtFileTest, WrittenBytesEqualTheIndependentWriter)
{
    // Reading and writing back must give the same bytes, so a field lost by the reader or laid out
    // differently by the writer fails. The last file covers a protocol named as empty.
    for (const char* name : {"v2_volumes.prt", "v2_msec.prt", "empty.prt"}) {
        PrtProtocol p;
        QString why;
        ASSERT_TRUE(readPrtFile(path(name), p, why)) << why.toStdString();
        const QString copy = dir->filePath(QStringLiteral("copy.prt"));
        ASSERT_TRUE(writePrtFile(copy, p, why)) << why.toStdString();
        EXPECT_EQ(fileBytes(copy), fileBytes(path(name))) << name;
    }
}

TEST_F(PrtFileTest, EmptyExperimentNameIsWrittenAsUntitled)
{
    PrtProtocol p;
    p.experimentName.clear();
    // The line break in front makes the match a whole line, and the nine blanks after the label
    // put the value at column 21.
    EXPECT_TRUE(prtFileBytes(p).contains("\nExperiment:         <untitled>\n"));
}

TEST_F(PrtFileTest, DamagedFilesAreRefusedAndTheRecordKept)
{
    // Every damaged text but the empty one is made from this valid one. A replacement whose
    // pattern is not found would leave the text valid, and its case would then fail instead of
    // passing unnoticed.
    const QByteArray good = fileBytes(path("v2_volumes.prt"));
    // The reason is a piece of the expected explanation, so each case must fail at its own place.
    // The first cut leaves one interval where the count promises three; the second removes the
    // last colour, that of condition 3. The huge counts, up to 2000000000, must be refused with a
    // reason although the text holds only a few lines.
    struct Case {
        const char* label;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"cut in the intervals", good.left(good.indexOf("31   40")), "intervals of condition 1"},
        {"cut before the colour", good.left(good.lastIndexOf("Color:")), "colour of condition 3"},
        {"cut in the header", good.left(good.indexOf("TimeCourseThick")), "header"},
        {"negative conditions", QByteArray(good).replace("NrOfConditions:  3", "NrOfConditions:  -2"), "conditions"},
        {"huge conditions", QByteArray(good).replace("NrOfConditions:  3", "NrOfConditions:  2000000000"), "conditions"},
        {"negative intervals", QByteArray(good).replace("\nRest\n3\n", "\nRest\n-3\n"), "intervals"},
        {"huge intervals", QByteArray(good).replace("\nRest\n3\n", "\nRest\n900000000\n"), "intervals"},
        {"text for a number", QByteArray(good).replace("TimeCourseThick:    2", "TimeCourseThick:    x"), "header"},
        {"version 3", QByteArray(good).replace("FileVersion:        2", "FileVersion:        3"), "version 3"},
        {"empty", QByteArray(), "empty"},
    };
    for (const Case& c : cases) {
        PrtProtocol p;
        // In the cases cut among the conditions the header is still whole and names another
        // experiment, so this marker shows that a partly read protocol does not reach the caller's
        // record.
        p.experimentName = QStringLiteral("kept");
        QString why;
        EXPECT_FALSE(parsePrtText(c.text, p, why)) << c.label;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.label << ": " << why.toStdString();
        EXPECT_EQ(p.experimentName, QStringLiteral("kept")) << c.label;
    }
}

TEST_F(PrtFileTest, MissingFileGivesTheOpenMessage)
{
    PrtProtocol p;
    QString why;
    EXPECT_FALSE(readPrtFile(path("absent.prt"), p, why));
    // The reader only fills in the text, and the path appears in it as it was passed.
    EXPECT_EQ(why, QStringLiteral("ERROR: Can not open protocol file: \"%1\" !").arg(path("absent.prt")));
}

TEST(PrtProtocolState, ApplyingAndTakingBackKeepsTheProtocol)
{
    PrtProtocol p;
    p.prtFileVersion = 1;
    p.resolutionOfTime = 2;
    p.experimentName = QStringLiteral("E");
    // One component and one thickness are changed so that the comparison below does not rest on
    // defaults alone.
    p.textColor[1] = 17;
    p.referenceFuncThick = 6;
    ProtocolCondition c;
    c.name = QStringLiteral("A");
    c.nrOfIntervals = 1;
    c.from = {3};
    c.to = {4};
    // Two equal conditions must stay two; nothing may merge them by name.
    p.conditions = {c, c};
    ProtocolState s;
    applyPrtProtocol(p, s);
    EXPECT_EQ(s.nrOfConditions, 2);
    EXPECT_EQ(s.protocolFileName, QStringLiteral("<none>"));   // left to the caller
    // Comparing the written bytes covers all fields that the writer puts out in one step.
    EXPECT_EQ(prtFileBytes(prtProtocolFromState(s)), prtFileBytes(p));
    // Checked directly as well, so that the result does not depend on how the writer treats the
    // version.
    EXPECT_EQ(prtProtocolFromState(s).prtFileVersion, 1);
}

}   // namespace

// Found by fuzzing: control characters in a name line (a lone carriage
// return, NUL) were kept in the name, and the written file could not be read.
TEST(PrtFileNames, ControlCharactersInNamesWriteBackAsOneLine)
{
    // The length is given because the text holds NUL characters, where a plain C string would end.
    // It counts the 249 bytes without the closing NUL and must be changed along with the text.
    const QByteArray text("FileVersion: 2\nResolutionOfTime: Volumes\nExperiment: C\r9\0x\n"
                          "BackgroundColor: 0 0 0\nTextColor: 255 255 255\nTimeCourseColor: 255 255 255\n"
                          "TimeCourseThick: 3\nReferenceFuncColor: 0 0 80\nReferenceFuncThick: 3\n"
                          "NrOfConditions: 1\nRest\r\0one\n1\n1 5\nColor: 1 2 3\n",
                          249);
    PrtProtocol read;
    QString why;
    ASSERT_TRUE(parsePrtText(text, read, why)) << why.toStdString();
    PrtProtocol back;
    // The second read is the real check: a name written with a line break in it would push the
    // count and interval lines out of place.
    ASSERT_TRUE(parsePrtText(prtFileBytes(read), back, why)) << why.toStdString();
    EXPECT_EQ(back.experimentName, read.experimentName);
    ASSERT_EQ(back.conditions.size(), 1u);
    EXPECT_EQ(back.conditions[0].name, read.conditions[0].name);
    // The interval after the name is still read from its own line.
    EXPECT_EQ(back.conditions[0].to, std::vector<int>{5});
    EXPECT_FALSE(back.experimentName.contains(QChar(0)));
}

// Found by fuzzing: a name cut to the longest length inside a run of blanks
// kept the blanks at its end, which the next read trims: the file written
// from it read back as another text.
TEST(PrtFileNames, ANameCutInsideBlanksWritesBackTheSameText)
{
    // 280 characters: 250 letters, 10 blanks, 20 letters. A cut anywhere from 251 to 260 leaves
    // blanks at the end, and the expected name is the 250 letters alone.
    const QString longName =
        QString(250, QLatin1Char('A')) + QString(10, QLatin1Char(' ')) + QString(20, QLatin1Char('B'));
    const QByteArray text = "FileVersion: 2\nResolutionOfTime: Volumes\nExperiment: E\n"
                            "BackgroundColor: 0 0 0\nTextColor: 255 255 255\nTimeCourseColor: 255 255 255\n"
                            "TimeCourseThick: 3\nReferenceFuncColor: 0 0 80\nReferenceFuncThick: 3\n"
                            "NrOfConditions: 1\n" + longName.toLatin1() + "\n1\n1 5\nColor: 1 2 3\n";
    PrtProtocol read;
    QString why;
    ASSERT_TRUE(parsePrtText(text, read, why)) << why.toStdString();
    ASSERT_EQ(read.conditions.size(), 1u);
    EXPECT_EQ(read.conditions[0].name, QString(250, QLatin1Char('A')));
    PrtProtocol back;
    ASSERT_TRUE(parsePrtText(prtFileBytes(read), back, why)) << why.toStdString();
    // Writing what was read back must give the same text again, so repeated saving does not change
    // the file.
    EXPECT_EQ(prtFileBytes(back), prtFileBytes(read));
}

// Found by fuzzing: a condition named "%1" took the interval count in its place.
TEST(PrtFileNames, PercentPlaceholdersInNamesAreWrittenAsTheyAre)
{
    // QString::arg replaces the lowest numbered placeholder in the whole string, including one
    // that came in with an earlier argument. A name "%1" put in first would so be turned into the
    // next value.
    PrtProtocol p;
    p.experimentName = QStringLiteral("%1 %2");
    ProtocolCondition c;
    c.name = QStringLiteral("%1");
    // With one interval such a mistake would give the name "1", which the check on the name below
    // tells from "%1".
    c.nrOfIntervals = 1;
    c.from = {3};
    c.to = {7};
    p.conditions.push_back(c);
    PrtProtocol back;
    QString why;
    ASSERT_TRUE(parsePrtText(prtFileBytes(p), back, why)) << why.toStdString();
    EXPECT_EQ(back.experimentName, p.experimentName);
    ASSERT_EQ(back.conditions.size(), 1u);
    EXPECT_EQ(back.conditions[0].name, QStringLiteral("%1"));
    EXPECT_EQ(back.conditions[0].to, std::vector<int>{7});
}
