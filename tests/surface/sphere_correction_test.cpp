// Distortion correction of a sphere against its folded mesh, as the "Correct"
// step of the cortex-based alignment runs it: a reconstructed, smoothed and
// sphere-mapped genus-0 phantom (plain and extended rings) corrected at the
// dialog's settings and stopped in its third pause, once its checks are
// decided. The first iterations follow numpy of the rule; the distortion
// falls below what the rule reaches before it diverges, no triangle folds
// over, every vertex stays finite, and the sphere kept is the best state
// reached, not the one the pause left; the smoothing that follows keeps the
// correction; a run that only smooths a corrected sphere says that it failed.
// A cut, flattened cap corrected in unfolding mode keeps its folds and area;
// a run whose smoothing unfolds triangles is kept though its distortion rises.
// The smoothing after a correction gives back nothing, also where it would
// unfold triangles, and the figures logged for the centred sphere are numpy's
// of the saved file. A correction started off its radius, on a genus-1
// sphere too, has every vertex on the sphere after every iteration, the
// corners it puts back included. Folds are counted about the centroid of the sphere.

#include "foundation/recording_feedback.h"
#include "surface/alignment/alignment_rules.h"
#include "surface/alignment/sphere_maps.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/distortion_terms.h"
#include "surface/morphing/flattening_cuts.h"
#include "surface/morphing/morphing_engine.h"
#include "tests/support/python_reference.h"
#include "tests/surface/white_matter_phantom.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

struct Sphere
{
    SurfaceMesh mesh;
    QString folded, sphere;  // the files
    MorphingParameters p;
    std::vector<std::uint8_t> voxel = std::vector<std::uint8_t>(8, 0);
    MorphingInputs in;
};

// Mean linear distortion against the reference lengths and the triangles whose
// normal faces the other way than most, about the centroid of the vertices.
std::pair<double, int> measure(const SurfaceMesh& m)
{
    double centre[3] = {0, 0, 0};
    for (int v = 0; v < m.nrOfVertices; ++v) {
        centre[0] += m.vertexX[v] / double(m.nrOfVertices);
        centre[1] += m.vertexY[v] / double(m.nrOfVertices);
        centre[2] += m.vertexZ[v] / double(m.nrOfVertices);
    }
    const ReferenceLengths* ref = referenceLengthsOf(m);
    double sum = 0;
    int count = 0;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const QVector<int>& ring = m.neighbors->ring(v);
        for (int j = 0; j < ring.size(); ++j) {
            const int w = ring[j];
            const double L = std::hypot(m.vertexX[v] - m.vertexX[w], m.vertexY[v] - m.vertexY[w],
                                        m.vertexZ[v] - m.vertexZ[w]);
            if (v < w && L > 0.001) {
                sum += std::abs(ref->at(v, j) - L) / L;
                ++count;
            }
        }
    }
    std::vector<double> radial(size_t(m.nrOfTriangles));
    double total = 0;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* k = &m.triangles[3 * size_t(t)];
        double p[3][3];
        for (int c = 0; c < 3; ++c) {
            p[c][0] = m.vertexX[k[c]];
            p[c][1] = m.vertexY[k[c]];
            p[c][2] = m.vertexZ[k[c]];
        }
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        double r = 0;
        for (int c = 0; c < 3; ++c)
            r += n[c] * ((p[0][c] + p[1][c] + p[2][c]) / 3 - centre[c]);
        radial[size_t(t)] = r;
        total += r;
    }
    int folded = 0;
    for (double r : radial)
        folded += (r > 0) != (total > 0);
    return {100 * sum / std::max(count, 1), folded};
}

// Fewer folded triangles first, then lower distortion (with a margin for rounding).
bool noWorse(std::pair<double, int> a, std::pair<double, int> b)
{
    return a.second < b.second || (a.second == b.second && a.first <= b.first + 1e-4);
}

