/*
 * Fits a cubic spline through float tables and evaluates it. spline_rg is called once to fill y2
 * with second derivatives, and splint_rg then needs the same tables for each x. Arrays are
 * 0-based. The fit takes any increasing x, but evaluation finds the interval by truncating x, so
 * its table must have xa[i] = i.
 */
#include "foundation/numerics/spline.h"

#include "foundation/numerics/numerics_log.h"

#include <new>
#include <vector>

namespace nr {

bool spline_rg(const float x[], const float y[], int n, float yp1, float ypn, float y2[])
{
    if (n < 2) {
        // One point has no curvature; the recurrences below need two.
        if (n == 1)
            y2[0] = 0.0f;
        return true;
    }
    std::vector<float> u;
    try {
        u.resize(static_cast<std::size_t>(n - 1));
    } catch (const std::bad_alloc&) {
        logNumericalError("allocation failure in spline_rg");
        return false;
    }
    // An end slope above 0.99e30 selects a natural end, with second derivative 0.
    if (yp1 > 0.99e30f) {
        y2[0] = u[0] = 0.0f;
    } else {
        y2[0] = -0.5f;
        u[0] = (3.0f / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
    }
    for (int i = 1; i <= n - 2; ++i) {
        // Forward elimination of the tridiagonal system; y2 and u hold its factors until the
        // backward loop. For y = 0, 1, 0 at x = 0, 1, 2 with natural ends, u[1] and the final
        // y2[1] are -3.
        const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0f * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    float qn = 0.0f;
    float un = 0.0f;
    if (!(ypn > 0.99e30f)) {
        qn = 0.5f;
        un = (3.0f / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0f);
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
    return true;
}

void splint_rg(const float xa[], const float ya[], const float y2a[], int n, float x, float* y)
{
    // Range test in float first: the conversion of a NaN or huge x to int is undefined.
    if (!(x > -1.0f) || !(x <= static_cast<float>(n - 1))) {
        *y = 0.0f;
        return;
    }
    int klo = static_cast<int>(x);
    if (klo == n - 1)
        klo = n - 2;  // the last table point lies on the last interval
    const int khi = klo + 1;
    // Reached for tables with fewer than two points, which have no interval.
    if (klo < 0 || khi >= n) {
        *y = 0.0f;
        return;
    }
    const float h = xa[khi] - xa[klo];
    const float a = (xa[khi] - x) / h;
    const float b = (x - xa[klo]) / h;
    *y = a * ya[klo] + b * ya[khi] +
         static_cast<float>(((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * double(h) * h / 6.0);
}

}  // namespace nr
