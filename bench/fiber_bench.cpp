// Fibre tracking of 100,000 seeds through a synthetic 96 x 96 x 60 field of
// curved bundles (quarter circles about the z axis of the box corner, FA high
// for radii 20 to 80), on the worker threads (processor count); and the tube
// batches of 20,000 helical polylines of 50 points. bench/compare_dipy.py runs
// dipy's LocalTracking on the same field and seeds and, with python3-vtk9,
// vtkTubeFilter (7 sides) on the same polylines.

#include "diffusion/fiber_tracking.h"
#include "diffusion/tensor_volume.h"
#include "emeg/fibres/fiber_batches.h"
#include "platform/platform.h"
#include "preprocessing/worker_pool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kX = 96, kY = 96, kZ = 60;

TensorVolume curvedBundles()
{
    TensorVolume tv(kX, kY, kZ, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    for (int x = 0; x < kX; ++x)
        for (int y = 0; y < kY; ++y)
            for (int z = 0; z < kZ; ++z) {
                const double px = x + 0.5, py = y + 0.5, r = std::hypot(px, py);
                DiagonalizedTensor& t = tv.record(x, y, z);
                t.eigenvector[0][0] = float(-py / r);
                t.eigenvector[0][1] = float(px / r);
                const bool bundle = r > 20 && r < 80;
                t.eigenvalue[0] = 1.7e-3f;
                t.eigenvalue[1] = t.eigenvalue[2] = bundle ? 0.3e-3f : 1.7e-3f;
            }
    (void)tv.computeFAMap();
    return tv;
}

// The seeds of compare_dipy.py: a 100 x 100 x 10 lattice inside the bundles.
std::vector<Point3D> seeds()
{
    std::vector<Point3D> s;
    for (int i = 0; i < 100000; ++i)
        s.push_back({30.f + 0.4f * float(i % 100), 30.f + 0.4f * float((i / 100) % 100), 5.f + 5.f * float(i / 10000)});
    return s;
}

void BM_TrackFibers100k(benchmark::State& state)
{
    const TensorVolume tv = curvedBundles();
    const std::vector<Point3D> s = seeds();
    FiberTrackingParams p;
    p.interpolation = 1;
    p.angleThreshold = 60;
    p.projectionThreshold = 0.2f;
    WorkerPool pool(std::max(1, platform::processorCount()));
    std::size_t points = 0;
    for (auto _ : state) {
        std::vector<TrackedFiber> fibres;
        QString why;
        if (!trackFiberSeeds(tv, p, s, {}, &pool, fibres, why))
            state.SkipWithError("tracking refused");
        points = 0;
        for (const TrackedFiber& f : fibres)
            points += f.forward.size() + f.backward.size() - 1;
        benchmark::DoNotOptimize(fibres.data());
    }
    state.counters["threads"] = pool.threads();
    state.counters["points"] = double(points);
}
BENCHMARK(BM_TrackFibers100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20,000 helices of 50 points, radius 5, one turn per 25 points.
std::vector<FiberGroup> helices()
{
    FiberGroup g;
    g.thickness = 0.3f;
    for (int h = 0; h < 20000; ++h) {
        Fiber f;
        for (int k = 0; k < 50; ++k) {
            const double a = k * 2 * M_PI / 25;
            f.append({float((h % 100) * 2 + 5 * std::cos(a)), float((h / 100) * 2 + 5 * std::sin(a)), float(0.5 * k)},
                     {255, 0, 0});
        }
        g.fibers.push_back(std::move(f));
    }
    return {g};
}

void BM_FiberTubes(benchmark::State& state)
{
    std::vector<FiberGroup> groups = helices();
    WorkerPool pool(std::max(1, platform::processorCount()));
    for (auto _ : state) {
        auto tubes = buildFiberTubes(groups, {0, 0, 0}, 2, false, false, &pool);
        benchmark::DoNotOptimize(tubes.data());
    }
}
BENCHMARK(BM_FiberTubes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
