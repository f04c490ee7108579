// Creating an FMR from a DICOM series (listing, ordering, loading, slice
// data written), beside a plain read of the same files plus a plain write of
// the same slice bytes. The files come from bench/compare_dicom.py
// (CXZN_DICOM_BENCH_DIR, 3000 files of 64 x 64: 30 slices x 100 volumes).

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "import/creation/source_discovery.h"
#include "import/import_globals.h"
#include "import/project_creation_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
        if (!doc.createProject(false))
            state.SkipWithError("the creation failed");
    }
}
BENCHMARK(BM_CreateFmrFromDicomSeries)->Unit(benchmark::kMillisecond);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
