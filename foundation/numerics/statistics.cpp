/*
 * Computes statistics over float arrays that start at index 1, so element 0 is not read and a
 * caller passes a pointer to one place before the first value. The t statistics are built on
 * avevar, and the two whole-array correlations on deviationSums. The running versions share
 * accumulatePair and keep all their state in variables the caller owns. spear ranks private copies
 * by alternating sort2 and crank, while kstwo reorders the caller's arrays. Zero spread mostly
 * gives a result of 0 instead of a division by zero.
 */
#include "foundation/numerics/statistics.h"

#include "foundation/numerics/numerics_log.h"
#include "foundation/numerics/sorting.h"
#include "foundation/numerics/special_functions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace nr {

// Needs n of at least 2, since n = 1 makes the variance 0/0. For 1, 2, 4 the mean is 2.333, the
// squared deviations add up to 4.667, and the variance is 4.667 / 2 = 2.333.
void avevar(const float data[], unsigned long n, float* ave, float* var)
{
    float sum = 0.0f;
    for (unsigned long j = 1; j <= n; ++j)
        sum += data[j];
    *ave = sum / n;
    // ep would be 0 in exact arithmetic. What it gathers is the rounding error of the mean, and ep
    // * ep / n takes that error out of the sum of squares.
    float ep = 0.0f;
    float v = 0.0f;
    for (unsigned long j = 1; j <= n; ++j) {
        const float s = data[j] - *ave;
        ep += s;
        v += s * s;
    }
    *var = (v - ep * ep / n) / (n - 1);
}

void ttest(const float data1[], unsigned long n1, const float data2[], unsigned long n2, float* t, float* /*prob*/)
{
    float ave1;
    float var1;
    float ave2;
    float var2;
    avevar(data1, n1, &ave1, &var1);
    avevar(data2, n2, &ave2, &var2);
    // Each sample uses up one degree of freedom for its own mean. For 1, 2, 3 against 2, 3, 4 both
    // variances are 1, svar is 1 and t = -1 / sqrt(2/3) = -1.22.
    const float df = static_cast<float>(n1 + n2 - 2);
    const float svar = ((n1 - 1) * var1 + (n2 - 1) * var2) / df;
    // Two constant samples give t = 0 even when their means differ, so 0 here does not prove equal
    // means.
    if (svar == 0.0f) {
        *t = 0.0f;
        return;
    }
    *t = static_cast<float>((ave1 - ave2) / std::sqrt(svar * (1.0 / n1 + 1.0 / n2)));
}

void tutest(const float data1[], unsigned long n1, const float data2[], unsigned long n2, float* t, float* /*prob*/)
{
    float ave1;
    float var1;
    float ave2;
    float var2;
    avevar(data1, n1, &ave1, &var1);
    avevar(data2, n2, &ave2, &var2);
    // One constant sample is fine, because the other still keeps the denominator above 0. Only two
    // zero variances need this exit.
    if (var1 == 0.0f && var2 == 0.0f) {
        *t = 0.0f;
        return;
    }
    *t = (ave1 - ave2) / std::sqrt(var1 / n1 + var2 / n2);
}

namespace {

// Sums of squared and crossed deviations from the means.
void deviationSums(const float x[], const float y[], unsigned long n, float& sxx, float& syy, float& sxy)
{
    float ax = 0.0f;
    float ay = 0.0f;
    for (unsigned long j = 1; j <= n; ++j) {
        ax += x[j];
        ay += y[j];
    }
    // The means must be complete before the second pass. With n = 0 they are 0/0, but that pass
    // then does not run and the three sums stay 0.
    ax /= n;
    ay /= n;
    sxx = syy = sxy = 0.0f;
    for (unsigned long j = 1; j <= n; ++j) {
        const float xt = x[j] - ax;
        const float yt = y[j] - ay;
        sxx += xt * xt;
        syy += yt * yt;
        sxy += xt * yt;
    }
}

}  // namespace

void pearsn(const float x[], const float y[], unsigned long n, float* r, float* /*prob*/, float* /*z*/)
{
    float sxx;
    float syy;
    float sxy;
    deviationSums(x, y, n, sxx, syy, sxy);
    // A constant x or y makes root 0, and r is then reported as 0. The test root > 0 also fails
    // for NaN, so NaN sums end in r = 0 too.
    const float root = std::sqrt(sxx * syy);
    *r = root > 0.0f ? sxy / root : 0.0f;
}

