/*
 * Turns tables of per-subject values into the statistic maps of an ANCOVA design: mean squares
 * with cell or group means, betas, correlations or a t value. prepareAncovaModel comes first; it
 * checks the design and works out what does not depend on a voxel, such as cell projections and
 * inverses. An AncovaScratch is then sized from that model, and compute takes one voxel while
 * computeRow takes a row, nMaps floats per voxel. Both leave the model unchanged but write to the
 * scratch, so concurrent callers need one each. The regression exists as a scalar and a lane
 * version that must stay in step.
 */
#include "ancova/ancova_kernels.h"

#include "ancova/ancova_design.h"
#include "foundation/numerics/least_squares.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

int bitsOf(int m) { return std::popcount(unsigned(m)); }

// Sum over the subsets u of m of (-1)^(|m| - |u|) f(u).
template <typename F>
double alternating(int m, F f)
{
    // Walks the submasks of m downwards, since (u - 1) & m is the next smaller one. For m = 3 that
    // is u = 3, 2, 1, 0 and the result f(3) - f(2) - f(1) + f(0). The test for 0 comes after the
    // sum because the empty subset counts too, and one step further would wrap back to m.
    double sum = 0.0;
    for (int u = m;; u = (u - 1) & m) {
        sum += ((bitsOf(m) - bitsOf(u)) % 2 ? -1.0 : 1.0) * f(u);
        if (u == 0)
            break;
    }
    return sum;
}

// b = Minv d (cols x cols times cols) into b.
void solveSmall(const std::vector<double>& Minv, int cols, const double* d, double* b)
{
    // Minv is stored row by row. b must not overlap d, since d is read in full for every row while
    // b is being filled.
    for (int i = 0; i < cols; ++i) {
        double sum = 0.0;
        for (int j = 0; j < cols; ++j)
            sum += Minv[size_t(i) * cols + j] * d[j];
        b[i] = sum;
    }
}

// Sum of squares about the mean of a model's fitted values from the model's
// cross products with the centred values, d = M'(y - mean), and the sum of
// the centred values: with the intercept among the model's columns it is
// b'd - (sum)^2 / n for b = (M'M)^+ d. `b` is scratch of cols values.
double modelSS(const std::vector<double>& Minv, int cols, const double* d, double centredSum, int n, double* b)
{
    solveSmall(Minv, cols, d, b);
    double s = 0.0;
    for (int i = 0; i < cols; ++i)
        s += b[i] * d[i];
    // centredSum would be 0 without rounding, so its term takes out what rounding left in the
    // intercept. The clamp keeps a tiny negative difference out of the mean squares.
    return std::max(0.0, s - centredSum * centredSum / n);
}

// The larger of two values as std::max(0.0, x) gives it (0 for NaN).
inline double atLeastZero(double x)
{
    return 0.0 < x ? x : 0.0;
}

// Width of the lane buffers. Lane v of quantity i sits at i * kLanes + v, so the voxels of one
// quantity are neighbours and the inner loops can be vectorised. The lane routines take at most
// this many voxels in a call.
constexpr int kLanes = kAncovaRowVoxels;

// to += a * from over the voxels of a row.
void addScaledLanes(double a, const double* from, double* to)
{
    #pragma GCC ivdep
    for (int v = 0; v < kLanes; ++v)
        to[v] += a * from[v];
}

// b = Minv d for every voxel of a row: cols x kLanes values each.
void solveLanes(const std::vector<double>& Minv, int cols, const double* d, double* b)
{
    // Adds the products in the column order of solveSmall, starting from 0, so a lane reaches the
    // same sum as the scalar version. Another order could change the last bits.
    for (int i = 0; i < cols; ++i) {
        double* bi = b + size_t(i) * kLanes;
        std::fill(bi, bi + kLanes, 0.0);
        for (int j = 0; j < cols; ++j)
            addScaledLanes(Minv[size_t(i) * cols + j], d + size_t(j) * kLanes, bi);
    }
}

// modelSS for every voxel of a row, into ss (kLanes values).
void modelSSLanes(const std::vector<double>& Minv, int cols, const double* d, const double* centredSum, int n,
                  double* b, double* ss)
{
    solveLanes(Minv, cols, d, b);
    std::fill(ss, ss + kLanes, 0.0);
    for (int i = 0; i < cols; ++i) {
        const double* bi = b + size_t(i) * kLanes;
        const double* di = d + size_t(i) * kLanes;
        #pragma GCC ivdep
        for (int v = 0; v < kLanes; ++v)
            ss[v] += bi[v] * di[v];
    }
    #pragma GCC ivdep
    for (int v = 0; v < kLanes; ++v)
        ss[v] = atLeastZero(ss[v] - centredSum[v] * centredSum[v] / n);
}

