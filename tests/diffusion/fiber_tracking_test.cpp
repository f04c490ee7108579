// Fibre tracking on small synthetic tensor fields: the seed grid, straight
// fibres ending at both faces, the turning and projection rules at a bend,
// an FA island, the target mask, VOI centres in radiological convention, a
// circling field ended by the step limit, opposite-signed neighbours under
// trilinear sampling, the thread count, a numpy version of the rules for
// straight and curved bundles, and dipy's deterministic tracking.

#include "diffusion/fiber_tracking.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fiber_store.h"
#include "preprocessing/worker_pool.h"
#include "roi/voi_list.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace {

struct Voxel
{
    std::array<float, 3> e{1, 0, 0};
    bool anisotropic = true;
};

// dims, voxel size 1, origin 0; `field` gives each voxel's principal axis and whether FA is high (0.8) or 0.
TensorVolume makeField(int dx, int dy, int dz, const std::function<Voxel(int, int, int)>& field)
{
    TensorVolume tv(dx, dy, dz, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    for (int x = 0; x < dx; ++x)
        for (int y = 0; y < dy; ++y)
            for (int z = 0; z < dz; ++z) {
                const Voxel v = field(x, y, z);
                DiagonalizedTensor& t = tv.record(x, y, z);
                const float n = std::sqrt(v.e[0] * v.e[0] + v.e[1] * v.e[1] + v.e[2] * v.e[2]);
                for (int k = 0; k < 3; ++k)
                    t.eigenvector[0][k] = n > 0 ? v.e[size_t(k)] / n : 0.f;
                t.eigenvalue[0] = 1.0f;
                t.eigenvalue[1] = t.eigenvalue[2] = v.anisotropic ? 0.2f : 1.0f;
            }
    EXPECT_TRUE(tv.computeFAMap());
    return tv;
}

FiberTrackingParams params(float angle = 50, float projection = 0.25f, int interpolation = 0)
{
    FiberTrackingParams p;
    p.angleThreshold = angle;
    p.projectionThreshold = projection;
    p.interpolation = interpolation;
    return p;
}

std::vector<TrackedFiber> track(const TensorVolume& tv, const FiberTrackingParams& p, std::vector<Point3D> seeds,
                                const FiberTargetMask& mask = {}, WorkerPool* pool = nullptr)
{
    std::vector<TrackedFiber> out;
    QString why;
    EXPECT_TRUE(trackFiberSeeds(tv, p, seeds, mask, pool, out, why)) << why.toStdString();
    return out;
}

// The stored fibre: backward reversed, then forward after the seed.
std::vector<Point3D> joined(const TrackedFiber& f)
{
    std::vector<Point3D> out(f.backward.rbegin(), f.backward.rend());
    out.insert(out.end(), f.forward.begin() + 1, f.forward.end());
    return out;
}

}  // namespace

TEST(FiberTracking, SeedGridsOfOneAndTwentySevenSeeds)
{
    for (const auto& [range, density] : {std::pair{1.0f, 1.0f}, std::pair{0.0015f, 3.0f}}) {
        const auto one = fiberSeedGrid({{10, 20, 30}}, range, density);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].x, 10);
        EXPECT_EQ(one[0].z, 30);
    }
    const auto grid = fiberSeedGrid({{10, 20, 30}, {1, 1, 1}}, 1.0f, 3.0f);
    ASSERT_EQ(grid.size(), 54u);
    // z outermost, x innermost, offsets -0.5, 0, +0.5.
    EXPECT_FLOAT_EQ(grid[0].x, 9.5f);
    EXPECT_FLOAT_EQ(grid[1].x, 10.0f);
    EXPECT_FLOAT_EQ(grid[2].x, 10.5f);
    EXPECT_FLOAT_EQ(grid[3].y, 20.0f);
    EXPECT_FLOAT_EQ(grid[9].z, 30.0f);
    EXPECT_FLOAT_EQ(grid[26].z, 30.5f);
    EXPECT_FLOAT_EQ(grid[27].x, 0.5f);
}

