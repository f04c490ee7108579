// The ANCOVA dialog's files over its design: records built from the design
// and read records checked against it (questions answered from the
// recording sink, refusals that leave the design as it was), the group
// number checks, the design with two covariates and the example block.

#include "ancova/ancova_design_files.h"
#include "ancova/ancova_dialog_model.h"
#include "foundation/recording_feedback.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One within factor (2 levels), one between factor (2 groups), one covariate, 4 subjects.
AncovaDesign mixedDesign()
{
    // The defaults go in first, since the assignments below must override them; the other way
    // round they could be overwritten.
    AncovaDesign d;
    applyGeneralDefaults(d);
    d.nrOfWithinFactors = 1;
    d.nrOfLevels[0] = 2;
    d.withinFactorNames[0] = "Stimulus";
    d.levelNames[0] = QStringList{"Faces", "Houses"};
    d.nrOfBetweenFactors = 1;
    d.nrOfGroups[0] = 2;
    d.betweenFactorNames[0] = "Group";
    d.groupNames[0] = QStringList{"Patients", "Controls"};
    d.nrOfCovariates = 1;
    d.covariateNames = QStringList{"Age"};
    d.nrOfSubjects = 4;
    d.subjectNames = QStringList{"s1", "s2", "s3", "s4"};
    // Eight values are 4 subjects x 2 levels, one subject after the other: s1 holds 1 and 2, s4
    // holds 7 and 8. The grouping and covariate matrices hold 4 x 1 each. Changing a count here
    // means resizing the matrices with it.
    d.dependentDataMatrix = {1, 2, 3, 4, 5, 6, 7, 8};
    d.groupingMatrix = {1, 1, 2, 2};
    d.covariatesMatrix = {30, 40, 50, 60};
    return d;
}

// Compares the cells, the subject count and the names that go with them. Factor counts, between
// factor names and originalMatrix are not compared, so a test that cares about those checks them
// itself.
bool sameTable(const AncovaDesign& a, const AncovaDesign& b)
{
    return a.nrOfSubjects == b.nrOfSubjects && a.subjectNames == b.subjectNames &&
           a.dependentDataMatrix == b.dependentDataMatrix && a.groupingMatrix == b.groupingMatrix &&
           a.covariatesMatrix == b.covariatesMatrix && a.conditionNames == b.conditionNames &&
           a.levelNames == b.levelNames && a.covariateNames == b.covariateNames;
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, and the
// caller runs on. The file is closed when f goes out of scope, so the text is on disk before a
// loader opens it.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Each test gets a new fixture, hence an empty directory of its own, removed at the end, and no
// messages or answers left from another test. The loaders and savers are never handed rec, yet
// what they report or ask arrives there.
class AncovaDesignFiles : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a directory that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
    RecordingFeedback rec;
};

} // namespace

TEST_F(AncovaDesignFiles, ATableSavedFromTheDesignLoadsBackUnchanged)
{
    const AncovaDesign d = mixedDesign();
    ASSERT_TRUE(saveAtdFromDesign(path("t.atd"), d));
    AncovaDesign back = d;
    // The three matrices are zeroed so that the equality below can only come from the values in
    // the file.
    back.dependentDataMatrix.fill(0);
    back.groupingMatrix.fill(0);
    back.covariatesMatrix.fill(0);
    back.conditionNames = QStringList{"Faces", "Houses"};
    // Level 0 takes condition 0 and level 1 condition 1, so the update after the load must give
    // back the columns in the order they were saved.
    back.assignedConditions1W = {0, 1};
    ASSERT_TRUE(loadAtdIntoDesign(path("t.atd"), back, {true, true}));
    updateDependentDataFromAssignedConditions(back);   // what the table does with the conditions
    AncovaDesign want = d;
    want.conditionNames = QStringList{"Faces", "Houses"};
    EXPECT_TRUE(sameTable(back, want));
    // The values as loaded, by condition, are kept apart from the dependent data that the
    // assignment picks out of them. With this one-to-one assignment both are the same.
    EXPECT_EQ(back.originalMatrix, d.dependentDataMatrix);
    // Checked here because sameTable leaves the between factor names out.
    EXPECT_EQ(back.betweenFactorNames[0], "Group");
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
}

