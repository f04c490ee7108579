/*
 * Reads the GLM betas behind one voxel or pixel and prepares the small curve plots that show them,
 * along with the HRF plot and the fingerprint. betaPlotShape decides the numbers of curves and
 * points, configureVoxelPlot sizes and zeroes the plot to match, and copyBetaValues fills in what
 * voxelBetaValues or pixelBetaValues found. Both readers turn a position into a flat index and
 * share readBetas, which takes the maps to read from a BetaLayout. They write their output only on
 * success, and nothing is kept between calls.
 */
#include "views/slice/voxel_plots.h"

#include "foundation/numerics/hrf.h"
#include "glm/glm_state.h"
#include "plots/plot2d_data.h"

#include <algorithm>
#include <cmath>

namespace {

// Packs an ARGB value with full alpha. Each channel is clamped first, because a value above 255
// would spill into the neighbouring byte: (255, 128, 0) gives 0xFFFF8000.
quint32 opaque(int r, int g, int b)
{
    return 0xFF000000u | (quint32(std::clamp(r, 0, 255)) << 16) | (quint32(std::clamp(g, 0, 255)) << 8) |
           quint32(std::clamp(b, 0, 255));
}

// The colour lists may be shorter than the number of points; a missing entry counts as 255, so a
// predictor absent from all three lists is drawn white.
int colourOf(const std::vector<int>& list, size_t i)
{
    return i < list.size() ? list[i] : 255;
}

// Maps x map index of the first beta of curve c, and the values per curve.
struct BetaLayout {
    int curves = 0;
    int values = 0;
    bool rfx = false;
    int subjectPredictors = 0;
    // With 5 predictors per subject, curve 0 starts at map 1 and curve 1 at map 6. As values is
    // then 4, the last map of each subject (5, 10, ...) is skipped. Without rfx the single curve
    // starts at map 2.
    int firstMap(int curve) const { return rfx ? 1 + curve * subjectPredictors : 2; }
};

BetaLayout betaLayout(const GLMState& g)
{
    BetaLayout l;
    l.rfx = g.glmRFX;
    l.subjectPredictors = g.glmNrOfSubjectPredictors;
    if (g.glmRFX) {
        l.curves = g.glmNrOfSubjects;
        l.values = g.glmNrOfSubjectPredictors - 1;
    } else {
        l.curves = 1;
        l.values = g.NrOfPredictors - glmNrOfConfounds(g);
    }
    return l;
}

// Values of voxel i of maps with `perMap` voxels; false when a map lies past the store.
bool readBetas(const GLMState& g, const BetaLayout& l, size_t perMap, size_t i, std::vector<std::vector<float>>& out)
{
    const MapValues& maps = g.glmBetaMaps;
    // Map 0 acts as a gate: an exact 0 there means the voxel has no values. The test of i against
    // maps.size() must stay ahead of the read of maps[i].
    if (l.curves < 1 || l.values < 1 || perMap == 0 || i >= perMap || i >= maps.size() || maps[i] == 0.0f)
        return false;
    // Filled locally and moved out at the end, so a map past the store leaves the caller's curves
    // untouched.
    std::vector<std::vector<float>> curves(size_t(l.curves));
    for (int c = 0; c < l.curves; ++c) {
        curves[size_t(c)].resize(size_t(l.values));
        for (int b = 0; b < l.values; ++b) {
            // Maps lie one after another, perMap voxels each: with perMap 1000, voxel 7 of map 8
            // is entry 8007.
            const size_t index = size_t(l.firstMap(c) + b) * perMap + i;
            if (index >= maps.size())
                return false;
            curves[size_t(c)][size_t(b)] = maps[index];
        }
    }
    out = std::move(curves);
    return true;
}

}  // namespace

bool betaPlotShape(const GLMState& g, BetaPlotShape& shape)
{
    BetaPlotShape s;
    if (g.glmSeparatePredictors != 0) {
        if (!g.glmRFX)
            return false;
        s.curves = g.glmNrOfSubjects;
        s.points = g.glmNrOfSubjectPredictors - 1;
        s.subjects = true;
    } else {
        s.curves = 1;
        s.points = g.NrOfPredictors - glmNrOfConfounds(g);
    }
    // The plot window holds at most 101 curves.
    s.curves = std::min(s.curves, kMaxPlotCurves);
    if (s.curves < 1 || s.points < 1)
        return false;
    shape = s;
    return true;
}

