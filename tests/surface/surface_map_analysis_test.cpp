// Surface map analyses on small fixtures: clusters and areas on a sphere
// against scipy's connected components, FDR thresholds against statsmodels,
// smoothing against numpy neighbour means, maps sampled from a volume box,
// curvature on spheres, thickness along a gradient, and the colour tools.

#include "surface/maps/mesh_coloring.h"
#include "surface/maps/surface_clusters.h"
#include "surface/maps/surface_geometry_maps.h"
#include "surface/maps/surface_map_smoothing.h"
#include "surface/maps/surface_maps_from_volume.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/sphere_mesh.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

SurfaceMesh sphere(float radius, int level = 3)
{
    SurfaceMesh m;
    QString why;
    EXPECT_TRUE(buildSphereMesh(level, radius, 0, 0, 0, m, why)) << why.toStdString();
    return m;
}

// A smooth but irregular field over the sphere.
std::vector<float> field(const SurfaceMesh& m, float scale)
{
    std::vector<float> v(size_t(m.nrOfVertices));
    for (int i = 0; i < m.nrOfVertices; ++i) {
        const float x = m.vertexX[size_t(i)] / scale, y = m.vertexY[size_t(i)] / scale, z = m.vertexZ[size_t(i)] / scale;
        v[size_t(i)] = 3.0f * std::sin(3 * x + 1) * std::cos(2 * y) + 2.0f * std::sin(5 * z + x) + 0.5f * std::sin(17.0f * i);
    }
    return v;
}


const char* kReadMesh = R"(
import sys, numpy as np
lines = open(sys.argv[1]).read().split('\n')
nv, nt = map(int, lines[0].split())
vert = np.array([[float(x) for x in l.split()] for l in lines[1:1 + nv]])
pos, codes, values = vert[:, :3], vert[:, 3].astype(int), vert[:, 4].astype(np.float32)
tri = np.array([[int(x) for x in l.split()] for l in lines[1 + nv:1 + nv + nt]])
rings = [[int(x) for x in l.split()][1:] for l in lines[1 + nv + nt:1 + 2 * nv + nt]]
)";

SurfaceMap mapOf(std::vector<float> values, int type = 1)
{
    SurfaceMap m;
    m.smpType = type;
    m.smpData = std::move(values);
    return m;
}

}  // namespace

TEST(SurfaceClusters, ComponentsAndAreasMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    SurfaceMesh mesh = sphere(50.0f);
    mesh.colorCodes[7] = -1000;  // a deleted vertex never takes part
    std::vector<float> values = field(mesh, 50.0f);
    SurfaceMapSet& set = ensureSurfaceMaps(mesh);
    set.maps.push_back(mapOf(values));
    set.maps[0].smpThreshMin = 2.0f;
    set.maps[0].smpThreshMax = 4.0f;
    set.smpShownMaps = {0};
    const SurfaceClusterReport r = detectAllClusters(mesh, true, true);
    ASSERT_GT(r.clusterCount, 3);
    QTemporaryDir dir;
    const QString script = QString::fromLatin1(kReadMesh) + QStringLiteral(R"(
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import connected_components
mask = ((values >= np.float32(2.0)) | (-values > np.float32(2.0))) & (codes >= 0)
e = np.concatenate([tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [2, 0]]])
e = e[mask[e[:, 0]] & mask[e[:, 1]]]
g = coo_matrix((np.ones(len(e)), (e[:, 0], e[:, 1])), shape=(nv, nv))
n, lab = connected_components(g, directed=False)
lab[~mask] = -1
p = pos.astype(np.float32)
a = 0.5 * np.linalg.norm(np.cross(p[tri[:, 1]] - p[tri[:, 0]], p[tri[:, 2]] - p[tri[:, 0]]), axis=1)
inside = (lab[tri[:, 0]] >= 0) & (lab[tri[:, 0]] == lab[tri[:, 1]]) & (lab[tri[:, 0]] == lab[tri[:, 2]])
ids = sorted(set(lab[mask]))
areas = sorted(float(a[inside & (lab[tri[:, 0]] == i)].sum()) for i in ids)
sizes = sorted(int((lab == i).sum()) for i in ids)
print(' '.join(str(x) for x in areas))
print(' '.join(str(x) for x in sizes))
)");
    const auto lines = referenceLines(script, {writeMeshText(dir, mesh, values)});
    ASSERT_EQ(lines.size(), 2u);
    std::vector<float> areas = r.clusterAreas;
    std::vector<int> sizes = r.clusterNrOfVertices;
    std::sort(areas.begin(), areas.end());
    std::sort(sizes.begin(), sizes.end());
    ASSERT_EQ(areas.size(), lines[0].size());
    for (size_t k = 0; k < areas.size(); ++k) {
        EXPECT_NEAR(areas[k], lines[0][k], 1e-3 * std::max(1.0, lines[0][k]));
        EXPECT_EQ(sizes[k], int(lines[1][k]));
    }
    EXPECT_EQ(r.vertexClusterNumbers[7], -1);

    // The mask with small clusters removed keeps only clusters above the size.
    set.maps[0].smpClusterSize = int(areas[areas.size() / 2]);
    ASSERT_TRUE(getMaskFromThresholdedSMPs(mesh, true, true, true));
    std::vector<int> kept;
    for (int v = 0; v < mesh.nrOfVertices; ++v)
        if (mesh.vertexMask[size_t(v)])
            kept.push_back(r.vertexClusterNumbers[size_t(v)] - 1);
    ASSERT_FALSE(kept.empty());
    for (int c : kept)
        EXPECT_GT(r.clusterAreas[size_t(c)], float(set.maps[0].smpClusterSize));
}

