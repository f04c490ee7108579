/*
 * Estimates the transformation that aligns a test volume with a reference volume, and resamples a
 * volume through a given matrix. The alignment entry points turn their arguments into one request,
 * which is checked, given masks and then solved either from centres of gravity or coarse to fine
 * over image pyramids. The request only borrows its buffers and worker pool, so their owner has to
 * keep them alive until the run returns. A cancel is no error inside the run: steps return 0 and
 * the entry point asks the dialog afterwards. The host's transformation is saved before a run and
 * put back after a failure or cancel.
 */
#include "registration/registration_engine.h"

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "preprocessing/worker_pool.h"
#include "registration/fit_files.h"
#include "registration/optimiser.h"
#include "registration/pyramid.h"
#include "registration/registration_host.h"
#include "registration/resampling.h"
#include "spatial/spatial_hooks.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

int warn(const char* text)
{
    showWarningMessageBox(QString::fromLatin1(text));
    return 1;
}

// Checks the request's flags; 1 after the warning box.
int checkRequest(const rParam& r)
{
    const bool anyRot = r.xRot || r.yRot || r.zRot;
    const bool anySkew = r.xSkew || r.ySkew || r.zSkew;
    if (r.convergence == 0) {
        if (r.isoScaling || anyRot || anySkew || r.greyScaling)
            return warn("ERROR - Gravity center can only be translated");
        // Only a warning: regFloat3d skips the import for convergence 0, so the run goes on
        // without the file.
        if (r.importFit != 0 && (r.xTrans || r.yTrans || r.zTrans))
            showWarningMessageBox(QStringLiteral("WARNING - Ignoring 'importFit' parameter"));
    } else if (r.convergence != 1) {
        return warn("ERROR - Unknown convergence specification");
    }
    if (r.interpolation == 0 && r.convergence != 0)
        return warn("ERROR - Nearest neighbor interpolation valid only for gravity");
    if (r.interpolation < 0 || r.interpolation > 2)
        return warn("ERROR - Unknown interpolation specification");
    // coregisterWithSplineInterpolation always sets zSqueeze to 1, so a volume with nz 1 that
    // comes through it is refused here.
    if (r.zSqueeze && r.nz == 1)
        return warn("ERROR - Inconsistent parameters: unable to shrink Z-axis in 2-D");
    if (!r.zSqueeze && r.nz != 1 && r.isoScaling)
        return warn("ERROR - Inconsistent parameters: zSqueeze needed for isoScaling in 3-D");
    if (r.isoScaling && anySkew)
        return warn("ERROR - Inconsistent parameters: (x,y,z)Skew and isoScaling");
    if (anyRot && anySkew)
        return warn("ERROR - Inconsistent parameters: (x,y,z)Rot and (x,y,z)Skew");
    if (r.xRot && !r.zSqueeze)
        return warn("ERROR - Inconsistent parameters: xRot needs zSqueeze");
    if (r.yRot && !r.zSqueeze)
        return warn("ERROR - Inconsistent parameters: yRot needs zSqueeze");
    // The tables in Pyramids have kMaxRegistrationLevels entries, so a larger count would index
    // past their ends.
    if (r.levels < 1 || r.levels > kMaxRegistrationLevels)
        return warn("ERROR - Number of pyramid levels must be 1 to 6");
    return 0;
}

// Prepares the mask as spec asks: 0 marks every voxel, 1 keeps what the caller put in the buffer,
// 2 derives it from the volume. The two texts let both volumes share this code and still report
// their own errors.
int makeMask(int spec, unsigned char* volume, unsigned char* mask, const rParam& r, RegistrationHost* host,
             const char* failure, const char* unknown)
{
    const long n = long(r.nx) * r.ny * r.nz;
    switch (spec) {
    case 0:
        std::fill(mask, mask + n, 1);
        return 0;
    case 1:
        return 0;
    case 2:
        if (maskFromData(volume, mask, r.nx, r.ny, r.nz, r.sigmaX, r.sigmaY, r.sigmaZ, 2, nullptr, host, r.pool) != 0)
            return warn(failure);
        return 0;
    default:
        return warn(unknown);
    }
}

