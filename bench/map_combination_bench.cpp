// Group statistics over many maps: the two-group t and the average over
// 2 x 10 maps of 128 x 160 x 128 and over 40 maps of 58 x 40 x 46 (20 + 20
// for the t). bench/compare_map_combination.py runs it beside
// scipy.stats.ttest_ind(axis=0) and numpy's mean on arrays of the same size.

#include "maps/map_combination.h"
#include "preprocessing/worker_pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace {

// Times two-group t and average maps over random maps of two sizes. The input is generated once
// per size and count and kept in a cache, so both statistics read the same maps, write to the same
// output buffer and share one worker pool.
struct Maps {
    std::vector<std::vector<float>> data;
    // These point into the buffers of data. Moving a Maps keeps them valid, but a copy would still
    // point into the original.
    std::vector<const float*> all, first, second;
    std::vector<float> out;
};

const Maps& maps(int count, std::size_t voxels)
{
    static std::vector<std::pair<std::size_t, Maps>> cache;
    // The key joins both sizes and is unique for counts below 1000: 40 maps of 106720 voxels give
    // 106720040.
    for (auto& [n, m] : cache)
        if (n == voxels * 1000 + std::size_t(count))
            return m;
    Maps m;
    std::mt19937 gen(52);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    m.data.assign(size_t(count), std::vector<float>(voxels));
    for (auto& map : m.data)
        for (float& v : map)
            v = normal(gen);
    for (int k = 0; k < count; ++k) {
        // The first half of the maps forms one group and the rest the other, so 40 maps give 20
        // and 20.
        m.all.push_back(m.data[size_t(k)].data());
        (k < count / 2 ? m.first : m.second).push_back(m.data[size_t(k)].data());
    }
    m.out.resize(voxels);
    // Adding an entry may relocate the earlier ones, so a reference returned before must not be
    // used after a call that adds a new size.
    cache.emplace_back(voxels * 1000 + std::size_t(count), std::move(m));
    return cache.back().second;
}

WorkerPool& pool()
{
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1
    // thread and caps large machines at 8.
    static WorkerPool p(int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)));
    return p;
}

constexpr std::size_t kLarge = 128 * 160 * 128;
constexpr std::size_t kNative = 58 * 40 * 46;

void BM_TwoGroupT_2x10_128x160x128(benchmark::State& state)
{
    // The cached object itself is not const, so the cast is legal; it is needed to write to out.
    Maps& m = const_cast<Maps&>(maps(20, kLarge));
    for (auto _ : state)
        twoGroupT(m.first, m.second, m.out.data(), kLarge, &pool());
}

void BM_Average_20_128x160x128(benchmark::State& state)
{
    Maps& m = const_cast<Maps&>(maps(20, kLarge));
    const std::vector<int> types(20, 1);
    for (auto _ : state)
        reduceMaps(m.all, types, m.out.data(), kLarge, MapReduction::Average, 1, 0, 1, &pool());
}

void BM_TwoGroupT_2x20_58x40x46(benchmark::State& state)
{
    Maps& m = const_cast<Maps&>(maps(40, kNative));
    for (auto _ : state)
        twoGroupT(m.first, m.second, m.out.data(), kNative, &pool());
}

void BM_Average_40_58x40x46(benchmark::State& state)
{
    Maps& m = const_cast<Maps&>(maps(40, kNative));
    const std::vector<int> types(40, 1);
    for (auto _ : state)
        reduceMaps(m.all, types, m.out.data(), kNative, MapReduction::Average, 1, 0, 1, &pool());
}

}  // namespace

// Wall-clock time is used because the main thread's processor time would leave out the work done
// by the pool's threads.
BENCHMARK(BM_TwoGroupT_2x10_128x160x128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Average_20_128x160x128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoGroupT_2x20_58x40x46)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Average_40_58x40x46)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
