// The correlation of a document's data (a mesh time course, the linked VTC
// or the FMR's slices) with the reference time course of its design: the
// data are read in blocks on the GUI thread and correlated on the worker
// pool; the map goes to the surface, the native-resolution store or the
// slice maps.

#include "document/cerebrix_zn_doc.h"

#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "foundation/numerics/least_squares.h"
#include "glm/correlation_map.h"
#include "glm/document_glm_run.h"
#include "glm/glm_contrast_maps.h"
#include "glm/glm_surface.h"
#include "maps/lag_codec.h"
#include "maps/map_type.h"
#include "preprocessing/worker_pool.h"
#include "spatial/vtc_samples.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace glmrun;

namespace {

// What the readers of a correlation run share: the document, the block
// correlation, the map and its count, and the reference's points.
using CorrelationBlock =
    std::function<void(std::int64_t first, int count, const std::function<bool(int i, float* d)>& read)>;
// Holds mostly references to locals of computeLinearCorrelation, so a run object must not outlive
// that call. Each reader sizes values first, then calls correlate block by block, and stores the
// map only after the last block has been read.
struct CorrelationRun
{
    CerebrixZnDoc& doc;
    // Writes its results into values at offset first, so values must already have its full size
    // when a reader makes the first call.
    const CorrelationBlock& correlate;
    std::vector<float>& values;
    // A reference to the running total that correlate increases; it is complete only after the
    // last block.
    const int& counted;
    // Positions of the used reference points within the full time course. K is their number, T the
    // full length, and lags is 0 for a plain correlation.
    const std::vector<int>& idx;
    int K = 0, T = 0, lags = 0;

