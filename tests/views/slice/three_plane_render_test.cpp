// Three-plane pictures of anatomical volumes and the reslicing of the
// alignment display, checked against numpy slicing of the same volume.
#include "views/slice/anatomical_reslice.h"
#include "views/slice/three_plane_render.h"

#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Grey table where a value v in 10..225 is drawn as grey v - 9, so pixels
// give the voxel values back and only values below 10 are black.
AnatomicalColours identityColours()
{
    AnatomicalColours c;
    for (int i = 0; i < 216; ++i)
        c.greyR[size_t(i)] = c.greyG[size_t(i)] = c.greyB[size_t(i)] = std::uint8_t(i + 1);
    for (int i = 0; i < 20; ++i) {
        c.overlayR[size_t(i)] = std::uint8_t(200 + i);
        c.overlayG[size_t(i)] = 0;
        c.overlayB[size_t(i)] = std::uint8_t(i);
    }
    return c;
}

// An asymmetric volume: every voxel differs from its mirror images.
std::vector<std::uint8_t> asymmetricVolume(int dx, int dy, int dz)
{
    std::vector<std::uint8_t> v(size_t(dx) * size_t(dy) * size_t(dz));
    for (int z = 0; z < dz; ++z)
        for (int y = 0; y < dy; ++y)
            for (int x = 0; x < dx; ++x)
                v[(size_t(z) * size_t(dy) + size_t(y)) * size_t(dx) + size_t(x)] =
                    std::uint8_t(10 + (x * 7 + y * 13 + z * 29 + x * y) % 216);
    return v;
}

// Pixel values of the picture back to voxel values (-1 black).
std::vector<double> pictureValues(const QImage& image)
{
    std::vector<double> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            out.push_back(p == qRgb(0, 0, 0) ? -1.0 : double(qRed(p) + 9));
        }
    return out;
}

struct ShapeCase {
    const char* name;
    int dx, dy, dz;
    bool arrangement2;
};

class ThreePlanePicture : public testing::TestWithParam<ShapeCase>
{
};

}  // namespace

TEST_P(ThreePlanePicture, MatchesNumpySlicesPlacedInTheirQuadrants)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const ShapeCase c = GetParam();
    const std::vector<std::uint8_t> volume = asymmetricVolume(c.dx, c.dy, c.dz);
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("volume.raw"));
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(volume.data()), qint64(volume.size()));
    f.close();

    ThreePlaneInput in;
    in.primary = volume.data();
    in.dimX = c.dx;
    in.dimY = c.dy;
    in.dimZ = c.dz;
    in.cross = VoxelPoint{3.6f, 4.2f, 5.9f};   // planes x = 3, y = 4, z = 5
    in.arrangement2 = c.arrangement2;
    in.colours = identityColours();
    const QImage picture = renderThreePlanes(in);
    const int n = std::max({c.dx, c.dy, c.dz});
    ASSERT_EQ(picture.size(), QSize(2 * n, 2 * n));

    // numpy: sagittal vol[z], coronal vol[:, :, x].T, transversal vol[:, y, :]
    // with slice 0 at the bottom (or transposed: z across, x down).
    const QString script = QStringLiteral(R"(
import sys, numpy as np
dx, dy, dz, arr2 = (int(a) for a in sys.argv[2:6])
vol = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(dz, dy, dx).astype(int)
n = max(dx, dy, dz)
ox, oy, oz = (n - dx) // 2, (n - dy) // 2, (n - dz) // 2
pic = -np.ones((2 * n, 2 * n), dtype=int)
pic[oy:oy + dy, ox:ox + dx] = vol[5]
pic[oy:oy + dy, n + oz:n + oz + dz] = vol[:, :, 3].T
tra = vol[:, 4, :]                      # rows z, columns x
if arr2:
    pic[n + ox:n + ox + dx, n + oz:n + oz + dz] = tra.T
else:
    pic[n + oz:n + oz + dz, ox:ox + dx] = tra[::-1]
print(' '.join(str(v) for v in pic.ravel()))
)");
    const std::vector<double> expected =
        referenceNumbers(script, {raw, QString::number(c.dx), QString::number(c.dy), QString::number(c.dz),
                                  QString::number(c.arrangement2 ? 1 : 0)});
    const std::vector<double> actual = pictureValues(picture);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << c.name << " pixel " << i % size_t(2 * n) << "," << i / size_t(2 * n);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ThreePlanePicture,
                         testing::Values(ShapeCase{"Cubic", 12, 12, 12, false},
                                         ShapeCase{"FlatOddDifference", 23, 17, 10, false},
                                         ShapeCase{"FlatOddDifferenceArrangement2", 23, 17, 10, true},
                                         ShapeCase{"MoreSlicesThanInPlane", 9, 11, 26, false},
                                         ShapeCase{"MoreSlicesArrangement2", 9, 11, 26, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThreePlaneRender, VoxelColoursFollowTheValueRanges)
{
    const AnatomicalColours c = identityColours();
    struct Case {
        int value;
        bool invert;
        int r, g, b;
    };
    const Case cases[] = {
        {0, false, 0, 0, 0},      {9, false, 0, 0, 0},      {10, true, 1, 1, 1},   // 10 keeps its colour
        {11, true, 253, 253, 253}, {225, false, 216, 216, 216}, {226, false, 200, 0, 0},
        {245, false, 219, 0, 19}, {246, false, 255, 255, 255}, {255, true, 255, 255, 255},
    };
    for (const Case& k : cases) {
        int r = -1, g = -1, b = -1;
        vmrColor(c, k.value, k.invert, r, g, b);
        EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(k.r, k.g, k.b)) << k.value;
    }
}

