#pragma once
// General linear least squares by singular value decomposition (svdfit) and
// the basis callbacks that describe a model to it: powers, Legendre
// polynomials in one, two and three dimensions, rows of a design matrix, and
// the sum-of-Gaussians model of the non-linear fit. For the multidimensional
// and design-matrix bases the abscissa carries a 1-based sample or voxel index.
//
//   float chisq;
//   if (!nr::svdfit(x, y, sig, n, a, ma, u, v, w, &chisq, nr::fleg)) return false;
//
// The design-matrix callbacks of the current document reach its matrices
// through a process-wide hook that the document layer installs.

namespace nr {

// Grid of fleg3D along x and y, and along z.
inline int g_dim = 128;
inline int g_dim_z = 128;
// Legendre polynomials per dimension for fleg2D and fleg3D.
inline int g_nbsfns_dim = 2;
// 0-based float matrix (rows = samples, columns = predictors) read by design_matrix.
inline float** DesignMatrix = nullptr;
// Rows and columns of the process-wide design copy that reallocateDesignMatrix made.
inline int NPT_STAT = 0;
inline int NPRAED_STAT = 0;
// Replaces the process-wide design copy by a rows x cols matrix of zeros
// (owned here) and points DesignMatrix at it; 0 x 0 frees it.
void reallocateDesignMatrix(int rows, int cols);

// The five design matrices of the current document, one per callback.
enum class DocumentDesignMatrix {
    F,       // design_matrix_f
    R,       // design_matrix_r
    R1,      // design_matrix_r1
    R2,      // design_matrix_r2
    Second,  // design_matrix_2
};

// Returns the current document's 0-based design matrix, or null when there is none.
using DocumentDesignMatrixHook = float** (*)(DocumentDesignMatrix which);
// Installs the hook (the document layer does); returns the previous one.
DocumentDesignMatrixHook setDocumentDesignMatrixHook(DocumentDesignMatrixHook hook);
// Removes any installed hook; the callbacks then see no matrix.
void resetDocumentDesignMatrixHook();

// Basis callback: afunc[1..ma] = basis values at x.
using BasisFunction = void (*)(float x, float afunc[], int ma);

// Fits a[1..ma] to y[1..ndata] with weights 1/sig; u[1..ndata][1..ma],
// v[1..ma][1..ma] and w[1..ma] receive the decomposition (singular values
// below 1e-5 times the largest set to 0). False when a work array cannot be
// allocated (reported).
[[nodiscard]] bool svdfit(float x[], float y[], float sig[], int ndata, float a[], int ma, float** u, float** v,
                          float w[], float* chisq, BasisFunction funcs);

// Powers x^0 .. x^(np-1).
void fpoly(float x, float p[], int np);
// Legendre polynomials P_0(x) .. P_(nl-1)(x).
void fleg(float x, float pl[], int nl);
// Products of Legendre polynomials of total degree <= g_nbsfns_dim over a
// 256 x 256 grid; x = 1 + column + 256 row. (nb+1)(nb+2)/2 functions.
void fleg2D(float x, float afunc[], int ma);
// Products of total degree <= g_nbsfns_dim - 1 over a g_dim x g_dim x g_dim_z
// grid; x = 1 + voxel index (x fastest). nb(nb+1)(nb+2)/6 functions.
void fleg3D(float x, float afunc[], int ma);

// afunc[j] = DesignMatrix[trunc(x) - 1][j - 1]; zeros when no matrix is set.
void design_matrix(float x, float afunc[], int ma);
// The same lookup in the current document's matrices (through the hook).
void design_matrix_f(float x, float afunc[], int ma);
void design_matrix_r(float x, float afunc[], int ma);
void design_matrix_r1(float x, float afunc[], int ma);
void design_matrix_r2(float x, float afunc[], int ma);
void design_matrix_2(float x, float afunc[], int ma);

// Sum of Gaussians B exp(-((x - E)/G)^2) over the groups (B, E, G) in
// a[1..na], with the derivatives by B, E and G in dyda.
void fgauss(float x, float a[], float* y, float dyda[], int na);

}  // namespace nr
