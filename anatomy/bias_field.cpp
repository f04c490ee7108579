/*
 * Estimates a smooth intensity field from white-matter voxels and removes it from the whole 16-bit
 * volume. fitBiasField16 collects positions and log values on a coarse grid, solveField turns them
 * into one coefficient per Legendre product, and a second pass evaluates exp of the polynomial at
 * each voxel and corrects the value there. The fit and the evaluation must agree on two things:
 * the coordinates from normalised and the order of the terms, with p outermost and r innermost.
 * Otherwise coefficients would meet the wrong products. Results gather in a local object and reach
 * the caller only on success.
 */
#include "anatomy/bias_field.h"

#include "foundation/numerics/least_squares.h"
#include "foundation/numerics/linear_least_squares.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

struct Sample {
    float u, v, w;
};

// afunc[0..ma-1]: the Legendre products at one sample.
void legendreProducts(float u, float v, float w, int degree, float afunc[], int ma)
{
    // Slot 0 stays unused, so 16 floats hold at most 15 values, which is degree 14.
    float pu[16], pv[16], pw[16];   // 1-based P_0 .. P_degree
    nr::fleg(u, pu, degree + 1);
    nr::fleg(v, pv, degree + 1);
    nr::fleg(w, pw, degree + 1);
    int k = 0;
    // Takes the triples with p + q + r <= degree. For degree 1 the order is (0,0,0), (0,0,1),
    // (0,1,0), (1,0,0), which makes 4 products.
    for (int p = 0; p <= degree; ++p)
        for (int q = 0; q <= degree - p; ++q)
            for (int r = 0; r <= degree - p - q && k < ma; ++r)
                afunc[k++] = pu[p + 1] * pv[q + 1] * pw[r + 1];
}

float normalised(int i, int dim)
{
    // Maps an index to -1 up to just below 1: with dim 256, index 0 gives -1, 128 gives 0 and 255
    // gives about 0.992. This stays inside the interval on which Legendre polynomials are
    // orthogonal.
    const float half = float(dim) / 2.0f;
    return (float(i) - half) / half;
}

// The least-squares fit of the logs over the samples' Legendre products:
// the coefficients and the square roots of the diagonal of (X'X)^-1. A
// product the ones before it determine (a single slice, a flat segmentation)
// is left out with coefficient 0: the field over the samples is the same.
bool solveField(const std::vector<Sample>& samples, const std::vector<float>& logs, int degree, int ma,
                std::vector<float>& a, std::vector<float>& err)
{
    const int n = int(samples.size());
    std::vector<float> X(size_t(n) * size_t(ma));
    for (int i = 0; i < n; ++i) {
        const Sample& s = samples[size_t(i)];
        // Row i of the design matrix starts at i * ma, one row per sample and one column per
        // product.
        legendreProducts(s.u, s.v, s.w, degree, X.data() + size_t(i) * size_t(ma), ma);
    }
    LeastSquaresDesign ls;
    LeastSquaresOptions o;
    // With a single slice w is -1 at each sample, so the P_1(w) column is just the constant column
    // negated. Dropping such columns lets the fit go on.
    o.dependentColumns = LeastSquaresOptions::Dependent::Drop;
    o.solveMatrix = false;
    if (!factorLeastSquares(X.data(), n, ma, ma, 1, ls, o))
        return false;
    // X'y is summed in double, because up to 2^24 float products go into each entry.
    std::vector<double> xty(static_cast<size_t>(ma), 0.0);
    for (int i = 0; i < n; ++i) {
        const float* row = X.data() + size_t(i) * size_t(ma);
        for (int k = 0; k < ma; ++k)
            xty[size_t(k)] += double(row[k]) * double(logs[size_t(i)]);
    }
    a.assign(size_t(ma), 0.0f);
    err.assign(size_t(ma), 0.0f);
    for (int j = 0; j < ma; ++j) {
        // Row j of the inverse times X'y gives coefficient j.
        double s = 0.0;
        for (int k = 0; k < ma; ++k)
            s += ls.inverse[size_t(j) * size_t(ma) + size_t(k)] * xty[size_t(k)];
        a[size_t(j)] = float(s);
        // Rounding could leave a tiny negative diagonal entry, and the max keeps the square root
        // from becoming NaN. No residual variance is multiplied in.
        err[size_t(j)] = float(std::sqrt(std::max(0.0, ls.inverse[size_t(j) * size_t(ma) + size_t(j)])));
    }
    return true;
}

// Legendre values P_0..P_degree of every position along an axis.
std::vector<float> axisLegendre(int dim, int degree)
{
    std::vector<float> values(size_t(dim) * size_t(degree + 1));
    float p[16];
    for (int i = 0; i < dim; ++i) {
        nr::fleg(normalised(i, dim), p, degree + 1);
        // Copies from p + 1 to skip the unused slot, so P_q of position i is found at i * (degree
        // + 1) + q, counted from 0.
        std::copy_n(p + 1, degree + 1, values.begin() + std::ptrdiff_t(i) * (degree + 1));
    }
    return values;
}

}   // namespace

int biasFieldBasisCount(int order)
{
    // Counts the triples with p + q + r <= order, a tetrahedral number: order 3 gives n = 4 and 4
    // * 5 * 6 / 6 = 20. It must match the number of products legendreProducts writes.
    const int n = std::max(order, 1) + 1;
    return n * (n + 1) * (n + 2) / 6;
}

