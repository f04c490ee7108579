// Sampling of functional volumes into an anatomical grid: the composed
// matrices against numpy, trilinear and nearest sampling against scipy's
// map_coordinates, sinc against a direct numpy sum, the Talairach axes
// against np.interp, the box rules and the box completion.

#include "foundation/numeric_helpers.h"
#include "spatial/functional_sampling.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <random>

namespace {

// Writes the matrix row by row, which is the order the scripts' reshape(4, 4) expects. Nine
// significant digits are enough to bring a float back exactly.
QString matrixArgs(const C3dMatrix& m)
{
    QStringList v;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            v << QString::number(double(m(r, c)), 'g', 9);
    return v.join(QLatin1Char(','));
}

// The finished matrix is passed to Python as numbers, so the scripts don't depend on how C3dMatrix
// combines the two calls.
C3dMatrix rigid(float rx, float ry, float rz, float tx, float ty, float tz)
{
    C3dMatrix m;
    m.Translate(tx, ty, tz);
    m.Rotate(rx, ry, rz);
    return m;
}

// Sizes and voxel dimensions all differ, so swapped axes show up. The scripts repeat these numbers
// as constants: reshape(11, 23, 19) and a slice step of 3.0 + 1.0 = 4.0. Change both together.
const FunctionalSourceGeometry kRun{19, 23, 11, 3.5f, 3.25f, 3.0f, 1.0f};

// Values run from -400 to 1600. The C++ standard fixes the output of mt19937, so a seed gives the
// same run on every platform.
std::vector<std::int16_t> randomRun(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<std::int16_t> v(static_cast<size_t>(n));
    for (auto& x : v)
        x = std::int16_t(int(gen() % 2001) - 400);   // negative values too
    return v;
}

// The bytes go out in host order, two per value, and the scripts read them as little-endian '<i2'.
// A short write returns false.
bool writeInt16(const QString& path, const std::vector<std::int16_t>& v)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * 2)) ==
                                               qint64(v.size() * 2);
}

}  // namespace

class FunctionalSamplingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running.
        SKIP_WITHOUT_PYTHON("numpy", "scipy");
        ASSERT_TRUE(createSinCosTable());
    }
};

TEST_F(FunctionalSamplingTest, AlignmentMatrixFollowsTheMirrorCodes)
{
    const C3dMatrix ia = rigid(7.0f, -4.0f, 12.0f, 3.0f, -2.5f, 6.0f);
    const C3dMatrix fa = rigid(-2.0f, 3.0f, 1.5f, 1.0f, 0.5f, -1.0f);
    C3dMatrix extra;
    // The scales differ per axis, so this matrix does not commute with the rotations and a wrong
    // place in the product changes the result.
    extra.Scale(1.0f, 1.1f, 0.9f);
    C3dMatrix faInverse = fa;
    // The function under test takes this matrix already inverted, while the script gets the plain
    // one and inverts it itself.
    faInverse.invertRotationTranslationMatrix();
    // F mirrors the third axis. Codes 3 and 23 apply it on the far left, after the scaling to
    // source voxels; codes 13 and 23 apply it between the inverse of ia and the extra matrix. Code
    // 23 therefore has both, and codes 0 and 2 have none and give equal matrices.
    const char* script = R"(
import sys, numpy as np
ia, fa, ex = (np.array(list(map(float, s.split(',')))).reshape(4, 4) for s in sys.argv[1:4])
L = np.diag([1/3.5, 1/3.25, 1/4.0, 1.0]); F = np.diag([1, 1, -1, 1.0]); I = np.eye(4)
for cm in (0, 2, 3, 13, 23):
    m = (F if cm in (3, 23) else I) @ L @ np.linalg.inv(ia) @ (F if cm in (13, 23) else I) @ ex @ np.linalg.inv(fa)
    print(*m[:3].ravel())
)";
    const auto ref = referenceLines(QString::fromLatin1(script), {matrixArgs(ia), matrixArgs(fa), matrixArgs(extra)});
    ASSERT_EQ(ref.size(), 5u);
    // Must stay in the order of the script's loop, since the reference rows are matched by
    // position.
    const int codes[] = {0, 2, 3, 13, 23};
    for (size_t c = 0; c < 5; ++c) {
        const C3dMatrix m = functionalMatrixFromAlignment(ia, faInverse, extra, codes[c], kRun);
        // The bottom row is not compared. Entry i runs along the rows, so i = 7 is row 1, column
        // 3.
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(m(i / 4, i % 4), ref[c][size_t(i)], 2e-5) << "cm " << codes[c] << " entry " << i;
    }
}

