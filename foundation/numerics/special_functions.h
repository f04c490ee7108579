#pragma once
// Special functions and conversions between test statistics (t, F, r, chi-square,
// z) and upper-tail probabilities. All p values are upper-tail; for t, r and z
// they are two-tailed. The p of t, F and r are tails in double precision (the
// float `betai` was 3e-5 off near p = 1); what passes through `gammq` is single
// precision.
//
//   double p = nr::t_to_p(3.2, 40);          // two-tailed p of t = 3.2 with 40 df
//   double t = nr::p_to_t(0.001, 40);        // threshold for p < 0.001
//   double z = nr::p_to_z(0.05);             // 1.959964
//
// Invalid arguments and non-convergence are logged ("// ERROR: ...") and give
// NaN; callers test with std::isnan and abandon their own operation.

#include <cstdint>

// In namespace nr with the arrays; erf and erfc would clash with the C library.
namespace nr {

double gammln(double x);

// Series and continued fraction of the incomplete gamma function; the result
// is NaN after a logged failure.
void gser(float* gamser, float a, float x, float* gln);
void gcf(float* gammcf, float a, float x, float* gln);
float gammp(float a, float x);
float gammq(float a, float x);

float betacf(double a, double b, double x);
float betai(float a, float b, float x);
double invbetai(double p, double a, double b);

float erfcc(float x);
double erfccheb(double z);
double inverfc(double p);
double inverf(double p);

double erf(double x);
double erfc(double x);

double normaldist_p(double x, double mu, double sigma);
double normaldist_cdf(double x, double mu, double sigma);
double normaldist_invcdf(double p, double mu, double sigma);

// The conversions from p solve the tail itself in double precision (t, F and
// r through inverseIncompleteBeta), so thresholds keep their digits down to
// the smallest p a map holds.
double z_to_p(double z);
double p_to_z(double p);
double t_to_p(double t, std::uint32_t df);
double p_to_t(double p, double df);
double F_to_p(double F, std::uint32_t df1, std::uint32_t df2);
double p_to_F(double p, double df1, double df2);
double r_to_p(double r, std::uint32_t df);
float p_to_r(float p, std::uint32_t df);
float X2_to_p(float chi2, std::uint32_t df);

float probks(float lambda);

// Double-precision tail probabilities for searches over many p values, which
// need them far below the single-precision range (t = 30 with 475 df has
// p ~ 1e-109). Degrees of freedom not above 0 give p = 1; a NaN statistic
// gives NaN.
// The point x, with y = 1 - x beside it, where I_x(a, b) = p and 1 - I_x(a, b)
// = q (the caller gives both, p + q = 1): the smaller tail is solved, so x
// and y keep full relative precision however small p or q are. p at or below
// 0 gives (0, 1), q at or below 0 (1, 0); a or b not above 0 NaN.
struct BetaPoint {
    double x, y;
};
BetaPoint inverseIncompleteBeta(double a, double b, double p, double q);

// The same for many statistics of one kind and degrees of freedom: the gamma
// terms are formed once.
class TailProbability
{
public:
    enum class Kind { T, R, F, Z };
    TailProbability(Kind kind, double df1, double df2 = 0.0);
    double operator()(double statistic) const;

private:
    double beta(double x, double y) const;   // I_x(m_a, m_b)
    Kind m_kind;
    double m_df1, m_df2;
    double m_a = 0.0, m_b = 0.0, m_logGammas = 0.0;
    bool m_valid = false;
};

}  // namespace nr
