// The bridge removal on a 256^3 ball carrying 20 handles (both cut searches,
// the choices and the changes, in memory), and a small torus in a 512^3
// frame. bench/compare_topology.py sets the first beside scipy's taxicab
// distance transform and the labelling of object and background.

#include "anatomy/topology/bridge_removal_run.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

bool inTorus(double x, double y, double z, double cx, double cy, double cz, double R, double r)
{
    const double d = std::hypot(x - cx, y - cy) - R;
    return d * d + (z - cz) * (z - cz) <= r * r;
}

// Ball of radius 80 with 10 rings around its equator and 10 around the circle
// 40 above it, each ring (R 10, r 3) half inside, half outside: 20 handles.
// The same formula as the comparison script.
bool inHandledBall(int x, int y, int z)
{
    const double c = 128.0;
    if (std::hypot(x - c, y - c, z - c) <= 80.0)
        return true;
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < 10; ++k) {
        const double a = 2.0 * pi * k / 10.0;
        if (inTorus(x, y, z, c + 80.0 * std::cos(a), c + 80.0 * std::sin(a), c, 10.0, 3.0))
            return true;
        const double rr = std::sqrt(80.0 * 80.0 - 40.0 * 40.0);
        if (inTorus(x, y, z, c + rr * std::cos(a), c + rr * std::sin(a), c + 40.0, 10.0, 3.0))
            return true;
    }
    return false;
}

struct Phantom {
    int dim;
    std::vector<unsigned char> object, intensities;
};

const Phantom& handledBall()
{
    static const Phantom p = [] {
        Phantom q{256, std::vector<unsigned char>(size_t(256) * 256 * 256), {}};
        q.intensities.assign(q.object.size(), 60);
        size_t i = 0;
        for (int z = 0; z < 256; ++z)
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x, ++i)
                    if (inHandledBall(x, y, z)) {
                        q.object[i] = 240;
                        q.intensities[i] = 135;
                    }
        return q;
    }();
    return p;
}

int runOnce(const Phantom& p)
{
    BridgeRemovalRun run(p.dim, p.dim, p.dim);
    run.setObject(p.object.data());
    run.setIntensities(p.intensities.data());
    run.prepare();
    run.g_averageGrayIntensity = 80.f;
    run.g_thresholdIntensity = 107.f;
    run.g_averageWhiteIntensity = 135.f;
    run.g_choiceHeuristic = 2;
    run.cutAllST(run.listOfNegativeCutPs, run.negObj);
    run.cutAllST(run.listOfPositiveCutPs, run.posObj);
    psq<choiceC*> choices;
    run.establishCorrespondence(run.listOfPositiveCutPs, run.listOfNegativeCutPs, choices);
    run.makeChanges(choices, run.posObj);
    return choices.count();
}

void BM_BridgeRemoval256(benchmark::State& state)
{
    const Phantom& p = handledBall();
    int choices = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(choices = runOnce(p));
    state.counters["choices"] = choices;
}
BENCHMARK(BM_BridgeRemoval256)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_BridgeRemoval512Frame(benchmark::State& state)
{
    Phantom p{512, std::vector<unsigned char>(size_t(512) * 512 * 512), {}};
    p.intensities.assign(p.object.size(), 60);
    size_t i = 0;
    for (int z = 0; z < 512; ++z)
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x, ++i)
                if (inTorus(x, y, z, 300.0, 280.0, 270.0, 20.0, 6.0)) {
                    p.object[i] = 240;
                    p.intensities[i] = 135;
                }
    int choices = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(choices = runOnce(p));
    state.counters["choices"] = choices;
}
BENCHMARK(BM_BridgeRemoval512Frame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}   // namespace

BENCHMARK_MAIN();
