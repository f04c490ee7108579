// The morphing engine: smoothing and the other terms against numpy steps
// written from the rules, thread-count independence, stops and cancel, step
// files, the ramp and pause of the length term, distortion colours and the
// checks that refuse a run.

#include "foundation/recording_feedback.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/distortion_terms.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Runs the reference script with the given arguments and returns its printed lines as numbers. The
// small program passed on puts the script's path into sys.argv[0] and runs it as __main__, so the
// script sees its arguments as if started directly. The r'' string keeps backslashes in a Windows
// path.
std::vector<std::vector<double>> morphingReference(const QStringList& args)
{
    return referenceLines(QStringLiteral("import runpy, sys\nsys.argv = [%1] + sys.argv[1:]\n"
                                         "runpy.run_path(sys.argv[0], run_name='__main__')\n")
                              .arg(QStringLiteral("r'%1'").arg(testDataPath(QStringLiteral("morphing_reference.py")))),
                          args);
}

// Largest difference in a single coordinate over the mesh's vertices, not a distance. Line first +
// v must hold the three coordinates of vertex v; nothing is bounds-checked here, so callers
// compare the number of lines with the vertex count beforehand.
double worstDifference(const SurfaceMesh& m, const std::vector<std::vector<double>>& lines, size_t first = 0)
{
    double worst = 0;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const auto& p = lines[first + size_t(v)];
        worst = std::max({worst, std::abs(m.vertexX[v] - p[0]), std::abs(m.vertexY[v] - p[1]),
                          std::abs(m.vertexZ[v] - p[2])});
    }
    return worst;
}

// Parameters with every force off and no area matching, one iteration.
MorphingParameters quietParameters()
{
    MorphingParameters p;
    p.nrOfMorphingIterations = 1;
    p.smoothingForce = 0;
    p.surfaceFindingForce = 0;
    p.keepSurfaceAreaConstant = false;
    p.borderControl = 0;
    return p;
}

// A cube of n voxels a side, together with inputs pointing at it. The engine refuses a run without
// a volume, so even tests of pure smoothing pass a small one. inputs holds a bare pointer into
// voxels: the Volume has to outlive the run, and a copy's inputs would still point at the
// original's voxels.
struct Volume
{
    std::vector<std::uint8_t> voxels;
    MorphingInputs inputs;
    explicit Volume(int n, std::uint8_t value = 0) : voxels(size_t(n) * n * n, value)
    {
        inputs.volume.data = voxels.data();
        inputs.volume.dimX = inputs.volume.dimY = inputs.volume.dimZ = n;
    }
};

// The script is asked for 0 iterations with force 0, so it serves just to write a rippled sphere;
// its printed positions are ignored. The normals are computed here, so that copies start with
// normals that fit the positions. It needs Python, so a test calls it after SKIP_WITHOUT_PYTHON.
SurfaceMesh sphereMesh(QTemporaryDir& dir, int passes, double ripple)
{
    const QString file = dir.filePath("sphere.srf");
    morphingReference({"smooth", file, QString::number(passes), QString::number(ripple), "0", "0"});
    SurfaceMesh m = readMeshOrFail(file);
    computeVertexNormals(m);
    return m;
}

// Mean of the squared distances from (128, 128, 128) minus the square of their mean: 0 for a
// perfect sphere around that point. Radii 49 and 51 give 2501 - 50 * 50 = 1. As a measure of
// ripple it needs a mesh centred there.
double radiusVariance(const SurfaceMesh& m)
{
    double sum = 0, sum2 = 0;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const double r = std::hypot(m.vertexX[v] - 128.0, m.vertexY[v] - 128.0, m.vertexZ[v] - 128.0);
        sum += r;
        sum2 += r * r;
    }
    const double mean = sum / m.nrOfVertices;
    return sum2 / m.nrOfVertices - mean * mean;
}

}  // namespace

TEST(MorphingEngine, SmoothingFiftyIterationsEqualsTheNumpyRuleAndFlattensTheRipple)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback feedback;
    QTemporaryDir dir;
    const QString file = dir.filePath("rippled.srf");
    const auto expected = morphingReference({"smooth", file, "3", "0.15", "50", "0.05"});
    SurfaceMesh m = readMeshOrFail(file);
    ASSERT_EQ(expected.size(), size_t(m.nrOfVertices));
    computeVertexNormals(m);
    const double before = radiusVariance(m);
    MorphingParameters p = quietParameters();
    p.nrOfMorphingIterations = 50;
    p.smoothingForce = 0.05f;
    p.smoothingMode = true;
    Volume vol(4);
    const MorphingOutcome r = runMorphing(m, p, vol.inputs, {}, 2);
    EXPECT_EQ(r.iterations, 50);
    EXPECT_EQ(r.status, MorphingStatus::Completed);
    EXPECT_LT(worstDifference(m, expected), 2e-3);
    EXPECT_LT(radiusVariance(m), 0.5 * before);
    EXPECT_EQ(feedback.statusTexts.back().trimmed(), "Iteration: 50 / 50");
}