TEST_F(FunctionalSamplingTest, ParameterMatricesFollowEveryRotationOrder)
{
    TrfTransformation t;
    t.translationX = 4.0f;
    t.translationY = -3.0f;
    t.translationZ = 2.0f;
    t.rotationX = 10.0f;
    t.rotationY = -20.0f;
    t.rotationZ = 30.0f;
    // Scales are in 256ths: 240 means 240 / 256 = 0.9375, and 256 leaves the axis unchanged.
    t.scaleX = 240.0f;
    t.scaleY = 256.0f;
    t.scaleZ = 270.0f;
    // With code 2 the slice step comes from here, 3.0 + 0.5 = 3.5, and not from the 4.0 of kRun.
    t.slThickFMRVMR = 3.0f;
    t.slGapFMRVMR = 0.5f;
    t.coordinateSystem = 1;
    // For the functional matrices the factors are multiplied in the reverse of the order's name,
    // XYZ being Z @ Y @ X; the AC-PC matrix uses the order as named, with negated angles and
    // translation. An unknown name acts like ZYX in both. Code 0 negates the Z angle and puts the
    // translation last, while code 2 puts it before the rotations. Under code 0 the X and Z scales
    // cancel out: 240/256 * 23/240 = 23/256.
    const char* script = R"(
import numpy as np
def R(axis, deg):
    a = np.radians(deg); c, s = np.cos(a), np.sin(a)
    m = np.eye(4)
    i, j = {'X': (1, 2), 'Y': (2, 0), 'Z': (0, 1)}[axis]
    m[i, i] = c; m[j, j] = c; m[i, j] = -s; m[j, i] = s
    return m
def S(x, y, z): return np.diag([x, y, z, 1.0])
def T(x, y, z):
    m = np.eye(4); m[:3, 3] = [x, y, z]; return m
ang = {'X': 10.0, 'Y': -20.0, 'Z': 30.0}
t = (4.0, -3.0, 2.0); s = (240.0, 256.0, 270.0)
factors = {'XYZ': 'ZYX', 'XZY': 'YZX', 'YXZ': 'ZXY', 'YZX': 'XZY', 'ZXY': 'YXZ', 'ZYX': 'XYZ', 'bad': 'XYZ'}
acpc = {'XYZ': 'XYZ', 'XZY': 'XZY', 'YXZ': 'YXZ', 'YZX': 'YZX', 'ZXY': 'ZXY', 'ZYX': 'ZYX', 'bad': 'ZYX'}
for order in ('XYZ', 'XZY', 'YXZ', 'YZX', 'ZXY', 'ZYX', 'bad'):
    for cm in (0, 2):
        rz = -30.0 if cm == 0 else 30.0
        a = dict(ang, Z=rz)
        m = S(*(v / 256 for v in s))
        m = m @ (S(23 / 240, 1 / 3.5, 19 / 270) if cm < 1 else S(1 / 3.5, 1 / 3.25, 1 / 3.5) @ T(*t))
        for f in factors[order]:
            m = m @ R(f, a[f])
        if cm == 0:
            m = m @ T(*t)
        print(*m[:3].ravel())
    m = T(*(-v for v in t))
    for f in acpc[order]:
        m = m @ R(f, -ang[f])
    m = m @ S(*(v / 256 for v in s))
    print(*m[:3].ravel())
)";
    const auto ref = referenceLines(QString::fromLatin1(script));
    // Seven orders with three matrices each. Row 3 * o + k holds matrix k of order o: code 0, code
    // 2, then AC-PC.
    ASSERT_EQ(ref.size(), 21u);
    const char* orders[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX", "bad"};
    for (size_t o = 0; o < 7; ++o) {
        t.orderOfRotations = QString::fromLatin1(orders[o]);
        const C3dMatrix got[3] = {functionalMatrixFromParameters(t, 0, kRun), functionalMatrixFromParameters(t, 2, kRun),
                                  acpcSamplingMatrix(t)};
        for (size_t k = 0; k < 3; ++k)
            for (int i = 0; i < 12; ++i)
                EXPECT_NEAR(got[k](i / 4, i % 4), ref[3 * o + k][size_t(i)], 2e-4)
                    << orders[o] << " matrix " << k << " entry " << i;
    }
}

