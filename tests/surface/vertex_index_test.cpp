// The k-d tree of the whole-mesh nearest-vertex searches against the
// exhaustive search written here from the rule (single-precision distance,
// start 1000, strictly nearer wins in index order), on random points and on
// a lattice whose midpoints and cell centres are exact ties of 2, 4 and 8
// vertices, with shuffled indices so that the lowest index lies anywhere.

#include "emeg/dipole_geometry.h"
#include "surface/alignment/vertex_search.h"
#include "surface/mesh/vertex_index.h"
#include "tests/surface/mesh_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <thread>

namespace {

struct Cloud
{
    std::vector<float> x, y, z;
    int size() const { return int(x.size()); }
    void add(float a, float b, float c)
    {
        x.push_back(a);
        y.push_back(b);
        z.push_back(c);
    }
};

// The rule itself: all distances, then the smallest three in (distance, index) order.
struct Exhaustive
{
    std::vector<std::pair<float, int>> order;
    Exhaustive(const Cloud& c, float px, float py, float pz)
    {
        for (int v = 0; v < c.size(); ++v) {
            const float dx = c.x[size_t(v)] - px, dy = c.y[size_t(v)] - py, dz = c.z[size_t(v)] - pz;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d < 1000.0f)  // NaN never counts
                order.push_back({d, v});
        }
        const size_t first = std::min<size_t>(3, order.size());
        std::partial_sort(order.begin(), order.begin() + first, order.end());
    }
    int vertex(size_t k) const { return k < order.size() ? order[k].second : -1; }
    float distance(size_t k) const { return k < order.size() ? order[k].first : 1000.0f; }
};

void expectExhaustive(const Cloud& c, const std::vector<std::array<float, 3>>& queries, const char* what)
{
    const NearestVertexIndex index(c.x.data(), c.y.data(), c.z.data(), c.size());
    const NearestVertexFinder finder(c.x.data(), c.y.data(), c.z.data(), c.size());
    int checked = 0;
    for (const auto& q : queries) {
        const Exhaustive e(c, q[0], q[1], q[2]);
        float d = -1, scanned = -1, found = -1;
        const int v = index.nearest(q[0], q[1], q[2], d);
        const int s = scanNearestVertex(c.x.data(), c.y.data(), c.z.data(), c.size(), q[0], q[1], q[2], scanned);
        const int f = finder.nearest(q[0], q[1], q[2], found);
        const NearestThree three = index.nearestThree(q[0], q[1], q[2]);
        const NearestThree scanThree = scanNearestThreeVertices(c.x.data(), c.y.data(), c.z.data(), c.size(), q[0],
                                                                q[1], q[2]);
        ASSERT_TRUE(std::isfinite(d) && std::isfinite(scanned) && std::isfinite(found));
        const std::string at = std::string(what) + " at (" + std::to_string(q[0]) + ", " + std::to_string(q[1]) +
                               ", " + std::to_string(q[2]) + ")";
        EXPECT_EQ(v, e.vertex(0)) << at;
        EXPECT_EQ(d, e.distance(0)) << at;
        EXPECT_EQ(s, e.vertex(0)) << at;
        EXPECT_EQ(scanned, e.distance(0)) << at;
        EXPECT_EQ(f, e.vertex(0)) << at;
        EXPECT_EQ(found, e.distance(0)) << at;
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(three.vertex[k], e.vertex(k)) << at << " place " << k;
            EXPECT_EQ(three.distance[k], e.distance(k)) << at << " place " << k;
            EXPECT_EQ(scanThree.vertex[k], e.vertex(k)) << at << " place " << k;
        }
        ++checked;
    }
    EXPECT_EQ(checked, int(queries.size()));
}

// An n^3 lattice of unit spacing at `origin`, every point twice (the copies
// are exact ties at distance 0), indices shuffled.
Cloud lattice(int n, float origin, std::mt19937& rng)
{
    std::vector<std::array<float, 3>> points;
    for (int copy = 0; copy < 2; ++copy)
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    points.push_back({origin + float(i), origin + float(j), origin + float(k)});
    std::shuffle(points.begin(), points.end(), rng);
    Cloud c;
    for (const auto& p : points)
        c.add(p[0], p[1], p[2]);
    return c;
}