// With `onRadius` false the sphere is left as "Morph to sphere" and the
// centring leave it: about its radius, not on it. With `handle` the folded
// mesh has genus 1, so that its sphere keeps folds.
void makeSphere(Sphere& s, QTemporaryDir& dir, bool ext, bool onRadius = true, bool handle = false)
{
    const WhiteMatterPhantom phantom(1.0, handle);
    s.mesh = smoothedPhantomMesh(phantom, 30, 0.5f, ext);
    s.folded = dir.filePath("folded.srf");
    s.sphere = dir.filePath("sphere.srf");
    QString why;
    ASSERT_TRUE(writeSrfFile(s.folded, s.mesh, why)) << why.toStdString();
    ASSERT_FALSE(readLinkedMeshVertices(s.folded, s.mesh, false).isEmpty());
    s.mesh.linkedMeshOn = true;
    s.in.volume.data = s.voxel.data();
    s.in.volume.dimX = s.in.volume.dimY = s.in.volume.dimZ = 2;
    // "Morph": to a sphere at the dialog's settings for a mesh with extended rings.
    MorphRunValues v;
    v.iterations = 800;
    v.distortionStart = ext ? 0.001 : 0.01;
    v.distortionEnd = ext ? 0.03 : 0.1;
    v.sphereForceStart = 0.01;
    v.sphereForceEnd = 0.69;
    v.sphereRadius = float(std::sqrt(linkedMeshArea(s.mesh) / 4.0 / 3.14159265359));
    s.p.sphereMode = true;
    writeRunParameters(AlignmentRun::MorphToSphere, v, s.p);
    if (handle) {
        // "Morph" refuses a mesh with a handle; its sphere is the smoothed
        // mesh put about the radius from its centroid, folds and all.
        ASSERT_EQ(runMorphing(s.mesh, s.p, s.in, {}, 4).status, MorphingStatus::Failed);
        double c[3] = {0, 0, 0};
        for (int i = 0; i < s.mesh.nrOfVertices; ++i)
            c[0] += s.mesh.vertexX[i], c[1] += s.mesh.vertexY[i], c[2] += s.mesh.vertexZ[i];
        for (double& a : c)
            a /= s.mesh.nrOfVertices;
        for (int i = 0; i < s.mesh.nrOfVertices; ++i) {
            const double d[3] = {s.mesh.vertexX[i] - c[0], s.mesh.vertexY[i] - c[1], s.mesh.vertexZ[i] - c[2]};
            const double r = std::hypot(d[0], d[1], d[2]) / (v.sphereRadius * (1 + 0.02 * std::sin(0.3 * i)));
            s.mesh.vertexX[i] = float(c[0] + d[0] / r);
            s.mesh.vertexY[i] = float(c[1] + d[1] / r);
            s.mesh.vertexZ[i] = float(c[2] + d[2] / r);
        }
    } else {
        ASSERT_EQ(runMorphing(s.mesh, s.p, s.in, {}, 4).iterations, v.iterations);
    }
    centerMorphedHemisphere(&s.mesh, s.p);
    ASSERT_TRUE(loadAndComputeMeshDistances(s.folded, s.mesh, false));
    // "Correct" at the dialog's settings.
    v.iterations = 3000;
    v.distortionStart = ext ? 0.1 : 0.2;
    v.distortionEnd = ext ? 0.16 : 0.33;
    s.p.sphereMode = false;
    s.p.sphereProjection = true;
    s.p.alignmentMode = false;
    s.p.useAverageLength = false;
    s.p.useReferencedMeshLengths = true;
    writeRunParameters(AlignmentRun::CorrectDistortion, v, s.p);
    // The sphere the correction starts from, on its radius.
    for (int i = 0; onRadius && i < s.mesh.nrOfVertices; ++i) {
        const double d[3] = {s.mesh.vertexX[i] - 128.0, s.mesh.vertexY[i] - 128.0, s.mesh.vertexZ[i] - 128.0};
        const double r = std::hypot(d[0], d[1], d[2]);
        s.mesh.vertexX[i] = float(128 + v.sphereRadius * d[0] / r);
        s.mesh.vertexY[i] = float(128 + v.sphereRadius * d[1] / r);
        s.mesh.vertexZ[i] = float(128 + v.sphereRadius * d[2] / r);
    }
    ASSERT_TRUE(writeSrfFile(s.sphere, s.mesh, why)) << why.toStdString();
}

bool allFinite(const SurfaceMesh& m)
{
    for (int v = 0; v < m.nrOfVertices; ++v)
        if (!std::isfinite(m.vertexX[v]) || !std::isfinite(m.vertexY[v]) || !std::isfinite(m.vertexZ[v]))
            return false;
    return true;
}

std::vector<std::vector<double>> ruleInNumpy(const Sphere& s, int iterations)
{
    return referenceLines(QStringLiteral("import runpy, sys\nsys.argv = ['rule'] + sys.argv[1:]\n"
                                         "runpy.run_path(r'%1', run_name='__main__')\n")
                              .arg(testDataPath(QStringLiteral("sphere_correction_reference.py"))),
                          {s.sphere, s.folded, QString::number(s.p.nrOfMorphingIterations),
                           QString::number(s.p.distortionReductionForce),
                           QString::number(s.p.endDistortionReductionForce), QString::number(s.p.sphereRadius),
                           QString::number(iterations)});
}

}  // namespace