// 150 passes of smoothing alone, bit for bit against numpy of the rule: the
// mean offset to the ring neighbours summed in double precision in ring
// order, divided by the ring size, times the force, added to the position
// and rounded to single precision. The normals at the end are those of the
// final positions.
TEST(MorphingEngine, SmoothingPassesEqualTheRuleBitForBitOnAnyThreadCount)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback feedback;
    QTemporaryDir dir;
    const SurfaceMesh start = sphereMesh(dir, 5, 0.2);
    const int n = start.nrOfVertices;
    // The script below has n = 10242 written into it, so another mesh size would make it misread
    // both files; hence the ASSERT.
    ASSERT_EQ(n, 10242);
    // positions holds the x of each vertex, then the y, then the z, as 32-bit floats. rings holds
    // for each vertex its neighbour count followed by that many indices in ring order, which
    // matters because the order of a floating-point sum can change its last bits.
    QFile positions(dir.filePath("positions.f32")), rings(dir.filePath("rings.i32"));
    ASSERT_TRUE(positions.open(QIODevice::WriteOnly) && rings.open(QIODevice::WriteOnly));
    for (const std::vector<float>* a : {&start.vertexX, &start.vertexY, &start.vertexZ})
        positions.write(reinterpret_cast<const char*>(a->data()), qint64(n * sizeof(float)));
    for (int v = 0; v < n; ++v) {
        const std::int32_t count = start.neighbors->count(v);
        rings.write(reinterpret_cast<const char*>(&count), sizeof count);
        for (int j = 0; j < count; ++j) {
            const std::int32_t w = start.neighbors->ring(v)[j];
            rings.write(reinterpret_cast<const char*>(&w), sizeof w);
        }
    }
    positions.close();
    rings.close();
    const QString out = dir.filePath("smoothed.f32");
    // Rings are padded with 0 to the longest one, and j < count masks the padding, so a short ring
    // does not pick up vertex 0. Adding one ring place at a time repeats the order of a per-vertex
    // loop. The force is rounded to single precision and then widened, as 0.07f is in the
    // parameters.
    const std::vector<double> done = referenceNumbers(QStringLiteral(R"(
import sys
import numpy as np
n = 10242
x = np.fromfile(sys.argv[1], np.float32).reshape(3, n)
words = np.fromfile(sys.argv[2], np.int32)
rings, at = [], 0
for v in range(n):
    rings.append(words[at + 1:at + 1 + words[at]])
    at += 1 + words[at]
count = np.array([len(r) for r in rings])
table = np.zeros((n, count.max()), np.int64)
for v, r in enumerate(rings):
    table[v, :len(r)] = r
force = np.float64(np.float32(0.07))
for _ in range(150):
    p = x.astype(np.float64)
    s = np.zeros((3, n))
    for j in range(count.max()):
        s += np.where(j < count, p[:, table[:, j]] - p, 0.0)
    x = (p + (force * (s / count) + 0.0)).astype(np.float32)
x.tofile(sys.argv[3])
print(150)
)"),
                                                      {positions.fileName(), rings.fileName(), out});
    ASSERT_EQ(done, std::vector<double>{150});
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), qsizetype(3 * n * sizeof(float)));
    std::vector<float> expected[3];
    for (int k = 0; k < 3; ++k) {
        expected[k].resize(size_t(n));
        std::memcpy(expected[k].data(), bytes.constData() + size_t(k) * size_t(n) * sizeof(float),
                    size_t(n) * sizeof(float));
        for (float e : expected[k])
            ASSERT_TRUE(std::isfinite(e));
    }
    // Each thread count starts from a fresh copy, and the results are compared without tolerance:
    // rounding has to be the same however the vertices are shared out.
    for (int threads : {1, 4, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        SurfaceMesh m = copyOfGeometry(start);
        MorphingParameters p = quietParameters();
        p.nrOfMorphingIterations = 150;
        p.smoothingForce = 0.07f;
        p.smoothingMode = true;
        p.screenUpdatePeriod = 40;  // normals and redraws at 40, 80 and 120, none at the end
        int redraws = 0;
        MorphingHooks hooks;
        hooks.redraw = [&] { ++redraws; };
        Volume vol(4);
        EXPECT_EQ(runMorphing(m, p, vol.inputs, hooks, threads).iterations, 150);
        EXPECT_EQ(m.vertexX, expected[0]);
        EXPECT_EQ(m.vertexY, expected[1]);
        EXPECT_EQ(m.vertexZ, expected[2]);
        // Passes 40, 80 and 120 account for three redraws; 150 is not a multiple of 40, and the
        // count of four includes one more beyond the periodic ones.
        EXPECT_EQ(redraws, 4);
        SurfaceMesh again = copyOfGeometry(m);
        computeVertexNormals(again);
        EXPECT_EQ(m.normalX, again.normalX);
        EXPECT_EQ(m.normalY, again.normalY);
        EXPECT_EQ(m.normalZ, again.normalZ);
        EXPECT_EQ(m.colorCodes, start.colorCodes);
    }
}

