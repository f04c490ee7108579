/*
 * Thins or skins a labelled segment while keeping its connectivity, and fills the holes a segment
 * encloses. Both thinning entry points collect the segment's voxels once and run directional
 * sub-passes over that list: one loop marks candidates on an unchanged volume, a second retests
 * and deletes them one by one. The list stops one voxel short of each volume face, so the
 * neighbourhood tests can read without bounds checks. Hole filling works apart from this,
 * relabelling in place and restoring the background from a copy.
 */
#include "anatomy/segmentation/thinning.h"

#include "anatomy/segmentation/morphology.h"
#include "anatomy/segmentation/voxel_labels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// An offset from the tested voxel. Its index in kPositions is also the index into the 19-element
// flag arrays, so reordering would have to change kFacePositions and the centre index 9 too.
struct BlockPosition {
    int dx, dy, dz;
};

// The 19 positions, y slowest.
constexpr std::array<BlockPosition, 19> kPositions{{
    {0, -1, -1}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {0, -1, 1},
    {-1, 0, -1}, {0, 0, -1}, {1, 0, -1}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {-1, 0, 1}, {0, 0, 1}, {1, 0, 1},
    {0, 1, -1}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1},
}};
constexpr std::array<int, 6> kFacePositions{2, 6, 8, 10, 12, 16};

bool adjacent6(const BlockPosition& a, const BlockPosition& b)
{
    return std::abs(a.dx - b.dx) + std::abs(a.dy - b.dy) + std::abs(a.dz - b.dz) == 1;
}

// Records stay in the list after their voxel is deleted. anchored is fixed when the list is built;
// marked holds only from the marking loop to the deleting loop of one sub-pass.
struct ThinRecord {
    std::uint16_t x, y, z;
    bool marked;
    bool anchored;
};

std::vector<ThinRecord> thinningList(const VolumeU8& v, int value)
{
    std::vector<ThinRecord> list;
    list.reserve(100000);
    for (int z = 1; z < v.dimZ - 1; ++z)
        for (int y = 1; y < v.dimY - 1; ++y)
            for (int x = 1; x < v.dimX - 1; ++x) {
                if (v.at(x, y, z) != value)
                    continue;
                // Lower, not merely different: for value 240 a face neighbour of 100 anchors the
                // voxel, one of 245 does not.
                const bool anchored = v.at(x - 1, y, z) < value || v.at(x + 1, y, z) < value ||
                                      v.at(x, y - 1, z) < value || v.at(x, y + 1, z) < value ||
                                      v.at(x, y, z - 1) < value || v.at(x, y, z + 1) < value;
                list.push_back({std::uint16_t(x), std::uint16_t(y), std::uint16_t(z), false, anchored});
            }
    return list;
}

int faceNeighboursHolding(const VolumeU8& v, int x, int y, int z, int value)
{
    return int(v.at(x - 1, y, z) == value) + int(v.at(x + 1, y, z) == value) + int(v.at(x, y - 1, z) == value) +
           int(v.at(x, y + 1, z) == value) + int(v.at(x, y, z - 1) == value) + int(v.at(x, y, z + 1) == value);
}

// A voxel is simple for a 6-connected segment on a 26-connected background:
// its segment neighbours within the 18-neighbourhood form one 6-connected
// group touching it through a face, and its background neighbours one
// 26-connected group. Removing such a voxel changes no component count.
bool simpleVoxel(const VolumeU8& v, int x, int y, int z, int value)
{
    int object[19];
    for (int i = 0; i < 19; ++i)
        object[i] = v.at(x + kPositions[i].dx, y + kPositions[i].dy, z + kPositions[i].dz) == value ? 1 : 0;
    // The centre would join its face neighbours into one group and hide a cut, so it is left out.
    object[9] = 0;
    if (countBackgroundComponents(object) != 1)
        return false;
    bool outside[27];
    for (int i = 0; i < 27; ++i)
        outside[i] = i != 13 && v.at(x + i % 3 - 1, y + (i / 3) % 3 - 1, z + i / 9 - 1) != value;
    int seen[27] = {}, queue[27], components = 0;
    for (int s = 0; s < 27; ++s) {
        if (!outside[s] || seen[s])
            continue;
        if (++components > 1)
            return false;
        int head = 0, tail = 0;
        queue[tail++] = s;
        seen[s] = 1;
        while (head < tail) {
            const int p = queue[head++];
            for (int q = 0; q < 27; ++q)
                if (outside[q] && !seen[q] && std::abs(q % 3 - p % 3) <= 1 &&
                    std::abs((q / 3) % 3 - (p / 3) % 3) <= 1 && std::abs(q / 9 - p / 9) <= 1) {
                    seen[q] = 1;
                    queue[tail++] = q;
                }
        }
    }
    // Zero groups fails as well: without a background neighbour the deletion would open a cavity
    // inside the segment.
    return components == 1;
}

// Marking test for one direction: the voxel must still be in the segment and its neighbour on the
// (dx, dy, dz) side outside it. The background is tested for face links here, and for the looser
// 26-connected ones in simpleVoxel.
bool deletable(const VolumeU8& v, const ThinRecord& p, int dx, int dy, int dz, int value, int newValue)
{
    if (v.at(p.x, p.y, p.z) == newValue || v.at(p.x + dx, p.y + dy, p.z + dz) == value)
        return false;
    int flags[19];
    for (int i = 0; i < 19; ++i)
        flags[i] = v.at(p.x + kPositions[i].dx, p.y + kPositions[i].dy, p.z + kPositions[i].dz) != value ? 1 : 0;
    flags[9] = 0;
    return countBackgroundComponents(flags) == 1 && checkPlanesSimple(v, p.x, p.y, p.z, dx, dy, dz, value) &&
           simpleVoxel(v, p.x, p.y, p.z, value);
}

