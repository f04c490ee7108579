/*
 * Combines maps value by value: arithmetic with a constant, reductions over several maps, t
 * values, correlations and masked differences. The map functions hand forValues a lambda that
 * handles a range of values, and these ranges may run on the pool, so a lambda writes only its own
 * part of out and keeps its buffers local. Values of cross-correlation maps are split by
 * truncation into a whole lag code and a signed r part. The t functions share sumsOverBlock for
 * their sums and varianceIsZero to recognise constant values.
 */
#include "maps/map_combination.h"

#include "foundation/numerics/statistics.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr std::size_t kBlock = 2048;   // sums of a block stay in the first-level cache

// Runs f(begin, end) over [0, n) in blocks, on the pool when it is worth it.
template <class F>
void forValues(WorkerPool* pool, std::size_t n, F&& f)
{
    // Rounds up so that a partial last block is counted: n = 5000 gives 3 blocks, the last
    // covering 4096 to 4999. With n = 0 there are none.
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    runOnPool(
        pool, int(blocks),
        [&](int first, int end) {
            // One call may receive several blocks in a row, so f must take its length from begin
            // and end and not assume kBlock.
            const std::size_t b = std::size_t(first) * kBlock;
            const std::size_t e = std::min(n, std::size_t(end) * kBlock);
            if (b < e)
                f(b, e);
        },
        1);
}

// A NaN passes through unchanged: it fails the first comparison, and std::max then returns its
// first argument.
float limitToUnit(float w)
{
    return w >= 0.0f ? std::min(w, 1.0f) : std::max(w, -1.0f);
}

}  // namespace

// The sign of r is carried by the whole packed value, so the lag code is used without its sign:
// lag 5 with r = -0.3 gives -5.3.
float packLagAndR(float lagCode, float r)
{
    const float g = std::fabs(lagCode);
    r = limitToUnit(r);
    float v = r >= 0.0f ? g + r : -(g - r);
    // g + 1 (or a rounding up to it) would read as the next lag code.
    const float towards = r >= 0.0f ? g : -g;
    // Steps to the next float towards the lag until truncation gives it back. Lag 5 with r = 1
    // starts as 6.0 and ends just below 6, about 5.9999995.
    while (std::fabs(std::trunc(v)) > g)
        v = std::nextafter(v, towards);
    return v;
}

// Excluded values are copied as they are, lag included. Since in[i] is read before out[i] is
// written, both may be the same array.
void addOrMultiplyValue(const float* in, float* out, std::size_t n, int type, float x, bool multiply,
                        const Exclusion& exclusion, WorkerPool* pool)
{
    const bool lags = type == kMapTypeCrossCorrelation;
    const bool limited = lags || type == kMapTypeR;
    forValues(pool, n, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) {
            const float v = in[i];
            const float whole = lags ? std::trunc(v) : 0.0f;
            const float u = v - whole;
            if (exclusion.hits(u)) {
                out[i] = v;
                continue;
            }
            // Only the r part changes: 5.3 times 2 gives 5.6. If the sign of r flips, the lag
            // survives: -5.3 plus 0.5 has r = 0.2 and becomes 5.2.
            const float w = multiply ? u * x : u + x;
            if (lags)
                out[i] = packLagAndR(whole, w);
            else
                out[i] = limited ? limitToUnit(w) : w;
        }
    });
}

void setRangeToValue(const float* in, float* out, std::size_t n, int type, float from, float to, float value,
                     WorkerPool* pool)
{
    const bool lags = type == kMapTypeCrossCorrelation;
    forValues(pool, n, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) {
            const float v = in[i];
            const float whole = lags ? std::trunc(v) : 0.0f;
            const float r = v - whole;
            // A NaN lies in no range and is copied. For type 3 the new value is limited to [-1, 1]
            // by packLagAndR; other types take it as given.
            if (r >= from && r <= to)
                out[i] = lags ? packLagAndR(whole, value) : value;
            else
                out[i] = v;
        }
    });
}