TEST(MorphingEngine, OneIterationOfEachTermEqualsNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback feedback;
    struct Case
    {
        const char* name;
        std::function<void(MorphingParameters&)> set;
    };
    const Case cases[] = {
        {"find",
         [](MorphingParameters& p) {
             p.smoothingForce = 0.1f;
             p.surfaceFindingForce = 0.5f;
             p.findIntensity = 100;
             p.distortionReductionForce = 0.2f;
             p.useAverageLength = true;
         }},
        {"sphere",
         [](MorphingParameters& p) {
             p.sphereMode = true;
             p.sphereForce = p.endSphereForce = 0.8;
             p.sphereRadius = 30;
             p.smoothingForce = 0.05f;
             p.surfaceFindingForce = 0.5f;  // no surface finding in sphere mode
         }},
        {"unfold",
         [](MorphingParameters& p) {
             p.unfoldingMode = true;
             p.unfoldingCenter = {30, 34};
             p.useRegionVectors = true;
             p.smoothingForce = 0.1f;
         }},
        {"border",
         [](MorphingParameters& p) {
             p.smoothingMode = true;
             p.smoothingForce = 0.2f;
             p.borderControl = 0.5f;
         }},
        {"reference",
         [](MorphingParameters& p) {
             // The average length has to be switched off: with it on, the length term pulls toward
             // one target length and measures no distortion.
             p.useAverageLength = false;
             p.useReferencedMeshLengths = true;
             p.distortionReductionForce = 0.1f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto expected = morphingReference({"step", dir.path(), c.name});
        std::vector<double> distortion;
        // Position lines have three numbers. A first line of two is the mean distortion and the
        // edge count; it is taken off so that line v belongs to vertex v again.
        if (!expected.empty() && expected[0].size() == 2) {
            distortion = expected[0];
            expected.erase(expected.begin());
        }
        SurfaceMesh m = readMeshOrFail(dir.filePath("mesh.srf"));
        m.noDeletedRegions = hasNoDeletedRegions(m);
        ASSERT_EQ(expected.size(), size_t(m.nrOfVertices));
        QFile raw(dir.filePath("volume.raw"));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // 64 * 64 * 64 is 262144 bytes, exactly the size of vol.voxels, which the copy below fills
        // without a check of its own.
        ASSERT_EQ(bytes.size(), 64 * 64 * 64);
        Volume vol(64);
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(vol.voxels.data()));
        if (!distortion.empty()) {
            const QString folded = dir.filePath("folded.srf");
            // The order counts: the linked coordinates are read into the mesh first, since the
            // distances are then measured on them. The returned text is non-empty on success.
            ASSERT_FALSE(readLinkedMeshVertices(folded, m, false).isEmpty());
            m.linkedMeshOn = true;
            ASSERT_TRUE(loadAndComputeMeshDistances(folded, m, false));
        }
        MorphingParameters p = quietParameters();
        c.set(p);
        // runMorphing also writes into p: the mean distortion and edge count checked below come
        // back through it.
        const MorphingOutcome r = runMorphing(m, p, vol.inputs, {}, 1);
        EXPECT_EQ(r.iterations, 1);
        EXPECT_LT(worstDifference(m, expected), 2e-4);
        if (!distortion.empty()) {
            EXPECT_NEAR(p.meanLinearDistortion, distortion[0], 1e-3);
            EXPECT_EQ(p.distortionEdgeCount, int(distortion[1]));
        }
    }
}

TEST(MorphingEngine, OneThreeAndEightThreadsGiveIdenticalMeshes)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback feedback;
    QTemporaryDir dir;
    const SurfaceMesh start = sphereMesh(dir, 5, 0.2);
    ASSERT_EQ(start.nrOfVertices, 10242);
    // Brighter toward (128, 120, 130): surface finding pulls unevenly.
    Volume vol(256);
    // x runs fastest in the voxel array. The value falls by 3 per unit of distance from the bright
    // point, for example 255 - 30 = 225 at 10 units, and the clamp holds it at 0 from 85 units on,
    // where the cast to a byte would otherwise get a negative number.
    for (int z = 0; z < 256; ++z)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                vol.voxels[(size_t(z) * 256 + y) * 256 + x] =
                    std::uint8_t(std::clamp(255.0 - 3 * std::hypot(x - 128.0, y - 120.0, z - 130.0), 0.0, 255.0));
    std::vector<SurfaceMesh> results;
    std::vector<double> distortions;
    for (int threads : {1, 3, 8}) {
        SurfaceMesh m = copyOfGeometry(start);
        // The reference lengths are measured on the start shape itself, so distortion begins at
        // zero and is produced by the run. The table is built before it is moved into the mesh,
        // which then owns it.
        m.linkedX = start.vertexX;
        m.linkedY = start.vertexY;
        m.linkedZ = start.vertexZ;
        auto table = std::make_unique<ReferenceLengths>();
        table->build(*m.neighbors, m.nrOfVertices, m.linkedX.data(), m.linkedY.data(), m.linkedZ.data());
        m.referenceDistances = std::move(table);
        MorphingParameters p = quietParameters();
        p.nrOfMorphingIterations = 6;
        p.smoothingForce = 0.1f;
        p.surfaceFindingForce = 0.3f;
        p.findIntensity = 90;
        p.useAverageLength = false;
        p.distortionReductionForce = 0.1f;
        EXPECT_EQ(runMorphing(m, p, vol.inputs, {}, threads).iterations, 6);
        distortions.push_back(p.meanLinearDistortion);
        results.push_back(std::move(m));
    }
    EXPECT_GT(distortions[0], 0.0);
    for (size_t k = 1; k < results.size(); ++k) {
        EXPECT_EQ(results[k].vertexX, results[0].vertexX);
        EXPECT_EQ(results[k].vertexY, results[0].vertexY);
        EXPECT_EQ(results[k].vertexZ, results[0].vertexZ);
        EXPECT_EQ(results[k].normalX, results[0].normalX);
        // Distortion is summed over the whole mesh; exact equality means it must not depend on how
        // the vertices were split between threads.
        EXPECT_EQ(distortions[k], distortions[0]);
    }
    EXPECT_NE(results[0].vertexX, start.vertexX);
}

