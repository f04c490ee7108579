/*
 * Creates a fit, moves its origin, rescales it between pyramid levels and finds a volume's
 * intensity-weighted centre. Shift and origin are in voxels of one level, so a change of level has
 * to go through the two rescaling functions, which share one helper with factor 0.5 or 2. The
 * functions keep no state and work on the caller's records and buffers.
 */
#include "registration/records.h"

#include "foundation/feedback.h"
#include "registration/pyramid.h"

void initialEstimate(fitRec* fit, int nx, int ny, int nz)
{
    *fit = fitRec{};
    fit->origin[0] = (double(nx) - 1.0) / 2.0;
    fit->origin[1] = (double(ny) - 1.0) / 2.0;
    fit->origin[2] = (double(nz) - 1.0) / 2.0;
}

// The mapping is a p + (origin - a origin - dx), so dx takes up a old - old and gives back a new -
// new. With a = 2 on one axis, dx 0 and the origin going from 10 to 4, dx becomes 10 - 4 = 6, and
// p = 0 still samples -10.
void convertOrigin(fitRec* fit, double* origin)
{
    const double old[3] = {fit->origin[0], fit->origin[1], fit->origin[2]};
    for (int i = 0; i < 3; ++i)
        fit->dx[i] += fit->a[i][0] * old[0] + fit->a[i][1] * old[1] + fit->a[i][2] * old[2] - old[i];
    for (int i = 0; i < 3; ++i)
        fit->origin[i] = origin[i];
    for (int i = 0; i < 3; ++i)
        fit->dx[i] -= fit->a[i][0] * origin[0] + fit->a[i][1] * origin[1] + fit->a[i][2] * origin[2] - origin[i];
    for (int i = 0; i < 3; ++i)
        origin[i] = old[i];
}

namespace {

// Rescales the fit for one pyramid step: factor 0.5 going coarser, 2 going finer.
void rescaleAxes(fitRec* fit, const bool halved[3], double f)
{
    auto& a = fit->a;
    for (int axis = 0; axis < 3; ++axis) {
        if (halved[axis]) {
            fit->dx[axis] *= f;
            fit->origin[axis] *= f;
        } else {
            // Row `axis` stays, column `axis` scales against the others.
            for (int k = 0; k < 3; ++k) {
                // Terms that mix a kept axis with a halved one depend on the ratio of voxel sizes.
                // With z kept and f 0.5, a[0][2] halves and a[2][0] doubles; between two kept axes
                // the factors cancel.
                if (k == axis)
                    continue;
                a[k][axis] *= f;
                a[axis][k] /= f;
            }
        }
    }
}

} // namespace

void downscaleFit(fitRec* fit, const long* nx, const long* ny, const long* nz, int level, int zSqueeze)
{
    const bool halved[3] = {nx[level + 1] >= 2, ny[level + 1] >= 2, zSqueeze && nz[level + 1] > 1};
    rescaleAxes(fit, halved, 0.5);
}

void upscaleFit(fitRec* fit, const long* nx, const long* ny, const long* nz, int level, int zSqueeze)
{
    const bool doubled[3] = {nx[level - 1] >= 2, ny[level - 1] >= 2, zSqueeze && nz[level - 1] > 1};
    rescaleAxes(fit, doubled, 2.0);
}

int getCenter(const unsigned char* image, const unsigned char* mask, int nx, int ny, int nz, double* cx, double* cy,
              double* cz)
{
    const long hx = (nx - 1) / 2, hy = (ny - 1) / 2, hz = (nz - 1) / 2;
    double sx = 0.0, sy = 0.0, sz = 0.0, w = 0.0;
    long i = 0;
    for (long z = 0; z < nz; ++z) {
        double slx = 0.0, sly = 0.0, slz = 0.0, slw = 0.0;
        for (long y = 0; y < ny; ++y)
            for (long x = 0; x < nx; ++x, ++i)
                if (mask[i]) {
                    const double v = image[i];
                    slx += v * double(x - hx);
                    sly += v * double(y - hy);
                    slw += v;
                }
        slz = slw * double(z - hz);
        sx += slx;
        sy += sly;
        sz += slz;
        w += slw;
    }
    // Weights are whole bytes, so w is 0 or at least 1 and only a zero sum ends here, with the
    // outputs unwritten.
    if (w * w < 1.192092896e-07) {
        showWarningMessageBox(QStringLiteral("ERROR - Weightless image"));
        return 1;
    }
    *cx = sx / w;
    *cy = sy / w;
    *cz = sz / w;
    return 0;
}

void freePyramids(unsigned char** p1, unsigned char** p2, unsigned char** p3, unsigned char** p4, int levels)
{
    freePyramidLevels(p1, levels);
    freePyramidLevels(p2, levels);
    freePyramidLevels(p3, levels);
    freePyramidLevels(p4, levels);
}
