// FFTs against numpy.fft. Our isign = 1 sums with exp(+2 pi i ...), i.e. N times
// numpy's inverse for complex data and the conjugate of numpy's forward
// transform for real data; realft packs F(0) and F(N/2) into data[1], data[2].
// Single-precision butterflies: errors stay below ~1e-5 of the largest value.

#include "foundation/numerics/fourier.h"
#include "foundation/numerics/nr_arrays.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Put in front of the scripts. The fixed seed repeats the same input on each run, and repr prints
// enough digits to read a double back exactly. Each call of out prints one line, which arrives as
// one vector of referenceLines; cplx interleaves real and imaginary parts as the transforms expect
// them.
const QString kHeader = QStringLiteral(
    "import numpy as np\n"
    "rng = np.random.default_rng(3)\n"
    "def out(v): print(' '.join(repr(float(x)) for x in np.ravel(v)))\n"
    "def cplx(v): return np.stack([v.real, v.imag], axis=-1)\n");

// Gives 0 for an empty vector. A NaN does not enter the result, since std::max keeps its first
// argument when the comparison is false.
double maxAbs(const std::vector<double>& v)
{
    double m = 0.0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

// got[first + i] against ref[i] within tol * max|ref|.
void expectClose(const float* got, const std::vector<double>& ref, double tol, const char* what)
{
    // One absolute bound for the whole array: rounding errors spread over all outputs of a
    // transform, so an element near zero would fail a bound relative to itself. The bound is never
    // below tol, even if the largest reference value is under 1.
    const double bound = tol * std::max(1.0, maxAbs(ref));
    int bad = 0;
    // Stops after five reports, so a wrong transform does not flood the output. The caller must
    // provide at least ref.size() values in got.
    for (std::size_t i = 0; i < ref.size() && bad < 5; ++i) {
        // Negated on purpose: a NaN makes the comparison false and so counts as bad, whereas a
        // plain > would let it pass.
        if (!(std::fabs(got[i] - ref[i]) <= bound)) {
            ++bad;
            ADD_FAILURE() << what << " element " << i << ": " << got[i] << " vs " << ref[i];
        }
    }
}

TEST(Fourier, Four1IsNumpyInverseTimesNForPlusSignAndFftForMinus)
{
    // The input is rounded to complex64 before it is printed, so numpy transforms the very values
    // that the float code receives. ifft divides by N, which the factor 256 undoes.
    const auto lines = referenceLines(kHeader + "z = (rng.normal(size=256) + 1j * rng.normal(size=256)).astype(np.complex64)\n"
                                                "out(cplx(z)); out(cplx(np.fft.ifft(z) * 256)); out(cplx(np.fft.fft(z)))\n");
    ASSERT_EQ(lines.size(), 3u);
    // The transforms count from 1: data[0] is unused and the 256 complex values fill data[1] to
    // data[512].
    std::vector<float> data(513);
    std::copy(lines[0].begin(), lines[0].end(), data.begin() + 1);
    nr::four1(data.data(), 256, 1);
    expectClose(data.data() + 1, lines[1], 1e-5, "isign 1");
    // The transform works in place and has overwritten the input, so it is copied in again.
    std::copy(lines[0].begin(), lines[0].end(), data.begin() + 1);
    nr::four1(data.data(), 256, -1);
    expectClose(data.data() + 1, lines[2], 1e-5, "isign -1");
    // Applied to the result of the minus direction. Neither direction divides by N, so the input
    // comes back times 256.
    nr::four1(data.data(), 256, 1);
    std::vector<double> scaled(lines[0]);
    for (double& v : scaled)
        v *= 256;
    expectClose(data.data() + 1, scaled, 1e-5, "round trip");

    float one[] = {0, 2.5f, -1.0f};
    nr::four1(one, 1, 1);
    EXPECT_EQ(one[1], 2.5f);
    EXPECT_EQ(one[2], -1.0f);
    // Four points with a 1 at the first give 1 + 0i in every bin. Only zeros are added to it, so
    // the comparison can be exact.
    float impulse[] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    nr::four1(impulse, 4, 1);
    EXPECT_EQ(std::vector<float>(impulse + 1, impulse + 9), (std::vector<float>{1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST(Fourier, RealftPacksNyquistIntoSecondSlotAndRoundTripsTimesHalfN)
{
    // rfft of 1024 values gives 513 bins, one more than 1024 floats can hold. The first and the
    // last bin are purely real, so the last one's real part goes into p[1], where the first one's
    // zero imaginary part would be.
    const auto lines = referenceLines(kHeader + "x = rng.normal(size=1024).astype(np.float32); f = np.conj(np.fft.rfft(x))\n"
                                                "p = cplx(f[:-1]).ravel(); p[1] = f[-1].real\n"
                                                "out(x); out(p)\n");
    ASSERT_EQ(lines.size(), 2u);
    std::vector<float> data(1025);
    std::copy(lines[0].begin(), lines[0].end(), data.begin() + 1);
    nr::realft(data.data(), 1024, 1);
    expectClose(data.data() + 1, lines[1], 1e-5, "forward");
    nr::realft(data.data(), 1024, -1);
    // The way back from the half spectrum returns the input times N / 2 = 512, not times N.
    std::vector<double> scaled(lines[0]);
    for (double& v : scaled)
        v *= 512;
    expectClose(data.data() + 1, scaled, 1e-5, "round trip");

    // The first slot is the sum 4, the second F(2) = 1 - 1 + 1 - 1 = 0.
    float ones[] = {0, 1, 1, 1, 1};
    nr::realft(ones, 4, 1);
    EXPECT_EQ(std::vector<float>(ones + 1, ones + 5), (std::vector<float>{4, 0, 0, 0}));
}

TEST(Fourier, FournMatchesNumpyOnNonCubicGrid)
{
    const auto lines =
        referenceLines(kHeader + "z = (rng.normal(size=(4, 8, 16)) + 1j * rng.normal(size=(4, 8, 16))).astype(np.complex64)\n"
                                 "out(cplx(z)); out(cplx(np.fft.ifftn(z) * z.size)); out(cplx(np.fft.fftn(z)))\n");
    ASSERT_EQ(lines.size(), 3u);
    // Also counted from 1, so nn[0] is unused. The last dimension varies fastest, as in numpy's
    // ravel, and three different lengths make a mix-up of the dimensions visible. The 4 * 8 * 16 =
    // 512 complex values need 1024 floats and the unused first one.
    const unsigned long nn[] = {0, 4, 8, 16};
    std::vector<float> data(2 * 512 + 1);
    std::copy(lines[0].begin(), lines[0].end(), data.begin() + 1);
    nr::fourn(data.data(), nn, 3, 1);
    expectClose(data.data() + 1, lines[1], 1e-5, "isign 1");
    std::copy(lines[0].begin(), lines[0].end(), data.begin() + 1);
    nr::fourn(data.data(), nn, 3, -1);
    expectClose(data.data() + 1, lines[2], 1e-5, "isign -1");
}

// fourn over shapes whose dimensions have fewer lines than a batch, lines a
// stride apart and one dimension alone, in both directions, against numpy;
// four threads give the same bits as one.
TEST(Fourier, FournMatchesNumpyForEveryShapeAndThreadCount)
{
    const std::vector<std::vector<unsigned long>> shapes{{8}, {2, 4}, {2, 2, 8}, {32, 2, 4}, {4, 64}, {2, 1, 16}};
    // All shapes share one script and one random generator. Each case prints three lines: for
    // shape c the input is at 3c, the result for isign 1 at 3c + 1 and for isign -1 at 3c + 2.
    QString script = kHeader + QStringLiteral(
        "def case(shape):\n"
        "    z = (rng.normal(size=shape) + 1j * rng.normal(size=shape)).astype(np.complex64)\n"
        "    out(cplx(z)); out(cplx(np.fft.ifftn(z) * z.size)); out(cplx(np.fft.fftn(z)))\n");
    for (const auto& shape : shapes) {
        QStringList dims;
        for (unsigned long n : shape)
            dims << QString::number(n);
        // The comma after the dimensions makes a single one a tuple as well: case((8,)).
        script += QStringLiteral("case((%1,))\n").arg(dims.join(','));
    }
    const auto lines = referenceLines(script);
    ASSERT_EQ(lines.size(), 3 * shapes.size());
    for (std::size_t c = 0; c < shapes.size(); ++c) {
        // The leading 0 fills the unused nn[0].
        std::vector<unsigned long> nn{0};
        nn.insert(nn.end(), shapes[c].begin(), shapes[c].end());
        const std::vector<double>& input = lines[3 * c];
        for (const int isign : {1, -1}) {
            std::vector<float> one(input.size() + 1), four(input.size() + 1);
            std::copy(input.begin(), input.end(), one.begin() + 1);
            std::copy(input.begin(), input.end(), four.begin() + 1);
            nr::fourn(one.data(), nn.data(), int(shapes[c].size()), isign, 1);
            nr::fourn(four.data(), nn.data(), int(shapes[c].size()), isign, 4);
            const std::string what = "shape " + std::to_string(c) + " isign " + std::to_string(isign);
            expectClose(one.data() + 1, lines[3 * c + (isign == 1 ? 1 : 2)], 1e-5, what.c_str());
            // Compared bit for bit: threads may share out the lines, but must not change the order
            // of operations within a value.
            EXPECT_EQ(one, four) << what;
        }
    }
}

TEST(Fourier, Rlft3MatchesNumpyRfftnAndRoundTrips)
{
    constexpr int n1 = 8, n2 = 4, n3 = 16;
    // The last axis of 16 gives 9 bins. The first 8 fill data, 8 * 4 * 16 floats; the ninth goes
    // to speq as 8 * 4 complex values, that is 8 rows of 8 floats.
    const auto lines = referenceLines(kHeader + "x = rng.normal(size=(8, 4, 16)).astype(np.float32); f = np.conj(np.fft.rfftn(x))\n"
                                                "out(x); out(cplx(f[:, :, :-1])); out(cplx(f[:, :, -1]))\n");
    ASSERT_EQ(lines.size(), 3u);
    float*** data = nr::f3tensor(1, n1, 1, n2, 1, n3);
    float** speq = nr::matrix(1, n1, 1, 2 * n2);
    ASSERT_TRUE(data && speq);
    // A flat copy works because the tensor's values lie in one block, which rlft3 also requires.
    std::copy(lines[0].begin(), lines[0].end(), &data[1][1][1]);
    ASSERT_TRUE(nr::rlft3(data, speq, n1, n2, n3, 1));
    expectClose(&data[1][1][1], lines[1], 1e-5, "data");
    expectClose(&speq[1][1], lines[2], 1e-5, "speq");
    {
        // the same bits on three threads, both ways
        float*** again = nr::f3tensor(1, n1, 1, n2, 1, n3);
        float** speq3 = nr::matrix(1, n1, 1, 2 * n2);
        std::copy(lines[0].begin(), lines[0].end(), &again[1][1][1]);
        ASSERT_TRUE(nr::rlft3(again, speq3, n1, n2, n3, 1, 3));
        EXPECT_TRUE(std::equal(&data[1][1][1], &data[1][1][1] + n1 * n2 * n3, &again[1][1][1]));
        EXPECT_TRUE(std::equal(&speq[1][1], &speq[1][1] + n1 * 2 * n2, &speq3[1][1]));
        // Saved because the inverse below overwrites data with the values it transforms back.
        std::vector<float> forward(&data[1][1][1], &data[1][1][1] + n1 * n2 * n3);
        ASSERT_TRUE(nr::rlft3(again, speq3, n1, n2, n3, -1, 3));
        ASSERT_TRUE(nr::rlft3(data, speq, n1, n2, n3, -1, 1));
        EXPECT_TRUE(std::equal(&data[1][1][1], &data[1][1][1] + n1 * n2 * n3, &again[1][1][1]));
        // Restores the spectrum for the round trip below: data from the saved copy, speq from the
        // numpy values, which were found equal within the tolerance above.
        std::copy(forward.begin(), forward.end(), &data[1][1][1]);
        std::copy(lines[2].begin(), lines[2].end(), &speq[1][1]);
        nr::free_matrix(speq3, 1, n1, 1, 2 * n2);
        nr::free_f3tensor(again, 1, n1, 1, n2, 1, n3);
    }
    ASSERT_TRUE(nr::rlft3(data, speq, n1, n2, n3, -1));
    std::vector<double> scaled(lines[0]);
    for (double& v : scaled)
        v *= n1 * n2 * n3 / 2;
    expectClose(&data[1][1][1], scaled, 1e-5, "round trip");
    nr::free_matrix(speq, 1, n1, 1, 2 * n2);
    nr::free_f3tensor(data, 1, n1, 1, n2, 1, n3);
}

TEST(Fourier, Rlft3RefusesNonContiguousDataAndLeavesItUntouched)
{
    // Two planes whose rows live in separate blocks.
    std::vector<float> block1(1 + 2 * 4, 1.0f), block2(1 + 2 * 4, 2.0f);
    // The pointers carry the shift to counting from 1: row 2 points to data() + 4, so its first
    // value is block1[5]. Each plane is contiguous in itself; only the step from the first plane
    // to the second breaks the run of 16 values.
    std::vector<float*> rows1{nullptr, block1.data(), block1.data() + 4};
    std::vector<float*> rows2{nullptr, block2.data(), block2.data() + 4};
    std::vector<float**> planes{nullptr, rows1.data(), rows2.data()};
    std::vector<float> speqBlock(2 * 4 + 1, 0.0f);
    std::vector<float*> speq{nullptr, speqBlock.data(), speqBlock.data() + 4};
    // Has to exist before the call, so that the error text is recorded here.
    RecordingFeedback rec;
    EXPECT_FALSE(nr::rlft3(planes.data(), speq.data(), 2, 2, 4, 1));
    EXPECT_TRUE(rec.hasMessageContaining("rlft3: problem with dimensions or contiguity of data array"));
    // The refusal must come before the first write, so both blocks still hold their fill values.
    EXPECT_EQ(block1, std::vector<float>(9, 1.0f));
    EXPECT_EQ(block2, std::vector<float>(9, 2.0f));
}

}  // namespace

// The 1-D transforms for a table of lengths (even and odd powers of two, the
// shortest ones and the filters' padded lengths) in both directions, within
// 1e-6 of the largest reference value: numpy in double precision from the
// same single-precision input.
TEST(Fourier, OneDimensionalTransformsMatchNumpyForEveryLengthAndDirection)
{
    const std::vector<int> complexLengths{2, 4, 8, 16, 64, 512, 2048, 8192, 32768};
    const std::vector<int> realLengths{4, 8, 16, 256, 512, 2048, 16384, 65536};
    // The casts to double keep numpy's own rounding out of the tight 1e-6 bound. real_case prints
    // four lines: input, packed spectrum, that spectrum rounded to float32, and its inverse. The
    // inverse is computed from the rounded spectrum, since those are the values realft is given.
    // For it, g undoes the packing: p32[0] becomes the real first bin, p32[1] is appended as the
    // last.
    QString script = kHeader + QStringLiteral(
        "def complex_case(n):\n"
        "    z = (rng.normal(size=n) + 1j * rng.normal(size=n)).astype(np.complex64); d = z.astype(np.complex128)\n"
        "    out(cplx(z)); out(cplx(np.fft.ifft(d) * n)); out(cplx(np.fft.fft(d)))\n"
        "def real_case(n):\n"
        "    x = (100 * rng.normal(size=n)).astype(np.float32); f = np.conj(np.fft.rfft(x.astype(np.float64)))\n"
        "    p = cplx(f[:-1]).ravel(); p[1] = f[-1].real; p32 = p.astype(np.float32).astype(np.float64)\n"
        "    g = p32[0::2] + 1j * p32[1::2]; g[0] = p32[0]; g = np.append(g, p32[1])\n"
        "    out(x); out(p); out(p32); out(np.fft.irfft(np.conj(g), n) * n / 2)\n");
    for (int n : complexLengths)
        script += QStringLiteral("complex_case(%1)\n").arg(n);
    for (int n : realLengths)
        script += QStringLiteral("real_case(%1)\n").arg(n);
    const auto lines = referenceLines(script);
    // 3 * 9 + 4 * 8 = 59 lines. The reads below rely on this count and on complex cases coming
    // first.
    ASSERT_EQ(lines.size(), 3 * complexLengths.size() + 4 * realLengths.size());
    size_t line = 0;
    for (const int n : complexLengths) {
        const std::vector<double>& input = lines[line++];
        // The order of the signs must match the script, which prints the plus result before the
        // minus one; line moves on with each read.
        for (const int isign : {1, -1}) {
            std::vector<float> data(2 * size_t(n) + 1);
            std::copy(input.begin(), input.end(), data.begin() + 1);
            nr::four1(data.data(), unsigned(n), isign);
            const std::string what = "four1 n " + std::to_string(n) + " isign " + std::to_string(isign);
            expectClose(data.data() + 1, lines[line++], 1e-6, what.c_str());
        }
    }
    for (const int n : realLengths) {
        const std::vector<double>& input = lines[line];
        std::vector<float> data(size_t(n) + 1);
        std::copy(input.begin(), input.end(), data.begin() + 1);
        nr::realft(data.data(), unsigned(n), 1);
        expectClose(data.data() + 1, lines[line + 1], 1e-6, ("realft forward n " + std::to_string(n)).c_str());
        // Starts from numpy's spectrum, not from the forward result, so the errors of the two
        // directions do not add up.
        std::copy(lines[line + 2].begin(), lines[line + 2].end(), data.begin() + 1);
        nr::realft(data.data(), unsigned(n), -1);
        expectClose(data.data() + 1, lines[line + 3], 1e-6, ("realft inverse n " + std::to_string(n)).c_str());
        line += 4;
    }
}
