// An offscreen redraw of the design editor's plot: 20 predictors at 1,000
// time points shown together on a 1200 x 400 canvas.
#include "glm/dialogs/editor_plot.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_EditorRedraw_20x1000(benchmark::State& state)
{
    std::vector<std::vector<float>> courses(20, std::vector<float>(1000));
    // Square waves, 20 points at 0 and 20 at 0.8 in turn, with neighbouring curves in opposite
    // phase: curve 0 is 0 for t 0 to 19 and 0.8 for 20 to 39, curve 1 the reverse.
    for (size_t p = 0; p < courses.size(); ++p)
        for (size_t t = 0; t < 1000; ++t)
            courses[p][t] = float((t / 20 + p) % 2) * 0.8f;
    std::vector<ProtocolCondition> conditions(2);
    conditions[0].from = {1, 101};
    conditions[0].to = {50, 150};
    conditions[0].nrOfIntervals = 2;
    EditorPlotInput in;
    in.nrOfTimePoints = 1000;
    in.conditions = &conditions;
    in.useProtocol = true;
    // Each curve is handed over as a bare pointer, so courses must stay alive and unresized for as
    // long as in is drawn.
    for (const std::vector<float>& c : courses)
        in.curves.push_back({c.data(), Qt::white});
    QImage image(1200, 400, QImage::Format_RGB32);
    for (auto _ : state)
        drawEditorPlot(image, in);
}
BENCHMARK(BM_EditorRedraw_20x1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
