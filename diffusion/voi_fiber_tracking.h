#pragma once
// Fibre tracking from the VOIs of the VOI list: the pairs of the two pairing
// modes in list order, their colours and group names, the target mask of a
// VOI, and the plan of tracking calls one run makes.
//
//   const auto plan = planVoiFiberTracking(vois, VoiTrackingMode::Pairs, {}, &selected);
//   for (const VoiTrackingCall& c : plan) { if (c.maskVoi >= 0) fillVoiTargetMask(...); track(c); }

#include "emeg/fibres/fiber_types.h"

#include <QString>

#include <cstdint>
#include <vector>

struct AcPoint;
struct VoiList;

enum class VoiTrackingMode
{
    FromVOIs,        // fibres seeded in each VOI
    Pairs,           // from VOI i through VOI j, every ordered pair i != j
    PairsAndBack     // both directions of every unordered pair i < j, into one group
};

struct VoiPair
{
    int seed = 0, target = 0;
    bool operator==(const VoiPair&) const = default;
};

// The pairs of a pairing mode, i outer and j inner; the list items of the
// "To VOIs" list follow this order. Empty for FromVOIs.
std::vector<VoiPair> voiTrackingPairs(int nrOfVOIs, VoiTrackingMode mode);

// The colour of VOI i in the list's colour table.
ColorRGB voiColor(const VoiList& list, int voi);
// Per channel the sum of both VOIs' colours, limited to 255.
ColorRGB voiPairColor(const ColorRGB& a, const ColorRGB& b);

// One call of the tracker: seeds in `seedVoi`, fibres kept only through the
// voxels of `maskVoi` (-1: no mask), into a new group of that name and colour
// unless `joinsPrevious` (the second direction of a two-way pair).
struct VoiTrackingCall
{
    int seedVoi = 0;
    int maskVoi = -1;
    ColorRGB color;
    QString groupName;
    bool joinsPrevious = false;
};

// The calls of one run: FromVOIs tracks `seedVois` in their order; the
// pairing modes walk every pair of the list, use only the selected ones when
// `selectedPairs` is given (index = pair number), and skip pairs whose target
// is 254 or more (two-way: the way back needs a seed below 254 too).
std::vector<VoiTrackingCall> planVoiFiberTracking(const VoiList& list, VoiTrackingMode mode,
                                                  const std::vector<int>& seedVois,
                                                  const std::vector<bool>* selectedPairs);

// Clears the mask (dimX * dimY * dimZ bytes, x fastest) and sets 1 at every
// voxel of VOI `voi` inside the volume (Talairach lists converted about the
// centre); voxels outside are dropped. Returns the count set.
std::int64_t fillVoiTargetMask(std::vector<std::uint8_t>& mask, int dimX, int dimY, int dimZ, const VoiList& list,
                               int voi, const AcPoint& talairachCentre, bool radiological);
