/*
 * Turns the per-element maps of a fitted GLM into one statistic per element, with the type, name
 * and degrees of freedom that belong to it. computeGlmContrastMap first settles the kind of test,
 * then builds the reduced designs and one InverseSide per shared inverse; a per-element lambda
 * afterwards only reads these. Where each element has its own inverse, a range-local InverseSide
 * is refilled instead. The helpers do the quadratic forms, the conjunction and the one-sample t.
 * glmFdrThreshold works on finished values and needs the map's type and degrees of freedom.
 */
#include "glm/glm_contrast_maps.h"

#include "document/functional_data_type.h"
#include "foundation/numerics/least_squares.h"
#include "foundation/numerics/special_functions.h"
#include "glm/glm_fit.h"
#include "maps/fdr.h"
#include "maps/lag_codec.h"
#include "maps/map_statistics.h"
#include "maps/map_type.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// A reduced design: kept columns and the dropped ones.
struct Reduced {
    // With cols empty, drop stays empty as well: the reduced design is either not in use or keeps
    // no column, and reducedFit then takes the whole model as the extra sum of squares.
    std::vector<int> cols, drop;
};

// The inverse side of one design (one AR level, or one element of a fit
// whose design differs per element): the full inverse, the inverse of each
// reduced design's dropped block of it, and c'Ac of the contrast and of
// every contrast.
struct InverseSide {
    std::vector<double> full;                   // P x P
    // Empty for a reduced design that keeps no columns.
    std::vector<double> dropInverse[3];         // red, nopos, noneg
    double q0 = 0.0;
    std::vector<double> contrastQuad;
};

// Picks the columns to keep: 0 those without weight, 1 those not positive, 2 those not negative.
// Weights 1, -1, 0 give {2}, {1, 2} and {0, 2}.
std::vector<int> columnsWhere(const std::vector<float>& c, int which)
{
    std::vector<int> cols;
    for (int j = 0; j < int(c.size()); ++j) {
        const float w = c[size_t(j)];
        if ((which == 0 && w == 0.0f) || (which == 1 && w <= 0.0f) || (which == 2 && w >= 0.0f))
            cols.push_back(j);
    }
    return cols;
}

// w'Aw for a row-major P x P matrix; times the residual variance it is the squared standard error
// of the contrast. Both arguments must hold P entries per row, which is why shorter contrasts are
// padded before they get here.
double quad(const std::vector<double>& A, int P, const float* w)
{
    double s = 0.0;
    for (int i = 0; i < P; ++i) {
        if (w[i] == 0.0f)
            continue;
        double r = 0.0;
        for (int j = 0; j < P; ++j)
            r += A[size_t(i) * P + j] * w[j];
        s += w[i] * r;
    }
    return s;
}


// Fills everything of `side` but its full inverse; the blocks that could not be inverted.
int fillInverseSide(InverseSide& side, const Reduced* const (&reduced)[3], int P, const float* c,
                    const std::vector<std::vector<float>>& contrasts)
{
    int dropped = 0;
    for (int r = 0; r < 3; ++r) {
        const Reduced& red = *reduced[r];
        // The per-element side is reused from one element to the next, so old blocks have to go
        // first.
        side.dropInverse[r].clear();
        if (red.cols.empty())
            continue;
        const int q = int(red.drop.size());
        // The dropped columns' block is cut out of the full inverse and inverted by itself, which
        // gives the extra sum of squares without fitting the reduced design.
        std::vector<double> block(static_cast<size_t>(q) * q);
        for (int a = 0; a < q; ++a)
            for (int cc = 0; cc < q; ++cc)
                block[size_t(a) * q + cc] = side.full[size_t(red.drop[size_t(a)]) * P + red.drop[size_t(cc)]];
        dropped += invertCrossProducts(block, q, side.dropInverse[r]) ? 0 : 1;
    }
    side.q0 = quad(side.full, P, c);
    side.contrastQuad.resize(contrasts.size());
    for (size_t j = 0; j < contrasts.size(); ++j)
        side.contrastQuad[j] = quad(side.full, P, contrasts[j].data());
    return dropped;
}

// The bound applies to the squared standard error, so a standard error below 0.001 gives 0.
double oneGroupT(const std::vector<double>& v)
{
    return oneSampleT(v, 1e-6);
}

}  // namespace