// The mean comes from the voxels under the mask but is taken off every voxel, in place. With a
// mean of 100.5, 103 becomes 2 (2.5 truncated) and 80 becomes 0. An empty mask gives mean 0 and
// leaves the volume as it was.
void subtractMaskedMean(unsigned char* volume, const unsigned char* mask, long n)
{
    double sum = 0.0;
    long count = 0;
    for (long i = 0; i < n; ++i)
        if (mask[i]) {
            sum += volume[i];
            ++count;
        }
    const float mean = count ? float(sum / double(count)) : 0.0f;
    // Differences below zero cannot be held by a byte: they become 0.
    for (long i = 0; i < n; ++i) {
        const float d = float(volume[i]) - mean;
        volume[i] = d > 0.0f ? (unsigned char)(long)d : 0;
    }
}

QString alignmentLabel(bool fmrToVmr, const char* step)
{
    return QStringLiteral(" Multi-Scale %1 Alignment (%2)...")
        .arg(fmrToVmr ? QStringLiteral("FMR -> VMR") : QStringLiteral("VMR -> VMR"), QString::fromLatin1(step));
}

// True when the run should stop because the user cancelled.
bool stepProgress(ProgressDialogHandle* progress, int value)
{
    if (!progress)
        return false;
    progress->setValue(value);
    // Events have to be processed before the flag is read, otherwise a click on the abort button
    // still waiting in the queue would go unnoticed until a later step.
    feedbackSink().processEvents();
    return progress->wasCanceled();
}

int gravityPath(rParam* r, fitRec* fit, RegistrationHost*)
{
    double ct[3], cr[3];
    if (getCenter(r->testImage, r->testMaskImage, r->nx, r->ny, r->nz, &ct[0], &ct[1], &ct[2]) != 0)
        return warn("ERROR - Unable to compute 1st center of gravity");
    if (getCenter(r->referenceImage, r->referenceMaskImage, r->nx, r->ny, r->nz, &cr[0], &cr[1], &cr[2]) != 0)
        return warn("ERROR - Unable to compute 2nd center of gravity");
    // Both centres are relative to the same half sizes, which cancel in the difference. With an
    // identity matrix the fit samples at p - dx, so for centres 10 (reference) and 4 (test) dx is
    // 6 and output voxel 10 reads test voxel 4.
    for (int k = 0; k < 3; ++k)
        fit->dx[k] = cr[k] - ct[k];
    if (dirMskTransform(fit, r->testImage, r->outImage, r->testMaskImage, r->outMaskImage, r->nx, r->ny, r->nz,
                        r->applyGreyScaling, r->interpolation, nullptr, r->pool) != 0)
        return warn("ERROR - Final transformation of test image failed");
    adornImage(r->outImage, r->outMaskImage, r->nx, r->ny, r->nz, r->nx, r->ny, r->nz, r->paintBackground,
               r->backgroundValue);
    double err = 0.0, snr = 0.0;
    computeMskSnr(&err, &snr, r->referenceImage, r->outImage, r->referenceMaskImage, r->outMaskImage,
                  r->maskCombination, r->nx, r->ny, r->nz);
    if (exportFit(fit) != 0)
        return warn("ERROR - Assignment of transformation variables failed");
    if (exportSummary(fit, err, snr) != 0)
        return warn("ERROR - Assignment of summary variables failed");
    if (r->exportFitFile && fExportFit(fit, r->exportFileName) != 0)
        return warn("ERROR - Exportation of transformation variables failed");
    return 0;
}

// Owns the volumes of the four pyramids and frees them whichever way leastSquaresPath returns. The
// tables start out null, so levels that were not built reach freePyramids as null pointers. One
// set of sizes serves all four, since the images have equal dimensions.
struct Pyramids {
    unsigned char* testMask[kMaxRegistrationLevels] = {};
    unsigned char* referenceMask[kMaxRegistrationLevels] = {};
    unsigned char* test[kMaxRegistrationLevels] = {};
    unsigned char* reference[kMaxRegistrationLevels] = {};
    long nx[kMaxRegistrationLevels] = {}, ny[kMaxRegistrationLevels] = {}, nz[kMaxRegistrationLevels] = {};
    ~Pyramids() { freePyramids(testMask, referenceMask, test, reference, kMaxRegistrationLevels); }
};

