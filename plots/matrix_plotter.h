#pragma once
// Matrix plot widget: a matrix of numbers as coloured cells, row 0 at the top,
// coloured from a 20-entry table (ten entries for positive values, ten for
// zero and negative ones) scaled by the largest magnitude, with numbered
// column and row boundaries, optional separator lines between rows, and the
// zoom and scrolling of the curve plot widget.
//
//   auto* plot = new MatrixPlotter(dialog);
//   plot->setMatrix(design);             // fits the axes to the matrix, redraws
//   plot->setLUTFile("grey.olt");        // used at the next redraw

#include "multivariate/nr_containers.h"
#include "plots/zoom_plot_widget.h"

#include <QColor>
#include <QString>

class MatrixPlotter : public ZoomPlotWidget
{
    Q_OBJECT

public:
    explicit MatrixPlotter(QWidget* parent = nullptr);

    void setMatrix(NRmatrix<double>& values);
    void setMatrix(float** rows, int nRows, int nCols);
    void setLUTFile(const QString& name);
    void setExtraHorzLines(NRvector<int>& lines);
    void computeAbsMaxVal();
    void setNewSettingsToMatrixDims();
    void calculateMinMaxValues() {}

    void setPlotSettings(const MatrixPlotSettings& settings);
    MatrixPlotSettings getCurrentSettings() const;

    const NRmatrix<double>& values() const { return matrix; }
    double absoluteMaximum() const { return absMaxVal; }
    // Colour of table entry k.
    QColor lutColor(int k) const;

    QColor horzGridColor = Qt::white;
    QColor vertGridColor = Qt::white;
    QColor extraLineColor = Qt::white;
    bool drawExtraHorzLines = false;

protected:
    void drawContents(QPainter& painter) override;

private:
    void drawMatrix(QPainter& painter);
    void drawGrid(QPainter& painter);

    NRmatrix<double> matrix;
    NRmatrix<int> lut{20, 3};
    NRvector<int> extraHorzLines;
    double absMaxVal = 0.0;
};
