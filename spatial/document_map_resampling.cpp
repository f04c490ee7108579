// The document's anatomical-resolution maps carried through the current
// transformation, into Talairach space and back, each written as a new
// version-5 map file; the document's maps stay as they are.

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "maps/map_type.h"
#include "maps/vmp_file.h"
#include "spatial/tal_file.h"
#include "spatial/transformation_model.h"
#include "spatial/volume_resampling.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace {

// The output box of resampled maps: non-zero voxels, start at least 1, end at
// most n - 3 (and never below the start); the whole cube when all are 0.
VmpFileHeader mapBox(const std::vector<std::vector<float>>& cubes, int n, int maxEnd)
{
    // The limits start inside out, so the first non-zero voxel sets both. A hi still at -1
    // afterwards means that none was found.
    int lo[3] = {n, n, n}, hi[3] = {-1, -1, -1};
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const std::int64_t i = (std::int64_t(z) * n + y) * n + x;
                // One non-zero map is enough to keep a voxel, because all maps in the file share a
                // single box.
                bool any = false;
                for (const auto& c : cubes)
                    any = any || c[size_t(i)] != 0.0f;
                if (!any)
                    continue;
                const int p[3] = {x, y, z};
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], p[a]);
                    hi[a] = std::max(hi[a], p[a]);
                }
            }
    VmpFileHeader h;
    h.dimX = h.dimY = h.dimZ = n;
    int start[3], end[3];
    for (int a = 0; a < 3; ++a) {
        // Testing x alone is enough, since the three axes are always updated together.
        if (hi[0] < 0) {
            start[a] = 0;
            end[a] = n - 1;
            continue;
        }
        // Ends are inclusive and get one voxel of margin. With n = 256 and maxEnd = 253, a last
        // voxel at 200 gives 201 and one at 255 gives 253. If the first voxel is at 254, the end
        // is raised to 254 so the box keeps at least one plane.
        start[a] = std::max(lo[a], 1);
        end[a] = std::max(std::min(hi[a] + 1, maxEnd), start[a]);
    }
    h.xStart = start[0];
    h.xEnd = end[0];
    h.yStart = start[1];
    h.yEnd = end[1];
    h.zStart = start[2];
    h.zEnd = end[2];
    return h;
}

// False (with the message) for a cube size the dialogs do not offer.
bool validCube(int cubeSize)
{
    // The cost grows with the cube of this number: at 1024, the working cube of each map takes 4
    // GiB of floats.
    if (cubeSize >= 1 && cubeSize <= 1024)
        return true;
    showWarningMessageBox(QStringLiteral("ERROR: Invalid framing cube dimension %1!").arg(cubeSize));
    return false;
}

// Selects the geometry, the landmark check and the sampling rules in resampleMapsAndWrite.
enum class MapSpace { Transformation, Talairach, InverseTalairach };

// The matrix is used for Transformation, and for Talairach only when withMatrix is set;
// InverseTalairach ignores it.
struct MapJob {
    MapSpace space = MapSpace::Transformation;
    int n = 256;
    C3dMatrix matrix;
    bool withMatrix = false;
};

}  // namespace

