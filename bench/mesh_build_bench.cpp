// Mesh building: the surfaces of a 256^3 two-hemisphere phantom and of a
// folded ball at three sizes (about 50k, 150k and 310k vertices), and the
// 327,680-triangle sphere decimated to 20,000 vertices.
// bench/compare_mesh_vtk.py runs these beside skimage and VTK.

#include "foundation/recording_feedback.h"
#include "surface/mesh/mesh_decimation.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/surface_reconstruction.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Two ellipsoids (hemispheres) of border voxels in a 256^3 volume.
std::vector<std::uint8_t> twoHemispheres()
{
    const int n = 256;
    std::vector<std::uint8_t> v(size_t(n) * n * n, 0);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (double cz : {96.0, 160.0}) {
                    const double dx = (x - 128) / 80.0, dy = (y - 128) / 60.0, dz = (z - cz) / 30.0;
                    if (dx * dx + dy * dy + dz * dz <= 1)
                        v[(size_t(z) * n + y) * n + x] = 235;
                }
    return v;
}

// A ball whose radius is folded by a product of sines, scaled by `scale` about
// the centre of a 256^3 volume: the surface grows with scale^2.
std::vector<std::uint8_t> foldedBall(double scale)
{
    const int n = 256;
    std::vector<std::uint8_t> v(size_t(n) * n * n, 0);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double dx = (x - 128) / scale, dy = (y - 128) / scale, dz = (z - 128) / scale;
                const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (r < 100 + 12 * std::sin(dx / 5) * std::sin(dy / 5) * std::sin(dz / 5))
                    v[(size_t(z) * n + y) * n + x] = 235;
            }
    return v;
}

void reconstructEachIteration(benchmark::State& state, const std::vector<std::uint8_t>& volume)
{
    ReconstructionVolume vol;
    vol.voxels = volume.data();
    vol.columns = vol.rows = vol.slices = 256;
    for (auto _ : state) {
        SurfaceMesh mesh;
        QString why;
        if (!reconstructSurfaceMesh(vol, false, mesh, why))
            state.SkipWithError("reconstruction failed");
        benchmark::DoNotOptimize(mesh.nrOfTriangles);
        state.counters["vertices"] = mesh.nrOfVertices;
        state.counters["triangles"] = mesh.nrOfTriangles;
    }
}

// The argument is the scale in tenths: 4, 7 and 10.
void BM_ReconstructFoldedBall256(benchmark::State& state)
{
    reconstructEachIteration(state, foldedBall(double(state.range(0)) / 10));
}
BENCHMARK(BM_ReconstructFoldedBall256)->Arg(4)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ReconstructTwoHemispheres256(benchmark::State& state)
{
    reconstructEachIteration(state, twoHemispheres());
}
BENCHMARK(BM_ReconstructTwoHemispheres256)->Unit(benchmark::kMillisecond);

void BM_DecimateSphere327680To20000(benchmark::State& state)
{
    RecordingFeedback quiet;
    SurfaceMesh sphere;
    QString why;
    if (!buildSphereMesh(7, 100, 128, 128, 128, sphere, why)) {
        state.SkipWithError("no sphere");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh m = copyOfGeometry(sphere);
        state.ResumeTiming();
        const DecimationResult r = decimateMesh(m, 20000, true);
        if (!r.completed)
            state.SkipWithError("decimation failed");
        benchmark::DoNotOptimize(m.nrOfVertices);
    }
}
BENCHMARK(BM_DecimateSphere327680To20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
