// The decomposition of the spatial ICA: the eigen routines against numpy,
// whitening, the eigen file, and FastICA by deflation against planted sources
// and against sklearn's FastICA.
#include "plugins/common/plugin_numerics.h"
#include "plugins/common/plugin_simd.h"
#include "plugins/unmixer/ica_files.h"
#include "plugins/unmixer/ica_kernels.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <random>
#include <thread>

#include <dlfcn.h>

// the lane functions are inlined here
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Writes bare 64-bit values without a header, the layout np.fromfile reads by default; the shape
// has to be repeated in the script. The stream closes on return, so the file is complete before a
// script starts.
void writeDoubles(const QString& path, const std::vector<double>& v)
{
    std::ofstream f(path.toStdString(), std::ios::binary);
    f.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(double)));
}

// Six super-Gaussian (Laplacian) spatial sources over N voxels mixed into T
// volumes by a known matrix: X = S A, N x T.
struct Planted {
    std::size_t N = 20000;
    int T = 120, K = 6;
    // S is N x K and X is N x T, each with one voxel's values side by side; A is K x T.
    std::vector<double> S, A, X;
    Planted()
    {
        // The seed is fixed, so each Planted holds the same numbers and a test can build its own.
        std::mt19937_64 gen(20240611);
        std::exponential_distribution<double> e(1.0);
        std::normal_distribution<double> n(0.0, 1.0);
        S.resize(N * std::size_t(K));
        for (double& s : S)
            s = e(gen) - e(gen); // Laplacian
        A.resize(std::size_t(K) * std::size_t(T));
        for (double& a : A)
            a = n(gen);
        X.assign(N * std::size_t(T), 0.0);
        for (std::size_t i = 0; i < N; ++i)
            for (int t = 0; t < T; ++t) {
                // The constant baseline belongs to no source; decompose() has to take it out
                // before the covariance.
                double v = 100.0;
                for (int k = 0; k < K; ++k)
                    v += S[i * std::size_t(K) + std::size_t(k)] * A[std::size_t(k) * std::size_t(T) + std::size_t(t)];
                X[i * std::size_t(T) + std::size_t(t)] = v;
            }
    }
};

// What one run of the decomposition leaves: the unmixing result, the maps one after the other with
// N values each, and the log lines in order.
struct Decomposed {
    ica::FastIcaResult result;
    std::vector<float> maps;
    std::vector<std::string> log;
};

// X comes by value because it is centred in place. The order matters: covariance, whitening and
// maps all have to see the same centred data.
Decomposed decompose(std::vector<double> X, std::size_t N, int T, int u, const ica::FastIcaOptions& o,
                     unsigned seed = 7)
{
    ica::removeSpatialMean(X, N, T);
    ica::Eigen e;
    // EXPECT, not ASSERT, because an ASSERT can only leave a function that returns void.
    EXPECT_TRUE(ica::eigenDecomposition(ica::covariance(X, N, T), T, e));
    const ica::Whitening w = ica::whiten(e, u, X, N);
    std::mt19937 gen(seed);
    Decomposed d;
    // Random numbers come from a generator seeded per call, so equal arguments give equal starts.
    // The mask keeps the low 31 bits, which fit an int and are not negative.
    d.result = ica::fastIcaDeflation(
        w, N, o, [&] { return int(gen() & 0x7fffffff); }, [&](const std::string& l) { d.log.push_back(l); });
    d.maps = ica::componentMaps(d.result, T, X, N);
    return d;
}

// The smallest over the planted sources of the best |r| with a map.
double worstMatch(const std::vector<float>& maps, int K, const Planted& p)
{
    double worst = 1.0;
    std::vector<float> source(p.N);
    for (int s = 0; s < p.K; ++s) {
        // The sources lie interleaved by voxel, so one source is gathered into a column of its own
        // before it is correlated.
        for (std::size_t i = 0; i < p.N; ++i)
            source[i] = float(p.S[i * std::size_t(p.K) + std::size_t(s)]);
        double best = 0.0;
        // ICA fixes neither the order nor the sign of its components, so each source looks for its
        // best map by |r|. With no maps the result is 0, which fails a threshold.
        for (int k = 0; k < K; ++k)
            best = std::max(best, std::fabs(double(plugnum::pearsn(source.data(), &maps[std::size_t(k) * p.N], p.N))));
        worst = std::min(worst, best);
    }
    return worst;
}

} // namespace

TEST(UnmixerKernels, JacobiMatchesNumpyEigh)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const int n = 40;
    std::mt19937_64 gen(5);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> a(std::size_t(n * n));
    // Each number drawn is written to both halves, which makes the matrix exactly symmetric.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            a[std::size_t(i * n + j)] = a[std::size_t(j * n + i)] = g(gen);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    writeDoubles(path, a);
    std::vector<double> d, v;
    int rotations = 0;
    // jacobi_d works inside the matrix it is given, so it gets a copy and the original stays for
    // the comparison.
    std::vector<double> work = a;
    ASSERT_TRUE(plugnum::jacobi_d(work, n, d, v, rotations));
    // Sorts the values in descending order and moves the vector columns along; the script's order
    // is the same, so position k means the same pair on both sides.
    plugnum::eigsrt_d(d, v, n);
    EXPECT_GT(rotations, 0);
    // the lower triangle and the diagonal stay
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_EQ(work[std::size_t(i * n + j)], a[std::size_t(i * n + j)]);

    const std::vector<std::vector<double>> ref = referenceLines(QStringLiteral(R"(
import numpy as np, sys
a = np.fromfile(sys.argv[1]).reshape(40, 40)
w, v = np.linalg.eigh(a)
order = np.argsort(w)[::-1]
print(*w[order])
for k in order:
    print(*v[:, k])
)"),
                                                               {path});
    // One line of 40 values, then one line for each vector.
    ASSERT_EQ(ref.size(), 41u);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(d[std::size_t(k)], ref[0][std::size_t(k)], 1e-10);
        double dot = 0.0;
        // Vector k is column k of v, while the script prints each vector as a line. Both have
        // length 1, so a dot product of 1 or -1 means the same direction.
        for (int i = 0; i < n; ++i)
            dot += v[std::size_t(i * n + k)] * ref[std::size_t(k) + 1][std::size_t(i)];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9) << "vector " << k; // equal up to sign
    }
}

