/*
 * Marks, repairs, dilates and smooths the border of a segment held as byte values, and labels the
 * two sides of edges. The dilations first gather border voxels into a list and then let
 * safeCandidate decide from the local neighbourhood whether a voxel may be added without bridging
 * separate parts. Neighbour reads in the border helpers have no bounds test, so the operations
 * that use them keep a margin of one or two voxels. Smoothing and side growth read one buffer and
 * write another, while repair and dilation change the volume in place and let later decisions see
 * earlier ones.
 */
#include "anatomy/segmentation/border.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

struct Voxel {
    int x, y, z;
};

constexpr int kFaces[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// The voxel must lie at least one step off each volume face, since its neighbours are read
// unchecked.
bool isBorder(const VolumeU8& v, int x, int y, int z, int threshold)
{
    if (v.at(x, y, z) < threshold)
        return false;
    for (const auto& f : kFaces)
        if (v.at(x + f[0], y + f[1], z + f[2]) < threshold)
            return true;
    return false;
}

// Listing first keeps the caller's writes from changing which voxels count as border. The order is
// x fastest, then y, then z.
std::vector<Voxel> borderVoxels(const VolumeU8& v, int threshold, const VoxelBox& b)
{
    std::vector<Voxel> list;
    for (int z = b.zFrom; z <= b.zTo; ++z)
        for (int y = b.yFrom; y <= b.yTo; ++y)
            for (int x = b.xFrom; x <= b.xTo; ++x)
                if (isBorder(v, x, y, z, threshold))
                    list.push_back({x, y, z});
    return list;
}

// Edge or corner contact of p with an inside voxel that no face neighbour links.
bool hasEdgeOrCornerContact(const VolumeU8& v, const Voxel& p, int threshold)
{
    auto inside = [&](int dx, int dy, int dz) { return v.at(p.x + dx, p.y + dy, p.z + dz) >= threshold; };
    for (int a = -1; a <= 1; a += 2)
        for (int b = -1; b <= 1; b += 2) {
            // Two voxels that share an edge have two common face neighbours, and only if both are
            // outside is the edge their sole link. For (a, b, 0) these are (a, 0, 0) and (0, b,
            // 0).
            if (inside(a, b, 0) && !inside(a, 0, 0) && !inside(0, b, 0))
                return true;
            if (inside(a, 0, b) && !inside(a, 0, 0) && !inside(0, 0, b))
                return true;
            if (inside(0, a, b) && !inside(0, a, 0) && !inside(0, 0, b))
                return true;
        }
    // Across a corner, a link could run through any of the six cells between the two voxels, so
    // all six have to be outside.
    for (int dz = -1; dz <= 1; dz += 2)
        for (int dy = -1; dy <= 1; dy += 2)
            for (int dx = -1; dx <= 1; dx += 2)
                if (inside(dx, dy, dz) && !inside(dx, 0, 0) && !inside(0, dy, 0) && !inside(0, 0, dz) &&
                    !inside(dx, dy, 0) && !inside(dx, 0, dz) && !inside(0, dy, dz))
                    return true;
    return false;
}

// The inside face neighbours of c = b + d are joined to b, c left out, within
// c's 3x3x3 block, so adding c merges no separate parts.
bool faceNeighboursJoinedToBase(const VolumeU8& v, int cx, int cy, int cz, const int* d, int inside)
{
    bool in[27];
    // The index is (dx + 1) + 3 * (dy + 1) + 9 * (dz + 1), which makes 13 c itself; it stays false
    // so that no path runs through it.
    for (int i = 0; i < 27; ++i)
        in[i] = i != 13 && v.at(cx + i % 3 - 1, cy + (i / 3) % 3 - 1, cz + i / 9 - 1) >= inside;
    // The cell of b, from which c was reached: d = (1, 0, 0) gives 13 - 1 = 12, the cell at dx =
    // -1.
    const int base = 13 - d[0] - 3 * d[1] - 9 * d[2];
    bool seen[27] = {};
    int queue[27], head = 0, tail = 0;
    queue[tail++] = base;
    seen[base] = true;
    // Flood fill through faces. A cell is marked seen when queued and so enters once, which is why
    // 27 slots suffice.
    while (head < tail) {
        const int p = queue[head++];
        const int px = p % 3, py = (p / 3) % 3, pz = p / 9;
        for (const auto& f : kFaces) {
            const int qx = px + f[0], qy = py + f[1], qz = pz + f[2];
            if (qx < 0 || qx > 2 || qy < 0 || qy > 2 || qz < 0 || qz > 2)
                continue;
            const int q = qx + 3 * qy + 9 * qz;
            if (in[q] && !seen[q]) {
                seen[q] = true;
                queue[tail++] = q;
            }
        }
    }
    // An inside face neighbour missed by the fill is, within this block, a separate part that c
    // would connect to b.
    for (const auto& f : kFaces) {
        const int q = 13 + f[0] + 3 * f[1] + 9 * f[2];
        if (in[q] && !seen[q])
            return false;
    }
    return true;
}

// Adding c = b + d joins nothing new: every inside voxel of the far patch
// (plane through c + d) has an inside ring voxel (plane through c, without c)
// at most one step away in the plane.
bool safeCandidate(const VolumeU8& v, int cx, int cy, int cz, const int* d, int inside)
{
    const int axis = d[0] ? 0 : d[1] ? 1 : 2;
    // The two axes of the plane across d: for d along y, u is x and w is z.
    const int u = axis == 0 ? 1 : 0, w = axis == 2 ? 1 : 2;
    auto at = [&](int du, int dw, int far) {
        int c[3] = {cx, cy, cz};
        c[u] += du;
        c[w] += dw;
        c[axis] += far * d[axis];
        return v.at(c[0], c[1], c[2]) >= inside;
    };
    if (!faceNeighboursJoinedToBase(v, cx, cy, cz, d, inside))
        return false;
    // A far voxel at (1, 1) needs a ring voxel at (1, 1), (1, 0) or (0, 1). The far plane lies two
    // steps from the border voxel, hence the margin of 2 in the dilations.
    for (int fu = -1; fu <= 1; ++fu)
        for (int fw = -1; fw <= 1; ++fw) {
            if (!at(fu, fw, 1))
                continue;
            bool linked = false;
            for (int ru = fu - 1; ru <= fu + 1 && !linked; ++ru)
                for (int rw = fw - 1; rw <= fw + 1 && !linked; ++rw)
                    if (ru >= -1 && ru <= 1 && rw >= -1 && rw <= 1 && (ru || rw))
                        linked = at(ru, rw, 0);
            if (!linked)
                return false;
        }
    return true;
}

} // namespace

