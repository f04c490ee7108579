/*
 * Fits least-squares models to single time courses, with float data and sums kept in double.
 * prepareGlmFitDesign does the work that depends only on the design, once for the plain model and
 * once per AR(1) level; fitGlmElement then runs for each element on those tables, with GlmFitWork
 * as its scratch space. fitOnTimeCourses instead builds a design for one voxel from other time
 * courses. Both solve through fitCore, store their results in the same map order and take the last
 * design column as the constant. The normalisation functions change their time course in place.
 */
#include "glm/glm_fit.h"

#include "foundation/numerics/design_rank.h"

#include "foundation/numerics/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Dot product of two float arrays summed in double (four lanes).
double dot(const float* __restrict a, const float* __restrict b, int n)
{
    // The points left over after the groups of four go into s0: with n = 10, two rounds cover 0 to
    // 7 and the tail adds 8 and 9. Changing the number of lanes changes the order of summing and
    // so possibly the last digits.
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int t = 0;
    for (; t + 4 <= n; t += 4) {
        s0 += double(a[t]) * double(b[t]);
        s1 += double(a[t + 1]) * double(b[t + 1]);
        s2 += double(a[t + 2]) * double(b[t + 2]);
        s3 += double(a[t + 3]) * double(b[t + 3]);
    }
    for (; t < n; ++t)
        s0 += double(a[t]) * double(b[t]);
    return (s0 + s1) + (s2 + s3);
}

// Sum and sum of squares in double.
void sums(const float* __restrict y, int n, double& S, double& Q)
{
    double s0 = 0.0, s1 = 0.0, q0 = 0.0, q1 = 0.0;
    int t = 0;
    for (; t + 2 <= n; t += 2) {
        s0 += y[t];
        s1 += y[t + 1];
        q0 += double(y[t]) * y[t];
        q1 += double(y[t + 1]) * y[t + 1];
    }
    for (; t < n; ++t) {
        s0 += y[t];
        q0 += double(y[t]) * y[t];
    }
    S = s0 + s1;
    Q = q0 + q1;
}

// Pearson correlation of (v[t], v[t + 1]), t < n - 1, in double (one pass:
// residuals have a mean near 0); 0 without variance.
float lagOneCorrelation(const float* v, int n)
{
    // n values form n - 1 neighbouring pairs. Fewer than two pairs have no variance, so the result
    // is 0.
    const int m = n - 1;
    if (m < 2)
        return 0.0f;
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int t = 0; t < m; ++t) {
        const double x = v[t], y = v[t + 1];
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    // Sums about the means, not divided by m, as the factor cancels in the ratio. For 1, 2, 3, 4
    // the pairs give vx = 14 - 36 / 3 = 2, vy = 29 - 81 / 3 = 2 and cxy = 20 - 54 / 3 = 2, so r is
    // 1.
    const double vx = sxx - sx * sx / m, vy = syy - sy * sy / m, cxy = sxy - sx * sy / m;
    const double root = std::sqrt(vx * vy);
    return root > 0.0 ? float(cxy / root) : 0.0f;
}

// One least-squares fit on a prepared design (columns of length n).
struct FitCore {
    // R is the multiple correlation, SStot the sum of squares of y about its mean. R counts only
    // when ok is true.
    double R = 0.0, SStot = 0.0, mean = 0.0;
    bool ok = false;
};

