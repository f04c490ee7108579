/*
 * Finds connected clusters of significant map values and turns them into size images, numbered
 * label volumes, masks and voxel lists. For slices, sliceMapSignificance marks the pixels and
 * sliceClusterSizes groups marked pixels with a union-find over provisional labels. For volumes,
 * labelSignificant3DClusters fills a label volume of the anatomy's size, from which
 * maskFromClusterLabels and significant3DClusterRegions work. Voxels are walked by z, then y, then
 * x, and the cluster numbers depend on that order. The mask file functions report their failures
 * in message boxes and return false.
 */
#include "maps/map_clusters.h"

#include "foundation/feedback.h"
#include "maps/map_type.h"
#include "views/slice/cluster_filter.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Follows the parent links up to the label that is its own parent. Because join hangs the larger
// root under the smaller one, links only lead to lower labels, so the walk ends.
std::int32_t rootOf(std::vector<std::int32_t>& parent, std::int32_t i)
{
    while (parent[size_t(i)] != i) {
        // Relinks the label to its grandparent on the way, which shortens the chain for later
        // look-ups. With 3 -> 2 -> 1 -> 0, asking for 3 leaves 3 linked to 1 and returns 0.
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

// Merges two sets by linking their roots. Linking a and b themselves would leave the rest of their
// sets behind. Equal roots mean the labels are already joined, and nothing changes.
void join(std::vector<std::int32_t>& parent, std::int32_t a, std::int32_t b)
{
    a = rootOf(parent, a);
    b = rootOf(parent, b);
    if (a < b)
        parent[size_t(b)] = a;
    else if (b < a)
        parent[size_t(a)] = b;
}

}  // namespace

// Two passes: the first gives each significant pixel a provisional label and records which labels
// touch, the second replaces labels by their roots and counts pixels. In a U shape the two arms
// start as labels 0 and 1, and the pixel that closes the U joins them. A zero or negative image
// size touches neither array.
void sliceClusterSizes(const std::uint8_t* sig, int rows, int cols, std::int32_t* sizes)
{
    const std::size_t n = std::size_t(std::max(0, rows)) * std::size_t(std::max(0, cols));
    std::vector<std::int32_t> label(n, -1);
    std::vector<std::int32_t> parent;   // grows with the provisional labels
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::size_t i = std::size_t(r) * cols + c;
            if (!sig[i])
                continue;
            std::int32_t own = -1;
            auto meet = [&](int rr, int cc) {
                if (rr < 0 || cc < 0 || cc >= cols)
                    return;
                const std::int32_t l = label[std::size_t(rr) * cols + cc];
                if (l < 0)
                    return;
                // The first labelled neighbour gives the pixel its label; further ones can only
                // show that two labels belong together.
                if (own < 0)
                    own = l;
                else
                    join(parent, own, l);
            };
            // Only the four neighbours already visited are asked; the other four look back at this
            // pixel when their turn comes. So meet needs no test for a row below the image.
            meet(r, c - 1);
            meet(r - 1, c - 1);
            meet(r - 1, c);
            meet(r - 1, c + 1);
            if (own < 0) {
                own = std::int32_t(parent.size());
                parent.push_back(own);
            }
            label[i] = own;
        }
    std::vector<std::int32_t> count(parent.size(), 0);
    // The label must become its root before it is used as the index, or the pixels of one cluster
    // would be spread over several counters. Sizes are written in a separate loop because a count
    // is final only after the last pixel.
    for (std::size_t i = 0; i < n; ++i)
        if (label[i] >= 0)
            label[i] = rootOf(parent, label[i]), ++count[size_t(label[i])];
    for (std::size_t i = 0; i < n; ++i)
        sizes[i] = label[i] >= 0 ? count[size_t(label[i])] : 0;
}

// Brings a value to the scale of the bounds and tests it for the signs shown. The lower bound is
// inclusive and the upper exclusive. With neither sign shown, nothing is significant, and a NaN
// fails the comparisons and gives 0.
void sliceMapSignificance(const float* values, std::size_t n, int mapType, bool pos, bool neg, float lo, float hi,
                          std::uint8_t* sig)
{
    const bool folded = mapType == kMapTypeR || mapType == kMapTypeCrossCorrelation;
    for (std::size_t i = 0; i < n; ++i) {
        float s = values[i];
        // Drops the lag and keeps the signed fraction: 5.3 becomes 0.3 and -5.3 becomes -0.3.
        if (mapType == kMapTypeCrossCorrelation)
            s -= std::trunc(s);
        bool ok = false;
        if (pos && !neg) {
            const float v = folded ? 1.0f - s : s;
            ok = lo <= v && v < hi;
        } else if (neg && !pos) {
            const float v = folded ? -1.0f - s : s;
            ok = v < 0.0f && lo <= -v && -v < hi;
        } else if (pos && neg) {
            // Folded values are measured from 1 or -1 on their own side: 0.3 is tested as 0.7 and
            // -0.3 as -0.7. With a lower bound of 0.5 both pass.
            const float v = folded ? (s < 0.0f ? -1.0f : 1.0f) - s : s;
            ok = lo <= std::fabs(v) && std::fabs(v) < hi;
        }
        sig[i] = ok ? 1 : 0;
    }
}

