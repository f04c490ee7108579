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
#include <random>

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

// Trilinear sampling puts each voxel's vector at its centre: where two
// fields meet at the face x = 32, the fibre turns at the face (their mean),
// not half a voxel on. Nearest mode turns there too.
TEST(FiberTracking, TrilinearSamplesTheVectorsAtTheVoxelCentres)
{
    const TensorVolume tv = makeField(64, 40, 9, [](int x, int, int) { return Voxel{{1, x < 32 ? 0.3f : -0.3f, 0}}; });
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 1 ? "trilinear" : "nearest");
        FiberTrackingParams p = params(50, 0.25f, mode);
        p.stepSize = 0.05f;
        const auto fibres = track(tv, p, {{20.25f, 16.25f, 4.5f}});
        ASSERT_EQ(fibres.size(), 1u);
        const auto pts = joined(fibres[0]);
        const auto top = std::max_element(pts.begin(), pts.end(), [](const Point3D& a, const Point3D& b) { return a.y < b.y; });
        EXPECT_NEAR(top->x, 32.0f, 0.1f) << "the fibre turns at x = " << top->x;
        EXPECT_GT(pts.back().x, 40.0f);
        EXPECT_LT(pts.front().x, 20.25f);
    }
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

// dipy's deterministic tracking: signals made from the field (a prolate
// tensor along each anisotropic voxel's axis, isotropic elsewhere), dipy's
// tensor fit, its principal axes as the peaks of a EuDX tracker, stopped by
// the fit's FA. Voxel centres lie at integer coordinates there, at +0.5 here.
// Per seed: the fibre's length and its two end points in our coordinates.
constexpr const char* kDipyTracker = R"(
import sys
import numpy as np
from dipy.core.gradients import gradient_table
from dipy.core.sphere import Sphere
from dipy.direction.peaks import PeaksAndMetrics
from dipy.reconst.dti import TensorModel
from dipy.tracking.localtrack import local_tracker
from dipy.tracking.stopping_criterion import ThresholdStoppingCriterion
d, dx, dy, dz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
step, fat, angle = float(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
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
fa = np.nan_to_num(fit.fa)
axis = fit.evecs[..., :, 0]
peaked = fa >= fat
index = np.full(fa.shape + (1,), -1, dtype=np.int32)
index[peaked, 0] = np.arange(int(peaked.sum()))
vertices = axis[peaked]
pam = PeaksAndMetrics()
pam.sphere = Sphere(xyz=np.vstack([vertices, -vertices]))
pam.peak_indices = index
pam.peak_dirs = np.where(peaked[..., None], axis, 0.0)[..., None, :]
pam.peak_values = pam.qa = np.where(peaked, fa, 0.0)[..., None]
pam.gfa = fa
pam.ang_thr = angle
crit = ThresholdStoppingCriterion(fa, fat)
# dipy's own one-direction tracker, each pass from a fresh copy of the seed's
# peak (LocalTracking turns the backward pass from the direction the forward
# pass ended with).
voxel = np.ones(3)
buffers = np.empty((100001, 3)), np.empty((100001, 3))
for s in seeds:
    first = pam.initial_direction(s)
    assert len(first) == 1
    n = [local_tracker(pam, crit, s, np.array(sign * first[0]), voxel, buf, step, 1)[0]
         for sign, buf in zip((1.0, -1.0), buffers)]
    q = np.concatenate([buffers[1][n[1] - 1:0:-1], buffers[0][:n[0]]]) + 0.5
    print(np.sum(np.linalg.norm(np.diff(q, axis=0), axis=1)), *q[0], *q[-1])
)";

double distance(const Point3D& a, const Point3D& b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y), double(a.z - b.z));
}

double fibreLength(const std::vector<Point3D>& pts)
{
    double length = 0;
    for (size_t k = 1; k < pts.size(); ++k)
        length += distance(pts[k - 1], pts[k]);
    return length;
}

