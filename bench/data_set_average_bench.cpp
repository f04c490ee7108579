// Averaging four volume time courses of 300 volumes on a 58 x 40 x 46 grid
// into one file. bench/compare_data_set_average.py writes the four files,
// runs this benchmark on them (CXZN_BENCH_VTC_DIR) and times numpy reading,
// averaging and writing the same files.

#include "maps/dialogs/data_set_average.h"
#include "spatial/vtc_file.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <random>

namespace {

// The four inputs: from CXZN_BENCH_VTC_DIR when set, else written here once.
QStringList benchInputs()
{
    static QTemporaryDir own;
    static QStringList files;
    if (!files.isEmpty())
        return files;
    const char* given = std::getenv("CXZN_BENCH_VTC_DIR");
    const QString dir = given ? QString::fromLocal8Bit(given) : own.path();
    for (int i = 1; i <= 4; ++i)
        files << QDir(dir).filePath(QStringLiteral("run%1.vtc").arg(i));
    if (given)
        return files;
    VtcFileRecord vtc;
    vtc.NrOfVolumes = 300;
    vtc.Resolution = 3;
    vtc.YStart = 57, vtc.YEnd = 57 + 3 * 58;
    vtc.ZStart = 52, vtc.ZEnd = 52 + 3 * 40;
    vtc.XStart = 59, vtc.XEnd = 59 + 3 * 46;
    vtc.SourceFile = QStringLiteral("run.fmr");
    vtc.Data.resize(size_t(vtc.nrOfSamples()));
    std::mt19937 gen(57);
    std::uniform_int_distribution<int> value(-2000, 2000);
    for (const QString& f : files) {
        for (auto& v : vtc.Data)
            v = std::uint16_t(std::int16_t(value(gen)));
        QString why;
        if (!writeVtcFile(f, vtc, why))
            std::abort();
    }
    return files;
}

void BM_AverageFourVtcs(benchmark::State& state)
{
    const QStringList files = benchInputs();
    const QString out = QDir(QFileInfo(files.first()).path()).filePath(QStringLiteral("Average.vtc"));
    for (auto _ : state) {
        QString why;
        if (!averageVtcFileList(files, out, why))
            state.SkipWithError(why.toStdString().c_str());
    }
}
BENCHMARK(BM_AverageFourVtcs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
