/*
 * Computes the table statistics, from the one-sample t test through the ANOVA designs and the
 * ANCOVA to correlations, along with the curves of the ANCOVA scatter plot. Each computeTable
 * function clears note and message, checks the design's counts and table sizes, and only then
 * resets and fills its result. A false return with an empty message is a silent refusal. The
 * repeated and mixed designs draw their sums of squares from one set of bracket terms, while the
 * ANCOVA compares three least-squares fits. The scatter curves need the result of a finished
 * ANCOVA on the same design. State passes through parameters alone.
 */
#include "ancova/ancova_table_stats.h"

#include "foundation/feedback.h"
#include "foundation/numeric_helpers.h"
#include "foundation/numerics/special_functions.h"
#include "foundation/numerics/least_squares.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Six significant digits, with an exponent where 'g' prefers one: 12.3456789 gives 12.3457 and
// 0.00001 gives 1e-05.
QString gText(double v) { return QString::number(v, 'g', 6); }

// Values per subject: the product of the within factors' level counts, so levels 2 and 3 give 6
// cells. Without within factors the product stays 1, which matches the single dependent value of
// the between designs.
int cellsOf(const AncovaDesign& d)
{
    int cells = 1;
    for (int k = 0; k < d.nrOfWithinFactors; ++k)
        cells *= d.nrOfLevels[size_t(k)];
    return cells;
}

bool tableHolds(const AncovaDesign& d, int cells, QString& message)
{
    // The product is formed in 64 bits, so a large subject count times the cells cannot overflow
    // int before it is compared. A negative subject count is refused as well, since it would make
    // the need negative and let any table pass.
    const qint64 need = qint64(d.nrOfSubjects) * cells;
    if (d.nrOfSubjects < 0 || d.dependentDataMatrix.size() < need) {
        message = QStringLiteral("ERROR: The table holds fewer values than the design needs.");
        return false;
    }
    return true;
}

// 0-based group per subject and the group sizes; false with the message for a
// group number outside 1..G or a group without subjects.
bool readGroups(const AncovaDesign& d, int G, const QString& outOfRange, std::vector<int>& group,
                std::vector<int>& sizes, QString& message)
{
    const int n = d.nrOfSubjects;
    // Must precede the loop, which reads one group number per subject without a further bounds
    // check.
    if (d.groupingMatrix.size() < n) {
        message = QStringLiteral("ERROR: The table holds fewer group numbers than subjects.");
        return false;
    }
    group.assign(size_t(n), 0);
    sizes.assign(size_t(std::max(G, 0)), 0);
    for (int s = 0; s < n; ++s) {
        // Table group numbers count from 1, the stored ones from 0: with G = 3, the entries 1, 3,
        // 2 become 0, 2, 1. On a refusal here, group and sizes are left partly filled, so callers
        // use them only after true.
        const int g = d.groupingMatrix[s];
        if (g < 1 || g > G) {
            message = outOfRange.arg(g);
            return false;
        }
        group[size_t(s)] = g - 1;
        ++sizes[size_t(g - 1)];
    }
    // Callers divide by these sizes without testing them, so an empty group has to be refused
    // here. It also guarantees that there are at least as many subjects as groups, which keeps
    // error degrees of freedom such as N - k from going negative.
    for (int k = 0; k < G; ++k)
        if (sizes[size_t(k)] == 0) {
            message = QStringLiteral("WARNING: Group \"%1\" has no subjects, please adjust table!").arg(k + 1);
            return false;
        }
    return true;
}

// A design of 1..maxW within factors of at least 2 levels each, at least
// minSubjects subjects and a full table; `cells` per subject. False (silent
// unless the table is short) otherwise.
bool withinTableReady(const AncovaDesign& d, int maxW, int minSubjects, int& cells, QString& message)
{
    const int W = d.nrOfWithinFactors;
    // The bounds on W come before the loop that indexes nrOfLevels by factor. On this return cells
    // is not set.
    if (W < 1 || W > maxW || d.nrOfSubjects < minSubjects)
        return false;
    for (int k = 0; k < W; ++k)
        if (d.nrOfLevels[size_t(k)] < 2)
            return false;
    cells = cellsOf(d);
    return tableHolds(d, cells, message);
}

// The %1 takes the group number as it stands in the table, counted from 1.
const QString kGroupIdWarning = QStringLiteral("WARNING: Group id \"%1\" out of range, please adjust table!");

// F and p of an effect over its error term; undefined when the error mean
// square is below the floor.
void testEffect(AncovaTableRow& effect, const AncovaTableRow& error, double floor, bool singleF)
{
    if (ancovaErrorTooSmall(error.ms, floor)) {
        effect.undefined = true;
        effect.F = 0.0;
        effect.p = 0.0;
        return;
    }
    // F is the effect's mean square over the error's. With singleF it is rounded to float before p
    // is taken, so the p value belongs to the rounded F that is stored.
    double F = effect.ms / error.ms;
    if (singleF)
        F = double(float(F));
    effect.F = F;
    // The degrees of freedom become unsigned for the call, so a negative count is raised to 0
    // first; the plain cast would turn it into a huge number.
    effect.p = nr::F_to_p(F, std::uint32_t(std::max(effect.df, 0)), std::uint32_t(std::max(error.df, 0)));
}

AncovaTableRow row(AncovaTableRow::Kind kind, const QString& label, double ss, int df)
{
    AncovaTableRow r;
    r.kind = kind;
    r.label = label;
    r.ss = ss;
    r.df = df;
    // A row without degrees of freedom gets a mean square of 0 instead of a division by zero. F
    // and p are not set here; testEffect fills them for the rows that are tested.
    r.ms = df != 0 ? ss / double(df) : 0.0;
    return r;
}

// Bracket terms [X] of every subset X of the factors: bit k (k < W) within
// factor k, bit W the group, bit W + 1 the subject. [X] is the sum over the
// members of X's marginal sums of sum^2 / count; [no factor] is the correction term.
struct Brackets {
    // Indexed by the subset mask. Entries with the group bit stay 0 when the design has no groups.
    std::vector<double> value;
    // Sum of all values, and sum of their squares; the latter is the Q from which the total and
    // within-subjects sums of squares are taken.
    double total = 0.0, squares = 0.0;
    int N = 0;
};