TEST_F(FunctionalSamplingTest, TrilinearAndNearestAgreeWithMapCoordinates)
{
    QTemporaryDir dir;
    const std::vector<std::int16_t> run = randomRun(kRun.columns * kRun.rows * kRun.slices, 3);
    ASSERT_TRUE(writeInt16(dir.filePath("run.raw"), run));
    const C3dMatrix ia = rigid(9.0f, -6.0f, 14.0f, 2.0f, -3.5f, 4.0f);
    // The script call below builds this matrix again from the same six numbers, without the
    // inversion. Keep the two in step.
    C3dMatrix faInverse = rigid(-3.0f, 2.0f, 5.0f, -1.0f, 1.5f, 0.5f);
    faInverse.invertRotationTranslationMatrix();
    FunctionalSampling s;
    s.matrix = functionalMatrixFromAlignment(ia, faInverse, C3dMatrix(), 2, kRun);
    const std::array<int, 3> dims{37, 41, 29};
    // The centres are (size - 1) / 2, so 37, 41 and 29 give 18, 20 and 14. The script subtracts
    // the same values and adds the centre of the source, 9, 11 and 5, after the matrix.
    s.axes = centredAxes(dims[0], dims[1], dims[2], 18.0f, 20.0f, 14.0f);
    // Trilinear sampling needs both neighbours on each axis: at 18.0 on the axis of 19 the upper
    // one would be 19, so the point counts as outside and gives 0. Nearest sampling accepts that
    // point, because it checks the rounded position. Both round halves away from zero. The third
    // row marks positions within 1e-3 of a half.
    const char* script = R"(
import sys, numpy as np
from scipy import ndimage
ia, fa = (np.array(list(map(float, s.split(',')))).reshape(4, 4) for s in sys.argv[2:4])
vol = np.fromfile(sys.argv[1], dtype='<i2').reshape(11, 23, 19).astype(np.float64)
m = np.diag([1/3.5, 1/3.25, 1/4.0, 1.0]) @ np.linalg.inv(ia) @ np.linalg.inv(fa)
k, j, i = np.meshgrid(np.arange(29), np.arange(41), np.arange(37), indexing='ij')
u = np.stack([i - 18.0, j - 20.0, k - 14.0, np.ones(i.shape)]).reshape(4, -1)
q = (m @ u)[:3] + np.array([[9.0], [11.0], [5.0]])
size = np.array([[19], [23], [11]])
base = np.floor(q)
inside = np.all((base >= 0) & (base + 1 < size), axis=0)
lin = ndimage.map_coordinates(vol, [q[2], q[1], q[0]], order=1, mode='nearest')
lin = np.where(inside, np.sign(lin) * np.floor(np.abs(lin) + 0.5), 0)
r = np.sign(q) * np.floor(np.abs(q) + 0.5)
nin = np.all((r >= 0) & (r < size), axis=0)
near = ndimage.map_coordinates(vol, [r[2], r[1], r[0]], order=0, mode='nearest')
near = np.where(nin, near, 0)
tie = np.any(np.abs(np.abs(q - np.floor(q)) - 0.5) < 1e-3, axis=0)
print(*lin.astype(int)); print(*near.astype(int)); print(*tie.astype(int))
)";
    const auto ref = referenceLines(QString::fromLatin1(script),
                                    {dir.filePath("run.raw"), matrixArgs(ia), matrixArgs(rigid(-3.0f, 2.0f, 5.0f, -1.0f, 1.5f, 0.5f))});
    ASSERT_EQ(ref.size(), 3u);
    const size_t n = size_t(dims[0]) * dims[1] * dims[2];
    ASSERT_EQ(ref[0].size(), n);
    for (int method : {1, 0}) {
        s.method = method;
        // The start value 7 occurs nowhere in the expected background, so these two methods must
        // write 0 outside the source and not leave the voxel as it was.
        std::vector<std::int16_t> out(n, 7), threaded(n, 7);
        FunctionalWorkVolume w{dims, out.data()}, w4{dims, threaded.data()};
        // The same job with 1 and with 5 as the last argument; the results must be identical, not
        // merely close.
        sampleFunctionalVolume(run.data(), kRun, s, GridBox{{0, 0, 0}, dims}, w, 1);
        sampleFunctionalVolume(run.data(), kRun, s, GridBox{{0, 0, 0}, dims}, w4, 5);
        EXPECT_EQ(out, threaded) << "thread count changed method " << method;
        // The script prints the trilinear row first, so method 1 reads row 0 and method 0 reads
        // row 1.
        const std::vector<double>& expected = ref[method == 1 ? 0 : 1];
        int compared = 0, inside = 0;
        for (size_t v = 0; v < n; ++v) {
            if (method == 0 && ref[2][v] != 0.0)
                continue;   // a half: float and double may round apart
            ++compared;
            inside += expected[v] != 0.0;
            EXPECT_NEAR(out[v], expected[v], method == 1 ? 1.0 : 0.0) << "method " << method << " voxel " << v;
        }
        // Guards against a test that passes by skipping: of the 43993 voxels more than nine tenths
        // must be compared, and over 1000 must have a non-zero reference, so a grid lying outside
        // the source would fail.
        EXPECT_GT(compared, int(n) * 9 / 10);
        EXPECT_GT(inside, 1000);
    }
}

