// The map-wise ANCOVA as the program runs it: the document's computation with
// the program's feedback (its progress dialog, the events it processes while
// asking for a cancel) and the AVA file, on native maps of 20 subjects x 4
// conditions over 106,720 voxels (a 46 x 58 x 40 box) and 426,880 (92 x 58 x
// 80): one within factor, 2 x 2 within, one within and one between factor
// (2 groups), the regression ANCOVA (2 groups, 2 covariates). On all cores
// (CXZN_BENCH_THREADS to choose fewer). What a run costs beyond its voxels
// shows as the line through the two sizes at 0 voxels.

#include "ancova/ancova_design.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/widget_feedback.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <thread>

namespace {

constexpr int kSubjects = 20, kConditions = 4;

struct Box {
    int x, y, z;
};

Box boxOf(std::int64_t voxels) { return voxels == 106720 ? Box{46, 58, 40} : Box{92, 58, 80}; }

void fillMaps(CerebrixZnDoc& doc, std::int64_t voxels)
{
    const Box b = boxOf(voxels);
    doc.TypeExtension = ".vmr";
    doc.cmpXStart = 0, doc.cmpXEnd = b.x, doc.cmpYStart = 0, doc.cmpYEnd = b.y, doc.cmpZStart = 0, doc.cmpZEnd = b.z;
    doc.cmpResolution = 1;
    if (!doc.allocateCMPsMemory1(kSubjects * kConditions, 0, 0))
        return;
    doc.allocateCMPsMemory2();
    std::mt19937 rng(3);
    std::normal_distribution<float> z(0.0f, 1.0f);
    for (auto& m : doc.CMPs)
        for (std::int64_t v = 0; v < voxels && v < std::int64_t(m.cmpData.size()); ++v)
            m.cmpData[size_t(v)] = 1000.0f + z(rng);
}

int threads()
{
    if (const char* t = std::getenv("CXZN_BENCH_THREADS"))
        return std::max(1, std::atoi(t));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void runDocument(benchmark::State& state, int W, int B, int C)
{
    const std::int64_t voxels = state.range(0);
    CerebrixZnDoc doc;
    fillMaps(doc, voxels);
    QTemporaryDir dir;
    AncovaDesign d;
    d.nrOfWithinFactors = W;
    d.nrOfLevels = W == 2 ? std::array<int, 3>{2, 2, 0} : std::array<int, 3>{kConditions, 0, 0};
    d.nrOfBetweenFactors = B;
    d.nrOfGroups = {2, 0};
    d.nrOfCovariates = C;
    d.nrOfSubjects = kSubjects;
    d.nrOfConditions = kConditions;
    d.assignedConditions1W = {0, 1, 2, 3};
    d.assignedConditions2W = {0, 1, 2, 3};
    for (int i = 0; i < kSubjects * B; ++i)
        d.groupingMatrix.push_back(i % 2 + 1);
    for (int i = 0; i < kSubjects * C; ++i)
        d.covariatesMatrix.push_back(float(20 + (i * 7) % 13));
    static_cast<ANCOVAState&>(doc) = handOverDesign(doc, d, dir.filePath("group.ava"), "", {});
    doc.ancovaInputSource = 2;
    const int before = NrOfWorkerThreads;
    NrOfWorkerThreads = threads();
    for (auto _ : state)
        if (!doc.computeANCOVA(true, 2, nullptr))
            state.SkipWithError("the ANCOVA was refused");
    NrOfWorkerThreads = before;
}

void BM_DocumentAncovaOneWithin(benchmark::State& state) { runDocument(state, 1, 0, 0); }
void BM_DocumentAncovaTwoWithin(benchmark::State& state) { runDocument(state, 2, 0, 0); }
void BM_DocumentAncovaMixed(benchmark::State& state) { runDocument(state, 1, 1, 0); }
void BM_DocumentAncovaRegression(benchmark::State& state) { runDocument(state, 0, 1, 2); }

} // namespace

BENCHMARK(BM_DocumentAncovaOneWithin)->Arg(106720)->Arg(426880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DocumentAncovaTwoWithin)->Arg(106720)->Arg(426880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DocumentAncovaMixed)->Arg(106720)->Arg(426880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DocumentAncovaRegression)->Arg(106720)->Arg(426880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WidgetFeedback feedback;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
