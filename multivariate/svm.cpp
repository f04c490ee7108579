/*
 * Trains a two-class kernel classifier from a kernel matrix that is computed once. A kernel's
 * constructor fills the matrix over the training items; from then on Svm works on that matrix and
 * the labels and no longer reads the data rows. Each relax() call sorts the items by alpha, runs
 * one pass over the whole order, then sweeps the alphas between 0 and the bound, and leaves the
 * result for the next call. trainSvmLoop() repeats this until the alphas settle, and predict()
 * reads them. Data and labels must outlive the kernel, and the kernel the Svm, since they are held
 * by reference.
 */
#include "multivariate/svm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

// Spreads the seed over the three state words, with a draw between the copies so that the words
// differ. The same seed gives the same sequence, so the shuffles and the trained alphas are
// repeatable.
Ran::Ran(std::uint64_t seed)
{
    shiftWord = 4101842887655102017ULL;
    carryWord = 1;
    lcgWord = seed ^ shiftWord;
    int64();
    shiftWord = lcgWord;
    int64();
    carryWord = shiftWord;
    int64();
}

// Advances three independent generators (linear congruential, xorshift, multiply with carry) and
// mixes their states into one value; the extra shifts on x scramble the weak low bits of the
// first.
std::uint64_t Ran::int64()
{
    lcgWord = lcgWord * 2862933555777941757ULL + 7046029254386353087ULL;
    shiftWord ^= shiftWord >> 17;
    shiftWord ^= shiftWord << 31;
    shiftWord ^= shiftWord >> 8;
    carryWord = 4294957665ULL * (carryWord & 0xffffffffULL) + (carryWord >> 32);
    std::uint64_t x = lcgWord ^ (lcgWord << 21);
    x ^= x >> 35;
    x ^= x << 4;
    return (x + shiftWord) ^ carryWord;
}

// Quicksort on the indices alone; the values stay where they are. Ranges of up to 7 items are
// finished by insertion sort.
void Indexx::index(const double* values, int n)
{
    constexpr int kStack = 64;
    constexpr int kInsertion = 7;
    sortCount = n;
    order.resize(n);
    for (int p = 0; p < n; ++p)
        order[p] = p;
    if (n < 1)
        return;
    int* o = order.data();
    const auto v = [&](int p) { return values[o[p]]; };
    int stack[kStack];
    int top = -1;
    int l = 0;
    int r = n - 1;
    for (;;) {
        if (r - l < kInsertion) {
            for (int j = l + 1; j <= r; ++j) {
                const int t = o[j];
                const double a = values[t];
                int i = j - 1;
                for (; i >= l; --i) {
                    if (values[o[i]] <= a)
                        break;
                    o[i + 1] = o[i];
                }
                o[i + 1] = t;
            }
            if (top < 0)
                break;
            r = stack[top--];
            l = stack[top--];
        } else {
            // Median of three: afterwards the values at l, l + 1 and r are in ascending order. The
            // pivot at l + 1 and the value at r then stop the two scans below, which have no
            // bounds check of their own.
            const int k = (l + r) >> 1;
            std::swap(o[k], o[l + 1]);
            if (v(l) > v(r))
                std::swap(o[l], o[r]);
            if (v(l + 1) > v(r))
                std::swap(o[l + 1], o[r]);
            if (v(l) > v(l + 1))
                std::swap(o[l], o[l + 1]);
            int i = l + 1;
            int j = r;
            const int t = o[l + 1];
            const double a = values[t];
            for (;;) {
                do
                    ++i;
                while (values[o[i]] < a);
                do
                    --j;
                while (values[o[j]] > a);
                if (j < i)
                    break;
                std::swap(o[i], o[j]);
            }
            // The pivot goes to its final place j, so neither remaining part includes it.
            o[l + 1] = o[j];
            o[j] = t;
            top += 2;
            if (top >= kStack) {
                std::printf("ERROR: %s\n     in file %s at line %d\n", "NSTACK too small in index.", "sort", __LINE__);
                throw std::runtime_error("NSTACK too small in index.");
            }
            // The larger part is stacked and the smaller one sorted next. The current range at
            // least halves with each push, so 32 pending ranges are enough for an int count.
            if (r - i + 1 >= j - l) {
                stack[top] = r;
                stack[top - 1] = i;
                r = j - 1;
            } else {
                stack[top] = j - 1;
                stack[top - 1] = l;
                l = i;
            }
        }
    }
}

