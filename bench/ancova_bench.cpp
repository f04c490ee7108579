// Map-wise ANCOVA over native maps of 20 subjects x 4 conditions in a 1-mm
// box of 128^3 voxels (about 2 million), on all cores (CXZN_BENCH_THREADS
// to choose fewer): one within factor, one within and one between factor
// (2 groups), and the regression ANCOVA (2 groups, 2 covariates). On the
// ANCOVA dialog's table of 100,000 subjects: the three-factor repeated-measures
// ANOVA (2 x 3 x 4 cells) and the one-factor ANCOVA (3 groups, 2 covariates).
// Design 11 on the maps of a 6-subject RFX GLM over 64^3 and 128^3 voxels.
// The ATD reader on a table whose first quoted name follows 160,000 blanks
// (linear scanning: a few milliseconds; a scan that looks ahead over the
// blanks for each character took 18 s).

#include "ancova/ancova_compute.h"
#include "ancova/ancova_design.h"
#include "ancova/ancova_table_files.h"
#include "ancova/ancova_table_stats.h"
#include "ancova/atd_file.h"

#include "foundation/recording_feedback.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <random>
#include <thread>

namespace {

constexpr int kSubjects = 20, kConditions = 4;
constexpr std::int64_t kVox = 128 * 128 * 128;

const std::vector<std::vector<float>>& inputMaps()
{
    static const std::vector<std::vector<float>> maps = [] {
        std::vector<std::vector<float>> m(kSubjects * kConditions, std::vector<float>(size_t(kVox)));
        std::mt19937 rng(3);
        std::normal_distribution<float> z(0.0f, 1.0f);
        for (auto& map : m)
            for (float& v : map)
                v = 1000.0f + z(rng);
        return m;
    }();
    return maps;
}

int threads()
{
    if (const char* t = std::getenv("CXZN_BENCH_THREADS"))
        return std::max(1, std::atoi(t));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}


// One timing loop for every design: the maps of the design from `source`.
template <class Source>
void timeAncova(benchmark::State& state, const ANCOVAState& s, const Source& source, std::int64_t nVox)
{
    AncovaRun run;
    run.threads = threads();
    for (auto _ : state) {
        AncovaResult r;
        QString why;
        if (computeAncovaMaps(s, source, nVox, run, r, why) != AncovaRunStatus::Done)
            state.SkipWithError(why.toStdString().c_str());
        benchmark::DoNotOptimize(r.maps.data());
    }
}

// Design 11 (2 groups, 2 covariates, the second condition) on the maps of a
// 6-subject RFX GLM (2 conditions and the constant per subject) over an
// edge^3 box: the small design, where a fixed part per call shows.
constexpr int kRfxSubjects = 6, kRfxValues = 3;

const std::vector<float>& rfxGlmMaps(std::int64_t nVox)
{
    static std::vector<float> maps;
    if (maps.size() != size_t(1 + kRfxSubjects * kRfxValues) * size_t(nVox)) {
        maps.assign(size_t(1 + kRfxSubjects * kRfxValues) * size_t(nVox), 0.0f);
        std::mt19937 rng(7);
        std::normal_distribution<float> z(0.0f, 1.0f);
        std::fill(maps.begin(), maps.begin() + nVox, 1.0f);   // map 0: every voxel inside
        for (int m = 0; m < kRfxSubjects * kRfxValues; ++m)
            for (std::int64_t v = 0; v < nVox; ++v)
                maps[size_t(1 + m) * size_t(nVox) + size_t(v)] = (m % kRfxValues == kRfxValues - 1 ? 1000.0f : 0.0f) + z(rng);
    }
    return maps;
}

void BM_AncovaRfxGlmRegression(benchmark::State& state)
{
    const std::int64_t edge = state.range(0), nVox = edge * edge * edge;
    ANCOVAState s;
    s.ancovaNrOfWithinFactors = 0;
    s.ancovaNrOfBetweenFactors = 1;
    s.ancovaNrOfCovariates = 2;
    s.ancovaNrOfSubjects = kRfxSubjects;
    s.ancovaNrOfGroups = {2, 0};
    for (int i = 0; i < kRfxSubjects; ++i)
        s.ancovaGroupingMatrix.push_back(i % 2 + 1);
    // Not a linear pattern: six subjects leave no room for covariates that
    // are one another plus a constant.
    for (int i = 0; i < kRfxSubjects * 2; ++i)
        s.ancovaCovariatesMatrix.push_back(float(20 + (i * i * 3) % 17));
    s.ancovaAssignedConditions = {1};
    AncovaGlmSource g;
    g.glmMaps = rfxGlmMaps(nVox).data();
    g.predictors = kRfxSubjects * kRfxValues;
    g.rfxLayout = true;
    g.betaOffset = 1;
    g.V = kRfxValues;
    timeAncova(state, s, g, nVox);
}

// A design of W within factors (two make 2 x 2 cells), B between factors and
// C covariates over the first nVox voxels of the maps.
void runDesign(benchmark::State& state, int W, int B, int C, std::int64_t nVox)
{
    ANCOVAState s;
    s.ancovaNrOfWithinFactors = W;
    s.ancovaNrOfBetweenFactors = B;
    s.ancovaNrOfCovariates = C;
    s.ancovaNrOfSubjects = kSubjects;
    s.ancovaNrOfLevels = W == 2 ? std::array<int, 3>{2, 2, 0} : std::array<int, 3>{kConditions, 0, 0};
    s.ancovaNrOfGroups = {2, 0};
    for (int i = 0; i < kSubjects; ++i)
        s.ancovaGroupingMatrix.push_back(i % 2 + 1);
    for (int i = 0; i < kSubjects * C; ++i)
        s.ancovaCovariatesMatrix.push_back(float(20 + (i * 7) % 13));
    s.ancovaAssignedConditions = W ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0};
    AncovaMapSource src;
    src.V = kConditions;
    for (const auto& m : inputMaps())
        src.maps.push_back(m.data());
    timeAncova(state, s, src, nVox);
}

