// The ANCOVA dialog's rules without widgets: factor rows and slots, level
// and covariate counts, cell assignment, the contrast, default groups, table
// headers, unreadable cells and the subjects and conditions of each input.

#include "ancova/ancova_dialog_model.h"
#include "ancova/ancova_hooks.h"

#include <gtest/gtest.h>

namespace {

// Builds a design with W within factors on top of the general defaults. Only the first W entries
// of levels are read, so the tests fill the rest with 0. W must stay at 3 or below, because the
// array has three entries. Factor numbers start at 1 here, while the arrays that hold their names
// and level counts start at 0. The counts go through setLevelCount, so the default level names
// come along with them.
AncovaDesign withinDesign(int W, std::array<int, 3> levels)
{
    AncovaDesign d;
    applyGeneralDefaults(d);
    d.nrOfWithinFactors = W;
    d.withinFactorNames[0] = "Within Factor 1";
    for (int f = 1; f <= W; ++f)
        setLevelCount(d, f, levels[size_t(f - 1)]);
    return d;
}

// Turns C literals into a QStringList, so that a whole list can be compared in one EXPECT_EQ. The
// text is read as Latin-1, which covers the plain ASCII used below.
QStringList names(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromLatin1(s);
    return out;
}

} // namespace

TEST(AncovaDialogModel, FactorRowsAndCounts)
{
    struct Case {
        int W, B, row, code;
    };
    // Within factors fill the first W rows and get codes 1 to W; between factors follow and get
    // codes from 4 on. With W = 2 and B = 1, row 1 is code 2 and row 2 is code 4; with W = 3 and B
    // = 2, row 4 is the second between factor, code 5. A row below 0 or past the last factor gives
    // 0, which stands for no factor.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 4}, {1, 1, 1, 4}, {2, 1, 1, 2}, {2, 1, 2, 4},
                          {3, 0, 2, 3}, {3, 1, 3, 4}, {1, 0, 1, 0}, {2, 0, 2, 0}, {0, 1, 1, 0}, {1, 1, -1, 0},
                          {3, 1, 4, 0}, {3, 2, 4, 5}, {1, 1, 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(factorFromListRow(c.W, c.B, c.row), c.code) << c.W << " " << c.B << " row " << c.row;

    // Without a within factor there is still one data column for the dependent value. The group
    // column therefore sits at index 1, and the total is 1 value + 1 group + 1 covariate = 3.
    AncovaDesign none;
    none.nrOfBetweenFactors = 1;
    none.nrOfCovariates = 1;
    EXPECT_EQ(getNrOfDataColumns(none), 1);
    EXPECT_EQ(getColumnOfFirstBetweenFactor(none), 1);
    EXPECT_EQ(getNrOfAllTableColumns(none), 3);
    AncovaDesign two = withinDesign(2, {3, 2, 0});
    EXPECT_EQ(getNrOfDataColumns(two), 6);
    EXPECT_EQ(getColumnOfFirstBetweenFactor(two), 6);
    // Factor 1 runs fastest: index 1 of factor 1 plus index 1 of factor 2 times the 3 levels of
    // factor 1 gives 1 + 1 * 3 = 4.
    EXPECT_EQ(ancovaCellIndex(1, 1, 0, 3, 2), 4);   // second level of both factors

    two.nrOfBetweenFactors = 1;
    two.withinFactorNames[1] = "B";
    two.betweenFactorNames[0] = "G";
    EXPECT_EQ(factorListTexts(two),
              names({"Within 1 (A): Within Factor 1", "Within 2 (B): B", "Between 1 (C): G"}));
    // The list text carries a number starting at 1 in front of the level name. Factor code 0 is no
    // factor and so has no levels to list.
    EXPECT_EQ(levelListTexts(two, 2), names({"1: Level 1", "2: Level 2"}));
    EXPECT_TRUE(levelListTexts(two, 0).isEmpty());
}

TEST(AncovaDialogModel, LevelsFactorsAndCovariatesKeepTheirNamesAndValues)
{
    AncovaDesign d = withinDesign(1, {2, 0, 0});
    d.levelNames[0] = names({"Faces", "Houses"});
    // Growing adds default names only where the list has no entry yet, so the two names set by
    // hand stay in front.
    setLevelCount(d, 1, 4);
    EXPECT_EQ(d.levelNames[0], names({"Faces", "Houses", "Level 3", "Level 4"}));
    setLevelCount(d, 1, 2);
    EXPECT_EQ(d.nrOfLevels[0], 2);
    EXPECT_EQ(d.levelNames[0].size(), 4);   // spares stay
    // Renaming a spare shows that growing again brings back the stored entry: index 2 comes back
    // as "Tools" and not as a fresh "Level 3".
    d.levelNames[0][2] = "Tools";
    setLevelCount(d, 1, 4);
    EXPECT_EQ(d.levelNames[0], names({"Faces", "Houses", "Tools", "Level 4"}));
    // A request for one level is raised to two. The count was 4 before, so a result of 2 also
    // shows that the request was not simply ignored.
    setLevelCount(d, 1, 1);
    EXPECT_EQ(d.nrOfLevels[0], 2);

    // The middle of three levels: the third moves up and stays as a spare; two levels stay two.
    d.levelNames[0] = names({"a", "b", "c"});
    d.nrOfLevels[0] = 3;
    // The factor is given by its code from 1 and the level by its list row from 0, so this removes
    // "b".
    ASSERT_TRUE(removeLevelAt(d, 1, 1));
    EXPECT_EQ(d.nrOfLevels[0], 2);
    EXPECT_EQ(d.levelNames[0], names({"a", "c", "c"}));
    // Both calls must refuse: the first because only two levels are left, the second because code
    // 0 names no factor.
    EXPECT_FALSE(removeLevelAt(d, 1, 0));
    EXPECT_FALSE(removeLevelAt(d, 0, 0));

    // Removing within factor 1 of three moves factors 2 and 3 down.
    AncovaDesign three = withinDesign(3, {2, 3, 4});
    three.withinFactorNames = {"A", "B", "C"};
    three.levelNames[2][3] = "c4";
    // Unlike removeLevelAt, this takes a list row from 0. Names, level counts and level names have
    // to move together; the marker "c4", set on the third factor, must turn up at index 1
    // afterwards.
    ASSERT_TRUE(removeFactorAt(three, 0));
    EXPECT_EQ(three.nrOfWithinFactors, 2);
    EXPECT_EQ(three.withinFactorNames[0], "B");
    EXPECT_EQ(three.nrOfLevels[0], 3);
    EXPECT_EQ(three.withinFactorNames[1], "C");
    EXPECT_EQ(three.nrOfLevels[1], 4);
    EXPECT_EQ(three.levelNames[1].value(3), "c4");
    EXPECT_FALSE(removeFactorAt(three, 5));

    // Covariates 2 -> 3 -> 2: every subject keeps its values, the new one is 0.
    AncovaDesign cov;
    cov.nrOfSubjects = 3;
    // Each call moves the count by one towards the requested number, so reaching 2 from 0 takes
    // two calls. The call with 0 further down likewise goes from 3 to 2 only.
    stepCovariateCount(cov, 2);
    stepCovariateCount(cov, 2);
    EXPECT_EQ(cov.nrOfCovariates, 2);
    // Values lie subject by subject: the entry for subject s and covariate k is at s * count + k.
    // A change of the count therefore has to rebuild the matrix; cutting or extending its end
    // would shift values to other subjects.
    cov.covariatesMatrix = {11, 12, 21, 22, 31, 32};
    stepCovariateCount(cov, 3);
    EXPECT_EQ(cov.covariatesMatrix, (QVector<float>{11, 12, 0, 21, 22, 0, 31, 32, 0}));
    EXPECT_EQ(cov.covariateNames, names({"Covariate", "Covariate", "Covariate"}));
    // Puts a value into the covariate about to go. Index 2 is the third value of the first
    // subject, so 13 must vanish while 21 and 22 move back to indices 2 and 3.
    cov.covariatesMatrix[2] = 13;
    stepCovariateCount(cov, 0);
    EXPECT_EQ(cov.covariatesMatrix, (QVector<float>{11, 12, 21, 22, 31, 32}));

    // Pages: contrast without factors, assignment with within factors or a choosable between factor.
    EXPECT_TRUE(designPagesFor(0, 0, 5).contrast);
    EXPECT_FALSE(designPagesFor(0, 0, 5).assign);
    // With a within factor the assignment page appears even when the last argument is 0. With just
    // a between factor that argument decides: 2 leaves a choice, 1 leaves none.
    EXPECT_TRUE(designPagesFor(1, 0, 0).assign);
    EXPECT_TRUE(designPagesFor(0, 1, 2).assign);
    EXPECT_FALSE(designPagesFor(0, 1, 1).assign);
}

TEST(AncovaDialogModel, AssignmentDefaultsAutoAssignAndDependentValues)
{
    // Two factors without conditions: "level of 2 x level of 1", every cell condition 0.
    AncovaDesign d = withinDesign(2, {2, 2, 0});
    d.levelNames[0] = names({"Left", "Right"});
    d.levelNames[1] = names({"Face", "House"});
    // The call does two things: it returns the table to show and writes default assignments into
    // the design when none are there. The columns are the levels of factor 1 and the rows the
    // levels of factor 2, with the cells stored row by row.
    AncovaAssignmentTable t = layOutAssignment(d);
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(t.columns, 2);
    EXPECT_EQ(t.cells, names({"Face x Left", "Face x Right", "House x Left", "House x Right"}));
    EXPECT_EQ(d.assignedConditions2W, (QVector<int>{0, 0, 0, 0}));

    // Face_Left fills (Left, Face) only; two matching conditions: the later wins; no match keeps.
    d.conditionNames = names({"Face_Left", "House_Right", "Face_Left_2", "Face_Right"});
    // All cells start at 3 so that an untouched one can be told apart. Face with Left matches
    // conditions 0 and 2 and ends at 2, Face with Right matches 3, House with Left has no match
    // and keeps 3, and House with Right gets 1.
    d.assignedConditions2W = {3, 3, 3, 3};
    autoAssignConditions(d);
    EXPECT_EQ(d.assignedConditions2W, (QVector<int>{2, 3, 3, 1}));
    t = layOutAssignment(d);
    EXPECT_EQ(t.cells, names({"Face_Left_2", "Face_Right", "Face_Right", "House_Right"}));

    // A hand choice stores the first index of a repeated name; an unknown name stores nothing.
    d.conditionNames << "Face_Left";
    // Row 1 and column 0 of a table with two columns is flat index 1 * 2 + 0 = 2. "Face_Left" now
    // stands at 0 and at 4, and 0 is what gets stored.
    EXPECT_TRUE(assignConditionInCell(d, 1, 0, "Face_Left"));
    EXPECT_EQ(d.assignedConditions2W[2], 0);
    EXPECT_FALSE(assignConditionInCell(d, 1, 0, "Nothing"));

    // Dependent values from the assignment; an index outside the values keeps the cell.
    d.nrOfSubjects = 2;
    d.nrOfConditions = 5;
    d.originalMatrix = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14};
    // Index 9 lies outside the five conditions of a subject but inside the ten values of the
    // matrix. The first subject's third cell must keep 7; without a bound per subject it would
    // pick up 14 from the second subject. The other cells read values 4, 0 and 2 of their own
    // subject, giving 4, 0, 2 and 14, 10, 12.
    d.assignedConditions2W = {4, 0, 9, 2};
    d.dependentDataMatrix = {7, 7, 7, 7, 8, 8, 8, 8};
    updateDependentDataFromAssignedConditions(d);
    EXPECT_EQ(d.dependentDataMatrix, (QVector<float>{4, 0, 7, 2, 14, 10, 8, 12}));

    // One within factor: identity by default, headed by the level names.
    AncovaDesign one = withinDesign(1, {3, 0, 0});
    one.conditionNames = names({"Baseline", "A", "B"});
    t = layOutAssignment(one);
    // The assignment list was empty before the layout call, which filled it with 0, 1, 2. One
    // factor makes one row, with the levels as columns.
    EXPECT_EQ(one.assignedConditions1W, (QVector<int>{0, 1, 2}));
    EXPECT_EQ(t.rowHeaders, names({"Conditions"}));
    EXPECT_EQ(t.cells, names({"Baseline", "A", "B"}));
}

