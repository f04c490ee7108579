/*
 * Smooths a caller's byte volume in place, passing on the application's worker thread count.
 */
#include "anatomy/small_volume_filters.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"

bool CerebrixZnDoc::smoothGaussian(unsigned char* volume, int fwhm, int dimX, int dimY, int dimZ)
{
    return smoothGaussianVolume(volume, fwhm, dimX, dimY, dimZ, NrOfWorkerThreads);
}
