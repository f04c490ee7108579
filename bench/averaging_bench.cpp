// Event-related averaging: 4 curves of 200 events over 20 runs of 300
// volumes (19 points, time sampling in seconds, condition-per-file
// baseline), and the expected responses of 10 conditions of a millisecond
// protocol (TR 2000, 19 points). bench/compare_averaging.py runs both beside
// numpy doing the same work.

#include "protocols/avg_setup.h"
#include "protocols/event_averaging.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kRuns = 20;
constexpr int kVolumes = 300;
constexpr int kCurves = 4;
constexpr int kEventsPerRun = 10;   // per curve: 200 events over 20 runs

// The curves name a run by its position in runs (eventGroupFileIndex), so both have to be built in
// the same run order.
struct AveragingInput {
    AVGDefinition def;
    std::vector<AveragingRun> runs;
};

// The fixed seed gives the same noise on each start, which keeps timings comparable between
// program runs.
AveragingInput averagingInput()
{
    AveragingInput in;
    std::mt19937 gen(7);
    std::normal_distribution<float> noise(100.0f, 2.0f);
    for (int r = 0; r < kRuns; ++r) {
        AveragingRun run;
        // Even runs get 2000 and odd ones 2500, so one average has to combine runs of different
        // TR.
        run.TR = r % 2 ? 2500.0f : 2000.0f;
        for (int v = 0; v < kVolumes; ++v)
            run.values.push_back(noise(gen));
        in.runs.push_back(std::move(run));
    }
    AVGDefinition& d = in.def;
    d.fileVersion = 4;
    d.protocolTimeResolution = 1;
    d.resolutionOfDataPoints = -2;
    d.baselineMode = 2;
    d.averageBaselineFrom = -2;
    d.averageBaselineTo = 0;
    d.variationBarsStdErr = true;
    for (int c = 0; c < kCurves; ++c) {
        AVGCurve curve;
        curve.curveName = QStringLiteral("C%1").arg(c);
        curve.nrOfTimePoints = 19;
        for (int r = 0; r < kRuns; ++r) {
            curve.eventGroupFileIndex.push_back(r);
            curve.eventGroupFileName << QStringLiteral("/runs/r%1.vtc").arg(r);
            // Taken before this run's events are appended, so it is the index of the run's first
            // event: run 3 starts at 30.
            curve.eventGroupFirstEvent.push_back(int(curve.eventPoints.size()));
            // Events lie 28 volumes apart and each curve is shifted by 6. The last one, e = 9 of
            // curve 3, is at 5 + 252 + 18 = 275, still within the 300 volumes.
            for (int e = 0; e < kEventsPerRun; ++e)
                curve.eventPoints.push_back(5 + e * 28 + c * 6);
        }
        curve.nrOfConditionEvents = int(curve.eventPoints.size());
        curve.nrOfEventGroups = kRuns;
        setAvgDisplayIntervals(curve, 2, 2, 16, {192, 192, 192}, {192, 192, 192});
        d.curves.push_back(curve);
    }
    d.nrOfCurves = kCurves;
    return in;
}

void BM_AverageEvents(benchmark::State& state)
{
    // Input is built ahead of the loop and stays out of the measured time; one iteration averages
    // all four curves.
    AveragingInput in = averagingInput();
    AveragingResult r;
    QString why;
    for (auto _ : state) {
        if (!averageEventCurves(in.def, in.runs, r, why))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(r.values.data());
    }
}
BENCHMARK(BM_AverageEvents)->Unit(benchmark::kMillisecond);

void BM_ExpectedResponsesMs(benchmark::State& state)
{
    const std::array<float, 7> hrf{6, 16, 1, 1, 6, 0, 32};
    for (auto _ : state) {
        // One iteration covers ten conditions, so the reported time is for the ten together,
        // including the allocation of each x.
        for (int c = 0; c < 10; ++c) {
            std::vector<float> x(19, 0.0f);
            // The block starts at point 2 and is 1 + c % 4 points long: c = 0 sets point 2, c = 3
            // sets points 2 to 5, c = 4 is back to one point.
            for (int i = 2; i < 2 + 1 + c % 4; ++i)
                x[std::size_t(i)] = 1.0f;
            applyHRF(x, 2, 2000.0f, hrf, 0.5f);
            benchmark::DoNotOptimize(x.data());
        }
    }
}
BENCHMARK(BM_ExpectedResponsesMs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
