// The document's segmentation operations: thin façades over the functions of
// anatomy/segmentation/ on the document's volumes.
#include "anatomy/gradient_edges.h"
#include "anatomy/segmentation/morphology.h"
#include "anatomy/segmentation/region_growing.h"
#include "anatomy/segmentation/thinning.h"
#include "anatomy/segmentation/voxel_labels.h"
#include "app/settings_globals.h"
#include "anatomy/segmentation/document_views.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_framing.h"
#include "foundation/feedback.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const QString kNoMemoryColon = QStringLiteral("ERROR: Insufficient memory!");
const QString kNoMemoryDash = QStringLiteral("ERROR - Insufficient memory!");

// Turns a caller's raw buffer into a view without taking ownership. A null pointer or an extent
// below 1 gives an empty view. The buffer's length cannot be tested here, so the caller must
// supply dimX * dimY * dimZ bytes.
VolumeU8 passedVolume(unsigned char* volume, int dimX, int dimY, int dimZ)
{
    if (!volume || dimX <= 0 || dimY <= 0 || dimZ <= 0)
        return {};
    return {volume, dimX, dimY, dimZ};
}

} // namespace

int CerebrixZnDoc::countMarkedVoxels(int low, int high)
{
    // The count is narrowed to int, which holds it for any grid up to 2147483647 voxels, for
    // example a cube of edge 1290.
    return int(countVoxelsInRange(anatomicalVolume(*this), low, high));
}

void CerebrixZnDoc::markVoxelsInIntensityRange(int value, int low, int high, int xFrom, int xTo, int yFrom, int yTo,
                                               int zFrom, int zTo)
{
    markVoxelsInRange(anatomicalVolume(*this), value, low, high, voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo));
}

void CerebrixZnDoc::markVoxelsInBoundingBox(int value, int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo)
{
    markVoxelsInBox(anatomicalVolume(*this), value, voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo));
}

void CerebrixZnDoc::getEnclosingBoundingBox(int threshold, int& xFrom, int& xTo, int& yFrom, int& yTo, int& zFrom,
                                            int& zTo, int volume)
{
    // Selects the buffer by number: 1 is the anatomical data, 2 the secondary and 3 the gradient
    // volume. With any other number the six references stay unchanged.
    const std::vector<unsigned char>* data = volume == 1   ? &VMRData
                                             : volume == 2 ? &SecondaryVMRData
                                             : volume == 3 ? &GradientVolume
                                                           : nullptr;
    if (!data) {
        showWarningMessageBox(QStringLiteral("INTERNAL ERROR: a volume is specified which does not exist"));
        return;
    }
    // The document's own grid is used for all three buffers, so the size test below must pass
    // before the data are scanned with it.
    const EdgeGrid grid{ResolutionX, ResolutionY, DimZ};
    if (grid.voxels() <= 0 || qint64(data->size()) < grid.voxels()) {
        // Without enough data the box becomes the whole grid less one voxel at every face, so an
        // extent of 256 gives 1 to 254.
        xFrom = yFrom = zFrom = 1;
        xTo = ResolutionX - 2;
        yTo = ResolutionY - 2;
        zTo = DimZ - 2;
        return;
    }
    const EdgeBox b = enclosingBoundingBox(data->data(), grid, threshold);
    xFrom = b.x0;
    xTo = b.x1;
    yFrom = b.y0;
    yTo = b.y1;
    zFrom = b.z0;
    zTo = b.z1;
}

// labels is the array that labelComponents filled for the same volume, and label is a component
// number from it.
int CerebrixZnDoc::markComponent(int label, int value, unsigned char* volume, int* labels, int dimX, int dimY,
                                 int dimZ, bool invert)
{
    return int(::markComponent(passedVolume(volume, dimX, dimY, dimZ), labels, label, value, invert));
}

void CerebrixZnDoc::invertSecondaryVMRIntensity()
{
    // A negative SecondaryDimZ would turn into a huge size_t, so it is raised to 0 first. The test
    // then passes with 0 voxels, but passedVolume answers the same extent with an empty view.
    if (SecondaryVMRData.size() >= size_t(ResolutionX) * size_t(ResolutionY) * size_t(std::max(SecondaryDimZ, 0)))
        invertIntensity(passedVolume(SecondaryVMRData.data(), ResolutionX, ResolutionY, SecondaryDimZ));
}

void CerebrixZnDoc::closeIntervalTo(int condition, int end)
{
    // An unknown condition, or one without intervals, is ignored silently. The test also protects
    // back() below, which needs an element.
    if (condition < 0 || condition >= int(conditions.size()) || conditions[size_t(condition)].to.empty())
        return;
    // The most recently added interval is the one changed; earlier ones keep their ends.
    conditions[size_t(condition)].to.back() = end;
}

