// Patches of interest: the mean time courses of 10 patches of 2,000 vertices
// read from a 300-point MTC on disk (as a patch's course is read), and a POI
// file of 254 patches read into a mesh's store beside a plain read of the
// same bytes. bench/compare_patches.py times numpy on a memmap of the same MTC.
// The files go to $CXZN_BENCH_DIR when set.

#include "surface/maps/mtc_file.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

constexpr int kTimePoints = 300;

struct Data {
    Data()
    {
        const QByteArray env = qgetenv("CXZN_BENCH_DIR");
        folder = env.isEmpty() ? temp.path() : QString::fromLocal8Bit(env);
        QString why;
        if (!buildSphereMesh(6, 55.0f, 127.0f, 120.0f, 119.0f, sphere, why))
            qFatal("no sphere");
        const int V = sphere.nrOfVertices;
        header.NrOfVertices = V;
        header.NrOfTimePoints = kTimePoints;
        header.SourceVTCFile = QStringLiteral("bench.vtc");
        std::vector<float> values(size_t(V) * kTimePoints);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i % 977);
        if (!writeMtcFile(path("bench.mtc"), header, values.data(), why))
            qFatal("can not write the benchmark MTC");
        // Ten patches of 2,000 vertices spread over the file.
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> start(0, V - 1);
        QFile list(path("patches.txt"));
        if (!list.open(QIODevice::WriteOnly))
            qFatal("can not write the patch list");
        for (int p = 0; p < 10; ++p) {
            std::vector<int> patch;
            const int first = start(rng);
            for (int k = 0; k < 2000; ++k)
                patch.push_back((first + k * 7) % V);
            for (int v : patch)
                list.write(QByteArray::number(v) + ' ');
            list.write("\n");
            patches.push_back(std::move(patch));
        }
        // 254 patches of 150 vertices each.
        MeshPatchesOfInterest& store = ensurePatches(sphere);
        for (int p = 0; p < 254; ++p) {
            std::vector<std::int32_t> vertices(150);
            for (int k = 0; k < 150; ++k)
                vertices[size_t(k)] = (p * 150 + k) % V;
            store.appendPOI(QStringLiteral("S01_Area%1").arg(p), vertices);
        }
        if (!savePOIFile(sphere, path("bench.poi")))
            qFatal("can not write the benchmark POI file");
    }
    QString path(const char* name) const { return QDir(folder).filePath(QLatin1String(name)); }

    QTemporaryDir temp;
    QString folder;
    SurfaceMesh sphere;
    MtcHeader header;
    std::vector<std::vector<int>> patches;
};

Data& data()
{
    static Data d;
    return d;
}

void BM_PoiMeansFromMtcOnDisk(benchmark::State& state)
{
    Data& d = data();
    std::vector<double> sums(kTimePoints);
    for (auto _ : state) {
        MtcReader reader;
        QString why;
        if (!reader.open(d.path("bench.mtc"), d.header, why))
            state.SkipWithError("no MTC");
        for (const auto& patch : d.patches) {
            std::fill(sums.begin(), sums.end(), 0.0);
            for (int v : patch)
                if (!reader.addVertex(v, sums.data(), why))
                    state.SkipWithError("read failed");
            benchmark::DoNotOptimize(sums.data());
        }
    }
}
BENCHMARK(BM_PoiMeansFromMtcOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPoiFile254(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        if (!loadPOIFile(d.sphere, d.path("bench.poi"), false))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(patchesOf(d.sphere));
    }
}
BENCHMARK(BM_ReadPoiFile254)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadPoiFile254(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        QFile f(d.path("bench.poi"));
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("no file");
        const QByteArray bytes = f.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_PlainReadPoiFile254)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
