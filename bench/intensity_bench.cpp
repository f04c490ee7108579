// Intensity tools on a 256^3 byte volume: the Gaussian mode (FWHM 2) and the
// sigma filter (FWHM 2, threshold 30) on every processor the process may use
// (pinned with taskset to 1 and to 4 processors they give the 4-thread gain),
// and the smoothed cube histograms of the brain peeling (edge 20).

#include "anatomy/filters/intensity_smoothing.h"
#include "anatomy/segmentation/intensity_histograms.h"
#include "platform/platform.h"
#include "preprocessing/worker_pool.h"

#include "bench/bench_volume.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kN = 256;

// The same formula as bench/compare_intensity.py.
const std::vector<unsigned char>& volume()
{
    static const std::vector<unsigned char> v = makeBenchVolume(kN, [](int x, int y, int z, double r) {
        return (unsigned char)(r < 90.0 ? 100 + (x * 7 + y * 3 + z) % 60 : 5 + (x + y + z) % 20);
    });
    return v;
}

// The processors this process may use (taskset narrows them).
int cores()
{
    return std::max(1, platform::processorCount());
}

void BM_GaussianModeAllCores(benchmark::State& state)
{
    std::vector<unsigned char> v;
    WorkerPool pool(cores());
    for (auto _ : state) {
        v = volume();
        const VolumeU8 view{v.data(), kN, kN, kN};
        smoothBoxGaussian(view, 2, VoxelBox::whole(view), &pool);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_GaussianModeAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SigmaFilterAllCores(benchmark::State& state)
{
    std::vector<unsigned char> v;
    for (auto _ : state) {
        v = volume();
        const VolumeU8 view{v.data(), kN, kN, kN};
        SigmaFilterRun run{view, 2, 30.0f, VoxelBox::whole(view), cores(), nullptr};
        sigmaFilterBox(run);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_SigmaFilterAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CubeHistograms(benchmark::State& state)
{
    const VolumeU8 view{const_cast<unsigned char*>(volume().data()), kN, kN, kN};
    for (auto _ : state) {
        int nx = 0, ny = 0, nz = 0;
        std::vector<int> set = cubeHistograms(view, 20, nx, ny, nz);
        benchmark::DoNotOptimize(set.data());
    }
}
BENCHMARK(BM_CubeHistograms)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
