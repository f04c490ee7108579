// The Laplace thickness measurement of a 256^3 two-sphere phantom (white ball
// to r 90, grey shell to r 96 about the bench centre) on one, 4, 8 threads
// and on every core; bench/compare_thickness.py sets it beside a numpy Jacobi over
// the same grey-matter list and checks that both thread counts agree.

#include "anatomy/thickness/laplace_thickness.h"
#include "preprocessing/worker_pool.h"

#include "bench/bench_volume.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

namespace {

constexpr int kN = 256;

const std::vector<unsigned char>& phantom()
{
    static const std::vector<unsigned char> v = makeBenchVolume(kN, [](int, int, int, double r) {
        return (unsigned char)(r <= 90.0 ? 150 : (r <= 96.0 ? 100 : 0));
    });
    return v;
}

void BM_LaplaceThickness(benchmark::State& state)
{
    const int threads = state.range(0) == 0 ? int(std::max(1u, std::thread::hardware_concurrency())) : int(state.range(0));
    WorkerPool pool(threads);
    std::vector<unsigned char> v = phantom();
    for (auto _ : state) {
        LaplaceThicknessMaps maps;
        measureLaplaceThickness({v.data(), kN, kN, kN}, 1.0f, state.range(1) != 0, &pool, nullptr, maps);
        benchmark::DoNotOptimize(maps.maps[kCorticalThickness].data());
    }
    // The maps of every core equal those of one thread.
    if (threads > 1) {
        WorkerPool one(1);
        LaplaceThicknessMaps a, b;
        measureLaplaceThickness({v.data(), kN, kN, kN}, 1.0f, state.range(1) != 0, &pool, nullptr, a);
        measureLaplaceThickness({v.data(), kN, kN, kN}, 1.0f, state.range(1) != 0, &one, nullptr, b);
        state.counters["identical"] = a.maps == b.maps ? 1 : 0;
    }
}
// Args: (threads, 0 for all cores), (1 trilinear, 0 nearest voxel).
BENCHMARK(BM_LaplaceThickness)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
