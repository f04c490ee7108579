// Parameters to matrix and back, checked against numpy products of the
// elementary matrices, nibabel's voxel sizes and scipy's Euler angles.

#include "spatial/transformation_model.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// numpy builds the matrix of each row of the parameter table from the
// elementary matrices; argv: direct type tx ty tz rx ry rz fx fy fz.
const char* const kNumpyMatrix = R"(
import sys, numpy as np
a = [float(v) for v in sys.argv[1:]]
direct, kind = int(a[0]), int(a[1]); t = np.array(a[2:5]); r = np.radians(a[5:8]); f = np.array(a[8:11])
def R(axis, ang):
    c, s = np.cos(ang), np.sin(ang); m = np.eye(4)
    i, j = [(1, 2), (0, 2), (0, 1)][axis]
    m[i, i] = c; m[j, j] = c
    if axis == 1: m[i, j] = s; m[j, i] = -s
    else: m[i, j] = -s; m[j, i] = s
    return m
def T(v): m = np.eye(4); m[:3, 3] = v; return m
def S(v): return np.diag(list(v) + [1.0])
Rzyx = R(2, r[2]) @ R(1, r[1]) @ R(0, r[0])
Rinv = R(0, -r[0]) @ R(1, -r[1]) @ R(2, -r[2])
if kind not in (0, 1, 2): m = np.eye(4)
elif direct and kind != 1: m = S(256 / f) @ Rzyx; m[:3, 3] = t
elif direct: m = T(t) @ Rzyx @ S(f / 256)
elif kind != 1: m = T(-t) @ Rinv @ S(f / 256)
else: m = S(256 / f) @ Rinv @ T(-t)
print(*m.ravel())
)";

// One row of parameters: translation, rotation in degrees, and scale as a field size, where 256
// means a factor of one. Depending on direct and type, the factor is f / 256 or 256 / f.
struct ParamCase {
    bool direct;
    int type;
    float t[3], r[3], f[3];
};

TrfTransformation withParameters(const ParamCase& c)
{
    TrfTransformation t;
    t.translationX = c.t[0];
    t.translationY = c.t[1];
    t.translationZ = c.t[2];
    t.rotationX = c.r[0];
    t.rotationY = c.r[1];
    t.rotationZ = c.r[2];
    t.scaleX = c.f[0];
    t.scaleY = c.f[1];
    t.scaleZ = c.f[2];
    return t;
}

// Writes the row in the order the script reads it: direct, type, then the three translations,
// rotations and scales. Nine significant digits are enough to restore any float exactly.
QStringList arguments(const ParamCase& c)
{
    QStringList a{QString::number(c.direct ? 1 : 0), QString::number(c.type)};
    for (const float* v : {c.t, c.r, c.f})
        for (int i = 0; i < 3; ++i)
            a << QString::number(double(v[i]), 'g', 9);
    return a;
}

// Several rows repeat the same parameters with another type, so that a difference in the result
// comes from the order of the products alone. The second row is a pure scale, where 128 gives a
// diagonal of 256 / 128 = 2. The last row has a type outside 0..2, which must give the identity
// despite its non-zero parameters.
const ParamCase kCases[] = {
    {true, 0, {4, -7, 12.5f}, {10, -20, 33}, {256, 200, 300}},
    {true, 2, {0, 0, 0}, {0, 0, 0}, {128, 128, 128}},
    {true, 1, {4, -7, 12.5f}, {10, -20, 33}, {256, 200, 300}},
    {false, 0, {-3, 8, 1}, {-45, 15, 70}, {240, 256, 270}},
    {false, 2, {-3, 8, 1}, {-45, 15, 70}, {128, 128, 128}},
    {false, 1, {-3, 8, 1}, {-45, 15, 70}, {240, 256, 270}},
    {true, 7, {4, 5, 6}, {10, 20, 30}, {100, 100, 100}},
};

}  // namespace

TEST(TransformationModel, ParametersGiveTheMatricesOfTheElementaryProducts)
{
    SKIP_WITHOUT_PYTHON("numpy");
    for (const ParamCase& c : kCases) {
        const std::vector<double> ref = referenceNumbers(kNumpyMatrix, arguments(c));
        ASSERT_EQ(ref.size(), 16u);
        const C3dMatrix m = trfMatrixFromParameters(withParameters(c), c.direct, c.type);
        // The tolerance is absolute for entries up to 1 and relative above that, so an entry of
        // 12.5 may differ by 2.5e-4.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m.m[size_t(i)], ref[size_t(i)], 2e-5 * std::max(1.0, std::fabs(ref[size_t(i)])))
                << "direct " << c.direct << " type " << c.type << " element " << i;
    }
}

