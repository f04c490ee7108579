/*
 * Paints a time-course plot into a QImage in layers, so that later parts lie over earlier ones:
 * background, frame and ticks, grid or protocol bands, reference curve, value axis and last the
 * shown curve. drawTimeCoursePlot() drives the helpers, which share one painter, one geometry and
 * the plot data. The controls are input and output: the drawing corrects the time range, value
 * range and curve number in them. The order matters, because the geometry needs the corrected time
 * range, and correlation and percent axis need the reference values that drawReference() stores.
 */
#include "plots/time_course_drawing.h"

#include "document/document_globals.h"
#include "plots/time_course_plot_data.h"
#include "plots/time_course_plot_math.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

QColor rgb(const std::array<int, 3>& c)
{
    // QColor accepts components from 0 to 255 only; a value outside would make the whole colour
    // invalid, so 300 is drawn as 255.
    return QColor(std::clamp(c[0], 0, 255), std::clamp(c[1], 0, 255), std::clamp(c[2], 0, 255));
}

QPen solidPen(const QColor& color, int width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Steps 4 and 5 of a drawing: the curve shown and whether the range follows the data.
int chooseShownCurve(TimeCoursePlotData& d, TimeCourseControls& c)
{
    // The inner max keeps the upper bound at 0 when there are no curves, since std::clamp needs an
    // upper bound that is not below the lower one.
    int curve = std::clamp(c.currentTC - 1, 0, std::max(0, d.nrOfCurves - 1));
    if (!c.average) {
        c.currentTC = curve + 1;
        if (!c.currentTCEnabled)
            d.rescaleRequested = true;
    } else {
        d.rescaleRequested = true;
        c.currentTC = 0;
        curve = 0;
    }
    if (curve != d.shownCurve) {
        d.rescaleRequested = true;
        d.shownCurve = curve;
    }
    c.currentTCEnabled = !c.average;
    return curve;
}

void setCurveTexts(TimeCoursePlotData& d, int curve, bool anatomical)
{
    d.regionX1Text = QString::number(d.regionX1[curve]);
    d.regionY1Text = QString::number(d.regionY1[curve]);
    d.regionX2Text = QString::number(d.regionX2[curve]);
    // A cluster is described by three Talairach values (X1, Y1, X2), so the fourth field stays
    // blank for anatomical documents.
    d.regionY2Text = anatomical ? QString() : QString::number(d.regionY2[curve]);
    d.voxelCountText = QString::number(d.voxelCounts[curve]);
    d.regionNumberText = QString::number(d.regionIndices[curve]);
}

// Returns a copy of the values to draw. When averaging it also replaces the texts set by
// setCurveTexts(): the voxel count becomes the sum over the curves and the region fields become
// dashes.
std::vector<float> shownValues(TimeCoursePlotData& d, int curve, bool average)
{
    if (average) {
        d.averagedTimeCourse = weightedAverage(d);
        long long total = 0;
        for (int k = 0; k < std::min(d.nrOfCurves, kMaxTimeCourseCurves); ++k)
            total += d.voxelCounts[k];
        d.voxelCountText = QString::number(total);
        d.regionNumberText = d.regionX1Text = d.regionX2Text = d.regionY1Text = d.regionY2Text = QStringLiteral("-");
        return d.averagedTimeCourse;
    }
    // Curves lie one after the other in the store: with 120 time points, curve index 2 starts at
    // element 240. The caller has already checked that the store is large enough.
    const auto begin = d.timeCourses.begin() + static_cast<std::ptrdiff_t>(curve) * d.nrOfTimePoints;
    return std::vector<float>(begin, begin + d.nrOfTimePoints);
}

void drawFrameAndTicks(QPainter& p, const TimeCourseGeometry& g, const TimeCourseControls& c, int xLabelSkip, int fh)
{
    // The frame ends at the last time point or at the limit of the drawing area, whichever comes
    // first.
    const int right = std::min(g.xEnd, g.limit);
    p.drawLine(g.x0, g.H - g.B + 1, right, g.H - g.B + 1);
    p.drawLine(g.x0, g.T, right, g.T);
    const QFontMetrics fm(p.font());
    for (const TimeTick& t : timeTicks(g, c.segmentSize, c.segmentOffset, xLabelSkip)) {
        p.drawLine(t.x, g.H - g.B, t.x, g.H - g.B + g.K);
        const QString label = QString::number(t.label);
        p.drawText(t.x - fm.horizontalAdvance(label) / 2, g.H - g.B + g.K + fh, label);
    }
    p.drawLine(g.x0, g.T, g.x0, g.H - g.B);
    p.drawLine(std::min(g.xEnd + 1, g.limit), g.T, std::min(g.xEnd + 1, g.limit), g.H - g.B);
}

void drawGridOrProtocol(QPainter& p, const TimeCourseGeometry& g, const TimeCoursePlotData& d,
                        const TimeCourseControls& c)
{
    if (c.showGrid) {
        p.setPen(solidPen(QColor(150, 150, 180), 1));
        for (int x : gridLines(g, c.segmentSize, c.segmentOffset))
            p.drawLine(x, g.T, x, g.H - g.B);
    } else if (c.showProtocol) {
        for (const ProtocolCondition& cond : d.conditions) {
            const QColor color(std::clamp(cond.red, 0, 255), std::clamp(cond.green, 0, 255),
                               std::clamp(cond.blue, 0, 255));
            // Intervals are pairs of from and to; if the lists differ in length, the surplus
            // entries are ignored.
            const size_t n = std::min(cond.from.size(), cond.to.size());
            for (size_t i = 0; i < n; ++i) {
                const BandEdges e = protocolBandEdges(g, cond.from[i], cond.to[i], d.ResolutionOfTime, d.protocolTR);
                // QRect built from two corner points includes both, so equal edges still give a
                // band one pixel wide; only reversed edges are skipped.
                if (e.xb >= e.xa)
                    p.fillRect(QRect(QPoint(e.xa, g.T + 1), QPoint(e.xb, g.H - g.B)), color);
            }
        }
    }
}

// The reference curve; false when it could not be read (the caller switches it off).
bool drawReference(QPainter& p, const TimeCourseGeometry& g, TimeCoursePlotData& d, TimeCourseControls& c)
{
    std::vector<float> ref;
    // The length must match exactly, because the loop below and the later correlation index the
    // reference by the time points of the curve. On failure the old reference is cleared so that
    // it can't be used further on.
    if (!c.readReference || !c.readReference(ref, d.nrOfTimePoints) ||
        static_cast<int>(ref.size()) != d.nrOfTimePoints) {
        d.referenceTimeCourse.clear();
        return false;
    }
    d.referenceTimeCourse = ref;
    float rMin = 0.0f;
    float rMax = 0.0f;
    followRange(ref, g.first - 1, g.last - 1, rMin, rMax);
    roundReferenceRange(rMin, rMax);
    p.setPen(solidPen(rgb(d.ReferenceFuncColor), d.ReferenceFuncThick));
    bool previousDrawn = false;
    QPoint previous;
    for (int t = g.first - 1; t <= g.last - 1; ++t) {
        const int k = t - g.first + 1;
        // The offset is measured upwards from the time axis, and the full reference range fills
        // only referenceScale of the plot height: at 0.3 and 200 pixels the maximum lies 60 pixels
        // above the axis. Values a pixel or more below rMin become negative and interrupt the
        // line.
        const int off = static_cast<int>((ref[t] - rMin) / (rMax - rMin) * (g.H - g.B - g.T) * d.referenceScale);
        if (off < 0) {
            previousDrawn = false;   // a gap
            continue;
        }
        const QPoint pt(g.xOf(static_cast<float>(k)), std::clamp((g.H - g.B) - off, g.T, g.H - g.B));
        if (pt.x() >= g.limit)
            continue;
        if (previousDrawn)
            p.drawLine(previous, pt);
        else
            p.drawPoint(pt);
        previous = pt;
        previousDrawn = true;
    }
    return true;
}

void drawValueAxis(QPainter& p, const TimeCourseGeometry& g, const TimeCoursePlotData& d, int nY, float yMin,
                   float yMax, bool percent, float baseline, int fh)
{
    p.setPen(solidPen(rgb(d.TextColor), 1));
    // At least two ticks are needed, top and bottom; this also keeps the divisor nY - 1 from
    // becoming 0.
    if (nY < 3)
        nY = 2;
    const QFontMetrics fm(p.font());
    for (int i = 0; i < nY; ++i) {
        const int y = g.T + (g.H - g.T - g.B) * i / (nY - 1);
        p.drawLine(g.x0 - g.K, y, g.x0, y);
        if (i % (d.yLabelSkip + 1) != 0)
            continue;
        // Tick 0 is the top, so values fall with i. For a range of 100 to 200 and five ticks they
        // are 200, 175, 150, 125 and 100; a yLabelSkip of 1 labels 200, 150 and 100.
        const float v = yMax - i * (yMax - yMin) / (nY - 1);
        const QString label = percent && baseline != 0.0f ? percentLabel(v, baseline)
                                                          : QString::number(static_cast<int>(v));
        p.drawText(g.x0 - g.K - 7 - fm.horizontalAdvance(label), y + fh / 2, label);
    }
}

void drawCurve(QPainter& p, const TimeCourseGeometry& g, TimeCoursePlotData& d, const std::vector<float>& values,
               float yMin, float yMax)
{
    p.setPen(solidPen(rgb(d.TimeCourseColor), d.TimeCourseThick));
    // The buffer is larger than a drawing fills, so readers must go by nrOfPlottedValues and not
    // by the vector's size.
    d.plottedValues.assign(static_cast<size_t>(2) * d.nrOfTimePoints, 0.0f);
    d.nrOfPlottedValues = 0;
    const int e = d.ResolutionOfTime == 2 ? 0 : 1;
    QPoint previous(g.x0 + 1, g.valueToY(values[g.first - 1], yMin, yMax));
    d.plottedValues[d.nrOfPlottedValues++] = values[g.first - 1];
    p.drawPoint(previous);
    for (int t = g.first; t <= g.last - 1; ++t) {
        // Stored before the limit test, so the text export gets every value of the time range,
        // even those too far right to be drawn.
        d.plottedValues[d.nrOfPlottedValues++] = values[t];
        const QPoint pt(g.xOf(static_cast<float>(t - g.first + e)), g.valueToY(values[t], yMin, yMax));
        if (pt.x() < g.limit)
            p.drawLine(previous, pt);
        previous = pt;
    }
}

}  // namespace

