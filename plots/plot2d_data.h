#pragma once
// Everything the curve plot window shows: the curves with their values,
// optional errors and point colours, each curve's style and segment
// intervals, the display order and the window-wide settings. The window
// (Plot2DDlg) derives from this record so creators fill it directly; the plot
// file, the drawing and the data table work on it without a widget.
//
//   Plot2DData d;
//   d.NrOfCurves = 1; d.NrOfCurveDataPoints[0] = 3; d.totalNrOfDataPoints = 3;
//   d.curveValues = {{1.0f, 2.5f, 2.0f}};
//   d.initCurves();                  // names "Curve: 1", shown with lines

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <vector>

inline constexpr int kMaxPlotCurves = 101;      // per-curve arrays hold curves 0 .. 100
inline constexpr int kMaxPlotFileCurves = 100;  // a plot file adds curves up to this total
inline constexpr int kMaxSegIntervals = 10;

// Segment intervals of one curve: 1-based point positions, inclusive.
struct SegmentIntervals
{
    int NrOfSegIntervals = 0;
    std::array<int, kMaxSegIntervals> segIntervalStart{};
    std::array<int, kMaxSegIntervals> segIntervalEnd{};
    std::array<int, kMaxSegIntervals> segIntervalColorR{};
    std::array<int, kMaxSegIntervals> segIntervalColorG{};
    std::array<int, kMaxSegIntervals> segIntervalColorB{};
};

using PerCurveInts = std::array<int, kMaxPlotCurves>;

inline PerCurveInts perCurveFilled(int value)
{
    PerCurveInts a;
    a.fill(value);
    return a;
}

struct Plot2DData
{
    // One array per curve. An empty error (or colour) table means the window
    // holds no error values (point colours); when present it has an array per curve.
    std::vector<std::vector<float>> curveValues;
    std::vector<std::vector<float>> curveErrors;
    std::vector<std::vector<quint32>> curvePointColors;  // red * 65536 + green * 256 + blue
    int NrOfCurves = 0;
    int gapCurveIndex = 0;
    int plotType = 1;  // 3: polar profile of the first shown curve
    bool overPlotMode = false;
    bool horizontalPlotMode = true;
    bool showHorizontalLines = true;
    QString plotWindowTitle;
    QStringList curveNames;
    int totalNrOfDataPoints = 0;
    PerCurveInts NrOfCurveDataPoints = perCurveFilled(0);
    PerCurveInts TimeCourseThick = perCurveFilled(3);
    PerCurveInts TimeCourseColorR = perCurveFilled(255);
    PerCurveInts TimeCourseColorG = perCurveFilled(255);
    PerCurveInts TimeCourseColorB = perCurveFilled(255);
    PerCurveInts m_SymbolSize = perCurveFilled(3);
    PerCurveInts m_SymbolColorR = perCurveFilled(255);
    PerCurveInts m_SymbolColorG = perCurveFilled(255);
    PerCurveInts m_SymbolColorB = perCurveFilled(255);
    PerCurveInts StdDevErrThick = perCurveFilled(2);
    PerCurveInts StdDevErrColorR = perCurveFilled(30);
    PerCurveInts StdDevErrColorG = perCurveFilled(200);
    PerCurveInts StdDevErrColorB = perCurveFilled(30);
    int backgroundColorR = 0;
    int backgroundColorG = 0;
    int backgroundColorB = 0;
    int textColorR = 255;
    int textColorG = 255;
    int textColorB = 255;
    std::array<SegmentIntervals, kMaxPlotCurves> segmentIntervals{};
    bool showSegmentationInfos = false;
    bool segmentationInfosAvailable = false;
    int xAxisSepSteps = 10;
    int yAxisSepSteps = 1;  // edited and kept; the drawing does not use it
    int xAxisZeroIndex = -1;
    int generalLineThickness = 1;
    float generalFontSize = 13.0f;
    float titleFontSize = 19.0f;
    float axesFontSize = 12.0f;
    QString title = QStringLiteral("TITLE");
    QString xAxisLabel;
    QString yAxisLabel;
    bool showTitle = false;
    bool showXAxisLabel = false;
    bool showYAxisLabel = false;
    float yAxisMin = 0.0f;
    float yAxisMax = 5.0f;
    bool lockYAxisRange = false;
    bool highlightReferenceLine = false;
    int referenceLineColorR = 255;
    int referenceLineColorG = 255;
    int referenceLineColorB = 0;
    int referenceLineValue = 0;
    std::vector<unsigned char> ShowCurveProperty;
    std::vector<unsigned char> ShowCurveLine;
    std::vector<unsigned char> ShowCurveSymbol;
    std::vector<unsigned char> ShowErrorBars;
    std::vector<int> ShowSelectedCurves;
    bool xAxisZeroAtFirstInterval = true;

    // Sizes the flag lists to NrOfCurves and names every curve "Curve: i",
    // shown with lines, without symbols and error bars, in index order, with
    // white symbols of size 3. Styles, intervals and settings stay.
    void initCurves();
    // Drops every curve's values, errors and colours; no curves afterwards.
    void freeDataMemory();

    bool hasCurveErrors() const { return !curveErrors.empty(); }
    // Curves that can be read: NrOfCurves bounded by the tables and 101.
    int usableCurveCount() const;
    // Points of curve c that can be read (its count bounded by its array).
    int pointCount(int c) const;
    float value(int c, int p) const { return curveValues[c][p]; }
    // Error of point p of curve c, 0 where the window holds none.
    float error(int c, int p) const;
    // The curves drawn, in order: the first k entries of ShowSelectedCurves,
    // k being the number of set ShowCurveProperty flags; entries that name no
    // usable curve are left out.
    std::vector<int> shownCurves() const;
};