void CerebrixZnDoc::closeInterval(int condition, int length)
{
    if (condition < 0 || condition >= int(conditions.size()) || conditions[size_t(condition)].to.empty())
        return;
    ProtocolCondition& c = conditions[size_t(condition)];
    // The end is counted from the start of the same interval: a start of 40 and a length of 10
    // give 50. from and to must have been extended in pairs, since to alone is tested.
    c.to.back() = c.from.back() + length;
}

// Returns the result of the growth as int, or -1 when the seed is outside the volume or memory
// runs out, so callers can tell failure from a region of 0 voxels.
int CerebrixZnDoc::growRegion(int value, int low, int high, int xFrom, int xTo, int yFrom, int yTo, int zFrom,
                              int zTo, unsigned char* mask, int maskThreshold, int)
{
    const VolumeU8 v = anatomicalVolume(*this);
    // The seed is the document's cross position, which callers must set beforehand, as peelBrain
    // does. The cast drops the fraction, so 127.9 becomes 127.
    const GrowSeed seed{int(CrossX), int(CrossY), int(CrossZ)};
    if (!v.valid() || !v.contains(seed.x, seed.y, seed.z)) {
        showWarningMessageBox(QStringLiteral("ERROR: The seed point lies outside the volume."));
        return -1;
    }
    try {
        return int(growRegionInVolume(v, seed, value, low, high, voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo), mask,
                                      maskThreshold));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryColon);
        return -1;
    }
}

void CerebrixZnDoc::expandSegmentation(int value, int low, int high, int xFrom, int xTo, int yFrom, int yTo,
                                       int zFrom, int zTo)
{
    try {
        expandRegion(anatomicalVolume(*this), value, low, high, voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryColon);
    }
}

void CerebrixZnDoc::dilateVMR(unsigned char* volume, int value, int threshold, int dimX, int dimY, int dimZ,
                              int radius)
{
    try {
        // The pool belongs to this one call. It is created inside the try block so that a failed
        // allocation while setting it up is reported as well.
        WorkerPool pool(NrOfWorkerThreads);
        dilateVolume(passedVolume(volume, dimX, dimY, dimZ), value, threshold, radius, &pool);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryDash);
    }
}

void CerebrixZnDoc::erodeVMR(unsigned char* volume, int value, int threshold, int dimX, int dimY, int dimZ,
                             int radius)
{
    try {
        WorkerPool pool(NrOfWorkerThreads);
        // The null pointer and the 0 stand where erodeVMRAndMarkIn2ndVMR passes its mark volume
        // and mark, so this erosion keeps no record for undoErosionForSegment.
        erodeVolume(passedVolume(volume, dimX, dimY, dimZ), value, threshold, radius, nullptr, 0, &pool);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryDash);
    }
}

void CerebrixZnDoc::erodeVMRAndMarkIn2ndVMR(unsigned char* volume, int value, int threshold, unsigned char* marks,
                                            int mark, int dimX, int dimY, int dimZ, int radius)
{
    // The marks are what a later undoErosionForSegment works from, so without them the volume is
    // left uneroded.
    if (!marks)
        return;
    try {
        WorkerPool pool(NrOfWorkerThreads);
        // mark tells one erosion from the next. peelBrain passes 1, 2, 3 and so on, which lets it
        // undo them separately.
        erodeVolume(passedVolume(volume, dimX, dimY, dimZ), value, threshold, radius, marks, mark, &pool);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryDash);
    }
}

// marks and mark must be those of the erosion to be undone. With several erosions recorded in one
// mark volume, peelBrain undoes the highest mark first.
void CerebrixZnDoc::undoErosionForSegment(unsigned char* volume, int value, unsigned char* marks, int mark, int dimX,
                                          int dimY, int dimZ)
{
    try {
        ::undoErosionForSegment(passedVolume(volume, dimX, dimY, dimZ), value, marks, mark);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryDash);
    }
}

void CerebrixZnDoc::removeMaxDilatedVMR(int threshold, int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo)
{
    try {
        WorkerPool pool(NrOfWorkerThreads);
        const std::int64_t n =
            removeDilationMaxima(anatomicalVolume(*this), threshold, voxelBox(xFrom, xTo, yFrom, yTo, zFrom, zTo), &pool);
        setStatusBarString(QStringLiteral("Nr of removed voxels: %1").arg(n));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryColon);
    }
}

// On success labels and the returned number can be passed on to markComponent. Null buffers and
// lack of memory both give -1, the former without a message.
int CerebrixZnDoc::labelComponents(unsigned char* volume, int* labels, int value, int dimX, int dimY, int dimZ)
{
    if (!volume || !labels)
        return -1;
    try {
        return ::labelComponents(passedVolume(volume, dimX, dimY, dimZ), labels, value);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryColon);
        return -1;
    }
}