// The matrix is only allocated here. fill() calls the virtual kernel(), so each derived
// constructor calls it once its own parameters are set.
Svmgenkernel::Svmgenkernel(const NRvector<double>& labels, const NRmatrix<double>& data)
    : trainingCount(labels.size()), kernelMatrix(labels.size(), labels.size()), trainingLabels(labels),
      trainingData(data)
{
}

void Svmgenkernel::fill()
{
    // Computes the lower triangle and mirrors it, so kernel() must be symmetric: 3 items take 6
    // calls instead of 9.
    for (int i = 0; i < trainingCount; ++i)
        for (int j = 0; j <= i; ++j) {
            const double v = kernel(trainingData[i], trainingData[j]);
            kernelMatrix[i][j] = v;
            kernelMatrix[j][i] = v;
        }
}

Svmlinkernel::Svmlinkernel(const NRmatrix<double>& data, const NRvector<double>& labels)
    : Svmgenkernel(labels, data), featureCount(data.ncols()), featureMeans(data.ncols())
{
    // The means must be complete before fill(), because kernel() subtracts them from both items.
    for (int k = 0; k < featureCount; ++k) {
        double s = 0.0;
        for (int i = 0; i < trainingCount; ++i)
            s += data[i][k];
        featureMeans[k] = s / trainingCount;
    }
    fill();
}

double Svmlinkernel::kernel(const double* xi, const double* xj)
{
    double s = 0.0;
    for (int k = 0; k < featureCount; ++k)
        s += (xi[k] - featureMeans[k]) * (xj[k] - featureMeans[k]);
    return s;
}

Svmpolykernel::Svmpolykernel(const NRmatrix<double>& data, const NRvector<double>& labels, double a_, double b_,
                             double d_)
    : Svmgenkernel(labels, data), featureCount(data.ncols()), a(a_), b(b_), d(d_)
{
    fill();
}

double Svmpolykernel::kernel(const double* xi, const double* xj)
{
    double s = 0.0;
    for (int k = 0; k < featureCount; ++k)
        s += xi[k] * xj[k];
    // With a = 1, b = 1, d = 2 and a dot product of 3 this gives 16. For a fractional d the base
    // must not be negative, or std::pow returns NaN.
    return std::pow(a * s + b, d);
}

Svmgausskernel::Svmgausskernel(const NRmatrix<double>& data, const NRvector<double>& labels, double sigma_)
    : Svmgenkernel(labels, data), featureCount(data.ncols()), sigma(sigma_)
{
    fill();
}

double Svmgausskernel::kernel(const double* xi, const double* xj)
{
    double s = 0.0;
    for (int k = 0; k < featureCount; ++k) {
        const double e = xi[k] - xj[k];
        s += e * e;
    }
    // An item with itself gives 1; two items one sigma apart give exp(-0.5), about 0.61. sigma
    // must not be 0, as the diagonal would become 0 / 0.
    return std::exp((s * -0.5) / (sigma * sigma));
}

Svm::Svm(Svmgenkernel& kernel)
    : kernelObject(kernel), alphaCount(kernel.trainingCount), alphas(kernel.trainingCount),
      previousAlphas(kernel.trainingCount)
{
}

namespace {

// Relies on order being sorted by alpha and on alphas not being negative, so that the zeros come
// first. Returns n when all are zero.
int firstNonZeroPosition(const NRvector<double>& alpha, const NRvector<int>& order, int from, int n)
{
    int p = from;
    while (p < n && alpha[order[p]] == 0.0)
        ++p;
    return p;
}

void shuffle(Ran& generator, NRvector<int>& order, int from, int end)
{
    for (int p = from; p < end - 2; ++p) {
        // The remainder keeps q within p to end - 1, so entries outside the given range stay in
        // place.
        const int q = p + static_cast<int>(generator.int32() % static_cast<std::uint32_t>(end - p));
        std::swap(order[p], order[q]);
    }
}

} // namespace

