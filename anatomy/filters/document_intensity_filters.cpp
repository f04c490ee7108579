// The document's intensity filters: smoothing of the anatomical volume,
// the median outlier filter, the difference of two volumes and the
// Gaussian pyramid.
#include "anatomy/filters/intensity_smoothing.h"
#include "anatomy/gradient_edges.h"
#include "anatomy/segmentation/document_views.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <new>

namespace {

const QString kNoMemory = QStringLiteral("ERROR: Insufficient memory!");

// Polled by the sigma filter; true asks it to stop. Pending events are handled before the flag is
// read, so a stop requested by the user during the run can take effect at this very call.
bool stopBetweenSlices()
{
    if (g_ProcessEvents)
        processPendingEvents();
    return g_StopComputations != 0;
}

} // namespace

// Smooths the box of the anatomical volume in one of two ways. The plain Gaussian uses a worker
// pool that lives for this call and ignores threshold; the edge-preserving filter takes the
// threshold and can be stopped through stopBetweenSlices.
void CerebrixZnDoc::smoothGaussianVMR(bool edgePreserving, int fwhm, int threshold, int x0, int x1, int y0, int y1,
                                      int z0, int z1)
{
    const VolumeU8 v = anatomicalVolume(*this);
    if (!v.valid())
        return;
    const VoxelBox box{x0, x1, y0, y1, z0, z1};
    try {
        if (!edgePreserving) {
            WorkerPool pool(NrOfWorkerThreads);
            smoothBoxGaussian(v, fwhm, box, &pool);
            return;
        }
        SigmaFilterRun run;
        run.volume = v;
        run.fwhm = fwhm;
        run.threshold = float(threshold);
        run.box = box;
        run.threads = NrOfWorkerThreads;
        run.stopRequested = &stopBetweenSlices;
        sigmaFilterBox(run);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemory);
    }
}

void CerebrixZnDoc::filterMedian(int windowSize, int x0, int x1, int y0, int y1, int z0, int z1)
{
    try {
        medianOutlierFilter(anatomicalVolume(*this), windowSize, VoxelBox{x0, x1, y0, y1, z0, z1});
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemory);
    }
}

// Writes the difference of two files into the document's anatomical volume. Both files must have
// exactly the document's grid, and nothing is written until both are read and checked.
void CerebrixZnDoc::subtractVMRs(const QString& fileA, const QString& fileB)
{
    const VolumeU8 v = anatomicalVolume(*this);
    if (!v.valid())
        return;
    std::vector<unsigned char> a, b;
    int ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0, ox = 0, oy = 0, oz = 0;
    try {
        // The second file is not read if the first fails. Both calls share ox, oy and oz because
        // the offsets are not used here.
        if (!readVMR(fileA, a, ax, ay, az, ox, oy, oz) || !readVMR(fileB, b, bx, by, bz, ox, oy, oz))
            return;   // the reader reported it
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemory);
        return;
    }
    if (ax != bx || ay != by || az != bz || ax != v.dimX || ay != v.dimY || az != v.dimZ || a.size() < v.voxels() ||
        b.size() < v.voxels()) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not subtract VMRs - different dimensions!"));
        return;
    }
    subtractVolumes(a.data(), b.data(), v.data, v.voxels());
}

// Builds three levels, each smoothed and halved from the one before: 256 gives 128, 64 and 32
// along an axis. Slot 0 of PyramidLevels stays empty. NrOfPyramidLevels remains 0 until all three
// exist, so after a failure the loops over the levels do not touch a partial pyramid. Returns 1 on
// success, otherwise 0.
int CerebrixZnDoc::createGaussianPyramid()
{
    for (auto& level : PyramidLevels)
        std::vector<unsigned char>().swap(level);
    NrOfPyramidLevels = 0;
    PyramidDimX = ResolutionX;
    PyramidDimY = ResolutionY;
    PyramidDimZ = DimZ;
    const VolumeU8 v = anatomicalVolume(*this);
    if (!v.valid())
        return 0;
    EdgeGrid grid{v.dimX, v.dimY, v.dimZ};
    const unsigned char* source = v.data;
    for (int k = 1; k <= 3; ++k) {
        std::vector<unsigned char> copy;
        try {
            // Smoothing works in place, and the source is the anatomical volume itself at k = 1
            // and the finished previous level after that, so it runs on a copy.
            copy.assign(source, source + grid.voxels());
        } catch (const std::bad_alloc&) {
            showWarningMessageBox(kNoMemory);
            return 0;
        }
        if (!smoothGaussian(copy.data(), 2, grid.dimX, grid.dimY, grid.dimZ))
            return 0;
        EdgeGrid halved;
        try {
            PyramidLevels[size_t(k)] = subsampledByTwo(copy.data(), grid, halved);
        } catch (const std::bad_alloc&) {
            showWarningMessageBox(kNoMemory);
            return 0;
        }
        grid = halved;
        // The pointer stays valid through the next pass, which fills a different slot.
        source = PyramidLevels[size_t(k)].data();
    }
    NrOfPyramidLevels = 3;
    // Both calls loop up to NrOfPyramidLevels, so it must be set first. The edge step uses the
    // start of the anatomical volume as its work area, so the display has to be painted after it.
    applyCannyFilterToPyramid();
    visualizePyramid();
    return 1;
}

