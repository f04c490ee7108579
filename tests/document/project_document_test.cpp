// FMR and DMR projects in the document: opening through the load dispatch,
// the linked slice images and protocol, refusals with their messages, and
// what the writers take from the document.

#include "document/amr_document.h"
#include "document/amr_file.h"
#include "document/cerebrix_zn_doc.h"
#include "document/project_file.h"
#include "protocols/prt_file.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "tests/document/document_test_support.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QSignalSpy>

namespace {

// Tests here write a project into a temporary folder, set a document up with prepare() and call
// load(), then compare the document's fields and the messages gathered in rec with the values
// written. smallProject() and writeAmr() supply the input, which a test alters for its own case;
// the data-backed tests take their files from a Python script instead. prepare() has to come
// before load(), since load() is handed the FileName it sets. The AMR colour tables live outside
// the fixture, so SetUp keeps a copy and TearDown puts it back before the base class tears down.
class ProjectDocument : public DocumentStateTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, so the copy below is taken from the state it leaves;
        // TearDown runs in the reverse order.
        DocumentStateTest::SetUp();
        savedTables = currentAmrColourTables();
    }
    void TearDown() override
    {
        storeAmrColourTables(savedTables);
        DocumentStateTest::TearDown();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // A header for 3 volumes of 2 slices with 4 x 3 pixels. It links anat.amr but creates neither
    // that file nor image data, so a test that expects load() to succeed also calls writeAmr().
    // Values such as SegmentSize 17 differ from a fresh document's 10, which shows that they came
    // from the file.
    static ProjectFileRecord smallProject(bool diffusion)
    {
        ProjectFileRecord r;
        r.diffusion = diffusion;
        r.NrOfVolumes = 3;
        r.NrOfSlices = 2;
        r.ResolutionX = 4;
        r.ResolutionY = 3;
        r.Prefix = "run1-";
        r.InterSliceTime = 62.5f;
        r.SegmentSize = 17;
        r.SegmentOffset = 3;
        r.LoadAMRFile = "anat.amr";
        r.ShowAMRFile = true;
        r.ProtocolFiles = {"<none>"};
        // Thickness 4 and gap 1 give the SliceDistance of 5 that the open test expects.
        r.SliceThickness = 4.0f;
        r.SliceGap = 1.0f;
        r.position.NRows = 64;
        // The transformation lists run in parallel, one entry per transformation, while the values
        // sit in one flat list divided by the counts. Here one transformation with count 2 owns
        // both 0.5 and 4; a new entry needs a place in each list.
        r.transformationNames = {"Shift"};
        r.transformationTypes = {2};
        r.appliedToFileNames = {"run1.fmr"};
        r.transformationValueCounts = {2};
        r.transformationValues = {0.5f, 4.0f};
        // The table needs one direction and one b value per volume, so both lists have three
        // entries to match NrOfVolumes.
        if (diffusion) {
            r.DisplayVolume = 1;
            r.hasGradientTable = true;
            r.gradientDirections = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            r.bValues = {0, 1000, 1000};
        }
        return r;
    }
    // Returns void because the fatal ASSERT macros need that. A failed one ends this helper alone;
    // the calling test carries on to its own checks.
    void writeAmr(const QString& name, int slices)
    {
        // The images are 8 x 6 while the project's slices are 4 x 3, so a pixmap width of 8 after
        // loading proves that the picture came from the AMR. The vector starts with copies that
        // share their pixels; fill() detaches each one before painting.
        std::vector<QImage> images(size_t(slices), QImage(8, 6, QImage::Format_RGB32));
        for (QImage& img : images)
            img.fill(amrColourTable(currentAmrColourTables())[40]);
        // The encoder gets the same colour table that supplied the fill colour, so the pixels hold
        // a colour present in that table.
        QByteArray bytes;
        QString why;
        ASSERT_TRUE(encodeAmrFile(images, amrColourTable(currentAmrColourTables()), bytes, why));
        ASSERT_TRUE(saveBytesSafely(path(name), bytes, why));
    }
    // A fresh document set up as the open command does.
    void prepare(CerebrixZnDoc& doc, const QString& name)
    {
        // The folder ends in a slash and the type extension starts with a dot, giving ".fmr" for
        // "run1.fmr".
        doc.FileName = path(name);
        doc.DocumentName = name;
        doc.ProjectFolder = dir.path() + "/";
        doc.TypeExtension = "." + getExtension(name);
    }

    AmrColourTables savedTables;
    // Every test gets its own fixture and so its own folder, which Qt removes with the object;
    // names such as run1.fmr can be reused between tests.
    QTemporaryDir dir;
    // Gathers the messages given to the user. Loops that load several projects clear it first, so
    // that counts and last texts belong to the current round.
    RecordingFeedback rec;
};