// For direct matrices of type 2 the translation is placed in the last column after rotation and
// scale have been multiplied, so neither the 33 degrees nor the Y factor of 256 / 190 may touch
// it. Hence the comparison for exact equality.
TEST(TransformationModel, TranslationColumnOfTheDirectRowIsExact)
{
    TrfTransformation t;
    t.translationX = 1.2345f;
    t.translationY = -98.765f;
    t.translationZ = 0.001f;
    t.rotationX = 33.0f;
    t.scaleY = 190.0f;
    const C3dMatrix m = trfMatrixFromParameters(t, true, 2);
    EXPECT_EQ(m(0, 3), 1.2345f);
    EXPECT_EQ(m(1, 3), -98.765f);
    EXPECT_EQ(m(2, 3), 0.001f);
}

TEST(TransformationModel, ResetGivesTheIdentityForEveryRow)
{
    // Starts from a row with every parameter away from its neutral value, so a field that reset
    // forgets would spoil the identity.
    TrfTransformation t = withParameters(kCases[0]);
    t.orderOfRotations = QStringLiteral("ZXY");
    resetTransformation(t);
    for (bool direct : {true, false})
        for (int type : {0, 1, 2})
            EXPECT_TRUE(trfMatrixFromParameters(t, direct, type).isIdentity()) << direct << type;
    // The rotation order is a setting rather than part of the transformation, and reset keeps it.
    EXPECT_EQ(t.orderOfRotations, "ZXY");
}

// A plain cosine of 90 degrees in radians is a tiny non-zero number, which would leave crumbs in
// the matrix. Demanding exact entries means quarter turns must yield exact sines and cosines;
// products of such matrices then contain just 0, 1 and -1.
TEST(TransformationModel, QuarterTurnsGiveExactEntries)
{
    for (float angle : {90.0f, 180.0f, -90.0f}) {
        TrfTransformation t;
        t.rotationX = angle;
        t.rotationY = angle;
        t.rotationZ = angle;
        for (bool direct : {true, false}) {
            const C3dMatrix m = trfMatrixFromParameters(t, direct, 2);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_TRUE(m(r, c) == 0.0f || m(r, c) == 1.0f || m(r, c) == -1.0f) << angle;
        }
    }
}

TEST(TransformationModel, ScalesOf128GiveFactorsTwoAndOneHalf)
{
    TrfTransformation t;
    t.scaleX = t.scaleY = t.scaleZ = 128.0f;
    // The same field size gives reciprocal factors in the two directions: 256 / 128 = 2 and 128 /
    // 256 = 0.5.
    EXPECT_EQ(trfMatrixFromParameters(t, true, 2)(1, 1), 2.0f);
    EXPECT_EQ(trfMatrixFromParameters(t, false, 2)(1, 1), 0.5f);
}

