/*
 * Computes the spatial gradient of a byte volume and moves such a volume, with its mask, through a
 * fit or the inverse of one. Degree 2 first turns the bytes into cubic B-spline coefficients,
 * while degree 1 works on the grey values directly. The forward and backward transforms share one
 * slice routine, which writes just the output slices it is given, so slabs can run side by side.
 * The gradient instead runs three-tap passes between two scratch volumes.
 */
#include "registration/resampling.h"

#include "foundation/feedback.h"
#include "registration/fit_files.h"
#include "registration/records.h"
#include "registration/volumes.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

inline long nearest(double p) { return long(std::floor(p + 0.5)); }

// The taps of p that carry weight: Taps = 2 (linear) or 4 (cubic B-spline),
// starting at floor(p) - Taps / 2 + 1, folded into 0..n-1 and scaled by step.
template <int Taps>
inline void taps(double p, long n, long step, double* w, long* index)
{
    // For p = 3.25 the fraction t is 0.25: linear reads samples 3 and 4 with weights 0.75 and
    // 0.25, cubic reads samples 2 to 5. Using floor instead of a cast keeps t in 0..1 when p is
    // slightly negative.
    const double f = std::floor(p);
    const double t = p - f;
    const long first = long(f) - Taps / 2 + 1;
    if constexpr (Taps == 2) {
        w[0] = 1.0 - t;
        w[1] = t;
    } else {
        const double u = 1.0 - t;
        // Cubic B-spline weights, which sum to 1. At t = 0 they are 1/6, 2/3, 1/6 and 0, so even a
        // whole-numbered position blends three entries and gives back the sample only if the model
        // holds coefficients, not raw bytes.
        w[0] = u * u * u / 6.0;
        w[1] = 2.0 / 3.0 - t * t + 0.5 * t * t * t;
        w[2] = 2.0 / 3.0 - u * u + 0.5 * u * u * u;
        w[3] = t * t * t / 6.0;
    }
    if (first >= 0 && first + Taps <= n) {
        for (int j = 0; j < Taps; ++j)
            index[j] = (first + j) * step;
    } else {
        for (int j = 0; j < Taps; ++j)
            index[j] = fold(first + j, n) * step;
    }
}

// Resamples slices [z0, z1) of the output through the mapping
// p = o + A (q - o) - d. Taps 2 (linear, on bytes) or 4 (cubic, on coefficients).
template <int Taps, class Sample>
void resampleSlices(const double o[3], const double A[3][3], const double d[3], const unsigned char* in,
                    const Sample* model, unsigned char* out, const unsigned char* maskIn, unsigned char* maskOut,
                    long nx, long ny, long nz, double gain, long z0, long z1)
{
    double wx[Taps], wy[Taps], wz[Taps];
    long ix[Taps], iy[Taps], iz[Taps];
    for (long z = z0; z < z1; ++z) {
        const double uz = double(z) - o[2];
        // Derived from z itself, so each slab writes its own range of out and maskOut and needs no
        // lock.
        long i = z * nx * ny;
        for (long y = 0; y < ny; ++y) {
            const double uy = double(y) - o[1];
            for (long x = 0; x < nx; ++x, ++i) {
                const double ux = double(x) - o[0];
                const double p[3] = {o[0] + A[0][0] * ux + A[0][1] * uy + A[0][2] * uz - d[0],
                                     o[1] + A[1][0] * ux + A[1][1] * uy + A[1][2] * uz - d[1],
                                     o[2] + A[2][0] * ux + A[2][1] * uy + A[2][2] * uz - d[2]};
                const long kx = nearest(p[0]), ky = nearest(p[1]), kz = nearest(p[2]);
                // The test is on the rounded voxel, so a point up to half a voxel outside still
                // counts: p = -0.4 rounds to 0 and is kept, and its linear taps start at -1 and
                // have to be folded. Testing before k is formed keeps the reads of maskIn and in
                // within the volume.
                if (!(kx >= 0 && kx < nx && ky >= 0 && ky < ny && kz >= 0 && kz < nz)) {
                    out[i] = 0;
                    maskOut[i] = 0;
                    continue;
                }
                const long k = (kz * ny + ky) * nx + kx;
                maskOut[i] = maskIn[k];
                double v;
                // Outside the mask the value comes from in, not model, because for cubic the model
                // holds coefficients rather than grey values. The gain below still applies to it.
                if (!maskIn[k]) {
                    v = in[k];
                } else {
                    taps<Taps>(p[0], nx, 1, wx, ix);
                    taps<Taps>(p[1], ny, nx, wy, iy);
                    int zCount = Taps;
                    // A single slice has no neighbours in z, so it gets weight 1 and the sum stays
                    // two-dimensional.
                    if (nz == 1) {
                        zCount = 1;
                        wz[0] = 1.0;
                        iz[0] = 0;
                    } else {
                        taps<Taps>(p[2], nz, nx * ny, wz, iz);
                    }
                    v = 0.0;
                    for (int c = 0; c < zCount; ++c) {
                        double sy = 0.0;
                        for (int b = 0; b < Taps; ++b) {
                            const Sample* row = model + iz[c] + iy[b];
                            double sx = 0.0;
                            for (int a = 0; a < Taps; ++a)
                                sx += wx[a] * double(row[ix[a]]);
                            sy += wy[b] * sx;
                        }
                        v += wz[c] * sy;
                    }
                }
                out[i] = greyByte(v * gain);
            }
        }
    }
}

