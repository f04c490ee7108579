// Loading a DICOM series: every file read once for its header and pixels,
// beside a plain read of the same files and the loader's own read alone;
// and the series loaded as a project creation loads it (every other image
// loaded on a helper thread meanwhile: two processors). The files come from
// bench/compare_dicom.py (CXZN_DICOM_BENCH_DIR), which also times pydicom
// and dcmtk over them.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "foundation/regular_file.h"
#include "import/creation/creation_run.h"
#include "import/headers/dicom_header.h"
#include "import/loaders/image_statistics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <new>

namespace {

// The bench files; none (the benchmark skipped) when CXZN_DICOM_BENCH_DIR holds none.
QStringList benchFiles(benchmark::State& state)
{
    const QString dir = qEnvironmentVariable("CXZN_DICOM_BENCH_DIR");
    QStringList files;
    if (!dir.isEmpty())
        for (const QString& name : QDir(dir).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
            files << QDir(dir).filePath(name);
    if (files.isEmpty())
        state.SkipWithError("CXZN_DICOM_BENCH_DIR holds no files");
    return files;
}

// Reads every bench file once per iteration with read(path), which answers
// the bytes it read (negative when it could not).
template <typename Read>
void readEachFile(benchmark::State& state, Read read)
{
    const QStringList files = benchFiles(state);
    if (files.isEmpty())
        return;
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& f : files) {
            const qint64 n = read(f);
            if (n < 0)
                state.SkipWithError("a file could not be read");
            bytes += n;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = double(files.size());
}

// Each file whole into one page-aligned buffer, as dd reads. A fresh array
// per file (readAll) can start a few bytes past the file's page offsets,
// where the kernel's copy runs several times slower on some processors: the
// plain read then took 13-20 ms for the 20 mosaics instead of 2.5-3.
void BM_PlainRead(benchmark::State& state)
{
    struct Aligned {
        void operator()(char* p) const { ::operator delete[](p, std::align_val_t(4096)); }
    };
    std::unique_ptr<char[], Aligned> buffer;
    qint64 room = 0;
    readEachFile(state, [&](const QString& f) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            return qint64(-1);
        const qint64 size = file.size();
        if (size > room) {
            buffer.reset(static_cast<char*>(::operator new[](size_t(size), std::align_val_t(4096))));
            room = size;
        }
        return file.read(buffer.get(), size);
    });
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// The loader's own whole-file read alone (one handle per file, checked as a
// regular file): the load minus this is the parse, statistics and copy.
void BM_ReadWholeFiles(benchmark::State& state)
{
    readEachFile(state, [](const QString& f) {
        QByteArray content;
        QString why;
        return readRegularFile(f, content, why) ? qint64(content.size()) : qint64(-1);
    });
}
BENCHMARK(BM_ReadWholeFiles)->Unit(benchmark::kMillisecond);

void BM_LoadDicomWithHeader(benchmark::State& state)
{
    const QStringList files = benchFiles(state);
    if (files.isEmpty())
        return;
    RecordingFeedback quiet;
    CerebrixZnDoc doc;
    doc.scanPosReadMode = 1;   // the header is read again for every file
    for (auto _ : state) {
        for (const QString& f : files)
            if (!doc.loadDicomFormat(f, -1))
                state.SkipWithError("a file did not load");
        benchmark::DoNotOptimize(doc.ImportBuffer.data());
    }
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_LoadDicomWithHeader)->Unit(benchmark::kMillisecond);

// The series through the creation's loader, told the next file before each
// load, the header read on the first and the last file as a creation reads
// it: every other image is loaded on the loader's helper thread meanwhile.
void BM_LoadDicomSeries(benchmark::State& state)
{
    const QStringList files = benchFiles(state);
    if (files.isEmpty())
        return;
    RecordingFeedback quiet;
    CerebrixZnDoc doc;
    DocumentImageLoader loader;
    const int n = int(files.size());
    for (auto _ : state) {
        initDicomHeader(&doc.dicomHeader);
        for (int k = 0; k < n; ++k) {
            ImageLoad image;
            image.file = files[k];
            if (k + 1 < n) {
                ImageLoad next;
                next.file = files[k + 1];
                loader.expectNext(next);
            }
            doc.scanPosReadMode = k == 0 ? 1 : k == n - 1 ? 2 : 0;
            if (!loader.load(doc, image))
                state.SkipWithError("a file did not load");
        }
        loader.endRun();
        benchmark::DoNotOptimize(doc.ImportBuffer.data());
    }
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_LoadDicomSeries)->Unit(benchmark::kMillisecond);

// The statistics pass alone over one 256 x 256 image.
void BM_ImageStatistics(benchmark::State& state)
{
    std::vector<std::uint16_t> pixels(256 * 256);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint16_t((i * 7919) % 4000);
    for (auto _ : state) {
        const ImageStatistics s =
            computeImageStatistics(pixels.data(), 256, 256, statisticsRule(StatisticsLoader::Dicom), 0, 100);
        benchmark::DoNotOptimize(s.intensityMean);
    }
}
BENCHMARK(BM_ImageStatistics)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
