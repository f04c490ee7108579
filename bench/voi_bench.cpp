// VOI hot paths with their references in the same run: the time course of a
// 2,000-voxel VOI from a 300-volume VTC on disk beside numpy memmap fancy
// indexing of the same file, and resolution-3 probability maps of 20
// subjects beside scipy.ndimage.uniform_filter over the same counts (targets:
// at least as fast as numpy; within 2x of scipy). The reference rows call
// /usr/bin/python3, which times itself; they are skipped without numpy/scipy.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "roi/voi_maps.h"
#include "roi/voi_queries.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

namespace {

constexpr int kCellsX = 40, kCellsY = 48, kCellsZ = 40, kVolumes = 300;

// Inputs of all four rows: one VTC with a 2,000-voxel VOI, the same voxels as cell numbers for
// numpy, and the 20-subject list for the probability maps.
struct Data {
    Data()
    {
        vtc.Version = 2;
        vtc.SourceFile = QStringLiteral("bench.fmr");
        vtc.NrOfVolumes = kVolumes;
        vtc.Resolution = 3;
        vtc.YStart = 60, vtc.YEnd = 60 + 3 * kCellsX;   // document x
        vtc.ZStart = 50, vtc.ZEnd = 50 + 3 * kCellsY;   // document y
        vtc.XStart = 40, vtc.XEnd = 40 + 3 * kCellsZ;   // document z
        vtc.Data.resize(size_t(vtc.nrOfSamples()));
        for (size_t i = 0; i < vtc.Data.size(); ++i)
            vtc.Data[i] = std::uint16_t(i * 2246822519u >> 16);
        QString why;
        path = dir.filePath(QStringLiteral("S1_bench.vtc"));
        if (!writeVtcFile(path, vtc, why))
            qFatal("can not write the benchmark VTC");
        // From here on the samples exist only in the file; the header fields of the record stay.
        vtc.Data.clear();
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> x(2, kCellsX - 2), y(2, kCellsY - 2), z(2, kCellsZ - 2);
        list.voiNames = {QStringLiteral("S1_FFA")};
        list.nrOfVOIs = 1;
        list.voiFirstVoxel = {0};
        list.voiNrOfVoxels = {2000};
        for (int i = 0; i < 2000; ++i) {
            // The drawn cell is kept in variables because it is stored twice, as document
            // coordinates and as a cell number. Duplicates may occur and stay in both lists, so
            // both sides average the same voxels.
            const int cx = x(rng), cy = y(rng), cz = z(rng);
            list.voiVoxels.insert(list.voiVoxels.end(), {60 + 3 * cx, 50 + 3 * cy, 40 + 3 * cz});
            // The row of this cell in the file, with x running fastest: cell (2, 3, 4) becomes 2 +
            // 40 * (3 + 48 * 4) = 7802. A different order here would make numpy read other cells
            // than the VOI names.
            cells << QString::number(cx + kCellsX * (cy + kCellsY * cz));
        }
        // Needs the finished file. The header size found here later tells numpy where the samples
        // start.
        if (!doc.getInfosFromVTC(path))
            qFatal("can not read the benchmark VTC header");
        // 20 subjects, one blob each around the same centre.
        maps.voiNamingVOISubj = false;
        for (int s = 0; s < 20; ++s) {
            maps.voiNames << QStringLiteral("S%1_FFA").arg(s);
            // Taken before the subject's voxels are appended; dividing by 3 turns the count of
            // coordinates into a count of voxels.
            maps.voiFirstVoxel.push_back(int(maps.voiVoxels.size() / 3));
            int n = 0;
            // Walks a cube of 17 voxels a side and keeps the ball of radius 8 (64 is its square).
            // A random number is drawn only inside the ball and drops about a third of its voxels,
            // so sizes differ by subject and n has to be counted.
            for (int dz = -8; dz <= 8; ++dz)
                for (int dy = -8; dy <= 8; ++dy)
                    for (int dx = -8; dx <= 8; ++dx)
                        if (dx * dx + dy * dy + dz * dz <= 64 && (rng() % 3)) {
                            // The centre moves by 0, 1 or 2 voxels in x with the subject, so the
                            // blobs overlap without coinciding.
                            maps.voiVoxels.insert(maps.voiVoxels.end(), {120 + dx + s % 3, 110 + dy, 130 + dz});
                            ++n;
                        }
            maps.voiNrOfVoxels.push_back(n);
        }
        maps.nrOfVOIs = 20;
        // Comes after the list is complete. The names put the subject first, as in S7_FFA, and the
        // map benchmark asks for FFA alone.
        createVOIsSubjectsRepresentation(maps);
    }
    QTemporaryDir dir;
    VtcFileRecord vtc;
    QString path;
    VoiList list;
    QStringList cells;
    CerebrixZnDoc doc;
    VoiList maps;
};

Data& data()
{
    static Data d;
    return d;
}

// Seconds per repetition as printed by a self-timing python script; -1 when it fails.
double pythonSeconds(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // Waits up to ten minutes. A missing interpreter fails the wait and a failed import gives a
    // non-zero exit code, so both end as -1.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1.0;
    bool ok = false;
    // Output that is not a single number, empty output included, leaves ok false.
    const double s = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? s : -1.0;
}

void VoiTimeCourseFromDisk(benchmark::State& state)
{
    RecordingFeedback feedback;
    Data& d = data();
    std::vector<float> tc(kVolumes);
    for (auto _ : state) {
        // Clears the previous iteration's course, so each read starts from zeros; the fill is part
        // of the measured time.
        std::fill(tc.begin(), tc.end(), 0.0f);
        benchmark::DoNotOptimize(getVOITC(d.list, 0, d.path, d.doc, tc.data(), true));
    }
}
BENCHMARK(VoiTimeCourseFromDisk)->Unit(benchmark::kMillisecond);

// Hands the cell numbers to python in a file and reports the time python measured itself.
// Interpreter start, imports and loading the list stay out of it.
void NumpyMemmapFancyIndexing(benchmark::State& state)
{
    Data& d = data();
    const QString cellFile = d.dir.filePath(QStringLiteral("cells.txt"));
    QFile f(cellFile);
    if (!f.open(QIODevice::WriteOnly))
        return state.SkipWithError("can not write the cell list");
    f.write(d.cells.join('\n').toLatin1());
    // Closing flushes the buffer; python opens the file by name and could otherwise find it short.
    f.close();
    // The reshape gives one row per cell and one column per volume. Its 300 is written out and
    // must follow kVolumes. The arguments are, in order, the VTC, the cell list and the header
    // size.
    const double s = pythonSeconds(QStringLiteral(R"PY(
import sys, time, numpy as np
cells = np.loadtxt(sys.argv[2], dtype=np.int64)
m = np.memmap(sys.argv[1], '<i2', 'r', offset=int(sys.argv[3])).reshape(-1, 300)
t = time.perf_counter()
for _ in range(20):
    tc = m[cells].astype(np.float64).mean(axis=0)
print((time.perf_counter() - t) / 20)
)PY"),
                                   {d.path, cellFile, QString::number(d.doc.vtcInfo.HeaderSize)});
    if (s < 0)
        return state.SkipWithError("python3 with numpy is not available");
    for (auto _ : state)
        state.SetIterationTime(s);
}
// Manual time makes the row show the value passed to SetIterationTime, already a mean of 20
// repetitions, so one iteration is enough.
BENCHMARK(NumpyMemmapFancyIndexing)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void ProbabilityMapResolution3Of20Subjects(benchmark::State& state)
{
    RecordingFeedback feedback;
    Data& d = data();
    // Made once outside the loop, so the iterations reuse one document.
    CerebrixZnDoc doc;
    for (auto _ : state)
        benchmark::DoNotOptimize(createProbabilityMapFromVOIs(d.maps, {QStringLiteral("FFA")}, 3, doc));
}
BENCHMARK(ProbabilityMapResolution3Of20Subjects)->Unit(benchmark::kMillisecond);

void ScipyUniformFilterOfCounts(benchmark::State& state)
{
    // The block is the 17-voxel cube around the blob centre in z, y, x order: 130, 110 and 120,
    // each plus or minus 8. Conversion to float keeps fractions that an integer result would lose.
    // The slices take every third voxel, 46 x 40 x 58 values, and a window filled with 20 gives 20
    // / 20 * 100 = 100 percent.
    const double s = pythonSeconds(QStringLiteral(R"PY(
import time, numpy as np
from scipy import ndimage
counts = np.zeros((256, 256, 256), np.uint16)
counts[122:139, 102:119, 112:129] = 20
t = time.perf_counter()
for _ in range(3):
    m = ndimage.uniform_filter(counts.astype(np.float32), size=3)[59:197:3, 52:172:3, 57:231:3] / 20 * 100
print((time.perf_counter() - t) / 3)
)PY"),
                                   {});
    if (s < 0)
        return state.SkipWithError("python3 with numpy and scipy is not available");
    for (auto _ : state)
        state.SetIterationTime(s);
}
BENCHMARK(ScipyUniformFilterOfCounts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
