// AVG files: our version-4 writer and reader against an independent Python
// writer and reader (tests/protocols/data/avg_reference.py), the readers'
// edge cases, the legacy versions, refusals and runs moved with their file.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "plots/plot2d_data.h"
#include "protocols/averaging_front_ends.h"
#include "protocols/avg_file.h"
#include "tests/protocols/avg_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The ASSERT returns from this helper alone, so after a failed open the calling test runs on and
// fails later, where it uses the file. The QFile destructor closes and flushes the file, so the
// text is on disk when the helper returns.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Three runs; "Faces" in runs 0 and 2, "Houses words" in run 1. A list of
// one group wraps the group in a QJsonValue: from a lone QJsonArray, clang
// copies the array instead of making a list of it.
QJsonObject threeRunSpec(const QString& base)
{
    // The second colour {1, 2, 3} and the thickness 3 are the same for both curves; a group is a
    // pair of run index and event list, such as [0, [12, 40]].
    const auto curve = [](const QString& name, QJsonArray groups, int duration, QJsonArray color) {
        return QJsonObject{{"name", name},     {"groups", groups},          {"duration", duration},
                           {"color", color},   {"color2", QJsonArray{1, 2, 3}}, {"thick", 3}};
    };
    // Pre 2 and post 10 give 13 time points: 2 before the event, the event's own point and 10
    // after it. The run names are relative to the base, and the blanks in "run 1" and "Houses
    // words" make both readers and writers cope with names of more than one word.
    return QJsonObject{
        {"kind", "VTC"},
        {"protocolUnit", "Volumes"},
        {"pointUnit", "Seconds"},
        {"pre", 2},
        {"post", 10},
        {"base", base},
        {"runs", QJsonArray{"a/run 1.vtc", "b/run2.vtc", "run3.vtc"}},
        {"curves", QJsonArray{curve("Faces", QJsonArray{QJsonArray{0, QJsonArray{12, 40}}, QJsonArray{2, QJsonArray{8}}},
                                    4, QJsonArray{128, 0, 128}),
                              curve("Houses words", QJsonArray{QJsonValue(QJsonArray{1, QJsonArray{5, 25, 45}})}, 2,
                                    QJsonArray{0, 255, 0})}},
        {"background", QJsonArray{0, 0, 10}},
        {"text", QJsonArray{255, 255, 250}},
        {"baseline", 2},
        {"from", -2},
        {"to", 0},
        {"stderr", true}};
}

class AvgFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // The trailing slash lets tests form the expected run names by plain joining, as in base() +
    // "run3.vtc".
    QString base() const { return dir.path() + QStringLiteral("/"); }

    // The Python writer's file for a spec.
    QString pythonFile(const QJsonObject& spec, const QString& name)
    {
        // The spec is stored under the AVG file's name plus ".json", so two files made in one test
        // don't overwrite each other's spec.
        const QString json = path(name + QStringLiteral(".json"));
        writeText(json, QJsonDocument(spec).toJson());
        QString out;
        // An ASSERT can't be used in a function that returns a value. After a failed script the
        // path is returned all the same, and reading it then fails in the test.
        EXPECT_TRUE(runAvgScript("avg_reference.py", {"write", json, path(name)}, out)) << out.toStdString();
        return path(name);
    }
    // Text that isn't a JSON object gives an empty QJsonObject here, so a lookup in it yields a
    // default value instead of a crash.
    QJsonObject pythonRead(const QString& file)
    {
        QString out;
        EXPECT_TRUE(runAvgScript("avg_reference.py", {"read", file}, out)) << out.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }

    // GoogleTest builds a new fixture for each test, so files never carry over from one test to
    // the next; the folder is deleted with the fixture.
    QTemporaryDir dir;
    // Holds the messages raised during a test, which the plot reader test compares through
    // lastMessageText().
    RecordingFeedback rec;
};

