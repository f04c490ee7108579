#include "anatomy/bias_field.h"

#include "foundation/numerics/linear_algebra.h"
#include "foundation/numerics/linear_least_squares.h"
#include "foundation/numerics/nr_arrays.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

struct Sample {
    float u, v, w;
};

// The samples the basis callback reads (svdfit takes a plain function).
thread_local const std::vector<Sample>* t_samples = nullptr;
thread_local int t_degree = 1;

// afunc[1..ma]: the Legendre products at sample trunc(x) (1-based).
void legendreProducts(float u, float v, float w, int degree, float afunc[], int ma)
{
    float pu[16], pv[16], pw[16];   // 1-based P_0 .. P_degree
    nr::fleg(u, pu, degree + 1);
    nr::fleg(v, pv, degree + 1);
    nr::fleg(w, pw, degree + 1);
    int k = 1;
    for (int p = 0; p <= degree; ++p)
        for (int q = 0; q <= degree - p; ++q)
            for (int r = 0; r <= degree - p - q && k <= ma; ++r)
                afunc[k++] = pu[p + 1] * pv[q + 1] * pw[r + 1];
}

void sampleBasis(float x, float afunc[], int ma)
{
    const Sample& s = (*t_samples)[size_t(x) - 1];
    legendreProducts(s.u, s.v, s.w, t_degree, afunc, ma);
}

float normalised(int i, int dim)
{
    const float half = float(dim) / 2.0f;
    return (float(i) - half) / half;
}

// The fitted least-squares problem, with its numerical arrays freed on exit.
class Fit
{
public:
    Fit(int n, int ma) : m_n(n), m_ma(ma)
    {
        m_x = nr::vector(1, n), m_y = nr::vector(1, n), m_sig = nr::vector(1, n);
        m_a = nr::vector(1, ma), m_w = nr::vector(1, ma);
        m_u = nr::matrix(1, n, 1, ma), m_v = nr::matrix(1, ma, 1, ma), m_cvm = nr::matrix(1, ma, 1, ma);
    }
    ~Fit()
    {
        nr::free_matrix(m_cvm, 1, m_ma, 1, m_ma), nr::free_matrix(m_v, 1, m_ma, 1, m_ma);
        nr::free_matrix(m_u, 1, m_n, 1, m_ma);
        nr::free_vector(m_w, 1, m_ma), nr::free_vector(m_a, 1, m_ma);
        nr::free_vector(m_sig, 1, m_n), nr::free_vector(m_y, 1, m_n), nr::free_vector(m_x, 1, m_n);
    }
    Fit(const Fit&) = delete;
    Fit& operator=(const Fit&) = delete;
    bool allocated() const { return m_x && m_y && m_sig && m_a && m_w && m_u && m_v && m_cvm; }
    void setSample(int i, float y)
    {
        m_x[i] = float(i), m_y[i] = y, m_sig[i] = 1.0f;
    }
    bool solve(std::vector<float>& a, std::vector<float>& err)
    {
        float chisq = 0.0f;
        if (!nr::svdfit(m_x, m_y, m_sig, m_n, m_a, m_ma, m_u, m_v, m_w, &chisq, sampleBasis) ||
            !nr::svdvar(m_v, m_ma, m_w, m_cvm))
            return false;
        a.assign(m_a + 1, m_a + 1 + m_ma);
        err.resize(size_t(m_ma));
        for (int j = 1; j <= m_ma; ++j)
            err[size_t(j - 1)] = std::sqrt(std::max(0.0f, m_cvm[j][j]));
        return true;
    }

private:
    int m_n, m_ma;
    float *m_x = nullptr, *m_y = nullptr, *m_sig = nullptr, *m_a = nullptr, *m_w = nullptr;
    float **m_u = nullptr, **m_v = nullptr, **m_cvm = nullptr;
};

// Legendre values P_0..P_degree of every position along an axis.
std::vector<float> axisLegendre(int dim, int degree)
{
    std::vector<float> values(size_t(dim) * size_t(degree + 1));
    float p[16];
    for (int i = 0; i < dim; ++i) {
        nr::fleg(normalised(i, dim), p, degree + 1);
        std::copy_n(p + 1, degree + 1, values.begin() + std::ptrdiff_t(i) * (degree + 1));
    }
    return values;
}

}   // namespace

int biasFieldBasisCount(int order)
{
    const int n = std::max(order, 1) + 1;
    return n * (n + 1) * (n + 2) / 6;
}

bool fitBiasField16(const BiasFieldInput& in, const BiasFieldParams& params, BiasFieldResult& out, QString& why)
{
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
                    logs.push_back(float(std::log(double(in.v16[i]))));
                    sum += in.v16[i];
                }
        if (samples.empty()) {
            why = QStringLiteral(
                "ERROR: No segmentation specified - this method requires an initial white matter segmentation.");
            return false;
        }
        // Sample numbers travel as float abscissas: exact up to 2^24.
        const int ma = biasFieldBasisCount(degree);
        if (samples.size() > (size_t(1) << 24) || int(samples.size()) < ma) {
            why = QStringLiteral("ERROR: The white matter segmentation has too %1 voxels for the fit!")
                      .arg(samples.size() < size_t(ma) ? QStringLiteral("few") : QStringLiteral("many"));
            return false;
        }
        result.meanWhiteMatter = float(sum / double(samples.size()));
        const int n = int(samples.size());
        {
            Fit fit(n, ma);
            if (!fit.allocated()) {
                why = QStringLiteral("ERROR: Insufficient memory!");
                return false;
            }
            for (int i = 1; i <= n; ++i)
                fit.setSample(i, logs[size_t(i - 1)]);
            t_samples = &samples;
            t_degree = degree;
            const bool solved = fit.solve(result.coefficients, result.errors);
            t_samples = nullptr;
            if (!solved) {
                why = QStringLiteral("ERROR: The inhomogeneity fit failed!");
                return false;
            }
        }

        // The field over every voxel; the z and y factors are summed once per row.
        const int terms = degree + 1;
        const std::vector<float> px = axisLegendre(in.dimX, degree), py = axisLegendre(in.dimY, degree),
                                 pz = axisLegendre(in.dimZ, degree);
        result.corrected.assign(count, 0);
        std::vector<std::uint16_t> field;
        if (params.makeFieldVolume)
            field.resize(count);
        const float m = result.meanWhiteMatter;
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
                    const float f = std::clamp(float(std::exp(e)), 1.0f, 65535.0f);
                    const float v = float(in.v16[row + size_t(x)]);
                    const float c = params.multiplicative ? v / (f / m) : v - f + 10000.0f;
                    result.corrected[row + size_t(x)] = std::uint16_t(std::clamp(c, 0.0f, 65535.0f));
                    if (params.makeFieldVolume)
                        field[row + size_t(x)] = std::uint16_t(f);
                }
            }

        if (params.makeFieldVolume) {
            const auto [lo, hi] = std::minmax_element(field.begin(), field.end());
            const int fmax = *hi;
            const int fmin = fmax - *lo < 225 ? fmax - 225 : int(*lo);
            result.fieldVolume.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const int t = int(float(field[i] - fmin) / float(fmax - fmin) * 225.0f);
                result.fieldVolume[i] = static_cast<unsigned char>(std::clamp(t < 1 ? 0 : t, 0, 225));
            }
        }
    } catch (const std::bad_alloc&) {
        t_samples = nullptr;
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    out = std::move(result);
    return true;
}