TEST(FiberTracking, StraightFibresEndAtBothFacesAndEdgeSeedsAreRefused)
{
    const TensorVolume tv = makeField(21, 9, 7, [](int, int, int) { return Voxel{}; });
    for (int interpolation : {0, 1}) {
        const auto fibres = track(tv, params(50, 0.25f, interpolation), {{10.3f, 4.5f, 3.5f}, {0, 4.5f, 3.5f}, {21, 4, 3}});
        ASSERT_EQ(fibres.size(), 1u) << "seeds on the box faces are refused";
        const auto pts = joined(fibres[0]);
        EXPECT_NEAR(pts.front().x, 0.3f, 1e-4);
        // Trilinear cells need the point inside the grid; nearest voxels the box.
        EXPECT_NEAR(pts.back().x, 20.8f, 1e-4);
        for (const Point3D& p : pts)
            EXPECT_FLOAT_EQ(p.y, 4.5f);
        EXPECT_EQ(fibres[0].forwardColors[0], (ColorRGB{0, 255, 0}));   // green = |first|
    }
}

TEST(FiberTracking, ABendStopsAtFiftyDegreesAndPassesAtNinety)
{
    // Along x up to x = 10, then nearly along y (87 degrees off).
    const TensorVolume tv = makeField(16, 30, 3, [](int x, int, int) {
        return x < 10 ? Voxel{{1, 0, 0}} : Voxel{{0.05f, 1, 0}};
    });
    const Point3D seed{5.25f, 5.5f, 1.5f};
    const auto stopped = track(tv, params(50, 0), {seed});
    ASSERT_EQ(stopped.size(), 1u);
    const Point3D last = stopped[0].forward.back();
    EXPECT_NEAR(last.x, 10.25f, 1e-4) << "the point of the refused turn stays";
    EXPECT_FLOAT_EQ(last.y, 5.5f);
    const auto passed = track(tv, params(90, 0), {seed});
    EXPECT_GT(passed[0].forward.back().y, 25.0f) << "the fibre turned and ran along y";
    // The projection rule stops it too (|cos| about 0.05).
    const auto projected = track(tv, params(90, 0.25f), {seed});
    EXPECT_NEAR(projected[0].forward.back().x, 10.25f, 1e-4);
}

TEST(FiberTracking, LowFAEndsFibresAndRefusesSeeds)
{
    const TensorVolume tv = makeField(20, 7, 5, [](int x, int, int) { return Voxel{{1, 0, 0}, x >= 5 && x < 12}; });
    const auto fibres = track(tv, params(), {{8.1f, 3.5f, 2.5f}, {2.5f, 3.5f, 2.5f}});
    ASSERT_EQ(fibres.size(), 1u);
    const auto pts = joined(fibres[0]);
    EXPECT_GE(pts.front().x, 5.0f);
    EXPECT_LT(pts.front().x, 5.5f);
    EXPECT_LT(pts.back().x, 12.0f);
    EXPECT_GE(pts.back().x, 11.5f);
    // A threshold of 0 walks into the isotropic voxels (equal passes).
    FiberTrackingParams all = params();
    all.faThreshold = 0;
    EXPECT_EQ(track(tv, all, {{2.5f, 3.5f, 2.5f}}).size(), 1u);
}

TEST(FiberTracking, TargetMaskKeepsOnlyFibresThatStepIntoIt)
{
    const TensorVolume tv = makeField(20, 7, 5, [](int, int, int) { return Voxel{}; });
    std::vector<std::uint8_t> mask(20 * 7 * 5, 0);
    const auto at = [](int x, int y, int z) { return size_t(x + 20 * (y + 7 * z)); };
    mask[at(3, 4, 3)] = 1;   // on the line of the first seed, far from it
    const FiberTargetMask target{mask.data(), 20, 7, 5};
    const auto kept = track(tv, params(), {{10.1f, 3.6f, 2.6f}, {10.1f, 1.2f, 1.2f}}, target);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FLOAT_EQ(kept[0].forward[0].y, 3.6f);
    // A target touching only the seed point does not count.
    std::vector<std::uint8_t> seedOnly(mask.size(), 0);
    seedOnly[at(10, 4, 3)] = 1;
    const FiberTrackingParams sideways = [] {
        FiberTrackingParams p = params();
        p.stepSize = 2.0f;   // the first steps leave the seed's target voxel
        return p;
    }();
    EXPECT_TRUE(track(tv, sideways, {{10.1f, 3.6f, 2.6f}}, {seedOnly.data(), 20, 7, 5}).empty());
}

