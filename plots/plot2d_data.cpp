/*
 * Sets up, clears and reads the curve record with bounds checks. Creators fill the counts and
 * arrays by hand, so the two can disagree; the reading methods trust the smaller one. The point
 * count and the display list build on the usable curve count.
 */
#include "plots/plot2d_data.h"

#include <algorithm>

void Plot2DData::initCurves()
{
    const int n = std::clamp(NrOfCurves, 0, kMaxPlotCurves);
    ShowCurveProperty.assign(n, 1);
    ShowCurveLine.assign(n, 1);
    ShowCurveSymbol.assign(n, 0);
    ShowErrorBars.assign(n, 0);
    // Names and display order are overwritten, so custom ones have to be set after this call.
    ShowSelectedCurves.resize(n);
    curveNames.clear();
    for (int i = 0; i < n; ++i) {
        curveNames << QStringLiteral("Curve: %1").arg(i + 1);
        ShowSelectedCurves[i] = i;
        m_SymbolColorR[i] = m_SymbolColorG[i] = m_SymbolColorB[i] = 255;
        m_SymbolSize[i] = 3;
    }
}

void Plot2DData::freeDataMemory()
{
    curveValues.clear();
    curveErrors.clear();
    curvePointColors.clear();
    // The point counts per curve stay, but with no usable curve pointCount gives 0 for each index.
    NrOfCurves = 0;
    totalNrOfDataPoints = 0;
    ShowCurveProperty.clear();
    ShowCurveLine.clear();
    ShowCurveSymbol.clear();
    ShowErrorBars.clear();
    ShowSelectedCurves.clear();
    curveNames.clear();
}

int Plot2DData::usableCurveCount() const
{
    // NrOfCurves 5 with only 3 value arrays gives 3.
    const long long n = std::min<long long>(NrOfCurves, static_cast<long long>(curveValues.size()));
    return static_cast<int>(std::clamp<long long>(n, 0, kMaxPlotCurves));
}

int Plot2DData::pointCount(int c) const
{
    // This check comes first because it makes both array accesses below valid.
    if (c < 0 || c >= usableCurveCount())
        return 0;
    return static_cast<int>(
        std::clamp<long long>(NrOfCurveDataPoints[c], 0, static_cast<long long>(curveValues[c].size())));
}

float Plot2DData::error(int c, int p) const
{
    if (c < 0 || c >= static_cast<int>(curveErrors.size()) || p < 0 || p >= static_cast<int>(curveErrors[c].size()))
        return 0.0f;
    return curveErrors[c][p];
}

std::vector<int> Plot2DData::shownCurves() const
{
    // Only the number of set flags matters, not their positions: flags 1, 0, 1 with the order 2,
    // 0, 1 show curves 2 and 0.
    const int k = static_cast<int>(std::count_if(ShowCurveProperty.begin(), ShowCurveProperty.end(),
                                                 [](unsigned char f) { return f != 0; }));
    const int usable = usableCurveCount();
    std::vector<int> shown;
    for (int i = 0; i < k && i < static_cast<int>(ShowSelectedCurves.size()); ++i) {
        const int c = ShowSelectedCurves[i];
        if (c >= 0 && c < usable)
            shown.push_back(c);
    }
    return shown;
}