// Against statsmodels in double, on a map with 20 df and on one with 475 df
// whose strongest vertices have p below the single-precision range (there a
// search in float gave threshold 0): the threshold is the |t| of the last
// vertex that passes, and exactly the vertices statsmodels rejects pass it.
TEST(SurfaceFdr, ThresholdsMatchStatsmodels)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "statsmodels");
    const struct {
        int df;
        float strong;   // value of vertex i below 60 (30 for the strong map) is strong + slope * i
        float slope;
        int strongBelow;
        bool tied;   // the strong values all +-4.5: the cut lies on a tie of both signs
    } fixtures[] = {{20, 4.0f, 0.05f, 60, false}, {475, 17.0f, 0.5f, 30, false}, {20, 4.5f, 0.0f, 120, true}};
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.df);
        std::vector<float> values(400);
        for (int i = 0; i < 400; ++i)
            values[size_t(i)] = i % 10 == 0 ? 0.0f
                                            : (i < f.strongBelow ? (f.strong + f.slope * float(i)) * (f.tied && i % 2 ? -1 : 1)
                                                                 : 2.5f * std::sin(0.37f * float(i)));
        SurfaceMap map = mapOf(values);
        map.smpDF1 = f.df;
        ASSERT_TRUE(recomputeSortedPValuesForFDR(map, 2));
        EXPECT_EQ(map.smpNrOfPValues, 360);
        QString list;
        for (float v : values)
            list += QString::number(double(v), 'g', 9) + QLatin1Char(' ');
        const auto ref = referenceLines(QStringLiteral(R"(
import sys, numpy as np
from scipy import stats
from statsmodels.stats.multitest import fdrcorrection
df = int(sys.argv[2])
v = np.array([float(x) for x in sys.argv[1].split()], dtype=np.float32).astype(np.float64)
a = np.abs(v[v != 0])
p = 2 * stats.t.sf(a, df)
assert np.all(np.isfinite(p))
for q in (0.05, 0.01):
    for method in ('indep', 'negcorr'):
        rej, _ = fdrcorrection(p, alpha=q, method=method)
        print(rej.sum(), a[rej].min() if rej.any() else -1, (p[rej] < 1.17e-38).sum())
)"),
                                        {list, QString::number(f.df)});
        ASSERT_EQ(ref.size(), 4u);
        int row = 0, cutBelowFloat = 0;
        for (float q : {0.05f, 0.01f})
            for (std::uint8_t one : {1, 0}) {
                SCOPED_TRACE(QStringLiteral("q %1 c(V) %2").arg(q).arg(one ? 1 : 0).toStdString());
                const std::vector<double>& want = ref[size_t(row++)];
                ASSERT_EQ(want.size(), 3u);
                for (double x : want)
                    ASSERT_TRUE(std::isfinite(x));
                ASSERT_GT(want[0], 0);
                map.smpFDRcVIsOne = one;
                bool none = false;
                const float t = getThresholdFromFDR(map, q, none);
                EXPECT_FALSE(none);
                EXPECT_GT(t, 0.0f);
                EXPECT_EQ(t, float(want[1]));
                EXPECT_EQ(std::count_if(values.begin(), values.end(),
                                        [&](float v) { return v != 0.0f && std::fabs(v) >= t; }),
                          long(want[0]));
                // What the mask and the overlay show: both tails alike, the values on the threshold too.
                SurfaceMap shown = map;
                shown.smpThreshMin = t;
                shown.smpThreshMax = t + 1.0f;
                shown.smpIncludeGreaterMax = 1;
                EXPECT_EQ(std::count_if(values.begin(), values.end(),
                                        [&](float v) {
                                            const ThresholdTest s = testThresholds(shown, v, true, true);
                                            return s.positive || s.negative;
                                        }),
                          long(want[0]));
                if (f.tied) {
                    EXPECT_EQ(t, 4.5f);
                }
                cutBelowFloat += t >= 17.0f && want[2] == want[0] ? 1 : 0;
            }
        EXPECT_EQ(cutBelowFloat > 0, f.df == 475);   // some levels cut among p that float cannot hold
    }
    // A zero on a threshold of 0 is shown once, on the positive side.
    SurfaceMap atZero = mapOf({0.0f});
    atZero.smpThreshMin = 0.0f;
    atZero.smpThreshMax = 1.0f;
    const ThresholdTest zero = testThresholds(atZero, 0.0f, true, true);
    EXPECT_TRUE(zero.positive);
    EXPECT_FALSE(zero.negative);
    // Nothing under the line: the threshold lies above every value.
    SurfaceMap weak = mapOf({0.1f, -0.2f, 0.3f});
    weak.smpDF1 = 20;
    ASSERT_TRUE(recomputeSortedPValuesForFDR(weak));
    bool none = false;
    EXPECT_GT(getThresholdFromFDR(weak, 0.0f, none), 0.3f);
    EXPECT_TRUE(none);
    // No non-zero value: no p values, no threshold.
    SurfaceMap zeros = mapOf({0, 0, 0});
    zeros.smpDF1 = 20;
    zeros.smpThreshFromFDR = 1;
    EXPECT_FALSE(recomputeSortedPValuesForFDR(zeros));
    EXPECT_EQ(zeros.smpThreshFromFDR, 0);
    EXPECT_FLOAT_EQ(getThresholdFromFDR(zeros, 0.05f, none), kNoFdrThreshold);
}

