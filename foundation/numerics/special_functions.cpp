/*
 * Computes gamma, beta and error functions with their inverses, and converts test statistics to p
 * values and back. Two precision paths run side by side: float results come from gammln, gser, gcf
 * and betacf, while t, F and r use double-precision log-gamma terms and a tighter tolerance. Both
 * incomplete beta paths share one continued fraction. TailProbability goes from statistic to p,
 * inverseIncompleteBeta goes back for t, F and r, and z relies on the complementary error function
 * and its inverse.
 */
#include "foundation/numerics/special_functions.h"

#include "foundation/numerics/numerics_log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kGammaMaxIterations = 100;
// Relative change at which the float-result series and fractions stop; it is near the resolution
// of a float, so more steps would not show in the result.
constexpr double kGammaEps = 3.0e-7;
// Takes the place of a denominator that comes too close to zero in the continued fractions, so
// that the next division stays finite.
constexpr double kFpMin = 1.0e-30;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Squares in single precision, as the historical routines did.
inline double squareF(double v)
{
    // The argument is rounded before squaring, so the normal density carries only float accuracy.
    // In inverfc the square enters just the slope, which affects the speed of convergence and not
    // the root.
    const float f = static_cast<float>(v);
    return static_cast<double>(f * f);
}

}  // namespace

namespace nr {

// ln Gamma(x) by the Lanczos approximation, for x above 0; gammq and betai check this before they
// call. The final division by x turns the value for x + 1 into the one for x.
double gammln(double x)
{
    static const double cof[6] = {76.18009172947146,     -86.50532032941677,    24.01409824083091,
                                  -1.231739572450155,    0.1208650973866179e-2, -0.5395239384953e-5};
    double y = x;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (double c : cof)
        ser += c / ++y;
    return -tmp + std::log(2.5066282746310005 * ser / x);
}

// P(a, x) as x^a e^-x / Gamma(a) times a power series, with ln Gamma(a) left in gln. For a = 1, x
// = 1 the terms 1, 1/2, 1/6, ... add up to e - 1, and the factor e^-1 gives P = 0.632.
void gser(float* gamser, float a, float x, float* gln)
{
    *gln = static_cast<float>(gammln(a));
    // x = 0 has the exact answer 0 and must not reach the logarithm below.
    if (x <= 0.0f) {
        if (x < 0.0f) {
            logNumericalError("x less than 0 in routine gser");
            *gamser = kNaN;
            return;
        }
        *gamser = 0.0f;
        return;
    }
    double ap = a;
    double sum = 1.0 / a;
    double del = sum;
    for (int n = 1; n <= kGammaMaxIterations; ++n) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * kGammaEps) {
            *gamser = static_cast<float>(sum * std::exp(-x + a * std::log(double(x)) - *gln));
            return;
        }
    }
    logNumericalError("a too large, ITMAX too small in routine gser");
    *gamser = kNaN;
}

// Q(a, x), the complement of gser, from a continued fraction by the modified Lentz method. For a =
// 1, x = 2 the start h is 0.5, the first numerator is 0 and the step factor 1, so the result is 2
// e^-2 * 0.5 = 0.135.
void gcf(float* gammcf, float a, float x, float* gln)
{
    *gln = static_cast<float>(gammln(a));
    double b = double(x) + 1.0 - a;
    // Lentz's method starts c at infinity; this huge value makes an / c vanish in the first step.
    double c = 1.0 / kFpMin;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= kGammaMaxIterations; ++i) {
        const double an = -i * (i - double(a));
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < kFpMin)
            d = kFpMin;
        c = b + an / c;
        if (std::fabs(c) < kFpMin)
            c = kFpMin;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < kGammaEps) {
            *gammcf = static_cast<float>(std::exp(-x + a * std::log(double(x)) - *gln) * h);
            return;
        }
    }
    logNumericalError("a too large, ITMAX too small in gcf");
    *gammcf = kNaN;
}

