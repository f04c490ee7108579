// Pairwise and group alignment driven through a recording scene fake: the
// per-level parameters and iterations, the derived names, the group-average
// files, cancelling, too short lists; and the GAP parameter file.

#include "foundation/recording_feedback.h"
#include "surface/alignment/alignment_runs.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/gap_file.h"
#include "tests/surface/alignment_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Four smoothing levels of a smooth pattern, the same for every subject.
void fourLevels(SurfaceMesh& m, const QString&)
{
    // With a sphere of radius 80 about 128, the first three ramps run from -1 to 1 over the
    // surface, and the fourth stays within about -0.71 to 0.71. Each level varies along a
    // different direction, so no two levels hold the same map.
    giveMaps(m, {[](float x, float, float) { return (x - 128) / 80; }, [](float, float y, float) { return (y - 128) / 80; },
                 [](float, float, float z) { return (z - 128) / 80; },
                 [](float x, float y, float) { return (x - y) / 160; }});
}

struct Group
{
    // Deletes the folder with everything in it when the Group goes out of scope, so the Group has
    // to outlive the run and the file checks after it.
    QTemporaryDir dir;
    QStringList files;
    // Makes the subject folders and lists one map path in each; the .smp files themselves are not
    // written here. Subjects count from 1, to match the names the tests look for.
    explicit Group(int n)
    {
        for (int i = 1; i <= n; ++i) {
            QDir(dir.path()).mkpath(QStringLiteral("s%1").arg(i));
            // arg() fills both %1 marks with the same number: i = 2 gives
            // s2/s2_recosm_sph_curvature.smp.
            files << dir.filePath(QStringLiteral("s%1/s%1_recosm_sph_curvature.smp").arg(i));
        }
    }
    QString at(const QString& rel) const { return dir.filePath(rel); }
};

}  // namespace

TEST(PairwiseAlignment, RunsTheFourLevelsAndLeavesTheAlignedSphereWithItsMappings)
{
    RecordingFeedback rec;
    Group g(1);
    RecordingAlignmentOps ops;
    ops.mapsFor = fourLevels;
    AlignmentState& a = alignmentStateOf(ops.scene());
    a.groupAlignmentFiles = g.files;
    // The S07 of the expected ..._ALIGNED_TO_S07 names comes from this file name.
    a.sphereMapsFileName = QStringLiteral("/t/S07_TEMPLATE.pmp");
    ASSERT_EQ(alignEachSourceToTarget(ops), AlignmentRunResult::Completed) << rec.lastMessageText().toStdString();
    // Has to be an ASSERT, because the loop below indexes four entries.
    ASSERT_EQ(ops.morphs.size(), 4u);
    const float align[] = {0.5f, 0.7f, 0.9f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ops.morphs[size_t(k)].iterations, 300);
        EXPECT_EQ(ops.morphs[size_t(k)].alignForce, align[k]);
        // targetMap counts from 1 and shownMaps from 0: the first morph (k = 0) has 4 and {3}, the
        // last (k = 3) has 1 and {0}. The run goes from the highest level down.
        EXPECT_EQ(ops.morphs[size_t(k)].targetMap, 4 - k);
        EXPECT_EQ(ops.morphs[size_t(k)].shownMaps, std::vector<int>{3 - k});
        // The new sphere is centred before its first level, so the radius is its own.
        EXPECT_NEAR(ops.morphs[size_t(k)].radius, 80, 0.5);
    }
    // Matches a whole recorded call, so the path has to be spelled exactly as the run builds it.
    EXPECT_TRUE(ops.calls.contains(QStringLiteral("saveMesh ") + g.at("s1/S1_SPH_ALIGNED_TO_S07.srf")));
    EXPECT_TRUE(QFileInfo::exists(g.at("s1/S1_SPH_ALIGNED_TO_S07.ssm")));
    EXPECT_TRUE(QFileInfo::exists(g.at("s1/S1_SPH_ALIGNED_TO_S07_INV.ssm")));
}