// Angle in degrees between the steps a -> b and c -> e.
double turn(const Point3D& a, const Point3D& b, const Point3D& c, const Point3D& e)
{
    const double u[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    const double v[3] = {double(e.x - c.x), double(e.y - c.y), double(e.z - c.z)};
    const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double norm = std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    return std::acos(std::clamp(dot / norm, -1.0, 1.0)) * 180.0 / M_PI;
}

// A bundle of the test grid: its field, how far along it a point lies (must
// grow or shrink steadily along a fibre), the length a fibre from a seed can
// have, how far an end point lies from where the bundle ends, and how far it
// lies beyond that end (negative short of it).
struct Bundle
{
    const char* name;
    std::function<Voxel(float, float, float)> field;   // at a voxel centre
    std::function<double(const Point3D&)> progress;
    std::function<double(const Point3D&)> arcLength;
    std::function<double(const Point3D&)> pastTheEnd;
    Point3D middle;
    std::function<double(const Point3D&)> beyondTheEnd;
};

constexpr int kDx = 64, kDy = 40, kDz = 9;

bool insideGrid(const Point3D& p)
{
    return p.x >= 0 && p.x <= kDx && p.y >= 0 && p.y <= kDy && p.z >= 0 && p.z <= kDz;
}

// Distance to the nearest grid face.
double toFace(const Point3D& p)
{
    return std::min({double(p.x), kDx - double(p.x), double(p.y), kDy - double(p.y), double(p.z), kDz - double(p.z)});
}

std::vector<Bundle> testBundles()
{
    // A half circle of radius 22 about (32, 31), its ends on the plane y = 31,
    // a tube of radius 2.5 about z = 4.5: 69 mm along its middle.
    const double cx = 32, cy = 31, radius = 22;
    const auto polar = [=](const Point3D& p) { return std::atan2(cy - double(p.y), double(p.x) - cx); };
    const auto fromCentre = [=](const Point3D& p) { return std::hypot(double(p.x) - cx, double(p.y) - cy); };
    // A straight tube of radius 2.5 along a, 40 long, about (32, 20, 4.5).
    const double a[3] = {0.9 / 0.9861, 0.42 / 0.9861, 0.05 / 0.9861};   // |(0.9, 0.42, 0.05)| = 0.9861
    const auto along = [=](const Point3D& p) {
        return (double(p.x) - 32) * a[0] + (double(p.y) - 20) * a[1] + (double(p.z) - 4.5) * a[2];
    };
    const auto offAxis = [=](const Point3D& p) {
        const double s = along(p);
        return std::hypot(double(p.x) - 32 - s * a[0], double(p.y) - 20 - s * a[1], double(p.z) - 4.5 - s * a[2]);
    };
    // Through the whole grid: the fibre's line through the seed between the faces.
    const double b[3] = {0.8, 0.6, 0.0};
    const auto chord = [=](const Point3D& p) {
        const double q[3] = {p.x, p.y, p.z}, dims[3] = {kDx, kDy, kDz};
        double lo = -1e9, hi = 1e9;
        for (int k = 0; k < 3; ++k) {
            const double t0 = -q[k] / b[k], t1 = (dims[k] - q[k]) / b[k];
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
        }
        return hi - lo;
    };
    return {
        {"half circle",
         [=](float x, float y, float z) {
             const Point3D p{x, y, z};
             if (y <= cy && std::hypot(fromCentre(p) - radius, double(z) - 4.5) < 2.5)
                 return Voxel{{float(cy - y), float(x - cx), 0}};
             return Voxel{{0, 0, 0}, false};
         },
         polar, [=](const Point3D& s) { return M_PI * fromCentre(s); },
         [=](const Point3D& p) { return std::fabs(double(p.y) - cy); }, {32, 9, 4.5f},
         [=](const Point3D& p) { return double(p.y) - cy; }},
        {"straight, ends inside",
         [=](float x, float y, float z) {
             const Point3D p{x, y, z};
             if (std::fabs(along(p)) < 20 && offAxis(p) < 2.5)
                 return Voxel{{float(a[0]), float(a[1]), float(a[2])}};
             return Voxel{{0, 0, 0}, false};
         },
         along, [](const Point3D&) { return 40.0; }, [=](const Point3D& p) { return std::fabs(std::fabs(along(p)) - 20); },
         {32, 20, 4.5f}, [=](const Point3D& p) { return std::fabs(along(p)) - 20; }},
        {"straight, through the grid",
         [=](float, float, float) { return Voxel{{float(b[0]), float(b[1]), float(b[2])}}; },
         [=](const Point3D& p) { return double(p.x) * b[0] + double(p.y) * b[1] + double(p.z) * b[2]; }, chord,
         toFace, {32, 20, 4.5f}, [](const Point3D& p) { return -toFace(p); }},
    };
}

}  // namespace

