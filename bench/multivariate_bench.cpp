// The ICA plug-ins' kernels: the spatial ICA's whole decomposition (centring,
// covariance, eigen decomposition, whitening, FastICA by deflation with tanh,
// maps) of 60,000 voxels x 300 volumes with planted sources, on one thread
// and on all cores, and the group ICA's distances of 20 files x 30
// components over 60,000 voxels. bench/compare_multivariate.py times the
// references.
#include "plugins/common/plugin_numerics.h"
#include "plugins/group_unmixer/group_ica.h"
#include "plugins/unmixer/ica_kernels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr std::size_t kVoxels = 60000;
constexpr int kVolumes = 300, kSources = 30;

// X (N x T) = S A + noise, with Laplacian sources S; the same data the
// comparison script builds.
const std::vector<double>& planted()
{
    static const std::vector<double> X = [] {
        std::mt19937_64 gen(17);
        std::exponential_distribution<double> e(1.0);
        std::normal_distribution<double> n(0.0, 1.0);
        std::vector<double> S(kVoxels * kSources), A(std::size_t(kSources) * kVolumes);
        for (double& s : S)
            s = e(gen) - e(gen);
        for (double& a : A)
            a = n(gen);
        std::vector<double> x(kVoxels * kVolumes);
        for (std::size_t i = 0; i < kVoxels; ++i)
            for (int t = 0; t < kVolumes; ++t) {
                double v = 0.1 * n(gen);
                for (int k = 0; k < kSources; ++k)
                    v += S[i * kSources + std::size_t(k)] * A[std::size_t(k) * kVolumes + std::size_t(t)];
                x[i * kVolumes + std::size_t(t)] = v;
            }
        return x;
    }();
    return X;
}

// The data from CXZN_ICA_DATA (N x T doubles written by
// bench/compare_multivariate.py, so that both sides work on the same
// numbers) or else the planted data above.
const std::vector<double>& icaData()
{
    static const std::vector<double> X = [] {
        if (const char* path = std::getenv("CXZN_ICA_DATA")) {
            std::vector<double> x(kVoxels * kVolumes);
            std::FILE* f = std::fopen(path, "rb");
            const bool ok = f && std::fread(x.data(), sizeof(double), x.size(), f) == x.size();
            if (f)
                std::fclose(f);
            if (ok)
                return x;
            std::fprintf(stderr, "%s: not %zu doubles; using the planted data\n", path, x.size());
        }
        return planted();
    }();
    return X;
}

// The whole decomposition on state.range(0) threads, as the plug-in runs it
// on its own copy of the data (made untimed); "ica_iterations" counts the
// FastICA iterations of all components.
void BM_SpatialIca_60000x300_30(benchmark::State& state)
{
    const std::vector<double>& source = icaData();
    plugnum::setThreadCount(unsigned(state.range(0)));
    int iterations = 0;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::vector<double> X; // outside the timed loop, as numpy's copy is made and freed untimed
    for (auto _ : state) {
        state.PauseTiming(); // the plug-in centres its own copy
        X = source;
        state.ResumeTiming();
        const auto t1 = Clock::now();
        const std::vector<double> mean = ica::spatialMeans(X, kVoxels, kVolumes);
        const auto t2 = Clock::now();
        std::vector<double> R = ica::centredCovariance(X, kVoxels, kVolumes, mean); // as the plug-in does
        const auto t3 = Clock::now();
        ica::Eigen e;
        ica::eigenDecomposition(std::move(R), kVolumes, e);
        const auto t4 = Clock::now();
        const ica::Whitening w = ica::whiten(e, kSources, X, kVoxels);
        const auto t5 = Clock::now();
        std::mt19937 gen(3);
        ica::FastIcaOptions o;
        o.epsilon = 1e-4;
        o.maxIterations = 200;
        iterations = 0;
        const ica::FastIcaResult r = ica::fastIcaDeflation(
            w, kVoxels, o, [&] { return int(gen() & 0x7fffffff); },
            [&](const std::string& line) {
                int p = 0, c = 0;
                if (std::sscanf(line.c_str(), "// Plugin>  IC #: %i  Number of Iterations: %i", &p, &c) == 2)
                    iterations += c;
            });
        const auto t6 = Clock::now();
        benchmark::DoNotOptimize(ica::componentMaps(r, kVolumes, X, kVoxels));
        const auto t7 = Clock::now();
        state.counters["centring_ms"] = ms(t1, t2);
        state.counters["covariance_ms"] = ms(t2, t3);
        state.counters["eigen_ms"] = ms(t3, t4);
        state.counters["whitening_ms"] = ms(t4, t5);
        state.counters["fastica_ms"] = ms(t5, t6);
        state.counters["maps_ms"] = ms(t6, t7);
    }
    state.counters["ica_iterations"] = iterations;
    plugnum::setThreadCount(0);
}