void betaPlotYRange(const GLMState& g, float& low, float& high)
{
    if (g.glmPSCTransformation) {
        low = -2.0f, high = 6.0f;
    } else if (g.glmZTransformation == 0) {
        low = -4.0f, high = 20.0f;
    } else {
        low = -2.0f, high = 4.0f;
    }
}

void configureVoxelPlot(Plot2DData& d, VoxelPlotKind kind, int curves, int points, bool subjectCurves,
                        const GLMState* glm)
{
    // Negative counts are raised to 0 before the casts to size_t below, which would turn them into
    // enormous sizes.
    curves = std::clamp(curves, 0, kMaxPlotCurves);
    points = std::max(points, 0);
    d.NrOfCurves = curves;
    d.totalNrOfDataPoints = curves * points;
    d.curveValues.assign(size_t(curves), std::vector<float>(size_t(points), 0.0f));
    d.curveErrors.clear();
    d.curvePointColors.clear();
    d.initCurves();

    static constexpr const char* kTitles[] = {"Voxel Beta Plot", "HRF Plot", "IC Fingerprint"};
    static constexpr const char* kXLabels[] = {"Conditions", "Time", "Features"};
    // Indexes kTitles, kXLabels and kLineColours, whose rows follow the order of VoxelPlotKind; a
    // new kind needs a row in each.
    const int k = int(kind);
    d.plotWindowTitle = QLatin1Char(' ') + QLatin1String(kTitles[k]);
    d.title = QLatin1String(kTitles[k]);
    d.showTitle = kind == VoxelPlotKind::ICFingerprint;
    d.xAxisLabel = QLatin1String(kXLabels[k]);
    d.showXAxisLabel = kind != VoxelPlotKind::ICFingerprint;
    d.titleFontSize = 16.0f;
    d.axesFontSize = 14.0f;
    d.generalFontSize = 12.0f;
    d.xAxisSepSteps = kind == VoxelPlotKind::Beta ? points / 10 : 2;
    d.lockYAxisRange = true;
    // A beta plot configured without a GLM gets no y range here.
    if (kind == VoxelPlotKind::Beta && glm)
        betaPlotYRange(*glm, d.yAxisMin, d.yAxisMax);
    else if (kind == VoxelPlotKind::HRF)
        d.yAxisMin = -1.0f, d.yAxisMax = 1.0f;
    else if (kind == VoxelPlotKind::ICFingerprint)
        d.yAxisMin = 0.0f, d.yAxisMax = 1.0f;
    d.overPlotMode = true;
    d.horizontalPlotMode = false;
    d.showHorizontalLines = true;
    d.highlightReferenceLine = true;
    d.referenceLineValue = 0;
    d.referenceLineColorR = d.referenceLineColorG = d.referenceLineColorB = 255;
    d.plotType = kind == VoxelPlotKind::ICFingerprint ? 3 : 1;

    static constexpr int kLineColours[3][3] = {{255, 255, 255}, {255, 255, 0}, {150, 150, 120}};
    const bool symbols = kind == VoxelPlotKind::Beta;
    d.curveNames.clear();
    for (int c = 0; c < curves; ++c) {
        d.NrOfCurveDataPoints[c] = points;
        d.curveNames << (subjectCurves ? QString::asprintf("Subject %i: ", c + 1) : QString::asprintf("Curve %i: ", c + 1));
        d.TimeCourseColorR[c] = kLineColours[k][0];
        d.TimeCourseColorG[c] = kLineColours[k][1];
        d.TimeCourseColorB[c] = kLineColours[k][2];
        d.m_SymbolColorR[c] = d.m_SymbolColorG[c] = d.m_SymbolColorB[c] = 255;
        d.m_SymbolSize[c] = 6;
        d.ShowCurveProperty[size_t(c)] = 1;
        d.ShowCurveLine[size_t(c)] = 1;
        d.ShowCurveSymbol[size_t(c)] = symbols ? 1 : 0;
        d.ShowErrorBars[size_t(c)] = 0;
    }
    if (kind == VoxelPlotKind::Beta && glm) {
        // The point at position p takes the colour of the predictor there.
        d.curvePointColors.assign(size_t(curves), std::vector<quint32>(size_t(points)));
        // The colour depends only on the position within a curve, so all subjects show a given
        // predictor alike.
        for (auto& colours : d.curvePointColors)
            for (size_t p = 0; p < colours.size(); ++p)
                colours[p] = opaque(colourOf(glm->glmPredictorColorsR, p), colourOf(glm->glmPredictorColorsG, p),
                                    colourOf(glm->glmPredictorColorsB, p));
    }
}

