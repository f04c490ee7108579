// Rigid registration of point pairs: exact cases by hand (identity, +10 mm
// in x) with their log lines; noisy pairs against scipy's
// Rotation.align_vectors and mne's fit_matched_points; too few and
// degenerate pairs refused; the head registration through the state; and
// the target's coil and beam distances with the read-out colours.

#include "emeg/neuronavigation/head_registration.h"
#include "emeg/neuronavigation/neuronavigation_state.h"
#include "emeg/neuronavigation/target_point.h"
#include "surface/scene/scene_planner.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks the registration at three levels, each building on the one before. coregisterPoints is
// run on bare point lists, source first and target second, and its matrix carries the source onto
// the target. fitDigitizedFiducialsToMesh then does the same with fiducials recorded in a
// Neuronavigation state, and the last test reads distances from a coil pose. The first three
// points of kHead serve as nasion, left and right fiducial; the fourth only joins the larger noisy
// set.
const std::vector<C3dVector> kHead{C3dVector(0.f, 95.f, -12.f), C3dVector(-72.f, 8.f, -30.f),
                                   C3dVector(74.f, 5.f, -28.f), C3dVector(3.f, -20.f, 60.f)};

// Compares the upper three rows of m with twelve numbers written row by row, translation last in
// each row: m(1, 3), the shift in y, is held against rows[7]. The fourth row is not looked at.
void expectMatrix(const C3dMatrix& m, const std::array<float, 12>& rows, float tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m(r, c), rows[size_t(4 * r + c)], tolerance) << r << "," << c;
}

TEST(HeadRegistration, ExactPairsGiveTheIdentityAndAShift)
{
    std::vector<C3dVector> head(kHead.begin(), kHead.begin() + 3);
    // The last two arguments choose what goes into the log. With true and false it holds the
    // matrix block; the shifted fit below swaps them and expects the point listing without that
    // block.
    PointRegistration same = coregisterPoints(head, head, 1, true, false);
    ASSERT_EQ(same.status, PointRegistration::Status::Fitted);
    expectMatrix(same.matrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, 1e-5f);
    // The log opens with a line of one blank, so the title stands at index 1.
    // QStringList::contains compares whole lines, so an angle printed as "-0" would fail the check
    // of the rx to tz line.
    EXPECT_EQ(same.log.first(), QStringLiteral(" "));
    EXPECT_EQ(same.log[1], QStringLiteral("// RIGID BODY COREGISTRATION OF DIGITIZED AND MESH FIDUCIALS"));
    EXPECT_TRUE(same.log.contains(QStringLiteral("// Matching points matrix")));
    EXPECT_TRUE(same.log.contains(QStringLiteral("// rx=0 ry=0 rz=0 tx=0 ty=0 tz=0"))) << same.log.join('\n').toStdString();

    // The source is moved and the target left alone, so the fit has to undo the shift: the nasion
    // at x = 10 must land on x = 0, which makes the expected translation -10.
    std::vector<C3dVector> moved = head;
    for (C3dVector& p : moved)
        p.x += 10.f;
    const PointRegistration shift = coregisterPoints(moved, head, 1, false, true);
    ASSERT_EQ(shift.status, PointRegistration::Status::Fitted);
    expectMatrix(shift.matrix, {1, 0, 0, -10, 0, 1, 0, 0, 0, 0, 1, 0}, 1e-4f);
    EXPECT_FALSE(shift.log.contains(QStringLiteral("// Matching points matrix")));
    EXPECT_TRUE(shift.log.contains(QStringLiteral("// Source, transformed source, target")));
}

TEST(HeadRegistration, TooFewOrDegeneratePairsFitNothing)
{
    // The three points lie 10 mm apart on one line along x. Such a set leaves the turn about that
    // line undetermined, so three pairs alone are not enough for a fit.
    const C3dVector a(1.f, 2.f, 3.f), b(11.f, 2.f, 3.f), c(21.f, 2.f, 3.f);
    // Each case spoils one side only, source or target, because a fit needs three points off one
    // line on both sides. The pairs-count case uses identical sets, so only their number can cause
    // the refusal.
    struct Case {
        const char* what;
        std::vector<C3dVector> source, target;
        PointRegistration::Status status;
    } cases[] = {
        {"two pairs", {a, b}, {a, b}, PointRegistration::Status::TooFewPoints},
        {"collinear source", {a, b, c}, {kHead[0], kHead[1], kHead[2]}, PointRegistration::Status::Degenerate},
        {"coincident target", {kHead[0], kHead[1], kHead[2]}, {a, a, a}, PointRegistration::Status::Degenerate},
        {"two on one spot", {a, a, b}, {kHead[0], kHead[1], kHead[2]}, PointRegistration::Status::Degenerate},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const PointRegistration r = coregisterPoints(k.source, k.target, 1, true, false);
        EXPECT_EQ(r.status, k.status);
        // A refused fit hands back the identity and an empty log, so a caller has to look at the
        // status: the matrix alone cannot be told from a perfect fit of equal points.
        EXPECT_TRUE(r.matrix.isIdentity());
        EXPECT_TRUE(r.log.isEmpty());
    }
    EXPECT_EQ(coregisterPoints({a, b}, {a, b}, 1, true, false).message,
              QStringLiteral("INFO: A minimum of 3 points is required for alignment of points"));
}

