// Map stores: the FDR table of a native-resolution map of 10^6 t values,
// loading three 256^3 maps from a VMP file, all clusters of a 256^3 t map
// (minimum 50) and smoothing it (FWHM 4).

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// Times only the table computation; the map is filled once from a fixed seed, so each run sees the
// same noise values of standard deviation 3.
void BM_FdrTableCMP_1e6(benchmark::State& state)
{
    RecordingFeedback silent;
    // A global: the value stays in force for benchmarks that run later in the same process. The
    // maximum keeps it at one thread or more.
    NrOfWorkerThreads = std::max(1, QThread::idealThreadCount());
    CerebrixZnDoc doc;
    doc.cmpXStart = doc.cmpYStart = doc.cmpZStart = 0;
    doc.cmpXEnd = doc.cmpYEnd = doc.cmpZEnd = 300;   // 100^3 voxels at resolution 3
    doc.cmpResolution = 3;
    (void)doc.allocateCMPsMemory1(1, 0, 0);   // a new document: nothing to ask
    doc.allocateCMPsMemory2();
    std::mt19937 rng(5);
    std::normal_distribution<float> normal(0.0f, 3.0f);
    for (float& v : doc.CMPs[0].cmpData)
        v = normal(rng);
    doc.CMPs[0].cmpDF1 = 40;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.computeFDRThresholdTableCMP(0));
}
// Wall time is reported because the CPU time of the main thread would leave out work done on
// worker threads.
BENCHMARK(BM_FdrTableCMP_1e6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadVmp3Maps_256(benchmark::State& state)
{
    RecordingFeedback silent;
    NrOfWorkerThreads = std::max(1, QThread::idealThreadCount());
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    // The end is inclusive here, so 0 to 255 at resolution 1 gives 256 voxels per axis, whereas
    // the CMP box above ends one past its last voxel.
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = 255;
    doc.vmpResolution = 1;
    doc.vmpNrOfMaps = 3;
    (void)doc.allocateVMPMemory1(3);   // a new document: nothing to ask
    doc.allocateVMPMemory2(3);
    // Touches every 97th voxel only. In map 2, voxel 97 gets 2 + 97 % 13 = 8.
    for (int m = 0; m < 3; ++m)
        for (size_t i = 0; i < doc.VMPs[size_t(m)].vmpData.size(); i += 97)
            doc.VMPs[size_t(m)].vmpData[i] = float(m + i % 13);
    // Written once before timing. The folder and the file go when dir is destroyed, after the last
    // load.
    const QString path = dir.filePath("three.vmp");
    doc.saveVMPs(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.loadVMPs(path));
}
BENCHMARK(BM_LoadVmp3Maps_256)->Unit(benchmark::kMillisecond)->UseRealTime();

// The t map of slice_overlays_bench: smooth blobs of both signs, index 0
// of every axis below the threshold 3.
void makeTMapDocument(CerebrixZnDoc& doc)
{
    doc.TypeExtension = ".vmr";
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    doc.VMRData.assign(std::size_t(256) * 256 * 256, 100);
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = 255;
    doc.vmpResolution = 1;
    doc.vmpNrOfMaps = 1;
    (void)doc.allocateVMPMemory1(1);   // a new document: nothing to ask
    doc.allocateVMPMemory2(1);
    doc.vmpShownMaps = {0};
    doc.vmpNrOfShownMaps = 1;
    VolumeMapAR& m = doc.VMPs[0];
    m.vmpThreshMin = 3.0f;
    m.vmpClusterCheck = true;
    m.vmpClusterSize = 50;
    // Counts along with the loops, x fastest, so i equals (z * 256 + y) * 256 + x. Values lie
    // between -5 and about 5.9: at x 11, y 14, z 17 the sines give about 5.0 and the ripple 698 %
    // 11 = 5 adds 5/11, together about 5.45.
    std::size_t i = 0;
    for (int z = 0; z < 256; ++z)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x, ++i)
                m.vmpData[i] = (x && y && z) ? float(5.0 * std::sin(x / 7.0) * std::sin(y / 9.0) * std::sin(z / 11.0) +
                                                     ((x * 31 + y * 17 + z * 7) % 11) / 11.0)
                                             : 0.0f;
}

void BM_AllClusters3D_256(benchmark::State& state)
{
    RecordingFeedback silent;
    CerebrixZnDoc doc;
    makeTMapDocument(doc);
    // One label per voxel of the map, handed over as a bare pointer, so the size must follow the
    // box set in makeTMapDocument. All passes reuse the buffer.
    std::vector<std::uint16_t> labels(std::size_t(256) * 256 * 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.createMapOfAllSignificant3DClusters(0, labels.data()));
}
BENCHMARK(BM_AllClusters3D_256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmoothMapFwhm4_256(benchmark::State& state)
{
    RecordingFeedback silent;
    NrOfWorkerThreads = std::max(1, QThread::idealThreadCount());
    CerebrixZnDoc doc;
    makeTMapDocument(doc);
    const std::vector<float> original = doc.VMPs[0].vmpData;
    for (auto _ : state) {
        // Puts the unsmoothed map back off the clock; otherwise each pass would smooth the result
        // of the one before.
        state.PauseTiming();
        doc.VMPs[0].vmpData = original;
        state.ResumeTiming();
        doc.smoothGaussianVMP(0, 4, 0, false, false, false);
    }
}
BENCHMARK(BM_SmoothMapFwhm4_256)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark flags it knows out of argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
