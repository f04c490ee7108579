/*
 * Labels voxels of a byte volume in place, either by a seeded flood fill or by one round of
 * widening. growRegionInVolume checks and labels the seed, then hands floodFill two small tests:
 * accept decides whether a neighbour joins, spread whether a popped voxel may go on. The fill
 * needs no separate visited array, whereas expandRegion decides from a copy of the old values.
 */
#include "anatomy/segmentation/region_growing.h"

#include <algorithm>
#include <cstring>

namespace {

// Each stack entry holds the three coordinates, so a pop needs no division.
template <typename Cell, typename Accept, typename Spread>
std::int64_t floodFill(Cell* cells, int dimX, int dimY, GrowSeed seed, Cell label, const VoxelBox& b,
                       std::vector<StackEntry>& stack, Accept accept, Spread spread)
{
    const size_t sy = size_t(dimX), sz = size_t(dimX) * size_t(dimY);
    stack.clear();
    stack.push_back({std::uint16_t(seed.x), std::uint16_t(seed.y), std::uint16_t(seed.z)});
    // The caller has already labelled the seed, so it is counted here and not in tryPush.
    std::int64_t count = 1;
    while (!stack.empty()) {
        const StackEntry e = stack.back();
        stack.pop_back();
        const size_t i = e.z * sz + e.y * sy + e.x;
        if (!spread(i))
            continue;
        auto tryPush = [&](size_t n, int x, int y, int z) {
            // Labelling before the push keeps a voxel from being stacked twice, since accept
            // refuses the label; the stack never holds more entries than there are labelled
            // voxels.
            if (accept(cells[n])) {
                cells[n] = label;
                stack.push_back({std::uint16_t(x), std::uint16_t(y), std::uint16_t(z)});
                ++count;
            }
        };
        const int x = e.x, y = e.y, z = e.z;
        if (x > b.xFrom)
            tryPush(i - 1, x - 1, y, z);
        if (x < b.xTo)
            tryPush(i + 1, x + 1, y, z);
        if (y > b.yFrom)
            tryPush(i - sy, x, y - 1, z);
        if (y < b.yTo)
            tryPush(i + sy, x, y + 1, z);
        if (z > b.zFrom)
            tryPush(i - sz, x, y, z - 1);
        if (z < b.zTo)
            tryPush(i + sz, x, y, z + 1);
    }
    return count;
}

bool fitsStack(int dimX, int dimY, int dimZ)
{
    // Coordinates are stored in 16 bits: an axis of 65536 voxels ends at index 65535, which still
    // fits.
    return dimX <= 65536 && dimY <= 65536 && dimZ <= 65536;
}

} // namespace

std::int64_t growRegionInVolume(const VolumeU8& volume, GrowSeed seed, int value, int low, int high,
                                const VoxelBox& box, const unsigned char* mask, int maskThreshold)
{
    if (!volume.valid() || !volume.contains(seed.x, seed.y, seed.z) ||
        !fitsStack(volume.dimX, volume.dimY, volume.dimZ))
        return -1;
    const auto label = static_cast<unsigned char>(value & 0xff);
    const size_t seedIndex = volume.index(seed.x, seed.y, seed.z);
    volume.data[seedIndex] = label;
    const VoxelBox b = box.clamped(volume, 0);
    // Without n != label, a label inside low..high, say 100 in 90..110, would be accepted again
    // and again and the fill would not end.
    auto accept = [&](unsigned char n) { return n != label && n >= low && n <= high; };
    auto spread = [&](size_t i) { return !mask || mask[i] <= maskThreshold; };
    std::vector<StackEntry> stack;
    stack.reserve(1u << 16);
    return floodFill(volume.data, volume.dimX, volume.dimY, seed, label, b, stack, accept, spread);
}

void expandRegion(const VolumeU8& volume, int value, int low, int high, const VoxelBox& box)
{
    if (!volume.valid())
        return;
    const VoxelBox b = box.clamped(volume, 0);
    if (b.empty())
        return;
    const std::vector<unsigned char> before(volume.data, volume.data + volume.voxels());
    const auto label = static_cast<unsigned char>(value & 0xff);
    for (int z = b.zFrom; z <= b.zTo; ++z)
        for (int y = b.yFrom; y <= b.yTo; ++y)
            for (int x = b.xFrom; x <= b.xTo; ++x) {
                if (before[volume.index(x, y, z)] != value)
                    continue;
                for (int nz = std::max(z - 1, b.zFrom); nz <= std::min(z + 1, b.zTo); ++nz)
                    for (int ny = std::max(y - 1, b.yFrom); ny <= std::min(y + 1, b.yTo); ++ny)
                        for (int nx = std::max(x - 1, b.xFrom); nx <= std::min(x + 1, b.xTo); ++nx) {
                            const size_t n = volume.index(nx, ny, nz);
                            // Testing the copy limits the growth to one layer: with value 240 and
                            // range 1..100 a row 240, 50, 50 becomes 240, 240, 50, while reading
                            // the live volume would fill the whole row.
                            if (before[n] >= low && before[n] <= high)
                                volume.data[n] = label;
                        }
            }
}
