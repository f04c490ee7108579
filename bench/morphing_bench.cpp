// Morphing: 1,000 smoothing iterations of the 163,842-vertex rippled sphere
// on all cores. bench/compare_morphing_vtk.py runs it beside VTK's
// vtkSmoothPolyDataFilter doing the same iterations.

#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/morphing/morphing_engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

namespace {

void BM_Smooth1000IterationsOfTheRippledSphere(benchmark::State& state)
{
    RecordingFeedback quiet;
    SurfaceMesh sphere;
    QString why;
    if (!buildSphereMesh(7, 50, 128, 128, 128, sphere, why)) {
        state.SkipWithError("no sphere");
        return;
    }
    for (int v = 0; v < sphere.nrOfVertices; ++v) {
        const double x = sphere.vertexX[v] - 128, y = sphere.vertexY[v] - 128, z = sphere.vertexZ[v] - 128;
        const double r = std::sqrt(x * x + y * y + z * z);
        const double s = 1 + 0.15 * std::sin(5 * std::atan2(y, x)) * std::cos(3 * std::asin(z / r));
        sphere.vertexX[v] = float(128 + x * s);
        sphere.vertexY[v] = float(128 + y * s);
        sphere.vertexZ[v] = float(128 + z * s);
    }
    std::vector<std::uint8_t> voxels(8, 0);
    MorphingInputs inputs;
    inputs.volume.data = voxels.data();
    inputs.volume.dimX = inputs.volume.dimY = inputs.volume.dimZ = 2;
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh mesh = copyOfGeometry(sphere);
        MorphingParameters p;
        p.nrOfMorphingIterations = 1000;
        p.smoothingForce = 0.05f;
        p.smoothingMode = true;
        p.keepSurfaceAreaConstant = false;
        p.screenUpdatePeriod = 1000;
        state.ResumeTiming();
        benchmark::DoNotOptimize(runMorphing(mesh, p, inputs, {}, threads).iterations);
    }
    state.counters["vertices"] = sphere.nrOfVertices;
    state.counters["threads"] = threads;
}
BENCHMARK(BM_Smooth1000IterationsOfTheRippledSphere)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