TEST(SphereCorrection, FollowsTheRuleThenKeepsLoweringTheDistortionWithoutFolds)
{
    SKIP_WITHOUT_PYTHON("numpy");
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended rings" : "plain rings");
        RecordingFeedback feedback;
        QTemporaryDir dir;
        Sphere s;
        makeSphere(s, dir, extended);
        ASSERT_EQ(s.p.nrOfMorphingIterations, 3000);
        const auto [startDistortion, startFolds] = measure(s.mesh);

        // The rule in numpy: 80 iterations (60 of them a pause), and 300.
        const auto early = ruleInNumpy(s, 80);
        const auto rule = ruleInNumpy(s, 300);
        ASSERT_EQ(early.size(), size_t(81 + s.mesh.nrOfVertices));
        ASSERT_EQ(rule.size(), size_t(301 + s.mesh.nrOfVertices));
        EXPECT_NEAR(rule[0][0], startDistortion, 1e-3);
        double bestOfRule = rule[0][0];
        for (int i = 0; i < 300; ++i)
            bestOfRule = std::min(bestOfRule, rule[size_t(i)][0]);

        // The run stops where its checks are decided: 40 iterations into its
        // third pause, which has raised the distortion above that at 600.
        constexpr int kStopAt = 640;
        MorphingHooks hooks;
        int done = 0;
        std::pair<double, int> best{startDistortion, startFolds};
        std::vector<double> distortions;  // after every 20 iterations
        std::vector<std::array<float, 3>> at80;
        int worstFolds = 0;
        bool finite = true;
        hooks.redraw = [&] {
            done += 20;
            if (done > kStopAt)
                return;  // the redraw at the end
            const auto [d, folds] = measure(s.mesh);
            distortions.push_back(d);
            if (noWorse({d, folds}, best))
                best = {d, folds};
            if (done == kStopAt)
                g_StopComputations = 1;
            worstFolds = std::max(worstFolds, folds);
            finite = finite && allFinite(s.mesh);
            if (done == 80)
                for (int v = 0; v < s.mesh.nrOfVertices; ++v)
                    at80.push_back({s.mesh.vertexX[v], s.mesh.vertexY[v], s.mesh.vertexZ[v]});
        };
        const MorphingOutcome r = runMorphing(s.mesh, s.p, s.in, hooks, 4);
        g_StopComputations = 0;
        EXPECT_EQ(r.iterations, kStopAt);
        EXPECT_EQ(r.status, MorphingStatus::Cancelled);
        ASSERT_EQ(distortions.size(), size_t(kStopAt / 20));
        ASSERT_EQ(at80.size(), size_t(s.mesh.nrOfVertices));
        double worst = 0;
        for (int v = 0; v < s.mesh.nrOfVertices; ++v)
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(at80[size_t(v)][size_t(k)] - early[size_t(81 + v)][size_t(k)]));
        EXPECT_LT(worst, 0.01) << "the first 80 iterations are the rule's";
        EXPECT_TRUE(finite);
        EXPECT_LE(worstFolds, startFolds);
        // Every 20 iterations outside the pauses lower the distortion.
        for (size_t k = 1; k < distortions.size(); ++k) {
            const int from = int(k) * 20;
            if (from % 300 >= 60)
                EXPECT_LE(distortions[k], distortions[k - 1]) << "iterations " << from << " to " << from + 20;
        }
        const auto [endDistortion, endFolds] = measure(s.mesh);
        EXPECT_LE(endFolds, startFolds);
        EXPECT_TRUE(noWorse({endDistortion, endFolds}, best))
            << endDistortion << " % / " << endFolds << " kept, best seen " << best.first << " % / " << best.second;
        EXPECT_LT(endDistortion, distortions.back() - 0.1) << "the pause's state is not the one kept";
        EXPECT_LT(endDistortion, 0.5 * startDistortion);
        EXPECT_LT(endDistortion, bestOfRule) << "below the best the rule reaches in its first 300 iterations";
        EXPECT_NEAR(s.p.meanLinearDistortion, endDistortion, 1e-3) << "the result reported is the mesh's";
        EXPECT_TRUE(feedback.messages.empty());
        ASSERT_FALSE(feedback.logLines.isEmpty());
        EXPECT_TRUE(feedback.logLines.contains(QString::asprintf("// Linear distortion: %5.2f", endDistortion)));
        EXPECT_TRUE(feedback.logLines.contains(
            QStringLiteral("// Folded triangles: %1 (%2 at the start)").arg(endFolds).arg(startFolds)));

        // The smoothing that follows (60 iterations at 0.8 on the sphere)
        // keeps what the correction won; the figures logged are the mesh's.
        {
            MorphingParameters p = s.p;
            p.nrOfMorphingIterations = 60;
            p.smoothingForce = 0.8f;
            p.screenUpdatePeriod = 20;
            p.useAverageLength = p.useReferencedMeshLengths = p.distortionCorrection = false;
            p.distortionReductionForce = p.endDistortionReductionForce = 0;
            p.smoothingMode = true;
            MorphingHooks keep;
            keep.keepCorrection = true;
            feedback.clear();
            EXPECT_EQ(runMorphing(s.mesh, p, s.in, keep, 4).status, MorphingStatus::Completed);
            const auto smoothed = measure(s.mesh);
            EXPECT_TRUE(noWorse(smoothed, {endDistortion, endFolds}))
                << smoothed.first << " % / " << smoothed.second << " after smoothing";
            EXPECT_LE(smoothed.first, endDistortion + 1e-9) << "the smoothing gives back nothing";
            EXPECT_FALSE(feedback.logLines.contains(QStringLiteral("// Result of distortion correction:")));
            ASSERT_TRUE(logCorrectedMesh(s.mesh, p, 4));
            EXPECT_TRUE(feedback.logLines.contains(QString::asprintf("// Linear distortion: %5.2f", smoothed.first)))
                << feedback.logLines.join('|').toStdString();
            EXPECT_TRUE(feedback.logLines.contains(QStringLiteral("// Folded triangles: %1").arg(smoothed.second)));
            EXPECT_TRUE(feedback.messages.empty());
        }

        // Fifty more iterations are all pause: smoothing alone raises the
        // distortion of the corrected sphere, so the run says it failed and
        // leaves the sphere as it was.
        const std::vector<float> x = s.mesh.vertexX;
        feedback.clear();
        s.p.nrOfMorphingIterations = 50;
        const MorphingOutcome again = runMorphing(s.mesh, s.p, s.in, {}, 4);
        EXPECT_EQ(again.status, MorphingStatus::Failed);
        EXPECT_EQ(s.mesh.vertexX, x);
        ASSERT_EQ(feedback.messages.size(), 1u);
        EXPECT_TRUE(feedback.messages[0].text.startsWith("ERROR - Distortion correction failed")) 
            << feedback.messages[0].text.toStdString();
        // All fifty ran: the status line ends at the last of them.
        ASSERT_FALSE(feedback.statusTexts.isEmpty());
        EXPECT_TRUE(feedback.statusTexts.last().startsWith("Iteration: 50 / 50 "))
            << feedback.statusTexts.last().toStdString();
    }
}

