// Mesh building: the surfaces of a 256^3 two-hemisphere phantom and of a
// folded ball at three sizes (about 50k, 150k and 310k vertices), the
// 327,680-triangle sphere decimated to 20,000 vertices, and to 55,568 and
// then on to 40,000, 30,000, 20,000 and 10,000 (with CXZN_DECIMATION_MESH
// set, the mesh of 55,568 vertices is written there first: int32 vertex and
// triangle counts, float32 x y z, int32 corners).
// bench/compare_mesh_vtk.py runs these beside skimage and VTK.

#include "foundation/recording_feedback.h"
#include "surface/mesh/mesh_decimation.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/surface_reconstruction.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <sys/resource.h>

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

// The 327,680-triangle sphere (radius 100) decimated to 55,568 vertices, written out for the reference when asked.
const SurfaceMesh& decimatedSphere()
{
    static const SurfaceMesh mesh = [] {
        SurfaceMesh m;
        QString why;
        if (!buildSphereMesh(7, 100, 128, 128, 128, m, why) || !decimateMesh(m, 55568, true).completed)
            return SurfaceMesh{};
        if (const QString path = qEnvironmentVariable("CXZN_DECIMATION_MESH"); !path.isEmpty()) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) {
                const std::int32_t counts[2] = {m.nrOfVertices, m.nrOfTriangles};
                f.write(reinterpret_cast<const char*>(counts), sizeof counts);
                for (int v = 0; v < m.nrOfVertices; ++v) {
                    const float p[3] = {m.vertexX[size_t(v)], m.vertexY[size_t(v)], m.vertexZ[size_t(v)]};
                    f.write(reinterpret_cast<const char*>(p), sizeof p);
                }
                f.write(reinterpret_cast<const char*>(m.triangles.data()),
                        qint64(sizeof(std::int32_t)) * 3 * m.nrOfTriangles);
            }
        }
        return m;
    }();
    return mesh;
}

// The argument is the target vertex count.
void BM_DecimateSphere55568(benchmark::State& state)
{
    RecordingFeedback quiet;
    const SurfaceMesh& ball = decimatedSphere();
    if (ball.nrOfVertices == 0) {
        state.SkipWithError("no mesh");
        return;
    }
    rusage before{}, after{};
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh m = copyOfGeometry(ball);
        state.ResumeTiming();
        getrusage(RUSAGE_SELF, &before);
        if (!decimateMesh(m, int(state.range(0)), true).completed)
            state.SkipWithError("decimation failed");
        getrusage(RUSAGE_SELF, &after);
        benchmark::DoNotOptimize(m.nrOfVertices);
    }
    state.counters["vertices"] = ball.nrOfVertices;
    state.counters["faults"] = double(after.ru_minflt - before.ru_minflt);  // of the last run
}
BENCHMARK(BM_DecimateSphere55568)->Arg(40000)->Arg(30000)->Arg(20000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
