// B-spline basis, fold, line filters and the volume transforms: the basis and
// its derivatives against scipy's BSpline, the direct transform against
// scipy's spline_filter1d (degrees 2-5) and a numpy Toeplitz solve (6, 7), the
// inverse against numpy's convolution over a reflected pad, constants, lines of
// one sample, refusals and thread-count independence.

#include "registration/bspline.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Writes the samples as raw doubles without a header, so the script has to know the shape. True
// only if the whole vector was written.
bool writeDoubles(const QString& name, const std::vector<double>& v)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * sizeof(double))) ==
               qint64(v.size() * sizeof(double));
}

// The lines the script prints for the volume, handed to it as the file sys.argv[1].
std::vector<std::vector<double>> referencesOfVolume(const std::vector<double>& vol, const char* script)
{
    // The folder is removed on return, which is late enough because the script has finished and
    // its output has been parsed by then.
    QTemporaryDir dir;
    const QString src = dir.filePath("vol.raw");
    if (!writeDoubles(src, vol)) {
        // ADD_FAILURE is used because a fatal ASSERT can not stand in a function that returns a
        // value. The empty result then stops the caller at its check of the line count.
        ADD_FAILURE() << "can not write " << src.toStdString();
        return {};
    }
    return referenceLines(QString::fromUtf8(script), {src});
}

// A linear congruential generator, so a seed gives the same volume on every run. The values lie
// between 0 and 99.999 in steps of 0.001.
std::vector<double> randomVolume(size_t n, unsigned seed)
{
    std::vector<double> v(n);
    for (double& a : v) {
        // Unsigned arithmetic wraps, which is the modulus of the generator. The low eight bits are
        // dropped below because they vary least. Seed 7 becomes 3429651764, and its upper bits
        // 13397077 give the sample 97.077.
        seed = seed * 1103515245u + 12345u;
        a = double((seed >> 8) % 100000) / 1000.0;
    }
    return v;
}

} // namespace

TEST(RegistrationBspline, BasisEdgeCasesAndFold)
{
    // The box of degree 0 includes its left edge and excludes its right one, so that neighbouring
    // boxes add up to one at a joint instead of two.
    EXPECT_EQ(BsplnWght0(0, -0.5), 1.0);
    EXPECT_EQ(BsplnWght0(0, 0.5), 0.0);
    EXPECT_EQ(BsplnWght1(2, 3.0), 0.0);
    EXPECT_DOUBLE_EQ(BsplnWght3(0, 0.0), 2.0 / 3.0);
    // Degrees outside 0 to 7 give a weight of zero instead of reading past the known cases.
    EXPECT_EQ(BsplnWght(8, 0, 0.0), 0.0);
    EXPECT_EQ(BsplnWght(-1, 0, 0.0), 0.0);
    // At a joint the derivative is the mean of both sides. The hat falls with slope -1 up to 1.0
    // and is flat beyond, hence -0.5, and at its peak +1 and -1 cancel. The second derivative of
    // degree 2 at 0.5 is the mean of -2 and 1 in the same way.
    EXPECT_EQ(BsplnDWght1(0, 1.0), -0.5);
    EXPECT_EQ(BsplnDWght1(0, 0.0), 0.0);
    EXPECT_EQ(BsplnDDWght2(0, 0.5), -0.5);
    // A jump has no finite slope, so the rising edge of the box gives plus infinity, and the
    // downward kink at the peak of the hat gives minus infinity in the second derivative.
    EXPECT_EQ(BsplnDWght0(0, -0.5), INFINITY);
    EXPECT_EQ(BsplnDDWght1(0, 0.0), -INFINITY);
    const struct {
        // Reflection does not repeat the end samples, so the pattern has period 2n - 2. For n = 5
        // that is 8: index 5 folds to 8 - 5 = 3 and -9 to 9 - 8 = 1. For n = 1 the period would be
        // 0, so that length needs its own answer.
        long k, n, folded;
    } folds[] = {{-3, 5, 3}, {5, 5, 3}, {8, 5, 0}, {9, 5, 1}, {0, 5, 0}, {-9, 5, 1}, {7, 1, 0}, {-4, 1, 0}};
    for (const auto& c : folds)
        EXPECT_EQ(fold(c.k, c.n), c.folded) << c.k << " " << c.n;

    // The kernel is flipped as in a true convolution, so an inner sample gets half of right minus
    // left: (4 - 0) / 2 = 2 and (9 - 1) / 2 = 4. A correlation would give the opposite signs. At
    // the ends both neighbours are the same mirrored sample and cancel to 0.
    const double line[4] = {0, 1, 4, 9};
    const double kernel[3] = {0.5, 0, -0.5};
    double out[4];
    firConvolveMirror(line, out, 4, 0, kernel, 3);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{0, 2, 4, 0}));
    float outF[4];
    firConvolveMirrorF(line, outF, 4, 0, kernel, 3);
    EXPECT_EQ(std::vector<float>(outF, outF + 4), (std::vector<float>{0, 2, 4, 0}));
}