// On several threads smoothing keeps the positions in a layout of its own and
// writes the mesh's arrays only where they are looked at: every update, step
// file, stop and end must still see what one thread shows, and a change of
// the mesh between passes (area matching, a pass of another kind, a hook's
// edit) must reach the next smoothing pass.
TEST(MorphingEngine, SmoothingOnThreadsShowsTheMeshOneThreadShowsAtEveryLook)
{
    SurfaceMesh start;
    QString why;
    ASSERT_TRUE(buildSphereMesh(5, 40, 128, 128, 128, start, why)) << qPrintable(why);
    for (int v = 0; v < start.nrOfVertices; ++v) {
        const double x = start.vertexX[v] - 128, y = start.vertexY[v] - 128, z = start.vertexZ[v] - 128;
        // The radius is scaled by a factor between 0.8 and 1.2. At z = 0 and an angle of 22.5
        // degrees both the sine and the cosine are 1, so radius 40 becomes 48. The waves give the
        // smoothing passes something to level out.
        const double s = 1 + 0.2 * std::sin(4 * std::atan2(y, x)) * std::cos(3 * z / 40);
        start.vertexX[v] = float(128 + x * s);
        start.vertexY[v] = float(128 + y * s);
        start.vertexZ[v] = float(128 + z * s);
    }
    computeVertexNormals(start);
    // One way of looking at a run or disturbing it. The defaults switch the extras off, so a case
    // fills in the fields just up to the one it uses; the order of the fields matters for the
    // table below.
    struct Case {
        const char* name;
        bool progress = false;
        int cancelAfter = -1;  // progress values before the cancel
        int stopAtUpdate = 0;  // the stop flag set in this update
        bool steps = false;
        bool keepArea = false;
        bool sphereRamp = false;  // first pass smoothing alone, then with the sphere pull
        float maxMove = 0;        // stop criterion; 0: none
        bool hookEdits = false;   // the second update deletes a vertex and moves another
    };
    const Case cases[] = {
        {"updates"},
        {"progress dialog", true},
        {"cancelled", true, 9},
        {"stopped", false, -1, 3},
        {"step files", false, -1, 0, true},
        {"area kept", false, -1, 0, false, true},
        {"sphere pull", false, -1, 0, false, false, true},
        {"converged", false, -1, 0, false, false, false, 0.2f},
        {"edited in an update", false, -1, 0, false, false, false, 0, true},
    };
    Volume vol(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Seen {
            MorphingOutcome outcome;
            std::vector<std::vector<float>> looks;  // positions at each update and step file
            SurfaceMesh mesh;
        };
        auto run = [&](int threads) {
            RecordingFeedback feedback;
            feedback.cancelProgressAfter = c.cancelAfter;
            Seen seen;
            seen.mesh = copyOfGeometry(start);
            SurfaceMesh& m = seen.mesh;
            // The linked shape is 1.1 times as wide, so its area is 1.21 times as large. Area
            // matching therefore has to rescale the positions between smoothing passes, changing
            // the mesh behind the threads' own layout.
            if (c.keepArea) {
                m.linkedMeshOn = true;
                for (int v = 0; v < m.nrOfVertices; ++v) {
                    m.linkedX.push_back(1.1f * (m.vertexX[v] - 128) + 128);
                    m.linkedY.push_back(1.1f * (m.vertexY[v] - 128) + 128);
                    m.linkedZ.push_back(1.1f * (m.vertexZ[v] - 128) + 128);
                }
            }
            // Positions and x normals are copied at the moment of the call. A stale position
            // array, or normals from an earlier pass, thus shows even if the final mesh is right.
            auto look = [&] {
                std::vector<float> all = m.vertexX;
                all.insert(all.end(), m.vertexY.begin(), m.vertexY.end());
                all.insert(all.end(), m.vertexZ.begin(), m.vertexZ.end());
                all.insert(all.end(), m.normalX.begin(), m.normalX.end());
                seen.looks.push_back(std::move(all));
            };
            MorphingParameters p = quietParameters();
            p.nrOfMorphingIterations = 40;
            p.smoothingForce = 0.3f;
            p.smoothingMode = !c.sphereRamp;
            // Updates are due every 6 iterations and step files every 7, which do not coincide
            // within 40 iterations, as their first common multiple is 42.
            p.screenUpdatePeriod = 6;
            p.keepSurfaceAreaConstant = c.keepArea;
            p.saveSteps = c.steps;
            p.saveStepInterval = 7;
            // sphereForce starts at 0 and rises to 0.5, so the kind of pass changes in mid-run.
            // smoothingMode is off in this case, since the sphere pull has to take part.
            if (c.sphereRamp) {
                p.sphereMode = true;
                p.sphereForce = 0;
                p.endSphereForce = 0.5f;
                p.sphereRadius = 45;
            }
            p.useMaxVertexMove = c.maxMove > 0;
            p.maxVertexMoveCriterion = c.maxMove;
            MorphingHooks hooks;
            hooks.showProgress = c.progress;
            int updates = 0;
            hooks.redraw = [&] {
                look();
                // updates is raised before the comparison, so it starts at 1 and the default
                // stopAtUpdate of 0 never matches.
                if (++updates == c.stopAtUpdate)
                    g_StopComputations = 1;
                if (c.hookEdits && updates == 2) {
                    // The edits go straight into the mesh while the run is in progress. Both a
                    // colour code and a position are changed, as either could be held in a copy
                    // that is not refreshed.
                    m.colorCodes[777] = -1;
                    m.vertexX[4321] += 5;
                }
            };
            hooks.saveStep = [&](const QString&) {
                look();
                return true;
            };
            seen.outcome = runMorphing(m, p, vol.inputs, hooks, threads);
            // The flag is global and can stay set after a stop; left at 1 it would end the next
            // run as well.
            g_StopComputations = 0;
            return seen;
        };
        // The single-thread run is the yardstick. The three checks after it make sure that it
        // moved the mesh and was looked at in different stages, so that equality with it says
        // something.
        const Seen one = run(1);
        EXPECT_NE(one.mesh.vertexX, start.vertexX);
        ASSERT_GE(one.looks.size(), 2u);
        EXPECT_NE(one.looks.front(), one.looks.back());
        if (c.cancelAfter > 0 || c.stopAtUpdate > 0) {
            EXPECT_EQ(one.outcome.status, MorphingStatus::Cancelled);
        }
        if (c.maxMove > 0) {
            EXPECT_EQ(one.outcome.status, MorphingStatus::Converged);
            EXPECT_LT(one.outcome.iterations, 40);
            EXPECT_GT(one.outcome.iterations, 6);
        }
        for (int threads : {3, 4}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            const Seen more = run(threads);
            EXPECT_EQ(more.outcome.iterations, one.outcome.iterations);
            EXPECT_EQ(more.outcome.status, one.outcome.status);
            EXPECT_TRUE(more.looks == one.looks);
            EXPECT_EQ(more.mesh.vertexX, one.mesh.vertexX);
            EXPECT_EQ(more.mesh.vertexY, one.mesh.vertexY);
            EXPECT_EQ(more.mesh.vertexZ, one.mesh.vertexZ);
            EXPECT_EQ(more.mesh.normalX, one.mesh.normalX);
            EXPECT_EQ(more.mesh.normalZ, one.mesh.normalZ);
            EXPECT_EQ(more.mesh.colorCodes, one.mesh.colorCodes);
        }
    }
}

