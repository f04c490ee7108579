// The ray-cast rendering: view angles, a sphere phantom whose surface voxels
// and shading are checked against numpy from the analytic normal, a window no
// voxel reaches, odd sizes and tables that follow a change of volume size.
#include "views/slice/volume_render.h"

#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A ball of radius r around c whose intensity falls linearly through 100 at
// the radius (20 per voxel), on a background of 5.
std::vector<std::uint8_t> ballPhantom(int dx, int dy, int dz, VoxelPoint c, float r)
{
    std::vector<std::uint8_t> v(size_t(dx) * size_t(dy) * size_t(dz));
    for (int z = 0; z < dz; ++z)
        for (int y = 0; y < dy; ++y)
            for (int x = 0; x < dx; ++x) {
                const float d = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) + (z - c.z) * (z - c.z));
                v[size_t((z * dy + y) * dx + x)] = std::uint8_t(std::clamp(100.0f + 20.0f * (r - d), 5.0f, 200.0f));
            }
    return v;
}

VolumeRenderParams surfaceParams()
{
    VolumeRenderParams p;
    p.samplingDepth = 64;
    p.intensityMin = 100;
    p.intensityMax = 225;
    p.lightX = 1.0f, p.lightY = 0.0f, p.lightZ = 0.0f;
    p.gradientSize = 1;
    p.ambient = 40;
    return p;
}

}  // namespace

TEST(VolumeRender, ViewAnglesFollowTheTargetPoint)
{
    const struct {
        VoxelPoint to;
        float azimuth, elevation;
    } cases[] = {
        {{10, 0, 0}, 0.0f, 0.0f},          // straight along x
        {{0, 7, 0}, 0.0f, 0.0f},           // dx = 0: no elevation whatever dy
        {{0, 0, 5}, 90.0f, 0.0f},
        {{-0.5f, 0, 1}, 116.565f, 0.0f},   // a fraction of a voxel behind keeps its angle
        {{-0.5f, 0, 0}, 180.0f, 0.0f},
        {{3, 3, 0}, 0.0f, 45.0f},
        {{-4, 4, 4}, 135.0f, 35.264f},
    };
    for (const auto& c : cases) {
        float a = -1.0f, e = -1.0f;
        volumeRenderAngles(VoxelPoint{0, 0, 0}, c.to, a, e);
        EXPECT_NEAR(a, c.azimuth, 1e-3f) << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_NEAR(e, c.elevation, 1e-3f) << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_FALSE(std::isnan(a) || std::isnan(e));
    }
}

TEST(VolumeRender, SphereSurfaceAndShadingMatchTheAnalyticNormal)
{
    const int n = 64;
    const VoxelPoint centre{32, 32, 32};
    const std::vector<std::uint8_t> ball = ballPhantom(n, n, n, centre, 20.0f);
    VolumeRenderInput in;
    in.volume = VolumeRef{ball.data(), n, n, n};
    in.cross = VoxelPoint{2, 32, 32};
    in.toPoint = VoxelPoint{60, 32, 32};   // rays run along +x
    VolumeRenderTables tables;
    const QImage image = renderVolume(in, surfaceParams(), tables);
    ASSERT_EQ(image.size(), QSize(n, n));
    ASSERT_EQ(tables.n, n);

    QTemporaryDir dir;
    QFile file(dir.filePath("surface.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    int hits = 0;
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u) {
            int x = 0, y = 0, z = 0;
            if (!tables.voxelAt(u, v, x, y, z)) {
                EXPECT_EQ(image.pixel(u, v), qRgb(0, 0, 0));
                continue;
            }
            ++hits;
            // The pixel's ray starts at (2, 32 + (v - 32), 32 - (u - 32)).
            EXPECT_EQ(y, v);
            EXPECT_EQ(z, 64 - u);
            // The first voxel inside the window along the ray.
            EXPECT_GE(ball[size_t((z * n + y) * n + x)], 100);
            EXPECT_LT(ball[size_t((z * n + y) * n + x - 1)], 100);
            out << x << ' ' << y << ' ' << z << ' ' << qGray(image.pixel(u, v)) << '\n';
        }
    file.close();
    EXPECT_GT(hits, 1000);
    SKIP_WITHOUT_PYTHON("numpy");
    // Grey of a lit surface: ambient + (225 - ambient) c, c the cosine between
    // the light and the inward normal; the discrete gradient of the ramp
    // deviates from it by a few degrees near the rim.
    const std::vector<double> r = referenceNumbers(QStringLiteral(R"(
import sys, numpy as np
s = np.loadtxt(sys.argv[1], ndmin=2)
p, grey = s[:, :3], s[:, 3]
normal = np.array([32.0, 32.0, 32.0]) - p
normal /= np.linalg.norm(normal, axis=1)[:, None]
c = normal @ np.array([1.0, 0.0, 0.0])
want = np.where(c >= 0, np.trunc(40 + (225 - 40) * c), 40)
err = np.abs(want - grey)
print(np.percentile(err, 95), err.max())
)"),
                                                   {file.fileName()});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_LE(r[0], 3.0);
    EXPECT_LE(r[1], 12.0);
}

TEST(VolumeRender, UnreachableWindowLeavesEveryEntryEmpty)
{
    const int n = 24;
    const std::vector<std::uint8_t> ball = ballPhantom(n, n, n, VoxelPoint{12, 12, 12}, 6.0f);
    VolumeRenderInput in;
    in.volume = VolumeRef{ball.data(), n, n, n};
    in.cross = VoxelPoint{1, 12, 12};
    in.toPoint = VoxelPoint{20, 12, 12};
    VolumeRenderParams p = surfaceParams();
    p.intensityMin = 230, p.intensityMax = 240;
    VolumeRenderTables tables;
    const QImage image = renderVolume(in, p, tables);
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u)
            EXPECT_EQ(image.pixel(u, v), qRgb(0, 0, 0));
    EXPECT_TRUE(std::all_of(tables.renderX.begin(), tables.renderX.end(),
                            [](std::uint16_t e) { return e == VolumeRenderTables::kNone; }));
}