TEST(FiberTracking, VoiCentresFollowTheTalairachRuleInBothConventions)
{
    VoiList list;
    list.voiNames = {QStringLiteral("a")};
    list.nrOfVOIs = 1;
    list.voiFirstVoxel = {0};
    list.voiNrOfVoxels = {2};
    list.voiVoxels = {10, 20, 30, -5, 0, 7};
    list.voiCoordsTAL = true;
    AcPoint tal;
    tal.x = 128;
    tal.y = 127;
    tal.z = 126;
    const auto neuro = voiSeedCentres(list, 0, tal, false);
    const auto radio = voiSeedCentres(list, 0, tal, true);
    ASSERT_EQ(neuro.size(), 2u);
    EXPECT_EQ(neuro[0].x, 108);
    EXPECT_EQ(neuro[0].y, 97);
    EXPECT_EQ(neuro[0].z, 136);
    EXPECT_EQ(radio[0].z, 116);
    EXPECT_EQ(radio[1].z, 131);
    EXPECT_TRUE(voiSeedCentres(list, 1, tal, false).empty()) << "index equal to the count";
    list.voiCoordsTAL = false;
    EXPECT_EQ(voiSeedCentres(list, 0, tal, true)[0].x, 10);
}

TEST(FiberTracking, ACirclingFieldEndsAtTheStepLimitKeepingItsPoints)
{
    const TensorVolume tv = makeField(200, 200, 3, [](int x, int y, int) {
        const float dx = float(x) + 0.5f - 100, dy = float(y) + 0.5f - 100;
        return Voxel{{-dy, dx, 0}};
    });
    FiberTrackingParams p = params(90, 0, 1);
    const int limit = fiberTrackingStepLimit(tv, p.stepSize);
    EXPECT_EQ(limit, 3225);
    const auto fibres = track(tv, p, {{140.0f, 100.0f, 1.5f}});
    ASSERT_EQ(fibres.size(), 1u);
    EXPECT_EQ(int(fibres[0].forward.size()), limit + 1);
    EXPECT_EQ(int(fibres[0].backward.size()), limit + 1);
    for (const Point3D& q : fibres[0].forward)
        EXPECT_LT(std::hypot(q.x - 100, q.y - 100), 60.f);
}

TEST(FiberTracking, OppositeSignedNeighboursDoNotCancel)
{
    // Neighbouring eigenvectors point opposite ways; as axes they agree.
    const TensorVolume tv = makeField(20, 6, 6, [](int x, int y, int) {
        return Voxel{{(x + y) % 2 ? -1.f : 1.f, 0, 0}};
    });
    const auto fibres = track(tv, params(50, 0.25f, 1), {{10.0f, 3.0f, 3.0f}});
    ASSERT_EQ(fibres.size(), 1u);
    const auto pts = joined(fibres[0]);
    for (const Point3D& q : pts)
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    // The seed's own vector points to -x: the fibre runs the other way round.
    EXPECT_GT(pts.front().x, 18.5f);
    EXPECT_LT(pts.back().x, 1.0f);
    // Voxels without a tensor at threshold 0 give no direction: the pass ends there.
    const TensorVolume holes = makeField(20, 6, 6, [](int x, int, int) { return Voxel{{x == 14 ? 0.f : 1.f, 0, 0}}; });
    FiberTrackingParams zero = params(90, 0, 0);
    zero.faThreshold = 0;
    const auto stopped = track(holes, zero, {{10.0f, 3.0f, 3.0f}});
    EXPECT_NEAR(stopped[0].forward.back().x, 14.0f, 1e-4);
}

