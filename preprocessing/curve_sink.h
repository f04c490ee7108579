#pragma once
// Live curve plots of long computations (mean intensity, motion parameters).
// The engine asks the installed CurveSink for a plot with named, coloured
// curves of a fixed length, sets points while it works and asks for a
// repaint. The GUI installs a sink that shows each plot in a curve plot
// window; without one, plots are kept in memory (tests read them back).
// A plot outlives its creator's interest: when its window is closed, writes
// are ignored.
//
//   CurvePlotRequest r{"3D Motion Correction Parameters", n, {{"Translation X", 255, 50, 50}}};
//   std::shared_ptr<CurvePlot> plot = newCurvePlot(r);
//   plot->setValue(0, v, tx);
//   plot->refresh();

#include <QString>

#include <memory>
#include <vector>

struct CurveSpec {
    QString name;
    int r = 255;
    int g = 255;
    int b = 255;
    int width = 2;   // line width in pixels
};

struct CurvePlotRequest {
    QString title;
    int points = 0;                 // per curve, all values 0 at the start
    std::vector<CurveSpec> curves;
    int width = 800;                // window size
    int height = 300;
    int xAxisSepSteps = 25;
    // Histogram-style plots: the title repeated as heading, an x-axis label,
    // and a place at the workspace's bottom-left corner (or beside it).
    QString xAxisLabel;
    enum class Placement { Default, BottomLeft, BesideBottomLeft };
    Placement placement = Placement::Default;
    // The plot the volume tools draw their white/grey cut line into.
    bool smoothedHistogramPlot = false;
};

class CurvePlot
{
public:
    virtual ~CurvePlot() = default;
    // Out-of-range indices are ignored (read as 0).
    virtual void setValue(int curve, int point, float value) = 0;
    virtual float value(int curve, int point) const = 0;
    // Repaints after a series of setValue calls.
    virtual void refresh() = 0;
    // Closes the plot's window (nothing when it is already gone).
    virtual void close() {}
};

class CurveSink
{
public:
    virtual ~CurveSink() = default;
    // Null when the plot cannot be made.
    virtual std::shared_ptr<CurvePlot> newCurvePlot(const CurvePlotRequest& request) = 0;
};

// Installs the sink and returns the previous one (not owned); null restores
// the in-memory default.
CurveSink* installCurveSink(CurveSink* sink);
// A plot through the installed sink; falls back to an in-memory plot.
std::shared_ptr<CurvePlot> newCurvePlot(const CurvePlotRequest& request);

// The in-memory plot: values per curve.
class MemoryCurvePlot : public CurvePlot
{
public:
    explicit MemoryCurvePlot(const CurvePlotRequest& request);
    void setValue(int curve, int point, float value) override;
    float value(int curve, int point) const override;
    void refresh() override { ++refreshCount; }
    void close() override { closed = true; }

    CurvePlotRequest request;
    std::vector<std::vector<float>> values;
    int refreshCount = 0;
    bool closed = false;
};

// A sink that keeps every plot it made; installs itself for its lifetime.
class RecordingCurveSink : public CurveSink
{
public:
    RecordingCurveSink();
    ~RecordingCurveSink() override;
    RecordingCurveSink(const RecordingCurveSink&) = delete;
    RecordingCurveSink& operator=(const RecordingCurveSink&) = delete;
    std::shared_ptr<CurvePlot> newCurvePlot(const CurvePlotRequest& request) override;

    std::vector<std::shared_ptr<MemoryCurvePlot>> plots;

private:
    CurveSink* m_previous = nullptr;
};