// Compares the reader with values worked out by hand from threeRunSpec(), so an error shared by
// our reader and our writer can't hide here.
TEST_F(AvgFileTest, ReadsThePythonWritersFileFieldByField)
{
    SKIP_WITHOUT_PYTHON();
    AVGDefinition d;
    QString why;
    ASSERT_EQ(readAvgFileV4(pythonFile(threeRunSpec(base()), "three.avg"), {}, d, why), AvgReadStatus::Ok)
        << why.toStdString();
    EXPECT_EQ(d.fileVersion, 4);
    EXPECT_EQ(d.dataKind, AvgDataKind::VTC);
    // "Volumes" is stored as 1.
    EXPECT_EQ(d.protocolTimeResolution, 1);
    // A unit word is stored as a negative code, -2 for "Seconds", which keeps it apart from a
    // plain number such as 2000.
    EXPECT_EQ(d.resolutionOfDataPoints, -2);
    EXPECT_EQ(d.nrOfTimePoints, 13);
    EXPECT_EQ(d.funcFiles, QStringList({base() + "a/run 1.vtc", base() + "b/run2.vtc", base() + "run3.vtc"}));
    ASSERT_EQ(d.nrOfCurves, 2);
    const AVGCurve& faces = d.curves[0];
    EXPECT_EQ(faces.curveName, QStringLiteral("Faces"));
    // Two events in run 0 and one in run 2 make three.
    EXPECT_EQ(faces.nrOfConditionEvents, 3);
    // The events of the groups lie one after another in a single list. eventGroupFirstEvent holds
    // where each group begins in it: group 0 at index 0 with 12 and 40, group 1 at index 2 with 8.
    // Run 1 has no events for this curve and so has no group.
    EXPECT_EQ(faces.eventPoints, (std::vector<int>{12, 40, 8}));
    EXPECT_EQ(faces.eventGroupFileIndex, (std::vector<int>{0, 2}));
    EXPECT_EQ(faces.eventGroupFirstEvent, (std::vector<int>{0, 2}));
    EXPECT_EQ(faces.eventGroupFileName, QStringList({d.funcFiles[0], d.funcFiles[2]}));
    EXPECT_EQ(faces.timeCourseColor1, (AvgColor{128, 0, 128}));
    EXPECT_EQ(faces.timeCourseColor2, (AvgColor{1, 2, 3}));
    // The reader makes three intervals out of pre, duration and post: before, during and after the
    // event.
    EXPECT_EQ(faces.nrOfIntervals, 3);
    EXPECT_EQ(faces.intervalStart[0], -2);
    // The first interval starts at minus the pre value, but the later starts count from 1 at the
    // beginning of the window: 2 + 1 = 3 for the event, then 2 + 4 + 1 = 7 for the part after it.
    EXPECT_EQ(faces.intervalStart[1], 3);
    EXPECT_EQ(faces.intervalLength[1], 4);
    EXPECT_EQ(faces.intervalStart[2], 7);
    EXPECT_EQ(faces.intervalLength[2], 10);
    // The spec names no interval colours, so this grey doesn't come from threeRunSpec().
    EXPECT_EQ(faces.intervalColor[0], (AvgColor{192, 192, 192}));
    EXPECT_EQ(d.curves[1].curveName, QStringLiteral("Houses words"));
    EXPECT_EQ(d.backgroundColor, (AvgColor{0, 0, 10}));
    EXPECT_EQ(d.baselineMode, 2);
    EXPECT_EQ(d.averageBaselineFrom, -2);
    EXPECT_TRUE(d.variationBarsStdErr);
}

// Takes the Python writer's file through our reader and writer and expects the same bytes, which
// also fixes blanks, line ends and the order of the lines. The independent reader then parses our
// file, and our own reader closes the circle.
TEST_F(AvgFileTest, WrittenBytesEqualThePythonWritersAndReadBackTheSame)
{
    SKIP_WITHOUT_PYTHON();
    const QString theirs = pythonFile(threeRunSpec(base()), "theirs.avg");
    AVGDefinition d;
    QString why;
    ASSERT_EQ(readAvgFileV4(theirs, {}, d, why), AvgReadStatus::Ok);
    ASSERT_TRUE(writeAvgFile(path("ours.avg"), d, why)) << why.toStdString();
    EXPECT_EQ(fileBytes(path("ours.avg")), fileBytes(theirs));
    const QJsonObject parsed = pythonRead(path("ours.avg"));
    EXPECT_EQ(parsed["curves"].toArray()[0].toObject()["events"].toInt(), 3);
    // The key is spelt "Basline" in the file format itself, as in v4Text(); correcting it here
    // would make the lookup miss.
    EXPECT_EQ(parsed["AverageBaslineTo"].toArray()[0].toInt(), 0);
    AVGDefinition again;
    ASSERT_EQ(readAvgFileV4(path("ours.avg"), {}, again, why), AvgReadStatus::Ok);
    // Comparing the written bytes of both definitions covers the fields that reach the file in one
    // step, without a list of fields to keep up to date.
    EXPECT_EQ(avgFileBytes(again), avgFileBytes(d));
}

