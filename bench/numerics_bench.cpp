// Hot paths of the numerical library: 1-D FFTs of 2^16 points (and of every
// power of two 2^10 .. 2^20, and the padded lengths of the temporal filters
// for runs of 200 .. 1000 volumes), 3-D FFTs of 64^3 (and of 64^3 .. 256^3 on
// one thread and on all), and p values of 10^6 t
// statistics. The in-place transforms copy their
// input back each iteration (a memcpy, small against the transform).
// bench/compare_numpy.py sets these beside numpy/scipy.

#include "foundation/numerics/fourier.h"
#include "foundation/numerics/nr_arrays.h"
#include "foundation/numerics/random_numbers.h"
#include "foundation/numerics/special_functions.h"
#include "preprocessing/temporal_filters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Times the nr:: transforms and t_to_p on random values that are the same in each run. Each
// benchmark draws its input here once, before its loop, with a negative seed, which starts the
// generator's sequence; gasdev then advances the seed through the pointer. The transforms
// overwrite their data, so their loops first restore it from the untouched input. They also count
// from 1, so the flat buffers have one unused element in front and the tensors are allocated with
// ranges starting at 1.
std::vector<float> randomData(std::size_t count, std::int32_t seed)
{
    std::vector<float> v(count);
    for (float& x : v)
        x = nr::gasdev(&seed);
    return v;
}

void BM_Four1_65536(benchmark::State& state)
{
    const unsigned long nn = 65536;
    // Complex points are stored as alternating real and imaginary parts, so 65,536 points take
    // 131,072 floats, and the buffer below 131,073.
    const std::vector<float> input = randomData(2 * nn, -3);
    std::vector<float> data(2 * nn + 1);
    for (auto _ : state) {
        // Without this copy each pass would transform the last output. The forward transform does
        // not scale, so values would grow about 256-fold (the root of 65,536) per pass and
        // overflow a float after some 16 passes.
        std::copy(input.begin(), input.end(), data.begin() + 1);
        nr::four1(data.data(), nn, 1);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_Four1_65536)->Unit(benchmark::kMicrosecond);

void BM_Realft_65536(benchmark::State& state)
{
    const unsigned long n = 65536;
    const std::vector<float> input = randomData(n, -5);
    // The spectrum of n real values is packed into the same n floats, so no room for 2n is needed.
    std::vector<float> data(n + 1);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), data.begin() + 1);
        nr::realft(data.data(), n, 1);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_Realft_65536)->Unit(benchmark::kMicrosecond);

// Complex transform of state.range(0) points.
void BM_Four1(benchmark::State& state)
{
    const auto nn = static_cast<unsigned long>(state.range(0));
    const std::vector<float> input = randomData(2 * nn, -13);
    std::vector<float> data(2 * nn + 1);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), data.begin() + 1);
        nr::four1(data.data(), nn, 1);
        benchmark::DoNotOptimize(data.data());
    }
}
// Eleven sizes, each twice the one before.
BENCHMARK(BM_Four1)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);

// Real transform of state.range(0) points.
void BM_Realft(benchmark::State& state)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    const std::vector<float> input = randomData(n, -15);
    std::vector<float> data(n + 1);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), data.begin() + 1);
        nr::realft(data.data(), n, 1);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_Realft)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);

