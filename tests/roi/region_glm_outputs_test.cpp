// What the region GLM dialog builds besides the numbers: the plot fields,
// the deconvolution conditions and their colours, the removal of all-zero
// design columns, the contrast list of a document, the random-effects
// contrast name and the stacking of the studies' region time courses.
#include "roi/region_glm_outputs.h"

#include "foundation/recording_feedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Neighbouring names with the same text before the "_D" part form one condition, and the number of
// such names is its lag count. One name that does not fit empties the whole list.
TEST(RegionGlmOutputs, DeconvolutionConditionsFollowTheNames)
{
    // nonConfounds limits how many leading names are looked at. In the first case it is 5, so the
    // sixth name, "Constant", does no harm; in the fourth it is 2 and includes the constant, which
    // leaves no condition.
    struct Case {
        const char* what;
        QStringList names;
        int nonConfounds;
        std::vector<std::pair<QString, int>> conditions;   // name, lags
    };
    // A lag is counted per name, not read from the digits: "B_D12" is one lag, and "A_Delay"
    // counts as the second lag of A. A name that comes back after another condition opens a new
    // entry and is not merged with the earlier one.
    const std::vector<Case> cases = {
        {"two conditions", {"A_D0", "A_D1", "A_D2", "B_D0", "B_D1", "Constant"}, 5, {{"A", 3}, {"B", 2}}},
        {"a delay name fits", {"A_D0", "A_Delay", "B_D12"}, 3, {{"A", 2}, {"B", 1}}},
        {"a bare D does not", {"A_D0", "A_D"}, 2, {}},
        {"a constant among them", {"A_D0", "Constant"}, 2, {}},
        {"the condition may hold underscores", {"Face_up_D0", "Face_up_D1"}, 2, {{"Face_up", 2}}},
        {"no predictor", {"Constant"}, 0, {}},
        {"a name returning later starts again", {"A_D0", "B_D0", "A_D1"}, 3, {{"A", 1}, {"B", 1}, {"A", 1}}},
    };
    for (const Case& c : cases) {
        const auto got = regionDeconvolutionConditions(c.names, c.nonConfounds);
        // The loop below indexes the expected list by the returned one, so a size mismatch has to
        // end the test here.
        ASSERT_EQ(got.size(), c.conditions.size()) << c.what;
        // The expected start of a condition is the sum of the lags before it: with 3 lags of A, B
        // starts at predictor 3.
        int first = 0;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].name, c.conditions[k].first) << c.what;
            EXPECT_EQ(got[k].lags, c.conditions[k].second) << c.what;
            EXPECT_EQ(got[k].first, first) << c.what;
            first += got[k].lags;
        }
    }
}

// Follows the conditions from the names through the colours into the plot, where each condition
// becomes one curve with its lags as data points.
TEST(RegionGlmOutputs, DeconvolutionPlotCarriesBetasErrorsAndProtocolColours)
{
    // Predictor i has beta i + 1 and half of that as its error, so a value taken from the wrong
    // predictor shows.
    RegionGlmModel m;
    for (int i = 0; i < 5; ++i)
        m.predictors.push_back({float(i + 1), 0.5f * float(i + 1), 0.0f, 1.0f});
    const auto conditions = regionDeconvolutionConditions({"Faces_D0", "Faces_D1", "Faces_D2", "Houses_D0", "Houses_D1"}, 5);
    // The protocol names "Faces" only; its colour goes to that curve.
    auto colors = regionDeconvolutionColors(conditions, {"Faces"}, {{{10, 20, 30}}}, 2);
    // One colour comes back per condition, and -1 in all three parts marks a condition without a
    // protocol colour.
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0], (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(colors[1], (std::array<int, 3>{-1, -1, -1}));
    // Fewer protocol conditions than conditions per group: no protocol colours.
    const auto none = regionDeconvolutionColors(conditions, {"Faces"}, {{{10, 20, 30}}}, 1);
    EXPECT_EQ(none[0], (std::array<int, 3>{-1, -1, -1}));

    Plot2DData plot;
    regionDeconvolutionPlot(m, conditions, colors, "Event-Related Deconvolution Plot", plot);
    ASSERT_EQ(plot.NrOfCurves, 2);
    EXPECT_EQ(plot.curveNames, (QStringList{"Curve 1: Faces", "Curve 2: Houses"}));
    // Houses starts at predictor 3 and has 2 lags, so its curve holds betas 4 and 5 with errors 2
    // and 2.5.
    EXPECT_EQ(plot.curveValues[1], (std::vector<float>{4, 5}));
    EXPECT_EQ(plot.curveErrors[1], (std::vector<float>{2, 2.5f}));
    // Line, symbol and error bar share the protocol colour; one channel of each is looked at here.
    EXPECT_EQ(plot.TimeCourseColorR[0], 10);
    EXPECT_EQ(plot.m_SymbolColorB[0], 30);
    EXPECT_EQ(plot.StdDevErrColorG[0], 20);
    EXPECT_TRUE(plot.ShowErrorBars[1] && plot.ShowCurveSymbol[1]);
    EXPECT_TRUE(plot.overPlotMode);
    EXPECT_EQ(plot.xAxisLabel, "Data points (1 = stimulus onset)");
    EXPECT_EQ(plot.yAxisLabel, "Beta weights");
    EXPECT_EQ(plot.plotWindowTitle, plot.title);
}

