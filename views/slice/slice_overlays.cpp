/*
 * Paints crosses, labels, slice numbers, tile frames and region outlines straight onto a picture
 * that is already scaled. The functions for anatomical layouts derive their scale from the target
 * width through overlayScale and place things by the slice geometry, while those for slice mosaics
 * work from rows, columns and the slice resolution. Slice numbers and region rectangles share one
 * wrapping rule for finding a slice's tile, so a change to one must be made in the other. Nothing
 * is kept between calls, and what is painted later covers what was painted before.
 */
#include "views/slice/slice_overlays.h"

#include "plots/time_course_plot_data.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

// The size is cut to a whole number and kept at 1 or more, because Qt accepts only point sizes
// above 0: 0.8 would become 0.
QFont overlayFont(float pointSize)
{
    QFont font(QGuiApplication::font().family());
    font.setPointSize(std::max(1, int(pointSize)));
    font.setWeight(QFont::Bold);
    return font;
}

// Bounds of a tile in target pixels.
QRect tileBounds(const SliceLayout& l, float s, int column, int row)
{
    const int side = tileSide(l);
    const int ox = l.single == SinglePlane::None ? column * side : 0;
    const int oy = l.single == SinglePlane::None ? row * side : 0;
    const int x0 = roundPixel(float(ox) * s), y0 = roundPixel(float(oy) * s);
    // The last pixel of the tile is scaled, not the first of the next, so both corners belong to
    // the tile: side 256, scale 2 and column 1 give 512 to 1022.
    const int x1 = roundPixel(float(ox + side - 1) * s), y1 = roundPixel(float(oy + side - 1) * s);
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

}  // namespace

// Only the width counts, so the target must keep the proportions of the picture. With N = 256 the
// two-column picture is 512 wide and a target of 1024 gives 2. An empty layout gives 1, which
// avoids a division by zero.
float overlayScale(const SliceLayout& l, int targetWidth)
{
    const QSize picture = pictureSize(l);
    return picture.width() > 0 ? float(targetWidth) / float(picture.width()) : 1.0f;
}

void drawCross(QImage& target, QPoint c, QRect b, int length, int gap, int thickness, QColor pen)
{
    QPainter painter(&target);
    painter.setPen(QPen(pen, thickness, Qt::SolidLine, Qt::FlatCap));
    const int x0 = b.left(), x1 = b.right(), y0 = b.top(), y1 = b.bottom();
    // Both ends of an arm are held at the bounds, so a long arm stops at its own tile instead of
    // running into the next. With the centre at 100, gap 10 and length 50, the left arm runs from
    // 51 to 90 and the right one from 110 to 150.
    painter.drawLine(std::max(c.x() - length + 1, x0), c.y(), std::max(c.x() - gap, x0), c.y());
    painter.drawLine(std::min(c.x() + gap, x1), c.y(), std::min(c.x() + length, x1), c.y());
    painter.drawLine(c.x(), std::max(c.y() - length + 1, y0), c.x(), std::max(c.y() - gap, y0));
    painter.drawLine(c.x(), std::min(c.y() + gap, y1), c.x(), std::min(c.y() + length, y1));
    // The centre square grows with the arms: thickness 3 gives t = 1, so the box starts one pixel
    // left of and above the centre. It is drawn last and has its own one-pixel outline in the pen
    // colour.
    const int t = thickness / 2;
    painter.setPen(QPen(pen, 1));
    painter.setBrush(QColor(255, 32, 64));
    painter.drawRect(c.x() - t, c.y() - t, 2 * t + 1, 2 * t + 1);
}