TEST(SphereCorrection, OneAndThreeThreadsGiveTheSameSphere)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    Sphere s;
    makeSphere(s, dir, true);
    s.p.nrOfMorphingIterations = 200;
    const SurfaceMesh start = copyOfGeometry(s.mesh);
    const MorphingParameters p = s.p;
    ASSERT_EQ(runMorphing(s.mesh, s.p, s.in, {}, 1).iterations, 200);
    const std::vector<float> x = s.mesh.vertexX, y = s.mesh.vertexY, z = s.mesh.vertexZ;
    s.mesh.vertexX = start.vertexX;
    s.mesh.vertexY = start.vertexY;
    s.mesh.vertexZ = start.vertexZ;
    s.p = p;
    ASSERT_EQ(runMorphing(s.mesh, s.p, s.in, {}, 3).iterations, 200);
    EXPECT_EQ(s.mesh.vertexX, x);
    EXPECT_EQ(s.mesh.vertexY, y);
    EXPECT_EQ(s.mesh.vertexZ, z);
    EXPECT_NE(x, start.vertexX);
}

// The largest distance of a vertex from the sphere the run projects onto.
double offRadius(const SurfaceMesh& m, const MorphingParameters& p)
{
    double worst = 0;
    for (int v = 0; v < m.nrOfVertices; ++v)
        worst = std::max(worst, std::abs(std::hypot(m.vertexX[v] - double(p.sphereCenter[0]),
                                                    m.vertexY[v] - double(p.sphereCenter[1]),
                                                    m.vertexZ[v] - double(p.sphereCenter[2])) -
                                         p.sphereRadius));
    return worst;
}

