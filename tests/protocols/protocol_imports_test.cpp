// Imports of TDAT, RTP, session and REF files: the intervals they give, and
// failures that report and leave the protocol and TR as they were.

#include "foundation/recording_feedback.h"
#include "protocols/protocol_imports.h"
#include "protocols/protocol_model.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using Intervals = std::vector<std::pair<int, int>>;

// A condition that is not there gives {{-1, -1}}, while one without intervals gives an empty list.
// A case that expects {} therefore also demands that the condition exists.
Intervals intervalsOf(const ProtocolState& p, const QString& name)
{
    const int c = getExistingConditionIndex(p, name);
    if (c < 0)
        return {{-1, -1}};
    Intervals out;
    for (std::size_t i = 0; i < p.conditions[std::size_t(c)].from.size(); ++i)
        out.emplace_back(p.conditions[std::size_t(c)].from[i], p.conditions[std::size_t(c)].to[i]);
    return out;
}

class ImportTest : public ::testing::Test {
protected:
    // The file is flushed and closed when f goes out of scope at the return, so the importer finds
    // the whole text. WriteOnly truncates, which lets the cases of a loop reuse one file name.
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // A protocol that must survive a failed import.
    static ProtocolState kept()
    {
        // No import text of these tests names "Old", so finding it alone afterwards shows that
        // nothing was taken over. resolutionOfTime is left at its default, which expectKept takes
        // to be 1.
        ProtocolState p;
        p.experimentName = QStringLiteral("Kept");
        p.protocolFileName = QStringLiteral("kept.prt");
        addIntervalAndAllocMem(p, getConditionIndex(p, QStringLiteral("Old")), 1, 2);
        return p;
    }
    // The link in protocolFileName is not compared here; a test that relies on it checks it
    // itself, as SessionAndRefFailuresKeepProtocol does.
    static void expectKept(const ProtocolState& p)
    {
        EXPECT_EQ(p.experimentName, QStringLiteral("Kept"));
        EXPECT_EQ(p.nrOfConditions, 1);
        EXPECT_EQ(intervalsOf(p, QStringLiteral("Old")), (Intervals{{1, 2}}));
        EXPECT_EQ(p.resolutionOfTime, 1);
    }

    QTemporaryDir dir;
    RecordingFeedback rec;
};

// A non-empty prefixItem must end in a newline, because the next header line follows directly. The
// table mixes the spellings Yes, yes and NO to show that case does not matter, and gives Houses a
// colour without a comma.
QByteArray tdat(const QByteArray& prefixItem, const QByteArray& scans)
{
    return "Header TDATFileVersion 1\n"
           "Header VolumeDuration 2500\n"
           "Header RunCondition FaceRun\n"
           + prefixItem
           + "Header ConditionTableBegin\n"
             "h0 h1 h2 h3 h4\n"
             "x x Condition 1 Faces 0 10,20,30 Yes\n"
             "x x Condition 2 Houses 0 5 yes\n"
             "x x Condition 3 Tools 0 1,1,1 NO\n"
             "x x ConditionTableEnd\n"
           + scans;
}