TEST(ThreePlaneRender, SecondaryVolumeBlendModes)
{
    // 6^3 primary: foreground 200 in the box 2..3, background 5; secondary all 50.
    const int d = 6;
    std::vector<std::uint8_t> primary(size_t(d * d * d), 5), secondary(size_t(d * d * d), 50);
    for (int z = 2; z <= 3; ++z)
        for (int y = 2; y <= 3; ++y)
            for (int x = 2; x <= 3; ++x)
                primary[size_t((z * d + y) * d + x)] = 200;
    ThreePlaneInput in;
    in.primary = primary.data();
    in.secondary = secondary.data();
    in.dimX = in.dimY = in.dimZ = d;
    in.secondaryDimZ = d;
    in.volume = 1;
    in.cross = VoxelPoint{2, 2, 2};
    in.colours = identityColours();
    auto sagittalValue = [&](int x, int y) { return qRed(renderThreePlanes(in).pixel(x, y)) + 9; };
    in.blendMode = 0;
    EXPECT_EQ(sagittalValue(2, 2), 50);
    in.blendMode = 1;   // primary foreground over the secondary
    EXPECT_EQ(sagittalValue(2, 2), 200);
    EXPECT_EQ(sagittalValue(0, 0), 50);
    in.blendMode = 2;   // only the primary's outline
    EXPECT_EQ(sagittalValue(2, 2), 200);
    primary[size_t((1 * d + 2) * d + 2)] = 200;   // (2,2,2) now has z-1 = 200 ...
    EXPECT_EQ(sagittalValue(2, 2), 200);           // ... but x-1 is still background

    in.secondary = nullptr;   // no secondary volume: nothing to draw
    EXPECT_TRUE(renderThreePlanes(in).isNull());
}

TEST(ThreePlaneRender, RegionOutlineLeavesInnerVoxelsAndColoursEveryThird)
{
    const int d = 8;
    std::vector<std::uint8_t> volume(size_t(d * d * d), 100);
    std::vector<std::vector<ClusterVoxel>> regions(1);
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x)
            regions[0].push_back(ClusterVoxel{x, y, 3, 100});
    ThreePlaneInput in;
    in.primary = volume.data();
    in.dimX = in.dimY = in.dimZ = d;
    in.cross = in.outlineCross = VoxelPoint{0, 0, 3};
    in.colours = identityColours();
    in.regions = &regions;
    in.regionColours = {qRgb(0, 0, 255)};
    const QImage p = renderThreePlanes(in);
    EXPECT_EQ(p.pixel(3, 3), qRgb(91, 91, 91));      // centre: inside, anatomy shows
    EXPECT_EQ(p.pixel(2, 2), qRgb(0, 0, 255));       // list position 0
    EXPECT_EQ(p.pixel(3, 2), qRgb(255, 255, 255));   // position 1
    EXPECT_EQ(p.pixel(2, 3), qRgb(0, 0, 255));       // position 3

    in.outlineCross.z = 3.5f;   // between slices: no outline
    EXPECT_EQ(renderThreePlanes(in).pixel(2, 2), qRgb(91, 91, 91));
}

TEST(AnatomicalReslice, IdentityShowsThePrimaryPlanes)
{
    const int dx = 14, dy = 10, dz = 12, n = 14;
    const std::vector<std::uint8_t> volume = asymmetricVolume(dx, dy, dz);
    ResliceInput r;
    r.source = volume.data();
    r.sourceSlices = dz;
    r.dimX = dx;
    r.dimY = dy;
    r.n = n;
    r.cross = VoxelPoint{6, 4, 5};
    r.colours = identityColours();
    ThreePlaneInput t;
    t.primary = volume.data();
    t.dimX = dx;
    t.dimY = dy;
    t.dimZ = dz;
    t.cross = r.cross;
    t.arrangement2 = true;   // transversal lower right, z across like the reslicing
    t.colours = r.colours;
    for (bool trilinear : {false, true}) {
        r.trilinear = trilinear;
        const QImage resliced = resliceTransformedVolume(r);
        const QImage planes = renderThreePlanes(t);
        ASSERT_EQ(resliced.size(), planes.size());
        // Away from the far edges (trilinear needs the next voxel) the planes agree.
        for (int y = 0; y < 2 * n; ++y)
            for (int x = 0; x < 2 * n; ++x) {
                if (x < n && y >= n)
                    continue;   // lower left is not written
                // Outside the volume the planes are black; the reslicing may
                // still read the edge voxel there (-0.5 truncates to 0), and
                // trilinear sampling stops one voxel before the far edges.
                if (planes.pixel(x, y) == qRgb(0, 0, 0) ||
                    (trilinear && resliced.pixel(x, y) == qRgb(0, 0, 0)))
                    continue;
                ASSERT_EQ(planes.pixel(x, y), resliced.pixel(x, y)) << "trilinear " << trilinear << " at " << x << ","
                                                                      << y;
            }
    }
}