// Computes c = X'y and b = inverse * c, then R from the sums of squares without forming the fitted
// values. Xt holds each column as n consecutive floats; c and b need room for P values each.
FitCore fitCore(const float* Xt, const std::vector<double>& xtx, const std::vector<double>& inverse,
                const std::vector<double>& colSums, int n, int P, const float* y, double* c, double* b)
{
    FitCore f;
    for (int j = 0; j < P; ++j)
        c[j] = dot(Xt + size_t(j) * n, y, n);
    for (int i = 0; i < P; ++i) {
        double s = 0.0;
        for (int j = 0; j < P; ++j)
            s += inverse[size_t(i) * P + j] * c[j];
        b[i] = s;
    }
    double S, Q;
    sums(y, n, S, Q);
    f.mean = S / n;
    f.SStot = Q - S * S / n;
    // SSfit is b'X'Xb, the sum of the squared fitted values, and F is their plain sum. Taking F *
    // F / n away leaves the model's sum of squares about the mean, comparable with SStot.
    double SSfit = 0.0, F = 0.0;
    for (int i = 0; i < P; ++i) {
        double s = 0.0;
        for (int j = 0; j < P; ++j)
            s += xtx[size_t(i) * P + j] * b[j];
        SSfit += b[i] * s;
        F += b[i] * colSums[size_t(i)];
    }
    const double SSmodel = SSfit - F * F / n;
    // Written as a negation so that a NaN in y also ends here.
    if (!(f.SStot > 0.0))
        return f;   // no variance: no R
    // Rounding can push a model that explains nothing slightly below zero; that counts as R = 0
    // instead of a root of a negative number.
    f.R = SSmodel < 0.0 ? 0.0 : std::sqrt(SSmodel / f.SStot);
    f.ok = f.R >= 0.0 && std::isfinite(f.R);
    return f;
}

// e[t] = y[t] - sum_j Xt[j][t] b[j].
void residualsOf(const float* Xt, int n, int P, const float* y, const double* b, float* e)
{
    std::copy(y, y + n, e);
    for (int j = 0; j < P; ++j) {
        // The beta is rounded to float and the subtraction runs in float, one column at a time
        // along the transposed design.
        const float bj = float(b[j]);
        const float* __restrict col = Xt + size_t(j) * n;
        for (int t = 0; t < n; ++t)
            e[t] -= col[t] * bj;
    }
}

// Picks the columns whose contrast weight is zero (0), not positive (1) or not negative (2). A
// contrast of 1, 0, -1 gives columns {1}, {1, 2} and {0, 1}. A null contrast counts as all zeros
// and keeps every column.
std::vector<int> columnsWhere(const float* contrast, int P, int which)
{
    std::vector<int> cols;
    for (int j = 0; j < P; ++j) {
        const float w = contrast ? contrast[j] : 0.0f;
        if ((which == 0 && w == 0.0f) || (which == 1 && w <= 0.0f) || (which == 2 && w >= 0.0f))
            cols.push_back(j);
    }
    return cols;
}

}  // namespace

// Rounds r to the nearest step of 0.05 and returns its index: r = 0.32 gives 6.9, cut to 6, so
// level 5, for which ar1Rho returns 0.3. Small and negative correlations all land on level 0.
int ar1Level(float r)
{
    const float scaled = r * 20.0f + 0.5f;
    if (!(scaled > 1.0f))
        return 0;   // also not a number
    const int k = int(scaled) - 1;
    return std::clamp(k, 0, kAr1Levels - 1);
}

// The lowest level is 0.05, so no level yields the rho of 0 that the design functions below take
// to mean no correction.
float ar1Rho(int level) { return float(level + 1) / 20.0f; }

// Returns the kept columns row by row. With a rho, row t is X[t + 1] - rho * X[t], which leaves T
// - 1 rows; a constant column of ones becomes 0.7 at rho 0.3.
std::vector<float> glmDesignRows(const float* X, int T, int P, const std::vector<int>& keep, float rho)
{
    const int m = int(keep.size());
    const int rows = rho == 0.0f ? T : T - 1;
    std::vector<float> out(static_cast<size_t>(std::max(rows, 0)) * size_t(m));
    for (int t = 0; t < rows; ++t)
        for (int a = 0; a < m; ++a) {
            const int j = keep[size_t(a)];
            out[size_t(t) * m + a] = rho == 0.0f ? X[size_t(t) * P + j]
                                                 : X[size_t(t + 1) * P + j] - rho * X[size_t(t) * P + j];
        }
    return out;
}