TEST(TransformationModel, DecompositionAgreesWithNibabelAndScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "nibabel");
    // A rotation Rz Ry Rx scaled per column: scales from nibabel, angles from scipy.
    TrfTransformation t;
    t.rotationX = 17.0f;
    t.rotationY = -31.0f;
    t.rotationZ = 52.0f;
    t.translationX = 3.0f;
    t.translationY = -4.0f;
    t.translationZ = 5.5f;
    t.scaleX = 200.0f;
    t.scaleY = 256.0f;
    t.scaleZ = 310.0f;
    // The scale stands on the right, so it multiplies the columns, and the length of each column
    // is its factor. For X that is 200 / 256 = 0.78125.
    const C3dMatrix m = trfMatrixFromParameters(t, true, 1);   // T Rz Ry Rx S(f/256)
    QStringList args;
    for (float v : m.m)
        args << QString::number(double(v), 'g', 9);
    const std::vector<double> ref = referenceNumbers(R"(
import sys, numpy as np, nibabel.affines as na
from scipy.spatial.transform import Rotation
m = np.array([float(v) for v in sys.argv[1:]]).reshape(4, 4)
s = na.voxel_sizes(m)
print(*s, *Rotation.from_matrix(m[:3, :3] / s).as_euler('ZYX', degrees=True), *m[:3, 3]))",
                                                     args);
    ASSERT_EQ(ref.size(), 9u);
    TrfTransformation back;
    setParametersFromMatrix(back, m, false, QStringLiteral("ZYX"));
    // The decomposition reports 256 divided by the column length, so this matrix does not return
    // the scales it was built with: X comes back as 256 / 0.78125 = 327.68 instead of 200. Angles
    // and translation do come back as they were.
    EXPECT_NEAR(back.scaleX, 256.0 / ref[0], 1e-3);
    EXPECT_NEAR(back.scaleY, 256.0 / ref[1], 1e-3);
    EXPECT_NEAR(back.scaleZ, 256.0 / ref[2], 1e-3);
    EXPECT_NEAR(back.rotationZ, ref[3], 1e-3);
    EXPECT_NEAR(back.rotationY, ref[4], 1e-3);
    EXPECT_NEAR(back.rotationX, ref[5], 1e-3);
    EXPECT_NEAR(back.translationX, ref[6], 1e-5);
    EXPECT_NEAR(back.translationZ, ref[8], 1e-5);

    // The inverse reading uses Rx Ry Rz ("XYZ" intrinsic in scipy's naming).
    const C3dMatrix inv = trfMatrixFromParameters(t, false, 2);
    args.clear();
    for (float v : inv.m)
        args << QString::number(double(v), 'g', 9);
    const std::vector<double> xyz = referenceNumbers(R"(
import sys, numpy as np, nibabel.affines as na
from scipy.spatial.transform import Rotation
m = np.array([float(v) for v in sys.argv[1:]]).reshape(4, 4)
print(*Rotation.from_matrix(m[:3, :3] / na.voxel_sizes(m)).as_euler('XYZ', degrees=True)))",
                                                     args);
    ASSERT_EQ(xyz.size(), 3u);
    TrfTransformation backInv;
    setParametersFromMatrix(backInv, inv, true, QStringLiteral("ZYX"));
    EXPECT_NEAR(backInv.rotationX, -xyz[0], 1e-3);
    EXPECT_NEAR(backInv.rotationY, -xyz[1], 1e-3);
    EXPECT_NEAR(backInv.rotationZ, -xyz[2], 1e-3);
}

TEST(TransformationModel, RoundTripsOfTheReaderMatrices)
{
    // Direct false, type 2 with unit scales, decomposed with inverse true: the parameters come back.
    TrfTransformation t;
    t.translationX = 7.0f;
    t.translationY = -2.5f;
    t.translationZ = 11.0f;
    t.rotationX = 12.0f;
    t.rotationY = -8.0f;
    t.rotationZ = 25.0f;
    TrfTransformation back;
    // The matrix holds the negated translation and rotation, and reading it with inverse true has
    // to undo both signs. The scales are left at their default of 256, so the factors are one.
    setParametersFromMatrix(back, trfMatrixFromParameters(t, false, 2), true, QStringLiteral("ZYX"));
    // The first element is spelled out as std::pair because the type of the list is deduced from
    // it; the bare braces after it have no type of their own.
    for (auto [a, b] : {std::pair{back.translationX, t.translationX}, {back.translationZ, t.translationZ},
                        {back.rotationX, t.rotationX}, {back.rotationY, t.rotationY}, {back.rotationZ, t.rotationZ},
                        {back.scaleY, 256.0f}})
        EXPECT_NEAR(a, b, 1e-3);

    // The type-1 reader matrix T Rz Ry Rx S(256/f), inverse false and "ZYX": t, r and f come back.
    t.scaleX = 180.0f;
    t.scaleZ = 300.0f;
    // Built by hand because trfMatrixFromParameters puts f / 256 into the direct type 1 matrix,
    // while this one needs 256 / f. With that factor the decomposition returns the original sizes:
    // 256 / (256 / 180) = 180. Each call multiplies on the right, so the order of the lines is the
    // order of the product.
    C3dMatrix m;
    m.Translate(t.translationX, t.translationY, t.translationZ);
    m.Rotate(0, 0, t.rotationZ);
    m.Rotate(0, t.rotationY, 0);
    m.Rotate(t.rotationX, 0, 0);
    m.Scale(256.0f / t.scaleX, 256.0f / t.scaleY, 256.0f / t.scaleZ);
    setParametersFromMatrix(back, m, false, QStringLiteral("ZYX"));
    for (auto [a, b] : {std::pair{back.translationY, t.translationY}, {back.rotationX, t.rotationX},
                        {back.rotationZ, t.rotationZ}, {back.scaleX, t.scaleX}, {back.scaleZ, t.scaleZ}})
        EXPECT_NEAR(a, b, 1e-2);
}

