// The FMR Gaussian smoothing step file in and file out: 64 x 64 x 30 voxels
// of 20 and 200 volumes in storage formats 1 to 4 (argument 1), FWHM 2
// pixels along every axis; and the VTC step in memory on a box of 58 x 40 x 46
// voxels of 200 volumes, FWHM 2 voxels. Both on as many worker threads as the
// process may use (set them with taskset). bench/compare_fmr_smoothing.py runs
// them on one and on four processors beside the tensor fit's gain as the
// machine's yardstick.

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "platform/platform.h"
#include "preprocessing/stc_files.h"
#include "preprocessing/worker_pool.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kX = 64, kY = 64, kZ = 30;

// A head-like run with noise and a slow drift, written once per size and format.
QString writtenRun(const QTemporaryDir& dir, int volumes, int format)
{
    const QString prefix = QStringLiteral("run%1_%2").arg(volumes).arg(format);
    const StcGeometry g{kY, kX, kZ, volumes};
    FunctionalDataSet data;
    QString why;
    if (!allocateFunctionalDataSet(data, kLayoutVolumeMajor, volumes, g.volumeSamples(), why))
        return {};
    std::mt19937 gen(1);
    std::normal_distribution<float> noise(0.0f, 20.0f);
    for (int v = 0; v < volumes; ++v)
        for (int z = 0; z < kZ; ++z)
            for (int y = 0; y < kY; ++y)
                for (int x = 0; x < kX; ++x) {
                    const float dx = (x - 31.5f) / 24, dy = (y - 33.0f) / 28, dz = (z - 14.5f) / 13;
                    const float s = dx * dx + dy * dy + dz * dz < 1 ? 900 + 300 * std::sin(0.4f * x) : 20;
                    data.volume(v)[(z * kY + y) * kX + x] = std::int16_t(std::max(0.0f, s + 0.5f * v + noise(gen)));
                }
    if (!writeStcDataSet({dir.path(), prefix, QStringLiteral("stc"), format}, g, data, why))
        return {};
    return prefix;
}

void BM_SmoothFmrGaussFile(benchmark::State& state)
{
    RecordingFeedback silent;
    const int volumes = int(state.range(0)), format = int(state.range(1));
    NrOfWorkerThreads = platform::processorCount();
    QTemporaryDir dir;
    const QString prefix = writtenRun(dir, volumes, format);
    if (prefix.isEmpty()) {
        state.SkipWithError("the run could not be written");
        return;
    }
    const QString written = QStringLiteral("%1/%2_SD3DSS").arg(dir.path(), prefix);
    for (auto _ : state) {
        // Each pass writes a new output, as the step does when it runs first.
        state.PauseTiming();
        for (int s = 0; s <= kZ; ++s)
            QFile::remove(written + (s == 0 ? QString() : QString::number(s)) + QStringLiteral(".stc"));
        state.ResumeTiming();
        CerebrixZnDoc doc;
        doc.TypeExtension = QStringLiteral(".fmr");
        doc.DocumentName = QStringLiteral("run.fmr");
        doc.ProjectFolder = dir.path() + QLatin1Char('/');
        doc.FileName = doc.ProjectFolder + doc.DocumentName;
        doc.DataFileExtension = QStringLiteral("stc");
        doc.DataStorageFormat = format;
        doc.ResolutionX = kX;
        doc.ResolutionY = kY;
        doc.NrOfSlices = kZ;
        doc.NrOfVolumes = volumes;
        doc.Prefix = prefix;
        doc.newSTCPrefix = prefix + QStringLiteral("_SD3DSS");
        doc.spatialSmoothingFWHMX = doc.spatialSmoothingFWHMY = doc.spatialSmoothingFWHMZ = 2.0f;
        if (!doc.smoothSpatiallyWithGaussKernel())
            state.SkipWithError("the step failed");
    }
    state.counters["threads"] = NrOfWorkerThreads;
}
BENCHMARK(BM_SmoothFmrGaussFile)->ArgsProduct({{20, 200}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The VTC step on its time courses in memory (voxel after voxel, each voxel's
// volumes together), a fresh copy for every pass.
void BM_SmoothVtcGauss(benchmark::State& state)
{
    RecordingFeedback silent;
    constexpr int nx = 58, ny = 40, nz = 46;
    const int volumes = int(state.range(0));
    NrOfWorkerThreads = platform::processorCount();
    std::vector<std::uint16_t> input(size_t(nx) * ny * nz * size_t(volumes));
    std::mt19937 gen(2);
    std::normal_distribution<float> noise(0.0f, 20.0f);
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const float dx = (x - 28.5f) / 22, dy = (y - 19.5f) / 16, dz = (z - 22.5f) / 18;
                const float s = dx * dx + dy * dy + dz * dz < 1 ? 900 + 300 * std::sin(0.4f * x) : 20;
                std::uint16_t* course = input.data() + ((size_t(z) * ny + y) * nx + x) * size_t(volumes);
                for (int t = 0; t < volumes; ++t)
                    course[t] = std::uint16_t(std::max(0.0f, s + 0.5f * t + noise(gen)));
            }
    CerebrixZnDoc doc;
    doc.VTCResolution = 3;
    doc.VTCXStart = 57;
    doc.VTCXEnd = 57 + 3 * nx;
    doc.VTCYStart = 52;
    doc.VTCYEnd = 52 + 3 * ny;
    doc.VTCZStart = 59;
    doc.VTCZEnd = 59 + 3 * nz;
    doc.VTCNrOfVolumes = volumes;
    doc.spatialSmoothingFWHM = 2.0f;
    for (auto _ : state) {
        state.PauseTiming();
        doc.VTCData = input;
        state.ResumeTiming();
        if (!doc.smoothVTCSpatiallyWithGaussKernel())
            state.SkipWithError("the step failed");
    }
    state.counters["threads"] = NrOfWorkerThreads;
}
BENCHMARK(BM_SmoothVtcGauss)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory alone: the 200 volumes' bytes (49 MB) copied from one buffer to
// another, cut into as many stretches as there are worker threads. Reading,
// turning and writing the run each move its bytes through memory about this
// way, so their gain on more threads is bounded by this copy's gain.
void BM_CopyRunBytes(benchmark::State& state)
{
    NrOfWorkerThreads = platform::processorCount();
    WorkerPool pool(NrOfWorkerThreads);
    const size_t bytes = size_t(kX) * kY * kZ * 200 * sizeof(std::int16_t);
    std::vector<char> from(bytes, 1), to(bytes, 2);
    const int threads = pool.threads();
    for (auto _ : state) {
        pool.run(threads, [&](int t0, int t1) {
            const size_t b0 = bytes * size_t(t0) / size_t(threads), b1 = bytes * size_t(t1) / size_t(threads);
            std::memcpy(to.data() + b0, from.data() + b0, b1 - b0);
        });
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_CopyRunBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
