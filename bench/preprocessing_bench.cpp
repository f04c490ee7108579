// Preprocessing engines on a realistic run, 64 x 64 x 30 voxels x 200 volumes:
// 3D Gaussian smoothing, trilinear reslicing and a whole motion fit per
// volume, cubic slice timing and the temporal filters along time, on one
// thread and on 8; and the motion correction of a 300-volume run with slow
// drift and noise, its volumes on the worker pool (the counter "check" is the
// sum of all fitted parameters: equal on 1 and 8 threads). bench/compare_preprocessing.py runs it beside scipy/numpy.

#include "preprocessing/gauss_smoothing.h"
#include "preprocessing/motion_correction.h"
#include "preprocessing/motion_correction_run.h"
#include "preprocessing/slice_timing.h"
#include "preprocessing/temporal_filters.h"
#include "preprocessing/worker_pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kX = 64, kY = 64, kZ = 30, kV = 200;
constexpr std::int64_t kVoxels = std::int64_t(kX) * kY * kZ;
const MotionGeometry kGeometry{kX, kY, kZ, 3.5f, 3.5f, 4.0f};

// A smooth head-like volume with noise.
std::vector<std::int16_t> makeVolume(unsigned seed)
{
    std::vector<std::int16_t> v(static_cast<size_t>(kVoxels));
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(0.0f, 20.0f);
    for (int z = 0; z < kZ; ++z)
        for (int y = 0; y < kY; ++y)
            for (int x = 0; x < kX; ++x) {
                const float dx = (x - 31.5f) / 24, dy = (y - 33.0f) / 28, dz = (z - 14.5f) / 13;
                const float r = dx * dx + dy * dy + dz * dz;
                const float s = r < 1 ? 900 + 300 * std::sin(0.4f * x) * std::cos(0.3f * y + 0.2f * z) : 20;
                v[size_t((z * kY + y) * kX + x)] = std::int16_t(std::max(0.0f, s + noise(gen)));
            }
    return v;
}

// The run, volume after volume.
const std::vector<std::int16_t>& run()
{
    static const std::vector<std::int16_t> data = [] {
        std::vector<std::int16_t> d(size_t(kVoxels * kV));
        const std::vector<std::int16_t> base = makeVolume(1);
        std::mt19937 gen(2);
        std::normal_distribution<float> noise(0.0f, 15.0f);
        for (int v = 0; v < kV; ++v)
            for (std::int64_t i = 0; i < kVoxels; ++i)
                d[size_t(v * kVoxels + i)] = std::int16_t(std::max(0.0f, base[size_t(i)] + 0.5f * v + noise(gen)));
        return d;
    }();
    return data;
}

void gauss3D(benchmark::State& state, int threads)
{
    GaussKernel k;
    QString why;
    (void)makeGaussKernel(2.0f, k, why); // 4 mm at 2 mm voxels: 5 weights
    WorkerPool pool(threads);
    std::vector<std::int16_t> data;
    for (auto _ : state) {
        state.PauseTiming();
        data = run();
        state.ResumeTiming();
        // as many volumes to a run of the threads as the FMR step takes
        const int batch = gaussVolumesPerRun(kVoxels, threads);
        for (int v = 0; v < kV; v += batch)
            smoothVolumesGauss3D(data.data() + v * kVoxels, std::min(batch, kV - v), kVoxels, kX, kY, kZ, k, k, k,
                                 &pool);
        benchmark::DoNotOptimize(data.data());
    }
}

// Values 0-2000, the same for every Gaussian case.
std::vector<std::int16_t> gaussInput(size_t voxels)
{
    std::vector<std::int16_t> input(voxels);
    std::mt19937 gen(4);
    std::uniform_int_distribution<int> value(0, 2000);
    for (std::int16_t& v : input)
        v = std::int16_t(value(gen));
    return input;
}

// Times the Gaussian of FWHM `fwhm` voxels on every axis over a fresh copy of
// one volume of nx x ny x nz (the copy is not timed).
void timeGauss3D(benchmark::State& state, int nx, int ny, int nz, float fwhm, WorkerPool* pool)
{
    GaussKernel k;
    QString why;
    (void)makeGaussKernel(fwhm, k, why);
    const std::vector<std::int16_t> input = gaussInput(size_t(nx) * ny * nz);
    std::vector<std::int16_t> data;
    for (auto _ : state) {
        state.PauseTiming();
        data = input;
        state.ResumeTiming();
        smoothVolumeGauss3D(data.data(), nx, ny, nz, k, k, k, pool);
        benchmark::DoNotOptimize(data.data());
    }
}

// One volume of nx x ny x nz (arguments 0-2) on `threads` (argument 3), FWHM
// 2 voxels on every axis; compare_gauss3d.py sets scipy.ndimage beside it.
void BM_Gauss3DVolume(benchmark::State& state)
{
    WorkerPool pool(int(state.range(3)));
    timeGauss3D(state, int(state.range(0)), int(state.range(1)), int(state.range(2)), 2.0f, &pool);
}