bool labelSignificant3DClusters(MapStoreAR& store, const MapDisplay& display, const VolumeRef& anatomy, int map,
                                std::uint16_t* labels)
{
    // An unusable anatomy or map index also returns false. On every false return the labels are
    // left as they were.
    if (!anatomy.isValid() || map < 0 || map >= store.vmpNrOfMaps || size_t(map) >= store.VMPs.size())
        return false;
    VolumeMapAR& m = store.VMPs[size_t(map)];
    const bool wasOn = m.vmpClusterCheck;
    const int oldSize = m.vmpClusterSize;
    // The masks are prepared while the map's cluster test is on. A minimum size of 1 keeps every
    // cluster, so a map without the test still gets numbers.
    if (!wasOn)
        m.vmpClusterCheck = true, m.vmpClusterSize = 1;
    const int minimum = m.vmpClusterSize;
    MapClusterMasks masks;
    const bool ok = masks.prepare(store, display, anatomy);
    // Restored before ok is looked at, so a failed preparation leaves the map's settings as they
    // were too. The minimum in force was copied beforehand for the size tests below.
    m.vmpClusterCheck = wasOn, m.vmpClusterSize = oldSize;
    if (!ok)
        return false;
    const std::vector<std::int32_t>* sizes = masks.clusterSizes(map);
    const std::size_t total = std::size_t(anatomy.dimX) * anatomy.dimY * anatomy.dimZ;
    std::fill(labels, labels + total, std::uint16_t(0));
    // Only voxels of the map box can be significant.
    const int x0 = std::max(0, store.vmpXStart), x1 = std::min(anatomy.dimX - 1, store.vmpXEnd);
    const int y0 = std::max(0, store.vmpYStart), y1 = std::min(anatomy.dimY - 1, store.vmpYEnd);
    const int z0 = std::max(0, store.vmpZStart), z1 = std::min(anatomy.dimZ - 1, store.vmpZEnd);
    // Number of each cluster, given when its first voxel significant in this
    // map is met: -1 not met, 0 too small or met after the last number.
    std::vector<std::int32_t> number(sizes ? sizes->size() : 0, -1);
    int next = 1;
    // With this map shown alone its values are read row by row.
    int shownValid = 0;
    // Stays true only if each valid entry of the shown list is this map; entries outside the store
    // are ignored.
    bool onlyThis = true;
    for (int j = 0; j < std::min<int>(store.vmpNrOfShownMaps, int(store.vmpShownMaps.size())); ++j) {
        const int s = store.vmpShownMaps[size_t(j)];
        if (s < 0 || size_t(s) >= store.VMPs.size())
            continue;
        ++shownValid;
        onlyThis = onlyThis && s == map;
    }
    const std::int64_t bx = store.vmpXEnd - store.vmpXStart + 1, by = store.vmpYEnd - store.vmpYStart + 1;
    // The direct path also needs vmpData to hold the whole map box, since rows are addressed by
    // plain offsets into it. Box ends are inclusive, hence the + 1 in the sizes.
    const bool rows = shownValid > 0 && onlyThis && mapStoreHasData(store) &&
                      std::int64_t(m.vmpData.size()) >= bx * by * (store.vmpZEnd - store.vmpZStart + 1) &&
                      (display.showPositive || display.showNegative);
    const float lo = m.vmpThreshMin;
    if (rows) {
        // One pass: a cluster's number is given at its first voxel in this
        // order, so every voxel of a numbered cluster finds it given; a voxel
        // of a cluster met once the numbers ran out stays "not examined".
        const bool lagged = display.currentMapType == kMapTypeCrossCorrelation;
        const bool pos = display.showPositive, neg = display.showNegative;
        for (int z = z0; z <= z1; ++z)
            for (int y = y0; y <= y1; ++y) {
                const float* values =
                    m.vmpData.data() + ((z - store.vmpZStart) * by + (y - store.vmpYStart)) * bx + (x0 - store.vmpXStart);
                std::uint16_t* out = labels + anatomy.index(x0, y, z);
                int lx0 = 0, lx1 = -1;
                const std::int32_t* clusterRow = masks.clusterRow(map, y, z, lx0, lx1);
                if (!clusterRow)
                    continue;   // no voxel of the row joins a cluster
                // Outside lx0 .. lx1 no voxel joins a cluster either.
                for (int x = std::max(x0, lx0); x <= std::min(x1, lx1); ++x) {
                    const int c = clusterRow[x - lx0];
                    if (c < 0)
                        continue;
                    // The bounds differ at equality: with lo = 3, a value of 3 passes but -3 does
                    // not.
                    float v = values[x - x0];
                    // passesMinThreshold, its plain case written out
                    if (!(lagged ? passesMinThreshold(v, lo, display) : (pos & (v >= lo)) | (neg & (-v > lo))))
                        continue;
                    std::int32_t& k = number[size_t(c)];
                    // A number is used up only by a cluster that is large enough. With a minimum
                    // of 5, clusters met with 8, 4 and 6 voxels get 1, 0 and 2.
                    if (k < 0 && next <= kMaxClusterLabels)
                        k = (*sizes)[size_t(c)] >= minimum ? next++ : 0;
                    out[x - x0] = k >= 0 ? std::uint16_t(k) : kClusterLabelNotExamined;
                }
            }
        return true;
    }
    // With other maps shown as well, two passes are needed. A voxel can be significant through
    // another map before this map's first voxel gives their common cluster its number, so the
    // first pass only marks voxels and hands out numbers.
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int which = -1;
                if (!isVoxelSignificant(store, display, x, y, z, nullptr, &which))
                    continue;
                labels[anatomy.index(x, y, z)] = kClusterLabelNotExamined;
                // Only a voxel whose deciding map is this one may number a cluster.
                if (which != map || next > kMaxClusterLabels)
                    continue;
                const int c = masks.clusterAt(map, x, y, z);
                if (c >= 0 && number[size_t(c)] < 0)
                    number[size_t(c)] = (*sizes)[size_t(c)] >= minimum ? next++ : 0;
            }
    // A significant voxel takes its cluster's number; once every number is
    // used, voxels of clusters never reached stay "not examined".
    const bool full = next > kMaxClusterLabels;
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                std::uint16_t& out = labels[anatomy.index(x, y, z)];
                if (!out)
                    continue;
                // Settles each marked voxel: it takes its cluster's number, which may be 0 for a
                // small cluster. Without a cluster, or with one never numbered although numbers
                // were left, it falls back to 0.
                const int c = masks.clusterAt(map, x, y, z);
                if (c >= 0 && number[size_t(c)] >= 0)
                    out = std::uint16_t(number[size_t(c)]);
                else if (!(full && c >= 0))
                    out = 0;
            }
    return true;
}

