#pragma once
// The decomposition of the spatial ICA over plain arrays: spatial centring,
// covariance, eigen decomposition, whitening, FastICA by deflation, maps and
// time courses. Matrices are row-major; the data X holds N voxels of T
// volumes (voxel i at volume t is X[i * T + t]).

#include "plugins/common/plugin_numerics.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ica {

using Log = std::function<void(const std::string&)>;

// Subtracts from every volume its mean over the N voxels (the means of
// spatialMeans, then subtractMeans).
void removeSpatialMean(std::vector<double>& X, std::size_t N, int T);
std::vector<double> spatialMeans(const std::vector<double>& X, std::size_t N, int T);
void subtractMeans(std::vector<double>& X, std::size_t N, int T, const std::vector<double>& mean);

// R (T x T) = X^T X / N.
std::vector<double> covariance(const std::vector<double>& X, std::size_t N, int T);

// subtractMeans and covariance in one pass over X: the same X and R.
std::vector<double> centredCovariance(std::vector<double>& X, std::size_t N, int T, const std::vector<double>& mean);

// Eigenvalues in descending order; vectors T x T, column j for value j.
struct Eigen {
    int T = 0;
    std::vector<double> values;
    std::vector<double> vectors;
};

// Eigen decomposition (Householder, divide and conquer) and sort of R
// (consumed); false for a non-finite R or without convergence.
bool eigenDecomposition(std::vector<double> R, int T, Eigen& out);

// 100 x (sum of the first u values) / (sum of all), in single precision.
float retainedVariance(const Eigen& e, int u);

// The leading count among the first u eigenvalues that are positive and finite.
int positiveComponents(const Eigen& e, int u);

// Whitening V (u x T), dewhitening D (T x u) and the whitened data Z
// (u x N, one row of N voxels per component): every row of Z has mean 0 and
// mean square 1. Z is left unset until the projection writes every value,
// so that its pages are first touched by the threads that fill them.
struct Whitening {
    int u = 0, T = 0;
    std::vector<double> V, D;
    plugnum::UnsetDoubles Z;
};
Whitening whiten(const Eigen& e, int u, const std::vector<double>& X, std::size_t N);

enum class Nonlinearity { Cubic, Tanh, Gauss };

struct FastIcaOptions {
    int maxIterations = 1000;
    double epsilon = 1e-4;
    Nonlinearity g = Nonlinearity::Tanh;
};

// Mixing columns A (T x u) and separating rows W (u x T) of the K
// components found; the rows and columns beyond K are 0.
struct FastIcaResult {
    int K = 0;
    std::vector<double> A, W;
};

// The deflation search. `random` returns integers in 0 .. 2147483647 (the C
// library's rand in a run); `log` receives the progress lines.
FastIcaResult fastIcaDeflation(const Whitening& w, std::size_t N, const FastIcaOptions& options,
                               const std::function<int()>& random, const Log& log);

// Maps S (K x N): the separating rows applied to the centred data.
std::vector<float> componentMaps(const FastIcaResult& r, int T, const std::vector<double>& X, std::size_t N);

// Time courses C (T x K) from the mixing columns.
std::vector<float> timeCourses(const FastIcaResult& r, int T, int u);

// The grid voxel of a VOI voxel (a, b, c); Talairach voxels first become
// system coordinates (128 - b, 128 - c, 128 - a). Each axis is rounded half
// up; false outside the grid.
struct GridBox {
    int xStart = 0, yStart = 0, zStart = 0, resolution = 1, dimX = 0, dimY = 0, dimZ = 0;
};
bool voiGridVoxel(int a, int b, int c, bool talairach, const GridBox& box, int& gx, int& gy, int& gz);

// Scales every column of the n x m matrix M to 0 .. 1; a constant column becomes 0.
void ICA_tscale(std::vector<float>& M, int n, int m);

} // namespace ica
