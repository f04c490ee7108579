// Morphing: 1,000 smoothing iterations of the 163,842-vertex rippled sphere
// on every processor the process may use, and 150 (the smoothing command's count, updates every 30)
// on 1, 4 and 8 threads (Arg = threads: the /1 row pinned to one processor
// and the /4 row to four give the 4-thread gain). bench/compare_morphing_vtk.py
// runs these beside VTK's vtkSmoothPolyDataFilter doing the same iterations on the same mesh:
// with CXZN_SMOOTHING_MESH set, the mesh is written there first (int32
// vertex and triangle counts, float32 x, y and z arrays, int32 triangles).

#include "foundation/recording_feedback.h"
#include "platform/platform.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/morphing/morphing_engine.h"

#include <benchmark/benchmark.h>

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const SurfaceMesh& rippledSphere()
{
    static const SurfaceMesh sphere = [] {
        SurfaceMesh sphere;
        QString why;
        if (!buildSphereMesh(7, 50, 128, 128, 128, sphere, why))
            return sphere;
        for (int v = 0; v < sphere.nrOfVertices; ++v) {
            const double x = sphere.vertexX[v] - 128, y = sphere.vertexY[v] - 128, z = sphere.vertexZ[v] - 128;
            const double r = std::sqrt(x * x + y * y + z * z);
            const double s = 1 + 0.15 * std::sin(5 * std::atan2(y, x)) * std::cos(3 * std::asin(z / r));
            sphere.vertexX[v] = float(128 + x * s);
            sphere.vertexY[v] = float(128 + y * s);
            sphere.vertexZ[v] = float(128 + z * s);
        }
        return sphere;
    }();
    return sphere;
}

void smooth(benchmark::State& state, int iterations, int update, int threads)
{
    RecordingFeedback quiet;
    const SurfaceMesh& sphere = rippledSphere();
    if (sphere.nrOfVertices == 0) {
        state.SkipWithError("no sphere");
        return;
    }
    std::vector<std::uint8_t> voxels(8, 0);
    MorphingInputs inputs;
    inputs.volume.data = voxels.data();
    inputs.volume.dimX = inputs.volume.dimY = inputs.volume.dimZ = 2;
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh mesh = copyOfGeometry(sphere);
        MorphingParameters p;
        p.nrOfMorphingIterations = iterations;
        p.smoothingForce = 0.05f;
        p.smoothingMode = true;
        p.keepSurfaceAreaConstant = false;
        p.screenUpdatePeriod = update;
        state.ResumeTiming();
        benchmark::DoNotOptimize(runMorphing(mesh, p, inputs, {}, threads).iterations);
    }
    state.counters["vertices"] = sphere.nrOfVertices;
    state.counters["threads"] = threads;
}

void BM_Smooth150IterationsOfTheRippledSphere(benchmark::State& state)
{
    smooth(state, 150, 30, int(state.range(0)));
}
BENCHMARK(BM_Smooth150IterationsOfTheRippledSphere)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Smooth1000IterationsOfTheRippledSphere(benchmark::State& state)
{
    smooth(state, 1000, 1000, std::max(1, platform::processorCount()));
}
BENCHMARK(BM_Smooth1000IterationsOfTheRippledSphere)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void dumpMesh(const char* path)
{
    const SurfaceMesh& m = rippledSphere();
    QSaveFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::WriteOnly))
        return;
    const std::int32_t counts[2] = {m.nrOfVertices, m.nrOfTriangles};
    f.write(reinterpret_cast<const char*>(counts), sizeof counts);
    for (const std::vector<float>* a : {&m.vertexX, &m.vertexY, &m.vertexZ})
        f.write(reinterpret_cast<const char*>(a->data()), qint64(size_t(m.nrOfVertices) * sizeof(float)));
    f.write(reinterpret_cast<const char*>(m.triangles.data()), qint64(3 * size_t(m.nrOfTriangles) * sizeof(int)));
    f.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* path = std::getenv("CXZN_SMOOTHING_MESH"))
        dumpMesh(path);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