TEST(SurfaceSmoothing, PassesMatchNumpyNeighbourMeans)
{
    SKIP_WITHOUT_PYTHON("numpy");
    SurfaceMesh mesh = sphere(30.0f, 4);
    mesh.colorCodes[3] = mesh.colorCodes[100] = -1000;
    const std::vector<float> values = field(mesh, 30.0f);
    ensureSurfaceMaps(mesh).maps.push_back(mapOf(values));
    WorkerPool pool(3);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(smoothSMP(mesh, 0, true, false, false, k == 1 ? &pool : nullptr));
    QTemporaryDir dir;
    const auto ref = referenceLines(QString::fromLatin1(kReadMesh) + QStringLiteral(R"(
v = values.copy()
for _ in range(3):
    w = v.copy()
    for i in range(nv):
        if codes[i] < 0:
            continue
        n = [i] + [k for k in rings[i] if codes[k] >= 0]
        w[i] = v[n].mean()
    v = w
print(' '.join(repr(float(x)) for x in v))
d = np.array([v[j] - v[i] for i in range(nv) for j in rings[i] if j > i])
a = -2 * v.var(ddof=1)
print(1.5 * np.sqrt(-2 * np.log(2) / np.log(1 + d.var(ddof=1) / a)))
)"),
                                    {writeMeshText(dir, mesh, values)});
    ASSERT_EQ(ref.size(), 2u);
    const std::vector<float>& got = surfaceMapsOf(mesh)->maps[0].smpData;
    ASSERT_EQ(ref[0].size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], ref[0][i], 1e-4) << i;
    EXPECT_FLOAT_EQ(got[3], values[3]);  // deleted vertices keep their values
    EXPECT_NEAR(estimateSurfaceMapFwhm(mesh, got, 1.5f), ref[1][0], 1e-3 * ref[1][0]);
}

