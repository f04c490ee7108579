/*
 * Fits region time courses by least squares and derives their statistics, up to t tests over
 * subjects. Solving is done in fitColumns, which fitRegionModel calls for the whole design, for
 * the confounds and for the columns a contrast leaves out, so that differences between regression
 * sums of squares yield F values. fitRegionGlm chains two such fits, the second on data
 * transformed with the lag-1 autocorrelation of the first one's residuals.
 * transformRegionTimeCourses works in place, so it has to run before a fit that should see the
 * transformed values. Fit and test functions build their result locally and hand it over only on
 * success, so a failed call leaves the caller's output alone.
 */
#include "roi/region_glm.h"

#include "foundation/feedback.h"
#include "foundation/numerics/least_squares.h"
#include "foundation/numerics/special_functions.h"
#include "glm/glm_fit.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Least squares of y on the columns `cols` of X (n x p) by the solver: the
// regression sum of squares, the squares of the fitted values about their
// mean (0 for no columns or a refused design), and when asked the betas and
// (X'X)^-1. False when the solver refuses the columns (why, when given, says why).
bool fitColumns(const float* y, const float* X, int n, int p, const std::vector<int>& cols, double& ssr,
                std::vector<double>* inverse, std::vector<double>* beta, LeastSquaresDesign* why = nullptr)
{
    const int m = int(cols.size());
    // The outputs are reset before the early return, so an empty column list succeeds with ssr 0.
    // A contrast that weights every predictor relies on this: nothing is left to refit, and the
    // whole regression sum of squares is credited to it.
    ssr = 0.0;
    if (inverse)
        inverse->clear();
    if (beta)
        beta->clear();
    if (m == 0)
        return true;
    // From here on, index a counts positions in cols, not columns of X: b[a] and row or column a
    // of the inverse belong to column cols[a].
    const std::vector<float> rows = glmDesignRows(X, n, p, cols, 0.0f);
    LeastSquaresDesign ls;
    const bool ok = factorLeastSquares(rows.data(), n, m, m, 1, ls);
    std::vector<double> b(static_cast<size_t>(m), 0.0);
    if (ok) {
        applyLeastSquares(ls, y, b.data());
        std::vector<double> fitted(static_cast<size_t>(n), 0.0);
        double sum = 0.0;
        for (int t = 0; t < n; ++t) {
            const float* row = rows.data() + size_t(t) * m;
            double v = 0.0;
            for (int a = 0; a < m; ++a)
                v += double(row[a]) * b[size_t(a)];
            fitted[size_t(t)] = v;
            sum += v;
        }
        // The mean is that of the fitted values, not of y; the two agree when the design spans a
        // constant. Fitted values 2, 4, 6 have mean 4 and give ssr 4 + 0 + 4 = 8, while a constant
        // fit gives 0.
        const double mean = sum / n;
        for (double v : fitted)
            ssr += (v - mean) * (v - mean);
    }
    // A refused design still yields m x m values, all zero, so a caller can index the matrix. The
    // inverse is moved out before the rest of ls goes to why, so a caller who asks for both must
    // read it from its own vector.
    if (inverse)
        *inverse = ok ? std::move(ls.inverse) : std::vector<double>(size_t(m) * m, 0.0);
    if (beta)
        *beta = std::move(b);
    if (why)
        *why = std::move(ls);
    return ok;
}

// The floor of 1 is applied before the conversion to unsigned, where a negative df would wrap to a
// huge number.
float tToP(float t, int df) { return nr::t_to_p(t, std::uint32_t(std::max(1, df))); }
float fToP(float F, int d1, int d2) { return nr::F_to_p(F, std::uint32_t(std::max(1, d1)), std::uint32_t(std::max(1, d2))); }

// NaN also gives 0, because the comparison is false for it.
float rootOrZero(double v) { return v > 0.0 ? float(std::sqrt(v)) : 0.0f; }

float weightOf(const RegionGlmContrast& k, int j) { return j < int(k.weights.size()) ? k.weights[size_t(j)] : 0.0f; }

}  // namespace