// Averages directions instead of numbers, so lags on both sides of the wrap meet there. With 8
// lags, 7 and 1 average to 0, where a plain mean would give 4.
float circularMeanLagCode(double sumCos, double sumSin, int count, int nrOfLags, int lagScale)
{
    if (nrOfLags <= 0 || count <= 0)
        return 0.0f;
    double a = std::atan2(sumSin / count, sumCos / count);
    // Moves the angle from atan2's range of -pi to pi to one full positive turn, since lag codes
    // count up from 0.
    if (a < 0.0)
        a += 2.0 * std::numbers::pi;
    const double turns = a / (2.0 * std::numbers::pi);
    const double scaled = turns * double(nrOfLags) * double(lagScale);
    // Halves up; the tolerance keeps 2.5 from reading as 2.4999999.
    const double m = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
    const double full = double(nrOfLags) * double(lagScale);
    // Rounding can reach the full turn: with 8 lags, 7.6 at scale 1 rounds to 8, which is lag 0
    // again.
    return m < full ? float(m) : 0.0f;
}

// Each range keeps one running total per value, plus sums of cosines and sines when lags are
// averaged. For other results from type 3 maps only the r part is written, without a lag.
void reduceMaps(std::span<const float* const> maps, std::span<const int> types, float* out, std::size_t n,
                MapReduction op, int resultType, int nrOfLags, int lagScale, WorkerPool* pool)
{
    const std::size_t k = maps.size();
    const bool product = op == MapReduction::Product;
    const bool lagMean = op == MapReduction::Average && resultType == kMapTypeCrossCorrelation;
    // The angle of one unit of the lag code. With 8 lags at scale 1000 a turn is 8000 units, so
    // code 2000 is a quarter turn.
    const double turn = nrOfLags > 0 ? 2.0 * std::numbers::pi / (double(nrOfLags) * double(lagScale)) : 0.0;
    // Map by map over a block of values: each map is read in order.
    forValues(pool, n, [&](std::size_t b, std::size_t e) {
        const std::size_t len = e - b;
        std::vector<double> acc(len, product ? 1.0 : 0.0), c, s;
        if (lagMean) {
            c.assign(len, 0.0);
            s.assign(len, 0.0);
        }
        for (std::size_t m = 0; m < k; ++m) {
            const float* src = maps[m] + b;
            if (types[m] == kMapTypeCrossCorrelation) {
                for (std::size_t i = 0; i < len; ++i) {
                    const float whole = std::trunc(src[i]);
                    const float r = src[i] - whole;
                    if (lagMean) {
                        // The sign belongs to r and not to the lag, so it is removed before the
                        // angle is formed.
                        const double theta = std::fabs(double(whole)) * turn;
                        c[i] += std::cos(theta);
                        s[i] += std::sin(theta);
                    }
                    acc[i] = product ? acc[i] * r : acc[i] + r;
                }
            } else if (product) {
                for (std::size_t i = 0; i < len; ++i)
                    acc[i] *= src[i];
            } else if (m + 3 < k && types[m + 1] != kMapTypeCrossCorrelation &&
                       types[m + 2] != kMapTypeCrossCorrelation && types[m + 3] != kMapTypeCrossCorrelation) {
                // Four plain maps at a time: a quarter of the passes over the sums.
                const float *s1 = maps[m + 1] + b, *s2 = maps[m + 2] + b, *s3 = maps[m + 3] + b;
                for (std::size_t i = 0; i < len; ++i)
                    acc[i] += (double(src[i]) + double(s1[i])) + (double(s2[i]) + double(s3[i]));
                // Together with the loop's own ++m this moves on by four. Six plain maps are read
                // as one group of four and two single ones.
                m += 3;
            } else {
                for (std::size_t i = 0; i < len; ++i)
                    acc[i] += src[i];
            }
        }
        for (std::size_t i = 0; i < len; ++i) {
            const double result = op == MapReduction::Average ? acc[i] / double(k) : acc[i];
            if (lagMean) {
                const float g = circularMeanLagCode(c[i], s[i], int(k), nrOfLags, lagScale);
                // Puts the lag on the side of the sign of r: g = 3 with a mean of -0.4 gives -3.4.
                out[b + i] = result >= 0.0 ? g + float(result) : float(result) - g;
            } else {
                out[b + i] = float(result);
            }
        }
    });
}

namespace {

// Sums and sums of squares of the maps over one block of values.
void sumsOverBlock(std::span<const float* const> maps, std::size_t b, std::size_t len, std::vector<double>& sum,
                   std::vector<double>& squares)
{
    sum.assign(len, 0.0);
    squares.assign(len, 0.0);
    for (const float* map : maps) {
        const float* src = map + b;
        for (std::size_t i = 0; i < len; ++i) {
            const double x = src[i];
            sum[i] += x;
            squares[i] += x * x;
        }
    }
}

}  // namespace

