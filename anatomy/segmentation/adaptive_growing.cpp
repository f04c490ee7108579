/*
 * Grows a segment through face neighbours in two independent ways. The first collects the border
 * voxels of an existing segment and spreads in fronts, asking adaptiveThreshold about each
 * eligible candidate; labels are written at once and can enter the means that function takes, so
 * the visiting order affects the result. The second starts at a seed, works depth first from a
 * stack and hands tissue references on from voxel to voxel, or keeps one fixed threshold when no
 * axis exceeds 256.
 */
#include "anatomy/segmentation/adaptive_growing.h"

#include "anatomy/segmentation/border.h"
#include "anatomy/segmentation/intensity_histograms.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kAddedLabel = 245;
constexpr int kMaxFronts = 30;

struct FrontRecord {
    std::int16_t x, y, z;
};

// Adds 0.5 before truncation: between(100, 135, 0.5) gives 100 + int(17.5 + 0.5) = 118.
int between(int low, int high, float fraction)
{
    return low + int(float(high - low) * fraction + 0.5f);
}

} // namespace

// Works by case: the first two peaks stand for grey and white, a single peak is assigned to the
// nearer reference, and without a peak the fixed threshold applies.
int adaptiveThreshold(const VolumeU8& volume, const AdaptiveExpansion& e, int x, int y, int z)
{
    const VolumeU8 intensity{const_cast<unsigned char*>(e.intensities), volume.dimX, volume.dimY, volume.dimZ};
    int raw[kHistogramBins], smoothed[kHistogramBins];
    histogramAroundVoxel(intensity, x, y, z, e.radius, raw, smoothed);
    int peaks[5], count = 0;
    peaksOfHistogram(50, 180, 25, 5, smoothed, peaks, count);
    const TissueReferences& r = e.refs;
    const auto labelledMean = [&] {
        return meanIntensityOfLabelledNeighbours(volume, e.intensities, x, y, z, e.radius, e.label, kAddedLabel);
    };
    if (count >= 2) {
        const int p1 = peaks[0], p2 = peaks[1];
        if (std::abs(p1 - r.grey) > 14)
            return -1;
        // A second peak far from the white reference is replaced by the mean intensity of nearby
        // labelled voxels. With white 140, a peak at 154 is still used and one at 155 is not.
        const int estimate = std::abs(p2 - r.white) > 14 ? labelledMean() : p2;
        return between(p1, estimate, e.fraction);
    }
    if (count == 1) {
        const int p = peaks[0];
        const int dg = std::abs(r.grey - p), dw = std::abs(r.white - p);
        // A tie counts as white. With grey 100 and white 140, a peak at 135 is 5 off and becomes
        // the upper end; a peak at 125 is 15 off and gives way to 140.
        if (dg >= dw)
            return between(r.grey, dw > 14 ? r.white : p, e.fraction);
        if (dg > 14)
            return between(r.grey, r.white, e.fraction);
        return between(p, labelledMean(), e.fraction);
    }
    return r.threshold;
}