TEST(MorphingEngine, CancelStopsAndStepFilesHoldTheMeshBeforeTheirIteration)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    const SurfaceMesh start = sphereMesh(dir, 2, 0.2);
    Volume vol(4);
    MorphingParameters smoothing = quietParameters();
    smoothing.smoothingForce = 0.2f;
    smoothing.smoothingMode = true;
    smoothing.nrOfMorphingIterations = 10;
    {
        // The progress dialog is cancelled after its fourth value: before iteration 4.
        RecordingFeedback feedback;
        feedback.cancelProgressAfter = 4;
        SurfaceMesh m = copyOfGeometry(start);
        MorphingParameters p = smoothing;
        MorphingHooks hooks;
        hooks.showProgress = true;
        const MorphingOutcome r = runMorphing(m, p, vol.inputs, hooks, 1);
        g_StopComputations = 0;
        EXPECT_EQ(r.iterations, 3);
        EXPECT_EQ(r.status, MorphingStatus::Cancelled);
        EXPECT_EQ(feedback.statusTexts.back().trimmed(), "Iteration: 4 / 10");
        ASSERT_EQ(feedback.progressDialogs.size(), 1u);
        EXPECT_EQ(feedback.progressDialogs[0]->request.cancelText, " Abort morphing ");
        // The interrupted mesh is compared with an uninterrupted run of three iterations: no
        // vertex may be left half-way into the fourth.
        SurfaceMesh three = copyOfGeometry(start);
        MorphingParameters q = smoothing;
        q.nrOfMorphingIterations = 3;
        runMorphing(three, q, vol.inputs, {}, 1);
        EXPECT_EQ(m.vertexX, three.vertexX) << "the mesh keeps whole iterations";
    }
    {
        // The stop flag set during iteration 5's update stops before iteration 6.
        RecordingFeedback feedback;
        SurfaceMesh m = copyOfGeometry(start);
        MorphingParameters p = smoothing;
        p.screenUpdatePeriod = 1;
        int updates = 0;
        MorphingHooks hooks;
        hooks.redraw = [&] {
            // With a period of 1 each iteration ends in an update, so the fifth update belongs to
            // iteration 5, which is completed and counted.
            if (++updates == 5)
                g_StopComputations = 1;
        };
        const MorphingOutcome r = runMorphing(m, p, vol.inputs, hooks, 1);
        g_StopComputations = 0;
        EXPECT_EQ(r.iterations, 5);
        EXPECT_EQ(r.status, MorphingStatus::Cancelled);
    }
    {
        // Converged runs say so instead of looking like a cancel.
        RecordingFeedback feedback;
        SurfaceMesh m = copyOfGeometry(start);
        MorphingParameters p = smoothing;
        p.useMaxVertexMove = true;
        // No vertex moves as far as 1000, so the first iteration already meets the criterion. It
        // is announced as 1 / 10 in the status but not counted, which gives 0 iterations.
        p.maxVertexMoveCriterion = 1000;
        const MorphingOutcome r = runMorphing(m, p, vol.inputs, {}, 1);
        EXPECT_EQ(r.iterations, 0);
        EXPECT_EQ(r.status, MorphingStatus::Converged);
        EXPECT_EQ(feedback.statusTexts.back().trimmed(), "Iteration: 1 / 10");
    }
    {
        RecordingFeedback feedback;
        SurfaceMesh m = copyOfGeometry(start);
        MorphingParameters p = smoothing;
        p.nrOfMorphingIterations = 7;
        p.saveSteps = true;
        p.saveStepInterval = 3;
        p.screenUpdatePeriod = 0;  // taken as 1
        MorphingHooks hooks;
        // No saveStep hook is set, so the engine writes the files itself, named after the mesh
        // file with the iteration in five digits: lh.srf becomes lh_00003.srf. With interval 3 and
        // 7 iterations, files are due at 3 and 6 and not at the end.
        hooks.meshFileName = dir.filePath("lh.srf");
        EXPECT_EQ(runMorphing(m, p, vol.inputs, hooks, 1).iterations, 7);
        EXPECT_TRUE(QFile::exists(dir.filePath("lh_00006.srf")));
        EXPECT_FALSE(QFile::exists(dir.filePath("lh_00007.srf")));
        SurfaceMesh two = copyOfGeometry(start);
        MorphingParameters q = smoothing;
        q.nrOfMorphingIterations = 2;
        runMorphing(two, q, vol.inputs, {}, 1);
        const SurfaceMesh saved = readMeshOrFail(dir.filePath("lh_00003.srf"));
        EXPECT_EQ(saved.vertexX, two.vertexX) << "_00003.srf holds the mesh after two iterations";
    }
}

