#include "anatomy/small_volume_filters.h"

#include "anatomy/gradient_edges.h"
#include "foundation/feedback.h"

#include <new>
#include <vector>

namespace {

unsigned char clampedTruncation(float s)
{
    if (s > 225.0f)
        return 225;
    if (s < 10.0f)
        return 10;
    return (unsigned char)int(s);
}

// One pass along an axis of n samples with the stride, from src into dst.
void smoothPass(const unsigned char* src, unsigned char* dst, const std::vector<float>& w, int r, size_t lines,
                long n, long stride, long inner, long outerStride)
{
    for (size_t l = 0; l < lines; ++l) {
        const long base = long(l) / inner * outerStride + long(l) % inner;
        for (long i = 0; i < n; ++i) {
            const unsigned char centre = src[base + i * stride];
            float s = 0.0f;
            for (int k = 0; k <= 2 * r; ++k) {
                const long j = i - r + k;
                s += w[size_t(k)] * float(j >= 0 && j < n ? src[base + j * stride] : centre);
            }
            dst[base + i * stride] = clampedTruncation(s);
        }
    }
}

} // namespace

bool smoothGaussianVolume(unsigned char* volume, int fwhm, int dimX, int dimY, int dimZ)
{
    const size_t n = size_t(dimX) * size_t(dimY) * size_t(dimZ);
    std::vector<unsigned char> work;
    try {
        work.assign(volume, volume + n);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    const int r = gaussianKernelRadius(fwhm);
    const std::vector<float> w = gaussianSmoothingKernel(r, gaussianSigma(fwhm));
    const long nx = dimX, ny = dimY, nz = dimZ;
    smoothPass(work.data(), volume, w, r, size_t(ny * nz), nx, 1, 1, nx);
    smoothPass(volume, work.data(), w, r, size_t(nz * nx), ny, nx, nx, nx * ny);
    smoothPass(work.data(), volume, w, r, size_t(ny * nx), nz, nx * ny, nx * ny, 0);
    return true;
}