// A mesh file names an SSM file beside each run. The names must get the base folder in front on
// reading and lose it again on writing, or the bytes would differ.
TEST_F(AvgFileTest, MtcRunsCarryTheirSsmNames)
{
    SKIP_WITHOUT_PYTHON();
    QJsonObject spec = threeRunSpec(base());
    spec["kind"] = "MTC";
    spec["ssm"] = true;
    spec["ssmRuns"] = QJsonArray{"s1.ssm", "s2.ssm", "s3.ssm"};
    const QString theirs = pythonFile(spec, "mtc.avg");
    AVGDefinition d;
    QString why;
    ASSERT_EQ(readAvgFileV4(theirs, {}, d, why), AvgReadStatus::Ok);
    EXPECT_TRUE(d.includeSSM);
    // value() gives an empty string for an index past the end, so a list that is too short fails
    // the comparison instead of stopping the program.
    EXPECT_EQ(d.ssmFiles.value(2), base() + "s3.ssm");
    ASSERT_TRUE(writeAvgFile(path("mtc-ours.avg"), d, why));
    EXPECT_EQ(fileBytes(path("mtc-ours.avg")), fileBytes(theirs));
    AvgReadOptions vtcOnly;
    // With onlyVTC set, an MTC file is refused as Failed and not as NotVersion4, and the reason
    // stays empty, so a caller can't count on a text with each refusal.
    vtcOnly.onlyVTC = true;
    EXPECT_EQ(readAvgFileV4(theirs, vtcOnly, d, why), AvgReadStatus::Failed);
    EXPECT_TRUE(why.isEmpty());
}

// A small version-4 text with replaceable parts.
QByteArray v4Text(const QByteArray& version = "4", const QByteArray& events = "EventPointsInFile: 0\n12\n",
                  int count = 1, const QByteArray& curves = "1", const QByteArray& tail = "StdErr")
{
    // The pieces are independent of each other, so a case can make them disagree: count goes into
    // NrOfConditionEvents whatever events holds. The one run is "/d/r.vtc", and index 0 is thus
    // the sole valid run index.
    QByteArray t = "FileVersion: " + version +
                   "\nFuncDataType: VTC\nProtocolTimeResolution: Volumes\nResolutionOfDataPoints: 2000\n"
                   "NrOfTimePoints: 5\nPreInterval: 1\nPostInterval: 3\nNrOfCurves: " +
                   curves + "\nNrOfFiles: 1\nBaseDirectory: \"/d/\"\n\"r.vtc\"\n";
    // Zero curves leave out the curve block. Another number still gets a single block, so a count
    // such as "102" must be refused on the number itself, before the curves are read.
    if (curves != "0")
        t += "CurveName: \"C\"\nNrOfConditionEvents: " + QByteArray::number(count) + "\n" + events +
             "EventDuration: 1\nTimeCourseColor1: 1 2 3\nTimeCourseColor2: 4 5 6\nTimeCourseThick: 2\n"
             "StdErrColor: 7 8 9\nStdErrThick: 2\nPreIntervalColor: 1 1 1\nPostIntervalColor: 2 2 2\n";
    // The tail is the word after "VariationBars:", by default "StdErr".
    t += "BackgroundColor: 0 0 0\nTextColor: 9 9 9\nBaselineMode: 1\nAverageBaselineFrom: -1\nAverageBaslineTo: 0\n"
         "VariationBars: " +
         tail + "\n";
    return t;
}

// Gives n events with the values 1 to n, all under one marker for run 0, to reach both sides of
// the limit of 3000.
QByteArray manyEvents(int n)
{
    QByteArray e = "EventPointsInFile: 0\n";
    for (int i = 0; i < n; ++i)
        e += QByteArray::number(i + 1) + "\n";
    return e;
}

struct V4Case {
    const char* name;
    QByteArray text;
    AvgReadStatus status;
    const char* message;   // part of the reason; "" for none
};

// Has no state of its own; the definition and the reason are made anew in the test body for each
// case.
class AvgV4Cases : public ::testing::TestWithParam<V4Case> {};