TEST(MorphingEngine, LengthTermRampsOverTheFirstTwentiethAndPauses)
{
    // A square fan: the centre vertex 0 is pulled toward edge length 2.
    SurfaceMesh m = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                             {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
    // Moving the centre makes the ring lopsided along x: the neighbours lie at 0.5, 1.5 and twice
    // at about 1.118, so the length term has a net pull to measure.
    m.vertexX[0] = 0.5f;
    MorphingParameters p = quietParameters();
    p.inflationMode = true;
    MorphingInputs in;
    // The context is put together by hand so that one term can be tested without a whole run. 2.0
    // is the wanted edge length, in average-length mode.
    StepContext c{m, p, in, LengthTermContext{m, positionsOf(m), nullptr, nullptr, 2.0, 0.0, true}};
    double full[3], meanLength = 0, sum = 0;
    int count = 0;
    computeLengthForce(c.terms, 0, meanLength, full, sum, count);
    EXPECT_EQ(count, 0) << "average-length mode measures no distortion";
    struct Row
    {
        int iteration;
        bool pause;
        double scale;
    };
    // The first twentieth of 200 iterations is 10, and iteration i, counted from 0, gets (i + 1) /
    // 10: 0.1 at 0, 0.9 at 8 and full force at 9. With the pause on, 0, 59 and 300 get nothing and
    // 60 gets the full force.
    for (const Row& row : {Row{0, false, 0.1}, Row{8, false, 0.9}, Row{9, false, 1.0}, Row{0, true, 0.0},
                           Row{59, true, 0.0}, Row{60, true, 1.0}, Row{300, true, 0.0}}) {
        SCOPED_TRACE(row.iteration);
        // p is changed after c was built; the context refers to p, so the step sees the new
        // switch.
        p.distortionPause = row.pause;
        IterationForces f;
        f.distortion = 0.5;
        f.iteration = row.iteration;
        f.iterations = 200;
        std::vector<float> x(5), y(5), z(5);
        StepSums sums;
        // The range 0 to 1 moves vertex 0 alone, and the new positions go to x, y and z. The mesh
        // stays as it was, so each row starts from the same place.
        morphVertices(c, f, 0, 1, x.data(), y.data(), z.data(), sums);
        EXPECT_NEAR(x[0] - m.vertexX[0], 0.5 * row.scale * full[0], 1e-5);
        EXPECT_NEAR(y[0] - m.vertexY[0], 0.5 * row.scale * full[1], 1e-5);
    }
}

TEST(MorphingEngine, DistortionColourCodes)
{
    RecordingFeedback feedback;
    for (const auto& [scale, code] : std::vector<std::pair<float, int>>{{1.0f, 1010}, {1.125f, 1011}, {3.5f, 1019}}) {
        SurfaceMesh m = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                                 {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
        // The fan lies in the plane z = 0 with vertex 0 at the origin, so scaling x and y makes
        // each reference edge scale times as long as the present one. Equal lengths give code
        // 1010, 1.125 times gives 1011 and 3.5 times gives 1019.
        std::vector<float> x = m.vertexX, y = m.vertexY, z = m.vertexZ;
        for (float& v : x)
            v *= scale;
        for (float& v : y)
            v *= scale;
        auto table = std::make_unique<ReferenceLengths>();
        table->build(*m.neighbors, 5, x.data(), y.data(), z.data());
        m.referenceDistances = std::move(table);
        EXPECT_TRUE(colorCodeLengthDistortion(m, true));
        EXPECT_EQ(m.colorCodes[0], code);
    }
    SurfaceMesh bare = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_FALSE(colorCodeLengthDistortion(bare, true));
    EXPECT_TRUE(feedback.hasMessageContaining("No reference mesh selected"));
}

TEST(MorphingEngine, RunsThatWouldReadAbsentDataAreRefused)
{
    RecordingFeedback feedback;
    SurfaceMesh m = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, {1, 3, 2}, {0, 3, 1}, {0, 2, 3}});
    const auto x = m.vertexX;
    Volume vol(4);
    struct Case
    {
        const char* name;
        std::function<void(MorphingParameters&, MorphingInputs&)> set;
        const char* message;  // null: refused silently
    };
    // One valid map and four values, one for each vertex, so in the third case nothing but the
    // choice of map 2 is wrong. The inputs hold pointers to them, hence their place outside the
    // loop.
    std::vector<float> map(kSphereMapRows * kSphereMapColumns, 1.0f), values(4, 1.0f);
    const Case cases[] = {
        {"no volume", [](MorphingParameters&, MorphingInputs& in) { in.volume.data = nullptr; }, nullptr},
        {"reference mode without table",
         [](MorphingParameters& p, MorphingInputs&) {
             p.useAverageLength = false;
             p.distortionReductionForce = 0.1f;
         },
         "No reference mesh selected"},
        {"target map beyond the maps",
         [&](MorphingParameters& p, MorphingInputs& in) {
             p.alignmentMode = true;
             p.alignmentForce = 0.5f;
             p.alignmentSphereRadius = 50;
             p.selectedTargetMap = 2;
             in.targetMaps = {map.data()};
             in.meshMaps = {values.data()};
         },
         "Target map 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedback.clear();
        MorphingParameters p = quietParameters();
        MorphingInputs in = vol.inputs;
        c.set(p, in);
        const MorphingOutcome r = runMorphing(m, p, in, {}, 1);
        // -1 marks a run that was refused; 0, as at the end of this test, is a run that was
        // accepted and did no iteration.
        EXPECT_EQ(r.iterations, -1);
        EXPECT_EQ(r.status, MorphingStatus::Failed);
        EXPECT_EQ(m.vertexX, x);
        if (c.message)
            EXPECT_TRUE(feedback.hasMessageContaining(c.message));
        else
            EXPECT_TRUE(feedback.messages.empty());
    }
    MorphingParameters p = quietParameters();
    p.nrOfMorphingIterations = 0;
    EXPECT_EQ(runMorphing(m, p, vol.inputs, {}, 1).iterations, 0) << "no iteration, the end steps still run";
}

TEST(MorphingEngine, ReferenceLengthsFromTheLinkedFileAreCheckedBeforeTheyReplaceTheTable)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceMesh m = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, {1, 3, 2}, {0, 3, 1}, {0, 2, 3}});
    QString why;
    const QString good = dir.filePath("folded.srf");
    ASSERT_TRUE(writeSrfFile(good, m, why));
    // The linked coordinates are twice those in the file, so the edges from vertex 0 to 1 and 2
    // are 2 long instead of 1. Reading 2 from the table shows that the lengths are measured on
    // them and not on the file's vertices.
    m.linkedX = {0, 2, 0, 2};
    m.linkedY = {0, 0, 2, 2};
    m.linkedZ = {0, 0, 0, 2};
    ASSERT_TRUE(loadAndComputeMeshDistances(good, m, false));
    // The address is kept: if a refused file led to a new table, referenceLengthsOf would return
    // another pointer or null.
    const ReferenceLengths* table = referenceLengthsOf(m);
    ASSERT_TRUE(table);
    EXPECT_FLOAT_EQ(table->at(0, 0), 2.0f);
    // Short file, other vertex count, other type: refused, the table kept.
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    const QString shortFile = dir.filePath("short.srf");
    QFile s(shortFile);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(bytes.left(bytes.size() - 20));
    s.close();
    SurfaceMesh three = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const QString other = dir.filePath("other.srf");
    ASSERT_TRUE(writeSrfFile(other, three, why));
    SurfaceMesh sphere = copyOfGeometry(m);
    sphere.surfaceType = 2;
    const QString typed = dir.filePath("typed.srf");
    ASSERT_TRUE(writeSrfFile(typed, sphere, why));
    for (const QString& bad : {shortFile, other, typed, dir.filePath("missing.srf")}) {
        SCOPED_TRACE(bad.toStdString());
        feedback.clear();
        EXPECT_FALSE(loadAndComputeMeshDistances(bad, m, false));
        EXPECT_FALSE(feedback.messages.empty());
        EXPECT_EQ(referenceLengthsOf(m), table);
    }
}

