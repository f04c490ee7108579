/*
 * Paints the plot window in one pass, starting at drawPlot2D, which clears the image, works out
 * which curves are shown and how wide they are in points, and hands over to the polar or the
 * index-axis painter. The index-axis path carries its geometry in one Frame: drawCurvePlot fills
 * margins, scale and curve offsets first, and the part painters after it only read them. The y
 * range is settled by plot2DYRange after the x axis is drawn and is written back to the data
 * before tick labels and horizontal lines, which read it from there. Later parts paint over
 * earlier ones, so the curves come last.
 */
#include "plots/plot2d_drawing.h"

#include "foundation/drawing_helpers.h"
#include "plots/plot2d_data.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Pixel arithmetic on values from creators and files: bounded so that no
// infinite or huge value reaches an int.
constexpr double kPixelLimit = 1.0e8;

int bounded(double x)
{
    // Must come before the clamp: every comparison with NaN is false, so std::clamp would hand NaN
    // through, and casting it to int is undefined.
    if (std::isnan(x))
        return 0;
    return static_cast<int>(std::clamp(x, -kPixelLimit, kPixelLimit));
}

int nearest(double x)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return bounded(std::floor(x + 0.5));
}

int truncated(double x)
{
    // Cuts toward zero, so 3.7 gives 3 and -3.7 gives -3.
    return bounded(std::trunc(x));
}

