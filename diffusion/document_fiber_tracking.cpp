// Fibre tracking of a document: seeds from the cross point or a VOI, the
// fibres into the fibre store of the linked 3D view's scene.
#include "document/cerebrix_zn_doc.h"

#include "app/settings_globals.h"
#include "diffusion/fiber_tracking.h"
#include "diffusion/tensor_volume.h"
#include "emeg/fibres/fiber_store.h"
#include "preprocessing/worker_pool.h"
#include "roi/voi_list.h"
#include "views/slice/slice_view_globals.h"

#include <algorithm>

// The tracked fibres reach the store only after trackFiberSeeds has returned true for the whole
// seed list, so each early return leaves the store as it was. A negative voiIndex means the cross
// point is the only seed centre.
void CerebrixZnDoc::trackFibers(float stepSize, float inertia, float faThreshold, float projectionThreshold,
                                float angleThreshold, float seedRange, float seedDensity, int interpolation,
                                int voiIndex, const unsigned char* targetMask, int maskDimX, int maskDimY,
                                int maskDimZ)
{
    // Writing !(stepSize > 0) also rejects NaN. A NaN inertia gets past these comparisons and is
    // refused later by trackFiberSeeds.
    if (!tensorVolume || !(stepSize > 0) || inertia < 0 || inertia > 1)
        return;
    // The FA map is made on demand here because trackFiberSeeds refuses a volume without one.
    if (!tensorVolume->hasFAMap() && !tensorVolume->computeFAMap())
        return;
    SurfaceScene* scene = Has3DView ? sceneOfView(Linked3DView.data()) : nullptr;
    if (!scene)
        return;
    std::vector<Point3D> centres;
    if (voiIndex < 0) {
        centres.push_back({CrossX, CrossY, CrossZ});
    } else {
        // The hook may be unset, which counts as having no VOI list.
        const VoiList* vois = g_SliceViewHooks.voiList ? g_SliceViewHooks.voiList() : nullptr;
        if (!vois || voiIndex >= vois->nrOfVOIs)
            return;
        centres = voiSeedCentres(*vois, voiIndex, acPoint, RadiologicalConvention);
    }
    FiberTrackingParams params;
    params.stepSize = stepSize;
    params.inertia = inertia;
    params.faThreshold = faThreshold;
    params.projectionThreshold = projectionThreshold;
    params.angleThreshold = angleThreshold;
    params.seedRange = seedRange;
    params.seedDensity = seedDensity;
    params.interpolation = interpolation;
    // The mask only borrows targetMask, so that buffer must stay valid until tracking ends. A null
    // pointer switches the target test off.
    const FiberTargetMask mask{targetMask, maskDimX, maskDimY, maskDimZ};
    std::vector<TrackedFiber> fibres;
    QString why;
    try {
        // A thread setting of zero or less still gives one worker.
        WorkerPool pool(std::max(1, NrOfWorkerThreads));
        if (!trackFiberSeeds(*tensorVolume, params, fiberSeedGrid(centres, seedRange, seedDensity), mask, &pool,
                             fibres, why))
            return;
    } catch (const std::bad_alloc&) {
        return;   // nothing stored; the view keeps its fibres
    }
    FiberStore& store = FiberStore::of(*scene);
    for (const TrackedFiber& f : fibres)
        addTrackedFiber(store, f);
}
