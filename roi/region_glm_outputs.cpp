/*
 * Turns fitted region models into filled plots and does the list work around a fit, such as
 * dropping empty design columns, reading contrasts from a GLMState and stacking the studies' time
 * courses. A plot function calls setCurveCount first, because setCurve writes into the curve slots
 * made there. For a deconvolution plot, regionDeconvolutionConditions finds which run of
 * predictors belongs to which condition, regionDeconvolutionColors matches the conditions to
 * protocol colours, and regionDeconvolutionPlot reads betas and standard errors through those
 * runs.
 */
#include "roi/region_glm_outputs.h"

#include "glm/contrast_edits.h"
#include "glm/design_model.h"

#include <algorithm>
#include <cmath>

namespace {

void setCurveCount(Plot2DData& plot, int curves)
{
    plot.freeDataMemory();
    plot.NrOfCurves = curves;
    plot.curveValues.assign(size_t(curves), {});
    plot.curveErrors.assign(size_t(curves), {});
    plot.initCurves();
}

void setCurve(Plot2DData& plot, int k, std::vector<float> values, std::vector<float> errors, const QString& name)
{
    const int n = int(values.size());
    plot.NrOfCurveDataPoints[size_t(k)] = n;
    // Curves may differ in length, so the total follows the longest one set so far.
    plot.totalNrOfDataPoints = std::max(plot.totalNrOfDataPoints, n);
    // Callers pass an empty list for a curve without errors; any other length mismatch is also
    // replaced by zeros, one per value.
    if (errors.size() != values.size())
        errors.assign(values.size(), 0.0f);
    plot.curveValues[size_t(k)] = std::move(values);
    plot.curveErrors[size_t(k)] = std::move(errors);
    plot.curveNames[k] = QStringLiteral("Curve %1: ").arg(k + 1) + name;
}

void setColor(Plot2DData& plot, int k, int r, int g, int b)
{
    plot.TimeCourseColorR[size_t(k)] = r;
    plot.TimeCourseColorG[size_t(k)] = g;
    plot.TimeCourseColorB[size_t(k)] = b;
}

void setTitle(Plot2DData& plot, const QString& title)
{
    plot.plotWindowTitle = title;
    plot.title = title;
    plot.showTitle = true;
}

}  // namespace

void regionDataModelResidualPlot(const RegionGlmModel& m, const std::vector<float>& y, int tickSeparation,
                                 const QString& title, Plot2DData& plot)
{
    setCurveCount(plot, 3);
    // The residuals are raised by the data mean so that they lie at the height of the other two
    // curves: with mean 500, a residual of -3 is drawn at 497. The mean is that of the series the
    // model was fitted on, so y has to be that same series.
    std::vector<float> shifted(m.e.size());
    for (size_t t = 0; t < m.e.size(); ++t)
        shifted[t] = float(m.mean + m.e[t]);
    setCurve(plot, 0, std::move(shifted), {}, QStringLiteral("Residuals"));
    setCurve(plot, 1, y, {}, QStringLiteral("Data"));
    setCurve(plot, 2, m.yhat, {}, QStringLiteral("Model"));
    setColor(plot, 0, 200, 0, 100);
    plot.TimeCourseThick[0] = 2;
    setColor(plot, 1, 50, 50, 255);
    setColor(plot, 2, 50, 255, 50);
    plot.overPlotMode = true;
    plot.horizontalPlotMode = false;
    plot.xAxisSepSteps = tickSeparation;
    setTitle(plot, title);
    plot.xAxisLabel = QStringLiteral("Time");
    plot.showXAxisLabel = true;
}

void regionAutocorrelationPlot(const std::vector<float>& acf, const QString& title, Plot2DData& plot)
{
    setCurveCount(plot, 1);
    setCurve(plot, 0, acf, {}, QStringLiteral("Autocorrelation"));
    setColor(plot, 0, 100, 100, 255);
    plot.ShowCurveSymbol[0] = 1;
    plot.m_SymbolSize[0] = 3;
    plot.overPlotMode = false;
    plot.horizontalPlotMode = true;
    plot.xAxisSepSteps = 2;
    plot.xAxisZeroIndex = 0;   // the point at index i is lag i
    setTitle(plot, title);
    plot.xAxisLabel = QStringLiteral("Lag");
    plot.showXAxisLabel = true;
    plot.yAxisLabel = QStringLiteral("r");
    plot.showYAxisLabel = true;
    // Correlations lie between -1 and 1, so a locked range fits them and lets two such plots be
    // compared by eye.
    plot.yAxisMin = -1.0f;
    plot.yAxisMax = 1.0f;
    plot.lockYAxisRange = true;
}