TEST(VolumeRender, TablesFollowASizeChangeAndOddSizesLeaveTheLastRowBlack)
{
    VolumeRenderTables tables;
    const std::vector<std::uint8_t> big = ballPhantom(40, 40, 40, VoxelPoint{20, 20, 20}, 12.0f);
    VolumeRenderInput in;
    in.volume = VolumeRef{big.data(), 40, 40, 40};
    in.cross = VoxelPoint{1, 20, 20};
    in.toPoint = VoxelPoint{30, 20, 20};
    renderVolume(in, surfaceParams(), tables);
    EXPECT_EQ(tables.n, 40);

    // A larger volume after a smaller one: the tables grow with it.
    const std::vector<std::uint8_t> odd = ballPhantom(31, 45, 53, VoxelPoint{15, 22, 26}, 10.0f);
    in.volume = VolumeRef{odd.data(), 31, 45, 53};
    in.cross = VoxelPoint{1, 22, 26};
    in.toPoint = VoxelPoint{25, 22, 26};
    const QImage image = renderVolume(in, surfaceParams(), tables);
    ASSERT_EQ(tables.n, 53);
    ASSERT_EQ(tables.renderX.size(), size_t(53 * 53));
    int hits = 0;
    for (int k = 0; k < 53; ++k) {
        int x, y, z;
        EXPECT_FALSE(tables.voxelAt(52, k, x, y, z));   // N odd: the last column and row stay empty
        EXPECT_FALSE(tables.voxelAt(k, 52, x, y, z));
        EXPECT_EQ(image.pixel(52, k), qRgb(0, 0, 0));
    }
    for (int v = 0; v < 52; ++v)
        for (int u = 0; u < 52; ++u) {
            int x, y, z;
            if (tables.voxelAt(u, v, x, y, z)) {
                ++hits;
                EXPECT_TRUE(in.volume.contains(x, y, z));
            }
        }
    EXPECT_GT(hits, 100);
    // Back to the small one: smaller tables again.
    in.volume = VolumeRef{big.data(), 40, 40, 40};
    renderVolume(in, surfaceParams(), tables);
    EXPECT_EQ(tables.renderX.size(), size_t(40 * 40));
}

TEST(VolumeRender, SmoothedIntensityIsTheRoundedBlockMean)
{
    std::vector<std::uint8_t> v(27, 10);
    v[13] = 23;   // centre: (26 * 10 + 23) / 27 = 10.48 -> 10
    EXPECT_EQ(getSmoothedVolumeIntensity(1, 1, 1, v.data(), 9, 3), 10);
    v[0] = 37;    // sum 310 -> 11.48 -> 11; one more makes it round up
    EXPECT_EQ(getSmoothedVolumeIntensity(1, 1, 1, v.data(), 9, 3), 11);
    v[1] = 24;    // sum 324 = 12 * 27
    EXPECT_EQ(getSmoothedVolumeIntensity(1, 1, 1, v.data(), 9, 3), 12);
}
