/*
 * Shifts and mirrors start by building a table that gives, for each position along the axis, the
 * position its value comes from; one shared routine then copies slices, rows or single voxels by
 * that table. The conversion from bytes works voxel by voxel instead. Results are swapped into the
 * caller's buffer only at the end, so the input may point into that same buffer.
 */
#include "anatomy/v16_edits.h"

#include <algorithm>
#include <new>

std::size_t VolumeDims16::count() const
{
    if (dimX < 1 || dimY < 1 || dimZ < 1)
        return 0;
    // Each factor is widened before multiplying: 2048 x 2048 x 2048 is 8,589,934,592, too large
    // for an int.
    return std::size_t(dimX) * std::size_t(dimY) * std::size_t(dimZ);
}

namespace {

// out(.., i, ..) = in(.., source[i], ..) along the axis; source -1 gives 0.
bool remapAxis(const std::uint16_t* in, VolumeDims16 d, VolumeAxis axis, const std::vector<int>& source,
               GrowingVolume<std::uint16_t>& out)
{
    const std::size_t n = d.count();
    if (!in || n == 0)
        return false;
    GrowingVolume<std::uint16_t> result;
    try {
        result.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::size_t row = std::size_t(d.dimX);
    const std::size_t plane = row * std::size_t(d.dimY);
    switch (axis) {
    case VolumeAxis::Z:
        // Slices are contiguous, so each moves with a single copy.
        for (int z = 0; z < d.dimZ; ++z) {
            std::uint16_t* to = result.data() + std::size_t(z) * plane;
            const int s = source[std::size_t(z)];
            if (s < 0)
                std::fill_n(to, plane, std::uint16_t(0));
            else
                std::copy_n(in + std::size_t(s) * plane, plane, to);
        }
        break;
    case VolumeAxis::Y:
        for (int z = 0; z < d.dimZ; ++z) {
            for (int y = 0; y < d.dimY; ++y) {
                std::uint16_t* to = result.data() + std::size_t(z) * plane + std::size_t(y) * row;
                const int s = source[std::size_t(y)];
                if (s < 0)
                    std::fill_n(to, row, std::uint16_t(0));
                else
                    std::copy_n(in + std::size_t(z) * plane + std::size_t(s) * row, row, to);
            }
        }
        break;
    case VolumeAxis::X:
        // Neighbours along x have different sources, so values move one by one; r is the start of
        // each row.
        for (std::size_t r = 0; r < n; r += row) {
            const std::uint16_t* from = in + r;
            std::uint16_t* to = result.data() + r;
            for (int x = 0; x < d.dimX; ++x) {
                const int s = source[std::size_t(x)];
                to[x] = s < 0 ? std::uint16_t(0) : from[s];
            }
        }
        break;
    }
    out.swap(result);
    return true;
}

int axisLength(VolumeDims16 d, VolumeAxis axis)
{
    return axis == VolumeAxis::X ? d.dimX : axis == VolumeAxis::Y ? d.dimY : d.dimZ;
}

}   // namespace

bool shiftVolume16(const std::uint16_t* volume, VolumeDims16 dims, VolumeAxis axis, int step, bool cyclic,
                   GrowingVolume<std::uint16_t>& out)
{
    const int n = axisLength(dims, axis);
    // Checked here because n sizes the table; the other dimensions and a null volume are left to
    // remapAxis.
    if (n < 1)
        return false;
    std::vector<int> source(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Widened so that an extreme step cannot overflow the subtraction.
        const long long s = static_cast<long long>(i) - step;
        // The remainder of a negative s is negative, hence the added n: with n = 5, step = 7 and i
        // = 0, s is -7, -7 % 5 is -2, and the source is 3.
        if (s >= 0 && s < n)
            source[std::size_t(i)] = int(s);
        else
            source[std::size_t(i)] = cyclic ? int(((s % n) + n) % n) : -1;
    }
    return remapAxis(volume, dims, axis, source, out);
}

bool flipVolume16(const std::uint16_t* volume, VolumeDims16 dims, VolumeAxis axis, GrowingVolume<std::uint16_t>& out)
{
    const int n = axisLength(dims, axis);
    if (n < 1)
        return false;
    std::vector<int> source(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        source[std::size_t(i)] = n - 1 - i;
    return remapAxis(volume, dims, axis, source, out);
}

bool v16FromVmr(const unsigned char* vmr, std::size_t count, GrowingVolume<std::uint16_t>& out)
{
    // A null pointer is accepted with a count of 0 and gives an empty volume.
    if (!vmr && count > 0)
        return false;
    GrowingVolume<std::uint16_t> result;
    try {
        result.assign(count, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Bytes 10, 11 and 225 become 0, 32 and 6880; the largest, 255, gives 7840, well inside 16
    // bits.
    std::transform(vmr, vmr + count, result.begin(), v16FromVmrValue);
    out.swap(result);
    return true;
}
