/*
 * Carries the state of the overlay dialog between the ANCOVA block and plain tables, texts and
 * flags. The design code selects a page, the page fixes the contrast table and its cell names, and
 * the stored weights fill the cells when their count fits. On the way back, the checked options
 * and cell texts become an OverlayRequest, which applyOverlayRequest writes into the block field
 * by field. The cell order and test numbers used here are those buildAncovaOverlay reads, so both
 * sides must change together.
 */
#include "ancova/ancova_overlay_dialog_model.h"

#include "ancova/ancova_design.h"
#include "foundation/path_helpers.h"
#include "glm/contrast_edits.h"

#include <algorithm>

// Both covariate designs with groups share one page. A code without a page gives -1, which the
// table and request builders below take as nothing to show or write.
int overlayPageOf(int designCode)
{
    switch (designCode) {
    case kAncovaOneWithin: return kOverlayOneWithinPage;
    case kAncovaTwoWithin: return kOverlayTwoWithinPage;
    case kAncovaThreeWithin: return kOverlayThreeWithinPage;
    case kAncovaOneBetween: return kOverlayOneBetweenPage;
    case kAncovaOneWithinOneBetween: return kOverlayOneBetweenOneWithinPage;
    case kAncovaTwoWithinOneBetween: return kOverlayOneBetweenTwoWithinPage;
    case kAncovaCovariatesOnly: return kOverlayCovariateMapsPage;
    case kAncovaCovariateOld:
    case kAncovaRegression: return kOverlayOneBetweenCovPage;
    default: return -1;
    }
}

QString overlayTableName(int page)
{
    // Indexed by the page constant, so the entries must stay in the order of those constants, and
    // the bound of 8 below must follow the length of the list.
    static const char* const kNames[] = {"OneWithinFactorTblWdg",  "TwoWithinFactorTblWdg",
                                         "ThreeWithinFactorTblWdg", "OneBetweenFactorTblWdg",
                                         "OneBetweenOneWithinFactorTblWdg", "OneBetweenTwoWithinFactorTblWdg",
                                         "",                       "OneBetweenFactorCovTblWdg"};
    return page >= 0 && page < 8 ? QString::fromLatin1(kNames[page]) : QString();
}

// Lists the cells row by row with the first factor's level fastest, because a cell's position is
// also the position of its weight. With a = 3, group 1 and level 2 is cell 5, which
// buildAncovaOverlay takes apart again as 5 / 3 = group 1. Names are read with value(), so a name
// list that is too short yields empty names and the number of cells still matches rows times
// columns.
OverlayTable overlayTableFor(const ANCOVAState& b)
{
    OverlayTable t;
    t.page = overlayPageOf(b.ancovaDesignType);
    const int a = b.ancovaNrOfLevels[0], bb = b.ancovaNrOfLevels[1], c = b.ancovaNrOfLevels[2];
    const int G = b.ancovaNrOfGroups[0];
    const QStringList &L1 = b.ancovaLevelNames[0], &L2 = b.ancovaLevelNames[1], &L3 = b.ancovaLevelNames[2];
    const QStringList& groups = b.ancovaGroupNames[0];
    // Columns of the designs with two within factors: level i of factor 1 fastest.
    const auto pairColumns = [&]() {
        // Level i of the first factor and j of the second land in column j * a + i, the same order
        // in which the cell names run through a row.
        QStringList h;
        for (int j = 0; j < bb; ++j)
            for (int i = 0; i < a; ++i)
                h << QStringLiteral("%1 x %2").arg(L1.value(i), L2.value(j));
        return h;
    };
    switch (t.page) {
    case kOverlayOneWithinPage:
        t.rows = 1, t.columns = a, t.columnHeaders = L1.mid(0, a);
        for (int i = 0; i < a; ++i)
            t.cellNames << L1.value(i);
        break;
    case kOverlayTwoWithinPage:
        t.rows = bb, t.columns = a, t.rowHeaders = L2.mid(0, bb), t.columnHeaders = L1.mid(0, a);
        for (int j = 0; j < bb; ++j)
            for (int i = 0; i < a; ++i)
                t.cellNames << QStringLiteral("[%1 x %2]").arg(L1.value(i), L2.value(j));
        break;
    case kOverlayThreeWithinPage:
        t.rows = c, t.columns = a * bb, t.rowHeaders = L3.mid(0, c), t.columnHeaders = pairColumns();
        // The third factor is slowest: with a = 2 and bb = 3, levels l = 1, j = 1, i = 1 give cell
        // 6 + 2 + 1 = 9.
        for (int l = 0; l < c; ++l)
            for (int j = 0; j < bb; ++j)
                for (int i = 0; i < a; ++i)
                    t.cellNames << QStringLiteral("[%1 x %2 x %3]").arg(L1.value(i), L2.value(j), L3.value(l));
        break;
    case kOverlayOneBetweenOneWithinPage:
        t.rows = G, t.columns = a, t.rowHeaders = groups.mid(0, G), t.columnHeaders = L1.mid(0, a);
        for (int g = 0; g < G; ++g)
            for (int i = 0; i < a; ++i)
                t.cellNames << QStringLiteral("%1-%2").arg(L1.value(i), groups.value(g));
        break;
    case kOverlayOneBetweenTwoWithinPage:
        t.rows = G, t.columns = a * bb, t.rowHeaders = groups.mid(0, G), t.columnHeaders = pairColumns();
        // The group takes the slowest place here, so the weights come out in the order that the
        // design's contrast branch decodes into group, level of B and level of A.
        for (int g = 0; g < G; ++g)
            for (int j = 0; j < bb; ++j)
                for (int i = 0; i < a; ++i)
                    t.cellNames << QStringLiteral("%1-%2-%3").arg(L1.value(i), L2.value(j), groups.value(g));
        break;
    case kOverlayOneBetweenPage:
    case kOverlayOneBetweenCovPage:
        t.rows = 1, t.columns = G, t.columnHeaders = groups.mid(0, G);
        for (int g = 0; g < G; ++g)
            t.cellNames << groups.value(g);
        break;
    default:
        break;
    }
    // Clears both counts even if one alone is negative. Two negative counts would otherwise
    // multiply to a positive number of cells in overlayInitialCells.
    if (t.rows < 0 || t.columns < 0)
        t.rows = t.columns = 0;
    return t;
}

