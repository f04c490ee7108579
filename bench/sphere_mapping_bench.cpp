// Sphere mapping: the nearest-vertex mapping of icospheres of 10,242, 40,962
// and 163,842 vertices, and of uneven spheres of about 55,000, 149,000 and
// 312,000 vertices (bumpy balls reconstructed, smoothed and blown up onto a
// sphere, as a cortex sphere comes about), onto copies turned by 3 degrees, on
// one and on four threads; and the resampling of four maps of the largest
// icosphere into 180 x 360 grids on all cores. bench/compare_sphere_mapping.py
// runs these beside scipy's cKDTree (build and query, k = 1; k = 2 with the
// inverse-distance mix in numpy) on the same points, and the threaded rows
// beside the tensor fit's gain.

#include "foundation/recording_feedback.h"
#include "platform/platform.h"
#include "preprocessing/worker_pool.h"
#include "surface/alignment/sphere_maps.h"
#include "surface/alignment/sphere_mapping.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/surface_reconstruction.h"
#include "surface/morphing/morphing_engine.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace {

void turn(SurfaceMesh& m, float turnDegrees, double cx, double cy)
{
    const double t = turnDegrees * M_PI / 180, c = std::cos(t), s = std::sin(t);
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const double x = m.vertexX[size_t(v)] - cx, y = m.vertexY[size_t(v)] - cy;
        m.vertexX[size_t(v)] = float(cx + c * x - s * y);
        m.vertexY[size_t(v)] = float(cy + s * x + c * y);
    }
}

SurfaceMesh sphere(float turnDegrees, int level = 7)
{
    SurfaceMesh m;
    QString why;
    if (!buildSphereMesh(level, 80, 128, 128, 128, m, why))
        return m;
    turn(m, turnDegrees, 128, 128);
    return m;
}

// A ball of radius 100 with gentle bumps (still seen whole from its centre),
// scaled by `scale` in a volume that just holds it, reconstructed; its surface
// smoothed by 200 passes of the morphing engine and every vertex put at
// radius 80 from the centroid. Scales 0.53, 0.87 and 1.26 give 55,250,
// 148,592 and 311,978 vertices. With SPHERE_MAPPING_BENCH_POINTS set to a
// folder, the points are written there too (uneven_<scale x 100>.f32, x y z).
SurfaceMesh unevenSphere(double scale)
{
    const int n = int(std::ceil(216 * scale)) + 4;
    const double centre = n / 2.0;
    std::vector<std::uint8_t> voxels(size_t(n) * n * n, 0);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double dx = (x - centre) / scale, dy = (y - centre) / scale, dz = (z - centre) / scale;
                const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (r < 100 + 6 * std::sin(dx / 12) * std::sin(dy / 12) * std::sin(dz / 12))
                    voxels[(size_t(z) * n + y) * n + x] = kBorderValue;
            }
    ReconstructionVolume volume;
    volume.voxels = voxels.data();
    volume.columns = volume.rows = volume.slices = n;
    SurfaceMesh mesh;
    QString why;
    if (!reconstructSurfaceMesh(volume, false, mesh, why))
        return {};
    std::vector<std::uint8_t> none(8, 0);
    MorphingInputs inputs;
    inputs.volume.data = none.data();
    inputs.volume.dimX = inputs.volume.dimY = inputs.volume.dimZ = 2;
    MorphingParameters p;
    p.nrOfMorphingIterations = 200;
    p.smoothingForce = 0.5f;
    p.smoothingMode = true;
    p.keepSurfaceAreaConstant = false;
    p.screenUpdatePeriod = 1000;
    runMorphing(mesh, p, inputs, {}, std::max(1, platform::processorCount()));
    double c[3] = {0, 0, 0};
    for (int v = 0; v < mesh.nrOfVertices; ++v)
        c[0] += mesh.vertexX[size_t(v)], c[1] += mesh.vertexY[size_t(v)], c[2] += mesh.vertexZ[size_t(v)];
    for (double& a : c)
        a /= std::max(mesh.nrOfVertices, 1);
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        const double x = mesh.vertexX[size_t(v)] - c[0], y = mesh.vertexY[size_t(v)] - c[1],
                     z = mesh.vertexZ[size_t(v)] - c[2];
        const double s = 80 / std::sqrt(x * x + y * y + z * z);
        mesh.vertexX[size_t(v)] = float(128 + s * x);
        mesh.vertexY[size_t(v)] = float(128 + s * y);
        mesh.vertexZ[size_t(v)] = float(128 + s * z);
    }
    mesh.surfaceType = 2;
    // The comparison script's cKDTree takes the same points from here.
    if (const QString folder = qEnvironmentVariable("SPHERE_MAPPING_BENCH_POINTS"); !folder.isEmpty()) {
        QFile f(QStringLiteral("%1/uneven_%2.f32").arg(folder).arg(qRound(scale * 100)));
        if (f.open(QIODevice::WriteOnly))
            for (int v = 0; v < mesh.nrOfVertices; ++v) {
                const float p[3] = {mesh.vertexX[size_t(v)], mesh.vertexY[size_t(v)], mesh.vertexZ[size_t(v)]};
                f.write(reinterpret_cast<const char*>(p), sizeof p);
            }
    }
    return mesh;
}

