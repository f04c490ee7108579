/*
 * Samples two gamma densities on a grid nover times finer than dt, subtracts one from the other in
 * place, then picks one fine point in nover and divides the picks by their largest magnitude.
 * Input checks and allocation come before out is written, so a return of 0 leaves out untouched.
 */
#include "foundation/numerics/hrf.h"

#include "foundation/numerics/numerics_log.h"
#include "foundation/numerics/special_functions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace nr {

int gammapdf(int n, const double x[], double a, double b, double out[])
{
    // Working with logarithms keeps the power and the gamma function from overflowing at large
    // shapes.
    const double lnNorm = a * std::log(b) - gammln(a);
    for (int i = 0; i < n; ++i)
        out[i] = x[i] > 0.0 ? std::exp((a - 1.0) * std::log(x[i]) + lnNorm - b * x[i]) : 0.0;
    return 1;
}

int twogammaHRF(float dt, const float p[], int nover, double out[])
{
    // A window of more than ~10^8 fine points is a mistake in the parameters, not a request.
    const double h = nover >= 1 ? static_cast<double>(dt) / nover : 0.0;
    const double nfine = h > 0.0 ? std::trunc(p[6] / h) + 1.0 : 0.0;
    // The negated comparisons refuse NaN as well. With p[6] = 32, dt = 2 and nover = 16, h is
    // 0.125 and nfine 257.
    if (!(dt > 0.0f) || !(nfine >= 1.0) || nfine > 1.0e8) {
        logNumericalError("bad window or sampling interval in twogammaHRF");
        return 0;
    }
    const int nf = static_cast<int>(nfine);
    const int nout = static_cast<int>(p[6] / dt) + 1;
    std::vector<double> t;
    std::vector<double> g1;
    std::vector<double> g2;
    try {
        t.resize(nf);
        g1.resize(nf);
        g2.resize(nf);
    } catch (const std::bad_alloc&) {
        logNumericalError("allocation failure in twogammaHRF");
        return 0;
    }
    const double onset = p[5] / h;
    for (int i = 0; i < nf; ++i)
        t[i] = i - onset;
    // Shapes are quotients of floats, rates are doubles.
    gammapdf(nf, t.data(), p[0] / p[2], h / p[2], g1.data());
    gammapdf(nf, t.data(), p[1] / p[3], h / p[3], g2.data());
    // The curve is formed in g1.
    if (p[4] >= 0.001f) {
        for (int i = 0; i < nf; ++i)
            g1[i] -= g2[i] / p[4];
    } else {
        for (int i = 0; i < nf; ++i)
            g1[i] = -g2[i];
    }
    double lo = 100.0;
    double hi = -100.0;
    for (int k = 0; k < nout; ++k) {
        const long long fine = static_cast<long long>(k) * nover;
        // nout comes from a float division that can round differently from nfine, so a point past
        // the fine grid reads as 0.
        out[k] = fine < nf ? g1[static_cast<std::size_t>(fine)] : 0.0;
        lo = std::min(lo, out[k]);
        hi = std::max(hi, out[k]);
    }
    const float scale = static_cast<float>(std::max(std::fabs(hi), std::fabs(lo)));
    // A nearly flat curve stays unscaled, which avoids dividing by 0.
    if (scale >= 0.0001f) {
        for (int k = 0; k < nout; ++k)
            out[k] /= scale;
    }
    return 1;
}

}  // namespace nr