void pearsn_prob(const float x[], const float y[], unsigned long n, float* r, float* prob, float* z)
{
    // Besides giving too few degrees of freedom, n below 2 would make the unsigned n - 2 further
    // down wrap to a huge number.
    if (n <= 2) {
        appendLogLine(
            QStringLiteral("// ERROR: can not compute \"r\" and \"p\" because there are less than 3 data points"));
        *r = 0.0f;
        *z = 0.0f;
        *prob = 1.0f;
        return;
    }
    float sxx;
    float syy;
    float sxy;
    deviationSums(x, y, n, sxx, syy, sxy);
    // The product is formed in double because it can leave the float range when its factors do
    // not: 1e-25 * 1e-25 is 1e-50, which a float would turn into 0.
    const double root = std::sqrt(double(sxx) * double(syy));
    *r = root > 0.0 ? static_cast<float>(sxy / root) : 0.0f;
    *prob = static_cast<float>(r_to_p(*r, std::uint32_t(n - 2)));
}

namespace {

// Welford's update: the deviation from the previous mean times the deviation from
// the new one, so that sxx, syy and sxy stay the exact sums of squared and
// crossed deviations (the new-mean deviation alone undercounts by (n-1)/n).
void accumulatePair(float x, float y, unsigned long& n, float& sx, float& sy, float& sxx, float& syy, float& sxy)
{
    // The old means must be taken before n, sx and sy change. The first pair has no old mean, and
    // its deviation of 0 leaves the sums at 0 where 0/0 would spoil them for good. For x = 1 then
    // 3, the second step adds (3 - 1) * (3 - 2) = 2, the same as 1 + 1 around the mean 2.
    const float dxOld = n > 0 ? x - sx / n : 0.0f;
    const float dyOld = n > 0 ? y - sy / n : 0.0f;
    ++n;
    sx += x;
    sy += y;
    const float dy = y - sy / n;
    sxx += dxOld * (x - sx / n);
    syy += dyOld * dy;
    sxy += dxOld * dy;
}

}  // namespace

void pearsn_inc(float x, float y, unsigned long& n, float& sx, float& sy, float& sxx, float& syy, float& sxy,
                float& r)
{
    accumulatePair(x, y, n, sx, sy, sxx, syy, sxy);
    const float root = std::sqrt(sxx * syy);
    r = root > 0.0f ? sxy / root : 0.0f;
}

void regr_inc(float x, float y, unsigned long& n, float& sx, float& sy, float& sxx, float& syy, float& sxy, float& a,
              float& b, float& ybar)
{
    accumulatePair(x, y, n, sx, sy, sxx, syy, sxy);
    // While all x are equal the slope is 0 and the intercept equals ybar. For (1, 2) and (3, 6),
    // sxx = 2 and sxy = 4, so b = 2, ybar = 4 and a = 4 - 2 * 2 = 0.
    b = sxx > 0.0f ? sxy / sxx : 0.0f;
    ybar = sy / n;
    a = ybar - b * sx / n;
}

// Ranks overwrite values from left to right, which works because comparisons look only at j and
// beyond. 10, 20, 20, 30 becomes 1, 2.5, 2.5, 4 with s = 2^3 - 2 = 6.
void crank(unsigned long n, float w[], float* s)
{
    *s = 0.0f;
    unsigned long j = 1;
    while (j < n) {
        if (w[j + 1] != w[j]) {
            w[j] = static_cast<float>(j);
            ++j;
        } else {
            unsigned long jt = j + 1;
            while (jt <= n && w[jt] == w[j])
                ++jt;
            // The tied run covers j to jt - 1, so this is the average of its first and last rank.
            const float rank = 0.5f * (j + jt - 1);
            for (unsigned long ji = j; ji <= jt - 1; ++ji)
                w[ji] = rank;
            const float t = static_cast<float>(jt - j);
            *s += t * t * t - t;
            j = jt;
        }
    }
    // The last value still needs its rank if it stands alone. A tie reaching the end leaves j at n
    // + 1 and has already ranked it.
    if (j == n)
        w[n] = static_cast<float>(n);
}