// The Householder and QL solver against numpy.linalg.eigh: a random matrix
// large enough for the pool, one with a 28-fold eigenvalue (2 I plus two
// rank-one terms), a diagonal one with ties, a 1 x 1 and one given other
// numbers below the diagonal (only the upper triangle counts). Vectors of a
// repeated value are compared as a space: their squared projections on
// numpy's vectors of the same value sum to 1. Non-finite elements anywhere
// are refused.
TEST(UnmixerKernels, SymmetricEigenMatchesNumpyEigh)
{
    SKIP_WITHOUT_PYTHON("numpy");
    std::mt19937_64 gen(11);
    std::normal_distribution<double> g(0.0, 1.0);
    struct Case {
        const char* name;
        int n;
        std::vector<double> a;
        bool upperOnly = false; // the solver gets other numbers below the diagonal
    };
    // The checks after the loop pick cases by position: 0 is the random matrix, 1 the small
    // repeated one and 5 the diagonal one. A new case belongs at the end.
    std::vector<Case> cases;
    {
        const int n = 300; // large enough for the reduction's rows to go to the pool
        std::vector<double> a(std::size_t(n * n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                a[std::size_t(i * n + j)] = a[std::size_t(j * n + i)] = g(gen);
        cases.push_back({"random", n, a});
    }
    // 2 I plus two random rank-one terms: n - 2 equal values (at 200 most of
    // the weights vanish when the halves are joined)
    const auto repeated = [&](const char* name, int n) {
        // u and w span two directions, and on the other n - 2 the matrix acts as 2 I. For n = 30
        // that is the 28-fold value.
        std::vector<double> u(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n)), a(std::size_t(n * n));
        for (int i = 0; i < n; ++i)
            u[std::size_t(i)] = g(gen), w[std::size_t(i)] = g(gen);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a[std::size_t(i * n + j)] = (i == j ? 2.0 : 0.0) + u[std::size_t(i)] * u[std::size_t(j)] +
                                            w[std::size_t(i)] * w[std::size_t(j)];
        cases.push_back({name, n, a});
    };
    repeated("repeated", 30);
    repeated("repeated, large", 200);
    {
        // the Wilkinson matrix: pairs of values that agree to many digits
        const int n = 101;
        std::vector<double> a(std::size_t(n * n), 0.0);
        for (int i = 0; i < n; ++i) {
            // The diagonal runs 50, 49, ..., 0, ..., 49, 50 and the neighbours are 1.
            a[std::size_t(i * n + i)] = std::abs(i - n / 2);
            if (i + 1 < n)
                a[std::size_t(i * n + i + 1)] = a[std::size_t((i + 1) * n + i)] = 1.0;
        }
        cases.push_back({"wilkinson", n, a});
    }
    {
        // nearly split: couplings at 1e-10 of the diagonal
        const int n = 257;
        std::vector<double> a(std::size_t(n * n), 0.0);
        for (int i = 0; i < n; ++i) {
            a[std::size_t(i * n + i)] = g(gen);
            if (i + 1 < n)
                a[std::size_t(i * n + i + 1)] = a[std::size_t((i + 1) * n + i)] = 1e-10 * g(gen);
        }
        cases.push_back({"nearly split", n, a});
    }
    cases.push_back({"diagonal", 4, {3, 0, 0, 0, 0, -1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0.5}});
    cases.push_back({"one", 1, {-2.5}});
    {
        // only the upper triangle is read, also when the rows go to the pool
        const int n = 260;
        std::vector<double> a(std::size_t(n * n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                a[std::size_t(i * n + j)] = a[std::size_t(j * n + i)] = g(gen);
        // The stored matrix is symmetric and goes to numpy as it is; the flag makes the loop below
        // spoil only the solver's copy.
        cases.push_back({"upper triangle only", n, a, true});
    }

    QTemporaryDir dir;
    QStringList args;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const QString path = dir.filePath(QStringLiteral("a%1.bin").arg(c));
        writeDoubles(path, cases[c].a);
        args << path;
    }
    const std::vector<std::vector<double>> ref = referenceLines(QStringLiteral(R"(
import numpy as np, sys
for path in sys.argv[1:]:
    a = np.fromfile(path)
    n = int(round(len(a) ** 0.5))
    w, v = np.linalg.eigh(a.reshape(n, n))
    order = np.argsort(w, kind="stable")[::-1]
    print(*w[order])
    for k in order:
        print(*v[:, k])
)"),
                                                               args);
    // The position in the script's output. Each case takes one line of values and n lines of
    // vectors, so the step at the loop's end must match what the script prints.
    std::size_t line = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t n = std::size_t(c.n);
        ASSERT_GE(ref.size(), line + 1 + n);
        const std::vector<double>& values = ref[line];
        std::vector<double> work = c.a, d, v;
        // The replacements are about a thousand times larger than the real elements, so reading
        // even a few of them would show in the values.
        if (c.upperOnly)
            for (std::size_t i = 1; i < n; ++i)
                for (std::size_t j = 0; j < i; ++j)
                    work[i * n + j] = 1e3 * g(gen);
        ASSERT_TRUE(plugnum::symmetricEigen(work, c.n, d, v));
        plugnum::eigsrt_d(d, v, c.n);
        // The largest absolute eigenvalue sets the scale, so one tolerance fits matrices of
        // different size, and values near 0 are not held to a relative error of their own.
        double scale = 0.0;
        for (double x : values)
            scale = std::max(scale, std::fabs(x));
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(d[k], values[k], 1e-12 * scale) << "value " << k;
            // A solver may return any basis for a repeated value, so single vectors cannot be
            // compared. The squared projections on the reference vectors within 1e-9 of the same
            // value add up to 1 if the vector lies in their space; for a simple value this is one
            // squared dot product.
            double inSpace = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                if (std::fabs(values[j] - values[k]) <= 1e-9 * scale) {
                    double dot = 0.0;
                    for (std::size_t i = 0; i < n; ++i)
                        dot += v[i * n + k] * ref[line + 1 + j][i];
                    inSpace += dot * dot;
                }
            EXPECT_NEAR(inSpace, 1.0, 1e-10) << "vector " << k;
            // The projections alone would accept the same vector twice within a repeated value, so
            // each pair is also checked to be orthogonal and each vector to have length 1.
            for (std::size_t j = 0; j <= k; ++j) {
                double dot = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                    dot += v[i * n + k] * v[i * n + j];
                EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 1e-12) << "orthonormal " << j << " " << k;
            }
        }
        line += 1 + n;
    }
    ASSERT_EQ(ref.size(), line);

    // exact on a diagonal matrix; the same numbers on 1 and 4 threads;
    // a non-finite element is refused
    std::vector<double> diag = cases[5].a, d, v;
    ASSERT_TRUE(plugnum::symmetricEigen(diag, 4, d, v));
    // The solver itself does not sort: the values stay in diagonal order and the vectors are the
    // unit matrix. Callers that need descending values call eigsrt_d afterwards.
    EXPECT_EQ(d, (std::vector<double>{3, -1, 3, 0.5}));
    EXPECT_EQ(v, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    std::vector<double> d1, v1, d4, v4, a = cases[0].a;
    // The same matrix on one and on four threads must give equal numbers, not just close ones. The
    // input is copied anew before the second call, since the solver may change it.
    plugnum::setThreadCount(1);
    ASSERT_TRUE(plugnum::symmetricEigen(a, cases[0].n, d1, v1));
    a = cases[0].a;
    plugnum::setThreadCount(4);
    ASSERT_TRUE(plugnum::symmetricEigen(a, cases[0].n, d4, v4));
    plugnum::setThreadCount(0);
    EXPECT_EQ(d1, d4);
    EXPECT_EQ(v1, v4);
    a = cases[1].a;
    // Element 7 is in row 0, column 7, so it lies in the triangle that counts.
    a[7] = std::nan("");
    EXPECT_FALSE(plugnum::symmetricEigen(a, cases[1].n, d, v));
    // and on the pool: the first element, one below the diagonal in a middle
    // block of rows, the last one
    const std::size_t n0 = std::size_t(cases[0].n);
    // For n = 300 the middle one is row 150, column 3. It lies in the triangle that has no
    // influence on the result, yet a non-finite number there must be refused as well.
    for (const std::size_t at : {std::size_t(0), 150 * n0 + 3, n0 * n0 - 1})
        for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
            a = cases[0].a;
            a[at] = bad;
            plugnum::setThreadCount(4);
            EXPECT_FALSE(plugnum::symmetricEigen(a, cases[0].n, d, v)) << "element " << at << " " << bad;
            plugnum::setThreadCount(0);
        }
}