namespace {

// Grid of pyramid level k (1..) of the document.
EdgeGrid pyramidGrid(const CerebrixZnDoc& d, int k)
{
    EdgeGrid g{d.PyramidDimX, d.PyramidDimY, d.PyramidDimZ};
    // Halving rounds down at every step: 181 gives 90, 45 and 22.
    for (int i = 0; i < k; ++i)
        g = {g.dimX / 2, g.dimY / 2, g.dimZ / 2};
    return g;
}

// Copies the level into (from volume) or out of (to level) the volume's block at the origin.
void copyLevelBlock(const VolumeU8& v, std::vector<unsigned char>& level, const EdgeGrid& g, int ox, int oy, int oz,
                    bool intoVolume)
{
    for (int z = 0; z < g.dimZ; ++z)
        for (int y = 0; y < g.dimY; ++y) {
            if (!v.contains(ox, oy + y, oz + z))
                continue;
            // Only the start of the row was tested, so its length is clipped here: a level 64 wide
            // at ox 224 in a volume 256 wide copies 32 voxels. The level's own row stride remains
            // g.dimX.
            const int n = std::min(g.dimX, v.dimX - ox);
            unsigned char* vol = v.data + v.index(ox, oy + y, oz + z);
            unsigned char* lev = level.data() + (size_t(z) * g.dimY + y) * g.dimX;
            if (intoVolume)
                std::copy_n(lev, n, vol);
            else
                std::copy_n(vol, n, lev);
        }
}

} // namespace

// Turns each level into its edge image. The edge filter works on the document's volumes, so a
// level is laid into the anatomical volume at the origin, filtered within its own box and copied
// back. Those voxels of the anatomical volume are overwritten, and each successful pass replaces
// the document's maps with that level's gradients.
void CerebrixZnDoc::applyCannyFilterToPyramid()
{
    for (int k = 1; k <= NrOfPyramidLevels; ++k) {
        const VolumeU8 v = anatomicalVolume(*this);
        const EdgeGrid g = pyramidGrid(*this, k);
        std::vector<unsigned char>& level = PyramidLevels[size_t(k)];
        if (!v.valid() || g.voxels() <= 0 || std::int64_t(level.size()) < g.voxels())
            continue;
        copyLevelBlock(v, level, g, 0, 0, 0, true);
        applyCannyFilterVMR(2, true, 0, g.dimX - 1, 0, g.dimY - 1, 0, g.dimZ - 1, 1, nullptr);
        // The view must be fetched anew: the filter swaps a new buffer into VMRData and frees the
        // old one, which leaves v.data dangling.
        copyLevelBlock(anatomicalVolume(*this), level, g, 0, 0, 0, false);
    }
}

// Paints the levels into the anatomical volume side by side along x, each centred in z. For a 256
// cube they start at x 0, 128 and 192 and at z 64, 96 and 112.
void CerebrixZnDoc::visualizePyramid()
{
    int ox = 0;
    for (int k = 1; k <= NrOfPyramidLevels; ++k) {
        const VolumeU8 v = anatomicalVolume(*this);
        const EdgeGrid g = pyramidGrid(*this, k);
        std::vector<unsigned char>& level = PyramidLevels[size_t(k)];
        if (!v.valid() || std::int64_t(level.size()) < g.voxels())
            continue;
        if (ox < v.dimX)
            copyLevelBlock(v, level, g, ox, 0, v.dimZ / 2 - g.dimZ / 2, true);
        ox += g.dimX;
    }
}