// Takes all coordinates as arguments, sources first, and folds them into two sets of n points.
// align_vectors finds the rotation that turns its second argument onto its first, hence target
// before source; the translation then follows from the two centroids. Each reference prints its
// upper three rows as one line of twelve numbers, scipy's first.
const char* kReferences = R"(
import sys, numpy as np
from scipy.spatial.transform import Rotation
from mne.coreg import fit_matched_points
v = np.array([float(a) for a in sys.argv[1:]]).reshape(2, -1, 3)
src, tgt = v[0], v[1]
cs, ct = src.mean(0), tgt.mean(0)
R, _ = Rotation.align_vectors(tgt - ct, src - cs)
M = np.eye(4); M[:3, :3] = R.as_matrix(); M[:3, 3] = ct - R.as_matrix() @ cs
print(*M[:3].ravel())
T = fit_matched_points(src, tgt, rotate=True, translate=True, scale=False, out="trans")
print(*np.asarray(T)[:3].ravel())
)";

TEST(HeadRegistration, NoisyPairsAgreeWithScipyAndMne)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "mne");
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.f, 1.5f);
    // Serves only to make plausible targets. The fit is not compared with it, because 1.5 mm of
    // noise on a handful of points moves the best fit away from the true pose.
    C3dMatrix truth;
    truth.Translate(4.f, -11.f, 23.f);
    truth.Rotate(12.f, -25.f, 40.f);
    // Three pairs are the fewest the fit accepts; five use all of kHead plus the extra point (30,
    // 40, 50) at i = 4.
    for (size_t n : {3u, 5u}) {
        SCOPED_TRACE(n);
        std::vector<C3dVector> source, target;
        QStringList args;
        for (size_t i = 0; i < n; ++i)
            source.push_back(i < kHead.size() ? kHead[i] : C3dVector(30.f, 40.f, 50.f));
        for (const C3dVector& s : source) {
            C3dVector t = truth * s;
            // The noise may differ between standard libraries even with a fixed seed, since
            // normal_distribution leaves its algorithm open. The comparison still holds, because
            // the references receive the very points fitted here.
            t += C3dVector(noise(rng), noise(rng), noise(rng));
            target.push_back(t);
        }
        // The order has to match the script's reshape: all sources, then all targets, 18 numbers
        // for three pairs. Nine significant digits bring a float back unchanged, so no rounding
        // enters the comparison.
        for (const auto* set : {&source, &target})
            for (const C3dVector& p : *set)
                args << QString::number(double(p.x), 'g', 9) << QString::number(double(p.y), 'g', 9)
                     << QString::number(double(p.z), 'g', 9);
        const auto ref = referenceLines(QLatin1String(kReferences), args);
        ASSERT_EQ(ref.size(), 2u);
        const PointRegistration r = coregisterPoints(source, target, 1, false, false);
        ASSERT_EQ(r.status, PointRegistration::Status::Fitted);
        for (const auto& line : ref) {
            std::array<float, 12> rows{};
            std::copy(line.begin(), line.end(), rows.begin());
            // Rotations to 1e-4, translations of tens of millimetres to 1e-2.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col)
                    EXPECT_NEAR(r.matrix(row, col), rows[size_t(4 * row + col)], col == 3 ? 1e-2f : 1e-4f);
        }
    }
}

