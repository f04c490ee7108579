/*
 * Fixes the vector type's arithmetic and its less expected rules: a default of ones, a cross
 * product behind the * between two vectors, zero input left as it is, and GenerateUp changing the
 * vector it is called on.
 */
#include "foundation/3dmath/c3d_vector.h"

#include "foundation/recording_feedback.h"

#include <gtest/gtest.h>

namespace {

// The tolerance is relative, a few float steps, so an expected 0 leaves almost no room; results
// with rounding near zero need EXPECT_NEAR.
void expectVector(const C3dVector& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

}  // namespace

TEST(C3dVector, DefaultIsOnesNotZero)
{
    // Code that sums into a vector must set it to zero first.
    expectVector(C3dVector(), 1, 1, 1);
}

TEST(C3dVector, ArithmeticAndCrossProductFollowRightHandRule)
{
    const C3dVector a(1, 0, 0), b(0, 1, 0);
    expectVector(a * b, 0, 0, 1);
    expectVector(b * a, 0, 0, -1);
    C3dVector c(a);
    // Needs the old components throughout: z = 1 * 1 - 0 * 0 = 1, but would be 0 if x had already
    // been overwritten.
    c *= b;  // cross in place
    expectVector(c, 0, 0, 1);
    expectVector(C3dVector(1, 2, 3) + C3dVector(4, 5, 6), 5, 7, 9);
    expectVector(C3dVector(1, 2, 3) - C3dVector(4, 5, 6), -3, -3, -3);
    expectVector(-C3dVector(1, -2, 3), -1, 2, -3);
    expectVector(C3dVector(1, 2, 3) * 2.0f, 2, 4, 6);
    EXPECT_FLOAT_EQ(C3dVector(1, 2, 3).Dot(C3dVector(4, -5, 6)), 12.0f);
    EXPECT_FLOAT_EQ(C3dVector(2, 3, 6).Mag(), 7.0f);
}

TEST(C3dVector, DivisionByZeroAndNormalizingZeroLeaveVectorUnchanged)
{
    C3dVector v(3, -4, 5);
    // Division by zero gives no infinities, and the caller must test the divisor to notice.
    v /= 0.0f;
    expectVector(v, 3, -4, 5);
    v /= 2.0f;
    expectVector(v, 1.5f, -2, 2.5f);

    C3dVector zero(0, 0, 0);
    EXPECT_TRUE(zero.IsNull());
    EXPECT_FALSE(zero.Normalize());
    expectVector(zero, 0, 0, 0);

    C3dVector w(0, 3, 4);
    EXPECT_TRUE(w.Normalize());
    expectVector(w, 0, 0.6f, 0.8f);
    EXPECT_FALSE(w.IsNull());
}

TEST(C3dVector, CoincidentComparesDirectionsExactly)
{
    EXPECT_TRUE(C3dVector(0, 5, 0).Coincident(C3dVector(0, 1, 0)));
    EXPECT_FALSE(C3dVector(0, 5, 0).Coincident(C3dVector(0, -1, 0)));
    // Two zero vectors count as coincident although neither has a direction.
    EXPECT_TRUE(C3dVector(0, 0, 0).Coincident(C3dVector(0, 0, 0)));
}

TEST(C3dVector, GenerateUpOnVerticalGivesXAndNormalizesInPlace)
{
    // A vertical vector has no sideways part to build an up vector from, so the x axis stands in.
    C3dVector v(0, 5, 0);
    expectVector(v.GenerateUp(), 1, 0, 0);
    expectVector(v, 0, 1, 0);
    C3dVector down(0, -2, 0);
    expectVector(down.GenerateUp(), 1, 0, 0);
}

TEST(C3dVector, GenerateUpRemovesComponentAlongDirection)
{
    C3dVector d(1, 1, 0);
    const C3dVector up = d.GenerateUp();
    // GenerateUp has normalised d by now, so this is the dot product with the unit direction.
    EXPECT_NEAR(up.Dot(d), 0.0f, 1e-6f);
    // (d x y) x d for d = (1, 1, 0)/sqrt(2): (-0.5, 0.5, 0), not normalised again
    EXPECT_NEAR(up.x, -0.5f, 1e-6f);
    EXPECT_NEAR(up.y, 0.5f, 1e-6f);
    EXPECT_NEAR(up.z, 0.0f, 1e-6f);
}

TEST(C3dVector, LogWritesBlankCaptionAndFormattedComponents)
{
    RecordingFeedback rec;
    C3dVector(1.5f, -2.25f, 1000.0f).log(QStringLiteral("Shift"), false);
    ASSERT_EQ(rec.logLines.size(), 3);
    EXPECT_EQ(rec.logLines[0], QStringLiteral(" "));
    EXPECT_EQ(rec.logLines[1], QStringLiteral("// Shift"));
    EXPECT_EQ(rec.logLines[2], QStringLiteral("//     1.5000    -2.2500  1000.0000"));

    // Without clearing, the three earlier lines would be counted again; the true flag gives one
    // line per component, 2 + 3 = 5.
    rec.clear();
    C3dVector(1, 2, 3).log(QStringLiteral("V"), true);
    ASSERT_EQ(rec.logLines.size(), 5);
    EXPECT_EQ(rec.logLines[2], QStringLiteral("//     1.0000"));
    EXPECT_EQ(rec.logLines[4], QStringLiteral("//     3.0000"));
}
