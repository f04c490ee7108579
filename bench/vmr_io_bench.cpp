// Reading and writing a 256^3 VMR beside plain QFile reading and writing of a
// block of the same size.

#include "document/vmr_file.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <numeric>
#include <vector>

namespace {

constexpr int kEdge = 256;
constexpr qint64 kVoxels = qint64(kEdge) * kEdge * kEdge;

struct Files {
    Files()
    {
        record.dimX = record.dimY = record.dimZ = kEdge;
        record.voxels.resize(size_t(kVoxels));
        std::iota(record.voxels.begin(), record.voxels.end(), 0);
        record.transformationNames = {"IsoVoxel"};
        record.transformationTypes = {2};
        record.appliedToFileNames = {"/d/run.vmr"};
        record.transformationValueCounts = {3};
        record.transformationValues = {1.0f, 2.0f, 3.0f};
        QString why;
        if (!writeVmrFile(vmr(), record, why))
            qFatal("can not write the benchmark file");
        QFile plain(raw());
        if (!plain.open(QIODevice::WriteOnly) || plain.write(reinterpret_cast<const char*>(record.voxels.data()), kVoxels) != kVoxels)
            qFatal("can not write the plain file");
    }
    QString vmr() const { return dir.filePath(QStringLiteral("bench.vmr")); }
    QString raw() const { return dir.filePath(QStringLiteral("bench.raw")); }
    QTemporaryDir dir;
    VmrFileRecord record;
};

Files& files()
{
    static Files f;
    return f;
}

void BM_ReadVmr(benchmark::State& state)
{
    const QString path = files().vmr();
    for (auto _ : state) {
        VmrFileRecord r;
        QString why;
        if (!readVmrFile(path, r, why))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.voxels.data());
    }
    state.SetBytesProcessed(state.iterations() * kVoxels);
}

void BM_ReadPlain(benchmark::State& state)
{
    const QString path = files().raw();
    for (auto _ : state) {
        std::vector<unsigned char> buffer(static_cast<size_t>(kVoxels));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.read(reinterpret_cast<char*>(buffer.data()), kVoxels) != kVoxels)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kVoxels);
}

void BM_WriteVmr(benchmark::State& state)
{
    const QString path = files().dir.filePath(QStringLiteral("out.vmr"));
    for (auto _ : state) {
        QString why;
        if (!writeVmrFile(path, files().record, why))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * kVoxels);
}

void BM_WritePlain(benchmark::State& state)
{
    const QString path = files().dir.filePath(QStringLiteral("out.raw"));
    const auto& voxels = files().record.voxels;
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char*>(voxels.data()), kVoxels) != kVoxels)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * kVoxels);
}

}  // namespace

BENCHMARK(BM_ReadVmr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteVmr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