TEST_P(AvgV4Cases, ReadOrRefuse)
{
    const V4Case& c = GetParam();
    AVGDefinition d;
    // A mark that no case's file contains, since the texts hold 0, 1 or 102 curves. If it is still
    // there after a refusal, the parser hasn't touched the caller's definition.
    d.nrOfCurves = 77;
    QString why;
    EXPECT_EQ(parseAvgTextV4(c.text, {}, d, why), c.status) << why.toStdString();
    EXPECT_TRUE(why.contains(QLatin1String(c.message))) << why.toStdString();
    if (c.status != AvgReadStatus::Ok)
        EXPECT_EQ(d.nrOfCurves, 77);   // a refused file changes nothing
}

// Versions from 4 up are read, while 3.9 gives NotVersion4, which a caller can tell from a damaged
// file. The misspelt labels pass because values are found by their place and not by their label.
// The limits are inclusive: 3000 events pass and 3001 don't. "RunIndexOutside" names run 1 where
// the single run is 0. "CurvesOver101" also has an event count of zero, but must be refused for
// its number of curves. Case names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AvgFile, AvgV4Cases,
    ::testing::Values(
        V4Case{"Version47", v4Text("4.7"), AvgReadStatus::Ok, ""},
        V4Case{"Version5", v4Text("5"), AvgReadStatus::Ok, ""},
        V4Case{"Version39IsLegacy", v4Text("3.9"), AvgReadStatus::NotVersion4, ""},
        V4Case{"Misspelt", v4Text().replace("PreInterval:", "PreIntervall:").replace("TextColor:", "TxtColour:"),
               AvgReadStatus::Ok, ""},
        V4Case{"LowerCaseStdErr", v4Text("4", "EventPointsInFile: 0\n12\n", 1, "1", "stderr"), AvgReadStatus::Ok, ""},
        V4Case{"NoCurves", v4Text("4", "", 0, "0"), AvgReadStatus::Ok, ""},
        V4Case{"NoMarker", v4Text("4", "12\n"), AvgReadStatus::Ok, ""},
        V4Case{"Events3000", v4Text("4", manyEvents(3000), 3000), AvgReadStatus::Ok, ""},
        V4Case{"Events3001", v4Text("4", manyEvents(3001), 3001), AvgReadStatus::Failed, "Too many averaging events"},
        V4Case{"EventsZero", v4Text("4", "", 0), AvgReadStatus::Failed, "Number of events for averaging equals zero"},
        V4Case{"RunIndexOutside", v4Text("4", "EventPointsInFile: 1\n12\n"), AvgReadStatus::Failed, "names run 1"},
        V4Case{"CurvesOver101", v4Text("4", "", 0, "102"), AvgReadStatus::Failed, "at most 101"},
        V4Case{"NoFiles", v4Text().replace("NrOfFiles: 1", "NrOfFiles: 0"), AvgReadStatus::Failed, ""},
        V4Case{"Truncated", v4Text().left(v4Text().indexOf("BackgroundColor")), AvgReadStatus::Failed,
               "ends before"}),
    [](const auto& info) { return std::string(info.param.name); });

// Changes one text step by step, so each parse also keeps the earlier changes.
TEST(AvgFileEdges, WordsCaseAndResolutions)
{
    QString why;
    AVGDefinition d;
    QByteArray t = v4Text("4.7", "EventPointsInFile: 0\n12\n", 1, "1", "stderr");
    t.replace("ProtocolTimeResolution: Volumes", "ProtocolTimeResolution: volumes");
    ASSERT_EQ(parseAvgTextV4(t, {}, d, why), AvgReadStatus::Ok);
    // The part after the point is dropped: 4.7 is stored as 4.
    EXPECT_EQ(d.fileVersion, 4);
    EXPECT_EQ(d.protocolTimeResolution, 2);   // only "Volumes" is volumes
    EXPECT_EQ(d.resolutionOfDataPoints, 2000);
    // Unlike "Volumes", the word for the error bars is read without regard to case.
    EXPECT_TRUE(d.variationBarsStdErr);
    t.replace("ResolutionOfDataPoints: 2000", "ResolutionOfDataPoints: many");
    ASSERT_EQ(parseAvgTextV4(t, {}, d, why), AvgReadStatus::Ok);
    // Text that is neither a known unit nor a number becomes 0 and doesn't make the read fail.
    EXPECT_EQ(d.resolutionOfDataPoints, 0);
    ASSERT_EQ(parseAvgTextV4(v4Text("4", "12\n"), {}, d, why), AvgReadStatus::Ok);
    // Without an "EventPointsInFile" marker the event is accepted, but belongs to no run, so code
    // that goes through the groups finds none.
    EXPECT_EQ(d.curves[0].nrOfEventGroups, 0);
}