// Slices in order, a slab per pool piece.
template <class Fn>
bool overSlices(WorkerPool* pool, long nz, Fn fn)
{
    return registrationParallelFor(pool, nz, [&](long first, long end) { fn(first, end); });
}

// First-derivative and smoothing kernels along one axis with mirror ends.
// out = kernel (x) in along `axis`; in and out differ.
void filterAxis(const double* in, double* out, long nx, long ny, long nz, int axis, const double k[3],
                WorkerPool* pool)
{
    const long n = axis == 0 ? nx : (axis == 1 ? ny : nz);
    const long stride = axis == 0 ? 1 : (axis == 1 ? nx : nx * ny);
    overSlices(pool, nz, [&](long z0, long z1) {
        for (long z = z0; z < z1; ++z)
            for (long y = 0; y < ny; ++y)
                for (long x = 0; x < nx; ++x) {
                    const long i = (z * ny + y) * nx + x;
                    const long c = axis == 0 ? x : (axis == 1 ? y : z);
                    // Index of the first sample on this line, from which the folded neighbours are
                    // counted. With nx = 4 and ny = 3, voxel (2, 1, 1) has i = 18; along y, c is 1
                    // and stride is 4, so base is 14.
                    const long base = i - c * stride;
                    // out[c] = k0 in[c + 1] + k1 in[c] + k2 in[c - 1]
                    out[i] = k[0] * in[base + fold(c + 1, n) * stride] + k[1] * in[i] +
                             k[2] * in[base + fold(c - 1, n) * stride];
                }
    });
}

} // namespace

int spatialGradient(float** gradient, const unsigned char* volume, int nx, int ny, int nz, iDegree interpolation,
                    WorkerPool* pool)
{
    if (interpolation != 1 && interpolation != 2) {
        showWarningMessageBox(QStringLiteral("ERROR - Invalid interpolation degree"));
        return 1;
    }
    const long n = long(nx) * ny * nz;
    std::vector<double> c, t1, t2;
    try {
        c.resize(size_t(n));
        t1.resize(size_t(n));
        t2.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for B-spline gradient coefficients"));
        return 1;
    }
    for (long i = 0; i < n; ++i)
        c[size_t(i)] = volume[i];
    // Only degree 2 needs coefficients; they replace the samples in place. Degree 1 keeps the grey
    // values, and its gradient becomes a plain central difference.
    if (interpolation == 2 && directBsplineMirror(c.data(), c.data(), nx, ny, nz, 3, pool) != 0) {
        showWarningMessageBox(QStringLiteral("ERROR - B(3) spline computation for spatial gradient failed"));
        return 1;
    }
    // Derivative and value of the cubic B-spline at whole-numbered positions, in the order next,
    // current, previous. For entries 10, 20, 40 the derivative at the middle one is 0.5 * 40 - 0.5
    // * 10 = 15. For degree 1, b is 0, 1, 0 and a smoothing pass merely copies.
    const double d[3] = {0.5, 0.0, -0.5};
    const double b[3] = {interpolation == 2 ? 1.0 / 6.0 : 0.0, interpolation == 2 ? 2.0 / 3.0 : 1.0,
                         interpolation == 2 ? 1.0 / 6.0 : 0.0};
    const long dims[3] = {nx, ny, nz};
    for (int g = 0; g < 3; ++g) {
        float* result = gradient[g];
        if (dims[g] < 2) {
            std::fill(result, result + n, 0.0f);
            continue;
        }
        // Derivative along g, smoothing along the other axes that have length.
        const double* src = c.data();
        // The passes alternate between the two buffers because filterAxis can't work in place. The
        // first reads c and none writes it, so the coefficients serve all three directions: when
        // every axis has length, the route is c, t1, t2, t1.
        double* bufs[2] = {t1.data(), t2.data()};
        int next = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if (axis != g && dims[axis] < 2)
                continue;
            filterAxis(src, bufs[next], nx, ny, nz, axis, axis == g ? d : b, pool);
            src = bufs[next];
            next ^= 1;
        }
        for (long i = 0; i < n; ++i)
            result[i] = float(src[i]);
    }
    return 0;
}

