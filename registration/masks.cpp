/*
 * Prepares the byte masks a registration works with and measures agreement inside them. A mask is
 * made by smoothing the data, through the host or with the recursive Gaussian here, and letting
 * histQuant sort the smoothed greys into classes whose labels become the mask. The Gaussian
 * filters one axis after another as sets of independent lines and keeps its interim result in the
 * output volume. Mask combination and the masked error share one rule table, so a rule selects the
 * same voxels in both.
 */
#include "registration/masks.h"

#include "foundation/feedback.h"
#include "preprocessing/worker_pool.h"
#include "registration/bspline.h"
#include "registration/quantisation.h"
#include "registration/registration_host.h"
#include "registration/volumes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Rules 0 to 3 take any nonzero byte as set, while 4 and 5 compare the raw values: for a = 1 and b
// = 2, rules 2 and 4 hold and rule 5 does not. The flag known separates an unknown rule from one
// that simply fails.
bool ruleHolds(mBrands rule, unsigned char a, unsigned char b, bool& known)
{
    known = true;
    switch (rule) {
    case 0: return a || b;
    case 1: return !(a || b);
    case 2: return a && b;
    case 3: return !(a && b);
    case 4: return a != b;
    case 5: return a == b;
    default: known = false; return false;
    }
}

// One axis of anisoGauss3d: lines of n samples at base(l) with the stride,
// read from src, filtered and rounded into dst. Pending events run before
// each slab of lines when a dialog is shown.
struct AxisPass {
    long n, stride, lines, slab;
    std::function<long(long)> base;
};

bool runGaussPass(WorkerPool* pool, const unsigned char* src, unsigned char* dst, const AxisPass& pass, double sigma,
                  ProgressDialogHandle* progress)
{
    const bool smooth = sigma > 0.0; // sigma <= 0 would give a NaN pole: the axis stays as it is
    double pole = 0.0, gain = 1.0;
    if (smooth) {
        // The pole solves z + 1/z = q. Run forwards and backwards it has the variance 2z / (1 -
        // z)^2 = sigma^2 / 3, so three such passes add up to sigma^2. For sigma = 2, q is 3.5 and
        // the pole about 0.314, which gives 3 * 1.333 = 4.
        const double q = 6.0 / (sigma * sigma) + 2.0;
        pole = 0.5 * (q - std::sqrt(q * q - 4.0));
        // Each of the six sweeps scales a constant by 1 / (1 - pole); this factor cancels that, so
        // flat regions keep their grey.
        gain = std::pow(1.0 - pole, 6.0);
    }
    const double poles[3] = {pole, pole, pole};
    const long step = progress ? pass.slab : pass.lines;
    for (long start = 0; start < pass.lines; start += step) {
        if (progress)
            feedbackSink().processEvents();
        const long count = std::min(step, pass.lines - start);
        auto filter = [&](double* lanes, long n, long lines) {
            if (smooth)
                iirConvolveLanes(lanes, n, lines, gain, poles, 3, kMirrorBoundary);
        };
        if (!filterLinesInBlocks(pool, src, dst, pass.n, pass.stride, start, count, pass.base, filter,
                                 [](double v) { return greyByte(v); }))
            return false;
    }
    return true;
}

} // namespace

int anisoGauss3d(const unsigned char* in, unsigned char* out, int nx, int ny, int nz, double sigmaX, double sigmaY,
                 double sigmaZ, ProgressDialogHandle* progress, WorkerPool* pool)
{
    const long lx = nx, ly = ny, lz = nz;
    // The x pass must come first and runs even for sigmaX <= 0, because it alone reads in; the
    // later passes work in place on out.
    const AxisPass xPass{lx, 1, ly * lz, ly, [lx](long l) { return l * lx; }};
    if (!runGaussPass(pool, in, out, xPass, sigmaX, progress)) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for (x) data"));
        return 1;
    }
    if (progress) {
        progress->setValue(8);
        // Cancelling leaves out smoothed along the finished axes only.
        if (progress->wasCanceled())
            return 0;
    }
    if (ny > 1) {
        const AxisPass yPass{ly, lx, lz * lx, lx, [lx, ly](long l) { return (l / lx) * lx * ly + l % lx; }};
        if (!runGaussPass(pool, out, out, yPass, sigmaY, progress)) {
            showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for (y) data"));
            return 1;
        }
    }
    if (progress) {
        progress->setValue(14);
        if (progress->wasCanceled())
            return 0;
    }
    if (nz >= 2) {
        const AxisPass zPass{lz, lx * ly, ly * lx, lx, [](long l) { return l; }};
        if (!runGaussPass(pool, out, out, zPass, sigmaZ, progress)) {
            showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for (z) data"));
            return 1;
        }
    }
    return 0;
}