// X'X of the same rows that glmDesignRows gives. Both triangles are filled, since fitCore reads
// whole rows of the matrix.
std::vector<double> glmCrossProducts(const float* X, int T, int P, const std::vector<int>& keep, float rho)
{
    const int m = int(keep.size());
    const int rows = rho == 0.0f ? T : T - 1;
    const std::vector<float> x = glmDesignRows(X, T, P, keep, rho);
    std::vector<double> out(static_cast<size_t>(m) * m, 0.0);
    for (int t = 0; t < rows; ++t) {
        const float* row = x.data() + size_t(t) * m;
        for (int a = 0; a < m; ++a)
            for (int c = 0; c < m; ++c)
                out[size_t(a) * m + c] += double(row[a]) * row[c];
    }
    return out;
}

// Returns 0 for full rank, the number of columns left out when the rank is lower, or -1 when the
// design is refused for a dependent or non-finite column. Callers that add up the result therefore
// take its absolute value.
int glmDesignInverse(const float* X, int T, int P, const std::vector<int>& keep, float rho,
                     std::vector<double>& inverse, LeastSquaresDesign* refusal)
{
    const int m = int(keep.size());
    const std::vector<float> x = glmDesignRows(X, T, P, keep, rho);
    LeastSquaresDesign ls;
    LeastSquaresOptions o;
    o.solveMatrix = false;
    factorLeastSquares(x.data(), rho == 0.0f ? T : T - 1, m, m, 1, ls, o);
    const int result = ls.dependent.column >= 0 || ls.nonFiniteColumn >= 0 ? -1 : m - ls.rank;
    inverse = std::move(ls.inverse);
    // Without an inverse of the full size, zeros take its place, so the result can be indexed as m
    // x m whatever the outcome.
    if (inverse.size() != size_t(m) * size_t(m))
        inverse.assign(size_t(m) * size_t(m), 0.0);
    if (refusal) {
        // The inverse has already been handed over, so the refusal carries the rank and the
        // reasons but no matrix.
        ls.inverse.clear();
        *refusal = std::move(ls);
    }
    return result;
}

// Builds, for each AR(1) level, the inverse for the full design and, where asked for, for the
// column subsets that the contrast's signs select.
Ar1Tables createAR1CorrectedMatrices(const float* X, int T, int P, const float* contrast, bool zeroSet,
                                     bool nonPositiveSet, bool nonNegativeSet, bool columnMeans)
{
    Ar1Tables tables;
    std::vector<int> all(static_cast<size_t>(P));
    for (int j = 0; j < P; ++j)
        all[size_t(j)] = j;
    if (zeroSet)
        tables.zeroColumns = columnsWhere(contrast, P, 0);
    if (nonPositiveSet)
        tables.nonPositiveColumns = columnsWhere(contrast, P, 1);
    if (nonNegativeSet)
        tables.nonNegativeColumns = columnsWhere(contrast, P, 2);
    const auto invert = [&](const std::vector<int>& cols, float rho) {
        std::vector<double> inv;
        // An empty subset adds an empty inverse, which keeps each list at one entry per level. A
        // refused subset adds 1 to dropped.
        if (!cols.empty())
            tables.dropped += std::abs(glmDesignInverse(X, T, P, cols, rho, inv));
        return inv;
    };
    // The entries are added in ascending level, so the result of ar1Level indexes each list
    // directly.
    for (int k = 0; k < kAr1Levels; ++k) {
        const float rho = ar1Rho(k);
        tables.full.push_back(invert(all, rho));
        if (zeroSet)
            tables.zeroSet.push_back(invert(tables.zeroColumns, rho));
        if (nonPositiveSet)
            tables.nonPositiveSet.push_back(invert(tables.nonPositiveColumns, rho));
        if (nonNegativeSet)
            tables.nonNegativeSet.push_back(invert(tables.nonNegativeColumns, rho));
        if (columnMeans) {
            std::vector<double> m(static_cast<size_t>(P), 0.0);
            // Means of the transformed columns over the T - 1 rows that glmDesignRows would give;
            // the divisor below is held at 1 or more for a single time point.
            for (int t = 0; t + 1 < T; ++t)
                for (int j = 0; j < P; ++j)
                    m[size_t(j)] += X[size_t(t + 1) * P + j] - rho * X[size_t(t) * P + j];
            for (double& v : m)
                v /= std::max(T - 1, 1);
            tables.columnMeans.push_back(std::move(m));
        }
    }
    return tables;
}