TEST(SphereCorrection, StartedOffItsRadiusEveryVertexEndsOnTheSphere)
{
    // As "Morph to sphere" leaves it: the vertices about the radius. Corners
    // of triangles a trial would fold are put back; they too lie on the
    // sphere after every iteration, and the state kept is the best seen.
    struct Row
    {
        const char* name;
        bool extended, handle;
    };
    for (const Row& row : {Row{"plain rings", false, false}, Row{"extended rings", true, false},
                           Row{"genus 1", true, true}}) {
        SCOPED_TRACE(row.name);
        RecordingFeedback feedback;
        QTemporaryDir dir;
        Sphere s;
        makeSphere(s, dir, row.extended, false, row.handle);
        s.p.nrOfMorphingIterations = 400;
        s.p.screenUpdatePeriod = 1;  // a look after every iteration
        ASSERT_GT(offRadius(s.mesh, s.p), 0.1) << "the start lies off the radius";
        const double tolerance = 1e-5 * s.p.sphereRadius;
        std::pair<double, int> best = measure(s.mesh);
        int done = 0, firstOff = 0;
        double worstOff = 0;
        MorphingHooks hooks;
        hooks.redraw = [&] {
            if (++done > 400)
                return;  // the redraw at the end
            const double off = offRadius(s.mesh, s.p);
            if (off >= tolerance && firstOff == 0)
                firstOff = done;
            worstOff = std::max(worstOff, off);
            if (const auto q = measure(s.mesh); noWorse(q, best))
                best = q;
        };
        const MorphingOutcome r = runMorphing(s.mesh, s.p, s.in, hooks, 4);
        ASSERT_EQ(r.status, MorphingStatus::Completed) << feedback.lastMessageText().toStdString();
        EXPECT_EQ(done, 401);
        EXPECT_LT(worstOff, tolerance) << "first off the sphere after iteration " << firstOff;
        int off = 0;
        for (int v = 0; v < s.mesh.nrOfVertices; ++v)
            off += std::abs(std::hypot(s.mesh.vertexX[v] - 128.0, s.mesh.vertexY[v] - 128.0,
                                       s.mesh.vertexZ[v] - 128.0) - s.p.sphereRadius) >= tolerance;
        EXPECT_EQ(off, 0) << "of " << s.mesh.nrOfVertices << " vertices off the sphere in the state kept, by up to "
                          << offRadius(s.mesh, s.p);
        const auto kept = measure(s.mesh);
        EXPECT_TRUE(noWorse(kept, best)) << kept.first << " % / " << kept.second << " kept, best seen "
                                         << best.first << " % / " << best.second;
    }
}

namespace {

// Triangles of a flat map (z up) whose corners are all kept and that face down
// against most of the others, and the map's area.
std::pair<int, double> flatFoldsAndArea(const SurfaceMesh& m)
{
    std::vector<double> nz;
    double total = 0, area = 0;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* k = &m.triangles[3 * size_t(t)];
        if (m.colorCodes[k[0]] < 0 || m.colorCodes[k[1]] < 0 || m.colorCodes[k[2]] < 0)
            continue;
        const double ux = m.vertexX[k[1]] - m.vertexX[k[0]], uy = m.vertexY[k[1]] - m.vertexY[k[0]];
        const double wx = m.vertexX[k[2]] - m.vertexX[k[0]], wy = m.vertexY[k[2]] - m.vertexY[k[0]];
        nz.push_back(ux * wy - uy * wx);
        total += nz.back();
        area += std::abs(nz.back()) / 2;
    }
    int folded = 0;
    for (double z : nz)
        folded += (z > 0) != (total > 0);
    return {folded, area};
}

// A cap of a sphere (its lower part cut away), projected onto the plane: a
// flat map whose rim is squeezed against the folded cap's lengths (the
// folded cap written into folder), and the parameters of its unfolding with
// a correction against the referenced lengths at the morphing dialog's cap
// for extended meshes.
void flatCap(const QString& folder, SurfaceMesh& m, MorphingParameters& p)
{
    QString why;
    ASSERT_TRUE(buildSphereMesh(5, 40, 128, 128, 128, m, why)) << why.toStdString();
    const QString folded = QDir(folder).filePath("cap.srf");
    ASSERT_TRUE(writeSrfFile(folded, m, why)) << why.toStdString();
    ASSERT_FALSE(readLinkedMeshVertices(folded, m, false).isEmpty());
    m.linkedMeshOn = true;
    ASSERT_TRUE(loadAndComputeMeshDistances(folded, m, false));
    for (int v = 0; v < m.nrOfVertices; ++v)
        if (m.vertexZ[v] < 128 + 8)
            m.colorCodes[v] = -1000;
    m.noDeletedRegions = false;
    projectMeshOnXYPlane(m);
    CutSettings cut;
    prepareUnfoldingMode(p, cut, &m);
    p.distortionCorrection = true;
    p.useAverageLength = false;
    p.useReferencedMeshLengths = true;
    p.distortionReductionForce = p.endDistortionReductionForce = 0.18;
}

}  // namespace