TEST(FiberTracking, ResultsDoNotDependOnTheThreadCount)
{
    const TensorVolume tv = makeField(40, 40, 8, [](int x, int y, int) {
        const float dx = float(x) + 0.5f, dy = float(y) + 0.5f;
        return Voxel{{-dy, dx, 0.1f}, std::hypot(dx, dy) > 8};
    });
    std::vector<Point3D> centres;
    for (int k = 0; k < 30; ++k)
        centres.push_back({20.0f + float(k % 7), 12.0f + float(k % 5), 4.0f});
    const auto seeds = fiberSeedGrid(centres, 1.0f, 3.0f);
    const auto one = track(tv, params(60, 0.2f, 1), seeds);
    WorkerPool pool(4);
    const auto four = track(tv, params(60, 0.2f, 1), seeds, {}, &pool);
    ASSERT_EQ(one.size(), four.size());
    ASSERT_GT(one.size(), 500u);
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(one[i].forward.size(), four[i].forward.size());
        ASSERT_EQ(one[i].backward.size(), four[i].backward.size());
        EXPECT_EQ(one[i].backward.back().x, four[i].backward.back().x);
    }
}

TEST(FiberTracking, RefusesBadParametersAndAVolumeWithoutFAMap)
{
    TensorVolume tv(4, 4, 4, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    std::vector<TrackedFiber> out;
    QString why;
    EXPECT_FALSE(trackFiberSeeds(tv, params(), {{2, 2, 2}}, {}, nullptr, out, why));
    ASSERT_TRUE(tv.computeFAMap());
    FiberTrackingParams p = params();
    p.stepSize = 0;
    EXPECT_FALSE(trackFiberSeeds(tv, p, {{2, 2, 2}}, {}, nullptr, out, why));
    p = params();
    p.inertia = 1.5f;
    EXPECT_FALSE(trackFiberSeeds(tv, p, {{2, 2, 2}}, {}, nullptr, out, why));
}

TEST(FiberTracking, TheDocumentTracksFromItsCrossIntoTheLinkedScene)
{
    SurfaceScene scene;
    QObject view;
    setSceneOfViewLookup([&](QObject* v) { return v == &view ? &scene : nullptr; });
    CerebrixZnDoc doc;
    doc.tensorVolume = std::make_shared<TensorVolume>(makeField(30, 30, 30, [](int, int, int) { return Voxel{}; }));
    doc.tensorVolume->faMap.clear();   // built on demand
    doc.CrossX = doc.CrossY = doc.CrossZ = 15;
    doc.trackFibers(0.5f, 0, 0.2f, 0.25f, 50, 1.0f, 3, 0, -1, nullptr, -1, -1, -1);
    EXPECT_EQ(scene.component<FiberStore>(), nullptr) << "no 3D view linked";
    doc.Has3DView = true;
    doc.Linked3DView = &view;
    doc.trackFibers(0.5f, 0, 0.2f, 0.25f, 50, 1.0f, 3, 0, -1, nullptr, -1, -1, -1);
    FiberStore& store = FiberStore::of(scene);
    ASSERT_EQ(store.nrOfFiberGroups(), 1);
    EXPECT_EQ(store.fiberGroups[0].nrOfFibers(), 27);
    EXPECT_FLOAT_EQ(store.fiberGroups[0].fibers[0].z[0], 14.5f) << "first seed: z - h";
    doc.trackFibers(0.5f, 0, 0.2f, 0.25f, 50, 1.0f, 1, 0, -1, nullptr, -1, -1, -1);
    EXPECT_EQ(store.fiberGroups[0].nrOfFibers(), 28);
    doc.trackFibers(0.5f, 0, 0.2f, 0.25f, 50, 1.0f, 3, 0, 0, nullptr, -1, -1, -1);   // no VOI list
    EXPECT_EQ(store.fiberGroups[0].nrOfFibers(), 28);
    doc.Linked3DView = nullptr;
    setSceneOfViewLookup(nullptr);
}

namespace {

// The rules in numpy (nearest voxels, float32 as ours), on the field and
// seeds written beside it: per fibre its point count, length and end points.
constexpr const char* kNumpyTracker = R"(
import math, sys
import numpy as np
f32 = np.float32
d, dx, dy, dz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
step, inertia, fat, pt, at = (f32(v) for v in sys.argv[5:10])
limit = int(sys.argv[10])
E = np.fromfile(d + "/e.raw", np.float32).reshape(dx, dy, dz, 3)
FA = np.fromfile(d + "/fa.raw", np.float32).reshape(dx, dy, dz)
seeds = np.fromfile(d + "/seeds.raw", np.float32).reshape(-1, 3)
dims = (dx, dy, dz)
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def voxel(p):
    ijk = tuple(int(math.trunc(float(p[k]))) for k in range(3))
    return ijk if all(0 <= ijk[k] < dims[k] for k in range(3)) else None
def inside(p): return all(f32(0) < p[k] < f32(dims[k]) for k in range(3))
def run(p, dvec):
    pts = []
    for _ in range(limit):
        p = np.array([p[k] + step * dvec[k] for k in range(3)], dtype=f32)
        if not inside(p): break
        ijk = voxel(p)
        if ijk is None or FA[ijk] < fat: break
        pts.append(p)
        v = E[ijk]
        if not np.sqrt(dot(v, v)) >= f32(1e-6): break
        a = dot(dvec, v)
        w = np.array([a * v[k] for k in range(3)], dtype=f32)
        L = np.sqrt(dot(w, w))
        if L < pt or not L > 0: break
        u = np.array([w[k] / L for k in range(3)], dtype=f32)
        theta = f32(math.acos(max(-1.0, min(1.0, float(dot(dvec, u))))) * 57.29578)
        if theta > at: break
        nd = np.array([inertia * dvec[k] + (f32(1) - inertia) * u[k] for k in range(3)], dtype=f32)
        n = np.sqrt(dot(nd, nd))
        dvec = np.array([nd[k] / n for k in range(3)], dtype=f32)
    return pts
for s in seeds:
    ijk = voxel(s)
    if not inside(s) or ijk is None or FA[ijk] < fat: continue
    e = E[ijk]
    fibre = run(s, -e)[::-1] + [s] + run(s, e)
    q = np.array(fibre, dtype=np.float64)
    length = np.sum(np.linalg.norm(np.diff(q, axis=0), axis=1)) if len(q) > 1 else 0.0
    print(len(q), length, *q[0], *q[-1])
)";

void writeRaw(const QString& path, const void* data, qsizetype bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(static_cast<const char*>(data), bytes), bytes);
}