// Resamples every map into an n^3 cube and writes the version-5 file.
static bool resampleMapsAndWrite(CerebrixZnDoc& doc, const QString& fileName, const MapJob& job)
{
    // Box bounds are inclusive, hence the + 1: a box from 59 to 197 is 139 voxels wide.
    const int nx = doc.vmpXEnd - doc.vmpXStart + 1, ny = doc.vmpYEnd - doc.vmpYStart + 1,
              nz = doc.vmpZEnd - doc.vmpZStart + 1;
    const int nMaps = std::min(doc.vmpNrOfMaps, int(doc.VMPs.size()));
    if (nMaps <= 0 || nx < 1 || ny < 1 || nz < 1)
        return false;
    // The sampler reads the map through a bare pointer and these dimensions, so a shorter vector
    // would be read past its end.
    for (int m = 0; m < nMaps; ++m)
        if (std::int64_t(doc.VMPs[size_t(m)].vmpData.size()) != std::int64_t(nx) * ny * nz) {
            showWarningMessageBox(QStringLiteral("ERROR: Map %1 does not fill its box!").arg(m + 1));
            return false;
        }
    QString why;
    // Only the two Talairach directions depend on the landmarks; a plain transformation works
    // without them.
    if (job.space != MapSpace::Transformation && !checkTalairachLandmarkOrder(doc, why)) {
        showWarningMessageBox(why);
        return false;
    }
    const int n = job.n;
    // The cubes of all maps are held at once, because the common output box is known only after
    // the last map has been resampled.
    std::vector<std::vector<float>> cubes(static_cast<size_t>(nMaps));
    for (auto& c : cubes) {
        try {
            c.assign(size_t(std::int64_t(n) * n * n), 0.0f);
        } catch (const std::bad_alloc&) {
            showInfoMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
            return false;
        }
    }
    // Source centre: the anatomical volume's dimensions (256 without one).
    const int sdims[3] = {doc.ResolutionX > 0 ? doc.ResolutionX : 256, doc.ResolutionY > 0 ? doc.ResolutionY : 256,
                          doc.DimZ > 0 ? doc.DimZ : 256};
    ResampleGeometry g;
    if (job.space == MapSpace::Transformation) {
        g = affineGeometry(n, n, n, job.matrix, sdims[0], sdims[1], sdims[2]);
    } else if (job.space == MapSpace::Talairach) {
        g = talairachGeometry(doc, n);
        // The matrix turns about the middle of the output cube, 127.5 for n = 256.
        if (job.withMatrix)
            applyMatrixAfterTalairach(g, job.matrix, float(n - 1) / 2.0f, sdims[0], sdims[1], sdims[2]);
    } else {
        g = inverseTalairachGeometry(doc, n, n, n);
    }
    ResampleRun run;
    const bool inverse = job.space == MapSpace::InverseTalairach;
    // Sinc takes precedence over trilinear in the forward directions. The inverse direction never
    // uses sinc and so runs without a progress dialog.
    run.policy.method = inverse ? (doc.trilinearInterpolation ? SampleMethod::Trilinear : SampleMethod::Nearest)
                                : (doc.sincInterpolation == 1 || doc.sincInterpolation == 2
                                       ? SampleMethod::Sinc
                                       : (doc.trilinearInterpolation ? SampleMethod::Trilinear : SampleMethod::Nearest));
    run.policy.truncatingCentre = inverse;
    run.policy.truncatingBase = inverse;
    run.policy.lastPlaneOutside = true;
    run.sincRadius = limitSincRadius(doc.sincKernelSize, 1, 8);
    run.threads = NrOfWorkerThreads;
    const bool sinc = run.policy.method == SampleMethod::Sinc;
    std::unique_ptr<ProgressDialogHandle> progress;
    for (int m = 0; m < nMaps; ++m) {
        const VolumeMapAR& map = doc.VMPs[size_t(m)];
        // A plain transformation gets a fresh dialog for each map, while Talairach keeps one for
        // the whole run.
        if (sinc && (!progress || job.space == MapSpace::Transformation)) {
            progress = newSimpleProgressDialog(job.space == MapSpace::Talairach
                                                   ? QStringLiteral(" Talairach Transformation with sinc interpolation...")
                                                   : QStringLiteral(" Spatial Transformation with sinc interpolation..."),
                                               QStringLiteral(" Abort transformation "), 100, nullptr,
                                               QStringLiteral("progress"));
            progress->setValue(3);
        }
        if (sinc)
            run.progress = [&, m](int done, int total) {
                // Progress counts over all maps and stops at 99: halfway through the second of two
                // maps it is 1.5 / 2 * 99, shown as 74. The maximum is set after the loop.
                progress->setValue(int(float(m * total + done) / float(total * nMaps) * 99.0f));
                // Lets a click on the abort button arrive while the resampling is running;
                // returning false then ends it.
                processPendingEvents();
                return !progress->wasCanceled() && !g_StopComputations;
            };
        // Set anew for each map, since one file can mix map types.
        run.policy.crossCorrelation = !inverse && map.vmpMapType == kMapTypeCrossCorrelation;
        // The view only points into the map's data, and the box start tells the sampler where that
        // data lies in the volume.
        const VolumeView<float> view{map.vmpData.data(), nx, ny, nz, doc.vmpXStart, doc.vmpYStart, doc.vmpZStart};
        if (!resampleVolume(view, g, run, cubes[size_t(m)].data()))
            return false;   // cancelled: the cubes are freed, nothing written
    }
    if (progress)
        progress->setValue(progress->maximum());
    // Closes the dialog before the file is written. The progress callback refers to this pointer,
    // so it must not run after this.
    progress.reset();

    VmpFileHeader h = mapBox(cubes, n, n - 3);
    h.resolution = doc.vmpResolution;
    // Copying whole maps carries their other fields into the new file; only vmpData is replaced
    // below.
    std::vector<VolumeMapAR> out(doc.VMPs.begin(), doc.VMPs.begin() + nMaps);
    const int bx = h.xEnd - h.xStart + 1, by = h.yEnd - h.yStart + 1, bz = h.zEnd - h.zStart + 1;
    for (int m = 0; m < nMaps; ++m) {
        std::vector<float>& data = out[size_t(m)].vmpData;
        data.assign(size_t(std::int64_t(bx) * by * bz), 0.0f);
        const std::vector<float>& c = cubes[size_t(m)];
        // Cuts the common box out of the n-cube, x running fastest. With box starts of 10, output
        // voxel (0, 0, 0) comes from cube voxel (10, 10, 10).
        for (int z = 0; z < bz; ++z)
            for (int y = 0; y < by; ++y)
                for (int x = 0; x < bx; ++x)
                    data[size_t((std::int64_t(z) * by + y) * bx + x)] =
                        c[size_t((std::int64_t(z + h.zStart) * n + (y + h.yStart)) * n + (x + h.xStart))];
        // Swapping with an empty vector releases the memory at once, which clear() would not do,
        // so the cubes shrink away as the output grows.
        std::vector<float>().swap(cubes[size_t(m)]);
    }
    doc.ccShowCorrelationValues = true;   // cross-correlation maps show their correlations
    // The user sees a general message, and the exact reason goes to the log.
    if (!writeVmpFileVersion5(fileName, out, h, why)) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not open specified file for saving VMP(s) !"));
        appendLogLine(QStringLiteral("// ERROR: ") + why);
        return false;
    }
    return true;
}