// The FFT high-pass filter's transform pair of one time course of
// state.range(0) volumes, padded as the filter pads it.
void BM_RealftFilterPair(benchmark::State& state)
{
    int padded = 0, offset = 0;
    // Fills both outputs; only the padded length matters here, since random values take the place
    // of a padded time course.
    fftHighPassLength(int(state.range(0)), padded, offset);
    const auto n = static_cast<unsigned long>(padded);
    const std::vector<float> input = randomData(n, -17);
    std::vector<float> data(n + 1);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), data.begin() + 1);
        nr::realft(data.data(), n, 1);
        // The inverse leaves the values multiplied by n/2, as is usual for realft, and the loop
        // does not scale them back. The copy at its top undoes this too.
        nr::realft(data.data(), n, -1);
        benchmark::DoNotOptimize(data.data());
    }
    // The benchmark's name shows only the number of volumes, so the length really transformed is
    // reported beside it.
    state.counters["padded"] = padded;
}
BENCHMARK(BM_RealftFilterPair)->Arg(200)->Arg(300)->Arg(365)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Rlft3_64cubed(benchmark::State& state)
{
    const int n = 64;
    const std::vector<float> input = randomData(std::size_t(n) * n * n, -7);
    float*** data = nr::f3tensor(1, n, 1, n, 1, n);
    // Takes the plane of highest-frequency terms that does not fit into data: one complex value
    // for each pair of the first two indices, hence 2n floats in each of n rows.
    float** speq = nr::matrix(1, n, 1, 2 * n);
    for (auto _ : state) {
        // Relies on f3tensor keeping its elements in one block: a single copy from the first
        // element fills all 262,144.
        std::copy(input.begin(), input.end(), &data[1][1][1]);
        nr::rlft3(data, speq, n, n, n, 1);
        benchmark::DoNotOptimize(&data[1][1][1]);
    }
    // The bounds must be those of the allocation, as the free functions find the start of the
    // block from them.
    nr::free_matrix(speq, 1, n, 1, 2 * n);
    nr::free_f3tensor(data, 1, n, 1, n, 1, n);
}
BENCHMARK(BM_Rlft3_64cubed)->Unit(benchmark::kMillisecond);

void BM_Fourn_64cubed(benchmark::State& state)
{
    // The lengths are counted from 1 as well, so the leading 0 is a filler that is not a
    // dimension.
    const unsigned long nn[] = {0, 64, 64, 64};
    const std::vector<float> input = randomData(2 * 64 * 64 * 64, -9);
    std::vector<float> data(input.size() + 1);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), data.begin() + 1);
        nr::fourn(data.data(), nn, 3, 1);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_Fourn_64cubed)->Unit(benchmark::kMillisecond);

// fourn and rlft3 of state.range(0)^3 values on state.range(1) threads (0:
// the hardware's).
int benchThreads(std::int64_t requested)
{
    // hardware_concurrency may return 0 when the number is unknown; the maximum keeps at least one
    // thread.
    return requested > 0 ? int(requested) : std::max(1, int(std::thread::hardware_concurrency()));
}

void BM_FournCube(benchmark::State& state)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    const int threads = benchThreads(state.range(1));
    const unsigned long nn[] = {0, n, n, n};
    // At n = 256 this is 33,554,432 floats, 128 MiB, held twice: here and in data.
    const std::vector<float> input = randomData(2 * n * n * n, -19);
    std::vector<float> data(input.size() + 1);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), data.begin() + 1);
        nr::fourn(data.data(), nn, 3, 1, threads);
        benchmark::DoNotOptimize(data.data());
    }
}
// Wall time is what counts with several threads, since by default the CPU time covers the main
// thread only.
BENCHMARK(BM_FournCube)->ArgsProduct({{64, 128, 256}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rlft3Cube(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int threads = benchThreads(state.range(1));
    const std::vector<float> input = randomData(std::size_t(n) * n * n, -21);
    float*** data = nr::f3tensor(1, n, 1, n, 1, n);
    float** speq = nr::matrix(1, n, 1, 2 * n);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), &data[1][1][1]);
        nr::rlft3(data, speq, n, n, n, 1, threads);
        benchmark::DoNotOptimize(&data[1][1][1]);
    }
    nr::free_matrix(speq, 1, n, 1, 2 * n);
    nr::free_f3tensor(data, 1, n, 1, n, 1, n);
}
BENCHMARK(BM_Rlft3Cube)->ArgsProduct({{64, 128, 256}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TToP_1e6(benchmark::State& state)
{
    std::vector<float> t = randomData(1000000, -11);
    // Widens the standard normal draws to a deviation of 3, so that p values far in the tails are
    // computed as well as central ones.
    for (float& v : t)
        v *= 3.0f;
    std::vector<float> p(t.size());
    for (auto _ : state) {
        // Results go to a separate array, so t stays as it is and needs no copying back.
        for (std::size_t i = 0; i < t.size(); ++i)
            p[i] = nr::t_to_p(t[i], 40);
        benchmark::DoNotOptimize(p.data());
    }
}
BENCHMARK(BM_TToP_1e6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
