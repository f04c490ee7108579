/*
 * Checks the 4x4 matrix type by hand-computed cases and by numbers that Python computes with scipy
 * and numpy. The two rotation helpers build the same three angles in opposite factor orders, and
 * every decomposition test depends on pairing a matrix with the decomposition of its own order.
 * The scipy comparison sends the whole angle table in one run and reads the answer back in blocks
 * of 24 numbers, so the table's order, the script's print order and the offsets in the test must
 * change together. Decomposed angles are judged mainly by rebuilding the matrix, because different
 * triples can describe the same rotation.
 */
#include "foundation/3dmath/c3d_matrix.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Degrees about each axis; the order of the turns is not stored here but chosen by the helper that
// receives the triple.
struct Angles
{
    float x, y, z;
};

// Generic angles (including 270, -180 and negative values) and both poles of
// each decomposition order; the poles also carry non-zero x and z.
const std::vector<Angles> kAngleTable = {
    {30, 40, 50},   {-73.5f, 12.25f, 161}, {10, -35, -120}, {170, 80, -5},  {-45, -60, 135},
    {270, 20, 0},   {-180, 30, 60},        {90, 45, 180},   {20, 90, 35},   {20, -90, 35},
    {0, 90, 0},     {0, -90, 0},           {-130, 90, 75},  {65, -90, -140}};

// A single call with three angles yields the product Rx Ry Rz, so a column vector is turned about
// z first.
C3dMatrix rotationXYZ(const Angles& a)
{
    C3dMatrix m;
    m.Rotate(a.x, a.y, a.z);
    return m;
}

// Rz Ry Rx as three single-axis calls.
C3dMatrix rotationZYX(const Angles& a)
{
    // Each call multiplies on the right, so the first call, z, ends up as the leftmost factor and
    // x acts first on a vector.
    C3dMatrix m;
    m.Rotate(0, 0, a.z);
    m.Rotate(0, a.y, 0);
    m.Rotate(a.x, 0, 0);
    return m;
}

// Takes in all 16 elements, so a stray translation or a damaged last row counts as much as a wrong
// rotation element.
double maxDifference(const C3dMatrix& a, const C3dMatrix& b)
{
    double d = 0;
    for (size_t i = 0; i < 16; ++i)
        d = std::max(d, std::fabs(double(a.m[i]) - double(b.m[i])));
    return d;
}

// scipy's intrinsic "XYZ" is Rx Ry Rz and intrinsic "ZYX" is Rz Ry Rx, the two
// orders of the matrix type. Per triple: 9 elements XYZ, 9 elements ZYX,
// as_euler XYZ (x, y, z), as_euler ZYX (z, y, x).
std::vector<double> scipyReference()
{
    QString script = QStringLiteral(
        "import warnings\nwarnings.filterwarnings('ignore')\n"
        "from scipy.spatial.transform import Rotation as R\n"
        "import sys\nv = [float(t) for t in sys.argv[1:]]\n"
        "for i in range(0, len(v), 3):\n"
        "    x, y, z = v[i:i+3]\n"
        "    a = R.from_euler('XYZ', [x, y, z], degrees=True)\n"
        "    b = R.from_euler('ZYX', [z, y, x], degrees=True)\n"
        "    print(*a.as_matrix().ravel(), *b.as_matrix().ravel(), *a.as_euler('XYZ', degrees=True),"
        " *b.as_euler('ZYX', degrees=True))\n");
    QStringList args;
    // Nine significant digits reproduce any float exactly, so scipy starts from the same angles as
    // the matrix.
    for (const Angles& a : kAngleTable)
        args << QString::number(a.x, 'g', 9) << QString::number(a.y, 'g', 9) << QString::number(a.z, 'g', 9);
    return referenceNumbers(script, args);
}

// Angle difference in degrees modulo a full turn (-180 and 180 are the same angle).
double angleDifference(double a, double b)
{
    // 179.999 and -179.999 differ by 359.998, which becomes 0.002; fmod first brings differences
    // above a full turn into range.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

bool atPole(const Angles& a)
{
    // An exact comparison works because 90 is a float without rounding. The angle y decides alone,
    // being the middle factor in both orders.
    return std::fabs(a.y) == 90.0f;
}

}  // namespace

TEST(C3dMatrix, DefaultIsIdentity)
{
    C3dMatrix m;
    EXPECT_TRUE(m.isIdentity());
    // This change is far below the 1e-6 that operator== lets pass, so isIdentity must be stricter
    // than comparing with an identity matrix.
    m(2, 3) = 1e-9f;
    EXPECT_FALSE(m.isIdentity());
}

