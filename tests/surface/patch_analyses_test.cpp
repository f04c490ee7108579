// The numbers behind the patch options: the option-box exclusions, ANCOVA
// rows from per-subject betas, conditions from SMP map names, patch means of
// maps against numpy, table names that stay in their folder, the GLM design
// kept across the options, and patches aligned through SSMs written by an
// independent Python writer (a bad entry or a failed read changes nothing).
#include "surface/patches/patch_analyses.h"

#include "foundation/recording_feedback.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/patches/mesh_patches.h"
#include "tests/support/python_reference.h"
#include "tests/surface/patch_test_meshes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// SSM files from the format description: int16 version 2, int32 count,
// int32 second count, int32 entries.
const char* kSsmWriter = R"PY(
import struct, sys
path = sys.argv[1]
entries = [int(x) for x in sys.argv[2].split(",")]
with open(path, "wb") as f:
    f.write(struct.pack("<hii", 2, len(entries), len(entries)))
    f.write(struct.pack("<%di" % len(entries), *entries))
)PY";

// Returns void because ASSERT_TRUE can only be used in a void function; a failure ends this helper
// but not the caller. The entries travel as one comma-joined argument, so {0, 1, 2} arrives as
// "0,1,2", and the script takes both counts from its length. The list must not be empty, since the
// script can not turn an empty string into a number.
void writeSsm(const QString& path, const std::vector<int>& entries)
{
    QStringList e;
    for (int x : entries)
        e << QString::number(x);
    QString out;
    ASSERT_TRUE(runPython(QString::fromLatin1(kSsmWriter), out, {path, e.join(',')})) << out.toStdString();
}

}  // namespace

