/*
 * Verifies the subdivided icosahedron as a closed triangle mesh: counts, unit radius, winding, the
 * edge table and the neighbour look-up. The parameterised test rebuilds the connectivity from the
 * triangle list alone and then holds the sphere's own tables against it. Further tests fix the
 * numbering of the midpoints, the clamping of the pass count and the answers to bad look-ups. The
 * last one lets scipy find the triangles again from nothing but the vertex positions.
 */
#include "foundation/3dmath/icosahedron.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

using Point = std::array<double, 3>;

Point vertexOf(const icosahedron& s, int v)
{
    // Coordinates lie in one flat array, three floats to a vertex, so vertex v starts at 3 * v.
    const float* p = &s.vertexCoords()[3 * size_t(v)];
    return {p[0], p[1], p[2]};
}

// Puts a in the upper and b in the lower 32 bits, so the two directions of an edge get different
// keys. The step through uint32 keeps a negative b from spreading its sign into the upper half.
std::uint64_t edgeKey(int a, int b)
{
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// The parameter is the number of subdivision passes.
class IcosahedronLevel : public testing::TestWithParam<int>
{
};

}  // namespace

// The closed-mesh invariants at every level, including the largest sphere.
TEST_P(IcosahedronLevel, IsClosedConsistentlyOrientedUnitSphere)
{
    const int level = GetParam();
    icosahedron s;
    ASSERT_TRUE(s.create_icosahedron(level));
    // Each pass splits a triangle into four: 80 triangles after one pass, 327680 after seven.
    const int t = 20 << (2 * level);
    ASSERT_EQ(s.triangleCount(), t);
    // Three sides per triangle, each shared by two, give 3t / 2 edges, and Euler's formula then
    // gives t / 2 + 2 vertices. For t = 80 that is 120 edges and 42 vertices.
    ASSERT_EQ(s.vertexCount(), t / 2 + 2);
    ASSERT_EQ(s.edgeCount(), 3 * t / 2);
    EXPECT_EQ(s.vertexCount() - s.edgeCount() + s.triangleCount(), 2);  // Euler characteristic of a sphere

    for (int v = 0; v < s.vertexCount(); ++v) {
        const Point p = vertexOf(s, v);
        ASSERT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0, 2e-7) << v;
    }

    // Each directed edge once (consistent winding), so each undirected edge twice.
    std::unordered_map<std::uint64_t, int> directed;
    // The deepest level stores 983040 directed edges, so the room is set aside at once rather than
    // by repeated rehashing.
    directed.reserve(size_t(3 * t));
    const std::vector<int>& tri = s.triangles();
    for (int i = 0; i < t; ++i) {
        const int* c = &tri[3 * size_t(i)];
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(c[k] >= 0 && c[k] < s.vertexCount());
            // emplace refuses a key that is already there, which means that two triangles run
            // along the same edge in the same direction. The stored triangle index is used again
            // for the edge table below.
            ASSERT_TRUE(directed.emplace(edgeKey(c[k], c[(k + 1) % 3]), i).second) << "triangle " << i;
        }
        // Clockwise seen from outside: the normal (b - a) x (c - a) points inwards.
        const Point a = vertexOf(s, c[0]), b = vertexOf(s, c[1]), cc = vertexOf(s, c[2]);
        const Point u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w = {cc[0] - a[0], cc[1] - a[1], cc[2] - a[2]};
        const Point n = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        // The sum of the corners points outwards from the origin, so a negative dot product means
        // an inward normal.
        ASSERT_LT(n[0] * (a[0] + b[0] + cc[0]) + n[1] * (a[1] + b[1] + cc[1]) + n[2] * (a[2] + b[2] + cc[2]), 0.0)
            << "triangle " << i;
    }
    // Exchanging the two halves of the key gives the same edge in the opposite direction, which
    // must exist or the surface has a hole.
    for (const auto& [key, owner] : directed)
        ASSERT_EQ(directed.count((key << 32) | (key >> 32)), 1u) << "open edge at triangle " << owner;

    // The edge table agrees with the triangles, and the neighbour look-up works both ways.
    const std::vector<int>& e = s.edges();
    const std::vector<int>& te = s.triangleEdges();
    for (int i = 0; i < s.edgeCount(); ++i) {
        // An edge record is four integers: the two triangles that share the edge, then its two end
        // vertices.
        const int t0 = e[4 * size_t(i)], t1 = e[4 * size_t(i) + 1], a = e[4 * size_t(i) + 2], b = e[4 * size_t(i) + 3];
        ASSERT_TRUE(t0 >= 0 && t1 >= 0 && t0 != t1) << "edge " << i;
        // Comparing sums leaves open which of the two triangles runs from a to b, as the record
        // does not fix that.
        ASSERT_EQ(directed.at(edgeKey(a, b)) + directed.at(edgeKey(b, a)), t0 + t1) << "edge " << i;
        ASSERT_EQ(s.GetEdgeNeighborTriangle2(t0, a, b), t1);
        ASSERT_EQ(s.GetEdgeNeighborTriangle2(t1, b, a), t0);
    }
    for (int i = 0; i < t; ++i) {
        const int* c = &tri[3 * size_t(i)];
        for (int k = 0; k < 3; ++k) {
            // Entry 3i + k of the triangle edges belongs to the side from corner k to the next
            // corner, wrapping from 2 back to 0. The record may name its ends in either order.
            const int* rec = &e[4 * size_t(te[3 * size_t(i) + size_t(k)])];
            const int p = c[k], q = c[(k + 1) % 3];
            ASSERT_TRUE((rec[2] == p && rec[3] == q) || (rec[2] == q && rec[3] == p)) << "triangle " << i;
        }
    }

    // The starting vertices keep their coordinates exactly.
    const float X = 0.525731112119133606f, Z = 0.850650808352039932f;
    // X and Z are floats like the stored coordinates, so the comparison can be exact. It would
    // show a starting vertex that had moved by even one rounding step.
    const float start[12][3] = {{-X, 0, Z}, {X, 0, Z},  {-X, 0, -Z}, {X, 0, -Z}, {0, Z, X},  {0, Z, -X},
                                {0, -Z, X}, {0, -Z, -X}, {Z, X, 0},   {-Z, X, 0}, {Z, -X, 0}, {-Z, -X, 0}};
    for (int v = 0; v < 12; ++v)
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(s.vertexCoords()[3 * size_t(v) + size_t(i)], start[v][i]) << "vertex " << v;
}