    // The mesh time course: runs of vertices into a surface map.
    void correlateMeshRun(const GLMSurfaceAccess* surface, SurfaceMesh* mesh) const;
    // The linked VTC: z planes into a native-resolution map.
    void correlateVtcRun() const;
    // The FMR: slice after slice into the slice maps.
    void correlateFmrRun() const;
};

// Reads blocks of vertices, creates one surface map from the collected values, then sets its FDR
// threshold and shows it. A failed read returns before any map is created.
void CorrelationRun::correlateMeshRun(const GLMSurfaceAccess* surface, SurfaceMesh* mesh) const
{
    QString why;
    const int N = surface->vertexCount ? surface->vertexCount(mesh) : 0;
    values.assign(static_cast<size_t>(std::max(N, 0)), 0.0f);
    std::vector<float> buffer;
    // Limits the buffer to 4096 time courses, so memory depends on T and not on the size of the
    // mesh.
    constexpr int kBlock = 4096;
    for (int first = 0; first < N; first += kBlock) {
        const int count = std::min(kBlock, N - first);
        // The buffer holds vertex after vertex, each with T consecutive samples.
        buffer.assign(static_cast<size_t>(count) * T, 0.0f);
        if (!surface->mtcTimeCourses(mesh, first, count, buffer.data(), why)) {
            showWarningMessageBox(why.isEmpty() ? kNoMeshData : why);
            return;
        }
        correlate(first, count, [&](int i, float* d) {
            // Picks only the used time points: with T = 200, vertex 2 of the block and idx[k] = 5,
            // the sample is at 2 * 200 + 5 = 405.
            for (int k = 0; k < K; ++k)
                d[k] = buffer[size_t(i) * T + size_t(idx[size_t(k)])];
            return true;
        });
    }
    // The lag count passed on is at least 1 even for a plain correlation; the separate flag lags >
    // 0 tells the two cases apart. Without the callback the index is -1, which skips the threshold
    // and the display below.
    const int index = surface->createSMPFromData
                          ? surface->createSMPFromData(mesh, values, lags > 0 ? kMapTypeCrossCorrelation : kMapTypeR,
                                                       lags > 0 ? QStringLiteral("<CROSS-CORRELATION>")
                                                                : QStringLiteral("<CORRELATION>"),
                                                       float(K - 2), 0.0f, std::max(lags, 1), lags > 0, counted)
                          : -1;
    closeCorrelationRun(doc, lags);
    if (doc.fdrEnabled && doc.currentDF1 > 0 && index >= 0) {
        float t = 0.0f;
        int V = 0;
        const bool survives =
            glmFdrThreshold(values.data(), std::int64_t(values.size()), lags > 0 ? kMapTypeCrossCorrelation : kMapTypeR,
                            doc.currentDF1, 0, doc.fdrQ, doc.fdrIndependent, false, t, V);
        // The threshold is applied whenever V is positive, even if nothing survives; in that case
        // the message below explains the empty map.
        if (V > 0 && surface->setSMPThreshold)
            surface->setSMPThreshold(mesh, index, t);
        if (V > 0 && !survives)
            showInfoMessageBox(kNothingSurvives.arg(double(doc.fdrQ)));
    }
    if (index >= 0 && surface->showSMP)
        surface->showSMP(doc, index);
    doc.mapOverlayShown = true;
}

// Reads the linked data one z plane at a time and correlates the voxels the mask admits. The
// document's box, map type and map list are changed only after all planes have been read, so a
// failed read leaves those as they were.
void CorrelationRun::correlateVtcRun() const
{
    QString why;
    // The caller exempts a document without VTC volumes from its length check, so that case
    // arrives here and only switches the display flags.
    if (doc.VTCNrOfVolumes < 1) {
        doc.sliceMapShown[0] = true;
    } else {
        const VolumeBox vbox{doc.VTCXStart, doc.VTCXEnd, doc.VTCYStart,    doc.VTCYEnd,
                             doc.VTCZStart, doc.VTCZEnd, doc.VTCResolution};
        const BoxGrid box = gridOf(vbox);
        VtcSamples samples;
        std::vector<std::uint8_t> mask;
        if (!openLinkedVtc(doc, box.n(), samples, mask))
            return;
        values.assign(static_cast<size_t>(box.n()), 0.0f);
        const int plane = box.nx * box.ny;
        for (int z = 0; z < box.nz; ++z) {
            // The cast comes before the multiplication, so the voxel offset is computed in 64 bits
            // and cannot overflow int in a large box.
            const std::int64_t first = std::int64_t(z) * plane;
            const char* block = samples.rows(first, plane, T, why);
            if (!block) {
                showWarningMessageBox(why);
                return;
            }
            correlate(first, plane, [&](int i, float* d) {
                // An empty mask admits all voxels. Otherwise a zero entry makes the reader return
                // false without filling d. The mask is indexed over the whole box, hence first +
                // i.
                if (!mask.empty() && mask[size_t(first + i)] == 0)
                    return false;
                // Rows are voxel after voxel with T two-byte samples each: voxel 3 with T = 100
                // starts at byte 600.
                const char* row = block + (std::int64_t(i) * T) * 2;
                for (int k = 0; k < K; ++k) {
                    std::int16_t v;
                    // Copying the two bytes avoids a misaligned read through a cast pointer; the
                    // conversion then gives the right value on big-endian machines too.
                    std::memcpy(&v, row + 2 * idx[size_t(k)], 2);
                    d[k] = float(qFromLittleEndian(v));
                }
                return true;
            });
        }
        doc.GLMBox = vbox;
        doc.currentMapType = lags > 0 ? kMapTypeCrossCorrelation : kMapTypeR;
        doc.sliceMapShown[0] = true;
        closeCorrelationRun(doc, lags);
        clearFdrPValues(doc);
        // Add mode is off only while the map is added. It is restored before the index is tested,
        // so the early return keeps the user's setting as well.
        const bool wasAdd = doc.cmpAddMode;
        doc.cmpAddMode = false;
        // The values are handed over with a move, so they must not be read after this call.
        const int index = addNativeMap(doc, vbox, std::move(values));
        doc.cmpAddMode = wasAdd;
        if (index < 0)
            return;   // the user kept the maps
        fillNativeMapRecord(doc, index,
                            lags > 0 ? QStringLiteral("<CROSS-CORRELATION>") : QStringLiteral("<CORRELATION>"),
                            doc.currentMapType, doc.currentDF1, doc.currentDF2);
        // This reference into CMPs stays valid only while the list is not resized, so add no map
        // between here and the last use of m.
        VolumeMapNR& m = doc.CMPs[size_t(index)];
        m.cmpFDRNrOfPValues = 0;
        m.cmpCCOverlay = 1;
        if (lags > 0) {
            m.cmpNrOfLags = doc.currentNrOfLags;
            m.cmpLagMin = doc.ccLagMin;
            // Lags count from 0, so 8 lags end at lag 7.
            m.cmpLagMax = doc.currentNrOfLags - 1;
            m.cmpCCOverlay = 0;
        }
        doc.cmpVTCFileName = doc.LinkedVTCFile.left(260);
        showNativeMap(doc, index, true);
    }
    doc.mapOverlayShown = true;
}

// Correlates slice after slice into one array that holds all slices, then replaces the slice maps.
// A slice that cannot be loaded or is too short ends the run before the maps are replaced.
void CorrelationRun::correlateFmrRun() const
{
    // Asked before the slices are read, so a refusal costs no computation.
    if (!mayReplaceSliceMaps(doc))
        return;   // the user kept the maps
    // Lives until the method returns and so spans the setSliceMaps call below.
    const MapsReplaceGranted asked(&doc, DocumentMaps::Slice);
    const int C = doc.ResolutionX, R = doc.ResolutionY, plane = C * R;
    values.assign(static_cast<size_t>(plane) * size_t(std::max(doc.NrOfSlices, 0)), 0.0f);
    for (int s = 0; s < doc.NrOfSlices; ++s) {
        // The loader counts slices from 1, the loop from 0. A slice that is already loaded is not
        // read again.
        if (doc.loadedSTCSlice != s + 1 && !doc.loadTimeCourseSTC(s + 1))
            return;
        if (doc.sliceTimeCourse.size() < size_t(plane) * T) {
            showWarningMessageBox(QStringLiteral("ERROR: The slice data hold fewer time points than the reference."));
            return;
        }
        // Fetched anew for each slice, because loading may reallocate the vector.
        const std::int16_t* images = doc.sliceTimeCourse.data();
        correlate(std::int64_t(s) * plane, plane, [&](int i, float* d) {
            // Here the samples lie image after image, unlike the voxel rows of the VTC: in a 64 x
            // 64 slice, time point 10 of pixel 5 is at 10 * 4096 + 5 = 40965.
            for (int k = 0; k < K; ++k)
                d[k] = images[size_t(idx[size_t(k)]) * plane + i];
            return true;
        });
    }
    if (!setSliceMaps(doc, values, C, R, doc.NrOfSlices))
        return;   // the user kept the maps
    doc.sliceMapShown[0] = true;
    doc.currentMapType = lags > 0 ? kMapTypeCrossCorrelation : kMapTypeR;
    closeCorrelationRun(doc, lags);
    clearFdrPValues(doc);
    if (doc.fdrEnabled && doc.currentDF1 > 0) {
        // Unlike the mesh run, this call also fills the document's fdrPValues, which were cleared
        // just above.
        float t = 0.0f;
        int V = 0;
        const bool survives =
            glmFdrThreshold(values.data(), std::int64_t(values.size()), doc.currentMapType, doc.currentDF1, 0, doc.fdrQ,
                            doc.fdrIndependent, true, t, V, &doc.fdrPValues);
        // Must precede overlayPMap at the end, which draws with this lower threshold.
        if (V > 0)
            doc.currentThreshMin = t;
        if (V > 0 && !survives)
            showInfoMessageBox(kNothingSurvives.arg(double(doc.fdrQ)));
    }
    doc.mapOverlayShown = true;
    doc.overlayPMap(doc.currentThreshMin, doc.currentThreshMax);
}

}  // namespace