TEST(SurfaceSmoothing, LagsAndFwhmLoop)
{
    // Two joined vertices (an edge of one triangle whose third vertex is deleted).
    SurfaceMesh mesh = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    mesh.colorCodes[2] = -1000;
    struct Case {
        const char* name;
        float a, b;
        bool values, average, circular;
        int lags;
        float expectA;
    };
    const Case cases[] = {
        {"average lags", 2000.2f, 3000.4f, true, true, false, 10, 2500.3f},
        {"circular across the wrap", 9000.2f, 0.4f, true, false, true, 10, 9500.3f},
        {"nothing asked", 2000.2f, 3000.4f, false, false, false, 10, 2000.2f},
        {"values only, negative r", -2000.2f, -3000.4f, true, false, false, 10, -2000.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(freeSMPMemory(mesh));
        SurfaceMap m = mapOf({c.a, c.b, 77.0f}, kSmpTypeLags);
        m.smpNrOfLags = c.lags;
        ensureSurfaceMaps(mesh).maps.push_back(m);
        ASSERT_TRUE(smoothSMP(mesh, 0, c.values, c.average, c.circular));
        EXPECT_NEAR(surfaceMapsOf(mesh)->maps[0].smpData[0], c.expectA, 1e-3);
        EXPECT_FLOAT_EQ(surfaceMapsOf(mesh)->maps[0].smpData[2], 77.0f);
    }
    // Circular smoothing needs lags.
    surfaceMapsOf(mesh)->maps[0].smpNrOfLags = 0;
    EXPECT_FALSE(smoothSMP(mesh, 0, true, false, true));
    // A constant map never reaches a FWHM above 1: the loop stops at its cap.
    EXPECT_TRUE(freeSMPMemory(mesh));
    ensureSurfaceMaps(mesh).maps.push_back(mapOf({1, 1, 1}));
    const SmoothingToFwhm s = smoothSMPUntilFWHM(mesh, 0, 5.0f, 1.0f, nullptr, 20);
    EXPECT_FALSE(s.reached);
    EXPECT_EQ(s.passes, 19);
    const SmoothingToFwhm none = smoothSMPUntilFWHM(mesh, 0, 0.0f, 1.0f);
    EXPECT_TRUE(none.reached);
    EXPECT_EQ(none.passes, 0);
}

TEST(SurfaceMapsFromVolume, SamplesAlongTheNormal)
{
    MapStoreAR store;
    store.vmpXStart = store.vmpYStart = store.vmpZStart = 90;
    store.vmpXEnd = store.vmpYEnd = store.vmpZEnd = 110;
    store.vmpNrOfMaps = 1;
    store.VMPs.resize(1);
    std::vector<float>& data = store.VMPs[0].vmpData;
    data.assign(21 * 21 * 21, 0.0f);
    auto at = [&](int x, int y, int z) -> float& { return data[size_t((z - 90) * 441 + (y - 90) * 21 + (x - 90))]; };
    const float p[3] = {100, 100, 100}, n[3] = {1, 0, 0};
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> samples;  // x and value on the line y = z = 100
        int type;
        bool maximum;
        float expected;
    };
    const Case cases[] = {
        {"mean of 101..97", {{101, 1}, {100, 2}, {99, 3}, {98, 4}, {97, 5}, {96, 100}, {102, 100}}, 1, false, 3.0f},
        {"zeros skipped", {{101, 2}, {99, 4}}, 1, false, 3.0f},
        {"maximum", {{101, -5}, {99, 3}}, 1, true, -5.0f},
        {"maximum tie: earliest", {{101, 3}, {99, -3}}, 1, true, 3.0f},
        {"nothing usable", {{96, 8}}, 1, false, 0.0f},
        {"lags in the mean", {{101, 2.4f}, {99, 4.6f}}, 3, false, 3000.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(data.begin(), data.end(), 0.0f);
        for (const auto& [x, v] : c.samples)
            at(x, 100, 100) = v;
        store.VMPs[0].vmpMapType = c.type;
        VolumeSampling s;
        s.sampleMaximum = c.maximum;
        EXPECT_NEAR(sampleVolumeMapAlongNormal(store, store.VMPs[0], p, n, s, nullptr, nullptr), c.expected, 1e-3);
    }
    // A vertex whose samples leave the box.
    const float outside[3] = {111, 100, 100};
    EXPECT_FLOAT_EQ(sampleVolumeMapAlongNormal(store, store.VMPs[0], outside, n, VolumeSampling{}, nullptr, nullptr),
                    0.0f);
    // Whole maps: appended with the volume map's settings; a failed marking adds none.
    SurfaceMesh mesh = meshFrom({{100, 100, 100}, {101, 100, 100}, {100, 101, 100}}, {{0, 1, 2}});
    mesh.normalX.assign(3, 1.0f);
    store.VMPs[0].vmpMapName = QString(150, QLatin1Char('n'));
    store.VMPs[0].vmpMapType = 1;
    bool failed = false;
    const auto maps = surfaceMapsFromVolumeMaps(mesh, store, 2, VolumeSampling{}, nullptr, failed);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].smpMapName.size(), 100);
    EXPECT_EQ(maps[0].smpClusterSize, 25);
    EXPECT_EQ(maps[0].smpColorPosMin, (MapColor{store.VMPs[0].vmpColorPosMin}));
    SignificantVoxels none{200, 200, 200, [](int, std::uint16_t*) { return false; }};
    EXPECT_TRUE(surfaceMapsFromVolumeMaps(mesh, store, 0, VolumeSampling{}, &none, failed).empty());
    EXPECT_TRUE(failed);
    // Marks 1..65534 admit a voxel, 0 and 65535 do not.
    std::fill(data.begin(), data.end(), 0.0f);
    at(101, 100, 100) = 2;
    at(99, 100, 100) = 4;
    std::vector<std::uint16_t> marks(size_t(200) * 200 * 200, 65535);
    marks[(size_t(100) * 200 + 100) * 200 + 101] = 3;
    SignificantVoxels some{200, 200, 200, {}};
    EXPECT_FLOAT_EQ(sampleVolumeMapAlongNormal(store, store.VMPs[0], p, n, VolumeSampling{}, &some, marks.data()), 2.0f);
}