// Groups predictors named like Faces_D0, Faces_D1 into conditions, each with its first index and
// number of lags. A_D0, A_D1, B_D0, B_D1 gives A from 0 with 2 lags and B from 2 with 2. A single
// name that does not fit gives an empty list, which marks the design as not a deconvolution
// design.
std::vector<RegionDeconvolutionCondition> regionDeconvolutionConditions(const QStringList& predictorNames,
                                                                         int nrOfNonConfounds)
{
    std::vector<RegionDeconvolutionCondition> out;
    if (nrOfNonConfounds < 1 || nrOfNonConfounds > predictorNames.size())
        return {};
    for (int i = 0; i < nrOfNonConfounds; ++i) {
        const QString& name = predictorNames[i];
        // The last underscore counts, so Left_Hand_D12 keeps Left_Hand as its condition.
        const qsizetype u = name.lastIndexOf(QLatin1Char('_'));
        // The part after the underscore needs D and at least one more character; that this is a
        // digit is not checked. For Faces_D0, u is 5 and the length 8 - 5 - 1 = 2 passes.
        if (u < 0 || name.size() - u - 1 < 2 || name[u + 1] != QLatin1Char('D'))
            return {};
        const QString condition = name.left(u);
        // Only the previous entry is compared, so the lags of a condition must be adjacent; a name
        // that returns after another condition opens a second entry.
        if (out.empty() || out.back().name != condition)
            out.push_back({condition, i, 0});
        ++out.back().lags;
    }
    return out;
}

void regionDeconvolutionPlot(const RegionGlmModel& m, const std::vector<RegionDeconvolutionCondition>& conditions,
                             const std::vector<std::array<int, 3>>& colors, const QString& title, Plot2DData& plot)
{
    // Conditions beyond the plot's curve limit are not drawn.
    const int curves = std::min(int(conditions.size()), kMaxPlotCurves);
    setCurveCount(plot, curves);
    for (int k = 0; k < curves; ++k) {
        const RegionDeconvolutionCondition& c = conditions[size_t(k)];
        std::vector<float> b, se;
        for (int i = c.first; i < c.first + c.lags && i < int(m.predictors.size()); ++i) {
            b.push_back(m.predictors[size_t(i)].value);
            se.push_back(m.predictors[size_t(i)].se);
        }
        setCurve(plot, k, std::move(b), std::move(se), c.name);
        // A negative red value means that no colour was found, and the curve keeps the one it
        // already has.
        if (k < int(colors.size()) && colors[size_t(k)][0] >= 0)
            setColor(plot, k, colors[size_t(k)][0], colors[size_t(k)][1], colors[size_t(k)][2]);
        plot.ShowCurveSymbol[size_t(k)] = 1;
        plot.ShowErrorBars[size_t(k)] = 1;
        plot.m_SymbolSize[size_t(k)] = 3;
        // Symbols and error bars copy the line colour, so this has to follow setColor.
        plot.m_SymbolColorR[size_t(k)] = plot.StdDevErrColorR[size_t(k)] = plot.TimeCourseColorR[size_t(k)];
        plot.m_SymbolColorG[size_t(k)] = plot.StdDevErrColorG[size_t(k)] = plot.TimeCourseColorG[size_t(k)];
        plot.m_SymbolColorB[size_t(k)] = plot.StdDevErrColorB[size_t(k)] = plot.TimeCourseColorB[size_t(k)];
    }
    plot.overPlotMode = true;
    plot.horizontalPlotMode = false;
    plot.xAxisSepSteps = 2;
    setTitle(plot, title);
    plot.xAxisLabel = QStringLiteral("Data points (1 = stimulus onset)");
    plot.showXAxisLabel = true;
    plot.yAxisLabel = QStringLiteral("Beta weights");
    plot.showYAxisLabel = true;
}

std::vector<std::array<int, 3>> regionDeconvolutionColors(const std::vector<RegionDeconvolutionCondition>& conditions,
                                                          const QStringList& protocolNames,
                                                          const std::vector<std::array<int, 3>>& protocolColors,
                                                          int groups)
{
    std::vector<std::array<int, 3>> out(conditions.size(), {-1, -1, -1});
    // Conditions may repeat once per group, so 8 conditions in 2 groups need only 4 protocol
    // names. With fewer names than that, no condition is coloured, rather than some of them.
    const int needed = int(conditions.size()) / std::max(1, groups);
    if (protocolNames.size() < needed || protocolNames.isEmpty())
        return out;
    for (size_t k = 0; k < conditions.size(); ++k)
        for (int j = 0; j < protocolNames.size() && j < int(protocolColors.size()); ++j)
            if (conditions[k].name.contains(protocolNames[j])) {
                // The first protocol name contained in the condition name wins, so with Face
                // listed before FaceInverted, both conditions get the colour of Face.
                out[k] = protocolColors[size_t(j)];
                break;
            }
    return out;
}

