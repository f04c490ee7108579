/*
 * Turns the VOI list and a tracking mode into an ordered plan of tracker calls, and marks a target
 * VOI's voxels in a byte mask. Pairing modes take their pairs from voiTrackingPairs, whose order
 * also numbers the entries of the selection.
 */
#include "diffusion/voi_fiber_tracking.h"

#include "roi/voi_list.h"

#include <algorithm>

std::vector<VoiPair> voiTrackingPairs(int nrOfVOIs, VoiTrackingMode mode)
{
    std::vector<VoiPair> pairs;
    if (mode == VoiTrackingMode::FromVOIs)
        return pairs;
    // Three VOIs give 01, 02, 10, 12, 20, 21 for Pairs, but only 01, 02, 12 for PairsAndBack.
    for (int i = 0; i < nrOfVOIs; ++i)
        for (int j = mode == VoiTrackingMode::Pairs ? 0 : i + 1; j < nrOfVOIs; ++j)
            if (i != j)
                pairs.push_back({i, j});
    return pairs;
}

ColorRGB voiColor(const VoiList& list, int voi)
{
    const size_t e = size_t(VoiList::colourEntry(voi));
    return {list.overlayColorsR[e], list.overlayColorsG[e], list.overlayColorsB[e]};
}

ColorRGB voiPairColor(const ColorRGB& a, const ColorRGB& b)
{
    auto sum = [](int x, int y) { return std::uint8_t(std::min(255, x + y)); };
    return {sum(a.r, b.r), sum(a.g, b.g), sum(a.b, b.b)};
}

std::vector<VoiTrackingCall> planVoiFiberTracking(const VoiList& list, VoiTrackingMode mode,
                                                  const std::vector<int>& seedVois,
                                                  const std::vector<bool>* selectedPairs)
{
    std::vector<VoiTrackingCall> plan;
    auto name = [&](int i) { return i >= 0 && i < list.voiNames.size() ? list.voiNames[i] : QString(); };
    if (mode == VoiTrackingMode::FromVOIs) {
        // Seeds outside the list are dropped silently, while a repeated seed is tracked again.
        for (int v : seedVois)
            if (v >= 0 && v < list.nrOfVOIs)
                plan.push_back({v, -1, voiColor(list, v), QStringLiteral("Tracked From VOI: %1").arg(name(v)), false});
        return plan;
    }
    const bool twoWay = mode == VoiTrackingMode::PairsAndBack;
    const std::vector<VoiPair> pairs = voiTrackingPairs(list.nrOfVOIs, mode);
    for (size_t k = 0; k < pairs.size(); ++k) {
        const auto [i, j] = pairs[k];
        // k counts every pair, including skipped ones, so it stays in step with the selection;
        // pairs beyond the end of a short selection count as unselected.
        if (selectedPairs && (k >= selectedPairs->size() || !(*selectedPairs)[k]))
            continue;
        if (j >= 254)
            continue;
        const ColorRGB c = voiPairColor(voiColor(list, i), voiColor(list, j));
        const QString group = twoWay ? QStringLiteral("Seed and intersection VOIs: %1, %2").arg(name(i), name(j))
                                     : QStringLiteral("Seed VOI: %1, Intersection VOI: %2").arg(name(i), name(j));
        plan.push_back({i, j, c, group, false});
        // The way back must directly follow its forward call, because joinsPrevious refers to the
        // group just made.
        if (twoWay && i < 254)
            plan.push_back({j, i, c, group, true});
    }
    return plan;
}

std::int64_t fillVoiTargetMask(std::vector<std::uint8_t>& mask, int dimX, int dimY, int dimZ, const VoiList& list,
                               int voi, const AcPoint& talairachCentre, bool radiological)
{
    // Clearing comes before the size check, so a mask that is too small is returned empty with a
    // count of 0.
    std::fill(mask.begin(), mask.end(), std::uint8_t(0));
    if (dimX <= 0 || dimY <= 0 || dimZ <= 0 || mask.size() < size_t(dimX) * size_t(dimY) * size_t(dimZ))
        return 0;
    std::int64_t n = 0;
    for (const VoiVoxel& v : voiInternalVoxels(list, voi, talairachCentre, radiological)) {
        if (v.x < 0 || v.y < 0 || v.z < 0 || v.x >= dimX || v.y >= dimY || v.z >= dimZ)
            continue;
        std::uint8_t& b = mask[size_t(v.x) + size_t(dimX) * (size_t(v.y) + size_t(dimY) * size_t(v.z))];
        // Only a voxel still at 0 is counted, so one listed twice adds 1 to the result.
        n += b == 0;
        b = 1;
    }
    return n;
}