// Goes from voxels to cells rather than the reverse, so several voxels may fall on one cell and a
// single labelled voxel is enough to set it. The not-examined label counts as well, being
// non-zero. Voxels whose nearest cell lies outside the grid are skipped.
void maskFromClusterLabels(const std::uint16_t* labels, int dimX, int dimY, int dimZ, int resolution,
                           const MaskGridBox& box, MskFileRecord& mask)
{
    mask.resolution = std::max(1, resolution);
    mask.xStart = box.xStart, mask.xEnd = box.xEnd;
    mask.yStart = box.yStart, mask.yEnd = box.yEnd;
    mask.zStart = box.zStart, mask.zEnd = box.zEnd;
    const int nx = std::max(0, mask.cellsX()), ny = std::max(0, mask.cellsY()), nz = std::max(0, mask.cellsZ());
    // Clears whatever the mask held before, as the loop below only ever writes ones.
    mask.cells.assign(std::size_t(nx) * ny * nz, 0);
    for (int z = 0; z < dimZ; ++z) {
        const int mz = nearestMaskCell(float(z - box.zStart), mask.resolution);
        if (mz < 0 || mz >= nz)
            continue;
        for (int y = 0; y < dimY; ++y) {
            const int my = nearestMaskCell(float(y - box.yStart), mask.resolution);
            if (my < 0 || my >= ny)
                continue;
            const std::uint16_t* row = labels + (std::size_t(z) * dimY + y) * dimX;
            for (int x = 0; x < dimX; ++x) {
                if (!row[x])
                    continue;
                const int mx = nearestMaskCell(float(x - box.xStart), mask.resolution);
                if (mx >= 0 && mx < nx)
                    mask.cells[(std::size_t(mz) * ny + my) * nx + mx] = 1;
            }
        }
    }
}