TEST(RegistrationBspline, BasisAndDerivativesAgreeWithScipy)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    // Points apart from the joints (integers and half-integers) of every degree.
    std::vector<double> ts;
    for (double t = -4.3; t < 4.3; t += 0.37)
        ts.push_back(t);
    QString arg;
    // Seventeen significant digits bring a double back exactly, so both sides evaluate at the same
    // points.
    for (double t : ts)
        arg += QString::number(t, 'g', 17) + ",";
    // The trailing comma has to go, or Python would try to convert an empty string to a number.
    arg.chop(1);
    const auto ref = referenceLines(R"(
import sys, numpy as np
from scipy.interpolate import BSpline
ts = np.array([float(a) for a in sys.argv[1].split(',')])
for n in range(8):
    b = BSpline.basis_element(np.arange(n + 2) - (n + 1) / 2, extrapolate=False)
    for d in range(3):
        if d > n:
            print(' '.join('0' for t in ts)); continue
        f = b if d == 0 else b.derivative(d)
        print(' '.join(repr(float(v)) for v in np.nan_to_num(f(ts))))
)",
                                    {arg});
    // Eight degrees with three lines each, for the value and its first two derivatives. Where the
    // derivative order exceeds the degree the script prints zeros, and points outside the support
    // come as NaN and are turned into zeros.
    ASSERT_EQ(ref.size(), 24u);
    for (int n = 0; n < 8; ++n)
        for (size_t k = 0; k < ts.size(); ++k) {
            EXPECT_NEAR(BsplnWght(n, 0, ts[k]), ref[size_t(3 * n)][k], 1e-12) << n << " " << ts[k];
            // The index and the position move together, by 1 here and by -2 below, so the result
            // must equal that of index 0 at the unshifted point.
            EXPECT_NEAR(BsplnDWght(n, 1, ts[k] + 1.0), ref[size_t(3 * n + 1)][k], 1e-12) << n << " " << ts[k];
            EXPECT_NEAR(BsplnDDWght(n, -2, ts[k] - 2.0), ref[size_t(3 * n + 2)][k], 1e-12) << n << " " << ts[k];
        }
}

