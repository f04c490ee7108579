// Minimum cluster size by Monte Carlo on a 2,562-vertex sphere: with
// injected deviates the table, L, minimum and every noise map's FWHM equal a
// numpy version of the procedure; with the built-in generator the per-iteration maxima agree in
// distribution with numpy's own simulation, and thread counts do not change
// the result. Refusals leave the map as it was.

#include "surface/maps/surface_cluster_threshold.h"
#include "foundation/numerics/random_numbers.h"
#include "preprocessing/worker_pool.h"
#include "surface/mesh/sphere_mesh.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstring>

namespace {

// The tests run this script in two ways: with a file of deviates, or with '-' in that place and
// one more argument at the end.
const QString kScript = testDataPath(QStringLiteral("cluster_threshold_reference.py"));

// Level 4: 5120 triangles, 2562 vertices, radius 50 mm.
SurfaceMesh sphereWithMap(int type, float t0, int df1 = 0, int df2 = 0)
{
    SurfaceMesh m;
    QString why;
    // EXPECT, not ASSERT: ASSERT returns without a value, which does not compile in a function
    // that returns a mesh. A failed build is reported, but the test goes on.
    EXPECT_TRUE(buildSphereMesh(4, 50.0f, 0, 0, 0, m, why)) << why.toStdString();
    SurfaceMap map;
    map.smpType = type;
    map.smpThreshMin = t0;
    map.smpDF1 = df1;
    map.smpDF2 = df2;
    // A size the tests can recognise: a successful estimate must replace the 7, while a refused or
    // undetermined one must leave it.
    map.smpClusterSize = 7;
    map.smpData.resize(size_t(m.nrOfVertices));
    // Coordinates are scaled to the unit sphere, giving a smooth pattern with a small ripple by
    // vertex index. No value exceeds 3 + 2 + 0.3 = 5.3 in size. Nothing here is random, so two
    // calls give the same values, which lets a second mesh serve as the untouched copy of the
    // first.
    for (int i = 0; i < m.nrOfVertices; ++i) {
        const float x = m.vertexX[size_t(i)] / 50, y = m.vertexY[size_t(i)] / 50, z = m.vertexZ[size_t(i)] / 50;
        map.smpData[size_t(i)] = 3.0f * std::sin(3 * x + 1) * std::cos(2 * y) + 2.0f * std::sin(5 * z + x)
                                 + 0.3f * std::sin(17.0f * float(i));
    }
    SurfaceMapSet& set = ensureSurfaceMaps(m);
    // The empty map in front puts the tested map at index 1, so code that always took the first
    // map would fail. Both maps start as shown, so a later list of {1} is a real change.
    set.maps.push_back(SurfaceMap{});
    set.maps.push_back(map);
    set.smpShownMaps = {0, 1};
    return m;
}


// Drops the first argument so that the script finds its own path in argv[0] and its parameters
// from argv[1] on, as if started directly. The run name '__main__' makes a main guard in the
// script run.
const char* kRunScript = "import runpy, sys; sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0], run_name='__main__')";

// Stricter than ==: 0.0 and -0.0 differ here, and a NaN equals itself if its bits do. The sizes
// are compared first, so memcmp never reads past the shorter vector.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

// The same deviates go to the estimator through a callback and to the script through a file, so
// each iteration can be compared one by one instead of only in distribution.
TEST(SurfaceClusterThreshold, InjectedDeviatesMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int N = 40;
    SurfaceMesh mesh = sphereWithMap(kSmpTypeZ, 2.5f);
    const int n = mesh.nrOfVertices;
    ASSERT_EQ(n, 2562);
    // One row of n deviates per iteration, 40 * 2562 = 102480 floats, written below as raw floats
    // without a header.
    std::vector<float> dev(size_t(N) * size_t(n));
    nr::RandomGenerator gen;
    std::int32_t seed = -11;
    for (float& x : dev)
        x = gen.gasdev(&seed);
    QTemporaryDir dir;
    const QString devPath = dir.filePath(QStringLiteral("dev.f32"));
    {
        // The block ends the life of the file object, which flushes and closes it before the
        // script reads the file.
        QFile f(devPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(dev.data()), qint64(dev.size() * sizeof(float)));
    }
    // A copy, not a reference: the estimate works on the mesh's own map, and the old values are
    // needed afterwards.
    const SurfaceMap before = surfaceMapsOf(mesh)->maps[1];
    const QString meshPath = writeMeshText(dir, mesh, before.smpData);

    WorkerPool pool(4);
    ClusterThresholdOptions o;
    o.iterations = N;
    o.pool = &pool;
    // Iterations count from 1, so iteration 3 starts at deviate 2 * 2562 = 5124. The row depends
    // only on the iteration number, not on the order of the calls.
    o.deviates = [&](int it, float* out, int count) {
        std::memcpy(out, dev.data() + size_t(it - 1) * size_t(n), size_t(count) * sizeof(float));
    };
    QStringList log;
    o.log = [&](const QString& l) { log << l; };
    const ClusterThresholdResult r = estimateSurfaceClusterThreshold(mesh, 1, o);
    ASSERT_EQ(r.status, ClusterThresholdResult::Status::Done) << r.message.toStdString();

    const auto ref = referenceLines(QString::fromLatin1(kRunScript),
                                    {kScript, meshPath, devPath, QString::number(N), QStringLiteral("2.5")});
    // Rows of the reference: 0 has the expected false vertices and the FWHM, 1 the smoothings, 2
    // to N + 1 one iteration each (active vertices, largest cluster, FWHM), then the overall
    // largest cluster, the alpha values and the minimum size. For N = 40 that makes 45 rows.
    ASSERT_EQ(ref.size(), size_t(N) + 5);
    EXPECT_EQ(r.expectedFalse, int(ref[0][0]));
    EXPECT_NEAR(r.fwhm, ref[0][1], 1e-4 * ref[0][1]);
    EXPECT_EQ(r.smoothings, int(ref[1][0]));
    EXPECT_TRUE(log.contains(QStringLiteral("  Estimated number of nearest-neighbor smoothings to achieve FHWM of %1: %2")
                                 .arg(QString::number(double(r.fwhm), 'g', 6)).arg(r.smoothings)));
    // Every noise map is smoothed alike, as far as the first one needed to reach
    // the map's FWHM: each one's FWHM measured, on average the map's.
    ASSERT_EQ(r.noiseFwhm.size(), size_t(N));
    EXPECT_GE(r.noiseFwhm[0], r.fwhm);
    double later = 0;
    int hitsLines = 0;
    for (int i = 0; i < N; ++i) {
        ASSERT_EQ(ref[size_t(2 + i)].size(), 3u);
        EXPECT_NEAR(r.noiseFwhm[size_t(i)], ref[size_t(2 + i)][2], 1e-4 * ref[size_t(2 + i)][2]) << "iteration " << i + 1;
        // The mean leaves out the first map, hence N - 1 = 39: that map is smoothed until it
        // reaches the target, so it can not lie below it and would pull the mean up.
        later += i > 0 ? r.noiseFwhm[size_t(i)] / double(N - 1) : 0.0;
        EXPECT_EQ(r.maxima[size_t(i)], int(ref[size_t(2 + i)][1])) << "iteration " << i + 1;
        // The expected line is built from the reference's numbers, so this also checks the count
        // of active vertices, which is compared nowhere else.
        const QString line = QStringLiteral("  Iteration nr: %1  Nr of active vertices: %2  Max cluster size: %3")
                                 .arg(i + 1).arg(int(ref[size_t(2 + i)][0])).arg(int(ref[size_t(2 + i)][1]));
        hitsLines += log.contains(line) ? 1 : 0;
    }
    EXPECT_EQ(hitsLines, N);
    EXPECT_NEAR(later, r.fwhm, 0.03 * r.fwhm) << r.smoothings << " passes";   // 4.6 % low with one pass less
    EXPECT_EQ(r.largest, int(ref[size_t(N) + 2][0]));
    const std::vector<double>& alpha = ref[size_t(N) + 3];
    ASSERT_EQ(alpha.size(), size_t(r.largest));
    // The two tables run in opposite directions: r.alpha starts at size 1, the reference at the
    // largest size. With a largest size of 12, size 12 compares r.alpha[11] with alpha[0], and
    // size 1 compares r.alpha[0] with alpha[11].
    for (int s = r.largest; s >= 1; --s)
        EXPECT_FLOAT_EQ(r.alpha[size_t(s - 1)], float(alpha[size_t(r.largest - s)])) << "size " << s;
    EXPECT_EQ(r.minimumSize, int(ref[size_t(N) + 4][0]));
    EXPECT_TRUE(log.contains(
        QStringLiteral("  Determined minimum cluster size based on table: %1 [square mm]").arg(r.minimumSize)));
    EXPECT_EQ(log.first(), QStringLiteral(" "));
    EXPECT_EQ(log.at(1), QStringLiteral("SURFACE CLUSTER THRESHOLD ESTIMATION"));
    EXPECT_EQ(log.at(log.size() - 2), QStringLiteral("SURFACE CLUSTER THRESHOLD ESTIMATION COMPLETED!"));

    // The map is back bit for bit, only shown, with the estimate switched on.
    const SurfaceMapSet& set = *surfaceMapsOf(mesh);
    const SurfaceMap& after = set.maps[1];
    EXPECT_TRUE(sameBits(after.smpData, before.smpData));
    EXPECT_EQ(std::memcmp(&after.smpThreshMin, &before.smpThreshMin, sizeof(float)), 0);
    EXPECT_EQ(after.smpType, kSmpTypeZ);
    EXPECT_EQ(set.smpShownMaps, std::vector<int>{1});
    EXPECT_EQ(after.smpClusterSize, r.minimumSize);
    EXPECT_EQ(after.smpClusterCheck, 1);
}

TEST(SurfaceClusterThreshold, ThreadCountsGiveEqualTablesAndNumpyDistribution)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int N = 200;
    std::vector<ClusterThresholdResult> runs;
    // Same seed, one thread against eight: the maxima must not depend on which thread takes which
    // iteration.
    for (int threads : {1, 8}) {
        SurfaceMesh mesh = sphereWithMap(kSmpTypeT, 3.0f, 30);
        WorkerPool pool(threads);
        ClusterThresholdOptions o;
        o.iterations = N;
        o.seed = 4242;
        o.pool = &pool;
        // Only the run with eight threads visualises, so the equal results below also show that
        // drawing the noise leaves the numbers alone.
        o.visualize = threads == 8;
        runs.push_back(estimateSurfaceClusterThreshold(mesh, 1, o));
        ASSERT_EQ(runs.back().status, ClusterThresholdResult::Status::Done);
        if (threads == 8) {
            // A t map keeps its type and values after visualised noise.
            const SurfaceMesh fresh = sphereWithMap(kSmpTypeT, 3.0f, 30);
            EXPECT_TRUE(sameBits(surfaceMapsOf(mesh)->maps[1].smpData, surfaceMapsOf(fresh)->maps[1].smpData));
            EXPECT_EQ(surfaceMapsOf(mesh)->maps[1].smpType, kSmpTypeT);
            EXPECT_EQ(surfaceMapsOf(mesh)->maps[1].smpThreshMin, 3.0f);
        }
    }
    // Compared element by element, so the maxima must also stand in iteration order, not in the
    // order in which threads finish.
    EXPECT_EQ(runs[0].maxima, runs[1].maxima);
    EXPECT_EQ(runs[0].minimumSize, runs[1].minimumSize);