// Solves the full design once and takes the predictor and contrast t values from that solution and
// its inverse. The F values beyond the confounds and per contrast come from refits on subsets of
// the columns, each compared with the full model's ssr and tested against the full model's
// residual variance.
bool fitRegionModel(const float* y, const float* X, int n, int p, int c, const std::vector<RegionGlmContrast>& contrasts,
                    RegionGlmModel& out, QString& error, const QStringList& names)
{
    if (p < 1 || c < 0 || c > p || n < 2) {
        error = QStringLiteral("ERROR: The design has no usable predictors or time points.");
        return false;
    }
    // With n equal to p the residual degrees of freedom would be 0, and they are a divisor from
    // here on.
    if (n <= p) {
        error = QStringLiteral("ERROR: The design has %1 predictors but only %2 data points - no residual degrees of "
                               "freedom.").arg(p).arg(n);
        return false;
    }
    std::vector<int> all(static_cast<size_t>(p));
    for (int j = 0; j < p; ++j)
        all[size_t(j)] = j;
    RegionGlmModel m;
    std::vector<double> b;
    double ssrOfFit = 0.0;
    if (LeastSquaresDesign why; !fitColumns(y, X, n, p, all, ssrOfFit, &m.inverse, &b, &why)) {
        error = QStringLiteral("ERROR: ") + why.refusal(names);
        return false;
    }
    m.n = n;
    m.p = p;
    m.c = c;
    double sy = 0.0;
    for (int t = 0; t < n; ++t)
        sy += y[t];
    m.mean = sy / n;
    m.sst = 0.0;
    for (int t = 0; t < n; ++t)
        m.sst += (y[t] - m.mean) * (y[t] - m.mean);
    const int dE = n - p;
    m.b.assign(b.begin(), b.end());
    m.yhat.resize(size_t(n));
    m.e.resize(size_t(n));
    double sse = 0.0;
    // The fitted values are formed again because fitColumns returns only their sum of squares. sse
    // adds up the double differences, so the rounding of e to float does not reach the variance
    // estimates.
    for (int t = 0; t < n; ++t) {
        const float* row = X + size_t(t) * p;
        double v = 0.0;
        for (int j = 0; j < p; ++j)
            v += double(row[j]) * b[size_t(j)];
        m.yhat[size_t(t)] = float(v);
        m.e[size_t(t)] = float(double(y[t]) - v);
        sse += (double(y[t]) - v) * (double(y[t]) - v);
    }
    m.ssr = ssrOfFit;
    m.sse = sse;
    m.mse = m.sse / dE;
    // Written as a negated comparison so that a NaN ssr also counts as no variance; R is then 0
    // without a division by sst.
    m.noVariance = !(m.ssr > 0.0);
    m.R = m.noVariance ? 0.0f : rootOrZero(m.ssr / m.sst);
    const double R2 = double(m.R) * m.R;
    // The adjustment can push the value below zero, which rootOrZero turns into 0. With n = 100
    // and p = 5, R2 = 0.36 gives 1 - 0.64 * 99 / 95 = 0.333 and adjR 0.577, while R2 = 0.02 gives
    // -0.021 and adjR 0.
    m.adjR = rootOrZero(1.0 - (1.0 - R2) * (n - 1) / double(n - p));
    // One column is counted as the constant, which adds nothing to a sum of squares about the
    // mean. The floor keeps the division for F defined when the design has a single column.
    m.dfRegression = std::max(1, p - 1);
    m.dfResidual = dE;
    m.F = float((m.ssr / m.dfRegression) / (m.sse / dE));
    m.pF = fToP(m.F, m.dfRegression, dE);

    // The model beyond the confounds.
    std::vector<int> confounds;
    // With p = 5 and c = 2 these are columns 3 and 4. With c = 0 the list is empty, ssrConfounds
    // becomes 0 and ssBeyond equals the full ssr.
    for (int j = p - c; j < p; ++j)
        confounds.push_back(j);
    fitColumns(y, X, n, p, confounds, m.ssrConfounds, nullptr, nullptr);
    m.ssBeyond = float(m.ssr - m.ssrConfounds);
    m.dfBeyond = std::max(1, p - c);
    m.fBeyond = float((m.ssBeyond / m.dfBeyond) / (m.sse / dE));
    m.pBeyond = fToP(m.fBeyond, m.dfBeyond, dE);
    // What the confounds leave unexplained is the reference here, not the total. For sst 100, ssr
    // 70 and ssrConfounds 40, ssBeyond is 30 and rest is 60, so rBeyond is the root of 0.5, about
    // 0.707.
    const double rest = m.sst - m.ssrConfounds;
    m.rBeyond = rest > 0.0 ? rootOrZero(m.ssBeyond / rest) : 0.0f;
    m.adjRBeyond = rootOrZero(1.0 - (1.0 - double(m.rBeyond) * m.rBeyond) * (n - 1) / double(n - p));

    m.predictors.resize(size_t(p));
    for (int j = 0; j < p; ++j) {
        RegionGlmStat& s = m.predictors[size_t(j)];
        s.value = m.b[size_t(j)];
        // The variance of a beta is mse times its diagonal element of the inverse, found at j * p
        // + j.
        s.se = rootOrZero(m.mse * m.inverse[size_t(j) * p + j]);
        s.t = s.se == 0.0f ? 0.0f : s.value / s.se;
        s.p = tToP(s.t, dE);
    }
    // The value is w'b and its variance w' (X'X)^-1 w times mse. Weights 1 and -1 on predictors 0
    // and 1 give v = i00 - i01 - i10 + i11, so the covariance of the two betas is taken into
    // account. Skipping zero weights only drops terms that add nothing.
    for (const RegionGlmContrast& k : contrasts) {
        RegionGlmStat s;
        double value = 0.0, v = 0.0;
        for (int j = 0; j < p; ++j) {
            const double wj = weightOf(k, j);
            if (wj == 0.0)
                continue;
            value += wj * b[size_t(j)];
            double row = 0.0;
            for (int l = 0; l < p; ++l)
                row += m.inverse[size_t(j) * p + l] * weightOf(k, l);
            v += wj * row;
        }
        s.value = float(value);
        s.se = rootOrZero(v * m.mse);
        s.t = s.se == 0.0f ? 0.0f : s.value / s.se;
        s.p = tToP(s.t, dE);
        m.contrasts.push_back(s);
    }
    // A contribution is the ssr lost when the weighted predictors are removed from the model. Only
    // the sign pattern matters: weights 1 1 0 0 and 2 1 0 0 both refit columns 2 and 3 and get df
    // 4 - 2 = 2.
    for (int k = 0; k < int(contrasts.size()); ++k) {
        bool negative = false, positive = false;
        std::vector<int> zeroCols;
        for (int j = 0; j < p; ++j) {
            const float w = weightOf(contrasts[size_t(k)], j);
            negative = negative || w < 0.0f;
            positive = positive || w > 0.0f;
            if (w == 0.0f)
                zeroCols.push_back(j);
        }
        // Contrasts with a negative weight, or with no positive one, get no entry. The
        // contributions can therefore be fewer than the contrasts, and ct.contrast is needed to
        // find the way back.
        if (negative || !positive)
            continue;
        RegionGlmContribution ct;
        ct.contrast = k;
        double ssrOfRest = 0.0;
        fitColumns(y, X, n, p, zeroCols, ssrOfRest, nullptr, nullptr);
        ct.ss = float(m.ssr - ssrOfRest);
        ct.df = std::max(1, p - int(zeroCols.size()));
        ct.ms = ct.ss / ct.df;
        ct.F = float(ct.ms / (m.sse / dE));
        ct.p = fToP(ct.F, ct.df, dE);
        m.contributions.push_back(ct);
    }
    out = std::move(m);
    return true;
}