// One volume of n^3 (argument 0) on one thread without a pool, FWHM
// (argument 1) voxels on every axis: compare_gauss_fresh.py runs it in many
// fresh processes to see whether each one runs at the same speed.
void BM_Gauss3DOneThread(benchmark::State& state)
{
    const int n = int(state.range(0));
    timeGauss3D(state, n, n, n, float(state.range(1)), nullptr);
}

// BM_Gauss3DVolume on one thread with `shift` bytes (argument 1) of the heap
// held through each call, so that the kernel's lines land at another place
// in a page: the times should not depend on it.
void BM_Gauss3DVolumeHeapShift(benchmark::State& state)
{
    const int n = int(state.range(0));
    const size_t shift = size_t(state.range(1));
    GaussKernel k;
    QString why;
    (void)makeGaussKernel(2.0f, k, why);
    const std::vector<std::int16_t> input = gaussInput(size_t(n) * n * n);
    std::vector<std::int16_t> data;
    for (auto _ : state) {
        state.PauseTiming();
        data = input;
        std::vector<char> held(shift);
        benchmark::DoNotOptimize(held.data());
        state.ResumeTiming();
        smoothVolumeGauss3D(data.data(), n, n, n, k, k, k, nullptr);
        benchmark::DoNotOptimize(data.data());
        state.PauseTiming();
        held = {};
        state.ResumeTiming();
    }
}

void trilinearReslice(benchmark::State& state, int threads)
{
    const std::vector<std::int16_t> v = makeVolume(3);
    std::vector<std::int16_t> out(v.size());
    WorkerPool pool(threads);
    for (auto _ : state) {
        resliceVolume(v.data(), out.data(), kGeometry, {1.2f, -0.7f, 0.9f, 2.0f, -1.5f, 3.0f},
                      MotionInterpolation::Trilinear, &pool);
        benchmark::DoNotOptimize(out.data());
    }
}

void motionFit(benchmark::State& state, int threads)
{
    const std::vector<std::int16_t> target = makeVolume(3);
    std::vector<std::int16_t> source(target.size());
    resliceVolume(target.data(), source.data(), kGeometry, {0.8f, -0.5f, 0.4f, 1.0f, -0.8f, 1.2f},
                  MotionInterpolation::Trilinear, nullptr);
    WorkerPool pool(threads);
    MotionFitOptions o;
    for (auto _ : state) {
        MotionFitResult r;
        benchmark::DoNotOptimize(fitRigidMotion(source.data(), target.data(), kGeometry, o, {}, r, {}, &pool));
        state.counters["steps"] = r.steps;
    }
}

// 300 volumes: the head moved along a slow drift with a little jitter, plus noise.
const std::vector<std::int16_t>& movingRun()
{
    static const std::vector<std::int16_t> data = [] {
        constexpr int kRun = 300;
        std::vector<std::int16_t> d(size_t(kVoxels * kRun));
        const std::vector<std::int16_t> base = makeVolume(5);
        WorkerPool pool(8);
        std::mt19937 gen(6);
        std::normal_distribution<float> noise(0.0f, 15.0f), jitter(0.0f, 0.05f);
        for (int v = 0; v < kRun; ++v) {
            const float t = float(v) / kRun;
            const MotionParameters p{0.8f * t + jitter(gen),        -0.5f * t + jitter(gen), 0.3f * std::sin(6 * t),
                                     0.6f * t + 2 * jitter(gen), -0.4f * t,               0.5f * std::sin(4 * t)};
            std::int16_t* out = d.data() + v * kVoxels;
            resliceVolume(base.data(), out, kGeometry, p, MotionInterpolation::Trilinear, &pool);
            for (std::int64_t i = 0; i < kVoxels; ++i)
                out[i] = std::int16_t(std::max(0.0f, out[i] + noise(gen)));
        }
        return d;
    }();
    return data;
}

void motionRun(benchmark::State& state, int threads)
{
    const std::vector<std::int16_t>& input = movingRun();
    const int volumes = int(input.size() / size_t(kVoxels));
    const std::vector<std::int16_t> target(input.begin(), input.begin() + kVoxels); // volume 0
    std::vector<int> order;
    for (int v = 1; v < volumes; ++v)
        order.push_back(v);
    WorkerPool pool(threads);
    const MotionRunOptions options; // trilinear, all voxels, threshold 100, start from the volume before
    std::vector<std::int16_t> data;
    for (auto _ : state) {
        state.PauseTiming();
        data = input;
        state.ResumeTiming();
        std::vector<MotionFitResult> results;
        const MotionRunOutcome outcome =
            correctMotionVolumes([&](int v) { return data.data() + v * kVoxels; }, order, target.data(), kGeometry,
                                 options, {}, results, pool);
        double check = 0.0, steps = 0.0;
        for (const MotionFitResult& r : results) {
            for (float p : r.parameters)
                check += double(p);
            steps += r.steps;
        }
        state.counters["check"] = check;
        state.counters["steps"] = steps / double(results.size());
        state.counters["done"] = outcome == MotionRunOutcome::Done ? 1 : 0;
    }
}