// Design 11 over a row of voxels side by side: each voxel takes the steps of
// AncovaModel::compute in the same order, so its values are the same to the bit.
void regressionRow(const AncovaModel& m, const float* const* tables, int count, float* out, AncovaScratch& sc)
{
    const int n = m.n, p = m.p, q = m.q, C = m.C, G = m.G, V = m.V, a = m.assign[0];
    const size_t L = kLanes;
    double* y = sc.lanes.data();   // n x L, then 7 x L, p x L, q x L, (C + 1) x L and q x L (AncovaScratch)
    double* mean = y + size_t(n) * L;
    double* ssTotal = mean + L;
    double* centredSum = ssTotal + L;
    double* d = centredSum + L;
    double* ss = d + L;            // 3 x L: full, reduced, slopes
    double* xty = ss + 3 * L;      // p x L
    double* hty = xty + size_t(p) * L;   // q x L
    double* rty = hty + size_t(q) * L;   // (C + 1) x L
    double* b = rty + size_t(C + 1) * L; // q x L
    #pragma GCC ivdep
    // Null tables and lanes past count become zeros, so the loops below can run over the full
    // width without a test. Their results are not copied out or are overwritten with 0 at the end.
    for (int v = 0; v < kLanes; ++v) {
        const float* t = v < count ? tables[v] : nullptr;
        for (int s = 0; s < n; ++s)
            y[size_t(s) * L + v] = t ? double(t[size_t(s) * V + size_t(a)]) : 0.0;
    }
    std::fill(mean, mean + L, 0.0);
    for (int s = 0; s < n; ++s)
        #pragma GCC ivdep
        for (size_t v = 0; v < L; ++v)
            mean[v] += y[size_t(s) * L + v];
    #pragma GCC ivdep
    for (size_t v = 0; v < L; ++v)
        mean[v] /= n;
    std::fill(ssTotal, ssTotal + L, 0.0);
    for (int s = 0; s < n; ++s)
        #pragma GCC ivdep
        for (size_t v = 0; v < L; ++v)
            ssTotal[v] += (y[size_t(s) * L + v] - mean[v]) * (y[size_t(s) * L + v] - mean[v]);
    // hty follows xty directly, so this one fill clears both; moving either buffer would break
    // that.
    std::fill(xty, xty + size_t(p + q) * L, 0.0);
    std::fill(centredSum, centredSum + L, 0.0);
    // The raw values go into xty for the betas, the centred ones into hty for the sums of squares,
    // where a large baseline would cost precision.
    for (int r = 0; r < n; ++r) {
        const double* yr = y + size_t(r) * L;
        const double* xr = &m.X[size_t(r) * p];
        for (int c = 0; c < p; ++c)
            addScaledLanes(xr[c], yr, xty + size_t(c) * L);
        #pragma GCC ivdep
        for (size_t v = 0; v < L; ++v) {
            d[v] = yr[v] - mean[v];
            centredSum[v] += d[v];
        }
        const double* hr = &m.H[size_t(r) * q];
        for (int c = 0; c < q; ++c)
            addScaledLanes(hr[c], d, hty + size_t(c) * L);
    }
    const size_t nMaps = size_t(m.nMaps);
    // The betas have to be copied out before the modelSSLanes calls, which use b as scratch. They
    // take maps 2 to p + 1, between the first two mean squares and the last two.
    solveLanes(m.XtXinv, p, xty, b);
    for (int v = 0; v < count; ++v)
        for (int i = 0; i < p; ++i)
            out[size_t(v) * nMaps + size_t(2 + i)] = float(b[size_t(i) * L + size_t(v)]);
    // H begins with X's columns, so hty already holds the products of the reduced model: entry 0
    // for the intercept and entries G to G + C - 1 for the covariates. With G = 3 and C = 2, rty
    // takes entries 0, 3 and 4 of hty.
    std::copy(hty, hty + L, rty);
    for (int k = 0; k < C; ++k)
        std::copy(hty + size_t(G + k) * L, hty + size_t(G + k + 1) * L, rty + size_t(1 + k) * L);
    // The full model reads just the first p entries of hty, the slopes model all q of them. Both
    // get the right products because H keeps X's columns in front.
    modelSSLanes(m.XtXinv, p, hty, centredSum, n, b, ss);
    modelSSLanes(m.RtRinv, C + 1, rty, centredSum, n, b, ss + L);
    modelSSLanes(m.HtHinv, q, hty, centredSum, n, b, ss + 2 * L);
    for (int v = 0; v < count; ++v) {
        float* o = out + size_t(v) * nMaps;
        if (!tables[v]) {
            std::fill(o, o + nMaps, 0.0f);
            continue;
        }
        // The differences compare nested models: what the groups add to the covariates, what the
        // full model leaves over, what separate slopes per group add, and what is left after
        // those.
        const double ssX = ss[size_t(v)], ssR = ss[L + size_t(v)], ssH = ss[2 * L + size_t(v)];
        o[0] = float(atLeastZero(ssX - ssR) / m.dfG);
        o[1] = float(atLeastZero(ssTotal[size_t(v)] - ssX) / m.dfE);
        o[p + 2] = float(atLeastZero(ssH - ssX) / m.dfI);
        o[p + 3] = float(atLeastZero(ssTotal[size_t(v)] - ssH) / m.dfEI);
    }
}