void highlightBorder(const VolumeU8& volume, int value, int threshold, const VoxelBox& box)
{
    if (!volume.valid())
        return;
    const VoxelBox b = box.clamped(volume, 1);
    if (b.empty())
        return;
    const auto byte = static_cast<unsigned char>(value & 0xff);
    for (const Voxel& p : borderVoxels(volume, threshold, b))
        volume.at(p.x, p.y, p.z) = byte;
}

BorderRepair prepareBorder(const VolumeU8& volume, int value, int threshold, const VoxelBox& box)
{
    BorderRepair r;
    if (!volume.valid())
        return r;
    const VoxelBox b = box.clamped(volume, 1);
    if (b.empty())
        return r;
    const auto byte = static_cast<unsigned char>(value & 0xff);
    std::vector<Voxel> list;
    // The counter advances only after corrections, so the loop ends at the first pass without any,
    // or after 100 passes.
    for (int pass = 0; pass < 100;) {
        list.clear();
        for (int z = b.zFrom; z <= b.zTo; ++z)
            for (int y = b.yFrom; y <= b.yTo; ++y)
                for (int x = b.xFrom; x <= b.xTo; ++x) {
                    unsigned char& v = volume.at(x, y, z);
                    if (v < threshold)
                        continue;
                    v = byte;
                    // Neighbours may hold the new value or still the old one; with value >=
                    // threshold both read as inside, so the test holds during the rewrite. A
                    // smaller value leaves the list empty, and no voxel is removed.
                    if (value >= threshold && isBorder(volume, x, y, z, threshold))
                        list.push_back({x, y, z});
                }
        int corrections = 0;
        for (const Voxel& p : list)
            if (hasEdgeOrCornerContact(volume, p, threshold)) {
                // Takes effect at once: if (5, 5, 5) and (6, 6, 5) meet only along an edge, the
                // first in scan order goes and the second no longer has that contact. Removal can
                // uncover new border voxels, hence the next pass.
                volume.at(p.x, p.y, p.z) = 0;
                ++corrections;
            }
        r.corrections += corrections;
        if (!corrections)
            break;
        r.passes = ++pass;
    }
    highlightBorder(volume, 235, threshold, b);
    return r;
}

