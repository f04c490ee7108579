// Loading a 64 x 64 x 30 x 300-volume functional data set in each storage
// format and converting it between formats, beside a plain read of the same
// bytes (the target: within twice the plain read).

#include "preprocessing/stc_files.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// Times loads and conversions of one synthetic data set against a plain read of as many bytes. The
// first call of files() builds the data in memory and writes it in formats 1 to 4 to a temporary
// folder, which is removed when the program ends. The benchmarks share those files, so none may
// change them, and the conversion works on a copy. Every rate counts kBytes per pass, which keeps
// the figures comparable.
constexpr StcGeometry kGeometry{64, 64, 30, 300};

struct Files {
    Files()
    {
        FunctionalDataSet data;
        QString why;
        if (!allocateFunctionalDataSet(data, kLayoutVolumeMajor, kGeometry.volumes, kGeometry.volumeSamples(), why))
            qFatal("no memory for the benchmark data");
        // The product is shifted, then cut to 16 bits: i = 1 gives 2654435761 >> 20 = 2531. The
        // values look random but repeat in each run.
        for (size_t i = 0; i < data.samples.size(); ++i)
            data.samples[i] = std::int16_t(i * 2654435761u >> 20);
        for (int format = 1; format <= 4; ++format)
            if (!writeStcDataSet(at(format), kGeometry, data, why))
                qFatal("can not write the benchmark files");
    }
    StcLocation at(int format) const
    {
        return {dir.path(), format == 1 ? QStringLiteral("f1_") : QStringLiteral("f%1").arg(format),
                QStringLiteral("stc"), format};
    }
    QTemporaryDir dir;
};

Files& files()
{
    static Files f;
    return f;
}

// 64 * 64 * 30 * 300 = 36,864,000 samples of two bytes, 73,728,000 bytes.
const qint64 kBytes = kGeometry.totalSamples() * 2;

void BM_ReadPlain(benchmark::State& state)
{
    const QString path = stcDataFileName(files().at(3));
    for (auto _ : state) {
        // Allocated anew in each pass, as the data set is in BM_LoadDataSet, so both timings
        // include fresh memory.
        std::vector<std::int16_t> buffer(size_t(kGeometry.totalSamples()));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.read(reinterpret_cast<char*>(buffer.data()), kBytes) != kBytes)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_LoadDataSet(benchmark::State& state)
{
    const StcLocation at = files().at(int(state.range(0)));
    for (auto _ : state) {
        FunctionalDataSet data;
        QString why;
        if (!readStcDataSet(at, kGeometry, data, why))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data.samples.data());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// Converts a copy of the format-2 (or format-3) files to the target format.
void BM_Convert(benchmark::State& state)
{
    const int from = int(state.range(0));
    const int to = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        StcLocation source = files().at(from);
        source.prefix = QStringLiteral("c%1").arg(from);
        // QFile::copy refuses to overwrite, so the copy left by an earlier pass must go first.
        QFile::remove(stcDataFileName(source));
        if (!QFile::copy(stcDataFileName(files().at(from)), stcDataFileName(source)))
            state.SkipWithError("copy failed");
        state.ResumeTiming();
        StcLocation converted;
        QString why;
        if (!convertStcStorageFormat(source, kGeometry, to, {}, converted, nullptr, why))
            state.SkipWithError("conversion failed");
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

}   // namespace

BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDataSet)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
// The pairs are (from, to): 2 to 3, 3 to 4 and 4 to 3.
BENCHMARK(BM_Convert)->Args({2, 3})->Args({3, 4})->Args({4, 3})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