// Carries one fit from the coarsest level to the finest. A result of 0 does not mean the fit is
// complete, because a cancel between the steps gives 0 too.
int leastSquaresPath(rParam* r, fitRec* fit, ProgressDialogHandle* progress, RegistrationHost* host)
{
    Pyramids p;
    // The pyramid of one image in p's sizes; false after the message.
    const auto build = [&](const unsigned char* image, unsigned char** levels, const char* failure) {
        if (pyramid(image, r->levels, levels, p.nx, p.ny, p.nz, r->nx, r->ny, r->nz, r->zSqueeze, r->interpolation,
                    r->pool) == 0)
            return true;
        warn(failure);
        return false;
    };
    if (progress)
        progress->setLabelText(alignmentLabel(r->fmrToVmr, "creating mask pyramids"));
    if (stepProgress(progress, 3))
        return 0;
    if (!build(r->testMaskImage, p.testMask, "ERROR - Not enough memory for 1st mask pyramid computation"))
        return 1;
    if (stepProgress(progress, 6))
        return 0;
    if (!build(r->referenceMaskImage, p.referenceMask, "ERROR - Not enough memory for 2nd mask pyramid computation"))
        return 1;
    if (progress)
        progress->setLabelText(alignmentLabel(r->fmrToVmr, "creating data pyramids"));
    if (stepProgress(progress, 9))
        return 0;
    // Brings whatever the reduction left in the mask bytes back to 0 or 1 at each level. This
    // needs both mask pyramids, whose construction also filled in the sizes read here.
    for (int l = 0; l < r->levels; ++l) {
        const long n = p.nx[l] * p.ny[l] * p.nz[l];
        for (long i = 0; i < n; ++i) {
            p.testMask[l][i] = p.testMask[l][i] >= 1 ? 1 : 0;
            p.referenceMask[l][i] = p.referenceMask[l][i] >= 1 ? 1 : 0;
        }
    }
    if (!build(r->testImage, p.test, "ERROR - Not enough memory for 1st pyramid computation"))
        return 1;
    if (stepProgress(progress, 12))
        return 0;
    if (!build(r->referenceImage, p.reference, "ERROR - Not enough memory for 2nd pyramid computation"))
        return 1;
    if (stepProgress(progress, 15))
        return 0;
    // The fit is re-centred on the full-size volume before it is scaled down. convertOrigin swaps,
    // so from here origin holds the fit's former origin until the second call at the end puts it
    // back.
    double origin[3] = {(double(p.nx[0]) - 1.0) / 2.0, (double(p.ny[0]) - 1.0) / 2.0, (double(p.nz[0]) - 1.0) / 2.0};
    convertOrigin(fit, origin);
    for (int l = 0; l + 1 < r->levels; ++l)
        downscaleFit(fit, p.nx, p.ny, p.nz, l, r->zSqueeze);
    double lambda = r->firstLambda;
    const FitDisplay display{host, p.nx, p.ny, p.nz, r->zSqueeze};
    // Every level is visited, optimised or not, because each one has to hand its fit to the next
    // finer one. After level 0 the fit is in full-size voxels.
    for (int l = r->levels - 1; l >= 0; --l) {
        // The coarsest level is optimised whatever lastLevel says. With levels 4 and lastLevel 2,
        // levels 3, 2 and 1 are optimised and level 0 only receives the upscaled fit.
        if (l == r->levels - 1 || l >= r->lastLevel - 1) {
            int freeParameters[kFitParameters];
            // Worked out per level, as a coarse level can have shrunk to one voxel in y or z,
            // which fixes parameters that are free at finer levels.
            levelFreeParameters(*r, p.ny[l], p.nz[l], freeParameters);
            if (optimize(fit, r, freeParameters, p.test[l], p.reference[l], p.testMask[l], p.referenceMask[l],
                         r->outImage, r->outMaskImage, &lambda, r->firstLambda, r->lambdaScale, r->epsilon,
                         r->minGain, int(p.nx[l]), int(p.ny[l]), int(p.nz[l]), progress, l, r->levels,
                         r->lastLevel, display) != 0)
                return warn("ERROR - Optimization failed (Marquardt)");
            // optimize gets lambda by pointer and can change it; the next level starts again from
            // the first value.
            lambda = r->firstLambda;
        }
        // Comes before upscaleFit, while the fit is still expressed in voxels of level l.
        upscaleFitParamsAndUpdateDocTRFValues(fit, l, display);
        if (l != 0)
            upscaleFit(fit, p.nx, p.ny, p.nz, l, r->zSqueeze);
    }
    convertOrigin(fit, origin);
    return 0;
}

} // namespace