TEST(FlatMapCorrection, CutUnfoldedPatchKeepsItsFoldsAndArea)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceMesh m;
    MorphingParameters p;
    flatCap(dir.path(), m, p);
    const auto [startFolds, startArea] = flatFoldsAndArea(m);
    ASSERT_EQ(startFolds, 0);

    // Stopping at 13 %.
    p.distortionStopThreshold = 13;
    p.nrOfMorphingIterations = 300;
    std::vector<std::uint8_t> voxel(8, 0);
    MorphingInputs in;
    in.volume.data = voxel.data();
    in.volume.dimX = in.volume.dimY = in.volume.dimZ = 2;
    const MorphingOutcome r = runMorphing(m, p, in, {}, 4);
    EXPECT_NE(r.status, MorphingStatus::Failed) << feedback.lastMessageText().toStdString();
    EXPECT_TRUE(allFinite(m));
    const auto [endFolds, endArea] = flatFoldsAndArea(m);
    EXPECT_LE(endFolds, startFolds) << "no new folds";
    const double capArea = meshArea(m, {m.linkedX.data(), m.linkedY.data(), m.linkedZ.data()});
    EXPECT_NEAR(endArea, capArea, 0.1 * capArea) << "the area is the folded cap's (" << startArea << " flat)";
    for (int v = 0; v < m.nrOfVertices; ++v)
        ASSERT_EQ(m.vertexZ[v], 128.0f) << "the map stays in its plane";
    EXPECT_TRUE(feedback.logLines.contains(QStringLiteral("// Folded triangles: %1 (%2 at the start)")
                                               .arg(endFolds)
                                               .arg(startFolds)))
        << feedback.logLines.join('|').toStdString();
}

// Run to its end without a stop at a distortion, the correction's step
// control stops moving the map before the last iteration: the run says in
// which iteration it moved the map last, and from there on the map, seen
// after every iteration, stays as it is (but for the rounding of its area
// matching).
TEST(FlatMapCorrection, ARunWhoseStepControlStopsMovingSaysWhere)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceMesh m;
    MorphingParameters p;
    flatCap(dir.path(), m, p);
    p.distortionStopThreshold = 0;
    p.nrOfMorphingIterations = 400;
    p.screenUpdatePeriod = 1;
    std::vector<std::uint8_t> voxel(8, 0);
    MorphingInputs in;
    in.volume.data = voxel.data();
    in.volume.dimX = in.volume.dimY = in.volume.dimZ = 2;
    std::vector<std::vector<float>> seen;   // x then y of every vertex, after each iteration
    MorphingHooks hooks;
    hooks.redraw = [&] {
        seen.push_back(m.vertexX);
        seen.back().insert(seen.back().end(), m.vertexY.begin(), m.vertexY.end());
    };
    const MorphingOutcome r = runMorphing(m, p, in, hooks, 4);
    ASSERT_EQ(r.status, MorphingStatus::Completed) << feedback.lastMessageText().toStdString();
    ASSERT_EQ(r.iterations, 400);
    const QRegularExpression said(QStringLiteral("^// The step control moved the mesh last in iteration (\\d+) of 400\\.$"));
    int last = -1;
    for (const QString& line : feedback.logLines)
        if (const QRegularExpressionMatch hit = said.match(line); hit.hasMatch())
            last = hit.captured(1).toInt();
    ASSERT_GT(last, 0) << feedback.logLines.join('|').toStdString();
    ASSERT_LT(last, 400);
    EXPECT_TRUE(feedback.statusTexts.last().endsWith(
        QStringLiteral("The step control moved the mesh last in iteration %1 of 400.").arg(last)));
    ASSERT_GE(seen.size(), 400u);
    // The area matching after each iteration rescales the map by rounding
    // only (a few float steps at 128 mm, 1.5e-5 each) once no step is taken.
    const auto largestChange = [&](size_t a, size_t b) {
        double d = 0;
        for (size_t v = 0; v < seen[a].size(); ++v)
            d = std::max(d, double(std::fabs(seen[a][v] - seen[b][v])));
        return d;
    };
    EXPECT_GT(largestChange(size_t(last - 1), size_t(last - 2)), 1e-3) << "iteration " << last << " moved the map";
    double drift = 0;
    for (size_t k = size_t(last); k < 400; ++k)
        drift = std::max(drift, largestChange(k, size_t(last - 1)));
    EXPECT_LT(drift, 1e-4);
    std::printf("flat-map correction: the step control moved the map last in iteration %d of 400\n", last);
}

