// Sum of a 2,000-voxel cluster over 300 time points from a VTC kept on disk,
// as a Control-click on a cluster reads it (file opened per request).
// bench/compare_numpy.py times numpy fancy indexing of the memory-mapped
// file beside it (the target: ratio 1 or less). The VTC and the cluster's
// voxel numbers go to $CXZN_BENCH_DIR when set.

#include "spatial/vtc_file.h"
#include "views/slice/region_time_course.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int kNx = 58, kNy = 40, kNz = 46, kVolumes = 300, kClusterVoxels = 2000;

struct Files {
    Files()
    {
        const QByteArray env = qgetenv("CXZN_BENCH_DIR");
        folder = env.isEmpty() ? temp.path() : QString::fromLocal8Bit(env);
        VtcFileRecord vtc;
        vtc.SourceFile = QStringLiteral("bench.fmr");
        vtc.NrOfVolumes = kVolumes;
        vtc.Resolution = 3;
        // File header pairs in document axis order x, y, z.
        vtc.YStart = 57;
        vtc.YEnd = 57 + 3 * kNx;
        vtc.ZStart = 52;
        vtc.ZEnd = 52 + 3 * kNy;
        vtc.XStart = 59;
        vtc.XEnd = 59 + 3 * kNz;
        vtc.Data.resize(size_t(vtc.nrOfSamples()));
        for (size_t i = 0; i < vtc.Data.size(); ++i)
            vtc.Data[i] = std::uint16_t(i * 2654435761u >> 16);
        QString why;
        VtcFileRecord header;
        if (!writeVtcFile(path(), vtc, why) || !readVtcFile(path(), false, false, header, why))
            qFatal("can not write the benchmark VTC");
        grid.nrOfVolumes = kVolumes;
        grid.resolution = 3;
        grid.xStart = vtc.YStart;
        grid.xEnd = vtc.YEnd;
        grid.yStart = vtc.ZStart;
        grid.yEnd = vtc.ZEnd;
        grid.zStart = vtc.XStart;
        grid.zEnd = vtc.XEnd;
        grid.dataOffset = header.HeaderSize;
        // A compact blob of distinct voxels around the box centre.
        std::mt19937 rng(4);
        std::normal_distribution<double> d(0.0, 6.0);
        std::set<qint64> seen;
        QByteArray line = QByteArray::number(header.HeaderSize) + '\n';
        while (int(cluster.size()) < kClusterVoxels) {
            const int ix = std::clamp(int(kNx / 2 + d(rng)), 1, kNx - 2);
            const int iy = std::clamp(int(kNy / 2 + d(rng)), 1, kNy - 2);
            const int iz = std::clamp(int(kNz / 2 + d(rng)), 1, kNz - 2);
            const ClusterVoxel v{grid.xStart + 3 * ix, grid.yStart + 3 * iy, grid.zStart + 3 * iz, 0};
            const qint64 index = grid.functionalIndex(v.x, v.y, v.z);
            if (!seen.insert(index).second)
                continue;
            cluster.push_back(v);
            line += QByteArray::number(index) + ' ';
        }
        QFile list(QDir(folder).filePath(QStringLiteral("slice_cluster.txt")));
        if (list.open(QIODevice::WriteOnly))
            list.write(line + '\n');
    }
    QString path() const { return QDir(folder).filePath(QStringLiteral("slice_cluster.vtc")); }

    QTemporaryDir temp;
    QString folder;
    RegionGrid grid;
    std::vector<ClusterVoxel> cluster;
};

Files& files()
{
    static Files f;
    return f;
}

void BM_SliceClusterSumFromVtcFile(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state) {
        VtcSamples samples;
        QString why;
        RegionSums sums;
        if (!samples.openFile(f.path(), f.grid.dataOffset, why) ||
            !sumRegionTimeCourses(f.grid, f.cluster, samples, sums, why) || sums.count != kClusterVoxels)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(sums.sums.data());
    }
}

}   // namespace

BENCHMARK(BM_SliceClusterSumFromVtcFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