TEST_F(ImportTest, TdatEvents)
{
    struct Case {
        const char* what;
        QByteArray prefixItem;
        QByteArray scans;
        Intervals faces;
        Intervals houses;
    };
    // With this item an event word counts when "stim" stands before BEGIN, END or BEGINEND, in any
    // case.
    const QByteArray stim = "Header fMRIAnalysisTests RESPONSE:stim\n";
    // Times count from the first event line, and an interval ends at its start plus the duration.
    // In the first case 1000 becomes 0 and Faces ends at 0 + 400, not at 1500 - 1000 = 500; Houses
    // runs from 3000 - 1000 = 2000 to 2200. In the case without a prefix, Houses starts at 900 -
    // 500 = 400, and the BEGIN that meets no END is closed at 1000000. The passed-over line of
    // Tools still sets the origin, so Faces starts at 20 - 10 = 10.
    const Case cases[] = {
        {"prefixed events in any case", stim,
         "1000 Scan StimBegin Faces\n1500 Scan STIMEND Faces 400\n3000 Scan stimbeginend Houses 200\n",
         {{0, 400}}, {{2000, 2200}}},
        {"plain BEGIN ignored with a prefix", stim, "1000 Scan Begin Faces\n", {}, {}},
        {"no prefix item", "", "500 Scan BEGIN Faces\n900 Scan BEGINEND Houses 50\n", {{0, 1000000}}, {{400, 450}}},
        {"BEGINEND of a NO row passed over", "", "10 Scan BEGINEND Tools 5\n20 Scan BEGINEND Faces 5\n", {{10, 15}}, {}},
        {"RUNEND stops reading", "", "0 Scan BEGINEND Faces 5\n1 Scan RUNEND\n2 Scan BEGINEND Faces 7\n", {{0, 5}}, {}},
        {"no scans", "", "", {}, {}},
    };
    for (const Case& c : cases) {
        ProtocolState p = kept();
        // Differs from the VolumeDuration of 2500 in the header, so the check on tr below proves
        // that the import wrote it.
        float tr = 2000.0f;
        ASSERT_TRUE(importPRTFromTDATFile(write(QStringLiteral("run.tdat"), tdat(c.prefixItem, c.scans)), p, tr))
            << c.what;
        EXPECT_EQ(p.resolutionOfTime, 2) << c.what;
        EXPECT_EQ(tr, 2500.0f) << c.what;
        EXPECT_EQ(p.experimentName, QStringLiteral("FaceRun")) << c.what;
        EXPECT_EQ(p.protocolFileName, QStringLiteral("kept.prt")) << c.what;
        // "Old" has been replaced and Tools, marked NO, gets no condition, which leaves Faces at 0
        // and Houses at 1. The count must hold before the conditions are indexed below.
        ASSERT_EQ(p.nrOfConditions, 2) << c.what;
        EXPECT_EQ(intervalsOf(p, QStringLiteral("Faces")), c.faces) << c.what;
        EXPECT_EQ(intervalsOf(p, QStringLiteral("Houses")), c.houses) << c.what;
        EXPECT_EQ(p.conditions[0].red, 10);
        EXPECT_EQ(p.conditions[0].blue, 30);
        // A colour without "," keeps the default of position 1.
        EXPECT_EQ((std::array<int, 3>{p.conditions[1].red, p.conditions[1].green, p.conditions[1].blue}),
                  (std::array<int, 3>{255, 0, 0}));
    }
}

TEST_F(ImportTest, TdatFailuresKeepProtocolAndTR)
{
    struct Case {
        const char* what;
        QByteArray text;
        const char* message;
    };
    // Houses was begun last, so an END has to name Houses; Faces is refused although it was begun
    // too. A BEGIN of the NO row Tools is an error, whereas its BEGINEND is merely passed over in
    // TdatEvents.
    const Case cases[] = {
        {"END of another condition", tdat("", "0 Scan BEGIN Faces\n5 Scan BEGIN Houses\n9 Scan END Faces 3\n"),
         "PARSING ERROR in TDAT file: Expected   > Houses < "},
        {"BEGIN of a NO row", tdat("", "0 Scan BEGIN Tools\n"), "Tools"},
        {"bad table row", "Header ConditionTableBegin a b c d x x Conditon 1 A 0 1,2,3 YES\n",
         "ERROR: Severe parsing error in ConditionTable: Expecting token \"CONDITION\"."},
    };
    for (const Case& c : cases) {
        // Without this a message left by the case before could satisfy the check of this one.
        rec.messages.clear();
        ProtocolState p = kept();
        float tr = 2000.0f;
        EXPECT_FALSE(importPRTFromTDATFile(write(QStringLiteral("bad.tdat"), c.text), p, tr)) << c.what;
        EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(c.message))) << c.what << rec.lastMessageText().toStdString();
        EXPECT_EQ(tr, 2000.0f) << c.what;
        expectKept(p);
    }
    ProtocolState p = kept();
    float tr = 1.0f;
    EXPECT_FALSE(importPRTFromTDATFile(dir.filePath(QStringLiteral("missing.tdat")), p, tr));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR: Can not open .tdat file")));
    expectKept(p);
}

// defs must bring its own newlines, since "Mode:" follows it directly. n is written as given and
// not counted from defs, so the caller keeps the two in step.
QByteArray rtp(const QByteArray& unit, const QByteArray& defs, int n, const QByteArray& scan, const QByteArray& events)
{
    return "1\nResolutionOfTime: " + unit + "\nVersion: x\nNrOfConditions: " + QByteArray::number(n) + "\n" + defs
        + "Mode: kelv\nBackground: 1 2 3\nText: 4 5 6\nTimeCourse: 7 8 9\nThick: 2\n" + scan + "\n" + events;
}

