/*
 * Opens a curve plot window for each plot a computation asks for and hands back a small object to
 * write values through. The window owns the curve values, and the returned object only watches it,
 * so the user may close the window while the computation still runs. Creating the sink installs
 * it, and destroying it puts the earlier sink back.
 */
#include "plots/plot2d_curve_sink.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "plots/plot2d_dlg.h"

#include <QMdiArea>
#include <QPointer>

namespace {

// Checks the window and both indices on each access: writes that do not fit are dropped and such
// reads give 0.
class Plot2DCurvePlot : public CurvePlot
{
public:
    explicit Plot2DCurvePlot(Plot2DDlg* window) : m_window(window) {}

    void setValue(int curve, int point, float value) override
    {
        if (!m_window || curve < 0 || size_t(curve) >= m_window->curveValues.size())
            return;
        std::vector<float>& values = m_window->curveValues[size_t(curve)];
        if (point >= 0 && size_t(point) < values.size())
            values[size_t(point)] = value;
    }

    float value(int curve, int point) const override
    {
        if (!m_window || curve < 0 || size_t(curve) >= m_window->curveValues.size())
            return 0.0f;
        const std::vector<float>& values = m_window->curveValues[size_t(curve)];
        return point >= 0 && size_t(point) < values.size() ? values[size_t(point)] : 0.0f;
    }

    void refresh() override
    {
        // Only asks for a repaint, so new values show once the event loop runs.
        if (m_window)
            m_window->update();
    }

    void close() override
    {
        if (m_window)
            m_window->close();
    }

private:
    // Turns null when the window is deleted, which is what the checks above rely on.
    QPointer<Plot2DDlg> m_window;
};

} // namespace

// The earlier sink is kept for the destructor, so nested sinks must be destroyed in reverse order
// of their creation.
Plot2DCurveSink::Plot2DCurveSink() : m_previous(installCurveSink(this)) {}

Plot2DCurveSink::~Plot2DCurveSink()
{
    installCurveSink(m_previous);
}

std::shared_ptr<CurvePlot> Plot2DCurveSink::newCurvePlot(const CurvePlotRequest& request)
{
    auto* window = new Plot2DDlg(static_cast<QWidget*>(cxznMainWnd()));
    // Curves past the limit of 101 get no place in the window; later writes to them fail the index
    // check and are ignored.
    const int curves = std::min(int(request.curves.size()), int(kMaxPlotCurves));
    const int points = std::max(0, request.points);
    window->NrOfCurves = curves;
    window->totalNrOfDataPoints = curves * points;
    // All points exist from the start with value 0, because setValue overwrites but never appends.
    window->curveValues.assign(size_t(curves), std::vector<float>(size_t(points), 0.0f));
    window->curveErrors.assign(size_t(curves), std::vector<float>(size_t(points), 0.0f));
    for (int c = 0; c < curves; ++c) {
        const CurveSpec& spec = request.curves[size_t(c)];
        window->NrOfCurveDataPoints[size_t(c)] = points;
        window->TimeCourseColorR[size_t(c)] = spec.r;
        window->TimeCourseColorG[size_t(c)] = spec.g;
        window->TimeCourseColorB[size_t(c)] = spec.b;
        window->TimeCourseThick[size_t(c)] = spec.width;
    }
    window->overPlotMode = true;
    window->horizontalPlotMode = false;
    window->showSegmentationInfos = false;
    window->xAxisSepSteps = request.xAxisSepSteps;
    window->plotWindowTitle = request.title;
    // init needs the curve count and window title set above. It also resets the names to "Curve:
    // 1" and so on, so the requested names must follow it.
    window->init();
    for (int c = 0; c < curves && c < window->curveNames.size(); ++c)
        window->curveNames[c] = request.curves[size_t(c)].name;
    if (!request.xAxisLabel.isEmpty()) {
        window->title = request.title;
        window->showTitle = true;
        window->titleFontSize = 10.0f;
        window->xAxisLabel = request.xAxisLabel;
        window->showXAxisLabel = true;
        window->generalFontSize = 9.0f;
        window->axesFontSize = 8.0f;
    }
    // The size comes before the placement, which computes the position from the frame's height and
    // width.
    window->resize(request.width, request.height);
    if (request.placement != CurvePlotRequest::Placement::Default && cxznMainWnd() && cxznMainWnd()->workspace()) {
        // The frame's bottom on the workspace's bottom; beside: one frame width to the right.
        QWidget* area = cxznMainWnd()->workspace();
        const QPoint bottomLeft = area->mapToGlobal(QPoint(0, area->height()));
        const QRect frame = window->frameGeometry();
        const int x = bottomLeft.x() +
                      (request.placement == CurvePlotRequest::Placement::BesideBottomLeft ? frame.width() : 0);
        // With the workspace's bottom at 900 and a frame 300 high, the top goes to 600.
        window->move(x, bottomLeft.y() - frame.height());
    }
    if (request.smoothedHistogramPlot)
        g_pHistoSmoothedPlot = window;
    window->show();
    // The window is not owned by the returned object; it deletes itself on closing.
    return std::make_shared<Plot2DCurvePlot>(window);
}
