// Tensor estimation: ordinary least squares over a synthetic 96 x 96 x 60 DMR
// of 31 volumes (one b 0, thirty directions at b 1000) in memory, on the
// worker threads (processor count). bench/compare_dipy.py runs it beside
// dipy's OLS TensorModel.fit on the same array.

#include "diffusion/tensor_fit.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kX = 96, kY = 96, kZ = 60, kN = 31;

// The directions of compare_dipy.py: a golden-angle spiral over the half sphere.
std::vector<GradientDirection> directions()
{
    std::vector<GradientDirection> g(1, GradientDirection{});
    for (int i = 0; i < kN - 1; ++i) {
        const double z = 1.0 - (i + 0.5) / (kN - 1);
        const double r = std::sqrt(1.0 - z * z), phi = i * 2.399963229728653;
        g.push_back({float(r * std::cos(phi)), float(r * std::sin(phi)), float(z)});
    }
    return g;
}

// Per voxel a prolate tensor (1.7, 0.3, 0.3) e-3 turned about z by 0.05 x + 0.03 y + 0.1 z.
std::vector<std::int16_t> volumes(const std::vector<GradientDirection>& g, const std::vector<float>& b)
{
    const qint64 voxels = qint64(kX) * kY * kZ;
    std::vector<std::int16_t> s(size_t(voxels * kN));
    for (int z = 0; z < kZ; ++z)
        for (int y = 0; y < kY; ++y)
            for (int x = 0; x < kX; ++x) {
                const double a = 0.05 * x + 0.03 * y + 0.1 * z, c = std::cos(a), sn = std::sin(a);
                const qint64 v = x + qint64(kX) * (y + qint64(kY) * z);
                for (int i = 0; i < kN; ++i) {
                    const double p = c * g[size_t(i)].x + sn * g[size_t(i)].y;   // along the principal axis
                    const double q = g[size_t(i)].x * g[size_t(i)].x + g[size_t(i)].y * g[size_t(i)].y
                                     + g[size_t(i)].z * g[size_t(i)].z;
                    const double adc = 0.3e-3 * q + 1.4e-3 * p * p;
                    s[size_t(qint64(i) * voxels + v)] = std::int16_t(std::lround(1000.0 * std::exp(-b[size_t(i)] * adc)));
                }
            }
    return s;
}

void BM_FitTensorsOLS(benchmark::State& state)
{
    TensorFitInput in;
    in.dimX = kX;
    in.dimY = kY;
    in.dimZ = kZ;
    in.gradients = directions();
    in.bValues.assign(kN, 1000.0f);
    in.bValues[0] = 0.0f;
    const std::vector<std::int16_t> s = volumes(in.gradients, in.bValues);
    in.samples = {s.data(), 1, qint64(kX) * kY * kZ};
    in.threads = platform::processorCount();
    for (auto _ : state) {
        TensorFitResult r;
        QString why;
        if (!fitTensorsOLS(in, r, why))
            state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(r.volume->data.data());
    }
    state.counters["threads"] = in.threads;
}
BENCHMARK(BM_FitTensorsOLS)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
