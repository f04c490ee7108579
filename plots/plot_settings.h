#pragma once
// Axis records of the curve and matrix plot widgets with their rounding,
// scrolling and zoom rules, the drawing style of one curve, and the few pure
// rules of the matrix plot (tick counts, colour-table index, built-in table).
//
//   PlotSettings s;
//   s.minX = 2.3; s.maxX = 7.9;
//   s.adjust();                      // 2 .. 8 with 6 x ticks

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <map>
#include <vector>

// The shared fields and rules of both axis records.
struct AxisSettings
{
    double minX = 0.0;
    double maxX = 10.0;
    int numXTicks = 5;
    double minY = 0.0;
    double maxY = 10.0;
    int numYTicks = 5;
    double dataMinX = 0.0;
    double dataMaxX = 10.0;
    double dataMinY = 0.0;
    double dataMaxY = 1.0;  // 1, not 10

    // Rounds min and max outwards to a step of 1, 2 or 5 times a power of ten
    // and sets the number of intervals (at least 4).
    static void adjustAxis(double& min, double& max, int& numTicks);
    void adjust();
    // Moves the range by whole tick steps.
    void scroll(int dx, int dy);
    double spanX() const { return maxX - minX; }
    double spanY() const { return maxY - minY; }
};

struct PlotSettings : AxisSettings
{
};

struct MatrixPlotSettings : AxisSettings
{
};

// Drawing style of one curve of the curve plot widget.
struct CurveSettings
{
    bool drawLine = true;
    bool drawDisk = false;
    QColor color = Qt::white;
    QColor secondColor = Qt::red;  // kept and copied; nothing draws it
    int lineThickness = 1;
    int diskRadius = 3;
};

using CurvePoints = std::vector<QPointF>;
using CurveMap = std::map<int, CurvePoints>;

// The plot rectangle of a widget of the given size and margins (may be invalid).
QRect plotRectangle(int width, int height, int leftMargin, int rightMargin, int topMargin, int bottomMargin);

// The level a rubber band selects: band is the normalised band in widget
// pixels, plotRect the plot rectangle. Ticks 5, data fields at their defaults,
// rounded with adjust().
AxisSettings zoomedSettings(const AxisSettings& prev, const QRect& band, const QRect& plotRect);

// Writes the data extents of all points into s (starting from 1 000 000 and
// -1 000 000), widens them by 1.5 on both sides into the shown range and rounds it.
void fitSettingsToCurves(AxisSettings& s, const CurveMap& curves);

// Up to 6 significant digits, the shorter of plain and exponent notation.
QString tickLabelText(double value);

// Matrix plot: the number of intervals for n rows or columns: n up to 20,
// else 2 when n is even and 1 when odd.
int matrixTickCount(int n);
// Matrix plot: the colour-table entry of value v for the largest magnitude m
// (> 0): 0..9 for positive values, 10..19 for zero and negative ones. A value
// that is no number takes entry 10, as zero does.
int matrixLutIndex(double v, double m);
// The built-in 20-entry table: red to yellow for positive, blue to cyan for
// zero and negative values; 60 ints (red, green, blue per entry).
std::array<int, 60> builtInMatrixLut();