// Makes one pass over the table for each subset of factors, adding every value to the marginal sum
// it falls in, then sums the squared totals over their counts. Dividing by the counted values, not
// by a fixed cell size, is what lets groups differ in size. Pass G = 0 and an empty group vector
// for a design without groups.
Brackets bracketTerms(const AncovaDesign& d, int cells, const std::vector<int>& group, int G)
{
    const int W = d.nrOfWithinFactors, n = d.nrOfSubjects;
    // With W = 2 the within bits are 1 and 2, the group bit is 4 and the subject bit is 8, giving
    // 16 masks.
    const int gBit = 1 << W, sBit = 1 << (W + 1), masks = 1 << (W + 2);
    const int* lv = d.nrOfLevels.data();
    Brackets br;
    br.value.assign(size_t(masks), 0.0);
    br.N = n * cells;
    // Within part of each cell's index under each within subset.
    std::vector<int> withinIndex(size_t(gBit) * cells), withinCount(size_t(gBit), 1);
    for (int m = 0; m < gBit; ++m) {
        for (int k = 0; k < W; ++k)
            if (m & (1 << k))
                withinCount[size_t(m)] *= lv[k];
        for (int cell = 0; cell < cells; ++cell) {
            // Splits the cell number into levels, the first factor varying fastest, and rebuilds
            // an index from the factors in m alone. With levels 2 and 3, cell 5 is level 1 of the
            // first and level 2 of the second: the index is 2 under the second factor alone and 1
            // + 2 * 2 = 5 under both.
            int rest = cell, idx = 0, stride = 1;
            for (int k = 0; k < W; ++k) {
                const int level = rest % lv[k];
                rest /= lv[k];
                if (m & (1 << k)) {
                    idx += level * stride;
                    stride *= lv[k];
                }
            }
            withinIndex[size_t(m) * cells + cell] = idx;
        }
    }
    const float* x = d.dependentDataMatrix.constData();
    for (int m = 0; m < masks; ++m) {
        // Without groups the group vector is empty, so these masks must be skipped before it is
        // indexed.
        if ((m & gBit) && G == 0)
            continue;
        const int wm = m & (gBit - 1);
        // The subject bit outranks the group bit. Each subject belongs to one group, so splitting
        // by group and subject gives the same sums as splitting by subject.
        const int outer = (m & sBit) ? n : ((m & gBit) ? G : 1);
        const size_t members = size_t(withinCount[size_t(wm)]) * size_t(outer);
        std::vector<double> sums(members, 0.0), counts(members, 0.0);
        double total = 0.0, squares = 0.0;
        for (int s = 0; s < n; ++s) {
            const int o = (m & sBit) ? s : ((m & gBit) ? group[size_t(s)] : 0);
            const size_t base = size_t(o) * size_t(withinCount[size_t(wm)]);
            const float* rowValues = x + size_t(s) * cells;
            const int* wi = withinIndex.data() + size_t(wm) * cells;
            for (int cell = 0; cell < cells; ++cell) {
                const double v = double(rowValues[cell]);
                sums[base + size_t(wi[cell])] += v;
                counts[base + size_t(wi[cell])] += 1.0;
                // The empty mask visits each value once, so the plain sum and the sum of squares
                // are collected on that pass only.
                if (m == 0) {
                    total += v;
                    squares += v * v;
                }
            }
        }
        double b = 0.0;
        // Members without values are passed over, which avoids 0 / 0.
        for (size_t i = 0; i < members; ++i)
            if (counts[i] > 0.0)
                b += sums[i] * sums[i] / counts[i];
        br.value[size_t(m)] = b;
        if (m == 0) {
            br.total = total;
            br.squares = squares;
        }
    }
    return br;
}

int popcount(int m)
{
    int c = 0;
    // m & (m - 1) clears the lowest set bit, so the loop runs once per set bit: 6 becomes 4, then
    // 0, and the count is 2.
    for (; m; m &= m - 1)
        ++c;
    return c;
}

// Inclusion-exclusion over the within subsets T of E of ([T | extra] - [T | minus]).
double alternating(const Brackets& br, int E, int extra, int minus, bool withMinus)
{
    // Turns bracket terms into the sum of squares of effect E. For E = 3 the subsets T run 3, 2,
    // 1, 0 with signs +, -, -, +, which gives [AB] - [B] - [A] + [no factor]. With the subject bit
    // as extra and 0 as minus, E = 1 gives [AS] - [A] - [S] + [no factor], the error term of A.
    double ss = 0.0;
    for (int T = E;; T = (T - 1) & E) {
        const double sign = ((popcount(E) - popcount(T)) & 1) ? -1.0 : 1.0;
        ss += sign * (br.value[size_t(T | extra)] - (withMinus ? br.value[size_t(T | minus)] : 0.0));
        // The empty subset still has to be counted, so the test stands after the sum. Stepping on
        // from 0 would give (0 - 1) & E = E and start the walk again without end.
        if (T == 0)
            break;
    }
    return ss;
}

// Masks of the within effects: the three single factors, then the pairs, then the triple. Callers
// skip masks that use a factor the design lacks, so two factors leave 1, 2, 3, that is A, B, A x
// B. The mixed design picks its rows by these positions.
const int kEffectOrder[] = {1, 2, 4, 3, 5, 6, 7};

// Joins a letter for each set bit, so mask 5 reads "A x C".
QString effectLetters(int E)
{
    QStringList parts;
    for (int k = 0; k < 3; ++k)
        if (E & (1 << k))
            parts << QString(QChar('A' + k));
    return parts.join(QStringLiteral(" x "));
}

int effectDf(const AncovaDesign& d, int E)
{
    // Product of levels - 1 over the factors in E: with 3 and 4 levels, A x B has 2 * 3 = 6.
    // Callers pass masks within the design's own factors, so levels of absent factors are not
    // read.
    int df = 1;
    for (int k = 0; k < 3; ++k)
        if (E & (1 << k))
            df *= d.nrOfLevels[size_t(k)] - 1;
    return df;
}

QString factorLabel(const QString& letter, const QString& name)
{
    return QStringLiteral("Factor %1 \"%2\"").arg(letter, name);
}