void drawOrthoCross(QImage& target, const SliceLayout& l, const VoxelPoint& cross, const VoxelPoint& second,
                    const CrossStyle& style)
{
    const int n = largestDimension(l);
    if (n <= 0 || target.isNull())
        return;
    const float s = overlayScale(l, target.width());
    // The arm length is in voxels and must follow the twofold enlargement of a single plane,
    // whereas gap and thickness stay in screen pixels. Positions below still use s, because
    // picturePointOfVoxel works in picture pixels, where the enlargement is already included.
    const float sc = l.single == SinglePlane::None ? s : 2.0f * s;
    const int length = roundPixel(float(style.length) * sc);
    const QColor white(255, 255, 255), green(64, 220, 64);
    auto draw = [&](int column, int row, const VoxelPoint& p, QColor colour) {
        const QPointF q = picturePointOfVoxel(l, column, row, p);
        const QPoint centre(roundPixel(float(q.x()) * s), roundPixel(float(q.y()) * s));
        drawCross(target, centre, tileBounds(l, s, column, row), length, style.gap, style.thickness, colour);
    };
    // A single plane fills the picture as tile (0, 0). The fourth view is no plane and gets no
    // cross.
    if (l.single != SinglePlane::None) {
        if (l.single != SinglePlane::Fourth)
            draw(0, 0, cross, white);
        return;
    }
    const int columns = l.twoRowLayout ? 3 : 2;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < columns; ++column) {
            if (tileContent(l, column, row) == TileContent::Rendering || tileContent(l, column, row) == TileContent::Nothing)
                continue;
            // In the two-row layout the lower row shows the second volume, so it has its own point
            // and gets a cross only on request. In the other layouts row 1 holds the transversal
            // plane and falls through to the normal cross.
            if (row == 1 && l.twoRowLayout) {
                if (style.lowerRowCopy)
                    draw(column, 1, second, green);
                continue;
            }
            draw(column, row, cross, white);
        }
}

void drawPlaneLabels(QImage& target, const SliceLayout& l, bool radiological, bool legendSide)
{
    const int n = largestDimension(l);
    if (n <= 0 || target.isNull())
        return;
    const bool single = l.single != SinglePlane::None;
    // Screen pixels per voxel of the planes shown: doubled for a single plane.
    const float s = overlayScale(l, target.width()) * (single ? 2.0f : 1.0f);
    const float N = float(n);
    QPainter painter(&target);
    painter.setFont(overlayFont(8.0f * s));
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    const QFontMetrics fm(painter.font());
    // drawText takes the baseline, not the top of the text. Adding about a third of the height to
    // a middle position therefore centres a letter vertically by eye.
    const float h = float(fm.height());
    const QString first = radiological ? QStringLiteral("R") : QStringLiteral("L");
    const QString second = radiological ? QStringLiteral("L") : QStringLiteral("R");
    auto w = [&](const QString& t) { return float(fm.horizontalAdvance(t)); };
    auto text = [&](float x, float y, const QString& t) { painter.drawText(roundPixel(x), roundPixel(y), t); };
    const float top = 2.0f * s + 1.3f * h;   // baseline of names at a plane's upper edge

    const bool sagAlone = l.single == SinglePlane::Sagittal;
    const bool corAlone = l.single == SinglePlane::Coronal;
    const bool traAlone = l.single == SinglePlane::Transversal;
    if (!single || sagAlone) {
        const QString sag = QStringLiteral("SAG"), a = QStringLiteral("A"), p = QStringLiteral("P");
        text(s * N / 2.0f - w(sag) / 2.0f, top, sag);
        text(5.0f * s, h / 3.0f + N * s / 2.0f, a);
        // Beside other planes the sagittal plane is the leftmost one, so its right letter is clear
        // of the legend and is left out only when the plane stands alone.
        if (!(legendSide && sagAlone))
            text((N - 5.0f) * s - w(p), h / 3.0f + N * s / 2.0f, p);
    }
    if (!single || corAlone) {
        const QString cor = QStringLiteral("COR");
        text((corAlone ? N / 2.0f : 1.5f * N) * s - w(cor) / 2.0f, top, cor);
        const float y = N * s / 2.0f + h / 3.0f;
        text(corAlone ? 5.0f * s : (N + 5.0f) * s, y, first);
        if (!legendSide)
            text(((corAlone ? N : 2.0f * N) - 5.0f) * s - w(second), y, second);
    }
    if (!single || traAlone) {
        const QString tra = QStringLiteral("TRA");
        // Lower or right edge of the plane in voxels: the tile ends at N when alone and at 2N in
        // the second row or column.
        const float M = traAlone ? N : 2.0f * N;
        if (l.twoRowLayout && !single) {
            text(2.5f * N * s - w(tra) / 2.0f, top, tra);
            const float y = N * s / 2.0f + h / 3.0f;
            text((2.0f * N + 5.0f) * s, y, first);
            if (!legendSide)
                text((3.0f * N - 5.0f) * s - w(second), y, second);
        } else if (!l.arrangement2) {
            // x across, z upward: the first side at the lower edge.
            const float c = traAlone ? N / 2.0f : 1.5f * N;
            // The upper and lower edges hold the orientation letters here, so the name goes to the
            // left edge at mid height.
            text(5.0f * s, c * s + h / 3.0f, tra);
            text(N * s / 2.0f - w(first) / 2.0f, (M - 5.0f) * s, first);
            text(N * s / 2.0f - w(second) / 2.0f, traAlone ? top : (N + 2.0f) * s + 1.3f * h, second);
        } else {
            if (traAlone)
                text(N * s / 2.0f - w(tra) / 2.0f, top, tra);
            else
                text(1.5f * N * s - w(tra) / 2.0f, (N + 2.0f) * s + 1.3f * h, tra);
            const float c = traAlone ? N / 2.0f : 1.5f * N;
            text(traAlone ? 5.0f * s : (N + 5.0f) * s, c * s + h / 3.0f, first);
            // In the grid this plane lies in the lower row, where its letter stays. Only when it
            // is alone can the legend take that place.
            if (!(legendSide && traAlone))
                text((M - 5.0f) * s - w(second), c * s + h / 3.0f, second);
        }
    }
}