TEST(SurfaceMapsFromVolume, SubjectIds)
{
    EXPECT_EQ(getSubjectIDFromSMPName(QStringLiteral("Subject S01: t map")), QStringLiteral("S01"));
    EXPECT_EQ(getSubjectIDFromSMPName(QStringLiteral("S02: t map")), QStringLiteral("S02"));
    EXPECT_EQ(getSubjectIDFromSMPName(QStringLiteral("no colon")), QString());
    SurfaceMesh mesh = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    auto maps = newSurfaceMaps(0, 4, false, 3);
    const char* names[] = {"Subject S01: a", "Subject S02: b", "Subject S01: c", "S03: d"};
    for (int k = 0; k < 4; ++k)
        maps[size_t(k)].smpMapName = QString::fromLatin1(names[k]);
    appendSurfaceMaps(mesh, std::move(maps));
    EXPECT_EQ(getSubjectIDsFromSMPNames(mesh), (QStringList{QStringLiteral("S01"), QStringLiteral("S02")}));
}

TEST(SurfaceGeometryMaps, CurvatureOfSpheresAndPlanes)
{
    for (float radius : {20.0f, 60.0f}) {
        SurfaceMesh s = sphere(radius);
        for (int i = 0; i < s.nrOfVertices; ++i) {  // outward unit normals
            s.normalX[size_t(i)] = s.vertexX[size_t(i)] / radius;
            s.normalY[size_t(i)] = s.vertexY[size_t(i)] / radius;
            s.normalZ[size_t(i)] = s.vertexZ[size_t(i)] / radius;
        }
        WorkerPool pool(2);
        const SurfaceMap c = curvatureMap(s, false, true, 0, &pool);
        EXPECT_EQ(c.smpMapName, QStringLiteral("Curvature"));
        EXPECT_EQ(c.smpColorPosMin, (MapColor{50, 50, 50}));
        for (int i = 0; i < s.nrOfVertices; i += 37) {
            // d2 = d1 (R + 1) / R: the value is d1 / R with d1 the mean two-ring distance.
            std::vector<int> n;
            for (int a : s.neighbors->neighborLists[i])
                n.push_back(a);
            const size_t first = n.size();
            for (size_t k = 0; k < first; ++k)
                for (int b : s.neighbors->neighborLists[n[k]])
                    if (std::find(n.begin(), n.end(), b) == n.end())
                        n.push_back(b);
            double d1 = 0;
            for (int k : n)
                d1 += std::hypot(s.vertexX[size_t(k)] - s.vertexX[size_t(i)], s.vertexY[size_t(k)] - s.vertexY[size_t(i)],
                                 s.vertexZ[size_t(k)] - s.vertexZ[size_t(i)]);
            d1 /= double(n.size());
            EXPECT_NEAR(c.smpData[size_t(i)], d1 / radius, 1e-3 * d1 / radius);
        }
    }
    SurfaceMesh flat = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    flat.normalZ.assign(4, 1.0f);
    for (float v : curvatureMap(flat, false, false, 0).smpData)
        EXPECT_NEAR(v, 0.0f, 1e-6);
}

