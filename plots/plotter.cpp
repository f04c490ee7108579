/*
 * Stores curves and their styles in two maps under the same integer ids and paints them over a
 * labelled grid. The curve and style setters change a map and then call refreshPixmap().
 * drawContents() paints the grid first and the curves on top, both reading the range from
 * currentAxis() and the area from plotRect(). Data and style of an id are independent, so either
 * may be set first.
 */
#include "plots/plotter.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

// Changes a copy, so attributes of base that are not set here, such as italics, carry over.
QFont verdanaBold(const QFont& base, int pointSize)
{
    QFont f = base;
    f.setFamily(QStringLiteral("Verdana"));
    f.setPointSize(pointSize);
    f.setWeight(QFont::Bold);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferQuality | QFont::PreferAntialias));
    return f;
}

}  // namespace

Plotter::Plotter(QWidget* parent) : ZoomPlotWidget(parent)
{
    setPlotSettings(PlotSettings());
}

void Plotter::setPlotSettings(const PlotSettings& settings)
{
    resetZoomStack(settings);
}

// Returns a copy of the current level; changing it does not affect the widget. Only the
// AxisSettings part is assigned, which is complete because PlotSettings adds no fields.
PlotSettings Plotter::getCurrentSettings() const
{
    PlotSettings s;
    static_cast<AxisSettings&>(s) = currentAxis();
    return s;
}

void Plotter::setCurveData(int id, const CurvePoints& data)
{
    curveMap[id] = data;
    refreshPixmap();
}

// Drops the style together with the data, so an id used again later starts from the default style.
void Plotter::clearCurve(int id)
{
    curveMap.erase(id);
    curveSettingsMap.erase(id);
    refreshPixmap();
}

void Plotter::setCurveSettings(int id, CurveSettings& settings)
{
    curveSettingsMap[id] = settings;
    refreshPixmap();
}

// operator[] creates a default style for an unknown id, so a colour can be set before the curve
// has data. The other single-property setters work the same way.
void Plotter::setCurveColor(int id, QColor& color)
{
    curveSettingsMap[id].color = color;
    refreshPixmap();
}

void Plotter::setCurveLineThickness(int id, int thickness)
{
    curveSettingsMap[id].lineThickness = thickness;
    refreshPixmap();
}

void Plotter::setCurveDiskRadius(int id, int radius)
{
    curveSettingsMap[id].diskRadius = radius;
    refreshPixmap();
}

void Plotter::setCurveDrawLine(int id, bool draw)
{
    curveSettingsMap[id].drawLine = draw;
    refreshPixmap();
}

void Plotter::setCurveDrawDisk(int id, int draw)
{
    curveSettingsMap[id].drawDisk = draw != 0;
    refreshPixmap();
}

// Overwrites the range and data extents of the current level in place. Unlike the setters above,
// it makes no refreshPixmap() call of its own.
void Plotter::calculateMinMaxValues()
{
    fitSettingsToCurves(currentAxis(), curveMap);
}

void Plotter::drawContents(QPainter& painter)
{
    drawGrid(painter);
    drawCurves(painter);
}

