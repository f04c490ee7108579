// Pairwise alignment end to end on the scene: a synthetic four-level pattern
// on the standard sphere is the target PMP; a subject carries the same
// pattern turned by a known rotation. After the four levels the subject's
// SSM file must undo that turn: scipy's Rotation.align_vectors, fitted to the
// standard positions and the positions of the vertices they map to, gives
// the rotation back within 1.5 degrees (vertex spacing is about 2 degrees).

#include "foundation/recording_feedback.h"
#include "surface/alignment/alignment_runs.h"
#include "surface/alignment/alignment_scene.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/sphere_maps.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/smp_file.h"
#include "surface/morphing/morphing_engine.h"
#include "tests/support/python_reference.h"
#include "tests/surface/alignment_test_support.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using Dir = std::array<double, 3>;

// Signed bumps of width w at fixed directions.
float pattern(const Dir& u, double w)
{
    static const std::array<std::pair<Dir, double>, 6> bumps = {
        {{{0.0, 0.0, 1.0}, 4.0}, {{0.8, 0.6, 0.0}, -4.0}, {{-0.6, 0.0, 0.8}, 3.0}, {{0.0, -0.8, -0.6}, -3.0},
         {{-0.6, 0.8, 0.0}, 2.5}, {{0.6, 0.0, -0.8}, 3.5}}};
    double v = 0;
    for (const auto& [c, s] : bumps)
        v += 2 * s * std::exp(-(1 - (u[0] * c[0] + u[1] * c[1] + u[2] * c[2])) / w);
    return float(v);
}

Dir directionOf(float x, float y, float z)
{
    const Dir d{x - 128.0, y - 128.0, z - 128.0};
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return {d[0] / n, d[1] / n, d[2] / n};
}

Dir rotate(const Rotation& r, const Dir& u)
{
    return {r[0][0] * u[0] + r[0][1] * u[1] + r[0][2] * u[2], r[1][0] * u[0] + r[1][1] * u[1] + r[1][2] * u[2],
            r[2][0] * u[0] + r[2][1] * u[1] + r[2][2] * u[2]};
}

// Map L of a subject whose pattern is turned by `r` (identity for the target).
std::vector<std::function<float(float, float, float)>> levels(const Rotation& r)
{
    std::vector<std::function<float(float, float, float)>> f;
    for (double w : {0.15, 0.25, 0.4, 0.6})
        f.push_back([r, w](float x, float y, float z) { return pattern(rotate(r, directionOf(x, y, z)), w); });
    return f;
}

void setAlignmentParameters(MorphingParameters& p)
{
    p.alignmentMode = true;
    p.sphereProjection = true;
    p.sphereMode = p.inflationMode = p.smoothingMode = p.unfoldingMode = false;
    p.sphereForce = p.endSphereForce = 0;
    p.surfaceFindingForce = 0;
    p.useAverageLength = p.useReferencedMeshLengths = false;
    p.distortionReductionForce = p.endDistortionReductionForce = 0;
    p.distortionCorrection = false;
    p.keepSurfaceAreaConstant = false;
    p.screenUpdatePeriod = 20;
    p.maskSelector = -1;
}

}  // namespace

TEST(PairwiseAlignmentRecovery, SubjectMappingUndoesTheKnownRotation)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback rec;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("s1"));
    static std::uint8_t voxel = 0;
    installMorphingEngine([](SurfaceScene& s) {
        MorphingInputs in;
        in.volume.data = &voxel;
        in.volume.dimX = in.volume.dimY = in.volume.dimZ = 1;
        addAlignmentInputs(s, in);
        return in;
    });
    SurfaceScene scene;
    SceneAlignmentOps ops(scene);
    AlignmentState& a = alignmentStateOf(scene);
    a.lowResolution = true;
    setAlignmentParameters(scene.morphing);

    // The target: the unturned pattern resampled from a standard sphere, through its PMP file.
    const Rotation identity = rotationAbout({0, 0, 1}, 0);
    ASSERT_TRUE(ops.createSphere(QStringLiteral("20480"), 80, false));
    giveMaps(*scene.current(), levels(identity));
    ASSERT_TRUE(fillSphereMapFromSMPs(scene));
    const QString target = dir.filePath(QStringLiteral("T01_TARGET.pmp"));
    ASSERT_TRUE(saveSphericalCoordinateMaps(scene, target));
    ASSERT_TRUE(loadSphericalCoordinateMaps(scene, target));

    // The subject: the pattern turned by R, written as its curvature SMP.
    const Rotation R = rotationAbout({0.2, 0.9, -0.3}, 9.0);
    SurfaceMesh standard = icosphere(5, 80);
    giveMaps(standard, levels(R));
    const QString smp = dir.filePath(QStringLiteral("s1/s1_SPH_CURVATURE.smp"));
    QString why;
    ASSERT_TRUE(writeSmpFile(smp, *surfaceMapsOf(standard), standard.nrOfVertices, why)) << why.toStdString();
    a.groupAlignmentFiles = {smp};

    ASSERT_EQ(alignEachSourceToTarget(ops), AlignmentRunResult::Completed) << rec.lastMessageText().toStdString();
    const QString ssm = dir.filePath(QStringLiteral("s1/S1_SPH_ALIGNED_TO_T01.ssm"));
    std::vector<int> map;
    ASSERT_TRUE(parseSsmFile(ssm, standard.nrOfVertices, standard.nrOfVertices, {}, map));

    // Standard vertex q corresponds to subject vertex map[q], which started at u.
    QFile pairs(dir.filePath("pairs.bin"));
    ASSERT_TRUE(pairs.open(QIODevice::WriteOnly));
    for (int q = 0; q < standard.nrOfVertices; ++q) {
        const Dir s = directionOf(standard.vertexX[size_t(q)], standard.vertexY[size_t(q)], standard.vertexZ[size_t(q)]);
        const size_t w = size_t(map[size_t(q)]);
        const Dir u = directionOf(standard.vertexX[w], standard.vertexY[w], standard.vertexZ[w]);
        const double row[6] = {s[0], s[1], s[2], u[0], u[1], u[2]};
        pairs.write(reinterpret_cast<const char*>(row), sizeof row);
    }
    pairs.close();
    QStringList args{dir.filePath("pairs.bin")};
    for (const auto& r : R)
        for (double v : r)
            args << QString::number(v, 'g', 17);
    const std::vector<double> angle = referenceNumbers(
        QStringLiteral("import sys, numpy as np\nfrom scipy.spatial.transform import Rotation\n"
                       "p = np.fromfile(sys.argv[1], '<f8').reshape(-1, 6)\n"
                       "est, _ = Rotation.align_vectors(p[:, :3], p[:, 3:])\n"
                       "true = Rotation.from_matrix(np.array(sys.argv[2:], float).reshape(3, 3))\n"
                       "print(np.degrees((est * true.inv()).magnitude()), np.degrees(true.magnitude()))\n"),
        args);
    ASSERT_EQ(angle.size(), 2u);
    EXPECT_NEAR(angle[1], 9.0, 1e-6);
    // A subject vertex starting at u ends where the target has its value, at R u;
    // est maps the starting points onto the standard positions, so it is R.
    EXPECT_LT(angle[0], 1.5) << "the alignment left " << angle[0] << " degrees of the 9 degree turn";
}
