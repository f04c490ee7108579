// Kernel support vector machine: generator, index sort, the exclusive-or
// run, and trained decision values against scipy's bounded optimiser of the
// same dual and against sklearn's SVC.
#include "multivariate/svm.h"

#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

TEST(SvmGenerator, FirstDrawsAfterSeed21)
{
    // The draws are compared exactly because any change to the seeding or to the generator's steps
    // would change every sequence that follows from a seed.
    Ran r(21);
    EXPECT_EQ(r.int64(), 11769026018988168908ULL);
    EXPECT_EQ(r.int64(), 16432775640496214712ULL);
    // A fresh generator is needed since r has already advanced. The expected 773756620 is the low
    // 32 bits of the first 64-bit draw above.
    Ran s(21);
    EXPECT_EQ(s.int32(), 773756620u);
}

TEST(SvmIndexSort, OrdersValuesAndFixesTies)
{
    const double values[] = {3, 1, 2, 1, 0, 5, 5, -1, 2.5, 0};
    Indexx x;
    x.index(values, 10);
    // Entry p is the index of the p-th smallest value. Equal values do not keep their input order
    // throughout: the zeros come as 9, 4 and the ones as 3, 1, but the fives as 5, 6. The exact
    // order is pinned, so replacing the algorithm by a stable sort would fail here.
    const int expected[] = {7, 9, 4, 3, 1, 2, 8, 0, 5, 6};
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(x.order[p], expected[p]) << p;

    // A long input goes through the partition steps: ascending, every index once.
    std::mt19937 gen(5);
    // At most 21 different values for 500 entries. The order among ties is left open here; only
    // ascending values are asked for.
    std::uniform_int_distribution<int> d(0, 20);   // many ties
    NRvector<double> many(500);
    for (int i = 0; i < 500; ++i)
        many[i] = d(gen);
    Indexx y(many);
    // Counts how often each index turns up. Ascending order alone would also pass if one index
    // were repeated and another lost; 500 counts of exactly 1 rule that out.
    std::vector<int> seen(500, 0);
    for (int p = 0; p < 500; ++p) {
        ++seen[static_cast<size_t>(y.order[p])];
        if (p > 0) {
            EXPECT_LE(many[y.order[p - 1]], many[y.order[p]]);
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 500);
}

TEST(Svm, ExclusiveOrWithGaussianKernel)
{
    NRmatrix<double> data(4, 2);
    // Points with equal coordinates are labelled -1 and the other two +1, a pattern no straight
    // line can separate.
    const double points[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    NRvector<double> labels(4);
    const double y[] = {-1, 1, 1, -1};
    for (int i = 0; i < 4; ++i) {
        data[i][0] = points[i][0];
        data[i][1] = points[i][1];
        labels[i] = y[i];
    }
    // With a width of 0.2, neighbours at distance 1 have a kernel value of exp(-12.5), about
    // 3.7e-6, so each point hardly sees the others.
    Svmgausskernel kernel(data, labels, 0.2);
    Svm svm(kernel);
    const NRvector<double> changes = trainSvmLoop(svm);
    // Training takes four passes, and the last one changes nothing.
    ASSERT_EQ(changes.size(), 4);
    EXPECT_NEAR(changes[0], 1.414, 1e-3);
    EXPECT_NEAR(changes[1], 0.797, 1e-3);
    EXPECT_NEAR(changes[2], 1.106, 1e-3);
    EXPECT_EQ(changes[3], 0.0);
    for (int i = 0; i < 4; ++i) {
        // Exact comparison is possible because the weights end on the upper bound. With all four
        // at 1 the labels sum to 0 and the bias part cancels, leaving 1 - 2 * 3.7e-6 = 0.9999925
        // times the item's own label.
        EXPECT_EQ(svm.alphas[i], 1.0);
        EXPECT_NEAR(svm.predict(i), y[i] * 0.9999925, 1e-7);
    }
}

TEST(Svm, FirstPassOfANewMachine)
{
    NRmatrix<double> data(1, 1);
    NRvector<double> labels(1);
    data[0][0] = 0.0;
    labels[0] = 1.0;
    Svmgausskernel kernel(data, labels, 0.2);   // K = 1
    Svm svm(kernel);
    // The sweep moves the item from 0 to w / (K + 1) = 0.65; the free item's
    // one inner sweep then takes 0.65 - 0.65 x (2 x 0.65 - 1).
    svm.relax(1.0, 1.3);
    // This comes to 0.455. The optimum for K + 1 = 2 is 0.5, so the factor 1.3 first overshoots to
    // 0.65 and then falls back below it.
    EXPECT_DOUBLE_EQ(svm.alphas[0], 0.65 - 0.65 * (2 * 0.65 - 1));
    // The free items run from firstNonZero up to but not including firstAtBound. The range 0 to 1
    // holds the single item, which at 0.455 is neither 0 nor at the bound of 1.
    EXPECT_EQ(svm.firstNonZero, 0);
    EXPECT_EQ(svm.firstAtBound, 1);
}

TEST(Svm, EmptyMachineAndIdenticalTrials)
{
    // A machine without items must get through a pass without reading any element, and reports a
    // change of 0.
    NRmatrix<double> none;
    NRvector<double> noLabels;
    Svmlinkernel k0(none, noLabels);
    Svm s0(k0);
    EXPECT_EQ(s0.relax(1.0, 1.3), 0.0);

    // All six rows are (2, 3, 4) while the labels alternate, so no machine can separate them.
    // Training still has to end, and equal rows must get equal decision values.
    NRmatrix<double> same(6, 3);
    NRvector<double> labels(6);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j)
            same[i][j] = 2.0 + j;
        labels[i] = i % 2 ? 1 : -1;
    }
    Svmgausskernel k1(same, labels, 1.0);
    Svm s1(k1);
    trainSvmLoop(s1);
    for (int i = 1; i < 6; ++i)
        EXPECT_NEAR(s1.predict(i), s1.predict(0), 1e-12);
}