TEST(C3dMatrix, QuarterTurnsAreExact)
{
    const C3dMatrix r = rotationXYZ({90, 0, 0});
    const C3dMatrix expected(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(r.m, expected.m);  // bitwise, no rounding residue
    EXPECT_EQ(rotationXYZ({270, 0, 0}).m, rotationXYZ({-90, 0, 0}).m);
    EXPECT_EQ(rotationXYZ({0, 180, 0}).m, C3dMatrix(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1).m);
    // -180 is not special: its sine comes from the rounded degree constant
    const C3dMatrix minus180 = rotationXYZ({-180, 0, 0});
    // Element (2, 1) holds sin x. The two bounds below reject float-sized noise near 1e-7 as well
    // as a residue that has become exactly zero.
    EXPECT_NE(minus180(2, 1), 0.0f);
    EXPECT_LT(std::fabs(minus180(2, 1)), 1e-11f);
    EXPECT_GT(std::fabs(minus180(2, 1)), 1e-13f);
}

TEST(C3dMatrix, ComposingMultipliesOnTheRight)
{
    C3dMatrix m;
    m.Translate(1, 2, 3);
    m.Rotate(0, 0, 90);
    const C3dVector p = m * C3dVector(1, 0, 0);  // rotated to (0, 1, 0), then translated
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 3);
    EXPECT_FLOAT_EQ(p.z, 3);

    C3dMatrix s;
    s.Scale(2, 3, 4);
    s.Translate(1, 1, 1);
    // The translation stands right of the scale, so it is scaled too: the origin moves to (1, 1,
    // 1) and then to (2, 3, 4).
    const C3dVector q = s * C3dVector(0, 0, 0);
    EXPECT_FLOAT_EQ(q.x, 2);
    EXPECT_FLOAT_EQ(q.y, 3);
    EXPECT_FLOAT_EQ(q.z, 4);

    C3dMatrix a = rotationXYZ({10, 20, 30});
    // Rz is the last factor, so another z turn on the right simply adds up, 30 + 5 = 35. An extra
    // x or y turn would not add to its angle this way.
    a *= rotationXYZ({0, 0, 5});
    EXPECT_TRUE(a == rotationXYZ({10, 20, 35}));
    EXPECT_TRUE(rotationXYZ({10, 20, 30}) * rotationXYZ({0, 0, 5}) == rotationXYZ({10, 20, 35}));
}

TEST(C3dMatrix, EqualityToleranceIsOneMillionthPerElement)
{
    C3dMatrix a = rotationXYZ({30, 40, 50}), b = a;
    // The element is about -0.383, where neighbouring floats lie 3e-8 apart, so the added 5e-7
    // survives rounding and really tests the tolerance.
    b(1, 2) += 5e-7f;
    EXPECT_TRUE(a == b);
    b = a;
    b(3, 0) = 2e-6f;  // row 3 counts too
    EXPECT_FALSE(a == b);
}

TEST(C3dMatrix, TransposeAndSum)
{
    // Arguments fill the matrix row by row, so element (r, c) starts as 4r + c; after transposing,
    // (0, 1) holds the former (1, 0), which is 4.
    C3dMatrix m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    m.Transpose();
    EXPECT_EQ(m(0, 1), 4.0f);
    EXPECT_EQ(m(3, 0), 3.0f);
    EXPECT_EQ(m(2, 2), 10.0f);
    const C3dMatrix s = m + C3dMatrix();
    EXPECT_EQ(s(0, 0), 1.0f);
    EXPECT_EQ(s(1, 1), 6.0f);
    EXPECT_EQ(s(0, 1), 4.0f);
}

TEST(C3dMatrix, MirroringIsDetectedAndRotationsAreNot)
{
    C3dMatrix mirror;
    mirror.Scale(-1, 1, 1);
    EXPECT_TRUE(mirror.checkCoordinateSystemFlip());
    for (const Angles& a : kAngleTable) {
        EXPECT_FALSE(rotationXYZ(a).checkCoordinateSystemFlip());
        C3dMatrix m = rotationZYX(a);
        // A negative factor on one axis reverses handedness whatever its size; -2 shows that the
        // check is not tied to unit scale.
        m.Scale(1, 1, -2);
        EXPECT_TRUE(m.checkCoordinateSystemFlip());
    }
}