QString GlmFitDesign::refusal(const QStringList& names) const
{
    // A non-finite value is reported ahead of a dependent column; an empty string means that
    // neither was found.
    if (nonFiniteColumn >= 0)
        return nonFiniteDesignMessage(names, nonFiniteColumn, nonFiniteRow);
    return dependent.column >= 0 ? linearCombinationMessage(names, dependent) : QString();
}

// On failure d holds no usable tables, only the reason where there is one; too few time points or
// no column leave refusal() empty.
bool prepareGlmFitDesign(GlmFitDesign& d, const float* X, int T, int P, bool ar1)
{
    d = GlmFitDesign();
    if (T < 3 || P < 1)
        return false;
    std::vector<int> all(static_cast<size_t>(P));
    for (int j = 0; j < P; ++j)
        all[size_t(j)] = j;
    LeastSquaresDesign why;
    d.dropped = glmDesignInverse(X, T, P, all, 0.0f, d.inverse, &why);
    // Resets d once more so that nothing of the failed attempt remains, then keeps just what
    // refusal() needs for its message.
    if (d.dropped < 0) {
        d = GlmFitDesign();
        d.dependent = why.dependent;
        d.nonFiniteColumn = why.nonFiniteColumn;
        d.nonFiniteRow = why.nonFiniteRow;
        return false;
    }
    d.T = T;
    d.P = P;
    // Turns the rows into columns, with column j at offset j * n, so that dot and residualsOf run
    // over consecutive floats.
    const auto transposed = [&](float rho) {
        const std::vector<float> rows = glmDesignRows(X, T, P, all, rho);
        const int n = rho == 0.0f ? T : T - 1;
        std::vector<float> xt(static_cast<size_t>(P) * n);
        for (int t = 0; t < n; ++t)
            for (int j = 0; j < P; ++j)
                xt[size_t(j) * n + t] = rows[size_t(t) * P + j];
        return xt;
    };
    const auto columnSums = [&](const std::vector<float>& xt, int rows) {
        std::vector<double> s(static_cast<size_t>(P), 0.0);
        for (int j = 0; j < P; ++j)
            for (int t = 0; t < rows; ++t)
                s[size_t(j)] += xt[size_t(j) * rows + t];
        return s;
    };
    d.Xt = transposed(0.0f);
    d.xtx = glmCrossProducts(X, T, P, all, 0.0f);
    d.columnSums = columnSums(d.Xt, T);
    if (ar1) {
        // All levels are prepared in advance because each element picks its own, after its
        // residuals are known.
        for (int k = 0; k < kAr1Levels; ++k) {
            const float rho = ar1Rho(k);
            d.arXt.push_back(transposed(rho));
            d.arXtX.push_back(glmCrossProducts(X, T, P, all, rho));
            std::vector<double> inv;
            // dropped adds up over the plain model and all levels, so one column left out
            // everywhere is counted many times. Zero means that nothing was left out; other values
            // are no column count.
            d.dropped += std::abs(glmDesignInverse(X, T, P, all, rho, inv));
            d.arInverse.push_back(std::move(inv));
            d.arColumnSums.push_back(columnSums(d.arXt.back(), T - 1));
        }
    }
    return true;
}

// Three buffers of T points, reused from element to element. fitGlmElement overwrites them, so
// calls running at the same time each need their own.
GlmFitWork::GlmFitWork(const GlmFitDesign& d)
    : e(static_cast<size_t>(std::max(d.T, 1))), ys(static_cast<size_t>(std::max(d.T, 1))), es(static_cast<size_t>(std::max(d.T, 1)))
{
}