void spear(const float data1[], const float data2[], unsigned long n, float* d, float* zd, float* probd, float* rs,
           float* probrs)
{
    // Work copies indexed 1..n (element 0 unused).
    std::vector<float> wksp1;
    std::vector<float> wksp2;
    try {
        wksp1.resize(n + 1);
        wksp2.resize(n + 1);
    } catch (const std::bad_alloc&) {
        logNumericalError("allocation failure in spear");
        *d = *zd = *probd = *rs = *probrs = std::nanf("");
        return;
    }
    std::copy(data1 + 1, data1 + n + 1, wksp1.begin() + 1);
    std::copy(data2 + 1, data2 + n + 1, wksp2.begin() + 1);
    float sf;
    float sg;
    // Each sort2 carries the other array along, so pairs stay together. By the second sort wksp1
    // already holds ranks, which travel with their partners while wksp2 is put in order and
    // ranked.
    sort2(n, wksp1.data(), wksp2.data());
    crank(n, wksp1.data(), &sf);
    sort2(n, wksp2.data(), wksp1.data());
    crank(n, wksp2.data(), &sg);
    *d = 0.0f;
    for (unsigned long j = 1; j <= n; ++j) {
        const float diff = wksp1[j] - wksp2[j];
        *d += diff * diff;
    }
    const float en = static_cast<float>(n);
    const float en3n = en * en * en - en;
    // aved and vard are the mean and variance of d expected for unrelated samples, corrected for
    // ties. Ranks 1, 2, 3 against 3, 1, 2 give d = 6, en3n = 24, aved = 4 and rs = 1 - 6/24 * 6 =
    // -0.5.
    const float aved = en3n / 6.0f - (sf + sg) / 12.0f;
    const float fac = (1.0f - sf / en3n) * (1.0f - sg / en3n);
    const float vard = ((en - 1.0f) * en * en * (en + 1.0f) * (en + 1.0f) / 36.0f) * fac;
    // d is already written at this point, while zd and probd keep whatever the caller had in them.
    if (vard == 0.0f || fac == 0.0f) {
        *rs = 0.0f;
        *probrs = 0.0f;
        return;
    }
    *zd = (*d - aved) / std::sqrt(vard);
    *probd = erfcc(std::fabs(*zd) / 1.4142136f);
    *rs = (1.0f - (6.0f / en3n) * (*d + (sf + sg) / 12.0f)) / std::sqrt(fac);
}

void kstwo(float data1[], unsigned long n1, float data2[], unsigned long n2, float* d, float* /*prob*/)
{
    sort(n1, data1);
    sort(n2, data2);
    const float en1 = static_cast<float>(n1);
    const float en2 = static_cast<float>(n2);
    unsigned long j1 = 1;
    unsigned long j2 = 1;
    float fn1 = 0.0f;
    float fn2 = 0.0f;
    *d = 0.0f;
    // Once one sample is used up its distribution stands at 1 and the other can only climb towards
    // it, so no larger distance can follow. For 1, 2 against 2, 3 the result is 0.5.
    while (j1 <= n1 && j2 <= n2) {
        const float d1 = data1[j1];
        const float d2 = data2[j2];
        if (d1 <= d2)
            fn1 = j1++ / en1;
        if (d2 <= d1)
            fn2 = j2++ / en2;
        const float dt = std::fabs(fn2 - fn1);
        if (dt > *d)
            *d = dt;
    }
}

// sig is read only when mwt is non-zero, and its entries must then not be 0. The x values must not
// all be equal, or st2 is 0 and the slope has no value.
void fit(const float x[], const float y[], int ndata, const float sig[], int mwt, float* a, float* b, float* siga,
         float* sigb, float* chi2, float* q)
{
    float sx = 0.0f;
    float sy = 0.0f;
    float ss = 0.0f;
    float st2 = 0.0f;
    *b = 0.0f;
    if (mwt) {
        for (int i = 1; i <= ndata; ++i) {
            const float wt = 1.0f / (sig[i] * sig[i]);
            ss += wt;
            sx += x[i] * wt;
            sy += y[i] * wt;
        }
    } else {
        for (int i = 1; i <= ndata; ++i) {
            sx += x[i];
            sy += y[i];
        }
        ss = static_cast<float>(ndata);
    }
    // Measuring x from its weighted mean lets the slope be found before the intercept. For x = 1,
    // 2, 3 and y = 2, 4, 6, t is -1, 0, 1, st2 is 2, b = 4 / 2 = 2 and a = (12 - 6 * 2) / 3 = 0.
    const float sxoss = sx / ss;
    if (mwt) {
        for (int i = 1; i <= ndata; ++i) {
            const float t = (x[i] - sxoss) / sig[i];
            st2 += t * t;
            *b += t * y[i] / sig[i];
        }
    } else {
        for (int i = 1; i <= ndata; ++i) {
            const float t = x[i] - sxoss;
            st2 += t * t;
            *b += t * y[i];
        }
    }
    *b /= st2;
    *a = (sy - sx * (*b)) / ss;
    *siga = std::sqrt((1.0f + sx * sx / (ss * st2)) / ss);
    *sigb = std::sqrt(1.0f / st2);
    *chi2 = 0.0f;
    *q = 1.0f;
    if (mwt) {
        for (int i = 1; i <= ndata; ++i) {
            const float e = (y[i] - (*a) - (*b) * x[i]) / sig[i];
            *chi2 += e * e;
        }
        *q = gammq(0.5f * (ndata - 2), 0.5f * (*chi2));
    } else {
        for (int i = 1; i <= ndata; ++i) {
            const float e = y[i] - (*a) - (*b) * x[i];
            *chi2 += e * e;
        }
        // Without given errors the scatter about the line supplies them, so siga and sigb are
        // scaled by it. This needs at least 3 points; q stays 1 because there is nothing
        // independent to test chi2 against.
        const float sigdat = std::sqrt((*chi2) / (ndata - 2));
        *siga *= sigdat;
        *sigb *= sigdat;
    }
}

}  // namespace nr
