// The overlay dialog's rules without widgets: table shape, headers and cell
// index per design code, stored weights as cells, the click cycle and plus
// sign, the contrast names of every page, the option captions and the
// request OK writes, with the fixed test names letter for letter.

#include "ancova/ancova_design.h"
#include "ancova/ancova_overlay_dialog_model.h"

#include <gtest/gtest.h>

namespace {

// Checks the overlay dialog's rules on plain values, from a design block to the request written
// back to it. blockOf makes a block with generated names (A1, B1, G1), overlayTableFor turns it
// into a page with headers and cell names, and overlayContrastName joins those cell names with
// cell texts into a contrast name. overlayRequestFor reads the checked option and the cells, and
// applyOverlayRequest stores the result. The tests share no state; each row builds its own block.
ANCOVAState blockOf(int code, int a, int b, int c, int G)
{
    ANCOVAState s;
    s.ancovaDesignType = code;
    s.ancovaNrOfLevels = {a, b, c};
    // Only the first between factor gets groups; the second stays 0.
    s.ancovaNrOfGroups = {G, 0};
    const char* prefixes[] = {"A", "B", "C"};
    const int counts[] = {a, b, c};
    // A count of 0 adds no names, so a factor the design lacks has an empty list. Three levels of
    // the first factor give A1, A2, A3.
    for (int f = 0; f < 3; ++f)
        for (int i = 1; i <= counts[f]; ++i)
            s.ancovaLevelNames[size_t(f)] << QStringLiteral("%1%2").arg(QLatin1String(prefixes[f])).arg(i);
    for (int g = 1; g <= G; ++g)
        s.ancovaGroupNames[0] << QStringLiteral("G%1").arg(g);
    // All factor names are set whatever the design, so a caption that picks the wrong factor shows
    // up as a wrong word rather than an empty one.
    s.ancovaWithinFactorNames = {"Stim", "Task", "Time"};
    s.ancovaBetweenFactorNames[0] = "Group";
    return s;
}

} // namespace