// A click steps the weight from 0 to +1, to -1 and back to 0. Any other weight, such as 3, goes to
// 0 first.
QString overlayClickedCellText(const QString& text)
{
    const int v = typedContrastWeight(text);
    return v == 0 ? QStringLiteral("+1") : (v == 1 ? QStringLiteral("-1") : QStringLiteral("0"));
}

// Zero and negative weights keep their text as it is, while a weight of 2 is shown as +2.
QString overlayPlusSignText(const QString& text)
{
    const int v = typedContrastWeight(text);
    return v > 0 ? QStringLiteral("+%1").arg(v) : text;
}

QStringList overlayInitialCells(const OverlayTable& t, const std::vector<float>& stored)
{
    const qsizetype n = qsizetype(t.rows) * t.columns;
    QStringList cells;
    // Weights kept from a design with another number of cells would land in the wrong places, so
    // on a mismatch the whole table starts at 0. The comparison is of counts alone: a 2 x 3 and a
    // 3 x 2 table both have 6 cells and accept each other's weights.
    const bool fits = qsizetype(stored.size()) == n;
    // The 'g' format drops needless decimals, so a stored 1.0 becomes 1 and then +1, while -1
    // stays as it is.
    for (qsizetype i = 0; i < n; ++i)
        cells << (fits ? overlayPlusSignText(QString::number(double(stored[size_t(i)]), 'g', 6)) : QStringLiteral("0"));
    return cells;
}

QString overlayContrastName(const QStringList& cellNames, const QStringList& cellTexts)
{
    std::vector<int> weights;
    weights.reserve(size_t(cellTexts.size()));
    for (const QString& t : cellTexts)
        weights.push_back(typedContrastWeight(t));
    // The shorter list sets the count, so neither names nor weights are read past their end.
    return contrastNameFromWeights(cellNames, weights, int(std::min(cellNames.size(), cellTexts.size())));
}