TEST(AncovaDialogModel, ContrastCycleNameAndValues)
{
    // The argument is a state and not a weight: state 0 is weight 0, state 1 is +1 and state 2 is
    // -1. Each call returns the next state in data along with its weight, so three steps lead back
    // to 0.
    EXPECT_EQ(nextContrastWeight(0).weight, 1);
    EXPECT_EQ(nextContrastWeight(1).weight, -1);
    EXPECT_EQ(nextContrastWeight(2).weight, 0);
    EXPECT_EQ(nextContrastWeight(nextContrastWeight(nextContrastWeight(0).data).data).data, 0);

    const QStringList abcd = names({"A", "B", "C", "D"});
    struct Case {
        QVector<int> w;
        const char* name;
    };
    // Names with a positive weight are joined by " + ", then come " > " and the names with a
    // negative weight. Without a positive name the ">" is left out but a leading space stays, as
    // in " C". Zero weights add nothing.
    const Case cases[] = {{{1, 1, -1, 0}, "A + B > C"}, {{1, 0, 0, 0}, "A"}, {{0, 0, -1, 0}, " C"},
                          {{0, 0, -1, -1}, " C + D"}, {{0, 0, 0, 0}, ""}, {{1, -1, 1, -1}, "A + C > B + D"}};
    for (const Case& c : cases)
        EXPECT_EQ(contrastNameFor(abcd, c.w), QString::fromLatin1(c.name));
    // Two weights for four names do not fit together, and the name stays empty.
    EXPECT_EQ(contrastNameFor(abcd, {1, 1}), "");

    // +1, 0, -1 over three betas: first minus third becomes the dependent value.
    AncovaDesign d;
    d.nrOfSubjects = 2;
    d.nrOfConditions = 3;
    // Three betas per subject: 5 * 1 + 1 * 0 - 2 = 3 and 10.5 - 0.25 = 10.25. All these numbers
    // are exact in a float, which is why the lists can be compared for equality.
    d.originalMatrix = {5, 1, 2, 10.5f, 0, 0.25f};
    d.contrastWeights = {1, 0, -1};
    ASSERT_TRUE(updateContrastValues(d));
    EXPECT_EQ(d.contrastValues, (QVector<float>{3, 10.25f}));
    EXPECT_EQ(d.dependentDataMatrix, d.contrastValues);
    // The contrast serves as the dependent value only in a design without factors, so one between
    // factor is enough for the call to return false.
    d.nrOfBetweenFactors = 1;
    EXPECT_FALSE(updateContrastValues(d));
}

