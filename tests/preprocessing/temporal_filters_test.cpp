// Temporal filters of single time courses against numpy and scipy: linear
// trend removal (numpy.polyfit), the FFT high-pass (numpy.fft on the padded
// course) and the basis-set high-pass (numpy.linalg.lstsq, scipy.fft.dct).

#include "foundation/recording_feedback.h"
#include "preprocessing/temporal_filters.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Runs each temporal filter on short integer courses and compares the result with numbers worked
// out by hand or by a numpy or scipy script. noisyCourse makes a repeatable input, joined passes
// it to the script as one argument, and expectWithin compares the two results within a tolerance.
// The filters work in place, so the reference has to be computed before the filter overwrites the
// course. The high-pass filters take two steps: a make function checks the lengths and builds a
// plan, which is then applied to a course with a scratch buffer.
std::vector<std::int16_t> noisyCourse(int n, int seed)
{
    std::vector<std::int16_t> y(static_cast<size_t>(n));
    unsigned s = unsigned(seed) * 2654435761u + 1u;
    for (int t = 0; t < n; ++t) {
        s = s * 1103515245u + 12345u;
        const int noise = int((s >> 16) % 61) - 30;
        y[size_t(t)] = std::int16_t(800 + 3 * t + int(120 * std::sin(t * 0.9)) + noise);
    }
    return y;
}

QString joined(const std::vector<std::int16_t>& y)
{
    QStringList parts;
    for (std::int16_t v : y)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// The sizes are asserted before the loop because a script that printed too few numbers would
// otherwise make it read past the end of want.
void expectWithin(const std::vector<std::int16_t>& got, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << "at " << i;
}

} // namespace

TEST(TemporalFilters, DetrendKeepsTheLevelAtTheMiddleTimePoint)
{
    struct Case
    {
        std::vector<std::int16_t> in, out;
    };
    // The fitted line is subtracted and its value at t = n / 2, in integer division, is added
    // back. For the rising ten points that is 100 + 5 = 105, for the falling ones 109 - 5 = 104,
    // so with an even n the level is not the mean of 104.5.
    const std::vector<Case> cases = {
        {{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}, std::vector<std::int16_t>(10, 105)},
        {{109, 108, 107, 106, 105, 104, 103, 102, 101, 100}, std::vector<std::int16_t>(10, 104)},
        {{7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7}},
        {{10, 12, 14, 16, 18, 20, 22}, std::vector<std::int16_t>(7, 16)}, // n = 7: level at t = 3
        {{5}, {5}},                                                       // one sample stays
    };
    for (Case c : cases) {
        detrendTimeCourse(c.in.data(), int(c.in.size()));
        EXPECT_EQ(c.in, c.out);
    }
    // The level of a falling course lies below 0: results are limited at 0.
    std::vector<std::int16_t> steep{30000, 0, 0, 0};
    // The fit is 21000 - 9000 t, which is 3000 at t = 2. The residuals 9000, -12000, -3000 and
    // 6000 plus 3000 give 12000, -9000, 0 and 9000, and the negative one is raised to 0.
    detrendTimeCourse(steep.data(), 4);
    EXPECT_EQ(steep, (std::vector<std::int16_t>{12000, 0, 0, 9000}));
}

TEST(TemporalFilters, DetrendMatchesNumpyPolyfit)
{
    std::vector<std::int16_t> y = noisyCourse(57, 3);
    const QString script = QStringLiteral("import sys, numpy as np\n"
                                          "y = np.array([float(v) for v in sys.argv[1].split(',')])\n"
                                          "t = np.arange(len(y))\n"
                                          "b, a = np.polyfit(t, y, 1)\n"
                                          "out = y - (a + b * t) + (a + b * (len(y) // 2))\n"
                                          "print(' '.join(str(v) for v in np.clip(np.floor(out + 0.5), 0, 32767)))\n");
    const std::vector<double> want = referenceNumbers(script, {joined(y)});
    detrendTimeCourse(y.data(), int(y.size()));
    expectWithin(y, want, 1.0); // the fit runs in single precision
}