// Sets f to 1 for each parameter to estimate. Entries 0 to 2 are the shifts; then either 3 to 11
// are the skew terms and 12 the gain, or 3 to 5 are angles, 6 the scale and 7 the gain. With ny
// and nz above 1 and no grey scaling, a rigid request frees entries 0 to 5 and an affine one 0 to
// 11.
void levelFreeParameters(const rOper& op, long ny, long nz, int* f)
{
    const int hasY = ny != 1, hasZ = nz != 1;
    for (int k = 0; k < kFitParameters; ++k)
        f[k] = 0;
    f[0] = op.xTrans ? 1 : 0;
    f[1] = op.yTrans && hasY;
    f[2] = op.zTrans && hasZ;
    f[12] = op.greyScaling ? 1 : 0;
    // Each skew flag governs three entries spaced 3 apart: x has 3, 6 and 9, y has 4, 7 and 10, z
    // has 5, 8 and 11. Terms of a one-voxel axis stay fixed, so with nz 1 and ny above 1 xSkew
    // frees only 3 and 6.
    if (op.xSkew) {
        f[3] = 1;
        f[6] = hasY;
        f[9] = hasZ;
    }
    if (op.ySkew) {
        f[4] = f[7] = hasY;
        f[10] = hasZ;
    }
    if (op.zSkew)
        f[5] = f[8] = f[11] = hasZ;
    // Switches to the rotation layout by overwriting 3 to 7 and clearing the rest. It has to come
    // last, because the gain flag set in 12 above moves to 7 here.
    if (op.xRot || op.yRot || op.zRot || op.isoScaling) {
        f[3] = op.xRot && hasY;
        f[4] = op.yRot && hasZ;
        f[5] = op.zRot && hasY;
        f[6] = op.isoScaling ? 1 : 0;
        f[7] = op.greyScaling ? 1 : 0;
        for (int k = 8; k <= 12; ++k)
            f[k] = 0;
    }
}

// The order matters: the flags are checked before anything is touched, the start fit is complete
// before an import can replace it, and the masks exist before means are taken under them. Volumes
// and masks are the caller's buffers and are worked on in place.
int regFloat3d(rParam* r, ProgressDialogHandle* progress, RegistrationHost* host)
{
    if (checkRequest(*r) != 0)
        return 1;
    fitRec fit;
    initialEstimate(&fit, r->nx, r->ny, r->nz);
    if (host)
        host->takeStartFit(&fit);
    if (r->importFit != 0 && r->convergence != 0) {
        if (importFit(&fit, r->importFileName) != 0)
            return warn("ERROR - Importation of fit variables failed");
        if (r->importFit == -1) {
            fitRec inverse;
            if (invertFit(&fit, &inverse) != 0)
                return warn("ERROR - Unable to compute the backward transformation");
            fit = inverse;
        } else if (r->importFit != 1) {
            return warn("ERROR - Unknown importFit specification");
        }
    }
    if (makeMask(r->testMask, r->testImage, r->testMaskImage, *r, host, "ERROR - Unable to extract mask from test data",
                 "ERROR - Unknown test mask specification") != 0)
        return 1;
    if (makeMask(r->referenceMask, r->referenceImage, r->referenceMaskImage, *r, host,
                 "ERROR - Unable to extract mask from reference data",
                 "ERROR - Unknown reference mask specification") != 0)
        return 1;
    const long n = long(r->nx) * r->ny * r->nz;
    if (r->zeroMean) {
        subtractMaskedMean(r->testImage, r->testMaskImage, n);
        subtractMaskedMean(r->referenceImage, r->referenceMaskImage, n);
    }
    // With no parameter to estimate the run ends here as a success. zeroMean has already been
    // applied by then, but neither output volume has been written.
    if (!(r->xTrans || r->yTrans || r->zTrans || r->xRot || r->yRot || r->zRot || r->isoScaling || r->xSkew ||
          r->ySkew || r->zSkew || r->greyScaling))
        return 0;
    // A mask supplied by the caller may mark voxels with any nonzero byte. Both masks become 0 or
    // 1 before the pyramids are built from them.
    for (long i = 0; i < n; ++i) {
        r->testMaskImage[i] = r->testMaskImage[i] ? 1 : 0;
        r->referenceMaskImage[i] = r->referenceMaskImage[i] ? 1 : 0;
    }
    if (r->convergence == 0)
        return gravityPath(r, &fit, host);
    return leastSquaresPath(r, &fit, progress, host);
}