// The repeated-measures and mixed designs (codes 1, 2, 5, 3, 9) over up to
// kLanes voxels side by side, voxel v in lane v of each quantity: the bracket
// terms of every subset of the within factors (with the subjects, with the
// groups), then each voxel's mean squares and cell means from them. A voxel
// alone (AncovaModel::compute) takes the same steps in one lane, so its
// values are the same to the bit. A null table is a skipped voxel: 0 in
// every map.
void withinRow(const AncovaModel& m, const float* const* tables, int count, float* out, AncovaScratch& sc)
{
    const int n = m.n, K = m.cells, V = m.V, G = m.G;
    const size_t L = kLanes, nMaps = size_t(m.nMaps);
    // Number of within factors by design code. Bit f of a mask stands for factor f, so two factors
    // give full = 3 and the masks 0 to 3.
    const int W = m.code == 1 || m.code == 3 ? 1 : (m.code == 5 ? 3 : 2);
    const int full = (1 << W) - 1;
    const bool grouped = m.code == 3 || m.code == 9;
    // Rooms (AncovaScratch): x n x K, totals K, sub K, group totals G x K, then
    // shift, bs, b, bg, sum and the bracket terms 3 x 8, all of L lanes.
    double* x = sc.lanes.data();
    double* totals = x + size_t(n) * K * L;
    double* sub = totals + size_t(K) * L;
    double* groupTotals = sub + size_t(K) * L;
    double* shift = groupTotals + size_t(std::max(1, G)) * K * L;
    double* bs = shift + L;
    double* b = bs + L;
    double* bg = b + L;
    double* sum = bg + L;
    double* br = sum + L;   // [mask * L + v]
    double* brS = br + 8 * L;
    double* brG = brS + 8 * L;
    // A skipped voxel's lane takes zeros, and its maps are 0 at the end.
    const float** t = sc.tables.data();
    // zeros is as long as a real table, n x V floats, so a skipped lane can be read like the
    // others.
    for (int v = 0; v < count; ++v)
        t[v] = tables[v] ? tables[v] : sc.zeros.data();
    // Values shifted by the first one: the sums of squares do not change
    // and large baselines cost no precision.
    const size_t a0 = size_t(m.assign[0]);
    for (int v = 0; v < count; ++v)
        shift[v] = double(t[v][a0]);
    for (int s = 0; s < n; ++s)
        for (int c = 0; c < K; ++c) {
            double* xc = x + (size_t(s) * K + c) * L;
            const size_t at = size_t(s) * V + size_t(m.assign[size_t(c)]);
            for (int v = 0; v < count; ++v)
                xc[v] = double(t[v][at]) - shift[v];
        }
    // Full mask last: its totals stay for the cell means.
    for (int mask = 0; mask <= full; ++mask) {
        // Km is the number of cells left when the factors outside the mask are summed away, and
        // rest is how many cells go into one of them. Levels 2 and 3 with mask 1 give Km = 2 and
        // rest = 6 / 2 = 3.
        const int Km = m.maskCells[mask];
        const double rest = double(K / Km);
        const int* proj = &m.projection[size_t(mask) * K];
        std::fill(totals, totals + size_t(Km) * L, 0.0);
        if (grouped)
            std::fill(groupTotals, groupTotals + size_t(G) * Km * L, 0.0);
        std::fill(bs, bs + L, 0.0);
        // sub collects one subject's sums over the kept cells. They must be complete before they
        // are squared, hence the second loop over i after the one over c.
        for (int s = 0; s < n; ++s) {
            std::fill(sub, sub + size_t(Km) * L, 0.0);
            for (int c = 0; c < K; ++c) {
                double* si = sub + size_t(proj[c]) * L;
                const double* xc = x + (size_t(s) * K + c) * L;
                #pragma GCC ivdep
                for (int v = 0; v < count; ++v)
                    si[v] += xc[v];
            }
            double* gt = grouped ? groupTotals + size_t(m.group[size_t(s)]) * Km * L : nullptr;
            for (int i = 0; i < Km; ++i) {
                const double* si = sub + size_t(i) * L;
                double* ti = totals + size_t(i) * L;
                #pragma GCC ivdep
                for (int v = 0; v < count; ++v) {
                    ti[v] += si[v];
                    bs[v] += si[v] * si[v];
                }
                if (gt) {
                    double* gi = gt + size_t(i) * L;
                    #pragma GCC ivdep
                    for (int v = 0; v < count; ++v)
                        gi[v] += si[v];
                }
            }
        }
        std::fill(b, b + L, 0.0);
        for (int i = 0; i < Km; ++i) {
            const double* ti = totals + size_t(i) * L;
            #pragma GCC ivdep
            for (int v = 0; v < count; ++v)
                b[v] += ti[v] * ti[v];
        }
        #pragma GCC ivdep
        for (int v = 0; v < count; ++v) {
            // A subject's sum covers rest values and a total over the subjects covers n * rest, so
            // dividing the squares by these counts brings both terms to the scale of single values
            // and lets them be subtracted.
            brS[size_t(mask) * L + v] = bs[v] / rest;
            br[size_t(mask) * L + v] = b[v] / (n * rest);
        }
        if (grouped) {
            std::fill(bg, bg + L, 0.0);
            for (int g = 0; g < G; ++g) {
                std::fill(sum, sum + L, 0.0);
                for (int i = 0; i < Km; ++i) {
                    const double* gi = groupTotals + (size_t(g) * Km + i) * L;
                    #pragma GCC ivdep
                    for (int v = 0; v < count; ++v)
                        sum[v] += gi[v] * gi[v];
                }
                // Groups may differ in size, so the squares of a group are divided by its own
                // count before they are added up. prepareAncovaModel refuses empty groups, which
                // would make this divisor 0.
                const double size = m.groupSize[size_t(g)];
                #pragma GCC ivdep
                for (int v = 0; v < count; ++v)
                    bg[v] += sum[v] / size;
            }
            #pragma GCC ivdep
            for (int v = 0; v < count; ++v)
                brG[size_t(mask) * L + v] = bg[v] / rest;
        }
    }
    const auto df = [&](int mask) {
        // Product of levels - 1 over the factors in the mask, and 1 for the empty mask. Levels 3
        // and 4 with mask 3 give 2 * 3 = 6.
        double d = 1.0;
        for (int f = 0; f < 3; ++f)
            if (mask & (1 << f))
                d *= m.levels[f] - 1;
        return d;
    };
    for (int v = 0; v < count; ++v) {
        float* o = out + size_t(v) * nMaps;
        if (!tables[v]) {
            std::fill(o, o + nMaps, 0.0f);
            continue;
        }
        const auto at = [v](const double* terms, int u) { return terms[size_t(u) * kLanes + size_t(v)]; };
        // Mean square of effect e from the alternating sum of its bracket terms. One factor with 3
        // levels and e = 1 gives (br[1] - br[0]) / 2.
        const auto effect = [&](int e) { return alternating(e, [&](int u) { return at(br, u); }) / df(e); };
        // Interaction of effect e with the subjects, the error term of an ungrouped design. The
        // model needs at least 2 subjects there, so n - 1 is not 0.
        const auto errorRM = [&](int e) {
            return alternating(e, [&](int u) { return at(brS, u) - at(br, u); }) / (df(e) * (n - 1));
        };
        // For e = 0 this is the main effect of the groups, brG[0] - br[0] over G - 1; for other
        // masks it is the interaction of the groups with e.
        const auto groupBy = [&](int e) {
            return alternating(e, [&](int u) { return at(brG, u) - at(br, u); }) / ((G - 1) * df(e));
        };
        // Variation of the subjects within their groups. e = 0 gives the error of the group
        // effect, another mask the error shared by e and its interaction with the groups.
        const auto errorSG = [&](int e) {
            return alternating(e, [&](int u) { return at(brS, u) - at(brG, u); }) / ((n - G) * df(e));
        };
        if (!grouped) {
            // Effects as masks in map order: main effects, then pairs, then the triple. With three
            // factors mask 4 comes before mask 3, so counting from 1 to 7 would swap two maps.
            static const int order1[] = {1};
            static const int order2[] = {1, 2, 3};
            static const int order5[] = {1, 2, 4, 3, 5, 6, 7};
            const int* order = m.code == 1 ? order1 : (m.code == 2 ? order2 : order5);
            const int effects = m.code == 1 ? 1 : (m.code == 2 ? 3 : 7);
            // The effects come first, then their errors in the same order. Two factors give three
            // effects, three errors and K cell means, 6 + K maps in all.
            for (int e = 0; e < effects; ++e)
                *o++ = float(effect(order[e]));
            for (int e = 0; e < effects; ++e)
                *o++ = float(errorRM(order[e]));
            // The totals were built from shifted values, so the shift is added back. They are
            // still those of the full mask, whose projection maps a cell to itself, so entry c
            // belongs to cell c.
            for (int c = 0; c < K; ++c)
                *o++ = float(totals[size_t(c) * L + v] / n + shift[v]);
        } else if (m.code == 3) {
            *o++ = float(effect(1));
            *o++ = float(errorSG(0));
            *o++ = float(groupBy(0));
            *o++ = float(groupBy(1));
            *o++ = float(errorSG(1));
        } else {
            *o++ = float(groupBy(0));
            *o++ = float(errorSG(0));
            *o++ = float(effect(1));
            *o++ = float(errorSG(1));
            *o++ = float(effect(2));
            *o++ = float(errorSG(2));
            *o++ = float(groupBy(1));
            *o++ = float(groupBy(2));
            *o++ = float(effect(3));
            *o++ = float(errorSG(3));
            *o++ = float(groupBy(3));
        }
        // Cell means group by group with the cells running fastest, each taken over the subjects
        // of its own group.
        if (grouped)
            for (int g = 0; g < G; ++g)
                for (int c = 0; c < K; ++c)
                    *o++ = float(groupTotals[(size_t(g) * K + c) * L + v] / m.groupSize[size_t(g)] + shift[v]);
    }
}

} // namespace