TEST(FiberTracking, BundlesEndWhereTheyEndInBothModesAsDipyTracksThem)
{
    SKIP_WITHOUT_PYTHON("numpy", "dipy");
    const FiberTrackingParams base = params(60, 0.2f, 0);
    for (const Bundle& b : testBundles()) {
        SCOPED_TRACE(b.name);
        // Isotropic voxels get axes at random: they must steer nothing.
        std::mt19937 rng(5);
        std::normal_distribution<float> normal;
        std::vector<Point3D> everyVoxel;
        const TensorVolume tv = makeField(kDx, kDy, kDz, [&](int x, int y, int z) {
            const Point3D c{float(x) + 0.5f, float(y) + 0.5f, float(z) + 0.5f};
            Voxel v = b.field(c.x, c.y, c.z);
            if (v.anisotropic)
                everyVoxel.push_back(c);
            else
                v.e = {normal(rng), normal(rng), normal(rng)};
            return v;
        });
        ASSERT_GT(everyVoxel.size(), 700u);
        const std::vector<Point3D> middle = fiberSeedGrid({b.middle}, 1.0f, 3.0f);
        double longest = 0;
        for (const Point3D& s : everyVoxel)
            longest = std::max(longest, b.arcLength(s));

        std::vector<std::vector<Point3D>> middleFibres[2];
        for (int mode : {0, 1}) {
            SCOPED_TRACE(mode == 1 ? "trilinear" : "nearest");
            FiberTrackingParams p = base;
            p.interpolation = mode;
            // Every bundle voxel as a seed: each fibre steps steadily along the
            // bundle, turns no step beyond the limit and no more than 60 degrees
            // over 10 mm (the half circle turns 29 over 10 mm at its inner side),
            // is no longer than the bundle, ends inside the grid, and neither end
            // lies more than 1.5 mm beyond where the bundle ends (fewer than one in
            // 20 more than 1 mm: a tracker that passes the interpolated FA took
            // one in four that far, up to 1.95 mm).
            const auto all = track(tv, p, everyVoxel);
            ASSERT_EQ(all.size(), everyVoxel.size()) << "every seed lies in the bundle";
            int unsound = 0, farEnds = 0, outsidePoints = 0, outsideFibres = 0;
            for (size_t f = 0; f < all.size() && unsound < 5; ++f) {
                const auto pts = joined(all[f]);
                // No point in a voxel outside the bundle, where nearest mode never goes.
                int outside = 0;
                for (const Point3D& q : pts)
                    outside += !(b.field(std::floor(q.x) + 0.5f, std::floor(q.y) + 0.5f, std::floor(q.z) + 0.5f).anisotropic);
                outsidePoints += outside;
                outsideFibres += outside > 0;
                const double beyond[2] = {b.beyondTheEnd(pts.front()), b.beyondTheEnd(pts.back())};
                farEnds += (beyond[0] > 1.0 ? 1 : 0) + (beyond[1] > 1.0 ? 1 : 0);
                bool ok = insideGrid(pts.front()) && insideGrid(pts.back())
                          && fibreLength(pts) <= longest + 2.0 && beyond[0] <= 1.5 && beyond[1] <= 1.5;
                const double sense = pts.size() > 1 && b.progress(pts.back()) < b.progress(pts.front()) ? -1 : 1;
                const size_t window = size_t(10.0 / double(p.stepSize));
                for (size_t k = 1; ok && k < pts.size(); ++k) {
                    ok = sense * (b.progress(pts[k]) - b.progress(pts[k - 1])) > 0 && std::isfinite(pts[k].x);
                    if (ok && k >= 2)
                        ok = turn(pts[k - 2], pts[k - 1], pts[k - 1], pts[k]) <= double(p.angleThreshold) + 1e-3;
                    if (ok && k > window)
                        ok = turn(pts[k - window - 1], pts[k - window], pts[k - 1], pts[k]) <= 60.0;
                }
                if (!ok) {
                    ++unsound;
                    ADD_FAILURE() << "fibre from (" << everyVoxel[f].x << ", " << everyVoxel[f].y << ", "
                                  << everyVoxel[f].z << "): " << pts.size() << " points, " << fibreLength(pts)
                                  << " mm, ends (" << pts.front().x << ", " << pts.front().y << ", " << pts.front().z
                                  << ") and (" << pts.back().x << ", " << pts.back().y << ", " << pts.back().z
                                  << "), " << beyond[0] << " and " << beyond[1] << " mm beyond the bundle's end";
                }
            }
            EXPECT_LT(farEnds, int(2 * all.size()) / 20) << "ends more than 1 mm beyond the bundle's end";
            EXPECT_EQ(outsidePoints, 0) << "points in voxels beyond the bundle, of " << outsideFibres << " fibres";
            // From the middle: both ends within 1.5 mm of where the bundle ends
            // (half a voxel diagonal and a step), the length that of the bundle
            // at the seed within twice that.
            const auto fibres = track(tv, p, middle);
            ASSERT_EQ(fibres.size(), middle.size());
            for (size_t f = 0; f < fibres.size(); ++f) {
                const auto pts = joined(fibres[f]);
                EXPECT_LE(b.pastTheEnd(pts.front()), 1.5) << "seed " << f;
                EXPECT_LE(b.pastTheEnd(pts.back()), 1.5) << "seed " << f;
                EXPECT_NEAR(fibreLength(pts), b.arcLength(middle[f]), 3.0) << "seed " << f;
                middleFibres[mode].push_back(pts);
            }
        }

        QTemporaryDir dir;
        writeField(dir, tv, middle);
        const auto theirs = referenceLines(QString::fromLatin1(kDipyTracker),
                                           {dir.path(), QString::number(kDx), QString::number(kDy),
                                            QString::number(kDz), QString::number(base.stepSize),
                                            QString::number(base.faThreshold), QString::number(base.angleThreshold)});
        ASSERT_EQ(theirs.size(), middle.size());
        for (size_t f = 0; f < middle.size(); ++f) {
            ASSERT_EQ(theirs[f].size(), 7u);
            Point3D ends[2] = {{float(theirs[f][1]), float(theirs[f][2]), float(theirs[f][3])},
                               {float(theirs[f][4]), float(theirs[f][5]), float(theirs[f][6])}};
            EXPECT_LE(b.pastTheEnd(ends[0]), 1.5) << "dipy, seed " << f;
            EXPECT_LE(b.pastTheEnd(ends[1]), 1.5) << "dipy, seed " << f;
            for (int mode : {0, 1}) {
                const auto& pts = middleFibres[mode][f];
                // Either may run first: pair each of our ends with the nearer one.
                if (distance(pts.front(), ends[0]) > distance(pts.front(), ends[1]))
                    std::swap(ends[0], ends[1]);
                EXPECT_LE(distance(pts.front(), ends[0]), 1.5) << "mode " << mode << ", seed " << f;
                EXPECT_LE(distance(pts.back(), ends[1]), 1.5) << "mode " << mode << ", seed " << f;
                EXPECT_NEAR(fibreLength(pts), theirs[f][0], 3.0) << "mode " << mode << ", seed " << f;
            }
        }
    }
}