// Forty patterns of two shifted clouds in five dimensions.
void makePatterns(NRmatrix<double>& data, NRvector<double>& labels)
{
    std::mt19937 gen(17);
    std::normal_distribution<double> noise(0.0, 1.0);
    data.resize(40, 5);
    labels.resize(40);
    for (int i = 0; i < 40; ++i) {
        // i * 7 is divisible by 3 just when i is, which gives 14 positive and 26 negative
        // patterns. The first three dimensions are shifted by 0.9 and the last two by only 0.18,
        // so the clouds overlap and some weights can reach the bound.
        labels[i] = (i * 7) % 3 == 0 ? 1.0 : -1.0;
        for (int k = 0; k < 5; ++k)
            data[i][k] = noise(gen) + (labels[i] > 0 ? 0.9 : -0.9) * (k < 3 ? 1.0 : 0.2);
    }
}

TEST(Svm, MatchesTheBoundedDualAndSvcOnSyntheticPatterns)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "sklearn");
    NRmatrix<double> data;
    NRvector<double> labels;
    makePatterns(data, labels);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("patterns.txt");
    {
        // The inner block matters: leaving it destroys the stream and then the file, so the
        // buffered text is on disk before Python reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream out(&f);
        // Seventeen significant digits reproduce a double exactly; the default precision would
        // hand Python slightly different patterns.
        out.setRealNumberPrecision(17);
        for (int i = 0; i < 40; ++i) {
            out << labels[i];
            for (int k = 0; k < 5; ++k)
                out << ' ' << data[i][k];
            out << '\n';
        }
    }
    // Adding 1 to every kernel value takes the bias into the kernel, so the dual has only the
    // bounds 0 to 1 and no sum constraint. The linear kernel uses centred columns, the other two
    // the raw ones. Each kernel prints three lines: weights, decision values and SVC classes.
    const QString script = R"(
import sys, numpy as np
from scipy.optimize import minimize
from sklearn.svm import SVC
D = np.loadtxt(sys.argv[1]); y = D[:, 0]; X = D[:, 1:]
Xc = X - X.mean(axis=0)
kernels = [Xc @ Xc.T, (0.1 * (X @ X.T) + 1.0) ** 2,
           np.exp(-0.5 * ((X[:, None, :] - X[None, :, :]) ** 2).sum(-1) / 2.0 ** 2)]
for K in kernels:
    Q = np.outer(y, y) * (K + 1.0)
    r = minimize(lambda a: 0.5 * a @ Q @ a - a.sum(), np.zeros(len(y)), jac=lambda a: Q @ a - 1.0,
                 method='L-BFGS-B', bounds=[(0, 1)] * len(y), options={'ftol': 1e-15, 'gtol': 1e-12, 'maxiter': 10000})
    a = r.x
    print(' '.join(repr(v) for v in a))
    print(' '.join(repr(v) for v in (K + 1.0) @ (a * y)))
    s = SVC(kernel='precomputed', C=1.0).fit(K + 1.0, y)
    print(' '.join(repr(v) for v in s.predict(K + 1.0)))
)";
    const auto lines = referenceLines(script, {file});
    ASSERT_EQ(lines.size(), 9u);
    for (int kind = 0; kind < 3; ++kind) {
        // Kind and parameters must follow the kernel list in the script: linear, polynomial with
        // 0.1, 1 and power 2, then Gaussian of width 2.
        std::unique_ptr<Svmgenkernel> kernel;
        if (kind == 0)
            kernel = std::make_unique<Svmlinkernel>(data, labels);
        else if (kind == 1)
            kernel = std::make_unique<Svmpolykernel>(data, labels, 0.1, 1.0, 2.0);
        else
            kernel = std::make_unique<Svmgausskernel>(data, labels, 2.0);
        Svm svm(*kernel);
        trainSvmLoop(svm);
        const auto& alphas = lines[static_cast<size_t>(kind) * 3];
        const auto& decisions = lines[static_cast<size_t>(kind) * 3 + 1];
        const auto& svc = lines[static_cast<size_t>(kind) * 3 + 2];
        ASSERT_EQ(decisions.size(), 40u);
        int ours = 0, theirs = 0;
        for (int i = 0; i < 40; ++i) {
            const double d = svm.predict(i);
            EXPECT_NEAR(d, decisions[static_cast<size_t>(i)], 0.02) << "kernel " << kind << " item " << i;
            // Only the Gaussian kernel's dual has one optimum; the others fix only the decision values.
            if (kind == 2) {
                EXPECT_NEAR(svm.alphas[i], alphas[static_cast<size_t>(i)], 0.02) << i;
            }
            // Each comparison adds 0 or 1, so both counters hold the number of patterns put on the
            // side of their own label.
            ours += (d > 0) == (labels[i] > 0);
            theirs += (svc[static_cast<size_t>(i)] > 0) == (labels[i] > 0);
            EXPECT_EQ(d > 0, svc[static_cast<size_t>(i)] > 0) << "kernel " << kind << " item " << i;
        }
        EXPECT_NEAR(ours, theirs, 1) << "kernel " << kind;
    }
}

} // namespace