TEST(TemporalFilters, FftPaddedLengthAndOffset)
{
    // Columns are n, the padded length N and the offset q = (N - n) / 2. N is the next power of
    // two above n, or the one after it when the fraction of log2(n) exceeds 0.7: 103 has 0.686 and
    // gets 128, while 104 has 0.7004 and gets 256.
    const int cases[][3] = {{100, 128, 14}, {110, 256, 73}, {128, 256, 64},
                            {64, 128, 32},  {103, 128, 12}, {104, 256, 76}};
    for (const auto& c : cases) {
        int N = 0, q = 0;
        fftHighPassLength(c[0], N, q);
        EXPECT_EQ(N, c[1]) << c[0];
        EXPECT_EQ(q, c[2]) << c[0];
    }
    FftHighPass plan;
    QString why;
    // The cut-off is scaled to the padded length and rounded half up: 2 * 128 / 100 + 0.5 = 3.06
    // gives position 3, and for 64 points 1 * 128 / 64 + 0.5 = 2.5 gives 2.
    ASSERT_TRUE(makeFftHighPass(100, 2, 100, plan, why));
    EXPECT_EQ(plan.cutoffPosition, 3); // r = 1.28
    EXPECT_EQ(plan.upperPosition, 128);
    ASSERT_TRUE(makeFftHighPass(64, 1, 64, plan, why));
    EXPECT_EQ(plan.cutoffPosition, 2);
    ASSERT_TRUE(makeFftHighPass(100, 2, 0, plan, why));
    EXPECT_EQ(plan.upperPosition, 128);                     // no upper limit given
    EXPECT_FALSE(makeFftHighPass(100, 50, 100, plan, why)); // not below n / 2
    EXPECT_FALSE(makeFftHighPass(1, 0, 1, plan, why));
}

TEST(TemporalFilters, FftHighPassTurnsARampIntoItsMiddleLevel)
{
    std::vector<std::int16_t> ramp(100);
    for (int t = 0; t < 100; ++t)
        ramp[size_t(t)] = std::int16_t(100 + t);
    FftHighPass plan;
    QString why;
    ASSERT_TRUE(makeFftHighPass(100, 2, 100, plan, why));
    std::vector<float> scratch;
    highPassTimeCourseFFT(ramp.data(), plan, scratch);
    // Detrending leaves 150, the ramp's value at t = 50, while the padding holds the input mean of
    // 149.5. The mean of the padded buffer is therefore about 149.89, which still rounds to 150.
    EXPECT_EQ(ramp, std::vector<std::int16_t>(100, 150));
    std::vector<std::int16_t> constant(100, 321);
    highPassTimeCourseFFT(constant.data(), plan, scratch);
    EXPECT_EQ(constant, std::vector<std::int16_t>(100, 321));
}

TEST(TemporalFilters, FftHighPassMatchesNumpy)
{
    for (const int n : {100, 73}) {
        std::vector<std::int16_t> y = noisyCourse(n, n);
        const int cutoff = 4;
        FftHighPass plan;
        QString why;
        // With a cut-off of 4 the position kc is 5 for 100 points and 7 for 73, so frequencies 1
        // to 4 and 1 to 6 are removed. The odd length also tests the offset: (128 - 73) / 2 is
        // rounded down to 27.
        ASSERT_TRUE(makeFftHighPass(n, cutoff, n, plan, why));
        // numpy: detrend as above, pad with the input mean, zero frequencies 1 .. kc - 1 and N / 2.
        const QString script = QStringLiteral(
            "import sys, numpy as np\n"
            "y = np.array([float(v) for v in sys.argv[1].split(',')]); c = int(sys.argv[2]); n = len(y)\n"
            "p = np.log(n) / np.log(2); f = np.floor(p)\n"
            "N = int(2 ** (f + 2)) if p - f > 0.7 else int(2 ** (f + 1)); q = (N - n) // 2\n"
            "mu = y.mean(); t = np.arange(n); b, a = np.polyfit(t, y, 1)\n"
            "d = np.clip(np.floor(y - (a + b * t) + a + b * (n // 2) + 0.5), 0, 32767)\n"
            "buf = np.full(N, mu); buf[q:q + n] = d\n"
            "F = np.fft.rfft(buf); kc = int(c * (N / n) + 0.5)\n"
            "F[1:kc] = 0; F[N // 2] = 0\n"
            "out = np.fft.irfft(F, N)[q:q + n]\n"
            "print(' '.join(str(v) for v in np.clip(np.floor(out + 0.5), 0, 32767)))\n");
        const std::vector<double> want = referenceNumbers(script, {joined(y), QString::number(cutoff)});
        std::vector<float> scratch;
        highPassTimeCourseFFT(y.data(), plan, scratch);
        expectWithin(y, want, 1.0);
    }
}