void Plotter::drawGrid(QPainter& painter)
{
    const QRect rect = plotRect();
    if (!rect.isValid())
        return;
    const AxisSettings& s = currentAxis();
    const QPen dark = palette().dark().color().lighter(150);
    const QPen light = palette().light().color();
    painter.setFont(verdanaBold(painter.font(), 10));
    // n intervals need n + 1 lines, hence <=. The test for a positive count also guards the
    // divisions in the body.
    for (int i = 0; i <= s.numXTicks && s.numXTicks > 0; ++i) {
        const int x = rect.left() + ((rect.right() - rect.left()) * i) / s.numXTicks;
        const double label = s.minX + (i * s.spanX() / s.numXTicks);
        if (showVerticalGrid) {
            painter.setPen(dark);
            painter.drawLine(x, rect.top(), x, rect.bottom());
            painter.setPen(light);
            painter.drawLine(x, rect.bottom(), x, rect.bottom() + 5);
        }
        // The box is 100 pixels wide and starts 50 to the left of x, which centres the label under
        // its line. Labels are drawn even when the grid lines are off.
        painter.drawText(x - 50, rect.bottom() + 5, 100, 25, Qt::AlignHCenter | Qt::AlignTop, tickLabelText(label));
    }
    for (int j = 0; j <= s.numYTicks && s.numYTicks > 0; ++j) {
        const int y = rect.bottom() - ((rect.bottom() - rect.top()) * j) / s.numYTicks;
        const double label = s.minY + (j * s.spanY() / s.numYTicks);
        if (showHorizontalGrid) {
            painter.setPen(dark);
            painter.drawLine(rect.left(), y, rect.right(), y);
            painter.setPen(light);
            painter.drawLine(rect.left() - 5, y, rect.left(), y);
        }
        painter.drawText(rect.left() - leftMargin, y - 10, leftMargin - 5, 20, Qt::AlignRight | Qt::AlignVCenter,
                         tickLabelText(label));
    }
    // Without this the frame would be filled with the painter's brush and could cover the grid.
    // The rectangle shrinks by one because drawRect() puts its outline one pixel beyond the width
    // and height.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

void Plotter::drawCurves(QPainter& painter)
{
    const QRect rect = plotRect();
    if (!rect.isValid())
        return;
    const AxisSettings& s = currentAxis();
    // Keeps curves off the frame when points lie outside the shown range. The clip is not lifted,
    // so it also applies to the correlation labels below.
    painter.setClipRect(rect.adjusted(+1, +1, -1, -1));
    for (const auto& [id, points] : curveMap) {
        // The lookup inserts the missing style, so painting can add entries to curveStyles(); this
        // is why the function cannot be const.
        const CurveSettings& style = curveSettingsMap[id];  // absent ids get default settings
        QPolygonF polyline(static_cast<qsizetype>(points.size()));
        for (size_t k = 0; k < points.size(); ++k) {
            // Linear mapping in doubles: with pixels 60 to 160 and a range of 0 .. 10, x = 2.5
            // lands at 85. The y formula subtracts from the bottom because pixel rows count
            // downwards.
            const double x = rect.left() + (points[k].x() - s.minX) * (rect.right() - rect.left()) / s.spanX();
            const double y = rect.bottom() - (points[k].y() - s.minY) * (rect.bottom() - rect.top()) / s.spanY();
            polyline[static_cast<qsizetype>(k)] = QPointF(x, y);
        }
        painter.setPen(QPen(style.color, style.lineThickness, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(style.color);
        if (style.drawLine)
            painter.drawPolyline(polyline);
        if (style.drawDisk) {
            const int r = style.diskRadius;
            // An odd diameter centres the disk on its point: radius 3 gives 7 pixels, starting 3
            // before the point. Non-finite points are skipped below because their cast to int
            // would be undefined.
            const int d = static_cast<int>(2 * r + 1);
            for (const QPointF& p : polyline)
                if (std::isfinite(p.x()) && std::isfinite(p.y()))
                    painter.drawEllipse(static_cast<int>(p.x() - r), static_cast<int>(p.y() - r), d, d);
        }
    }
    // The first value alone decides whether all four rows appear; its initial 1001 keeps them
    // hidden.
    if (corrValues[0] < 1000.0f) {
        painter.setFont(verdanaBold(painter.font(), 11));
        for (int i = 0; i < 4; ++i) {
            const int y = 30 + 15 * i;
            painter.setPen(corrColors[i]);
            painter.drawText(30, y, 100, 25, Qt::AlignHCenter | Qt::AlignTop,
                             QStringLiteral("r = %1").arg(static_cast<double>(corrValues[i]), 0, 'f', 2));
            painter.drawText(width() - 60, y, 30, 25, Qt::AlignHCenter | Qt::AlignTop,
                             QStringLiteral("%1").arg(corrLabels[i]));
        }
    }
}