TEST(SurfaceGeometryMaps, ThicknessAlongALinearGradient)
{
    // Gradient +x everywhere; intensity 100 at x = 20, rising to 137.5 at
    // x = 21.95 and falling to 62.5 at x = 18.55: 20 steps out, 15 in.
    const int e = 40;
    std::vector<float> gx(size_t(e) * e * e, 1.0f), zero(gx.size(), 0.0f), intensity(gx.size());
    for (int z = 0; z < e; ++z)
        for (int y = 0; y < e; ++y)
            for (int x = 0; x < e; ++x)
                intensity[size_t(x + y * e + z * e * e)] =
                    x >= 20 ? 100.0f + (x - 20) * 37.5f / 1.95f : 100.0f + (x - 20) * 37.5f / 1.45f;
    GradientGrid grid;
    grid.g[0] = gx.data();
    grid.g[1] = grid.g[2] = zero.data();
    grid.intensity = intensity.data();
    grid.extent = {e, e, e};
    ThicknessSetup setup;
    EXPECT_NEAR(corticalThicknessAt(grid, setup, {20, 20, 20}), 3.5f, 1e-4);
    EXPECT_FLOAT_EQ(corticalThicknessAt(grid, setup, {0.5f, 20, 20}), 0.0f);  // outside the box
    setup.voxelSize = {2, 2, 2};
    EXPECT_NEAR(corticalThicknessAt(grid, setup, {20, 20, 20}), 2 * 70 * 0.05f, 1e-3);
    // A failed trace gives 0 whatever the other one did.
    std::vector<float> cut = gx;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < e; ++y)
            for (int z = 0; z < e; ++z)
                cut[size_t(x + y * e + z * e * e)] = 0.0f;
    grid.g[0] = cut.data();
    setup.voxelSize = {1, 1, 1};
    EXPECT_FLOAT_EQ(corticalThicknessAt(grid, setup, {20, 20, 20}), 0.0f);
    // Nearest mode: a trace that walks off the grid fails instead of reading outside it.
    setup.trilinear = false;
    grid.g[0] = gx.data();
    EXPECT_GT(corticalThicknessAt(grid, setup, {20, 20, 20}), 0.0f);
    const std::vector<float> level(gx.size(), 100.0f);
    grid.intensity = level.data();
    EXPECT_FLOAT_EQ(corticalThicknessAt(grid, setup, {38.9f, 20, 20}), 0.0f);
}

