// Resampling of a 256^3 byte volume through an oblique matrix: nearest,
// trilinear and sinc (R 3), on one thread and on the worker threads
// (one per processor). bench/compare_numpy.py runs it beside scipy.

#include "foundation/numeric_helpers.h"
#include "spatial/volume_resampling.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

#include <random>

namespace {

// Times resampleVolume with the input and the geometry held fixed, while the method and the thread
// count change from row to row. The BM_ functions only choose those two; resample() builds the
// matrix, geometry and run settings before its timed loop. The rows report wall-clock time,
// because the main thread's CPU time would miss work done on other threads.
constexpr int kN = 256;

const std::vector<unsigned char>& volume()
{
    static const std::vector<unsigned char> v = [] {
        std::vector<unsigned char> out(size_t(kN) * kN * kN);
        // The fixed seed gives every run the same bytes, and the remainder keeps them within 0 to
        // 225.
        std::mt19937 gen(1);
        for (auto& b : out)
            b = static_cast<unsigned char>(gen() % 226);
        return out;
    }();
    return v;
}

C3dMatrix oblique()
{
    C3dMatrix m;
    m.Translate(2.5f, -1.5f, 3.0f);
    m.Rotate(10.0f, -7.0f, 15.0f);
    m.Scale(1.05f, 0.95f, 1.1f);
    return m;
}

void resample(benchmark::State& state, SampleMethod method, int threads)
{
    createSinCosTable();
    const ResampleGeometry g = affineGeometry(kN, kN, kN, oblique(), kN, kN, kN);
    ResampleRun run;
    run.policy.method = method;
    run.policy.roundResult = method == SampleMethod::Sinc;
    // Sinc weights can be negative, so a result may overshoot its neighbours; the cap of 225 is
    // the largest value in the input. Nearest picks an existing value and trilinear averages, so
    // neither can exceed 225 here.
    run.policy.maxValue = method == SampleMethod::Sinc ? 225.0f : 255.0f;
    run.sincRadius = 3;
    run.threads = threads > 0 ? threads : QThread::idealThreadCount();
    // This first use of volume() also generates the input, which keeps that cost out of the timed
    // loop.
    std::vector<unsigned char> out(volume().size());
    for (auto _ : state) {
        const bool ok = resampleVolume(VolumeView<unsigned char>{volume().data(), kN, kN, kN}, g, run, out.data());
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
    }
    // Reports the resolved count, not the 0 that the threaded rows pass in.
    state.counters["threads"] = run.threads;
}

void BM_ResampleNearest_256(benchmark::State& s) { resample(s, SampleMethod::Nearest, 1); }
void BM_ResampleTrilinear_256(benchmark::State& s) { resample(s, SampleMethod::Trilinear, 1); }
void BM_ResampleNearestThreads_256(benchmark::State& s) { resample(s, SampleMethod::Nearest, 0); }
void BM_ResampleTrilinearThreads_256(benchmark::State& s) { resample(s, SampleMethod::Trilinear, 0); }
void BM_ResampleSinc3Threads_256(benchmark::State& s) { resample(s, SampleMethod::Sinc, 0); }

}  // namespace

BENCHMARK(BM_ResampleNearest_256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleTrilinear_256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleNearestThreads_256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleTrilinearThreads_256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleSinc3Threads_256)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