TEST(AnatomicalReslice, TrilinearSamplesMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int d = 16;
    const std::vector<std::uint8_t> volume = asymmetricVolume(d, d, d);
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("volume.raw"));
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(volume.data()), qint64(volume.size()));
    f.close();
    ResliceInput r;
    r.source = volume.data();
    r.sourceSlices = d;
    r.dimX = r.dimY = r.n = d;
    r.cross = VoxelPoint{8, 7, 9};
    r.tz = 1.25f;                  // translation along z only: no rotation sign conventions involved
    r.sx = 256.0f * 0.75f;         // and a scale along x
    r.colours = identityColours();
    const QImage image = resliceTransformedVolume(r);
    // Sagittal pixel (col, row) samples x = 0.75 (col - c) + c, y = row, z = zc - c - 1.25 + c.
    const QString script = QStringLiteral(R"(
import sys, numpy as np
from scipy.ndimage import map_coordinates
d = 16
vol = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(d, d, d).astype(float)
c = (d - 1) / 2
zc = int(np.floor(c + 9 - c + 0.5))
out = []
for row in range(d):
    for col in range(d):
        x = 0.75 * (col - c) + c
        y = row
        z = (zc - c) - 1.25 + c
        if x < 0 or y < 0 or z < 0 or x >= d - 1 or y >= d - 1 or z >= d - 1:
            out.append(-1); continue
        v = map_coordinates(vol, [[z], [y], [x]], order=1)[0]
        out.append(int(np.floor(v + 0.5)))
print(' '.join(str(v) for v in out))
)");
    const std::vector<double> expected = referenceNumbers(script, {raw});
    ASSERT_EQ(expected.size(), size_t(d * d));
    for (int row = 0; row < d; ++row)
        for (int col = 0; col < d; ++col) {
            const double e = expected[size_t(row * d + col)];
            if (e < 0)
                continue;
            // Float sums may land on the other side of a half.
            EXPECT_NEAR(qRed(image.pixel(col, row)) + 9, e, 1.0) << col << "," << row;
        }
}

TEST(AnatomicalReslice, SincNeighbourhoodCounts)
{
    SincNeighborhood t;
    const int expected[] = {1, 7, 25, 63, 129, 231};
    for (int r = 0; r <= 5; ++r)
        EXPECT_EQ(enumerateSincNeighborhood(r, t), expected[r]) << r;
    enumerateSincNeighborhood(2, t);
    EXPECT_EQ(std::make_tuple(t.x[0], t.y[0], t.z[0]), std::make_tuple(0, 0, -2));
    EXPECT_EQ(enumerateSincNeighborhood(9, t), 231);   // the tables hold radius 5
}

TEST(AnatomicalReslice, MatchingPointsAreMarkedNearTheirPlanes)
{
    const int d = 16;
    const std::vector<std::uint8_t> volume(size_t(d * d * d), 100);
    ResliceInput r;
    r.source = r.target = volume.data();
    r.sourceSlices = r.targetSlices = r.primarySlices = r.secondarySlices = d;
    r.dimX = r.dimY = r.n = d;
    r.cross = VoxelPoint{5, 6, 7};
    r.tx = 2;   // the source moves 2 voxels along x
    r.colours = identityColours();
    r.markPoints = true;
    r.transformSourcePoints = true;
    r.targetPoints = {MatchingPoint{5, 6, 7}, MatchingPoint{-1, 0, 0}};
    r.sourcePoints = {MatchingPoint{5, 6, 7}, MatchingPoint{-1, 0, 0}};
    r.pointColours = {qRgb(255, 0, 0), qRgb(0, 255, 0)};
    const QImage image = resliceTransformedVolume(r);
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(image.pixel(5 - 1, 6 - 1), red);        // target, sagittal square
    EXPECT_EQ(image.pixel(7 + 1, 6 + 1), red);        // moved source, sagittal
    EXPECT_EQ(image.pixel(d + 7, 6), red);            // target on the coronal plane (x = 5)
    EXPECT_EQ(image.pixel(d + 7, d + 5), red);        // target on the transversal plane (y = 6)
    EXPECT_NE(image.pixel(10, 10), red);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixel(x, y), qRgb(0, 255, 0)) << "a missing point is drawn";

    r.markPoints = false;
    EXPECT_NE(resliceTransformedVolume(r).pixel(5, 6), red);
}