// The first file is the base into which the others are merged one by one. Saving comes last, so an
// unreadable or mismatched file stops the merge before any output.
bool combineMaskFiles(const QStringList& files, const QString& outFile)
{
    if (files.size() < 2)
        return false;
    MskFileRecord merged;
    QString why;
    if (!readMskFile(files.front(), merged, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open cortex-based mask file !"));
        return false;
    }
    for (qsizetype i = 1; i < files.size(); ++i) {
        MskFileRecord next;
        if (!readMskFile(files[i], next, why)) {
            showWarningMessageBox(QStringLiteral("ERROR: Can not open VTC mask file !"));
            return false;
        }
        if (next.resolution != merged.resolution || next.xStart != merged.xStart || next.xEnd != merged.xEnd ||
            next.yStart != merged.yStart || next.yEnd != merged.yEnd || next.zStart != merged.zStart ||
            next.zEnd != merged.zEnd) {
            showWarningMessageBox(QStringLiteral("ERROR: Mask files do not have the same resolution or dimensions !"));
            return false;
        }
        // A zero in a later file never erases a cell: 1, 0, 2 merged with 0, 3, 5 gives 1, 3, 5.
        // The loop stops at the shorter cell array.
        for (std::size_t c = 0; c < merged.cells.size() && c < next.cells.size(); ++c)
            if (next.cells[c])
                merged.cells[c] = next.cells[c];
    }
    return saveMaskFile(outFile, merged);
}

bool saveMaskFile(QString fileName, const MskFileRecord& mask)
{
    // Only the part after the last dot is compared: "a.MSK" stays, "a.v2" becomes "a.v2.msk".
    if (QFileInfo(fileName).suffix().toLower() != QLatin1String("msk"))
        fileName += QStringLiteral(".msk");
    QString why;
    if (!writeMskFile(fileName, mask, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Unable to open mask file for writing!"));
        return false;
    }
    return true;
}

// A negative result of the colour look-up means that the mean has no step of its own, and the sign
// then decides. A mean of exactly 0 counts as positive.
int clusterColourStep(const MapStoreAR& store, const MapDisplay& display, float mean)
{
    const int step = getVMPColorFromStatValAsByte(store, display, mean);
    if (step >= 0)
        return step;
    return mean < 0.0f ? 10 : 0;
}

// Labels the volume first, then sorts voxels into regions by label, with label l at index l - 1,
// and sums their values for the mean. Any earlier content of regions is dropped, even when the
// call fails.
bool significant3DClusterRegions(MapStoreAR& store, const MapDisplay& display, const VolumeRef& anatomy, int map,
                                 std::vector<MapClusterRegion>& regions)
{
    regions.clear();
    try {
        std::vector<std::uint16_t> labels(std::size_t(anatomy.dimX) * anatomy.dimY * anatomy.dimZ);
        if (!labelSignificant3DClusters(store, display, anatomy, map, labels.data()))
            return false;
        std::vector<double> sums;
        for (int z = 0; z < anatomy.dimZ; ++z)
            for (int y = 0; y < anatomy.dimY; ++y)
                for (int x = 0; x < anatomy.dimX; ++x) {
                    const std::size_t i = anatomy.index(x, y, z);
                    const int l = labels[i];
                    if (l == 0 || l == kClusterLabelNotExamined)
                        continue;
                    // Both arrays grow together so that one index serves for a region and its sum.
                    // Growing to l also covers a higher label met before a lower one.
                    if (regions.size() < std::size_t(l))
                        regions.resize(std::size_t(l)), sums.resize(std::size_t(l), 0.0);
                    regions[std::size_t(l - 1)].voxels.push_back(ClusterVoxel{x, y, z, anatomy.voxels[i]});
                    // Preset to 0 so that the sum stays defined if the call stores no value.
                    float v = 0.0f;
                    isVoxelSignificant(store, display, x, y, z, &v);
                    sums[std::size_t(l - 1)] += v;
                }
        // Means are taken only now, when the voxel counts are final: a sum of 12 over 4 voxels
        // gives the colour step of 3.
        for (std::size_t k = 0; k < regions.size(); ++k)
            regions[k].colourStep = clusterColourStep(
                store, display, regions[k].voxels.empty() ? 0.0f : float(sums[k] / double(regions[k].voxels.size())));
    } catch (const std::bad_alloc&) {
        // A partly filled list must not reach the caller, so running out of memory leaves it
        // empty.
        regions.clear();
        return false;
    }
    return true;
}