// The reader puts the missing slash between folder and name. The writer has to allow for it too:
// cutting just "/d" off "/d/r.vtc" would write "/r.vtc", and the name would change with the next
// read.
TEST(AvgFileEdges, ABaseFolderWithoutSlashWritesTheSameRunNamesBack)
{
    QString why;
    AVGDefinition d;
    QByteArray t = v4Text();
    t.replace("BaseDirectory: \"/d/\"", "BaseDirectory: \"/d\"");
    ASSERT_EQ(parseAvgTextV4(t, {}, d, why), AvgReadStatus::Ok);
    EXPECT_EQ(d.funcFiles, QStringList{"/d/r.vtc"});
    const QByteArray written = avgFileBytes(d);
    // The line ends in the search text make sure that the bare name fills the whole line, with no
    // folder or slash before it.
    EXPECT_TRUE(written.contains("\n\"r.vtc\"\n")) << written.toStdString();
    AVGDefinition again;
    ASSERT_EQ(parseAvgTextV4(written, {}, again, why), AvgReadStatus::Ok);
    EXPECT_EQ(again.funcFiles, d.funcFiles);
}

// The legacy parser answers with a bool and not with AvgReadStatus, and it also needs the document
// type, against which the run's extension is checked.
struct LegacyCase {
    const char* name;
    QByteArray text;
    const char* documentType;
    bool ok;
    const char* message;
};

class AvgLegacyCases : public ::testing::TestWithParam<LegacyCase> {};

// A version-2 text with the awkward parts of that format: a curve name with a blank and no quotes,
// a folder with backslashes, and a "UseFile" line with the run name followed by its trigger
// points, here 7 and 20 to match the count of 2.
const QByteArray kV2 =
    "FileVersion: 2.0\nNrOfCurves: 1\nCurveName: Two words\nNrOfTimePoints: 10\nNrOfTriggerPoints: 2\n"
    "Folder:  C:\\data\\runs\\\nUseFile: r1.vtc 7 20\nColor: 1 2 3\nThick: 2\nErrColor: 4 5 6\nErrThick: 1\n"
    "NrOfIntervals: 1\n0 3\nIntColor: 9 9 9\nBackground: 0 0 0\nText: 255 255 255\nPSC: 5\n0 1\nStdErr: 1\n";
// Version 3 gives a duration and colours for before and after the event where version 2 lists its
// intervals. Its "StdErr: 0" matters to the field test below.
const QByteArray kV3 =
    "FileVersion: 3\nProtocolTimeResolution: Volumes\nResolutionOfDataPoints: Seconds\nNrOfTimePoints: 13\n"
    "PreInterval: 2\nPostInterval: 10\nNrOfCurves: 1\nCurveName: A\nNrOfTimePoints: 13\nNrOfTriggerPoints: 1\n"
    "Folder: /d/\nUseFile: r1.vtc 7\nDuration: 3\nColor: 1 2 3\nColor2: 0 0 0\nThick: 2\nErrColor: 4 5 6\n"
    "ErrThick: 1\nPre: 8 8 8\nPost: 9 9 9\nBackground: 0 0 0\nText: 255 255 255\nPSC: 5\n-2 0\nStdErr: 0\n";

