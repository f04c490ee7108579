// Registration numerics on 256^3 volumes: the cubic direct B-spline transform
// of doubles (mirror boundaries), the recursive Gaussian of bytes (sigma 2),
// the cubic resampling through an oblique matrix and a rigid registration of
// the head and a moved copy (4 levels, last level 2), each on one thread and
// on all cores.

#include "preprocessing/worker_pool.h"
#include "registration/bspline.h"
#include "registration/masks.h"
#include "registration/pyramid.h"
#include "registration/records.h"
#include "registration/registration_engine.h"
#include "registration/resampling.h"

#include "bench/bench_volume.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// One volume has 256 * 256 * 256 = 16,777,216 voxels: 16 MiB as bytes, 128 MiB as doubles.
constexpr int kN = 256;

const std::vector<unsigned char>& head()
{
    // Bright values of 120 to 179 where r is below 90, dark ones of 8 to 12 elsewhere. At (10, 20,
    // 30) inside, (70 + 60 + 30) % 60 = 40 gives 160. The volume is made once and shared read-only
    // by the benchmarks.
    static const std::vector<unsigned char> v = makeBenchVolume(kN, [](int x, int y, int z, double r) {
        return (unsigned char)(r < 90.0 ? 120 + (x * 7 + y * 3 + z) % 60 : 8 + (x + y) % 5);
    });
    return v;
}

// The thread count of a run: 0 for all cores.
int threadCount(int threads)
{
    return threads > 0 ? threads : QThread::idealThreadCount();
}

void directBsplineCubic(benchmark::State& state, int threads)
{
    const int count = threadCount(threads);
    const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(count);
    // The bytes are widened to doubles outside the timed loop. The input is const, so each
    // iteration transforms the same values.
    const std::vector<double> in(head().begin(), head().end());
    std::vector<double> out(in.size());
    for (auto _ : state) {
        directBsplineMirror(in.data(), out.data(), kN, kN, kN, 3, pool.get());
        benchmark::DoNotOptimize(out.data());
    }
    // Shows the resolved thread count beside the time, since a "Threads" result means little
    // without the number of cores it ran on.
    state.counters["threads"] = count;
}