// Counters: the minor page faults of the last timed call and, with `again`,
// the milliseconds of the same mapping once more after the timed ones.
void mapOntoTurnedCopy(benchmark::State& state, const SurfaceMesh& source, const SurfaceMesh& target,
                       bool again = false)
{
    if (source.nrOfVertices == 0) {
        state.SkipWithError("no sphere");
        return;
    }
    const int threads = int(state.range(1));
    WorkerPool pool(threads);
    std::vector<int> map;
    rusage before{}, after{};
    for (auto _ : state) {
        getrusage(RUSAGE_SELF, &before);
        mapSphereToSphere(source, target, map, threads > 1 ? &pool : nullptr);
        getrusage(RUSAGE_SELF, &after);
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["vertices"] = source.nrOfVertices;
    state.counters["faults"] = double(after.ru_minflt - before.ru_minflt);
    if (again) {
        const auto start = std::chrono::steady_clock::now();
        mapSphereToSphere(source, target, map, threads > 1 ? &pool : nullptr);
        state.counters["again_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
}

void BM_MapSphereOntoTurnedCopy(benchmark::State& state)
{
    RecordingFeedback quiet;
    const int level = int(state.range(0));
    mapOntoTurnedCopy(state, sphere(3, level), sphere(0, level));
}
// Arguments: icosphere level, threads.
BENCHMARK(BM_MapSphereOntoTurnedCopy)
    ->ArgsProduct({{5, 6, 7}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void mapUnevenSphere(benchmark::State& state, bool again)
{
    RecordingFeedback quiet;
    const SurfaceMesh target = unevenSphere(double(state.range(0)) / 100);
    SurfaceMesh source = copyOfGeometry(target);
    turn(source, 3, 128, 128);
    mapOntoTurnedCopy(state, source, target, again);
}

void BM_MapUnevenSphereOntoTurnedCopy(benchmark::State& state)
{
    mapUnevenSphere(state, false);
}
// Arguments: the ball's scale in hundredths, threads.
BENCHMARK(BM_MapUnevenSphereOntoTurnedCopy)
    ->ArgsProduct({{53, 87, 126}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One mapping alone, as the first of a process, and the same again: run a
// row by itself (--benchmark_filter) in fresh processes to see what the
// first call pays over the next.
void BM_MapUnevenSphereOnceOntoTurnedCopy(benchmark::State& state)
{
    mapUnevenSphere(state, true);
}
BENCHMARK(BM_MapUnevenSphereOnceOntoTurnedCopy)
    ->ArgsProduct({{53}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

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