TEST(UnmixerKernels, DiagonalCovarianceSortsAndRetainsVariance)
{
    // four voxels whose volumes have covariance diag(4, 1, 9)
    std::vector<double> X = {2, 1, 3, -2, 1, -3, 2, -1, -3, -2, -1, 3};
    // Each column already sums to 0, so centring changes nothing. The mean squares are 16 / 4 = 4,
    // 4 / 4 = 1 and 36 / 4 = 9, divided by the number of voxels and not by one less, and the mixed
    // products cancel.
    ica::removeSpatialMean(X, 4, 3);
    const std::vector<double> R = ica::covariance(X, 4, 3);
    EXPECT_EQ(R, (std::vector<double>{4, 0, 0, 0, 1, 0, 0, 0, 9}));
    std::vector<double> work = R, d, v;
    int rotations = -1;
    ASSERT_TRUE(plugnum::jacobi_d(work, 3, d, v, rotations));
    // A matrix that is already diagonal needs no rotation. The start value of -1 shows that the
    // count was written.
    EXPECT_EQ(rotations, 0);
    ica::Eigen e;
    ASSERT_TRUE(ica::eigenDecomposition(R, 3, e));
    // eigenDecomposition returns sorted values, unlike the solver. The value 9 belonged to the
    // third volume, so the first column of the vectors is (0, 0, 1).
    EXPECT_EQ(e.values, (std::vector<double>{9, 4, 1}));
    EXPECT_EQ(e.vectors, (std::vector<double>{0, 1, 0, 0, 0, 1, 1, 0, 0}));
    // (9 + 4) / 14 is 92.857143 %; the last digits differ because the share has float precision.
    EXPECT_EQ(plugnum::format("%f %%", double(ica::retainedVariance(e, 2))), "92.857140 %");
    EXPECT_EQ(ica::positiveComponents(e, 3), 3);

    // whitened: every component has mean 0 and mean square 1 over the voxels
    const ica::Whitening w = ica::whiten(e, 2, X, 4);
    // Z holds one component after the other, four voxels each, while X holds one voxel after the
    // other.
    for (int k = 0; k < 2; ++k) {
        double s = 0.0, s2 = 0.0;
        for (int i = 0; i < 4; ++i)
            s += w.Z[std::size_t(k * 4 + i)], s2 += w.Z[std::size_t(k * 4 + i)] * w.Z[std::size_t(k * 4 + i)];
        EXPECT_NEAR(s / 4, 0.0, 1e-12);
        EXPECT_NEAR(s2 / 4, 1.0, 1e-12);
    }

    // among equal values the last moves forward first
    std::vector<double> equal = {1, 2, 2}, columns = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The last of the two 2s changes places with the 1, so the columns end up as 3, 2, 1. Taking
    // the first 2 instead would give 2, 3, 1.
    plugnum::eigsrt_d(equal, columns, 3);
    EXPECT_EQ(columns, (std::vector<double>{0, 0, 1, 0, 1, 0, 1, 0, 0}));

    // zero and negative eigenvalues are not whitened
    ica::Eigen flat;
    flat.T = 3;
    flat.values = {5, 0, -1};
    // The count ends at the first value that is not above 0. In {5, NaN, 1} the 1 behind the NaN
    // is not counted either, so the result can be used as a number of leading components.
    EXPECT_EQ(ica::positiveComponents(flat, 3), 1);
    flat.values = {5, std::nan(""), 1};
    EXPECT_EQ(ica::positiveComponents(flat, 3), 1);
}

