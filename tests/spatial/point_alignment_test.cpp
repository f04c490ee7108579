// The closed-form rigid fit against a numpy SVD (Kabsch) fit and scipy's
// Rotation.align_vectors on noisy pairs, its quaternion against
// numpy.linalg.eigh, and the coregistration of the corresponding points.

#include "spatial/point_alignment.h"
#include "spatial_test_support.h"

#include <cmath>
#include <random>

namespace {

// Makes point pairs related by a known kind of rigid motion and checks fitRigidPoints against
// three independent solutions, then against cases with an obvious answer. The document test goes
// one level up: it fills the corresponding-points table, runs ICP and reads back the
// transformation, the log and the hook calls. There the points are centred on their volumes before
// the fit, so the expected shift differs from the plain difference of the coordinates.
struct Pairs {
    std::vector<C3dVector> source, target;
};

// Target = R source + t plus noise, for a rotation about an oblique axis.
Pairs noisyPairs(int n, float noise, unsigned seed)
{
    // A fixed seed per case repeats the same pairs on every run with a given standard library.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-60.0f, 60.0f);
    std::normal_distribution<float> e(0.0f, noise);
    C3dMatrix m;
    m.Translate(12.0f, -7.5f, 30.0f);
    m.Rotate(25.0f, -40.0f, 70.0f);
    Pairs p;
    for (int i = 0; i < n; ++i) {
        const C3dVector s(u(gen), u(gen), u(gen));
        C3dVector t = m * s;
        t += C3dVector(e(gen), e(gen), e(gen));
        p.source.push_back(s);
        p.target.push_back(t);
    }
    return p;
}

// Lists all source points before all target points, which is what the script's reshape(2, -1, 3)
// relies on: 3 pairs become 18 arguments.
QStringList pointArgs(const Pairs& p)
{
    QStringList a;
    for (const auto* list : {&p.source, &p.target})
        for (const C3dVector& v : *list)
            a << QString::number(double(v.x), 'g', 9) << QString::number(double(v.y), 'g', 9)
              << QString::number(double(v.z), 'g', 9);
    return a;
}

}  // namespace

TEST(PointAlignment, FitAgreesWithKabschAlignVectorsAndEigh)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Three is the smallest set. Three centred points lie in a plane, so their covariance has rank
    // 2 at most and the SVD alone may return a reflection; the script's determinant sign D forces
    // a proper rotation.
    for (int n : {3, 7, 20}) {
        const Pairs p = noisyPairs(n, 0.3f, unsigned(n));
        // Returns three lines: rotation and shift of the Kabsch fit (9 + 3 numbers), the
        // align_vectors rotation (9), and the eigenvector of the largest eigenvalue (4), scalar
        // part first.
        const std::vector<std::vector<double>> ref = referenceLines(R"(
import sys, numpy as np
from scipy.spatial.transform import Rotation
v = np.array([float(a) for a in sys.argv[1:]]).reshape(2, -1, 3)
s, t = v[0], v[1]
cs, ct = s.mean(0), t.mean(0)
H = (s - cs).T @ (t - ct)
U, S, Vt = np.linalg.svd(H)
D = np.diag([1, 1, np.sign(np.linalg.det(Vt.T @ U.T))])
R = Vt.T @ D @ U.T
print(*R.ravel(), *(ct - R @ cs))
Ra = Rotation.align_vectors(t - ct, s - cs)[0].as_matrix()
print(*Ra.ravel())
M = H / len(s)
N = np.array([[M[0,0]+M[1,1]+M[2,2], M[1,2]-M[2,1], M[2,0]-M[0,2], M[0,1]-M[1,0]],
              [M[1,2]-M[2,1], M[0,0]-M[1,1]-M[2,2], M[0,1]+M[1,0], M[2,0]+M[0,2]],
              [M[2,0]-M[0,2], M[0,1]+M[1,0], M[1,1]-M[0,0]-M[2,2], M[1,2]+M[2,1]],
              [M[0,1]-M[1,0], M[2,0]+M[0,2], M[1,2]+M[2,1], M[2,2]-M[0,0]-M[1,1]]])
w, V = np.linalg.eigh(N)
print(*V[:, np.argmax(w)]))",
                                                                 pointArgs(p));
        ASSERT_EQ(ref.size(), 3u);
        RigidFit fit;
        ASSERT_TRUE(fitRigidPoints(p.source.data(), p.target.data(), n, fit));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(fit.matrix(r, c), ref[0][size_t(3 * r + c)], 2e-4) << n;
                EXPECT_NEAR(fit.matrix(r, c), ref[1][size_t(3 * r + c)], 2e-4) << n;
            }
            // The shift is the target centroid minus the rotated source centroid, so a small
            // rotation error is multiplied by the size of the coordinates; hence the wider
            // tolerance.
            EXPECT_NEAR(fit.matrix(r, 3), ref[0][size_t(9 + r)], 5e-3) << n;
        }
        // The quaternion up to its sign.
        const double sign = fit.quaternion[0] * ref[2][0] >= 0 ? 1.0 : -1.0;
        // A quaternion and its negative describe the same rotation and eigh may return either, so
        // the reference is first turned to the sign of the fit's scalar part.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(fit.quaternion[i], sign * ref[2][size_t(i)], 1e-4) << n;
    }
}

