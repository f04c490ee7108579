// Reading and writing a 256^3 VMR beside plain QFile reading and writing of a
// block of the same size, and opening a 16-bit volume (the voxels with their
// minimum, median and maximum) from the V16 file CXZN_V16_FILE names
// (compare_v16_open.py writes one and times numpy and nibabel beside it).
// The first open and read of the VMR file CXZN_VMR_FILE names in a fresh
// process, as a user opens one (compare_vmr_io.py times nibabel beside them).

#include "document/cerebrix_zn_doc.h"
#include "document/v16_file.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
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

// The high-water mark of this program's resident memory (VmHWM: unlike the
// resource usage's maximum, it does not carry a parent's peak across exec).
double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

// The document's open of the 16-bit volume; "peak_mb" is the program's peak
// resident memory, "data_mb" the volume's size.
void BM_OpenV16(benchmark::State& state)
{
    const char* path = std::getenv("CXZN_V16_FILE");
    if (!path) {
        state.SkipWithError("CXZN_V16_FILE names no file");
        return;
    }
    const QString name = QString::fromLocal8Bit(path);
    int dx = 0, dy = 0, dz = 0;
    QString why;
    if (!readV16Dimensions(name, dx, dy, dz, why)) {
        state.SkipWithError("the V16 file can not be read");
        return;
    }
    const RecordingFeedback quiet;
    for (auto _ : state) {
        CerebrixZnDoc doc;
        doc.ResolutionX = dx;
        doc.ResolutionY = dy;
        doc.DimZ = dz;
        if (!doc.readV16(name))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc.v16Median);
    }
    const double bytes = 2.0 * dx * dy * dz;
    state.counters["peak_mb"] = peakResidentMegabytes();
    state.counters["data_mb"] = bytes / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * qint64(bytes));
}

// The VMR file CXZN_VMR_FILE names, once: into a document (its open) or a record.
void openVmrOnce(benchmark::State& state, bool document)
{
    const char* path = std::getenv("CXZN_VMR_FILE");
    if (!path) {
        state.SkipWithError("CXZN_VMR_FILE names no file");
        return;
    }
    const QString name = QString::fromLocal8Bit(path);
    const RecordingFeedback quiet;
    for (auto _ : state) {
        if (document) {
            CerebrixZnDoc doc;
            if (!doc.readVMR(name, false, true))
                state.SkipWithError("open failed");
            benchmark::DoNotOptimize(doc.VMRData.data());
        } else {
            VmrFileRecord r;
            QString why;
            if (!readVmrFile(name, r, why))
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(r.voxels.data());
        }
    }
}

void BM_OpenVmrFirst(benchmark::State& state) { openVmrOnce(state, true); }
void BM_ReadVmrFirst(benchmark::State& state) { openVmrOnce(state, false); }

}  // namespace

BENCHMARK(BM_OpenVmrFirst)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadVmrFirst)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenV16)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadVmr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteVmr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
