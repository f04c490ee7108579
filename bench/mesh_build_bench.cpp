// Mesh building: the surface of a 256^3 two-hemisphere phantom, and the
// 327,680-triangle sphere decimated to 20,000 vertices.
// bench/compare_mesh_vtk.py runs these beside skimage and VTK.

#include "foundation/recording_feedback.h"
#include "surface/mesh/mesh_decimation.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/surface_reconstruction.h"

#include <benchmark/benchmark.h>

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

void BM_ReconstructTwoHemispheres256(benchmark::State& state)
{
    const std::vector<std::uint8_t> volume = twoHemispheres();
    ReconstructionVolume vol;
    vol.voxels = volume.data();
    vol.columns = vol.rows = vol.slices = 256;
    for (auto _ : state) {
        SurfaceMesh mesh;
        QString why;
        if (!reconstructSurfaceMesh(vol, false, mesh, why))
            state.SkipWithError("reconstruction failed");
        benchmark::DoNotOptimize(mesh.nrOfTriangles);
        state.counters["triangles"] = mesh.nrOfTriangles;
    }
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