TEST(HeadRegistration, NeedsAllSixFiducialsAndRepeatsLeaveMarksInPlace)
{
    Neuronavigation n;
    n.installDefaultSetup();
    // The eight records present beforehand stand for existing dipoles, so the marks of this test
    // start at index 8.
    std::vector<DipoleRecord> dipoles(8);
    HeadFiducials mesh;
    const C3dVector centre(128.f, 120.f, 130.f);
    // Neither side has its fiducials yet, and the message is the one about the mesh: that side is
    // checked before the digitized one.
    PointRegistration r = n.fitDigitizedFiducialsToMesh(mesh, centre, dipoles);
    EXPECT_TRUE(r.message.startsWith(QLatin1String("ERROR - You have not specified all three fiducials")));
    // Mesh fiducials are stored with the centre added, recorded ones without it. The fit has to
    // take the centre off again, or the translation expected below would contain (128, 120, 130).
    for (int i = 0; i < 3; ++i)
        mesh.set(Fiducial(i), kHead[size_t(i)] + centre);
    n.recordFiducial(0, kHead[0], dipoles);
    n.recordFiducial(1, kHead[1], dipoles);
    r = n.fitDigitizedFiducialsToMesh(mesh, centre, dipoles);   // the right one is not digitized
    EXPECT_TRUE(r.message.startsWith(QLatin1String("ERROR - You have not digitized all three head fiducials")));
    EXPECT_FALSE(n.frame.headCoregistered);

    C3dVector right = kHead[2];
    right.x += 10.f;
    n.recordFiducial(2, right, dipoles);   // all digitized 10 mm off along x for the right one
    // Nasion and left are recorded a second time, and the newer positions must replace the older
    // in the fit. With a mixture of shifted and unshifted points the result would not be a pure
    // shift of -10.
    n.recordFiducial(0, kHead[0] + C3dVector(10.f, 0.f, 0.f), dipoles);
    n.recordFiducial(1, kHead[1] + C3dVector(10.f, 0.f, 0.f), dipoles);
    ASSERT_EQ(dipoles.size(), 8u + 5u);   // a mark per recording
    r = n.fitDigitizedFiducialsToMesh(mesh, centre, dipoles);
    ASSERT_EQ(r.status, PointRegistration::Status::Fitted) << r.message.toStdString();
    expectMatrix(n.frame.headToMeshMatrix, {1, 0, 0, -10, 0, 1, 0, 0, 0, 0, 1, 0}, 1e-4f);
    // The second nasion mark now lies on the mesh's nasion; a repeated registration keeps it there.
    for (int repeat = 0; repeat < 2; ++repeat) {
        if (repeat == 1) {
            ASSERT_EQ(n.fitDigitizedFiducialsToMesh(mesh, centre, dipoles).status, PointRegistration::Status::Fitted);
        }
        // Marks 8 and 9 are the first nasion and left, 10 is the right one, so 11 is the second
        // nasion. It was recorded at x = 10 and is moved to 0; applying the matrix again on a
        // repeat would carry it on to -10.
        const DipoleRecord& nasionMark = dipoles[8 + 3];
        EXPECT_NEAR(nasionMark.position.x, kHead[0].x, 1e-3);
        EXPECT_NEAR(nasionMark.position.y, kHead[0].y, 1e-3);
        EXPECT_EQ(nasionMark.red, 255);
        EXPECT_EQ(nasionMark.green, 50);
    }
}

TEST(TargetPoint, CoilAndBeamDistancesWithTheirColours)
{
    C3dMatrix coil;
    coil.Translate(5.f, -3.f, 60.f);   // 60 mm above the target, axis along z
    const C3dVector target(5.f, -3.f, 0.f);
    // The coil origin is 60 mm from the target along its axis, and the 22 passed below is taken
    // off: 60 - 22 = 38. The sideways shift appears as the beam distance, green at 0, yellow at 4
    // and red at 7.
    struct Case {
        float sideways;
        int coil, beam;
        std::array<float, 3> colour;
    } cases[] = {{0, 38, 0, {0, 1, 0}}, {4, 38, 4, {1, 1, 0}}, {7, 38, 7, {1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sideways);
        const TargetDistances d = targetDistances(target + C3dVector(c.sideways, 0.f, 0.f), coil, 22.f);
        EXPECT_EQ(roundedDistance(d.coil), c.coil);
        EXPECT_EQ(roundedDistance(d.beam), c.beam);
        EXPECT_EQ(beamDistanceColor(d.beam), c.colour);
    }
    Neuronavigation n;
    n.coilPoseMatrix = coil;
    // The record is stored with an offset of 100 on each axis, and the same offset is passed to
    // the update, which takes it off before measuring.
    n.targetPoints = {targetPointRecord(target + C3dVector(100.f, 100.f, 100.f))};
    // Target numbers count from 1, so 2 asks for a point beyond the single stored one. The call
    // returns false and the beam distance reads 1000, far outside the coloured range.
    EXPECT_FALSE(n.updateTargetPointDistanceInfo(2, C3dVector(100.f, 100.f, 100.f)));   // no second target
    EXPECT_EQ(n.beamTargetDistance, 1000.f);
    ASSERT_TRUE(n.updateTargetPointDistanceInfo(1, C3dVector(100.f, 100.f, 100.f)));
    // No offset is passed here, yet 38 comes out again, so the state's own default is 22 as well.
    EXPECT_NEAR(n.coilTargetDistance, 38.f, 1e-4);
    EXPECT_NEAR(n.beamTargetDistance, 0.f, 1e-4);
}

}  // namespace