// Means by group and cell, stored group after group: cell c of group o is at o * cells + c.
// Without groups there is one block, averaged over all subjects. With groups the divisors come
// from readGroups, which has refused empty ones.
std::vector<double> cellMeansOf(const AncovaDesign& d, int cells, const std::vector<int>& group,
                                const std::vector<int>& sizes, int G)
{
    const int outer = G > 0 ? G : 1;
    std::vector<double> sums(size_t(outer) * cells, 0.0);
    for (int s = 0; s < d.nrOfSubjects; ++s) {
        const int o = G > 0 ? group[size_t(s)] : 0;
        for (int cell = 0; cell < cells; ++cell)
            sums[size_t(o) * cells + cell] += double(d.dependentDataMatrix[qsizetype(s) * cells + cell]);
    }
    for (int o = 0; o < outer; ++o)
        for (int cell = 0; cell < cells; ++cell)
            sums[size_t(o) * cells + cell] /= double(G > 0 ? sizes[size_t(o)] : d.nrOfSubjects);
    return sums;
}

// Least-squares fit of y on the N x K design A (row-major) by the project's
// solver: the cross products only for the log.
struct Fit {
    // ata and inverse are K x K, row by row; coef has one entry per design column, including
    // columns the solver left out.
    std::vector<double> ata, inverse, coef;
    // Sum of squares of the fitted values about their own mean, not about zero.
    double ssm = 0.0;
    int rank = 0;   // columns in the fit
};

// The coefficients of a fit that left out dependent columns, made the
// shortest of all that give the same fitted values: each left-out column j
// is the kept ones times w_j, so e_j - w_j spans the directions that change
// no fitted value, and the coefficients are projected off them.
void shortestCoefficients(const LeastSquaresDesign& ls, const std::vector<double>& A, std::vector<double>& coef)
{
    const int N = ls.rows, K = ls.columns;
    std::vector<std::vector<double>> nulls;
    std::vector<double> column(static_cast<size_t>(N)), w(static_cast<size_t>(K));
    for (int j = 0; j < K; ++j) {
        // The binary search needs the kept column numbers in ascending order.
        if (std::binary_search(ls.kept.begin(), ls.kept.end(), j))
            continue;
        for (int s = 0; s < N; ++s)
            column[size_t(s)] = A[size_t(s) * K + j];
        // Fits the left-out column itself on the kept ones. Negating the result and putting 1 at j
        // yields a combination of columns that cancels out, so adding any multiple of it to the
        // coefficients leaves the fit alone.
        applyLeastSquares(ls, column.data(), w.data());
        for (double& v : w)
            v = -v;
        w[size_t(j)] = 1.0;
        nulls.push_back(w);
    }
    // Gram-Schmidt over the null directions, then the projection.
    for (size_t i = 0; i < nulls.size(); ++i) {
        // The directions must be orthogonal and of unit length, otherwise taking off one
        // projection would bring back part of another. Earlier directions are already normalised
        // when they are used here.
        for (size_t k = 0; k < i; ++k) {
            double dot = 0.0;
            for (int c = 0; c < K; ++c)
                dot += nulls[i][size_t(c)] * nulls[k][size_t(c)];
            for (int c = 0; c < K; ++c)
                nulls[i][size_t(c)] -= dot * nulls[k][size_t(c)];
        }
        double norm = 0.0;
        for (double v : nulls[i])
            norm += v * v;
        norm = std::sqrt(norm);
        for (double& v : nulls[i])
            v /= norm;
        // Takes the part along this direction off the coefficients. For two equal columns with
        // coefficients (4, 0) the direction is (-1, 1) / sqrt(2), and the result is (2, 2): the
        // same fitted values, with the weight shared evenly.
        double dot = 0.0;
        for (int c = 0; c < K; ++c)
            dot += nulls[i][size_t(c)] * coef[size_t(c)];
        for (int c = 0; c < K; ++c)
            coef[size_t(c)] -= dot * nulls[i][size_t(c)];
    }
}

// dropDependent: columns the ones before them determine are left out (the
// slope terms, whose df follow the rank); otherwise such a design is
// refused with the solver's message (names: of the columns).
bool fitModel(const std::vector<double>& A, int N, int K, const std::vector<double>& y, const QStringList& names,
              bool dropDependent, Fit& f, QString& message)
{
    // Starting from an empty Fit means that after a refusal only the cross products are filled;
    // coef and inverse are empty and must not be indexed.
    f = Fit{};
    f.ata.assign(size_t(K) * K, 0.0);
    // Only the lower triangle is summed; the next loops mirror it, since the cross products are
    // symmetric.
    for (int s = 0; s < N; ++s) {
        const double* r = A.data() + size_t(s) * K;
        for (int i = 0; i < K; ++i)
            for (int j = 0; j <= i; ++j)
                f.ata[size_t(i) * K + j] += r[i] * r[j];
    }
    for (int i = 0; i < K; ++i)
        for (int j = 0; j < i; ++j)
            f.ata[size_t(j) * K + i] = f.ata[size_t(i) * K + j];
    LeastSquaresOptions options;
    if (dropDependent)
        options.dependentColumns = LeastSquaresOptions::Dependent::Drop;
    LeastSquaresDesign ls;
    if (!factorLeastSquares(A.data(), N, K, K, 1, ls, options)) {
        message = QStringLiteral("ERROR: ") + ls.refusal(names);
        return false;
    }
    f.rank = ls.rank;
    f.inverse = ls.inverse;
    f.coef.assign(size_t(K), 0.0);
    applyLeastSquares(ls, y.data(), f.coef.data());
    // Needed only when columns were dropped. It changes the coefficients but not the fitted
    // values, so the model sum of squares below is unaffected.
    if (ls.rank < K)
        shortestCoefficients(ls, A, f.coef);
    // The model sum of squares is taken from the fitted values. The designs fitted here contain a
    // constant column, so the mean of the fitted values is that of y, and the result can be set
    // against the total sum of squares about the mean.
    std::vector<double> fitted(size_t(N), 0.0);
    double mean = 0.0;
    for (int s = 0; s < N; ++s) {
        const double* r = A.data() + size_t(s) * K;
        double v = 0.0;
        for (int k = 0; k < K; ++k)
            v += r[k] * f.coef[size_t(k)];
        fitted[size_t(s)] = v;
        mean += v;
    }
    mean /= double(N);
    for (double v : fitted)
        f.ssm += (v - mean) * (v - mean);
    return true;
}

