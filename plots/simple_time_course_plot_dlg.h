#pragma once
// The simple time-course plot window: one curve as a polyline over volume
// numbers, segment ticks, a rounded value axis and, on request, the
// intervals of a PRT protocol as coloured bands. The opener sizes it, fills
// it and shows it; it learns of the window's end through
// TimeCoursePlotDestroyed().
//
//   auto* w = new SimpleTimeCoursePlotDlg(parent);
//   w->setNrOfTimePoints(1, n);
//   for (int t = 0; t < n; ++t) w->setTCValue(0, t, values[t]);
//   w->loadStimulationProtocol(prtFile);
//   w->show();

#include "protocols/protocol_state.h"
#include "ui_simple_time_course_plot_dlg.h"

#include <QDialog>

#include <array>
#include <vector>

class RenderArea;

class SimpleTimeCoursePlotDlg : public QDialog, public Ui::SimpleTimeCoursePlotDlg
{
    Q_OBJECT

public:
    explicit SimpleTimeCoursePlotDlg(QWidget* parent = nullptr);
    ~SimpleTimeCoursePlotDlg() override;

    void setNrOfTimePoints(int nrOfCurves, int nrOfTimePoints);
    void setTCValue(int curve, int timePoint, float value);
    float getTCValue(int curve, int timePoint) const;
    // Reads a PRT file; the protocol held changes only when the whole file was read.
    bool loadStimulationProtocol(const QString& fileName);
    void deleteProtocol();
    void drawTimeCourse(bool onlyIfResized);

    RenderArea* canvas = nullptr;
    int nrOfTimePoints = 0;
    int nrOfCurves = 0;
    std::vector<float> tcValues;
    float xStep = 0.0f;
    int xLabelSkip = 1;
    int yLabelSkip = 1;
    int timeCourseThick = 2;
    std::array<int, 3> timeCourseColor{255, 255, 30};
    int referenceFuncThick = 2;
    std::array<int, 3> referenceFuncColor{30, 200, 30};
    std::array<int, 3> backgroundColor{0, 0, 0};
    std::array<int, 3> textColor{255, 255, 255};
    QString experimentName;
    int protocolVersion = 0;
    int nrOfConditions = 0;
    std::vector<ProtocolCondition> conditions;
    int TR = 3000;
    int resolutionOfTime = 1;

signals:
    void TimeCoursePlotDestroyed();

public slots:
    void init();
    void clearPlot();
    void destroy();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
