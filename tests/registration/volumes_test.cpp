// Engine volumes: grey-byte rounding, 16-bit truncation and the line
// accessors along each axis against numpy's strides.

#include "registration/volumes.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

// Each double case goes through two routes, greyByte itself and putPxlF2B on a single voxel, so
// the two cannot round differently without a failure.
TEST(RegistrationVolumes, GreyByteRoundingAndShortTruncation)
{
    // Halves round up (0.5 gives 1, 2.5 gives 3) and results stop at 225, so 225.5, 255 and 300
    // all give 225. Negative values and NaN give 0.
    const struct {
        double v;
        int byte;
    } bytes[] = {{0.49, 0}, {0.5, 1}, {224.6, 225}, {225.49, 225}, {225.5, 225}, {300.0, 225}, {-0.4, 0},
                 {-0.6, 0}, {-7.9, 0}, {2.5, 3}, {255.0, 225}, {std::nan(""), 0}};
    for (const auto& c : bytes) {
        EXPECT_EQ(int(greyByte(c.v)), c.byte) << c.v;
        // 77 is no expected result in the table, so a put that writes nothing is noticed.
        unsigned char b = 77;
        putPxlF2B(&b, 0, 0, 0, 1, 1, float(c.v));
        EXPECT_EQ(int(b), c.byte) << c.v;
    }
    // Shorts drop the fraction toward zero, so -3.9 gives -3, where rounding down would give -4.
    // Values outside the short range stop at its ends, and NaN gives 0.
    const struct {
        double v;
        int s;
    } shorts[] = {{3.9, 3}, {-3.9, -3}, {-0.7, 0}, {40000.0, 32767}, {-40000.0, -32768}, {std::nan(""), 0}};
    for (const auto& c : shorts) {
        short s = 1;
        putPxlD2S(&s, 0, 0, 0, 1, 1, c.v);
        EXPECT_EQ(int(s), c.s) << c.v;
        // The temporary vector lives until the end of the full expression, so its data pointer
        // stays valid during the call.
        EXPECT_EQ(int(getPxlF2S(std::vector<float>{float(c.v)}.data(), 0, 0, 0, 1, 1)), c.s) << c.v;
    }
}

TEST(RegistrationVolumes, LinesFollowNumpyStrides)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    // Three different sizes make a mixed-up stride read another voxel. The start (5, 3, 7) lies at
    // 7 * 19 * 17 + 3 * 19 + 5 = 2323.
    const long nx = 19, ny = 17, nz = 13;
    std::vector<double> vol(size_t(nx * ny * nz));
    // No two voxels share a value, and steps of 0.25 are exact in float too, so the comparisons
    // below can be for equality.
    for (size_t i = 0; i < vol.size(); ++i)
        vol[i] = double(i) * 0.25 - 100.0;
    QTemporaryDir dir;
    const QString name = dir.filePath("vol.raw");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(vol.data()), qint64(vol.size() * sizeof(double)));
    // Closing flushes the bytes before python opens the file.
    f.close();
    const long x = 5, y = 3, z = 7;
    const auto ref = referenceLines(R"(
import sys, numpy as np
v = np.fromfile(sys.argv[1]).reshape(13, 17, 19)
x, y, z = 5, 3, 7
for line in (v[z, y, x:], v[z, y:, x], v[z:, y, x]):
    print(' '.join(repr(float(a)) for a in line))
)",
                                    {name});
    ASSERT_EQ(ref.size(), 3u);
    std::vector<double> line(32);
    std::vector<float> fline(32);
    getxD2D(vol.data(), x, y, z, nx, ny, line.data(), nx - x);
    EXPECT_EQ(std::vector<double>(line.begin(), line.begin() + (nx - x)), ref[0]);
    getyD2D(vol.data(), x, y, z, nx, ny, line.data(), ny - y);
    EXPECT_EQ(std::vector<double>(line.begin(), line.begin() + (ny - y)), ref[1]);
    getzD2D(vol.data(), x, y, z, nx, ny, line.data(), nz - z);
    EXPECT_EQ(std::vector<double>(line.begin(), line.begin() + (nz - z)), ref[2]);
    getzD2F(vol.data(), x, y, z, nx, ny, fline.data(), nz - z);
    for (long k = 0; k < nz - z; ++k)
        EXPECT_EQ(fline[size_t(k)], float(ref[2][size_t(k)]));

    // Written back along each axis into a blank volume, each line lands where numpy took it.
    std::vector<double> copy(vol.size(), 0.0);
    getxD2D(vol.data(), x, y, z, nx, ny, line.data(), nx - x);
    putxD2D(copy.data(), x, y, z, nx, ny, line.data(), nx - x);
    getyD2D(vol.data(), x, y, z, nx, ny, line.data(), ny - y);
    putyD2D(copy.data(), x, y, z, nx, ny, line.data(), ny - y);
    getzD2D(vol.data(), x, y, 0, nx, ny, line.data(), nz);
    putzD2D(copy.data(), x, y, 0, nx, ny, line.data(), nz); // the whole column from z = 0
    for (long k = 0; k < nx * ny * nz; ++k) {
        const long px = k % nx, py = (k / nx) % ny, pz = k / (nx * ny);
        // The z line has no condition on pz because it was written from z = 0. Voxel (5, 3, 7)
        // lies on all three lines and gets the same value three times.
        const bool onLine = (py == y && pz == z && px >= x) || (px == x && pz == z && py >= y) || (px == x && py == y);
        EXPECT_EQ(copy[size_t(k)], onLine ? vol[size_t(k)] : 0.0) << px << " " << py << " " << pz;
    }
    // A byte volume read as doubles and written back rounds to itself.
    std::vector<unsigned char> bytes = {0, 7, 225, 255};
    std::vector<double> d(4);
    getxB2D(bytes.data(), 0, 0, 0, 4, 1, d.data(), 4);
    EXPECT_EQ(d, (std::vector<double>{0, 7, 225, 255}));
    // The cap acts on writing, not on reading: 255 comes out as the double 255 and goes back as
    // 225.
    putxD2B(bytes.data(), 0, 0, 0, 4, 1, d.data(), 4);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0, 7, 225, 225}));
}
