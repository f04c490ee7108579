// Sphere mapping: the nearest-vertex mapping of icospheres of 10,242, 40,962
// and 163,842 vertices onto copies turned by 3 degrees, on one and on four
// threads, and the resampling of four maps of the largest sphere into
// 180 x 360 grids on all cores. bench/compare_sphere_mapping.py runs both
// beside scipy's cKDTree (build and query, k = 1; k = 2 with the
// inverse-distance mix in numpy) on the same points.

#include "foundation/recording_feedback.h"
#include "preprocessing/worker_pool.h"
#include "surface/alignment/sphere_maps.h"
#include "surface/alignment/sphere_mapping.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/sphere_mesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

namespace {

SurfaceMesh sphere(float turnDegrees, int level = 7)
{
    SurfaceMesh m;
    QString why;
    if (!buildSphereMesh(level, 80, 128, 128, 128, m, why))
        return m;
    const double t = turnDegrees * M_PI / 180, c = std::cos(t), s = std::sin(t);
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const double x = m.vertexX[size_t(v)] - 128, y = m.vertexY[size_t(v)] - 128;
        m.vertexX[size_t(v)] = float(128 + c * x - s * y);
        m.vertexY[size_t(v)] = float(128 + s * x + c * y);
    }
    return m;
}

void BM_MapSphereOntoTurnedCopy(benchmark::State& state)
{
    RecordingFeedback quiet;
    const int level = int(state.range(0));
    const SurfaceMesh source = sphere(3, level), target = sphere(0, level);
    const int threads = int(state.range(1));
    WorkerPool pool(threads);
    std::vector<int> map;
    for (auto _ : state) {
        mapSphereToSphere(source, target, map, threads > 1 ? &pool : nullptr);
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["vertices"] = source.nrOfVertices;
}
// Arguments: icosphere level, threads.
BENCHMARK(BM_MapSphereOntoTurnedCopy)
    ->ArgsProduct({{5, 6, 7}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ResampleFourMapsIntoGrids(benchmark::State& state)
{
    RecordingFeedback quiet;
    SurfaceMesh mesh = sphere(0);
    std::vector<SurfaceMap> maps = newSurfaceMaps(0, 4, true, mesh.nrOfVertices);
    for (size_t k = 0; k < 4; ++k)
        for (int v = 0; v < mesh.nrOfVertices; ++v)
            maps[k].smpData[size_t(v)] = std::sin(0.05f * float(k + 1) * mesh.vertexX[size_t(v)]);
    appendSurfaceMaps(mesh, std::move(maps));
    WorkerPool pool(int(std::max(1u, std::thread::hardware_concurrency())));
    for (auto _ : state) {
        std::vector<SphereGrid> grids = resampleMapsOntoSphereGrids(mesh, {128, 128, 128}, 80, &pool);
        benchmark::DoNotOptimize(grids.data());
    }
}
BENCHMARK(BM_ResampleFourMapsIntoGrids)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