TEST(SurfaceGeometryMaps, StreamlineDownALinearGradient)
{
    // Intensity 10 x rises along +x, so the line runs towards -x until the
    // intensity is at most 62.5 (trilinear) or 50 (nearest): analytic ends.
    const int e = 40;
    const size_t n = size_t(e) * e * e;
    std::vector<float> one(n, 1.0f), two(n, 2.0f), zero(n, 0.0f), intensity(n), level(n, 100.0f);
    for (size_t k = 0; k < n; ++k)
        intensity[k] = 10.0f * float(k % size_t(e));
    GradientGrid grid;
    grid.g[0] = one.data();
    grid.g[1] = grid.g[2] = zero.data();
    grid.intensity = intensity.data();
    grid.extent = {e, e, e};
    const auto check = [](const std::vector<std::array<float, 3>>& line, size_t count, std::array<float, 3> first,
                          std::array<float, 3> step, int firstStep) {
        ASSERT_EQ(line.size(), count);
        for (size_t k = 0; k < line.size(); ++k)
            for (int a = 0; a < 3; ++a) {
                ASSERT_TRUE(std::isfinite(line[k][size_t(a)]));
                EXPECT_NEAR(line[k][size_t(a)], first[size_t(a)] + float(int(k) + firstStep) * step[size_t(a)], 2e-3)
                    << k << " " << a;
            }
    };
    // Step 0.2: 20 - 0.2 k stays above 6.25 up to k = 68.
    check(streamlineFromGradients(grid, {20, 20, 20}, 1.0f, true), 69, {20, 20, 20}, {-0.2f, 0, 0}, 0);
    // Voxel size 2 halves the step: up to k = 137.
    check(streamlineFromGradients(grid, {20, 20, 20}, 2.0f, true), 138, {20, 20, 20}, {-0.1f, 0, 0}, 0);
    // A diagonal field is followed with unit steps: 20 - 0.2 k / sqrt 2 > 6.25 up to k = 97.
    grid.g[1] = one.data();
    const float d = 0.2f / std::sqrt(2.0f);
    check(streamlineFromGradients(grid, {20, 20, 20}, 1.0f, true), 98, {20, 20, 20}, {-d, -d, 0}, 0);
    // Nearest mode takes the raw gradient 2: steps of 0.4 and the points
    // after the start, the one whose voxel holds 50 (x = 5.2, k = 37) last.
    grid.g[0] = two.data();
    grid.g[1] = zero.data();
    check(streamlineFromGradients(grid, {20, 20, 20}, 1.0f, false), 37, {20, 20, 20}, {-0.4f, 0, 0}, 1);
    // No gradient: the start alone; outside the grid (nearest): nothing.
    grid.g[0] = zero.data();
    check(streamlineFromGradients(grid, {20, 20, 20}, 1.0f, true), 1, {20, 20, 20}, {0, 0, 0}, 0);
    grid.g[0] = one.data();
    EXPECT_TRUE(streamlineFromGradients(grid, {-3, 20, 20}, 1.0f, false).empty());
    // Where the intensity never falls the line ends at the grid's inner
    // border (the cell below x = 1 is outside) or after 1000 steps.
    grid.intensity = level.data();
    check(streamlineFromGradients(grid, {20.1f, 20, 20}, 1.0f, true), 96, {20.1f, 20, 20}, {-0.2f, 0, 0}, 0);
    check(streamlineFromGradients(grid, {20, 20, 20}, 100.0f, true), 1001, {20, 20, 20}, {-0.002f, 0, 0}, 0);
}

TEST(SurfaceGeometryMaps, ThicknessAlongNormals)
{
    // Bright below z = 13, dark from there: a vertex at z = 10 with normal -z
    // (inward +z) stops once the sample rounds below 100.
    const int d = 20;
    std::vector<std::uint8_t> volume(size_t(d) * d * d, 200);
    for (int z = 13; z < d; ++z)
        for (int k = 0; k < d * d; ++k)
            volume[size_t(z) * d * d + size_t(k)] = 0;
    SurfaceMesh mesh = meshFrom({{10, 10, 10}, {10, 10, 2}, {30, 10, 10}}, {{0, 1, 2}});
    mesh.normalZ.assign(3, -1.0f);
    std::vector<std::uint8_t> marks(volume.size(), 0);
    const SurfaceMap m = corticalThicknessAlongNormals(mesh, volume.data(), d, d, d, 100, false, 0, &marks);
    EXPECT_EQ(m.smpType, kSmpTypeThickness);
    // Samples at z = 10.1, 10.3, ...: 12.5 is 200 x 0.5 = 100, 12.7 gives 60.
    EXPECT_NEAR(m.smpData[0], 2.7f, 1e-4);
    EXPECT_EQ(marks[size_t(13) * d * d + size_t(10) * d + 10], 225);
    EXPECT_NEAR(m.smpData[1], 6.1f, 1e-4);  // never below: 6.1
    EXPECT_NEAR(m.smpData[2], 6.1f, 1e-4);  // outside the volume: no sample
}