// Each lag uses the means and variances of its own two overlapping stretches, not those of the
// whole series. For n = 5 and lag 1 these are points 1 to 4 against points 0 to 3. The result has
// maxLag + 1 entries for a maxLag of 0 or more, with 0 for lags of n and beyond.
std::vector<float> regionAutocorrelation(const float* e, int n, int maxLag)
{
    std::vector<float> r(size_t(std::max(0, maxLag) + 1), 0.0f);
    for (int k = 0; k <= maxLag && k < n; ++k) {
        const int m = n - k;
        double sa = 0.0, sb = 0.0;
        for (int t = 0; t < m; ++t) {
            sa += e[t + k];
            sb += e[t];
        }
        const double ma = sa / m, mb = sb / m;
        double sab = 0.0, saa = 0.0, sbb = 0.0;
        for (int t = 0; t < m; ++t) {
            const double a = e[t + k] - ma, b = e[t] - mb;
            sab += a * b;
            saa += a * a;
            sbb += b * b;
        }
        const double root = std::sqrt(saa * sbb);
        r[size_t(k)] = root > 0.0 ? float(sab / root) : 0.0f;
    }
    return r;
}

bool fitRegionGlm(const float* y, const float* X, int n, int p, int c, const std::vector<RegionGlmContrast>& contrasts,
                  RegionGlmResult& out, QString& error, const QStringList& names)
{
    RegionGlmResult r;
    if (!fitRegionModel(y, X, n, p, c, contrasts, r.ols, error, names))
        return false;
    const int L = regionAutocorrelationMaxLag(n);
    r.acf = regionAutocorrelation(r.ols.e.data(), n, L);
    // Four is the smallest n for which the maximum lag n / 4 reaches 1, so that acf[1] exists to
    // serve as rho.
    if (n >= 4) {
        // The refit has one point fewer than the plain fit, so a design that just passed, such as
        // 10 points with 9 predictors, is refused here.
        if (n - 1 <= p) {
            error = QStringLiteral("ERROR: No residual degrees of freedom are left for the serial-correlation "
                                   "correction (%1 data points, %2 predictors).").arg(n - 1).arg(p);
            return false;
        }
        r.rho = r.acf.size() > 1 ? r.acf[1] : 0.0f;
        std::vector<float> ys(size_t(n - 1)), Xs(size_t(n - 1) * p);
        // Row t combines points t + 1 and t, which costs the first point. X gets the same
        // transformation as y, so the betas keep their scale: with rho 0.3 a constant column of 1
        // becomes 0.7, and its beta still estimates the original level.
        for (int t = 0; t + 1 < n; ++t) {
            ys[size_t(t)] = y[t + 1] - r.rho * y[t];
            for (int j = 0; j < p; ++j)
                Xs[size_t(t) * p + j] = X[size_t(t + 1) * p + j] - r.rho * X[size_t(t) * p + j];
        }
        // If this refit fails the whole call fails, and the plain fit that succeeded is not handed
        // out either.
        if (!fitRegionModel(ys.data(), Xs.data(), n - 1, p, c, contrasts, r.ar, error, names))
            return false;
        r.arFitted = true;
        r.acfCorrected = regionAutocorrelation(r.ar.e.data(), n - 1, L);
    }
    out = std::move(r);
    return true;
}