TEST_F(FunctionalSamplingTest, SincIsTheWindowedSumOverTheNeighbourhood)
{
    QTemporaryDir dir;
    // Unit voxels and no gap; the matrix is set directly below instead of being derived from an
    // alignment.
    const FunctionalSourceGeometry g{12, 10, 9, 1.0f, 1.0f, 1.0f, 0.0f};
    const std::vector<std::int16_t> run = randomRun(12 * 10 * 9, 8);
    ASSERT_TRUE(writeInt16(dir.filePath("run.raw"), run));
    FunctionalSampling s;
    s.method = 2;
    s.sincRadius = 2;
    s.matrix.Rotate(0.0f, 0.0f, 8.0f);
    s.matrix.Scale(0.9f, 1.1f, 1.0f);
    const std::array<int, 3> dims{14, 12, 9};
    s.axes = centredAxes(dims[0], dims[1], dims[2], 6.5f, 5.5f, 4.0f);
    // The radius limits |dx| + |dy| + |dz|, not each axis, so radius 2 takes 25 of the 125
    // positions in the cube. The cosine window reaches zero at distance 3. Neighbours outside the
    // source are left out without rescaling the remaining weights. A sum below 1, negative ones
    // included, becomes 0. The mark -99999 stands for a point whose rounded centre is outside; no
    // sample can have that value, as it doesn't fit in 16 bits.
    const char* script = R"(
import sys, numpy as np
vol = np.fromfile(sys.argv[1], dtype='<i2').reshape(9, 10, 12).astype(np.float64)
m = np.array(list(map(float, sys.argv[2].split(',')))).reshape(4, 4)
R = 2
def w(d):
    d = np.pi * d
    return 1.0 if abs(d) < 1e-5 else np.sin(d) / d * 0.5 * (1 + np.cos(abs(d) / (R + 1)))
out = []
for k in range(9):
    for j in range(12):
        for i in range(14):
            p = m[:3, :3] @ [i - 6.5, j - 5.5, k - 4.0] + m[:3, 3] + [5.5, 4.5, 4.0]
            c = np.sign(p) * np.floor(np.abs(p) + 0.5)
            if np.any(c < 0) or np.any(c >= [12, 10, 9]):
                out.append(-99999); continue
            s = 0.0
            for dz in range(-R, R + 1):
                for dy in range(-R, R + 1):
                    for dx in range(-R, R + 1):
                        if abs(dx) + abs(dy) + abs(dz) > R: continue
                        x, y, z = int(c[0]) + dx, int(c[1]) + dy, int(c[2]) + dz
                        if 0 <= x < 12 and 0 <= y < 10 and 0 <= z < 9:
                            s += w(p[0] - x) * w(p[1] - y) * w(p[2] - z) * vol[z, y, x]
            out.append(np.floor(s + 0.5) if s >= 1 else 0)
print(*out)
)";
    const std::vector<double> ref = referenceNumbers(QString::fromLatin1(script), {dir.filePath("run.raw"), matrixArgs(s.matrix)});
    const size_t n = size_t(dims[0]) * dims[1] * dims[2];
    ASSERT_EQ(ref.size(), n);
    // Here the 7 must survive where the centre is outside, unlike in the trilinear and nearest
    // test.
    std::vector<std::int16_t> out(n, 7);
    FunctionalWorkVolume w{dims, out.data()};
    sampleFunctionalVolume(run.data(), g, s, GridBox{{0, 0, 0}, dims}, w, 3);
    for (size_t v = 0; v < n; ++v) {
        if (ref[v] == -99999.0)
            EXPECT_EQ(out[v], 7) << "a centre outside is not written, voxel " << v;
        else
            EXPECT_NEAR(out[v], ref[v], 2.0) << "voxel " << v;   // table sine and float sums
    }
}

