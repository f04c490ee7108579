#pragma once

// The protocol editor's time-course plot: the run's time axis in segments,
// the protocol as coloured bands and the marked time points. A left press
// marks the segment under it; "Add To PRT" hands the marks to the editor.
// Geometry and drawing are the functions of protocols/protocol_plot.h.
//
//   auto* plot = new ProtocolTimeCoursePlotDlg(editor);
//   plot->protocolDlg = editor;
//   plot->initVars();
//   plot->show();

#include "ui_protocol_time_course_plot_dlg.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class RenderArea;
class StimulationProtocolDlg;

class ProtocolTimeCoursePlotDlg : public QDialog, public Ui::ProtocolTimeCoursePlotDlg
{
    Q_OBJECT

public:
    explicit ProtocolTimeCoursePlotDlg(QWidget* parent = nullptr);
    ~ProtocolTimeCoursePlotDlg() override;

    RenderArea* canvas = nullptr;
    QPointer<StimulationProtocolDlg> protocolDlg;
    int nrOfTimePoints = 0;
    std::vector<float> timePointMarks;   // -1 unmarked, 0.5 marked

    void initVars();
    void checkTurnProtocolOn();
    void drawProtocolTimeCourse(bool unused = false);

public slots:
    void clearPlot();
    void clickedShowGrid();
    void clickedShowProtocol();

protected slots:
    void init();
    void destroy();
    void sentToProtocol();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
