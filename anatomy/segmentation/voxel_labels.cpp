/*
 * Counts, relabels or inverts the values of an 8-bit volume in place, doing nothing when the
 * volume is invalid. Range limits and box ends are inclusive, and marking a box is range marking
 * with 0..255 as the range.
 */
#include "anatomy/segmentation/voxel_labels.h"

#include <algorithm>

std::int64_t countVoxelsInRange(const VolumeU8& volume, int low, int high)
{
    if (!volume.valid())
        return 0;
    std::int64_t n = 0;
    const size_t count = volume.voxels();
    for (size_t i = 0; i < count; ++i) {
        const int v = volume.data[i];
        n += (v >= low && v <= high) ? 1 : 0;
    }
    return n;
}

void markVoxelsInRange(const VolumeU8& volume, int value, int low, int high, const VoxelBox& box)
{
    if (!volume.valid())
        return;
    const VoxelBox b = box.clamped(volume, 0);
    if (b.empty())
        return;
    const auto byte = static_cast<unsigned char>(value & 0xff);
    for (int z = b.zFrom; z <= b.zTo; ++z)
        for (int y = b.yFrom; y <= b.yTo; ++y) {
            unsigned char* row = volume.data + volume.index(0, y, z);
            for (int x = b.xFrom; x <= b.xTo; ++x)
                if (row[x] >= low && row[x] <= high)
                    row[x] = byte;
        }
}

void markVoxelsInBox(const VolumeU8& volume, int value, const VoxelBox& box)
{
    markVoxelsInRange(volume, value, 0, 255, box);
}

std::int64_t markComponent(const VolumeU8& volume, const std::int32_t* labels, int wanted, int value, bool invert)
{
    if (!volume.valid() || !labels)
        return 0;
    const auto byte = static_cast<unsigned char>(value & 0xff);
    const size_t count = volume.voxels();
    std::int64_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        // With invert, label 0 is left out, so only other components are taken: wanted = 2 takes
        // labels 1 and 3 but not 0.
        const bool take = invert ? (labels[i] > 0 && labels[i] != wanted) : labels[i] == wanted;
        volume.data[i] = take ? byte : 0;
        n += take ? 1 : 0;
    }
    return n;
}

void invertIntensity(const VolumeU8& volume)
{
    if (!volume.valid())
        return;
    const size_t count = volume.voxels();
    for (size_t i = 0; i < count; ++i) {
        // Adding 256 wraps values below 10 to the top, where the limit of 215 catches them
        // together with the labels: 100 gives t = 90 and ends as 135, while 0 gives 246, then 215,
        // and ends as 10.
        const int t = std::min((int(volume.data[i]) - 10 + 256) % 256, 215);
        volume.data[i] = static_cast<unsigned char>(t == 0 ? 10 : 225 - t);
    }
}