TEST(GroupAlignment, ThreeSubjectsFollowTheLevelTableAndEndWithTheirMappings)
{
    RecordingFeedback rec;
    Group g(3);
    RecordingAlignmentOps ops;
    ops.mapsFor = fourLevels;
    AlignmentState& a = alignmentStateOf(ops.scene());
    a.groupAlignmentFiles = g.files;
    ASSERT_EQ(alignGroupOfSpheres(ops, false), AlignmentRunResult::Completed) << rec.lastMessageText().toStdString();
    // 4 + 4 + 3 + 3 updates, each morphing every subject once.
    ASSERT_EQ(ops.morphs.size(), size_t(14 * 3));
    // A level's 300 iterations are shared out over its updates: 300 / 4 = 75 for levels 3 and 2,
    // 300 / 3 = 100 for levels 1 and 0.
    const int iterations[] = {75, 75, 100, 100};  // levels 3, 2, 1, 0
    const int updates[] = {4, 4, 3, 3};
    size_t k = 0;
    // k runs on across the levels and is not reset: 12 + 12 + 9 + 9 = 42 morphs, the size asserted
    // above.
    for (int l = 0; l < 4; ++l)
        for (int u = 0; u < updates[l] * 3; ++u, ++k) {
            EXPECT_EQ(ops.morphs[k].iterations, iterations[l]) << k;
            EXPECT_EQ(ops.morphs[k].targetMap, 4 - l) << k;
        }
    // File names count levels from 1, while the updates array starts with the highest: level 4
    // reads updates[0] = 4 and level 1 reads updates[3] = 3, which makes 14 files.
    for (int level = 1; level <= 4; ++level)
        for (int step = 1; step <= updates[4 - level]; ++step)
            EXPECT_TRUE(QFileInfo::exists(g.at(QStringLiteral("AveragePMP-%1-%2.pmp").arg(level).arg(step))))
                << level << " " << step;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(QFileInfo::exists(g.at(QStringLiteral("s%1/S%1_SPH_GROUPALIGNED.ssm").arg(i))));
        EXPECT_TRUE(QFileInfo::exists(g.at(QStringLiteral("s%1/S%1_SPH_GROUPALIGNED_INV.ssm").arg(i))));
    }
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("/* STARTING GROUP ALIGNMENT:")));
    // The log gives the level's full 300 iterations, not the 75 of one update.
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("Align Force: 0.5  Smooth Force: 0.8  Nr of Iterations: 300")));
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("GROUP ALIGNMENT COMPLETED*/")));
    // A completed run empties its maps and mask.
    EXPECT_TRUE(a.sphereMaps.empty());
    EXPECT_TRUE(a.gridMask.empty());
}

TEST(GroupAlignment, OneUpdatePerLevelWritesOneAverageEach)
{
    RecordingFeedback rec;
    Group g(2);
    RecordingAlignmentOps ops;
    ops.mapsFor = fourLevels;
    AlignmentState& a = alignmentStateOf(ops.scene());
    a.groupAlignmentFiles = g.files;
    // Four numbers per level, level 0 first: align force, smooth force, iterations, updates. The 0
    // in the third row switches off level 2, which is why AveragePMP-3-1.pmp is absent from the
    // names below.
    a.groupAlignParameters = {1, 0.5f, 300, 1, 0.9f, 0.6f, 300, 1, 0.7f, 0.7f, 300, 0, 0.5f, 0.8f, 300, 1};
    ASSERT_EQ(alignGroupOfSpheres(ops, false), AlignmentRunResult::Completed);
    EXPECT_EQ(ops.morphs.size(), size_t(3 * 2));  // level 2 (0 updates) is skipped
    QStringList averages = QDir(g.dir.path()).entryList({QStringLiteral("AveragePMP-*.pmp")});
    // The list comparison depends on order, so the order is fixed here.
    averages.sort();
    EXPECT_EQ(averages, (QStringList{"AveragePMP-1-1.pmp", "AveragePMP-2-1.pmp", "AveragePMP-4-1.pmp"}));
}

TEST(GroupAlignment, CancelDuringTheSecondSubjectStopsWithoutMappings)
{
    RecordingFeedback rec;
    Group g(3);
    RecordingAlignmentOps ops;
    ops.mapsFor = fourLevels;
    // Morphs count from 0: 0 to 2 are the first step, 3 and 4 the first two subjects of the
    // second. The cancelled morph is recorded too, hence 5 below.
    ops.cancelAtMorph = 4;  // second update step, second subject
    AlignmentState& a = alignmentStateOf(ops.scene());
    a.groupAlignmentFiles = g.files;
    EXPECT_EQ(alignGroupOfSpheres(ops, false), AlignmentRunResult::Cancelled);
    EXPECT_EQ(ops.morphs.size(), 5u);
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("Group alignment has been cancelled */")));
    EXPECT_FALSE(rec.logLines.contains(QStringLiteral("GROUP ALIGNMENT COMPLETED*/")));
    EXPECT_FALSE(QFileInfo::exists(g.at("s1/S1_SPH_GROUPALIGNED.ssm")));
    EXPECT_EQ(ops.calls.filter(QStringLiteral("saveMesh ") + g.at("s1/S1_SPH_GROUPALIGNED.srf")).size(),
              3);  // the fresh start and the sphere after each of its two steps
    EXPECT_FALSE(a.sphereMaps.empty());  // a stopped run leaves its maps
}

