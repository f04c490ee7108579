/*
 * Turns a run of n time points into pixel positions, paints axes, protocol bands, grid and marks
 * into an image, and maps a mouse press back to a segment of time points. Painting computes one
 * geometry and passes it to each drawing step, so all layers share the same scale and left edge.
 * The press works out its scale on its own, so a change to the layout has to be made in both
 * places. Nothing is kept between calls.
 */
#include "protocols/protocol_plot.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

ProtocolPlotGeometry protocolPlotGeometry(int w, int h, int n)
{
    ProtocolPlotGeometry g;
    g.width = w;
    g.height = h;
    g.n = n;
    // Margins grow with the width alone: at 565 pixels the bottom is 30, the top 15 and the tick
    // 5.
    const double f = double(w) / 565.0;
    g.bottom = int(30.0 * f + 0.5);
    g.top = int(15.0 * f + 0.5);
    g.tick = int(5.0 * f + 0.5);
    // Without time points the scale would divide by zero; scale, x0 and xr stay 0.
    if (n < 1)
        return g;
    g.scale = float(w - g.tick) / float(n);
    // The scale fills the width, so the rest is normally about 0 and the margin falls back to 10.
    // Width 565 with 100 points gives scale 5.6, x0 5 and xr 565.
    const int rest = (w - g.tick) - int(float(n) * g.scale + 0.5f);
    const int left = rest >= 11 ? rest : 10;
    g.x0 = left / 2;
    g.xr = g.x0 + int(float(n) * g.scale + 0.5f);
    return g;
}

