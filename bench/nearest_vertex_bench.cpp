// Whole-mesh nearest-vertex searches: 5,000 queries in the box of 55,568
// vertices about 1 mm apart on a rippled sphere (a reconstructed
// hemisphere's size), one thread: the k-d tree built and queried, the
// finder the callers use, and the exhaustive scan for the record.
// bench/compare_mesh_vtk.py runs these beside scipy's cKDTree (build and
// query) on the same points: with CXZN_NEAREST_POINTS set, the points and
// queries are written there first (float32: 3 x 55,568 then 3 x 5,000).

#include "surface/mesh/vertex_index.h"

#include <benchmark/benchmark.h>

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Lays the vertices on a golden-angle spiral over a rippled sphere, draws the queries uniformly
// from their bounding box, and sends the same queries through three searches. work() builds the
// points once and everything else shares them, the optional dump included. queryAll is the common
// loop and asks of a search only a nearest(x, y, z, d) member. The index and the finder are
// constructed inside the timed loop, so their times hold construction plus 5,000 queries.
constexpr int kVertices = 55568;
constexpr int kQueries = 5000;

struct Work
{
    std::vector<float> x, y, z, qx, qy, qz;
};

const Work& work()
{
    // A function-local static: the first call builds the points, later calls return the same
    // object.
    static const Work w = [] {
        Work w;
        const double golden = 3.14159265358979 * (3.0 - std::sqrt(5.0));
        // Starts beyond every coordinate: the radius below stays within 56.1 to 75.9 around 128,
        // so the first vertex replaces all six bounds.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (int i = 0; i < kVertices; ++i) {
            // Equal steps in z cover equal areas of a sphere. The half step keeps i = 0 off the
            // pole: z is about 0.99998 there, so r stays above zero.
            const double z = 1.0 - 2.0 * (i + 0.5) / kVertices, r = std::sqrt(1.0 - z * z), phi = golden * i;
            const double theta = std::acos(z);
            const double radius = 66.0 * (1.0 + 0.15 * std::sin(5.0 * phi) * std::cos(3.0 * theta));
            const float p[3] = {float(128 + radius * r * std::cos(phi)), float(128 + radius * r * std::sin(phi)),
                                float(128 + radius * z)};
            w.x.push_back(p[0]);
            w.y.push_back(p[1]);
            w.z.push_back(p[2]);
            for (int a = 0; a < 3; ++a)
                lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
        }
        // The fixed seed gives the same queries in each run, which keeps times comparable between
        // runs.
        std::mt19937 rng(5000);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kQueries; ++i) {
            w.qx.push_back(lo[0] + (hi[0] - lo[0]) * unit(rng));
            w.qy.push_back(lo[1] + (hi[1] - lo[1]) * unit(rng));
            w.qz.push_back(lo[2] + (hi[2] - lo[2]) * unit(rng));
        }
        return w;
    }();
    return w;
}

template <typename Search>
void queryAll(benchmark::State& state, const Search& search)
{
    const Work& w = work();
    long sum = 0;
    for (int i = 0; i < kQueries; ++i) {
        float d = 0;
        // Summing the indices gives the result a use, so the searches can not be optimised away.
        // At most 5,000 x 55,567 = 277,835,000, which fits a 32-bit long.
        sum += search.nearest(w.qx[size_t(i)], w.qy[size_t(i)], w.qz[size_t(i)], d);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["queries"] = kQueries;
}

void BM_NearestVertexIndex5000Of55568(benchmark::State& state)
{
    const Work& w = work();
    for (auto _ : state) {
        const NearestVertexIndex index(w.x.data(), w.y.data(), w.z.data(), kVertices);
        queryAll(state, index);
    }
}
BENCHMARK(BM_NearestVertexIndex5000Of55568)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NearestVertexFinder5000Of55568(benchmark::State& state)
{
    const Work& w = work();
    for (auto _ : state) {
        const NearestVertexFinder finder(w.x.data(), w.y.data(), w.z.data(), kVertices);
        queryAll(state, finder);
    }
}
BENCHMARK(BM_NearestVertexFinder5000Of55568)->Unit(benchmark::kMillisecond)->UseRealTime();

// Gives the free scan function the nearest member that queryAll expects.
struct Scan
{
    const Work& w;
    int nearest(float x, float y, float z, float& d) const
    {
        return scanNearestVertex(w.x.data(), w.y.data(), w.z.data(), kVertices, x, y, z, d);
    }
};

void BM_NearestVertexScan5000Of55568(benchmark::State& state)
{
    for (auto _ : state)
        queryAll(state, Scan{work()});
}
// One iteration already covers 277,840,000 vertex-query pairs.
BENCHMARK(BM_NearestVertexScan5000Of55568)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void dumpPoints(const char* path)
{
    const Work& w = work();
    // QSaveFile puts the file in place only at commit, so a reader never meets a half-written one.
    // A complete file has 12 x 60,568 = 726,816 bytes.
    QSaveFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (const std::vector<float>* a : {&w.x, &w.y, &w.z, &w.qx, &w.qy, &w.qz})
        f.write(reinterpret_cast<const char*>(a->data()), qint64(a->size() * sizeof(float)));
    f.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    // The dump comes before the benchmarks, which then run as usual.
    if (const char* path = std::getenv("CXZN_NEAREST_POINTS"))
        dumpPoints(path);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