TEST(AncovaDialogModel, DefaultGroupsTablesAndCells)
{
    struct Case {
        int n, G;
        QVector<int> groups;
    };
    // The group size is subjects divided by groups, rounded down, and the last group takes the
    // remainder: 10 / 3 gives 3, 3 and 4 subjects. With fewer subjects than groups each subject
    // gets a group of its own and the last groups stay empty.
    const Case cases[] = {{10, 3, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}}, {7, 2, {1, 1, 1, 2, 2, 2, 2}}, {2, 3, {1, 2}}};
    for (const Case& c : cases) {
        AncovaDesign d;
        d.nrOfSubjects = c.n;
        d.nrOfBetweenFactors = 1;
        d.nrOfGroups[0] = c.G;
        assignDefaultGroups(d);
        EXPECT_EQ(d.groupingMatrix, c.groups) << c.n << "/" << c.G;
    }
    AncovaDesign kept;
    kept.nrOfSubjects = 3;
    kept.nrOfBetweenFactors = 1;
    kept.nrOfGroups[0] = 2;
    // Group 0 means not assigned. Only that entry gets the default, which for three subjects in
    // two groups is 1, 2, 2, so the middle one becomes 2. The valid entries stay even though they
    // differ from the default.
    kept.groupingMatrix = {2, 0, 1};
    assignDefaultGroups(kept);
    EXPECT_EQ(kept.groupingMatrix, (QVector<int>{2, 2, 1}));

    // Two within factors of 2 and 3 levels, factor 1 fastest; then group and covariate columns.
    AncovaDesign d = withinDesign(2, {2, 3, 0});
    d.levelNames[0] = names({"A1", "A2"});
    d.levelNames[1] = names({"B1", "B2", "B3"});
    d.nrOfBetweenFactors = 1;
    d.betweenFactorNames[0] = "Group";
    d.nrOfSubjects = 4;
    const AncovaTableLayout t = tableLayoutFor(d);
    EXPECT_EQ(t.fullHeaders,
              names({"Subjects", "A1 x B1", "A2 x B1", "A1 x B2", "A2 x B2", "A1 x B3", "A2 x B3", "Group"}));
    // The measurement table includes the subject column: 1 + 2 * 3 = 7. The group column belongs
    // to the full table and the group table.
    EXPECT_EQ(t.measurementColumns, 7);
    EXPECT_EQ(t.groupHeaders, names({"Subjects", "Group"}));
    EXPECT_EQ(layOutAssignment(d).rows, 3);
    EXPECT_EQ(tableSubjectNames(d), names({"Subject 1", "Subject 2", "Subject 3", "Subject 4"}));
    // With no within factor there are no level names to head the single value column. A group
    // design shows the name of its dependent variable there, and a design without any factor shows
    // the contrast heading.
    AncovaDesign groupOnly;
    groupOnly.nrOfBetweenFactors = 1;
    groupOnly.dependentVariableName = "Rest";
    EXPECT_EQ(tableLayoutFor(groupOnly).fullHeaders.value(1), "Rest");
    EXPECT_EQ(tableLayoutFor(AncovaDesign{}).fullHeaders.value(1), "Contrast values");

    struct TypeCase {
        int W, B, C;
        const char* text;
    };
    // The last row pairs a within factor with a covariate, a combination that has no design name,
    // so the text is empty.
    const TypeCase types[] = {{1, 0, 0, "Single-Factor Repeated Measures ANOVA"},
                              {1, 1, 0, "Two-Factor ANOVA With Repeated Measures On Factor A"},
                              {2, 1, 0, "Three-Factors ANOVA With Repeated Measures On Factors A and B"},
                              {0, 0, 0, "Single group t-Test"},
                              {0, 0, 2, "Correlation between Subject's Effect (Contrast) and Covariate Values"},
                              {0, 1, 1, "Single-Factor ANCOVA"},
                              {1, 0, 1, ""}};
    for (const TypeCase& c : types)
        EXPECT_EQ(designTypeText(c.W, c.B, c.C), QString::fromLatin1(c.text));

    // Cells: blank reads 0; letters, a decimal comma and non-finite text are no numbers (and read 0).
    struct CellCase {
        const char* text;
        bool ok;
        float v;
    };
    const CellCase cells[] = {{"", true, 0}, {"  ", true, 0}, {"1.5", true, 1.5f}, {"-2e3", true, -2000},
                              {"abc", false, 0}, {"1,5", false, 0}, {"nan", false, 0}, {"inf", false, 0}};
    for (const CellCase& c : cells) {
        // Starts at 7 so that a failed parse is seen to write 0 and not to leave the old value in
        // place.
        float v = 7;
        EXPECT_EQ(parseTableValue(QString::fromLatin1(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.v) << c.text;
    }
    int g = 7;
    // Groups are whole numbers, so a text that would pass as a table value fails here, and the
    // output is set to 0 as well.
    EXPECT_FALSE(parseTableGroup("1.5", g));
    EXPECT_EQ(g, 0);
    // Six significant digits are shown, so large numbers switch to exponent form and lose their
    // last digits in the text.
    EXPECT_EQ(tableValueText(1234567.0), "1.23457e+06");
    EXPECT_EQ(tableValueText(0.5), "0.5");
    // Row and column count from 0, and column 0 holds the subject names. Row 1 is thus "Subject 2"
    // and column 2 is "A2 x B1". The first bad cell is spelled out and the remaining ones are only
    // counted.
    const QString message = badCellsMessage(d, {{1, 2, "1,5"}, {3, 7, "x"}});
    EXPECT_TRUE(message.contains("\"1,5\" of Subject 2 in column \"A2 x B1\"")) << message.toStdString();
    EXPECT_TRUE(message.contains("1 more")) << message.toStdString();

    // Fewer subjects keep the first ones' values and reset groups, covariates and inputs.
    AncovaDesign table = withinDesign(1, {2, 0, 0});
    table.nrOfSubjects = 3;
    table.nrOfConditions = 2;
    table.nrOfBetweenFactors = 1;
    // Two values per subject, so going from three subjects to two drops the 5 and 6 at the end.
    // The input matrix is set up anew with 2 subjects * 2 conditions = 4 zeros, and the groups
    // fall back to 0, not assigned.
    table.dependentDataMatrix = {1, 2, 3, 4, 5, 6};
    table.groupingMatrix = {1, 2, 2};
    changeNrOfSubjects(table, 2);
    EXPECT_EQ(table.dependentDataMatrix, (QVector<float>{1, 2, 3, 4}));
    EXPECT_EQ(table.groupingMatrix, (QVector<int>{0, 0}));
    EXPECT_EQ(table.originalMatrix, (QVector<float>{0, 0, 0, 0}));
}

TEST(AncovaDialogModel, SubjectsAndConditionsOfTheInputs)
{
    // 3 subjects x (4 conditions) plus 3 confounds: 5 betas per subject.
    AncovaGlmNames g;
    g.hasData = true;
    g.separatePredictors = 2;
    // 3 subjects * 4 conditions + 3 constants = 15 predictors, and 15 / 3 gives five betas per
    // subject. The constant becomes the condition "Baseline", which is put in front of the others.
    g.predictors = 15;
    g.studies = g.confounds = 3;
    g.subjects = 3;
    for (const char* s : {"S1", "S2", "S3"})
        for (const char* c : {"A", "B", "C", "D"})
            g.predictorNames << QStringLiteral("%1: %2").arg(QLatin1String(s), QLatin1String(c));
    for (const char* s : {"S1", "S2", "S3"})
        g.predictorNames << QStringLiteral("%1: Constant").arg(QLatin1String(s));
    AncovaInputNames in = namesFromGLM(g);
    ASSERT_TRUE(in.accepted) << in.message.toStdString();
    EXPECT_EQ(in.valuesPerSubject, 5);
    EXPECT_EQ(in.conditionNames, names({"Baseline", "A", "B", "C", "D"}));
    EXPECT_EQ(in.subjectNames, names({"S1", "S2", "S3"}));

    struct GlmCase {
        const char* what;
        void (*change)(AncovaGlmNames&);
        const char* message;
        bool keepContrast;
    };
    // Each case changes one field of the GLM accepted above, so its refusal has a single cause.
    // Six confounds over three studies are two per study, and 16 predictors do not divide by three
    // subjects. Lambdas without captures convert to the plain function pointer in the struct.
    const GlmCase glmCases[] = {
        {"no GLM", [](AncovaGlmNames& x) { x.hasData = false; }, "", false},
        {"common predictors", [](AncovaGlmNames& x) { x.separatePredictors = 1; }, "only available", false},
        {"two confounds", [](AncovaGlmNames& x) { x.confounds = 6; }, "more than one confound", false},
        {"uneven betas", [](AncovaGlmNames& x) { x.predictors = 16; }, "same number of betas", true},
        {"no subjects", [](AncovaGlmNames& x) { x.subjects = 0; }, "same number of betas", true},
        {"unknown subjects", [](AncovaGlmNames& x) { x.subjects = -1; }, "same number of betas", true},
    };
    for (const GlmCase& c : glmCases) {
        // A fresh copy for each case keeps the changes from adding up.
        AncovaGlmNames x = g;
        c.change(x);
        const AncovaInputNames r = namesFromGLM(x);
        EXPECT_FALSE(r.accepted) << c.what;
        EXPECT_EQ(r.keepContrastPage, c.keepContrast) << c.what;
        if (*c.message)
            EXPECT_TRUE(r.message.contains(QLatin1String(c.message))) << c.what << ": " << r.message.toStdString();
        else
            EXPECT_TRUE(r.message.isEmpty()) << c.what;
    }

    // Maps.
    in = namesFromMaps(names({"P1: Faces", "P1: Houses", "P2: Faces", "P2: Houses", "P3: Faces", "P3: Houses"}),
                       false);
    // The second argument chooses between volume maps (false) and surface maps (true). Six maps
    // over three subject names give two conditions per subject, taken in the order in which the
    // maps stand.
    ASSERT_TRUE(in.accepted);
    EXPECT_EQ(in.valuesPerSubject, 2);
    EXPECT_EQ(in.conditionNames, names({"Faces", "Houses"}));
    EXPECT_EQ(in.subjectNames, names({"P1", "P2", "P3"}));
    in = namesFromMaps(names({"P1: Rest", "P2: Rest", "P3: Rest"}), true);
    ASSERT_TRUE(in.accepted);
    EXPECT_EQ(in.valuesPerSubject, 1);
    EXPECT_EQ(in.nrOfSubjects, 3);
    EXPECT_EQ(in.conditionNames, names({"Rest"}));
    EXPECT_TRUE(namesFromMaps(names({"A: x", "B: x"}), false).accepted);

    struct MapCase {
        QStringList maps;
        const char* message;
    };
    // One list of condition names serves all subjects, so each subject must bring the same
    // conditions in the same order. The cases break this by an uneven count, by different
    // conditions, by a name without colon, by a swapped order and by a subject with just one map.
    // Fewer than two maps are refused with messages of their own.
    const MapCase refused[] = {
        {{}, "No native resolution volume map data"},
        {names({"P1: Faces"}), "Not enough maps"},
        {names({"A: x", "A: y", "B: x"}), "Can not assign maps"},
        {names({"A: x", "B: y", "C: z"}), "Can not assign maps"},
        {names({"A: x", "Bx", "B: x"}), "Can not assign maps"},
        {names({"P1: Faces", "P1: Houses", "P2: Houses", "P2: Faces"}), "Can not assign maps"},   // subject 2 swapped
        {names({"P1: Faces", "P1: Houses", "P2: Faces", "P3: Houses"}), "Can not assign maps"},
    };
    for (const MapCase& c : refused) {
        const AncovaInputNames r = namesFromMaps(c.maps, false);
        EXPECT_FALSE(r.accepted) << c.maps.join('|').toStdString();
        EXPECT_TRUE(r.message.contains(QLatin1String(c.message))) << r.message.toStdString();
    }
    EXPECT_TRUE(namesFromMaps(names({"P1: Faces", "P2"}), true).message.endsWith("appropriate SMP file."));
    EXPECT_TRUE(namesFromMaps({}, true).message.contains("No surface map data"));
    // Without a colon the whole text counts as the subject, yet the condition is not empty: it
    // holds the text from the second character on. Check hasColon before using it.
    const AncovaSubjectCondition sc = splitSubjectCondition("NoColon");
    EXPECT_FALSE(sc.hasColon);
    EXPECT_EQ(sc.subject, "NoColon");
    EXPECT_EQ(sc.condition, "oColon");

    // A region's table: one within factor over its value columns.
    const AncovaDesign region = tableDesignFor(names({"s1", "s2"}), names({"v1", "v2", "v3"}), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(region.nrOfLevels[0], 3);
    EXPECT_EQ(region.assignedConditions1W, (QVector<int>{0, 1, 2}));
    EXPECT_EQ(designCodeFor(region.nrOfWithinFactors, region.nrOfBetweenFactors, region.nrOfCovariates), 1);
}
