// Segmentation primitives on a 256^3 byte volume: the largest component,
// ball dilation and erosion on every core (radius 1 and 2) and hole filling.
// bench/compare_segmentation.py sets them beside scipy.ndimage.

#include "anatomy/segmentation/morphology.h"
#include "anatomy/segmentation/thinning.h"
#include "preprocessing/worker_pool.h"
#include "volumetools/auto_segmentation_run.h"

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

// White matter: the same ball; the right label below z = 120 and the left
// above z = 136 inside a smaller ball, both grown by one pass into the rest.
struct Hemispheres {
    std::vector<unsigned char> labels, wm;
};
const Hemispheres& hemispheres()
{
    static const Hemispheres h = [] {
        Hemispheres r;
        r.wm = volume();
        for (auto& b : r.wm)
            b = b == 240 ? 1 : 0;
        r.labels = makeBenchVolume(kN, [](int, int, int z, double radius) {
            if (radius >= 60.0)
                return (unsigned char)0;
            return (unsigned char)(z < 120 ? 227 : z > 136 ? 234 : 0);
        });
        for (size_t i = 0; i < r.labels.size(); ++i)
            if (!r.wm[i])
                r.labels[i] = 0;
        return r;
    }();
    return h;
}

void BM_HemispherePropagation(benchmark::State& state)
{
    const Hemispheres& h = hemispheres();
    const int box[6] = {0, kN, 0, kN, 0, kN};
    // All cores give what one thread gives.
    std::vector<unsigned char> one = h.labels, all = h.labels;
    propagateLabelsOnce({one.data(), kN, kN, kN}, h.labels.data(), h.wm.data(), box, nullptr);
    propagateLabelsOnce({all.data(), kN, kN, kN}, h.labels.data(), h.wm.data(), box, &pool());
    if (one != all) {
        state.SkipWithError("threads differ from one thread");
        return;
    }
    std::vector<unsigned char> v, snapshot;
    for (auto _ : state) {
        v = h.labels;
        snapshot = v;
        benchmark::DoNotOptimize(propagateLabelsOnce({v.data(), kN, kN, kN}, snapshot.data(), h.wm.data(), box, &pool()));
    }
}
BENCHMARK(BM_HemispherePropagation)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

BENCHMARK_MAIN();
