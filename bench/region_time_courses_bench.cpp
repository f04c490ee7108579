// Region means read from files on disk: a 500-pixel rectangle of one slice
// over 300 volumes from STC storage formats 1 and 2, and a 2,000-voxel
// cluster from a 300-volume VTC. bench/compare_region_numpy.py times numpy
// memmap fancy indexing of the same files beside them (the target: within
// 1.5 times numpy). The files go to $CXZN_BENCH_DIR when it is set.

#include "protocols/region_time_courses.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

constexpr StcGeometry kGeometry{64, 64, 20, 300};
constexpr int kSlice = 10;   // from 1
// VTC: box 40 x 48 x 40 voxels of resolution 3.
constexpr int kVtcX = 40, kVtcY = 48, kVtcZ = 40;

// The constructor writes the STC and VTC files and keeps what the benchmarks need to read them
// back: the pixel list, the VTC header fields and the voxel numbers. A file that can't be written
// ends the program through qFatal, so no benchmark runs on partial data.
struct Files {
    Files()
    {
        const QByteArray env = qgetenv("CXZN_BENCH_DIR");
        folder = env.isEmpty() ? temp.path() : QString::fromLocal8Bit(env);
        QString why;
        FunctionalDataSet data;
        if (!allocateFunctionalDataSet(data, kLayoutVolumeMajor, kGeometry.volumes, kGeometry.volumeSamples(), why))
            qFatal("no memory for the benchmark data");
        // The product is shifted first and then cut to 16 bits, which scatters neighbouring
        // samples over the whole range: i = 1 gives 40503, stored as -25033. The values depend on
        // i alone, so both storage formats hold the same data.
        for (size_t i = 0; i < data.samples.size(); ++i)
            data.samples[i] = std::int16_t(i * 2654435761u >> 16);
        for (int format = 1; format <= 2; ++format)
            if (!writeStcDataSet(at(format), kGeometry, data, why))
                qFatal("can not write the benchmark files");
        // A pixel takes three numbers, column, row and slice, with the slice counted from 0 here:
        // kSlice - 1 = 9. The 500 pixels make 1500 numbers.
        for (int row = 20; row < 40; ++row)      // 20 rows x 25 columns
            for (int column = 10; column < 35; ++column)
                pixels.insert(pixels.end(), {column, row, kSlice - 1});

        vtc.Version = 2;
        vtc.SourceFile = QStringLiteral("bench.fmr");
        vtc.NrOfVolumes = 300;
        vtc.Resolution = 3;
        vtc.YStart = 60;
        // The ends are start plus resolution times count: 60 + 3 * 40 = 180 for Y, 194 for Z and
        // 160 for X. Note the pairing: kVtcX counts along Y, kVtcY along Z and kVtcZ along X.
        vtc.YEnd = 60 + 3 * kVtcX;
        vtc.ZStart = 50;
        vtc.ZEnd = 50 + 3 * kVtcY;
        vtc.XStart = 40;
        vtc.XEnd = 40 + 3 * kVtcZ;
        vtc.Data.resize(size_t(vtc.nrOfSamples()));
        for (size_t i = 0; i < vtc.Data.size(); ++i)
            vtc.Data[i] = std::uint16_t(i * 2246822519u >> 16);
        if (!writeVtcFile(vtcPath(), vtc, why))
            qFatal("can not write the benchmark VTC");
        // The samples are on disk now; the header fields stay, as the voxel positions below are
        // worked out from them.
        vtc.Data.clear();
        std::mt19937 rng(5);
        // Both limits are included, so x runs from 2 to 38 of 0 to 39 and the cluster stays inside
        // the box. Draws are independent, so a voxel can occur twice.
        std::uniform_int_distribution<int> x(2, kVtcX - 2), y(2, kVtcY - 2), z(2, kVtcZ - 2);
        std::vector<ClusterVoxel> voxels;
        // Grid indices become coordinates by start plus 3 times the index: x = 2 gives 60 + 6 =
        // 66.
        for (int i = 0; i < 2000; ++i)
            voxels.push_back({vtc.YStart + 3 * x(rng), vtc.ZStart + 3 * y(rng), vtc.XStart + 3 * z(rng), 0});
        voxelNumbers = vtcVoxelNumbers(vtc, voxels);
        // The voxel numbers, for the numpy side.
        QFile list(QDir(folder).filePath(QStringLiteral("cluster.txt")));
        if (list.open(QIODevice::WriteOnly))
            for (const qint64 n : voxelNumbers)
                list.write(QByteArray::number(n) + '\n');
    }
    // The writer and run() both take the prefix from here, so the probe points at the files that
    // were written.
    StcLocation at(int format) const
    {
        return {folder, format == 1 ? QStringLiteral("f1_") : QStringLiteral("f2"), QStringLiteral("stc"), format};
    }
    FmrDmrProbe run(int format) const
    {
        FmrDmrProbe p;
        p.probeFileName = QDir(folder).filePath(QStringLiteral("f%1.fmr").arg(format));
        p.probePrefix = at(format).prefix;
        p.probeDataStorageFormat = format;
        p.probeDataFileExtension = QStringLiteral("stc");
        p.probeResolutionY = kGeometry.rows;
        p.probeResolutionX = kGeometry.columns;
        p.probeNrOfSlices = kGeometry.slices;
        p.probeNrOfVolumes = kGeometry.volumes;
        return p;
    }
    QString vtcPath() const { return QDir(folder).filePath(QStringLiteral("bench.vtc")); }

    // Removes its folder when the static Files object is destroyed at exit. Files written to
    // CXZN_BENCH_DIR lie outside it and remain.
    QTemporaryDir temp;
    QString folder;
    std::vector<std::int32_t> pixels;
    VtcFileRecord vtc;
    std::vector<qint64> voxelNumbers;
};

Files& files()
{
    static Files f;
    return f;
}

void BM_RectangleFromStc(benchmark::State& state)
{
    // The argument is the storage format, 1 or 2, set by DenseRange below. Calling files() here
    // creates the files before the timed loop.
    const FmrDmrProbe run = files().run(int(state.range(0)));
    for (auto _ : state) {
        SecondaryFmrSlice cache;   // empty each time: the slice is read from the file
        std::vector<float> tc;
        QString why;
        if (!regionMeanOfFmrRun(run, kGeometry, files().pixels, cache, tc, why))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(tc.data());
    }
}

void BM_ClusterFromVtc(benchmark::State& state)
{
    for (auto _ : state) {
        // The header is read anew in each iteration and so is part of the measured time; the
        // voxels are read only if that succeeded.
        VtcFileRecord header;
        std::vector<float> tc;
        QString why;
        if (!readVtcInfo(files().vtcPath(), header, why) ||
            !regionMeanOfVtcVoxels(files().vtcPath(), header, files().voxelNumbers, tc, why))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(tc.data());
    }
}

}   // namespace

BENCHMARK(BM_RectangleFromStc)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterFromVtc)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
