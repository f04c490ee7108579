// Searchlight mean of squares against scipy.ndimage.correlate of the squares
// and of ones with the same ball, and its sphere sizes.
#include "multivariate/searchlight.h"

#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks searchlightMeanOfSquares on tiny grids against numbers worked out by hand, and on a
// random volume against a SciPy script. A cell gets the average of the squares inside the ball,
// counting only cells within the grid, but keeps its input value when the ball holds no other
// cell.
TEST(Searchlight, SphereSizesCornersAndSmallRadius)
{
    // Offsets count when their squared length is at most the squared radius. For radius 2 that is
    // 1 + 6 + 12 + 8 + 6 = 33, for radius 1 the centre and its 6 face neighbours.
    EXPECT_EQ(searchlightSphereCells(2.0f), 33);
    EXPECT_EQ(searchlightSphereCells(1.0f), 7);
    EXPECT_EQ(searchlightSphereCells(0.6f), 1);

    const int n = 5;
    std::vector<float> in(n * n * n);
    // Values from -3 to 3 have both signs, so an input passed through can be told from its square.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i % 7) - 3.0f;
    std::vector<float> out(in.size());
    searchlightMeanOfSquares(in.data(), out.data(), n, n, n, 1.0f, 1);
    // The corner averages itself and its three neighbours inside the grid.
    const float c = (in[0] * in[0] + in[1] * in[1] + in[n] * in[n] + in[n * n] * in[n * n]) / 4.0f;
    EXPECT_FLOAT_EQ(out[0], c);
    // Radius 0.6 reaches no neighbour: the input, sign and all.
    searchlightMeanOfSquares(in.data(), out.data(), n, n, n, 0.6f, 4);
    EXPECT_EQ(out, in);
    // A single cell keeps its value whatever the radius.
    const float one = -2.5f;
    float single = 0.0f;
    searchlightMeanOfSquares(&one, &single, 1, 1, 1, 3.0f, 1);
    EXPECT_EQ(single, one);
}

TEST(Searchlight, MatchesScipyCorrelateOfSquaresAndOnes)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int nx = 23, ny = 17, nz = 11;
    // The fixed seed gives the same volume on each run.
    std::mt19937 gen(3);
    std::normal_distribution<float> d(0.0f, 2.0f);
    std::vector<float> in(static_cast<size_t>(nx) * ny * nz);
    for (float& v : in)
        v = d(gen);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("map.f32");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(in.data()), static_cast<qint64>(in.size() * sizeof(float)));
    // Closing writes out buffered data before the script reads the file.
    f.close();
    for (const float r : {2.0f, 1.0f, 1.5f, 4.0f}) {
        // The shape is given as nz, ny, nx because x runs fastest in the buffer. The cube for
        // radius 1.5 reaches 2 cells out, and the ball mask then drops what lies beyond the
        // radius. A count below 1.5 means the cell is alone and keeps its value.
        const QString script = QStringLiteral(R"(
import sys, numpy as np
from scipy.ndimage import correlate
m = np.fromfile(sys.argv[1], dtype='<f4').reshape(%1, %2, %3).astype(np.float64)
r = np.float32(%4)
h = int(np.floor(r + 0.5))
g = np.arange(-h, h + 1)
ball = ((g[:, None, None] ** 2 + g[None, :, None] ** 2 + g[None, None, :] ** 2) <= r * r).astype(float)
s = correlate(m * m, ball, mode='constant')
c = correlate(np.ones_like(m), ball, mode='constant')
out = np.where(c < 1.5, m, s / np.maximum(c, 1))
print(' '.join(repr(float(v)) for v in out.ravel()))
)")
                                   .arg(nz)
                                   .arg(ny)
                                   .arg(nx)
                                   .arg(static_cast<double>(r));
        const auto ref = referenceNumbers(script, {file});
        ASSERT_EQ(ref.size(), in.size());
        // The result must not depend on how the work is split among threads.
        for (const int threads : {1, 6}) {
            std::vector<float> out(in.size());
            searchlightMeanOfSquares(in.data(), out.data(), nx, ny, nz, r, threads);
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_NEAR(out[i], ref[i], 1e-4 * std::max(1.0, std::abs(ref[i]))) << "r " << r << " cell " << i;
        }
    }
}

} // namespace