TEST_F(FunctionalSamplingTest, TalairachAxesAreAnchoredAtTheLandmarksOnEveryAxis)
{
    // The distances on the two sides of AC differ on every axis, so mixed-up landmarks would bend
    // the line at the wrong place.
    TalairachLandmarks m;
    m.talAC = {120, 131, 125};
    m.talPC = {146, 131, 125};
    m.talAP = {52, 131, 125};
    m.talPP = {222, 131, 125};
    m.talSP = {120, 60, 125};
    m.talIP = {120, 177, 125};
    m.talRP = {120, 131, 55};
    m.talLP = {120, 131, 199};
    const auto axes = talairachAxes(m);
    // The first line has four anchors, because PC adds a bend at 151; the other two have three.
    // Between anchors the mapping is linear: 93 lies halfway from 58 to 128 and maps to 86,
    // halfway from 52 to 120.
    const char* script = R"(
import numpy as np
t = np.arange(256)
print(*np.interp(t, [58, 128, 151, 230], [52, 120, 146, 222]))
print(*np.interp(t, [54, 128, 170], [60, 131, 177]))
print(*np.interp(t, [60, 128, 196], [55, 125, 199]))
)";
    const auto ref = referenceLines(QString::fromLatin1(script));
    ASSERT_EQ(ref.size(), 3u);
    // np.interp holds its end values constant beyond the outer anchors, so the comparison stops at
    // them.
    const int lo[3] = {58, 54, 60}, hi[3] = {230, 170, 196};
    for (size_t a = 0; a < 3; ++a)
        for (int t = lo[a]; t <= hi[a]; ++t)
            EXPECT_NEAR(axes[a][size_t(t)] + 127.5f, ref[a][size_t(t)], 1e-3) << "axis " << a << " at " << t;
    // The second axis meets AC at 128, not 128 itself.
    EXPECT_FLOAT_EQ(axes[1][128] + 127.5f, 131.0f);
    EXPECT_FLOAT_EQ(axes[0][151] + 127.5f, 146.0f);
}