int dirMskTransform(const fitRec* fit, const unsigned char* in, unsigned char* out, const unsigned char* maskIn,
                    unsigned char* maskOut, int nx, int ny, int nz, int applyGreyScaling, iDegree interpolation,
                    ProgressDialogHandle* progress, WorkerPool* pool)
{
    if (interpolation < 0 || interpolation > 2) {
        showWarningMessageBox(QStringLiteral("ERROR - Unknown interpolation specification"));
        return 1;
    }
    const double gain = applyGreyScaling ? std::exp(fit->gam) : 1.0;
    if (interpolation == 0) {
        overSlices(pool, nz, [&](long z0, long z1) {
            for (long z = z0; z < z1; ++z) {
                const double uz = double(z) - fit->origin[2];
                long i = z * long(nx) * ny;
                for (long y = 0; y < ny; ++y) {
                    const double uy = double(y) - fit->origin[1];
                    for (long x = 0; x < nx; ++x, ++i) {
                        const double ux = double(x) - fit->origin[0];
                        long k3[3];
                        bool inside = true;
                        const long dims[3] = {nx, ny, nz};
                        for (int r = 0; r < 3; ++r) {
                            const double p = fit->origin[r] + fit->a[r][0] * ux + fit->a[r][1] * uy +
                                             fit->a[r][2] * uz - fit->dx[r];
                            k3[r] = nearest(p);
                            inside = inside && k3[r] >= 0 && k3[r] < dims[r];
                        }
                        if (!inside) {
                            out[i] = 0;
                            maskOut[i] = 0;
                            continue;
                        }
                        const long k = (k3[2] * ny + k3[1]) * nx + k3[0];
                        maskOut[i] = maskIn[k];
                        // Without scaling the byte is copied as it is, so 240 stays 240; the other
                        // routes pass through greyByte and would give 225 even at a gain of 1.
                        out[i] = applyGreyScaling ? greyByte(gain * in[k]) : in[k];
                    }
                }
            }
        });
        return 0;
    }
    if (interpolation == 1) {
        overSlices(pool, nz, [&](long z0, long z1) {
            resampleSlices<2>(fit->origin, fit->a, fit->dx, in, in, out, maskIn, maskOut, nx, ny, nz, gain, z0, z1);
        });
        return 0;
    }
    const long n = long(nx) * ny * nz;
    double* c = allocVolD(nx, ny, nz);
    if (!c) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for B-spline coefficients"));
        return 1;
    }
    for (long i = 0; i < n; ++i)
        c[i] = in[i];
    if (progress) {
        progress->setValue(15);
        feedbackSink().processEvents();
        if (progress->wasCanceled() || g_StopComputations) {
            freeVolD(c);
            return 0;
        }
    }
    if (directBsplineMirror(c, c, nx, ny, nz, 3, pool) != 0) {
        freeVolD(c);
        showWarningMessageBox(QStringLiteral("ERROR - Unable to compute B-spline coefficients"));
        return 1;
    }
    // Slabs of slices between progress checks; the pool splits each slab.
    const long slab = progress ? 8 : nz;
    for (long z = 0; z < nz; z += slab) {
        if (progress) {
            // Starts at 15 and stays below 99: with nz = 100 the last slab begins at 96 and shows
            // 94.
            progress->setValue(15 + int(double(z) / double(nz + 1) * 84.0));
            feedbackSink().processEvents();
            // Slices finished before a cancel stay in the output and the later ones are not
            // written; control still reaches the freeing of c.
            if (progress->wasCanceled() || g_StopComputations)
                break;
        }
        const long end = std::min<long>(nz, z + slab);
        registrationParallelFor(pool, end - z, [&](long first, long last) {
            resampleSlices<4>(fit->origin, fit->a, fit->dx, in, c, out, maskIn, maskOut, nx, ny, nz, gain, z + first,
                              z + last);
        });
    }
    freeVolD(c);
    return 0;
}

int invTransform(const fitRec* fit, const unsigned char* in, const double* coefficients, unsigned char* out,
                 const unsigned char* maskIn, unsigned char* maskOut, int nx, int ny, int nz, iDegree interpolation,
                 WorkerPool* pool)
{
    if (interpolation != 1 && interpolation != 2) {
        showWarningMessageBox(QStringLiteral("ERROR - Unknown interpolation specification"));
        return 1;
    }
    fitRec inverse;
    // Inverted before any output is written, so a fit that can't be inverted leaves out and
    // maskOut as they were.
    if (invertFit(fit, &inverse) != 0) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to compute the backward transformation"));
        return 1;
    }
    // The grey factor of the inverse fit is applied on every call; unlike the forward transform
    // there is no switch for it.
    const double gain = std::exp(inverse.gam);
    overSlices(pool, nz, [&](long z0, long z1) {
        // coefficients is read only for degree 2 and then has to hold the cubic coefficients of
        // in; the grey values outside the mask still come from in.
        if (interpolation == 1)
            resampleSlices<2>(inverse.origin, inverse.a, inverse.dx, in, in, out, maskIn, maskOut, nx, ny, nz, gain,
                              z0, z1);
        else
            resampleSlices<4>(inverse.origin, inverse.a, inverse.dx, in, coefficients, out, maskIn, maskOut, nx, ny,
                              nz, gain, z0, z1);
    });
    return 0;
}