namespace {

QColor colourOf(const std::array<int, 3>& c)
{
    // QColor treats parts outside 0 to 255 as an invalid colour, hence the clamping.
    return QColor(std::clamp(c[0], 0, 255), std::clamp(c[1], 0, 255), std::clamp(c[2], 0, 255));
}

void drawAxes(QPainter& p, const ProtocolPlotGeometry& g, const ProtocolPlotInput& in, int base)
{
    QPen pen(colourOf(in.protocol->textColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(pen);
    const int h = g.height, b = g.bottom, t = g.top;
    const int right = std::min(g.xr, g.limit());
    p.drawLine(g.x0, h - b + 1, right, h - b + 1);
    p.drawLine(g.x0, t, right, t);
    const int size = std::max(in.segmentSize, 1);
    const QFontMetrics metrics(p.font());
    int k = 0;
    // Each second segment start gets a tick and a label. With size 10, offset 0 and base 1 the
    // labels read 1, 21, 41. A size below 1 was raised to 1, or the loop would not end.
    for (int tp = in.segmentOffset; tp <= g.n; tp += size, ++k) {
        const int x = g.x(tp);
        if (k % 2 != 0 || x >= g.limit())
            continue;
        p.drawLine(x, h - b, x, h - b + g.tick);
        const QString label = QString::number(base + tp);
        p.drawText(x - metrics.horizontalAdvance(label) / 2, h - b + g.tick + metrics.height(), label);
    }
    p.drawLine(g.x0, t, g.x0, h - b);
    const int xe = std::min(g.xr + 1, g.limit());
    p.drawLine(xe, t, xe, h - b);
}

void drawBands(QPainter& p, const ProtocolPlotGeometry& g, const ProtocolWorkingCopy& c, int base)
{
    const bool ms = c.resolutionOfTime == 2;
    if (ms && c.tr < 1)
        return;   // no time axis for milliseconds without a TR
    // Bands stay right of the axis line and left of the limit.
    const int high = std::min(g.x0 + int(double(g.n - base + 1) * g.scale + 0.5), g.limit());
    const int low = g.x0 + 1;
    for (const ProtocolCondition& cond : c.conditions) {
        const QColor colour(std::clamp(cond.red, 0, 255), std::clamp(cond.green, 0, 255),
                            std::clamp(cond.blue, 0, 255));
        for (size_t i = 0; i < cond.from.size() && i < cond.to.size(); ++i) {
            int x1 = 0, x2 = 0;
            if (ms) {
                // Milliseconds become time points through the TR: 4000 ms at TR 2000 is point 2,
                // which at scale 5.6 and x0 5 gives x = 5 + int(11.7) = 16.
                x1 = g.x0 + int(double(cond.from[i]) * g.scale / c.tr + 0.5);
                x2 = g.x0 + int(double(cond.to[i]) * g.scale / c.tr + 0.5);
            } else {
                x1 = g.x(cond.from[i] - base);
                // Both ends of a volume interval belong to it, so the band runs to the end of the
                // last volume: 11 to 20 spans x 61 to 117 at scale 5.6.
                x2 = g.x(cond.to[i] - base + 1);
            }
            // An interval wholly outside the range collapses to a band one pixel wide at the edge.
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires.
            x1 = std::clamp(x1, low, std::max(low, high));
            x2 = std::clamp(x2, low, std::max(low, high));
            const QRect band = QRect(QPoint(std::min(x1, x2), g.top + 1), QPoint(std::max(x1, x2), g.height - g.bottom));
            // An interval that ends before it starts is painted with a pattern instead of a solid
            // fill.
            p.fillRect(band, x2 < x1 ? QBrush(colour, Qt::Dense5Pattern) : QBrush(colour));
        }
    }
}

void drawGrid(QPainter& p, const ProtocolPlotGeometry& g, const ProtocolPlotInput& in)
{
    p.setPen(QPen(QColor(150, 150, 180), 1));
    for (int tp = in.segmentOffset; tp < g.n; tp += std::max(in.segmentSize, 1))
        if (tp != 0)
            p.drawLine(g.x(tp), g.top, g.x(tp), g.height - g.bottom);
}

void drawMarks(QPainter& p, const ProtocolPlotGeometry& g, const ProtocolPlotInput& in)
{
    if (int(in.marks.size()) != g.n)
        return;
    p.setPen(QPen(colourOf(in.protocol->timeCourseColor), std::max(in.protocol->timeCourseThick, 1)));
    const int span = g.height - g.bottom - g.top;
    const int h = std::max(int(g.scale / 2.0f + 0.5f), 1);
    bool broken = true;
    QPoint last;
    for (int i = 0; i < g.n; ++i) {
        // A mark is a fraction of the plot height: 0.5 of a span of 100 is 50 pixels above the
        // axis. An unmarked -1 turns negative and breaks the line.
        const int v = int(float(span) * in.marks[size_t(i)]);
        if (v < 0) {
            broken = true;
            continue;
        }
        const int y = std::clamp(g.height - g.bottom - v, g.top, g.height - g.bottom);
        const int x = g.x(i) + 1;
        if (x >= g.limit())
            continue;
        // The first mark after a gap is a short level stroke; later ones are joined to the end of
        // the previous stroke.
        if (broken) {
            p.drawLine(std::max(x - h, g.x0), y, x + h, y);
            broken = false;
        } else {
            p.drawLine(last, QPoint(x + h, y));
        }
        last = QPoint(x + h, y);
    }
}

}   // namespace

void drawProtocolPlot(QImage& image, const ProtocolPlotInput& in)
{
    if (image.isNull() || !in.protocol)
        return;
    const int w = image.width(), h = image.height();
    image.fill(colourOf(in.protocol->backgroundColor));
    if (in.nrOfTimePoints < 1)
        return;
    const ProtocolPlotGeometry g = protocolPlotGeometry(w, h, in.nrOfTimePoints);
    QPainter p(&image);
    QFont font(in.fontFamily);
    font.setPointSize(std::max(int(double(std::max(w, h)) / 565.0 * 8.0 + 0.5), 1));
    font.setBold(true);
    // The font must be set before the axes are drawn, since they measure their labels with it.
    // Each later layer paints over the earlier ones.
    p.setFont(font);
    const int base = in.protocol->resolutionOfTime == 2 ? 0 : 1;
    drawAxes(p, g, in, base);
    if (in.showProtocol)
        drawBands(p, g, *in.protocol, base);
    if (in.showGrid)
        drawGrid(p, g, in);
    drawMarks(p, g, in);
}

bool protocolPlotPress(int w, int h, int n, int x, int y, int segmentSize, int segmentOffset, bool protocolShown,
                       const ProtocolWorkingCopy& protocol, int& first, int& last)
{
    if (x < 0 || x > w || y < 0 || y > h || n < 1 || segmentSize < 1)
        return false;
    const int m = int(double(w) / 450.0 * 2.5 + 2.5);
    // For width 565 and 100 points this gives m 5, scale 5.6 and left edge 5, the same as the
    // drawn plot.
    const double s = std::max(double(w - m) / double(n), 1.0);
    const int rest = (w - m) - int(double(n) * s + 0.5);
    const int left = rest >= 11 ? rest : 10;
    const double d = double(x - left / 2);
    if (protocolShown) {
        const int t = int(d / s + 0.5);
        const bool ms = protocol.resolutionOfTime == 2;
        // Milliseconds without a TR are not drawn as bands, so they block no press either.
        if (!ms || protocol.tr >= 1)
            for (const ProtocolCondition& c : protocol.conditions)
                for (size_t i = 0; i < c.from.size() && i < c.to.size(); ++i) {
                    const int from = ms ? int(double(c.from[i]) / protocol.tr + 0.5) : c.from[i];
                    const int to = ms ? int(double(c.to[i]) / protocol.tr + 0.5) : c.to[i];
                    if (from <= t && t <= to)
                        return false;
                }
    }
    const int size = segmentSize, offset = segmentOffset;
    if (offset > 0) {
        // A positive offset makes a shorter first segment. With size 10, offset 5 and scale 5.6, x
        // = 100 gives u = 123 / 56, k = 2 and segment 16 to 25; k = 0 gives -4 to 5, cut to 1 to
        // 5.
        const double u = (d + double(size - offset) * s) / (double(size) * s);
        const int k = int(std::trunc(u));
        first = size * k + offset - size + 1;
        last = size * k + offset;
    } else {
        const double u = d / (double(size) * s);
        const int k = int(std::trunc(u));
        first = size * k + 1;
        last = size * (k + 1);
    }
    first = std::max(first, 1);
    last = std::min(last, n);
    // A press beyond the last time point leaves first above last after the cut and marks nothing.
    return first <= last;
}