TEST(FunctionalBox, SearchRulesAndCompletion)
{
    // One voxel above the threshold sets starts and ends around it.
    BoxSearch one;
    one.found = true;
    one.lowest = {40, 50, 60};
    one.highest = {40, 50, 60};
    // The end is exclusive, one past the highest voxel.
    const GridBox b = one.box({256, 256, 256});
    EXPECT_EQ(b.start, (std::array<int, 3>{40, 50, 60}));
    EXPECT_EQ(b.end, (std::array<int, 3>{41, 51, 61}));
    // Never below 1, never beyond extent - 3; nothing found gives the empty marks.
    BoxSearch edge;
    edge.found = true;
    edge.lowest = {0, 0, 3};
    edge.highest = {63, 39, 3};
    // With an extent of 64 the highest voxel 63 would end at 64 but is held at 64 - 3 = 61. The
    // third axis is away from both limits and keeps 3 .. 4.
    EXPECT_EQ(edge.box({64, 40, 30}).start, (std::array<int, 3>{1, 1, 3}));
    EXPECT_EQ(edge.box({64, 40, 30}).end, (std::array<int, 3>{61, 37, 4}));
    EXPECT_EQ(BoxSearch{}.box({64, 40, 30}).start[0], 4096);

    struct Case {
        GridBox in;
        int r;
        std::array<int, 3> extent;
        GridBox out;
    };
    // A length that is no multiple of r grows to the next whole cell: 5 .. 20 at 2 is 15 long, so
    // the end moves to 21. Where that would pass the limit it shrinks instead: 10 .. 255 is first
    // held at 252, which leaves 242; 243 would end at 253, so 240 remain and the end is 250. The
    // last row feeds in the marks of an empty search and gets a box of zero length.
    const Case cases[] = {
        {{{57, 52, 59}, {231, 172, 197}}, 3, {256, 256, 256}, {{57, 52, 59}, {231, 172, 197}}},   // 58 x 40 x 46
        {{{57, 52, 59}, {231, 196, 197}}, 3, {256, 256, 256}, {{57, 52, 59}, {231, 196, 197}}},   // 58 x 48 x 46
        {{{10, 0, 3}, {255, 255, 255}}, 3, {256, 256, 256}, {{10, 0, 3}, {250, 252, 252}}},        // at most 252
        {{{5, 5, 5}, {20, 21, 22}}, 2, {64, 40, 30}, {{5, 5, 5}, {21, 21, 23}}},
        {{{5, 5, 5}, {60, 39, 29}}, 1, {64, 40, 30}, {{5, 5, 5}, {60, 39, 29}}},                    // inside a small grid
        // A grid of 128 keeps every whole cell: 42 cells of 3 from the searched box 1 .. 125.
        {{{1, 1, 1}, {125, 125, 125}}, 3, {128, 128, 128}, {{1, 1, 1}, {127, 127, 127}}},
        {{{0, 0, 0}, {127, 128, 126}}, 3, {128, 128, 128}, {{0, 0, 0}, {126, 126, 126}}},
        {{{0, 0, 0}, {127, 127, 127}}, 2, {128, 128, 128}, {{0, 0, 0}, {128, 128, 128}}},
        {{{4096, 4096, 4096}, {0, 0, 0}}, 3, {256, 256, 256}, {{2, 2, 2}, {2, 2, 2}}},
    };
    for (const Case& c : cases) {
        const GridBox o = completeVtcBox(c.in, c.r, c.extent);
        EXPECT_EQ(o.start, c.out.start);
        EXPECT_EQ(o.end, c.out.end);
        // Holds for every row, the empty box included: a completed box consists of whole cells.
        for (size_t a = 0; a < 3; ++a)
            EXPECT_EQ((o.end[a] - o.start[a]) % c.r, 0);
    }
    // Resolution 3 reads one voxel below the box.
    EXPECT_EQ(cellRegion({{57, 0, 5}, {231, 30, 20}}, 3, {256, 256, 256}).start, (std::array<int, 3>{56, 0, 4}));
}