namespace {

// The incomplete gamma function, P from the series below a + 1 and Q from the
// continued fraction above; the other one is 1 minus it.
float incompleteGamma(float a, float x, bool wantP)
{
    // The negated comparisons also reject NaN.
    if (!(x >= 0.0f) || !(a > 0.0f)) {
        logNumericalError("Invalid arguments in routine gammq");
        return kNaN;
    }
    float gln = 0.0f;
    float value = 0.0f;
    // The series converges quickly below a + 1 and the fraction above it, so either stays within
    // the iteration limit for moderate a.
    const bool series = x < a + 1.0f;
    if (series)
        gser(&value, a, x, &gln);
    else
        gcf(&value, a, x, &gln);
    // A NaN from a failed expansion stays NaN through the subtraction.
    return series == wantP ? value : 1.0f - value;
}

}  // namespace

float gammp(float a, float x)
{
    return incompleteGamma(a, x, true);
}

float gammq(float a, float x)
{
    return incompleteGamma(a, x, false);
}

// The continued fraction of I_x(a, b) by the modified Lentz method, at most
// `iterations` steps; `converged` says whether a step changed it by less than eps.
static double lentzBetaFraction(double a, double b, double x, int iterations, double eps, double tiny,
                                bool& converged)
{
    // Each pass applies two coefficients of the fraction, an even and an odd one. With b = 1 the
    // first even coefficient is 0, the fraction ends at 1 / (1 - x), and I_x(a, 1) comes out as
    // x^a.
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double c = 1.0;
    double d = 1.0 - qab * x / qap;
    if (std::fabs(d) < tiny)
        d = tiny;
    d = 1.0 / d;
    double h = d;
    converged = false;
    for (int m = 1; m <= iterations; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        // Only the factor of the odd half step is tested; the even one has already gone into h.
        if (std::fabs(del - 1.0) < eps) {
            converged = true;
            break;
        }
    }
    return h;
}

// Unlike the gamma routines, this one returns its last estimate after logging that it did not
// converge, so the caller sees no NaN.
float betacf(double a, double b, double x)
{
    bool converged = false;
    const double h = lentzBetaFraction(a, b, x, 100, kGammaEps, kFpMin, converged);
    if (!converged)
        appendLogLine(QStringLiteral("// ERROR: a or b too big, or MAXIT too small in betacf"));
    return static_cast<float>(h);
}

float betai(float a, float b, float x)
{
    if (!(a > 0.0f) || !(b > 0.0f)) {
        logNumericalError("Bad a or b in routine betai");
        return kNaN;
    }
    if (x < 0.0f || x > 1.0f)
        return 0.0f;
    // The two end points are answered here because the prefactor takes the logarithm of both x and
    // 1 - x.
    if (x == 0.0f)
        return 0.0f;
    if (x == 1.0f)
        return 1.0f;
    const float bt = static_cast<float>(std::exp(gammln(a + b) - gammln(a) - gammln(b) + a * std::log(double(x)) +
                                                 b * std::log(1.0 - x)));
    // The fraction converges quickly only below this limit; above it I_x(a, b) = 1 - I_(1-x)(b, a)
    // is used. For a = b = 2, x = 0.75 the limit is 0.5, so the result is 1 - 0.15625 = 0.84375.
    if (x < (a + 1.0f) / (a + b + 2.0f))
        return bt * betacf(a, b, x) / a;
    return 1.0f - bt * betacf(b, a, 1.0 - x) / b;
}

