// Minimum cluster size by Monte Carlo on the 40,962-vertex sphere: 1,000
// iterations on one worker thread and on all of them. With --dump=<folder>
// the program writes the sphere, the map and the run's smoothing count,
// expected hits and starting threshold for bench/compare_cluster_threshold.py.

#include "foundation/recording_feedback.h"
#include "foundation/numerics/special_functions.h"
#include "preprocessing/worker_pool.h"
#include "surface/maps/surface_cluster_threshold.h"
#include "surface/mesh/sphere_mesh.h"

#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

// The 40,962 vertices equal 10 * 4^6 + 2, the count of an icosahedron subdivided six times. The
// map is a formula of position and index without random numbers, so the benchmark and the dump
// work on the same data.
SurfaceMesh sphereWithMap()
{
    SurfaceMesh m;
    QString why;
    buildSphereMesh(6, 80.0f, 0, 0, 0, m, why);
    SurfaceMap map;
    map.smpType = kSmpTypeZ;
    map.smpThreshMin = 3.0f;
    map.smpData.resize(size_t(m.nrOfVertices));
    for (int i = 0; i < m.nrOfVertices; ++i) {
        // Dividing by the radius passed above scales the coordinates to the unit sphere, which the
        // wave factors below expect.
        const float x = m.vertexX[size_t(i)] / 80, y = m.vertexY[size_t(i)] / 80, z = m.vertexZ[size_t(i)] / 80;
        // The two waves and the ripple by vertex index stay within -5.5 and 5.5, so the map can
        // cross the threshold of 3.0.
        map.smpData[size_t(i)] = 3.0f * std::sin(9 * x + 1) * std::cos(7 * y) + 2.0f * std::sin(11 * z + x)
                                 + 0.5f * std::sin(17.0f * float(i));
    }
    ensureSurfaceMaps(m).maps.push_back(std::move(map));
    return m;
}

void BM_ClusterThreshold1000(benchmark::State& state)
{
    SurfaceMesh mesh = sphereWithMap();
    // The pool is created once, outside the measured time, with the thread count from Arg.
    WorkerPool pool(int(state.range(0)));
    for (auto _ : state) {
        ClusterThresholdOptions o;
        o.iterations = 1000;
        o.pool = &pool;
        benchmark::DoNotOptimize(estimateSurfaceClusterThreshold(mesh, 0, o));
    }
}
// The single benchmark iteration already holds 1,000 Monte Carlo iterations. Real time is measured
// because the work of pool threads would be missing from the main thread's CPU time.
BENCHMARK(BM_ClusterThreshold1000)
    ->Arg(1)
    ->Arg(std::max(1, QThread::idealThreadCount()))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The folder must exist, since QFile creates files but no folders. The binary files are bare
// 4-byte values in the machine's byte order without a header, so a reader has to know the layout.
void dump(const QString& folder)
{
    SurfaceMesh m = sphereWithMap();
    QFile t(folder + QStringLiteral("/triangles.i32")), v(folder + QStringLiteral("/map.f32"));
    if (t.open(QIODevice::WriteOnly))
        t.write(reinterpret_cast<const char*>(m.triangles.data()), qint64(m.triangles.size() * 4));
    if (v.open(QIODevice::WriteOnly))
        v.write(reinterpret_cast<const char*>(surfaceMapsOf(m)->maps[0].smpData.data()), qint64(m.nrOfVertices) * 4);
    QFile p(folder + QStringLiteral("/positions.f32"));
    if (p.open(QIODevice::WriteOnly))
        for (int i = 0; i < m.nrOfVertices; ++i) {
            // The mesh keeps x, y and z in separate arrays; the file interleaves them, 12 bytes
            // per vertex.
            const float xyz[3] = {m.vertexX[size_t(i)], m.vertexY[size_t(i)], m.vertexZ[size_t(i)]};
            p.write(reinterpret_cast<const char*>(xyz), 12);
        }
    ClusterThresholdOptions o;
    // One iteration keeps this short: the line written below takes the smoothing count, expected
    // hits and p from the result, not a cluster size.
    o.iterations = 1;
    const ClusterThresholdResult r = estimateSurfaceClusterThreshold(m, 0, o);
    QFile s(folder + QStringLiteral("/params.txt"));
    // Nine significant digits are enough to tell any two float values apart.
    if (s.open(QIODevice::WriteOnly | QIODevice::Text))
        s.write(QStringLiteral("%1 %2 %3\n").arg(r.smoothings).arg(r.expectedFalse)
                    .arg(nr::p_to_z(double(r.p)), 0, 'g', 9).toLatin1());
}

}  // namespace

int main(int argc, char** argv)
{
    RecordingFeedback silent;
    // Looked for before the benchmark library sees the arguments; a dump ends the program without
    // timing anything. The 7 is the length of "--dump=", so the folder name starts right behind
    // it.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--dump=", 7) == 0) {
            dump(QString::fromLocal8Bit(argv[i] + 7));
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