// Principal vectors [x][y][z][3] and FA [x][y][z] as raw floats.
void writeField(const QTemporaryDir& dir, const TensorVolume& tv, const std::vector<Point3D>& seeds)
{
    std::vector<float> e, fa;
    for (int x = 0; x < tv.dimX; ++x)
        for (int y = 0; y < tv.dimY; ++y)
            for (int z = 0; z < tv.dimZ; ++z) {
                const DiagonalizedTensor& t = tv.record(x, y, z);
                e.insert(e.end(), t.eigenvector[0], t.eigenvector[0] + 3);
                fa.push_back(tv.faMap[size_t(tv.faIndex(x, y, z))]);
            }
    writeRaw(dir.filePath("e.raw"), e.data(), qsizetype(e.size() * 4));
    writeRaw(dir.filePath("fa.raw"), fa.data(), qsizetype(fa.size() * 4));
    writeRaw(dir.filePath("seeds.raw"), seeds.data(), qsizetype(seeds.size() * 12));
}

}  // namespace

TEST(FiberTracking, StraightAndCurvedBundlesMatchANumpyVersionOfTheRules)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const struct
    {
        const char* name;
        std::function<Voxel(int, int, int)> field;
        float inertia;
    } bundles[] = {
        {"straight", [](int, int, int) { return Voxel{{0.8f, 0.36f, 0.1f}}; }, 0.0f},
        {"curved", [](int x, int y, int) {
             const float px = float(x) + 0.5f, py = float(y) + 0.5f, r = std::hypot(px, py);
             return Voxel{{-py, px, 0.05f}, r > 12 && r < 34};
         }, 0.3f},
    };
    for (const auto& b : bundles) {
        SCOPED_TRACE(b.name);
        const TensorVolume tv = makeField(41, 37, 9, b.field);
        std::vector<Point3D> centres;
        for (int k = 0; k < 12; ++k)
            centres.push_back({14.3f + float(k), 15.7f + 0.5f * float(k), 4.2f});
        const auto seeds = fiberSeedGrid(centres, 1.0f, 3.0f);
        FiberTrackingParams p = params(45, 0.3f, 0);
        p.inertia = b.inertia;
        const auto ours = track(tv, p, seeds);
        QTemporaryDir dir;
        writeField(dir, tv, seeds);
        const auto want = referenceLines(
            QString::fromLatin1(kNumpyTracker),
            {dir.path(), "41", "37", "9", QString::number(p.stepSize), QString::number(p.inertia),
             QString::number(p.faThreshold), QString::number(p.projectionThreshold),
             QString::number(p.angleThreshold), QString::number(fiberTrackingStepLimit(tv, p.stepSize))});
        ASSERT_EQ(ours.size(), want.size());
        ASSERT_GT(ours.size(), 100u);
        for (size_t i = 0; i < ours.size(); ++i) {
            const auto pts = joined(ours[i]);
            ASSERT_EQ(want[i].size(), 8u);
            ASSERT_EQ(double(pts.size()), want[i][0]) << "fibre " << i;
            double length = 0;
            for (size_t k = 1; k < pts.size(); ++k)
                length += std::hypot(double(pts[k].x - pts[k - 1].x), double(pts[k].y - pts[k - 1].y),
                                     double(pts[k].z - pts[k - 1].z));
            EXPECT_NEAR(length, want[i][1], 1e-3);
            const Point3D ends[2] = {pts.front(), pts.back()};
            for (int e = 0; e < 2; ++e) {
                EXPECT_NEAR(ends[e].x, want[i][size_t(2 + 3 * e)], 1e-4);
                EXPECT_NEAR(ends[e].y, want[i][size_t(3 + 3 * e)], 1e-4);
                EXPECT_NEAR(ends[e].z, want[i][size_t(4 + 3 * e)], 1e-4);
            }
        }
    }
}

