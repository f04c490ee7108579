#pragma once
// The legend of the statistical maps over the slice view: the statistic with
// its degrees of freedom, the p value of the minimum threshold with its
// Bonferroni and false-discovery-rate companions, the threshold numbers and
// the colour bar. Laid out as texts (baselines) and boxes, then painted.
//
//   LegendInput in = ...;                           // one shown map
//   const float s = vmrLegendScale(W, D, twoRow, single);
//   QFont font = legendFont(appFont, vmrLegendPointSize(s));
//   QFontMetrics fm(font);
//   StatLegend l = layoutVmrLegend(in, s, [&](const QString& t) { return fm.horizontalAdvance(t); }, fm.height());
//   paintStatLegend(target, l, font);

#include "maps/map_type.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <vector>

struct LegendText {
    QString text;
    QPoint position;   // left end of the baseline
};

struct LegendBox {
    QRect rect;
    QRgb colour = 0;
};

struct StatLegend {
    std::vector<LegendText> texts;
    std::vector<LegendBox> boxes;
    QColor textColour;   // invalid: white on a dark picture, black on a light one, per text
};

// What the legend says about one map (or the slice maps of a project).
struct LegendInput {
    int width = 0;                 // W, pixels of the target
    int mapType = kMapTypeT;
    float threshMin = 4.0f;
    float threshMax = 8.0f;
    int df1 = 0;
    int df2 = 0;
    int currentDF1 = 0;            // the document's current-map degrees of freedom
    int currentDF2 = 0;
    int bonferroni = 0;            // 0: no Bonferroni text
    bool useFDR = false;
    bool hasFDRValue = false;      // the chosen FDR entry (or the slice maps' table) exists
    float fdrQ = 0.0f;
    int lagMin = 0;
    int lagMax = 0;
    bool showPvals = true;         // false: a cross-correlation map is coloured by lag
    bool showPositive = true;
    bool showNegative = true;
    int rfxGLM = 0;                // random-effects degrees of freedom: subjects - 1 (- 2 with two groups)
    int nrOfSubjects = 0;
    bool rfxTwoGroups = false;
    bool hasColourTable = true;    // false: no bar
    std::array<int, 20> lutR{}, lutG{}, lutB{};
};

// Geometry of the anatomical legend: picture width W, largest dimension D.
struct VmrLegendGeometry {
    int largestDim = 0;
    bool twoRowLayout = false;
    bool singlePlane = false;
};
float vmrLegendScale(int width, const VmrLegendGeometry& g);
int vmrLegendPointSize(float s);   // trunc(7 s)

// Geometry of the slice-project legend: s0 pixels per slice pixel, s the layout unit.
struct FmrLegendGeometry {
    int columns = 1;
    int dimX = 0;
    int dimY = 0;
    bool imagesShown = true;       // the project's slice display images exist: texts shown
};
float fmrSlicePixelSize(int width, const FmrLegendGeometry& g);   // s0
float fmrLegendScale(int width, const FmrLegendGeometry& g);      // s = s0 dimY / 256
int fmrLegendPointSize(float s);   // trunc(8 s)

using TextWidth = std::function<int(const QString&)>;

StatLegend layoutVmrLegend(const LegendInput& in, const VmrLegendGeometry& g, const TextWidth& width, int lineHeight);
// Empty when s < 0.66.
StatLegend layoutFmrLegend(const LegendInput& in, const FmrLegendGeometry& g, const TextWidth& width, int lineHeight);

// The application font's family at the point size, weight 75 (bold).
QFont legendFont(const QFont& base, int pointSize);
void paintStatLegend(QImage& target, const StatLegend& legend, const QFont& font);
// White on a dark area of the picture, black on a light one.
QColor legendTextColourOn(const QImage& target, const QRect& area);