TEST_F(ImportTest, RtpEventTable)
{
    // The last word marks the baseline. Rest has no column in the event table and takes the rows
    // in which the value of "Task one" is 0.
    const QByteArray defs = "\"Rest\" 10 10 10 yes\n\"Task one\" 200 0 0 no\n";
    // The blank line is skipped and SCAN END stops the reading, so the row for 6 reaches no
    // interval.
    const QByteArray events = "1 0\n2 0\n\n3 1\n4 1\n5 0\nSCAN END\n6 1\n";
    struct Case {
        const char* what;
        QByteArray unit;
        QByteArray scan;
        RtpRunInfo run;
        Intervals rest;
        Intervals task;
    };
    // In volumes an interval ends one before the next starts: Rest 1 to 2, then Task 3 to 4. The
    // last one is extended to the end of the run, 100, but is not cut when the run has 3 volumes
    // and the row says 5. In ms the skipped volumes are taken off, 2 * 2000 = 4000, so row 3
    // becomes -3997 and row 5 becomes -3995, and neighbours share their boundary.
    const Case cases[] = {
        {"volumes", "Volumes", "SCAN BEGIN", {3, 0, 2000.0f}, {{1, 2}, {5, 5}}, {{3, 4}}},
        {"volumes, longer run", "volumes", "scan begin", {100, 0, 2000.0f}, {{1, 2}, {5, 100}}, {{3, 4}}},
        {"ms, 2 skipped at TR 2000", "MS", "SCAN BEGIN", {10, 2, 2000.0f}, {{0, -3997}, {-3995, 10}}, {{-3997, -3995}}},
    };
    for (const Case& c : cases) {
        ProtocolState p = kept();
        ASSERT_TRUE(importPRTFromRTPFile(write(QStringLiteral("a.run.rtp"), rtp(c.unit, defs, 2, c.scan, events)), p, c.run))
            << c.what;
        // Just the last suffix is cut off, so "a.run.rtp" gives "a.run".
        EXPECT_EQ(p.experimentName, QStringLiteral("a.run")) << c.what;
        EXPECT_EQ(intervalsOf(p, QStringLiteral("Rest")), c.rest) << c.what;
        EXPECT_EQ(intervalsOf(p, QStringLiteral("Task one")), c.task) << c.what;
        EXPECT_EQ(p.conditions[1].red, 200);
        EXPECT_EQ(p.backgroundColor, (std::array<int, 3>{1, 2, 3}));
        EXPECT_EQ(p.timeCourseColor, (std::array<int, 3>{7, 8, 9}));
        EXPECT_EQ(p.timeCourseThick, 2);
        EXPECT_EQ(p.protocolFileName, QStringLiteral("kept.prt"));
    }
}

TEST_F(ImportTest, RtpWithoutBaselineTouchesOnlyEventConditions)
{
    ProtocolState p = kept();
    // Without a baseline both conditions have a column, and a row of zeros would belong to
    // neither. A is 1, 0, 0 and so ends at volume 1; B is 0, -1, 1, and the step to -1 opens no
    // interval either.
    const QByteArray text = rtp("volumes", "\"A\" 1 1 1 no\n\"B\" 2 2 2 no\n", 2, "SCAN BEGIN", "1 1 0\n2 0 -1\n3 0 1\n");
    ASSERT_TRUE(importPRTFromRTPFile(write(QStringLiteral("n.rtp"), text), p, RtpRunInfo{3, 0, 1000.0f}));
    EXPECT_EQ(intervalsOf(p, QStringLiteral("A")), (Intervals{{1, 1}}));
    EXPECT_EQ(intervalsOf(p, QStringLiteral("B")), Intervals{});   // -1 to 1 starts nothing
}

TEST_F(ImportTest, RtpFailuresKeepProtocol)
{
    struct Case {
        const char* what;
        QByteArray text;
        const char* message;
    };
    // The unit is put in lower case before it is compared, which is why "Sec" is reported as "sec"
    // and why "Volumes" and "MS" pass in RtpEventTable.
    const Case cases[] = {
        {"unit sec", rtp("Sec", "\"A\" 1 1 1 yes\n", 1, "SCAN BEGIN", ""),
         "ERROR - Unexpected token for \"ResolutionOfTime\" found: \"sec\" !"},
        {"SCAN START", rtp("volumes", "\"A\" 1 1 1 yes\n", 1, "SCAN START", ""),
         "PARSING ERROR - Expected token \"SCAN BEGIN\" not found, but read \"SCAN START\". "},
        {"no conditions", rtp("volumes", "", 0, "SCAN BEGIN", "1\n"), "defines no condition"},
        {"baseline not first", rtp("volumes", "\"A\" 1 1 1 no\n\"R\" 1 1 1 yes\n", 2, "SCAN BEGIN", "1 0\n"),
         "must be the first condition"},
    };
    for (const Case& c : cases) {
        rec.messages.clear();
        ProtocolState p = kept();
        EXPECT_FALSE(importPRTFromRTPFile(write(QStringLiteral("bad.rtp"), c.text), p, RtpRunInfo{}));
        EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(c.message))) << c.what << rec.lastMessageText().toStdString();
        expectKept(p);
    }
}

