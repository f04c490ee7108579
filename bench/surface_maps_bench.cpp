// Surface maps on the 163,842-vertex sphere: ten smoothing passes of a
// random map (worker threads) and the detection of all clusters of its
// thresholded values. With --dump=<folder> the program first writes the
// sphere's triangles and the map for bench/compare_surface_maps.py.

#include "foundation/recording_feedback.h"
#include "preprocessing/worker_pool.h"
#include "surface/maps/surface_clusters.h"
#include "surface/maps/surface_map_smoothing.h"
#include "surface/mesh/sphere_mesh.h"

#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace {

// Times smoothing and cluster detection on one shared sphere, or dumps that sphere to raw files.
// The mesh and its random map are built once, on the first call, and handed out by mutable
// reference. Smoothing changes the map in place, so its benchmark must put the original values
// back for the detection that follows. With --dump= the program writes its files and ends without
// running a benchmark.
SurfaceMesh& sphereWithMap()
{
    static SurfaceMesh mesh = [] {
        SurfaceMesh m;
        QString why;
        buildSphereMesh(7, 100.0f, 0, 0, 0, m, why);
        std::mt19937 rng(11);
        std::normal_distribution<float> normal(0.0f, 1.0f);
        SurfaceMap map;
        map.smpData.resize(size_t(m.nrOfVertices));
        for (float& v : map.smpData)
            v = normal(rng);
        map.smpThreshMin = 1.0f;
        ensureSurfaceMaps(m).maps.push_back(std::move(map));
        ensureSurfaceMaps(m).smpShownMaps = {0};
        return m;
    }();
    return mesh;
}

void BM_SmoothSurfaceMap10(benchmark::State& state)
{
    SurfaceMesh& mesh = sphereWithMap();
    const std::vector<float> original = surfaceMapsOf(mesh)->maps[0].smpData;
    // At least one worker, whatever idealThreadCount() returns. The pool is made outside the loop,
    // so starting it is not timed.
    WorkerPool pool(std::max(1, QThread::idealThreadCount()));
    for (auto _ : state) {
        // Without this reset each pass would smooth the result of the one before. The copy of
        // 163,842 floats is part of the measured time.
        surfaceMapsOf(mesh)->maps[0].smpData = original;
        smoothSMP(mesh, 0, true, false, false, &pool, 10);
    }
    surfaceMapsOf(mesh)->maps[0].smpData = original;
}
// Wall-clock time, because the CPU time of the calling thread would leave out the work done by the
// pool.
BENCHMARK(BM_SmoothSurfaceMap10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DetectAllSurfaceClusters(benchmark::State& state)
{
    SurfaceMesh& mesh = sphereWithMap();
    for (auto _ : state)
        benchmark::DoNotOptimize(detectAllClusters(mesh, true, true));
}
BENCHMARK(BM_DetectAllSurfaceClusters)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes raw values without a header, in the machine's byte order. The folder must already exist,
// since opening a QFile does not create it.
void dump(const QString& folder)
{
    const SurfaceMesh& m = sphereWithMap();
    QFile t(folder + QStringLiteral("/triangles.i32")), v(folder + QStringLiteral("/map.f32"));
    if (t.open(QIODevice::WriteOnly))
        t.write(reinterpret_cast<const char*>(m.triangles.data()), qint64(m.triangles.size() * 4));
    if (v.open(QIODevice::WriteOnly))
        v.write(reinterpret_cast<const char*>(surfaceMapsOf(m)->maps[0].smpData.data()),
                qint64(m.nrOfVertices) * 4);
    QFile p(folder + QStringLiteral("/positions.f32"));
    if (p.open(QIODevice::WriteOnly))
        for (int i = 0; i < m.nrOfVertices; ++i) {
            // The three coordinate arrays are interleaved to x, y, z, 12 bytes a vertex, so vertex
            // 10 starts at byte 120.
            const float xyz[3] = {m.vertexX[size_t(i)], m.vertexY[size_t(i)], m.vertexZ[size_t(i)]};
            p.write(reinterpret_cast<const char*>(xyz), 12);
        }
}

}  // namespace

int main(int argc, char** argv)
{
    RecordingFeedback silent;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--dump=", 7) == 0) {
            // "--dump=" has seven characters, so --dump=/tmp/x passes on /tmp/x.
            dump(QString::fromLocal8Bit(argv[i] + 7));
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
