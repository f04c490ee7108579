/*
 * Draws a matrix as coloured cells with a grid, tick labels and a frame. Setting a matrix stores
 * the values, finds the largest magnitude and then resets the axes to the matrix size. Drawing
 * reads that stored magnitude to pick a table colour for each cell, so it has to match the matrix
 * at all times. The cells are painted first and the grid, separator lines and frame go over them.
 */
#include "plots/matrix_plotter.h"

#include "app/shell_globals.h"
#include "foundation/path_helpers.h"
#include "maps/overlay_lut.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QString lutPath(const QString& name)
{
    return combinePathAndFileName(PathToCerebrix, QStringLiteral("MapLUTs/") + name);
}

}  // namespace

MatrixPlotter::MatrixPlotter(QWidget* parent) : ZoomPlotWidget(parent)
{
    setPlotSettings(MatrixPlotSettings());
    absMaxVal = 0.0;
    // The colour table comes from the file when it is there, otherwise from the built-in values,
    // so a plot has colours even without the MapLUTs folder.
    const QString file = lutPath(QStringLiteral("jet_posneg2.olt"));
    if (QFile::exists(file)) {
        loadOverlayLUTIntoMat(file, lut.data());
    } else {
        const auto builtIn = builtInMatrixLut();
        std::copy(builtIn.begin(), builtIn.end(), lut.data());
    }
}

void MatrixPlotter::setMatrix(NRmatrix<double>& values)
{
    matrix = values;
    // The magnitude is taken before the axes are set, since the new axes bring a redraw that
    // already scales colours by it.
    computeAbsMaxVal();
    setNewSettingsToMatrixDims();
}

// Each value is converted to double and stored, so the caller's rows are needed only during the
// call. They must hold at least nRows pointers to nCols values.
void MatrixPlotter::setMatrix(float** rows, int nRows, int nCols)
{
    matrix.resize(nRows, nCols);
    for (int i = 0; i < matrix.nrows(); ++i)
        for (int j = 0; j < matrix.ncols(); ++j)
            matrix[i][j] = rows[i][j];
    computeAbsMaxVal();
    setNewSettingsToMatrixDims();
}

void MatrixPlotter::setLUTFile(const QString& name)
{
    const QString file = lutPath(name);
    // An unknown name leaves the current colours in place.
    if (!QFile::exists(file))
        return;
    lut.resize(20, 3);
    loadOverlayLUTIntoMat(file, lut.data());
}

void MatrixPlotter::setExtraHorzLines(NRvector<int>& lines)
{
    extraHorzLines = lines;
    drawExtraHorzLines = true;
}

void MatrixPlotter::computeAbsMaxVal()
{
    absMaxVal = 0.0;
    // The product is formed in 64 bits, so a large matrix cannot overflow int.
    const long long n = 1LL * matrix.nrows() * matrix.ncols();
    // A NaN compares false inside std::max and leaves the maximum as it was.
    for (long long k = 0; k < n; ++k)
        absMaxVal = std::max(absMaxVal, std::abs(matrix.data()[k]));
}

void MatrixPlotter::setNewSettingsToMatrixDims()
{
    const int r = matrix.nrows();
    const int c = matrix.ncols();
    MatrixPlotSettings s;
    s.minX = 0;
    // The axes count cell boundaries, not cells: 8 columns run from 0 to 8, so column 0 lies
    // between 0 and 1.
    s.maxX = c;
    s.minY = 0;
    s.maxY = r;
    s.numXTicks = matrixTickCount(c);
    s.numYTicks = matrixTickCount(r);
    s.dataMinX = 0;
    s.dataMaxX = c;
    s.dataMinY = 0;
    s.dataMaxY = r;
    setPlotSettings(s);
}

void MatrixPlotter::setPlotSettings(const MatrixPlotSettings& settings)
{
    resetZoomStack(settings);
}

MatrixPlotSettings MatrixPlotter::getCurrentSettings() const
{
    MatrixPlotSettings s;
    // Only the axis part is taken from the current zoom state; whatever else the settings hold
    // keeps its default.
    static_cast<AxisSettings&>(s) = currentAxis();
    return s;
}

QColor MatrixPlotter::lutColor(int k) const
{
    // Table entries outside 0 to 255 are clamped, as QColor would turn invalid. The index k itself
    // is not checked and must lie in 0 to 19.
    return QColor(std::clamp(lut[k][0], 0, 255), std::clamp(lut[k][1], 0, 255), std::clamp(lut[k][2], 0, 255));
}