AdaptiveResult expandRegionAdaptively(const VolumeU8& v, const AdaptiveExpansion& e, unsigned char* markers)
{
    AdaptiveResult result;
    const VoxelBox& b = e.box;
    std::vector<FrontRecord> current, next;
    // List capacities as the fronts grow: the first list from 500,000, the next from 100,000.
    size_t currentCapacity = 500000, nextCapacity = 100000;
    current.reserve(1024);
    static constexpr std::array<std::array<int, 3>, 6> kFaces{
        {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};
    const auto inBox = [&](int x, int y, int z) {
        return x >= b.xFrom && x <= b.xTo && y >= b.yFrom && y <= b.yTo && z >= b.zFrom && z <= b.zTo;
    };
    for (int z = b.zFrom; z <= b.zTo; ++z)
        for (int y = b.yFrom; y <= b.yTo; ++y)
            for (int x = b.xFrom; x <= b.xTo; ++x) {
                if (v.at(x, y, z) < e.label)
                    continue;
                bool border = false;
                // Visits all six faces without an early exit, because each neighbour below the
                // label gets a marker. There is no bounds test, hence the margin the box must
                // keep.
                for (const auto& f : kFaces)
                    if (v.at(x + f[0], y + f[1], z + f[2]) < e.label) {
                        markers[v.index(x + f[0], y + f[1], z + f[2])] = 230;
                        border = true;
                    }
                if (border) {
                    current.push_back({std::int16_t(x), std::int16_t(y), std::int16_t(z)});
                    while (current.size() > currentCapacity - 2)
                        currentCapacity += 100000;
                }
            }
    while (!current.empty() && result.fronts < kMaxFronts) {
        ++result.fronts;
        next.clear();
        for (const FrontRecord& rec : current) {
            if (e.mask && e.mask[v.index(rec.x, rec.y, rec.z)] >= e.maskThreshold)
                continue;
            for (const auto& f : kFaces) {
                const int x = rec.x + f[0], y = rec.y + f[1], z = rec.z + f[2];
                if (!inBox(x, y, z))
                    continue;
                unsigned char& value = v.at(x, y, z);
                if (value == kAddedLabel || value == e.label || value > e.highest)
                    continue;
                const int t = adaptiveThreshold(v, e, x, y, z);
                if (t < 0)
                    continue;   // undecided: neither labelled nor marked
                if (value >= t) {
                    // Labelled at once, so another voxel of this front cannot add it again, and it
                    // already counts in the means taken for later candidates.
                    value = kAddedLabel;
                    markers[v.index(x, y, z)] = 0;
                    next.push_back({std::int16_t(x), std::int16_t(y), std::int16_t(z)});
                    ++result.added;
                    while (next.size() + 2 >= nextCapacity)
                        nextCapacity += 100000;
                } else {
                    // The value stays as it was, so a later front may test this voxel again;
                    // acceptance then clears the marker.
                    markers[v.index(x, y, z)] = 230;
                }
            }
        }
        // The capacities are plain numbers, not allocations, and act as a limit here: a new front
        // longer than the current one ends the growth, though its voxels are already labelled and
        // counted.
        if (next.empty() || next.size() > currentCapacity)
            break;
        current.swap(next);
        std::swap(currentCapacity, nextCapacity);
    }
    return result;
}

long long growRegionHistogramAdaptive(const VolumeU8& v, int label, TissueReferences refs, int highest,
                                      const VoxelBox& box, int sx, int sy, int sz, unsigned char* greyRefs,
                                      unsigned char* whiteRefs, unsigned char* thresholdRefs)
{
    if (!v.valid() || !v.contains(sx, sy, sz))
        return -1;
    const VoxelBox b = box.clamped(v, 0);
    const bool plain = v.dimX <= 256 && v.dimY <= 256 && v.dimZ <= 256;
    std::vector<unsigned char> copy;
    // Taken before the seed is labelled, so the histograms see intensities instead of new labels.
    if (!plain)
        copy.assign(v.data, v.data + v.voxels());
    const VolumeU8 intensities{copy.data(), v.dimX, v.dimY, v.dimZ};
    struct Entry {
        int x, y, z;
        TissueReferences refs;
    };
    std::vector<Entry> stack{{sx, sy, sz, refs}};
    v.at(sx, sy, sz) = (unsigned char)label;
    long long count = 1;
    int raw[kHistogramBins], smoothed[kHistogramBins], peaks[5];
    // References moved to a peak within one step.
    const auto near = [](int ref, int peak) { return std::abs(ref - peak) < 2 ? peak : ref; };
    while (!stack.empty()) {
        const Entry e = stack.back();
        stack.pop_back();
        if (!plain) {
            const size_t i = v.index(e.x, e.y, e.z);
            greyRefs[i] = (unsigned char)e.refs.grey;
            whiteRefs[i] = (unsigned char)e.refs.white;
            thresholdRefs[i] = (unsigned char)e.refs.threshold;
        }
        static constexpr int kFaces[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
        for (const auto& f : kFaces) {
            const int x = e.x + f[0], y = e.y + f[1], z = e.z + f[2];
            if (x < b.xFrom || x > b.xTo || y < b.yFrom || y > b.yTo || z < b.zFrom || z > b.zTo)
                continue;
            unsigned char& value = v.at(x, y, z);
            // Voxels are labelled when pushed, so this test keeps them from being pushed twice;
            // label has to fit in a byte for that.
            if (value == label || value > highest)
                continue;
            TissueReferences next = e.refs;
            if (plain) {
                if (value < e.refs.threshold)
                    continue;
            } else {
                histogramAroundVoxel(intensities, x, y, z, 5, raw, smoothed);
                int count2 = 0;
                peaksOfHistogram(50, 180, 25, 5, smoothed, peaks, count2);
                const int g = e.refs.grey, w = e.refs.white;
                if (count2 >= 2) {
                    next.grey = near(g, peaks[0]);
                    next.white = near(w, peaks[1]);
                } else if (count2 == 1) {
                    if (std::abs(g - peaks[0]) < std::abs(w - peaks[0]))
                        next.grey = near(g, peaks[0]);
                    else
                        next.white = near(w, peaks[0]);
                }
                // One peak is enough to replace the inherited threshold: grey 101 and white 140
                // give 241 / 2 = 120, whatever it was before.
                next.threshold = count2 > 0 ? (next.grey + next.white) / 2 : e.refs.threshold;
                // A rejected voxel stays unlabelled and may still join from another neighbour that
                // carries other references.
                if (value < next.threshold)
                    continue;
            }
            value = (unsigned char)label;
            stack.push_back({x, y, z, next});
            ++count;
        }
    }
    return count;
}