int removeZeroPredictorColumns(std::vector<float>& X, int rows, int cols, std::vector<int>& removed)
{
    removed.clear();
    // A shape that does not fit the data leaves X untouched and reports nothing as removed.
    if (rows < 0 || cols < 1 || X.size() < size_t(rows) * size_t(cols))
        return std::max(cols, 0);
    std::vector<int> kept;
    int position = 0;
    for (int j = 0; j < cols; ++j) {
        bool zero = true;
        for (int t = 0; t < rows && zero; ++t)
            zero = X[size_t(t) * cols + j] == 0.0f;   // NaN compares unequal: kept
        if (zero) {
            // The position is the one the column has once the earlier zero columns are gone. If
            // columns 1 and 2 of five are zero, removed holds 1, 1, and erasing these in order
            // from a parallel list of names takes out the right two.
            removed.push_back(position);
        } else {
            kept.push_back(j);
            ++position;
        }
    }
    const int k = int(kept.size());
    if (k == cols)
        return cols;
    // Row t of the new width starts at t * k, never after row t of the old one.
    for (int t = 0; t < rows; ++t)
        for (int a = 0; a < k; ++a)
            X[size_t(t) * k + a] = X[size_t(t) * cols + kept[size_t(a)]];
    // X keeps its old size after the compaction; only its first rows * k values are meaningful.
    return k;
}

// Unpacks the flat weight array, in which weight p of contrast c sits at c * w + p, for instance 2
// * 4 + 1 = 9. Names or values that the arrays do not reach become empty or 0, so the result still
// has one entry per contrast with w weights each.
std::vector<RegionGlmContrast> regionContrastsOf(const GLMState& g)
{
    std::vector<RegionGlmContrast> out;
    const int w = std::max(0, g.nrOfContrastValues);
    for (int c = 0; c < g.nrOfContrasts; ++c) {
        RegionGlmContrast k;
        k.name = c < g.contrastNames.size() ? g.contrastNames[c] : QString();
        for (int p = 0; p < w; ++p) {
            const size_t i = size_t(c) * size_t(w) + size_t(p);
            k.weights.push_back(i < g.contrastValues.size() ? float(g.contrastValues[i]) : 0.0f);
        }
        out.push_back(std::move(k));
    }
    return out;
}

QString rfxContrastNameFromPredictorNames(const std::vector<int>& weights, const QStringList& names, int n)
{
    return contrastNameFromWeights(names, weights, n);
}

// Joins the studies' time courses in design order, so each study's values line up with its rows of
// the design matrix. y is replaced only when all studies were read.
bool stackRegionTimeCourses(const QStringList& files, const std::vector<int>& studyNrOfTimePoints,
                            const RegionStudyReader& read, std::vector<float>& y, QString& error)
{
    if (files.size() < int(studyNrOfTimePoints.size())) {
        error = QStringLiteral("ERROR: The study list names fewer data files than the design has studies.");
        return false;
    }
    size_t n = 0;
    for (int N : studyNrOfTimePoints) {
        if (N < 0) {
            error = QStringLiteral("ERROR: A study of the design has a negative number of time points.");
            return false;
        }
        n += size_t(N);
    }
    std::vector<float> out;
    out.reserve(n);
    std::vector<float> values;
    for (size_t i = 0; i < studyNrOfTimePoints.size(); ++i) {
        values.clear();
        // error is not set on this path, so a caller that shows it after a false return must be
        // prepared to find no new text.
        if (!read(int(i), files[int(i)], values))
            return false;   // the reader has told the user
        const int N = studyNrOfTimePoints[i];
        // A series longer than the design is cut to its first N values below, while a shorter one
        // is refused, since it would shift all later studies against their design rows.
        if (int(values.size()) < N) {
            error = QStringLiteral("ERROR: The region time course of \"%1\" has %2 time points; the design of this "
                                   "study has %3.").arg(files[int(i)]).arg(values.size()).arg(N);
            return false;
        }
        out.insert(out.end(), values.begin(), values.begin() + N);
    }
    y = std::move(out);
    return true;
}

void clearRegionContrasts(GLMState& g)
{
    clearContrasts(g);
}