namespace {

// Takes mean and standard deviation from the marked points, or from all points without a mask, and
// applies them to the whole study. With no marked point the series stays as it is.
void zTransformStudy(float* x, int N, const std::vector<char>* baseline)
{
    double s = 0.0, s2 = 0.0;
    int count = 0;
    for (int t = 0; t < N; ++t) {
        if (baseline && !(*baseline)[size_t(t)])
            continue;
        s += x[t];
        s2 += double(x[t]) * x[t];
        ++count;
    }
    if (count == 0)
        return;
    const double mean = s / count;
    // The sum is divided by count, not count - 1: values 1, 2, 3 give (14 - 12) / 3 and sd 0.816.
    // Rounding can make the difference slightly negative for a flat series, and the root of that
    // would be NaN.
    double sd = std::sqrt(std::max(0.0, (s2 - s * s / count) / count));
    if (sd < 0.01) {
        showWarningMessageBox(QStringLiteral("WARNING: Standard dev of voxel time course < 0.01 !\nChanged to 1.0 to "
                                             "avoid division by (close-to-) zero value."));
        sd = 1.0;
    }
    for (int t = 0; t < N; ++t)
        x[t] = float((x[t] - mean) / sd);
}

}  // namespace

int transformRegionTimeCourses(std::vector<float>& y, const std::vector<int>& studyNrOfTimePoints, const float* X,
                               int p, int nrOfStudies, const RegionTransformOptions& options)
{
    int zMode = options.zTransformation;
    const int n = int(y.size());
    std::vector<char> baseline;
    if (zMode == 2) {
        baseline.assign(size_t(n), 0);
        // The last nrOfStudies columns are left out of the baseline test, as one column per study.
        // With p = 6 and two studies, a time point is baseline when the first four columns all
        // stay within the threshold in absolute value.
        const int cols = std::max(0, p - nrOfStudies);
        for (int t = 0; t < n; ++t) {
            float m = 0.0f;
            for (int j = 0; j < cols; ++j)
                m = std::max(m, std::fabs(X[size_t(t) * p + j]));
            baseline[size_t(t)] = m <= options.baselineThreshold;
        }
        int offset = 0, fewest = 10000;
        for (int N : studyNrOfTimePoints) {
            int count = 0;
            for (int t = offset; t < offset + N && t < n; ++t)
                count += baseline[size_t(t)];
            fewest = std::min(fewest, count);
            offset += N;
        }
        // The study with the fewest baseline points decides for all, so one call never mixes the
        // two kinds of normalization.
        if (fewest < 10) {
            appendLogLine(QStringLiteral("// Not enough baseline points - switching to standard z normalization"));
            zMode = 1;
        }
    }
    int offset = 0;
    for (int N : studyNrOfTimePoints) {
        // Study lengths that add up to more than y holds are cut at its end, and studies starting
        // beyond it are skipped.
        const int len = std::min(N, n - offset);
        if (len <= 0)
            break;
        float* x = y.data() + offset;
        if (zMode == 1) {
            zTransformStudy(x, len, nullptr);
        } else if (zMode == 2) {
            std::vector<char> part(baseline.begin() + offset, baseline.begin() + offset + len);
            zTransformStudy(x, len, &part);
        }
        if (options.psc) {
            double s = 0.0;
            for (int t = 0; t < len; ++t)
                s += x[t];
            const double mean = s / len;
            if (mean > 0.0)
                for (int t = 0; t < len; ++t)
                    x[t] = float((x[t] / mean - 1.0) * 100.0 + 100.0);
        }
        offset += N;
    }
    return zMode;
}

