// Patches of interest: the mean time courses of 10 patches of 2,000 vertices
// read from a 300-point MTC on disk (as a patch's course is read), a POI
// file of 254 patches read into a mesh's store beside a plain read of the
// same bytes, and probability maps of 10 areas x 20 subjects on the
// 163,842-vertex sphere. bench/compare_patches.py times numpy on a memmap of
// the same MTC and np.add.at over the same vertex lists.
// The files go to $CXZN_BENCH_DIR when set.

#include "bench/bench_patch_means.h"
#include "surface/maps/mtc_file.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/patch_probability_maps.h"
#include "surface/patches/poi_file.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

// Prepares all inputs once in the constructor of Data and times four jobs on them: patch means
// from the MTC, loading the POI file, a plain read of that file, and probability maps. Each
// benchmark fetches the shared object through data() before its loop, so the preparation is not
// timed. The patches also go out as text lists, which lets another program work on the same
// vertices.
constexpr int kTimePoints = 300;

// Any failure in the constructor ends the process through qFatal, so no benchmark runs on partly
// prepared input. The order matters: spheres come before their patches, and patches before the
// file saved from them.
struct Data {
    Data()
    {
        const QByteArray env = qgetenv("CXZN_BENCH_DIR");
        // An unset or empty variable selects the temporary folder, which is deleted with this
        // object at exit. Files in a named folder stay.
        folder = env.isEmpty() ? temp.path() : QString::fromLocal8Bit(env);
        QString why;
        if (!buildSphereMesh(6, 55.0f, 127.0f, 120.0f, 119.0f, sphere, why))
            qFatal("no sphere");
        const int V = sphere.nrOfVertices;
        header.NrOfVertices = V;
        header.NrOfTimePoints = kTimePoints;
        header.SourceVTCFile = QStringLiteral("bench.vtc");
        std::vector<float> values(size_t(V) * kTimePoints);
        // The values run from 0 to 976 and repeat, whole numbers that a float holds exactly.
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
            // A stride of 7 scatters the patch: its last vertex lies 13,993 indices after the
            // first, wrapped at the end of the mesh.
            for (int k = 0; k < 2000; ++k)
                patch.push_back((first + k * 7) % V);
            // One line per patch, in the order of the patches vector.
            for (int v : patch)
                list.write(QByteArray::number(v) + ' ');
            list.write("\n");
            patches.push_back(std::move(patch));
        }
        // 254 patches of 150 vertices each.
        MeshPatchesOfInterest& store = ensurePatches(sphere);
        for (int p = 0; p < 254; ++p) {
            std::vector<std::int32_t> vertices(150);
            // Consecutive blocks: patch 2 takes vertices 300 to 449.
            for (int k = 0; k < 150; ++k)
                vertices[size_t(k)] = (p * 150 + k) % V;
            store.appendPOI(QStringLiteral("S01_Area%1").arg(p), vertices);
        }
        // Saves what the loop above put into the sphere's store, so it must follow that loop.
        if (!savePOIFile(sphere, path("bench.poi")))
            qFatal("can not write the benchmark POI file");

        // 20 subjects x 10 areas of 3,000 vertices on the large sphere.
        if (!buildSphereMesh(7, 55.0f, 127.0f, 120.0f, 119.0f, large, why))
            qFatal("no sphere");
        MeshPatchesOfInterest& areas = ensurePatches(large);
        QFile groups(path("areas.txt"));
        if (!groups.open(QIODevice::WriteOnly))
            qFatal("can not write the area list");
        // Goes on with the generator that chose the ten patches; another number of draws there
        // would move all these areas.
        std::uniform_int_distribution<int> anywhere(0, large.nrOfVertices - 1);
        // Subjects vary fastest, so the line of area a and subject s in areas.txt is a x 20 + s,
        // counted from 0.
        for (int a = 0; a < 10; ++a)
            for (int s = 0; s < 20; ++s) {
                std::vector<std::int32_t> vertices(3000);
                const int first = anywhere(rng);
                for (int k = 0; k < 3000; ++k)
                    vertices[size_t(k)] = (first + k * 3) % large.nrOfVertices;
                // The part after the underscore must match the area names that
                // BM_ProbabilityMaps10x20 asks for: S3_A7 is subject 3 of area A7.
                areas.appendPOI(QStringLiteral("S%1_A%2").arg(s).arg(a), vertices);
                for (auto v : vertices)
                    groups.write(QByteArray::number(v) + ' ');
                groups.write("\n");
            }
    }
    QString path(const char* name) const { return QDir(folder).filePath(QLatin1String(name)); }

    QTemporaryDir temp;
    QString folder;
    SurfaceMesh sphere, large;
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
    benchPatchMeansFromMtc(state, d.path("bench.mtc"), d.header, d.patches);
}
BENCHMARK(BM_PoiMeansFromMtcOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPoiFile254(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        // Each iteration loads into the same mesh. SkipWithError does not leave the loop body; the
        // rest of this pass still runs.
        if (!loadPOIFile(d.sphere, d.path("bench.poi"), false))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(patchesOf(d.sphere));
    }
}
BENCHMARK(BM_ReadPoiFile254)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline for BM_ReadPoiFile254: the same bytes without parsing or filling a store.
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

void BM_ProbabilityMaps10x20(benchmark::State& state)
{
    Data& d = data();
    QStringList areas;
    for (int a = 0; a < 10; ++a)
        areas << QStringLiteral("A%1").arg(a);
    // The dereference relies on ensurePatches(large) in the constructor of Data.
    MeshPatchesOfInterest& store = *patchesOf(d.large);
    for (auto _ : state) {
        // A new vector per iteration, so allocating the maps is part of the time.
        std::vector<PoiProbabilityMap> maps;
        QString why;
        if (!poiProbabilityMaps(store, d.large.nrOfVertices, areas, maps, why))
            state.SkipWithError("maps failed");
        benchmark::DoNotOptimize(maps.data());
    }
}
BENCHMARK(BM_ProbabilityMaps10x20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