namespace {

// dipy's deterministic tracking through the peaks of a tensor fit of signals
// made from the same field (voxel centres at integer coordinates there, at
// +0.5 here); per seed its two end points in our coordinates.
constexpr const char* kDipyTracker = R"(
import sys
import numpy as np
from dipy.core.gradients import gradient_table
from dipy.reconst.dti import TensorModel, fractional_anisotropy
from dipy.direction import peaks_from_model
from dipy.core.sphere import Sphere
from dipy.data import default_sphere
from dipy.tracking.local_tracking import LocalTracking
from dipy.tracking.stopping_criterion import ThresholdStoppingCriterion
d, dx, dy, dz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
step, fat = float(sys.argv[5]), float(sys.argv[6])
E = np.fromfile(d + "/e.raw", np.float32).reshape(dx, dy, dz, 3).astype(float)
FA = np.fromfile(d + "/fa.raw", np.float32).reshape(dx, dy, dz)
seeds = np.fromfile(d + "/seeds.raw", np.float32).reshape(-1, 3).astype(float) - 0.5
rng = np.random.default_rng(7)
g = rng.normal(size=(60, 3)); g /= np.linalg.norm(g, axis=1)[:, None]
gtab = gradient_table(np.r_[0, np.full(60, 1000.0)], np.r_[[[0, 0, 0]], g])
l1, l2 = np.where(FA > 0.5, 1.7e-3, 1.0e-3), np.where(FA > 0.5, 0.3e-3, 1.0e-3)
D = l2[..., None, None] * np.eye(3) + (l1 - l2)[..., None, None] * np.einsum("...i,...j->...ij", E, E)
adc = np.einsum("ni,...ij,nj->...n", g, D, g)
data = np.concatenate([np.ones(FA.shape + (1,)), np.exp(-1000.0 * adc)], axis=-1)
fit = TensorModel(gtab).fit(data)
# Peaks are sphere vertices: a field of one direction gets it as a vertex,
# a curved one a finer sphere.
dirs = np.unique(np.round(E.reshape(-1, 3), 6), axis=0)
sphere = (Sphere(xyz=np.vstack([default_sphere.vertices, dirs, -dirs])) if len(dirs) <= 2
          else Sphere(xyz=default_sphere.subdivide(1).vertices))
peaks = peaks_from_model(TensorModel(gtab), data, sphere, 0.5, 25, mask=FA > 0.5, npeaks=1)
crit = ThresholdStoppingCriterion(fractional_anisotropy(fit.evals), fat)
lines = LocalTracking(peaks, crit, seeds, np.eye(4), step_size=step, maxlen=100000, return_all=True)
for s in lines:
    e = np.array([s[0], s[-1]]) + 0.5
    print(*e.flatten())
)";