// Changes y in place when a normalisation is on. Map k of the element goes to out[k * stride], so
// results of many elements can interleave in one block. passed tells that the intensity test was
// met, fitted that the maps hold a fit and not zeros.
GlmElementFit fitGlmElement(const GlmFitDesign& d, const GlmFitOptions& o, float* y, float* out, std::size_t stride,
                            float* residuals, GlmFitWork& w)
{
    const int T = d.T, P = d.P;
    const int M = glmMapCount(P, o.serialCorrelation);
    GlmElementFit result;
    const auto clear = [&] {
        for (int k = 0; k < M; ++k)
            out[size_t(k) * stride] = 0.0f;
        if (residuals)
            std::fill(residuals, residuals + T, 0.0f);
    };
    // The mean of the middle and the last point serves as a cheap intensity measure: points 100
    // and 199 for T = 200. It is taken before any normalisation changes y, and the negated test
    // also turns away NaN.
    const float m = (y[T / 2] + y[T - 1]) * 0.5f;
    if (!(m > o.intensityThreshold)) {
        clear();
        return result;
    }
    result.passed = true;
    if (o.zTransform) {
        double S, Q;
        sums(y, T, S, Q);
        const double mean = S / T;
        // Population SD, divided by T. The max catches a slightly negative variance from rounding,
        // and below an SD of 0.01 only the mean is removed, so a flat course is not blown up.
        const double sd = std::sqrt(std::max(0.0, (Q - S * S / T) / T));
        const double divisor = sd >= 0.01 ? sd : 1.0;
        for (int t = 0; t < T; ++t)
            y[t] = float((double(y[t]) - mean) / divisor);
    }
    if (o.psc) {
        double S = 0.0;
        for (int t = 0; t < T; ++t)
            S += y[t];
        const double mean = S / T;
        // A mean of zero or less leaves y as it is. Otherwise the mean maps to 100: a value of 510
        // at a mean of 500 becomes 102.
        if (mean > 0.0)
            for (int t = 0; t < T; ++t)
                y[t] = float((y[t] / mean - 1.0) * 100.0 + 100.0);
    }
    // Up to 64 predictors fit into stack arrays, which spares an allocation per element; above
    // that, one heap block is split into four parts of P values.
    constexpr int kMaxInline = 64;
    double cBuf[kMaxInline], bBuf[kMaxInline], csBuf[kMaxInline], bsBuf[kMaxInline];
    std::vector<double> heap;
    double *c = cBuf, *b = bBuf, *cs = csBuf, *bs = bsBuf;
    if (P > kMaxInline) {
        heap.resize(static_cast<size_t>(P) * 4);
        c = heap.data(), b = c + P, cs = b + P, bs = cs + P;
    }
    // The uncorrected fit always runs first, as its residuals supply the correlation that chooses
    // the AR(1) level.
    FitCore f = fitCore(d.Xt.data(), d.xtx, d.inverse, d.columnSums, T, P, y, c, b);
    const bool needResiduals = residuals || o.estimateAR1 || o.serialCorrelation;
    if (needResiduals)
        residualsOf(d.Xt.data(), T, P, y, b, w.e.data());
    if (o.estimateAR1 || o.serialCorrelation) {
        result.r = lagOneCorrelation(w.e.data(), T);
        result.estimated = true;
    }
    // Taken now because b points to the betas of the corrected fit after the branch below.
    const double constant = b[P - 1];
    if (o.serialCorrelation) {
        const int k = ar1Level(result.r);
        const float rho = ar1Rho(k);
        // The same transform as in glmDesignRows, with the rho of the level rather than the
        // estimated r; otherwise y would not match the prepared design of level k.
        for (int t = 0; t + 1 < T; ++t)
            w.ys[size_t(t)] = y[t + 1] - rho * y[t];
        const std::vector<float>& xt = d.arXt[size_t(k)];
        f = fitCore(xt.data(), d.arXtX[size_t(k)], d.arInverse[size_t(k)], d.arColumnSums[size_t(k)], T - 1, P,
                    w.ys.data(), cs, bs);
        residualsOf(xt.data(), T - 1, P, w.ys.data(), bs, w.es.data());
        result.rAfter = lagOneCorrelation(w.es.data(), T - 1);
        std::copy(w.es.begin(), w.es.begin() + (T - 1), w.e.begin());
        // From here on the output code reads the corrected values, without needing to know which
        // fit made them.
        c = cs;
        b = bs;
    }
    // Here passed stays true, and an estimated correlation remains in the result, although the
    // maps are zeroed.
    if (!f.ok) {
        clear();
        return result;
    }
    result.fitted = true;
    // Map order for P = 2: 0 R, 1 SStot, 2 and 3 the betas, 4 and 5 X'y, 6 the mean and, with
    // serial correlation, 7 the correlation before the correction. GlmFileRecord::nrOfMaps()
    // counts the same layout for fixed effects, so both must change together.
    out[0] = float(f.R);
    out[stride] = float(f.SStot);
    for (int j = 0; j < P; ++j) {
        out[size_t(2 + j) * stride] = float(b[j]);
        out[size_t(P + 2 + j) * stride] = float(c[j]);
    }
    out[size_t(2 * P + 2) * stride] = float(f.mean);
    if (o.serialCorrelation)
        out[size_t(2 * P + 3) * stride] = result.r;
    if (residuals) {
        const float add = o.residualsAddConstant ? float(constant) : 0.0f;
        for (int t = 0; t < T; ++t)
            residuals[t] = w.e[size_t(t)] + add;
    }
    return result;
}