TEST(SphereCorrection, ARunThatUnfoldsTrianglesIsKeptThoughTheDistortionRises)
{
    // A sphere that is its own folded mesh, with a few vertices pushed over a
    // neighbour: the run at the dialog's settings stays in its first pause,
    // whose smoothing unfolds the triangles and raises the distortion. Fewer
    // folds come first: the run keeps its result and says so.
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceMesh m;
    QString why;
    ASSERT_TRUE(buildSphereMesh(4, 50, 128, 128, 128, m, why)) << why.toStdString();
    const QString folded = dir.filePath("sphere.srf");
    ASSERT_TRUE(writeSrfFile(folded, m, why)) << why.toStdString();
    ASSERT_FALSE(readLinkedMeshVertices(folded, m, false).isEmpty());
    m.linkedMeshOn = true;
    ASSERT_TRUE(loadAndComputeMeshDistances(folded, m, false));
    for (int v : {100, 900, 1700}) {
        const int w = m.neighbors->ring(v)[0];
        const double d[3] = {2.0 * m.vertexX[w] - m.vertexX[v] - 128, 2.0 * m.vertexY[w] - m.vertexY[v] - 128,
                             2.0 * m.vertexZ[w] - m.vertexZ[v] - 128};
        const double r = std::hypot(d[0], d[1], d[2]);
        m.vertexX[v] = float(128 + 50 * d[0] / r);
        m.vertexY[v] = float(128 + 50 * d[1] / r);
        m.vertexZ[v] = float(128 + 50 * d[2] / r);
    }
    const auto [startDistortion, startFolds] = measure(m);
    ASSERT_GT(startFolds, 0);

    MorphingParameters p;
    MorphRunValues v;
    v.iterations = 50;
    v.distortionStart = 0.2;
    v.distortionEnd = 0.33;
    v.sphereRadius = 50;
    p.sphereCenter = {128, 128, 128};
    writeRunParameters(AlignmentRun::CorrectDistortion, v, p);
    ASSERT_TRUE(p.distortionPause && p.pauseLength >= 50);
    std::vector<std::uint8_t> voxel(8, 0);
    MorphingInputs in;
    in.volume.data = voxel.data();
    in.volume.dimX = in.volume.dimY = in.volume.dimZ = 2;
    const MorphingOutcome r = runMorphing(m, p, in, {}, 4);
    const auto [endDistortion, endFolds] = measure(m);
    EXPECT_EQ(r.status, MorphingStatus::Completed) << feedback.lastMessageText().toStdString();
    EXPECT_LT(endFolds, startFolds);
    EXPECT_GT(endDistortion, startDistortion) << "the smoothing alone raised the distortion";
    EXPECT_TRUE(feedback.messages.empty());
    EXPECT_TRUE(feedback.logLines.contains(
        QStringLiteral("// Folded triangles: %1 (%2 at the start)").arg(endFolds).arg(startFolds)))
        << feedback.logLines.join('|').toStdString();
}

