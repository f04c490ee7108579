// Movies of the 163,842-vertex sphere: one blended frame (coordinates and
// packed colour codes) and the reading of a 10-state VMV file with colours and
// viewpoints, beside a plain read of the same bytes. bench/compare_numpy.py
// sets the frame beside numpy's lerp of the same arrays and the read beside
// np.fromfile of a file of the same size.

#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/movies/movie_frames.h"
#include "surface/movies/vmv_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kVertices = 163842;

MeshVertexMovie& tenStates()
{
    static MeshVertexMovie movie = [] {
        SurfaceMesh m;
        QString why;
        buildSphereMesh(7, 100.0f, 0, 0, 0, m, why);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> byte(0, 255);
        MeshVertexMovie v;
        v.nrOfVertices = m.nrOfVertices;
        for (int s = 0; s < 10; ++s) {
            for (int& c : m.colorCodes)
                c = colorcode::packed(byte(rng), byte(rng), byte(rng));
            for (float& x : m.vertexX)
                x *= 1.01f;
            v.reAllocateVertexMovieMemory(1);
            v.copyStateFromMesh(ViewingParams{}, m);
            v.nrOfFrames.back() = 30;
        }
        return v;
    }();
    return movie;
}

void BM_MovieFrame163842(benchmark::State& state)
{
    const MeshVertexMovie& movie = tenStates();
    SurfaceMesh out;
    out.nrOfVertices = kVertices;
    for (auto* a : {&out.vertexX, &out.vertexY, &out.vertexZ})
        a->resize(kVertices);
    out.colorCodes.resize(kVertices);
    const PaintColorTables paint;
    for (auto _ : state) {
        const float t = 0.37f;
        blendFloats(movie.vertexX[3].data(), movie.vertexX[4].data(), t, out.vertexX.data(), kVertices);
        blendFloats(movie.vertexY[3].data(), movie.vertexY[4].data(), t, out.vertexY.data(), kVertices);
        blendFloats(movie.vertexZ[3].data(), movie.vertexZ[4].data(), t, out.vertexZ.data(), kVertices);
        blendColorCodes(movie.vertexColor[3].data(), movie.vertexColor[4].data(), t, out, paint,
                        out.colorCodes.data(), kVertices);
        benchmark::DoNotOptimize(out.colorCodes.data());
    }
}
BENCHMARK(BM_MovieFrame163842)->Unit(benchmark::kMillisecond);

QString& vmvPath()
{
    static QTemporaryDir dir;
    static QString path = [] {
        const QString p = dir.filePath(QStringLiteral("ten.vmv"));
        QString why;
        if (!writeVmvFile(p, tenStates(), why))
            qFatal("could not write the movie: %s", qPrintable(why));
        return p;
    }();
    return path;
}

void BM_ReadVmv10States163842(benchmark::State& state)
{
    const QString path = vmvPath();
    RecordingFeedback quiet;
    for (auto _ : state) {
        MeshVertexMovie movie;
        QString why;
        if (readVmvFile(path, movie, why) != VmvRead::Ok)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(movie.vertexX.data());
    }
}
BENCHMARK(BM_ReadVmv10States163842)->Unit(benchmark::kMillisecond);

// The same bytes read whole, without a movie: the floor for the read above.
void BM_ReadVmvBytes163842(benchmark::State& state)
{
    const QString path = vmvPath();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_ReadVmvBytes163842)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