double Svm::relax(double u, double w)
{
    const int n = alphaCount;
    if (n < 1)
        return 0.0;
    const NRmatrix<double>& K = kernelObject.kernelMatrix;
    const NRvector<double>& y = kernelObject.trainingLabels;
    std::vector<double> partial(static_cast<size_t>(n), 0.0);
    // Only the first call starts from zero; later calls continue from the alphas reached so far.
    // predict() therefore needs at least one relax() before it.
    if (!alphasSet) {
        for (int i = 0; i < n; ++i)
            alphas[i] = 0.0;
        alphasSet = true;
    }
    previousAlphas = alphas;
    const auto update = [&](int j, double s) {
        // y[j] * s - 1 is the gradient of the dual for item j, and w scales the step. With alpha
        // 0, s = 0, K[j][j] = 1 and w = 1.3 the new alpha is 1.3 / 2 = 0.65. The clamp keeps it
        // within 0 to u.
        double a = alphas[j] - w / (K[j][j] + 1.0) * (y[j] * s - 1.0);
        alphas[j] = std::max(0.0, std::min(u, a));
    };

    Indexx x(alphas);
    NRvector<int>& X = x.order;
    firstNonZero = firstNonZeroPosition(alphas, X, 0, n);
    shuffle(generator, X, firstNonZero, n);
    for (int p = 0; p < n; ++p) {
        const int j = X[p];
        const double* Kj = K[j];
        double s = 0.0;
        // Items before firstNonZero have alpha 0 and add nothing, so the sum leaves them out.
        for (int q = firstNonZero; q < n; ++q) {
            const int xq = X[q];
            s += (Kj[xq] + 1.0) * y[xq] * alphas[xq];
        }
        update(j, s);
        // An alpha that has just left 0 moves into the summed block; otherwise the sums that
        // follow in this pass would miss its contribution.
        if (p < firstNonZero && alphas[j] != 0.0) {
            --firstNonZero;
            std::swap(X[firstNonZero], X[p]);
        }
    }

    // Sorted again because the pass changed the alphas: now zeros, then free alphas, then those at
    // the bound. The exact comparison with u works because the clamp stores u itself.
    Indexx yIndex(alphas);
    NRvector<int>& Y = yIndex.order;
    firstNonZero = firstNonZeroPosition(alphas, Y, 0, n);
    firstAtBound = firstNonZero;
    while (firstAtBound < n && alphas[Y[firstAtBound]] != u)
        ++firstAtBound;
    shuffle(generator, Y, firstNonZero, firstAtBound);
    // Alphas at the bound stay fixed during the sweeps, so their share of each sum is computed
    // once. It is stored by position in Y, which must not be reordered from here on.
    for (int p = firstNonZero; p < firstAtBound; ++p) {
        const double* Kp = K[Y[p]];
        double s = 0.0;
        for (int q = firstAtBound; q < n; ++q) {
            const int yq = Y[q];
            s += (Kp[yq] + 1.0) * y[yq] * alphas[yq];
        }
        partial[static_cast<size_t>(p)] = s;
    }
    // Sets the sweeps to about half the work of the full pass. With n = 100, firstNonZero = 40 and
    // firstAtBound = 60, free is 21 and 3080.5 / 441 gives 6 sweeps. The + 1 avoids a division by
    // zero when no alpha is free.
    const double free = firstAtBound - firstNonZero + 1;
    sweepCount = std::max(1, static_cast<int>(0.5 * (n + 1.0) * (n - firstNonZero + 1.0) / (free * free)));
    for (int sweep = 0; sweep < sweepCount; ++sweep)
        for (int p = firstNonZero; p < firstAtBound; ++p) {
            const int j = Y[p];
            const double* Kj = K[j];
            double s = partial[static_cast<size_t>(p)];
            for (int q = firstNonZero; q < firstAtBound; ++q) {
                const int yq = Y[q];
                s += (Kj[yq] + 1.0) * y[yq] * alphas[yq];
            }
            update(j, s);
        }
    double change = 0.0;
    for (int i = 0; i < n; ++i) {
        const double e = alphas[i] - previousAlphas[i];
        change += e * e;
    }
    // lastChange keeps the squared sum, while the return value is its root; do not compare both
    // with the same threshold.
    lastChange = change;
    return std::sqrt(change);
}

// The + 1 must match the one used in relax(): it adds the sum of alpha * y, which acts as the
// bias. k indexes the kernel matrix, so it must be a training item.
double Svm::predict(int k) const
{
    const NRmatrix<double>& K = kernelObject.kernelMatrix;
    const NRvector<double>& y = kernelObject.trainingLabels;
    double s = 0.0;
    for (int j = 0; j < alphaCount; ++j)
        s += alphas[j] * y[j] * (K[j][k] + 1.0);
    return s;
}

// The result has 1 to 100 entries. A last entry of 0.001 or more means that the passes ran out
// before the alphas settled; an empty training set gives the single entry 0.
NRvector<double> trainSvmLoop(Svm& svm)
{
    std::vector<double> changes;
    for (int i = 0; i < 100; ++i) {
        const double c = svm.relax(1.0, 1.3);
        changes.push_back(c);
        if (c < 0.001)
            break;
    }
    NRvector<double> out(static_cast<int>(changes.size()));
    for (int i = 0; i < out.size(); ++i)
        out[i] = changes[static_cast<size_t>(i)];
    return out;
}
