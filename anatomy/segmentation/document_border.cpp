// The document's border operations over anatomy/segmentation/border.h.
#include "anatomy/segmentation/border.h"
#include "anatomy/segmentation/document_views.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "foundation/feedback.h"

#include <new>

namespace {

// The secondary volume while it is shown alone, else the anatomical volume.
VolumeU8 working(CerebrixZnDoc& d)
{
    // The product is formed in size_t, so a large grid does not overflow int before it is compared
    // with the buffer size.
    const size_t voxels = size_t(d.ResolutionX) * size_t(d.ResolutionY) * size_t(d.DimZ);
    // The view returned below takes its extents from ResolutionX, ResolutionY and DimZ, so the
    // secondary volume qualifies only when its slice count equals DimZ and its buffer covers the
    // whole grid. An empty grid falls through to the anatomical volume.
    if (d.ShowSecondaryVMR && d.SecondaryBlendMode == 0 && d.SecondaryDimZ == d.DimZ && voxels > 0 &&
        d.SecondaryVMRData.size() >= voxels)
        return {d.SecondaryVMRData.data(), d.ResolutionX, d.ResolutionY, d.DimZ};
    return anatomicalVolume(d);
}

// Reads fileName, which must have the document's grid, into file; false
// (reported by the reader) when it cannot.
bool readSameGrid(CerebrixZnDoc& d, const QString& fileName, const VolumeU8& v, std::vector<unsigned char>& file)
{
    int dx = -1, dy = -1, dz = -1, ox = 0, oy = 0, oz = 0;
    // Running out of memory ends as false, like an unreadable file, so the callers need one test
    // for both.
    try {
        // The size test is what lets the callers index file with every i below v.voxels().
        return d.readVMR(fileName, file, dx, dy, dz, ox, oy, oz) && file.size() >= v.voxels();
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
}

// Rewrites the volume from the file's intensities: kept voxels (holding value,
// or not holding it when inverted) take the file's value, all others 0.
void reloadSegment(CerebrixZnDoc& d, const QString& fileName, int value, bool marked)
{
    const VolumeU8 v = anatomicalVolume(d);
    std::vector<unsigned char> file;
    // Nothing is written before the whole file has been read, so a failed read leaves the volume
    // as it was.
    if (!v.valid() || !readSameGrid(d, fileName, v, file))
        return;
    const size_t n = v.voxels();
    // With value 240 and marked true, a voxel holding 240 takes file[i] and a voxel holding 100
    // becomes 0. With marked false the 240 becomes 0 and the 100 takes file[i].
    for (size_t i = 0; i < n; ++i)
        v.data[i] = ((v.data[i] == value) == marked) ? file[i] : 0;
}

} // namespace

// Works on the volume chosen by working(), so the result goes into the secondary volume while that
// is shown alone. The unnamed int is ignored.
void CerebrixZnDoc::highlightBorder(int value, int threshold, int, int xFrom, int xTo, int yFrom, int yTo, int zFrom,
                                    int zTo)
{
    // Inside the member the plain name would find the member itself, so the free function needs
    // the leading colons.
    try {
        ::highlightBorder(working(*this), value, threshold, voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
    }
}

void CerebrixZnDoc::prepareBorderReconstruction(int value, int threshold, int, int xFrom, int xTo, int yFrom, int yTo,
                                                int zFrom, int zTo)
{
    try {
        // Also runs on working(), so that the repair applies to the same volume as
        // highlightBorder. The returned passes and corrections are reported in the status bar.
        const BorderRepair r = prepareBorder(working(*this), value, threshold, voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo));
        setStatusBarString(QStringLiteral("NrOfIterations: %1,  NrOfCorrections: %2").arg(r.passes).arg(r.corrections));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
    }
}

void CerebrixZnDoc::reconstructBoundary(int vertexCapacity)
{
    // Without an installed hook the call does nothing and reports nothing.
    if (g_DocumentHooks.reconstructSurface)
        g_DocumentHooks.reconstructSurface(this, vertexCapacity);
}

void CerebrixZnDoc::dilateBorder(int value, int threshold, int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo)
{
    try {
        // Takes anatomicalVolume directly rather than working(), so the display state tested there
        // plays no part in the choice.
        dilateBorderSafely(anatomicalVolume(*this), value, threshold, voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    }
}

void CerebrixZnDoc::dilateBorderAndCheckIntensity(int threshold, int low, int value, unsigned char* intensity,
                                                  int intensityLow, int intensityHigh, unsigned char* marks,
                                                  bool exact, bool labelsInside, int)
{
    // The settings travel in one struct and are assigned by name, since so many neighbouring ints
    // would be easy to swap in a call. The last parameter of the method is ignored.
    CheckedDilation d;
    d.threshold = threshold;
    d.low = low;
    d.value = value;
    // Just the pointers for intensity and marks are handed on, so the caller keeps both buffers
    // alive until the method returns.
    d.intensity = intensity;
    d.intensityLow = intensityLow;
    d.intensityHigh = intensityHigh;
    d.marks = marks;
    d.exact = exact;
    d.labelsInside = labelsInside;
    try {
        dilateBorderChecked(anatomicalVolume(*this), d);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    }
}

void CerebrixZnDoc::dilateFromWMToCSFUsingGradientMag(int threshold, int value, int low,
                                                      unsigned char* gradientMagnitude, int maxGradient, int passes,
                                                      int xTo, int yTo, int zTo)
{
    try {
        // The region is given by upper limits alone, without a voxelBox as in the other border
        // operations.
        dilateTowardsCSF(anatomicalVolume(*this), threshold, value, low, gradientMagnitude, maxGradient, passes, xTo, yTo,
                         zTo);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    }
}

void CerebrixZnDoc::smoothBorder(int borderValue, int threshold, int insideValue, float distance, int xFrom, int xTo,
                                 int yFrom, int yTo, int zFrom, int zTo)
{
    try {
        // The last argument is the fixed value 245 here, whereas smoothBorder2 passes borderValue
        // in its place. The returned count goes to the status bar.
        const std::int64_t n = ::smoothBorder(anatomicalVolume(*this), borderValue, threshold, insideValue, distance,
                                              voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo), 245);
        setStatusBarString(QStringLiteral("Nr of removed voxels: %1").arg(n));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    }
}

void CerebrixZnDoc::smoothBorder2(int borderValue, int threshold, int insideValue, int xFrom, int xTo, int yFrom,
                                  int yTo, int zFrom, int zTo)
{
    try {
        // Same routine as smoothBorder, with the distance fixed at 0.55 and borderValue as the
        // last argument, so the caller chooses neither separately.
        const std::int64_t n = ::smoothBorder(anatomicalVolume(*this), borderValue, threshold, insideValue, 0.55f,
                                              voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo), borderValue);
        setStatusBarString(QStringLiteral("Nr of removed voxels: %1").arg(n));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    }
}