// Computes w' * inverse * w, which times the error mean square is the variance of the estimate w'
// * b. The inverse must be K x K, row by row, with K the length of w.
double quadratic(const std::vector<double>& inverse, const std::vector<double>& w)
{
    const size_t K = w.size();
    double q = 0.0;
    for (size_t i = 0; i < K; ++i)
        for (size_t j = 0; j < K; ++j)
            q += w[i] * inverse[i * K + j] * w[j];
    return q;
}

} // namespace

// Scheffe distances of a group design between the two smallest groups (0 with
// one group) and the note that prints them.
static void groupScheffe(const std::vector<int>& sizes, int dfA, int dfE, double msE, double& d05, double& d01,
                         QString& note)
{
    d05 = d01 = 0.0;
    if (sizes.size() > 1) {
        // Sorting a copy puts the two smallest groups first and leaves the caller's order alone.
        // Their distance is the widest of all pairs, so one printed value covers every pair: sizes
        // 5, 8, 4 use 4 and 5.
        std::vector<int> sorted = sizes;
        std::sort(sorted.begin(), sorted.end());
        // The level is the float 0.05 widened to double, slightly above the double 0.05, and the
        // critical F is rounded to float. Changing either can move the last printed digits.
        const double F05 = double(float(nr::p_to_F(double(0.05f), dfA, dfE)));
        const double F01 = double(float(nr::p_to_F(double(0.01f), dfA, dfE)));
        d05 = scheffeDistance(F05, dfA, msE, sorted[0], sorted[1]);
        d01 = scheffeDistance(F01, dfA, msE, sorted[0], sorted[1]);
    }
    note = QStringLiteral("Scheffe critical distance between means - p &lt; 0.05: %1,  p &lt; 0.01: %2")
               .arg(gText(d05), gText(d01));
}

double scheffeDistance(double Fcrit, int dfEffect, double msError, int n1, int n2)
{
    if (n1 < 1 || n2 < 1)
        return 0.0;
    // Square root of df * F * MS * (1 / n1 + 1 / n2). With df 2, F 4, MS 10 and sizes 4 and 5 this
    // is sqrt(80 * 0.45) = 6. A value that is not positive, NaN included, gives 0.
    const double v = double(dfEffect) * Fcrit * msError * (1.0 / n1 + 1.0 / n2);
    return v > 0.0 ? std::sqrt(v) : 0.0;
}

// Tests the mean of the column against 0. The values 1, 2, 3 have mean 2 and variance 1, so t = 2
// / sqrt(1 / 3), about 3.46, with 2 degrees of freedom.
bool computeTableTTest(const AncovaDesign& d, AncovaTTestResult& out, QString& note, QString& message)
{
    note.clear();
    message.clear();
    if (!tableHolds(d, 1, message))
        return false;
    out = {};
    const int n = d.nrOfSubjects;
    double sum = 0.0;
    for (int s = 0; s < n; ++s)
        sum += double(d.dependentDataMatrix[s]);
    out.mean = n > 0 ? sum / n : 0.0;
    double ss = 0.0;
    for (int s = 0; s < n; ++s) {
        const double e = double(d.dependentDataMatrix[s]) - out.mean;
        ss += e * e;
    }
    out.df = n - 1;
    // Covers too few subjects and values that are all alike. Leaving here keeps n - 1 = 0 and a
    // zero variance out of the divisions below and a negative df out of the unsigned cast. The
    // call still succeeds, with the result marked undefined.
    if (n < 2 || ss == 0.0) {
        out.undefined = true;
        out.t = 0.0;
        out.p = 1.0;
        return true;
    }
    const double var = ss / (n - 1);
    out.t = out.mean / std::sqrt(var / n);
    out.p = nr::t_to_p(out.t, std::uint32_t(out.df));
    return true;
}

bool computeTableOneWayAnova(const AncovaDesign& d, AncovaOneWayResult& out, QString& note, QString& message)
{
    note.clear();
    message.clear();
    const int N = d.nrOfSubjects, k = d.nrOfGroups[0];
    // Too few subjects or groups is refused without a message, before the table is looked at.
    if (N <= 3 || k <= 1)
        return false;
    if (!tableHolds(d, 1, message))
        return false;
    std::vector<int> group, sizes;
    if (!readGroups(d, k, kGroupIdWarning, group, sizes, message))
        return false;
    out = {};
    std::vector<double> sums(size_t(k), 0.0);
    double grand = 0.0;
    for (int s = 0; s < N; ++s) {
        sums[size_t(group[size_t(s)])] += double(d.dependentDataMatrix[s]);
        grand += double(d.dependentDataMatrix[s]);
    }
    grand /= N;
    out.means.resize(size_t(k));
    for (int j = 0; j < k; ++j)
        out.means[size_t(j)] = sums[size_t(j)] / sizes[size_t(j)];
    double ssT = 0.0, ssE = 0.0, ssTot = 0.0;
    // The between-groups part weights each squared deviation by group size. For groups {1, 3} and
    // {5, 7} the grand mean is 4 and the means are 2 and 6, so treatments get 16, error 4 and
    // total 20. Error and total are summed from the values rather than by subtraction.
    for (int j = 0; j < k; ++j)
        ssT += sizes[size_t(j)] * (out.means[size_t(j)] - grand) * (out.means[size_t(j)] - grand);
    for (int s = 0; s < N; ++s) {
        const double v = double(d.dependentDataMatrix[s]);
        const double e = v - out.means[size_t(group[size_t(s)])];
        ssE += e * e;
        ssTot += (v - grand) * (v - grand);
    }
    out.treatments = row(AncovaTableRow::Effect, QStringLiteral("Treatments"), ssT, k - 1);
    out.error = row(AncovaTableRow::Error, QStringLiteral("Error"), ssE, N - k);
    out.total = row(AncovaTableRow::Total, QStringLiteral("Total"), ssTot, N - 1);
    // The floor is compared in single precision.
    testEffect(out.treatments, out.error, -1.0, false);
    // Decides on the error mean square after rounding to float and overrides the F and p just set
    // by testEffect, so it has to come after that call.
    if (float(out.error.ms) < float(kAncovaWithinMsFloor)) {
        out.treatments.undefined = true;
        out.treatments.F = 0.0;
        out.treatments.p = 0.0;
    }
    groupScheffe(sizes, k - 1, N - k, out.error.ms, out.d05, out.d01, note);
    return true;
}