    // numpy's own simulation at the same vertex-level p (a z map at the
    // threshold of the t map's p).
    SurfaceMesh zmesh = sphereWithMap(kSmpTypeZ, 0);
    QTemporaryDir dir;
    const QString meshPath = writeMeshText(dir, zmesh, surfaceMapsOf(zmesh)->maps[1].smpData);
    const double p = double(runs[0].p);
    QString out;
    // The p value is two-sided, so half of it goes into each tail: p = 0.05 would give z0 = 1.96.
    // The Kolmogorov-Smirnov test then compares both sets of maxima, since separate random streams
    // can not agree value by value.
    const QString script = QStringLiteral(R"(
import sys, subprocess
from scipy.stats import norm, ks_2samp
z0 = norm.isf(float(sys.argv[3]) / 2)
o = subprocess.run([sys.executable, sys.argv[1], sys.argv[2], '-', sys.argv[4], repr(z0), '12345'],
                   capture_output=True, text=True, check=True).stdout.split('\n')
N = int(sys.argv[4])
ref = [int(l.split()[1]) for l in o[2:2 + N]]
ours = [int(x) for x in sys.argv[5].split(',')]
print(ks_2samp(ref, ours).pvalue)
)");
    QStringList ours;
    for (int x : runs[0].maxima)
        ours << QString::number(x);
    ASSERT_TRUE(runPython(script, out, {kScript, meshPath, QString::number(p, 'g', 9), QString::number(N), ours.join(',')}))
        << out.toStdString();
    // A low bar on purpose: only a clear difference between the distributions fails. Our seed is
    // fixed, so our maxima do not vary between runs.
    EXPECT_GT(out.trimmed().toDouble(), 0.001) << out.toStdString();
}

