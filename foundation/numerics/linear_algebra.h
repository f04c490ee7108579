#pragma once
// Dense linear algebra on float and double matrices: singular value
// decomposition with back-substitution and covariance, the pseudo-inverse of a
// square matrix, Gauss-Jordan elimination, Jacobi eigenvalues and plain 0-based
// products. The decompositions take 1-based arrays (nr_arrays.h); the products
// and getInverseMatrixUsingSVD take 0-based row-pointer matrices, and
// copy_matrix converts between the two.
//
//   float** u = nr::matrix(1, m, 1, n);  float* w = nr::vector(1, n);  float** v = nr::matrix(1, n, 1, n);
//   if (!nr::svdcmp(u, m, n, w, v)) return false;   // w unsorted, non-negative
//   if (!nr::gaussj(a, n, b, nrhs)) return false;   // singular: reported, caller aborts its operation
//
// Failures (a singular matrix, a failed allocation) are reported through the
// feedback helpers and returned to the caller; nothing ends the program.

namespace nr {

// Set by svdcmp when a singular value needed all 100 iterations; cleared on entry.
inline unsigned char NoConvergenceInSVD = 0;

// a[1..m][1..n] = U diag(w) V^T: U replaces a, w[1..n] gets the singular values
// (unsorted, non-negative), v[1..n][1..n] gets V. False only when the work
// vector cannot be allocated. A tall a (m >= 2n) is first reduced to its n x n
// triangle by Householder QR; the values mostly come in the order the direct
// reduction gives (equal values and rank-deficient matrices may permute them)
// and a pair u_k, v_k may change sign, so no caller relies on either.
[[nodiscard]] bool svdcmp(float** a, int m, int n, float w[], float** v);

// sqrt(a^2 + b^2) without destructive overflow.
float pythag(float a, float b);

// x[1..n] = V diag(1/w) U^T b; a zero w[j] contributes 0.
[[nodiscard]] bool svbksb(float** u, float w[], float** v, int m, int n, float b[], float x[]);

// cvm[i][j] = sum over k of v[i][k] v[j][k] / w[k]^2, terms with w[k] = 0 left out.
[[nodiscard]] bool svdvar(float** v, int ma, float w[], float** cvm);

// ainv[0..n-1][0..n-1] = pseudo-inverse of the 0-based n x n matrix a, cutting
// singular values below 1e-6 times the largest; the reciprocals go to the log.
// Returns 1 for a regular matrix. Returns 0 when the matrix is (close to)
// singular (reported once; ainv still holds the pseudo-inverse) or when a work
// array cannot be allocated (ainv unchanged).
[[nodiscard]] int getInverseMatrixUsingSVD(float** a, float** ainv, int n);

// Full-pivoting Gauss-Jordan in double precision: a[1..n][1..n] becomes its
// inverse and b[1..n][1..m] the solutions of a x = b. On a singular matrix it
// reports "gaussj: Singular Matrix-1" or "-2" and returns false, leaving a and
// b partly reduced.
[[nodiscard]] bool gaussj(double** a, int n, double** b, int m);
// The same without a report: fits that treat a singular step as "no further
// change" (the Levenberg-Marquardt steps) decide themselves what to say.
enum class GaussJordanOutcome { Solved, Singular1, Singular2, NoMemory };
[[nodiscard]] GaussJordanOutcome gaussJordan(double** a, int n, double** b, int m);

// Eigenvalues d[1..n] and eigenvectors (columns of v) of the symmetric a; the
// strict upper triangle of a is destroyed. Returns 1, or 0 after 50 sweeps
// without convergence (or when a work vector cannot be allocated).
[[nodiscard]] int jacobi(float** a, int n, float d[], float** v, int* nrot);

// Sorts d[1..n] into descending order, permuting the columns of v alike.
void eigsrt(float d[], float** v, int n);

// 0-based products, all summed in single precision.
void matrix_matrix_mult(float** a, float** b, float** c, int n, int m, int p);
// c = a a^T over the first n rows and m columns of a (lower triangle mirrored).
void transposematrix_matrix_mult(float** a, float** c, int n, int m);
// c = a a^T with n1 rows and n3 columns of a; b, n2, ta and tb are not used
// (callers pass b = a^T, so c equals a b).
void fast_matrix_matrix_mult(float** a, float** b, float** c, int n1, int n2, int n3, bool ta, bool tb);
void matrix_vector_mult(float** a, float* x, float* y, int n, int m);
void fast_matrix_vector_mult(float** a, float* x, float* y, int n, int m);
float vector_vector_mult(float* x, float* y, int n);
void matrix_transpose(float** a, float** b, int n, int m);
// Scales row i of a by d[i], in place.
void diagmatrix_matrix_mult(float* d, float** a, int n, int m);
// Copies n x m; mode 0: 0-based to 0-based, 1: 1-based to 1-based, 2: 0-based
// src to 1-based dst, 3: 1-based src to 0-based dst; other modes copy nothing.
void copy_matrix(float** src, float** dst, int n, int m, int mode);

}  // namespace nr