bool computeTableRepeatedAnova(const AncovaDesign& d, AncovaRepeatedResult& out, QString& note, QString& message)
{
    note.clear();
    message.clear();
    const int W = d.nrOfWithinFactors, n = d.nrOfSubjects;
    int cells = 0;
    if (!withinTableReady(d, 3, 2, cells, message))
        return false;
    out = {};
    out.W = W;
    // Empty group data and G = 0: the whole sample is one group, and the error terms come from the
    // subject bit alone.
    const Brackets br = bracketTerms(d, cells, {}, 0);
    const int sBit = 1 << (W + 1), full = (1 << W) - 1;
    const double CT = br.value[0], Q = br.squares;
    std::vector<AncovaTableRow> effects, errors;
    for (int E : kEffectOrder) {
        if ((E & full) != E)
            continue;
        const int df = effectDf(d, E);
        // A single factor is labelled by name only. For a lone bit log2 gives the factor's index
        // (1, 2, 4 to 0, 1, 2), which is why the combined effects are sorted out first.
        QString label = popcount(E) > 1 ? effectLetters(E)
                        : W == 1      ? QStringLiteral("Factor \"%1\"").arg(d.withinFactorNames[0])
                                      : factorLabel(effectLetters(E), d.withinFactorNames[size_t(std::log2(E))]);
        effects.push_back(row(AncovaTableRow::Effect, label, alternating(br, E, 0, 0, false), df));
        // The error of an effect is its interaction with the subjects. Effects and errors are
        // pushed in step, so the same index pairs them when they are tested.
        errors.push_back(row(AncovaTableRow::Error,
                             W == 1 ? QStringLiteral("Error") : effectLetters(E) + QStringLiteral(" x S"),
                             alternating(br, E, sBit, 0, true), df * (n - 1)));
    }
    for (size_t i = 0; i < effects.size(); ++i)
        testEffect(effects[i], errors[i], kAncovaWithinMsFloor, W > 1);
    out.rows = effects;
    out.rows.insert(out.rows.end(), errors.begin(), errors.end());
    // Splits the total into parts within and between subjects. The degrees of freedom add up: 10
    // subjects with 6 cells give 50 + 9 = 59, one less than the 60 values.
    out.rows.push_back(row(AncovaTableRow::Summary, QStringLiteral("Within Subjects"), Q - br.value[size_t(sBit)],
                           n * (cells - 1)));
    out.rows.push_back(
        row(AncovaTableRow::Summary, QStringLiteral("Between Subjects"), br.value[size_t(sBit)] - CT, n - 1));
    out.rows.push_back(row(AncovaTableRow::Total, QStringLiteral("Total"), Q - CT, br.N - 1));
    out.cellMeans = cellMeansOf(d, cells, {}, {}, 0);
    if (W == 1) {
        const int a = d.nrOfLevels[0];
        // Equals the usual Scheffe distance with n subjects behind both means, as (a - 1) * (1 / n
        // + 1 / n) is (2a - 2) / n. With 3 levels, F 4, error mean square 10 and 10 subjects it is
        // sqrt(160 / 10) = 4.
        const double t = (2.0 * a - 2.0) * errors[0].ms;
        const auto dist = [&](double p) {
            const double v = nr::p_to_F(p, a - 1, double(n - 1) * (a - 1)) * t;
            return v > 0.0 ? std::sqrt(v / n) : 0.0;
        };
        out.d05 = dist(0.05);
        out.d01 = dist(0.01);
        note = QStringLiteral("Scheffe critical distance between means: <b>%1</b> (p &lt; 0.05), <b>%2</b> (p &lt; 0.01)")
                   .arg(gText(out.d05), gText(out.d01));
    }
    return true;
}

bool computeTableMixedAnova(const AncovaDesign& d, AncovaRepeatedResult& out, QString& note, QString& message)
{
    note.clear();
    message.clear();
    const int W = d.nrOfWithinFactors, n = d.nrOfSubjects, g = d.nrOfGroups[0];
    int cells = 0;
    // The group count is tested first, so a design without a second group is refused silently. One
    // within factor asks for at least 4 subjects, two for 6.
    if (g < 2 || !withinTableReady(d, 2, W == 1 ? 4 : 6, cells, message))
        return false;
    std::vector<int> group, sizes;
    if (!readGroups(d, g, kGroupIdWarning, group, sizes, message))
        return false;
    out = {};
    out.W = W;
    out.groups = g;
    const Brackets br = bracketTerms(d, cells, group, g);
    const int gBit = 1 << W, sBit = 1 << (W + 1), full = gBit - 1;
    const double CT = br.value[0], Q = br.squares;
    const QString gLetter = W == 1 ? QStringLiteral("B") : QStringLiteral("C");

    // Groups are tested against the differences between subjects of the same group, [S] - [G], not
    // against the within-subjects error.
    AncovaTableRow between = row(AncovaTableRow::Effect, factorLabel(gLetter, d.betweenFactorNames[0]),
                                 br.value[size_t(gBit)] - CT, g - 1);
    AncovaTableRow subjects =
        row(AncovaTableRow::Error, QStringLiteral("Error (Subjects within factor %1)").arg(gLetter),
            br.value[size_t(sBit)] - br.value[size_t(gBit)], n - g);
    subjects.bareEmptyCells = true;
    testEffect(between, subjects, kAncovaBetweenMsFloor, false);

    // Per within effect: the effect, its interaction with the groups and its error.
    std::vector<AncovaTableRow> effects, interactions, errors;
    for (int E : kEffectOrder) {
        if ((E & full) != E)
            continue;
        const int df = effectDf(d, E);
        const QString letters = effectLetters(E);
        effects.push_back(row(AncovaTableRow::Effect,
                              popcount(E) > 1 ? letters
                                              : factorLabel(letters, d.withinFactorNames[size_t(std::log2(E))]),
                              alternating(br, E, 0, 0, false), df));
        // For A this is [AG] - [A] - [G] + [no factor], how far the effect of A differs between
        // groups.
        interactions.push_back(row(AncovaTableRow::Effect, letters + QStringLiteral(" x ") + gLetter,
                                   alternating(br, E, gBit, 0, true), df * (g - 1)));
        // For A this is [AS] - [AG] - [S] + [G], the subject interaction with the group
        // differences taken out. The effect and its group interaction are both tested against it.
        // With 10 subjects, 2 groups and 3 levels the three rows have 2, 2 and 16 degrees of
        // freedom, together the 20 within subjects.
        errors.push_back(row(AncovaTableRow::Error, QStringLiteral("Error (%1 x Subjects)").arg(letters),
                             alternating(br, E, sBit, gBit, true), df * (n - g)));
        testEffect(effects.back(), errors.back(), kAncovaWithinMsFloor, false);
        testEffect(interactions.back(), errors.back(), kAncovaWithinMsFloor, false);
    }
    if (W == 1) {
        out.rows = {effects[0], interactions[0], errors[0]};
    } else {
        // A, B, A x B, A x C, error A, B x C, error B, A x B x C, error A x B.
        out.rows = {effects[0],      effects[1], effects[2], interactions[0], errors[0],
                    interactions[1], errors[1],  interactions[2], errors[2]};
    }
    out.rows.push_back(row(AncovaTableRow::Summary, QStringLiteral("Within Subjects"), Q - br.value[size_t(sBit)],
                           n * (cells - 1)));
    out.rows.push_back(between);
    out.rows.push_back(subjects);
    out.rows.push_back(
        row(AncovaTableRow::Summary, QStringLiteral("Between Subjects"), br.value[size_t(sBit)] - CT, n - 1));
    out.rows.push_back(row(AncovaTableRow::Total, QStringLiteral("Total"), Q - CT, br.N - 1));
    out.cellMeans = cellMeansOf(d, cells, group, sizes, g);
    return true;
}