// The upper end of Range is left out, so this runs levels 1 to 7.
INSTANTIATE_TEST_SUITE_P(AllLevels, IcosahedronLevel, testing::Range(1, 8),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Passes" + std::to_string(info.param);
                         });

TEST(Icosahedron, OnePassNumbersMidpointsFromTheFirstTriangle)
{
    icosahedron s;
    ASSERT_TRUE(s.create_icosahedron(1));
    const std::vector<int>& t = s.triangles();
    // The first triangle has corners 0, 4 and 1. Its sides get midpoints 12 (0-4), 13 (4-1) and 14
    // (1-0), and the four children are the three corner triangles followed by the middle one.
    EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 12),
              (std::vector<int>{0, 12, 14, 4, 13, 12, 1, 14, 13, 12, 13, 14}));
    // Vertex 12 is the normalised midpoint of vertices 0 and 4.
    const Point a = vertexOf(s, 0), b = vertexOf(s, 4), m = vertexOf(s, 12);
    // The length of a + b is enough, as the factor one half of the midpoint cancels when it is
    // normalised.
    const double len = std::sqrt((a[0] + b[0]) * (a[0] + b[0]) + (a[1] + b[1]) * (a[1] + b[1]) +
                                 (a[2] + b[2]) * (a[2] + b[2]));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(m[size_t(i)], (a[size_t(i)] + b[size_t(i)]) / len, 1e-7);
}