// Pairs option names with captions that carry the block's own factor names. The option names are
// the ones testsOf looks for, so renaming one means changing it in both places.
std::vector<OverlayCaption> overlayCaptionsFor(const ANCOVAState& b)
{
    const QString &W1 = b.ancovaWithinFactorNames[0], &W2 = b.ancovaWithinFactorNames[1],
                  &W3 = b.ancovaWithinFactorNames[2], &Bf = b.ancovaBetweenFactorNames[0];
    // Puts one pair of quotes around the joined names: Task and Side come out as "Task x Side".
    const auto q = [](const QStringList& names) { return QLatin1Char('"') + names.join(QStringLiteral(" x ")) + QLatin1Char('"'); };
    const auto factor = [&](const char* label, const QString& n) { return QString::fromLatin1(label) + q({n}); };
    // The seven tests of a three-factor page over the factors x, y, z.
    const auto seven = [&](const QString& prefix, const QString& x, const QString& y, const QString& z) {
        // Three main effects, three pairs, then the triple, in the order in which testsOf numbers
        // its tests 1 to 7.
        return std::vector<OverlayCaption>{
            {prefix + QStringLiteral("AFTestOp"), factor("F test, factor A: ", x)},
            {prefix + QStringLiteral("BFTestOp"), factor("F test, factor B: ", y)},
            {prefix + QStringLiteral("CFTestOp"), factor("F test, factor C: ", z)},
            {prefix + QStringLiteral("AxBFTestOp"), QStringLiteral("F test, interaction A x B: ") + q({x, y})},
            {prefix + QStringLiteral("AxCFTestOp"), QStringLiteral("F test, interaction A x C: ") + q({x, z})},
            {prefix + QStringLiteral("BxCFTestOp"), QStringLiteral("F test, interaction B x C: ") + q({y, z})},
            {prefix + QStringLiteral("AxBxCFTestOp"), QStringLiteral("F test, interaction A x B x C: ") + q({x, y, z})}};
    };
    switch (b.ancovaDesignType) {
    case kAncovaOneWithin:
        return {{QStringLiteral("OneWithinFactorOverallFTestOp"), factor("F test, factor: ", W1)}};
    case kAncovaTwoWithin:
        return {{QStringLiteral("TwoWithinFactorAFTestOp"), factor("F test, factor A: ", W1)},
                {QStringLiteral("TwoWithinFactorBFTestOp"), factor("F test, factor B: ", W2)},
                {QStringLiteral("TwoWithinFactorAxBFTestOp"), QStringLiteral("F test, interaction A x B: ") + q({W1, W2})}};
    case kAncovaOneWithinOneBetween:
        // The between factor is called B on this page, in line with test 2 of the mixed design,
        // which buildAncovaOverlay computes as the group effect.
        return {{QStringLiteral("OneWithinOneBetweenFactorAFTestOp"), factor("F test, factor A: ", W1)},
                {QStringLiteral("OneWithinOneBetweenFactorBFTestOp"), factor("F test, factor B: ", Bf)},
                {QStringLiteral("OneWithinOneBetweenInteractionAxBFTestOp"),
                 QStringLiteral("F test, interaction A x B: ") + q({W1, Bf})}};
    case kAncovaThreeWithin: return seven(QStringLiteral("ThreeWithinFactor"), W1, W2, W3);
    // The between factor takes the place of factor C, since test 3 of this design is the group
    // effect.
    case kAncovaTwoWithinOneBetween: return seven(QStringLiteral("OneBTwoWFactor"), W1, W2, Bf);
    case kAncovaOneBetween:
        return {{QStringLiteral("OneBetweenFactorOverallFTestOp"), factor("F test, factor: ", Bf)}};
    case kAncovaCovariateOld:
    case kAncovaRegression:
        return {{QStringLiteral("OneBetweenFactorCovOverallFTestOp"), factor("F test, factor: ", Bf)}};
    default: return {};
    }
}

