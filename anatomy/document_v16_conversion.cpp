// The document's 16-bit volume statistics and its 16-to-8-bit mapping.

#include "document/cerebrix_zn_doc.h"

#include "anatomy/v16_conversion.h"
#include "app/settings_globals.h"
#include "foundation/large_buffers.h"
#include "preprocessing/functional_images.h"

#include <new>

namespace {

// The central statistics, or those of the whole volume.
V16Statistics mappingStatistics(const CerebrixZnDoc& d, qint64 n, bool central)
{
    // The central values are the cached members that computeV16MinMaxMedian filled last; nothing
    // is recomputed here, so they must be current for V16Data. The other branch scans all n voxels
    // on each call.
    return central ? V16Statistics{d.v16Min, d.v16Max, d.v16Median}
                   : wholeV16Statistics(d.V16Data.data(), size_t(n), g_BlackIntensityThreshold);
}

V16MappingParams mappingParams(const CerebrixZnDoc& d, int contrast, int brightness, bool keepMaximum, bool lowByte)
{
    V16MappingParams p;
    p.contrast = contrast;
    p.brightness = brightness;
    p.keepMaximum = keepMaximum;
    p.lowByte = lowByte;
    p.referenceMax = d.V16MaxIntensity;
    p.referenceMedian = d.V16MedianIntensity;
    return p;
}

} // namespace

// Refreshes the cached central statistics that the conversions read when useV16Statistics is set.
// Without a complete 16-bit volume the previous values stay.
void CerebrixZnDoc::computeV16MinMaxMedian()
{
    const qint64 n = qint64(ResolutionX) * ResolutionY * DimZ;
    if (V16Data.empty() || n <= 0 || qint64(V16Data.size()) < n)
        return;
    const V16Statistics st = centralV16Statistics(V16Data.data(), ResolutionX, ResolutionY, DimZ, NrOfWorkerThreads);
    v16Min = st.min;
    v16Max = st.max;
    v16Median = st.centre;
}

// Remakes the whole 8-bit volume from the 16-bit one along one of three paths, chosen by the
// present size of VMRData and the thread count. For a 256 x 256 x 256 grid n is 16777216: an empty
// VMRData is appended to on one thread or grown by the workers, while one of at least n bytes is
// overwritten in place and keeps its size.
void CerebrixZnDoc::convert16To8Bit(int contrast, int brightness, bool noOriginalRangeScaling, bool useV16Statistics,
                                    bool directCopy)
{
    const qint64 n = qint64(ResolutionX) * ResolutionY * DimZ;
    if (V16Data.empty() || n <= 0 || qint64(V16Data.size()) < n)
        return;
    const V16Statistics st = mappingStatistics(*this, n, useV16Statistics);
    V16MappingParams p = mappingParams(*this, contrast, brightness, noOriginalRangeScaling, directCopy);
    if (qint64(VMRData.size()) < n && NrOfWorkerThreads <= 1) {
        // A new 8-bit volume on one thread: each voxel written once, no zeros first.
        VMRData.clear();
        reserveLargeBuffer(VMRData, size_t(n));
        // Appending puts voxel 0 at the current end of VMRData, so the clear above is needed even
        // when its capacity would already do.
        appendV16To8Bit(V16Data.data(), size_t(n), st, p, VMRData);
    } else if (qint64(VMRData.size()) < n) {
        // A new 8-bit volume on the workers: zeros only just ahead of the mapping.
        if (VMRData.capacity() < size_t(n)) {
            // Emptying the buffer first leaves no old voxels for the reallocation to carry over.
            VMRData.clear();
            reserveLargeBuffer(VMRData, size_t(n));
        }
        mapV16To8BitGrowing(V16Data.data(), size_t(n), st, p, VMRData, NrOfWorkerThreads);
    } else {
        mapV16To8Bit(V16Data.data(), VMRData.data(), size_t(n), st, p, NrOfWorkerThreads);
    }
    ModifiedFlag = true;   // the 8-bit volume was remade
    g_DefaultContrast = p.contrast;
    g_DefaultBrightness = p.brightness;
}

namespace {

// Sets n even when it returns false, so n is a usable voxel count only after true.
bool hasV16(const CerebrixZnDoc& d, qint64& n)
{
    n = qint64(d.ResolutionX) * d.ResolutionY * d.DimZ;
    return !d.V16Data.empty() && n > 0 && qint64(d.V16Data.size()) >= n;
}

} // namespace