TEST(AlignmentRuns, TooShortListsAreRefusedWithTheirMessage)
{
    RecordingFeedback rec;
    RecordingAlignmentOps ops;
    AlignmentState& a = alignmentStateOf(ops.scene());
    EXPECT_EQ(alignEachSourceToTarget(ops), AlignmentRunResult::TooFewEntries);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("A minimum of one source file is required")));
    a.groupAlignmentFiles = {QStringLiteral("only.smp")};
    EXPECT_EQ(alignGroupOfSpheres(ops, false), AlignmentRunResult::TooFewEntries);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("A minimum of two files is required for group alignment")));
    // Both refusals come before the first recorded scene call.
    EXPECT_TRUE(ops.calls.isEmpty());
}

TEST(GapFile, DefaultTableWritesTheTenLinesAndReadsBack)
{
    const QByteArray text = gapFileText(defaultGroupAlignParameters());
    // Compared byte for byte, so the padding after the colons, the blank lines and 1.0 written as
    // "1" are all part of the format.
    EXPECT_EQ(text, QByteArray("FileVersion:      1\n\nNrOfSmoothLevels: 4\nNrOfParameters:   4\n\n"
                               "1 0.5 300 3\n0.9 0.6 300 3\n0.7 0.7 300 4\n0.5 0.8 300 4\n\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath("p.gap");
    GroupAlignParameters odd = defaultGroupAlignParameters();
    odd[5] = 0.123456789f;
    QString why;
    ASSERT_TRUE(writeGapFile(path, odd, why));
    // Starts with 0.6 in entry 5, so the value checked below can only have come from the file.
    GroupAlignParameters back = defaultGroupAlignParameters();
    ASSERT_EQ(readGapFile(path, back, why), GapReadResult::Read);
    EXPECT_FLOAT_EQ(back[5], 0.123457f);  // six significant digits
}

TEST(GapFile, ReadOutcomesLeaveTheTableUnlessAllSixteenNumbersAreRight)
{
    // entry0 tells whether the table was taken: it starts at 1, and the texts that hold table
    // numbers begin them with 2.
    struct Case
    {
        const char* name;
        const char* text;
        GapReadResult result;
        float entry0;
    };
    // Counts other than 4 and 4 are reported as ignored, not refused. In the "abc" row a valid 2
    // comes before the bad word, yet entry 0 must stay 1: the reader may not fill the caller's
    // table as it goes.
    const Case cases[] = {
        {"any first word", "Version: 1 Levels: 4 Params: 4 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9", GapReadResult::Read, 2},
        {"three levels", "FileVersion: 1 NrOfSmoothLevels: 3 NrOfParameters: 4 2 2 2", GapReadResult::CountsIgnored, 1},
        {"a word for a number", "FileVersion: 1 NrOfSmoothLevels: 4 NrOfParameters: 4 2 abc 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
         GapReadResult::Refused, 1},
        {"fifteen numbers", "FileVersion: 1 NrOfSmoothLevels: 4 NrOfParameters: 4 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
         GapReadResult::Refused, 1},
        {"no header", "FileVersion:", GapReadResult::Refused, 1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("c.gap");
        writeBytes(path, QByteArray(c.text));
        // A fresh table for each case, so the 2 read in the first cannot show up in the next.
        GroupAlignParameters p = defaultGroupAlignParameters();
        QString why;
        EXPECT_EQ(readGapFile(path, p, why), c.result) << why.toStdString();
        EXPECT_EQ(p[0], c.entry0);
    }
    GroupAlignParameters p{};
    QString why;
    // No case wrote this name; a file that cannot be opened has its own result, apart from Refused
    // for bad content.
    EXPECT_EQ(readGapFile(dir.filePath("missing.gap"), p, why), GapReadResult::NotOpened);
}