// The sizes come from the model, so a scratch has to be built after prepareAncovaModel and built
// anew when the model is prepared with other counts.
AncovaScratch::AncovaScratch(const AncovaModel& m)
{
    x.resize(size_t(m.n) * size_t(std::max(1, m.cells)) + size_t(m.n));
    totals.resize(size_t(m.cells));
    subjectTotals.resize(size_t(m.cells));
    groupTotals.resize(size_t(std::max(1, m.G)) * size_t(m.cells));
    // Holds the length compute later asks for with resize, so that call need not allocate for a
    // voxel.
    fit.reserve(size_t(2 * (m.p + m.q) + m.C + 1));
    // Rooms in the order regressionRow cuts them: n for the values, 7 single quantities, then p,
    // q, C + 1 and q. A quantity added there needs its room here.
    if (m.code == 11)
        lanes.resize(size_t(m.n + 7 + m.p + 2 * m.q + m.C + 1) * size_t(kAncovaRowVoxels));
    if (m.code == 1 || m.code == 2 || m.code == 5 || m.code == 3 || m.code == 9) {
        // Ten ungrouped subjects and 6 cells give (10 + 2 + 1) * 6 + 5 + 24 = 107 quantities of
        // kAncovaRowVoxels doubles. The 2 stands for totals and sub, the 24 for three bracket
        // terms over 8 masks.
        lanes.resize((size_t(m.n + 2 + std::max(1, m.G)) * size_t(m.cells) + 5 + 24) * size_t(kAncovaRowVoxels));
        tables.resize(size_t(kAncovaRowVoxels));
        zeros.assign(size_t(m.n) * size_t(m.V), 0.0f);
    }
}

