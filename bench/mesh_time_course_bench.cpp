// Mesh time courses: a 300-volume VTC (58 x 40 x 46 voxels of resolution 3)
// sampled along the normals of the 163,842-vertex sphere (depths -1 .. 3) on
// the worker threads, and the mean time courses of 10 patches of 200
// vertices read from a 300-point MTC file. bench/compare_mesh_time_courses.py
// times numpy fancy indexing and weighting of the same samples and a numpy
// memmap of the same file beside them. The files go to $CXZN_BENCH_DIR when set.

#include "preprocessing/worker_pool.h"
#include "bench/bench_patch_means.h"
#include "surface/maps/mtc_file.h"
#include "surface/maps/mtc_sampling.h"
#include "surface/mesh/sphere_mesh.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kVolumes = 300;

struct Data {
    Data()
    {
        const QByteArray env = qgetenv("CXZN_BENCH_DIR");
        folder = env.isEmpty() ? temp.path() : QString::fromLocal8Bit(env);
        QString why;
        if (!buildSphereMesh(7, 55.0f, 127.0f, 120.0f, 119.0f, sphere, why))
            qFatal("no sphere");
        grid.nrOfVolumes = kVolumes;
        grid.resolution = 3;
        grid.xStart = 40, grid.xEnd = 40 + 3 * 58;
        grid.yStart = 60, grid.yEnd = 60 + 3 * 40;
        grid.zStart = 50, grid.zEnd = 50 + 3 * 46;
        samples.resize(size_t(58) * 40 * 46 * kVolumes);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::int16_t((i * 2654435761u) >> 20);
        const int n = sphere.nrOfVertices;
        geo = {sphere.vertexX.data(), sphere.vertexY.data(), sphere.vertexZ.data(),
               sphere.normalX.data(), sphere.normalY.data(), sphere.normalZ.data(), n};
        // For the numpy side: the vertices (x y z nx ny nz, float32) and the samples.
        QFile points(QDir(folder).filePath(QStringLiteral("vertices.f32")));
        if (points.open(QIODevice::WriteOnly))
            for (int v = 0; v < n; ++v) {
                const float row[6] = {geo.x[v], geo.y[v], geo.z[v], geo.nx[v], geo.ny[v], geo.nz[v]};
                points.write(reinterpret_cast<const char*>(row), sizeof row);
            }
        QFile vtc(QDir(folder).filePath(QStringLiteral("samples.i16")));
        if (vtc.open(QIODevice::WriteOnly))
            vtc.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));

        // An MTC of the 40,962-vertex sphere and 10 patches of 200 vertices.
        mtcHeader.NrOfVertices = 40962;
        mtcHeader.NrOfTimePoints = kVolumes;
        mtcHeader.SourceVTCFile = QStringLiteral("bench.vtc");
        std::vector<float> values(size_t(mtcHeader.NrOfVertices) * kVolumes);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i % 977);
        if (!writeMtcFile(mtcPath(), mtcHeader, values.data(), why))
            qFatal("can not write the benchmark MTC");
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> start(0, mtcHeader.NrOfVertices - 1);
        QFile list(QDir(folder).filePath(QStringLiteral("patches.txt")));
        list.open(QIODevice::WriteOnly);
        for (int p = 0; p < 10; ++p) {
            std::vector<int> patch;
            const int first = start(rng);
            for (int k = 0; k < 200; ++k)   // neighbours of a sphere vertex lie near in index
                patch.push_back((first + k * 37) % mtcHeader.NrOfVertices);
            for (int v : patch)
                list.write(QByteArray::number(v) + ' ');
            list.write("\n");
            patches.push_back(std::move(patch));
        }
    }
    QString mtcPath() const { return QDir(folder).filePath(QStringLiteral("bench.mtc")); }

    QTemporaryDir temp;
    QString folder;
    SurfaceMesh sphere;
    VtcGrid grid;
    std::vector<std::int16_t> samples;
    VertexGeometry geo;
    MtcHeader mtcHeader;
    std::vector<std::vector<int>> patches;
};

Data& data()
{
    static Data d;
    return d;
}

void BM_SampleVtcOntoSphere(benchmark::State& state)
{
    Data& d = data();
    WorkerPool pool(int(std::max(1u, std::thread::hardware_concurrency())));
    std::vector<float> out;
    for (auto _ : state) {
        sampleVtcAlongNormals(d.geo, d.grid, d.samples.data(), -1.0f, 3.0f, &pool, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SampleVtcOntoSphere)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PatchMeansFromMtc(benchmark::State& state)
{
    Data& d = data();
    benchPatchMeansFromMtc(state, d.mtcPath(), d.mtcHeader, d.patches);
}
BENCHMARK(BM_PatchMeansFromMtc)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