TEST(TemporalFilters, DesignMatrixFilesHoldTheBasisSets)
{
    RecordingFeedback rec;
    BasisHighPass fourier, dct;
    QString why;
    // Each row holds sine, cosine, a ramp from -1 to 1 and the constant. The signs of the zeros
    // are part of the text: with 2 pi taken as 6.28318530718, slightly too large, the cosine at t
    // = 1 and the sine at t = 2 fall just below 0.
    ASSERT_TRUE(makeFourierBasisHighPass(4, 1, fourier, why));
    EXPECT_EQ(designMatrixText(fourier), QByteArray("0.000000 1.000000 -1.000000 1.000000 \n"
                                                    "1.000000 -0.000000 -0.333333 1.000000 \n"
                                                    "-0.000000 -1.000000 0.333333 1.000000 \n"
                                                    "-1.000000 0.000000 1.000000 1.000000 \n"));
    ASSERT_TRUE(makeDctBasisHighPass(4, 2, dct, why));
    EXPECT_EQ(designMatrixText(dct), QByteArray("0.923880 0.707107 1.000000 \n"
                                                "0.382683 -0.707107 1.000000 \n"
                                                "-0.382683 -0.707107 1.000000 \n"
                                                "-0.923880 0.707107 1.000000 \n"));
    // The DCT columns are scipy's unnormalised type-II basis, halved.
    ASSERT_TRUE(makeDctBasisHighPass(9, 4, dct, why));
    const std::vector<double> want =
        referenceNumbers(QStringLiteral("import numpy as np, scipy.fft\n"
                                        "B = scipy.fft.dct(np.eye(9), type=2, axis=0) / 2\n"
                                        "print(' '.join(str(v) for v in B[1:5, :].T.ravel()))\n"));
    ASSERT_EQ(want.size(), 36u);
    // The strides differ because each design row has a fifth column, the constant, which the
    // reference leaves out by starting at row 1 of B.
    for (int t = 0; t < 9; ++t)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(dct.design[size_t(t * 5 + j)], want[size_t(t * 4 + j)], 1e-6);
    EXPECT_FALSE(makeDctBasisHighPass(9, 0, dct, why));
    EXPECT_FALSE(makeFourierBasisHighPass(1, 2, fourier, why));
    // More functions than the time points carry: one is a combination of the
    // others (numpy: rank below the column count), refused by its number.
    for (const bool f : {true, false}) {
        // Over 6 points the third sine is sin(pi t), and over 8 points the eighth cosine is taken
        // at odd multiples of pi / 2. Both are 0 at each time point, so the columns cannot be
        // independent.
        const int count = f ? 4 : 9, n = f ? 6 : 8;
        QString reason;
        EXPECT_FALSE(f ? makeFourierBasisHighPass(n, count, fourier, reason)
                       : makeDctBasisHighPass(n, count, dct, reason));
        EXPECT_TRUE(reason.startsWith(QStringLiteral("ERROR: The design matrix of the high-pass filter could not be "
                                                     "inverted: over %1 time points its basis function ")
                                          .arg(n)))
            << reason.toStdString();
    }
}

