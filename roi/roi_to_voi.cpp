/*
 * Turns the pixel regions of an ROI file into VOIs by pulling labels through a sampling matrix.
 * convertROIsToVOIs checks the document, reads the regions and passes pixels and slices to
 * roiLabelsOnWorkGrid. That function gets its matrix from regionMatrix, paints the regions into a
 * functional-sized volume and samples it onto the 256 grid. The resulting labels are then sorted
 * into one voxel list per region, appended to the VOI list and saved. The alignment files are
 * loaded into the document itself, so its own transformation is set aside and put back.
 */
#include "roi/roi_to_voi.h"

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "roi/voi_edit.h"
#include "roi/voi_file.h"
#include "spatial/functional_sampling.h"
#include "spatial/tal_file.h"
#include "views/slice/roi_file.h"

#include <new>

namespace {

constexpr int kGrid = 256;

bool loadTrf(CerebrixZnDoc& d, const QString& name)
{
    // Opening is tried first so that a missing file is reported by name; a failure inside the load
    // only passes on as false.
    if (!tryOpen(name)) {
        showWarningMessageBox(QStringLiteral("ERROR - Specified file \"%1\" not found!").arg(name));
        return false;
    }
    return d.loadTransformation(name, false, false);
}

// Sampling matrix of the regions; the document's transformation comes back as it was.
bool regionMatrix(CerebrixZnDoc& d, const FunctionalSourceGeometry& g, bool acpc, C3dMatrix& m)
{
    const TrfTransformation saved = d;
    const int savedMode = d.trfMode;
    // The destructor puts transformation and mode back on every return path, early failures
    // included. It refers to the saved copy, which is declared before it and therefore outlives
    // it.
    struct Restore {
        CerebrixZnDoc& d;
        const TrfTransformation& t;
        int mode;
        ~Restore() { static_cast<TrfTransformation&>(d) = t, d.trfMode = mode; }
    } restore{d, saved, savedMode};
    d.trfMode = 1;
    if (!loadTrf(d, d.vtcIATRFFileName))
        return false;
    // Copied out now because a later load writes into the same document fields.
    const C3dMatrix ia = d.trfMatrix;
    // Each load sets the flag anew, so it is read after the first file and combined with the
    // second; one old-format file is enough to refuse.
    bool matrixFormat = d.trfMatrixFormatLoaded;
    // Stays the identity when the project has no fine alignment file.
    C3dMatrix faInverse;
    faInverse.makeIdentity();
    if (!d.vtcFATRFFileName.isEmpty()) {
        if (!loadTrf(d, d.vtcFATRFFileName))
            return false;
        matrixFormat = matrixFormat && d.trfMatrixFormatLoaded;
        faInverse = d.trfMatrix;
        faInverse.invertRotationTranslationMatrix();
    }
    if (!matrixFormat) {
        showInfoMessageBox(QStringLiteral("INFO - This function only works for new TRF files (version 4 and above)"));
        return false;
    }
    // The extra transformation comes from the saved copy, since the document now holds what the
    // alignment files brought in.
    m = functionalMatrixFromAlignment(ia, faInverse, saved.extraVMRTransf, 1, g);
    if (acpc) {
        if (!loadTrf(d, d.vtcACPCTRFFileName))
            return false;
        if (d.orderOfRotations != QLatin1String("XYZ")) {
            showWarningMessageBox(QStringLiteral("ERROR - The AC-PC transformation file \"%1\" does not rotate in the "
                                                 "order XYZ; the regions can not be converted.")
                                      .arg(d.vtcACPCTRFFileName));
            return false;
        }
        // Reads the AC-PC values out of the document, so this has to happen before the destructor
        // restores it.
        m = m * acpcSamplingMatrix(d);
    }
    return true;
}

}  // namespace