bool regionOneSampleTTest(const std::vector<float>& x, RegionRfxTest& out, QString& error)
{
    const int n = int(x.size());
    if (n < 2) {
        error = QStringLiteral("ERROR - A random-effects test needs at least 2 subjects.");
        return false;
    }
    double s = 0.0, s2 = 0.0;   // in double: values near 10,000 keep a spread of a few units
    for (float v : x) {
        s += v;
        s2 += double(v) * v;
    }
    RegionRfxTest r;
    r.n1 = n;
    r.df = n - 1;
    r.mean1 = float(s / n);
    // Sample variance divided by n, then the root. Values 1, 2, 3 give (14 - 12) / 2 / 3 = 0.333,
    // se 0.577 and t = 2 / 0.577 = 3.46.
    r.se = float(std::sqrt(std::max(0.0, (s2 - s * s / n) / (n - 1) / n)));
    r.t = r.se > 0.000001f ? r.mean1 / r.se : 0.0f;
    r.p = tToP(r.t, r.df);
    out = r;
    return true;
}

bool regionTwoGroupTTest(const std::vector<float>& x, const std::vector<int>& groupOfSubject, RegionRfxTest& out,
                         QString& error)
{
    if (groupOfSubject.size() != x.size()) {
        error = QStringLiteral("ERROR - The subject groups do not fit the subjects of the fit (%1 groups, %2 "
                               "subjects).").arg(groupOfSubject.size()).arg(x.size());
        return false;
    }
    int n[2] = {0, 0};
    double s[2] = {0.0, 0.0}, s2[2] = {0.0, 0.0};
    for (size_t i = 0; i < x.size(); ++i) {
        // Groups are numbered 1 and 2 by the caller; subjects with another number are passed over.
        const int g = groupOfSubject[i] - 1;
        if (g != 0 && g != 1)
            continue;
        ++n[g];
        s[g] += x[i];
        s2[g] += double(x[i]) * x[i];
    }
    // A group of one is accepted as long as the other has at least two, which keeps df at 1 or
    // more.
    if (n[0] < 1 || n[1] < 1 || n[0] + n[1] < 3) {
        error = QStringLiteral("ERROR - A two-group test needs subjects in both groups and at least 3 in all.");
        return false;
    }
    RegionRfxTest r;
    r.n1 = n[0];
    r.n2 = n[1];
    r.df = n[0] + n[1] - 2;
    r.mean1 = float(s[0] / n[0]);
    r.mean2 = float(s[1] / n[1]);
    const double ss1 = s2[0] - s[0] * s[0] / n[0];
    const double ss2 = s2[1] - s[1] * s[1] / n[1];
    // One common spread is assumed for both groups. Groups 1, 3 and 5, 7 have sums of squares 2
    // and 2 with df 2, so pooled and se are both 1.414 and t is (2 - 6) / 1.414 = -2.83.
    const float pooled = float(std::sqrt(std::max(0.0, (ss1 + ss2) / r.df)));
    r.se = pooled * float(std::sqrt(1.0 / n[0] + 1.0 / n[1]));
    r.t = r.se > 0.000001f ? float((s[0] / n[0] - s[1] / n[1]) / r.se) : 0.0f;   // the difference of double means
    r.p = tToP(r.t, r.df);
    out = r;
    return true;
}