// The data reduction of a run of state.range(0) volumes (60,000 voxels, 30
// planted sources plus noise): centring, covariance, eigen decomposition and
// whitening to 30 components, on state.range(1) threads.
void BM_IcaReduction_60000(benchmark::State& state)
{
    const int T = int(state.range(0));
    std::mt19937_64 gen(23);
    std::exponential_distribution<double> ex(1.0);
    std::normal_distribution<double> n(0.0, 1.0);
    std::vector<double> S(kVoxels * kSources), A(std::size_t(kSources) * std::size_t(T));
    for (double& s : S)
        s = ex(gen) - ex(gen);
    for (double& a : A)
        a = n(gen);
    std::vector<double> source(kVoxels * std::size_t(T));
    for (std::size_t i = 0; i < kVoxels; ++i)
        for (int t = 0; t < T; ++t) {
            double v = 0.1 * n(gen);
            for (int k = 0; k < kSources; ++k)
                v += S[i * kSources + std::size_t(k)] * A[std::size_t(k) * std::size_t(T) + std::size_t(t)];
            source[i * std::size_t(T) + std::size_t(t)] = v;
        }
    plugnum::setThreadCount(unsigned(state.range(1)));
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::vector<double> X; // outside the timed loop, as numpy's copy is made and freed untimed
    for (auto _ : state) {
        state.PauseTiming(); // the plug-in centres its own copy
        X = source;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const std::vector<double> mean = ica::spatialMeans(X, kVoxels, T);
        const auto tc = Clock::now();
        std::vector<double> R = ica::centredCovariance(X, kVoxels, T, mean); // as the plug-in does
        const auto t1 = Clock::now();
        ica::Eigen e;
        ica::eigenDecomposition(std::move(R), T, e);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(ica::whiten(e, kSources, X, kVoxels));
        state.counters["centring_ms"] = ms(t0, tc);
        state.counters["covariance_ms"] = ms(tc, t1);
        state.counters["whitening_ms"] = ms(t2, Clock::now());
        state.counters["eigen_ms"] = ms(t1, t2);
    }
    plugnum::setThreadCount(0);
}

// On state.range(0) threads; "check" sums the distances.
void BM_GroupDistances_20x30_60000(benchmark::State& state)
{
    plugnum::setThreadCount(unsigned(state.range(0)));
    const int files = 20, M = 30;
    std::mt19937 gen(5);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<std::vector<float>> maps(std::size_t(files), std::vector<float>(std::size_t(M) * kVoxels));
    for (auto& f : maps)
        for (float& v : f)
            v = n(gen);
    for (auto _ : state) {
        // as the plug-in forms them when all files fit in memory, but read
        // where they are (the plug-in copies them out of the host's buffers
        // as it loads each file); the means here, the deviations a chunk at
        // a time with the products
        const auto start = std::chrono::steady_clock::now();
        std::vector<sog::CentredMaps> centred;
        for (const auto& f : maps) {
            std::vector<const float*> ptr;
            for (int k = 0; k < M; ++k)
                ptr.push_back(&f[std::size_t(k) * kVoxels]);
            centred.push_back(sog::centredView(ptr, kVoxels));
        }
        std::vector<const sog::CentredMaps*> all;
        for (const auto& c : centred)
            all.push_back(&c);
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<double> d = sog::blockDistances(all, all, 0.0f, {}, {}, 0);
        const auto t1 = std::chrono::steady_clock::now();
        state.counters["centring_ms"] = std::chrono::duration<double, std::milli>(t0 - start).count();
        state.counters["distances_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        benchmark::DoNotOptimize(d.data());
        state.counters["check"] = d[1];
    }
    plugnum::setThreadCount(0);
}

} // namespace

BENCHMARK(BM_SpatialIca_60000x300_30)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_IcaReduction_60000)
    ->ArgsProduct({{200, 400, 600}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// 0: every processor
BENCHMARK(BM_GroupDistances_20x30_60000)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