TEST_F(AncovaDesignFiles, NamesWithADoubleQuoteAreRefusedAtSaveAndTheOldFileStays)
{
    AncovaDesign d = mixedDesign();
    // Both files must exist with good content first, as the refused saves below aim at the same
    // paths.
    ASSERT_TRUE(saveAtdFromDesign(path("t.atd"), d));
    ASSERT_TRUE(saveAdsFromDesign(path("d.ads"), d));
    // Gives an empty array when the file cannot be opened, so a deleted file fails the comparison
    // just as a changed one does.
    const auto bytes = [this](const char* name) {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray table = bytes("t.atd"), design = bytes("d.ads");
    AncovaDesign subject = d, level = d;
    subject.subjectNames[2] = "Bob \"B\"";
    level.levelNames[0][1] = "Hou\"ses";
    EXPECT_FALSE(saveAtdFromDesign(path("t.atd"), subject));
    EXPECT_FALSE(saveAtdFromDesign(path("t.atd"), level));   // a column header
    EXPECT_FALSE(saveAdsFromDesign(path("d.ads"), level));
    // One message for each of the three refused saves.
    EXPECT_EQ(rec.messages.size(), 3u);
    // The message puts the name in quotes, so the quote that ends the name is followed by the
    // closing one.
    EXPECT_TRUE(rec.hasMessageContaining("Bob \"B\"\" holds a double quote"));
    EXPECT_EQ(bytes("t.atd"), table);   // read anew: a replaced file would show
    EXPECT_EQ(bytes("d.ads"), design);
}

TEST_F(AncovaDesignFiles, CountMismatchesAskAndADeclinedOrRefusedLoadKeepsTheDesign)
{
    const AncovaDesign d = mixedDesign();
    ASSERT_TRUE(saveAtdFromDesign(path("t.atd"), d));
    // Each row changes one count of a design that otherwise fits the file. The file keeps 4
    // subjects and 1 covariate, so the messages name the design's count first and then the file's.
    const struct {
        const char* what;
        std::function<void(AncovaDesign&)> change;   // the design the file is loaded into
        std::deque<bool> answers;
        const char* message;
        bool loads;
    } cases[] = {
        {"subjects declined", [](AncovaDesign& x) { changeNrOfSubjects(x, 5); }, {false},
         "Expected number of subjects (5) differs from number (4)", false},
        {"subjects accepted", [](AncovaDesign& x) { changeNrOfSubjects(x, 5); }, {true},
         "Expected number of subjects (5) differs from number (4)", true},
        {"covariates declined", [](AncovaDesign& x) { stepCovariateCount(x, 2); }, {false},
         "Expected number of covariate columns (2) differs from number found in file (1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AncovaDesign into = mixedDesign();
        c.change(into);
        // Taken after the change, since a load that is turned down must keep the 5 subjects or 2
        // covariates, not go back to the plain design.
        const AncovaDesign before = into;
        // Without this a message from the row before could satisfy the check.
        rec.clear();
        rec.answers = c.answers;
        const bool loaded = loadAtdIntoDesign(path("t.atd"), into, {false, true});
        EXPECT_TRUE(rec.hasMessageContaining(c.message)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(loaded, c.loads);
        // An accepted mismatch gives the design the file's count: 5 expected subjects become 4.
        if (c.loads)
            EXPECT_EQ(into.nrOfSubjects, 4);
        else
            EXPECT_TRUE(sameTable(into, before));
    }
    // A file of one data column for a within design, and none for a group design.
    AtdTable one;
    QString why;
    ASSERT_TRUE(readAtdFile(path("t.atd"), one, why));
    // The record is cut down in memory, so count, headers and values have to be changed together
    // to stay consistent.
    one.nrOfDataColumns = 1;
    one.columnHeaders.removeAt(1);
    // Runs from the last subject to the first, removing indices 7, 5, 3 and 1, which leaves 1, 3,
    // 5, 7. Going forwards, each removal would shift the later values and the wrong ones would go.
    for (int s = 3; s >= 0; --s)
        one.dependentData.removeAt(s * 2 + 1);
    AncovaDesign into = mixedDesign();
    rec.clear();
    EXPECT_FALSE(applyAtdRecord(one, into, {false, true}));
    EXPECT_TRUE(rec.hasMessageContaining("Incompatible designs - not enough columns"));
    AncovaDesign groups = mixedDesign();
    // With no within factor one data column is enough, so the load gets past the column check and
    // reaches the grouping check.
    groups.nrOfWithinFactors = 0;
    AtdTable noGroups = one;
    noGroups.nrOfGroupingColumns = 0;
    // The second data header is already gone, so index 1 is now the grouping header.
    noGroups.columnHeaders.removeAt(1);
    noGroups.groupingCells.clear();
    rec.clear();
    EXPECT_FALSE(applyAtdRecord(noGroups, groups, {false, true}));
    EXPECT_TRUE(rec.hasMessageContaining("Incompatible designs - grouping factor expected!"));
}

TEST_F(AncovaDesignFiles, GroupNumbersAboveOrMissingFromTheDesignAreNamed)
{
    // The highest group number is held against the design's count: 3 in a design of 2 groups asks
    // for more groups, 2 in a design of 3 for fewer. A null message stands for a row without a
    // problem.
    const struct {
        QVector<int> groups;
        int designGroups;
        const char* message;
    } cases[] = {
        {{1, 2, 3, 1}, 2, "Please increase number of groups"},
        {{1, 2, 2, 1}, 3, "Please decrease number of groups"},
        {{1, 0, 2, 1}, 2, nullptr},   // 0: not yet in a group
        {{2, 1, 2, 1}, 2, nullptr},
    };
    for (const auto& c : cases) {
        AncovaDesign d = mixedDesign();
        d.groupingMatrix = c.groups;
        d.nrOfGroups[0] = c.designGroups;
        const QString problem = groupNumbersProblem(d);
        if (c.message) {
            EXPECT_TRUE(problem.contains(c.message)) << problem.toStdString();
            EXPECT_TRUE(problem.startsWith("ERROR: Number of groups in file for between factor 1 does not fit"));
        } else {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        }
    }
}

TEST_F(AncovaDesignFiles, ADesignWithTwoCovariatesLoadsBack)
{
    AncovaDesign d = mixedDesign();
    d.nrOfWithinFactors = 2;
    // A 3 x 2 design; the third slot is unused and stays 0, with an empty name below.
    d.nrOfLevels = {3, 2, 0};
    d.withinFactorNames = {"Within Factor 1", "Task", ""};
    d.levelNames[0] = QStringList{"L1", "L2", "L3"};
    d.levelNames[1] = QStringList{"Easy", "Hard"};
    d.nrOfCovariates = 2;
    d.covariateNames = QStringList{"Age", "IQ"};
    ASSERT_TRUE(saveAdsFromDesign(path("d.ads"), d));
    // Starts from the defaults and not from a copy of d, so the names and counts checked below
    // must have come from the file.
    AncovaDesign back;
    applyGeneralDefaults(back);
    ASSERT_TRUE(loadAdsIntoDesign(path("d.ads"), back, {false, false}));
    EXPECT_EQ(back.nrOfWithinFactors, 2);
    EXPECT_EQ(back.nrOfLevels[0], 3);
    EXPECT_EQ(back.nrOfLevels[1], 2);
    EXPECT_EQ(back.levelNames[0], d.levelNames[0]);
    EXPECT_EQ(back.levelNames[1], d.levelNames[1]);
    EXPECT_EQ(back.withinFactorNames[1], "Task");
    EXPECT_EQ(back.groupNames[0], d.groupNames[0]);
    EXPECT_EQ(back.nrOfCovariates, 2);
    EXPECT_EQ(back.covariateNames, d.covariateNames);
    EXPECT_TRUE(rec.messages.empty());   // "No" never asks
}

TEST_F(AncovaDesignFiles, TheExampleBlockSplitsIntoDataGroupAndCovariateColumns)
{
    // No within factor, one between factor, one covariate: rows of value, group, covariate.
    writeText(path("x.ads"), "FileVersion: 1\nNrOfWithinFactors: 0\nNrOfBetweenFactors: 1\nNrOfCovariates: 1\n"
                             "NameOfBetweenFactor1: \"Group\" Type: Fixed NrOfLevels: 2 Level-1: \"P\" Level-2: \"C\"\n"
                             "NameOfCovariate1: \"Age\"\n"
                             "ExampleData: yes\nNrOfSubjects: 3 Values:\n 1.5 1 30\n 2.5 2 40\n 3.5 2 50\n"
                             "NrOfConditions: 2 Weights:\n 1 -1.7\n 4 2.5\n 6 3.5\n 8 5.5\n");
    // The table mode, in which the example rows may be taken over once the question is answered
    // with yes.
    const AdsLoadOptions table{true, true};
    AncovaDesign d;
    applyGeneralDefaults(d);
    rec.answers = {true};
    ASSERT_TRUE(loadAdsIntoDesign(path("x.ads"), d, table));
    EXPECT_TRUE(rec.hasMessageContaining("The design file contains data"));
    EXPECT_EQ(d.nrOfSubjects, 3);
    EXPECT_EQ(d.dependentDataMatrix, (QVector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(d.groupingMatrix, (QVector<int>{1, 2, 2}));
    EXPECT_EQ(d.covariatesMatrix, (QVector<float>{30, 40, 50}));
    EXPECT_EQ(d.contrastWeights, (QVector<int>{1, -1}));   // truncated
    // The block of conditions after the weights, 3 subjects x 2 conditions, row by row. It is
    // separate from the dependent values 1.5, 2.5 and 3.5 of the first block.
    EXPECT_EQ(d.originalMatrix, (QVector<float>{4, 2.5f, 6, 3.5f, 8, 5.5f}));
    // Declined, or outside the table mode: the design alone.
    for (const auto& [answer, options] : {std::pair{false, table}, std::pair{true, AdsLoadOptions{false, false}}}) {
        AncovaDesign only;
        applyGeneralDefaults(only);
        rec.clear();
        rec.answers = {answer};
        ASSERT_TRUE(loadAdsIntoDesign(path("x.ads"), only, options));
        // No example row was taken, while the covariate name shows that the design part was still
        // read.
        EXPECT_EQ(only.nrOfSubjects, 0);
        EXPECT_EQ(only.covariateNames, QStringList{"Age"});
    }
}

TEST_F(AncovaDesignFiles, AssignmentFilesApplyToTheCurrentConditionOrder)
{
    AncovaDesign d;
    applyGeneralDefaults(d);
    d.nrOfWithinFactors = 2;
    d.nrOfLevels = {2, 3, 0};
    d.conditionNames = QStringList{"a", "b", "c", "d", "e", "f"};
    // Numbers count from 0 here and from 1 in the file: 5 is written as 6. The first factor runs
    // fastest, so each line holds its 2 levels and the 3 lines are the levels of the second.
    d.assignedConditions2W = {5, 4, 3, 2, 1, 0};
    ASSERT_TRUE(saveCasFromDesign(path("a.cas"), d));
    QFile f(path("a.cas"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // 12 is the length of "Assignment:" with its line break, so the comparison starts at the first
    // number.
    EXPECT_EQ(text.mid(text.indexOf("Assignment:\n") + 12), "  6  5  \n  4  3  \n  2  1  \n");   // 3 lines of 2

    AncovaDesign reordered = d;
    // The same six names in reverse, so each name in the file is still found. Slot 0 keeps number
    // 5, which meant "f" in d and means "a" here.
    reordered.conditionNames = QStringList{"f", "e", "d", "c", "b", "a"};
    reordered.assignedConditions2W.fill(0);
    ASSERT_TRUE(loadCasIntoDesign(path("a.cas"), reordered));
    EXPECT_EQ(reordered.assignedConditions2W, d.assignedConditions2W);   // numbers, not names

    // Each row breaks one condition of the load. The 3 x 2 design still has six cells, so only
    // comparing level by level can tell it from 2 x 3.
    const struct {
        const char* what;
        std::function<void(AncovaDesign&)> change;
        const char* message;
    } refusals[] = {
        {"3 x 2 design", [](AncovaDesign& x) { x.nrOfLevels = {3, 2, 0}; }, "unequal number of factor levels"},
        {"one within factor", [](AncovaDesign& x) { x.nrOfWithinFactors = 1; }, "unequal number of within factors"},
        {"other condition", [](AncovaDesign& x) { x.conditionNames[2] = "z"; }, "condition name \"c\" is not available"},
        {"fewer conditions", [](AncovaDesign& x) { x.conditionNames.removeLast(); }, "Non-matching number of conditions"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        AncovaDesign into = d;
        r.change(into);
        // All ones is a pattern the file does not hold, so even a partly applied assignment would
        // show.
        into.assignedConditions2W.fill(1);
        const QVector<int> kept = into.assignedConditions2W;
        rec.clear();
        EXPECT_FALSE(loadCasIntoDesign(path("a.cas"), into));
        EXPECT_TRUE(rec.hasMessageContaining(r.message)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(into.assignedConditions2W, kept);
    }
}

TEST_F(AncovaDesignFiles, ValueFilesOfOtherCountsAreRefusedNamingThem)
{
    AncovaDesign d = mixedDesign();
    ASSERT_TRUE(saveValuesFromDesign(path("v.dpv"), d, AncovaValueFileKind::Dependent));
    ASSERT_TRUE(saveValuesFromDesign(path("v.gpa"), d, AncovaValueFileKind::Groups));
    AncovaDesign more = mixedDesign();
    // The design now expects 3 subjects while both files hold 4. The dependent values and the
    // groups each have their own wording for this, and only the first gives the counts.
    changeNrOfSubjects(more, 3);
    const AncovaDesign before = more;
    EXPECT_FALSE(loadValuesIntoDesign(path("v.dpv"), more, AncovaValueFileKind::Dependent));
    EXPECT_TRUE(rec.hasMessageContaining("INFO - Expected number of subjects (3) differs from number in file (4)!"));
    EXPECT_FALSE(loadValuesIntoDesign(path("v.gpa"), more, AncovaValueFileKind::Groups));
    EXPECT_TRUE(rec.hasMessageContaining("INFO - Expected number of subjects differ from number in file!"));
    EXPECT_TRUE(sameTable(more, before));

    AncovaDesign same = mixedDesign();
    // Only the two matrices about to be loaded are cleared; the covariates are left alone and must
    // come through both loads untouched.
    same.dependentDataMatrix.fill(0);
    same.groupingMatrix.fill(0);
    ASSERT_TRUE(loadValuesIntoDesign(path("v.dpv"), same, AncovaValueFileKind::Dependent));
    ASSERT_TRUE(loadValuesIntoDesign(path("v.gpa"), same, AncovaValueFileKind::Groups));
    EXPECT_TRUE(sameTable(same, mixedDesign()));
    // A matrix that does not fit its counts writes nothing.
    AncovaDesign broken = mixedDesign();
    // Leaves 3 values for 4 subjects x 1 covariate. The save has to notice before it creates the
    // file, which the last check confirms.
    broken.covariatesMatrix.removeLast();
    rec.clear();
    EXPECT_FALSE(saveValuesFromDesign(path("c.cov"), broken, AncovaValueFileKind::Covariates));
    EXPECT_TRUE(rec.hasMessageContaining("nothing was saved"));
    EXPECT_FALSE(QFile::exists(path("c.cov")));
}
