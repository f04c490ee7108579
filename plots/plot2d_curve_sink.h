#pragma once
// The curve sink of the GUI: every live plot of a computation is a curve plot
// window (Plot2DDlg) under the main window, shown modeless; it deletes itself
// when closed, after which writes to the plot are ignored.
//
//   Plot2DCurveSink sink;   // installed for its lifetime (the program's main)

#include "preprocessing/curve_sink.h"

#include <QPointer>

class Plot2DDlg;

// The last plot of smoothed axial-plane histograms; the volume tools draw
// their white/grey cut line into it.
inline QPointer<Plot2DDlg> g_pHistoSmoothedPlot;

class Plot2DCurveSink : public CurveSink
{
public:
    Plot2DCurveSink();
    ~Plot2DCurveSink() override;
    Plot2DCurveSink(const Plot2DCurveSink&) = delete;
    Plot2DCurveSink& operator=(const Plot2DCurveSink&) = delete;

    std::shared_ptr<CurvePlot> newCurvePlot(const CurvePlotRequest& request) override;

private:
    CurveSink* m_previous = nullptr;
};
