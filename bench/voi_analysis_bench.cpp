// The VVD file of 100 VOIs (200 voxels each) over two 300-volume VTCs on
// disk beside the VOI time-course reads alone, in the same run (target: the
// file within 1.25x of the reads; the "file_over_reads" counters, of wall
// and of processor time).

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "roi/voi_analysis_tables.h"
#include "roi/voi_queries.h"
#include "spatial/vtc_file.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <ctime>
#include <random>

namespace {

// The grid has 40 * 48 * 40 = 76,800 cells, each with a course of 300 values.
constexpr int kCellsX = 40, kCellsY = 48, kCellsZ = 40, kVolumes = 300, kVois = 100, kVoxels = 200;

// The files, VOI list and document that both benchmarks share, so that their rows cover the same
// work.
struct Data {
    Data()
    {
        VtcFileRecord vtc;
        vtc.Version = 2;
        vtc.SourceFile = QStringLiteral("bench.fmr");
        vtc.NrOfVolumes = kVolumes;
        vtc.Resolution = 3;
        // Each axis spans its cells times the resolution of 3: x runs from 60 to 180, y from 50 to
        // 194 and z from 40 to 160.
        vtc.YStart = 60, vtc.YEnd = 60 + 3 * kCellsX;   // document x
        vtc.ZStart = 50, vtc.ZEnd = 50 + 3 * kCellsY;   // document y
        vtc.XStart = 40, vtc.XEnd = 40 + 3 * kCellsZ;   // document z
        vtc.Data.resize(size_t(vtc.nrOfSamples()));
        for (int run = 0; run < 2; ++run) {
            // A computed pattern makes the files the same in each run of the program. The offset
            // makes sample i of the second VTC equal sample i + 7919 of the first, so the two
            // files differ.
            for (size_t i = 0; i < vtc.Data.size(); ++i)
                vtc.Data[i] = std::uint16_t(((i + size_t(run) * 7919u) * 2246822519u) >> 20);
            QString why;
            const QString path = dir.filePath(QStringLiteral("S1_run%1.vtc").arg(run + 1));
            if (!writeVtcFile(path, vtc, why))
                qFatal("can not write the benchmark VTC");
            vtcs << path;
        }
        std::mt19937 rng(5);
        // Both bounds are inclusive, so x gives cells 2 to 38 of 0 to 39. The largest document x
        // is 60 + 3 * 38 = 174, still inside the box that ends at 180.
        std::uniform_int_distribution<int> x(2, kCellsX - 2), y(2, kCellsY - 2), z(2, kCellsZ - 2);
        for (int v = 0; v < kVois; ++v) {
            list.voiNames << QStringLiteral("VOI %1").arg(v + 1);
            // Offsets count voxels, not coordinates: the third VOI starts at voxel 400, which is
            // element 1200 of voiVoxels.
            list.voiFirstVoxel.push_back(v * kVoxels);
            list.voiNrOfVoxels.push_back(kVoxels);
            for (int i = 0; i < kVoxels; ++i)
                list.voiVoxels.insert(list.voiVoxels.end(), {60 + 3 * x(rng), 50 + 3 * y(rng), 40 + 3 * z(rng)});
        }
        list.nrOfVOIs = kVois;
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    }
    // Declared first and so destroyed last: the folder is removed only after the document that
    // links a file in it is gone.
    QTemporaryDir dir;
    QStringList vtcs;
    VoiList list;
    CerebrixZnDoc doc;
};

Data& data()
{
    // Built on the first call, which each benchmark makes ahead of its timed loop, so writing the
    // VTCs is not measured.
    static Data d;
    return d;
}

// The reads of the file alone: each VTC linked, every VOI's mean course.
void readCourses(Data& d, std::vector<float>& tc)
{
    // One pass yields 200 courses, 100 VOIs from each of two files. Linking is part of the pass,
    // since the next pass starts again with the first VTC.
    for (const QString& vtc : d.vtcs) {
        if (!d.doc.switchToVTC(vtc, false, 2))
            qFatal("can not link the benchmark VTC");
        for (int k = 0; k < kVois; ++k) {
            std::fill(tc.begin(), tc.end(), 0.0f);
            benchmark::DoNotOptimize(getVOITC(d.list, k, d.doc.LinkedVTCFile, d.doc, tc.data(), false));
        }
    }
}

void VoiTimeCourseReadsOfTwoVtcs(benchmark::State& state)
{
    RecordingFeedback feedback;
    Data& d = data();
    std::vector<float> tc(kVolumes);
    for (auto _ : state)
        readCourses(d, tc);
}
BENCHMARK(VoiTimeCourseReadsOfTwoVtcs)->Unit(benchmark::kMillisecond);

// Times the writer in the benchmark loop and keeps its own totals of both clocks, which the reads
// afterwards are set against.
void VvdFileOfTwoVtcs(benchmark::State& state)
{
    RecordingFeedback feedback;
    Data& d = data();
    const QString path = d.dir.filePath(QStringLiteral("bench.vvd"));
    QElapsedTimer timer;
    qint64 fileNs = 0;
    std::clock_t fileCpu = 0;
    for (auto _ : state) {
        timer.start();
        const std::clock_t c = std::clock();
        QString why;
        // Returning here also skips the reads and the counters, which would have no complete file
        // time to compare with.
        if (!writeVVDFile(path, d.list, d.vtcs, true, d.doc, why))
            return state.SkipWithError(why.toStdString().c_str());
        fileCpu += std::clock() - c;
        fileNs += timer.nsecsElapsed();
    }
    // The reads alone, as often, right after; wall and processor time.
    std::vector<float> tc(kVolumes);
    timer.start();
    const std::clock_t c = std::clock();
    // The reads repeat as often as the file was written, so the two totals can be divided without
    // averaging. They run outside the state loop and do not enter the reported time.
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        readCourses(d, tc);
    const std::clock_t readCpu = std::clock() - c;
    const qint64 readNs = timer.nsecsElapsed();
    // A total of 500 ms for the file over 400 ms for the reads gives 1.25. A clock too coarse to
    // see the reads gives 0 instead of a division by zero.
    state.counters["file_over_reads"] = readNs > 0 ? double(fileNs) / double(readNs) : 0.0;
    state.counters["file_over_reads_cpu"] = readCpu > 0 ? double(fileCpu) / double(readCpu) : 0.0;
}
BENCHMARK(VvdFileOfTwoVtcs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
