// Slice order and orientation edits of a tiny project (4 slices, 3 volumes)
// stored one file per slice and in one file, judged by numpy's flip, rot90
// and roll in data/slice_edit_ref.py; refusals and failures leave every file.

#include "foundation/process_temporary_tag.h"
#include "document/amr_document.h"
#include "document/cerebrix_zn_doc.h"
#include "document/slice_edits.h"
#include "preprocessing/stc_files.h"
#include "tests/document/document_test_support.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QSignalSpy>

#include <functional>

namespace {

// The one script serves both verbs, "make" to write a project and "check" to judge it. A file that
// can not be opened gives an empty program, not a failure at this point.
QString referenceScript()
{
    QFile script(testDataPath(QStringLiteral("slice_edit_ref.py")));
    return script.open(QIODevice::ReadOnly) ? QString::fromUtf8(script.readAll()) : QString();
}

// Pairs an edit on the document with the same edit in the script's terms; run and reference must
// describe the same change, or the comparison means nothing.
struct EditCase {
    const char* name;
    int rows, columns;
    std::function<bool(CerebrixZnDoc&)> run;
    QStringList reference;   // op and arguments for the numpy side
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class SliceEditProject : public DocumentStateTest {
protected:
    void SetUp() override
    {
        DocumentStateTest::SetUp();
        SKIP_WITHOUT_PYTHON("numpy", "PIL");
        // The colour tables are reached through free functions, not through the document, so they
        // are put back in TearDown to keep one test's tables from carrying over into the next.
        savedTables = currentAmrColourTables();
    }
    void TearDown() override
    {
        storeAmrColourTables(savedTables);
        DocumentStateTest::TearDown();
    }
    // The order matters: the script receives folder, format, rows and columns right after its
    // verb, and any edit arguments after those.
    QStringList args(int format, int rows, int columns) const
    {
        return {dir.path(), QString::number(format), QString::number(rows), QString::number(columns)};
    }
    // Writes the project's files and opens it as a document with slice 2 in memory.
    void makeProject(CerebrixZnDoc& doc, int format, int rows, int columns)
    {
        // The ASSERT macros need a function that returns void, which is why the document comes in
        // by reference instead of being returned.
        QString out;
        ASSERT_TRUE(runPython(referenceScript(), out, QStringList{"make"} + args(format, rows, columns)))
            << out.toStdString();
        doc.TypeExtension = ".fmr";
        doc.FileName = dir.filePath("run.fmr");
        doc.ProjectFolder = dir.path() + "/";
        // In format 1 the slice number follows the prefix, giving run-1.stc to run-4.stc; in
        // format 2 all slices share run.stc.
        doc.Prefix = format == 1 ? "run-" : "run";
        doc.DataStorageFormat = format;
        doc.DataFileExtension = "stc";
        doc.NrOfSlices = 4;
        doc.NrOfVolumes = 3;
        doc.ResolutionY = rows;
        doc.ResolutionX = columns;
        doc.LoadAMRFile = "anat.amr";
        ASSERT_TRUE(doc.loadAMR("anat.amr", true));
        ASSERT_TRUE(doc.loadTimeCourseSTC(2));
    }
    // The script is given the folder and not the document, so an edit has to be on disk before
    // this is called. Two zeros mean agreement.
    std::vector<double> check(int format, int rows, int columns, const QStringList& reference)
    {
        return referenceNumbers(referenceScript(), QStringList{"check"} + args(format, rows, columns) + reference);
    }
    // Names and bytes of every file (of the data files alone with a filter).
    QByteArray allBytes(const QStringList& filter = {}) const
    {
        // Sorting by name makes two snapshots comparable, and including the names lets a rename or
        // a leftover file show as a difference. Directories are not listed.
        QByteArray all;
        for (const QString& name : QDir(dir.path()).entryList(filter, QDir::Files, QDir::Name))
            all += name.toLatin1() + fileBytes(dir.filePath(name));
        return all;
    }

    AmrColourTables savedTables;
    QTemporaryDir dir;
    RecordingFeedback rec;
};

class SliceEdits : public SliceEditProject, public ::testing::WithParamInterface<std::tuple<EditCase, int>> {};

TEST_P(SliceEdits, MatchNumpyOnDataAndSliceImages)
{
    const auto& [c, format] = GetParam();
    CerebrixZnDoc doc;
    makeProject(doc, format, c.rows, c.columns);
    // The spy is attached after makeProject, so signals from loading are not counted and the edit
    // has to account for exactly one.
    QSignalSpy changed(&doc, &CerebrixZnDoc::documentChanged);
    ASSERT_TRUE(c.run(doc)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(check(format, c.rows, c.columns, c.reference), (std::vector<double>{0, 0}));
    // The slice in memory is the new slice 2.
    std::vector<std::int16_t> slice2;
    // The document counts slices from 1 and this reader from 0, so index 1 is slice 2. Reading it
    // back from disk catches an edit that changed the files but left the old slice in memory.
    QString why;
    ASSERT_TRUE(readStcSliceTimeCourse(doc.stcLocation(), doc.stcGeometry(), 1, slice2, why));
    EXPECT_EQ(doc.loadedSTCSlice, 2);
    EXPECT_EQ(doc.sliceTimeCourse, slice2);
    // The first name belongs to format 2 and the second to format 1; checking both spares a branch
    // on the format.
    EXPECT_FALSE(QFile::exists(dir.filePath("run.stc" + processTemporaryTag() + "_")));
    EXPECT_FALSE(QFile::exists(dir.filePath("run-1.stc" + processTemporaryTag() + "_")));
}

// Eleven edits in two storage formats give 22 tests. Most slices are 3 x 4, so that swapped rows
// and columns show; the quarter turns use 4 x 4 because oblong slices are refused. A shift passes
// amount, horizontal and wrap, so (-2, true, false) becomes "-2", "1", "0".
INSTANTIATE_TEST_SUITE_P(
    TinyProject, SliceEdits,
    ::testing::Combine(
        ::testing::Values(
            EditCase{"FlipLeftRight", 3, 4, [](CerebrixZnDoc& d) { return d.flipSTCSlices(true); }, {"flip", "lr"}},
            EditCase{"FlipUpDown", 3, 4, [](CerebrixZnDoc& d) { return d.flipSTCSlices(false); }, {"flip", "ud"}},
            EditCase{"Rotate90", 4, 4, [](CerebrixZnDoc& d) { return d.rotateSTCSlices(90); }, {"rotate", "90"}},
            EditCase{"Rotate180", 3, 4, [](CerebrixZnDoc& d) { return d.rotateSTCSlices(180); }, {"rotate", "180"}},
            EditCase{"Rotate270", 4, 4, [](CerebrixZnDoc& d) { return d.rotateSTCSlices(270); }, {"rotate", "270"}},
            EditCase{"ShiftLeftTwo", 3, 4, [](CerebrixZnDoc& d) { return d.shiftSTCSlices(-2, true, false); },
                     {"shift", "-2", "1", "0"}},
            EditCase{"ShiftDownOneWrapping", 3, 4, [](CerebrixZnDoc& d) { return d.shiftSTCSlices(1, false, true); },
                     {"shift", "1", "0", "1"}},
            EditCase{"ShiftRightThreeWrapping", 3, 4,
                     [](CerebrixZnDoc& d) { return d.shiftSTCSlices(3, true, true); }, {"shift", "3", "1", "1"}},
            EditCase{"ShiftUpTwo", 3, 4, [](CerebrixZnDoc& d) { return d.shiftSTCSlices(-2, false, false); },
                     {"shift", "-2", "0", "0"}},
            EditCase{"Reverse", 3, 4, [](CerebrixZnDoc& d) { return d.reverseFMRSliceOrder(); }, {"reverse"}},
            EditCase{"Uninterleave", 3, 4, [](CerebrixZnDoc& d) { return d.uninterleaveFMRSliceOrder(); },
                     {"uninterleave"}}),
        ::testing::Values(1, 2)),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores here, and each name must be
        // unique, so the format is added: FlipLeftRightFormat1.
        return std::string(std::get<0>(info.param).name) + "Format" + std::to_string(std::get<1>(info.param));
    });

// The pairs cancel out: 90 and 270 degrees make a full turn, and a shift by 3 is met by one of -3.
// Both shifts wrap, since otherwise the columns pushed over the edge would be lost and could not
// come back.
TEST_F(SliceEditProject, EditsThatUndoEachOtherRestoreEveryFile)
{
    CerebrixZnDoc doc;
    makeProject(doc, 1, 4, 4);
    const QByteArray before = allBytes({"*.stc"});
    const std::vector<QImage> images = doc.SlicePixmaps;
    ASSERT_TRUE(doc.rotateSTCSlices(90));
    ASSERT_TRUE(doc.rotateSTCSlices(270));
    ASSERT_TRUE(doc.shiftSTCSlices(3, true, true));
    ASSERT_TRUE(doc.shiftSTCSlices(-3, true, true));
    ASSERT_TRUE(doc.flipSTCSlices(true));
    ASSERT_TRUE(doc.flipSTCSlices(true));
    EXPECT_EQ(allBytes({"*.stc"}), before);
    ASSERT_EQ(doc.SlicePixmaps.size(), images.size());
    // QImage compares formats as well as pixels. Only the edited image is converted, so the
    // comparison also relies on the loaded originals being RGB32.
    for (size_t i = 0; i < images.size(); ++i)
        EXPECT_EQ(doc.SlicePixmaps[i].convertToFormat(QImage::Format_RGB32), images[i]) << i;
}

TEST_F(SliceEditProject, RefusedEditsChangeNoFile)
{
    struct Refusal {
        const char* name;
        int format, rows, columns;
        std::function<bool(CerebrixZnDoc&)> run;
        const char* message;   // empty: refused without a word
    };
    const Refusal cases[] = {
        {"format 3", 3, 3, 4, [](CerebrixZnDoc& d) { return d.flipSTCSlices(true); },
         "ERROR - data format not supported for saving slice time corrected FMR project"},
        {"format 4 reorder", 4, 3, 4, [](CerebrixZnDoc& d) { return d.reverseFMRSliceOrder(); },
         "ERROR - data format not supported for saving slice time corrected FMR project"},
        {"angle 45", 1, 4, 4, [](CerebrixZnDoc& d) { return d.rotateSTCSlices(45); },
         "INFO: Only rotations of 90, 180 and 270 are supported at present."},
        {"quarter turn of oblong slices", 1, 3, 4, [](CerebrixZnDoc& d) { return d.rotateSTCSlices(90); },
         "INFO: Quarter turns need square slices."},
        {"shift by the width", 1, 3, 4, [](CerebrixZnDoc& d) { return d.shiftSTCSlices(4, true, false); }, ""},
    };
    for (const Refusal& c : cases) {
        rec.clear();
        CerebrixZnDoc doc;
        // Formats 3 and 4 get the files of a format 2 project and are relabelled afterwards. Each
        // snapshot is taken after this setup, so files left in the shared folder by earlier cases
        // do not disturb the comparison.
        makeProject(doc, c.format == 1 ? 1 : 2, c.rows, c.columns);
        doc.DataStorageFormat = c.format;   // the refusal comes before any file is read
        const QByteArray before = allBytes();
        EXPECT_FALSE(c.run(doc)) << c.name;
        EXPECT_EQ(allBytes(), before) << c.name;
        if (*c.message)
            EXPECT_EQ(rec.lastMessageText(), QString::fromUtf8(c.message)) << c.name;
        else
            EXPECT_TRUE(rec.messages.empty()) << c.name;
    }
}

TEST_F(SliceEditProject, AWriteFailingHalfWayLeavesEveryOldFile)
{
    CerebrixZnDoc doc;
    makeProject(doc, 1, 3, 4);
    const QByteArray before = allBytes();
    // A directory with the name of the temporary file makes opening it for writing fail, so the
    // save breaks at the third of four slices.
    const QString third = "run-3.stc" + processTemporaryTag() + "_";   // the third slice's temporary
    ASSERT_TRUE(QDir(dir.path()).mkdir(third));                        // is in the way
    EXPECT_FALSE(doc.flipSTCSlices(true));
    EXPECT_EQ(rec.lastMessageText(), "ERROR: Can not save .STC file!");
    QDir(dir.path()).rmdir(third);
    // Every file in the folder is compared, so this shows both that the old slices are unchanged
    // and that no temporary of an earlier slice stays behind.
    EXPECT_EQ(allBytes(), before);
}

TEST_F(SliceEditProject, AMissingSliceFileCancelsTheReorderWithoutRenaming)
{
    CerebrixZnDoc doc;
    makeProject(doc, 1, 3, 4);
    ASSERT_TRUE(QFile::remove(dir.filePath("run-3.stc")));
    // Taken after the removal, so the missing file is part of the expected state. Had the slices
    // before it been renamed already, the names in the second snapshot would differ.
    const QByteArray before = allBytes();
    EXPECT_FALSE(doc.reverseFMRSliceOrder());
    EXPECT_EQ(rec.lastMessageText(),
              QStringLiteral("WARNING: Source file \"%1\" not found! Renaming cancelled.").arg(dir.filePath("run-3.stc")));
    EXPECT_EQ(allBytes(), before);
}

TEST_F(SliceEditProject, APrefixChangeRenamesTheFilesAndWritesTheProject)
{
    for (const int format : {1, 2}) {
        // Both formats use the same folder. Emptying it keeps the first round's files, such as its
        // run.fmr, from satisfying the checks of the second.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        CerebrixZnDoc doc;
        makeProject(doc, format, 3, 4);
        ASSERT_TRUE(doc.changeSTCPrefix("moved_"));
        EXPECT_EQ(doc.Prefix, "moved_");
        // The number follows the new prefix directly, so the last slice of format 1 becomes
        // moved_4.stc. Checking the last slice shows that the renaming ran to the end.
        EXPECT_TRUE(QFile::exists(dir.filePath(format == 1 ? "moved_4.stc" : "moved_.stc"))) << format;
        EXPECT_FALSE(QFile::exists(dir.filePath(format == 1 ? "run-4.stc" : "run.stc"))) << format;
        EXPECT_TRUE(fileBytes(dir.filePath("run.fmr")).contains("\"moved_\""));
        // A prefix that would lead out of the project folder is refused, and the document keeps
        // the one it had.
        EXPECT_FALSE(doc.changeSTCPrefix("../outside"));
        EXPECT_EQ(doc.Prefix, "moved_");
    }
}

TEST(SliceOrders, ReverseAndUninterleave)
{
    // Entry i names the stored slice that goes to position i. For five slices the first three
    // stored are spatial 1, 3, 5 and the last two are 2, 4, so the picks alternate between the
    // halves: 0, 3, 1, 4, 2. With an even count both halves are equal, giving 0, 2, 1, 3 for four.
    EXPECT_EQ(reversedSliceOrder(4), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(uninterleavedSliceOrder(5), (std::vector<int>{0, 3, 1, 4, 2}));   // spatial 1..5 from stored 1, 4, 2, 5, 3
    EXPECT_EQ(uninterleavedSliceOrder(4), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(uninterleavedSliceOrder(1), (std::vector<int>{0}));
}

}   // namespace
