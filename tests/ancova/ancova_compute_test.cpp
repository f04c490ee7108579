// The map-wise run: every voxel of a 7 x 5 x 3 map set (8 subjects x 6 maps)
// and of a fake GLM equals its own table's statistics; 1, 2 and 7 threads
// give the same maps; a cancel hands back nothing; GLM voxels are skipped
// and tables built as the GLM's layout says.

#include "ancova/ancova_compute.h"
#include "ancova/ancova_design.h"
#include "tests/ancova/ancova_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

constexpr int kVox = 7 * 5 * 3;

template <class A, class B>
bool sameBits(const A& a, const B& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The maps are not filled before the fits write them: leave NaNs in the
// freed memory a next result of up to `values` floats gets, so that a value
// no fit writes shows.
void leaveNaNsBehind(size_t values)
{
    std::vector<std::vector<float>> rooms;
    for (size_t n = 1; n <= values; ++n)
        rooms.emplace_back(n, std::numeric_limits<float>::quiet_NaN());
}

std::vector<std::vector<float>> mapSet(int maps)
{
    std::vector<std::vector<float>> out;
    for (int m = 0; m < maps; ++m) {
        const std::vector<float> t = noisyTable(kVox, 1, 100 + unsigned(m), 0.0);
        out.push_back(t);
    }
    return out;
}

// The maps as a run reads them, V values per subject.
AncovaMapSource sourceOf(const std::vector<std::vector<float>>& maps, int V)
{
    AncovaMapSource src;
    src.V = V;
    for (const auto& m : maps)
        src.maps.push_back(m.data());
    return src;
}

TEST(AncovaCompute, EveryVoxelIsItsTablesStatisticsForAnyThreadCount)
{
    const std::vector<int> groups{1, 2, 1, 2, 2, 1, 2, 2};
    const AncovaCase cases[] = {
        {"one within", 1, 0, 0, 3, 0, 0, {}, 8, 6},
        {"two within one between", 2, 1, 0, 2, 3, 0, groups, 8, 6},
        {"regression ANCOVA", 0, 1, 1, 0, 0, 0, groups, 8, 6},
        {"contrast t", 0, 0, 0, 0, 0, 0, {}, 8, 6},
    };
    const auto maps = mapSet(48);
    const AncovaMapSource src = sourceOf(maps, 6);
    for (const AncovaCase& k : cases) {
        SCOPED_TRACE(k.name);
        const ANCOVAState block = blockFor(k);
        AncovaModel model;
        QString why;
        ASSERT_TRUE(prepareAncovaModel(block, 6, model, why)) << why.toStdString();
        std::vector<AncovaResult> results;
        for (int threads : {1, 2, 7}) {
            AncovaRun run;
            run.threads = threads;
            AncovaResult r;
            leaveNaNsBehind(size_t(model.nMaps) * kVox);
            ASSERT_EQ(computeAncovaMaps(block, src, kVox, run, r, why), AncovaRunStatus::Done) << why.toStdString();
            results.push_back(std::move(r));
        }
        EXPECT_TRUE(sameBits(results[0].maps, results[1].maps));
        EXPECT_TRUE(sameBits(results[0].maps, results[2].maps));
        ASSERT_EQ(results[0].maps.size(), size_t(model.nMaps) * kVox);
        AncovaScratch scratch(model);
        std::vector<float> table(48), out(size_t(model.nMaps));
        for (int v = 0; v < kVox; ++v) {
            for (int i = 0; i < 48; ++i)
                table[size_t(i)] = maps[size_t(i)][size_t(v)];
            model.compute(table.data(), out.data(), scratch);
            for (int m = 0; m < model.nMaps; ++m)
                EXPECT_EQ(results[0].maps[size_t(m) * kVox + v], out[size_t(m)]) << "voxel " << v << " map " << m;
        }
        if (model.code == 11) {
            EXPECT_EQ(results[0].inverseXtX.size(), 3u);
            EXPECT_EQ(results[0].covariateGroupMeans.size(), 1u);
        }
    }
}

// Per-subject maps with a subject's 0 where its GLM fitted nothing, or a NaN:
// taken as data, the 0 gave about half the F. The voxel is left out (0 in
// every map) and counted; a voxel where no subject has a value is not; the
// other voxels keep their table's statistics.
TEST(AncovaCompute, UnfittedSubjectValuesLeaveTheirVoxelOut)
{
    const std::vector<int> groups{1, 2, 1, 2, 2, 1, 2, 2};
    auto maps = mapSet(8);
    maps[3][5] = maps[3][17] = maps[6][40] = 0.0f;
    maps[0][60] = std::numeric_limits<float>::quiet_NaN();
    for (auto& m : maps)
        m[70] = 0.0f;
    const AncovaMapSource src = sourceOf(maps, 1);
    const std::vector<int> leftOut{5, 17, 40, 60, 70};
    for (const AncovaCase& k : {AncovaCase{"regression ANCOVA", 0, 1, 1, 0, 0, 0, groups, 8, 1},
                                AncovaCase{"one-way ANOVA", 0, 1, 0, 0, 0, 0, groups, 8, 1}}) {
        SCOPED_TRACE(k.name);
        const ANCOVAState block = blockFor(k);
        AncovaModel model;
        QString why;
        ASSERT_TRUE(prepareAncovaModel(block, 1, model, why)) << why.toStdString();
        ASSERT_TRUE(model.zeroSkips());
        AncovaRun run;
        run.threads = 2;
        AncovaResult r;
        ASSERT_EQ(computeAncovaMaps(block, src, kVox, run, r, why), AncovaRunStatus::Done) << why.toStdString();
        EXPECT_EQ(r.leftOutVoxels, 4);
        AncovaScratch scratch(model);
        std::vector<float> table(8), out(size_t(model.nMaps));
        for (int v = 0; v < kVox; ++v) {
            const bool out1 = std::find(leftOut.begin(), leftOut.end(), v) != leftOut.end();
            for (int i = 0; i < 8; ++i)
                table[size_t(i)] = maps[size_t(i)][size_t(v)];
            model.compute(table.data(), out.data(), scratch);
            for (int m = 0; m < model.nMaps; ++m) {
                const float got = r.maps[size_t(m) * kVox + v];
                ASSERT_TRUE(std::isfinite(got)) << "voxel " << v << " map " << m;
                EXPECT_EQ(got, out1 ? 0.0f : out[size_t(m)]) << "voxel " << v << " map " << m;
            }
        }
    }
}

TEST(AncovaCompute, RunsAtOnceFromTwoThreadsGiveTheMapsOfOneRun)
{
    // The runs share their kept threads; a run that finds them busy takes its own.
    const auto maps = mapSet(16);
    const AncovaMapSource src = sourceOf(maps, 2);
    const ANCOVAState block = blockFor({"one within", 1, 0, 0, 2, 0, 0, {}, 8, 2});
    AncovaRun run;
    run.threads = 3;
    QString why;
    AncovaResult alone;
    ASSERT_EQ(computeAncovaMaps(block, src, kVox, run, alone, why), AncovaRunStatus::Done) << why.toStdString();
    std::vector<AncovaResult> results(4);
    std::vector<AncovaRunStatus> status(4, AncovaRunStatus::Refused);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < results.size(); ++i)
        callers.emplace_back([&, i] {
            QString reason;
            for (int k = 0; k < 20; ++k)
                status[i] = computeAncovaMaps(block, src, kVox, run, results[i], reason);
        });
    for (std::thread& t : callers)
        t.join();
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(status[i], AncovaRunStatus::Done);
        EXPECT_TRUE(sameBits(results[i].maps, alone.maps)) << "caller " << i;
    }
}