// Written as !(var > 0.0) so that a NaN also counts as no variance; callers that want to pass a
// NaN on must test for it first. For a mean of 100 the limit is 1e-8, for a mean of 0 it is 0.
bool varianceIsZero(double var, double mean)
{
    return !(var > 0.0) || var <= 1e-12 * mean * mean;
}

// Gets the variance from the two sums: 1, 2, 3 give 6 and 14, so var = (14 - 12) / 2 = 1 and t = 2
// / sqrt(1/3), about 3.46. A single map divides 0 by 0 and yields NaN.
void oneGroupT(std::span<const float* const> maps, float* out, std::size_t n, WorkerPool* pool)
{
    const double dk = double(maps.size());
    forValues(pool, n, [&](std::size_t b, std::size_t e) {
        std::vector<double> sum, squares;
        sumsOverBlock(maps, b, e - b, sum, squares);
        for (std::size_t i = 0; i < e - b; ++i) {
            const double mean = sum[i] / dk;
            const double var = (squares[i] - sum[i] * sum[i] / dk) / (dk - 1.0);
            if (std::isnan(var))
                out[b + i] = float(var);
            else
                out[b + i] = varianceIsZero(var, mean) ? 0.0f : float(mean / std::sqrt(var / dk));
        }
    });
}

// For 1, 2, 3 against 4, 5, 6 both variances are 1 and the standard error is sqrt(2/3), so t = -3
// / 0.816, about -3.67.
void twoGroupT(std::span<const float* const> group1, std::span<const float* const> group2, float* out,
               std::size_t n, WorkerPool* pool)
{
    const double n1 = double(group1.size()), n2 = double(group2.size());
    const double scale = std::sqrt(1.0 / n1 + 1.0 / n2);
    forValues(pool, n, [&](std::size_t b, std::size_t e) {
        std::vector<double> s1, q1, s2, q2;
        sumsOverBlock(group1, b, e - b, s1, q1);
        sumsOverBlock(group2, b, e - b, s2, q2);
        for (std::size_t i = 0; i < e - b; ++i) {
            const double m1 = s1[i] / n1, m2 = s2[i] / n2;
            double v1 = (q1[i] - s1[i] * s1[i] / n1) / (n1 - 1.0);
            double v2 = (q2[i] - s2[i] * s2[i] / n2) / (n2 - 1.0);
            if (std::isnan(v1) || std::isnan(v2)) {
                out[b + i] = std::numeric_limits<float>::quiet_NaN();
                continue;
            }
            // Rounding residue of a constant group is set to exactly 0. If only one group is
            // constant, the other still supplies the pooled variance.
            if (varianceIsZero(v1, m1))
                v1 = 0.0;
            if (varianceIsZero(v2, m2))
                v2 = 0.0;
            const double sp = std::sqrt(((n1 - 1.0) * v1 + (n2 - 1.0) * v2) / (n1 + n2 - 2.0));
            const double se = sp * scale;
            // Two constant groups have no t: 0, not the difference of the means.
            out[b + i] = se > 0.0 ? float((m1 - m2) / se) : 0.0f;
        }
    });
}

// Pairs maps by position; surplus maps of the longer group are ignored.
void correlationAcrossMaps(std::span<const float* const> group1, std::span<const float* const> group2, float* out,
                           std::size_t n, WorkerPool* pool)
{
    const std::size_t k = std::min(group1.size(), group2.size());
    forValues(pool, n, [&](std::size_t b, std::size_t e) {
        // nr::pearsn counts its arrays from 1, so element 0 stays unused and the size is k + 1.
        std::vector<float> x(k + 1), y(k + 1);   // once per block, from index 1
        float r = 0.0f, prob = 0.0f, z = 0.0f;
        for (std::size_t i = b; i < e; ++i) {
            for (std::size_t m = 0; m < k; ++m) {
                x[m + 1] = group1[m][i];
                y[m + 1] = group2[m][i];
            }
            nr::pearsn(x.data(), y.data(), k, &r, &prob, &z);
            out[i] = r;
        }
    });
}

// Bounds are tested on the values as stored, with no lag split off. A NaN hits no bound, so it
// carries into the difference unless the other value is excluded.
void maskedDifference(const float* map1, const float* map2, float* out, std::size_t n, const Exclusion& exclusion1,
                      const Exclusion& exclusion2, WorkerPool* pool)
{
    forValues(pool, n, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) {
            const float v1 = map1[i], v2 = map2[i];
            out[i] = exclusion1.hits(v1) || exclusion2.hits(v2) ? 0.0f : v1 - v2;
        }
    });
}