TEST(SurfaceClusterThreshold, RefusalsAndUndeterminedLeaveTheMap)
{
    struct Case {
        int type, df1, df2, iterations;
        float threshold;
        ClusterThresholdResult::Status status;
        const char* message;
    };
    // The first two types are refused although they have degrees of freedom. A t map needs the
    // first one, an F map both: 10 and 0 is not enough. The z map passes these checks and runs,
    // but its 10 iterations yield no minimum size.
    const Case cases[] = {
        {kSmpTypeLags, 10, 0, 100, 0.3f, ClusterThresholdResult::Status::WrongType, "only for z, t, F and chi-square"},
        {kSmpTypeProbability, 10, 0, 100, 0.3f, ClusterThresholdResult::Status::WrongType, "only for z, t"},
        {kSmpTypeT, 0, 0, 100, 3.0f, ClusterThresholdResult::Status::NoDf, "no degrees-of-freedoms"},
        {kSmpTypeF, 10, 0, 100, 3.0f, ClusterThresholdResult::Status::NoDf, "no degrees-of-freedoms"},
        {kSmpTypeZ, 0, 0, 10, 2.5f, ClusterThresholdResult::Status::Undetermined, "cannot be determined"},
    };
    for (const Case& c : cases) {
        SurfaceMesh mesh = sphereWithMap(c.type, c.threshold, c.df1, c.df2);
        const SurfaceMap before = surfaceMapsOf(mesh)->maps[1];
        ClusterThresholdOptions o;
        o.iterations = c.iterations;
        const ClusterThresholdResult r = estimateSurfaceClusterThreshold(mesh, 1, o);
        EXPECT_EQ(r.status, c.status) << c.type;
        EXPECT_TRUE(r.message.contains(QLatin1String(c.message))) << r.message.toStdString();
        const SurfaceMapSet& set = *surfaceMapsOf(mesh);
        // The shown list changes in all these cases, even when the estimate is refused; only the
        // map itself stays as it was.
        EXPECT_EQ(set.smpShownMaps, std::vector<int>{1});
        EXPECT_TRUE(sameBits(set.maps[1].smpData, before.smpData));
        EXPECT_EQ(set.maps[1].smpType, c.type);
        EXPECT_EQ(set.maps[1].smpClusterSize, 7);
        // The helper never sets this switch. An undetermined run turns it on but keeps the size of
        // 7, while a refusal leaves it off.
        EXPECT_EQ(set.maps[1].smpClusterCheck, c.status == ClusterThresholdResult::Status::Undetermined ? 1 : 0);
    }
}

TEST(SurfaceClusterThreshold, ConstantMapHasNoFwhm)
{
    SurfaceMesh mesh = sphereWithMap(kSmpTypeZ, 2.0f);
    // A reference into the mesh, so the fill below changes what the estimator reads and the last
    // checks see what it left. It stays valid only while the vector of maps is not reallocated.
    SurfaceMap& map = surfaceMapsOf(mesh)->maps[1];
    // Every vertex lies above the threshold of 2, but neighbours do not differ, so there is no
    // smoothness to measure.
    std::fill(map.smpData.begin(), map.smpData.end(), 3.0f);
    ClusterThresholdOptions o;
    o.iterations = 30;
    const ClusterThresholdResult r = estimateSurfaceClusterThreshold(mesh, 1, o);
    EXPECT_EQ(r.status, ClusterThresholdResult::Status::NoFwhm);
    EXPECT_TRUE(std::all_of(map.smpData.begin(), map.smpData.end(), [](float v) { return v == 3.0f; }));
    EXPECT_EQ(map.smpType, kSmpTypeZ);
}