TEST(Icosahedron, PassesOutsideTheRangeAreClamped)
{
    icosahedron s;
    // Requests below 1 give one pass, 20 * 4 = 80 triangles; 12 is cut to seven passes.
    ASSERT_TRUE(s.create_icosahedron(0));
    EXPECT_EQ(s.triangleCount(), 80);
    ASSERT_TRUE(s.create_icosahedron(-3));
    EXPECT_EQ(s.triangleCount(), 80);
    ASSERT_TRUE(s.create_icosahedron(12));
    EXPECT_EQ(s.triangleCount(), 327680);
    EXPECT_EQ(s.vertexCount(), 163842);
}

TEST(Icosahedron, NeighbourLookUpOfAMissingEdgeGivesMinusOne)
{
    icosahedron s;
    EXPECT_EQ(s.GetEdgeNeighborTriangle2(0, 0, 1), -1);  // nothing built yet
    ASSERT_TRUE(s.create_icosahedron(2));
    // Vertices 0 and 5 are both starting vertices, and subdivision puts new vertices between
    // those, so no edge joins them directly.
    EXPECT_EQ(s.GetEdgeNeighborTriangle2(0, 0, 5), -1);
    // The triangle index is one past the last, and this too has to give -1.
    EXPECT_EQ(s.GetEdgeNeighborTriangle2(s.triangleCount(), 0, 12), -1);
}

TEST(Icosahedron, ZeroVectorIsReportedAndReplaced)
{
    // Set up before normalize is called, so that the warning ends up in rec.messages.
    RecordingFeedback rec;
    float v[3] = {0, 0, 0};
    icosahedron::normalize(v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 0.0f);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("Warning: normalization - zero length vector"));
    float c[3];
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    icosahedron::crossprod(x, y, c);
    EXPECT_EQ(c[2], 1.0f);
}

// scipy's convex hull of the vertices has exactly the sphere's triangles.
TEST(Icosahedron, ConvexHullOfVerticesMatchesTheTriangles)
{
    icosahedron s;
    ASSERT_TRUE(s.create_icosahedron(3));
    QStringList args;
    // Nine significant digits bring a float back unchanged.
    for (float f : s.vertexCoords())
        args << QString::number(f, 'g', 9);
    const std::vector<double> ref = referenceNumbers(QStringLiteral("import numpy as np, sys\n"
                                                                    "from scipy.spatial import ConvexHull\n"
                                                                    "p = np.array([float(t) for t in sys.argv[1:]]).reshape(-1, 3)\n"
                                                                    "h = ConvexHull(p)\n"
                                                                    "print(len(h.simplices), len(h.vertices))\n"
                                                                    "for f in h.simplices: print(*sorted(f))\n"),
                                                     args);
    ASSERT_GE(ref.size(), 2u);
    ASSERT_EQ(int(ref[0]), s.triangleCount());
    EXPECT_EQ(int(ref[1]), s.vertexCount());  // every vertex is on the hull
    std::unordered_map<std::uint64_t, int> faces;
    // Sorting makes the key independent of winding and starting corner, as the script sorts its
    // faces too. Twenty bits per index are ample for the 642 vertices of level 3.
    auto key = [](std::array<int, 3> f) {
        std::sort(f.begin(), f.end());
        return (std::uint64_t(f[0]) << 40) | (std::uint64_t(f[1]) << 20) | std::uint64_t(f[2]);
    };
    for (int i = 0; i < s.triangleCount(); ++i) {
        const int* c = &s.triangles()[3 * size_t(i)];
        faces[key({c[0], c[1], c[2]})] = i;
    }
    // Two counts and then three indices per face: 2 + 3 * 1280 = 3842 numbers.
    ASSERT_EQ(ref.size(), size_t(2 + 3 * s.triangleCount()));
    for (size_t i = 2; i + 2 < ref.size(); i += 3)
        EXPECT_EQ(faces.count(key({int(ref[i]), int(ref[i + 1]), int(ref[i + 2])})), 1u);
}
