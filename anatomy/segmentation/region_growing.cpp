#include "anatomy/segmentation/region_growing.h"

#include <algorithm>
#include <cstring>

namespace {

// Index type of the stack: 32-bit when the volume's voxels fit, else 64-bit.
template <typename Index, typename Cell, typename Accept, typename Spread>
std::int64_t floodFill(Cell* cells, int dimX, int dimY, size_t seedIndex, Cell label, const VoxelBox& b,
                       std::vector<Index>& stack, Accept accept, Spread spread)
{
    const size_t sx = 1, sy = size_t(dimX), sz = size_t(dimX) * size_t(dimY);
    stack.clear();
    stack.push_back(Index(seedIndex));
    std::int64_t count = 1;
    auto tryPush = [&](size_t n) {
        if (accept(cells[n])) {
            cells[n] = label;
            stack.push_back(Index(n));
            ++count;
        }
    };
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        if (!spread(i))
            continue;
        const int x = int(i % sy);
        const int y = int((i / sy) % size_t(dimY));
        const int z = int(i / sz);
        if (x > b.xFrom)
            tryPush(i - sx);
        if (x < b.xTo)
            tryPush(i + sx);
        if (y > b.yFrom)
            tryPush(i - sy);
        if (y < b.yTo)
            tryPush(i + sy);
        if (z > b.zFrom)
            tryPush(i - sz);
        if (z < b.zTo)
            tryPush(i + sz);
    }
    return count;
}

} // namespace

std::int64_t growRegionInVolume(const VolumeU8& volume, GrowSeed seed, int value, int low, int high,
                                const VoxelBox& box, const unsigned char* mask, int maskThreshold)
{
    if (!volume.valid() || !volume.contains(seed.x, seed.y, seed.z))
        return -1;
    const auto label = static_cast<unsigned char>(value & 0xff);
    const size_t seedIndex = volume.index(seed.x, seed.y, seed.z);
    volume.data[seedIndex] = label;
    const VoxelBox b = box.clamped(volume, 0);
    auto accept = [&](unsigned char n) { return n != label && n >= low && n <= high; };
    auto spread = [&](size_t i) { return !mask || mask[i] <= maskThreshold; };
    if (volume.voxels() <= 0xffffffffu) {
        std::vector<std::uint32_t> stack;
        stack.reserve(1u << 16);
        return floodFill(volume.data, volume.dimX, volume.dimY, seedIndex, label, b, stack, accept,
                         spread);
    }
    std::vector<std::uint64_t> stack;
    return floodFill(volume.data, volume.dimX, volume.dimY, seedIndex, label, b, stack, accept, spread);
}

std::int64_t growRegionInLabels(std::int32_t* labels, int dimX, int dimY, int dimZ, GrowSeed seed, int value,
                                int low, int high, std::vector<std::uint32_t>& stack)
{
    const VolumeView<std::int32_t> v{labels, dimX, dimY, dimZ};
    if (!v.valid() || !v.contains(seed.x, seed.y, seed.z) || v.voxels() > 0xffffffffu)
        return -1;
    const size_t seedIndex = v.index(seed.x, seed.y, seed.z);
    labels[seedIndex] = value;
    auto accept = [&](std::int32_t n) { return n != value && n >= low && n <= high; };
    auto spread = [](size_t) { return true; };
    return floodFill(labels, dimX, dimY, seedIndex, std::int32_t(value), VoxelBox::whole(v), stack, accept,
                     spread);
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
                            if (before[n] >= low && before[n] <= high)
                                volume.data[n] = label;
                        }
            }
}