void anisoGauss(benchmark::State& state, int threads)
{
    const int count = threadCount(threads);
    const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(count);
    std::vector<unsigned char> out(head().size());
    for (auto _ : state) {
        // The three 2.0 values are the sigmas, one per axis.
        anisoGauss3d(head().data(), out.data(), kN, kN, kN, 2.0, 2.0, 2.0, nullptr, pool.get());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = count;
}

void cubicPyramid(benchmark::State& state, int threads)
{
    const int count = threadCount(threads);
    const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(count);
    for (auto _ : state) {
        // The level pointers start as null and pyramid() supplies the buffers. They are released
        // in the same iteration, as the next one starts with a new array and would lose them; the
        // measured time therefore includes the release.
        unsigned char* levels[4] = {};
        long xs[4], ys[4], zs[4];
        pyramid(head().data(), 4, levels, xs, ys, zs, kN, kN, kN, 1, 2, pool.get());
        benchmark::DoNotOptimize(levels[3]);
        freePyramidLevels(levels, 4);
    }
    state.counters["threads"] = count;
}

// Rotated 5 degrees about z and 3 about x, shifted (3, -2, 1).
fitRec obliqueFit()
{
    fitRec f;
    // Has to come before the matrix and shift are set: it fills the record, and the lines below
    // replace only a and dx.
    initialEstimate(&f, kN, kN, kN);
    const double c = std::cos(5.0 * M_PI / 180.0), s = std::sin(5.0 * M_PI / 180.0);
    const double cx = std::cos(3.0 * M_PI / 180.0), sx = std::sin(3.0 * M_PI / 180.0);
    const double rz[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
    const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    // The product rx * rz, which turns about z first and then about x. For example a[0][1] is -sin
    // 5 = -0.087 and a[2][1] is sin 3 * cos 5 = 0.052.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            f.a[r][k] = rx[r][0] * rz[0][k] + rx[r][1] * rz[1][k] + rx[r][2] * rz[2][k];
    f.dx[0] = 3.0;
    f.dx[1] = -2.0;
    f.dx[2] = 1.0;
    return f;
}

void cubicResample(benchmark::State& state, int threads)
{
    const int count = threadCount(threads);
    const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(count);
    const fitRec f = obliqueFit();
    // The mask is 1 throughout, so no voxel is masked out at the input. The buffers are allocated
    // once and reused, which keeps allocation out of the timing.
    std::vector<unsigned char> out(head().size()), mask(head().size(), 1), maskOut(head().size());
    for (auto _ : state) {
        dirMskTransform(&f, head().data(), out.data(), mask.data(), maskOut.data(), kN, kN, kN, 0, 2, nullptr,
                        pool.get());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = count;
}

void rigidRegistration(benchmark::State& state, int threads)
{
    const int count = threadCount(threads);
    const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(count);
    const fitRec f = obliqueFit();
    std::vector<unsigned char> moved(head().size()), mask(head().size(), 1), maskOut(head().size());
    // Makes the moved copy once, before timing starts, with the same transform that cubicResample
    // measures. The pool serves only this step; the registration itself is given the thread count.
    dirMskTransform(&f, head().data(), moved.data(), mask.data(), maskOut.data(), kN, kN, kN, 0, 2, nullptr,
                    pool.get());
    // A copy, because head() is const and shared while the registration is handed writable data.
    std::vector<unsigned char> target = head();
    for (auto _ : state) {
        // Neither volume is rebuilt inside the loop. The benchmark is registered with
        // Iterations(1), so a run makes a single pass over freshly prepared volumes.
        coregisterWithSplineInterpolation(nullptr, moved.data(), target.data(), kN, kN, kN, true, 4, 2, 3, 0, false,
                                          count);
        benchmark::DoNotOptimize(moved.data());
    }
    state.counters["threads"] = count;
}

// One thread, and "Threads": all cores.
void BM_DirectBsplineCubic(benchmark::State& state) { directBsplineCubic(state, 1); }
// The 0 is turned into the number of cores by threadCount().
void BM_DirectBsplineCubicThreads(benchmark::State& state) { directBsplineCubic(state, 0); }
void BM_AnisoGauss3d(benchmark::State& state) { anisoGauss(state, 1); }
void BM_AnisoGauss3dThreads(benchmark::State& state) { anisoGauss(state, 0); }
void BM_CubicPyramid4Levels(benchmark::State& state) { cubicPyramid(state, 1); }
void BM_CubicPyramid4LevelsThreads(benchmark::State& state) { cubicPyramid(state, 0); }
void BM_CubicResampleOblique(benchmark::State& state) { cubicResample(state, 1); }
void BM_CubicResampleObliqueThreads(benchmark::State& state) { cubicResample(state, 0); }
void BM_RigidRegistration4Levels(benchmark::State& state) { rigidRegistration(state, 1); }
void BM_RigidRegistration4LevelsThreads(benchmark::State& state) { rigidRegistration(state, 0); }

} // namespace

// Wall-clock time is needed for the threaded variants: the library's default CPU time covers the
// main thread only and would miss the work done by the pool. The single-thread variants use it
// too, so that each pair can be compared directly.
BENCHMARK(BM_DirectBsplineCubic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectBsplineCubicThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnisoGauss3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnisoGauss3dThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CubicPyramid4Levels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CubicPyramid4LevelsThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CubicResampleOblique)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CubicResampleObliqueThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
// The fixed count stops the library from repeating this long run to reach its minimum time, so the
// result is a single measurement unless repetitions are requested.
BENCHMARK(BM_RigidRegistration4Levels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RigidRegistration4LevelsThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