// On false, why holds the message and m may be half filled, so the model must not be used. The
// checks run before the tables are built because later steps index with the values checked here.
bool prepareAncovaModel(const ANCOVAState& s, int V, AncovaModel& m, QString& why)
{
    // Clears what an earlier design left behind, such as groups or matrices that this one does not
    // fill.
    m = AncovaModel{};
    const int W = s.ancovaNrOfWithinFactors, B = s.ancovaNrOfBetweenFactors, C = s.ancovaNrOfCovariates;
    m.code = designCodeFor(W, B, C);
    if (m.code == 0) {
        why = QStringLiteral("ERROR - No ANCOVA design serves %1 within factors, %2 between factors and %3 "
                             "covariates!")
                  .arg(W)
                  .arg(B)
                  .arg(C);
        return false;
    }
    m.n = s.ancovaNrOfSubjects;
    m.V = V;
    m.C = C;
    if (V < 1 || m.n < 1) {
        why = QStringLiteral("ERROR - RFX ANCOVA analysis requires at least one value for each subject!");
        return false;
    }
    const QString notEnough = QStringLiteral("ERROR - Not enough subjects or factor levels to calculate ANOVA");
    for (int k = 0; k < W; ++k)
        m.levels[k] = s.ancovaNrOfLevels[size_t(k)];
    m.cells = m.levels[0] * m.levels[1] * m.levels[2];
    const bool grouped = B == 1;
    m.G = grouped ? s.ancovaNrOfGroups[0] : 0;
    switch (m.code) {
    case 1: case 2: case 5:
        if (m.n < 2 || std::any_of(m.levels, m.levels + W, [](int l) { return l < 2; })) {
            why = notEnough;
            return false;
        }
        break;
    case 3:
        if (m.n < 4 || m.G < 2 || m.levels[0] < 2) {
            why = notEnough;
            return false;
        }
        break;
    case 9:
        if (m.n < 6 || m.G < 2 || m.levels[0] < 2 || m.levels[1] < 2) {
            why = notEnough;
            return false;
        }
        break;
    case 6:
        if (m.n < 4 || m.G < 2) {
            why = QStringLiteral("ERROR - Not enough subjects or factor levels to calculate one-way ANOVA");
            return false;
        }
        break;
    case 11:
        // n must exceed G + C, the number of columns of X, so that at least one residual degree of
        // freedom remains. Three groups and two covariates need 6 subjects.
        if (m.n < 4 || m.G < 2 || m.n <= m.G + C) {
            why = QStringLiteral("ERROR - Not enough subjects or factor levels to calculate one-way ANCOVA");
            return false;
        }
        break;
    case 4:
    case 8:
        // Both designs work on one contrast value per subject, and the t value divides by n - 1.
        if (m.n < 2) {
            why = QStringLiteral("ERROR - Not enough subjects to calculate the RFX statistics");
            return false;
        }
        break;
    default:
        break;
    }
    if (W > 0) {
        if (int(s.ancovaAssignedConditions.size()) < m.cells) {
            why = QStringLiteral("ERROR - Not every cell of the design has an assigned condition!");
            return false;
        }
        // Entry c is the 0-based value column that cell c reads. Entries past the cell count are
        // ignored.
        m.assign.assign(s.ancovaAssignedConditions.begin(), s.ancovaAssignedConditions.begin() + m.cells);
    } else if (grouped) {
        // Without a within factor the groups are compared on a single value column, the first one
        // when none is assigned.
        m.assign = {s.ancovaAssignedConditions.empty() ? 0 : s.ancovaAssignedConditions[0]};
    }
    // The kernels index the tables with these columns and do not test them again. The message
    // counts from 1: column 4 of a table with 4 values is reported as condition 5.
    for (int j : m.assign)
        if (j < 0 || j >= V) {
            why = QStringLiteral("ERROR - Assigned condition %1 lies outside the %2 values of each subject!")
                      .arg(j + 1)
                      .arg(V);
            return false;
        }
    if (grouped) {
        if (int(s.ancovaGroupingMatrix.size()) < m.n * B) {
            why = QStringLiteral("ERROR - Not every subject has a group, please adjust table!");
            return false;
        }
        m.group.resize(size_t(m.n));
        m.groupSize.assign(size_t(m.G), 0);
        for (int i = 0; i < m.n; ++i) {
            // Group ids count from 1 in the table and from 0 in the model. An id of 0, a subject
            // without a group, is refused here as well.
            const int id = s.ancovaGroupingMatrix[size_t(i) * size_t(B)];
            if (id < 1 || id > m.G) {
                why = QStringLiteral("WARNING: Group id \"%1\" out of range, please adjust table!").arg(id);
                return false;
            }
            m.group[size_t(i)] = id - 1;
            ++m.groupSize[size_t(id - 1)];
        }
        for (int g = 0; g < m.G; ++g)
            if (m.groupSize[size_t(g)] == 0) {
                why = QStringLiteral("ERROR - Group \"%1\" has no subjects, please adjust table!").arg(g + 1);
                return false;
            }
    }
    // Missing weights count as 0 and surplus ones are dropped, so the contrast sum can run over
    // all V values.
    m.weights.assign(size_t(V), 0);
    for (int j = 0; j < V && j < int(s.ancovaContrastWeights.size()); ++j)
        m.weights[size_t(j)] = s.ancovaContrastWeights[size_t(j)];
    if (C > 0) {
        if (int(s.ancovaCovariatesMatrix.size()) < m.n * C) {
            why = QStringLiteral("ERROR - Not every subject has its covariate values, please adjust table!");
            return false;
        }
        m.covariates.assign(s.ancovaCovariatesMatrix.begin(), s.ancovaCovariatesMatrix.begin() + size_t(m.n) * C);
        if (!covariatesUsable(s, why))
            return false;
    }
    // Also the stride between voxels in the output of computeRow, so it has to equal the number of
    // values the kernel of this code writes.
    m.nMaps = int(nrOfMapsFor(m.code, m.levels[0], m.levels[1], m.levels[2], m.G, C));

    // Cell projections onto every subset of the within factors.
    m.projection.assign(size_t(8) * size_t(m.cells), 0);
    // The first factor runs fastest in the cell order. With levels 2, 3 and 1, cell 5 has the
    // level indices 1, 2 and 0: mask 1 projects it to 1, mask 2 to 2, and mask 3 to 1 + 2 * 2 = 5,
    // the cell itself.
    for (int mask = 0; mask < 8; ++mask) {
        int count = 1;
        for (int f = 0; f < 3; ++f)
            if (mask & (1 << f))
                count *= m.levels[f];
        m.maskCells[mask] = count;
        for (int cell = 0; cell < m.cells; ++cell) {
            const int lv[3] = {cell % m.levels[0], (cell / m.levels[0]) % m.levels[1],
                               cell / (m.levels[0] * m.levels[1])};
            int idx = 0, stride = 1;
            for (int f = 0; f < 3; ++f)
                if (mask & (1 << f)) {
                    idx += lv[f] * stride;
                    stride *= m.levels[f];
                }
            m.projection[size_t(mask) * m.cells + cell] = idx;
        }
    }

    if (m.code == 11) {
        const int n = m.n, G = m.G;
        // X holds the intercept, G - 1 group columns and C covariates; H adds the product of each
        // covariate with each group column. Three groups and two covariates give p = 5 and q = 5 +
        // 2 * 2 = 9.
        m.p = G + C;
        m.q = m.p + C * (G - 1);
        // Covariates are centred on their mean over all subjects, so the intercept and group betas
        // describe values at the average covariate.
        std::vector<double> mean(size_t(C), 0.0);
        for (int k = 0; k < C; ++k) {
            for (int i = 0; i < n; ++i)
                mean[size_t(k)] += m.covariates[size_t(i) * C + k];
            mean[size_t(k)] /= n;
        }
        m.X.assign(size_t(n) * m.p, 0.0);
        m.R.assign(size_t(n) * (C + 1), 0.0);
        m.H.assign(size_t(n) * m.q, 0.0);
        for (int i = 0; i < n; ++i) {
            double* x = &m.X[size_t(i) * m.p];
            x[0] = 1.0;
            // Effect coding: the last group gets -1 in every group column, so its effect is minus
            // the sum of the others. For G = 3 the rows are 1 0, 0 1 and -1 -1.
            for (int j = 0; j < G - 1; ++j)
                x[1 + j] = m.group[size_t(i)] == j ? 1.0 : (m.group[size_t(i)] == G - 1 ? -1.0 : 0.0);
            for (int k = 0; k < C; ++k)
                x[G + k] = m.covariates[size_t(i) * C + k] - mean[size_t(k)];
            double* r = &m.R[size_t(i) * (C + 1)];
            r[0] = 1.0;
            for (int k = 0; k < C; ++k)
                r[1 + k] = x[G + k];
            double* h = &m.H[size_t(i) * m.q];
            // X's columns must stay in front and in this order, because the kernels read the
            // products of the full and the reduced model out of those of H.
            std::copy(x, x + m.p, h);
            for (int k = 0; k < C; ++k)
                for (int j = 0; j < G - 1; ++j)
                    h[m.p + k * (G - 1) + j] = x[1 + j] * x[G + k];
        }
        // Collinear covariates are refused here, before the factorisations; the message can use
        // the covariates' names.
        if (!covariatesIndependent(m.X.data(), n, m.p, G, s.ancovaCovariateNames, why))
            return false;
        // The inverses of the three cross products from the solver, whatever
        // the covariates' units. The slope terms may be collinear (a group of
        // one subject has no slope): those are left out and their df follow the rank.
        LeastSquaresDesign ls;
        LeastSquaresOptions inverseOnly;
        inverseOnly.solveMatrix = false;
        if (!factorLeastSquares(m.X.data(), n, m.p, m.p, 1, ls, inverseOnly)) {
            why = QStringLiteral("ERROR - ") + ls.refusal({});
            return false;
        }
        // The inverse is moved out before the next factorisation, which reuses ls for its own
        // result.
        m.XtXinv = std::move(ls.inverse);
        if (!factorLeastSquares(m.R.data(), n, C + 1, C + 1, 1, ls, inverseOnly)) {
            why = QStringLiteral("ERROR - ") + ls.refusal({});
            return false;
        }
        m.RtRinv = std::move(ls.inverse);
        inverseOnly.dependentColumns = LeastSquaresOptions::Dependent::Drop;
        (void)factorLeastSquares(m.H.data(), n, m.q, m.q, 1, ls, inverseOnly);   // holds X's columns
        m.HtHinv = std::move(ls.inverse);
        // Taken from the last factorisation, the one of H. It falls below q when slope columns
        // were left out.
        const int rankH = ls.rank;
        // Keeps the divisors at 1 or more. Four subjects in two groups of two with one covariate
        // can give rankH = 4, so n - rankH is 0 and dfEI becomes 1 instead of a division by zero.
        const auto atLeastOne = [](int df) { return df < 2 ? 1.0 : double(df); };
        m.dfG = atLeastOne(m.p - (C + 1));
        m.dfE = atLeastOne(n - m.p);
        m.dfI = atLeastOne(rankH - m.p);
        m.dfEI = atLeastOne(n - rankH);
        // Means in the covariates' own units, not centred, indexed by covariate and then by group.
        m.covariateGroupMeans.assign(size_t(C), std::vector<float>(size_t(G), 0.0f));
        for (int k = 0; k < C; ++k)
            for (int g = 0; g < G; ++g) {
                double sum = 0.0;
                for (int i = 0; i < n; ++i)
                    if (m.group[size_t(i)] == g)
                        sum += m.covariates[size_t(i) * C + k];
                m.covariateGroupMeans[size_t(k)][size_t(g)] = float(sum / m.groupSize[size_t(g)]);
            }
    }
    return true;
}

