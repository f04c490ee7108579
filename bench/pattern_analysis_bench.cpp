// Searchlight maps on the default box at resolution 2 (87 x 60 x 69) with
// radius 2 and 4, and single-trial maps of 60,000 voxels x 300 volumes with
// 40 trials, on every processor the process may use. bench/compare_numpy.py times numpy/scipy beside them.
#include "multivariate/searchlight.h"
#include "multivariate/single_trial.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Times searchlight maps at two radii and single-trial maps on random data with fixed seeds. The
// data and the design are made before the timed loops, which hold just the engine call. Both
// engines get their thread count from here, never below one.
int cores()
{
    return std::max(1, platform::processorCount());
}

void searchlight(benchmark::State& state, float radius)
{
    const int nx = 87, ny = 60, nz = 69;
    // 87 x 60 x 69 = 360,180 voxels. The result goes to its own array, so the input serves each
    // iteration unchanged.
    std::vector<float> in(size_t(nx) * ny * nz), out(in.size());
    std::mt19937 gen(1);
    std::normal_distribution<float> d(0.0f, 2.0f);
    for (float& v : in)
        v = d(gen);
    for (auto _ : state) {
        searchlightMeanOfSquares(in.data(), out.data(), nx, ny, nz, radius, cores());
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_SearchlightR2(benchmark::State& state)
{
    searchlight(state, 2.0f);
}
void BM_SearchlightR4(benchmark::State& state)
{
    searchlight(state, 4.0f);
}

void BM_SingleTrialMaps(benchmark::State& state)
{
    const int voxels = 60000, volumes = 300, trials = 40;
    // 18,000,000 samples, 36 MB.
    std::vector<std::int16_t> data(size_t(voxels) * volumes);
    std::mt19937 gen(2);
    std::uniform_int_distribution<int> d(900, 1100);
    for (auto& v : data)
        v = static_cast<std::int16_t>(d(gen));
    std::vector<float> hrf = {0.0f, 0.1f, 0.3f, 0.35f, 0.2f, 0.05f};
    SingleTrialDesign design;
    prepareSingleTrialDesign(singleTrialPredictor(volumes, 5, 3, hrf), 5, 15, design);
    SingleTrialRun run{design, SingleTrialKind::TValues, 100.0f, {}};
    // Onsets run 6, 13, 20 and so on to 6 + 39 x 7 = 279, which leaves 21 volumes after the last
    // one.
    for (int t = 0; t < trials; ++t)
        run.onsets.push_back(6 + t * 7);
    // Holds a bare pointer into data, which must therefore outlive the loop.
    TimeCourseSource source{data.data(), {}, 0, volumes, voxels};
    std::vector<std::vector<float>> maps;
    int estimated = 0;
    QString why;
    for (auto _ : state) {
        computeSingleTrialMaps(run, source, cores(), maps, estimated, why);
        benchmark::DoNotOptimize(maps.data());
    }
}

} // namespace

// Wall time, as the work is spread over several threads.
BENCHMARK(BM_SearchlightR2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchlightR4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SingleTrialMaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