TEST(MeshColoring, ResetsMajorityFieldSignAndUndo)
{
    SurfaceMesh m = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                             {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}, {4, 5, 3}});
    m.colorCodes = {1, 1005, 10003, 10512, colorcode::kPackedBase, -1000};
    saveMeshColorsForUndo(m);
    resetSurfaceColors2(m, false);
    EXPECT_EQ(m.colorCodes, (std::vector<int>{0, 0, 10002, 0, 0, -1000}));
    resetSurfaceColors2(m, true);
    EXPECT_EQ(m.colorCodes, (std::vector<int>{0, 0, 0, 0, 0, 0}));
    undoMeshColors(m);
    EXPECT_EQ(m.colorCodes[1], 1005);
    EXPECT_FALSE(m.noDeletedRegions);
    undoMeshColors(m);  // repeated undos restore the same state
    EXPECT_EQ(m.colorCodes[2], 10003);

    // Majority: ties go to the higher entry.
    struct Case {
        std::vector<int> codes;
        int expected;
    };
    const Case cases[] = {
        {{1003, 1005, 1005, 1005, 1005, 1005}, 1005},
        {{1003, 1005, 1003, 0, 1005, 1005}, 1005},
        {{1003, 0, 0, 0, 0, 0}, 1003},
    };
    for (const Case& c : cases) {
        m.colorCodes = c.codes;
        smoothFunctionalColors2(m);
        EXPECT_EQ(m.colorCodes[0], c.expected);
    }

    // Field sign: a vertex without packed neighbours, and two gradients at
    // +90 and -90 degrees.
    QString error;
    EXPECT_FALSE(computeFieldSignMapColors(m, error));
    SurfaceMesh g = meshFrom({{0, 0, 0}, {0, 0, 0}}, {});
    const int n = 7;
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            v.push_back({float(x), float(y), 0});
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const int a = y * n + x;
            t.push_back({a, a + 1, a + n});
            t.push_back({a + 1, a + n + 1, a + n});
        }
    int codes[2];
    for (int sign : {1, -1}) {
        g = meshFrom(v, t);
        g.normalZ.assign(v.size(), 1.0f);
        g.linkedMeshOn = true;
        g.linkedNrOfVertices = g.nrOfVertices;
        g.linkedColorCodes.resize(v.size());
        for (int i = 0; i < g.nrOfVertices; ++i) {
            const int x = i % n, y = i / n;
            g.colorCodes[size_t(i)] = colorcode::packed(100 + 10 * x, 0, 0);
            g.linkedColorCodes[size_t(i)] = colorcode::packed(100 + sign * 10 * (y - 3), 0, 0);
        }
        g.colorCodes[0] = 0;  // a corner vertex that is not recoded
        ASSERT_TRUE(computeFieldSignMapColors(g, error));
        EXPECT_EQ(g.colorCodes[0], 0);
        codes[sign > 0 ? 0 : 1] = g.colorCodes[size_t(3 * n + 3)];
    }
    EXPECT_NE(codes[0], codes[1]);
    for (int c : codes)
        EXPECT_TRUE(c == 10016 || c == 10018) << c;
    // A packed vertex whose neighbours carry no packed code gets 1009.
    g.colorCodes.assign(v.size(), 0);
    g.colorCodes[size_t(3 * n + 3)] = colorcode::packed(1, 2, 3);
    g.linkedColorCodes.assign(v.size(), colorcode::packed(1, 2, 3));
    ASSERT_TRUE(computeFieldSignMapColors(g, error));
    EXPECT_EQ(g.colorCodes[size_t(3 * n + 3)], 1009);
}