// Cuts towards zero and limits to 16 bits: -2.7 gives -2, 40000 gives 32767 and NaN gives 0. The
// clamp must precede the cast, as converting a float outside the integer's range is undefined.
std::int16_t saturateResidual(float v)
{
    if (!(v == v))
        return 0;
    const float t = std::trunc(v);
    return std::int16_t(std::clamp(t, -32768.0f, 32767.0f));
}

// ---- Normalisation ----

void pscTransformTimeCourse(float* tc, int n)
{
    if (n <= 0)
        return;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += tc[i];
    // The sum and mean are float here but double in fitGlmElement, so the two can differ in the
    // last digits.
    const float mean = sum / float(n);
    // A mean that is zero, negative or NaN leaves the time course unchanged, and the caller is not
    // told.
    if (!(mean > 0.0f))
        return;
    for (int i = 0; i < n; ++i)
        tc[i] = (tc[i] / mean - 1.0f) * 100.0f + 100.0f;
}

namespace {

// Mean and divisor of the points where `use` holds (all when null); false when sd < 0.01.
// Both stay in double: a float mean of values near 10,000 is off by up to 5e-4, and
// every z with it (1.3e-4 at an SD of 3).
bool zParameters(const float* tc, int n, const std::vector<char>* use, double& mean, double& divisor)
{
    double S = 0.0, Q = 0.0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (use && !(*use)[size_t(i)])
            continue;
        S += tc[i];
        Q += double(tc[i]) * tc[i];   // the square in double: a float square of 10,000 rounds by 4
        ++count;
    }
    // At least one point must be in use. Both callers see to it: one returns early for n <= 0, the
    // other asks for ten baseline points.
    const double m = S / count;
    const double sd = std::sqrt(std::max(0.0, (Q - S * S / count) / count));
    mean = m;
    const bool ok = sd >= 0.01;
    divisor = ok ? sd : 1.0;
    return ok;
}

}  // namespace

bool zTransformTimeCourse(float* tc, int n)
{
    if (n <= 0)
        return true;
    double mean, divisor;
    const bool ok = zParameters(tc, n, nullptr, mean, divisor);
    // A nearly flat course is only centred, as its divisor is 1, and the function returns false;
    // an empty one returns true.
    for (int i = 0; i < n; ++i)
        tc[i] = float((tc[i] - mean) / divisor);
    return ok;
}

// A point is baseline when no predictor exceeds the threshold in absolute value. A column of ones
// in the design counts like any other, so with a threshold of 0.1 it would leave no baseline.
int zTransformTimeCourseBaselineOnly(float* tc, int n, const float* design, int nrOfPredictors, float threshold)
{
    std::vector<char> baseline(static_cast<size_t>(std::max(n, 0)), 0);
    int count = 0;
    for (int t = 0; t < n; ++t) {
        float a = 0.0f;
        for (int j = 0; j < nrOfPredictors; ++j) {
            const float v = std::fabs(design[size_t(t) * nrOfPredictors + j]);
            // A NaN is taken over and then stays, since nothing compares greater than it. The
            // threshold test fails for it, so such a point is never baseline.
            a = (v > a || v != v) ? v : a;
        }
        if (threshold >= a) {
            baseline[size_t(t)] = 1;
            ++count;
        }
    }
    // Too few points for a usable mean and SD: tc is left untouched.
    if (count < 10)
        return -1;
    double mean, divisor;
    const bool ok = zParameters(tc, n, &baseline, mean, divisor);
    // All points are scaled, not just the baseline, by the baseline's mean and SD. The result is
    // 1, or 0 when the baseline was nearly flat and only its mean was removed.
    for (int i = 0; i < n; ++i)
        tc[i] = float((tc[i] - mean) / divisor);
    return ok ? 1 : 0;
}