void CerebrixZnDoc::labelInsideFromGradients(int edgeValue, int insideValue, int outsideValue, int passes,
                                             unsigned char* volume, int dimX, int dimY, int dimZ)
{
    // The three maps are indexed as VMPs[0] to VMPs[2] below, so the container's own size is
    // tested along with the stored map count.
    if (!volume || dimX <= 0 || dimY <= 0 || dimZ <= 0 || vmpNrOfMaps != 3 || VMPs.size() != 3)
        return;
    const VolumeU8 v{volume, dimX, dimY, dimZ};
    // All three maps share the voxel index of the volume, so each must have exactly as many
    // values. One mismatch ends the method before any voxel is written.
    for (const VolumeMapAR& m : VMPs)
        if (m.vmpData.size() != v.voxels())
            return;
    try {
        labelSidesFromGradients(v, edgeValue, insideValue, outsideValue, passes, VMPs[0].vmpData.data(),
                                VMPs[1].vmpData.data(), VMPs[2].vmpData.data());
    } catch (const std::bad_alloc&) {
        // The seeds stand; the growth needs a copy.
    }
}

int CerebrixZnDoc::getAvgIntensityFromMarkedNeighborVoxels(int x, int y, int z, int radius, int low, int high,
                                                           unsigned char* labels, unsigned char* intensity, int dimX,
                                                           int dimY, int dimZ)
{
    // A missing label volume or an empty grid gives 0, the same number that a mean of 0 would
    // give.
    if (!labels || dimX <= 0 || dimY <= 0 || dimZ <= 0)
        return 0;
    return meanIntensityOfLabelledNeighbours({labels, dimX, dimY, dimZ}, intensity, x, y, z, radius, low, high);
}

void CerebrixZnDoc::reloadMarkedSegment(const QString& fileName, int value)
{
    // True keeps the voxels that hold value and clears the rest.
    reloadSegment(*this, fileName, value, true);
}

void CerebrixZnDoc::reloadNonMarkedSegment(const QString& fileName, int value)
{
    // False keeps the voxels that do not hold value, so the marked segment itself is cleared.
    reloadSegment(*this, fileName, value, false);
}

// Unlike reloadSegment, this leaves the voxels it does not select untouched instead of setting
// them to 0.
void CerebrixZnDoc::addMarkedSegment(const QString& fileName, int low, int high)
{
    const VolumeU8 v = anatomicalVolume(*this);
    std::vector<unsigned char> file;
    if (!v.valid() || !readSameGrid(*this, fileName, v, file))
        return;
    const size_t n = v.voxels();
    // Both limits are inclusive. With low 230 and high 240, a voxel of 235 takes the file's
    // intensity and one of 229 stays 229. When low exceeds high nothing changes.
    for (size_t i = 0; i < n; ++i)
        if (v.data[i] >= low && v.data[i] <= high)
            v.data[i] = file[i];
}