TEST(FunctionalCells, MeansOfPositiveValuesRoundHalfUpAndSkipOutsideVoxels)
{
    const std::array<int, 3> dims{6, 6, 6};
    std::vector<std::int16_t> v(216, 0);
    FunctionalWorkVolume w{dims, v.data()};
    v[size_t(w.index(0, 0, 0))] = 3;
    v[size_t(w.index(1, 0, 0))] = 4;    // mean 3.5 -> 4
    v[size_t(w.index(0, 1, 1))] = -50;  // not above 0: left out
    v[size_t(w.index(4, 4, 4))] = 10;
    std::vector<std::int16_t> out;
    // The cell at 3 covers 2 .. 4 on each axis, so the 10 at (4, 4, 4) falls into the last cell
    // alone. The first covers -1 .. 1 and is averaged over the voxels that exist.
    reduceToCells(w, {{0, 0, 0}, {6, 6, 6}}, 3, 2, out);   // cells at 0 and 3; the first reaches -1
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[7], 10);
    // A cell without a positive value gives 0 instead of a division by a zero count.
    EXPECT_EQ(out[1], 0);
    // At resolution 1 a cell is a single voxel, which shows the output order: x runs fastest, so
    // the 4 at (1, 0, 0) comes second. The -50 at (0, 1, 1) becomes 0. The earlier contents of out
    // are replaced.
    reduceToCells(w, {{0, 0, 0}, {2, 2, 2}}, 1, 1, out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{3, 4, 0, 0, 0, 0, 0, 0}));
}

// On a grid of 128 every cell that fits is kept: the cells of the completed
// searched box equal numpy's cell means over the whole grid.
TEST(FunctionalCells, SmallGridKeepsEveryWholeCellAgainstNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const std::array<int, 3> dims{128, 128, 128};
    std::vector<std::int16_t> v(size_t(128) * 128 * 128);
    std::mt19937 rng(96);
    // The standard doesn't fix how this distribution maps its numbers, so the grid may differ
    // between libraries. That does no harm, as Python reads the very values used here.
    std::uniform_int_distribution<int> value(-40, 200);
    for (auto& x : v)
        x = std::int16_t(value(rng));
    FunctionalWorkVolume work{dims, v.data()};
    // The search result is filled in by hand as if the whole grid were above the threshold. box()
    // narrows it to 1 .. 125, and the completion widens that to 1 .. 127, which is 42 cells of 3
    // per axis.
    BoxSearch search;
    search.found = true;
    search.lowest = {0, 0, 0};
    search.highest = {127, 127, 127};
    const GridBox box = completeVtcBox(search.box(dims), 3, dims);
    std::vector<std::int16_t> cells;
    reduceToCells(work, box, 3, 2, cells);
    ASSERT_EQ(cells.size(), size_t(42) * 42 * 42);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile raw(dir.filePath("grid.raw"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * sizeof(std::int16_t)));
    // Closing flushes the buffer; Python could otherwise read a file that is cut short.
    raw.close();
    // Cells at 1, 4, ... as long as the cell c - 1 .. c + 1 lies in the grid.
    const char* script = R"(
import sys, numpy as np
v = np.fromfile(sys.argv[1], dtype='<i2').astype(np.float64).reshape(128, 128, 128)
pos = [c for c in range(1, 128, 3) if c + 1 <= 127]
out = np.zeros((len(pos),) * 3)
for a, k in enumerate(pos):
    for b, j in enumerate(pos):
        for c, i in enumerate(pos):
            block = v[k - 1:k + 2, j - 1:j + 2, i - 1:i + 2]
            good = block[block > 0]
            out[a, b, c] = np.floor(good.mean() + 0.5) if good.size else 0
print(len(pos), int(np.count_nonzero(out)))
print(' '.join(str(int(x)) for x in out.ravel()))
)";
    const std::vector<std::vector<double>> ref = referenceLines(QString::fromLatin1(script), {raw.fileName()});
    ASSERT_EQ(ref.size(), 2u);
    ASSERT_EQ(ref[0].size(), 2u);
    EXPECT_EQ(ref[0][0], 42.0);
    ASSERT_EQ(ref[1].size(), cells.size());
    qint64 nonZero = 0;
    qint64 differ = 0;
    // Mismatches are counted, so a fault gives one failure and not up to 74088. The cells must
    // match exactly: they are whole numbers and the rounding rule is the same on both sides.
    for (size_t n = 0; n < cells.size(); ++n) {
        nonZero += cells[n] != 0;
        differ += double(cells[n]) != ref[1][n];
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(double(nonZero), ref[0][1]);
}
