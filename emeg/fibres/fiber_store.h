#pragma once
// The fibres of a 3D view's scene: the ordered fibre groups, how they are
// drawn, the selection sphere, the tracking parameters and the tensor glyph
// settings, with the drawing caches and the flags that say they are current.
// GL-free; the view forwards its fibre commands here and its renderer draws
// the cached batches.
//
//   FiberStore& store = FiberStore::of(scene);
//   addTrackedFiber(store, forward, backward, forwardColors, backwardColors);
//   store.invalidate();   // after any change of fibres or their display

#include "diffusion/fiber_tracking.h"
#include "emeg/fibres/fiber_batches.h"
#include "emeg/fibres/fiber_types.h"
#include "surface/scene/surface_scene.h"

#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <vector>

struct FiberROI
{
    std::array<float, 3> center{128, 128, 128};   // in the fibres' coordinates
    float radius = 6.0f;
    std::array<int, 3> color{255, 255, 255};
};

// The tracking parameters as the view keeps them and the dialog edits them.
struct FiberTrackingSettings
{
    float trackingStepSize = 0.5f;
    float trackingInertia = 0.0f;
    float trackingFAThreshold = 0.2f;
    float trackingProjectionThreshold = 0.25f;
    int trackingAngleThreshold = 50;
    float trackingSeedRange = 1.0f;
    int trackingSeedDensity = 3;
    int trackingTrilinear = 0;

    FiberTrackingParams params() const;
};

class FiberStore : public SceneComponent
{
public:
    FiberStore() = default;
    // The scene's store, made on first use.
    static FiberStore& of(SurfaceScene& scene);

    std::vector<FiberGroup> fiberGroups;
    int nrOfFiberGroups() const { return int(fiberGroups.size()); }
    int fiberCoordsType = 2;   // 1 SYS, 2 CXI, else TAL
    std::array<float, 3> fibersOrigin{128, 128, 128};
    bool fibersVisible = false;
    int fiberDisplayMode = 1;   // 1 lines, 2 tubes
    int fiberColorMode = 2;     // 1 group colours, 2 point colours
    bool fiberLinesValid = false, fiberTubesValid = false;
    bool newFiberGroupRequested = false;
    QString newFiberGroupName = QStringLiteral("Interactively Tracked");
    ColorRGB newFiberGroupColor{65, 105, 200};
    float newFiberGroupThickness = 0.3f;

    // Selection.
    float fiberROIRadius = 6.0f;
    bool fiberROIEndPointsOnly = true;
    ColorRGB fiberSelectionColor{255, 0, 0};
    FiberROI fiberROI;
    int nrOfFiberROIs = 0;

    FiberTrackingSettings tracking;
    bool interactiveTrackingActive = false;
    // Fibres were tracked since the groups were last read, written or emptied.
    bool trackedUnsaved = false;

    // Tensor glyphs.
    bool tensorsVisible = false;
    float tensorFAThreshold = 0.6f;
    bool tensorNearSlicesOnly = false;
    float tensorSliceDistance = 3.0f;
    bool tensorLinesValid = false;
    TensorGlyphBatch tensorGlyphs;
    int tensorLineCount() const { return tensorGlyphs.count(); }

    // Drawing caches, current while their flags are set.
    FiberLineBatch lines;
    std::vector<FiberTubeBatch> tubes;   // one per group
    unsigned tubeGeneration = 0;          // grows with every tube rebuild

    // Set by the tracking dialog while it exists: unticks its new-group box.
    std::function<void()> newGroupStarted;

    void invalidate() { fiberLinesValid = fiberTubesValid = false; }
    void releaseWithMeshes() override;
};

// The defaults of every fibre, selection, tracking and tensor field; no fibre is freed.
void initFiberVariables(FiberStore& store);
// Releases every group and the drawing caches; the cache flags stay. Asks
// nothing: what replaces or empties the fibres of a scene goes through
// replaceFibers, the store's own release through the question about the
// scene's meshes.
void freeFibers(FiberStore& store);
// Tracked fibres no file holds.
bool hasUnsavedFibers(const FiberStore& store);
// Replaces the scene's groups (none: empties them) after the question a close
// asks about unsaved tracked fibres; false (nothing changed) when the user kept them.
[[nodiscard]] bool replaceFibers(SurfaceScene& scene, std::vector<FiberGroup>&& groups);
// One tracked fibre into the last group (a new group when asked or when
// there is none): the backward points reversed, then the forward points
// after the shared seed. Both lists must start with the seed.
void addTrackedFiber(FiberStore& store, const QVector<Point3D>& forwardPoints, const QVector<Point3D>& backwardPoints,
                     const QVector<ColorRGB>& forwardColors, const QVector<ColorRGB>& backwardColors);
void addTrackedFiber(FiberStore& store, const TrackedFiber& fibre);
