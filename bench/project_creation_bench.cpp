// Creating an FMR from a DICOM series (listing, ordering, loading, slice
// data written), beside a plain read of the same files plus a plain write of
// the same slice bytes. The files come from bench/compare_dicom.py
// (CXZN_DICOM_BENCH_DIR, 3000 files of 64 x 64: 30 slices x 100 volumes).

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "import/creation/source_discovery.h"
#include "import/import_globals.h"
#include "import/project_creation_settings.h"
#include "app/settings_globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSlices = 30;

QStringList benchFiles(QString& folder)
{
    folder = qEnvironmentVariable("CXZN_DICOM_BENCH_DIR");
    if (folder.isEmpty())
        return {};
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
        files << QDir(folder).filePath(name);
    return files;
}

void BM_PlainReadAndWrite(benchmark::State& state)
{
    QString folder;
    const QStringList files = benchFiles(folder);
    if (files.size() < kSlices) {
        state.SkipWithError("CXZN_DICOM_BENCH_DIR holds too few files");
        return;
    }
    QTemporaryDir out;
    for (auto _ : state) {
        QFile data(out.filePath(QStringLiteral("plain.stc")));
        data.open(QIODevice::WriteOnly);
        for (const QString& f : files) {
            QFile file(f);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            data.write(bytes.right(64 * 64 * 2));   // the slice bytes of the image
        }
    }
}
BENCHMARK(BM_PlainReadAndWrite)->Unit(benchmark::kMillisecond);

void BM_CreateFmrFromDicomSeries(benchmark::State& state)
{
    QString folder;
    const QStringList files = benchFiles(folder);
    if (files.size() < kSlices) {
        state.SkipWithError("CXZN_DICOM_BENCH_DIR holds too few files");
        return;
    }
    RecordingFeedback quiet;
    QTemporaryDir out;
    for (auto _ : state) {
        CerebrixZnDoc doc;
        doc.createFMR = true;
        doc.createSourceFormat = QStringLiteral("DICOM");
        doc.createSourceFolder = folder;
        doc.createFirstSourceFile = files.first();
        doc.createTargetFolder = out.path();
        doc.createNrOfSlices = kSlices;
        doc.createNrOfVolumes = int(files.size()) / kSlices;
        doc.createImageColumns = doc.createImageRows = 64;
        doc.createDataPrefix = QStringLiteral("bench");
        doc.createDataExtension = QStringLiteral("stc");
        doc.createDelimiter = QStringLiteral("-");
        doc.DataStorageFormat = 2;
        if (!doc.createProject(false)) {
            state.SkipWithError(("the creation failed: " + quiet.lastMessageText().toStdString()).c_str());
            break;
        }
    }
}
BENCHMARK(BM_CreateFmrFromDicomSeries)->Unit(benchmark::kMillisecond);

// A series folder from compare_dicom.py: every file, in name order.
QStringList seriesFiles(const char* variable, QString& folder)
{
    folder = qEnvironmentVariable(variable);
    QStringList files;
    if (!folder.isEmpty())
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
            files << QDir(folder).filePath(name);
    return files;
}

// Every byte of the files read once, as a plain reader would.
void plainRead(benchmark::State& state, const char* variable)
{
    QString folder;
    const QStringList files = seriesFiles(variable, folder);
    if (files.isEmpty()) {
        state.SkipWithError("no series folder");
        return;
    }
    for (auto _ : state)
        for (const QString& f : files) {
            QFile file(f);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll().size());
        }
}