// The designs over fewer voxels: 106,720 (a 2-mm brain box) and 426,880,
// the first maps' voxels of the 128^3 inputs. A part of the run that does
// not grow with the voxels shows here beside the model's.
void runDesignOver(benchmark::State& state, int W, int B, int C) { runDesign(state, W, B, C, state.range(0)); }

void BM_AncovaOneWithinOver(benchmark::State& state) { runDesignOver(state, 1, 0, 0); }
void BM_AncovaTwoWithinOver(benchmark::State& state) { runDesignOver(state, 2, 0, 0); }
void BM_AncovaMixedOver(benchmark::State& state) { runDesignOver(state, 1, 1, 0); }
void BM_AncovaRegressionOver(benchmark::State& state) { runDesignOver(state, 0, 1, 2); }

void BM_AncovaOneWithin(benchmark::State& state) { runDesign(state, 1, 0, 0, kVox); }
void BM_AncovaMixed(benchmark::State& state) { runDesign(state, 1, 1, 0, kVox); }
void BM_AncovaRegression(benchmark::State& state) { runDesign(state, 0, 1, 2, kVox); }

constexpr int kTableSubjects = 100000;

AncovaDesign tableDesign(int W, int B, int C)
{
    AncovaDesign d;
    d.nrOfSubjects = kTableSubjects;
    d.nrOfWithinFactors = W;
    d.nrOfLevels = {2, 3, 4};
    d.nrOfBetweenFactors = B;
    d.nrOfGroups = {3, 0};
    d.nrOfCovariates = C;
    const int cells = W == 3 ? 24 : 1;
    std::mt19937 rng(5);
    std::normal_distribution<float> z(0.0f, 1.0f);
    d.dependentDataMatrix.resize(qsizetype(kTableSubjects) * cells);
    for (float& v : d.dependentDataMatrix)
        v = 1000.0f + z(rng);
    for (int s = 0; s < kTableSubjects * B; ++s)
        d.groupingMatrix.push_back(s % 3 + 1);
    for (int i = 0; i < kTableSubjects * C; ++i)
        d.covariatesMatrix.push_back(float(20 + (i * 7) % 13) + 0.1f * z(rng));
    return d;
}

template <typename Result>
void runTable(benchmark::State& state, const AncovaDesign& d,
              bool (*compute)(const AncovaDesign&, Result&, QString&, QString&))
{
    for (auto _ : state) {
        Result r;
        QString note, message;
        if (!compute(d, r, note, message))
            state.SkipWithError(message.toStdString().c_str());
        benchmark::DoNotOptimize(r);
    }
}

void BM_TableRepeatedThreeWithin(benchmark::State& state)
{
    runTable(state, tableDesign(3, 0, 0), &computeTableRepeatedAnova);
}

void BM_TableAncova(benchmark::State& state) { runTable(state, tableDesign(0, 1, 2), &computeTableAncova); }

// The same with a sink that keeps the log: the three design matrices are formatted.
void BM_TableAncovaKeepingTheLog(benchmark::State& state)
{
    RecordingFeedback log;
    runTable(state, tableDesign(0, 1, 2), &computeTableAncova);
}

void BM_AtdNameAfterManyBlanks(benchmark::State& state)
{
    AtdTable t;
    t.nrOfDataColumns = 1;
    t.subjectNames = {QStringLiteral("S1"), QStringLiteral("S2")};
    t.columnHeaders = {QStringLiteral("Value")};
    t.dependentData = {1.0f, 2.0f};
    QByteArray bytes = atdFileBytes(t);
    bytes.insert(bytes.indexOf('"'), QByteArray(160000, ' '));
    for (auto _ : state) {
        AtdTable back;
        QString why;
        if (!readAtdBytes(bytes, back, why))
            state.SkipWithError(why.toStdString().c_str());
        benchmark::DoNotOptimize(back);
    }
}

} // namespace

BENCHMARK(BM_AtdNameAfterManyBlanks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_TableRepeatedThreeWithin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_TableAncova)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_TableAncovaKeepingTheLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_AncovaOneWithin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_AncovaMixed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_AncovaRegression)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_AncovaOneWithinOver)->Arg(106720)->Arg(426880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AncovaTwoWithinOver)->Arg(106720)->Arg(426880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AncovaMixedOver)->Arg(106720)->Arg(426880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AncovaRegressionOver)->Arg(106720)->Arg(426880)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AncovaRfxGlmRegression)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