// The vectors are compared in order, so the order of the cleared boxes counts as well as their
// members. PSC, ZTransform and ZBaseline each clear the other two; the two "separate" boxes clear
// each other and leave the transformations alone.
TEST(PatchOptionBoxes, AClickClearsItsPartners)
{
    using B = PatchOptionBox;
    const struct {
        B clicked;
        std::vector<B> cleared;
    } cases[] = {
        {B::SeparateSubjects, {B::SeparateStudies}},
        {B::SeparateStudies, {B::SeparateSubjects}},
        {B::ZTransform, {B::PSC, B::ZBaseline}},
        {B::PSC, {B::ZTransform, B::ZBaseline}},
        {B::ZBaseline, {B::PSC, B::ZTransform}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patchOptionBoxesClearedBy(c.clicked), c.cleared) << int(c.clicked);
    // Two flags fold into one mode number: neither gives 0, the first alone 1, both 2.
    EXPECT_EQ(patchZMode(true, true), 2);
    EXPECT_EQ(patchZMode(true, false), 1);
    EXPECT_EQ(patchZMode(false, false), 0);
    // The same kind of folding for the predictors: both flags give 2, the second alone gives 1.
    EXPECT_EQ(patchSeparatePredictors(true, true), 2);
    EXPECT_EQ(patchSeparatePredictors(false, true), 1);
}

TEST(PatchAncovaTable, RowsAreConstantThenBetaPlusConstant)
{
    // Three subjects with three betas each, stored subject after subject, the constant last. The
    // first triple {2, 5, 1} becomes the row 1, 2 + 1 = 3, 5 + 1 = 6, and {3, 4, 1.5} becomes 1.5,
    // 4.5, 5.5.
    const std::vector<float> betas{2, 5, 1, 3, 4, 1.5f, 1, 1, 0.5f};
    PatchAncovaTable t;
    QString why;
    ASSERT_TRUE(patchAncovaTable(betas, 3, 3, {"S1: Face", "House", "S1: Constant"}, {"A", "B", "C"}, t, why));
    EXPECT_EQ(t.valuesPerSubject, 3);
    EXPECT_EQ(t.rows, (std::vector<float>{1, 3, 6, 1.5f, 4.5f, 5.5f, 0.5f, 1.5f, 1.5f}));
    // The constant moves to the front as "Baseline", and the subject prefix is dropped, so "S1:
    // Face" gives "Face". "House" has no prefix and stays as it is.
    EXPECT_EQ(t.levelNames, (QStringList{"Baseline", "Face", "House"}));
    EXPECT_EQ(t.rowNames, (QStringList{"Subject A", "Subject B", "Subject C"}));
    // Subject names that do not fit the count name no rows.
    ASSERT_TRUE(patchAncovaTable(betas, 3, 3, {"a", "b"}, {"A"}, t, why));
    // The table is reused on purpose: it still holds three row names from the first call, so an
    // empty list shows that the second call cleared them.
    EXPECT_TRUE(t.rowNames.isEmpty());
}

TEST(PatchAncovaTable, RefusesBetasThatDoNotSplitIntoSubjects)
{
    // V is the number of betas, S the subjects and C the constants. 8 betas over 3 subjects leave
    // a remainder of 2, zero subjects can not divide anything, 2 betas are fewer than 3 subjects,
    // and 9 do not split over 2.
    const struct {
        int V, S, C;
    } cases[] = {{8, 3, 3}, {9, 0, 0}, {2, 3, 3}, {9, 2, 1}};
    for (const auto& c : cases) {
        PatchAncovaTable t;
        // A marker value: if it is still 42 after the refusal, the table was not touched before
        // the check failed.
        t.nrOfSubjects = 42;
        QString why;
        EXPECT_FALSE(patchAncovaTable(std::vector<float>(size_t(c.V), 1.0f), c.S, c.C, {}, {}, t, why))
            << c.V << " " << c.S << " " << c.C;
        EXPECT_EQ(why, "ERROR - RFX analysis requires same number of betas for each subject");
        EXPECT_EQ(t.nrOfSubjects, 42);
    }
}

TEST(PatchSmpConditions, MapNamesGiveConditionsAndSubjects)
{
    // K is the number of different names after the colon and S the number of subjects that repeat
    // them. Nine maps in blocks of A, B, C give K = 3 and S = 3. A single condition is accepted as
    // long as a second subject repeats it, which is why two maps named "S1: A" and "S2: A" pass
    // and "S1: A" with "S1: B" do not.
    const struct {
        QStringList names;
        bool ok;
        int K, S;
    } cases[] = {
        {{"S1: A", "S1: B", "S2: A", "S2: B"}, true, 2, 2},
        {{"S1: A", "S2: A"}, true, 1, 2},
        {{"S1: A", "S1: B", "S1: C", "S2: A", "S2: B", "S2: C", "S3: A", "S3: B", "S3: C"}, true, 3, 3},
        {{"S1: A", "S2 A"}, false, 0, 0},        // no colon
        {{"S1: A", "S1: B"}, false, 0, 0},       // nothing repeats
        {{}, false, 0, 0},
        {{"S1: A", "S1: B", "S2: A"}, false, 0, 0},   // not whole blocks
    };
    for (const auto& c : cases) {
        QStringList conditions;
        // Starts at -1, which no accepted case expects, so a success that forgets to set the count
        // fails the test.
        int S = -1;
        QString why;
        EXPECT_EQ(conditionsFromMapNames(c.names, conditions, S, why), c.ok) << c.names.join('|').toStdString();
        // On a refusal only the start of the message is compared, and nothing is asked of the two
        // outputs.
        if (c.ok) {
            EXPECT_EQ(conditions.size(), c.K);
            EXPECT_EQ(S, c.S);
        } else {
            EXPECT_TRUE(why.startsWith("ERROR - Can not assign maps to subject's conditions!"));
        }
    }
}

TEST(PatchSmpConditions, MeansOverThePatchMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const int V = 50, K = 2, S = 3;
    SurfaceMapSet maps;
    // The fixed seed gives the same maps on each run, so a mismatch with numpy can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-4.0f, 9.0f);
    QStringList rows;
    for (int m = 0; m < K * S; ++m) {
        SurfaceMap map;
        map.smpData.resize(V);
        QStringList row;
        for (float& x : map.smpData) {
            x = u(rng);
            // Nine significant digits are enough to bring a float back exactly from text, so numpy
            // averages the same values as the code under test.
            row << QString::number(double(x), 'g', 9);
        }
        // One line per map, so loadtxt yields maps as rows and vertices as columns, and the mean
        // over axis 1 is one number per map.
        rows << row.join(' ');
        maps.maps.push_back(std::move(map));
    }
    // Vertices repeat and one lies off the maps (skipped).
    const std::vector<int> patch{3, 7, 7, 12, 49, 0, 60};
    std::vector<float> means;
    QString why;
    ASSERT_TRUE(smpPatchMeans(maps, patch, K, S, means, why)) << why.toStdString();
    QTemporaryDir dir;
    QFile f(dir.filePath("maps.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rows.join('\n').toLatin1());
    f.close();
    // The column list repeats vertex 7 and leaves out 60. The divisor is therefore 6: a repeated
    // vertex counts twice, and a skipped one counts neither in the sum nor in the number of
    // values.
    const std::vector<double> ref = referenceNumbers(
        "import numpy as np, sys\n"
        "m = np.loadtxt(sys.argv[1])\n"
        "print(' '.join('%.9g' % x for x in m[:, [3, 7, 7, 12, 49, 0]].mean(axis=1)))\n",
        {f.fileName()});
    // Fatal on purpose, because the loop below indexes both vectors by the length of the first.
    ASSERT_EQ(ref.size(), means.size());
    for (size_t i = 0; i < ref.size(); ++i)
        EXPECT_NEAR(means[i], ref[i], 1e-5) << i;   // float maps, double sums
    // Vertex 99 lies beyond the 50 values of each map, so no vertex is left to average and the
    // call has to fail instead of dividing by zero.
    EXPECT_FALSE(smpPatchMeans(maps, {99}, K, S, means, why));
    // 4 conditions times 2 subjects would need 8 maps, and the set has 6.
    EXPECT_FALSE(smpPatchMeans(maps, patch, 4, 2, means, why));   // more maps than the set holds
}

TEST(PatchAtdNames, SeparatorsAreReplacedAndDotsRefused)
{
    // The name is "POI-", the patch, an underscore, the design and ".atd". Slashes and backslashes
    // turn into underscores in both parts, so neither can name a subfolder. Two dots are refused
    // in either part and not replaced, even when slashes surround them.
    const struct {
        QString poi, design;
        bool ok;
        QString name;
    } cases[] = {
        {"S1_V1", "Group", true, "POI-S1_V1_Group.atd"},
        {"left/V1", "Group", true, "POI-left_V1_Group.atd"},
        {"a\\b", "G/2", true, "POI-a_b_G_2.atd"},
        {"..", "Group", false, {}},
        {"../../etc/x", "Group", false, {}},
        {"V1", "..", false, {}},
    };
    for (const auto& c : cases) {
        // Preset so that a refusal can be seen to leave the output name alone.
        QString name = QStringLiteral("unchanged"), why;
        EXPECT_EQ(patchAtdFileName(c.poi, c.design, name, why), c.ok) << c.poi.toStdString();
        EXPECT_EQ(name, c.ok ? c.name : QStringLiteral("unchanged"));
        if (!c.ok)
            EXPECT_TRUE(why.contains(".."));
    }
}

TEST(PatchGlmDesign, SnapshotRestoresDesignAndContrastsButKeepsEstimates)
{
    // Sizes agree with each other: 3 predictors by 2 time points give 6 matrix entries, the
    // inverse is 3 by 3, and one contrast has 3 values. The listed studies (6) and the used ones
    // (5) differ, so a mix-up of the two fields would show.
    GLMState g;
    g.glmRFX = true;
    g.glmNrOfSubjects = 4;
    g.glmNrOfSubjectPredictors = 3;
    g.glmPSCTransformation = true;
    g.nrOfListedStudies = 6;
    g.NrOfStudies = 5;
    g.NrOfPredictors = 3;
    g.glmNrOfTimePoints = 2;
    g.mdmSeparatePredictors = 2;
    g.mdmZTransformation = 2;
    g.glmFirstConfoundPredictor = 2;
    g.NrOfConfoundsSet = 1;
    g.GLMDesignMatrix = {1, 2, 3, 4, 5, 6};
    g.glmXtXInverse = {1, 0, 0, 0, 2, 0, 0, 0, 3};
    g.rtcFileName = "run.rtc";
    g.StudyNames = {"a.mtc", "b.mtc"};
    g.studyDesignFiles = {"a.rtc", "b.rtc"};
    g.StudySSMNames = {"a.ssm", ""};
    g.PredictorNames = {"Face", "House", "Constant"};
    g.glmPredictorLabels = {"F", "H", "C"};
    g.subjectIDs = {"S1", "S2"};
    g.glmPredictorColorsR = {1, 2, 3};
    g.studyNrOfTimePoints = {100, 120};
    g.contrastNames = {"F > H"};
    g.contrastValues = {1, -1, 0};
    g.nrOfContrasts = 1;
    g.nrOfContrastValues = 3;
    // Ten values here and four after the simulated patch fit, so the size alone tells which
    // estimates are in place at the end.
    g.glmBetaMaps.assign(10, 0.5f);
    // The snapshot is a GLMState of its own that carries the design without the beta maps. It must
    // be taken before the patch fit changes the state.
    const GLMState before = snapshotGLMDesign(g);
    EXPECT_EQ(g.glmBetaMaps.size(), 10u);   // the maps stay where they were
    EXPECT_TRUE(before.glmBetaMaps.empty());
    // A patch GLM's changes: a removed GLM, another design, new estimates.
    g = GLMState{};
    g.StudyNames = {"other.mtc"};
    g.glmBetaMaps.assign(4, 2.0f);
    // Puts the design back over whatever the patch fit left, here a reset state with one foreign
    // study name. Lists have to be replaced and not appended to, otherwise "other.mtc" would
    // survive in StudyNames.
    restoreGLMDesign(g, before);
    EXPECT_TRUE(g.glmRFX);
    EXPECT_EQ(g.glmNrOfSubjects, 4);
    EXPECT_EQ(g.glmNrOfSubjectPredictors, 3);
    EXPECT_TRUE(g.glmPSCTransformation);
    EXPECT_EQ(g.nrOfListedStudies, 6);
    EXPECT_EQ(g.NrOfStudies, 5);
    EXPECT_EQ(g.mdmSeparatePredictors, 2);
    EXPECT_EQ(g.mdmZTransformation, 2);
    EXPECT_EQ(g.glmFirstConfoundPredictor, 2);
    EXPECT_EQ(g.GLMDesignMatrix, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(g.glmXtXInverse, (std::vector<float>{1, 0, 0, 0, 2, 0, 0, 0, 3}));
    EXPECT_EQ(g.StudyNames, (QStringList{"a.mtc", "b.mtc"}));
    EXPECT_EQ(g.StudySSMNames, (QStringList{"a.ssm", ""}));
    EXPECT_EQ(g.glmPredictorColorsR, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g.contrastNames, QStringList{"F > H"});
    EXPECT_EQ(g.contrastValues, (std::vector<int>{1, -1, 0}));
    EXPECT_EQ(g.nrOfContrasts, 1);
    EXPECT_EQ(g.nrOfContrastValues, 3);
    EXPECT_EQ(g.glmBetaMaps.size(), 4u);   // estimates are not part of the design
}

// Gives each test a strip of 8 vertices with three patches, two of subject S1 and one of S2, plus
// two SSM files: one maps every vertex to itself, the other maps vertex i to 7 - i.
class PatchAlignment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON();
        mesh = patchStripMesh(8);
        MeshPatchesOfInterest& p = ensurePatches(mesh);
        // The patch set points back to the fixture's mesh, a member that lives as long as the
        // test.
        p.m_Mesh = &mesh;
        // Listed out of order, so that the ascending result after the alignment is the work of the
        // alignment and not of the input.
        ASSERT_TRUE(p.appendPOI("S1_V1", {5, 1, 3}));
        ASSERT_TRUE(p.appendPOI("S2_V1", {0, 7}));
        // An empty patch at the end: it must pass through without vertices, and its subject S1
        // decides which SSM stays with the mesh.
        ASSERT_TRUE(p.appendPOI("S1_MT", {}));
        writeSsm(dir.filePath("id.ssm"), {0, 1, 2, 3, 4, 5, 6, 7});
        writeSsm(dir.filePath("perm.ssm"), {7, 6, 5, 4, 3, 2, 1, 0});
    }
    // The keys are the part of a patch name before the underscore, so "S1_V1" and "S1_MT" share
    // one file.
    std::map<QString, QString> map(const QString& s1, const QString& s2)
    {
        return {{"S1", dir.filePath(s1)}, {"S2", dir.filePath(s2)}};
    }
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceMesh mesh;
};

TEST_F(PatchAlignment, IdentityAndReversedMappings)
{
    ASSERT_TRUE(alignPOIsThroughSSMs(mesh, map("id.ssm", "perm.ssm")));
    const MeshPatchesOfInterest& p = *patchesOf(mesh);
    EXPECT_EQ(p.verticesOf(0), (std::vector<std::int32_t>{1, 3, 5}));   // ascending
    EXPECT_EQ(p.verticesOf(1), (std::vector<std::int32_t>{0, 7}));      // 7 -> 0 and 0 -> 7
    EXPECT_TRUE(p.verticesOf(2).empty());
    // Each offset is where a patch starts in the shared vertex list: counts of 3, 2 and 0 give 0,
    // 3 and 5.
    EXPECT_EQ(p.m_VertexOffsets, (std::vector<std::int32_t>{0, 3, 5}));
    EXPECT_EQ(p.m_POINames, (QStringList{"S1_V1", "S2_V1", "S1_MT"}));
    // The last patch's subject's SSM is the mesh's own mapping.
    ASSERT_NE(sphereMappingOf(mesh), nullptr);
    EXPECT_EQ(sphereMappingOf(mesh)->fileName, dir.filePath("id.ssm"));

    ensurePatches(mesh).m_NrOfVertices[1] = 2;
    // Works on the result of the first run: {1, 3, 5} reversed is {6, 4, 2}, stored as {2, 4, 6}.
    ASSERT_TRUE(alignPOIsThroughSSMs(mesh, map("perm.ssm", "perm.ssm")));
    EXPECT_EQ(patchesOf(mesh)->verticesOf(0), (std::vector<std::int32_t>{2, 4, 6}));
}

TEST_F(PatchAlignment, BadEntryOrFailedReadLeavesTheSet)
{
    // The last entry is 8, one past the last vertex of the strip.
    writeSsm(dir.filePath("bad.ssm"), {0, 1, 2, 3, 4, 5, 6, 8});
    QFile shortFile(dir.filePath("short.ssm"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // Version 2 and a count of 8, then the file ends before the second count and the entries. The
    // length is given because the bytes contain zeros, at which a plain C string would stop.
    shortFile.write(QByteArray("\x02\x00\x08\x00\x00\x00", 6));
    shortFile.close();
    // A copy, not a reference, because the set in the mesh is what the calls below might change.
    const MeshPatchesOfInterest before = *patchesOf(mesh);
    // S1 gets a good file each time and the trouble comes with S2, so these cases show that the
    // first subject's result is not stored before the second one has succeeded.
    for (const char* second : {"bad.ssm", "short.ssm", "missing.ssm"}) {
        // Emptied per file, so the message found below belongs to this attempt.
        feedback.clear();
        EXPECT_FALSE(alignPOIsThroughSSMs(mesh, map("id.ssm", second))) << second;
        const MeshPatchesOfInterest& now = *patchesOf(mesh);
        EXPECT_EQ(now.m_Vertices, before.m_Vertices) << second;
        EXPECT_EQ(now.m_VertexOffsets, before.m_VertexOffsets);
        EXPECT_EQ(now.m_NrOfVertices, before.m_NrOfVertices);
        EXPECT_EQ(sphereMappingOf(mesh), nullptr);
        EXPECT_FALSE(feedback.messages.empty()) << second;
    }
    // An entry outside the mesh, handed straight in.
    const std::vector<int> outside{0, 1, 2, 3, 4, 5, 6, 8}, id{0, 1, 2, 3, 4, 5, 6, 7};
    AlignedPatches out;
    // A marker count that must survive the refused call.
    out.counts = {9};
    QString why;
    // One mapping per patch, not per subject. Patch 1 holds vertex 7, whose entry in its mapping
    // is 8, outside the 8 vertices that are passed as the limit.
    EXPECT_FALSE(alignPatchVertices(before, 8, {&id, &outside, &id}, out, why));
    EXPECT_EQ(why, "ERROR - alignment transformation accesses non-existing vertex index!");
    EXPECT_EQ(out.counts, std::vector<std::int32_t>{9});
}

TEST(PatchAlignmentNames, AlignedFileBesideTheSetOrInTheFolder)
{
    // The suffix goes before the extension, and the set's own folder is preferred to the one
    // passed in.
    EXPECT_EQ(alignedPOIFileName("/d/lh.poi", "/cur"), "/d/lh_ALIGNED.poi");
    // A set without a file has an empty base name, so only the suffix is left, placed in the given
    // folder.
    EXPECT_EQ(alignedPOIFileName("", "/cur"), "/cur/_ALIGNED.poi");
}

namespace {

// The expected table file of subjects x values with no group or covariate
// column, from the layout description: counts padded to 22, quoted names
// filled to the longest + 3, values "%g" right-aligned in 12, 11 blanks.
const char* kAtdWriter = R"PY(
import sys
names = sys.argv[1].split("|")
heads = sys.argv[2].split("|")
vals = [float(x) for x in sys.argv[3].split(",")]
D = len(heads)
w = max(len(n) for n in names) + 3
out = "FileVersion:          2\n\n"
out += "NrOfSubjectRows:      %d\nNrOfDataColumns:      %d\n" % (len(names), D)
out += "NrOfGroupingColumns:  0\nNrOfCovariateColumns: 0\n\n"
out += '"Subjects"'.ljust(w) + "".join((' "%s"' % h).rjust(12) for h in heads) + "\n"
for s, n in enumerate(names):
    out += ('"%s"' % n).ljust(w) + "".join(("%g" % v).rjust(12) for v in vals[s * D:(s + 1) * D]) + " " * 11 + "\n"
sys.stdout.write(out)
)PY";

}  // namespace

TEST(PatchAncovaFiles, GlmTablesFromAFakeFitMatchAnIndependentWriter)
{
    SKIP_WITHOUT_PYTHON();
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceMesh mesh = patchStripMesh(8);
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    // The third name can not become a file name, and a valid one follows it to show whether the
    // run goes on.
    for (const char* name : {"S1_V1", "left/V2", "..", "S1_MT"})
        ASSERT_TRUE(p.appendPOI(name, {1, 2}));
    QVector<int> fitted;
    // Stands in for a real fit: it notes which patch was asked for and returns the same nine betas
    // for each, so the tables of all patches must be equal.
    const PatchSubjectFit fit = [&fitted](int k, RegionGlmStore& out) {
        fitted << k;
        out.roiGLMNrOfSubjects = 3;
        out.roiGLMNrOfConstantBetas = 3;
        out.roiGLMResults = {2, 5, 1, 3, 4, 1.5f, 1, 1, 0.5f};
        out.roiGLMPredictorNames = {"S1: Face", "S1: House"};
        out.roiGLMSubjectIDs = {"S1", "S2", "S3"};
        return true;
    };
    PatchTablesRun run;
    EXPECT_FALSE(writePatchGlmTables(p, {0, 1, 2, 3}, fit, dir.path(), "Group", run));
    // Index 2 is in the list, so the patch is fitted before its name is refused; index 3 is not
    // reached.
    EXPECT_EQ(fitted, (QVector<int>{0, 1, 2})) << "the run stops at the refused name";
    EXPECT_TRUE(feedback.hasMessageContaining(".."));
    // Tables written before the refusal stay on disk and stay listed, although the run as a whole
    // returns false.
    EXPECT_EQ(run.written, (QStringList{dir.filePath("POI-S1_V1_Group.atd"), dir.filePath("POI-left_V2_Group.atd")}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    // The patch's own name, with its slash, and of the last table written, not of the patch that
    // was refused.
    EXPECT_EQ(run.lastName, "left/V2");
    QString expected;
    ASSERT_TRUE(runPython(QString::fromLatin1(kAtdWriter), expected,
                          {"Subject S1|Subject S2|Subject S3", "Baseline|Face|House", "1,3,6,1.5,4.5,5.5,0.5,1.5,1.5"}))
        << expected.toStdString();
    for (const QString& file : run.written) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compared byte for byte, so padding, blank lines and line ends all count. The table does
        // not contain the patch name, which is why one expected text serves both files.
        EXPECT_EQ(QString::fromLatin1(f.readAll()), expected) << file.toStdString();
    }

    // Betas that do not split: refused before anything is written.
    const PatchSubjectFit uneven = [](int, RegionGlmStore& out) {
        out.roiGLMNrOfSubjects = 2;
        out.roiGLMNrOfConstantBetas = 2;
        // Five betas for two subjects leave one over.
        out.roiGLMResults = {1, 2, 3, 4, 5};
        return true;
    };
    PatchTablesRun none;
    EXPECT_FALSE(writePatchGlmTables(p, {3}, uneven, dir.path(), "Other", none));
    EXPECT_TRUE(none.written.isEmpty());
    EXPECT_TRUE(feedback.hasMessageContaining("ERROR - RFX analysis requires same number of betas for each subject"));

    // A folder that can not take the file: reported, not claimed.
    feedback.clear();
    PatchTablesRun failed;
    // The folder does not exist, so opening the file fails after a good fit.
    EXPECT_FALSE(writePatchGlmTables(p, {0}, fit, dir.filePath("missing/folder"), "Group", failed));
    EXPECT_TRUE(failed.written.isEmpty());
    EXPECT_TRUE(feedback.hasMessageContaining("could not be written"));
}

TEST(PatchAncovaFiles, SmpTablesHoldThePatchMeans)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceMesh mesh = patchStripMesh(4);
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    ASSERT_TRUE(p.appendPOI("S1_V1", {0, 1}));
    SurfaceMapSet maps;
    int m = 0;
    for (const char* name : {"S1: A", "S1: B", "S2: A", "S2: B"}) {
        SurfaceMap map;
        map.smpMapName = name;
        // The patch covers vertices 0 and 1, which hold m and m + 2, so map m has the mean m + 1
        // and the four maps give 1, 2, 3, 4. The 100s lie outside the patch and would pull a mean
        // far off if they were counted.
        map.smpData = {float(m), float(m + 2), 100.0f, 100.0f};
        maps.maps.push_back(map);
        ++m;
    }
    PatchTablesRun run;
    ASSERT_TRUE(writePatchSmpTables(p, maps, {0}, dir.path(), "group", run));
    ASSERT_EQ(run.written.size(), 1);
    EXPECT_EQ(run.last.originalMatrix, (QVector<float>{1, 2, 3, 4}));
    EXPECT_EQ(run.last.levelNames[0], (QStringList{"A", "B"}));
    QFile f(run.written[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.contains("NrOfSubjectRows:      2"));
    // Two zeros, each right-aligned in a column of 12, would be the trace of cells that were never
    // filled.
    EXPECT_FALSE(text.contains("           0           0")) << "the cells hold the means, not zeros";

    // One condition per subject: a between-subjects table of the means.
    SurfaceMapSet one;
    // Maps 0 and 2 are condition A of both subjects, with the means 1 and 3.
    for (int k : {0, 2})
        one.maps.push_back(maps.maps[size_t(k)]);
    one.maps[1].smpMapName = "S2: A";
    PatchTablesRun single;
    ASSERT_TRUE(writePatchSmpTables(p, one, {0}, dir.path(), "single", single));
    // With one value per subject nothing varies within a subject, so the table has a grouping
    // column and no within factor, and the means go to the dependent data.
    EXPECT_EQ(single.last.nrOfWithinFactors, 0);
    EXPECT_EQ(single.last.nrOfBetweenFactors, 1);
    EXPECT_EQ(single.last.dependentDataMatrix, (QVector<float>{1, 3}));
    QFile s1(single.written.value(0));
    ASSERT_TRUE(s1.open(QIODevice::ReadOnly));
    EXPECT_TRUE(s1.readAll().contains("NrOfGroupingColumns:  1"));

    // One name without a colon is enough to refuse the whole set, since the maps can no longer be
    // sorted into conditions.
    maps.maps[1].smpMapName = "no colon";
    EXPECT_FALSE(writePatchSmpTables(p, maps, {0}, dir.path(), "other", run));
    EXPECT_TRUE(feedback.hasMessageContaining("Can not assign maps"));
}
