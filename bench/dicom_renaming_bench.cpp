// Renaming a folder of DICOM files to the "series-volume-image" scheme
// beside a plain read of the first 64 KB of each file. The folder comes from
// bench/compare_dicom_renaming.py (CXZN_DICOM_RENAME_BENCH_DIR), which also
// times pydicom reading the same tags with stop_before_pixels.

#include "foundation/recording_feedback.h"
#include "import/dicom_renaming.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

QString benchFolder()
{
    return qEnvironmentVariable("CXZN_DICOM_RENAME_BENCH_DIR");
}

void BM_PlainRead64KB(benchmark::State& state)
{
    const QString folder = benchFolder();
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        state.SkipWithError("CXZN_DICOM_RENAME_BENCH_DIR holds no files");
        return;
    }
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& name : names) {
            QFile file(folder + QLatin1Char('/') + name);
            file.open(QIODevice::ReadOnly);
            // A file shorter than 64 KB adds just the bytes it has.
            bytes += file.read(65536).size();
        }
        // Keeps the sum in use, so the compiler cannot discard it as a dead result.
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = double(names.size());
}
BENCHMARK(BM_PlainRead64KB)->Unit(benchmark::kMillisecond);

void BM_PlanRenaming(benchmark::State& state)
{
    const QString folder = benchFolder() + QLatin1Char('/');
    if (QDir(folder).isEmpty()) {
        state.SkipWithError("CXZN_DICOM_RENAME_BENCH_DIR holds no files");
        return;
    }
    // Times the planning alone; BM_RenameFolder adds the apply step, so the difference between the
    // two is roughly the cost of carrying the plan out.
    for (auto _ : state)
        benchmark::DoNotOptimize(planDicomRenaming(folder).renames.size());
}
BENCHMARK(BM_PlanRenaming)->Unit(benchmark::kMillisecond);

void BM_RenameFolder(benchmark::State& state)
{
    // The slash at the end is needed because the undo below joins folder and file name by plain
    // concatenation.
    const QString folder = benchFolder() + QLatin1Char('/');
    if (QDir(folder).isEmpty()) {
        state.SkipWithError("CXZN_DICOM_RENAME_BENCH_DIR holds no files");
        return;
    }
    RecordingFeedback quiet;
    int renamed = 0;
    for (auto _ : state) {
        const DicomRenamePlan plan = planDicomRenaming(folder);
        // Assigned, not summed, so the counter reports the last round's count whatever the number
        // of iterations.
        renamed = applyDicomRenamePlan(plan).renamed;
        // The undo runs with the clock stopped. Without it the next round would plan over files
        // that already carry their new names and would no longer measure the same work.
        state.PauseTiming();
        for (const DicomRename& step : plan.renames)   // back, for the next round
            QFile::rename(folder + step.newName, folder + step.oldName);
        state.ResumeTiming();
    }
    state.counters["renamed"] = double(renamed);
}
BENCHMARK(BM_RenameFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