TEST(MorphingEngine, AlignmentTurnsASphereTowardItsRotatedTargetPattern)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback feedback;
    SurfaceMesh sphere;
    QString why;
    ASSERT_TRUE(buildSphereMesh(4, 50, 128, 128, 128, sphere, why)) << why.toStdString();
    constexpr double kDeg = 3.14159265358979 / 180;
    // theta is the angle from the z axis and phi the angle around it. The mix of phi and 2 phi
    // keeps the pattern from repeating within a full turn, so a rotation about z has one matching
    // position.
    auto pattern = [](double theta, double phi) {
        return 10 * (std::sin(theta) * std::cos(phi) + 0.6 * std::sin(theta) * std::sin(2 * phi) + 0.4 * std::cos(theta));
    };
    // The target is the pattern turned by 10 degrees about z.
    std::vector<float> target(kSphereMapRows * kSphereMapColumns);
    // Row t is the angle from the z axis in degrees and column u the angle around it. Reading the
    // pattern at u - 10 moves what lay at 0 degrees to column 10, a turn by +10 degrees.
    for (int t = 0; t < kSphereMapRows; ++t)
        for (int u = 0; u < kSphereMapColumns; ++u)
            target[size_t(t * kSphereMapColumns + u)] = float(pattern(t * kDeg, (u - 10) * kDeg));
    std::vector<float> values(size_t(sphere.nrOfVertices));
    for (int v = 0; v < sphere.nrOfVertices; ++v) {
        const double x = sphere.vertexX[v] - 128, y = sphere.vertexY[v] - 128, z = sphere.vertexZ[v] - 128;
        values[size_t(v)] = float(pattern(std::acos(std::clamp(z / 50, -1.0, 1.0)), std::atan2(y, x)));
    }
    Volume vol(4);
    vol.inputs.targetMaps = {target.data()};
    vol.inputs.meshMaps = {values.data()};
    MorphingParameters p = quietParameters();
    p.alignmentMode = true;
    p.alignmentForce = 1.0f;
    p.alignmentSphereRadius = 50;
    p.sphereProjection = true;
    p.sphereRadius = 50;
    p.smoothingForce = 0.02f;
    // One iteration on a copy gives the starting error. runMorphing returns it in p, so it has to
    // be saved before the long run overwrites it.
    SurfaceMesh first = copyOfGeometry(sphere);
    ASSERT_EQ(runMorphing(first, p, vol.inputs, {}, 1).iterations, 1);
    const float before = p.alignmentError;
    SurfaceMesh m = copyOfGeometry(sphere);
    p.nrOfMorphingIterations = 400;
    ASSERT_EQ(runMorphing(m, p, vol.inputs, {}, 3).iterations, 400);
    EXPECT_LT(p.alignmentError, 0.5f * before);
    EXPECT_TRUE(feedback.logLines.join('\n').contains("Result of spherical alignment:"));
    // The coordinates go to Python relative to the sphere's centre, because align_vectors fits a
    // rotation about the origin.
    QString a, b;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        a += QStringLiteral("%1 %2 %3 ").arg(sphere.vertexX[v] - 128).arg(sphere.vertexY[v] - 128).arg(sphere.vertexZ[v] - 128);
        b += QStringLiteral("%1 %2 %3 ").arg(m.vertexX[v] - 128).arg(m.vertexY[v] - 128).arg(m.vertexZ[v] - 128);
    }
    // align_vectors(b, a) finds the rotation that carries a onto b. Printed are its angle in
    // degrees and the z part of its unit axis, which is 1 for a turn exactly about +z and -1 for
    // one the other way.
    const auto fitted = referenceNumbers(
        "import sys, numpy as np\nfrom scipy.spatial.transform import Rotation\n"
        "a = np.array(sys.argv[1].split(), float).reshape(-1, 3)\nb = np.array(sys.argv[2].split(), float).reshape(-1, 3)\n"
        "r, _ = Rotation.align_vectors(b, a)\nv = r.as_rotvec()\nprint(np.degrees(np.linalg.norm(v)), v[2] / np.linalg.norm(v))\n",
        {a, b});
    ASSERT_EQ(fitted.size(), 2u);
    // Vertices move along the pattern's gradient only, so the best rigid
    // rotation of the moved vertices stays somewhat below the target's.
    EXPECT_GT(fitted[0], 5.0) << "degrees turned";
    EXPECT_LT(fitted[0], 12.0) << "degrees turned";
    EXPECT_GT(fitted[1], 0.9) << "about +z";
}

