// Sphere building and quadric error metric throughput.
#include "foundation/3dmath/icosahedron.h"
#include "foundation/3dmath/quadric.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Times three stages of surface work: subdividing an icosahedron, summing plane quadrics onto the
// sphere's vertices, and solving summed quadrics for their best point. Each benchmark builds what
// it needs itself, so they can run alone or in any order. Results pass through DoNotOptimize,
// which keeps the compiler from dropping the work.
void BM_IcosahedronSphere(benchmark::State& state)
{
    const int passes = int(state.range(0));
    for (auto _ : state) {
        icosahedron sphere;
        const bool ok = sphere.create_icosahedron(passes);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(sphere.triangles().data());
    }
    // Every pass splits a triangle into four, so 5 passes give 20 << 10 = 20480 triangles and 7
    // give 327680.
    state.counters["triangles"] = double(20 << (2 * passes));
}
BENCHMARK(BM_IcosahedronSphere)->DenseRange(5, 7)->Unit(benchmark::kMillisecond);

// The per-vertex quadrics of the finest sphere: one area-weighted plane quadric
// per triangle added to its three corners, as mesh simplification starts.
void BM_QuadricAccumulate(benchmark::State& state)
{
    icosahedron sphere;
    if (!sphere.create_icosahedron(7)) {
        state.SkipWithError("sphere not built");
        return;
    }
    const std::vector<float>& xyz = sphere.vertexCoords();
    const std::vector<int>& tri = sphere.triangles();
    std::vector<Quadric> quadrics(size_t(sphere.vertexCount()));
    for (auto _ : state) {
        // Default quadrics replace the last iteration's sums, which would otherwise keep growing.
        // This reset is part of the measured time.
        std::fill(quadrics.begin(), quadrics.end(), Quadric());
        for (int t = 0; t < sphere.triangleCount(); ++t) {
            const int* c = &tri[3 * size_t(t)];
            const Vec3 a(xyz[3 * size_t(c[0])], xyz[3 * size_t(c[0]) + 1], xyz[3 * size_t(c[0]) + 2]);
            const Vec3 b(xyz[3 * size_t(c[1])], xyz[3 * size_t(c[1]) + 1], xyz[3 * size_t(c[1]) + 2]);
            const Vec3 d(xyz[3 * size_t(c[2])], xyz[3 * size_t(c[2]) + 1], xyz[3 * size_t(c[2]) + 2]);
            Vec3 n = cross(b - a, d - a);
            // The cross product is twice as long as the triangle's area, so its length must be
            // read before unitize scales n to 1.
            const double area = 0.5 * norm(n);
            unitize(n);
            Quadric q;
            // The plane is n * x + d = 0; putting in corner a gives d = -(n * a).
            q.init(n[0], n[1], n[2], -(n * a), area);
            q *= area;
            for (int k = 0; k < 3; ++k)
                quadrics[size_t(c[k])] += q;
        }
        benchmark::DoNotOptimize(quadrics.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * sphere.triangleCount());
}
BENCHMARK(BM_QuadricAccumulate)->Unit(benchmark::kMillisecond);

void BM_QuadricOptimizeEvaluate(benchmark::State& state)
{
    const int n = 100000;
    std::vector<Quadric> quadrics(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double s = 0.001 * i;
        Quadric q;
        // Three planes with independent unit normals meet in one point, so the sum has a unique
        // minimum. For s = 1 they are x = 1, 0.6y + 0.8z = 2 and 0.8x - 0.6y = -2, which meet at
        // about (1, 4.667, -1).
        q.init(1, 0, 0, -s, 1);
        Quadric p;
        p.init(0, 0.6, 0.8, -1 - s, 1);
        Quadric r;
        r.init(0.8, -0.6, 0, 2, 1);
        q += p;
        q += r;
        quadrics[size_t(i)] = q;
    }
    for (auto _ : state) {
        double sum = 0;
        for (const Quadric& q : quadrics) {
            float x = 0, y = 0, z = 0;
            if (q.optimize(&x, &y, &z))
                sum += q.evaluate(x, y, z);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_QuadricOptimizeEvaluate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