// The face of the box (0..dims) an end point lies closest to: 0..5.
int nearestFace(const Point3D& p, int dx, int dy, int dz)
{
    const float d[6] = {p.x, float(dx) - p.x, p.y, float(dy) - p.y, p.z, float(dz) - p.z};
    return int(std::min_element(d, d + 6) - d);
}

}  // namespace

TEST(FiberTracking, DipyDeterministicTrackingEndsWhereOursDoes)
{
    SKIP_WITHOUT_PYTHON("numpy", "dipy");
    const int dx = 41, dy = 37, dz = 9;
    const struct
    {
        const char* name;
        std::function<Voxel(int, int, int)> field;
        bool straight;
    } bundles[] = {
        {"straight", [](int, int, int) { return Voxel{{0.8f, 0.36f, 0.1f}}; }, true},
        {"curved", [](int x, int y, int) {
             const float px = float(x) + 0.5f, py = float(y) + 0.5f, r = std::hypot(px, py);
             return Voxel{{-py, px, 0.0f}, r > 12 && r < 34};
         }, false},
    };
    for (const auto& b : bundles) {
        SCOPED_TRACE(b.name);
        const TensorVolume tv = makeField(dx, dy, dz, b.field);
        std::vector<Point3D> seeds;
        for (int k = 0; k < 10; ++k)
            seeds.push_back({16.3f + float(k % 5), 17.7f + 0.5f * float(k), 4.2f + 0.3f * float(k % 3)});
        const FiberTrackingParams p = params(60, 0.2f, 1);
        const auto ours = track(tv, p, seeds);
        ASSERT_EQ(ours.size(), seeds.size());
        QTemporaryDir dir;
        writeField(dir, tv, seeds);
        const auto theirs = referenceLines(QString::fromLatin1(kDipyTracker),
                                           {dir.path(), QString::number(dx), QString::number(dy), QString::number(dz),
                                            QString::number(p.stepSize), QString::number(p.faThreshold)});
        ASSERT_EQ(theirs.size(), seeds.size());
        for (size_t i = 0; i < seeds.size(); ++i) {
            const auto pts = joined(ours[i]);
            ASSERT_EQ(theirs[i].size(), 6u);
            Point3D ends[2] = {{float(theirs[i][0]), float(theirs[i][1]), float(theirs[i][2])},
                               {float(theirs[i][3]), float(theirs[i][4]), float(theirs[i][5])}};
            // Either may run first: pair each of our ends with the nearer one.
            const auto dist = [](const Point3D& a, const Point3D& c) {
                return std::hypot(double(a.x - c.x), double(a.y - c.y), double(a.z - c.z));
            };
            if (dist(pts.front(), ends[0]) > dist(pts.front(), ends[1]))
                std::swap(ends[0], ends[1]);
            if (b.straight) {
                EXPECT_LE(dist(pts.front(), ends[0]), p.stepSize + 1e-3) << "seed " << i;
                EXPECT_LE(dist(pts.back(), ends[1]), p.stepSize + 1e-3) << "seed " << i;
            } else {
                EXPECT_EQ(nearestFace(pts.front(), dx, dy, dz), nearestFace(ends[0], dx, dy, dz)) << "seed " << i;
                EXPECT_EQ(nearestFace(pts.back(), dx, dy, dz), nearestFace(ends[1], dx, dy, dz)) << "seed " << i;
            }
        }
    }
}