bool drawTimeCoursePlot(QImage& image, TimeCoursePlotData& d, TimeCourseControls& c, const QFont& baseFont)
{
    QPainter p;
    if (image.isNull() || !p.begin(&image))
        return false;
    const int W = image.width();
    const int H = image.height();
    QFont font(baseFont.family());
    // The font grows with the longer image side: 565 pixels give 8 points, 1130 give 16. The lower
    // bound of 1 is needed because Qt rejects point sizes of 0 or less.
    font.setPointSize(std::max(1, static_cast<int>(std::max(W, H) / 565.0 * 8.0 + 0.5)));
    font.setWeight(QFont::Bold);
    p.setFont(font);
    const int fh = QFontMetrics(font).height();
    G_segsize = c.segmentSize;
    G_segmoffset = c.segmentOffset;
    p.fillRect(image.rect(), rgb(d.BackgroundColor));
    // Leaves before controls or plot data are touched, so a pending rescale request survives until
    // there are data to draw. The size test also protects the copy in shownValues().
    if (d.nrOfTimePoints <= 2 || static_cast<int>(d.timeCourses.size()) < d.nrOfCurves * d.nrOfTimePoints)
        return false;
    p.setPen(solidPen(rgb(d.TextColor), 1));
    int first = c.firstTime < 2 ? 1 : c.firstTime;
    int last = std::min(c.lastTime, d.nrOfTimePoints);
    const int curve = chooseShownCurve(d, c);
    p.setPen(solidPen(QColor(d.curveRed[curve], d.curveGreen[curve], d.curveBlue[curve]), 2));
    p.drawRect(3, H - 10, 8, 8);
    // Must come before shownValues(), which overwrites these texts when averaging.
    setCurveTexts(d, curve, c.anatomicalDocument);
    const std::vector<float> values = shownValues(d, curve, c.average);
    // An empty or reversed range falls back to the whole run: with 120 time points, 50 to 50
    // becomes 1 to 120. From here on 1 <= first < last <= nrOfTimePoints holds, which the indexing
    // from first - 1 to last - 1 relies on.
    if (first >= last) {
        first = 1;
        last = d.nrOfTimePoints;
    }
    c.firstTime = first;
    c.lastTime = last;
    const TimeCourseGeometry g = timeCourseGeometry(W, H, first, last);
    d.xStepPixels = g.xStep;
    p.setPen(solidPen(rgb(d.TextColor), 1));
    drawFrameAndTicks(p, g, c, d.xLabelSkip, fh);
    drawGridOrProtocol(p, g, d, c);

    float yMin = static_cast<float>(c.minValue);
    float yMax = static_cast<float>(c.maxValue);
    // Without a request the range from the controls is kept, so limits entered there stay in force
    // while the same curve is redrawn.
    if (d.rescaleRequested) {
        followRange(values, first - 1, last - 1, yMin, yMax);
        roundTimeCourseRange(yMin, yMax);
        c.minValue = static_cast<int>(yMin);
        c.maxValue = static_cast<int>(yMax);
    }
    // Runs before correlation and percent axis, which read the reference stored here. A failed
    // read also switches both of them off in the plot data, beyond this drawing.
    if (c.showRefTC && c.referenceFileOpens) {
        if (!drawReference(p, g, d, c)) {
            c.refTCEnabled = false;
            d.showCorrelation = false;
            d.percentSignalChange = false;
        }
    }
    const bool refShown = c.showRefTC && c.referenceFileOpens && c.refTCEnabled && !d.referenceTimeCourse.empty();
    if (refShown && d.showCorrelation &&
        correlationWithReference(values, d.referenceTimeCourse, d.correlationR, d.correlationP)) {
        p.setPen(solidPen(rgb(d.TimeCourseColor), 1));
        p.drawText(g.x0 + 5, fh, QString::asprintf("r = %4.2f   p = %5.3e", double(d.correlationR),
                                                    double(d.correlationP)));
    }
    int nY = g.nY;
    float baseline = 0.0f;
    if (refShown && d.percentSignalChange) {
        // Works on the range settled above and may replace it. The new limits go to the controls
        // and the matching percent limits to the plot data, where the text export uses the two
        // pairs to convert values to percent.
        const PercentAxis a = percentAxis(values, d.referenceTimeCourse, yMin, yMax, nY);
        if (!a.enabled) {
            d.percentSignalChange = false;
        } else {
            baseline = a.baseline;
            nY = a.nY;
            if (a.rangeChanged) {
                yMin = a.yMin;
                yMax = a.yMax;
                // Adding 0.5 before the cut rounds positive limits to the nearest integer: 1012.6
                // becomes 1013.
                c.minValue = static_cast<int>(yMin + 0.5f);
                c.maxValue = static_cast<int>(yMax + 0.5f);
                d.pscLowerPercent = static_cast<float>(a.down);
                d.pscUpperPercent = static_cast<float>(a.up);
            }
            if (a.hasMean) {
                const QString text = QString::asprintf("mean = %5.2f%%", double(a.meanPercent));
                p.drawText(W - 5 - QFontMetrics(font).horizontalAdvance(text), fh, text);
            }
        }
    }
    // Evaluated again because the percent axis may just have been switched off.
    const bool percent = refShown && d.percentSignalChange;
    drawValueAxis(p, g, d, nY, yMin, yMax, percent, baseline, fh);
    drawCurve(p, g, d, values, yMin, yMax);
    // Cleared only after a complete drawing; the early returns leave the request standing.
    d.rescaleRequested = false;
    return true;
}
