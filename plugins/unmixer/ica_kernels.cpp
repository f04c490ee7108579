#include "plugins/unmixer/ica_kernels.h"

#include "plugins/common/plugin_numerics.h"

#include <algorithm>
#include <cmath>

namespace ica {

namespace {

constexpr std::size_t kVoxelBlock = 4096;

double norm(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s);
}

void normalise(std::vector<double>& v)
{
    const double n = norm(v);
    if (n > 0.0)
        for (double& x : v)
            x /= n;
}

} // namespace

void removeSpatialMean(std::vector<double>& X, std::size_t N, int T)
{
    if (!N || T < 1)
        return;
    const std::size_t t = std::size_t(T);
    const std::size_t blocks = plugnum::blockCount(N, kVoxelBlock);
    std::vector<double> partial(blocks * t, 0.0);
    plugnum::runBlocks(blocks, [&](std::size_t b) {
        double* s = &partial[b * t];
        for (std::size_t i = b * kVoxelBlock, end = std::min(N, i + kVoxelBlock); i < end; ++i) {
            const double* x = &X[i * t];
            for (std::size_t k = 0; k < t; ++k)
                s[k] += x[k];
        }
    });
    std::vector<double> mean(t, 0.0);
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t k = 0; k < t; ++k)
            mean[k] += partial[b * t + k];
    for (double& m : mean)
        m /= double(N);
    plugnum::runBlocks(blocks, [&](std::size_t b) {
        for (std::size_t i = b * kVoxelBlock, end = std::min(N, i + kVoxelBlock); i < end; ++i) {
            double* x = &X[i * t];
            for (std::size_t k = 0; k < t; ++k)
                x[k] -= mean[k];
        }
    });
}

std::vector<double> covariance(const std::vector<double>& X, std::size_t N, int T)
{
    const std::size_t t = std::size_t(std::max(T, 0));
    std::vector<double> R(t * t, 0.0);
    if (!N || !t)
        return R;
    // fixed blocks, each with its own upper triangle, summed in block order
    const std::size_t block = std::max<std::size_t>(kVoxelBlock, (N + 63) / 64);
    const std::size_t blocks = plugnum::blockCount(N, block);
    std::vector<std::vector<double>> partial(blocks);
    plugnum::runBlocks(blocks, [&](std::size_t b) {
        std::vector<double>& s = partial[b];
        s.assign(t * t, 0.0);
        for (std::size_t i = b * block, end = std::min(N, i + block); i < end; ++i) {
            const double* x = &X[i * t];
            for (std::size_t j = 0; j < t; ++j) {
                const double xj = x[j];
                double* row = &s[j * t];
                for (std::size_t k = j; k < t; ++k)
                    row[k] += xj * x[k];
            }
        }
    });
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t j = 0; j < t; ++j)
            for (std::size_t k = j; k < t; ++k)
                R[j * t + k] += partial[b][j * t + k];
    for (std::size_t j = 0; j < t; ++j)
        for (std::size_t k = j; k < t; ++k)
            R[k * t + j] = R[j * t + k] /= double(N);
    return R;
}

bool eigenDecomposition(std::vector<double> R, int T, Eigen& out)
{
    Eigen e;
    e.T = T;
    int rotations = 0;
    if (!plugnum::jacobi_d(R, T, e.values, e.vectors, rotations))
        return false;
    plugnum::eigsrt_d(e.values, e.vectors, T);
    out = std::move(e);
    return true;
}

float retainedVariance(const Eigen& e, int u)
{
    double total = 0.0, kept = 0.0;
    for (int j = 0; j < e.T; ++j) {
        total += e.values[std::size_t(j)];
        if (j < u)
            kept += e.values[std::size_t(j)];
    }
    return float(100.0 * kept / total);
}

int positiveComponents(const Eigen& e, int u)
{
    int k = 0;
    while (k < std::min(u, e.T) && std::isfinite(e.values[std::size_t(k)]) && e.values[std::size_t(k)] > 0.0)
        ++k;
    return k;
}