void drawSliceNumbers(QImage& target, int sliceCount, int firstDisplaySlice, int rows, int columns, int resolutionX,
                      int resolutionY)
{
    if (target.isNull() || columns <= 0 || rows <= 0 || resolutionX <= 0 || resolutionY <= 0)
        return;
    const float s = float(target.width()) / float(columns * std::max(resolutionX, resolutionY));
    QPainter painter(&target);
    painter.setFont(overlayFont(6.0f * s));
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    const int fontHeight = QFontMetrics(painter.font()).height();
    for (int i = 0; i < sliceCount; ++i) {
        // The first displayed slice takes tile 0 and the slices before it wrap to the end: with 20
        // slices and a first slice of 5, index 5 lands on tile 0 and index 0 on tile 15. A start
        // too large for one wrap leaves k negative, and the slice is skipped.
        int k = i - firstDisplaySlice;
        if (k < 0)
            k += sliceCount;
        if (k < 0)
            continue;
        const int row = k / columns, column = k % columns;
        // Must go on rather than stop: after a wrap, later slices can have lower tiles than this
        // one.
        if (row >= rows)
            continue;
        // The font height is added because y is the baseline, which puts the number inside the
        // tile below its upper edge. Numbers are shown from 1.
        painter.drawText(int(float(column * resolutionX + 4) * s + 0.5f),
                         int(float(row * resolutionY + 1) * s + float(fontHeight) + 0.5f), QString::number(i + 1));
    }
}

void drawImageBorders(QImage& target, int rows, int columns)
{
    if (target.isNull() || rows <= 0 || columns <= 0)
        return;
    // Whole-number tile sizes: pixels left over by the division stay at the right and lower edge.
    const int th = target.height() / rows, tw = target.width() / columns;
    const QColor a(223, 223, 223), b(192, 192, 192), c(128, 128, 128), d(255, 255, 255), e(0, 0, 0);
    QPainter painter(&target);
    auto hline = [&](int y, const QColor& col) {
        painter.setPen(QPen(col, 1));
        painter.drawLine(0, y, target.width() - 1, y);
    };
    auto vline = [&](int x, const QColor& col) {
        painter.setPen(QPen(col, 1));
        painter.drawLine(x, 0, x, target.height() - 1);
    };
    auto point = [&](int x, int y, const QColor& col) {
        painter.setPen(QPen(col, 1));
        painter.drawPoint(x, y);
    };
    // Six lines from two pixels before a tile boundary to three after it: a boundary at 100 covers
    // 98 to 103.
    const QColor bevel[6] = {a, d, b, b, c, e};
    for (int i = 1; i < rows; ++i)
        for (int k = 0; k < 6; ++k)
            hline(i * th - 2 + k, bevel[k]);
    for (int j = 1; j < columns; ++j)
        for (int k = 0; k < 6; ++k)
            vline(j * tw - 2 + k, bevel[k]);
    // The vertical bevels were painted over the horizontal ones. These points put the colours of
    // the horizontal bevel back where the two cross, so the frames join; they must come after both
    // loops and match the bevel table.
    for (int i = 1; i < rows; ++i)
        for (int j = 1; j < columns; ++j) {
            const int x = j * tw, y = i * th;
            point(x - 2, y - 1, d);
            point(x - 2, y, b);
            point(x - 2, y + 1, b);
            point(x - 1, y, b);
            point(x - 1, y + 1, b);
            point(x - 2, y + 2, c);
            point(x + 2, y, b);
            point(x + 2, y + 1, b);
            point(x + 3, y, b);
            point(x + 3, y + 1, b);
            point(x + 2, y - 1, d);
            point(x + 3, y - 1, d);
            point(x + 3, y - 2, a);
            point(x + 3, y + 2, c);
        }
}