TEST(MorphingEngine, SceneRunsGoThroughTheInstalledEngine)
{
    RecordingFeedback feedback;
    // Counts the redraws that arrive while the scene reports a running morph. scene is null until
    // it is set below, because the surface scene needs the events object for its own construction.
    struct Events : SceneEvents
    {
        SurfaceScene* scene = nullptr;
        int runningRedraws = 0;
        void redraw() override { runningRedraws += scene && isMorphing(*scene); }
    } events;
    SurfaceScene scene(&events);
    events.scene = &scene;
    SurfaceMesh sphere;
    QString why;
    ASSERT_TRUE(buildSphereMesh(3, 50, 128, 128, 128, sphere, why)) << why.toStdString();
    scene.placeBuiltMesh(copyOfGeometry(sphere), false);
    Volume vol(4);
    // The callback supplies the inputs for a run and refers to vol, a local. Hence the installed
    // functions are removed at the end of the test.
    installMorphingEngine([&](SurfaceScene&) { return vol.inputs; });
    scene.morphing.nrOfMorphingIterations = 5;
    scene.morphing.smoothingMode = true;
    scene.morphing.keepSurfaceAreaConstant = false;
    scene.morphing.screenUpdatePeriod = 1;
    EXPECT_TRUE(startMorphing(scene, false));
    EXPECT_GE(events.runningRedraws, 5) << "the scene counts as morphing during the run";
    EXPECT_FALSE(isMorphing(scene));
    EXPECT_NE(scene.current()->vertexX, sphere.vertexX);
    // A converged run is no failure for the callers.
    scene.morphing.useMaxVertexMove = true;
    scene.morphing.maxVertexMoveCriterion = 1000;
    EXPECT_TRUE(startMorphing(scene, false));
    double d[3];
    EXPECT_TRUE(smoothingDisplacement(scene, 0, d));
    // Pure smoothing keeps the sphere and alignment settings and sets the rest.
    scene.morphing.sphereMode = true;
    scene.morphing.useMaxVertexMove = false;
    const MorphingOutcome r = smoothMesh(scene, vol.inputs, 3, 0.1f, 1);
    EXPECT_EQ(r.iterations, 3);
    EXPECT_TRUE(scene.morphing.smoothingMode && scene.morphing.sphereMode);
    EXPECT_FALSE(scene.morphing.useAverageLength || scene.morphing.keepSurfaceAreaConstant);
    // smoothMesh refuses 0 iterations with -1, unlike runMorphing, which accepts 0.
    EXPECT_EQ(smoothMesh(scene, vol.inputs, 0, 0.1f, 1).iterations, -1);
    setMorphingEngine({});
    setSmoothingDisplacement({});
}

namespace {

using Corners = std::vector<std::array<float, 3>>;
using Triangles = std::vector<std::array<int, 3>>;

// The vertices and triangles of `m` added to those given (its indices after theirs).
void append(const SurfaceMesh& m, Corners& v, Triangles& t)
{
    // Taken before the loops add vertices: with 4 vertices present, triangle 0, 1, 2 of m becomes
    // 4, 5, 6.
    const int first = int(v.size());
    for (int i = 0; i < m.nrOfVertices; ++i)
        v.push_back({m.vertexX[size_t(i)], m.vertexY[size_t(i)], m.vertexZ[size_t(i)]});
    for (int i = 0; i < m.nrOfTriangles; ++i)
        t.push_back({first + m.triangles[size_t(3 * i)], first + m.triangles[size_t(3 * i + 1)],
                     first + m.triangles[size_t(3 * i + 2)]});
}

}  // namespace

// "Morph to sphere" takes a mesh that can become one: one closed piece
// without handles. Two balls in one mesh, a torus, and a ball with a torus
// are refused, saying why, with the mesh as it was; one ball morphs.
TEST(MorphingEngine, ASphereMorphRefusesMeshesThatCanNotBecomeOne)
{
    RecordingFeedback feedback;
    QString why;
    SurfaceMesh left, right, ball;
    ASSERT_TRUE(buildSphereMesh(3, 30, 90, 128, 128, left, why)) << why.toStdString();
    ASSERT_TRUE(buildSphereMesh(3, 30, 170, 128, 128, right, why)) << why.toStdString();
    ASSERT_TRUE(buildSphereMesh(3, 30, 128, 128, 128, ball, why)) << why.toStdString();
    for (int v = 0; v < ball.nrOfVertices; ++v)   // a dent, for the sphere force to take out
        ball.vertexZ[size_t(v)] += 3 * std::sin(0.2f * ball.vertexX[size_t(v)]);
    struct Case
    {
        const char* name;
        std::function<void(Corners&, Triangles&)> build;
        const char* message;  // null: morphed
    };
    // A closed ball has Euler characteristic 2 and a torus 0. Ball and torus together give 2 + 0 =
    // 2, the value of one ball, so that number alone would let the pair through; counting the
    // pieces catches it.
    const Case cases[] = {
        {"two balls", [&](Corners& v, Triangles& t) { append(left, v, t), append(right, v, t); }, "consists of 2 pieces"},
        {"torus", [&](Corners& v, Triangles& t) { appendTorus(v, t, {128, 128, 128}, 40, 15); }, "Euler characteristic is 0"},
        {"ball and torus", [&](Corners& v, Triangles& t) { appendTorus(v, t, {128, 128, 128}, 40, 15), append(right, v, t); }, "consists of 2 pieces"},
        {"one ball", [&](Corners& v, Triangles& t) { append(ball, v, t); }, nullptr},
    };
    Volume vol(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedback.clear();
        Corners v;
        Triangles t;
        c.build(v, t);
        SurfaceMesh m = meshFrom(v, t);
        computeVertexNormals(m);
        const SurfaceMesh before = copyOfGeometry(m);
        // The parameters "&Morph" hands the engine.
        MorphingParameters p = quietParameters();
        p.nrOfMorphingIterations = 20;
        p.smoothingForce = 0.5f;
        p.sphereMode = true;
        p.sphereForce = 0.0001;
        p.endSphereForce = 0.0069;
        p.sphereRadius = 30;
        const MorphingOutcome r = runMorphing(m, p, vol.inputs, {}, 2);
        if (c.message) {
            EXPECT_EQ(r.status, MorphingStatus::Failed);
            EXPECT_EQ(r.iterations, -1);
            EXPECT_TRUE(feedback.hasMessageContaining(QString::fromLatin1(c.message))) << feedback.lastMessageText().toStdString();
            EXPECT_EQ(m.vertexX, before.vertexX);
            EXPECT_EQ(m.vertexY, before.vertexY);
            EXPECT_EQ(m.vertexZ, before.vertexZ);
            EXPECT_EQ(m.normalX, before.normalX);
        } else {
            EXPECT_EQ(r.status, MorphingStatus::Completed);
            EXPECT_EQ(r.iterations, 20);
            EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
            EXPECT_NE(m.vertexZ, before.vertexZ);
            EXPECT_LT(radiusVariance(m), radiusVariance(before));
        }
    }
}
