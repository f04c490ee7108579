#pragma once
// Index-ranged numerical arrays: vectors, matrices, 3-D tensors and matrix
// views addressed with caller-chosen ranges (as a rule starting at 1), and
// nrerror, the error report of the numerical library.
//
// Everything lives in namespace nr, because the names vector/matrix would
// clash with std names. A handle is a bare pointer moved back by the lower
// bound; the caller frees with the matching free_* and the same ranges.
// There are no guard elements. Matrix and tensor data is one contiguous block,
// row after row (last index fastest), so &m[nrl][ncl] is a row-major block.
// Contents start undefined.
//
//   float** a = nr::matrix(1, rows, 1, cols);
//   if (!a) return false;              // reported already through nrerror
//   a[1][1] = 0.0f;
//   nr::free_matrix(a, 1, rows, 1, cols);
//
// A failed allocation is reported through nrerror and returns nullptr; the
// caller abandons its own operation only.

#include <QString>

#include <cstdint>

namespace nr {

// Writes the error to standard error and reports it as a critical message
// through the feedback helpers; returns to the caller (never ends the program).
void nrerror(const char* error_text);
void nrerror(const QString& error_text);

float* vector(int nl, int nh);
int* ivector(int nl, int nh);
// 32-bit unsigned elements (indices for indexx and the like).
std::uint32_t* lvector(int nl, int nh);
unsigned char* cvector(int nl, int nh);
double* dvector(int nl, int nh);

float** matrix(int nrl, int nrh, int ncl, int nch);
double** dmatrix(int nrl, int nrh, int ncl, int nch);
int** imatrix(int nrl, int nrh, int ncl, int nch);

float*** f3tensor(int nrl, int nrh, int ncl, int nch, int ndl, int ndh);
unsigned char*** c3tensor(int nrl, int nrh, int ncl, int nch, int ndl, int ndh);

// Row pointers over a contiguous row-major block a; a[0] becomes [nrl][ncl].
float** convert_matrix(float* a, int nrl, int nrh, int ncl, int nch);
// Row pointers addressing a[oldrl + k][oldcl + l] as [newrl + k][newcl + l].
float** submatrix(float** a, int oldrl, int oldrh, int oldcl, int oldch, int newrl, int newcl);

// All frees accept a null handle and then do nothing.
void free_vector(float* v, int nl, int nh);
void free_ivector(int* v, int nl, int nh);
void free_lvector(std::uint32_t* v, int nl, int nh);
void free_cvector(unsigned char* v, int nl, int nh);
void free_dvector(double* v, int nl, int nh);

void free_matrix(float** m, int nrl, int nrh, int ncl, int nch);
void free_dmatrix(double** m, int nrl, int nrh, int ncl, int nch);
void free_imatrix(int** m, int nrl, int nrh, int ncl, int nch);

void free_f3tensor(float*** t, int nrl, int nrh, int ncl, int nch, int ndl, int ndh);
void free_c3tensor(unsigned char*** t, int nrl, int nrh, int ncl, int nch, int ndl, int ndh);

// Views release only their row pointers, never the data beneath.
void free_convert_matrix(float** b, int nrl, int nrh, int ncl, int nch);
void free_submatrix(float** b, int nrl, int nrh, int ncl, int nch);

}  // namespace nr