// The refusals at the top leave the host's document alone; once the transformation is saved, a
// failure or a cancel restores it. Null volumes and sizes below 1 are refused without a message
// box.
bool coregisterWithSplineInterpolation(RegistrationHost* host, unsigned char* source, unsigned char* target, int nx,
                                       int ny, int nz, bool rigid, int levels, int lastLevel, int maskRule, int masks,
                                       bool fmrToVmr, int threads)
{
    if (levels < 1 || levels > kMaxRegistrationLevels) {
        showWarningMessageBox(QStringLiteral("ERROR - Number of pyramid levels must be 1 to 6"));
        return false;
    }
    if (maskRule < 1 || maskRule > 3 || masks < 0 || masks > 1) {
        showWarningMessageBox(QStringLiteral("ERROR - Unknown mask specification"));
        return false;
    }
    if (!source || !target || nx < 1 || ny < 1 || nz < 1)
        return false;
    rParam r;
    // Rule 1 gives combination 2; rules 2 and 3 both give 0 and differ in that 3 also sets
    // andMasksAtLastLevel. A masks value of 0 takes the whole volume, 1 asks for masks made from
    // the data.
    r.maskCombination = maskRule == 1 ? 2 : 0;
    r.andMasksAtLastLevel = maskRule == 3 ? 1 : 0;
    r.referenceMask = r.testMask = masks == 0 ? 0 : 2;
    r.interpolation = 2;
    r.convergence = 1;
    r.xTrans = r.yTrans = r.zTrans = 1;
    // Rigid frees the angles and affine the skew terms, never both, since checkRequest refuses
    // that pairing.
    r.xRot = r.yRot = r.zRot = rigid ? 1 : 0;
    r.xSkew = r.ySkew = r.zSkew = rigid ? 0 : 1;
    r.zSqueeze = 1;
    r.fmrToVmr = fmrToVmr;
    r.testImage = source;
    r.referenceImage = target;
    r.nx = nx;
    r.ny = ny;
    r.nz = nz;
    r.levels = levels;
    r.lastLevel = lastLevel;
    const size_t n = size_t(nx) * size_t(ny) * size_t(nz);
    std::vector<unsigned char> work[4];
    try {
        for (auto& w : work)
            w.resize(n);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for the registration volumes"));
        return false;
    }
    r.testMaskImage = work[0].data();
    r.referenceMaskImage = work[1].data();
    r.outImage = work[2].data();
    r.outMaskImage = work[3].data();
    const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(threads);
    r.pool = pool.get();
    auto progress = newSimpleProgressDialog(alignmentLabel(fmrToVmr, "preparing data structures"),
                                            QStringLiteral(" Abort alignment "), 100, nullptr,
                                            QStringLiteral("progress"), true);
    if (host)
        host->saveTransformation();
    stepProgress(progress.get(), 3);
    const int result = regFloat3d(&r, progress.get(), host);
    // A cancelled run can also return 0, so the dialog is asked separately, and before the bar
    // goes to 100 so that the last update has no influence on the answer.
    const bool cancelled = progress && progress->wasCanceled();
    if (progress)
        progress->setValue(100);
    if (result != 0 || cancelled) {
        if (host)
            host->restoreTransformation();
        return false;
    }
    return true;
}

bool coregisterWithSplineInterpolationFileNames(RegistrationHost* host, const QString& sourceFile,
                                                const QString& targetFile, bool rigid, int levels, int lastLevel,
                                                int maskRule, int masks, bool fmrToVmr, int threads)
{
    int dims[2][3] = {};
    if (!gGetDimsVMR(sourceFile, dims[0][0], dims[0][1], dims[0][2]) ||
        !gGetDimsVMR(targetFile, dims[1][0], dims[1][1], dims[1][2])) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not access file"));
        return false;
    }
    if (dims[0][0] != dims[1][0] || dims[0][1] != dims[1][1] || dims[0][2] != dims[1][2]) {
        showWarningMessageBox(QStringLiteral("ERROR - Source and Target have unequal dimensions!"));
        return false;
    }
    // Computed in 64 bits, as the product can exceed an int: 2048 x 1024 x 1024 voxels are already
    // 2^31.
    const std::int64_t n = std::int64_t(dims[0][0]) * dims[0][1] * dims[0][2];
    std::vector<unsigned char> volumes[2];
    try {
        volumes[0].resize(size_t(n));
        volumes[1].resize(size_t(n));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for the registration volumes"));
        return false;
    }
    const QString names[2] = {sourceFile, targetFile};
    for (int k = 0; k < 2; ++k) {
        int d[3];
        // The buffers were sized from the first look at the files, so a file that now reports
        // other dimensions is refused. Comparing with dims[0] serves both files because their
        // sizes were found equal above.
        if (!gReadVMR(names[k], d[0], d[1], d[2], volumes[k].data(), false, n) || d[0] != dims[0][0] ||
            d[1] != dims[0][1] || d[2] != dims[0][2]) {
            showWarningMessageBox(QStringLiteral("ERROR - Can not access file"));
            return false;
        }
    }
    return coregisterWithSplineInterpolation(host, volumes[0].data(), volumes[1].data(), dims[0][0], dims[0][1],
                                             dims[0][2], rigid, levels, lastLevel, maskRule, masks, fmrToVmr, threads);
}

