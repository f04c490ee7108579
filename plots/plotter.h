#pragma once
// Curve plot widget: any number of curves of (x, y) points under integer ids,
// each with its own style, over a labelled axis grid, with rubber-band zoom,
// zoom steps and scrolling. The picture is kept in the public image `pixmap`.
//
//   auto* plot = new Plotter(dialog);
//   plot->setCurveData(0, points);
//   plot->setCurveColor(0, red);
//   plot->calculateMinMaxValues();   // fits the current level to the data

#include "plots/zoom_plot_widget.h"

#include <QColor>
#include <QString>

#include <array>
#include <map>

class Plotter : public ZoomPlotWidget
{
    Q_OBJECT

public:
    explicit Plotter(QWidget* parent = nullptr);

    void setPlotSettings(const PlotSettings& settings);
    PlotSettings getCurrentSettings() const;

    void setCurveData(int id, const CurvePoints& data);
    void clearCurve(int id);
    void setCurveSettings(int id, CurveSettings& settings);
    void setCurveColor(int id, QColor& color);
    void setCurveLineThickness(int id, int thickness);
    void setCurveDiskRadius(int id, int radius);
    void setCurveDrawLine(int id, bool draw);
    void setCurveDrawDisk(int id, int draw);
    void calculateMinMaxValues();

    const CurveMap& curves() const { return curveMap; }
    const std::map<int, CurveSettings>& curveStyles() const { return curveSettingsMap; }

    // Correlation labels; shown only when the first value is below 1000.
    std::array<float, 4> corrValues{1001.0f, 1001.0f, 1001.0f, 1001.0f};
    std::array<QColor, 4> corrColors{Qt::white, Qt::white, Qt::white, Qt::white};
    std::array<QString, 4> corrLabels;

protected:
    void drawContents(QPainter& painter) override;

private:
    void drawGrid(QPainter& painter);
    void drawCurves(QPainter& painter);

    CurveMap curveMap;
    std::map<int, CurveSettings> curveSettingsMap;
};