void MatrixPlotter::drawContents(QPainter& painter)
{
    drawMatrix(painter);
    drawGrid(painter);
}

void MatrixPlotter::drawMatrix(QPainter& painter)
{
    const QRect rect = plotRect();
    const int rows = matrix.nrows();
    const int cols = matrix.ncols();
    // An all-zero matrix has no magnitude to scale by, so it gets no cells, only the grid and
    // frame.
    if (absMaxVal == 0.0 || !rect.isValid() || rows == 0 || cols == 0)
        return;
    painter.setClipRect(rect.adjusted(+1, +1, -1, -1));
    // The cell size stays fractional so that the cells fill the area exactly: 100 pixels over 8
    // columns give 12.5 each.
    const double cellWidth = (rect.right() - rect.left() + 1) / static_cast<double>(cols);
    const double cellHeight = (rect.bottom() - rect.top() + 1) / static_cast<double>(rows);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const QColor color = lutColor(matrixLutIndex(matrix[i][j], absMaxVal));
            // The outline has the fill colour, which hides seams between cells at fractional
            // positions.
            painter.setPen(color);
            painter.setBrush(color);
            painter.drawRect(QRectF(rect.left() + j * cellWidth, rect.top() + i * cellHeight, cellWidth, cellHeight));
        }
    }
}

void MatrixPlotter::drawGrid(QPainter& painter)
{
    const QRect rect = plotRect();
    if (!rect.isValid())
        return;
    const AxisSettings& s = currentAxis();
    // The cell drawing leaves a clip inside the frame; without lifting it the tick labels outside
    // would be cut off.
    painter.setClipping(false);
    QFont font = painter.font();
    font.setFamily(QStringLiteral("Verdana"));
    font.setPointSize(10);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferQuality | QFont::PreferAntialias));
    painter.setFont(font);
    const QPen light = palette().light().color();
    // One line more than there are ticks, as both ends are drawn. The check for a positive count
    // also guards the divisions below.
    for (int i = 0; i <= s.numXTicks && s.numXTicks > 0; ++i) {
        // Multiplying before dividing keeps the rounding small: width 99, 4 ticks and i = 2 give
        // 49, while dividing first would give 48.
        const int x = rect.left() + ((rect.right() - rect.left()) * i) / s.numXTicks;
        const double label = s.minX + (i * s.spanX() / s.numXTicks);
        if (showVerticalGrid) {
            painter.setPen(vertGridColor);
            painter.drawLine(x, rect.top(), x, rect.bottom());
            painter.setPen(light);
            painter.drawLine(x, rect.bottom(), x, rect.bottom() + 5);
        }
        painter.setPen(Qt::white);
        painter.drawText(x - 50, rect.bottom() + 5, 100, 25, Qt::AlignHCenter | Qt::AlignTop, tickLabelText(label));
    }
    for (int j = 0; j <= s.numYTicks && s.numYTicks > 0; ++j) {
        const int y = rect.bottom() - ((rect.bottom() - rect.top()) * j) / s.numYTicks;
        // Row labels grow downwards: minY at the top.
        const double label = s.minY + ((s.numYTicks - j) * s.spanY() / s.numYTicks);
        if (showHorizontalGrid) {
            painter.setPen(horzGridColor);
            painter.drawLine(rect.left(), y, rect.right(), y);
            painter.setPen(light);
            painter.drawLine(rect.left() - 5, y, rect.left(), y);
        }
        painter.setPen(Qt::white);
        painter.drawText(rect.left() - leftMargin, y - 10, leftMargin - 5, 20, Qt::AlignRight | Qt::AlignVCenter,
                         tickLabelText(label));
    }
    const int rows = matrix.nrows();
    if (drawExtraHorzLines && rows > 0) {
        painter.setPen(extraLineColor);
        for (int k = 0; k < extraHorzLines.size(); ++k) {
            const int n = extraHorzLines[k];
            // A separator sits below the first n rows, so n equal to the row count falls on the
            // bottom edge and larger ones are skipped.
            if (n > rows)
                continue;
            // With 10 rows over 200 pixels, n = 3 lies 60 pixels below the top.
            const int y = rect.top() + (n * (rect.bottom() - rect.top())) / rows;
            painter.drawLine(rect.left(), y, rect.right(), y);
        }
    }
    // The frame comes last so that grid and separator lines do not cover it.
    painter.setPen(Qt::white);
    painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
}