bool computeTableAncova(const AncovaDesign& d, AncovaCovarianceResult& out, QString& note, QString& message)
{
    note.clear();
    message.clear();
    const int N = d.nrOfSubjects, G = d.nrOfGroups[0], C = d.nrOfCovariates;
    if (G < 1 || C < 1 || !tableHolds(d, 1, message))
        return false;
    if (d.covariatesMatrix.size() < qint64(N) * C) {
        message = QStringLiteral("ERROR: The table holds fewer covariate values than subjects.");
        return false;
    }
    // The checks run in order and stop at the first failure, so message holds the text of that
    // one.
    if (!covariatesFinite(d.covariatesMatrix.constData(), N, C, d.covariateNames, message) ||
        !covariatesVary(d.covariatesMatrix.constData(), N, C, d.covariateNames, message))
        return false;
    std::vector<int> group, sizes;
    if (!readGroups(d, G, QStringLiteral("ERROR: group \"%1\" out of range!"), group, sizes, message))
        return false;
    // P counts the constant, G - 1 group columns and C covariates; Q adds a slope term per group
    // column and covariate. Three groups and two covariates give P = 5 and Q = 9.
    const int P = G + C, Q = P + (G - 1) * C;
    // Leaves at least one error degree of freedom, on which the division by N - P and the t tests
    // rely.
    if (N <= P) {
        message = QStringLiteral("ERROR: The ANCOVA needs more subjects (%1) than model columns (%2).").arg(N).arg(P);
        return false;
    }
    // Refusals from here on leave the result partly filled, so callers must go by the return
    // value.
    out = {};
    out.N = N;
    out.G = G;
    out.C = C;
    out.P = P;
    out.Q = Q;
    std::vector<double> y(static_cast<size_t>(N));
    double ym = 0.0;
    for (int s = 0; s < N; ++s) {
        y[size_t(s)] = double(d.dependentDataMatrix[s]);
        ym += y[size_t(s)];
    }
    ym /= N;
    for (double v : y)
        out.SST += (v - ym) * (v - ym);

    // Covariates are centred on their overall means, so the group effects, and with them the
    // adjusted means, are read at the average covariate.
    std::vector<double> zMean(size_t(C), 0.0);
    for (int s = 0; s < N; ++s)
        for (int c = 0; c < C; ++c)
            zMean[size_t(c)] += double(d.covariatesMatrix[qsizetype(s) * C + c]);
    for (double& m : zMean)
        m /= N;
    std::vector<double> X(size_t(N) * P, 0.0), R(size_t(N) * (C + 1), 0.0), H(size_t(N) * Q, 0.0);
    for (int s = 0; s < N; ++s) {
        double* x = X.data() + size_t(s) * P;
        x[0] = 1.0;
        const int g = group[size_t(s)];
        // Effect coding: with three groups the columns are (1, 0) for the first, (0, 1) for the
        // second and (-1, -1) for the last. The adjusted means, pair contrasts and group slopes
        // below all depend on this coding.
        for (int k = 1; k < G; ++k)
            x[k] = g == k - 1 ? 1.0 : (g == G - 1 ? -1.0 : 0.0);
        for (int c = 0; c < C; ++c)
            x[G + c] = double(d.covariatesMatrix[qsizetype(s) * C + c]) - zMean[size_t(c)];
        // The restricted model keeps the constant and the covariates but no groups; its fit shows
        // what the covariates explain alone.
        double* r = R.data() + size_t(s) * (C + 1);
        r[0] = 1.0;
        for (int c = 0; c < C; ++c)
            r[1 + c] = x[G + c];
        double* h = H.data() + size_t(s) * Q;
        std::copy(x, x + P, h);
        // Slope terms are group column times centred covariate, grouped by covariate. With G = 3
        // and C = 2, columns 5 and 6 belong to the first covariate, 7 and 8 to the second.
        for (int c = 0; c < C; ++c)
            for (int k = 1; k < G; ++k)
                h[P + c * (G - 1) + (k - 1)] = x[k] * x[G + c];
    }
    if (!covariatesIndependent(X.data(), N, P, G, d.covariateNames, message))
        return false;
    // The columns' names in the solver's messages.
    QStringList names{QStringLiteral("Constant")};
    for (int k = 1; k < G; ++k)
        names << QStringLiteral("Group %1").arg(k);
    for (int c = 0; c < C; ++c)
        names << (c < d.covariateNames.size() && !d.covariateNames[c].isEmpty() ? d.covariateNames[c]
                                                                                 : QStringLiteral("Covariate %1").arg(c + 1));
    // The group names occupy entries 1 to G - 1, so the covariates start at G. The order has to
    // match the columns of the restricted design.
    QStringList reducedNames{names[0]};
    reducedNames << names.mid(G);
    printMatrixD(X.data(), N, P, QStringLiteral("ANCOVA-GLM, design matrix: X"), false);
    Fit full, reduced, slopes;
    if (!fitModel(X, N, P, y, names, false, full, message))
        return false;
    printMatrixD(full.ata.data(), P, P, QStringLiteral("ANCOVA-GLM, sums-of-squares matrix: XX"), false);
    printMatrixD(full.inverse.data(), P, P, QStringLiteral("ANCOVA-GLM, inverted XX matrix: iXX"), false);
    out.b = full.coef;
    out.xtxInverse = full.inverse;
    out.SSR = full.ssm;
    // Rounding can put the model sum slightly above the total when the fit is almost exact; the
    // error must not turn negative.
    out.SSE = std::max(0.0, out.SST - out.SSR);
    out.noVarianceExplained = !(out.SSR > 0.0);
    out.mseT = out.SSE / (N - P);
    printMatrixD(R.data(), N, C + 1, QStringLiteral("ANCOVA-GLM, restricted design matrix: Xr"), false);
    if (!fitModel(R, N, C + 1, y, reducedNames, false, reduced, message))
        return false;
    out.SSRr = reduced.ssm;

    // Treatments get what the groups explain beyond the covariates. The total is likewise freed of
    // the covariates' share, so treatments and error add up to it. With a single group the df is
    // held at 1.
    out.treatments = row(AncovaTableRow::Effect, QStringLiteral("Treatments"), out.SSR - out.SSRr, std::max(1, G - 1));
    out.error = row(AncovaTableRow::Error, QStringLiteral("Error"), out.SSE, N - P);
    out.total = row(AncovaTableRow::Total, QStringLiteral("Total"), out.SST - out.SSRr,
                    out.treatments.df + out.error.df);
    // Written as a negation so that a NaN mean square also counts as undefined.
    if (!(out.error.ms > 0.0)) {
        out.treatments.undefined = true;
        out.treatments.F = 0.0;
        out.treatments.p = 0.0;
    } else {
        testEffect(out.treatments, out.error, 0.0, false);
    }

    printMatrixD(H.data(), N, Q, QStringLiteral("ANCOVA-GLM, design matrix with slope terms: Xg"), false);
    fitModel(H, N, Q, y, {}, true, slopes, message);   // its columns include the full model's
    out.bSlopes = slopes.coef;
    out.SSRg = slopes.ssm;
    // Degrees of freedom by rank: with few subjects per group the slope terms
    // can be collinear (a covariate that is another plus a constant within
    // every group), and the test then has fewer.
    out.dfS = std::max(1, slopes.rank - full.rank);
    out.dfSE = N - slopes.rank;
    out.slopesTestable = N > slopes.rank && slopes.rank > full.rank;
    if (out.slopesTestable) {
        // The gain from separate slopes is tested against the residual of the slope model, not
        // that of the common-slope model. When that residual is not positive, the test is
        // withdrawn instead of dividing by zero.
        const double sseg = out.SST - out.SSRg;
        const double msS = (out.SSRg - out.SSR) / out.dfS;
        if (sseg / out.dfSE > 0.0) {
            out.FS = msS / (sseg / out.dfSE);
            out.pS = nr::F_to_p(out.FS, std::uint32_t(out.dfS), std::uint32_t(out.dfSE));
        } else {
            out.slopesTestable = false;
        }
    }

    groupScheffe(sizes, out.treatments.df, out.error.df, out.error.ms, out.d05, out.d01, note);

    // Means before adjustment.
    out.means.assign(size_t(G), 0.0);
    out.covariateMeans.assign(size_t(C), std::vector<double>(size_t(G), 0.0));
    for (int s = 0; s < N; ++s) {
        const int g = group[size_t(s)];
        out.means[size_t(g)] += y[size_t(s)];
        for (int c = 0; c < C; ++c)
            out.covariateMeans[size_t(c)][size_t(g)] += double(d.covariatesMatrix[qsizetype(s) * C + c]);
    }
    for (int g = 0; g < G; ++g) {
        out.means[size_t(g)] /= sizes[size_t(g)];
        for (int c = 0; c < C; ++c)
            out.covariateMeans[size_t(c)][size_t(g)] /= sizes[size_t(g)];
    }
    // Adjusted means: effect coding, the last group's effect is minus the others'.
    out.adjustedMeans.assign(size_t(G), out.b[0]);
    // With a constant of 10 and effects 2 and -1, three groups get 12, 9 and 10 - 2 + 1 = 9.
    for (int k = 1; k < G; ++k) {
        out.adjustedMeans[size_t(k - 1)] += out.b[size_t(k)];
        out.adjustedMeans[size_t(G - 1)] -= out.b[size_t(k)];
    }
    // Tests a linear combination w of the full model's coefficients against 0, with w holding P
    // entries. A standard error of 0 gives t = 0 instead of a division by zero.
    const auto tTest = [&](const std::vector<double>& w, double& estimate, double& t, double& p) {
        estimate = 0.0;
        for (int k = 0; k < P; ++k)
            estimate += w[size_t(k)] * out.b[size_t(k)];
        const double q = quadratic(out.xtxInverse, w);
        const double se = std::sqrt(std::max(0.0, q * out.mseT));
        t = se > 0.0 ? estimate / se : 0.0;
        p = nr::t_to_p(t, std::uint32_t(N - P));
    };
    // Group numbers count from 1 here, and column i of the design is the effect of group i. The
    // last group has no column, so its effect, minus the sum of the others, is subtracted by
    // adding 1 to every group column. For groups 1 and 3 of three the weights are 2 and 1, and
    // effects 2 and -1 give 3, the difference of the adjusted means 12 and 9.
    for (int i = 1; i <= G; ++i)
        for (int j = i + 1; j <= G; ++j) {
            std::vector<double> w(size_t(P), 0.0);
            w[size_t(i)] = 1.0;
            if (j < G)
                w[size_t(j)] = -1.0;
            else
                for (int k = 1; k < G; ++k)
                    w[size_t(k)] += 1.0;
            AncovaCovarianceResult::Pair pr{i, j, 0, 0, 1};
            tTest(w, pr.estimate, pr.t, pr.p);
            out.pairs.push_back(pr);
        }
    // A covariate's test is the contrast with a single 1 in its own column.
    for (int c = 0; c < C; ++c) {
        std::vector<double> w(size_t(P), 0.0);
        w[size_t(G + c)] = 1.0;
        AncovaCovarianceResult::Covariate cv{out.b[size_t(G + c)], 0, 1};
        double estimate = 0.0;
        tTest(w, estimate, cv.t, cv.p);
        out.covariates.push_back(cv);
    }
    // Only one covariate has group slopes to plot. Column G holds the mean slope and columns from
    // P on the groups' deviations, the last group again taking minus their sum: 0.5 with
    // deviations 0.2 and -0.1 gives 0.7, 0.4 and 0.4.
    if (C == 1) {
        out.meanSlope = out.bSlopes[size_t(G)];
        double sumE = 0.0;
        out.groupSlopes.assign(size_t(G), out.meanSlope);
        for (int k = 1; k < G; ++k) {
            const double e = out.bSlopes[size_t(P + k - 1)];
            out.groupSlopes[size_t(k - 1)] += e;
            sumE += e;
        }
        out.groupSlopes[size_t(G - 1)] -= sumE;
    }
    return true;
}