Whitening whiten(const Eigen& e, int u, const std::vector<double>& X, std::size_t N)
{
    Whitening w;
    w.u = u;
    w.T = e.T;
    const std::size_t t = std::size_t(e.T), U = std::size_t(u);
    w.V.assign(U * t, 0.0);
    w.D.assign(t * U, 0.0);
    for (std::size_t k = 0; k < U; ++k) {
        const double inv = std::pow(e.values[k], -0.5), root = std::pow(e.values[k], 0.5);
        for (std::size_t s = 0; s < t; ++s) {
            w.V[k * t + s] = inv * e.vectors[s * t + k];
            w.D[s * U + k] = root * e.vectors[s * t + k];
        }
    }
    w.Zt.assign(N * U, 0.0);
    plugnum::runBlocks(plugnum::blockCount(N, kVoxelBlock), [&](std::size_t b) {
        for (std::size_t i = b * kVoxelBlock, end = std::min(N, i + kVoxelBlock); i < end; ++i) {
            const double* x = &X[i * t];
            double* z = &w.Zt[i * U];
            for (std::size_t k = 0; k < U; ++k) {
                const double* v = &w.V[k * t];
                double s = 0.0;
                for (std::size_t j = 0; j < t; ++j)
                    s += v[j] * x[j];
                z[k] = s;
            }
        }
    });
    return w;
}

namespace {

// One fixed-point step: w <- E{z g(z.w)} - E{g'(z.w)} w over the N voxels.
void fixedPointStep(const Whitening& wh, std::size_t N, Nonlinearity g, std::vector<double>& w)
{
    const std::size_t U = std::size_t(wh.u);
    const std::size_t blocks = plugnum::blockCount(N, kVoxelBlock);
    std::vector<double> partial(blocks * (U + 1), 0.0);
    plugnum::runBlocks(blocks, [&](std::size_t b) {
        double* acc = &partial[b * (U + 1)];
        double derivative = 0.0;
        for (std::size_t i = b * kVoxelBlock, end = std::min(N, i + kVoxelBlock); i < end; ++i) {
            const double* z = &wh.Zt[i * U];
            double y = 0.0;
            for (std::size_t k = 0; k < U; ++k)
                y += z[k] * w[k];
            double gy;
            switch (g) {
            case Nonlinearity::Cubic:
                gy = y * y * y;
                break;
            case Nonlinearity::Tanh:
                gy = std::tanh(y);
                derivative += 1.0 - gy * gy;
                break;
            default: {
                const double e = std::exp(-0.5 * y * y);
                gy = y * e;
                derivative += (1.0 - y * y) * e;
            }
            }
            for (std::size_t k = 0; k < U; ++k)
                acc[k] += z[k] * gy;
        }
        acc[U] = derivative;
    });
    std::vector<double> sum(U + 1, 0.0);
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t k = 0; k <= U; ++k)
            sum[k] += partial[b * (U + 1) + k];
    const double n = double(N);
    for (std::size_t k = 0; k < U; ++k)
        w[k] = g == Nonlinearity::Cubic ? sum[k] / n - 3.0 * w[k] : (sum[k] - sum[U] * w[k]) / n;
}

} // namespace