void dilateBorderSafely(const VolumeU8& volume, int value, int threshold, const VoxelBox& box)
{
    if (!volume.valid())
        return;
    const VoxelBox b = box.clamped(volume, 2);
    if (b.empty())
        return;
    const auto byte = static_cast<unsigned char>(value & 0xff);
    // The list is fixed beforehand, which limits growth to one layer, while the checks read the
    // live volume and see voxels added a moment ago if value reaches the threshold.
    for (const Voxel& p : borderVoxels(volume, threshold, b))
        for (const auto& d : kFaces) {
            const int cx = p.x + d[0], cy = p.y + d[1], cz = p.z + d[2];
            if (volume.at(cx, cy, cz) < threshold && safeCandidate(volume, cx, cy, cz, d, threshold))
                volume.at(cx, cy, cz) = byte;
        }
}

void dilateBorderChecked(const VolumeU8& volume, const CheckedDilation& d)
{
    if (!volume.valid() || volume.dimX < 5 || volume.dimY < 5 || volume.dimZ < 5)
        return;
    const VoxelBox b{2, volume.dimX - 3, 2, volume.dimY - 3, 2, volume.dimZ - 3};
    std::vector<Voxel> list;
    for (int z = b.zFrom; z <= b.zTo; ++z)
        for (int y = b.yFrom; y <= b.yTo; ++y)
            for (int x = b.xFrom; x <= b.xTo; ++x) {
                const int v = volume.at(x, y, z);
                if (d.exact ? v != d.threshold : v < d.threshold)
                    continue;
                if (!isBorder(volume, x, y, z, d.threshold))
                    continue;
                if (d.intensity) {
                    // The intensity is that of the border voxel, not of the candidate beside it.
                    const int i = d.intensity[volume.index(x, y, z)];
                    if (i < d.intensityLow || i > d.intensityHigh)
                        continue;
                }
                list.push_back({x, y, z});
            }
    // Border voxels are found with the threshold, but candidates are judged by this limit. With
    // labelsInside and threshold 240, a neighbour of 230 makes a border voxel, yet 230 >= 226
    // keeps it from being overwritten.
    const int inside = d.labelsInside ? 226 : d.threshold;
    const auto byte = static_cast<unsigned char>(d.value & 0xff);
    for (const Voxel& p : list)
        for (const auto& f : kFaces) {
            const int cx = p.x + f[0], cy = p.y + f[1], cz = p.z + f[2];
            const int c = volume.at(cx, cy, cz);
            if (c < d.low || c >= inside)
                continue;
            if (safeCandidate(volume, cx, cy, cz, f, inside))
                volume.at(cx, cy, cz) = byte;
            else if (d.marks)
                d.marks[volume.index(cx, cy, cz)] = 226;
        }
}

void dilateTowardsCSF(const VolumeU8& volume, int threshold, int value, int low, const unsigned char* gradientMagnitude,
                      int maxGradient, int passes, int xTo, int yTo, int zTo)
{
    if (!volume.valid())
        return;
    const VoxelBox b = VoxelBox{0, xTo, 0, yTo, 0, zTo}.clamped(volume, 0);
    // The box confines only this relabelling; the dilation below works on the whole volume less
    // its margin.
    for (int z = b.zFrom; z <= b.zTo; ++z)
        for (int y = b.yFrom; y <= b.yTo; ++y)
            for (int x = b.xFrom; x <= b.xTo; ++x) {
                unsigned char& v = volume.at(x, y, z);
                if (v >= 226 && v != 240)
                    v = 240;
            }
    for (int pass = 0; pass < passes; ++pass) {
        CheckedDilation d;
        d.threshold = threshold;
        d.low = low;
        d.value = value;
        // In the first two passes intensity stays null, which switches the range test off; a null
        // gradientMagnitude does the same for the later ones.
        if (pass >= 2) {
            d.intensity = gradientMagnitude;
            d.intensityHigh = maxGradient;
        }
        dilateBorderChecked(volume, d);
    }
}

