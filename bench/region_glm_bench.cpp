// Region GLM fits of 200 region time courses (600 points over 3 studies, 20
// predictors with 6 confounds, 3 contrasts): every reported statistic, the
// AR(1) refit included. With CXZN_BENCH_DIR set the design and the time
// courses are written there as float32 files for bench/compare_region_glm.py,
// which times numpy on the same work.

#include "foundation/recording_feedback.h"
#include "roi/region_glm.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdlib>
#include <random>

namespace {

// The 20 design columns are 14 condition columns (kP - kC), then 6 confounds: a trend for each of
// the 3 studies (14 to 16) and a constant for each (17 to 19). kC has to stay 2 * kStudies, or the
// trend and constant columns overlap or leave a gap.
constexpr int kRegions = 200, kStudies = 3, kPoints = 200, kN = kStudies * kPoints, kP = 20, kC = 6;

struct Data {
    std::vector<float> X, Y;
    std::vector<RegionGlmContrast> contrasts;
    Data()
    {
        std::mt19937 rng(5);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        X.assign(size_t(kN) * kP, 0.0f);
        // X holds one row of kP values per time point. For t = 210 that is study 1, local point
        // 10: condition column 10 / 8 = 1 is on, trend column 15 holds 10 / 200 - 0.5 = -0.45 and
        // constant column 18 holds 1.
        for (int t = 0; t < kN; ++t) {
            const int s = t / kPoints, local = t % kPoints;
            float* row = X.data() + size_t(t) * kP;
            for (int j = 0; j < kP - kC; ++j)
                row[j] = (local / 8) % (kP - kC) == j ? 1.0f : 0.0f;
            row[kP - kC + s] = float(local) / kPoints - 0.5f;
            row[kP - kStudies + s] = 1.0f;
        }
        Y.resize(size_t(kRegions) * kN);
        for (int r = 0; r < kRegions; ++r) {
            float prev = 0.0f;
            for (int t = 0; t < kN; ++t) {
                // 0.3 of the previous value carries over, which gives the AR(1) refit serial
                // correlation to estimate. The carry restarts at 0 for a new region but runs on
                // across study borders.
                prev = 0.3f * prev + noise(rng);
                float v = 100.0f + prev;
                // The weights differ by region: column 3 in region 1 gets (3 + 1) % 5 * 0.3 = 1.2.
                for (int j = 0; j < kP; ++j)
                    v += float((j + r) % 5) * 0.3f * X[size_t(t) * kP + j];
                Y[size_t(r) * kN + t] = v;
            }
        }
        std::vector<float> w(size_t(kP), 0.0f);
        w[0] = 1.0f;
        w[1] = -1.0f;
        contrasts.push_back({"A - B", w});
        w[1] = 1.0f;
        contrasts.push_back({"A + B", w});
        w.assign(size_t(kP), 0.0f);
        w[2] = 1.0f;
        contrasts.push_back({"C", w});
        if (const char* dir = std::getenv("CXZN_BENCH_DIR")) {
            auto save = [&](const char* name, const std::vector<float>& v) {
                QFile f(QString::fromLocal8Bit(dir) + "/" + name);
                if (f.open(QIODevice::WriteOnly))
                    f.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * sizeof(float)));
            };
            save("design.f32", X);
            save("regions.f32", Y);
        }
    }
};

const Data& data()
{
    // Built on the first call, which BM_RegionGlm200 makes ahead of its timed loop, so neither the
    // generation nor the file writing is counted.
    static const Data d;
    return d;
}

void BM_RegionGlm200(benchmark::State& state)
{
    RecordingFeedback feedback;
    const Data& d = data();
    for (auto _ : state) {
        // One iteration fits all 200 regions; divide the reported time by 200 for a single fit.
        for (int r = 0; r < kRegions; ++r) {
            RegionGlmResult result;
            QString error;
            const bool ok = fitRegionGlm(d.Y.data() + size_t(r) * kN, d.X.data(), kN, kP, kC, d.contrasts, result, error);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(result.ar.contributions.data());
        }
    }
}
BENCHMARK(BM_RegionGlm200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