// Uses trfMatrix as it stands, or builds a matrix from the document's parameters, where
// applyInverseTransformation is also taken into account. The matrix is logged before resampling,
// so it is in the log even if the run is cancelled.
bool CerebrixZnDoc::applyTRFAndExportVMP(const QString& fileName, bool useCurrentMatrix,
                                         const QString& transformationName, int cubeSize)
{
    if (vmpNrOfMaps <= 0 || VMPs.empty() || !validCube(cubeSize))
        return false;
    MapJob job;
    job.n = cubeSize;
    job.matrix = useCurrentMatrix ? trfMatrix : resamplingMatrixFromParameters(*this, applyInverseTransformation);
    logResamplingMatrix(job.matrix, transformationName);
    return resampleMapsAndWrite(*this, fileName, job);
}

// The unnamed name argument is ignored. The current matrix is always handed over but takes effect
// only with withCurrentTransformation.
bool CerebrixZnDoc::applyTALAndExportVMP(const QString& fileName, bool withCurrentTransformation, const QString&,
                                         int cubeSize)
{
    if (vmpNrOfMaps <= 0 || VMPs.empty() || !validCube(cubeSize))
        return false;
    MapJob job;
    job.space = MapSpace::Talairach;
    job.n = cubeSize;
    job.withMatrix = withCurrentTransformation;
    job.matrix = trfMatrix;
    return resampleMapsAndWrite(*this, fileName, job);
}

// The output cube is fixed at 256, so no size has to be checked.
bool CerebrixZnDoc::applyUnTALAndExportVMP(const QString& fileName)
{
    if (vmpNrOfMaps <= 0 || VMPs.empty())
        return false;
    MapJob job;
    job.space = MapSpace::InverseTalairach;
    job.n = 256;
    return resampleMapsAndWrite(*this, fileName, job);
}
