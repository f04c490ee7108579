// Region means of the time-course plot's study switch: 10 regions of 500
// voxels each from a 300-volume VTC file on disk. bench/compare_time_course_numpy.py
// times numpy memmap fancy indexing of the same file and regions beside it
// (the target: within 2 times numpy). The files go to $CXZN_BENCH_DIR when set.

#include "plots/time_course_regions.h"
#include "spatial/vtc_file.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

// Times the averaging of ten voxel regions straight from a VTC file on disk. The first call of
// files() writes the synthetic file, reads it back for its header size, fills in the grid that
// locates samples in it, and draws the regions. It also lists the header size and the voxel
// indexes in regions.txt, so that another program can gather the same samples. Each pass then
// opens the file once and takes the mean of every region from it.
constexpr int kVtcX = 40, kVtcY = 48, kVtcZ = 40, kVolumes = 300;

struct Files {
    Files()
    {
        // Files in the folder from the environment stay after the run; those in the temporary
        // folder are deleted with it.
        const QByteArray env = qgetenv("CXZN_BENCH_DIR");
        folder = env.isEmpty() ? temp.path() : QString::fromLocal8Bit(env);
        VtcFileRecord vtc;
        vtc.SourceFile = QStringLiteral("bench.fmr");
        vtc.NrOfVolumes = kVolumes;
        vtc.Resolution = 3;
        vtc.YStart = 60;
        // Each end is start + 3 * count, here 60 + 3 * 40 = 180. The ranges must be set before
        // nrOfSamples() sizes the data.
        vtc.YEnd = 60 + 3 * kVtcX;
        vtc.ZStart = 50;
        vtc.ZEnd = 50 + 3 * kVtcY;
        vtc.XStart = 40;
        vtc.XEnd = 40 + 3 * kVtcZ;
        vtc.Data.resize(size_t(vtc.nrOfSamples()));
        // The mask keeps values within 0 to 16383: i = 1 gives 34283 after the shift and 1515
        // after the mask.
        for (size_t i = 0; i < vtc.Data.size(); ++i)
            vtc.Data[i] = std::uint16_t((i * 2246822519u >> 16) & 0x3fff);
        QString why;
        VtcFileRecord header;
        if (!writeVtcFile(path(), vtc, why) || !readVtcFile(path(), false, false, header, why))
            qFatal("can not write the benchmark VTC");
        grid.nrOfVolumes = kVolumes;
        grid.resolution = 3;
        // The axes change names here: the file's Y, Z and X ranges become the grid's x, y and z.
        grid.xStart = vtc.YStart;
        grid.xEnd = vtc.YEnd;
        grid.yStart = vtc.ZStart;
        grid.yEnd = vtc.ZEnd;
        grid.zStart = vtc.XStart;
        grid.zEnd = vtc.XEnd;
        grid.dataOffset = header.HeaderSize;
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(0, kVtcX - 1), y(0, kVtcY - 1), z(0, kVtcZ - 1);
        QFile list(QDir(folder).filePath(QStringLiteral("regions.txt")));
        const bool listed = list.open(QIODevice::WriteOnly);
        if (listed)
            list.write(QByteArray::number(header.HeaderSize) + '\n');
        regions.resize(10);
        for (auto& region : regions) {
            QByteArray line;
            for (int i = 0; i < 500; ++i) {
                // Voxels lie on the grid's steps of 3, so x runs from 60 to 60 + 3 * 39 = 177,
                // below xEnd. Braces evaluate left to right, which fixes the order of the draws. A
                // voxel can occur twice in a region.
                const ClusterVoxel v{grid.xStart + 3 * x(rng), grid.yStart + 3 * y(rng), grid.zStart + 3 * z(rng), 0};
                region.push_back(v);
                line += QByteArray::number(grid.voxelIndexOf(v.x, v.y, v.z)) + ' ';
            }
            if (listed)
                list.write(line + '\n');
        }
    }
    QString path() const { return QDir(folder).filePath(QStringLiteral("bench.vtc")); }

    QTemporaryDir temp;
    QString folder;
    VtcGrid grid;
    std::vector<std::vector<ClusterVoxel>> regions;
};

Files& files()
{
    static Files f;
    return f;
}

void BM_TenRegionsFromVtcFile(benchmark::State& state)
{
    for (auto _ : state) {
        // Opened anew in each pass, so the cost of opening is measured too, once for all ten
        // regions.
        QFile file(files().path());
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("open failed");
        for (const auto& region : files().regions) {
            std::vector<float> mean;
            int used = 0;
            QString why;
            if (!vtcRegionMeanFromFile(files().grid, region, file, mean, used, why))
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(mean.data());
        }
    }
}

}   // namespace

BENCHMARK(BM_TenRegionsFromVtcFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