TEST(C3dMatrix, RotationsAndDecompositionsMatchScipy)
{
    const std::vector<double> ref = scipyReference();
    // Must stop the test on a mismatch, since the loop reads up to offset 24 * i + 23 through a
    // raw pointer.
    ASSERT_EQ(ref.size(), kAngleTable.size() * 24);
    for (size_t i = 0; i < kAngleTable.size(); ++i) {
        const Angles& a = kAngleTable[i];
        SCOPED_TRACE(testing::Message() << "angles " << a.x << " " << a.y << " " << a.z);
        // Offsets in a block: 0-8 the XYZ matrix by rows, 9-17 the ZYX matrix, 18-20 the angles x,
        // y, z, and 21-23 the angles z, y, x.
        const double* r = &ref[24 * i];
        const C3dMatrix xyz = rotationXYZ(a), zyx = rotationZYX(a);
        for (int e = 0; e < 9; ++e) {
            // single-precision sines and products: a few float epsilons
            EXPECT_NEAR(xyz(e / 3, e % 3), r[e], 1e-6);
            EXPECT_NEAR(zyx(e / 3, e % 3), r[9 + e], 1e-6);
        }
        float x, y, z;
        xyz.decomposeRotationXYZ(x, y, z);
        // The angles must rebuild the matrix; float arcsines near the poles cost up to ~1e-5.
        EXPECT_LT(maxDifference(rotationXYZ({x, y, z}), xyz), 2e-5);
        // At a pole x and z turn about the same line and their split is a convention, so scipy's x
        // and z are not compared there.
        if (atPole(a)) {
            EXPECT_EQ(x, 0.0f);  // only z - x is fixed at y = +-90; x is set to 0
            EXPECT_EQ(y, a.y);
        } else {
            // The table holds 270 and -180, which may come back as -90 and 180, hence the
            // comparison modulo a full turn.
            EXPECT_LT(angleDifference(x, r[18]), 2e-3);
            EXPECT_LT(angleDifference(y, r[19]), 2e-3);
            EXPECT_LT(angleDifference(z, r[20]), 2e-3);
        }
        zyx.decomposeRotationZYX(x, y, z);
        EXPECT_LT(maxDifference(rotationZYX({x, y, z}), zyx), 2e-5);
        if (atPole(a)) {
            EXPECT_EQ(x, 0.0f);  // only x + z (lower) or z - x (upper) is fixed
            EXPECT_EQ(y, a.y);
        } else {
            // The method fills x, y, z, while scipy lists this order as z, y, x, so the indices
            // run the other way.
            EXPECT_LT(angleDifference(z, r[21]), 2e-3);
            EXPECT_LT(angleDifference(y, r[22]), 2e-3);
            EXPECT_LT(angleDifference(x, r[23]), 2e-3);
        }
    }
}

