/*
 * Hands out plots through one process-wide sink pointer, and falls back to a plot in memory when
 * no sink is installed or the sink returns null. A RecordingCurveSink puts itself in place when
 * constructed and restores the earlier sink when destroyed, so nested ones must end in reverse
 * order.
 */
#include "preprocessing/curve_sink.h"

#include <algorithm>

namespace {

CurveSink* s_sink = nullptr;

} // namespace

CurveSink* installCurveSink(CurveSink* sink)
{
    CurveSink* previous = s_sink;
    s_sink = sink;
    return previous;
}

std::shared_ptr<CurvePlot> newCurvePlot(const CurvePlotRequest& request)
{
    if (s_sink) {
        if (std::shared_ptr<CurvePlot> plot = s_sink->newCurvePlot(request))
            return plot;
    }
    return std::make_shared<MemoryCurvePlot>(request);
}

// A negative point count is taken as 0: the curves exist but are empty, so writes are ignored and
// reads give 0.
MemoryCurvePlot::MemoryCurvePlot(const CurvePlotRequest& r)
    : request(r), values(r.curves.size(), std::vector<float>(size_t(std::max(0, r.points)), 0.0f))
{
}

void MemoryCurvePlot::setValue(int curve, int point, float value)
{
    if (curve >= 0 && size_t(curve) < values.size() && point >= 0 && size_t(point) < values[size_t(curve)].size())
        values[size_t(curve)][size_t(point)] = value;
}

float MemoryCurvePlot::value(int curve, int point) const
{
    if (curve >= 0 && size_t(curve) < values.size() && point >= 0 && size_t(point) < values[size_t(curve)].size())
        return values[size_t(curve)][size_t(point)];
    return 0.0f;
}

RecordingCurveSink::RecordingCurveSink() : m_previous(installCurveSink(this)) {}

RecordingCurveSink::~RecordingCurveSink()
{
    installCurveSink(m_previous);
}

std::shared_ptr<CurvePlot> RecordingCurveSink::newCurvePlot(const CurvePlotRequest& request)
{
    auto plot = std::make_shared<MemoryCurvePlot>(request);
    plots.push_back(plot);
    return plot;
}
