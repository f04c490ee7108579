// Map stores: the FDR table of a native-resolution map of 10^6 t values,
// and loading three 256^3 maps from a VMP file.

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_FdrTableCMP_1e6(benchmark::State& state)
{
    RecordingFeedback silent;
    NrOfWorkerThreads = std::max(1, QThread::idealThreadCount());
    CerebrixZnDoc doc;
    doc.cmpXStart = doc.cmpYStart = doc.cmpZStart = 0;
    doc.cmpXEnd = doc.cmpYEnd = doc.cmpZEnd = 300;   // 100^3 voxels at resolution 3
    doc.cmpResolution = 3;
    doc.allocateCMPsMemory1(1, 0, 0);
    doc.allocateCMPsMemory2();
    std::mt19937 rng(5);
    std::normal_distribution<float> normal(0.0f, 3.0f);
    for (float& v : doc.CMPs[0].cmpData)
        v = normal(rng);
    doc.CMPs[0].cmpDF1 = 40;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.computeFDRThresholdTableCMP(0));
}
BENCHMARK(BM_FdrTableCMP_1e6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadVmp3Maps_256(benchmark::State& state)
{
    RecordingFeedback silent;
    NrOfWorkerThreads = std::max(1, QThread::idealThreadCount());
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = 255;
    doc.vmpResolution = 1;
    doc.vmpNrOfMaps = 3;
    doc.allocateVMPMemory1(3);
    doc.allocateVMPMemory2(3);
    for (int m = 0; m < 3; ++m)
        for (size_t i = 0; i < doc.VMPs[size_t(m)].vmpData.size(); i += 97)
            doc.VMPs[size_t(m)].vmpData[i] = float(m + i % 13);
    const QString path = dir.filePath("three.vmp");
    doc.saveVMPs(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.loadVMPs(path));
}
BENCHMARK(BM_LoadVmp3Maps_256)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