int maskFromData(unsigned char* data, unsigned char* mask, int nx, int ny, int nz, double sigmaX, double sigmaY,
                 double sigmaZ, unsigned int classes, ProgressDialogHandle* progress, RegistrationHost* host,
                 WorkerPool* pool)
{
    const size_t n = size_t(nx) * size_t(ny) * size_t(nz);
    if (host) {
        std::memcpy(mask, data, n);
        if (sigmaX >= 1.0 && !host->smoothGaussian(mask, int(sigmaX), nx, ny, nz)) {
            showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for low-pass filtering"));
            return 1;
        }
    } else if (anisoGauss3d(data, mask, nx, ny, nz, sigmaX, sigmaY, sigmaZ, progress, pool) != 0) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for low-pass filtering"));
        return 1;
    }
    std::vector<short> work;
    try {
        work.resize(n);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for temporary mask"));
        return 1;
    }
    // Grey bytes widen to 16 bits without a change of value, and this one buffer is both input and
    // output of histQuant.
    std::copy(mask, mask + n, work.begin());
    qParam q;
    q.inImage = work.data();
    q.outImage = work.data();
    q.mode = 2;
    q.labelTag = 4;
    q.firstLabel = 0;
    q.labelStep = 1;
    q.levels = classes;
    q.epsilon = 1.192092896e-07;
    q.inType = 0;
    q.outType = 0;
    q.nx = nx;
    q.ny = ny;
    q.nz = nz;
    if (histQuant(&q) != 0) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to execute vector quantization of data"));
        return 1;
    }
    for (size_t i = 0; i < n; ++i)
        mask[i] = (unsigned char)std::clamp<int>(work[i], 0, 225);
    return 0;
}

void combineMasks(const unsigned char* m1, unsigned char* m2, mBrands rule, int nx, int ny, int nz)
{
    bool known = false;
    // A trial call detects an unknown rule before anything is written to m2.
    ruleHolds(rule, 0, 0, known);
    if (!known)
        return;
    const size_t n = size_t(nx) * size_t(ny) * size_t(nz);
    for (size_t i = 0; i < n; ++i)
        m2[i] = ruleHolds(rule, m1[i], m2[i], known) ? 1 : 0;
}

// Both results are 0 when no voxel is selected, as with an unknown rule. The ratio is also 0 when
// the selected voxels agree exactly, since the quotient would divide by zero. A single voxel with
// r = 10 and t = 9 gives an error of 1 and a ratio of 10 log10(100 / 1) = 20.
void computeMskSnr(double* err, double* snr, const unsigned char* reference, const unsigned char* test,
                   const unsigned char* referenceMask, const unsigned char* testMask, mBrands rule, int nx, int ny,
                   int nz)
{
    const size_t n = size_t(nx) * size_t(ny) * size_t(nz);
    double count = 0.0, s = 0.0, e = 0.0;
    bool known = false;
    for (size_t i = 0; i < n; ++i) {
        if (!ruleHolds(rule, referenceMask[i], testMask[i], known))
            continue;
        const double r = reference[i], d = r - double(test[i]);
        count += 1.0;
        s += r * r;
        e += d * d;
    }
    *snr = (s != 0.0 && e != 0.0) ? 10.0 * std::log10(s / e) : 0.0;
    *err = count != 0.0 ? e / count : 0.0;
}

void copyClip(const unsigned char* source, int snx, int sny, int snz, unsigned char* target, int tnx, int tny,
              int tnz)
{
    const size_t tn = size_t(tnx) * size_t(tny) * size_t(tnz);
    const int cx = std::min(snx, tnx), cy = std::min(sny, tny), cz = std::min(snz, tnz);
    // Clearing is needed only if the source leaves part of the target uncovered. From 4 x 4 x 1
    // into 6 x 2 x 1, two rows of four bytes are copied and the last two bytes of each row stay 0.
    if (cx < tnx || cy < tny || cz < tnz)
        std::memset(target, 0, tn);
    for (int z = 0; z < cz; ++z)
        for (int y = 0; y < cy; ++y)
            std::memcpy(target + (size_t(z) * tny + y) * tnx, source + (size_t(z) * sny + y) * snx, size_t(cx));
}

void adornImage(unsigned char* image, unsigned char* mask, int nx, int ny, int nz, int inx, int iny, int inz,
                int paint, float value)
{
    const unsigned char background = (unsigned char)(long)std::floor(double(value) + 0.5);
    size_t i = 0;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x, ++i) {
                // The mask is cleared before the paint test, so voxels beyond the box are painted
                // in the same visit.
                if (x >= inx || y >= iny || z >= inz)
                    mask[i] = 0;
                if (paint && mask[i] == 0)
                    image[i] = background;
            }
}