bool computeTableCorrelations(const AncovaDesign& d, AncovaCorrelationResult& out, QString& note, QString& message)
{
    note.clear();
    message.clear();
    const int n = d.nrOfSubjects, C = d.nrOfCovariates;
    if (C < 1 || !tableHolds(d, 1, message))
        return false;
    if (d.covariatesMatrix.size() < qint64(n) * C) {
        message = QStringLiteral("ERROR: The table holds fewer covariate values than subjects.");
        return false;
    }
    out = {};
    out.df = n - 2;
    double ym = 0.0;
    for (int s = 0; s < n; ++s)
        ym += double(d.dependentDataMatrix[s]);
    ym = n > 0 ? ym / n : 0.0;
    for (int c = 0; c < C; ++c) {
        // Each covariate still gets an entry, r = 0 and p = 1, so that r and p stay aligned with
        // the covariates. The error is logged once per covariate and the call succeeds.
        if (n <= 2) {
            appendLogLine(QStringLiteral("// ERROR: can not compute \"r\" and \"p\" because there are less than 3 data points"));
            out.r.push_back(0.0);
            out.p.push_back(1.0);
            continue;
        }
        double zm = 0.0;
        for (int s = 0; s < n; ++s)
            zm += double(d.covariatesMatrix[qsizetype(s) * C + c]);
        zm /= n;
        double syy = 0.0, szz = 0.0, syz = 0.0;
        for (int s = 0; s < n; ++s) {
            const double ey = double(d.dependentDataMatrix[s]) - ym;
            const double ez = double(d.covariatesMatrix[qsizetype(s) * C + c]) - zm;
            syy += ey * ey;
            szz += ez * ez;
            syz += ey * ez;
        }
        const double root = std::sqrt(syy * szz);
        // A column without variation makes the root 0, and r is then set to 0, not NaN. An r of
        // exactly 0 takes p = 1 without asking r_to_p.
        const double r = root > 0.0 ? syz / root : 0.0;
        out.r.push_back(r);
        out.p.push_back(r == 0.0 ? 1.0 : nr::r_to_p(r, std::uint32_t(n - 2)));
    }
    return true;
}