// The names are translated letter by letter: X becomes Y, Y becomes Z and Z becomes X, so "XZY"
// turns into "YXZ". The reverse function must undo this for all six orders.
TEST(TransformationModel, RotationOrderNamesMapEveryPermutation)
{
    const struct {
        const char* volume;
        const char* system;
    } pairs[] = {{"XYZ", "YZX"}, {"XZY", "YXZ"}, {"YXZ", "ZYX"}, {"YZX", "ZXY"}, {"ZXY", "XYZ"}, {"ZYX", "XZY"}};
    for (const auto& p : pairs) {
        EXPECT_EQ(rotationOrderVolumeToSystem(QString::fromLatin1(p.volume)), QString::fromLatin1(p.system));
        EXPECT_EQ(rotationOrderSystemToVolume(QString::fromLatin1(p.system)), QString::fromLatin1(p.volume));
    }
    // Lower case, repeated letters and wrong lengths are no valid order and give an empty string
    // in both directions.
    for (const char* bad : {"xyz", "", "XXY", "XYZW", "XY"}) {
        EXPECT_TRUE(rotationOrderVolumeToSystem(QString::fromLatin1(bad)).isEmpty()) << bad;
        EXPECT_TRUE(rotationOrderSystemToVolume(QString::fromLatin1(bad)).isEmpty()) << bad;
    }
    // Where an order is needed, an invalid name falls back to "ZYX" instead of the empty string.
    EXPECT_EQ(effectiveRotationOrder(QStringLiteral("xyz")), "ZYX");
}

TEST(TransformationModel, ResamplingMatrixFollowsTheOrderAndItsInverseIsExact)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    TrfTransformation t;
    t.translationX = 5.0f;
    t.translationY = -3.0f;
    t.translationZ = 2.0f;
    t.rotationX = 20.0f;
    t.rotationY = -35.0f;
    t.rotationZ = 50.0f;
    t.scaleX = 220.0f;
    t.scaleY = 256.0f;
    t.scaleZ = 300.0f;
    // The script receives nothing but the order. Angles, translation and field sizes are repeated
    // in it as literals and have to be changed together with the values above. The expected
    // product is the negated translation, then the negated rotations in the order of the letters,
    // then f / 256, for example 220 / 256 = 0.859375 for X.
    for (const char* order : {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"}) {
        t.orderOfRotations = QString::fromLatin1(order);
        const std::vector<double> ref = referenceNumbers(R"(
import sys, numpy as np
from scipy.spatial.transform import Rotation
o = sys.argv[1]; ang = {'X': 20.0, 'Y': -35.0, 'Z': 50.0}
R = np.eye(4)
for a in o: R = R @ np.block([[Rotation.from_euler(a.lower(), -ang[a], degrees=True).as_matrix(), np.zeros((3, 1))], [np.zeros((1, 3)), np.ones((1, 1))]])
T = np.eye(4); T[:3, 3] = [-5.0, 3.0, -2.0]
S = np.diag([220 / 256, 1.0, 300 / 256, 1.0])
print(*(T @ R @ S).ravel()))",
                                                         {QString::fromLatin1(order)});
        ASSERT_EQ(ref.size(), 16u);
        const C3dMatrix forward = resamplingMatrixFromParameters(t, false);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(forward.m[size_t(i)], ref[size_t(i)], 2e-5 * std::max(1.0, std::fabs(ref[size_t(i)])))
                << order << " " << i;
        // The flag true asks for the inverse matrix, so the product must be the identity for each
        // order, which a default C3dMatrix already is.
        const C3dMatrix product = forward * resamplingMatrixFromParameters(t, true);
        C3dMatrix identity;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(product.m[size_t(i)], identity.m[size_t(i)], 1e-5) << order;
    }
}
