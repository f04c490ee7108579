#pragma once
// Descriptive and inferential statistics over 1-based float arrays data[1..n]:
// mean and variance, two-sample t statistics (pooled and Welch), Pearson and
// Spearman correlation, the two-sample Kolmogorov-Smirnov distance, running
// correlation and regression sums, and the weighted straight-line fit.
// Outputs that a routine does not write are named in its comment; callers get
// probabilities from t_to_p / r_to_p.
//
//   float ave, var; nr::avevar(data, n, &ave, &var);
//   float t, unused; nr::ttest(a, na, b, nb, &t, &unused);
//   double p = nr::t_to_p(t, na + nb - 2);

namespace nr {

void avevar(const float data[], unsigned long n, float* ave, float* var);
// Pooled-variance t; prob is not written.
void ttest(const float data1[], unsigned long n1, const float data2[], unsigned long n2, float* t, float* prob);
// Unequal-variance (Welch) t; prob is not written.
void tutest(const float data1[], unsigned long n1, const float data2[], unsigned long n2, float* t, float* prob);
// r only; prob and z are not written.
void pearsn(const float x[], const float y[], unsigned long n, float* r, float* prob, float* z);
// r and its two-tailed prob; with n <= 2 logs an error, r = 0, z = 0, prob = 1.
void pearsn_prob(const float x[], const float y[], unsigned long n, float* r, float* prob, float* z);
// One new pair into running sums (start all at 0); r of the pairs so far. The
// sums are exact sums of squared and crossed deviations (Welford's update).
void pearsn_inc(float x, float y, unsigned long& n, float& sx, float& sy, float& sxx, float& syy, float& sxy,
                float& r);
// One new pair into running sums; intercept a, slope b and mean ybar so far.
void regr_inc(float x, float y, unsigned long& n, float& sx, float& sy, float& sxx, float& syy, float& sxy, float& a,
              float& b, float& ybar);
// w[1..n] sorted ascending becomes its ranks (ties share the mid-rank); s = sum of t^3 - t over ties.
void crank(unsigned long n, float w[], float* s);
// Spearman: d (sum of squared rank differences), zd, probd, rs. probrs is written
// (as 0) only when a sample is constant, and then rs = 0.
void spear(const float data1[], const float data2[], unsigned long n, float* d, float* zd, float* probd, float* rs,
           float* probrs);
// Sorts both samples in place and writes the largest distance d of their
// empirical distributions; prob is not written.
void kstwo(float data1[], unsigned long n1, float data2[], unsigned long n2, float* d, float* prob);
// Straight line y = a + b x; weights 1/sig^2 when mwt is non-zero. q is NaN when
// the goodness of fit cannot be computed (weighted with ndata <= 2).
void fit(const float x[], const float y[], int ndata, const float sig[], int mwt, float* a, float* b, float* siga,
         float* sigb, float* chi2, float* q);

}  // namespace nr