// Checks the reference and the length of the data, sets the degrees of freedom, and then hands
// over to the reader for the data source. The checks up to the lag count return before the
// document is changed.
void CerebrixZnDoc::computeLinearCorrelation(int dataType, SurfaceMesh* mesh)
{
    const GLMSurfaceAccess* surface = glmSurfaceAccess();
    // MTC data without a mesh is no mesh run; the document kind then decides between VTC and FMR.
    const bool meshRun = dataType == FunctionalDataType::MTC && mesh;
    const bool vtcRun = !meshRun && isDocumentKind(TypeExtension, DocumentKind::VMR);
    // The mesh reader calls mtcTimeCourses without testing it, so it is tested here.
    if (meshRun && (!surface || !surface->mtcTimePoints || !surface->mtcTimeCourses || surface->mtcTimePoints(mesh) <= 0)) {
        showInfoMessageBox(kNoMeshData);
        return;
    }
    const int T = designNrOfTimePoints;
    const CorrelationReference ref = correlationReference(designPredictorValues, T);
    const std::vector<int>& idx = ref.points;
    const int K = ref.size();
    // Two points always lie on a line and leave 0 degrees of freedom; three is the smallest number
    // that leaves one.
    if (K < 3) {
        showWarningMessageBox(QStringLiteral("ERROR: The reference time course needs at least 3 time points with "
                                             "values."));
        return;
    }
    for (int k = 0; k < K; ++k)
        if (!std::isfinite(ref.values[size_t(k)])) {
            showWarningMessageBox(QStringLiteral("ERROR: ") +
                                  nonFiniteDesignMessage(designPredictorNames, 0, idx[size_t(k)]));
            return;
        }
    const int dataPoints = meshRun ? surface->mtcTimePoints(mesh) : vtcRun ? VTCNrOfVolumes : NrOfVolumes;
    if (!(vtcRun && VTCNrOfVolumes < 1) && dataPoints != T) {
        showWarningMessageBox(QStringLiteral("ERROR: The reference has %1 time points, the data %2. Please use a "
                                             "reference of the data's length.")
                                  .arg(T)
                                  .arg(dataPoints));
        return;
    }
    int lags = 0;
    if (CrossCorrelation) {
        // At least one lag, because 0 stands for a plain correlation in the rest of the run.
        lags = std::max(1, meshRun && surface->surfaceNrOfLags ? surface->surfaceNrOfLags(*this) : currentNrOfLags);
        if (lags > K) {
            showWarningMessageBox(QStringLiteral("ERROR: %1 lags are more than the %2 time points of the reference.")
                                      .arg(lags)
                                      .arg(K));
            return;
        }
    }
    // Set before the readers run, since they use it for the FDR test and the map record: 200 used
    // points give 198.
    currentDF1 = K - 2;
    currentDF2 = 0;
    rfxMaps = 0;
    CorrelationParams params;
    params.lags = lags;
    params.spearman = spearmanCorrelationOn;
    params.intensityThreshold = float(glmIntensityThreshold);
    params.lagScale = meshRun ? kSurfaceLagScale : 1;
    params.sliceFold = !meshRun && !vtcRun;
    std::unique_ptr<WorkerPool> pool = makePool();
    std::vector<float> values;
    int counted = 0;
    // Correlates elements first .. first + count - 1 whose K used samples `read` gives.
    const CorrelationBlock correlate = [&](std::int64_t first, int count,
                                           const std::function<bool(int i, float* d)>& read) {
        // values.data() is evaluated at each call, so the readers can size the vector after this
        // lambda has been created. The count adds up over all blocks.
        counted += correlateBlock(ref, params, count, read, values.data() + first, *pool);
    };
    const CorrelationRun run{*this, correlate, values, counted, idx, K, T, lags};
    if (meshRun)
        run.correlateMeshRun(surface, mesh);
    else if (vtcRun)
        run.correlateVtcRun();
    else
        run.correlateFmrRun();
}