TEST(RegistrationBspline, TransformsAgreeWithScipyAndNumpy)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    RecordingFeedback rec;
    // Three different lengths, so that a mix-up of axes can not go unnoticed. With x fastest in
    // memory, numpy sees the shape as 7, 9, 11.
    const long nx = 11, ny = 9, nz = 7;
    const std::vector<double> vol = randomVolume(size_t(nx * ny * nz), 7u);
    const auto ref = referencesOfVolume(vol, R"(
import sys, numpy as np
from scipy import ndimage
v = np.fromfile(sys.argv[1]).reshape(7, 9, 11)
taps = {2: [1, 6, 1], 3: [1, 4, 1], 4: [1, 76, 230, 76, 1], 5: [1, 26, 66, 26, 1],
        6: [1, 722, 10543, 23548, 10543, 722, 1], 7: [1, 120, 1191, 2416, 1191, 120, 1]}
def kernel(n):
    k = np.array(taps[n], float); return k / k.sum()
def fold(k, n):
    k = abs(k)
    if k < n: return k
    r = k % (2 * n - 2)
    return r if r < n else 2 * n - 2 - r
def toeplitz_solve(line, n):
    k = kernel(n); m = len(line); c = len(k) // 2
    B = np.zeros((m, m))
    for i in range(m):
        for j, w in enumerate(k):
            B[i, fold(i + j - c, m)] += w
    return np.linalg.solve(B, line)
for n in range(2, 8):
    if n <= 5:
        c = v.copy()
        for axis in range(3):
            c = ndimage.spline_filter1d(c, order=n, axis=axis, mode='mirror', output=np.float64)
    else:
        c = v.copy()
        for axis in range(3):
            c = np.apply_along_axis(toeplitz_solve, axis, c, n)
    print(' '.join(repr(float(a)) for a in c.ravel()))
for n in range(2, 8):
    k = kernel(n); h = len(k) // 2
    c = v.copy()
    for axis in range(3):
        pad = [(0, 0)] * 3; pad[axis] = (h, h)
        p = np.pad(c, pad, mode='reflect')
        c = np.apply_along_axis(lambda a: np.convolve(a, k, mode='valid'), axis, p)
    print(' '.join(repr(float(a)) for a in c.ravel()))
)");
    ASSERT_EQ(ref.size(), 12u);
    std::vector<double> out(vol.size());
    for (int n = 2; n <= 7; ++n) {
        ASSERT_EQ(directBsplineMirror(vol.data(), out.data(), nx, ny, nz, n), 0);
        double worst = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - ref[size_t(n - 2)][i]));
        // The start sums stop where the pole's power falls below 1.2e-7; the higher
        // degrees amplify that truncation on lines this short.
        const double tolerance[] = {1e-4, 1e-4, 1e-4, 5e-4, 1e-3, 5e-3};
        EXPECT_LT(worst, tolerance[n - 2]) << "direct degree " << n;
        // The inverse is given the samples and not the coefficients from above, so an error in the
        // direct transform can not hide in it or spoil it. It is a short sum without truncation,
        // hence the far tighter bound.
        ASSERT_EQ(inverseBsplineMirror(vol.data(), out.data(), nx, ny, nz, n), 0);
        worst = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - ref[size_t(n + 4)][i]));
        EXPECT_LT(worst, 1e-11) << "inverse degree " << n;
        // In place gives the same coefficients, and the inverse brings the samples back.
        std::vector<double> inPlace = vol;
        ASSERT_EQ(directBspline(inPlace.data(), inPlace.data(), nx, ny, nz, n, kMirrorBoundary), 0);
        ASSERT_EQ(directBspline(vol.data(), out.data(), nx, ny, nz, n, kMirrorBoundary), 0);
        // Compared exactly and not within a tolerance: working in place must not change a single
        // value.
        EXPECT_EQ(inPlace, out);
        std::vector<double> back(vol.size());
        ASSERT_EQ(inverseBsplineMirror(out.data(), back.data(), nx, ny, nz, n), 0);
        for (size_t i = 0; i < vol.size(); ++i)
            ASSERT_NEAR(back[i], vol[i], 1e-4) << n;
    }
    EXPECT_TRUE(rec.messages.empty());
}