TEST_F(ProjectDocument, AnFmrOpensWithItsLinkedSliceImagesAndOwnSegmentValues)
{
    QString why;
    ASSERT_TRUE(writeFmrFile(path("run1.fmr"), smallProject(false), why));
    writeAmr("anat.amr", 2);
    CerebrixZnDoc other;   // another open document keeps its own values
    CerebrixZnDoc doc;
    prepare(doc, "run1.fmr");
    // The spy is attached after prepare() and before load(), so it counts what loading itself
    // emits: one signal for the whole project, not one per part.
    QSignalSpy changed(&doc, &CerebrixZnDoc::documentChanged);
    ASSERT_TRUE(doc.load(doc.FileName)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(doc.ModifiedFlag);
    EXPECT_EQ(doc.TypeExtension, ".fmr");
    EXPECT_EQ(doc.DataFileExtension, "stc");
    EXPECT_EQ(doc.NrOfVolumes, 3);
    EXPECT_EQ(doc.NrOfSlices, 2);
    EXPECT_EQ(doc.Prefix, "run1-");
    EXPECT_FLOAT_EQ(doc.InterSliceTime, 62.5f);
    EXPECT_FLOAT_EQ(doc.SliceDistance, 5.0f);
    EXPECT_EQ(doc.SegmentSize, 17);
    EXPECT_EQ(doc.SegmentOffset, 3);
    // The 17 read from the file reaches the loaded document alone: the other open document and the
    // global G_segsize stay at 10.
    EXPECT_EQ(other.SegmentSize, 10);
    EXPECT_EQ(G_segsize, 10);
    EXPECT_EQ(doc.FunctionalPosition.NRows, 64);
    EXPECT_EQ(doc.NameOfSpatialTransformation, QStringList{"Shift"});
    // Holds where each transformation's values begin in the flat value list, so the first begins
    // at 0.
    EXPECT_EQ(doc.TransformationValuesStart, std::vector<int>{0});
    // 3 volumes times 2 slices.
    EXPECT_EQ(doc.NrOfImages, 6);
    EXPECT_EQ(doc.LoadAMRFile, "anat.amr");
    EXPECT_TRUE(doc.ShowAMRFile);
    // Stops the test here on a wrong count, because the next line indexes the list.
    ASSERT_EQ(doc.SlicePixmaps.size(), 2u);
    EXPECT_EQ(doc.SlicePixmaps[0].width(), 8);
    EXPECT_EQ(doc.sliceMaps.size(), 2u);
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(ProjectDocument, ADmrOpensWithItsGradientTable)
{
    QString why;
    ASSERT_TRUE(writeDmrFile(path("dti.dmr"), smallProject(true), why));
    writeAmr("anat.amr", 2);
    CerebrixZnDoc doc;
    prepare(doc, "dti.dmr");
    ASSERT_TRUE(doc.load(doc.FileName)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.TypeExtension, ".dmr");
    EXPECT_EQ(doc.DataFileExtension, "dwi");
    EXPECT_EQ(doc.DisplayVolume, 1);
    ASSERT_EQ(doc.gradientDirections.size(), 3u);
    // Volume 3 was written as direction (0, 1, 0), so its y is 1; this would catch swapped rows or
    // columns.
    EXPECT_FLOAT_EQ(doc.gradientDirections[2].y, 1.0f);
    EXPECT_EQ(doc.bValues, (std::vector<float>{0, 1000, 1000}));
}

// The name's extension goes into the document through prepare(), and the text is written as raw
// bytes, which allows headers that the project writers would not produce.
struct RefusedProject {
    const char* name;
    QByteArray text;
    const char* message;
};

// GoogleTest finds this by argument lookup and prints the file name for a failing case instead of
// the struct's bytes.
void PrintTo(const RefusedProject& c, std::ostream* os) { *os << c.name; }

class RefusedProjects : public ProjectDocument, public ::testing::WithParamInterface<RefusedProject> {};

TEST_P(RefusedProjects, GiveTheirMessageAndLoadNothing)
{
    const RefusedProject& c = GetParam();
    QString why;
    ASSERT_TRUE(saveBytesSafely(path(c.name), c.text, why));
    CerebrixZnDoc doc;
    prepare(doc, c.name);
    // Set beforehand so that a refused load which cleared the flag would be noticed. Together with
    // NrOfSlices still 0, it shows that the document keeps its state.
    doc.ModifiedFlag = true;
    EXPECT_FALSE(doc.load(doc.FileName));
    EXPECT_EQ(rec.lastMessageText(), QString::fromUtf8(c.message));
    EXPECT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(doc.NrOfSlices, 0);
    EXPECT_TRUE(doc.ModifiedFlag);
}

// Versions 6 and 3 lie just above the limits of 5 for FMR and 2 for DMR. The header in
// noslices.fmr is well formed apart from its -4, so the refusal comes from the range check and
// names the value, not from the token check.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedProjects,
    ::testing::Values(
        RefusedProject{"v6.fmr", "\nFileVersion: 6\nNrOfVolumes: 3\n",
                       "ERROR - Unsupported FMR file version\n\nOnly file versions \"1\" - \"5\" supported!"},
        RefusedProject{"v3.dmr", "\nFileVersion: 3\nNrOfVolumes: 3\n",
                       "ERROR - Unsupported DMR file version\n\nOnly file versions up to \"2\" supported!"},
        RefusedProject{"odd.fmr", "\nVolumes: 3\n", "ERROR - Can not read FMR file - unexpected tokens encountered!"},
        RefusedProject{"short.dmr", "\nFileVersion: 2\nNrOfVolumes: 3\n",
                       "ERROR - Can not read DMR file - unexpected tokens encountered!"},
        RefusedProject{"noslices.fmr",
                       "FileVersion: 5\nNrOfVolumes: 3\nNrOfSlices: -4\nNrOfSkippedVolumes: 0\nPrefix: \"p\"\n"
                       "DataStorageFormat: 1\nTR: 2000\nInterSliceTime: 100\nTimeResolutionVerified: 0\nTE: 30\n"
                       "SliceAcquisitionOrder: 0\nSliceAcquisitionOrderVerified: 0\nResolutionX: 4\nResolutionY: 4\n",
                       "ERROR - Can not read FMR file - \"NrOfSlices:\" -4 is out of range!"}));

// A gradient value that is no number is refused as the GRB reader refuses
// it, naming the line (counted here from the written text), not read as 0.
TEST_F(ProjectDocument, AGradientValueThatIsNoNumberIsRefusedNamingItsLine)
{
    QString why;
    ASSERT_TRUE(writeDmrFile(path("dti.dmr"), smallProject(true), why));
    QFile written(path("dti.dmr"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    const qsizetype table = lines.indexOf("GradientInformationAvailable: YES") + 1;
    ASSERT_GT(table, 0);
    // Columns 0 to 2 are the direction and column 3 the b value. The tokens cover plain text, a
    // number with a trailing letter, a NaN that many parsers accept, and a value beyond the range
    // of a float.
    const struct {
        int volume, column;
        QByteArray token;
    } cases[] = {{2, 0, "abc"}, {3, 3, "1000b"}, {1, 2, "nan"}, {3, 1, "1e99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        // Each round edits a fresh copy of the lines, so the file holds exactly one bad value.
        QList<QByteArray> edited = lines;
        QList<QByteArray> values = edited[table + c.volume - 1].split('\t');
        ASSERT_EQ(values.size(), 5);   // four values, each followed by a tab
        values[c.column] = c.token;
        edited[table + c.volume - 1] = values.join('\t');
        ASSERT_TRUE(saveBytesSafely(path("bad.dmr"), edited.join('\n'), why));
        rec.clear();
        CerebrixZnDoc doc;
        prepare(doc, "bad.dmr");
        EXPECT_FALSE(doc.load(doc.FileName));
        EXPECT_EQ(rec.lastMessageText().toStdString(),
                  QStringLiteral("ERROR - Can not read DMR file - line %1 (gradient table, volume %2) holds \"%3\", "
                                 "which is no number!")
                      .arg(table + c.volume)
                      .arg(c.volume)
                      .arg(QString::fromLatin1(c.token))
                      .toStdString());
        EXPECT_EQ(rec.messages.size(), 1u);
        // A table that fails halfway leaves no rows behind: volume 3 is refused although volumes 1
        // and 2 were readable.
        EXPECT_TRUE(doc.gradientDirections.empty());
        EXPECT_EQ(doc.NrOfSlices, 0);
    }
}

TEST_F(ProjectDocument, AMissingFileIsNamed)
{
    CerebrixZnDoc doc;
    prepare(doc, "gone.fmr");
    EXPECT_FALSE(doc.load(doc.FileName));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR - Can not open FMR file: \"%1\" !").arg(path("gone.fmr")));
}

// A project moved with its protocol finds it beside itself and keeps the
// referenced name; a protocol found nowhere is reported and its name kept.
TEST_F(ProjectDocument, TheProtocolIsFoundBesideAMovedProjectAndItsNameKept)
{
    PrtProtocol prt;
    prt.experimentName = "Faces";
    ProtocolCondition rest;
    rest.name = "Rest";
    rest.nrOfIntervals = 1;
    rest.from = {1};
    rest.to = {10};
    prt.conditions = {rest};
    QString why;
    ASSERT_TRUE(writePrtFile(path("stim.prt"), prt, why)) << why.toStdString();
    writeAmr("anat.amr", 2);

    // Both rounds reuse run1.fmr and point into a folder where the protocol is not; only stim.prt
    // also exists beside the project. Loading succeeds either way, because a lost protocol is
    // reported without refusing the project.
    for (const bool present : {true, false}) {
        rec.clear();
        ProjectFileRecord r = smallProject(false);
        r.ProtocolFiles = {present ? "/old/place/stim.prt" : "/old/place/lost.prt"};
        ASSERT_TRUE(writeFmrFile(path("run1.fmr"), r, why));
        CerebrixZnDoc doc;
        prepare(doc, "run1.fmr");
        ASSERT_TRUE(doc.load(doc.FileName));
        // The name stays as the project wrote it, old folder included, even when the protocol was
        // read from beside the project.
        EXPECT_EQ(doc.protocolFileName, r.ProtocolFiles.front());
        if (present) {
            EXPECT_EQ(doc.experimentName, "Faces");
            EXPECT_EQ(doc.nrOfConditions, 1);
            EXPECT_TRUE(rec.messages.empty());
        } else {
            EXPECT_EQ(doc.nrOfConditions, 0);
            EXPECT_EQ(rec.lastMessageText(),
                      "ERROR: Unable to open referenced protocol file \"/old/place/lost.prt\" for reading!");
            // The next save keeps the link.
            ASSERT_EQ(doc.saveFMRFile(), 1);
            // The file on disk is read again with the plain reader, so the check does not rest on
            // what the document holds in memory.
            ProjectFileRecord back;
            ProjectReadError error;
            ASSERT_TRUE(readFmrFile(path("run1.fmr"), back, error, why));
            EXPECT_EQ(back.ProtocolFiles, QStringList{"/old/place/lost.prt"});
        }
    }
}

TEST_F(ProjectDocument, OfTwoLinkedProtocolsTheFirstIsLoadedAndTheSecondNamed)
{
    PrtProtocol prt;
    prt.experimentName = "First";
    QString why;
    ASSERT_TRUE(writePrtFile(path("first.prt"), prt, why)) << why.toStdString();
    writeAmr("anat.amr", 2);
    ProjectFileRecord r = smallProject(false);
    r.NrOfLinkedProtocols = 2;
    r.ProtocolFiles = {"second.prt"};
    // The writer names the document's one protocol on both lines; the first becomes first.prt.
    QByteArray text = fmrFileText(r);
    const QByteArray second = "\"second.prt\"";
    // Replaces by position and length, which changes the first occurrence alone; a replace by text
    // would rename both protocol lines.
    text.replace(text.indexOf(second), second.size(), "\"first.prt\"");
    ASSERT_TRUE(saveBytesSafely(path("run1.fmr"), text, why));
    CerebrixZnDoc doc;
    prepare(doc, "run1.fmr");
    ASSERT_TRUE(doc.load(doc.FileName)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.experimentName, "First");
    // The conditions come from the first protocol while the stored name is the second's. No
    // second.prt exists on disk, and the empty message list shows that this goes unreported.
    EXPECT_EQ(doc.protocolFileName, "second.prt");
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(ProjectDocument, AFreshDocumentWritesTheDefaults)
{
    CerebrixZnDoc doc;
    doc.FileName = path("fresh.fmr");
    ASSERT_EQ(doc.saveFMRFile(), 1);
    const QString text = QString::fromLatin1(fileBytes(doc.FileName));
    // Whole lines are compared, with padding and line end, so a shifted value column or extra
    // digits after a number would fail.
    for (const char* line : {"FileVersion:                   5\n", "TR:                            3000\n",
                             "InterSliceTime:                100\n", "Prefix:                        \"<none>\"\n",
                             "ImageIndex:                    0\n", "SegmentSize:                   10\n",
                             "SegmentOffset:                 0\n", "LoadAMRFile:                   \"<none>\"\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(text.startsWith('\n'));
}

TEST_F(ProjectDocument, TheWriterTakesTheSavedLayoutAndZeroesATinyGap)
{
    CerebrixZnDoc doc;
    doc.FileName = path("layout.fmr");
    // The visible layout is 1 x 1 with a slice enlarged, while the saved one is 4 x 3; the file
    // must carry the saved one.
    doc.LayoutNColumns = 1;
    doc.LayoutNRows = 1;
    doc.EnlargedSlice = 2;
    doc.SavedLayoutNColumns = 4;
    doc.SavedLayoutNRows = 3;
    doc.SliceGap = 0.0000005f;
    ASSERT_EQ(doc.saveFMRFile(), 1);
    // Saving changes the document too: the tiny gap is set to 0 there and not just written as 0.
    EXPECT_EQ(doc.SliceGap, 0.0f);
    const QString text = QString::fromLatin1(fileBytes(doc.FileName));
    EXPECT_TRUE(text.contains("LayoutNColumns:                4\n"));
    EXPECT_TRUE(text.contains("LayoutNRows:                   3\n"));
    EXPECT_TRUE(text.contains("SliceGap:                      0\n"));
}

}   // namespace

namespace {

// Projects written with their data by data/project_with_data.py open in every
// storage format: the missing linked AMR is reported and the slice images are
// made from the first volume; each slice's time course reads as written; the
// project saves back unchanged in its header values.
class ProjectsWithData : public ProjectDocument, public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(ProjectsWithData, OpenInEveryStorageFormat)
{
    const auto& [kind, format] = GetParam();
    QFile script(testDataPath(QStringLiteral("project_with_data.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out,
                          {dir.path(), QLatin1String(kind), QString::number(format)}))
        << out.toStdString();
    CerebrixZnDoc doc;
    prepare(doc, QStringLiteral("run.") + QLatin1String(kind));
    ASSERT_TRUE(doc.load(doc.FileName)) << rec.lastMessageText().toStdString();
    // The missing AMR gives a message but load() still returns true. The two texts differ by kind:
    // the DMR one has two spaces after "file", so they cannot be merged into one string.
    EXPECT_EQ(rec.lastMessageText(),
              QString(QLatin1String(kind) == QLatin1String("fmr")
                          ? "Error loading FMR project:\n\nCan not find referenced file \" missing_anat.amr \""
                          : "Error loading DMR project:\n\nCan not find referenced file  \" missing_anat.amr \""));
    // The broken link is dropped while the show flag stays on, and neither counts as a
    // modification.
    EXPECT_TRUE(doc.LoadAMRFile.isEmpty());
    EXPECT_TRUE(doc.ShowAMRFile);
    EXPECT_FALSE(doc.ModifiedFlag);
    ASSERT_EQ(doc.SlicePixmaps.size(), 3u);
    EXPECT_EQ(doc.SlicePixmaps[2].width(), 5);
    EXPECT_EQ(doc.SlicePixmaps[2].height(), 2);
    EXPECT_EQ(doc.DataStorageFormat, format);

    // Slices are numbered from 1, and one call brings in all volumes of that slice: 4 volumes of 5
    // x 2 pixels give 40 values.
    for (int s = 1; s <= 3; ++s) {
        ASSERT_TRUE(doc.loadTimeCourseSTC(s));
        ASSERT_EQ(doc.sliceTimeCourse.size(), 4u * 10u);
        // The values are ordered by volume, then row, then column. For slice 2, volume index 1 and
        // pixel 7 (row 1, column 2), index 17 holds 100 + 20 + 5 + 2 = 127. No two positions share
        // a value, so a mixed-up storage order shows at once.
        for (int v = 0; v < 4; ++v)
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(doc.sliceTimeCourse[size_t(v * 10 + i)], 100 * v + 20 * (s - 1) + 5 * (i / 5) + i % 5);
    }

    ASSERT_TRUE(doc.save());
    CerebrixZnDoc back;
    prepare(back, QStringLiteral("run.") + QLatin1String(kind));
    ASSERT_TRUE(back.load(back.FileName));
    EXPECT_EQ(back.Prefix, doc.Prefix);
    EXPECT_EQ(back.DataStorageFormat, format);
    EXPECT_FLOAT_EQ(back.InterSliceTime, 62.5f);
}

// Two kinds times four formats give eight tests, named like fmrFormat1; GoogleTest needs such
// names to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(AllFormats, ProjectsWithData,
                         ::testing::Combine(::testing::Values("fmr", "dmr"), ::testing::Values(1, 2, 3, 4)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "Format"
                                    + std::to_string(std::get<1>(info.param));
                         });

// With the AMR link emptied and no data files written, there is no source for the slice images, so
// the load fails with a message. Projects from the same record open without data as long as their
// AMR is there.
TEST_F(ProjectDocument, AProjectWhoseDataAreMissingDoesNotOpen)
{
    ProjectFileRecord r = smallProject(false);
    r.LoadAMRFile.clear();
    QString why;
    ASSERT_TRUE(writeFmrFile(path("nodata.fmr"), r, why));
    CerebrixZnDoc doc;
    prepare(doc, "nodata.fmr");
    EXPECT_FALSE(doc.load(doc.FileName));
    EXPECT_FALSE(rec.messages.empty());
}

}   // namespace
