#pragma once
// Deterministic streamline tracking through the principal directions of a
// tensor volume: fixed steps, the previous direction blended in by an
// inertia, and four stop rules (leaving the box, low FA, small projection,
// large turn). Seeds lie on a small cube around each centre; every seed is
// tracked forward and backward, on the worker pool, and the fibres come back
// in seed order whatever the thread count.
//
//   const auto seeds = fiberSeedGrid({{120, 128, 90}}, 1.0f, 3.0f);   // 27 seeds
//   std::vector<TrackedFiber> fibres;
//   QString why;
//   if (trackFiberSeeds(tensors, params, seeds, {}, &pool, fibres, why)) store(fibres);

#include "emeg/fibres/fiber_types.h"

#include <QString>

#include <cstdint>
#include <vector>

class TensorVolume;
class WorkerPool;
struct VoiList;
struct AcPoint;

struct FiberTrackingParams
{
    float stepSize = 0.5f;              // anatomical voxels
    float inertia = 0.0f;               // weight of the previous direction, 0 to 1
    float faThreshold = 0.2f;           // lowest FA that goes on (equal passes)
    float projectionThreshold = 0.25f;  // lowest |cos| between direction and new axis
    float angleThreshold = 50.0f;       // largest turn of one step, degrees
    float seedRange = 1.0f;             // edge of the seed cube
    float seedDensity = 3.0f;           // seeds along each edge
    int interpolation = 0;              // 1 trilinear between voxel centres (corners below the FA threshold do not steer), else the voxel's own vector
};

// One byte per anatomical voxel, nonzero inside; byte (x, y, z) at x + y dimX + z dimX dimY.
struct FiberTargetMask
{
    const std::uint8_t* data = nullptr;
    int dimX = -1, dimY = -1, dimZ = -1;
};

// Both point lists start with the seed, both colour lists with its colour.
struct TrackedFiber
{
    std::vector<Point3D> forward, backward;
    std::vector<ColorRGB> forwardColors, backwardColors;
};

// The direction colour of a vector: red |third|, green |first|, blue |second|, times 255.
ColorRGB fiberDirectionColor(const float v[3]);

// The seeds of every centre, in centre order; z outermost, x innermost.
std::vector<Point3D> fiberSeedGrid(const std::vector<Point3D>& centres, float seedRange, float seedDensity);

// The voxels of VOI `voi` as seed centres, Talairach lists turned into
// internal coordinates about the Talairach centre; empty when there is no such VOI.
std::vector<Point3D> voiSeedCentres(const VoiList& list, int voi, const AcPoint& talairachCentre, bool radiological);

// Steps one pass may take: enough to cross the tracking box four times.
int fiberTrackingStepLimit(const TensorVolume& tensors, float stepSize);

// Tracks every seed; `fibres` receives the accepted ones in seed order. The
// volume needs its FA map. False (nothing tracked) when a parameter or the
// volume is unusable; the reason is for the log only.
[[nodiscard]] bool trackFiberSeeds(const TensorVolume& tensors, const FiberTrackingParams& params,
                                   const std::vector<Point3D>& seeds, const FiberTargetMask& target, WorkerPool* pool,
                                   std::vector<TrackedFiber>& fibres, QString& why);