// Here regionIndices is read as a slice number counted from 1, whereas regionOutlineColours reads
// the same field as a region index from 0. The curve count is capped at kMaxTimeCourseCurves
// before the per-curve fields are indexed.
std::vector<RegionRectangle> regionRectanglesOf(const std::vector<const TimeCoursePlotData*>& windows)
{
    std::vector<RegionRectangle> out;
    for (const TimeCoursePlotData* w : windows) {
        if (w == nullptr)
            continue;
        for (int k = 0; k < std::min(w->nrOfCurves, kMaxTimeCourseCurves); ++k)
            out.push_back({w->regionIndices[k], w->regionX1[k], w->regionX2[k], w->regionY1[k], w->regionY2[k],
                           QColor(w->curveRed[k], w->curveGreen[k], w->curveBlue[k])});
    }
    return out;
}

void drawRegionRectangles(QImage& target, const std::vector<RegionRectangle>& rects, int sliceCount,
                          int firstDisplaySlice, int rows, int columns, int resolutionX, int resolutionY)
{
    if (target.isNull() || rects.empty() || rows <= 0 || columns <= 0 || resolutionX <= 0 || resolutionY <= 0)
        return;
    const double fx = double(target.width()) / (double(resolutionX) * columns);
    const double fy = double(target.height()) / (double(resolutionY) * rows);
    const auto R = [](double v) { return int(v + 0.5); };
    QPainter painter(&target);
    for (const RegionRectangle& r : rects) {
        // The slice counts from 1 and tiles from 0: slice 1 with a first slice of 5 gives -5,
        // which wraps to tile 15 of 20.
        int t = (r.slice - 1) - firstDisplaySlice;
        if (t < 0)
            t += sliceCount;   // the tile of the slice, as the mosaic and its numbers place it
        if (t < 0)
            continue;
        const int row = t / columns;
        const int column = t % columns;
        if (row >= rows)
            continue;
        painter.setPen(QPen(r.colour, 2, Qt::SolidLine));
        // Box edges also count from 1, so 1 is taken off before the tile offset is added. Left
        // edge 5 in column 2, with 64 pixels a slice and fx = 2, gives (4 + 128) * 2 = 264.
        const QPoint a(R((r.left - 1 + column * resolutionX) * fx), R((r.top - 1 + row * resolutionY) * fy));
        const QPoint b(R((r.right - 1 + column * resolutionX) * fx), R((r.bottom - 1 + row * resolutionY) * fy));
        painter.drawRect(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());   // outline through both corners
    }
}

std::vector<QRgb> regionOutlineColours(int regionCount, const std::vector<const TimeCoursePlotData*>& windows)
{
    std::vector<QRgb> colours(size_t(std::max(0, regionCount)), qRgb(255, 255, 255));
    // A separate mark is needed because a curve may itself be white, so the colour cannot tell
    // whether a region has been claimed.
    std::vector<bool> taken(colours.size(), false);
    for (const TimeCoursePlotData* w : windows) {
        if (w == nullptr)
            continue;
        for (int k = 0; k < std::min(w->nrOfCurves, kMaxTimeCourseCurves); ++k) {
            const int r = w->regionIndices[k];
            // The range is tested before taken is indexed, and the first curve wins: if a red
            // curve and then a blue one show region 3, it stays red.
            if (r < 0 || r >= regionCount || taken[size_t(r)])
                continue;
            taken[size_t(r)] = true;
            colours[size_t(r)] = qRgb(w->curveRed[k], w->curveGreen[k], w->curveBlue[k]);
        }
    }
    return colours;
}