// Solves I_x(a, b) = p from an approximate start, refined by at most ten Halley steps. The error
// term comes from betai, so x is no more accurate than single precision allows.
double invbetai(double p, double a, double b)
{
    constexpr double eps = 1.0e-8;
    if (p <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return 1.0;
    const double a1 = a - 1.0;
    const double b1 = b - 1.0;
    double x;
    double t;
    double u;
    // With both parameters at least 1 the start comes from a normal quantile for p, mapped to the
    // beta scale.
    if (a >= 1.0 && b >= 1.0) {
        const double pp = (p < 0.5) ? p : 1.0 - p;
        t = std::sqrt(-2.0 * std::log(pp));
        x = (2.30753 + t * 0.27061) / (1.0 + t * (0.99229 + t * 0.04481)) - t;
        if (p < 0.5)
            x = -x;
        const double al = (squareF(x) - 3.0) / 6.0;
        const double h = 2.0 / (1.0 / (2.0 * a - 1.0) + 1.0 / (2.0 * b - 1.0));
        const double w =
            (x * std::sqrt(al + h) / h) - (1.0 / (2.0 * b - 1.0) - 1.0 / (2.0 * a - 1.0)) * (al + 5.0 / 6.0 - 2.0 / (3.0 * h));
        x = a / (a + b * std::exp(2.0 * w));
    } else {
        // Otherwise the integral is approximated by a power law at each end; t / w is the share of
        // the left piece and decides which one is inverted.
        const double lna = std::log(a / (a + b));
        const double lnb = std::log(b / (a + b));
        t = std::exp(a * lna) / a;
        u = std::exp(b * lnb) / b;
        const double w = t + u;
        if (p < t / w)
            x = std::pow(a * w * p, 1.0 / a);
        else
            x = 1.0 - std::pow(b * w * (1.0 - p), 1.0 / b);
    }
    const double afac = -gammln(a) - gammln(b) + gammln(a + b);
    for (int j = 0; j < 10; ++j) {
        if (x == 0.0 || x == 1.0)
            return x;
        const double err = betai(static_cast<float>(a), static_cast<float>(b), static_cast<float>(x)) - p;
        // This is the beta density at x, the slope for Newton's step.
        t = std::exp(a1 * std::log(x) + b1 * std::log(1.0 - x) + afac);
        u = err / t;
        // Halley's correction uses the second derivative; the min keeps the divisor at 0.5 or
        // more, so a step at most doubles in that direction.
        t = u / (1.0 - 0.5 * std::min(1.0, u * (a1 / x - b1 / (1.0 - x))));
        x -= t;
        // A step past 0 is cut to half the way there: from x = 0.1 a step of 0.3 gives -0.2, and
        // 0.5 * (-0.2 + 0.3) = 0.05. The test for 1 does the same at the other end.
        if (x <= 0.0)
            x = 0.5 * (x + t);
        if (x >= 1.0)
            x = 0.5 * (x + t + 1.0);
        if (std::fabs(t) < eps * x && j > 0)
            break;
    }
    return x;
}

// Complementary error function in single precision, fitted for |x| and mirrored by erfc(-x) = 2 -
// erfc(x).
float erfcc(float x)
{
    const float z = std::fabs(x);
    const float t = 1.0f / (1.0f + 0.5f * z);
    const float ans =
        t * std::exp(-z * z - 1.26551223f +
                     t * (1.00002368f +
                          t * (0.37409196f +
                               t * (0.09678418f +
                                    t * (-0.18628806f +
                                         t * (0.27886807f +
                                              t * (-1.13520398f +
                                                   t * (1.48851587f + t * (-0.82215223f + t * 0.17087277f)))))))));
    return x >= 0.0f ? ans : 2.0f - ans;
}

// Complementary error function for z >= 0 as an exponential of a Chebyshev series. The series is
// summed by Clenshaw's recurrence from the last coefficient down, with cof[0] counted half at the
// end.
double erfccheb(double z)
{
    static const double cof[28] = {
        -1.3026537197817094, 6.4196979235649026e-1, 1.9476473204185836e-2, -9.561514786808631e-3,
        -9.46595344482036e-4, 3.66839497852761e-4,  4.2523324806907e-5,    -2.0278578112534e-5,
        -1.624290004647e-6,   1.303655835580e-6,    1.5626441722e-8,       -8.5238095915e-8,
        6.529054439e-9,       5.059343495e-9,       -9.91364156e-10,       -2.27365122e-10,
        9.6467911e-11,        2.394038e-12,         -6.886027e-12,         8.94487e-13,
        3.13092e-13,          -1.12708e-13,         3.81e-16,              7.106e-15,
        -1.523e-15,           -9.4e-17,             1.21e-16,              -2.8e-17};
    if (!(z >= 0.0)) {
        logNumericalError("function erfccheb requires nonnegative argument");
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Maps z from 0 to infinity onto t from 1 down to 0; ty is twice the Chebyshev argument, so z
    // = 0 gives 2 and z = 2 gives 0.
    const double t = 2.0 / (2.0 + z);
    const double ty = 4.0 * t - 2.0;
    double d = 0.0;
    double dd = 0.0;
    for (int j = 27; j > 0; --j) {
        const double tmp = d;
        d = ty * d - dd + cof[j];
        dd = tmp;
    }
    return t * std::exp(-z * z + 0.5 * (cof[0] + ty * d) - dd);
}

double erf(double x)
{
    return x >= 0.0 ? 1.0 - erfccheb(x) : erfccheb(-x) - 1.0;
}

// For positive x the tail is computed directly and not as 1 - erf, so very small values keep their
// digits.
double erfc(double x)
{
    return x >= 0.0 ? erfccheb(x) : 2.0 - erfccheb(-x);
}

// Inverse of erfc for p between 0 and 2. The limits there are infinite, and plus or minus 100 is
// returned in their place.
double inverfc(double p)
{
    if (p >= 2.0)
        return -100.0;
    if (p <= 0.0)
        return 100.0;
    // Only the half below 1 is solved and the sign is restored at the end: p = 1.95 is solved as
    // 0.05, giving 1.386 and then -1.386.
    const double pp = (p < 1.0) ? p : 2.0 - p;
    const double t = std::sqrt(-2.0 * std::log(pp / 2.0));
    double x = -0.70711 * ((2.30753 + t * 0.27061) / (1.0 + t * (0.99229 + t * 0.04481)) - t);
    // Two Halley steps refine the rational starting value; the constant 1.128... is 2 / sqrt(pi),
    // from the slope of erfc.
    for (int j = 0; j < 2; ++j) {
        const double err = erfc(x) - pp;
        x += err / (1.12837916709551257 * std::exp(-squareF(x)) - x * err);
    }
    return p < 1.0 ? x : -x;
}

double inverf(double p)
{
    return inverfc(1.0 - p);
}

// The density at x, not a tail probability.
double normaldist_p(double x, double mu, double sigma)
{
    if (!(sigma > 0.0)) {
        logNumericalError("bad sigma in function: normaldist_p");
        return std::numeric_limits<double>::quiet_NaN();
    }
    return (0.398942280401432678 / sigma) * std::exp(-0.5 * squareF((x - mu) / sigma));
}

// Written with erfc so that a value far below mu is computed as a small tail directly; x = mu
// gives 0.5.
double normaldist_cdf(double x, double mu, double sigma)
{
    return 0.5 * erfc(-0.707106781186547524 * (x - mu) / sigma);
}

// p = 0.975 becomes inverfc(1.95) = -1.386, which yields mu + 1.96 sigma. The ends 0 and 1 are
// refused because their quantiles are infinite.
double normaldist_invcdf(double p, double mu, double sigma)
{
    if (!(p > 0.0) || !(p < 1.0)) {
        logNumericalError("bad p value in function: normaldist_invcdr");
        return std::numeric_limits<double>::quiet_NaN();
    }
    return -1.41421356237309505 * sigma * inverfc(2.0 * p) + mu;
}

// Within this namespace erfc means the function above, not the C library's.
double z_to_p(double z)
{
    return erfc(std::fabs(z) / std::sqrt(2.0));
}

double p_to_z(double p)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    return std::sqrt(2.0) * inverfc(p);
}

double t_to_p(double t, std::uint32_t df)
{
    if (df < 2) {
        appendLogLine(QStringLiteral("// ERROR - Can not compute \"p\" value for \"t\" value because df < 2."));
        return 1.0;
    }
    // The gamma terms are formed anew on each call; a loop over many t values with one df should
    // keep a TailProbability object.
    return TailProbability(TailProbability::Kind::T, df)(t);
}

double p_to_t(double p, double df)
{
    if (p <= 0.0 || p >= 1.0)
        return 0.0;
    if (!(df > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    // p = I_x(df/2, 1/2) with x = df / (df + t^2), 1 - x = t^2 / (df + t^2).
    const BetaPoint at = inverseIncompleteBeta(0.5 * df, 0.5, p, 1.0 - p);
    // Solves x = df / (df + t^2) for t. Taking y from the solver and not as 1 - x keeps a small t
    // accurate. The sign of t is lost, as p covers both tails.
    return std::sqrt(df * at.y / at.x);
}

double F_to_p(double F, std::uint32_t df1, std::uint32_t df2)
{
    if (df1 == 0 || df2 == 0) {
        appendLogLine(QStringLiteral("// ERROR - Can not compute \"p\" value for \"F\" value because df < 1."));
        return 1.0;
    }
    return TailProbability(TailProbability::Kind::F, df1, df2)(F);
}

double p_to_F(double p, double df1, double df2)
{
    if (p <= 0.0 || p >= 1.0)
        return 1.0;
    if (!(df1 > 0.0) || !(df2 > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    // p = I_y(df2/2, df1/2) with y = df2 / (df2 + df1 F), 1 - y = df1 F / (df2 + df1 F):
    // the tail itself is solved, so a small p keeps its digits.
    const BetaPoint at = inverseIncompleteBeta(0.5 * df2, 0.5 * df1, p, 1.0 - p);
    return df2 * at.y / (df1 * at.x);
}

double r_to_p(double r, std::uint32_t df)
{
    if (df == 0) {
        appendLogLine(
            QStringLiteral("// ERROR - Can not compute \"p\" value from correlation value because n < 3."));
        return 1.0;
    }
    // |r| >= 1 is a perfect correlation (p 0); r = 0 gives 1.
    return TailProbability(TailProbability::Kind::R, df)(r);
}

float p_to_r(float p, std::uint32_t df)
{
    // p = 0, a negative p and NaN all give 1, the highest threshold.
    if (!(p > 0.0f))
        return 1.0f;
    if (p >= 1.0f)
        return 0.0f;
    if (df == 0)
        return std::numeric_limits<float>::quiet_NaN();
    // r^2 = t^2 / (df + t^2) = 1 - x of the t inverse.
    const BetaPoint at = inverseIncompleteBeta(0.5 * double(df), 0.5, double(p), 1.0 - double(p));
    // With df = 2 the relation reduces to p = 1 - r, so p = 0.05 gives y = 0.9025 and r = 0.95.
    return float(std::sqrt(at.y));
}

float X2_to_p(float chi2, std::uint32_t df)
{
    if (df == 0) {
        appendLogLine(QStringLiteral("// ERROR - Can not compute \"p\" value for \"X2\" value because df < 1."));
        return 1.0f;
    }
    // The chi-square tail is Q(df / 2, chi2 / 2): df = 2 and chi2 = 4 give Q(1, 2) = 0.135. A
    // negative chi2 is logged by gammq and gives NaN.
    return gammq(0.5f * static_cast<float>(df), 0.5f * chi2);
}

// Kolmogorov-Smirnov tail probability, the alternating sum of 2 exp(-2 j^2 lambda^2). For lambda =
// 1 the terms are 0.2707, -0.00067 and 3e-8, and the third one ends the sum.
float probks(float lambda)
{
    const float a2 = -2.0f * lambda * lambda;
    float fac = 2.0f;
    float sum = 0.0f;
    float termbf = 0.0f;
    for (int j = 1; j <= 100; ++j) {
        const float term = fac * std::exp(a2 * j * j);
        sum += term;
        if (std::fabs(term) <= 0.001f * termbf || std::fabs(term) <= 1.0e-8f * sum)
            return sum;
        fac = -fac;
        termbf = std::fabs(term);
    }
    // For lambda near 0 the terms hardly shrink and the sum does not settle; the probability tends
    // to 1 there.
    return 1.0f;
}

namespace {

double logGamma(double x)
{
    int sign = 0;
    return ::lgamma_r(x, &sign);   // the reentrant form: fits run on several threads
}

double betaFraction(double a, double b, double x)
{
    // The flag is not passed on: if 20000 steps do not suffice, the last estimate is used. Large
    // degrees of freedom need far more steps than the 100 of betacf.
    bool converged = false;
    return lentzBetaFraction(a, b, x, 20000, 1e-15, 1e-300, converged);
}

}  // namespace

namespace {

// I_x(a, b) with the gamma terms given; the prefactor in logarithms, since it
// lies far below the double range before the product does.
double betaWithGammas(double a, double b, double logGammas, double x, double y)
{
    if (std::isnan(x) || std::isnan(y))
        return std::numeric_limits<double>::quiet_NaN();
    if (x <= 0.0)
        return 0.0;
    if (y <= 0.0)
        return 1.0;
    const double logFront = logGammas + a * std::log(x) + b * std::log(y);
    // The same switch as in betai, but y comes from the caller, so a y too small to show in 1 - x
    // is not lost.
    if (x < (a + 1.0) / (a + b + 2.0))
        return std::exp(logFront) * betaFraction(a, b, x) / a;
    return 1.0 - std::exp(logFront) * betaFraction(b, a, y) / b;
}

double logGammasOf(double a, double b)
{
    // This is -ln B(a, b). It depends only on the parameters, so callers compute it once and pass
    // it along.
    return logGamma(a + b) - logGamma(a) - logGamma(b);
}

// ln I_x(a, b) and ln(x^a y^b / B(a, b)), from ln x and ln y. Their
// difference gives the slope of ln I over w = ln(x / y): d ln I / dw =
// x^a y^b / (B I).
struct LogBeta {
    double logI, logFront;
};

LogBeta logBetaWithGammas(double a, double b, double logGammas, double logX, double logY)
{
    const double x = std::exp(logX), y = std::exp(logY);
    const double logFront = logGammas + a * logX + b * logY;
    if (x < (a + 1.0) / (a + b + 2.0))
        return {logFront + std::log(betaFraction(a, b, x) / a), logFront};
    return {std::log1p(-std::exp(logFront) * betaFraction(b, a, y) / b), logFront};
}

// ln(1 / (1 + e^-w)) without overflow.
double logSigmoid(double w)
{
    // For w = -1000 the first form would need e^1000; the second gives -1000 directly.
    return w >= 0.0 ? -std::log1p(std::exp(-w)) : w - std::log1p(std::exp(w));
}

// The point with I_x(a, b) = p for p <= 1/2, found in w = ln(x / y), in which
// ln I is concave: Newton steps from either side end on the root's lower
// side and then climb to it, a bracket catches what rounding throws out.
BetaPoint lowerTailPoint(double a, double b, double p)
{
    const double logGammas = logGammasOf(a, b);
    const double target = std::log(p);
    // For small x, I ~ x^a / (a B(a, b)); no start beyond the mean.
    const double logX0 = std::min((target + std::log(a) - logGammas) / a, std::log(a / (a + b)));
    // Turns ln x into ln(x / y), with y = 1 - x.
    double w = logX0 - std::log1p(-std::exp(logX0));
    double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 200; ++i) {
        const LogBeta v = logBetaWithGammas(a, b, logGammas, logSigmoid(w), logSigmoid(-w));
        const double g = v.logI - target;
        // An exact hit or a value that is not finite ends the search at the current w.
        if (g == 0.0 || !std::isfinite(g))
            break;
        (g > 0.0 ? hi : lo) = w;
        // Newton's step for ln I; the exponential is the slope described at LogBeta.
        double next = w - g / std::exp(v.logFront - v.logI);
        // A step outside the bracket, or NaN, is replaced: by the midpoint if both ends are known,
        // otherwise by a growing walk towards the root. From w = -3 with g > 0 and no lower end it
        // goes to -7.
        if (!(next > lo && next < hi))
            next = std::isfinite(lo) && std::isfinite(hi) ? 0.5 * (lo + hi) : (g > 0.0 ? w - 1.0 - std::fabs(w)
                                                                                          : w + 1.0 + std::fabs(w));
        const bool done = std::fabs(next - w) <= 1e-14 * (1.0 + std::fabs(w));
        w = next;
        if (done || hi - lo <= 1e-15 * (1.0 + std::fabs(w)))
            break;
    }
    // x and y are each formed from their own logarithm, so neither loses digits by subtraction
    // from 1.
    return {std::exp(logSigmoid(w)), std::exp(logSigmoid(-w))};
}

}  // namespace

BetaPoint inverseIncompleteBeta(double a, double b, double p, double q)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (!(a > 0.0) || !(b > 0.0) || std::isnan(p) || std::isnan(q))
        return {nan, nan};
    if (p <= 0.0)
        return {0.0, 1.0};
    if (q <= 0.0)
        return {1.0, 0.0};
    // lowerTailPoint expects a tail of at most 1/2, which the smaller of p and q is as long as
    // they add up to 1.
    if (p <= q)
        return lowerTailPoint(a, b, p);
    // 1 - I_x(a, b) = I_y(b, a) = q: the same search with the roles swapped.
    const BetaPoint swapped = lowerTailPoint(b, a, q);
    return {swapped.y, swapped.x};
}

// Picks the beta parameters so that the p value is I_x(m_a, m_b) for each kind. T and R share one
// pair and ignore df2; for F the degrees of freedom change places, which makes the result the
// upper tail.
TailProbability::TailProbability(Kind kind, double df1, double df2) : m_kind(kind), m_df1(df1), m_df2(df2)
{
    switch (kind) {
    case Kind::T:
    case Kind::R:
        m_valid = df1 > 0.0;
        m_a = 0.5 * df1, m_b = 0.5;
        break;
    case Kind::F:
        m_valid = df1 > 0.0 && df2 > 0.0;
        m_a = 0.5 * df2, m_b = 0.5 * df1;
        break;
    case Kind::Z:
        m_valid = true;
        // Z needs no beta function, so the gamma terms are left at 0.
        return;
    }
    if (m_valid)
        m_logGammas = logGammasOf(m_a, m_b);
}

double TailProbability::beta(double x, double y) const
{
    return betaWithGammas(m_a, m_b, m_logGammas, x, y);
}

double TailProbability::operator()(double s) const
{
    // Tested before m_valid, so a NaN statistic gives NaN even with unusable degrees of freedom.
    if (std::isnan(s))
        return s;
    if (!m_valid)
        return 1.0;
    switch (m_kind) {
    case Kind::T: {
        if (s == 0.0)
            return 1.0;
        // An infinite t would make the second quotient infinity over infinity, hence NaN.
        if (std::isinf(s))
            return 0.0;
        const double t2 = s * s;
        // Both fractions are formed directly. For df = 2, t = 1 they are 2/3 and 1/3, and p = 1 -
        // sqrt(1/3) = 0.423.
        return beta(m_df1 / (m_df1 + t2), t2 / (m_df1 + t2));
    }
    case Kind::R: {
        if (s == 0.0)
            return 1.0;
        if (std::fabs(s) >= 1.0)
            return 0.0;
        // t^2 = df r^2 / (1 - r^2), so x = df / (df + t^2) = 1 - r^2.
        const double r = std::fabs(s);
        // The product form of 1 - r^2 keeps its digits when r is close to 1.
        return beta((1.0 - r) * (1.0 + r), r * r);
    }
    case Kind::F: {
        if (s <= 0.0)
            return 1.0;
        if (std::isinf(s))
            return 0.0;
        // With df1 = df2 = 2 and F = 3, d is 8, x is 0.25 and p = I_0.25(1, 1) = 0.25.
        const double d = m_df2 + m_df1 * s;
        return beta(m_df2 / d, m_df1 * s / d);
    }
    case Kind::Z:
        return std::erfc(std::fabs(s) / std::sqrt(2.0));
    }
    return 1.0;
}

}  // namespace nr