TEST(UnmixerKernels, EigenFileRoundTripAndRefusals)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("run1.vtc.eig").toStdString();
    ica::Eigen e;
    e.T = 3;
    e.values = {9, 4, 1};
    // The vectors need not be orthonormal: the round trip only has to return the numbers, and the
    // 0.5 marks the last element.
    e.vectors = {0, 1, 0, 0, 0, 1, 1, 0, 0.5};
    ASSERT_TRUE(ica::saveBinaryEigvalEigVec(path, e));
    // The file is T values and T * T vector elements of 8 bytes without a header, 96 bytes for T =
    // 3. The size is therefore what tells a file of another T apart.
    EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 8 * (3 + 9));
    ica::Eigen back;
    std::string why;
    ASSERT_TRUE(ica::readBinaryEigvalEigVec(path, 3, back, why)) << why;
    EXPECT_EQ(back.values, e.values);
    EXPECT_EQ(back.vectors, e.vectors);

    const std::string untouched = "untouched";
    struct Case {
        const char* what;
        std::vector<double> content;
        int T;
    };
    // Twelve values are right for T = 3, but T = 4 needs 4 + 16 = 20. The non-finite ones sit once
    // among the values and once among the vectors.
    const Case cases[] = {
        {"another data set's size", std::vector<double>(12, 1.0), 4},
        {"one value short", std::vector<double>(11, 1.0), 3},
        {"not a number", {9, 4, std::nan(""), 0, 1, 0, 0, 0, 1, 1, 0, 0}, 3},
        {"infinite", {9, 4, 1, 0, 1, 0, 0, 0, HUGE_VAL, 1, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, since opening it for writing empties it.
        const QString bad = dir.filePath("bad.eig");
        writeDoubles(bad, c.content);
        // Starts as a full result, so a reader that stores values before it has checked them all
        // would be caught.
        ica::Eigen kept = e;
        why.clear();
        EXPECT_FALSE(ica::readBinaryEigvalEigVec(bad.toStdString(), c.T, kept, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(kept.values, e.values) << c.what;
    }
    EXPECT_FALSE(ica::readBinaryEigvalEigVec(dir.filePath("missing.eig").toStdString(), 3, back, why));
}

// The blocked products and the Jacobi rows at sizes that leave tails
// everywhere (voxels not a multiple of the blocks, 37 volumes, 5 and 3 rows),
// against numpy on the same centred data and the same whitening rows.
TEST(UnmixerKernels, BlockedKernelsMatchNumpyAtOddSizes)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // 8195 is 2 * 4096 + 3, which leaves three voxels over.
    const std::size_t N = 8195;
    const int T = 37, u = 5;
    std::mt19937_64 gen(11);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> X(N * std::size_t(T));
    // The noise grows with t % 5 and two volumes in three get a second term, so the variances
    // differ between volumes and a mix-up of columns shows.
    for (std::size_t i = 0; i < N; ++i)
        for (int t = 0; t < T; ++t)
            X[i * std::size_t(T) + std::size_t(t)] = 50.0 + g(gen) * (1.0 + t % 5) + (t % 3 ? g(gen) : 0.0);
    // A copy from before the centring, for the routine that centres and multiplies in one pass.
    std::vector<double> fused = X;
    ica::removeSpatialMean(X, N, T);
    const std::vector<double> R = ica::covariance(X, N, T);
    // centring inside the covariance pass: the same centred data and R
    const std::vector<double> mean = ica::spatialMeans(fused, N, T);
    EXPECT_EQ(ica::centredCovariance(fused, N, T, mean), R);
    EXPECT_EQ(fused, X);
    ica::Eigen e;
    ASSERT_TRUE(ica::eigenDecomposition(R, T, e));
    const ica::Whitening w = ica::whiten(e, u, X, N);
    ica::FastIcaResult r;
    r.K = 3;
    // The first three whitening rows serve as the unmixing matrix, so no ICA run is needed and the
    // maps must equal the first three rows of the whitened data.
    r.W.assign(w.V.begin(), w.V.begin() + 3 * T);
    const std::vector<float> S = ica::componentMaps(r, T, X, N);

    QTemporaryDir dir;
    writeDoubles(dir.filePath("x.bin"), X);
    writeDoubles(dir.filePath("v.bin"), w.V);
    const auto ref = referenceLines(QStringLiteral(R"(
import numpy as np, sys
x = np.fromfile(sys.argv[1]).reshape(8195, 37)
v = np.fromfile(sys.argv[2]).reshape(5, 37)
r = x.T @ x / 8195
lam, vec = np.linalg.eigh(r)
order = np.argsort(lam)[::-1]
print(*r.ravel())
print(*lam[order])
for k in order:
    print(*vec[:, k])
print(*(v @ x.T).ravel())
print(*(v[:3] @ x.T).ravel())
)"),
                                    {dir.filePath("x.bin"), dir.filePath("v.bin")});
    ASSERT_EQ(ref.size(), 2u + std::size_t(T) + 2u);
    ASSERT_EQ(ref[0].size(), R.size());
    for (std::size_t k = 0; k < R.size(); ++k)
        ASSERT_NEAR(R[k], ref[0][k], 1e-11 * ref[0][0]) << "covariance " << k;
    for (int k = 0; k < T; ++k) {
        ASSERT_NEAR(e.values[std::size_t(k)], ref[1][std::size_t(k)], 1e-10 * ref[1][0]) << "eigenvalue " << k;
        double dot = 0.0;
        for (int i = 0; i < T; ++i)
            dot += e.vectors[std::size_t(i * T + k)] * ref[2 + std::size_t(k)][std::size_t(i)];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-8) << "eigenvector " << k;
    }
    const std::vector<double>& z = ref[2 + std::size_t(T)];
    ASSERT_EQ(z.size(), w.Z.size());
    for (std::size_t k = 0; k < z.size(); ++k)
        ASSERT_NEAR(w.Z[k], z[k], 1e-11) << "whitened " << k;
    const std::vector<double>& maps = ref[3 + std::size_t(T)];
    ASSERT_EQ(maps.size(), S.size());
    // Maps are stored as floats, so they get a wider tolerance than the whitened doubles: 1e-6,
    // relative once a value exceeds 1.
    for (std::size_t k = 0; k < maps.size(); ++k)
        ASSERT_NEAR(S[k], maps[k], 1e-6 * std::max(1.0, std::fabs(maps[k]))) << "map " << k;
}

// The lane functions of the FastICA nonlinearities against numpy, across the
// branch points, the saturation and the underflow.
TEST(UnmixerKernels, LaneExpAndTanhMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // The values lie on both sides of 0.55 and of about -708.4, below which exp leaves the normal
    // doubles, and reach up to 708.9, just short of overflow at about 709.8.
    const std::vector<double> x = {0.0,   1e-300, -1e-12, 1e-5,  0.1,   -0.3,  0.5499, 0.55, -0.5501, 0.7,
                                   1.0,   -2.5,   5.0,    -9.75, 19.0,  -19.5, 20.5,   40.0, -300.0,  -707.9,
                                   -708.5, -745.2, 650.0,  708.9, -3.25, 2.0,   -0.05,  12.0};
    QString list;
    // Seventeen digits bring a double back exactly, so numpy evaluates the same arguments.
    for (double v : x)
        list += QString::number(v, 'g', 17) + ",";
    const auto ref = referenceLines(QStringLiteral("import numpy as np\nx = np.array([%1])\nprint(*np.exp(x))\n"
                                                   "print(*np.tanh(x))\n")
                                        .arg(list));
    ASSERT_EQ(ref.size(), 2u);
    ASSERT_EQ(ref[0].size(), x.size());
    // Four lanes at a time. The 28 values fill seven groups; with another count the rest of the
    // last group stays 0 and is not compared.
    for (std::size_t i = 0; i < x.size(); i += 4) {
        double in[4] = {}, e[4], t[4];
        std::copy(x.begin() + std::ptrdiff_t(i), x.begin() + std::ptrdiff_t(std::min(x.size(), i + 4)), in);
        plugnum::simd::store<4>(e, plugnum::simd::exp<4>(plugnum::simd::load<4>(in)));
        plugnum::simd::store<4>(t, plugnum::simd::tanh<4>(plugnum::simd::load<4>(in)));
        for (std::size_t l = 0; l < 4 && i + l < x.size(); ++l) {
            // The limit lies just above the smallest normal double, about 2.2e-308. exp(-707.9) is
            // about 3.7e-308 and is compared, exp(-708.5) falls below and must come back as
            // exactly 0.
            const double re = ref[0][i + l], rt = ref[1][i + l];
            if (re < 2.3e-308) // subnormal or 0: returned as 0
                EXPECT_EQ(e[l], 0.0) << x[i + l];
            else
                EXPECT_NEAR(e[l], re, 4.5e-16 * re) << "exp " << x[i + l];
            EXPECT_NEAR(t[l], rt, 8e-16 * std::fabs(rt)) << "tanh " << x[i + l];
        }
    }
}

TEST(UnmixerKernels, FastIcaFindsPlantedSourcesAndAgreesWithSklearn)
{
    const Planted p;
    QTemporaryDir dir;
    writeDoubles(dir.filePath("x.bin"), p.X);
    struct Case {
        ica::Nonlinearity g;
        const char* fun;
    };
    // Each nonlinearity is paired with the name sklearn has for it, which goes to the script as
    // its third argument.
    for (const Case c : {Case{ica::Nonlinearity::Tanh, "logcosh"}, Case{ica::Nonlinearity::Gauss, "exp"},
                         Case{ica::Nonlinearity::Cubic, "cube"}}) {
        ica::FastIcaOptions o;
        o.g = c.g;
        o.epsilon = 1e-6;
        o.maxIterations = 1000;
        const Decomposed d = decompose(p.X, p.N, p.T, p.K, o);
        ASSERT_EQ(d.result.K, p.K) << c.fun;
        // The planted sources are compared first; sklearn comes after that as a second,
        // independent answer.
        EXPECT_GE(worstMatch(d.maps, d.result.K, p), 0.99) << c.fun;
        // the maps read as z-scores: mean 0, mean square 1
        for (int k = 0; k < p.K; ++k) {
            double s = 0.0, s2 = 0.0;
            for (std::size_t i = 0; i < p.N; ++i) {
                const double v = d.maps[std::size_t(k) * p.N + i];
                s += v, s2 += v * v;
            }
            EXPECT_NEAR(s / double(p.N), 0.0, 1e-4);
            EXPECT_NEAR(s2 / double(p.N), 1.0, 1e-3);
        }
        // One opening line and one line for each of the six components. An additional line would
        // mean a restart.
        ASSERT_EQ(d.log.size(), 7u);
        EXPECT_EQ(d.log[0], "// Plugin>  Running FastICA computation (deflation approach)...");
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the number of iterations open.
        EXPECT_EQ(d.log[1].rfind("// Plugin>  IC #: 1  Number of Iterations: ", 0), 0u);

        SKIP_WITHOUT_PYTHON("numpy", "sklearn");
        // The maps are floats and the script reads doubles, so they are widened first.
        std::vector<double> maps(d.maps.begin(), d.maps.end());
        writeDoubles(dir.filePath("s.bin"), maps);
        // The smaller of two minima: every one of our maps needs a partner in sklearn's and the
        // other way round, so two maps of the same source cannot pass. The script repeats T = 120
        // and K = 6 as numbers, which must follow Planted.
        const std::vector<double> worst = referenceNumbers(QStringLiteral(R"(
import numpy as np, sys
from sklearn.decomposition import FastICA
x = np.fromfile(sys.argv[1]).reshape(-1, 120)
ours = np.fromfile(sys.argv[2]).reshape(6, -1)
theirs = FastICA(n_components=6, algorithm="deflation", whiten="unit-variance", fun=sys.argv[3],
                 max_iter=1000, tol=1e-6, random_state=0).fit_transform(x).T
r = np.abs(np.corrcoef(np.vstack([ours, theirs]))[:6, 6:])
print(min(r.max(axis=0).min(), r.max(axis=1).min()))
)"),
                                                               {dir.filePath("x.bin"), dir.filePath("s.bin"), c.fun});
        ASSERT_EQ(worst.size(), 1u);
        EXPECT_GE(worst[0], 0.99) << c.fun;
    }
}

TEST(UnmixerKernels, DeflationEdgeCases)
{
    const Planted p;
    ica::FastIcaOptions o;
    o.epsilon = 1e-4;

    // no iteration allowed: five restarts with the count 0, then the give-up
    o.maxIterations = 0;
    Decomposed d = decompose(p.X, p.N, p.T, 3, o);
    EXPECT_EQ(d.result.K, 0);
    // The opening line, five restarts and the closing line. No component was found, so K is 0 and
    // there are no maps.
    ASSERT_EQ(d.log.size(), 7u);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(d.log[std::size_t(i)], "// Plugin>  IC #: 1  Number of Iterations: 0 (restarting)");
    EXPECT_EQ(d.log[6], "// Plugin>  Too many failures to converge....giving up!");
    EXPECT_TRUE(d.maps.empty());

    // a threshold above 1 accepts the first iteration of every component
    o.maxIterations = 100;
    o.epsilon = 1.5;
    d = decompose(p.X, p.N, p.T, 4, o);
    ASSERT_EQ(d.result.K, 4);
    // The opening line is entry 0, so component k has its log line at entry k.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(d.log[std::size_t(k)], plugnum::format("// Plugin>  IC #: %i  Number of Iterations: 1", k));

    // one component: +-1 after every normalisation, converged at the second iteration
    o.epsilon = 1e-4;
    d = decompose(p.X, p.N, p.T, 1, o);
    ASSERT_EQ(d.result.K, 1);
    // In one dimension a unit vector can only be 1 or -1. The first iteration has nothing of its
    // own to compare with, the second finds no change.
    EXPECT_EQ(d.log[1], "// Plugin>  IC #: 1  Number of Iterations: 2");

    // one thread gives the same components as four
    o.maxIterations = 1000;
    // Both runs use decompose's default seed and so the same starting vectors; a difference in
    // maps or log could come only from the threads.
    plugnum::setThreadCount(1);
    const Decomposed one = decompose(p.X, p.N, p.T, p.K, o);
    plugnum::setThreadCount(4);
    const Decomposed all = decompose(p.X, p.N, p.T, p.K, o);
    plugnum::setThreadCount(0);
    EXPECT_EQ(one.maps, all.maps);
    EXPECT_EQ(one.log, all.log);
}

TEST(UnmixerKernels, TimeCourseScaling)
{
    // columns: a ramp, a constant, a negative course
    std::vector<float> C = {1, 5, -4, 2, 5, -2, 3, 5, -3};
    // Each column is mapped to (x - min) / (max - min): 1, 2, 3 becomes 0, 0.5, 1 and -4, -2, -3
    // becomes 0, 1, 0.5. The constant column has no range and becomes 0 instead of 0 / 0.
    ica::ICA_tscale(C, 3, 3);
    EXPECT_EQ(C, (std::vector<float>{0, 0, 0, 0.5f, 0, 1, 1, 0, 0.5f}));
}

TEST(UnmixerKernels, VoiVoxelsOnTheGrid)
{
    // The grid starts at (59, 57, 52), has a step of 3 and holds 58 x 40 x 46 positions.
    const ica::GridBox box{59, 57, 52, 3, 58, 40, 46};
    int x = 0, y = 0, z = 0;
    // The flag asks for the conversion first, which also changes the order of the axes: 128 + 20 =
    // 148, 128 - 30 = 98, 128 - 10 = 118. On the grid (148 - 59) / 3 = 29.67 gives 30, (98 - 57) /
    // 3 = 13.67 gives 14 and (118 - 52) / 3 = 22.
    ASSERT_TRUE(ica::voiGridVoxel(10, -20, 30, true, box, x, y, z)); // system (148, 98, 118)
    EXPECT_EQ((std::array<int, 3>{x, y, z}), (std::array<int, 3>{30, 14, 22}));
    ASSERT_TRUE(ica::voiGridVoxel(148, 98, 118, false, box, x, y, z));
    EXPECT_EQ((std::array<int, 3>{x, y, z}), (std::array<int, 3>{30, 14, 22}));
    // (61 - 59) / 3 = 0.67 goes to the nearer position 1
    ASSERT_TRUE(ica::voiGridVoxel(59 + 2, 57, 52, false, box, x, y, z));
    EXPECT_EQ(x, 1);
    // One step before the start would be position -1 and 58 steps after it position 58, while the
    // last valid one is 57. Both are refused, not moved to the edge.
    EXPECT_FALSE(ica::voiGridVoxel(59 - 3, 57, 52, false, box, x, y, z));
    EXPECT_FALSE(ica::voiGridVoxel(59 + 3 * 58, 57, 52, false, box, x, y, z));
}

TEST(UnmixerKernels, ThreadsFollowTheProgramsWorkerThreadSetting)
{
    // Inside the program (whose symbols its plug-ins see) the kernels take
    // the worker-thread setting; a count set here comes first.
    int* setting = static_cast<int*>(::dlsym(RTLD_DEFAULT, "NrOfWorkerThreads"));
    plugnum::setThreadCount(0);
    if (setting) {
        // The setting belongs to the program, so its value is put back after the checks.
        const int kept = *setting;
        *setting = 3;
        EXPECT_EQ(plugnum::threadCount(), 3u);
        *setting = 1;
        EXPECT_EQ(plugnum::threadCount(), 1u);
        // The setting is 1 at this point, so an answer of 2 can come only from the explicit count.
        plugnum::setThreadCount(2);
        EXPECT_EQ(plugnum::threadCount(), 2u);
        *setting = kept;
    } else {
        // hardware_concurrency() may return 0 when the number is not known, hence the lower limit
        // of 1.
        EXPECT_EQ(plugnum::threadCount(), std::max(1u, std::thread::hardware_concurrency()));
    }
    plugnum::setThreadCount(0);
}

TEST(UnmixerKernels, BlocksRunFromInsideABlockRunOnItsThread)
{
    // the joins of the eigen solver go side by side and each runs blocks of
    // its own: every inner block runs once, on the thread of its outer one
    plugnum::setThreadCount(4);
    constexpr std::size_t kOuter = 9, kInner = 7;
    // Every block writes only to its own elements, so the vectors need no lock. They have their
    // full size before the blocks start.
    std::vector<std::array<int, kInner>> runs(kOuter);
    std::vector<std::thread::id> outer(kOuter);
    std::vector<std::array<std::thread::id, kInner>> inner(kOuter);
    plugnum::runBlocks(kOuter, [&](std::size_t o) {
        outer[o] = std::this_thread::get_id();
        runs[o].fill(0);
        plugnum::runBlocks(kInner, [&](std::size_t i) {
            // A plain increment is enough, because each inner block has a counter of its own; a
            // block that ran twice would leave 2.
            ++runs[o][i];
            inner[o][i] = std::this_thread::get_id();
        });
    });
    // and the pool still takes batches afterwards
    std::vector<int> after(33, 0);
    // Each block stores its number plus 1, so a block that was left out still shows the 0.
    plugnum::runBlocks(after.size(), [&](std::size_t b) { after[b] = int(b) + 1; });
    plugnum::setThreadCount(0);
    for (std::size_t o = 0; o < kOuter; ++o)
        for (std::size_t i = 0; i < kInner; ++i) {
            EXPECT_EQ(runs[o][i], 1) << o << " " << i;
            EXPECT_EQ(inner[o][i], outer[o]) << o << " " << i;
        }
    for (std::size_t b = 0; b < after.size(); ++b)
        EXPECT_EQ(after[b], int(b) + 1);
}

TEST(UnmixerKernels, CovarianceOfSixteenChunksMatchesNumpyOnAnyThreads)
{
    // sixteen chunks of few volumes, which complete close together and out
    // of order on 2 to 5 threads: each must be in R once and in chunk order
    // (the one-thread numbers), and R numpy's product
    SKIP_WITHOUT_PYTHON("numpy");
    const std::size_t N = 16 * 4096 + 5;
    const int T = 9;
    std::mt19937_64 gen(31);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> source(N * std::size_t(T));
    // The last term raises the level by 0, 1 or 2 in runs of 4097 voxels, which do not line up
    // with multiples of 4096, so the chunks differ from one another.
    for (std::size_t i = 0; i < N; ++i)
        for (int t = 0; t < T; ++t)
            source[i * std::size_t(T) + std::size_t(t)] = 3.0 + g(gen) * (1.0 + double(t)) + double(i / 4097 % 3);
    QTemporaryDir dir;
    writeDoubles(dir.filePath("x.bin"), source);
    const auto ref = referenceLines(QStringLiteral(R"(
import numpy as np, sys
x = np.fromfile(sys.argv[1]).reshape(-1, 9)
x -= x.mean(axis=0)
print(*(x.T @ x / len(x)).ravel())
)"),
                                    {dir.filePath("x.bin")});
    ASSERT_EQ(ref.size(), 1u);
    ASSERT_EQ(ref[0].size(), std::size_t(T * T));
    double scale = 0.0;
    for (double r : ref[0])
        scale = std::max(scale, std::fabs(r));
    std::vector<double> one;
    // One thread comes first, because its result becomes the reference for the rest. The repeats
    // are there because the order in which chunks finish can change from run to run.
    for (unsigned threads : {1u, 2u, 3u, 4u, 5u})
        for (int repeat = 0; repeat < 4; ++repeat) {
            plugnum::setThreadCount(threads);
            std::vector<double> X = source;
            // The means are computed as an argument, before the call starts, so they come from the
            // data as it was. The call then centres X in place, which is why each repeat begins
            // with a new copy.
            const std::vector<double> R = ica::centredCovariance(X, N, T, ica::spatialMeans(X, N, T));
            plugnum::setThreadCount(0);
            if (one.empty()) {
                one = R;
                for (std::size_t k = 0; k < R.size(); ++k)
                    ASSERT_NEAR(R[k], ref[0][k], 1e-12 * scale) << "covariance " << k;
            }
            // Adding the chunks in another order would change the rounding, so exact equality also
            // checks their order.
            ASSERT_EQ(R, one) << threads << " threads";
        }
}

TEST(UnmixerKernels, CovarianceOfManyVolumesInPartsMatchesNumpy)
{
    // two chunks of voxels, each formed in parts on 3 and 4 threads (many
    // volumes, an odd count): numpy's product and the one-thread numbers
    SKIP_WITHOUT_PYTHON("numpy");
    // 5003 is 4096 + 907, a full chunk and a partial one.
    const std::size_t N = 5003;
    const int T = 261;
    std::mt19937_64 gen(29);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> source(N * std::size_t(T));
    for (std::size_t i = 0; i < N; ++i)
        for (int t = 0; t < T; ++t)
            source[i * std::size_t(T) + std::size_t(t)] = 20.0 + g(gen) * (1.0 + t % 7) + (i % 5 ? g(gen) : 0.0);
    std::vector<std::vector<double>> R, centred;
    for (unsigned threads : {1u, 3u, 4u}) {
        plugnum::setThreadCount(threads);
        std::vector<double> X = source;
        const std::vector<double> mean = ica::spatialMeans(X, N, T);
        R.push_back(ica::centredCovariance(X, N, T, mean));
        centred.push_back(X);
        // X is centred by now, so the plain covariance must give the same numbers as the pass that
        // centred it.
        EXPECT_EQ(ica::covariance(X, N, T), R.back()) << threads;
    }
    plugnum::setThreadCount(0);
    for (std::size_t k = 1; k < R.size(); ++k) {
        EXPECT_EQ(R[k], R[0]) << k;
        EXPECT_EQ(centred[k], centred[0]) << k;
    }
    QTemporaryDir dir;
    writeDoubles(dir.filePath("x.bin"), source);
    const auto ref = referenceLines(QStringLiteral(R"(
import numpy as np, sys
x = np.fromfile(sys.argv[1]).reshape(5003, 261)
x -= x.mean(axis=0)
print(*x[4096].ravel())
print(*(x.T @ x / 5003).ravel())
)"),
                                    {dir.filePath("x.bin")});
    ASSERT_EQ(ref.size(), 2u);
    ASSERT_EQ(ref[1].size(), R[0].size());
    // Voxel 4096 is the first one of the second chunk; a wrong offset at the boundary would show
    // in its row.
    for (std::size_t c = 0; c < std::size_t(T); ++c)
        ASSERT_NEAR(centred[0][4096 * std::size_t(T) + c], ref[0][c], 1e-12 * 100) << "centred " << c;
    // The tolerance is scaled by the variance of the first volume.
    for (std::size_t k = 0; k < R[0].size(); ++k)
        ASSERT_NEAR(R[0][k], ref[1][k], 1e-11 * ref[1][0]) << "covariance " << k;
}