namespace {

// One selectable test: the option that selects it, the name stored with the result, the test
// number buildAncovaOverlay switches on, and whether choosing it also stores the covariate index.
struct TestRow {
    const char* option;
    const char* name;
    int type;
    bool covariate;
};

// The tests a page offers, in the order OK looks at them.
std::vector<TestRow> testsOf(int code)
{
    // Numbers the tests by position, so the options must be passed as A, B, C, AxB, AxC, BxC,
    // AxBxC. The fifth option becomes test 5, which divides the A x C effect by its error.
    const auto seven = [](std::initializer_list<const char*> options) {
        static const char* const kNames[] = {"F Test - Factor A",        "F Test - Factor B",
                                             "F Test - Factor C",        "F Test - Interaction AxB",
                                             "F Test - Interaction AxC", "F Test - Interaction BxC",
                                             "F Test - Interaction AxBxC"};
        std::vector<TestRow> rows;
        int i = 0;
        for (const char* o : options) {
            rows.push_back({o, kNames[i], i + 1, false});
            ++i;
        }
        return rows;
    };
    switch (code) {
    case kAncovaOneWithin: return {{"OneWithinFactorOverallFTestOp", "F Test", 1, false}};
    case kAncovaOneBetween: return {{"OneBetweenFactorOverallFTestOp", "F Test", 1, false}};
    case kAncovaTwoWithin:
        return {{"TwoWithinFactorAFTestOp", "F Test - Factor A", 1, false},
                {"TwoWithinFactorBFTestOp", "F Test - Factor B", 2, false},
                {"TwoWithinFactorAxBFTestOp", "F Test - Interaction AxB", 3, false}};
    case kAncovaOneWithinOneBetween:
        return {{"OneWithinOneBetweenFactorAFTestOp", "F Test - Factor A", 1, false},
                {"OneWithinOneBetweenFactorBFTestOp", "F Test - Factor B", 2, false},
                {"OneWithinOneBetweenInteractionAxBFTestOp", "F Test - Interaction AxB", 3, false}};
    case kAncovaThreeWithin:
        return seven({"ThreeWithinFactorAFTestOp", "ThreeWithinFactorBFTestOp", "ThreeWithinFactorCFTestOp",
                      "ThreeWithinFactorAxBFTestOp", "ThreeWithinFactorAxCFTestOp", "ThreeWithinFactorBxCFTestOp",
                      "ThreeWithinFactorAxBxCFTestOp"});
    case kAncovaTwoWithinOneBetween:
        return seven({"OneBTwoWFactorAFTestOp", "OneBTwoWFactorBFTestOp", "OneBTwoWFactorCFTestOp",
                      "OneBTwoWFactorAxBFTestOp", "OneBTwoWFactorAxCFTestOp", "OneBTwoWFactorBxCFTestOp",
                      "OneBTwoWFactorAxBxCFTestOp"});
    case kAncovaCovariateOld:
    case kAncovaRegression:
        // The overall test comes first and so wins over the covariate tests if several options are
        // checked. The last three rows set the covariate flag because their result belongs to one
        // chosen covariate.
        return {{"OneBetweenFactorCovOverallFTestOp", "F Test", 1, false},
                {"FTestForHomogeneousSlopes1BCovOp", "F Test for homogeneous slopes", 50, true},
                {"CorrelationWithCovariate1BCovOp",
                 code == kAncovaRegression ? "t-test for significant contribution of covariate"
                                           : "Corrleation covariate x dependent variable",
                 -1, true},
                {"FTestForCovariateCorrelation1BCovOp", "F Test for correlaion", 100, true}};
    default: return {};
    }
}

} // namespace

// Collects what the dialog shows into a request without touching the block. The writes flags mark
// the fields that count, so a page leaves alone the settings it has no controls for.
OverlayRequest overlayRequestFor(int code, const QStringList& checkedOptions, const QStringList& cellTexts,
                                 const QString& nameField, int listRow, int comboIndex)
{
    OverlayRequest r;
    if (code == kAncovaCovariatesOnly) {
        // This page has a list of maps and no contrast, so the stored weights and test type are
        // left as they were. No selection is stored as -1, which buildAncovaOverlay shows as the
        // first map.
        r.writesName = r.writesCovariate = true;
        r.testName = nameField;
        r.covariateIndex = listRow < 0 ? -1 : listRow;
        return r;
    }
    if (overlayPageOf(code) < 0)
        return r;
    r.writesContrast = true;
    r.contrast.reserve(size_t(cellTexts.size()));
    // Reads the full decimal value, so 0.5 is kept as 0.5. Text that is not a number becomes 0 and
    // is not skipped: dropping it would shift the later weights and make the count differ from the
    // number of cells.
    for (const QString& t : cellTexts) {
        bool ok = false;
        const float v = t.trimmed().toFloat(&ok);
        r.contrast.push_back(ok ? v : 0.0f);
    }
    r.writesName = r.writesType = true;
    r.testName = nameField;
    // 0 is the contrast test and stands when no option below is checked, together with the name
    // typed by the user.
    r.testType = 0;
    for (const TestRow& row : testsOf(code)) {
        if (!checkedOptions.contains(QLatin1String(row.option)))
            continue;
        r.testName = QString::fromLatin1(row.name);
        r.testType = row.type;
        r.writesCovariate = row.covariate;
        // Set for every checked test, but applied only when the row's covariate flag is true. An
        // overall F test thus keeps the covariate chosen earlier.
        r.covariateIndex = comboIndex;
        break;
    }
    return r;
}

// Copies just the flagged fields. The contrast is flagged on every table page, even when an F test
// was chosen, so the typed weights are there again the next time overlayInitialCells fills the
// table.
void applyOverlayRequest(ANCOVAState& b, const OverlayRequest& r)
{
    if (r.writesName)
        b.ancovaTestName = r.testName;
    if (r.writesContrast)
        b.ancovaContrast = r.contrast;
    if (r.writesType)
        b.ancovaTestType = r.testType;
    if (r.writesCovariate)
        b.ancovaCovariateIndex = r.covariateIndex;
}

QString overlayDialogTitle(const QString& ancovaFileName)
{
    if (ancovaFileName.isEmpty())
        return QStringLiteral(" Overlay RFX ANCOVA Tests");
    return QStringLiteral(" Overlay RFX ANCOVA Tests - ") + getFileNameFromFullFileName(ancovaFileName);
}