std::int64_t smoothBorder(const VolumeU8& volume, int borderValue, int threshold, int insideValue, float distance,
                          const VoxelBox& box, int movedValue)
{
    if (!volume.valid())
        return 0;
    const VoxelBox b = box.clamped(volume, 1);
    if (b.empty())
        return 0;
    std::vector<unsigned char> copy(volume.voxels());
    for (int z = b.zFrom; z <= b.zTo; ++z)
        for (int y = b.yFrom; y <= b.yTo; ++y)
            for (int x = b.xFrom; x <= b.xTo; ++x)
                if (volume.at(x, y, z) >= threshold)
                    volume.at(x, y, z) = static_cast<unsigned char>(insideValue & 0xff);
    // Taken before the border is marked. Moves go into the copy while volume keeps the marks, so
    // the means come from the unmoved border, and a voxel that stays put ends with insideValue
    // unless another moves onto it.
    std::copy(volume.data, volume.data + volume.voxels(), copy.begin());
    std::vector<Voxel> list;
    for (int z = b.zFrom; z <= b.zTo; ++z)
        for (int y = b.yFrom; y <= b.yTo; ++y)
            for (int x = b.xFrom; x <= b.xTo; ++x)
                if (isBorder(volume, x, y, z, threshold)) {
                    // Later isBorder calls in this scan read the marks, so borderValue must be at
                    // least threshold for them to count as inside.
                    volume.at(x, y, z) = static_cast<unsigned char>(borderValue & 0xff);
                    list.push_back({x, y, z});
                }
    std::int64_t count = 0;
    for (const Voxel& p : list) {
        int n = 0, sum[3] = {0, 0, 0};
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (volume.at(p.x + dx, p.y + dy, p.z + dz) == borderValue) {
                        ++n;
                        sum[0] += dx;
                        sum[1] += dy;
                        sum[2] += dz;
                    }
        if (n < 2) {
            copy[volume.index(p.x, p.y, p.z)] = 0;
            ++count;
            continue;
        }
        int s[3];
        for (int a = 0; a < 3; ++a) {
            const float m = float(sum[a]) / float(n);
            // The voxel counts itself in n. Two others, both at dx = 1, give 2 / 3 = 0.67, so with
            // distance 0.5 it steps to x + 1.
            s[a] = m > distance ? 1 : m < -distance ? -1 : 0;
        }
        if (!s[0] && !s[1] && !s[2])
            continue;
        copy[volume.index(p.x, p.y, p.z)] = volume.at(p.x - s[0], p.y - s[1], p.z - s[2]);
        copy[volume.index(p.x + s[0], p.y + s[1], p.z + s[2])] = static_cast<unsigned char>(movedValue & 0xff);
        ++count;
    }
    std::copy(copy.begin(), copy.end(), volume.data);
    return count;
}