// The two plot builders run one after the other on the same plot object, so the second has to
// replace what the first one set.
TEST(RegionGlmOutputs, DataModelResidualAndAutocorrelationPlots)
{
    // The numbers fit together as data = model + residual, for example 9 + 1 = 10 at the first
    // point.
    RegionGlmModel m;
    m.mean = 10.0;
    m.yhat = {9, 10, 11, 10};
    m.e = {1, -1, 0.5f, -0.5f};
    const std::vector<float> y = {10, 9, 11.5f, 9.5f};
    Plot2DData plot;
    regionDataModelResidualPlot(m, y, 0, "GLM - Data, Model and Residuals", plot);
    ASSERT_EQ(plot.NrOfCurves, 3);
    EXPECT_EQ(plot.curveNames, (QStringList{"Curve 1: Residuals", "Curve 2: Data", "Curve 3: Model"}));
    // The residuals are drawn shifted by the mean so that they share the range of the data: 10 + 1
    // = 11, 10 - 1 = 9.
    EXPECT_EQ(plot.curveValues[0], (std::vector<float>{11, 9, 10.5f, 9.5f}));
    EXPECT_EQ(plot.curveValues[1], y);
    EXPECT_EQ(plot.curveValues[2], m.yhat);
    EXPECT_EQ(plot.curveErrors[2], (std::vector<float>(4, 0.0f)));
    EXPECT_EQ((std::array<int, 3>{plot.TimeCourseColorR[0], plot.TimeCourseColorG[0], plot.TimeCourseColorB[0]}),
              (std::array<int, 3>{200, 0, 100}));
    EXPECT_EQ(plot.TimeCourseThick[0], 2);
    EXPECT_EQ(plot.TimeCourseColorG[2], 255);
    EXPECT_TRUE(plot.overPlotMode);
    EXPECT_FALSE(plot.horizontalPlotMode);
    EXPECT_EQ(plot.xAxisLabel, "Time");

    regionAutocorrelationPlot({1.0f, 0.4f, -0.1f}, "Autocorrelation Function of Residuals", plot);
    // The plot still held three curves and overPlotMode was on. The count of 1 here and the false
    // below show that the builder sets both itself.
    ASSERT_EQ(plot.NrOfCurves, 1);
    EXPECT_EQ(plot.curveNames, QStringList{"Curve 1: Autocorrelation"});
    EXPECT_EQ(plot.NrOfCurveDataPoints[0], 3);
    EXPECT_EQ(plot.xAxisZeroIndex, 0);   // lags labelled from 0
    EXPECT_EQ(plot.xAxisSepSteps, 2);
    // The axis is fixed at -1 to 1, the range of a correlation, whatever the values passed in.
    EXPECT_TRUE(plot.lockYAxisRange);
    EXPECT_EQ(plot.yAxisMin, -1.0f);
    EXPECT_EQ(plot.yAxisMax, 1.0f);
    EXPECT_EQ(plot.TimeCourseColorB[0], 255);
    EXPECT_TRUE(plot.ShowCurveSymbol[0]);
    EXPECT_FALSE(plot.overPlotMode);
}