void AncovaModel::compute(const float* table, float* out, AncovaScratch& sc) const
{
    // One voxel goes through the row routine with count 1, so these designs have a single
    // implementation.
    if (code == 1 || code == 2 || code == 5 || code == 3 || code == 9) {
        withinRow(*this, &table, 1, out, sc);
        return;
    }

    double* y = sc.x.data();
    // Reduces the table to one value per subject: the assigned column for the group designs, the
    // weighted sum of all V values for the others.
    if (code == 6 || code == 11) {
        for (int s = 0; s < n; ++s)
            y[s] = table[size_t(s) * V + size_t(assign[0])];
    } else {
        for (int s = 0; s < n; ++s) {
            double c = 0.0;
            for (int j = 0; j < V; ++j)
                c += weights[size_t(j)] * double(table[size_t(s) * V + j]);
            y[s] = c;
        }
    }
    double mean = 0.0;
    for (int s = 0; s < n; ++s)
        mean += y[s];
    mean /= n;
    double ssTotal = 0.0;
    for (int s = 0; s < n; ++s)
        ssTotal += (y[s] - mean) * (y[s] - mean);

    switch (code) {
    case 6: {
        // gs sums deviations from the grand mean, so the mean is added back for the group means.
        // Groups {1, 3} and {5, 7} have mean 4 and sums -4 and 4, so ssG = 8 + 8 = 16 and ssTotal
        // = 20. The maps are 16, then 4 / 2 = 2, then the means 2 and 6.
        double* gs = sc.groupTotals.data();
        std::fill(gs, gs + G, 0.0);
        for (int s = 0; s < n; ++s)
            gs[group[size_t(s)]] += y[s] - mean;
        double ssG = 0.0;
        for (int g = 0; g < G; ++g)
            ssG += gs[g] * gs[g] / groupSize[size_t(g)];
        out[0] = float(ssG / (G - 1));
        out[1] = float(std::max(0.0, ssTotal - ssG) / (n - G));
        for (int g = 0; g < G; ++g)
            out[2 + g] = float(gs[g] / groupSize[size_t(g)] + mean);
        break;
    }
    case 11: {
        // One pass over the subjects: X'y for the betas, and the slopes
        // model's cross products with the centred values, whose first p
        // entries are the full model's and whose intercept and covariate
        // entries are the reduced model's.
        sc.fit.resize(size_t(2 * p + 2 * q + C + 1));
        double* xty = sc.fit.data();
        double* hty = xty + p;
        double* rty = hty + q;
        // b is shared by the betas and the three models and needs q values for the largest one, so
        // it comes last in the buffer.
        double* b = rty + (C + 1);
        std::fill(xty, xty + p + q, 0.0);
        double centredSum = 0.0;
        for (int r = 0; r < n; ++r) {
            const double* xr = &X[size_t(r) * p];
            for (int c = 0; c < p; ++c)
                xty[c] += xr[c] * y[r];
            const double* hr = &H[size_t(r) * q];
            const double d = y[r] - mean;
            centredSum += d;
            for (int c = 0; c < q; ++c)
                hty[c] += hr[c] * d;
        }
        // The betas must be written to out now, since the modelSS calls below overwrite b.
        solveSmall(XtXinv, p, xty, b);
        for (int i = 0; i < p; ++i)
            out[2 + i] = float(b[i]);
        rty[0] = hty[0];
        for (int k = 0; k < C; ++k)
            rty[1 + k] = hty[G + k];
        const double ssX = modelSS(XtXinv, p, hty, centredSum, n, b);
        const double ssR = modelSS(RtRinv, C + 1, rty, centredSum, n, b);
        const double ssH = modelSS(HtHinv, q, hty, centredSum, n, b);
        out[0] = float(std::max(0.0, ssX - ssR) / dfG);
        out[1] = float(std::max(0.0, ssTotal - ssX) / dfE);
        out[p + 2] = float(std::max(0.0, ssH - ssX) / dfI);
        out[p + 3] = float(std::max(0.0, ssTotal - ssH) / dfEI);
        break;
    }
    case 4:
        // Pearson correlation of the contrast values with one covariate per map. Covariate 1, 2, 3
        // and contrast 2, 4, 6 give sxy = 4, sxx = 2 and ssTotal = 8, so r = 4 / sqrt(16) = 1.
        for (int k = 0; k < C; ++k) {
            double zm = 0.0;
            for (int s = 0; s < n; ++s)
                zm += covariates[size_t(s) * C + k];
            zm /= n;
            double sxy = 0.0, sxx = 0.0;
            for (int s = 0; s < n; ++s) {
                const double dz = covariates[size_t(s) * C + k] - zm, dy = y[s] - mean;
                sxy += dz * dy;
                sxx += dz * dz;
            }
            const double den = sxx * ssTotal;
            // den is 0 when the covariate or the contrast is the same for all subjects; the map
            // then gets 0 instead of 0 / 0.
            out[k] = den > 0.0 ? float(sxy / std::sqrt(den)) : 0.0f;
        }
        break;
    case 8: {
        // One-sample t value of the contrast against 0. Values 1, 2, 3 have mean 2 and variance 1,
        // so t = 2 / sqrt(1 / 3), about 3.46. Equal values have no variance and give 0, whatever
        // their mean.
        const double var = ssTotal / (n - 1);
        out[0] = var == 0.0 ? 0.0f : float(mean / std::sqrt(var / n));
        break;
    }
    default:
        out[0] = 0.0f;
        break;
    }
}

void AncovaModel::computeRow(const float* const* tables, int count, float* out, AncovaScratch& sc) const
{
    // The lane routines need count to be at most kAncovaRowVoxels, the width their scratch was
    // sized for.
    if (code == 11) {
        regressionRow(*this, tables, count, out, sc);
        return;
    }
    if (code == 1 || code == 2 || code == 5 || code == 3 || code == 9) {
        withinRow(*this, tables, count, out, sc);
        return;
    }
    // The remaining designs go voxel by voxel. compute reads the table without a null test for
    // them, so skipped voxels are caught here and get 0 in all maps.
    for (int v = 0; v < count; ++v) {
        float* at = out + size_t(v) * size_t(nMaps);
        if (tables[v])
            compute(tables[v], at, sc);
        else
            std::fill(at, at + nMaps, 0.0f);
    }
}