int CerebrixZnDoc::labelLargestComponentInVMR(unsigned char* volume, int value, int dimX, int dimY, int dimZ)
{
    try {
        // The result is narrowed to int; -1 is added here for lack of memory.
        return int(keepLargestComponent(passedVolume(volume, dimX, dimY, dimZ), value));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryDash);
        return -1;
    }
}

void CerebrixZnDoc::loadMaskVMR(const QString& fileName)
{
    // The old mask goes first, so after a failed read MaskVolume is empty. The method returns
    // nothing, and that emptiness is how combineDocumentWithMask notices the failure.
    MaskVolume.clear();
    std::vector<unsigned char> buffer;
    int dx = 0, dy = 0, dz = 0, ox = 0, oy = 0, oz = 0;
    if (!readVMR(fileName, buffer, dx, dy, dz, ox, oy, oz))
        return;
    // The data, dimensions and offsets are stored together after a successful read, so they
    // describe the same file.
    MaskVolume = std::move(buffer);
    MaskDims = {dx, dy, dz};
    MaskOffsets = {ox, oy, oz};
}

namespace {

void combineDocumentWithMask(CerebrixZnDoc& d, const QString& fileName, int low, int high, bool intersect)
{
    d.loadMaskVMR(fileName);
    if (d.MaskVolume.empty())
        return;
    // Each volume carries its own offsets, so the mask may have other extents than the document
    // and lie elsewhere in the common space.
    const PlacedVolume anatomy{anatomicalVolume(d), {d.OffsetX, d.OffsetY, d.OffsetZ}};
    const PlacedVolume mask{{d.MaskVolume.data(), d.MaskDims[0], d.MaskDims[1], d.MaskDims[2]}, d.MaskOffsets};
    combineWithMask(anatomy, mask, low, high, intersect);
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity. The mask is thus held just for the length of the operation.
    std::vector<unsigned char>().swap(d.MaskVolume);
}

} // namespace

void CerebrixZnDoc::mergeWithMask(const QString& fileName, int low, int high)
{
    combineDocumentWithMask(*this, fileName, low, high, false);
}

void CerebrixZnDoc::intersectWithMask(const QString& fileName, int low, int high)
{
    combineDocumentWithMask(*this, fileName, low, high, true);
}

void CerebrixZnDoc::skeletonizeSegmentedVolume(int value, int newValue)
{
    try {
        skeletonizeSegment(anatomicalVolume(*this), value, newValue);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory for GM voxel list!"));
    }
}

void CerebrixZnDoc::erodeByOneStepSkinning(int value, int newValue)
{
    try {
        erodeOneSkinLayer(anatomicalVolume(*this), value, newValue);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory for GM voxel list!"));
    }
}

int CerebrixZnDoc::getNrOfBackgroundComponents(int* flags)
{
    // A null pointer counts as no components.
    return flags ? countBackgroundComponents(flags) : 0;
}

bool CerebrixZnDoc::checkPlanesSimple(unsigned char* volume, int x, int y, int z, int dimX, int dimY, int dimZ,
                                      int dx, int dy, int dz, int value)
{
    const VolumeU8 v = passedVolume(volume, dimX, dimY, std::max(dimZ, z + 2));
    // The planes through a voxel need neighbours on both sides, so with dimX 256 x must lie
    // between 1 and 254. A position nearer to the edge is reported as not simple.
    if (!v.valid() || x < 1 || y < 1 || z < 1 || x > dimX - 2 || y > dimY - 2)
        return false;
    return ::checkPlanesSimple(v, x, y, z, dx, dy, dz, value);
}

void CerebrixZnDoc::fillHolesInSegmentedVMR(int value)
{
    try {
        fillHoles(anatomicalVolume(*this), value);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemoryDash);
    }
}

// The array returned comes from new[], so the caller owns it and must release it with delete[].
// Every failure gives null after one error message.
unsigned char* CerebrixZnDoc::frameVMRInDims(unsigned char* source, int sourceDimX, int sourceDimY, int sourceDimZ,
                                             int dimX, int dimY, int dimZ)
{
    std::vector<unsigned char> framed;
    unsigned char* out = nullptr;
    // The conditions are tested from left to right, so the framing runs for a usable request
    // alone. new with nothrow gives null instead of throwing, and all failures meet in the single
    // test below.
    if (source && dimX > 0 && dimY > 0 && dimZ > 0 &&
        frameVolumeInDims(source, sourceDimX, sourceDimY, sourceDimZ, dimX, dimY, dimZ, framed))
        out = new (std::nothrow) unsigned char[framed.size()];
    if (!out) {
        showCriticalErrorMessageBox(kNoMemoryDash);
        return nullptr;
    }
    // framed is destroyed on return, so its bytes are copied into the array the caller keeps.
    std::memcpy(out, framed.data(), framed.size());
    return out;
}