// Names S1, S1, S2 give first {0, 2} and length {2, 1}. A name is compared with the last one seen
// only, so a subject that returns after another one opens a further range.
void glmSubjectRanges(const std::vector<QString>& subjectOfPredictor, int nrOfSubjects, std::vector<int>& first,
                      std::vector<int>& length)
{
    first.clear();
    length.clear();
    QString previous;
    bool open = false;
    for (int i = 0; i < int(subjectOfPredictor.size()); ++i) {
        const QString& s = subjectOfPredictor[size_t(i)];
        if (s.isEmpty())
            continue;
        if (!open || s != previous) {
            // Stops at the first subject beyond the limit; predictors from there on belong to no
            // range.
            if (int(first.size()) >= nrOfSubjects)
                break;
            first.push_back(i);
            length.push_back(0);
            previous = s;
            open = true;
        }
        ++length.back();
    }
}

GlmContrastMap computeGlmContrastMap(const GlmContrastInput& in, WorkerPool* pool)
{
    GlmContrastMap out;
    const int P = in.P, T = in.T, S = std::max(1, in.S);
    const std::int64_t N = in.N;
    std::vector<float> c = in.contrast;
    c.resize(static_cast<size_t>(P), 0.0f);
    // A conjunction takes its weights from in.contrasts. Zeroing c keeps nPos and nNeg at 0, which
    // rules out the F and two-set cases and also the sign exclusion per element.
    if (in.conjunction)
        std::fill(c.begin(), c.end(), 0.0f);
    int nPos = 0, nNeg = 0;
    for (float w : c) {
        nPos += w > 0.0f ? 1 : 0;
        nNeg += w < 0.0f ? 1 : 0;
    }
    const bool rfx = in.rfx && !in.subjectFirst.empty();
    const bool ess = (!in.conjunction && !rfx && !in.onlyPlusAsContrast && nPos > 0 && nNeg == 0) ||
                     (in.twoSetRC && nPos > 0 && nNeg > 0);
    const bool twoSet = !in.conjunction && !rfx && in.twoSetRC && nPos > 0 && nNeg > 0;
    out.twoSet = twoSet;
    int df1 = T - P, df2 = 0;
    // The numerator counts the weighted columns, the ones red drops: weights 1, 1, 0, 0, 0 with T
    // = 200 give an F with 2 and 195 degrees of freedom.
    if (ess) {
        df1 = nPos + nNeg;
        df2 = T - P;
    }
    const bool ar = in.serialCorrelation;
    const int levels = ar ? kAr1Levels : 1;
    // One time point fewer under AR(1); it enters the p value of the two-set significance bins.
    const double Teff = ar ? T - 1 : T;

    Reduced red, nopos, noneg;
    red.cols = ess ? columnsWhere(c, 0) : std::vector<int>{};
    nopos.cols = twoSet ? columnsWhere(c, 1) : std::vector<int>{};
    noneg.cols = twoSet ? columnsWhere(c, 2) : std::vector<int>{};
    // This order is the index into dropInverse and the `which` of reducedFit; the three have to
    // stay in step.
    const Reduced* const reduced[3] = {&red, &nopos, &noneg};
    for (Reduced* r : {&red, &nopos, &noneg})
        if (!r->cols.empty())
            for (int j = 0; j < P; ++j)
                if (std::find(r->cols.begin(), r->cols.end(), j) == r->cols.end())
                    r->drop.push_back(j);
    std::vector<std::vector<float>> weights = in.contrasts;
    for (std::vector<float>& w : weights)
        w.resize(static_cast<size_t>(P), 0.0f);
    // Each element on its own design takes its own inverse; the others share
    // one per AR level.
    const bool perElement = in.voxelInverse != nullptr && !ar;
    // Left empty when each element brings its own inverse, so the lambda must not index it in that
    // case.
    std::vector<InverseSide> sides(static_cast<size_t>(perElement ? 0 : levels));
    if (ar) {
        Ar1Tables a = createAR1CorrectedMatrices(in.X.data(), T, P, c.data(), false, false, false, false);
        // Stored by AR level, the same index that ar1Level returns for an element.
        for (int k = 0; k < levels; ++k)
            sides[size_t(k)].full = std::move(a.full[size_t(k)]);
        out.dropped += a.dropped;
    } else if (!perElement) {
        sides[0].full.assign(static_cast<size_t>(P) * P, 0.0);
        // Copies no more than both sides hold. An empty xtxInverse leaves zeros, for which tOf
        // returns 0.
        for (size_t i = 0; i < sides[0].full.size() && i < in.xtxInverse.size(); ++i)
            sides[0].full[i] = in.xtxInverse[i];
    }
    for (InverseSide& side : sides)
        out.dropped += fillInverseSide(side, reduced, P, c.data(), weights);
    // Atomic because ranges on different workers add to it; it joins out.dropped after they have
    // run.
    std::atomic<int> elementDropped{0};

    // Study of each predictor of interest, from the rows where the study's
    // constant is 1 (-1: the predictor spans several studies).
    std::vector<int> study(static_cast<size_t>(P), -1);
    if (in.psc && S > 1) {
        for (int i = 0; i < P - S; ++i) {
            // -2 means no row seen yet, -1 mixed or without a constant. A predictor used in rows
            // of study 0 and then of study 1 goes from -2 to 0 to -1, which ends the search; one
            // that is zero throughout stays at -2 and is stored as -1.
            int found = -2;
            for (int t = 0; t < T && found != -1; ++t) {
                if (in.X[size_t(t) * P + i] == 0.0f)
                    continue;
                int s = -1;
                for (int k = 0; k < S; ++k)
                    if (in.X[size_t(t) * P + (P - S + k)] != 0.0f)
                        s = k;
                found = found == -2 ? s : (found == s ? s : -1);
            }
            study[size_t(i)] = found < 0 ? -1 : found;
        }
    }

    const float lagScale = in.target == FunctionalDataType::MTC ? float(kSurfaceLagScale) : 1.0f;
    try {
        out.values.assign(static_cast<size_t>(N), 0.0f);
    } catch (const std::bad_alloc&) {
        // A failed allocation shows as empty values, with type and name still at their defaults.
        out.values.clear();
        return out;
    }
    const float* maps = in.maps;
    // Map 0 is the multiple correlation, map 1 the total sum of squares, and the P estimates start
    // at map 2. The AR coefficient is in map 2P + 3, which is map 11 for P = 4.
    const auto slot = [&](int k, std::int64_t e) { return maps[size_t(k) * size_t(N) + size_t(e)]; };

    const auto element = [&](std::int64_t e, std::vector<double>& b, InverseSide& own) -> float {
        const double R = slot(0, e);
        // Written as a negation so that NaN is turned away too. Elements that were not fitted have
        // maps of 0 and end here.
        if (!(R > 0.0))
            return 0.0f;
        const double SStot = slot(1, e);
        for (int j = 0; j < P; ++j)
            b[size_t(j)] = slot(2 + j, e);
        const int k = ar ? ar1Level(slot(2 * P + 3, e)) : 0;
        // When just one sign is shown, a single weighted predictor with an estimate of the other
        // sign blanks the element. Predictors with weight 0 have no say.
        bool excluded = false;
        for (int j = 0; j < P; ++j) {
            if (c[size_t(j)] == 0.0f)
                continue;
            if (in.showPositive && !in.showNegative && b[size_t(j)] < 0)
                excluded = true;
            if (!in.showPositive && in.showNegative && b[size_t(j)] > 0)
                excluded = true;
        }
        if (!(R > 0.0) || excluded)
            return 0.0f;
        // Inverting per element is costly, so it is skipped for results that need the estimates
        // alone. `own` can then hold an earlier element's matrices: a new branch that reads `side`
        // has to be added to this condition.
        const bool usesInverse = ess || (!rfx && (in.conjunction || (!in.psc && !in.betaMap)));
        if (perElement && usesInverse) {
            const float* A = in.voxelInverse + size_t(e) * size_t(P) * size_t(P);
            own.full.assign(A, A + size_t(P) * P);
            elementDropped += fillInverseSide(own, reduced, P, c.data(), weights);
        }
        const InverseSide& side = perElement ? own : sides[size_t(k)];
        // R squared is the explained share: SStot = 200 and R = 0.6 give 72 for the model and 128
        // for the residuals, and with T - P = 64 a variance of 2.
        const double SSmod = SStot * R * R, SSres = SStot * (1.0 - R * R);
        const double sigma2 = SSres / (T - P);
        // The extra sum of squares of the dropped columns D, b_D' (A_DD)^-1 b_D,
        // from the full fit's estimates (the stored cross products are too
        // coarse in float for the difference of two model sums).
        const auto reducedFit = [&](int which, double& r, double& F) {
            // Both stay 0 when rounding makes the extra sum negative or nothing is left to divide
            // by. ESS = 30 and SSres = 70 give r = 0.55, and with 2 and 100 degrees of freedom F =
            // 15 / 0.7 = 21.4.
            r = F = 0.0;
            const Reduced& red = *reduced[which];
            const int q = int(red.drop.size());
            double ESS = SSmod;
            if (!red.cols.empty()) {
                const std::vector<double>& W = side.dropInverse[which];
                ESS = 0.0;
                for (int a = 0; a < q; ++a) {
                    double row = 0.0;
                    for (int cc = 0; cc < q; ++cc)
                        row += W[size_t(a) * q + cc] * b[size_t(red.drop[size_t(cc)])];
                    ESS += b[size_t(red.drop[size_t(a)])] * row;
                }
            }
            const double SSresK = SSres + ESS;
            if (ESS < 0 || SSresK <= 0)
                return;
            r = std::sqrt(ESS / SSresK);
            F = (ESS / df1) / (SSres / df2);
        };
        // q has to be the quadratic form of the same weights w. A standard error under 1e-6 gives
        // 0 rather than a huge t.
        const auto tOf = [&](const float* w, double q) {
            double cb = 0.0;
            for (int j = 0; j < P; ++j)
                cb += w[j] * b[size_t(j)];
            const double se = std::sqrt(sigma2 * q);
            return se >= 1e-6 ? cb / se : 0.0;
        };
        if (ess) {
            double r, F;
            reducedFit(0, r, F);
            if (!twoSet)
                return float(F);
            int bin;
            if (!in.twoSetShowSignificance) {
                double rpos, rneg, unused;
                reducedFit(1, rpos, unused);
                reducedFit(2, rneg, unused);
                // Runs from -10 (all from the negative set) to 10 (all from the positive set).
                // Correlations 0.75 and 0.25 give 5 and so bin 15; a value of 10 would give bin
                // 20, hence the clamp.
                const double rc = rpos + rneg == 0.0 ? 0.0 : 10.0 * (rpos - rneg) / (rpos + rneg);
                bin = std::clamp(int(rc + 9.5 + 0.5), 0, 19);
                // Bins near the middle are blanked: bin 15 lies at 5.5 / 9.5 = 0.58, so a fraction
                // of 0.6 removes it. Bin 0 is also a real result, so r must be cleared with it to
                // make the value 0.
                if (std::fabs((bin - 9.5) / 9.5) < in.extremeFraction) {
                    r = 0.0;
                    bin = 0;
                }
            } else {
                double cb = 0.0;
                for (int j = 0; j < P; ++j)
                    cb += c[size_t(j)] * b[size_t(j)];
                const double t = cb / std::sqrt(sigma2 * side.q0);
                const double p = nr::t_to_p(t, std::uint32_t(std::max(0.0, Teff - P)));
                // Three bins are used here: 19 or 0 for a significant contrast by its sign, 9 for
                // the rest.
                bin = p < in.twoSetPThreshold ? (t >= 0 ? 19 : 0) : 9;
            }
            // The bin is the whole part and the correlation the fraction: bin 14 with r = 0.62 is
            // stored as 14.62 at scale 1. Mesh maps space the bins by their own scale.
            return float(bin * lagScale + r);
        }
        if (rfx) {
            const int n = int(in.subjectFirst.size());
            // One contrast value per subject, summed over that subject's predictors: weights 1, -1
            // on estimates 3, 1 give 2. Weights missing at the end count as 0, so the unpadded
            // in.contrasts can be passed in.
            const auto subjectValues = [&](const std::vector<float>& w) {
                std::vector<double> v(static_cast<size_t>(n), 0.0);
                for (int sub = 0; sub < n; ++sub)
                    for (int i = in.subjectFirst[size_t(sub)];
                         i < in.subjectFirst[size_t(sub)] + in.subjectLength[size_t(sub)] && i < P; ++i)
                        v[size_t(sub)] += (i < int(w.size()) ? w[size_t(i)] : 0.0f) * b[size_t(i)];
                return v;
            };
            if (!in.conjunction && !in.rfxTwoGroups)
                return float(oneGroupT(subjectValues(c)));
            if (!in.conjunction) {
                const std::vector<double> v = subjectValues(c);
                std::vector<double> g1, g2;
                for (int sub = 0; sub < n; ++sub) {
                    // A subject without a group entry gets 0; any number but 1 or 2 is put into g2
                    // and taken out again, so it counts in neither group.
                    const int g = sub < int(in.subjectGroup.size()) ? in.subjectGroup[size_t(sub)] : 0;
                    (g == 1 ? g1 : g2).push_back(v[size_t(sub)]);
                    if (g != 1 && g != 2)
                        g2.pop_back();
                }
                const auto stats = [](const std::vector<double>& g, double& mean, double& var) {
                    double s1 = 0, q1 = 0;
                    for (double x : g)
                        s1 += x, q1 += x * x;
                    const double cnt = double(g.size());
                    mean = cnt > 0 ? s1 / cnt : 0.0;
                    var = cnt > 1 ? (q1 - s1 * s1 / cnt) / (cnt - 1) : 0.0;
                };
                double mA, vA, mB, vB;
                stats(g1, mA, vA);
                stats(g2, mB, vB);
                const double cA = double(g1.size()), cB = double(g2.size());
                // Keeps the pooled variance's divisor above 0 and asks for a subject in each
                // group; a group of one adds no variance of its own.
                if (cA + cB <= 2 || cA < 1 || cB < 1)
                    return 0.0f;
                // Pooled two-sample t: values {3, 5} against {1, 3} have means 4 and 2 and
                // variances of 2, so the standard error is 1.41 and t is 1.41.
                const double sp = std::sqrt(((cA - 1) * vA + (cB - 1) * vB) / (cA + cB - 2));
                const double se = sp * std::sqrt(1.0 / cA + 1.0 / cB);
                return se >= 1e-6 ? float((mA - mB) / se) : 0.0f;
            }
            std::vector<std::vector<double>> perContrast;
            for (const std::vector<float>& w : in.contrasts)
                perContrast.push_back(subjectValues(w));
            // The order of the two steps differs: here a t over subjects for each contrast and
            // then their conjunction, below a conjunction within each subject and then one t.
            if (!in.rfxOfConjunction) {
                std::vector<double> t;
                for (const auto& v : perContrast)
                    t.push_back(oneGroupT(v));
                return float(conjunctionOf(t));
            }
            std::vector<double> v(static_cast<size_t>(n));
            for (int sub = 0; sub < n; ++sub) {
                std::vector<double> x;
                for (const auto& pc : perContrast)
                    x.push_back(pc[size_t(sub)]);
                v[size_t(sub)] = conjunctionOf(x);
            }
            return float(oneGroupT(v));
        }
        // Fixed effects: each t needs the quadratic form stored under the same index as its
        // weights.
        if (in.conjunction) {
            std::vector<double> t;
            for (size_t j = 0; j < weights.size(); ++j)
                t.push_back(tOf(weights[j].data(), side.contrastQuad[j]));
            return float(conjunctionOf(t));
        }
        if (in.psc) {
            // The last column is the baseline: a contrast value of 2 on a constant of 100 gives 2
            // percent. A constant below 1e-6, negative ones included, gives 0.
            if (S == 1) {
                double cb = 0.0;
                for (int j = 0; j < P; ++j)
                    cb += c[size_t(j)] * b[size_t(j)];
                return b[size_t(P - 1)] >= 1e-6 ? float(100.0 * cb / b[size_t(P - 1)]) : 0.0f;
            }
            double meanConstant = 0.0;
            for (int st = 0; st < S; ++st)
                meanConstant += b[size_t(P - S + st)];
            meanConstant /= S;
            // Predictors of a single study are measured against that study's constant and averaged
            // over S; those spanning studies use the mean constant and count in full. With S = 2,
            // estimates 2 and 3 on constants of 100 give 100 * 0.05 / 2 = 2.5 percent.
            double shared = 0.0, perStudy = 0.0;
            for (int i = 0; i < P - S; ++i) {
                const double cb = c[size_t(i)] * b[size_t(i)];
                if (cb == 0.0)
                    continue;
                const int st = study[size_t(i)];
                const double base = st < 0 ? meanConstant : b[size_t(P - S + st)];
                if (std::fabs(base) < 1e-6)
                    continue;
                (st < 0 ? shared : perStudy) += cb / base;
            }
            return float(100.0 * (shared + perStudy / S));
        }
        if (in.betaMap) {
            double cb = 0.0;
            for (int j = 0; j < P; ++j)
                cb += c[size_t(j)] * b[size_t(j)];
            return float(cb);
        }
        return float(tOf(c.data(), side.q0));
    };
    const auto range = [&](int first, int end) {
        // Each range has its own scratch, so the lambda can overwrite b and own without locking.
        std::vector<double> b(static_cast<size_t>(P));
        InverseSide own;
        for (int e = first; e < end; ++e)
            out.values[size_t(e)] = element(e, b, own);
    };
    // Small maps, and calls without a pool, run on the calling thread.
    if (pool && N > 4096)
        pool->run(int(N), range);
    else
        range(0, int(N));
    out.dropped += elementDropped.load();

    if (rfx) {
        const int n = int(in.subjectFirst.size());
        // The old random-effects t counts subjects, not time points: 12 subjects give 11, or 10
        // when two groups are compared. df2 = 0 keeps the map from being typed as F below.
        df1 = in.rfxTwoGroups && !in.conjunction ? n - 2 : n - 1;
        df2 = 0;
    } else if (in.psc) {
        df1 = df2 = 0;
    }
    out.df1 = df1;
    out.df2 = df2;
    // The order of the cases matters: a two-set map also has df2 > 0 and would be typed as F if
    // that test came earlier.
    if (in.psc) {
        out.type = kMapTypePercent, out.name = QStringLiteral("<GLM-%>");
    } else if (in.target == FunctionalDataType::VTC && in.betaMap) {
        out.type = kMapTypeBeta, out.name = QStringLiteral("<GLM-b>");
    } else if (twoSet) {
        out.type = kMapTypeCrossCorrelation, out.name = QStringLiteral("<GLM-RC>");
    } else if (in.target == FunctionalDataType::MTC && in.betaMap) {
        out.type = kMapTypeBeta, out.name = QStringLiteral("<GLM-b>");
    } else if (df2 > 0) {
        out.type = kMapTypeF, out.name = QStringLiteral("<GLM-F>");
    } else {
        out.type = kMapTypeT, out.name = QStringLiteral("<GLM-t>");
    }
    return out;
}

