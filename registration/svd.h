#pragma once
// Singular value decomposition of the registration engine, on 0-based
// row-major double arrays: a (m x n) = U diag(w) V^T by Householder
// bidiagonalisation and implicitly shifted QR sweeps (at most 30 per singular
// value). Singular values come out non-negative and unsorted. Results: 0 done,
// 1 after a warning box.
//
//   double w[13], v[13 * 13];
//   if (reg_svdcmp(m, 13, 13, w, v) == 0) reg_svbksb(m, w, v, 13, 13, b, x);

// a becomes U; w gets the n singular values and v the n x n matrix V.
int reg_svdcmp(double* a, long m, long n, double* w, double* v);
// x = V diag(1/w) U^T b; a singular value of exactly 0 contributes nothing.
int reg_svbksb(const double* u, const double* w, const double* v, long m, long n, const double* b, double* x);
// sqrt(a^2 + b^2) without needless overflow.
double reg_pythag(double a, double b);
