/*
 * Holds the fibre groups of a scene in one component, made on first request, and controls how they
 * are filled, replaced and released. A replacement first asks about unsaved tracked fibres, then
 * frees the old groups, moves the new ones in and drops the cache flags. Tracking adds one fibre
 * at a time to the last group and sets trackedUnsaved, which freeing clears again.
 */
#include "emeg/fibres/fiber_store.h"

#include <algorithm>

FiberTrackingParams FiberTrackingSettings::params() const
{
    FiberTrackingParams p;
    p.stepSize = trackingStepSize;
    p.inertia = trackingInertia;
    p.faThreshold = trackingFAThreshold;
    p.projectionThreshold = trackingProjectionThreshold;
    p.angleThreshold = float(trackingAngleThreshold);
    p.seedRange = trackingSeedRange;
    p.seedDensity = float(trackingSeedDensity);
    p.interpolation = trackingTrilinear;
    return p;
}

FiberStore& FiberStore::of(SurfaceScene& scene)
{
    if (FiberStore* existing = scene.component<FiberStore>())
        return *existing;
    auto fresh = std::make_unique<FiberStore>();
    // The reference is taken before the move: afterwards fresh is empty, while the object itself
    // stays at the same address.
    FiberStore& store = *fresh;
    scene.addComponent(std::move(fresh));
    return store;
}

void FiberStore::releaseWithMeshes()
{
    freeFibers(*this);   // after the question about the scene's meshes, which names the fibres too
}

bool hasUnsavedFibers(const FiberStore& store)
{
    return store.trackedUnsaved && !store.fiberGroups.empty();
}

bool replaceFibers(SurfaceScene& scene, std::vector<FiberGroup>&& groups)
{
    FiberStore& store = FiberStore::of(scene);
    if (hasUnsavedFibers(store) && !mayReplace(scene, ReplacedContent::Fibres))
        return false;
    FiberStore& now = FiberStore::of(scene);   // the question's answer ran events
    freeFibers(now);
    now.fiberGroups = std::move(groups);
    // freeFibers leaves the cache flags as they are, so without this the emptied batches could
    // still count as current.
    now.invalidate();
    return true;
}

void initFiberVariables(FiberStore& store)
{
    // The reset below assigns a fresh store, so whatever must survive it is moved out first and
    // put back afterwards.
    std::vector<FiberGroup> groups = std::move(store.fiberGroups);
    FiberLineBatch lines = std::move(store.lines);
    std::vector<FiberTubeBatch> tubes = std::move(store.tubes);
    auto started = std::move(store.newGroupStarted);
    const unsigned generation = store.tubeGeneration;
    store = FiberStore();
    store.fiberGroups = std::move(groups);
    store.lines = std::move(lines);
    store.tubes = std::move(tubes);
    store.newGroupStarted = std::move(started);
    // Counting on from the old number, not from 0, lets holders of compiled tubes see that theirs
    // are outdated.
    store.tubeGeneration = generation + 1;
}

void freeFibers(FiberStore& store)
{
    store.trackedUnsaved = false;
    store.fiberGroups.clear();
    store.fiberGroups.shrink_to_fit();
    store.lines = FiberLineBatch();
    store.tubes.clear();
    ++store.tubeGeneration;
}

namespace {

template <typename P, typename C>
void storeTracked(FiberStore& store, const P& forward, const P& backward, const C& forwardColors,
                  const C& backwardColors)
{
    store.fiberCoordsType = 2;
    store.trackedUnsaved = true;
    if (store.fiberGroups.empty() || store.newFiberGroupRequested) {
        FiberGroup g;
        g.name = fiberGroupName(store.newFiberGroupName);
        g.thickness = store.newFiberGroupThickness;
        g.color = store.newFiberGroupColor;
        g.visible = 1;
        g.animate = -1;
        store.fiberGroups.push_back(std::move(g));
    }
    Fiber f;
    const size_t nf = size_t(forward.size()), nb = size_t(backward.size());
    // The seed is in both lists but stored once: 6 forward and 4 backward points make 6 + 3 = 9.
    f.reserve(nf + (nb > 0 ? nb - 1 : 0));
    // A colour list shorter than its points gives the last colour it has.
    const auto colorAt = [](const C& colors, size_t k) {
        return colors.empty() ? ColorRGB{} : colors[std::min(k, size_t(colors.size()) - 1)];
    };
    // Runs from nb - 1 down to 0, testing before the decrement so that the unsigned index ends
    // cleanly; the seed comes last.
    for (size_t k = nb; k-- > 0;)
        f.append(backward[k], colorAt(backwardColors, k));
    // Without backward points the seed has not been written yet, so the forward list then starts
    // at 0.
    for (size_t k = nb > 0 ? 1 : 0; k < nf; ++k)
        f.append(forward[k], colorAt(forwardColors, k));
    store.fiberGroups.back().fibers.push_back(std::move(f));
    store.invalidate();
    // The request holds for one fibre; the next one joins the group just opened.
    store.newFiberGroupRequested = false;
    if (store.newGroupStarted)
        store.newGroupStarted();
}

}  // namespace

void addTrackedFiber(FiberStore& store, const QVector<Point3D>& forwardPoints, const QVector<Point3D>& backwardPoints,
                     const QVector<ColorRGB>& forwardColors, const QVector<ColorRGB>& backwardColors)
{
    storeTracked(store, forwardPoints, backwardPoints, forwardColors, backwardColors);
}

void addTrackedFiber(FiberStore& store, const TrackedFiber& fibre)
{
    storeTracked(store, fibre.forward, fibre.backward, fibre.forwardColors, fibre.backwardColors);
}