void labelSidesFromGradients(const VolumeU8& volume, int edgeValue, int insideValue, int outsideValue, int passes,
                             const float* gx, const float* gy, const float* gz)
{
    if (!volume.valid() || !gx || !gy || !gz)
        return;
    // Seeding and growth skip voxels with these values, so the first label to reach a voxel holds
    // until the final step.
    auto special = [&](int v) { return v == edgeValue || v == insideValue || v == outsideValue; };
    auto roundHalfUp = [](float v) { return int(std::floor(v + 0.5f)); };
    for (int z = 0; z < volume.dimZ; ++z)
        for (int y = 0; y < volume.dimY; ++y)
            for (int x = 0; x < volume.dimX; ++x) {
                const size_t i = volume.index(x, y, z);
                if (volume.data[i] != edgeValue)
                    continue;
                const float g[3] = {gx[i], gy[i], gz[i]};
                const float g2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
                // A gradient shorter than 0.01 gives no usable direction, and skipping it also
                // avoids division by zero.
                if (g2 < 0.0001f)
                    continue;
                const float len = std::sqrt(g2);
                int a[3], b[3];
                for (int c = 0; c < 3; ++c) {
                    a[c] = roundHalfUp(0.5f - 1.3f * g[c] / len);
                    b[c] = roundHalfUp(0.5f + 1.3f * g[c] / len);
                }
                if (volume.contains(x + a[0], y + a[1], z + a[2]) && !special(volume.at(x + a[0], y + a[1], z + a[2])))
                    volume.at(x + a[0], y + a[1], z + a[2]) = static_cast<unsigned char>(insideValue);
                if (volume.contains(x + b[0], y + b[1], z + b[2]) && !special(volume.at(x + b[0], y + b[1], z + b[2])))
                    volume.at(x + b[0], y + b[1], z + b[2]) = static_cast<unsigned char>(outsideValue);
            }
    if (volume.dimX < 3 || volume.dimY < 3 || volume.dimZ < 3)
        return;
    // Growth reads volume and writes the copy, so a label advances one voxel per pass; writing in
    // place would let it run along the scan.
    std::vector<unsigned char> copy(volume.data, volume.data + volume.voxels());
    for (int pass = 0; pass < passes; ++pass) {
        for (int z = 1; z < volume.dimZ - 1; ++z)
            for (int y = 1; y < volume.dimY - 1; ++y)
                for (int x = 1; x < volume.dimX - 1; ++x) {
                    if (special(volume.at(x, y, z)))
                        continue;
                    for (const auto& f : kFaces) {
                        const int n = volume.at(x + f[0], y + f[1], z + f[2]);
                        // The first labelled neighbour in kFaces order wins: with inside at x - 1
                        // and outside at x + 1, the voxel becomes inside.
                        if (n == insideValue || n == outsideValue) {
                            copy[volume.index(x, y, z)] = static_cast<unsigned char>(n);
                            break;
                        }
                    }
                }
        std::copy(copy.begin(), copy.end(), volume.data);
    }
    for (int z = 1; z < volume.dimZ - 1; ++z)
        for (int y = 1; y < volume.dimY - 1; ++y)
            for (int x = 1; x < volume.dimX - 1; ++x) {
                if (volume.at(x, y, z) != insideValue)
                    continue;
                int outside = 0;
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            outside += volume.at(x + dx, y + dy, z + dz) == outsideValue ? 1 : 0;
                // Written in place, so a flipped voxel counts as outside for those scanned later:
                // 10 outside neighbours plus one just flipped make 11, and the next flips too.
                if (outside > 10)
                    volume.at(x, y, z) = static_cast<unsigned char>(outsideValue);
            }
}

int meanIntensityOfLabelledNeighbours(const VolumeU8& labels, const unsigned char* intensity, int x, int y, int z,
                                      int radius, int low, int high)
{
    if (!labels.valid() || !intensity)
        return 0;
    std::int64_t sum = 0, count = 0;
    // The cube is cut off at the volume faces, so a position near a face averages fewer voxels.
    for (int k = std::max(z - radius, 0); k <= std::min(z + radius, labels.dimZ - 1); ++k)
        for (int j = std::max(y - radius, 0); j <= std::min(y + radius, labels.dimY - 1); ++j)
            for (int i = std::max(x - radius, 0); i <= std::min(x + radius, labels.dimX - 1); ++i) {
                const size_t n = labels.index(i, j, k);
                if (labels.data[n] >= low && labels.data[n] <= high) {
                    sum += intensity[n];
                    ++count;
                }
            }
    // A sum of 301 over 2 voxels is 150.5 and gives 151. A result of 0 can mean no match or a
    // truly dark mean; callers cannot tell them apart.
    return count ? int(std::floor(float(sum) / float(count) + 0.5f)) : 0;
}