bool voxelBetaValues(const GLMState& g, int x, int y, int z, std::vector<std::vector<float>>& curves)
{
    if (g.glmBetaMaps.empty() || (g.glmSeparatePredictors != 0 && !g.glmRFX))
        return false;
    const VolumeBox& box = g.GLMBox;
    const int r = box.Resolution;
    if (r <= 0 || x < box.XStart || x > box.XEnd || y < box.YStart || y > box.YEnd || z < box.ZStart || z > box.ZEnd)
        return false;
    const int nx = (box.XEnd - box.XStart) / r, ny = (box.YEnd - box.YStart) / r, nz = (box.ZEnd - box.ZStart) / r;
    // Rounds to the nearest functional cell rather than down. With start 57 and r = 3, voxel 58
    // falls in cell 0 (0.33 + 0.5) and voxel 59 in cell 1 (0.67 + 0.5).
    const auto cell = [r](int v, int start) { return int(std::floor(float(v - start) / float(r) + 0.5f)); };
    const int ix = cell(x, box.XStart), iy = cell(y, box.YStart), iz = cell(z, box.ZStart);
    // The rounded cell of a voxel near the box end can lie past the grid.
    if (ix < 0 || ix >= nx || iy < 0 || iy >= ny || iz < 0 || iz >= nz)
        return false;
    const size_t perMap = size_t(nx) * size_t(ny) * size_t(nz);
    // x runs fastest, then y, then z; pixelBetaValues uses the same order with the slice in place
    // of z.
    const size_t i = (size_t(iz) * size_t(ny) + size_t(iy)) * size_t(nx) + size_t(ix);
    return readBetas(g, betaLayout(g), perMap, i, curves);
}

bool pixelBetaValues(const GLMState& g, int width, int height, int slices, int slice, int x, int y,
                     std::vector<std::vector<float>>& curves)
{
    if (g.glmBetaMaps.empty() || g.glmSeparatePredictors != 0 || width <= 0 || height <= 0 || slices <= 0)
        return false;
    if (x < 0 || x >= width || y < 0 || y >= height || slice < 0 || slice >= slices)
        return false;
    const size_t perMap = size_t(width) * size_t(height) * size_t(slices);
    const size_t i = (size_t(slice) * size_t(height) + size_t(y)) * size_t(width) + size_t(x);
    BetaLayout l = betaLayout(g);
    // Overrides the random-effects layout, so the betas are read as one curve starting at map 2
    // whatever glmRFX says.
    l.rfx = false;
    l.curves = 1;
    l.values = g.NrOfPredictors - glmNrOfConfounds(g);
    return readBetas(g, l, perMap, i, curves);
}

// Clips to the smaller side in both directions, so subjects beyond the plot's curve limit are
// dropped. Points without a new value keep their old one, which is 0 after configureVoxelPlot.
void copyBetaValues(const std::vector<std::vector<float>>& curves, Plot2DData& plot)
{
    const size_t n = std::min(curves.size(), plot.curveValues.size());
    for (size_t c = 0; c < n; ++c) {
        const size_t k = std::min(curves[c].size(), plot.curveValues[c].size());
        std::copy_n(curves[c].begin(), k, plot.curveValues[c].begin());
    }
}

std::vector<float> hrfPlotValues(const std::array<float, 7>& p)
{
    // p[6] is the time window. NaN, infinities and negative values are refused before the
    // conversion to size_t, and the upper limit bounds the allocation.
    if (!std::isfinite(p[6]) || p[6] < 0.0f || p[6] > 1.0e6f)
        return {};
    const size_t n = size_t(std::trunc(p[6])) + 1;
    std::vector<double> samples(n + 1, 0.0);   // one spare: the sampler fills trunc(window / 1.0) + 1 values
    if (nr::twogammaHRF(1.0f, p.data(), 16, samples.data()) == 0)
        return {};
    // A window of 30.7 gives 31 samples, all returned; a window of 40 gives 41, of which the first
    // 32 are returned.
    std::vector<float> out(std::min<size_t>(32, n));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(samples[i]);
    return out;
}