TEST_F(ImportTest, SessionAndRefFiles)
{
    ProtocolState p = kept();
    // The number is the running end, not a length: a.bmp ends at 10, b.bmp takes 11 to 20, and the
    // second a.bmp adds 21 to 30 to the same condition. The name loses its suffix.
    ASSERT_TRUE(importVantrelSessionFile(write(QStringLiteral("s.exp"), "a.bmp 10\nb.bmp 20\na.bmp 30\n"), p));
    EXPECT_EQ(intervalsOf(p, QStringLiteral("a")), (Intervals{{1, 10}, {21, 30}}));
    EXPECT_EQ(intervalsOf(p, QStringLiteral("b")), (Intervals{{11, 20}}));
    // Unlike the TDAT and RTP imports, this one drops the link to the old protocol file, and so
    // does the REF import below.
    EXPECT_TRUE(p.protocolFileName.isEmpty());

    // Codes may be parted by spaces or line ends, and the final newline may be missing. The run of
    // equal codes still open at the end of the text must be closed too, or 6 to 7 would be lost.
    for (const QByteArray& text : {QByteArray("1 1 2 2 2 1 1\n"), QByteArray("1\n1\n2\n2\n2\n1\n1"), QByteArray("1 1 2 2 2 1 1")}) {
        ProtocolState q = kept();
        ASSERT_TRUE(importREFFile(write(QStringLiteral("c.REF"), text), q));
        ASSERT_EQ(q.nrOfConditions, 2);
        EXPECT_EQ(q.conditions[0].name, QStringLiteral("1"));
        EXPECT_EQ(intervalsOf(q, QStringLiteral("1")), (Intervals{{1, 2}, {6, 7}}));
        EXPECT_EQ(intervalsOf(q, QStringLiteral("2")), (Intervals{{3, 5}}));
        EXPECT_TRUE(q.protocolFileName.isEmpty());
    }
}

TEST_F(ImportTest, SessionAndRefFailuresKeepProtocol)
{
    ProtocolState p = kept();
    EXPECT_FALSE(importVantrelSessionFile(dir.filePath(QStringLiteral("none.exp")), p));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR: Can not open Vantrel file")));
    EXPECT_FALSE(importREFFile(dir.filePath(QStringLiteral("none.REF")), p));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR: Can not open REF file")));
    // The valid codes before "x" must not reach p either. The same p has gone through three failed
    // imports when it is compared below.
    EXPECT_FALSE(importREFFile(write(QStringLiteral("bad.REF"), "1 1 x 2\n"), p));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("is not a condition code")));
    expectKept(p);
    EXPECT_EQ(p.protocolFileName, QStringLiteral("kept.prt"));
}

} // namespace

#include "document/cerebrix_zn_doc.h"

namespace {

TEST_F(ImportTest, DocumentTakesTdatTRAndRtpUsesItsSkippedVolumes)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.TR = 2000.0f;
    doc.NrOfVolumes = 10;
    doc.NrOfSkippedVolumes = 2;
    // The document supplies its own TR and skipped volumes: 2 * 2000 = 4000 ms come off, so A runs
    // from 6000 - 4000 = 2000 to 8000 - 4000 = 4000.
    const QByteArray text = rtp("ms", "\"Rest\" 1 1 1 yes\n\"A\" 2 2 2 no\n", 2, "SCAN BEGIN", "6000 1\n8000 0\n");
    ASSERT_TRUE(doc.importPRTFromRTPFile(write(QStringLiteral("d.rtp"), text)));
    EXPECT_EQ(intervalsOf(doc, QStringLiteral("A")), (Intervals{{2000, 4000}}));
    // The imported protocol is in no file: the next import asks, and Cancel keeps it.
    rec.clear();
    // A table without scan lines still yields Faces and Houses, so the count of 2 below is reached
    // without intervals.
    const QString tdatFile = write(QStringLiteral("d.tdat"), tdat("", ""));
    EXPECT_FALSE(doc.importPRTFromTDATFile(tdatFile));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].kind, MessageKind::SaveDiscardCancel);
    EXPECT_EQ(intervalsOf(doc, QStringLiteral("A")), (Intervals{{2000, 4000}}));
    EXPECT_EQ(doc.TR, 2000.0f);
    rec.defaultSaveChoice = SaveChoice::Discard;
    ASSERT_TRUE(doc.importPRTFromTDATFile(tdatFile));
    EXPECT_EQ(doc.TR, 2500.0f);
    EXPECT_EQ(doc.nrOfConditions, 2);
    float before = doc.TR;
    // Discard is still the preset answer, so a question could not stop this import; it fails on
    // the missing file and must leave TR and the conditions alone.
    EXPECT_FALSE(doc.importREFFile(dir.filePath(QStringLiteral("none.REF"))));
    EXPECT_EQ(doc.TR, before);
    EXPECT_EQ(doc.nrOfConditions, 2);
}

} // namespace