// ---- Correlation ----

namespace {

// Pearson's r with the means and sums in double (float sums over thousands
// of points drift by 1e-5); NaN without variance, as the float version.
float pearsonInDouble(const float* x, const float* y, int n)
{
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double mx = sx / n, my = sy / n;
    // A second pass over the deviations avoids subtracting two large, nearly equal sums, as a
    // single pass would for data far from zero.
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        const double a = x[i] - mx, b = y[i] - my;
        sxx += a * a;
        syy += b * b;
        sxy += a * b;
    }
    const double root = std::sqrt(sxx * syy);
    return root > 0.0 ? float(sxy / root) : 0.0f;
}

}  // namespace

LagCorrelation correlateWithReference(const float* d, const float* ref, int K, int lags, bool spearman,
                                      float* shifted)
{
    const auto corr = [&](const float* r) {
        float v = 0.0f;
        if (spearman) {
            float dd, zd, probd, probrs;
            // The Numerical Recipes routine counts its arrays from 1, hence the pointers moved
            // back by one; the rank correlation arrives in v.
            nr::spear(d - 1, r - 1, (unsigned long)K, &dd, &zd, &probd, &v, &probrs);
        } else {
            v = pearsonInDouble(d, r, K);
        }
        return v;
    };
    LagCorrelation out;
    // Without lags the reference is used as it stands, and shifted is not touched.
    if (lags <= 0) {
        out.r = corr(ref);
        out.valid = out.r == out.r;
        return out;
    }
    for (int lag = 0; lag < std::min(lags, K); ++lag) {
        // Shifts the reference in a circle, its end wrapping to the front: with K = 5 and lag 2,
        // shifted[0] is ref[3] and shifted[2] is ref[0]. Adding K keeps the index from going
        // negative. Lags of K or more would only repeat earlier ones, so the loop stops there.
        for (int k = 0; k < K; ++k)
            shifted[k] = ref[(k - lag + K) % K];
        const float r = corr(shifted);
        // The strict comparison keeps the smallest lag among equals and lets no NaN win. When no
        // lag beats the starting value of out.r, out keeps its defaults.
        if (r > out.r) {
            out.r = r;
            out.lag = lag;
        }
    }
    return out;
}

// ---- One voxel on other time courses ----

namespace {

// The design of one voxel regressed on other time courses: the columns
// z-normalised in place, transposed beside the constant, X'X, its inverse
// and the column sums with the constant; false when a column is constant.
struct TimeCourseDesign {
    std::vector<float> Xt;
    std::vector<double> xtx, inverse, colSums;
    int dropped = 0;
    bool dependent = false;   // a column is a linear combination of the ones before it
};

// columns holds P - 1 time courses of T points, one after another; they are z-normalised in the
// caller's memory.
bool timeCourseDesign(float* columns, int T, int P, TimeCourseDesign& d)
{
    // Filling with ones already makes the last column the constant, since the loop below writes
    // only the P - 1 before it.
    d.Xt.assign(static_cast<size_t>(P) * T, 1.0f);
    for (int j = 0; j + 1 < P; ++j) {
        float* col = columns + size_t(j) * T;
        // A constant time course would repeat the constant column. Catching it here leaves
        // dependent false, so fitOnTimeCourses can tell the two refusals apart.
        if (std::all_of(col, col + T, [&](float v) { return v == col[0]; }))
            return false;
        zTransformTimeCourse(col, T);
        std::copy(col, col + T, d.Xt.begin() + std::ptrdiff_t(static_cast<size_t>(j) * T));
    }
    LeastSquaresDesign ls;
    LeastSquaresOptions o;
    o.solveMatrix = false;
    // The design is stored by column here, so the steps are 1 between rows and T between columns;
    // glmDesignInverse passes m and 1 for its rows.
    if (!factorLeastSquares(d.Xt.data(), T, P, 1, T, ls, o)) {
        d.dependent = true;
        return false;
    }
    d.inverse = std::move(ls.inverse);
    const float* Xt = d.Xt.data();
    d.xtx.assign(static_cast<size_t>(P) * P, 0.0);
    d.colSums.assign(static_cast<size_t>(P), 0.0);
    for (int a = 0; a < P; ++a) {
        // The last column is all ones, so the dot product with it is the column sum.
        d.colSums[size_t(a)] = dot(Xt + size_t(a) * T, Xt + size_t(P - 1) * T, T);
        // X'X is symmetric: half of it is computed and mirrored.
        for (int c = 0; c <= a; ++c)
            d.xtx[size_t(a) * P + c] = d.xtx[size_t(c) * P + a] = dot(Xt + size_t(a) * T, Xt + size_t(c) * T, T);
    }
    return true;
}

}  // namespace