// Builds 3 * G curves: first the points of each group, then two lines per group, one with its own
// slope and one with the common slope. With two groups, entries 0 and 1 are points, 2 and 3 the
// lines of the first group, 4 and 5 those of the second. The design must be the one the result was
// computed from, as group numbers are used as indices unchecked. More or fewer than one covariate
// gives an empty list.
std::vector<AncovaScatterCurve> ancovaScatterCurves(const AncovaDesign& d, const AncovaCovarianceResult& r)
{
    static const std::uint32_t kColours[6] = {0xff0000, 0x00ff00, 0x0000ff, 0x00ffff, 0xff00ff, 0xffff00};
    std::vector<AncovaScatterCurve> curves;
    if (r.C != 1 || r.G < 1)
        return curves;
    const int G = r.G;
    curves.resize(size_t(3 * G));
    // Starting at opposite extremes lets the first point set both ends of the range.
    double x0 = std::numeric_limits<double>::max(), x1 = -x0;
    for (int s = 0; s < r.N; ++s) {
        const int g = d.groupingMatrix[s] - 1;
        const double x = double(d.covariatesMatrix[s]);
        curves[size_t(g)].points.append(QPointF(x, double(d.dependentDataMatrix[s])));
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
    }
    // The lines reach one unit past the outermost points, which also gives them some length when
    // all points share one x.
    x0 -= 1.0;
    x1 += 1.0;
    for (int k = 0; k < G; ++k) {
        AncovaScatterCurve& c = curves[size_t(k)];
        // The colours repeat from the seventh group on.
        c.rgb = kColours[k % 6];
        c.thickness = 3;
        c.diskRadius = 5;
        c.disks = true;
        const double yk = r.means[size_t(k)], zk = r.covariateMeans[0][size_t(k)];
        const double sk = r.groupSlopes[size_t(k)], m = r.meanSlope;
        // Both intercepts make the line pass through the group's own unadjusted means. With mean
        // 10 at covariate mean 4 and slope 0.5 the intercept is 8, and 8 + 4 * 0.5 is 10 again.
        const double ak = yk - sk * zk, am = yk - zk * r.meanSlope;
        AncovaScatterCurve own{{QPointF(x0, x0 * sk + ak), QPointF(x1, ak + x1 * sk)}, 0xffff00, 2, 1, true, false};
        AncovaScatterCurve mean{{QPointF(x0, x0 * m + am), QPointF(x1, am + m * x1)}, 0xffffff, 1, 1, true, false};
        curves[size_t(G + 2 * k)] = own;
        curves[size_t(G + 2 * k + 1)] = mean;
    }
    return curves;
}