TEST(TemporalFilters, BasisHighPassMatchesLeastSquares)
{
    RecordingFeedback rec;
    QString why;
    {
        BasisHighPass b;
        ASSERT_TRUE(makeFourierBasisHighPass(5, 1, b, why));
        std::vector<std::int16_t> y{10, 12, 14, 16, 18};
        std::vector<double> scratch;
        highPassTimeCourseBasis(y.data(), b, scratch);
        // The course is exactly 14 + 4 * ramp, as the ramp runs from -1 to 1 over the five points.
        // The fit takes up everything, and adding the constant's weight back leaves 14.
        EXPECT_EQ(y, std::vector<std::int16_t>(5, 14));
        std::vector<std::int16_t> flat(5, 32767);
        highPassTimeCourseBasis(flat.data(), b, scratch);
        EXPECT_EQ(flat, std::vector<std::int16_t>(5, 0));
    }
    // Rows: the basis, the time points, its count, the course and how far a
    // value may lie from numpy's (rounded half up for the short courses,
    // unrounded over 2000 volumes with a drift of the volume number, where the
    // rounding itself is the only error allowed).
    struct Row
    {
        bool fourier;
        int n, count;
        bool drift;
        double tolerance;
    };
    for (const Row& row : {Row{true, 80, 3, false, 1.0}, Row{false, 80, 5, false, 1.0},
                           Row{true, 2000, 12, true, 0.5 + 1e-2}, Row{false, 2000, 24, true, 0.5 + 1e-2}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 x %3").arg(row.fourier ? "Fourier" : "DCT").arg(row.n).arg(row.count).toStdString());
        const int n = row.n;
        BasisHighPass b;
        ASSERT_TRUE(row.fourier ? makeFourierBasisHighPass(n, row.count, b, why)
                                : makeDctBasisHighPass(n, row.count, b, why));
        std::vector<std::int16_t> y = noisyCourse(n, 11);
        // Replaces the level and slope of noisyCourse, 800 + 3 t, by 2000 + 14 t and keeps its
        // wave and noise. At t = 1999 the drift reaches 29986, and with at most 150 on top it
        // still fits in 16 bits.
        if (row.drift)
            for (int t = 0; t < n; ++t)
                y[size_t(t)] = std::int16_t(2000 + 14 * t + (y[size_t(t)] - 800 - 3 * t));
        const QString script =
            QStringLiteral("import sys, numpy as np\n"
                           "y = np.array([float(v) for v in sys.argv[1].split(',')]); n = len(y); t = np.arange(n)\n"
                           "k = int(sys.argv[3])\n"
                           "if sys.argv[2] == 'f':\n"
                           "    cols = []\n"
                           "    for j in range(1, k + 1):\n"
                           "        cols += [np.sin(t / n * j * 6.28318530718), np.cos(t / n * j * 6.28318530718)]\n"
                           "    cols += [2 * t / (n - 1) - 1]\n"
                           "else:\n"
                           "    cols = [np.cos((2 * t + 1) * 3.14159265359 * j / (2 * n)) for j in range(1, k + 1)]\n"
                           "X = np.column_stack(cols + [np.ones(n)])\n"
                           "beta = np.linalg.lstsq(X, y, rcond=None)[0]\n"
                           "out = y - X @ beta + beta[-1]\n"
                           "print(' '.join(str(v) for v in np.clip(out, 0, 32767)))\n");
        std::vector<double> want = referenceNumbers(
            script, {joined(y), row.fourier ? QStringLiteral("f") : QStringLiteral("d"), QString::number(row.count)});
        // floor(v + 0.5) rounds halves up, unlike numpy's own round, which takes them to the even
        // neighbour.
        if (!row.drift)
            for (double& v : want)
                v = std::floor(v + 0.5);
        std::vector<double> scratch;
        highPassTimeCourseBasis(y.data(), b, scratch);
        expectWithin(y, want, row.tolerance);
    }
    EXPECT_TRUE(rec.messages.empty());
}