QColor rgb(int r, int g, int b)
{
    // QColor turns invalid when a component lies outside 0 to 255, so stored values are limited
    // first.
    return QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

// Pen widths and symbol sizes as the options dialog allows them.
int penWidth(int w)
{
    // Width 0 is allowed and still paints: Qt treats it as a one pixel cosmetic pen. Code that
    // uses the number as a loop count, as drawHorizontalLines does, paints nothing for 0.
    return std::clamp(w, 0, 99);
}

bool flagSet(const std::vector<unsigned char>& list, int c)
{
    // The flag lists may be shorter than the number of curves; a curve beyond the end counts as
    // switched off.
    return c >= 0 && c < static_cast<int>(list.size()) && list[c] != 0;
}

QFont plotFont(const QFont& base, int pointSize)
{
    QFont f(base.family());
    // Qt rejects point sizes of 0 or less, and plot2DFontPointSize can round down to 0 on a very
    // small canvas.
    f.setPointSize(std::max(1, pointSize));
    f.setWeight(QFont::Bold);
    return f;
}

struct Fonts
{
    QFont general, axes, title;
    int hG = 0, hA = 0, hT = 0;
};

Fonts makeFonts(const QFont& base, int w, int h, const Plot2DData& d)
{
    Fonts f;
    f.general = plotFont(base, plot2DFontPointSize(w, h, d.generalFontSize));
    f.axes = plotFont(base, plot2DFontPointSize(w, h, d.axesFontSize));
    f.title = plotFont(base, plot2DFontPointSize(w, h, d.titleFontSize));
    f.hG = QFontMetrics(f.general).height();
    f.hA = QFontMetrics(f.axes).height();
    f.hT = QFontMetrics(f.title).height();
    return f;
}

int textWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// Draws just the first shown curve. Its values are taken as fractions of the radius and not scaled
// by the y range: 1.0 lies on the outer ring, 0.5 halfway, and a negative value lands on the
// opposite side of the centre.
void drawPolarProfile(QPainter& p, const Plot2DData& d, const std::vector<int>& shown, const Fonts& fonts, int w,
                      int h)
{
    if (d.showTitle) {
        p.setFont(fonts.title);
        int x = w / 2 - textWidth(fonts.title, d.title) / 2;
        if (x < 11)
            x = 10;
        p.drawText(x, fonts.hT + 5, d.title);
    }
    if (shown.empty())
        return;
    const int c = shown.front();
    const int n = d.pointCount(c);
    if (n < 1)
        return;
    int cx = w / 2;
    int cy = h / 2;
    double radius = 0.95 * std::min(w, h) / 2.0;
    if (d.showTitle) {
        // With a title the centre moves down by 0.8 title heights and the radius shrinks from 95
        // to 90 percent of the half side, to make room above the rings.
        cy = truncated(h / 2 + 0.8 * fonts.hT);
        radius = 0.9 * std::min(w, h) / 2.0;
    }
    // Subtracting a quarter turn puts point 0 at the top. As pixel rows grow downward, the points
    // run clockwise: with n = 4 they sit at top, right, bottom and left.
    const auto angle = [n](int i) { return i * 6.28318530718 / n - 1.570796326795; };
    const auto at = [&](double scale, int i) {
        const double a = angle(i);
        return QPoint(cx + nearest(scale * radius * std::cos(a)), cy + nearest(scale * radius * std::sin(a)));
    };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
    for (int i = 0; i < n; ++i)
        p.drawLine(QPoint(cx, cy), at(1.0, i));
    for (int m = 0; m <= 4; ++m) {
        QPolygon ring;
        for (int i = 0; i < n; ++i)
            ring << at(m / 4.0, i);
        // drawPolyline does not close its path, so the first point is repeated. The ring for m = 0
        // collapses into the centre.
        ring << ring.front();
        p.drawPolyline(ring);
    }
    QPolygon profile;
    for (int i = 0; i < n; ++i)
        profile << at(static_cast<double>(d.value(c, i)), i);
    p.setPen(QPen(QColor(200, 200, 200), 3, Qt::SolidLine));
    p.setBrush(rgb(d.TimeCourseColorR[c], d.TimeCourseColorG[c], d.TimeCourseColorB[c]));
    p.drawPolygon(profile, Qt::OddEvenFill);
}

// Everything the curve plot computes once and its parts share.
struct Frame
{
    int w = 0, h = 0;
    // Pixels: L is the left margin including the y labels, rest the width left over by the scale,
    // x0 = L + rest / 2 the start of the x axis, and AY the bottom row of the plot area.
    int L = 0, rest = 0, x0 = 0, AY = 0, top = 0, r = 0, b = 0;
    int gap = 1;
    // Both count data points, not pixels. span is the longest shown curve when overlaid and the
    // sum of all shown curves otherwise; extent adds the gaps.
    int span = 0, extent = 0;
    double xScale = 1.0;
    std::vector<int> shown;
    // Pixels from x0, index for index with shown; entry j does not belong to curve number j but to
    // curve shown[j].
    std::vector<int> offsets;  // per shown curve
    QPen textPen;
};

void drawXAxis(QPainter& p, const Plot2DData& d, const Frame& f, const Fonts& fonts, int& xEnd)
{
    const int step = d.xAxisSepSteps < 2 ? 1 : d.xAxisSepSteps;
    const int halfGap = nearest(f.gap * f.xScale / 2.0);
    // When asked for, the end of the first segment of curve 0 becomes the zero of the axis and
    // overrides xAxisZeroIndex. With an end of 10, index 10 is labelled 0 and index 0 is labelled
    // -10.
    const int zeroIndex = d.xAxisZeroAtFirstInterval && d.segmentIntervals[0].NrOfSegIntervals > 0
                              ? d.segmentIntervals[0].segIntervalEnd[0]
                              : d.xAxisZeroIndex;
    const int labelY = f.AY + f.r + fonts.hG - nearest(0.15 * fonts.hG);
    const auto tick = [&](int x, int index, bool withLabel) {
        // The last 10 pixel columns stay free of ticks; drawCurveSet skips points by the same
        // limit, so both have to change together.
        if (x >= f.w - 10)
            return;
        p.drawLine(x, f.AY + 1, x, f.AY + f.r + 1);
        if (withLabel) {
            const QString label = QString::number(static_cast<long long>(index) - zeroIndex);
            p.drawText(x - textWidth(fonts.general, label) / 2, labelY, label);
        }
    };
    xEnd = std::min(f.x0 + nearest(f.span * f.xScale), f.w - 10);
    if (d.overPlotMode) {
        p.drawLine(f.x0, f.AY + 1, xEnd, f.AY + 1);
        p.drawLine(f.x0, f.top, xEnd, f.top);
        for (int i = 0; i < f.span; i += step)
            tick(truncated(f.x0 + halfGap + i * f.xScale), i, true);
    } else {
        // Each curve gets its own axis piece, and its indices start again at the common numbering.
        // The extra tick without a label marks the last point when the step misses it: 10 points
        // with step 4 give labels at 0, 4 and 8 and a bare tick at 9.
        for (size_t j = 0; j < f.shown.size(); ++j) {
            const int n = d.pointCount(f.shown[j]);
            const int off = f.offsets[j];
            p.drawLine(f.x0 + off, f.AY + 1, f.x0 + off + nearest((n - 1) * f.xScale), f.AY + 1);
            for (int i = 0; i < n; i += step)
                tick(truncated(f.x0 + off + i * f.xScale), i, true);
            if (n > 0)
                tick(truncated(f.x0 + off + (n - 1) * f.xScale), n - 1, false);
        }
    }
    p.drawLine(f.x0, f.top + 1, f.x0, f.AY + 1);
    if (d.overPlotMode)
        p.drawLine(xEnd, f.top + 1, xEnd, f.AY + 1);
}

void drawSegmentBorders(QPainter& p, const Plot2DData& d, const Frame& f)
{
    p.setPen(QPen(QColor(180, 180, 255), penWidth(d.generalLineThickness), Qt::SolidLine));
    const int halfGap = nearest(f.gap * f.xScale / 2.0);
    for (size_t j = 0; j < f.shown.size(); ++j) {
        const SegmentIntervals& seg = d.segmentIntervals[f.shown[j]];
        const int s0 = d.overPlotMode ? f.x0 + halfGap : f.offsets[j] + f.rest / 2 + f.L;
        const int low = d.overPlotMode ? f.x0 : s0;
        const int high = std::min(low + nearest(f.span * f.xScale), f.w - 10);
        const int k = std::clamp(seg.NrOfSegIntervals, 0, kMaxSegIntervals);
        // Starts at 1 because the first segment's start needs no border. The count was limited to
        // kMaxSegIntervals to keep the index inside the arrays.
        for (int i = 1; i < k; ++i) {
            const int x = std::clamp(truncated(s0 + (seg.segIntervalStart[i] - 1.0) * f.xScale), low,
                                     std::max(low, high));
            p.drawLine(x, f.top, x, f.AY);
        }
    }
}

void drawHorizontalLines(QPainter& p, const Plot2DData& d, const Frame& f, const Plot2DYRange& yr,
                         const std::vector<int>& rows)
{
    const int t = yr.t;
    // A row can be compared with the reference value only if the rows fall on whole numbers. A
    // range of 0 to 20 with 5 rows steps by 5 and can highlight 10; with 4 rows nothing is
    // highlighted. The division relies on t being at least 2, which plot2DYRange ensures.
    const bool valued = d.highlightReferenceLine && (yr.hi - yr.lo) % (t - 1) == 0;
    const QPen grey(QColor(180, 180, 180), 1, Qt::DashLine);
    const QPen reference(rgb(d.referenceLineColorR, d.referenceLineColorG, d.referenceLineColorB), 1, Qt::SolidLine);
    const int thick = penWidth(d.generalLineThickness);
    p.setPen(grey);
    const auto line = [&](int i, int xFrom, int xTo) {
        if (valued) {
            const long long v = static_cast<long long>(std::trunc(d.yAxisMax)) -
                                static_cast<long long>(i) * (yr.hi - yr.lo) / (t - 1);
            p.setPen(v == d.referenceLineValue ? reference : grey);
        }
        // Thickness is built from one pixel lines centred on the row: 3 gives offsets -1, 0 and 1,
        // and 0 draws no line.
        for (int m = 0; m < thick; ++m) {
            const int y = rows[i] + m - thick / 2;
            p.drawLine(xFrom, y, xTo, y);
        }
    };
    if (d.overPlotMode) {
        const int xTo = std::min(f.x0 + nearest(f.extent * f.xScale), f.w - 10);
        // The top and bottom rows are left out because drawXAxis already drew the frame there. The
        // separate axes below have no top line, so their loop includes row 0.
        for (int i = 1; i <= t - 2; ++i)
            line(i, f.x0, xTo);
    } else {
        for (size_t j = 0; j < f.shown.size(); ++j) {
            const int n = d.pointCount(f.shown[j]);
            const int xFrom = f.x0 + f.offsets[j];
            const int xTo = std::min(xFrom + nearest((n - 1) * f.xScale), f.w - 10);
            for (int i = 0; i <= t - 2; ++i)
                line(i, xFrom, xTo);
        }
    }
}

void drawYTicks(QPainter& p, const Plot2DData& d, const Frame& f, const Fonts& fonts, const Plot2DYRange& yr,
                const std::vector<int>& rows)
{
    p.setPen(f.textPen);
    p.setFont(fonts.general);
    for (int i = 0; i < yr.t; ++i) {
        p.drawLine(f.x0 - f.r, rows[i], f.x0, rows[i]);
        // Row 0 is the maximum. Steps that are not whole are rounded for the label only: 0 to 10
        // in 4 rows reads 10, 7, 3, 0. It relies on drawCurvePlot having stored the final range in
        // the data.
        const double v = std::floor(d.yAxisMax - i * (d.yAxisMax - d.yAxisMin) / (yr.t - 1) + 0.5);
        const QString label = QString::number(static_cast<long long>(bounded(v)));
        p.drawText(truncated(f.x0 - textWidth(fonts.general, label) - 0.3 * fonts.hG),
                   truncated(rows[i] + fonts.hG / 2 - 0.2 * fonts.hG), label);
    }
}

void drawCurveSet(QPainter& p, const Plot2DData& d, const Frame& f, const Plot2DYRange& yr)
{
    const double range = yr.hi - yr.lo;
    const int height = f.AY - f.top + 1;
    const int symbolBase = std::max(f.w, f.h);
    const bool errorsHeld = d.hasCurveErrors();
    for (size_t j = 0; j < f.shown.size(); ++j) {
        const int c = f.shown[j];
        const int n = d.pointCount(c);
        const bool withLine = flagSet(d.ShowCurveLine, c);
        const bool withSymbol = flagSet(d.ShowCurveSymbol, c);
        const bool withBars = flagSet(d.ShowErrorBars, c) && errorsHeld;
        const bool pointColors = c < static_cast<int>(d.curvePointColors.size());
        const QPen linePen(rgb(d.TimeCourseColorR[c], d.TimeCourseColorG[c], d.TimeCourseColorB[c]),
                           penWidth(d.TimeCourseThick[c]), Qt::SolidLine);
        const QPen barPen(rgb(d.StdDevErrColorR[c], d.StdDevErrColorG[c], d.StdDevErrColorB[c]),
                          penWidth(d.StdDevErrThick[c]), Qt::SolidLine);
        const QColor symbolColor = rgb(d.m_SymbolColorR[c], d.m_SymbolColorG[c], d.m_SymbolColorB[c]);
        // The half width grows with the longer canvas side: size 5 on a 900 pixel wide canvas
        // gives 10, hence a symbol 21 pixels across.
        const int s = std::clamp(nearest(symbolBase / 450.0 * std::clamp(d.m_SymbolSize[c], 0, 99)), 0, 1000);
        p.setPen(linePen);
        p.setBrush(withSymbol ? QBrush(symbolColor) : QBrush(Qt::NoBrush));
        // Values outside a locked range are pinned to the edge of the plot area instead of being
        // drawn over margins and labels.
        const auto rowOf = [&](double pixels) { return std::clamp(f.AY - bounded(pixels), f.top, f.AY); };
        // A locked range such as 0.1 to 0.4 rounds to 0 and 0; the test avoids dividing by zero
        // and puts the curve on the bottom row.
        const auto pixelsOf = [&](double v) { return range != 0 ? std::trunc(v / range * height) : 0.0; };
        const auto x = [&](int pt) { return truncated(f.offsets[j] + f.rest / 2 + f.L + pt * f.xScale); };
        const auto yOf = [&](int pt) { return rowOf(pixelsOf(d.value(c, pt) - d.yAxisMin)); };
        const auto bar = [&](int xp, int pt) {
            const double yp = pixelsOf(d.value(c, pt) - d.yAxisMin);
            const double ep = pixelsOf(d.error(c, pt));
            const int y1 = rowOf(yp - ep);
            const int y2 = rowOf(yp + ep);
            p.setPen(barPen);
            p.drawLine(xp, y1, xp, y2);
            p.drawLine(xp - 4, y1, xp + 3, y1);
            p.drawLine(xp - 4, y2, xp + 3, y2);
            // The next line segment is drawn with whatever pen is set, so the curve's pen has to
            // be put back here and in symbol.
            p.setPen(linePen);
        };
        const auto symbol = [&](QPoint at, int pt) {
            QColor col = symbolColor;
            if (pointColors && pt < static_cast<int>(d.curvePointColors[c].size())) {
                const quint32 packed = d.curvePointColors[c][pt];
                col = QColor((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
            }
            p.setPen(QPen(col, 1, Qt::SolidLine));
            p.setBrush(col);
            p.drawEllipse(QRect(at.x() - s, at.y() - s, 2 * s + 1, 2 * s + 1));
            p.setPen(linePen);
        };
        // Needed before x(0) and yOf(0) are used below: an empty curve has no point 0.
        if (n < 1)
            continue;
        QPoint prev(x(0) + 1, yOf(0));
        int prevIndex = 0;
        if (withLine)
            p.drawPoint(prev);
        if (withBars)
            bar(prev.x(), 0);
        for (int pt = 0; pt < n; ++pt) {
            const int xp = x(pt);
            if (xp >= f.w - 10)
                continue;
            const QPoint here(xp, yOf(pt));
            if (withLine)
                p.drawLine(prev, here);
            if (withSymbol) {
                // Symbols trail the line by one point, so each is painted over both line segments
                // that meet in it. Only the last point is drawn directly, as no later step would
                // do it.
                symbol(prev, prevIndex);
                if (pt == n - 1)
                    symbol(here, pt);
            }
            if (withBars && pt > 0)
                bar(xp, pt);
            prev = here;
            prevIndex = pt;
        }
    }
}

// The order matters: labels and title first claim their margins in L, b and top, and only then can
// AY, offsets and rows be derived. The left margin is measured from yAxisMin and yAxisMax as they
// stand on entry.
void drawCurvePlot(QPainter& p, Plot2DData& d, Frame& f, const Fonts& fonts, int tRows)
{
    const int k = static_cast<int>(f.shown.size());
    // Layout.
    f.L = 10 + std::max(textWidth(fonts.general, QString::number(nearest(d.yAxisMin))),
                        textWidth(fonts.general, QString::number(nearest(d.yAxisMax))));
    bool drawYLabel = false;
    // A label longer than the plot height is dropped and takes no margin.
    if (d.showYAxisLabel && textWidth(fonts.axes, d.yAxisLabel) < f.h - f.b - 5) {
        f.L += fonts.hA;
        drawYLabel = true;
    }
    const int pw = f.w - f.L - f.r;
    // One after another, the curves need room for the gaps too; scaled by the
    // points alone the last curve would run past the right edge.
    const int scaled = d.overPlotMode ? f.span : f.extent;
    // Five percent of the width stays free and is split around the plot through rest: 400 pixels
    // for 100 points give 3.8 pixels per point and a rest of 20. The max avoids dividing by zero
    // without points.
    f.xScale = pw / static_cast<double>(std::max(scaled, 1)) * 0.95;
    f.rest = nearest(pw - scaled * f.xScale);
    if (f.rest < 2)
        f.rest = 1;
    f.x0 = f.L + f.rest / 2;
    bool drawXLabel = false;
    if (d.showXAxisLabel && textWidth(fonts.axes, d.xAxisLabel) < f.w) {
        f.b += fonts.hA;
        drawXLabel = true;
    }
    if (d.showTitle) {
        p.setFont(fonts.title);
        f.top += fonts.hT;
        int x = f.L + f.rest / 2 + nearest(f.span * f.xScale) / 2 - textWidth(fonts.title, d.title) / 2;
        if (x < 11)
            x = 10;
        p.drawText(x, f.top / 2 + fonts.hT / 2 - 2, d.title);
    }
    if (drawXLabel) {
        p.setFont(fonts.axes);
        double s = f.span * f.xScale;
        if (!d.overPlotMode && k > 0)
            s /= k;
        int x = f.rest / 2 + f.L + truncated(s) / 2 - textWidth(fonts.axes, d.xAxisLabel) / 2;
        if (x < 11)
            x = 10;
        p.drawText(x, f.h - f.b + f.r + fonts.hG + fonts.hA - nearest(0.2 * fonts.hA), d.xAxisLabel);
    }
    if (drawYLabel) {
        p.setFont(fonts.axes);
        int x = f.L / 2 + f.rest / 3;
        if (x < 11)
            x = 10;
        drawRotatedText(p, -90.0f, x, f.top + (f.h - f.top - f.b) / 2 + textWidth(fonts.axes, d.yAxisLabel) / 2,
                        d.yAxisLabel);
    }
    // Title and axis labels changed the painter's font. drawXAxis sets neither font nor pen itself
    // but measures with the general font, so both must be restored before it runs.
    p.setFont(fonts.general);
    f.textPen = QPen(rgb(d.textColorR, d.textColorG, d.textColorB), penWidth(d.generalLineThickness), Qt::SolidLine);
    p.setPen(f.textPen);
    f.AY = f.h - f.b;

    // Where each shown curve starts.
    const int halfGap = nearest(f.gap * f.xScale / 2.0);
    f.offsets.assign(k, halfGap);
    // Each start is the previous one plus a gap and the previous curve's points: gap 1, 4 pixels
    // per point and a first curve of 10 points give offsets 2 and 2 + 4 + 40 = 46.
    if (!d.overPlotMode)
        for (int j = 1; j < k; ++j)
            f.offsets[j] = f.offsets[j - 1] + nearest(f.gap * f.xScale) + nearest(d.pointCount(f.shown[j - 1]) * f.xScale);

    int xEnd = 0;
    drawXAxis(p, d, f, fonts, xEnd);
    if (d.showSegmentationInfos)
        drawSegmentBorders(p, d, f);

    const Plot2DYRange yr = plot2DYRange(d, f.shown, tRows);
    if (!yr.valid)
        return;
    // Tick labels, reference line and curves read the range from the data, so it must be stored
    // before they are drawn.
    d.yAxisMin = static_cast<float>(yr.lo);
    d.yAxisMax = static_cast<float>(yr.hi);
    std::vector<int> rows(yr.t);
    // Row 0 is the top and the last row lands on AY + 1, exactly the x axis line.
    for (int i = 0; i < yr.t; ++i)
        rows[i] = f.top + nearest(i * static_cast<double>(f.AY - f.top + 1) / (yr.t - 1));
    if (d.showHorizontalLines)
        drawHorizontalLines(p, d, f, yr, rows);
    drawYTicks(p, d, f, fonts, yr, rows);
    drawCurveSet(p, d, f, yr);
}

}  // namespace

Plot2DLayout plot2DLayout(int width, int height)
{
    Plot2DLayout l;
    // Margins grow in proportion to the canvas: 500 by 300 gives r = 5, b = 37, top = 23 and t =
    // 8.
    l.r = static_cast<int>(2.0 * width / 215.0 + 0.5);
    l.b = static_cast<int>(16.0 * width / 215.0 + 0.5);
    l.top = static_cast<int>(15.0 * height / 195.0 + 0.5);
    l.t = std::max(2, static_cast<int>(5.0 * height / 195.0 + 0.5));
    return l;
}

int plot2DFontPointSize(int width, int height, float sizeFactor)
{
    const double size = std::isnan(sizeFactor) ? 4.0 : std::clamp(static_cast<double>(sizeFactor), 4.0, 50.0);
    // The longer side counts, so 800 by 600 with factor 10 gives 16 points.
    return static_cast<int>(std::max(width, height) / 500.0 * size + 0.5);
}

Plot2DYRange plot2DYRange(const Plot2DData& d, const std::vector<int>& shown, int heightRows)
{
    Plot2DYRange yr;
    yr.t = heightRows;
    // The lock holds only for a maximum above the minimum; otherwise the range is computed from
    // the curves as if unlocked.
    if (d.lockYAxisRange && d.yAxisMax > d.yAxisMin) {
        yr.valid = true;
        yr.lo = nearest(d.yAxisMin);
        yr.hi = nearest(d.yAxisMax);
        if (yr.lo <= yr.hi && yr.hi - yr.lo <= 19) {
            // Up to 9 units get one row per unit; a larger even range gets one row per two units.
            // 0 to 12 gives 7 rows, 0 to 11 gives 12.
            int dd = yr.hi - yr.lo;
            if (dd > 9 && dd % 2 == 0)
                dd /= 2;
            yr.t = dd + 1;
        }
    } else if (!shown.empty()) {
        yr.valid = true;
        float lo = 30000.0f;
        float hi = -30000.0f;
        const bool errorsHeld = d.hasCurveErrors();
        for (const int c : shown) {
            const bool withErrors = errorsHeld && flagSet(d.ShowErrorBars, c);
            for (int p = 0, n = d.pointCount(c); p < n; ++p) {
                const float v = d.value(c, p);
                const float e = withErrors ? d.error(c, p) : 0.0f;
                // Error bars that will be drawn widen the range, so their ends stay inside the
                // plot.
                lo = std::min(lo, v - e);
                hi = std::max(hi, v + e);
            }
        }
        yr.lo = nearest(lo);
        yr.hi = nearest(hi);
        if (yr.lo > yr.hi || yr.hi - yr.lo > 19) {
            // Wide ranges get a whole step, so the labels are exact. Values 37 to 212 with 5 rows:
            // lo drops to 30, 182 / 4 rounds up to a step of 46, and hi becomes 214.
            yr.lo -= std::abs(yr.lo % 10);
            const int rows = std::max(yr.t, 2) - 1;
            const double step = std::ceil(static_cast<double>(yr.hi - yr.lo) / rows);
            yr.hi = bounded(yr.lo + rows * step);
        } else {
            // Narrow ranges get one unit of air on both sides: 3 to 7 becomes 2 to 8 with 7 rows.
            // A spread of 18 or 19 grows to 20 or 21 and keeps heightRows.
            yr.lo -= 1;
            yr.hi += 1;
            int dd = yr.hi - yr.lo;
            if (dd <= 9) {
                yr.t = dd + 1;
            } else if (dd <= 19) {
                if (dd % 2 == 0)
                    dd /= 2;
                yr.t = dd + 1;
            }
        }
    }
    // A locked range narrower than one unit would leave a single row.
    yr.t = std::max(yr.t, 2);
    return yr;
}

void drawPlot2D(QImage& image, QSize size, Plot2DData& d, const QFont& applicationFont)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return;
    if (image.size() != size)
        image = QImage(size, QImage::Format_RGB32);
    QPainter p;
    if (!p.begin(&image))
        return;
    const Fonts fonts = makeFonts(applicationFont, w, h, d);
    p.setFont(fonts.general);
    const Plot2DLayout layout = plot2DLayout(w, h);
    p.fillRect(QRect(0, 0, w, h), rgb(d.backgroundColorR, d.backgroundColorG, d.backgroundColorB));
    // The background is already painted, so a plot without data shows as an empty area and not as
    // the previous picture.
    if (d.totalNrOfDataPoints <= 0)
        return;
    p.setPen(rgb(d.textColorR, d.textColorG, d.textColorB));

    Frame f;
    f.w = w;
    f.h = h;
    f.r = layout.r;
    f.b = layout.b;
    f.top = layout.top;
    f.shown = d.shownCurves();
    if (!d.overPlotMode) {
        // One after another, the gap is a tenth of the chosen curve's points but at least one
        // point: 100 points give 10, 15 give 1.
        const int q = d.pointCount(d.gapCurveIndex) / 10;
        f.gap = q >= 2 ? q : 1;
    }
    const int k = static_cast<int>(f.shown.size());
    // Summed in 64 bits and capped at 2^30, since many long curves could overflow an int.
    long long span = 0;
    for (const int c : f.shown)
        span = d.overPlotMode ? std::max<long long>(span, d.pointCount(c)) : span + d.pointCount(c);
    f.span = static_cast<int>(std::min<long long>(span, 1LL << 30));
    // Half a gap leads in and one gap lies between neighbours: two curves of 100 points with gap
    // 10 give 200 + 5 + 10 = 215.
    f.extent = f.span + nearest(f.gap / 2.0) + (d.overPlotMode || k == 0 ? 0 : (k - 1) * f.gap);

    if (d.plotType == 3)
        drawPolarProfile(p, d, f.shown, fonts, w, h);
    else
        drawCurvePlot(p, d, f, fonts, layout.t);
}