bool glmFdrThreshold(const float* values, std::int64_t n, int type, int df1, int df2, float q, bool independent,
                     bool sliceFold, float& threshold, int& V, FdrTable* sortedP)
{
    FdrTable t = fdrTableOfValues(values, n, type, df1, df2, sliceFold, 1);
    // With no p value V is 0 and the function returns before it sets threshold or sortedP.
    V = int(t.size());
    if (t.empty())
        return false;
    const long i = fdrStepUpIndex(t, fdrLevel(q), fdrConstant(t.size(), independent));
    const bool survives = i >= 0;
    // A negative index means that nothing passes; the first entry then serves as the start from
    // which the threshold is raised above every value.
    threshold = fdrThresholdAt(t, std::max(0L, i), type, df1, df2);
    if (!survives)
        threshold = aboveEveryStatistic(threshold);
    // Moved out last, because the threshold lookup still reads the table.
    if (sortedP)
        *sortedP = std::move(t);
    return survives;
}

// {4, 2.5, 3} gives 2.5 and {-4, -2.5} gives -2.5, while {3, -1} gives 0. Zero counts as a sign of
// its own, so one zero among the values makes the result 0.
double conjunctionOf(const std::vector<double>& t)
{
    const auto signOf = [](double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    if (t.empty())
        return 0.0;
    double run = t[0];
    for (size_t j = 1; j < t.size(); ++j) {
        if (signOf(t[j]) != signOf(run))
            return 0.0;
        if (std::fabs(t[j]) < std::fabs(run))
            run = t[j];
    }
    return run;
}

double oneSampleT(const std::vector<double>& v, double bound)
{
    const double n = double(v.size());
    if (n < 2)
        return 0.0;
    double s = 0.0, q = 0.0;
    for (double x : v) {
        s += x;
        q += x * x;
    }
    const double se2 = (q - s * s / n) / (n - 1) / n;
    return se2 >= bound ? (s / n) / std::sqrt(se2) : 0.0;
}
