/*
 * Runs the box Gaussian over a whole raw byte volume with a worker pool made for that call.
 */
#include "anatomy/small_volume_filters.h"

#include "anatomy/filters/intensity_smoothing.h"
#include "foundation/feedback.h"
#include "preprocessing/worker_pool.h"

#include <new>

bool smoothGaussianVolume(unsigned char* volume, int fwhm, int dimX, int dimY, int dimZ, int threads)
{
    const VolumeU8 v{volume, dimX, dimY, dimZ};
    // Nothing to smooth counts as success, so false means only lack of memory.
    if (!v.valid())
        return true;
    try {
        WorkerPool pool(threads);
        smoothBoxGaussian(v, fwhm, VoxelBox::whole(v), &pool);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    return true;
}