TEST(SphereCorrection, TrailingSmoothingKeepsTheCorrectedSphereAndTheLogIsTheSavedFiles)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // A bumpy folded sphere and its sphere with a few vertices pushed over a
    // neighbour; corrected without a pause, the folds stay for the smoothing
    // to take away, at a price in distortion that it must not pay.
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceMesh folded;
    QString why;
    ASSERT_TRUE(buildSphereMesh(4, 50, 128, 128, 128, folded, why)) << why.toStdString();
    for (int v = 0; v < folded.nrOfVertices; ++v) {
        const double d[3] = {folded.vertexX[v] - 128.0, folded.vertexY[v] - 128.0, folded.vertexZ[v] - 128.0};
        const double r = std::hypot(d[0], d[1], d[2]);
        const double k = 1 + 0.2 * std::sin(3 * d[0] / r) * std::cos(2 * d[1] / r + d[2] / r);
        folded.vertexX[v] = float(128 + k * d[0]);
        folded.vertexY[v] = float(128 + k * d[1]);
        folded.vertexZ[v] = float(128 + k * d[2]);
    }
    const QString foldedFile = dir.filePath("folded.srf"), sphereFile = dir.filePath("sphere_SPHERE.srf");
    ASSERT_TRUE(writeSrfFile(foldedFile, folded, why)) << why.toStdString();
    SurfaceMesh m;
    ASSERT_TRUE(buildSphereMesh(4, 50, 128, 128, 128, m, why)) << why.toStdString();
    ASSERT_FALSE(readLinkedMeshVertices(foldedFile, m, false).isEmpty());
    m.linkedMeshOn = true;
    ASSERT_TRUE(loadAndComputeMeshDistances(foldedFile, m, false));
    const float radius = float(std::sqrt(linkedMeshArea(m) / 4.0 / 3.14159265359));
    for (int v = 0; v < m.nrOfVertices; ++v) {
        double d[3] = {m.vertexX[v] - 128.0, m.vertexY[v] - 128.0, m.vertexZ[v] - 128.0};
        if (v == 100 || v == 900 || v == 1700) {
            const int w = m.neighbors->ring(v)[0];
            for (int k = 0; k < 3; ++k)
                d[k] = 2.0 * (k == 0 ? m.vertexX[w] : k == 1 ? m.vertexY[w] : m.vertexZ[w]) - 128 - (d[k] + 128);
        }
        const double r = std::hypot(d[0], d[1], d[2]);
        m.vertexX[v] = float(128 + radius * d[0] / r);
        m.vertexY[v] = float(128 + radius * d[1] / r);
        m.vertexZ[v] = float(128 + radius * d[2] / r);
    }
    std::vector<std::uint8_t> voxel(8, 0);
    MorphingInputs in;
    in.volume.data = voxel.data();
    in.volume.dimX = in.volume.dimY = in.volume.dimZ = 2;

    MorphingParameters p;
    MorphRunValues v;
    v.iterations = 150;
    v.distortionStart = 0.2;
    v.distortionEnd = 0.33;
    v.sphereRadius = radius;
    p.sphereCenter = {128, 128, 128};
    p.useAverageLength = false;
    p.useReferencedMeshLengths = true;
    writeRunParameters(AlignmentRun::CorrectDistortion, v, p);
    p.distortionPause = false;
    const auto start = measure(m);
    ASSERT_GT(start.second, 0);
    const MorphingOutcome r = runMorphing(m, p, in, {}, 4);
    ASSERT_NE(r.status, MorphingStatus::Failed) << feedback.lastMessageText().toStdString();
    const auto corrected = measure(m);
    ASSERT_LT(corrected.first, start.first);
    const std::vector<float> x = m.vertexX, y = m.vertexY, z = m.vertexZ;

    // The smoothing at the dialog's settings, unguarded: fewer folds, more distortion.
    MorphingParameters smooth = p;
    smooth.nrOfMorphingIterations = 60;
    smooth.smoothingForce = 0.8f;
    smooth.screenUpdatePeriod = 20;
    smooth.useAverageLength = smooth.useReferencedMeshLengths = smooth.distortionCorrection = false;
    smooth.distortionReductionForce = smooth.endDistortionReductionForce = 0;
    smooth.smoothingMode = true;
    MorphingParameters plain = smooth;
    ASSERT_EQ(runMorphing(m, plain, in, {}, 4).status, MorphingStatus::Completed);
    const auto smoothed = measure(m);
    EXPECT_GT(smoothed.first, corrected.first + 1) << "the smoothing alone raises the distortion";
    m.vertexX = x, m.vertexY = y, m.vertexZ = z;

    // After the correction it gives back nothing: the corrected sphere is kept.
    MorphingHooks keep;
    keep.keepCorrection = true;
    feedback.clear();
    ASSERT_EQ(runMorphing(m, smooth, in, keep, 4).status, MorphingStatus::Completed);
    const auto kept = measure(m);
    EXPECT_LE(kept.first, corrected.first + 1e-9);
    EXPECT_LE(kept.second, corrected.second);
    EXPECT_EQ(m.vertexX, x);
    EXPECT_EQ(m.vertexY, y);
    EXPECT_EQ(m.vertexZ, z);

    // Centred as the dialog leaves it and saved: the log is the file's, by numpy.
    m.vertexX = x, m.vertexY = y, m.vertexZ = z;
    for (float& c : m.vertexX)
        c += 0.37f;
    centerMorphedHemisphere(&m, smooth);
    ASSERT_TRUE(logCorrectedMesh(m, smooth, 3));
    ASSERT_TRUE(writeSrfFile(sphereFile, m, why)) << why.toStdString();
    const std::vector<double> figures = referenceNumbers(
        QStringLiteral("import runpy, sys, numpy as np\n"
                       "srf = runpy.run_path(r'%1')\n"
                       "p, rings, tris = srf['read_srf'](sys.argv[1]); f, _, _ = srf['read_srf'](sys.argv[2])\n"
                       "src = np.concatenate([np.full(len(r), v) for v, r in enumerate(rings)])\n"
                       "dst = np.concatenate(rings)\n"
                       "ref = np.linalg.norm(f[src] - f[dst], axis=1); L = np.linalg.norm(p[src] - p[dst], axis=1)\n"
                       "ok = (src < dst) & (L > 0.001)\n"
                       "print(100 * np.mean(np.abs(ref[ok] - L[ok]) / L[ok]), "
                       "srf['folded_triangles'](p, tris, p.mean(axis=0)))\n")
            .arg(testDataPath(QStringLiteral("sphere_correction_reference.py"))),
        {sphereFile, foldedFile});
    ASSERT_EQ(figures.size(), 2u);
    ASSERT_TRUE(std::isfinite(figures[0]));
    const QStringList distortion = feedback.logLines.filter(QStringLiteral("// Linear distortion: "));
    ASSERT_EQ(distortion.size(), 1) << feedback.logLines.join('|').toStdString();
    EXPECT_NEAR(distortion[0].mid(22).toDouble(), figures[0], 0.005 + 1e-9) << distortion[0].toStdString();
    EXPECT_TRUE(feedback.logLines.contains(QStringLiteral("// Folded triangles: %1").arg(int(figures[1]))))
        << feedback.logLines.join('|').toStdString();
}