// Takes the matrix in the form DocumentRegistrationHost::showFit writes, transposed and with the
// shift in column 3, so a matrix stored by a registration gives back the same shift and 3 x 3 part
// here, up to float rounding.
bool applyTransformationUsingSplineInterpolation(RegistrationHost* host, const unsigned char* source,
                                                 unsigned char* target, C3dMatrix matrix, int nx, int ny, int nz,
                                                 int threads)
{
    auto progress =
        newSimpleProgressDialog(QStringLiteral(" Spatial Transformation with cubic spline interpolation..."),
                                QStringLiteral(" Abort transformation "), 100, nullptr, QStringLiteral("progress"), true);
    stepProgress(progress.get(), 3);
    fitRec fit;
    for (int i = 0; i < 3; ++i) {
        // dx is subtracted when sampling: with an identity 3 x 3 part, matrix(0, 3) = 5 makes
        // output voxel 5 read source voxel 0 along x.
        fit.dx[i] = matrix(i, 3);
        for (int j = 0; j < 3; ++j)
            fit.a[i][j] = matrix(j, i);
    }
    fit.gam = fit.phi = fit.tht = fit.psi = 0.0;
    fit.lbd = 1.0;
    fit.origin[0] = (double(nx) - 1.0) / 2.0;
    fit.origin[1] = (double(ny) - 1.0) / 2.0;
    fit.origin[2] = (double(nz) - 1.0) / 2.0;
    const size_t n = size_t(nx) * size_t(ny) * size_t(nz);
    std::vector<unsigned char> sourceMask, targetMask;
    try {
        sourceMask.assign(n, 1);
        targetMask.assign(n, 1);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for the resampling masks"));
        return false;
    }
    const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(threads);
    if (maskFromData(const_cast<unsigned char*>(source), sourceMask.data(), nx, ny, nz, 2.0, 2.0, 2.0, 2,
                     progress.get(), host, pool.get()) != 0)
        return false;
    // Its Abort, a stop of the running script, a TERM.
    if (g_StopComputations || (progress && progress->wasCanceled()))
        return false;
    const int result = dirMskTransform(&fit, source, target, sourceMask.data(), targetMask.data(), nx, ny, nz, 0, 2,
                                       progress.get(), pool.get());
    // Asked again, because a stop can arrive while the resampling runs.
    const bool cancelled = g_StopComputations || (progress && progress->wasCanceled());
    if (progress)
        progress->setValue(100);
    return result == 0 && !cancelled;
}

// The document's way in: the hooks read the program's worker-thread setting
// once per call and hand it down.
void installRegistrationEngine()
{
    // The host object lives on the stack for this one call. Without a document a null host is
    // passed on, and the engine tests for that before it uses the document.
    g_SpatialHooks.applyTransformationUsingSplineInterpolation =
        [](CerebrixZnDoc* doc, const unsigned char* source, unsigned char* target, const C3dMatrix& matrix, int nx,
           int ny, int nz) {
            DocumentRegistrationHost host(doc);
            return applyTransformationUsingSplineInterpolation(doc ? &host : nullptr, source, target, matrix, nx, ny,
                                                               nz, NrOfWorkerThreads);
        };
    g_SpatialHooks.coregisterWithSplineInterpolation = [](CerebrixZnDoc* doc, unsigned char* source,
                                                          unsigned char* target, int nx, int ny, int nz, bool rigid,
                                                          int levels, int lastLevel, int maskRule, int masks,
                                                          bool fmrToVmr) {
        DocumentRegistrationHost host(doc);
        return coregisterWithSplineInterpolation(doc ? &host : nullptr, source, target, nx, ny, nz, rigid, levels,
                                                 lastLevel, maskRule, masks, fmrToVmr, NrOfWorkerThreads);
    };
}