TEST(RegistrationBspline, ConstantsOneSampleLinesAndRefusals)
{
    RecordingFeedback rec;
    // Constants survive the direct and inverse transforms of every degree and boundary but finite.
    const std::vector<double> constant(5 * 4 * 3, 100.0);
    std::vector<double> coeff(constant.size()), back(constant.size());
    for (int n = 2; n <= 7; ++n)
        for (int b : {kMirrorBoundary, kPeriodicBoundary}) {
            // The interpolation weights add up to one, so a constant has itself as its
            // coefficients. This holds only where the boundary continues the line, whereas a
            // finite line has zeros outside.
            ASSERT_EQ(directBspline(constant.data(), coeff.data(), 5, 4, 3, n, b), 0);
            ASSERT_EQ(inverseBspline(coeff.data(), back.data(), 5, 4, 3, n, b), 0);
            for (size_t i = 0; i < constant.size(); ++i) {
                EXPECT_NEAR(coeff[i], 100.0, 1e-4) << n << " " << b; // within 1e-6 relative
                EXPECT_NEAR(back[i], 100.0, 1e-4) << n << " " << b;
            }
        }
    // A line of one sample is constant under mirror and periodic boundaries, so the
    // coefficients are the samples; the finite line only takes the gain.
    const std::vector<double> column = {3.0, 50.0, 7.0, 9.0};   // nx = 1, ny = 2, nz = 2
    std::vector<double> c(4);
    for (int b : {kMirrorBoundary, kPeriodicBoundary}) {
        ASSERT_EQ(directBspline(column.data(), c.data(), 1, 1, 1, 3, b), 0);
        EXPECT_EQ(c[0], 3.0);
    }
    ASSERT_EQ(directBspline(column.data(), c.data(), 1, 1, 1, 3, kFiniteBoundary), 0);
    EXPECT_DOUBLE_EQ(c[0], 3.0 * 1.607695154586736);
    ASSERT_EQ(directBsplineMirror(column.data(), c.data(), 1, 2, 2, 3), 0);
    std::vector<double> expected(4);
    // Memory order is what counts: a volume of 1 x 2 x 2 and one of 2 x 2 x 1 hold the four
    // samples in the same 2 x 2 arrangement, so the axis of length one must not alter the
    // coefficients.
    ASSERT_EQ(directBsplineMirror(column.data(), expected.data(), 2, 2, 1, 3), 0); // the same 2 x 2 plane
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(c[i], expected[i], 1e-12);
    EXPECT_TRUE(rec.messages.empty());

    // Refusals: a chain of boxes, nothing written.
    std::vector<double> untouched(4, -1.0);
    EXPECT_EQ(directBsplineMirror(column.data(), untouched.data(), 2, 2, 1, 9), 1);
    EXPECT_EQ(inverseBspline(column.data(), untouched.data(), 2, 2, 1, -1, kMirrorBoundary), 1);
    EXPECT_EQ(directBspline(column.data(), untouched.data(), 2, 2, 1, 3, 5), 1);
    // Three calls leave four messages. The named mirror transform adds its own text after the one
    // about the degree, while the general transforms report just the cause.
    ASSERT_EQ(rec.messages.size(), 4u);
    EXPECT_EQ(rec.messages[0].text, "ERROR - Unknown degree");
    EXPECT_EQ(rec.messages[1].text, "ERROR - Unable to perform direct B-spline transform (mirror boundary)");
    EXPECT_EQ(rec.messages[2].text, "ERROR - Unknown degree");
    EXPECT_EQ(rec.messages[3].text, "ERROR - Unknown boundary");
    EXPECT_EQ(untouched, std::vector<double>(4, -1.0));
}