void BM_PlainReadMosaicSeries(benchmark::State& state)
{
    plainRead(state, "CXZN_MOSAIC_BENCH_DIR");
}
BENCHMARK(BM_PlainReadMosaicSeries)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The slice bytes of the mosaic FMR (48 tiles of 128 x 128 from each file)
// written with plain write() calls, a slice at a time, into a new file in an
// empty folder: the least the creation's writing can cost.
void BM_PlainWriteMosaicSlices(benchmark::State& state)
{
    QString folder;
    const QStringList files = seriesFiles("CXZN_MOSAIC_BENCH_DIR", folder);
    if (files.isEmpty()) {
        state.SkipWithError("no series folder");
        return;
    }
    const qint64 sliceBytes = qint64(128) * 128 * 2 * files.size();
    const QByteArray slice(sliceBytes, '\x5a');
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<QTemporaryDir>();
        state.ResumeTiming();
        QFile data(out->filePath(QStringLiteral("plain.stc")));
        if (!data.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            state.SkipWithError("can not write");
        for (int i = 0; i < 48; ++i)
            benchmark::DoNotOptimize(data.write(slice));
        data.close();
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainWriteMosaicSlices)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Creates a project from the series folder named by `variable` per iteration;
// `fill` sets what differs from the common settings.
void createFromSeries(benchmark::State& state, const char* variable,
                      const std::function<void(CerebrixZnDoc&, const QStringList&)>& fill)
{
    QString folder;
    const QStringList files = seriesFiles(variable, folder);
    if (files.isEmpty()) {
        state.SkipWithError("no series folder");
        return;
    }
    RecordingFeedback quiet;
    // CXZN_CREATION_GAP_MS: that long between creations, as a user starts them.
    const int gap = qEnvironmentVariableIntValue("CXZN_CREATION_GAP_MS");
    for (auto _ : state) {
        // The document and an empty target folder are made, and taken down,
        // outside the timed creation.
        state.PauseTiming();
        if (gap > 0)
            QThread::msleep(gap);
        auto out = std::make_unique<QTemporaryDir>();
        auto doc = std::make_unique<CerebrixZnDoc>();
        doc->createSourceFormat = QStringLiteral("DICOM");
        doc->createSourceFolder = folder;
        doc->createFirstSourceFile = files.first();
        doc->createTargetFolder = out->path();
        doc->createDelimiter = QStringLiteral("-");
        fill(*doc, files);
        state.ResumeTiming();
        if (!doc->createProject(false))
            state.SkipWithError(quiet.lastMessageText().toStdString().c_str());
        state.PauseTiming();
        doc.reset();
        out.reset();
        state.ResumeTiming();
    }
}

// An FMR from Siemens mosaics: 48 tiles of 128 x 128 in each 896 x 896 file.
void BM_CreateFmrFromMosaicSeries(benchmark::State& state)
{
    createFromSeries(state, "CXZN_MOSAIC_BENCH_DIR", [](CerebrixZnDoc& doc, const QStringList& files) {
        doc.createFMR = true;
        doc.createMosaic = true;
        doc.createNrOfSlices = 48;
        doc.createNrOfVolumes = int(files.size());
        doc.createImageColumns = doc.createImageRows = 896;
        doc.createSliceColumns = doc.createSliceRows = 128;
        doc.createVolumesPerImageSide = 1;
        doc.createDataPrefix = QStringLiteral("mosaic");
        doc.createDataExtension = QStringLiteral("stc");
        doc.DataStorageFormat = 2;
    });
}
BENCHMARK(BM_CreateFmrFromMosaicSeries)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_PlainReadSliceSeries(benchmark::State& state)
{
    plainRead(state, "CXZN_ANAT_BENCH_DIR");
}
BENCHMARK(BM_PlainReadSliceSeries)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// A VMR from single-slice files (an anatomical series of 256 x 256 slices).
void BM_CreateVmrFromSliceSeries(benchmark::State& state)
{
    createFromSeries(state, "CXZN_ANAT_BENCH_DIR", [](CerebrixZnDoc& doc, const QStringList& files) {
        doc.createVMR = true;
        doc.createNrOfSlices = int(files.size());
        doc.createImageColumns = doc.createImageRows = 256;
    });
}
BENCHMARK(BM_CreateVmrFromSliceSeries)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Listing and ordering the folder alone.
void BM_DiscoverSourceFiles(benchmark::State& state)
{
    QString folder;
    const QStringList files = benchFiles(folder);
    if (files.isEmpty()) {
        state.SkipWithError("CXZN_DICOM_BENCH_DIR holds no files");
        return;
    }
    for (auto _ : state) {
        ProjectCreationSettings s;
        s.createSourceFormat = QStringLiteral("DICOM");
        s.createSourceFolder = folder;
        s.createDelimiter = QStringLiteral("-");
        s.createFirstSourceFile = files.first();
        CreationRun run;
        QString why;
        if (!discoverSourceFiles(s, run, why))
            state.SkipWithError("the listing failed");
    }
}
BENCHMARK(BM_DiscoverSourceFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    NrOfWorkerThreads = std::max(1, QThread::idealThreadCount());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