bool roiLabelsOnWorkGrid(CerebrixZnDoc& doc, const std::vector<std::vector<std::pair<int, int>>>& regionPixels,
                         const std::vector<int>& regionSlices, std::vector<std::uint8_t>& labels)
{
    const FunctionalSourceGeometry g{doc.ResolutionX, doc.ResolutionY, doc.NrOfSlices, doc.InplaneResolutionX,
                                     doc.InplaneResolutionY, doc.SliceThickness, doc.SliceGap};
    const bool talairach = !doc.vtcTALFileName.isEmpty();
    // A Talairach file implies the AC-PC step, so the AC-PC file must then open as well.
    const bool acpc = talairach || !doc.vtcACPCTRFFileName.isEmpty();
    C3dMatrix m;
    // The size test comes first: with an empty dimension no alignment file is loaded and no
    // message appears.
    if (g.columns < 1 || g.rows < 1 || g.slices < 1 || !regionMatrix(doc, g, acpc, m))
        return false;
    TalairachLandmarks marks;
    if (talairach) {
        // Stays empty when the file does not open, which selects the "not found" text below;
        // otherwise the reader's own reason is shown.
        QString why;
        if (!tryOpen(doc.vtcTALFileName) || !readTalFile(doc.vtcTALFileName, marks, why)) {
            showWarningMessageBox(why.isEmpty() ? QStringLiteral("ERROR - Specified file \"%1\" not found!")
                                                      .arg(doc.vtcTALFileName)
                                                : why);
            return false;
        }
    }
    try {
        // Region r + 1 per pixel, 0 elsewhere: sampled, 0 stays outside.
        std::vector<std::int16_t> source(std::size_t(g.columns) * g.rows * g.slices, 0);
        for (std::size_t r = 0; r < regionPixels.size(); ++r) {
            // regionSlices runs parallel to regionPixels and needs an entry for each region,
            // counted from 0. Regions on slices outside the volume are skipped.
            const int s = regionSlices[r];
            if (s < 0 || s >= g.slices)
                continue;
            // Pixels outside the slice are dropped. With 64 x 64 slices, column 3, row 2 of slice
            // 1 lands at (1 * 64 + 2) * 64 + 3 = 4227. Where regions overlap, the later one wins.
            for (const auto& [c, w] : regionPixels[r])
                if (c >= 0 && c < g.columns && w >= 0 && w < g.rows)
                    source[(std::size_t(s) * g.rows + w) * g.columns + c] = std::int16_t(r + 1);
        }
        // Starts at 0, so voxels the sampling does not write end up as outside.
        std::vector<std::int16_t> grid(std::size_t(kGrid) * kGrid * kGrid, 0);
        FunctionalSampling sampling;
        sampling.matrix = m;
        sampling.method = 0;
        GridBox region{{0, 0, 0}, {kGrid, kGrid, kGrid}};
        if (talairach) {
            sampling.axes = talairachAxes(marks);
            region = GridBox{{57, 52, 59}, {231, 172, 197}};
        } else {
            // 127.5 is the middle of the voxel indices 0 to 255.
            sampling.axes = centredAxes(kGrid, kGrid, kGrid, 127.5f, 127.5f, 127.5f);
        }
        FunctionalWorkVolume work{{kGrid, kGrid, kGrid}, grid.data()};
        sampleFunctionalVolume(source.data(), g, sampling, region, work, NrOfWorkerThreads);
        std::vector<std::uint8_t> out(grid.size());
        // Shifts back to region indices: 1 becomes 0, 255 becomes 254, and 0 becomes 255 for
        // outside.
        for (std::size_t i = 0; i < grid.size(); ++i)
            out[i] = grid[i] > 0 ? std::uint8_t(grid[i] - 1) : std::uint8_t(255);
        // Swapped in only when complete, so the caller's vector keeps its content on failure.
        labels.swap(out);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR - Insufficient memory for creating 3D functional volume!"));
        return false;
    }
    return true;
}

bool convertROIsToVOIs(VoiList& list, CerebrixZnDoc& doc, const QString& voiFile)
{
    if (!isDocumentKind(doc.TypeExtension, DocumentKind::FMR))
        return false;
    // Kept until the end, because the old VOIs are cleared through this object.
    const VoisReplace replace = mayReplaceVOIs(list);
    if (!replace)
        return false;
    if (!doc.VoxelResolutionVerified) {
        showInfoMessageBox(QStringLiteral("INFO - No voxel resolution available, which is required for ROI - VOI "
                                          "conversion."));
        return false;
    }
    if (!tryOpen(doc.roiFileName)) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not open .ROI file !"));
        return false;
    }
    RoiFileRecord rec;
    QString why;
    if (!readRoiFile(doc.roiFileName, RoiSliceGrid{doc.NrOfSlices, doc.ResolutionX, doc.ResolutionY}, rec, why)) {
        showWarningMessageBox(why);
        return false;
    }
    if (!rec.savePixels)
        return false;
    // Labels are bytes and 255 means outside, so indices 0 to 254 are what remains for regions.
    if (rec.plots.size() > 255) {
        showWarningMessageBox(QStringLiteral("ERROR - The ROI file holds %1 regions; at most 255 can become VOIs.")
                                  .arg(rec.plots.size()));
        return false;
    }
    std::vector<std::vector<std::pair<int, int>>> pixels(rec.plots.size());
    std::vector<int> slices(rec.plots.size());
    for (std::size_t r = 0; r < rec.plots.size(); ++r) {
        const RoiPlotEntry& p = rec.plots[r];
        // Slices count from 1 in the file and from 0 in the volume.
        slices[r] = p.fromSlice - 1;
        for (std::size_t k = 0; k < p.pixelsX.size() && k < p.pixelsY.size(); ++k)
            pixels[r].push_back({p.pixelsX[k], p.pixelsY[k]});
    }
    showBusyCursor();
    // Brings the cursor back on every return below.
    struct CursorBack {
        ~CursorBack() { hideBusyCursor(); }
    } cursorBack;
    std::vector<std::uint8_t> labels;
    if (!roiLabelsOnWorkGrid(doc, pixels, slices, labels))
        return false;
    // Voxels of every region in one pass, slice by slice, row by row.
    std::vector<std::vector<VoiVoxel>> voxels(rec.plots.size());
    // Runs along with x fastest, matching the label layout. The size test drops outside voxels, as
    // 255 is never below a count of at most 255.
    std::size_t i = 0;
    for (int z = 0; z < kGrid; ++z)
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x, ++i)
                if (labels[i] < voxels.size())
                    voxels[labels[i]].push_back({x, y, z});
    // The old VOIs go only after the file is read and the labels are built, so the early returns
    // above never get here.
    replace.clearVois();
    list.voiFileName.clear();
    list.voiCoordsTAL = true;
    for (std::size_t r = 0; r < voxels.size(); ++r) {
        // An empty region is reported and skipped, but numbers follow the file: if the second of
        // three is empty, the list gets "VOI 1" and "VOI 3".
        if (voxels[r].empty())
            showInfoMessageBox(QStringLiteral("ERROR: No voxels found !"));
        else
            appendVoi(list, QStringLiteral("VOI %1").arg(r + 1), voxels[r], doc.acPoint, doc.RadiologicalConvention,
                      true);
    }
    // The conversion's marks were the work grid's labels; none are left.
    doc.overlayForVOIs().clear();
    return saveVOIFile(list, voiFile);
}