// The transforms named for a boundary: each works under its own boundary
// (against scipy's spline_filter1d and numpy's convolution over a padded
// line; the direct finite one has no outside reference) and refuses with its
// own words.
TEST(RegistrationBspline, NamedTransformsKeepTheirBoundary)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const long nx = 7, ny = 6, nz = 5;
    const std::vector<double> vol = randomVolume(size_t(nx * ny * nz), 11u);
    const auto ref = referencesOfVolume(vol, R"(
import sys, numpy as np
from scipy import ndimage
v = np.fromfile(sys.argv[1]).reshape(5, 6, 7)
def direct(mode):
    c = v.copy()
    for axis in range(3):
        c = ndimage.spline_filter1d(c, order=3, axis=axis, mode=mode, output=np.float64)
    return c
def inverse(mode):
    k = np.array([1.0, 4.0, 1.0]) / 6.0
    c = v.copy()
    for axis in range(3):
        pad = [(0, 0)] * 3; pad[axis] = (1, 1)
        p = np.pad(c, pad, mode=mode)
        c = np.apply_along_axis(lambda a: np.convolve(a, k, mode='valid'), axis, p)
    return c
for c in (direct('mirror'), direct('grid-wrap'), inverse('reflect'), inverse('constant'), inverse('wrap')):
    print(' '.join(repr(float(a)) for a in c.ravel()))
)");
    // One line for each mode the script runs. In numpy's padding, constant means zeros outside,
    // which is the finite boundary, and wrap is the periodic one. For the direct filter scipy's
    // name for periodic is grid-wrap.
    ASSERT_EQ(ref.size(), 5u);
    using Transform = int (*)(const double*, double*, long, long, long, int, WorkerPool*);
    const struct {
        Transform transform;
        // For -1 only the return code, the absence of messages and the refusal are checked.
        int reference; // line of ref, -1 for none
        double tolerance;
        const char* refusal;
    } cases[] = {
        {directBsplineMirror, 0, 1e-4, "ERROR - Unable to perform direct B-spline transform (mirror boundary)"},
        {directBsplinePeriodic, 1, 1e-4, "ERROR - Unable to perform direct B-spline transform (periodic boundary)"},
        {directBsplineFinite, -1, 0.0, "ERROR - Unable to perform direct B-spline transform (finite boundary)"},
        {inverseBsplineMirror, 2, 1e-11, "ERROR - Unable to perform inverse B-spline transform (mirror boundary)"},
        {inverseBsplineFinite, 3, 1e-11, "ERROR - Unable to perform inverse B-spline transform (finite boundary)"},
        {inverseBsplinePeriodic, 4, 1e-11, "ERROR - Unable to perform inverse B-spline transform (periodic boundary)"},
    };
    for (const auto& c : cases) {
        // A new recorder in each round, so the two messages expected below belong to this
        // transform alone.
        RecordingFeedback rec;
        std::vector<double> out(vol.size());
        ASSERT_EQ(c.transform(vol.data(), out.data(), nx, ny, nz, 3, nullptr), 0) << c.refusal;
        if (c.reference >= 0) {
            const std::vector<double>& expected = ref[size_t(c.reference)];
            ASSERT_EQ(expected.size(), vol.size());
            double worst = 0.0;
            for (size_t i = 0; i < out.size(); ++i)
                worst = std::max(worst, std::fabs(out[i] - expected[i]));
            EXPECT_LT(worst, c.tolerance) << c.refusal;
        }
        EXPECT_TRUE(rec.messages.empty()) << c.refusal;
        std::vector<double> untouched(vol.size(), -1.0);
        // Degree 9 is refused. The cause comes first and the transform's own text second, which
        // shows that each wrapper reports under its own name.
        EXPECT_EQ(c.transform(vol.data(), untouched.data(), nx, ny, nz, 9, nullptr), 1);
        ASSERT_EQ(rec.messages.size(), 2u) << c.refusal;
        EXPECT_EQ(rec.messages[0].text.toStdString(), "ERROR - Unknown degree");
        EXPECT_EQ(rec.messages[1].text.toStdString(), c.refusal);
        EXPECT_EQ(untouched, std::vector<double>(vol.size(), -1.0));
    }
}

TEST(RegistrationBspline, ThreadCountDoesNotChangeTheResult)
{
    // None of the lengths can be divided by 3 or 8, so the lines are shared out unevenly among the
    // workers.
    const long nx = 37, ny = 29, nz = 23;
    const std::vector<double> vol = randomVolume(size_t(nx * ny * nz), 3u);
    std::vector<std::vector<double>> results;
    for (int threads : {1, 3, 8}) {
        const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(threads);
        // One thread means no pool at all, and the transforms accept the null pointer.
        ASSERT_EQ(pool != nullptr, threads > 1);
        std::vector<double> d(vol.size()), i(vol.size());
        ASSERT_EQ(directBsplinePeriodic(vol.data(), d.data(), nx, ny, nz, 5, pool.get()), 0);
        // Boundary and degree differ from the call above, so this is no round trip. It runs two
        // other code paths on data that already depend on the first result.
        ASSERT_EQ(inverseBsplineFinite(d.data(), i.data(), nx, ny, nz, 4, pool.get()), 0);
        // Both results are joined into one vector, so a single comparison covers the direct and
        // the inverse transform.
        d.insert(d.end(), i.begin(), i.end());
        results.push_back(d);
    }
    // Compared by bytes, which is stricter than ==, since that would let 0.0 and -0.0 pass as
    // equal.
    EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(results[0].data(), results[2].data(), results[0].size() * sizeof(double)), 0);
}