TEST(PointAlignment, IdenticalAndShiftedSetsGiveIdentityAndTheShift)
{
    const Pairs p = noisyPairs(5, 0.0f, 3);
    RigidFit fit;
    ASSERT_TRUE(fitRigidPoints(p.source.data(), p.source.data(), 5, fit));
    // No rotation means a scalar part of 1 or -1, so only its size is checked.
    EXPECT_NEAR(std::fabs(fit.quaternion[0]), 1.0f, 1e-6f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(fit.matrix(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    std::vector<C3dVector> shifted = p.source;
    for (C3dVector& v : shifted)
        v += C3dVector(3.0f, -4.0f, 5.5f);
    // A pure shift moves both centroids alike; it must show up in the last column and leave the
    // rotation at identity.
    ASSERT_TRUE(fitRigidPoints(p.source.data(), shifted.data(), 5, fit));
    EXPECT_NEAR(fit.matrix(0, 3), 3.0f, 1e-4f);
    EXPECT_NEAR(fit.matrix(2, 3), 5.5f, 1e-4f);
    EXPECT_NEAR(fit.matrix(1, 1), 1.0f, 1e-6f);
}

// Adds only a suite name of its own; the recorder comes from the base fixture.
class PointCoregistration : public SpatialDocumentTest {};

TEST_F(PointCoregistration, CorrespondingPointsBecomeTheTransformation)
{
    CerebrixZnDoc doc;
    doc.ResolutionX = 256;
    doc.ResolutionY = 256;
    doc.DimZ = 256;
    CorrespondingPointsTable& t = doc.correspondingPoints();
    // Two pairs are refused and change nothing.
    t.nrOfCorrespondingPoints = 2;
    // Marker values that show whether a refused call wrote to the document.
    doc.translationX = 4.0f;
    doc.trfMatrix(0, 3) = 9.0f;
    doc.ICP(1, 0.0f, true, false);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("A minimum of 3 points is required")));
    EXPECT_EQ(doc.translationX, 4.0f);
    EXPECT_EQ(doc.trfMatrix(0, 3), 9.0f);

    // Target = source shifted by (2, -3, 1), with a secondary volume of 200 slices for the target z centre.
    const float src[4][3] = {{100, 120, 90}, {150, 80, 130}, {60, 140, 170}, {128, 128, 128}};
    // A depth other than the primary 256 makes the two z centres differ: 127.5 for the source,
    // 99.5 for the target.
    doc.SecondaryDimZ = 200;
    doc.SecondaryVMRData.assign(size_t(256) * 256 * 200, 0);
    int redraws = 0, refreshes = 0;
    g_SpatialHooks.redrawView = [&](CerebrixZnDoc*) { ++redraws; };
    g_SpatialHooks.updateVolumeTools = [&](CerebrixZnDoc*) { ++refreshes; };
    // For the first pair, centred z goes from 90 - 127.5 = -37.5 to 91 - 99.5 = -8.5, a shift of
    // 29. In x both sides lose the same 127.5, so the plain 2 remains.
    for (int i = 0; i < 4; ++i) {
        t.sourceX[size_t(i)] = src[i][0];
        t.sourceY[size_t(i)] = src[i][1];
        t.sourceZ[size_t(i)] = src[i][2];
        t.targetX[size_t(i)] = src[i][0] + 2.0f;
        t.targetY[size_t(i)] = src[i][1] - 3.0f;
        t.targetZ[size_t(i)] = src[i][2] + 1.0f;
    }
    t.nrOfCorrespondingPoints = 4;
    // Drops the refusal recorded above, so the log checks below see only the second call.
    rec.clear();
    doc.ICP(2, 0.0f, true, true);
    // Centred source z uses 256 slices, target z 200: the shift along z is 1 + (255 - 199) / 2.
    EXPECT_NEAR(doc.translationX, 2.0f, 1e-3f);
    EXPECT_NEAR(doc.translationY, -3.0f, 1e-3f);
    EXPECT_NEAR(doc.translationZ, 1.0f + 28.0f, 1e-3f);
    EXPECT_EQ(doc.rotationX, 0.0f);   // below 1e-5: exactly 0
    EXPECT_NEAR(doc.trfMatrix(2, 3), 29.0f, 1e-3f);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(refreshes, 2);
    // The pairs used by ICP must not stay behind in the list that alignSpecifiedPoints reads.
    EXPECT_TRUE(doc.alignSourcePoints.empty());
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("// RIGID BODY COREGISTRATION OF SOURCE AND TARGET POINTS")));
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("// rx=0 ry=0 rz=0 tx=2 ty=-3 tz=29")));

    // The 3D view's own pair count.
    doc.alignSourcePoints = {C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0), C3dVector(9, 9, 9)};
    doc.alignTargetPoints = {C3dVector(1, 1, 1), C3dVector(2, 1, 1), C3dVector(1, 2, 1), C3dVector(0, 0, 0)};
    // Only the first three pairs, all shifted by (1, 1, 1), may count. The fourth runs from (9, 9,
    // 9) to the origin and would spoil the fit.
    ASSERT_TRUE(doc.alignSpecifiedPoints(3));
    EXPECT_NEAR(doc.alignPointsMatrix(2, 3), 1.0f, 1e-4f);
    EXPECT_FALSE(doc.alignSpecifiedPoints(5));   // more pairs than points
}