TEST(OverlayDialogModel, TablesTakeTheirShapeHeadersAndCellIndexFromTheDesign)
{
    // The index is row * columns + column in every row: for code 2, row 1 and column 2 of 3
    // columns give 5. The A levels therefore vary fastest, and groups or the last within factor
    // slowest. Code 4 has a page but no table, code 8 has no page at all (-1), and both still
    // answer index 0 for cell 0, 0.
    const struct {
        int code, a, b, c, G;
        int page, rows, columns;
        QStringList rowHeaders, columnHeaders;
        int row, column, index;
    } cases[] = {
        {1, 3, 0, 0, 0, kOverlayOneWithinPage, 1, 3, {}, {"A1", "A2", "A3"}, 0, 2, 2},
        {2, 3, 2, 0, 0, kOverlayTwoWithinPage, 2, 3, {"B1", "B2"}, {"A1", "A2", "A3"}, 1, 2, 5},
        {5, 2, 2, 2, 0, kOverlayThreeWithinPage, 2, 4, {"C1", "C2"}, {"A1 x B1", "A2 x B1", "A1 x B2", "A2 x B2"}, 1, 3, 7},
        {6, 0, 0, 0, 3, kOverlayOneBetweenPage, 1, 3, {}, {"G1", "G2", "G3"}, 0, 1, 1},
        {3, 2, 0, 0, 2, kOverlayOneBetweenOneWithinPage, 2, 2, {"G1", "G2"}, {"A1", "A2"}, 1, 0, 2},
        {9, 2, 2, 0, 2, kOverlayOneBetweenTwoWithinPage, 2, 4, {"G1", "G2"}, {"A1 x B1", "A2 x B1", "A1 x B2", "A2 x B2"},
         1, 2, 6},
        {7, 0, 0, 0, 2, kOverlayOneBetweenCovPage, 1, 2, {}, {"G1", "G2"}, 0, 1, 1},
        {11, 0, 0, 0, 2, kOverlayOneBetweenCovPage, 1, 2, {}, {"G1", "G2"}, 0, 1, 1},
        {4, 0, 0, 0, 0, kOverlayCovariateMapsPage, 0, 0, {}, {}, 0, 0, 0},
        {8, 0, 0, 0, 0, -1, 0, 0, {}, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const OverlayTable t = overlayTableFor(blockOf(c.code, c.a, c.b, c.c, c.G));
        EXPECT_EQ(t.page, c.page);
        EXPECT_EQ(t.rows, c.rows);
        EXPECT_EQ(t.columns, c.columns);
        EXPECT_EQ(t.rowHeaders, c.rowHeaders);
        EXPECT_EQ(t.columnHeaders, c.columnHeaders);
        EXPECT_EQ(overlayContrastIndex(t, c.row, c.column), c.index);
        // One name per cell, so cell names and weights can be walked with the same index.
        EXPECT_EQ(t.cellNames.size(), qsizetype(c.rows) * c.columns);
    }
}

TEST(OverlayDialogModel, StoredWeightsShowWithTheirSignAndAWrongLengthAsZeros)
{
    const OverlayTable t = overlayTableFor(blockOf(1, 3, 0, 0, 0));
    // Positive whole weights carry a plus sign; zero carries none.
    EXPECT_EQ(overlayInitialCells(t, {1, -1, 0}), (QStringList{"+1", "-1", "0"}));
    // Fractions get no plus sign and are cut to six significant digits, so 0.1234567 shows as
    // 0.123457.
    EXPECT_EQ(overlayInitialCells(t, {0.5f, 0.1234567f, 2}), (QStringList{"0.5", "0.123457", "+2"}));
    // Two weights for three cells are dropped as a whole, not filled up, since they may stem from
    // another design.
    EXPECT_EQ(overlayInitialCells(t, {1, -1}), (QStringList{"0", "0", "0"}));
    // The cells made from stored weights feed the naming directly, so both have to agree on the
    // signs.
    EXPECT_EQ(overlayContrastName(t.cellNames, overlayInitialCells(t, {1, -1, 0})), "A1 > A2");
}

TEST(OverlayDialogModel, ClicksCycleAndTypedWholeNumbersGetAPlusSign)
{
    // A click takes 0 to +1, +1 to -1 and any other whole number back to 0. Text that is no whole
    // number, such as 0.5, 1.0, abc or an empty cell, starts the cycle at +1. Typing only changes
    // a positive whole number without a sign: 3 becomes +3, while 1.0 stays as typed.
    const struct {
        const char* text;
        const char* clicked;
        const char* typed;
    } cases[] = {
        {"0", "+1", "0"},      {"+1", "-1", "+1"}, {"-1", "0", "-1"},     {"+2", "0", "+2"},
        {"-3", "0", "-3"},     {"0.5", "+1", "0.5"}, {"abc", "+1", "abc"}, {"3", "0", "+3"},
        {"10", "0", "+10"},    {"1.0", "+1", "1.0"}, {"", "+1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both functions start from the same original text; the click result isn't passed on to
        // the plus sign rule.
        EXPECT_EQ(overlayClickedCellText(c.text), c.clicked);
        EXPECT_EQ(overlayPlusSignText(c.text), c.typed);
    }
}

TEST(OverlayDialogModel, NamesFollowEachPagesCellNamesAndWalkOrder)
{
    // Only the sign of a whole number counts, so +3 names its cell just as +1 does, and 0.5 or abc
    // names nothing. Positive cells come first, joined by " + ", then " > " and the negative ones.
    // With negative cells alone the name is a space and the cell, as in " A2". In the code 9 row,
    // cell 1 is A2-B1 of group 1 and cell 4 is A1-B1 of group 2, as four columns make a row.
    const struct {
        int code, a, b, c, G;
        QStringList cells;
        const char* name;
    } cases[] = {
        {1, 3, 0, 0, 0, {"+1", "-1", "0"}, "A1 > A2"},
        {1, 3, 0, 0, 0, {"+1", "-1", "+1"}, "A1 + A3 > A2"},
        {1, 3, 0, 0, 0, {"+1", "+1", "0"}, "A1 + A2"},
        {1, 3, 0, 0, 0, {"0", "-1", "0"}, " A2"},
        {1, 3, 0, 0, 0, {"0.5", "abc", "-1"}, " A3"},
        {1, 3, 0, 0, 0, {"0", "0", "0"}, ""},
        {2, 2, 2, 0, 0, {"+1", "0", "0", "-1"}, "[A1 x B1] > [A2 x B2]"},
        {5, 2, 2, 2, 0, {"0", "0", "0", "0", "0", "0", "0", "+3"}, "[A2 x B2 x C2]"},
        {3, 2, 0, 0, 2, {"+1", "0", "-1", "0"}, "A1-G1 > A1-G2"},
        {9, 2, 2, 0, 2, {"0", "+1", "0", "0", "-2", "0", "0", "0"}, "A2-B1-G1 > A1-B1-G2"},
        {6, 0, 0, 0, 3, {"-1", "+1", "+1"}, "G2 + G3 > G1"},
        {11, 0, 0, 0, 2, {"+1", "-1"}, "G1 > G2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OverlayTable t = overlayTableFor(blockOf(c.code, c.a, c.b, c.c, c.G));
        EXPECT_EQ(overlayContrastName(t.cellNames, c.cells), c.name);
    }
}

TEST(OverlayDialogModel, OptionCaptionsCarryTheFactorNames)
{
    const auto captionOf = [](int code, const char* option) {
        for (const OverlayCaption& c : overlayCaptionsFor(blockOf(code, 2, 2, 2, 2)))
            if (c.objectName == QLatin1String(option))
                return c.text;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(captionOf(1, "OneWithinFactorOverallFTestOp"), "F test, factor: \"Stim\"");
    EXPECT_EQ(captionOf(2, "TwoWithinFactorAxBFTestOp"), "F test, interaction A x B: \"Stim x Task\"");
    // In a mixed design the letter after the last within factor stands for the groups: B is
    // "Group" here, and C is for code 9 below, though the block also names a third within factor.
    EXPECT_EQ(captionOf(3, "OneWithinOneBetweenFactorBFTestOp"), "F test, factor B: \"Group\"");
    EXPECT_EQ(captionOf(5, "ThreeWithinFactorAxBxCFTestOp"), "F test, interaction A x B x C: \"Stim x Task x Time\"");
    EXPECT_EQ(captionOf(9, "OneBTwoWFactorBxCFTestOp"), "F test, interaction B x C: \"Task x Group\"");
    EXPECT_EQ(captionOf(9, "OneBTwoWFactorCFTestOp"), "F test, factor C: \"Group\"");
    EXPECT_EQ(captionOf(11, "OneBetweenFactorCovOverallFTestOp"), "F test, factor: \"Group\"");
    // The covariate maps page has no test options to caption.
    EXPECT_EQ(overlayCaptionsFor(blockOf(4, 0, 0, 0, 0)).size(), 0u);
}

TEST(OverlayDialogModel, OkWritesTheFixedNamesTypesAndCovariateIndex)
{
    // The type depends on the design as well as on the caption: A x B is 3 for codes 2 and 3 but 4
    // for code 9, where 3 is left to factor C. A contrast, or no checked option at all, gives type
    // 0 and the typed name. The negative and large types belong to the covariate designs 7 and 11.
    const struct {
        int code;
        const char* option;   // "" none checked
        const char* name;
        int type;
        bool covariate;
    } cases[] = {
        {1, "OneWithinFactorOverallFTestOp", "F Test", 1, false},
        {6, "OneBetweenFactorOverallFTestOp", "F Test", 1, false},
        {2, "TwoWithinFactorAFTestOp", "F Test - Factor A", 1, false},
        {2, "TwoWithinFactorBFTestOp", "F Test - Factor B", 2, false},
        {2, "TwoWithinFactorAxBFTestOp", "F Test - Interaction AxB", 3, false},
        {3, "OneWithinOneBetweenFactorAFTestOp", "F Test - Factor A", 1, false},
        {3, "OneWithinOneBetweenFactorBFTestOp", "F Test - Factor B", 2, false},
        {3, "OneWithinOneBetweenInteractionAxBFTestOp", "F Test - Interaction AxB", 3, false},
        {5, "ThreeWithinFactorCFTestOp", "F Test - Factor C", 3, false},
        {5, "ThreeWithinFactorAxCFTestOp", "F Test - Interaction AxC", 5, false},
        {5, "ThreeWithinFactorAxBxCFTestOp", "F Test - Interaction AxBxC", 7, false},
        {9, "OneBTwoWFactorAxBFTestOp", "F Test - Interaction AxB", 4, false},
        {9, "OneBTwoWFactorBxCFTestOp", "F Test - Interaction BxC", 6, false},
        {7, "OneBetweenFactorCovOverallFTestOp", "F Test", 1, false},
        {7, "FTestForHomogeneousSlopes1BCovOp", "F Test for homogeneous slopes", 50, true},
        {7, "CorrelationWithCovariate1BCovOp", "Corrleation covariate x dependent variable", -1, true},
        {11, "CorrelationWithCovariate1BCovOp", "t-test for significant contribution of covariate", -1, true},
        {11, "FTestForCovariateCorrelation1BCovOp", "F Test for correlaion", 100, true},
        {2, "SpecifyContrastTwoWithinOp", "typed name", 0, false},
        {7, "", "typed name", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ANCOVAState block;
        // 9 and 42 are values no row expects as a result of its own, so a 9 at the end proves the
        // index was left alone and a 42 would show a type that was never written.
        block.ancovaCovariateIndex = 9;
        block.ancovaTestType = 42;
        // An empty option text means an empty list of checked options, not a list with an empty
        // name.
        const QStringList checked = *c.option ? QStringList{c.option} : QStringList{};
        // The last two numbers are two different covariate choices. Tests on these pages take the
        // second one, 1, so the 3 must not appear in the block.
        applyOverlayRequest(block, overlayRequestFor(c.code, checked, {"+1", "0.5", "abc", "-1"}, "typed name", 3, 1));
        EXPECT_EQ(block.ancovaTestName, c.name);
        EXPECT_EQ(block.ancovaTestType, c.type);
        EXPECT_EQ(block.ancovaCovariateIndex, c.covariate ? 1 : 9);
        EXPECT_EQ(block.ancovaContrast, (std::vector<float>{1, 0.5f, 0, -1}));   // read whatever the test
    }
    // The covariate maps: the name field and the list row, nothing else.
    ANCOVAState maps;
    // Set beforehand to show that the covariate maps leave the test type and the contrast
    // untouched.
    maps.ancovaTestType = 42;
    maps.ancovaContrast = {2};
    // Here the first of the two numbers counts: row -1, no selection, is stored as it is and the 1
    // is ignored.
    applyOverlayRequest(maps, overlayRequestFor(4, {}, {}, "Age", -1, 1));
    EXPECT_EQ(maps.ancovaTestName, "Age");
    EXPECT_EQ(maps.ancovaCovariateIndex, -1);
    EXPECT_EQ(maps.ancovaTestType, 42);
    EXPECT_EQ(maps.ancovaContrast, std::vector<float>{2});
    // A design without page writes nothing.
    ANCOVAState none;
    // Code 8 has no page, so even a checked option, a cell and a name must not reach the block.
    none.ancovaTestName = "kept";
    applyOverlayRequest(none, overlayRequestFor(8, {"OneWithinFactorOverallFTestOp"}, {"+1"}, "x", 0, 0));
    EXPECT_EQ(none.ancovaTestName, "kept");
    EXPECT_TRUE(none.ancovaContrast.empty());
}

TEST(OverlayDialogModel, TheTitleNamesTheFile)
{
    // The title starts with a space, and without a file name it has no dash at its end.
    EXPECT_EQ(overlayDialogTitle(""), " Overlay RFX ANCOVA Tests");
    // Only the file name is shown, without its folders.
    EXPECT_EQ(overlayDialogTitle("/data/group/result.ava"), " Overlay RFX ANCOVA Tests - result.ava");
}
