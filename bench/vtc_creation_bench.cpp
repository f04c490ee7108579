// VTC creation of a run of 200 volumes of 64 x 64 x 30 (3.5 x 3.5 x 4 mm)
// into a 1 mm anatomical grid of 256^3 at resolution 3, trilinear, on one
// thread and on the worker threads (one per processor). The run is written
// once to a temporary folder. bench/compare_numpy.py times scipy's
// map_coordinates(order=1) on the same positions beside it.

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/trf_file.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <random>

namespace {

// Together 24,576,000 samples, or 49,152,000 bytes of 16-bit data. The FMR text below repeats the
// 64 rows and columns as plain numbers, so a change here has to be made there too.
constexpr int kColumns = 64, kRows = 64, kSlices = 30, kVolumes = 200;

// The FMR, its data (storage format 3) and the alignment file, made once.
const QTemporaryDir& runFolder()
{
    // Must stand before the flag below, whose initializer already writes into this folder.
    static QTemporaryDir dir;
    // A static initializer runs once, so the second benchmark finds the files of the first and
    // both convert the same data.
    static const bool made = [] {
        std::vector<std::int16_t> data(size_t(kColumns) * kRows * kSlices * kVolumes);
        std::mt19937 gen(2);
        // Values run from 200 to 999, as the remainder is 0 to 799. All lie above the intensity
        // threshold of 100 set in createVtc.
        for (auto& v : data)
            v = std::int16_t(200 + gen() % 800);
        // Both files close when the lambda returns, so their data is flushed before a benchmark
        // opens them.
        QFile stc(dir.filePath("run.stc"));
        if (!stc.open(QIODevice::WriteOnly))
            return false;
        stc.write(reinterpret_cast<const char*>(data.data()), qint64(data.size() * 2));
        QFile fmr(dir.filePath("run.fmr"));
        if (!fmr.open(QIODevice::WriteOnly))
            return false;
        // The prefix matches the name of the data file written above. Thickness 3.5 plus gap 0.5
        // gives the slice distance of 4 mm. The placeholders are filled in ascending order:
        // volumes, slices, columns, rows.
        fmr.write(QStringLiteral("\nFileVersion: 5\nNrOfVolumes: %1\nNrOfSlices: %2\nNrOfSkippedVolumes: 0\n"
                                 "Prefix: \"run\"\nDataStorageFormat: 3\nTR: 2000\nInterSliceTime: 66\n"
                                 "TimeResolutionVerified: 1\nTE: 30\nSliceAcquisitionOrder: 0\n"
                                 "SliceAcquisitionOrderVerified: 0\nResolutionX: %3\nResolutionY: %4\n"
                                 "LoadAMRFile: \"<none>\"\nShowAMRFile: 0\nImageIndex: 0\nLayoutNColumns: 1\n"
                                 "LayoutNRows: 1\nLayoutZoomLevel: 1\nSegmentSize: 10\nSegmentOffset: 0\n"
                                 "nrOfLinkedProtocols: 0\nInplaneResolutionX: 3.5\nInplaneResolutionY: 3.5\n"
                                 "SliceThickness: 3.5\nSliceGap: 0.5\nVoxelResolutionVerified: 1\n\n"
                                 "PositionInformationFromImageHeaders\n\nPosInfosVerified: 0\nCoordinateSystem: 1\n"
                                 "Slice1CenterX: 0\nSlice1CenterY: 0\nSlice1CenterZ: 0\nSliceNCenterX: 0\n"
                                 "SliceNCenterY: 0\nSliceNCenterZ: 0\nRowDirX: 0\nRowDirY: 0\nRowDirZ: 0\nColDirX: 0\n"
                                 "ColDirY: 0\nColDirZ: 0\nNRows: 64\nNCols: 64\nFoVRows: 0\nFoVCols: 0\n"
                                 "SliceThickness: 3.5\nGapThickness: 0.5\n\nNrOfPastSpatialTransformations: 0\n\n"
                                 "RadiologicalConvention: YES\n\nFirstDataSourceFile: \"x.dcm\"\n")
                      .arg(kVolumes)
                      .arg(kSlices)
                      .arg(kColumns)
                      .arg(kRows)
                      .toLatin1());
        TrfTransformation t;
        t.transformationType = 1;
        t.createFMR3DMethod = 2;
        // Three non-zero angles turn the run against the anatomical grid, so sampling positions
        // generally fall between its voxels and the interpolation has real work to do.
        t.trfMatrix.Rotate(3.0f, -2.0f, 4.0f);
        QString why;
        return writeTrfFile(dir.filePath("ia.trf"), t, true, why);
    }();
    (void)made;
    return dir;
}

// Prepares one document outside the loop and times createVTC alone. A thread count of 0 stands for
// one worker per processor.
void createVtc(benchmark::State& state, int threads)
{
    RecordingFeedback quiet;
    const QTemporaryDir& dir = runFolder();
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    // A constant volume of 16,777,216 voxels, filled before timing starts.
    doc.VMRData.assign(size_t(256) * 256 * 256, 100);
    doc.vtcSourceFileName = dir.filePath("run.fmr");
    doc.vtcIATRFFileName = dir.filePath("ia.trf");
    doc.vtcTargetFileName = dir.filePath("run.vtc");
    doc.vtcResolution = 3;
    doc.vtcInterpolationMethod = 1;
    doc.vtcIntensityThreshold = 100.0f;
    // This is a global setting that outlives the call, so it is set for each benchmark and does
    // not depend on the order in which they run.
    NrOfWorkerThreads = threads > 0 ? threads : QThread::idealThreadCount();
    for (auto _ : state) {
        // Further iterations create the same target file name again.
        const bool ok = doc.createVTC(true, false);
        if (!ok)
            state.SkipWithError(qPrintable("VTC creation failed: " + quiet.lastMessageText()));
        benchmark::DoNotOptimize(ok);
    }
    state.counters["threads"] = NrOfWorkerThreads;
    // Read after the loop, when createVTC has run. The counter is the product of the three box
    // extents; the cast makes the multiplication run in floating point.
    state.counters["boxVoxels"] = double(doc.vtcBoxYEnd - doc.vtcBoxYStart) * (doc.vtcBoxZEnd - doc.vtcBoxZStart) *
                                  (doc.vtcBoxXEnd - doc.vtcBoxXStart);
}

void BM_CreateVtc200Volumes_1mmTo3mm(benchmark::State& s) { createVtc(s, 1); }
void BM_CreateVtc200VolumesThreads_1mmTo3mm(benchmark::State& s) { createVtc(s, 0); }

}  // namespace

// Real time is needed because the default processor time covers the main thread alone and would
// miss work done on worker threads. Fixed iteration counts keep these long runs from being
// repeated until a minimum time is reached.
BENCHMARK(BM_CreateVtc200Volumes_1mmTo3mm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CreateVtc200VolumesThreads_1mmTo3mm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    // The Qt application object exists before any benchmark runs and until main returns.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