// Gives the inverse without a fit. The columns come back z-normalised here too, and a refused
// design fills the output with zeros.
bool inverseOfTimeCourseDesign(float* columns, int T, int P, float* inverseOut)
{
    TimeCourseDesign d;
    if (!timeCourseDesign(columns, T, P, d)) {
        std::fill(inverseOut, inverseOut + size_t(P) * P, 0.0f);
        return false;
    }
    std::transform(d.inverse.begin(), d.inverse.end(), inverseOut, [](double v) { return float(v); });
    return true;
}

// Returns false with zeroed outputs when no fit is possible. dropped is then -1 for a dependent
// column and 0 for a constant column or a y without variance.
bool fitOnTimeCourses(float* y, float* columns, int T, int P, float* out, std::size_t stride, float* residuals,
                      bool residualsAddConstant, int& dropped, float* inverseOut)
{
    dropped = 0;
    const int M = 2 * P + 3;
    const auto clear = [&] {
        for (int k = 0; k < M; ++k)
            out[size_t(k) * stride] = 0.0f;
        if (inverseOut)
            std::fill(inverseOut, inverseOut + size_t(P) * P, 0.0f);
        if (residuals)
            std::fill(residuals, residuals + T, 0.0f);
        return false;
    };
    TimeCourseDesign d;
    if (!timeCourseDesign(columns, T, P, d)) {
        dropped = d.dependent ? -1 : 0;
        return clear();
    }
    // Runs only once the design is accepted, so a refused design leaves y unchanged, though some
    // columns may already be normalised.
    zTransformTimeCourse(y, T);
    const std::vector<float>& Xt = d.Xt;
    const std::vector<double>& xtx = d.xtx;
    const std::vector<double>& inverse = d.inverse;
    const std::vector<double>& colSums = d.colSums;
    dropped = d.dropped;
    std::vector<double> c(static_cast<size_t>(P)), b(static_cast<size_t>(P));
    const FitCore f = fitCore(Xt.data(), xtx, inverse, colSums, T, P, y, c.data(), b.data());
    // A constant y is all zeros after the transform, has no total sum of squares and ends here.
    if (!f.ok)
        return clear();
    // The same map order as in fitGlmElement, without the correlation map at the end: 2 * P + 3
    // values.
    out[0] = float(f.R);
    out[stride] = float(f.SStot);
    for (int j = 0; j < P; ++j) {
        out[size_t(2 + j) * stride] = float(b[size_t(j)]);
        out[size_t(P + 2 + j) * stride] = float(c[size_t(j)]);
    }
    out[size_t(2 * P + 2) * stride] = float(f.mean);
    if (inverseOut)
        std::transform(inverse.begin(), inverse.end(), inverseOut, [](double v) { return float(v); });
    if (residuals) {
        residualsOf(Xt.data(), T, P, y, b.data(), residuals);
        if (residualsAddConstant)
            for (int t = 0; t < T; ++t)
                residuals[t] += float(b[size_t(P - 1)]);
    }
    return true;
}
