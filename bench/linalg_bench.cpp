// Dense linear algebra timings: the SVD of a 300 x 30 design matrix (the size
// of a typical single-run GLM), the SVD pseudo-inverse of 30 x 30 and
// Gauss-Jordan on 30 x 30.

#include "foundation/numerics/linear_algebra.h"
#include "foundation/numerics/nr_arrays.h"

#include "foundation/recording_feedback.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

// Times three dense solvers on matrices filled by one formula: a sine pattern with 2 added on the
// diagonal. The formula takes the caller's own indices, so the matrix indexed from 0 holds other
// values than those indexed from 1. Inputs that a solver overwrites are restored inside the timed
// loop.
float designValue(int i, int j) { return float(std::sin(0.013 * (i + 1) * (j + 1)) + (i == j ? 2.0 : 0.0)); }

void BM_Svd300x30(benchmark::State& state)
{
    const int m = 300, n = 30;
    float** design = nr::matrix(1, m, 1, n);
    float** u = nr::matrix(1, m, 1, n);
    float** v = nr::matrix(1, n, 1, n);
    float* w = nr::vector(1, n);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j)
            design[i][j] = designValue(i, j);
    for (auto _ : state) {
        // svdcmp replaces its input with the left singular vectors, so u is refilled from design
        // each time. One copy of 4 * 300 * 30 = 36000 bytes is enough because the rows lie in one
        // block starting at [1][1].
        std::memcpy(&u[1][1], &design[1][1], sizeof(float) * m * n);
        benchmark::DoNotOptimize(nr::svdcmp(u, m, n, w, v));
        benchmark::DoNotOptimize(w[1]);
    }
    // The bounds must be the same as at allocation, since they give the offset back to the start
    // of the block.
    nr::free_matrix(design, 1, m, 1, n);
    nr::free_matrix(u, 1, m, 1, n);
    nr::free_matrix(v, 1, n, 1, n);
    nr::free_vector(w, 1, n);
}
BENCHMARK(BM_Svd300x30);

void BM_PseudoInverse30x30(benchmark::State& state)
{
    RecordingFeedback quiet;  // the inversion logs its singular values
    const int n = 30;
    float** a = nr::matrix(0, n - 1, 0, n - 1);
    float** ainv = nr::matrix(0, n - 1, 0, n - 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            a[i][j] = designValue(i, j);
    for (auto _ : state) {
        benchmark::DoNotOptimize(nr::getInverseMatrixUsingSVD(a, ainv, n));
        // Without this the recorded lines would pile up over the iterations.
        quiet.logLines.clear();
    }
    nr::free_matrix(a, 0, n - 1, 0, n - 1);
    nr::free_matrix(ainv, 0, n - 1, 0, n - 1);
}
BENCHMARK(BM_PseudoInverse30x30);

void BM_Gaussj30x30(benchmark::State& state)
{
    const int n = 30;
    double** a = nr::dmatrix(1, n, 1, n);
    double** b = nr::dmatrix(1, n, 1, 1);
    for (auto _ : state) {
        // gaussj overwrites a with its inverse and b with the solution, so both are filled anew;
        // the 900 sine values count towards the time.
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j)
                a[i][j] = designValue(i, j);
            b[i][1] = 1.0;
        }
        benchmark::DoNotOptimize(nr::gaussj(a, n, b, 1));
    }
    nr::free_dmatrix(a, 1, n, 1, n);
    nr::free_dmatrix(b, 1, n, 1, 1);
}
BENCHMARK(BM_Gaussj30x30);

}  // namespace

BENCHMARK_MAIN();
