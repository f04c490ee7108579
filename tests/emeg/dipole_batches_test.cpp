// The sphere and cylinder batches of the point objects.

#include "emeg/dipole_batches.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reads three floats from v on, so the pointer must be at the start of a packed vector.
float length(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Level 2 splits each of an icosahedron's 20 faces into 16, which gives 320 triangles and 162
// shared vertices. The batch repeats the shared ones, three per triangle, hence 960.
TEST(DipoleBatches, SphereOfLevelTwoScaledByTheRadius)
{
    const DipoleSphere sphere(2);
    EXPECT_EQ(sphere.vertexCount(), 162);
    EXPECT_EQ(sphere.triangleCount(), 320);
    const TriangleBatch ball = sphere.scaled(2.5f);
    ASSERT_EQ(ball.vertexCount(), 960);
    for (int v = 0; v < ball.vertexCount(); ++v) {
        const float* n = &ball.normals[size_t(3 * v)];
        const float* p = &ball.positions[size_t(3 * v)];
        ASSERT_NEAR(length(n), 1.f, 1e-5f);
        // On a sphere around the origin the position is the radius times the unit normal; the
        // scaling must leave the normals at length 1.
        for (int k = 0; k < 3; ++k)
            ASSERT_FLOAT_EQ(p[k], 2.5f * n[k]);
    }
}

TEST(DipoleBatches, CylinderStripsCloseAndTheTopIsCapped)
{
    const int slices = 20, stacks = 10;
    const double r0 = 1.0, r1 = 0.5, h = 6.0;
    const CylinderBatch c = dipoleCylinder(r0, r1, h, slices, stacks, true);
    ASSERT_EQ(c.quadStrips.size(), size_t(stacks));
    // The side leans inwards by 0.5 over a height of 6, so the normals tilt upwards by 0.5 / 6,
    // about 0.083, for each unit sideways. A straight cylinder would have 0.
    const float nz = float((r0 - r1) / h);
    for (int i = 0; i < stacks; ++i) {
        SCOPED_TRACE(i);
        const TriangleBatch& s = c.quadStrips[size_t(i)];
        // The first pair of vertices is repeated at the end of the strip, hence slices + 1 pairs.
        ASSERT_EQ(s.vertexCount(), 2 * (slices + 1));
        // Lower and upper edge of the stack.
        EXPECT_NEAR(s.positions[2], h * i / stacks, 1e-5);
        EXPECT_NEAR(s.positions[5], h * (i + 1) / stacks, 1e-5);
        EXPECT_NEAR(s.positions[1], r0 + (r1 - r0) * i / stacks, 1e-5);   // angle 0: (0, r, z)
        // The strip ends exactly where it starts.
        const size_t last = size_t(3 * (2 * slices));
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(s.positions[last + size_t(k)], s.positions[size_t(k)]);
        for (int v = 0; v < s.vertexCount(); ++v) {
            const float* n = &s.normals[size_t(3 * v)];
            ASSERT_NEAR(length(n), 1.f, 1e-5f);
            ASSERT_NEAR(n[2] / std::hypot(n[0], n[1]), nz, 1e-5f);
        }
    }
    ASSERT_EQ(c.cap.vertexCount(), 3 * slices);
    for (int v = 0; v < c.cap.vertexCount(); ++v) {
        EXPECT_EQ(c.cap.normals[size_t(3 * v + 2)], 1.f);
        EXPECT_FLOAT_EQ(c.cap.positions[size_t(3 * v + 2)], float(h));
    }
    // The last cap triangle closes at angle 0; its third corner is the axis.
    const size_t t = size_t(3 * 3 * (slices - 1));
    EXPECT_EQ(c.cap.positions[t + 3], 0.f);
    EXPECT_FLOAT_EQ(c.cap.positions[t + 4], float(r1));
    EXPECT_EQ(c.cap.positions[t + 6], 0.f);
    EXPECT_EQ(c.cap.positions[t + 7], 0.f);

    EXPECT_TRUE(dipoleCylinder(r0, r1, h, slices, stacks, false).cap.positions.empty());
    // A height of zero gives no strips at all; the slope of the side, which divides by the height,
    // would have no value.
    EXPECT_TRUE(dipoleCylinder(r0, r1, 0.0, slices, stacks, true).quadStrips.empty());
}

}  // namespace
