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
#include "import/loaders/scanner_loaders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <new>
#include <thread>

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

// One page-aligned buffer, grown as needed.
struct PageAlignedRoom {
    struct Aligned {
        void operator()(char* p) const { ::operator delete[](p, std::align_val_t(4096)); }
    };
    std::unique_ptr<char[], Aligned> buffer;
    qint64 size = 0;
    char* reserve(qint64 n)
    {
        if (n > size) {
            buffer.reset(static_cast<char*>(::operator new[](size_t(n), std::align_val_t(4096))));
            size = n;
        }
        return buffer.get();
    }
};

// Each file whole into one page-aligned buffer, as dd reads. A fresh array
// per file (readAll) can start a few bytes past the file's page offsets,
// where the kernel's copy runs several times slower on some processors: the
// plain read then took 13-20 ms for the 20 mosaics instead of 2.5-3.
void BM_PlainRead(benchmark::State& state)
{
    PageAlignedRoom room;
    readEachFile(state, [&](const QString& f) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            return qint64(-1);
        const qint64 size = file.size();
        return file.read(room.reserve(size), size);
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

// The series through the creation's loader, told the run's files first (as
// a creation's scale plan tells them; not with toldSeries false) and the
// next file before each load, the header read on the first and the last
// file as a creation reads it: every other image is loaded on the loader's
// helper thread meanwhile.
void loadDicomSeries(benchmark::State& state, bool toldSeries)
{
    const QStringList files = benchFiles(state);
    if (files.isEmpty())
        return;
    RecordingFeedback quiet;
    CerebrixZnDoc doc;
    DocumentImageLoader loader;
    const int n = int(files.size());
    std::vector<ImageLoad> images(size_t(files.size()));
    for (int k = 0; k < n; ++k) {
        images[size_t(k)].file = files[k];
        images[size_t(k)].headerStage = k == 0 ? 1 : k == n - 1 ? 2 : 0;
    }
    for (auto _ : state) {
        initDicomHeader(&doc.dicomHeader);
        if (toldSeries)
            loader.expectSeries(images);
        for (int k = 0; k < n; ++k) {
            ImageLoad image;
            image.file = files[k];
            if (k + 1 < n) {
                ImageLoad next;
                next.file = files[k + 1];
                loader.expectNext(next);
            }
            doc.scanPosReadMode = images[size_t(k)].headerStage;
            if (!loader.load(doc, image))
                state.SkipWithError("a file did not load");
        }
        loader.endRun();
        benchmark::DoNotOptimize(doc.ImportBuffer.data());
    }
    state.counters["files"] = double(files.size());
}

void BM_LoadDicomSeries(benchmark::State& state)
{
    loadDicomSeries(state, true);
}
BENCHMARK(BM_LoadDicomSeries)->Unit(benchmark::kMillisecond);

// The same told only the next file before each load, as the 2D slice runs tell it.
void BM_LoadDicomSeriesNextOnly(benchmark::State& state)
{
    loadDicomSeries(state, false);
}
BENCHMARK(BM_LoadDicomSeriesNextOnly)->Unit(benchmark::kMillisecond);

// load(k) for k in 0 .. n-1: the odd ones on a thread started for the run
// (as the series load starts its helper), the even ones on this one.
template <typename Load>
void everyOtherOnTwoThreads(int n, Load load)
{
    std::thread helper([&] {
        for (int k = 1; k < n; k += 2)
            load(k);
    });
    for (int k = 0; k < n; k += 2)
        load(k);
    helper.join();
}

// The least a two-thread load can cost: each thread reads every other file
// whole into its own page-aligned buffer and makes the statistics pass of
// the load over its pixels in place (the last rows x columns values of the
// file), with no header parsed and no hand-over. The helper thread is
// started per run, as the series load starts its own. What the series load
// costs beyond this is its own.
void BM_LeastLoadOnTwoThreads(benchmark::State& state)
{
    const QStringList files = benchFiles(state);
    if (files.isEmpty())
        return;
    const int side = int(state.range(0));
    struct Reader {
        PageAlignedRoom room;
        double sum = 0;
        bool failed = false;
        void load(const QString& f, int side)
        {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly)) {
                failed = true;
                return;
            }
            const qint64 size = file.size();
            const qint64 pixels = qint64(side) * side;
            if (size < 2 * pixels) {
                failed = true;
                return;
            }
            char* bytes = room.reserve(size);
            if (file.read(bytes, size) != size) {
                failed = true;
                return;
            }
            auto* values = reinterpret_cast<std::uint16_t*>(bytes + size - 2 * pixels);
            bool negative = false;
            const ImageStatistics s =
                copyDicomPixelsWithStatistics(values, false, values, side, side, side / 8, 100, negative);
            sum += s.intensityMean;
        }
    };
    Reader mine, helpers;
    const int n = int(files.size());
    for (auto _ : state) {
        everyOtherOnTwoThreads(n, [&](int k) { (k % 2 ? helpers : mine).load(files[k], side); });
        benchmark::DoNotOptimize(mine.sum + helpers.sum);
    }
    if (mine.failed || helpers.failed)
        state.SkipWithError("a file could not be read or is smaller than its image");
    state.counters["files"] = double(files.size());
}
// The side of the bench's images: 896 for the mosaics, 256 for the slices.
BENCHMARK(BM_LeastLoadOnTwoThreads)->Arg(896)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loader's own load of each image (its pixels read straight into a room
// the thread keeps) on two threads, every other file each, with no
// hand-over and the header of the first file: the series load less what it
// costs to hand the helper's images over in order.
void BM_InPlaceLoadsOnTwoThreads(benchmark::State& state)
{
    const QStringList files = benchFiles(state);
    if (files.isEmpty())
        return;
    RecordingFeedback quiet;
    CerebrixZnDoc doc;
    doc.scanPosReadMode = 1;
    if (!doc.loadDicomFormat(files[0], -1))
        state.SkipWithError("the first file did not load");
    doc.scanPosReadMode = 0;
    const LoaderSettings set = documentLoaderSettings(doc);
    const dcmhdr hdr0 = doc.dicomHeader;
    const ScanGeometry geo0 = documentScanGeometry(doc);
    struct Side {
        std::vector<std::uint16_t> room;
        bool failed = false;
        void load(const QString& f, const LoaderSettings& set, const dcmhdr& h0, const ScanGeometry& g0)
        {
            dcmhdr h = h0;
            ScanGeometry g = g0;
            LoadedImage image;
            int detected = 0;
            if (!loadDicomImageInPlace(f, set, h, g, image, &detected, room))
                failed = true;
            room.swap(image.pixels);
        }
    };
    Side mine, helpers;
    const int n = int(files.size());
    for (auto _ : state) {
        everyOtherOnTwoThreads(n, [&](int k) { (k % 2 ? helpers : mine).load(files[k], set, hdr0, geo0); });
    }
    if (mine.failed || helpers.failed)
        state.SkipWithError("a load failed");
}
BENCHMARK(BM_InPlaceLoadsOnTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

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