// Version 1 has no version line and is known by its first label. A version line of 1 is read with
// the version-2 layout, while 2.5 and 3.5 are refused instead of being rounded to a neighbour. The
// two messages for too many trigger points differ in "Error" and "ERROR", and the comparison minds
// the case. The run's extension must fit the document: kV2 passes for ".vmr" and fails for ".fmr".
// replace() changes its object, so the cases work on copies of the constants.
INSTANTIATE_TEST_SUITE_P(
    AvgFile, AvgLegacyCases,
    ::testing::Values(
        LegacyCase{"Version1", "NrOfTimePoints: 10\nNrOfTriggerPoints: 2\n5 15\n", ".vmr", true, ""},
        LegacyCase{"Version1Over3000", "NrOfTimePoints: 10\nNrOfTriggerPoints: 3001\n5 15\n", ".vmr", false,
                   "Error: Too many trigger points!"},
        LegacyCase{"Version1None", "NrOfTimePoints: 10\nNrOfTriggerPoints: 0\n", ".vmr", false,
                   "Error: NrOfTriggerPoints less than 1."},
        LegacyCase{"Version2", kV2, ".vmr", true, ""},
        LegacyCase{"Version1LineIsVersion2", QByteArray(kV2).replace("2.0", "1"), ".vmr", true, ""},
        LegacyCase{"Version3", kV3, ".vmr", true, ""},
        LegacyCase{"Version25", QByteArray(kV2).replace("2.0", "2.5"), ".vmr", false, "Unknown file version"},
        LegacyCase{"Version35", QByteArray(kV3).replace("FileVersion: 3", "FileVersion: 3.5"), ".vmr", false,
                   "Unknown file version"},
        LegacyCase{"UnknownFirstToken", "Hello 1\n", ".vmr", false, "Unknown file format"},
        LegacyCase{"Over3000", QByteArray(kV2).replace("NrOfTriggerPoints: 2", "NrOfTriggerPoints: 3001"), ".vmr",
                   false, "ERROR: Too many trigger points!"},
        LegacyCase{"ElevenIntervals", QByteArray(kV2).replace("NrOfIntervals: 1", "NrOfIntervals: 11"), ".vmr", false,
                   "at most 10"},
        LegacyCase{"FmrRunInVmr", QByteArray(kV2).replace("r1.vtc", "r1.fmr"), ".vmr", false,
                   "This AVG file is for FMR projects, not for VMR/VTC projects!"},
        LegacyCase{"VtcRunInFmr", kV2, ".fmr", false, "This AVG file is for VMR/VTC projects, not for FMR projects!"},
        LegacyCase{"Truncated", kV2.left(kV2.indexOf("Background")), ".vmr", false, "ends before"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(AvgLegacyCases, ReadOrRefuse)
{
    const LegacyCase& c = GetParam();
    AVGDefinition d;
    // A mark that no accepted case yields; a refusal must leave it in place.
    d.baselineMode = 9;
    QString why;
    EXPECT_EQ(parseAvgTextLegacy(c.text, QLatin1String(c.documentType), d, why), c.ok) << why.toStdString();
    EXPECT_TRUE(why.contains(QLatin1String(c.message))) << why.toStdString();
    if (!c.ok)
        EXPECT_EQ(d.baselineMode, 9);
}

// Reads both versions into the same definition, in this order; the last check needs the value that
// version 2 left behind.
TEST(AvgFileLegacy, FieldsOfVersions2And3)
{
    AVGDefinition d;
    QString why;
    ASSERT_TRUE(parseAvgTextLegacy(kV2, ".vmr", d, why));
    EXPECT_EQ(d.fileVersion, 2);
    EXPECT_EQ(d.baselineMode, 1);   // 5 > 0
    // Backslashes become slashes, and the extra blank after "Folder:" is dropped.
    EXPECT_EQ(d.baseDirectory, QStringLiteral("C:/data/runs/"));
    ASSERT_EQ(d.curves.size(), 1u);
    EXPECT_EQ(d.curves[0].curveName, QStringLiteral("Two words"));
    // Legacy files have no list of runs. The full name goes into the curve's group, and funcFiles
    // stays empty, as checked below.
    EXPECT_EQ(d.curves[0].eventGroupFileName, QStringList{"C:/data/runs/r1.vtc"});
    EXPECT_EQ(d.curves[0].eventPoints, (std::vector<int>{7, 20}));
    EXPECT_EQ(d.curves[0].nrOfIntervals, 1);
    // The second number of the line "0 3" is the length as it stands, not an end point.
    EXPECT_EQ(d.curves[0].intervalLength[0], 3);
    EXPECT_TRUE(d.variationBarsStdErr);
    EXPECT_TRUE(d.funcFiles.isEmpty());
    ASSERT_TRUE(parseAvgTextLegacy(kV3, ".vmr", d, why));
    EXPECT_EQ(d.fileVersion, 3);
    EXPECT_EQ(d.baselineMode, 5);   // kept as read
    EXPECT_EQ(d.resolutionOfDataPoints, -2);
    // The same rule as in version 4: pre 2 + duration 3 + 1 = 6.
    EXPECT_EQ(d.curves[0].intervalStart[2], 2 + 3 + 1);
    EXPECT_EQ(d.curves[0].intervalColor[2], (AvgColor{9, 9, 9}));
    EXPECT_TRUE(d.variationBarsStdErr);   // 0 leaves it as it was
}

// Both runs are listed under a folder they are no longer in. r1.vtc is found by its bare name
// beside the AVG file, r2.vtc through the document's search with the folder "sub" kept.
TEST_F(AvgFileTest, RunsMovedWithTheirFileAreFoundByNameOrInSubFolders)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("moved/sub"));
    writeText(path("moved/r1.vtc"), "x");
    writeText(path("moved/sub/r2.vtc"), "x");
    CerebrixZnDoc doc;
    // The lambda holds doc by reference, so doc must live as long as lookup is used.
    const SubFolderLookup lookup = [&doc](const QString& n, const QString& f) {
        return doc.checkReadingFromSubFolder(n, f);
    };
    QStringList files{"/old/place/r1.vtc", "/old/place/sub/r2.vtc"};
    QString why;
    ASSERT_TRUE(resolveAvgLinkedFiles(files, path("moved/"), lookup, why)) << why.toStdString();
    EXPECT_EQ(files, QStringList({path("moved/r1.vtc"), path("moved/sub/r2.vtc")}));
    QStringList missing{"/old/place/r1.vtc", "/old/place/r9.vtc"};
    // The list is changed in place, entry by entry, so after a failure it can hold new and old
    // names side by side. The message gives the old name of the run that wasn't found.
    EXPECT_FALSE(resolveAvgLinkedFiles(missing, path("moved/"), lookup, why));
    EXPECT_EQ(missing[0], path("moved/r1.vtc"));   // replaced before the failure
    EXPECT_TRUE(why.startsWith("ERROR: Unable to open referenced functional data file \"/old/place/r9.vtc\""));
}

// Goes through the refusals and one good read in turn. The record must come out of a refusal as it
// went in, whether it held a mark or an earlier good read.
TEST_F(AvgFileTest, PlotReaderChecksKindAndExtensionAndKeepsTheRecordOnFailure)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("moved"));
    writeText(path("moved/r.vtc"), "x");
    writeText(path("moved/r.fmr"), "x");
    writeText(path("moved/def.avg"), v4Text());
    // The working directory belongs to the whole process. It is put back at the end, so that later
    // tests don't start in a temporary folder that is gone.
    const QString before = QDir::currentPath();
    PlotReadContext context;
    context.documentType = ".vmr";
    Plot2DData plot;
    PlotAveragingRecord slice;
    // The record asks for FMR, while the file says VTC, so the kind doesn't match.
    slice.dataKind = AvgDataKind::FMR;
    slice.definition.nrOfCurves = 5;
    EXPECT_FALSE(readAvgFileForPlot(path("moved/def.avg"), context, slice, plot));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR - AVG file does not fit to functional data !"));
    EXPECT_EQ(slice.definition.nrOfCurves, 5);

    PlotAveragingRecord volume;
    volume.dataKind = AvgDataKind::VTC;
    ASSERT_TRUE(readAvgFileForPlot(path("moved/def.avg"), context, volume, plot)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(volume.definition.funcFiles, QStringList{path("moved/r.vtc")});   // moved from /d/
    // The third number of "TimeCourseColor1: 1 2 3": a good read also fills the plot's own colour
    // and interval fields from the definition.
    EXPECT_EQ(plot.TimeCourseColorB[0], 3);
    EXPECT_EQ(plot.segmentIntervals[0].NrOfSegIntervals, 3);
    EXPECT_EQ(plot.textColorR, 9);

    // "FuncDataType" still says VTC, so the check of the kind passes and the extension of the run
    // is what counts. r.fmr exists in the folder, so the refusal can't come from a missing run.
    writeText(path("moved/fmr.avg"), v4Text().replace("r.vtc", "r.fmr"));
    EXPECT_FALSE(readAvgFileForPlot(path("moved/fmr.avg"), context, volume, plot));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR - This AVG file is for FMR-STC data, not for VMR-VTC data!"));
    EXPECT_EQ(volume.definition.funcFiles, QStringList{path("moved/r.vtc")});
    QDir::setCurrent(before);
}

}  // namespace