TEST(NearestVertexIndex, EqualsTheExhaustiveSearchTiesIncluded)
{
    std::mt19937 rng(109);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float origin = 100.0f;
    const int n = 12;
    const Cloud grid = lattice(n, origin, rng);

    // Lattice points (2-way ties), edge midpoints (4), face centres (8), cell
    // centres (16 tied vertices with the copies), and points off the lattice.
    std::vector<std::array<float, 3>> ties, around;
    for (int t = 0; t < 400; ++t) {
        std::array<float, 3> q;
        for (float& c : q)
            c = origin + float(std::uniform_int_distribution<int>(0, n - 2)(rng)) +
                0.5f * float(std::uniform_int_distribution<int>(0, 1)(rng));
        ties.push_back(q);
        around.push_back({origin - 5 + (n + 10) * unit(rng), origin - 5 + (n + 10) * unit(rng),
                          origin - 5 + (n + 10) * unit(rng)});
    }
    // Far outside: nearer than 1000 or not at all.
    around.push_back({origin + 995, origin, origin});
    around.push_back({origin - 1001, origin, origin});
    around.push_back({std::numeric_limits<float>::quiet_NaN(), origin, origin});
    around.push_back({std::numeric_limits<float>::infinity(), origin, origin});
    expectExhaustive(grid, ties, "lattice tie");
    expectExhaustive(grid, around, "lattice");

    // The tie sets are known: a cell centre is as far from its 8 corners (16
    // vertices); the lowest of their indices must win.
    const NearestVertexIndex index(grid.x.data(), grid.y.data(), grid.z.data(), grid.size());
    const float cx = origin + 3.5f, cy = origin + 6.5f, cz = origin + 2.5f;
    int lowest = grid.size();
    for (int v = 0; v < grid.size(); ++v)
        if (std::fabs(grid.x[size_t(v)] - cx) == 0.5f && std::fabs(grid.y[size_t(v)] - cy) == 0.5f &&
            std::fabs(grid.z[size_t(v)] - cz) == 0.5f)
            lowest = std::min(lowest, v);
    float d = 0;
    EXPECT_EQ(index.nearest(cx, cy, cz, d), lowest);
    EXPECT_EQ(d, std::sqrt(0.75f));

    // Random clouds: uniform, on a thin shell (a sphere mesh's layout), flat
    // (one axis without extent), all in one point, with non-finite vertices.
    Cloud uniform, shell, flat, single, broken;
    std::normal_distribution<float> normal(0.0f, 1.0f);
    for (int v = 0; v < 20000; ++v) {
        uniform.add(256 * unit(rng), 256 * unit(rng), 256 * unit(rng));
        float a = normal(rng), b = normal(rng), c = normal(rng);
        const float r = std::sqrt(a * a + b * b + c * c);
        shell.add(128 + 80 * a / r, 128 + 80 * b / r, 128 + 80 * c / r);
        flat.add(50 * unit(rng), 50 * unit(rng), 7.0f);
    }
    for (int v = 0; v < 300; ++v)
        single.add(1.5f, -2.0f, 3.25f);
    for (int v = 0; v < 3000; ++v) {
        const float bad = v % 7 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                     : (v % 11 == 0 ? std::numeric_limits<float>::infinity() : 10 * unit(rng));
        broken.add(10 * unit(rng), bad, 10 * unit(rng));
    }
    std::vector<std::array<float, 3>> queries;
    for (int t = 0; t < 500; ++t)
        queries.push_back({-20 + 300 * unit(rng), -20 + 300 * unit(rng), -20 + 300 * unit(rng)});
    queries.push_back({128, 128, 128});  // the shell's centre: every vertex about as far
    expectExhaustive(uniform, queries, "uniform");
    expectExhaustive(shell, queries, "shell");
    expectExhaustive(flat, queries, "flat");
    expectExhaustive(single, {{1.5f, -2.0f, 3.25f}, {900, 0, 0}, {2000, 0, 0}}, "one point");
    std::vector<std::array<float, 3>> near;
    for (int t = 0; t < 200; ++t)
        near.push_back({12 * unit(rng), 12 * unit(rng), 12 * unit(rng)});
    expectExhaustive(broken, near, "non-finite vertices");
    expectExhaustive(Cloud{}, {{0, 0, 0}}, "no vertices");
}

TEST(NearestVertexIndex, FinderSharedByThreadsAndItsCallers)
{
    std::mt19937 rng(11);
    Cloud c = lattice(20, 0.0f, rng);
    const NearestVertexFinder finder(c.x.data(), c.y.data(), c.z.data(), c.size());
    std::vector<std::array<float, 3>> queries;
    for (int t = 0; t < 800; ++t)
        queries.push_back({0.5f * float(rng() % 40), 0.5f * float(rng() % 40), 0.5f * float(rng() % 40)});
    std::vector<int> got(queries.size(), -2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = size_t(t); i < queries.size(); i += 4) {
                float d = 0;
                got[i] = finder.nearest(queries[i][0], queries[i][1], queries[i][2], d);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < queries.size(); ++i)
        EXPECT_EQ(got[i], Exhaustive(c, queries[i][0], queries[i][1], queries[i][2]).vertex(0)) << i;

    // The sphere mapping's whole-mesh search and the dipoles' vertices.
    std::vector<std::array<float, 3>> vertices;
    for (int v = 0; v < c.size(); ++v)
        vertices.push_back({c.x[size_t(v)], c.y[size_t(v)], c.z[size_t(v)]});
    SurfaceMesh mesh = meshFrom(vertices, {});
    const VertexSearch search(mesh);
    for (size_t i = 0; i < 300; ++i)
        EXPECT_EQ(search.nearest(queries[i][0], queries[i][1], queries[i][2]),
                  Exhaustive(c, queries[i][0], queries[i][1], queries[i][2]).vertex(0));
    mesh.linkedMeshOn = true;
    mesh.linkedX = c.x, mesh.linkedY = c.y, mesh.linkedZ = c.z;
    std::vector<DipoleRecord> dipoles(300);
    for (size_t i = 0; i < dipoles.size(); ++i)
        dipoles[i].position = C3dVector(queries[i][0], queries[i][1], queries[i][2]);
    attachDipolesToMesh(dipoles, mesh);
    for (size_t i = 0; i < dipoles.size(); ++i)
        EXPECT_EQ(dipoles[i].nearestVertex, Exhaustive(c, queries[i][0], queries[i][1], queries[i][2]).vertex(0));
}

}  // namespace