FastIcaResult fastIcaDeflation(const Whitening& wh, std::size_t N, const FastIcaOptions& options,
                               const std::function<int()>& random, const Log& log)
{
    const std::size_t U = std::size_t(std::max(wh.u, 0)), t = std::size_t(wh.T);
    FastIcaResult r;
    r.A.assign(t * U, 0.0);
    r.W.assign(U * t, 0.0);
    log("// Plugin>  Running FastICA computation (deflation approach)...");
    std::vector<std::vector<double>> found; // the columns of B
    std::vector<double> w(U), old(U), d(U);
    auto deflate = [&] {
        // w - B B^T w
        std::vector<double> projection(U, 0.0);
        for (const std::vector<double>& b : found) {
            double dot = 0.0;
            for (std::size_t k = 0; k < U; ++k)
                dot += b[k] * w[k];
            for (std::size_t k = 0; k < U; ++k)
                projection[k] += b[k] * dot;
        }
        for (std::size_t k = 0; k < U; ++k)
            w[k] -= projection[k];
        normalise(w);
    };
    int failures = 0;
    int p = 1;
    while (std::size_t(p) <= U) {
        for (double& x : w)
            x = double(random()) / 2147483647.0 - 0.5;
        std::fill(old.begin(), old.end(), 0.0);
        deflate();
        bool converged = false;
        for (int c = 0; c < options.maxIterations; ++c) {
            deflate();
            double minus = 0.0, plus = 0.0;
            for (std::size_t k = 0; k < U; ++k) {
                minus += (w[k] - old[k]) * (w[k] - old[k]);
                plus += (w[k] + old[k]) * (w[k] + old[k]);
            }
            if (options.epsilon > std::sqrt(minus) || options.epsilon > std::sqrt(plus)) {
                const std::size_t col = std::size_t(p - 1);
                found.push_back(w);
                for (std::size_t s = 0; s < t; ++s) {
                    double a = 0.0, v = 0.0;
                    for (std::size_t k = 0; k < U; ++k) {
                        a += wh.D[s * U + k] * w[k];
                        v += w[k] * wh.V[k * t + s];
                    }
                    r.A[s * U + col] += a;
                    r.W[col * t + s] += v;
                }
                failures = 0;
                log(plugnum::format("// Plugin>  IC #: %i  Number of Iterations: %i", p, c + 1));
                converged = true;
                break;
            }
            old = w;
            fixedPointStep(wh, N, options.g, w);
            normalise(w);
        }
        if (converged) {
            ++p;
            continue;
        }
        if (++failures <= 5) {
            log(plugnum::format("// Plugin>  IC #: %i  Number of Iterations: %i (restarting)", p,
                                options.maxIterations));
            continue;
        }
        log("// Plugin>  Too many failures to converge....giving up!");
        break;
    }
    r.K = p - 1;
    return r;
}

std::vector<float> componentMaps(const FastIcaResult& r, int T, const std::vector<double>& X, std::size_t N)
{
    const std::size_t K = std::size_t(std::max(r.K, 0)), t = std::size_t(T);
    std::vector<float> S(K * N, 0.0f);
    plugnum::runBlocks(plugnum::blockCount(N, kVoxelBlock), [&](std::size_t b) {
        for (std::size_t i = b * kVoxelBlock, end = std::min(N, i + kVoxelBlock); i < end; ++i) {
            const double* x = &X[i * t];
            for (std::size_t k = 0; k < K; ++k) {
                const double* w = &r.W[k * t];
                double s = 0.0;
                for (std::size_t j = 0; j < t; ++j)
                    s += w[j] * x[j];
                S[k * N + i] = float(s);
            }
        }
    });
    return S;
}

std::vector<float> timeCourses(const FastIcaResult& r, int T, int u)
{
    const std::size_t K = std::size_t(std::max(r.K, 0)), U = std::size_t(u);
    std::vector<float> C(std::size_t(T) * K);
    for (std::size_t s = 0; s < std::size_t(T); ++s)
        for (std::size_t k = 0; k < K; ++k)
            C[s * K + k] = float(r.A[s * U + k]);
    return C;
}

bool voiGridVoxel(int a, int b, int c, bool talairach, const GridBox& box, int& gx, int& gy, int& gz)
{
    if (talairach) {
        const int x = 128 - b, y = 128 - c, z = 128 - a;
        a = x, b = y, c = z;
    }
    auto axis = [&](int coordinate, int start) {
        return int(std::floor(double(float(coordinate - start) / float(box.resolution)) + 0.5));
    };
    gx = axis(a, box.xStart);
    gy = axis(b, box.yStart);
    gz = axis(c, box.zStart);
    return gx >= 0 && gy >= 0 && gz >= 0 && gx < box.dimX && gy < box.dimY && gz < box.dimZ;
}

void ICA_tscale(std::vector<float>& M, int n, int m)
{
    const std::size_t rows = std::size_t(n), cols = std::size_t(m);
    for (std::size_t k = 0; k < cols; ++k) {
        float lo = M[k];
        for (std::size_t i = 0; i < rows; ++i)
            lo = std::min(lo, M[i * cols + k]);
        float hi = 0.0f;
        for (std::size_t i = 0; i < rows; ++i) {
            M[i * cols + k] -= lo;
            hi = std::max(hi, M[i * cols + k]);
        }
        for (std::size_t i = 0; i < rows; ++i)
            M[i * cols + k] = hi > 0.0f ? M[i * cols + k] / hi : 0.0f;
    }
}

} // namespace ica