void cubicSliceTiming(benchmark::State& state, int threads)
{
    // One slice's time courses (200 images of 64 x 64) per slice, for all 30 slices.
    WorkerPool pool(threads);
    std::vector<std::int16_t> slice(size_t(kX * kY * kV));
    for (auto _ : state) {
        for (int z = 0; z < kZ; ++z) {
            state.PauseTiming();
            for (int v = 0; v < kV; ++v)
                std::copy_n(run().data() + v * kVoxels + std::int64_t(z) * kX * kY, kX * kY,
                            slice.data() + std::int64_t(v) * kX * kY);
            state.ResumeTiming();
            correctSliceTiming(slice.data(), kV, kX * kY, 0.4f, SliceTimingInterpolation::CubicSpline, &pool);
        }
        benchmark::DoNotOptimize(slice.data());
    }
}

// The time courses voxel after voxel, as the temporal filters read them.
const std::vector<std::int16_t>& courses()
{
    static const std::vector<std::int16_t> c = [] {
        std::vector<std::int16_t> out(size_t(kVoxels * kV));
        for (int v = 0; v < kV; ++v)
            for (std::int64_t i = 0; i < kVoxels; ++i)
                out[size_t(i * kV + v)] = run()[size_t(v * kVoxels + i)];
        return out;
    }();
    return c;
}

template <typename Filter> void temporal(benchmark::State& state, int threads, const Filter& filter)
{
    WorkerPool pool(threads);
    std::vector<std::int16_t> data;
    for (auto _ : state) {
        state.PauseTiming();
        data = courses();
        state.ResumeTiming();
        pool.run(int(kVoxels), [&](int i0, int i1) {
            std::vector<float> fs;
            std::vector<double> ds;
            for (std::int64_t i = i0; i < i1; ++i)
                filter(data.data() + i * kV, fs, ds);
        });
        benchmark::DoNotOptimize(data.data());
    }
}

void detrend(benchmark::State& state, int threads)
{
    temporal(state, threads,
             [](std::int16_t* y, std::vector<float>&, std::vector<double>&) { detrendTimeCourse(y, kV); });
}

void fftHighPass(benchmark::State& state, int threads)
{
    FftHighPass plan;
    QString why;
    (void)makeFftHighPass(kV, 3, kV, plan, why);
    temporal(state, threads,
             [&](std::int16_t* y, std::vector<float>& s, std::vector<double>&) { highPassTimeCourseFFT(y, plan, s); });
}

void dctHighPass(benchmark::State& state, int threads)
{
    BasisHighPass basis;
    QString why;
    (void)makeDctBasisHighPass(kV, 5, basis, why);
    temporal(state, threads, [&](std::int16_t* y, std::vector<float>&, std::vector<double>& s) {
        highPassTimeCourseBasis(y, basis, s);
    });
}

void temporalGauss(benchmark::State& state, int threads)
{
    GaussKernel k;
    QString why;
    (void)makeGaussKernel(2.0f, k, why);
    WorkerPool pool(threads);
    std::vector<std::int16_t> data;
    for (auto _ : state) {
        state.PauseTiming();
        data = courses();
        state.ResumeTiming();
        smoothTimeCoursesGauss(data.data(), kVoxels, kV, 1, kV, k, true, &pool);
        benchmark::DoNotOptimize(data.data());
    }
}

} // namespace

BENCHMARK_CAPTURE(gauss3D, one, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(gauss3D, four, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(gauss3D, eight, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gauss3DVolume)
    ->ArgsProduct({{64}, {64}, {24}, {1, 2, 4, 8}})
    ->Args({128, 128, 128, 1})->Args({128, 128, 128, 2})->Args({128, 128, 128, 4})->Args({128, 128, 128, 8})
    ->Args({256, 256, 256, 1})->Args({256, 256, 256, 2})->Args({256, 256, 256, 4})->Args({256, 256, 256, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Gauss3DOneThread)
    ->ArgsProduct({{128, 256}, {2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Gauss3DVolumeHeapShift)
    ->ArgsProduct({{128}, benchmark::CreateDenseRange(0, 4032, 64)})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(trilinearReslice, one, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(trilinearReslice, eight, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(motionFit, one, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(motionFit, eight, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(motionRun, one, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(motionRun, eight, 8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(cubicSliceTiming, one, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(detrend, one, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(fftHighPass, one, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(dctHighPass, one, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(temporalGauss, one, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
