/*
 * Turns raw value ranges into axis ranges with round ends and picks colours for matrix cells.
 * Zooming and fitting both compute an unrounded range first and then pass it through adjust(),
 * which treats x and y independently through adjustAxis(). Scrolling skips that rounding because
 * it moves by existing tick steps. The matrix functions are pure and share no state with the axis
 * records.
 */
#include "plots/plot_settings.h"

#include <algorithm>
#include <cmath>

void AxisSettings::adjustAxis(double& min, double& max, int& numTicks)
{
    // An empty, reversed or non-finite range has no step: widen a single value
    // by 1 on both sides, fall back to 0 .. 10 otherwise.
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min)) {
        if (std::isfinite(min) && min == max) {
            min -= 1.0;
            max += 1.0;
        } else {
            min = 0.0;
            max = 10.0;
        }
    }
    // The step is the largest of 1, 2 or 5 times a power of ten that fits a quarter of the span.
    // For 0 .. 10 the quarter is 2.5, so the step becomes 2 and numTicks 5.
    const double grossStep = (max - min) * 0.25;
    double step = std::pow(10.0, std::floor(std::log10(grossStep)));
    if (5.0 * step < grossStep)
        step *= 5.0;
    else if (2.0 * step < grossStep)
        step *= 2.0;
    // Counted before min and max are overwritten: dividing rounded ends again could land just
    // beside a whole number and add a tick.
    numTicks = static_cast<int>(std::ceil(max / step) - std::floor(min / step));
    if (numTicks < 4)
        numTicks = 4;
    min = std::floor(min / step) * step;
    max = std::ceil(max / step) * step;
}

void AxisSettings::adjust()
{
    adjustAxis(minX, maxX, numXTicks);
    adjustAxis(minY, maxY, numYTicks);
}

void AxisSettings::scroll(int dx, int dy)
{
    // A record without intervals (an empty matrix) has no step to move by.
    if (numXTicks > 0) {
        // For 0 .. 10 with 5 intervals, dx = 1 gives 2 .. 12; the tick count stays valid.
        const double stepX = spanX() / numXTicks;
        minX += dx * stepX;
        maxX += dx * stepX;
    }
    if (numYTicks > 0) {
        const double stepY = spanY() / numYTicks;
        minY += dy * stepY;
        maxY += dy * stepY;
    }
}

QRect plotRectangle(int width, int height, int leftMargin, int rightMargin, int topMargin, int bottomMargin)
{
    return QRect(leftMargin, topMargin, width - leftMargin - rightMargin, height - topMargin - bottomMargin);
}

AxisSettings zoomedSettings(const AxisSettings& prev, const QRect& band, const QRect& plotRect)
{
    AxisSettings s;
    const double dx = prev.spanX() / plotRect.width();
    const double dy = prev.spanY() / plotRect.height();
    s.minX = prev.minX + dx * (band.left() - plotRect.left());
    s.maxX = prev.minX + dx * (band.right() - plotRect.left());
    // Pixel y grows downwards, so the band's bottom edge gives the lower value and its top edge
    // the upper one.
    s.minY = prev.maxY - dy * (band.bottom() - plotRect.top());
    s.maxY = prev.maxY - dy * (band.top() - plotRect.top());
    s.adjust();
    return s;
}

void fitSettingsToCurves(AxisSettings& s, const CurveMap& curves)
{
    double minX = 1000000.0, maxX = -1000000.0, minY = 1000000.0, maxY = -1000000.0;
    for (const auto& [id, points] : curves) {
        for (const QPointF& p : points) {
            // The running extreme must stay the first argument: a NaN coordinate then compares
            // false and is skipped.
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    s.dataMinX = minX;
    s.dataMaxX = maxX;
    s.dataMinY = minY;
    s.dataMaxY = maxY;
    s.minX = minX - 1.5;
    s.maxX = maxX + 1.5;
    s.minY = minY - 1.5;
    s.maxY = maxY + 1.5;
    // With no points the range is still reversed here, so adjust() falls back to 0 .. 10.
    s.adjust();
}

QString tickLabelText(double value)
{
    return QString::number(value, 'g', 6);
}

int matrixTickCount(int n)
{
    if (n <= 20)
        return n;
    return n % 2 == 0 ? 2 : 1;
}

int matrixLutIndex(double v, double m)
{
    const double r = v / m;
    // Catches 0 / 0 before the casts, since converting NaN to int is undefined.
    if (std::isnan(r))
        return 10;
    // A ratio of 0.5 gives trunc(4.5) = 4, and -0.5 gives 14 below. The cap comes before the cast,
    // so ratios beyond 1, even infinite ones, stay inside the table.
    if (r > 0)
        return static_cast<int>(std::min(std::trunc(9.0 * r), 9.0));
    return 10 + static_cast<int>(std::min(std::trunc(-9.0 * r), 9.0));
}

std::array<int, 60> builtInMatrixLut()
{
    std::array<int, 60> lut{};
    // At k = 9 the green value reaches 255: entry 9 is (255, 255, 0) and entry 19 is (0, 255, 75).
    for (int k = 0; k < 10; ++k) {
        lut[3 * k] = 255;
        lut[3 * k + 1] = 75 + 20 * k;
        lut[3 * k + 2] = 0;
        lut[3 * (10 + k)] = 0;
        lut[3 * (10 + k) + 1] = 75 + 20 * k;
        lut[3 * (10 + k) + 2] = 255 - 20 * k;
    }
    return lut;
}