TEST(AncovaCompute, ACancelHandsBackNothing)
{
    const auto maps = mapSet(16);
    const AncovaMapSource src = sourceOf(maps, 2);
    const ANCOVAState block = blockFor({"one within", 1, 0, 0, 2, 0, 0, {}, 8, 2});
    AncovaRun run;
    run.threads = 2;
    run.cancelled = [] { return true; };
    AncovaResult r;
    QString why;
    EXPECT_EQ(computeAncovaMaps(block, src, kVox, run, r, why), AncovaRunStatus::Cancelled);
    EXPECT_TRUE(r.maps.empty());
}

TEST(AncovaCompute, GlmValuesFollowTheLayoutAndSkipVoxels)
{
    // Separate subject predictors: 2 subjects x 4 betas, then 3 study constants
    // (studies 0, 2 of subject 0, study 1 of subject 1): P = 11, S = 3, V = 5.
    const int n = 2, P = 11, S = 3, nVox = 4;
    AncovaGlmSource g;
    g.predictors = P;
    g.studies = S;
    g.studySubject = {0, 1, 0};
    QString why;
    ASSERT_EQ(ancovaValuesPerSubject(g, n, why), 5);
    g.V = 5;
    AncovaGlmSource twelve = g;
    twelve.predictors = 12;
    EXPECT_EQ(ancovaValuesPerSubject(twelve, n, why), 0);
    EXPECT_EQ(why, "ERROR - RFX ANCOVA analysis requires same number of betas for each subject!");

    std::vector<float> glm(size_t(2 + P) * nVox);
    const auto at = [&](int map, int v) -> float& { return glm[size_t(map) * nVox + v]; };
    for (int v = 0; v < nVox; ++v) {
        at(0, v) = 1.0f;
        for (int i = 0; i < P; ++i)
            at(2 + i, v) = float(10 * v + i + 1);
    }
    at(0, 1) = 0.0f;        // outside: skipped
    at(0, 2) = NAN;         // NaN counts as inside
    at(2 + 3, 3) = -(at(2 + P - 3, 3) + at(2 + P - 1, 3)) / 2;   // subject 0, beta 3: value 0 at voxel 3

    g.glmMaps = glm.data();
    ANCOVAState block = blockFor({"contrast t", 0, 0, 0, 0, 0, 0, {}, n, 5});
    block.ancovaContrastWeights = {0, 1, 0, 0, 0};   // baseline + beta 0
    AncovaRun run;
    AncovaResult r;
    leaveNaNsBehind(256);
    ASSERT_EQ(computeAncovaMaps(block, g, nVox, run, r, why), AncovaRunStatus::Done) << why.toStdString();
    // Voxel 0: subject 0 baseline (b8 + b10) / 2 = 10, + b0 (1) = 11; subject 1 baseline 10 + b4 (5) = 15.
    const double c0 = (9.0 + 11.0) / 2 + 1, c1 = 10 + 5;
    const double mean = (c0 + c1) / 2, sd = std::sqrt(((c0 - mean) * (c0 - mean) + (c1 - mean) * (c1 - mean)));
    EXPECT_FLOAT_EQ(r.maps[0], float(mean / (sd / std::sqrt(2.0))));
    EXPECT_EQ(r.maps[1], 0.0f);
    EXPECT_NE(r.maps[2], 0.0f);
    EXPECT_NE(r.maps[3], 0.0f);   // no zero test in design 8

    // Design 6 skips the voxel whose values hold an exact 0; it reads the assigned value.
    ANCOVAState six = blockFor({"one between", 0, 1, 0, 0, 0, 0, {1, 1, 2, 2}, 4, 5});
    AncovaGlmSource g4 = g;
    g4.predictors = 4 * 4 + S;
    g4.studySubject = {0, 1, 2, 3};
    g4.studies = 4;
    g4.predictors = 4 * 4 + 4;
    std::vector<float> glm4(size_t(2 + g4.predictors) * nVox, 1.0f);
    for (int i = 0; i < g4.predictors; ++i)
        for (int v = 0; v < nVox; ++v)
            glm4[size_t(2 + i) * nVox + v] = float(i % 7 + v);
    glm4[size_t(2 + 5) * nVox + 2] = -glm4[size_t(2 + 16 + 1) * nVox + 2];   // subject 1, value 2 is 0 at voxel 2
    g4.glmMaps = glm4.data();
    six.ancovaAssignedConditions = {3};
    r = AncovaResult{};
    leaveNaNsBehind(256);
    ASSERT_EQ(computeAncovaMaps(six, g4, nVox, run, r, why), AncovaRunStatus::Done) << why.toStdString();
    EXPECT_EQ(r.maps[2], 0.0f);
    // Group means of voxel 0: value 3 of subject s = constant s + beta 4 s + 2.
    const auto value3 = [&](int s) { return float((16 + s) % 7) + float((4 * s + 2) % 7); };
    EXPECT_FLOAT_EQ(r.maps[size_t(2) * nVox], (value3(0) + value3(1)) / 2);
    EXPECT_FLOAT_EQ(r.maps[size_t(3) * nVox], (value3(2) + value3(3)) / 2);

    // A study of a subject the design does not have is refused.
    g.studySubject = {0, 2, 0};
    EXPECT_EQ(computeAncovaMaps(block, g, nVox, run, r, why), AncovaRunStatus::Refused);
    EXPECT_EQ(why, "ERROR - Study 2 of the GLM belongs to subject 3, but the design has 2 subjects!");
}

} // namespace
