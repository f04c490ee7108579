// The data simulator's run for one subject on a 58 x 40 x 46 grid of 378
// volumes, and every voxel's time course of three VTC files read through the
// host's referenced-file access. bench/compare_numpy.py sets numpy beside them.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/plugin_probe.h"
#include "spatial/vtc_file.h"
#include "tests/support/one_document_plugin_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using BenchHost = OneDocumentPluginHost;

// W = 4, 5 repetitions, trials of 10, rests of 8, 5 before and after: 378 volumes; no regions.
const char* const kSubject = R"(FileVersion: 1 NrOfWithinFactors: 2 NrOfBetweenFactors: 0 Unused: 0
ExperimentName: "Bench"
W: "A" N: 2 L: 200 0 0 "a1" L: 0 200 0 "a2"
W: "B" N: 2 L: 0 0 200 "b1" L: 0 100 100 "b2"
BalancedDesign: Yes RestPeriods: Yes RestDuration: 8 SubjectsPerGroup: 1 Unused: 0
TrialDuration: 10 Repetitions: 5 VolumesBefore: 5 VolumesAfter: 5
ZRange: 59 197 XRange: 57 231 YRange: 52 172 Resolution: 3 TR: 2000
MeanSignal: 300 SDSubjectLevel: 10 SDSpatial: 5 SDTemporal: 2
NrOfRegions: 0 Unused: No SDSubjectEffect: 0.5 Unused: No
)";

// Writes the control text to a temporary file, then launches the simulator plugin on a document
// with an empty 256-cubed volume, once per iteration. The document is kept between launches.
void BM_SimulateOneSubject(benchmark::State& state)
{
    RecordingFeedback feedback;
    BenchHost host;
    QTemporaryDir dir;
    auto doc = std::make_unique<CerebrixZnDoc>();
    doc->TypeExtension = QStringLiteral(".vmr");
    doc->ResolutionX = doc->ResolutionY = doc->DimZ = 256;
    doc->VMRData.assign(size_t(256) * 256 * 256, 0);
    host.doc = doc.get();
    const QString gds = dir.filePath(QStringLiteral("bench.gds"));
    QFile f(gds);
    if (!f.open(QIODevice::WriteOnly) || f.write(kSubject) < 0)
        state.SkipWithError("can not write the control file");
    // Closing flushes the text to disk, so the simulator can read all of it.
    f.close();
    // The working directory belongs to the whole process; it is noted here and put back after the
    // loop so that a change during a launch does not reach later benchmarks.
    const QString previous = QDir::currentPath();
    for (auto _ : state) {
        // One answer is queued for each launch.
        feedback.fileAnswers.push_back(gds);
        QString reason;
        // 378 follows from the control text: 4 conditions x 5 repetitions x 10 = 200 volumes of
        // trials, 21 rests of 8 = 168, and 5 + 5 at the ends.
        if (!launchPlugin(QStringLiteral(CXZN_DATA_SIMULATOR_PLUGIN), reason) || doc->VTCNrOfVolumes != 378)
            state.SkipWithError("the simulator did not run");
    }
    QDir::setCurrent(previous);
}
BENCHMARK(BM_SimulateOneSubject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Three VTCs of 100 volumes on the 58 x 40 x 46 grid, every voxel of all three read per iteration.
void BM_MultiVtcAllVoxels(benchmark::State& state)
{
    RecordingFeedback feedback;
    BenchHost host;
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    host.doc = &doc;
    std::mt19937 gen(3);
    for (int i = 0; i < 3; ++i) {
        VtcFileRecord r;
        r.NrOfVolumes = 100;
        r.YStart = 57, r.YEnd = 231, r.ZStart = 52, r.ZEnd = 172, r.XStart = 59, r.XEnd = 197;
        // The size comes from the fields set above, so they must be filled first.
        r.Data.resize(size_t(r.nrOfSamples()));
        // The mask keeps values within 0 to 16,383, which also fit the signed 16-bit buffer they
        // are read back into.
        for (auto& v : r.Data)
            v = std::uint16_t(gen() & 0x3FFF);
        QString why;
        const QString path = dir.filePath(QStringLiteral("run%1.vtc").arg(i));
        // The file has to exist before its reference is added; the || keeps that order and skips
        // the second step if writing fails.
        if (!writeVtcFile(path, r, why) || !znAddVTCRefForMultiVTCAnalysis(path.toLocal8Bit().constData()))
            state.SkipWithError("can not write the VTC files");
    }
    const int voxels = 58 * 40 * 46;
    std::vector<int16_t> values(300);
    for (auto _ : state) {
        long sum = 0;
        for (int v = 0; v < voxels; ++v) {
            znGetVoxelTimeCourseOfVTCs(v, values.data(), 300);
            // Element 299 is the last volume of the third file. The sum stays below 106,720 x
            // 16,384 = 1,748,500,480, within a 32-bit long.
            sum += values[299];
        }
        benchmark::DoNotOptimize(sum);
    }
    // Drops the references before the temporary folder and its files go.
    znClearMultiVTCAnalysis();
}
BENCHMARK(BM_MultiVtcAllVoxels)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The launch test-loads the library with this program.
int main(int argc, char** argv)
{
    // Comes first: a probe run ends here with its own exit code, before the benchmark library sees
    // the arguments. A negative value means an ordinary run.
    if (const int probed = runPluginProbeIfAsked(argc, argv); probed >= 0)
        return probed;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