bool fitRegionSubjects(const QStringList& subjectPredictorNames,
                       const std::vector<std::vector<RegionSubjectStudy>>& subjects, bool untransformed,
                       std::vector<float>& out, QString& error)
{
    const int S = int(subjects.size());
    const int P = int(subjectPredictorNames.size());
    if (S == 0) {
        error = QStringLiteral("ERROR - The design has no subjects.");
        return false;
    }
    QHash<QString, int> slotOf;
    for (int i = 0; i < P; ++i)
        slotOf[subjectPredictorNames[i]] = i;   // a repeated name keeps its later position
    // Row s holds the P combined betas of subject s, followed by the constant at index P.
    std::vector<float> A(size_t(S) * (P + 1), 0.0f);
    for (int s = 0; s < S; ++s) {
        float* acc = A.data() + size_t(s) * (P + 1);
        std::vector<int> count(static_cast<size_t>(P), 0);
        if (subjects[size_t(s)].empty()) {
            error = QStringLiteral("ERROR - Subject %1 has no study.").arg(s + 1);
            return false;
        }
        for (const RegionSubjectStudy& st : subjects[size_t(s)]) {
            const int N = int(st.y.size());
            const int C0 = st.nrOfPredictors;
            // These size checks come before the loops below, which index designValues by column
            // and time point and predictorNames by column.
            if (N < 2 || C0 < 1 || st.designValues.size() != size_t(C0) * N || st.predictorNames.size() < C0) {
                error = QStringLiteral("ERROR - The design of a study of subject %1 does not fit its time course.")
                            .arg(s + 1);
                return false;
            }
            const int C = C0 + (st.includesConstant ? 0 : 1);
            QStringList names = st.predictorNames.mid(0, C0);
            if (!st.includesConstant)
                names << QStringLiteral("Constant");
            // Columns that are all zero are left out.
            std::vector<int> kept;
            int interest = std::min(st.nrOfPredictorsOfInterest, C0);
            int droppedInterest = 0;
            for (int j = 0; j < C; ++j) {
                // The appended constant, column C0, has no stored values to test and is always
                // kept.
                bool nonZero = j >= C0;
                for (int t = 0; t < N && !nonZero; ++t)
                    nonZero = st.designValues[size_t(j) * N + t] != 0.0f;
                if (nonZero)
                    kept.push_back(j);
                else if (j < interest)
                    ++droppedInterest;
            }
            if (kept.empty() || N <= int(kept.size()) - 1) {
                error = QStringLiteral("ERROR - A study of subject %1 has too few time points for its design.")
                            .arg(s + 1);
                return false;
            }
            const int K = int(kept.size());
            std::vector<float> X(size_t(N) * K);
            // The stored design runs column after column, while fitColumns expects one row per
            // time point, so the kept columns are transposed here.
            for (int t = 0; t < N; ++t)
                for (int a = 0; a < K; ++a) {
                    const int j = kept[size_t(a)];
                    X[size_t(t) * K + a] = j < C0 ? st.designValues[size_t(j) * N + t] : 1.0f;
                }
            std::vector<int> cols(static_cast<size_t>(K));
            for (int a = 0; a < K; ++a)
                cols[size_t(a)] = a;
            std::vector<double> b;
            double ssr = 0.0;
            if (LeastSquaresDesign why; !fitColumns(st.y.data(), X.data(), N, K, cols, ssr, nullptr, &b, &why)) {
                QStringList keptNames;
                for (int j : kept)
                    keptNames << names[j];
                error = QStringLiteral("ERROR - A study of subject %1: %2").arg(s + 1).arg(why.refusal(keptNames));
                return false;
            }
            // The last kept column is read as the constant, so a design that brings its own must
            // have it as its last column.
            const float constant = float(b[size_t(K - 1)]);
            acc[P] += constant;
            // kept is ascending, so the surviving predictors of interest own the first M betas.
            // With four columns, three of interest and column 1 all zero, kept is 0, 2, 3 and M is
            // 2: betas 0 and 1 belong to names 0 and 2.
            const int M = interest - droppedInterest;
            for (int a = 0; a < M && a < K; ++a) {
                const auto it = slotOf.constFind(names[kept[size_t(a)]]);
                if (it == slotOf.constEnd())
                    continue;   // paired by name: a missing name leaves no stale slot
                float v = float(b[size_t(a)]);
                // Each study's beta is scaled by its own constant before averaging, and the mean
                // is scaled back below. Betas 2 and 6 with constants 100 and 200 give 0.02 and
                // 0.03, mean 0.025, times the mean constant 150 = 3.75, where the plain mean would
                // be 4.
                if (untransformed && constant != 0.0f)
                    v /= constant;
                acc[*it] += v;
                // A predictor can be missing from some studies, so each has its own count as the
                // divisor.
                ++count[size_t(*it)];
            }
        }
        const int m = int(subjects[size_t(s)].size());
        float& a = acc[P];
        // The constant has to be averaged before the loop, which multiplies by it through this
        // reference.
        a /= float(m);
        for (int q = 0; q < P; ++q) {
            acc[q] /= float(count[size_t(q)]);
            if (untransformed)
                acc[q] *= a;
        }
    }
    out = std::move(A);
    return true;
}

