#pragma once
// What acts on all fibre groups of a store at once: the selection by a
// sphere, the spatial transformation about the fibres' origin, and the
// projection of the visible groups into an anatomical volume as VOIs.
//
//   if (applyROIFiberSelection(store)) view.refreshWindow();
//   requestFiberTransformation(store, {t, r, s}, newOrigin, false, scene.rotationOrder);
//   const auto vois = projectFibersIntoVolume(store.fiberGroups, target);

#include "emeg/fibres/fiber_store.h"
#include "foundation/3dmath/c3d_matrix.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

inline constexpr char kFiberSelectionNeedsCXI[] =
    "INFO: Fibers are defined in Talairach (TAL) coordinate system. This function is\n currently available only if "
    "fibers are in system (SYS) coordinates.";

// Colours and shows the groups with a fibre inside the selection sphere
// (strictly closer than the radius): end-points mode tests each fibre's first
// and last point, all-points mode every point. False (after a message) when
// the fibres are not in internal coordinates. Clears the drawing caches.
bool applyROIFiberSelection(FiberStore& store);
// The sphere at the voxel, then the selection behind the busy cursor.
bool selectFibersFromVoxel(FiberStore& store, int x, int y, int z);

struct FiberTransformation
{
    std::array<float, 3> translation{0, 0, 0};
    std::array<float, 3> rotation{0, 0, 0};   // degrees
    std::array<float, 3> scale{1, 1, 1};
};

// The rotation acting on a point in the order the string names ("XYZ": x
// first; "XZY", "YXZ", "YZX", "ZXY"; anything else z, y, x); backward: its inverse.
C3dMatrix fiberRotation(const std::array<float, 3>& angles, const QString& order, bool backward);

// Every point of every group: forward p' = o + s (R (p + t - o)), backward
// p' = o + (R' (p - o) - t) / s. A backward scale of 0 is refused with a
// message and nothing moves. The caches are left to the caller.
bool applySpatialTransformationToFibers(FiberStore& store, const FiberTransformation& t, const QString& order,
                                        bool backward);
// The dialog's request: the origin moves to `newOrigin` with the translation
// made up for it, then the points are transformed unless nothing would move
// them; the caches are cleared. False (nothing changed) when refused.
bool requestFiberTransformation(FiberStore& store, const FiberTransformation& t, const std::array<float, 3>& newOrigin,
                                bool backward, const QString& order);

// The anatomical volume the groups are burnt into and the VOI list's part.
struct FiberProjectionTarget
{
    std::vector<std::uint8_t>* overlay = nullptr;   // index x + dimX (y + dimY z); 255 unmarked
    int dimX = 0, dimY = 0, dimZ = 0;
    int nrOfVOIs = 0;
    std::array<std::uint8_t, 256>* red = nullptr;
    std::array<std::uint8_t, 256>* green = nullptr;
    std::array<std::uint8_t, 256>* blue = nullptr;
    // Makes a VOI of the overlay voxels holding `marker`; its index or -1.
    std::function<int(const QString& name, int marker)> defineVOI;
};

// The overlay made (or cleared) to 255, then every visible group with a point
// inside the volume marked with the next VOI number (while it stays at or
// below 254) in its colour and made a VOI of its name. Returns the new VOIs'
// indices; none (after a message) when the overlay cannot be had.
std::vector<int> projectFibersIntoVolume(const std::vector<FiberGroup>& groups, FiberProjectionTarget& target);