// Gives the display range of the whole volume and stores its statistics apart from the central
// ones. Without a complete 16-bit volume low and high are not written, so callers should preset
// them.
void CerebrixZnDoc::computeV16MinMaxMean(int& low, int& high)
{
    qint64 n = 0;
    if (!hasV16(*this, n))
        return;
    const V16Statistics st = wholeV16Statistics(V16Data.data(), size_t(n), g_BlackIntensityThreshold);
    v16WholeMin = st.min;
    v16WholeMax = st.max;
    v16Mean = st.mean;
    v16StdDev = st.stdDev;
    v16DisplayRange(st, StdDevScale, low, high);
}

void CerebrixZnDoc::invert16BitIntensities()
{
    qint64 n = 0;
    if (!hasV16(*this, n))
        return;
    invertV16(V16Data.data(), size_t(n));
    // Inversion moves the minimum, maximum and median, so the cached central values would be stale
    // for the next mapping. The 8-bit volume still shows the old intensities until a conversion is
    // run.
    computeV16MinMaxMedian();
}

// Remaps just the three planes through the cross, which is much cheaper than convert16To8Bit. The
// other voxels of VMRData keep their old mapping, so the 8-bit volume must already exist in full.
// To be able to undo this, call saveVMRTraSagCor before it and restoreVMRTraSagCor afterwards.
void CerebrixZnDoc::convert16To8BitTraSagCor(int contrast, int brightness, bool noOriginalRangeScaling,
                                             bool useV16Statistics, bool directCopy)
{
    qint64 n = 0;
    if (!hasV16(*this, n) || qint64(VMRData.size()) < n)
        return;
    const V16Statistics st = mappingStatistics(*this, n, useV16Statistics);
    V16MappingParams p = mappingParams(*this, contrast, brightness, noOriginalRangeScaling, directCopy);
    mapV16PlanesTo8Bit(V16Data.data(), VMRData.data(), ResolutionX, ResolutionY, DimZ, int(CrossX), int(CrossY),
                       int(CrossZ), st, p);
    g_DefaultContrast = p.contrast;
    g_DefaultBrightness = p.brightness;
}

void CerebrixZnDoc::saveVMRTraSagCor()
{
    const qint64 n = qint64(ResolutionX) * ResolutionY * DimZ;
    if (n <= 0 || qint64(VMRData.size()) < n)
        return;
    try {
        // The planes are built in a local first and swapped in once complete. The cast cuts the
        // cross to a whole voxel, 127.9 to 127.
        SavedPlanes p = savePlanes(VMRData.data(), ResolutionX, ResolutionY, DimZ, int(CrossX), int(CrossY),
                                   int(CrossZ));
        SavedTra.swap(p.tra);
        SavedSag.swap(p.sag);
        SavedCor.swap(p.cor);
        // The voxel is kept with the planes so that they go back to where they were taken, even if
        // the cross has moved since.
        SavedPlanesVoxel = {p.x, p.y, p.z};
    } catch (const std::bad_alloc&) {
        // as on a failed save: nothing to restore
        SavedTra.clear();
        SavedSag.clear();
        SavedCor.clear();
    }
}

void CerebrixZnDoc::restoreVMRTraSagCor()
{
    const qint64 n = qint64(ResolutionX) * ResolutionY * DimZ;
    // A plane that was not taken (the cross outside along its axis) stays empty.
    if ((SavedTra.empty() && SavedSag.empty() && SavedCor.empty()) || n <= 0 || qint64(VMRData.size()) < n)
        return;
    // Swapping hands the planes over without copying and empties the members. A save therefore
    // serves one restore; a second call returns at the check above.
    SavedPlanes p;
    p.x = SavedPlanesVoxel[0];
    p.y = SavedPlanesVoxel[1];
    p.z = SavedPlanesVoxel[2];
    p.tra.swap(SavedTra);
    p.sag.swap(SavedSag);
    p.cor.swap(SavedCor);
    restorePlanes(VMRData.data(), ResolutionX, ResolutionY, DimZ, p);
    std::vector<unsigned char>().swap(SavedTra);
    std::vector<unsigned char>().swap(SavedSag);
    std::vector<unsigned char>().swap(SavedCor);
}