RegionGlmStore regionFitStore(const RegionGlmResult& result, int P, bool corrected, const QStringList& predictorNames,
                              int nrOfSubjects, int nrOfStudies, const QStringList& subjectIDs,
                              const std::vector<int>& studySubjectIndex)
{
    // A request for the corrected fit falls back to the plain one when no refit was made.
    const RegionGlmModel& m = corrected && result.arFitted ? result.ar : result.ols;
    RegionGlmStore store;
    store.kind = RegionGlmStore::Kind::RegionFit;
    store.roiGLMPredictorNames = predictorNames;
    store.roiGLMNrOfSubjects = nrOfSubjects;
    store.roiGLMNrOfConstantBetas = nrOfStudies;
    store.roiGLMStudySubjectIndex = studySubjectIndex;
    store.roiGLMSubjectIDs = subjectIDs;
    const int count = std::clamp(P, 0, int(m.predictors.size()));
    store.roiGLMResults.reserve(size_t(count) * 4);
    for (int j = 0; j < count; ++j) {
        const RegionGlmStat& s = m.predictors[size_t(j)];
        // Predictor j occupies entries 4 * j to 4 * j + 3, so readers depend on this order of the
        // four values.
        store.roiGLMResults.insert(store.roiGLMResults.end(), {s.value, s.se, s.t, s.p});
    }
    return store;
}