bool fitBiasField16(const BiasFieldInput& in, const BiasFieldParams& params, BiasFieldResult& out, QString& why)
{
    // The upper limit protects the fixed 16-element arrays, which are filled up to index degree +
    // 1.
    const int degree = std::clamp(params.order, 1, 14);
    if (!in.vmr || !in.v16 || in.dimX < 1 || in.dimY < 1 || in.dimZ < 1) {
        why = QStringLiteral("ERROR: No 16 bit data set available for inhomogeneity correction!");
        return false;
    }
    const size_t plane = size_t(in.dimX) * size_t(in.dimY);
    const size_t count = plane * size_t(in.dimZ);
    const int zStep = in.dimZ < 128 ? 1 : 2;
    BiasFieldResult result;
    try {
        std::vector<Sample> samples;
        std::vector<float> logs;
        double sum = 0.0;
        for (int z = 0; z < in.dimZ; z += zStep)
            for (int y = 0; y < in.dimY; y += 2)
                for (int x = 0; x < in.dimX; x += 2) {
                    const size_t i = size_t(z) * plane + size_t(y) * size_t(in.dimX) + size_t(x);
                    // A white-matter value of 0 has no logarithm and is left out.
                    if (in.vmr[i] != kWhiteMatterLabel || in.v16[i] == 0)
                        continue;
                    samples.push_back({normalised(x, in.dimX), normalised(y, in.dimY), normalised(z, in.dimZ)});
                    // In logs a multiplicative field becomes a sum, which a linear fit can handle;
                    // exp undoes this further down.
                    logs.push_back(float(std::log(double(in.v16[i]))));
                    // The mean is taken over the raw values, not over the logs.
                    sum += in.v16[i];
                }
        // Also reached when there are labelled voxels but each one sampled has the value 0.
        if (samples.empty()) {
            why = QStringLiteral(
                "ERROR: No segmentation specified - this method requires an initial white matter segmentation.");
            return false;
        }
        // At most 2^24 samples, and at least one per basis function.
        const int ma = biasFieldBasisCount(degree);
        // The upper limit is tested first, so the cast to int cannot overflow.
        if (samples.size() > (size_t(1) << 24) || int(samples.size()) < ma) {
            why = QStringLiteral("ERROR: The white matter segmentation has too %1 voxels for the fit!")
                      .arg(samples.size() < size_t(ma) ? QStringLiteral("few") : QStringLiteral("many"));
            return false;
        }
        result.meanWhiteMatter = float(sum / double(samples.size()));
        if (!solveField(samples, logs, degree, ma, result.coefficients, result.errors)) {
            why = QStringLiteral("ERROR: The inhomogeneity fit failed!");
            return false;
        }

        // The field over every voxel; the z and y factors are summed once per row.
        const int terms = degree + 1;
        // Each axis gets its table once, so the voxel loops need no further polynomial evaluation.
        const std::vector<float> px = axisLegendre(in.dimX, degree), py = axisLegendre(in.dimY, degree),
                                 pz = axisLegendre(in.dimZ, degree);
        result.corrected.assign(count, 0);
        std::vector<std::uint16_t> field;
        if (params.makeFieldVolume)
            field.resize(count);
        const float m = result.meanWhiteMatter;
        // For a fixed y and z, rowCoef[p] collects all terms that share P_p(x). The x loop then
        // needs degree + 1 products per voxel instead of one per basis function, 4 instead of 20
        // for degree 3.
        std::vector<double> rowCoef(static_cast<size_t>(terms));
        for (int z = 0; z < in.dimZ; ++z)
            for (int y = 0; y < in.dimY; ++y) {
                std::fill(rowCoef.begin(), rowCoef.end(), 0.0);
                int k = 0;
                for (int p = 0; p <= degree; ++p)
                    for (int q = 0; q <= degree - p; ++q)
                        for (int r = 0; r <= degree - p - q; ++r, ++k)
                            rowCoef[size_t(p)] += double(result.coefficients[size_t(k)]) *
                                                  py[size_t(y * terms + q)] * pz[size_t(z * terms + r)];
                const size_t row = size_t(z) * plane + size_t(y) * size_t(in.dimX);
                for (int x = 0; x < in.dimX; ++x) {
                    double e = 0.0;
                    for (int p = 0; p <= degree; ++p)
                        e += rowCoef[size_t(p)] * px[size_t(x * terms + p)];
                    // The lower limit of 1 keeps the division below finite, and the upper one
                    // keeps the field within 16 bits.
                    const float f = std::clamp(float(std::exp(e)), 1.0f, 65535.0f);
                    const float v = float(in.v16[row + size_t(x)]);
                    // With a mean of 1000, a field of 1250 and a value of 1000, the multiplicative
                    // model gives 1000 / 1.25 = 800 and the additive one 1000 - 1250 + 10000 =
                    // 9750.
                    const float c = params.multiplicative ? v / (f / m) : v - f + 10000.0f;
                    // Clamped before the cast, since converting an out-of-range float to an
                    // integer is undefined. The fraction is cut off, not rounded.
                    result.corrected[row + size_t(x)] = std::uint16_t(std::clamp(c, 0.0f, 65535.0f));
                    if (params.makeFieldVolume)
                        field[row + size_t(x)] = std::uint16_t(f);
                }
            }

        if (params.makeFieldVolume) {
            const auto [lo, hi] = std::minmax_element(field.begin(), field.end());
            const int fmax = *hi;
            // A span below 225 is widened downwards, so a nearly flat field is not stretched and a
            // constant one does not divide by zero. For a field of 900..1000, fmin becomes 775, so
            // 900 lands near 125 and 1000 at 225. fmin may be negative, hence int.
            const int fmin = fmax - *lo < 225 ? fmax - 225 : int(*lo);
            result.fieldVolume.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const int t = int(float(field[i] - fmin) / float(fmax - fmin) * 225.0f);
                result.fieldVolume[i] = static_cast<unsigned char>(std::clamp(t < 1 ? 0 : t, 0, 225));
            }
        }
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    // The one place where the caller's result changes, so each failure above leaves it as it was.
    out = std::move(result);
    return true;
}