TEST(C3dMatrix, DecompositionReturnsExactAnglesForQuarterTurns)
{
    float x, y, z;
    rotationXYZ({30, 40, 50}).decomposeRotationXYZ(x, y, z);
    EXPECT_NEAR(x, 30, 1e-4);
    EXPECT_NEAR(y, 40, 1e-4);
    EXPECT_NEAR(z, 50, 1e-4);
    rotationXYZ({0, 90, 0}).decomposeRotationXYZ(x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 90.0f);
    EXPECT_EQ(z, 0.0f);
    rotationZYX({30, 40, 50}).decomposeRotationZYX(x, y, z);
    EXPECT_NEAR(x, 30, 1e-4);
    EXPECT_NEAR(y, 40, 1e-4);
    EXPECT_NEAR(z, 50, 1e-4);
    // A half turn about y: the estimate (180, 0, 180) rebuilds it too, but the
    // search prefers the triple with the smaller sum of magnitudes.
    const C3dMatrix halfTurn = rotationZYX({0, 180, 0});
    // The magnitudes sum to 180 for (0, 180, 0) against 360 for the estimate. An arcsine cannot
    // give 180 for y, so this answer depends on the search.
    halfTurn.decomposeRotationZYX(x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 180.0f);
    EXPECT_EQ(z, 0.0f);
    // With a translation no candidate matches, so the estimate stays.
    C3dMatrix moved = halfTurn;
    // Even an offset this small changes the answer, so a caller who wants the preferred angles
    // must pass a pure rotation.
    moved(0, 3) = 1e-6f;
    moved.decomposeRotationZYX(x, y, z);
    // The sign is left open because 180 and -180 are the same half turn.
    EXPECT_EQ(std::fabs(x), 180.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(std::fabs(z), 180.0f);
}

TEST(C3dMatrix, RigidInverseMatchesNumpy)
{
    C3dMatrix rigid;
    rigid.Translate(12.5f, -3.0f, 7.25f);
    rigid.Rotate(17, -33, 71);
    C3dMatrix scaled = rigid;
    // Scaling on the right stretches the columns to lengths 2, 0.5 and 3.25; unequal factors
    // reveal an inverse that mixes up axes.
    scaled.Scale(2.0f, 0.5f, 3.25f);

    QStringList args;
    // The rigid matrix goes first, so its inverse fills ref[0] to ref[15] and the scaled one
    // starts at ref[16].
    for (const C3dMatrix* m : {&rigid, &scaled})
        for (float v : m->m)
            args << QString::number(v, 'g', 9);
    const std::vector<double> ref =
        referenceNumbers(QStringLiteral("import numpy as np, sys\n"
                                        "v = np.array([float(t) for t in sys.argv[1:]]).reshape(2, 4, 4)\n"
                                        "print(*np.linalg.inv(v[0]).ravel(), *np.linalg.inv(v[1]).ravel())\n"),
                         args);
    ASSERT_EQ(ref.size(), 32u);

    // The inversions work in place, so copies are inverted and the original stays available for
    // the product check.
    C3dMatrix inv = rigid;
    inv.invertRotationTranslationMatrix();
    C3dMatrix invScaled = scaled;
    invScaled.invertRotationTranslationScaleMatrix();
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(inv.m[i], ref[i], 1e-5) << i;  // translations up to ~15: a few float ulps
        EXPECT_NEAR(invScaled.m[i], ref[16 + i], 1e-5) << i;
    }
    EXPECT_TRUE(inv * rigid == C3dMatrix());
}

TEST(C3dMatrix, ScaleRotationTranslationDecompositionRecoversItsParts)
{
    C3dMatrix m;
    m.Translate(4, -5, 6);
    // Three separate calls give Rz Ry Rx, the order whose angles the decompositions return; one
    // call with all three would build another matrix.
    m.Rotate(0, 0, 25);
    m.Rotate(0, -40, 0);
    m.Rotate(65, 0, 0);
    // Copied before the scale is applied, because the second decomposition is given no scale to
    // remove.
    C3dMatrix rigid = m;
    m.Scale(1.5f, 0.75f, 2.0f);

    float sx, sy, sz, rx, ry, rz, tx, ty, tz;
    m.decomposeScaleRotationTranslation(sx, sy, sz, rx, ry, rz, tx, ty, tz);
    EXPECT_NEAR(sx, 1.5f, 1e-5);
    EXPECT_NEAR(sy, 0.75f, 1e-5);
    EXPECT_NEAR(sz, 2.0f, 1e-5);
    EXPECT_NEAR(rx, 65, 1e-3);
    EXPECT_NEAR(ry, -40, 1e-3);
    EXPECT_NEAR(rz, 25, 1e-3);
    // Rotating and scaling on the right leave the last column alone, so the translation returns
    // without rounding.
    EXPECT_EQ(tx, 4.0f);
    EXPECT_EQ(ty, -5.0f);
    EXPECT_EQ(tz, 6.0f);

    rigid.decomposeRotationTranslation(rx, ry, rz, tx, ty, tz);
    EXPECT_NEAR(rx, 65, 1e-3);
    EXPECT_NEAR(ry, -40, 1e-3);
    EXPECT_NEAR(rz, 25, 1e-3);
    EXPECT_EQ(tz, 6.0f);
}

TEST(C3dMatrix, LogWritesCaptionAndFourRows)
{
    // The recorder is not handed to log(), so it has to exist before the call.
    RecordingFeedback rec;
    C3dMatrix m;
    m.Translate(10, -2.5f, 0.125f);
    m.log(QStringLiteral("Transformation"));
    ASSERT_EQ(rec.logLines.size(), 6);
    EXPECT_EQ(rec.logLines[0], QStringLiteral(" "));
    EXPECT_EQ(rec.logLines[1], QStringLiteral("// Transformation"));
    EXPECT_EQ(rec.logLines[2], QStringLiteral("//     1.0000     0.0000     0.0000    10.0000"));
    EXPECT_EQ(rec.logLines[3], QStringLiteral("//     0.0000     1.0000     0.0000    -2.5000"));
    EXPECT_EQ(rec.logLines[5], QStringLiteral("//     0.0000     0.0000     0.0000     1.0000"));
}