// X is stored row by row. Removal closes the gaps, so the kept values lie at the front with the
// smaller column count as the new row width.
TEST(RegionGlmOutputs, ZeroColumnsAreRemovedInPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int rows, cols;
        std::vector<float> X;
        std::vector<float> kept;
        std::vector<int> removed;
    };
    // A removed index counts in the matrix as it stands at that moment. In the second case column
    // 0 goes first, which moves the original column 3 to index 2, hence {0, 2}. Two zero
    // neighbours at the front give {0, 0} for the same reason.
    const std::vector<Case> cases = {
        {"none zero", 2, 2, {1, 2, 3, 4}, {1, 2, 3, 4}, {}},
        {"first and last zero", 2, 4, {0, 1, 2, 0, 0, 3, 4, 0}, {1, 2, 3, 4}, {0, 2}},
        {"two neighbours", 2, 3, {0, 0, 5, 0, 0, 6}, {5, 6}, {0, 0}},
        {"a NaN keeps its column", 2, 2, {0, 1, nan, 2}, {0, 1, nan, 2}, {}},
        {"all zero", 1, 2, {0, 0}, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<float> X = c.X;
        std::vector<int> removed;
        // The return value is the new column count; the vector's size does not tell it, because
        // the vector does not shrink.
        const int k = removeZeroPredictorColumns(X, c.rows, c.cols, removed);
        EXPECT_EQ(X.size(), c.X.size()) << c.what;   // the allocation stays
        EXPECT_EQ(removed, c.removed) << c.what;
        ASSERT_EQ(size_t(k) * c.rows, c.kept.size()) << c.what;
        // NaN is unequal to itself, so a kept NaN needs its own check.
        for (size_t i = 0; i < c.kept.size(); ++i)
            if (std::isnan(c.kept[i]))
                EXPECT_TRUE(std::isnan(X[i])) << c.what;
            else
                EXPECT_EQ(X[i], c.kept[i]) << c.what << " " << i;
    }
}

// Weights lie in one flat list, nrOfContrastValues per contrast, so the second contrast starts at
// index 3 and finds one value there.
TEST(RegionGlmOutputs, ContrastListAndRfxNames)
{
    GLMState g;
    g.nrOfContrasts = 2;
    g.nrOfContrastValues = 3;
    g.contrastValues = {1, -1, 0, 2};   // the second contrast is short: its missing weights count 0
    g.contrastNames = {"A > B", "A"};
    const auto list = regionContrastsOf(g);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].weights, (std::vector<float>{1, -1, 0}));
    EXPECT_EQ(list[1].weights, (std::vector<float>{2, 0, 0}));
    EXPECT_EQ(list[1].name, "A");

    const QStringList names = {"A", "B", "C", "D", "E"};
    // n is the number of leading weights that count. With n = 2 the negative weights of C and D
    // are left out and the name ends at "A + B".
    struct Case {
        std::vector<int> w;
        int n;
        const char* name;
    };
    // The sign of a weight decides its side and its size does not matter: a weight of 2 names C
    // just as 1 would. With negative weights alone the name starts with a blank and has no ">".
    for (const Case& c : std::vector<Case>{{{1, 1, -1, -1, 0}, 5, "A + B > C + D"},
                                           {{1, 0, 2, 0, 0}, 5, "A + C"},
                                           {{0, -1, 0, -1, 0}, 5, " B + D"},
                                           {{1, 1, -1, -1, 0}, 2, "A + B"},
                                           {{0, 0, 0, 0, 0}, 5, ""}})
        EXPECT_EQ(rfxContrastNameFromPredictorNames(c.w, names, c.n), c.name);
}

// The stub reader offers 4 values of 1 for the first study and 3 values of 2 for the second; the
// wanted counts decide how many are taken.
TEST(RegionGlmOutputs, StudiesStackAndShortOnesAreRefused)
{
    const QStringList files = {"a.vtc", "b.vtc"};
    std::vector<int> asked;
    const RegionStudyReader read = [&](int study, const QString&, std::vector<float>& v) {
        asked.push_back(study);
        v.assign(size_t(study == 0 ? 4 : 3), float(study + 1));
        return true;
    };
    // The 42 tells replaced from appended output on success, and untouched from changed output on
    // refusal.
    std::vector<float> y = {42};
    QString error;
    ASSERT_TRUE(stackRegionTimeCourses(files, {3, 2}, read, y, error));
    EXPECT_EQ(y, (std::vector<float>{1, 1, 1, 2, 2}));   // each study's first N values
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));

    y = {42};
    // The first study reads well and the second has 3 of the 5 wanted values. y must still stay as
    // it was, so results may reach it only once every study has passed.
    EXPECT_FALSE(stackRegionTimeCourses(files, {3, 5}, read, y, error));
    EXPECT_TRUE(error.contains("b.vtc")) << error.toStdString();
    EXPECT_EQ(y, std::vector<float>{42});   // unchanged

    // The text of the refusal above has to go first, or the emptiness check below would fail on
    // it.
    error.clear();
    const RegionStudyReader failing = [](int, const QString&, std::vector<float>&) { return false; };
    EXPECT_FALSE(stackRegionTimeCourses(files, {3, 2}, failing, y, error));
    EXPECT_TRUE(error.isEmpty());   // the reader speaks for itself
    // One file name against two wanted counts is refused as well.
    EXPECT_FALSE(stackRegionTimeCourses({"a.vtc"}, {3, 2}, read, y, error));
}

}  // namespace
