// Segmentation primitives on a 256^3 byte volume: the largest component,
// ball dilation and erosion on every core (radius 1 and 2) and hole filling.
// bench/compare_segmentation.py sets them beside scipy.ndimage.

#include "anatomy/segmentation/morphology.h"
#include "anatomy/segmentation/thinning.h"
#include "preprocessing/worker_pool.h"

#include "bench/bench_volume.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int kN = 256;

// A ball of 240 pierced by a lattice of one-voxel holes, specks of 240 outside,
// intensities elsewhere (the same formula as the comparison script).
const std::vector<unsigned char>& volume()
{
    static const std::vector<unsigned char> v = makeBenchVolume(kN, [](int x, int y, int z, double r) {
        if ((r < 90.0 && (x * 7 + y * 3 + z * 5) % 23 != 0) || (x * 13 + y * 7 + z * 3) % 97 == 0)
            return (unsigned char)240;
        return (unsigned char)(5 + (x + y + z) % 50);
    });
    return v;
}

WorkerPool& pool()
{
    static WorkerPool p(int(std::max(1u, std::thread::hardware_concurrency())));
    return p;
}

void BM_LargestComponent(benchmark::State& state)
{
    std::vector<unsigned char> v;
    for (auto _ : state) {
        v = volume();
        benchmark::DoNotOptimize(keepLargestComponent({v.data(), kN, kN, kN}, 240));
    }
}
BENCHMARK(BM_LargestComponent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Dilate(benchmark::State& state)
{
    std::vector<unsigned char> v;
    for (auto _ : state) {
        v = volume();
        dilateVolume({v.data(), kN, kN, kN}, 240, 240, int(state.range(0)), &pool());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Dilate)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Erode(benchmark::State& state)
{
    std::vector<unsigned char> v;
    for (auto _ : state) {
        v = volume();
        erodeVolume({v.data(), kN, kN, kN}, 0, 240, int(state.range(0)), nullptr, 0, &pool());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Erode)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillHoles(benchmark::State& state)
{
    std::vector<unsigned char> v;
    for (auto _ : state) {
        v = volume();
        fillHoles({v.data(), kN, kN, kN}, 240);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_FillHoles)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

BENCHMARK_MAIN();