// One iteration of the six directional sub-passes; returns the deletions.
int thinningIteration(const VolumeU8& v, std::vector<ThinRecord>& list, int value, int newValue, bool skin)
{
    static constexpr int kDirections[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    const auto newByte = static_cast<unsigned char>(newValue & 0xff);
    int deleted = 0;
    for (const auto& d : kDirections) {
        for (ThinRecord& p : list) {
            if (p.anchored != skin)
                continue;
            // A skin voxel with fewer than two face neighbours in the segment is a tip or stands
            // alone; it stays, so thin ends are not shortened.
            if (skin && faceNeighboursHolding(v, p.x, p.y, p.z, value) < 2)
                continue;
            p.marked = deletable(v, p, d[0], d[1], d[2], value, newValue);
        }
        // Deleting marked voxels together could still cut the segment where
        // two of them were each other's only link: each is tested once more
        // on the volume as the deletions before it left it.
        for (ThinRecord& p : list)
            if (p.marked) {
                p.marked = false;
                if (!simpleVoxel(v, p.x, p.y, p.z, value))
                    continue;
                v.at(p.x, p.y, p.z) = newByte;
                ++deleted;
            }
    }
    return deleted;
}

} // namespace

// The flood fill starts only from flagged faces, so a background group confined to edge positions
// is not counted. Flags at 2 and 10 alone give 2; adding the edge 3 between them gives 1.
int countBackgroundComponents(const int* flags)
{
    int label[19] = {};
    int count = 0;
    for (int f : kFacePositions) {
        if (!flags[f] || label[f])
            continue;
        ++count;
        label[f] = count;
        int queue[19], head = 0, tail = 0;
        queue[tail++] = f;
        while (head < tail) {
            const int p = queue[head++];
            for (int q = 0; q < 19; ++q)
                if (flags[q] && !label[q] && adjacent6(kPositions[p], kPositions[q])) {
                    label[q] = count;
                    queue[tail++] = q;
                }
        }
    }
    return count;
}

bool checkPlanesSimple(const VolumeU8& volume, int x, int y, int z, int dx, int dy, int dz, int value)
{
    // The two axes spanning each plane that contains the direction.
    const int along = dx ? 0 : dy ? 1 : dz ? 2 : -1;
    if (along < 0)
        return false;
    const int planes[3][2][2] = {{{0, 2}, {0, 1}}, {{1, 2}, {0, 1}}, {{1, 2}, {0, 2}}};
    for (const auto& axes : planes[along]) {
        int patch[3][3];
        int ones = 0;
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b) {
                int c[3] = {x, y, z};
                c[axes[0]] += a;
                c[axes[1]] += b;
                patch[a + 1][b + 1] = volume.at(c[0], c[1], c[2]) == value ? 1 : 0;
                ones += patch[a + 1][b + 1];
            }
        // The voxel itself is among the ones, so 2 means at least one companion in the plane.
        if (ones < 2)
            return false;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                if (!patch[a][b])
                    continue;
                bool neighbour = false;
                for (int i = a - 1; i <= a + 1 && !neighbour; ++i)
                    for (int j = b - 1; j <= b + 1 && !neighbour; ++j)
                        if ((i != a || j != b) && i >= 0 && i < 3 && j >= 0 && j < 3)
                            neighbour = patch[i][j] != 0;
                if (!neighbour)
                    return false;
            }
    }
    return true;
}

void skeletonizeSegment(const VolumeU8& volume, int value, int newValue)
{
    if (!volume.valid() || volume.dimX < 3 || volume.dimY < 3 || volume.dimZ < 3)
        return;
    std::vector<ThinRecord> list = thinningList(volume, value);
    // An iteration without a deletion leaves the volume as it was, so the next would find nothing
    // either.
    for (int iteration = 0; iteration < 10; ++iteration)
        if (thinningIteration(volume, list, value, newValue, false) == 0)
            break;
}

void erodeOneSkinLayer(const VolumeU8& volume, int value, int newValue)
{
    if (!volume.valid() || volume.dimX < 3 || volume.dimY < 3 || volume.dimZ < 3)
        return;
    // The list fixes the skin before any deletion. Voxels exposed later are not anchored and so
    // survive, which keeps the erosion to one layer.
    std::vector<ThinRecord> list = thinningList(volume, value);
    thinningIteration(volume, list, value, newValue, true);
}

// value has to be a label above 225 other than 245; otherwise the rewriting below would merge the
// segment with the background.
void fillHoles(const VolumeU8& volume, int value)
{
    if (!volume.valid())
        return;
    const std::vector<unsigned char> before(volume.data, volume.data + volume.voxels());
    const VoxelBox all = VoxelBox::whole(volume);
    // Order matters: intensities become 0, each 0 becomes 245, and only then is the freed 0 given
    // to the segment. A voxel of 100 in a hole goes to 0, 245, back to 0 as a smaller component
    // and ends as value; one in the largest background ends as 100 again.
    markVoxelsInRange(volume, 0, 1, 225, all);
    markVoxelsInRange(volume, 245, 0, 0, all);
    markVoxelsInRange(volume, 0, value, value, all);
    try {
        keepLargestComponent(volume, 245);
    } catch (...) {
        std::copy(before.begin(), before.end(), volume.data);
        throw;
    }
    // Has to come before the next step: while the kept background is still 245, a 0 stands only
    // for voxels outside it.
    markVoxelsInRange(volume, value, 0, 0, all);
    markVoxelsInRange(volume, 0, 245, 245, all);
    const size_t count = volume.voxels();
    for (size_t i = 0; i < count; ++i)
        if (volume.data[i] != value)
            volume.data[i] = before[i];
}
